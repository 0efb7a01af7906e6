#include "PgAbfrage.h"

#include "Postgres.h"
#include "ServerFehler.h"
#include "Werte.h"

#include <cstring>
#include <utility>

namespace stammlader::objektserver {

namespace {

class PgAbfrage final : public Abfrage {
public:
    PgAbfrage(PgDatenbank& db, QByteArray sql, QByteArray name, int parameter)
        : m_db(db), m_sql(std::move(sql)), m_name(std::move(name)), m_werte(size_t(parameter)),
          m_nullen(size_t(parameter), 1)
    {
    }
    ~PgAbfrage() override { m_db.nameFreigeben(m_sql); }

    void binden(int index, qint64 wert) override { setzen(index, QByteArray::number(wert)); }
    void binden(int index, double wert) override { setzen(index, QByteArray::number(wert, 'g', 17)); }
    void binden(int index, const QString& wert) override
    {
        textSetzen(index, wert.toUtf8());
        m_langerText = m_langerText || wert.size() >= LangerText;
    }
    void bindenUtf8(int index, const QByteArray& utf8) override
    {
        textSetzen(index, utf8);
        m_langerText = true;
    }
    void bindenNull(int index) override
    {
        prüfeIndex(index);
        m_nullen[size_t(index - 1)] = 1;
    }

    bool schritt() override
    {
        if (!m_ergebnis) {
            m_db.strömeVor(m_sql);
            m_ergebnis = m_db.vorbereitetAusführen(m_name, m_werte, m_nullen);
            m_zeile = -1;
        }
        ++m_zeile;
        return m_zeile < PQntuples(m_ergebnis.get());
    }
    void ausführen() override
    {
        m_db.strömeVor(m_sql);
        m_ergebnis = m_db.vorbereitetAusführen(m_name, m_werte, m_nullen);
        m_ergebnis.reset();
    }
    void einreihen() override
    {
        m_ergebnis.reset();
        m_db.strömeVor(m_sql);
        m_db.einreihen(m_name, m_werte, m_nullen);
    }
    void zurücksetzen() override
    {
        m_ergebnis.reset();
        m_zeile = -1;
        // a long text is not kept in the cache until the next use
        if (std::exchange(m_langerText, false))
            for (QByteArray& w : m_werte)
                w = QByteArray();
    }

    bool istNull(int spalte) const override { return PQgetisnull(m_ergebnis.get(), m_zeile, spalte) != 0; }
    qint64 ganzzahl(int spalte) const override { return roh(spalte).toLongLong(); }
    double gleitkomma(int spalte) const override { return roh(spalte).toDouble(); }
    QString text(int spalte) const override
    {
        return QString::fromUtf8(PQgetvalue(m_ergebnis.get(), m_zeile, spalte),
                                 PQgetlength(m_ergebnis.get(), m_zeile, spalte));
    }

private:
    void prüfeIndex(int index) const
    {
        if (index < 1 || size_t(index) > m_werte.size())
            throw serverFehler(ServerFehlernummer::Datenbank,
                               QStringLiteral("Datenbankfehler: Parameter %1 gibt es nicht").arg(index));
    }
    // PostgreSQL's texts end at the character 0
    void textSetzen(int index, QByteArray utf8)
    {
        if (utf8.contains('\0'))
            throw serverFehler(ServerFehlernummer::Daten,
                               QStringLiteral("Ein Text mit dem Zeichen 0 kann nicht gespeichert werden"));
        setzen(index, std::move(utf8));
    }
    void setzen(int index, QByteArray wert)
    {
        prüfeIndex(index);
        m_werte[size_t(index - 1)] = std::move(wert);
        m_nullen[size_t(index - 1)] = 0;
    }
    // locale-independent readings of the text form
    QByteArray roh(int spalte) const
    {
        return QByteArray::fromRawData(PQgetvalue(m_ergebnis.get(), m_zeile, spalte),
                                       PQgetlength(m_ergebnis.get(), m_zeile, spalte));
    }

    PgDatenbank& m_db;
    QByteArray m_sql;
    QByteArray m_name;
    std::vector<QByteArray> m_werte;
    std::vector<char> m_nullen;
    PgDatenbank::Ergebnis m_ergebnis;
    int m_zeile = -1;
    bool m_langerText = false;
};

} // namespace

// "?" placeholders become "$1", "$2", ...; quoted texts and names stay as they are.
QByteArray platzhalter(const QByteArray& sql, int& anzahl)
{
    QByteArray aus;
    aus.reserve(sql.size() + 16);
    anzahl = 0;
    char zitat = 0;
    for (const char c : sql) {
        if (zitat) {
            if (c == zitat)
                zitat = 0;
            aus += c;
        } else if (c == '\'' || c == '"') {
            zitat = c;
            aus += c;
        } else if (c == '?') {
            aus += '$';
            aus += QByteArray::number(++anzahl);
        } else {
            aus += c;
        }
    }
    return aus;
}

std::vector<const char*> PgParameter(const std::vector<QByteArray>& werte, const std::vector<char>& nullen)
{
    std::vector<const char*> zeiger(werte.size());
    for (size_t i = 0; i < werte.size(); ++i)
        zeiger[i] = nullen[i] ? nullptr : werte[i].constData();
    return zeiger;
}

std::unique_ptr<Abfrage> PgAbfrageErzeugen(PgDatenbank& db, const QByteArray& sql, const QByteArray& name, int parameter)
{
    return std::make_unique<PgAbfrage>(db, sql, name, parameter);
}

} // namespace stammlader::objektserver
