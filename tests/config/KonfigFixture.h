#pragma once

#include "Benutzername.h"
#include "Benutzerordner.h"
#include "Fehler.h"
#include "KonfigVar.h"
#include "Mapping.h"
#include "ProfilDatei.h"
#include "Uhr.h"
#include "../platform/XdgHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace stammlader {
inline void PrintTo(const Wert& w, std::ostream* os)
{
    *os << "Art " << w.artCode() << ": ";
    if (w.istListe()) {
        for (int i = w.untergrenze(); i <= w.obergrenze(); ++i)
            *os << (i > w.untergrenze() ? "|" : "") << (w[i].istLeer() ? std::string("<leer>") : w[i].text().toStdString());
    } else if (!w.istObjekt() && !w.istNull()) {
        *os << w.text().toStdString();
    }
}
} // namespace stammlader

// A temporary home with an installation's configuration file, a per-user
// file, WIN.INI and a clock that only moves when told to.
class KonfigFixture : public ::testing::Test {
protected:
    KonfigFixture() : m_uhr(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC))
    {
        stammlader::SetzeProgrammUhr(&m_uhr);
        m_variablen->SetzeDefault(stammlader::Wert(QString()));
        m_variablen->SetzeItem(QStringLiteral("KONFIGURATIONSERVER"), stammlader::Wert(konfig()));
        m_variablen->SetzeItem(QStringLiteral("localAppDataIni"), stammlader::Wert(benutzerIni()));
    }
    ~KonfigFixture() override
    {
        // variables in the table hold the table: break the cycle
        m_variablen->Clear();
        stammlader::SetzeProgrammUhr(nullptr);
    }

    QString konfig() const { return m_home.ordner().datei(QStringLiteral("inst/quiLOGA.ini")); }
    QString benutzerIni() const { return m_home.ordner().datei(QStringLiteral("lokal/quiLOGA.ini")); }

    void schreiben(const QString& pfad, const QByteArray& inhalt) const
    {
        QDir().mkpath(QFileInfo(pfad).path());
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
    }
    QByteArray lesen(const QString& pfad) const
    {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void konfigSchreiben(const QByteArray& inhalt) const { schreiben(konfig(), inhalt); }
    void winIniSchreiben(const QByteArray& inhalt) const { schreiben(stammlader::WinIniPfad(), inhalt); }

    std::shared_ptr<stammlader::KonfigVar> var(const QString& sektion, const QString& name, qint16 typ,
                                               const QString& kommentar = QStringLiteral("Beschreibung"),
                                               const stammlader::Wert& vorgabe = stammlader::Wert::nichtAngegeben())
    {
        auto v = std::make_shared<stammlader::KonfigVar>();
        v->Init(m_variablen, sektion, name, typ, kommentar, vorgabe);
        return v;
    }

    // Switches the per-user file on through a variable, as the catalogue does.
    void benutzerdateiVerwenden(bool ja)
    {
        auto v = var(QString(), QStringLiteral("UseLocalAppData"), int(stammlader::Art::Boolean), QString(),
                     stammlader::Wert(ja));
        m_variablen->SetzeItem(QStringLiteral("USELOCALAPPDATA"), stammlader::Wert(std::static_pointer_cast<stammlader::Objekt>(v)));
    }

    // The error a read raises, for checks of number and text.
    static stammlader::Fehler fehlerBeimLesen(stammlader::KonfigVar& v)
    {
        try {
            v.Value();
        } catch (const stammlader::Fehler& f) {
            return f;
        }
        ADD_FAILURE() << "kein Fehler";
        return stammlader::Fehler(0, QString());
    }

    XdgHome m_home;
    stammlader::TestUhr m_uhr;
    std::shared_ptr<stammlader::Mapping> m_variablen = std::make_shared<stammlader::Mapping>();
};
