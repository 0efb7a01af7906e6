#include "Journal.h"

#include "Laufbericht.h"

#include "Argumente.h"
#include "Benutzername.h"
#include "DateiZeit.h"
#include "Dateisystem.h"
#include "Datum.h"
#include "Fehler.h"
#include "GrossKleinPfad.h"
#include "ImportMeldungen.h"
#include "KlassenObjekt.h"
#include "KlassenObjektErzeugen.h"
#include "DatumAddieren.h"
#include "SqlLiteral.h"
#include "Umwandlung.h"
#include "ZahlLesen.h"
#include "Mapping.h"
#include "Muster.h"
#include "Ordner.h"
#include "Pfad.h"
#include "Session.h"
#include "Skriptformat.h"
#include "Text.h"
#include "Uhr.h"
#include "Skriptwerte.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace stammlader::import {

namespace {

const QString kPrüfungMarke = QStringLiteral("Prüfung 'Datei bereits importiert'");
constexpr int kBlock = 3000;
constexpr double kMillisekunde = 1.0 / 86400000.0;   // in days
// A file changed this shortly before its read began may change again within
// the file system's time resolution without a new time: its size and time
// are not kept, so the next run reads it.
constexpr double kStempelAbstand = 2.0 / 86400.0;

// The present date and time with the platform's one-second resolution.
double jetzt()
{
    QDateTime t = ProgrammUhr().jetzt();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return DateTimeZuDatum(t);
}

// A file of the folder whose name equals the given one, as written or
// without regard to case; empty when there is none or it is ambiguous.
QString dateiOhneGroßKlein(const QString& ordner, const QString& name)
{
    const Namensfund fund = NamenSuchen(ordner + name);
    return fund.mehrdeutig.isEmpty() && DateiExistiert(fund.pfad) ? fund.pfad : QString();
}

// Key of a path on the include chain: the same file reached by two spellings
// is one file.
QString kettenSchlüssel(const QString& pfad)
{
    const QFileInfo info(NativerPfad(pfad));
    const QString kanonisch = info.canonicalFilePath();
    return kanonisch.isEmpty() ? info.absoluteFilePath() : kanonisch;
}

class KettenGlied {
public:
    KettenGlied(QStringList& kette, QString schlüssel) : m_kette(kette) { m_kette.append(std::move(schlüssel)); }
    ~KettenGlied() { m_kette.removeLast(); }
    KettenGlied(const KettenGlied&) = delete;
    KettenGlied& operator=(const KettenGlied&) = delete;

private:
    QStringList& m_kette;
};

bool wahrheit(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return false;
    return WahrheitswertLesen(w);
}

QString wertText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return {};
    return w.text();
}

// The fields the class knows, case-folded: its criteria list every field name (element 0).
QSet<QString> felderVon(server::KlassenObjekt& objekt)
{
    QSet<QString> felder;
    const Wert kriterien = objekt.ObjektKriterien();
    if (!kriterien.istListe() || kriterien.obergrenze() < kriterien.untergrenze())
        return felder;
    const Wert& namen = kriterien[kriterien.untergrenze()];
    if (!namen.istListe())
        return felder;
    for (int i = namen.untergrenze(); i <= namen.obergrenze(); ++i)
        felder.insert(wertText(namen[i]).toCaseFolded());
    return felder;
}

// A file's journal state at its place in the list; the map names the place.
void standEinordnen(Mapping& plätze, std::vector<Journalstand>& stände, const QString& importName, Journalstand stand)
{
    const Wert platz = plätze.Item(importName);
    if (platz.istNull()) {
        plätze.SetzeItem(importName, Wert(int(stände.size())));
        stände.push_back(std::move(stand));
    } else {
        stände[size_t(platz.alsLong())] = std::move(stand);
    }
}

double zahl(const Wert& w, double leer)
{
    if (w.istLeer() || w.istNull())
        return leer;
    return w.alsDouble();
}

} // namespace

