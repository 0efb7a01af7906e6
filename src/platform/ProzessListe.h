#pragma once

#include <QList>
#include <QString>

namespace stammlader {

struct Prozess {
    QString dateiName;   // the executable's file name, without its folder
    qint64 id = 0;
    QString pfad;        // full path of the executable
};

// Running processes whose executable can be read, the program's own left out.
// Processes of other users whose executable is hidden from us are left out,
// as those the platform would not let us open. The folder is a parameter so
// tests can hand in a tree of their own.
QList<Prozess> ProzessListe(const QString& procOrdner = QStringLiteral("/proc"));

// True when a process other than ours runs an executable of this file name,
// compared without regard to case.
bool ProzessLäuft(const QString& name, const QString& procOrdner = QStringLiteral("/proc"));

// True when a process of this id exists.
bool ProzessExistiert(qint64 id);

} // namespace stammlader
