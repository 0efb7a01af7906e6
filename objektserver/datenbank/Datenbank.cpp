#include "Datenbank.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace stammlader::objektserver {

void binden(Anweisung& a, int index, const SqlWert& w)
{
    if (const auto* n = std::get_if<qint64>(&w))
        a.binden(index, *n);
    else if (const auto* d = std::get_if<double>(&w))
        a.binden(index, *d);
    else if (const auto* t = std::get_if<QString>(&w))
        a.binden(index, *t);
    else if (const auto* u = std::get_if<Utf8Text>(&w))
        a.bindenUtf8(index, u->utf8);
    else
        a.bindenNull(index);
}

Abfrage::~Abfrage() = default;

Anweisung::Anweisung(Datenbank* db, std::unique_ptr<Abfrage> abfrage, AnweisungsPlatz* platz)
    : m_db(db), m_abfrage(std::move(abfrage)), m_platz(platz)
{
}

Anweisung::Anweisung(Anweisung&& andere) noexcept
    : m_db(andere.m_db), m_abfrage(std::move(andere.m_abfrage)), m_platz(andere.m_platz)
{
    andere.m_platz = nullptr;
}

Anweisung& Anweisung::operator=(Anweisung&& andere) noexcept
{
    if (this != &andere) {
        freigeben();
        m_db = andere.m_db;
        m_abfrage = std::move(andere.m_abfrage);
        m_platz = andere.m_platz;
        andere.m_platz = nullptr;
    }
    return *this;
}

Anweisung::~Anweisung() { freigeben(); }

void Anweisung::freigeben()
{
    if (m_abfrage)
        m_db->zurückgeben(std::move(m_abfrage), *m_platz);
    m_platz = nullptr;
}

Datenbank::~Datenbank() = default;

void Datenbank::neueZeilen(const std::vector<NeueZeile>& zeilen)
{
    std::optional<Sicherungspunkt> punkt;
    if (zeilen.size() > 1)
        punkt.emplace(*this);
    for (const NeueZeile& z : zeilen) {
        Anweisung a = anweisung(*z.einfügen);
        for (size_t i = 0; i < z.werte.size(); ++i)
            binden(a, int(i) + 1, *z.werte[i]);
        a.einreihen();
    }
    if (punkt)
        punkt->freigeben();
}

void Datenbank::gruppeWechseln()
{
    bestätigen();
    ++m_gewechselt;
    schreibenBeginnen();
}

void Datenbank::cacheLeeren()
{
    // held places outlive the connection, their statements do not
    for (auto& [sql, p] : m_plätze)
        p->frei.clear();
    m_plätze.clear();
    m_vorbereitet = 0;
}

Datenbank::PlatzHalter Datenbank::platz(const QByteArray& sql)
{
    auto it = m_plätze.find(sql);
    if (it != m_plätze.end())
        return it->second;
    aufräumen();
    auto neu = std::make_shared<Platz>();
    neu->sql = sql;
    return m_plätze.emplace(sql, std::move(neu)).first->second;
}

void Datenbank::aufräumen()
{
    if (m_plätze.size() < m_plätzeGrenze)
        return;
    for (auto it = m_plätze.begin(); it != m_plätze.end();) {
        if (it->second.use_count() == 1 && it->second->inBenutzung == 0) {
            m_vorbereitet -= it->second->frei.size();
            it = m_plätze.erase(it);
        } else {
            ++it;
        }
    }
    m_plätzeGrenze = std::max(MaxPlätze, 2 * m_plätze.size());
    // a dropped statement waited for the queued writes
    bereitPrüfen();
}

Anweisung Datenbank::anweisung(Platz& platz)
{
    bereitPrüfen();
    std::unique_ptr<Abfrage> abfrage;
    if (!platz.frei.empty()) {
        abfrage = std::move(platz.frei.back());
        platz.frei.pop_back();
        --m_vorbereitet;
    } else {
        abfrage = vorbereiten(platz.sql);
    }
    ++platz.inBenutzung;
    return Anweisung(this, std::move(abfrage), &platz);
}

void Datenbank::zurückgeben(std::unique_ptr<Abfrage> abfrage, Platz& platz) noexcept
{
    --platz.inBenutzung;
    platz.zuletzt = ++m_uhr;
    try {
        // every user binds all parameters, so the old bindings need no clearing
        abfrage->zurücksetzen();
        platz.frei.push_back(std::move(abfrage));
        ++m_vorbereitet;
    } catch (...) {
        return;   // a statement that cannot be reset is dropped
    }
    if (m_vorbereitet > MaxVorbereitet)
        begrenzen();
}

void Datenbank::begrenzen() noexcept
{
    // the statements of the place used longest ago go first
    while (m_vorbereitet > MaxVorbereitet) {
        Platz* ältester = nullptr;
        for (auto& [sql, p] : m_plätze)
            if (!p->frei.empty() && (!ältester || p->zuletzt < ältester->zuletzt))
                ältester = p.get();
        if (!ältester)
            return;
        m_vorbereitet -= ältester->frei.size();
        ältester->frei.clear();
    }
}

Transaktion::Transaktion(Datenbank& db) : m_db(db) { m_db.schreibenBeginnen(); }

Transaktion::~Transaktion()
{
    if (m_offen)
        m_db.zurücknehmen();
}

void Transaktion::bestätigen()
{
    m_offen = false;
    m_db.bestätigen();
}

// Set and released with the queued writes: a rollback to it waits for
// their answers first, so it undoes exactly what was written since.
Sicherungspunkt::Sicherungspunkt(Datenbank& db) : m_db(db)
{
    m_db.punktGesetzt();
    try {
        m_db.anweisung(QByteArrayLiteral("SAVEPOINT op")).einreihen();
    } catch (...) {
        m_db.punktVerlassen(false);
        throw;
    }
}

Sicherungspunkt::~Sicherungspunkt()
{
    if (!m_offen)
        return;
    try {
        m_db.punktVerlassen(true);
        m_db.ausführen("ROLLBACK TO SAVEPOINT op");
        m_db.ausführen("RELEASE SAVEPOINT op");
    } catch (...) {
        // a lost connection takes the transaction with it
    }
}

void Sicherungspunkt::freigeben()
{
    m_db.anweisung(QByteArrayLiteral("RELEASE SAVEPOINT op")).einreihen();
    m_offen = false;
    m_db.punktVerlassen(false);
}

QString GesammeltGescheitert(const QString& grund)
{
    return QStringLiteral("Ein gesammelter Schreibvorgang ist gescheitert: %1; alle Schreibvorgänge "
                          "seit der letzten Bestätigung sind zurückgenommen")
        .arg(grund);
}

Speicherart SpeicherartVon(const QString& ort)
{
    return ort.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                || ort.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
             ? Speicherart::Postgres
             : Speicherart::Sqlite;
}

} // namespace stammlader::objektserver