QString Programmversion() { return QStringLiteral("Stammlader " STAMMLADER_VERSION); }

QString DauerText(double tage)
{
    const qint64 s = SekundenDesTages(tage);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

ImportJournal::ImportJournal(ImportMeldungen& meldungen, server::ObjektFabrik& fabrik)
    : m_meldungen(meldungen), m_fabrik(fabrik)
{
}

ImportJournal::~ImportJournal() = default;

void ImportJournal::verwerfen()
{
    m_stand.reset();
    m_stände.clear();
    m_journal.reset();
    m_zurückgestellt.clear();
    m_inhalte.clear();
    m_geschrieben.clear();
}

Dateiinhalt ImportJournal::Inhalt(const QString& pfad)
{
    const QString schlüssel = kettenSchlüssel(pfad);
    const auto it = m_inhalte.constFind(schlüssel);
    if (it != m_inhalte.constEnd())
        return *it;
    Dateiinhalt inhalt = DateiinhaltLesen(NativerPfad(pfad), &m_fabrik);
    m_inhalte.insert(schlüssel, inhalt);
    return inhalt;
}

void ImportJournal::InhaltMerken(const QString& pfad, const Dateiinhalt& inhalt)
{
    m_inhalte.insert(kettenSchlüssel(pfad), inhalt);
}

server::KlassenObjekt& ImportJournal::journalObjekt()
{
    if (!m_journal)
        throw Fehler::allgemein(QStringLiteral("Das Importprotokoll ist nicht geladen"));
    return *m_journal;
}

void ImportJournal::ImportProtokollLaden(server::Session& session)
{
    m_meldungen.ImportFehler.Leeren();
    m_meldungen.ImportHinweise.Leeren();
    if (m_session != &session)
        m_geschrieben.clear();
    m_session = &session;
    if (m_stand)
        return;

    // Built aside and put in place only when complete, so that a failed load
    // is tried again by the next run instead of leaving a half journal behind.
    auto stand = std::make_unique<Mapping>();
    stand->SetzeDefault(Wert::null());
    auto journal = server::KlassenObjektErzeugen(session, QStringLiteral("ImportProtokoll"), m_fabrik);
    auto nummernkreis = server::KlassenObjektErzeugen(session, QStringLiteral("NummernkreisTyp"), m_fabrik);
    const Wert zähler = nummernkreis->FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'IMPROT'"));
    const qint32 n = (zähler.istLeer() || zähler.istNull()) ? 0 : LongLesen(zähler);
    nummernkreis.reset();

    // A journal of an older server is read with the fields it has.
    m_felder = felderVon(*journal);
    QStringList namen{QStringLiteral("Datei"), QStringLiteral("Revision"), QStringLiteral("Status")};
    for (const char* feld : {"Prüfsumme", "Dateigroesse", "Dateizeit", "NeuEinlesen", "Benutzer", "Rechner",
                             "Programmversion", "DauerMs"})
        if (hat(feld))
            namen << QString::fromUtf8(feld);
    std::vector<Wert> feldWerte;
    for (const QString& n : namen)
        feldWerte.emplace_back(n);
    const Wert felder = Wert::listeAb1(std::move(feldWerte));
    // each field's place in a record, found once: 0 for a field the journal lacks
    auto stelle = [&](const char* name) { return int(namen.indexOf(QString::fromUtf8(name))) + 1; };
    const int prüfsumme = stelle("Prüfsumme"), dateizeit = stelle("Dateizeit"), dateigröße = stelle("Dateigroesse"),
              neuEinlesen = stelle("NeuEinlesen"), benutzer = stelle("Benutzer"), rechner = stelle("Rechner"),
              programmversion = stelle("Programmversion"), dauerMs = stelle("DauerMs");
    std::vector<Journalstand> stände;
    for (qint64 s = 1; s <= n; s += kBlock) {
        const QString klausel = QStringLiteral("WHERE Nummer >= %1 AND Nummer < %2").arg(s).arg(s + kBlock);
        const Wert sätze = journal->RecordSetLesen(felder, klausel);
        if (!sätze.istListe())
            continue;
        for (int i = 1; i <= sätze.obergrenze(); ++i) {
            const Wert& satz = sätze[i];
            if (!satz.istListe() || satz.obergrenze() < 3)
                continue;
            auto feld = [&](int k) { return k > 0 && k <= satz.obergrenze() ? satz[k] : Wert(); };
            Journalstand st;
            const QString revisionText = wertText(satz[2]);
            st.revision = IstNumerisch(revisionText) ? LongLesen(Wert(revisionText)) : 0;
            st.status = wertText(satz[3]);
            st.prüfsumme = wertText(feld(prüfsumme));
            const Wert zeit = feld(dateizeit);
            st.dateizeit = zahl(zeit, 0);
            st.dateigröße = zeit.istLeer() || zeit.istNull() ? -1 : zahl(feld(dateigröße), -1);
            st.neuEinlesen = wahrheit(feld(neuEinlesen));
            st.benutzer = wertText(feld(benutzer));
            st.rechner = wertText(feld(rechner));
            st.programmversion = wertText(feld(programmversion));
            st.dauerMs = qint64(zahl(feld(dauerMs), -1));
            standEinordnen(*stand, stände, wertText(satz[1]), std::move(st));
        }
    }
    m_benutzer = BetriebssystemBenutzer().value_or(QString());
    m_rechner = Rechnername();
    m_nutzerbereichKK = session.NutzerBereich() == QLatin1String("KK");
    m_journal = std::move(journal);
    m_stand = std::move(stand);
    m_stände = std::move(stände);
}

bool ImportJournal::hat(const char* feld) const { return m_felder.contains(QString::fromUtf8(feld).toCaseFolded()); }

void ImportJournal::standSetzen(const QString& importName, Journalstand stand)
{
    standEinordnen(*m_stand, m_stände, importName, std::move(stand));
}

Journalstand ImportJournal::ImportStand(const QString& importName) const
{
    if (!m_stand)
        return {};
    const Wert platz = m_stand->Item(importName);
    if (platz.istNull())
        return {};
    return m_stände[size_t(platz.alsLong())];
}

QString ImportJournal::NutzerbereichDatei(const QString& pfad)
{
    const QString name = ImportDateiName(pfad);
    const QString ordner = Verzeichnisteil(pfad);
    const QString ziel = HauptskriptAlternative(name, m_nutzerbereichKK);
    if (ziel.isEmpty())
        return pfad;

    const QString bereich = m_nutzerbereichKK ? QStringLiteral("KK") : QStringLiteral("KH");
    const QString gefunden = dateiOhneGroßKlein(ordner, ziel);
    m_meldungen.ImportHinweise.Leeren();
    if (!gefunden.isEmpty()) {
        const QString zielName = ImportDateiName(gefunden);
        m_meldungen.HinweisHinzufügen(QStringLiteral("Nutzerbereich(") + bereich + QStringLiteral(") Umstellung von ")
                                          + name + QStringLiteral(" auf ") + zielName,
                                      zielName, QString(), QString());
        return gefunden;
    }
    m_meldungen.HinweisHinzufügen(QStringLiteral("Nutzerbereich(") + bereich + QStringLiteral(") Umstellung: ")
                                      + ImportDateiName(ordner + ziel) + QStringLiteral(" nicht vorhanden!"),
                                  name, QString(), QString());
    return {};
}

bool ImportJournal::RevisionPrüfen(const QString& pfad, const QString& revision)
{
    const QString name = ImportDateiName(pfad);
    const Journalstand stand = ImportStand(name);
    const bool imJournal = m_stand && m_stand->HasKey(name);
    const QString revDb = QString::number(stand.revision);
    auto melden = [&](bool erledigt, const QString& grund) {
        if (m_beobachter)
            m_beobachter->Geprüft(pfad, name, revision, stand, imJournal, erledigt, grund);
        return erledigt;
    };
    if (!revision.isEmpty() && revision != QLatin1String("0") && IstNumerisch(revision)) {
        const qint32 v = LongLesen(Wert(revision));
        if (stand.neuEinlesen) {
            const QString grund = QStringLiteral("Zum erneuten Einlesen markiert: ") + name;
            m_meldungen.HinweisHinzufügen(grund, name, revision, revDb);
            return melden(false, grund);
        }
        if (stand.status.isEmpty() && stand.revision >= v) {
            QString grund;
            if (v < stand.revision) {
                grund = QStringLiteral("Import nicht ausgeführt, weil die Revision der Datei kleiner ist als in der Datenbank!");
                m_meldungen.HinweisHinzufügen(grund, name, revision, revDb);
            } else if (DateiGeändert(pfad, stand)) {
                grund = QStringLiteral("Datei geändert, Revision unverändert: ") + name;
                m_meldungen.HinweisHinzufügen(grund, name, revision, revDb);
            }
            return melden(true, grund);
        }
        return melden(false, QString());
    }
    QString text;
    if (revision.isEmpty())
        text = QStringLiteral("Leere Revision wird nicht gespeichert!");
    else if (IstNumerisch(revision))
        text = QStringLiteral("Revision 0 wird nicht gespeichert!");
    else
        text = QStringLiteral("Nicht nummerische Revision wird nicht gespeichert!");
    m_meldungen.HinweisHinzufügen(text, name, revision, revDb);
    return melden(false, text);
}

bool ImportJournal::DateiGeändert(const QString& pfad, const Journalstand& stand)
{
    // Records written before the journal kept sums give no hint; a hint
    // never stops the run, so a file that cannot be read gives none either.
    if (stand.prüfsumme.isEmpty())
        return false;
    // As version-control indexes do: a file of the size and time it had when
    // its sum was taken is taken as unchanged without being read.
    if (stand.dateigröße >= 0) {
        const std::optional<Dateistand> jetzt = DateistandLesen(NativerPfad(pfad));
        if (jetzt && double(jetzt->größe) == stand.dateigröße
            && std::abs(jetzt->geändert - stand.dateizeit) < kMillisekunde / 2)
            return false;
    }
    try {
        return Inhalt(pfad).prüfsumme != stand.prüfsumme;
    } catch (const std::exception&) {
        return false;
    }
}

bool ImportJournal::DateiBereitsImportiert(const QString& pfad, QString* revision, QStringList* details)
{
    QString p = pfad;
    try {
        p = NutzerbereichDatei(pfad);
        return bereitsImportiert(p, revision, details);
    } catch (const Fehler& f) {
        if (f.text().contains(kPrüfungMarke))
            throw;
        throw Fehler::allgemein(kPrüfungMarke + QStringLiteral(": Fehler bei der Datei ") + p + QStringLiteral(": ")
                                + f.text());
    }
}

bool ImportJournal::bereitsImportiert(const QString& gegeben, QString* revision, QStringList* details)
{
    // Names as Windows finds them; an ambiguous one needs the run, which reports it.
    const Namensfund fund = IncludeNameFinden(gegeben);
    if (!fund.mehrdeutig.isEmpty())
        return false;
    const QString& pfad = fund.pfad;
    if (IstPlatzhalterName(pfad))
        return musterPrüfen(pfad, details);
    const QString grund = DateiPrüfen(pfad);
    if (!grund.isEmpty()) {
        if (details)
            details->append(grund + QStringLiteral("   ") + ImportDateiName(pfad));
        if (m_beobachter)
            m_beobachter->Übergangen(pfad, ImportDateiName(pfad), grund);
        return true;
    }
    return kopfteilPrüfen(pfad, revision, details);
}

bool ImportJournal::kopfteilPrüfen(const QString& pfad, QString* revision, QStringList* details)
{
    // A file already being checked further up the chain adds nothing we do
    // not know; it needs the import, and the level loop reports the cycle.
    const QString schlüssel = kettenSchlüssel(pfad);
    if (m_prüfkette.contains(schlüssel) || m_prüfkette.size() >= EinbindungsGrenze)
        return false;
    KettenGlied glied(m_prüfkette, schlüssel);

    const Kopfteil kopf = KopfteilLesen(NativerPfad(pfad), &m_fabrik);
    if (kopf.leer)
        return true;
    if (!kopf.mitRevision) {
        RevisionPrüfen(pfad, QString());
        return false;
    }
    if (revision)
        *revision = kopf.revision;
    bool ergebnis = true;
    if (!RevisionPrüfen(pfad, kopf.revision)) {
        ergebnis = false;
        if (!details)
            return false;
    }
    for (const QString& name : kopf.includes) {
        if (!DateiBereitsImportiert(name, nullptr, details)) {
            ergebnis = false;
            if (!details)
                break;
        }
    }
    return ergebnis;
}

bool ImportJournal::musterPrüfen(const QString& pfad, QStringList* details)
{
    const QString ordner = Verzeichnisteil(pfad);
    if (!VerzeichnisExistiert(ordner)) {
        if (details) {
            QString name = ImportDateiName(pfad);
            if (name.isEmpty())
                name = ordner;
            details->append(QStringLiteral("Verzeichnis nicht vorhanden!   ") + name);
        }
        if (m_beobachter)
            m_beobachter->Übergangen(pfad, ImportDateiName(pfad), QStringLiteral("Verzeichnis nicht vorhanden!"));
        return true;
    }
    const QStringList alle = OrdnerDateien(ordner);
    if (alle.isEmpty()) {
        if (details)
            details->append(QStringLiteral("Verzeichnis ist leer!   ") + ImportDateiName(pfad));
        if (m_beobachter)
            m_beobachter->Übergangen(pfad, ImportDateiName(pfad), QStringLiteral("Verzeichnis ist leer!"));
        return true;
    }
    const QString muster = Dateiteil(pfad);
    bool ergebnis = true;
    QStringList passend;
    for (const QString& name : alle)
        if (PasstZuMuster(name, muster))
            passend << name;
    passend = NamenOhneGroßKleinSortiert(passend);
    for (qsizetype i = 0; i < passend.size(); ++i) {
        const QString& name = passend[i];
        // a name that differs from the one before only in case is a fault of each run
        const bool zwilling = i > 0 && name.compare(passend[i - 1], Qt::CaseInsensitive) == 0;
        if (zwilling || !DateiBereitsImportiert(ordner + name, nullptr, details)) {
            ergebnis = false;
            if (!details)
                break;
        }
    }
    return ergebnis;
}

void ImportJournal::ImportProtokollEintragen(const QString& pfad, const QString& revision, const QString& status,
                                             bool sammelDatei, double start, qint32 gelesen, qint32 geändert,
                                             qint32 neu, bool zurückstellen, const QString& prüfsumme,
                                             qint64 startMs)
{
    if (revision.isEmpty() || revision == QLatin1String("0") || !IstNumerisch(revision))
        return;
    const QString name = ImportDateiName(pfad);
    // The size and time belong to the content the sum was taken of; a file
    // that changed right before or while it was read gets none.
    std::optional<Dateistand> stempel;
    if (!prüfsumme.isEmpty()) {
        stempel = DateistandLesen(NativerPfad(pfad));
        if (stempel && stempel->geändert >= start - kStempelAbstand)
            stempel.reset();
    }
    const qint64 dauer = startMs < 0 ? -1 : std::max<qint64>(0, ProgrammUhr().millisekunden() - startMs);
    if (m_stand) {
        Journalstand st = ImportStand(name);
        st.revision = LongLesen(Wert(revision));
        st.status = status;
        st.neuEinlesen = false;
        if (!prüfsumme.isEmpty()) {
            st.prüfsumme = prüfsumme;
            st.dateigröße = stempel ? double(stempel->größe) : -1;
            st.dateizeit = stempel ? stempel->geändert : 0;
        }
        st.benutzer = m_benutzer;
        st.rechner = m_rechner;
        st.programmversion = Programmversion();
        st.dauerMs = dauer;
        standSetzen(name, std::move(st));
    }
    if (m_vorschau) {
        if (m_beobachter)
            m_beobachter->Eingetragen(name, status, dauer);
        return;
    }

    server::ImportProtokollSchreibenArgumente a;
    a.Datei = name;
    a.Revision = revision;
    a.Status = status;
    a.SammelDatei = sammelDatei;
    a.ZeitpunktStart = start;
    a.ZeitpunktEnde = jetzt();
    a.Eingelesen = gelesen;
    a.Geändert = geändert;
    a.Angelegt = neu;
    if (!prüfsumme.isEmpty() && hat("Prüfsumme")) {
        a.Prüfsumme = prüfsumme;
        if (stempel && hat("Dateigroesse")) {
            a.Dateigröße = double(stempel->größe);
            a.Dateizeit = stempel->geändert;
        }
    }
    if (hat("Benutzer")) {
        a.Benutzer = m_benutzer;
        a.Rechner = m_rechner;
        a.Programmversion = Programmversion();
        a.DauerMs = dauer;
    }
    if (zurückstellen) {
        m_zurückgestellt.push_back(std::move(a));
        return;
    }
    ZurückgestellteSchreiben();
    schreiben(a);
}

void ImportJournal::ZurückgestellteSchreiben()
{
    // taken out first: a failing write must not leave the rest to be written twice
    std::vector<server::ImportProtokollSchreibenArgumente> liste;
    liste.swap(m_zurückgestellt);
    for (const auto& a : liste)
        schreiben(a);
}

void ImportJournal::schreiben(const server::ImportProtokollSchreibenArgumente& a)
{
    server::KlassenObjekt& journal = journalObjekt();
    journal.OpenRecordSet(QStringLiteral("Datei = ") + SqlText(a.Datei));
    if (journal.Eof())
        journal.AddNew();
    else
        journal.Edit();
    journal.ImportProtokollSchreiben(a);
    journal.Update();
    journal.CloseRecordSet();
    if (m_session)
        m_geschrieben.emplace_back(a.Datei, m_session->JournalGeschrieben());
    if (m_beobachter)
        m_beobachter->Eingetragen(a.Datei, a.Status, a.DauerMs);
}

QStringList ImportJournal::NichtDauerhaft()
{
    QStringList namen;
    if (!m_session)
        return namen;
    const qint64 dauerhaft = m_session->JournalDauerhaft();
    for (const auto& [name, stand] : m_geschrieben)
        if (stand > dauerhaft)
            namen << name;
    return namen;
}

QString ImportJournal::ImportErgebnis(const QString& pfad)
{
    const QString name = ImportDateiName(NutzerbereichDatei(pfad));
    const QString klausel = QStringLiteral("WHERE Datei = ") + SqlText(name);
    server::KlassenObjekt& journal = journalObjekt();

    int dateien = 0;
    if (wahrheit(journal.FeldLesen(QStringLiteral("SammelDatei"), klausel))) {
        const Wert s = journal.FeldLesen(QStringLiteral("ZeitpunktStart"), klausel);
        const Wert e = journal.FeldLesen(QStringLiteral("ZeitpunktEnde"), klausel);
        const Wert sätze = journal.RecordSetLesen(Wert::listeAb1({Wert("Nummer")}),
                                                  QStringLiteral("WHERE ZeitpunktStart >= ") + SqlDatum(AlsDatumNeutral(s))
                                                      + QStringLiteral(" AND ZeitpunktEnde <= ")
                                                      + SqlDatum(AlsDatumNeutral(e)));
        dateien = (sätze.istListe() ? sätze.obergrenze() : 0) - 1;
    }

    QString ergebnis;
    journal.OpenRecordSet(QStringLiteral("Datei = ") + SqlText(name));
    if (!journal.Eof()) {
        const Wert ende = journal.Feld(QStringLiteral("ZeitpunktEnde"));
        const Wert start = journal.Feld(QStringLiteral("ZeitpunktStart"));
        ergebnis = QStringLiteral("Importende: ") + wertText(ende) + QStringLiteral(" - Dauer: ")
                   + DauerText(ende.alsDouble() - start.alsDouble());
        if (dateien > 0)
            ergebnis += QStringLiteral(" - Dateien: ") + QString::number(dateien);
        ergebnis += QStringLiteral(" - Angelegt: ") + wertText(journal.Feld(QStringLiteral("Angelegt")))
                    + QStringLiteral(" - Geändert: ") + wertText(journal.Feld(QStringLiteral("Geaendert")));
    }
    journal.CloseRecordSet();
    return ergebnis;
}

QStringList ImportJournal::ImportDetails(const QString& pfad)
{
    const QString name = ImportDateiName(NutzerbereichDatei(pfad));
    const QString klausel = QStringLiteral("WHERE Datei = ") + SqlText(name);
    server::KlassenObjekt& journal = journalObjekt();

    const Wert s = journal.FeldLesen(QStringLiteral("ZeitpunktStart"), klausel);
    const Wert e = journal.FeldLesen(QStringLiteral("ZeitpunktEnde"), klausel);
    const bool sammel = wahrheit(journal.FeldLesen(QStringLiteral("SammelDatei"), klausel));

    QStringList liste{QString(), QString(), QString()};
    const QString auswahl = sammel ? QStringLiteral("ZeitpunktStart >= ") + SqlDatum(AlsDatumNeutral(s))
                                         + QStringLiteral(" AND ZeitpunktEnde <= ") + SqlDatum(AlsDatumNeutral(e))
                                         + QStringLiteral(" ORDER BY ZeitpunktStart, Datei")
                                   : QStringLiteral("Datei = ") + SqlText(name);
    journal.OpenRecordSet(auswahl);
    journal.MoveFirst();
    const QChar tab(9);
    while (!journal.Eof()) {
        const QString x = wahrheit(journal.Feld(QStringLiteral("SammelDatei"))) ? QStringLiteral("Summe") : QString();
        liste.append(wertText(journal.Feld(QStringLiteral("Status"))) + wertText(journal.Feld(QStringLiteral("Revision")))
                     + tab + QStringLiteral("  ") + wertText(journal.Feld(QStringLiteral("Datei"))) + tab
                     + QStringLiteral("  Geändert") + x + QStringLiteral(": ")
                     + wertText(journal.Feld(QStringLiteral("Geaendert"))) + tab + QStringLiteral("  Angelegt") + x
                     + QStringLiteral(": ") + wertText(journal.Feld(QStringLiteral("Angelegt"))));
        journal.MoveNext();
    }
    journal.CloseRecordSet();
    const double dauer = (e.istLeer() || e.istNull() ? 0.0 : e.alsDouble()) - (s.istLeer() || s.istNull() ? 0.0 : s.alsDouble());
    liste[1] = QStringLiteral("Dauer: ") + DauerText(dauer) + QStringLiteral("   AnzahlEinträge: ")
               + QString::number(liste.size() - 1 - 3) + QStringLiteral("   Am: ") + wertText(s) + QStringLiteral(" - ")
               + wertText(e);
    return liste;
}

} // namespace stammlader::import
