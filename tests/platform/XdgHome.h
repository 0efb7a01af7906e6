#pragma once

#include "ProfilDatei.h"
#include "TempOrdner.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>

// Points the user's configuration and data folders into a temporary home for
// the life of the object, and restores them afterwards.
class XdgHome {
public:
    XdgHome() : m_config(sichern("XDG_CONFIG_HOME")), m_data(sichern("XDG_DATA_HOME"))
    {
        QDir().mkpath(konfig());
        QDir().mkpath(daten());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(konfig()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(daten()));
        stammlader::ProfilCacheLeeren();
    }
    ~XdgHome()
    {
        zurück("XDG_CONFIG_HOME", m_config);
        zurück("XDG_DATA_HOME", m_data);
        stammlader::ProfilCacheLeeren();
    }
    XdgHome(const XdgHome&) = delete;
    XdgHome& operator=(const XdgHome&) = delete;

    QString konfig() const { return m_home.datei(QStringLiteral("config")); }
    QString daten() const { return m_home.datei(QStringLiteral("data")); }
    const TempOrdner& ordner() const { return m_home; }

private:
    struct Alt {
        bool gesetzt;
        QByteArray wert;
    };
    static Alt sichern(const char* name) { return {qEnvironmentVariableIsSet(name), qgetenv(name)}; }
    static void zurück(const char* name, const Alt& alt)
    {
        if (alt.gesetzt)
            qputenv(name, alt.wert);
        else
            qunsetenv(name);
    }

    TempOrdner m_home;
    Alt m_config;
    Alt m_data;
};
