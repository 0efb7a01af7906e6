#pragma once

#include <QApplication>
#include <QByteArray>

// One application for the whole test program; widgets need it first.
struct Anwendung {
    explicit Anwendung(const char* programm = "gui_tests")
    {
        static QByteArray name;
        static int argc = 1;
        static char* argv[] = {nullptr, nullptr};
        if (QApplication::instance())
            return;
        name = programm;
        argv[0] = name.data();
        new QApplication(argc, argv);
    }
};
