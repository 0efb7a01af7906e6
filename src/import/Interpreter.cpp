#include "Interpreter.h"

#include "Dateisystem.h"
#include "Datum.h"
#include "GrossKleinPfad.h"
#include "Fehler.h"
#include "File.h"
#include "Fortschritt.h"
#include "ImportMeldungen.h"
#include "Journal.h"
#include "Laufbericht.h"
#include "Pruefsumme.h"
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
#include "PrivatDatei.h"
#include "Protokoll.h"
#include "ProtokollPuffer.h"
#include "Satzimport.h"
#include "Session.h"
#include "Skriptformat.h"
#include "Text.h"
#include "Uhr.h"
#include "Skriptwerte.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace stammlader::import {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr double kSekunde = 1.0 / 86400.0;
constexpr int kPufferStart = 501;
constexpr int kEbenenReserve = 100;
// Repairs of the number ranges one file may ask for, each at another place.
constexpr int kReparaturenJeDatei = 10;

double jetzt()
{
    QDateTime t = ProgrammUhr().jetzt();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return DateTimeZuDatum(t);
}

QString datumText(double tag) { return Wert::datum(std::floor(tag)).text(); }
QString zeitText(double zeitpunkt) { return Wert::datum(zeitpunkt - std::floor(zeitpunkt)).text(); }

QString kettenSchlüssel(const QString& pfad)
{
    const QFileInfo info(NativerPfad(pfad));
    const QString kanonisch = info.canonicalFilePath();
    return kanonisch.isEmpty() ? info.absoluteFilePath() : kanonisch;
}

} // namespace

Ebene::Ebene() = default;
Ebene::~Ebene() = default;
Ebene::Ebene(Ebene&&) noexcept = default;
Ebene& Ebene::operator=(Ebene&&) noexcept = default;

ImportLauf::ImportLauf(server::Session& session, server::ObjektFabrik& fabrik, ImportJournal& journal,
                       ImportMeldungen& meldungen, Fortschrittsanzeige* anzeige, bool vollerImport)
    : m_session(session),
      m_fabrik(fabrik),
      m_journal(journal),
      m_meldungen(meldungen),
      m_anzeige(anzeige),
      m_vollerImport(vollerImport)
{
}

ImportLauf::~ImportLauf()
{
    // Close the input files before the protocol, the protocol before the caches.
    m_ebenen.clear();
    m_satz.reset();
    if (m_protokoll) {
        try {
            m_protokoll->flush();
        } catch (...) {
        }
    }
    m_protokoll.reset();
    m_protokollDatei.reset();
}

void ImportLauf::fortschritt(double prozent, const QString& text)
{
    if (m_anzeige)
        m_anzeige->FortschrittAnzeigen(int(std::nearbyint(prozent)), text);
}

double ImportLauf::anteil(Ebene& L, qint64 position)
{
    const qint64 länge = L.datei ? L.datei->Länge() : 0;
    return länge == 0 ? 0.0 : double(position) / double(länge);
}

void ImportLauf::wartenBisNach(double zeitpunkt)
{
    // The journal's times have whole seconds; a collection file's start must
    // lie after everything finished before it.
    while (jetzt() <= zeitpunkt) {
        const double rest = (zeitpunkt + kSekunde - DateTimeZuDatum(ProgrammUhr().jetzt())) * 86400000.0;
        ProgrammUhr().schlafen(std::max(1, int(std::ceil(rest))));
    }
}

Ebene& ImportLauf::neueEbene()
{
    const size_t index = size_t(m_tiefe) + 1;
    if (index >= m_ebenen.size())
        m_ebenen.resize(index + kEbenenReserve + 1);
    m_ebenen[index] = Ebene();
    m_tiefe = int(index);
    return m_ebenen[index];
}

void ImportLauf::ebeneSchließen(Ebene& e)
{
    if (e.datei) {
        e.datei->CloseFile();
        e.datei.reset();
    }
    // a closed level waits for reuse; its sum's buffer goes now
    e.summe.reset();
    e.kettenSchlüssel.clear();
}

void ImportLauf::ebeneEntfernen()
{
    Ebene& e = m_ebenen[size_t(m_tiefe)];
    ebeneSchließen(e);
    if (e.geschwister && e.geschwister->nächster < e.geschwister->offen.size()) {
        geschwisterÖffnen(e, std::move(e.geschwister));
        return;
    }
    e.geschwister.reset();
    --m_tiefe;
}

void ImportLauf::ebeneVerwerfen()
{
    Ebene& e = m_ebenen[size_t(m_tiefe)];
    ebeneSchließen(e);
    e.geschwister.reset();
    --m_tiefe;
}

void ImportLauf::geschwisterÖffnen(Ebene& e, std::unique_ptr<Geschwister> g)
{
    const int index = g->offen[g->nächster++];
    const QStringList& namen = g->namen;
    e = Ebene();
    e.pfad = g->ordner + namen[index];
    e.importName = ImportDateiName(e.pfad);
    // Names that differ only in case stand together; each after the first is a fault of its own.
    if (index > 0 && namen[index].compare(namen[index - 1], Qt::CaseInsensitive) == 0) {
        int erster = index - 1;
        while (erster > 0 && namen[erster].compare(namen[erster - 1], Qt::CaseInsensitive) == 0)
            --erster;
        e.namensfehler = MehrdeutigText({NativerPfad(g->ordner + namen[erster]), NativerPfad(e.pfad)});
    }
    e.gruppe = g->gruppe;
    const double c = double(namen.size());
    e.spanne = g->spanne / c;
    e.basis = g->basis + index * g->spanne / c;
    e.geschwister = std::move(g);
}

void ImportLauf::sperren(const QString& importDatei)
{
    if (m_session.ImportSperren())
        return;
    // who holds it, from the server's own view of its sessions
    const QString inhaber = m_session.ImportSperreInhaber();
    const QString text = QStringLiteral("Warte auf laufenden Import …")
                         + (inhaber.isEmpty() ? QString() : QStringLiteral(" (gehalten von %1)").arg(inhaber));
    for (int sekunde = 1; sekunde <= SperreWartenSekunden; ++sekunde) {
        if (m_anzeige) {
            m_anzeige->StatusAnzeigen(text);
            m_anzeige->FortschrittAnzeigen(0, QStringLiteral("%1 (%2 s)").arg(text).arg(sekunde));
        }
        ProgrammUhr().schlafen(1000);
        if (m_session.ImportSperren())
            return;
    }
    const QString zuletzt = m_session.ImportSperreInhaber();
    const QString grund = QStringLiteral("Auf dem Server läuft ein anderer Import%1, auch nach %2 Minuten Warten; "
                                         "dieser Lauf hat nichts importiert")
                              .arg(zuletzt.isEmpty() ? QString() : QStringLiteral(" (gehalten von %1)").arg(zuletzt),
                                   QString::number(SperreWartenSekunden / 60));
    // the run's one fault: the report and the details carry it
    m_meldungen.FehlerHinzufügen(ImportDateiName(importDatei), QString(), grund, Fehlernummer::ImportGesperrt);
    throw Fehler(Fehlernummer::ImportGesperrt, grund);
}

bool ImportLauf::ausführen(const QString& importDatei, const QString& logDatei, qint32& gelesenSätze)
{
    // not wrapped: the caller tells a run that never began from a failed one
    sperren(importDatei);
    struct Freigabe {
        server::Session& session;
        ~Freigabe()
        {
            // The outcome was decided by the commit before the end block;
            // a lost connection has dropped the lock with it.
            try {
                session.ImportFreigeben();
            } catch (...) {
            }
        }
    } freigabe{m_session};
    // The journal tells the same listener and keeps a preview in memory, for this call only.
    struct JournalEinstellung {
        ImportJournal& j;
        JournalEinstellung(ImportJournal& journal, Laufbeobachter* b, bool vorschau) : j(journal)
        {
            j.setzeBeobachter(b);
            j.setzeVorschau(vorschau);
        }
        ~JournalEinstellung()
        {
            j.setzeBeobachter(nullptr);
            j.setzeVorschau(false);
        }
    } einstellung(m_journal, m_beobachter, m_vorschau);
    QString datei = importDatei;
    bool abgelehnt = false;
    try {
        starten(datei, logDatei, abgelehnt, gelesenSätze);
    } catch (const Fehler& f) {
        abbrechen(datei, f);
    }
    if (abgelehnt)
        return false;

    while (m_tiefe > 0) {
        try {
            ebeneBearbeiten();
        } catch (const Fehler& f) {
            verbindungPrüfen(datei, f.nummer(), f.text());
            fehlerBehandeln(f.nummer(), f.text());
        } catch (const std::exception& e) {
            verbindungPrüfen(datei, Fehlernummer::Allgemein, QString::fromLocal8Bit(e.what()));
            fehlerBehandeln(Fehlernummer::Allgemein, QString::fromLocal8Bit(e.what()));
        }
    }

    festschreiben(datei);
    try {
        beenden(gelesenSätze);
    } catch (const Fehler& f) {
        abbrechen(datei, f);
    }
    return true;
}

void ImportLauf::festschreiben(const QString& datei)
{
    int nummer = 0;
    QString text;
    try {
        m_journal.ZurückgestellteSchreiben();
        // The outcome is decided once everything written is durable: a
        // commit that fails loses the open group, journal records included.
        if (!m_vorschau)
            m_session.Festschreiben();
        return;
    } catch (const Fehler& f) {
        nummer = f.nummer();
        text = f.text();
    } catch (const std::exception& e) {
        nummer = Fehlernummer::Allgemein;
        text = QString::fromLocal8Bit(e.what());
    }
    laufAbbrechen(datei, m_ebenen[1], nummer, text);
}

void ImportLauf::abbrechen(const QString& datei, const Fehler& f)
{
    m_ebenen.clear();
    m_satz.reset();
    m_protokoll.reset();
    m_protokollDatei.reset();
    throw Fehler::allgemein(QStringLiteral("Service Import : Fehler beim Import der Datei ") + datei
                            + QStringLiteral(": ") + f.text());
}

void ImportLauf::verbindungPrüfen(const QString& datei, int nummer, const QString& text)
{
    if (m_session.VerbindungBesteht())
        return;
    // Without the server every later file would fail on its own and could
    // not even be marked in the journal: the run ends here. The server has
    // rolled back the open write group with the connection, so the next run
    // imports exactly the files whose journal records are missing.
    laufAbbrechen(datei, m_ebenen[size_t(std::max(m_tiefe, 0))], nummer, text);
}

void ImportLauf::laufAbbrechen(const QString& datei, const Ebene& L, int nummer, const QString& text)
{
    try {
        Protokoll::FehlerBlock(m_protokoll->direkt(), L.importName, L.revision, nummer, text);
    } catch (...) {
    }
    m_status = QStringLiteral("X");
    m_meldungen.FehlerHinzufügen(L.importName, L.revision, text, nummer);
    if (m_beobachter) {
        // the files still open, the one that failed and those including it, end unfinished
        auto gescheitert = [&](const Ebene& e) {
            if (!e.pfad.isEmpty())
                m_beobachter->Gescheitert(e.pfad, e.importName, e.revision, 0, nummer, text, e.gelesen, e.geändert, e.neu);
        };
        try {
            gescheitert(L);
            for (int i = 1; i <= m_tiefe && size_t(i) < m_ebenen.size(); ++i)
                if (&m_ebenen[size_t(i)] != &L)
                    gescheitert(m_ebenen[size_t(i)]);
            // The files whose journal records went down with the open write
            // group are not imported, whatever was said of them before.
            if (!m_vorschau)
                for (const QString& name : m_journal.NichtDauerhaft())
                    m_beobachter->Verloren(name, nummer, text);
        } catch (...) {
        }
    }
    abbrechen(datei, Fehler(nummer, text));
}

void ImportLauf::starten(QString& importDatei, const QString& logDatei, bool& abgelehnt, qint32& gelesenSätze)
{
    m_journal.ImportProtokollLaden(m_session);
    importDatei = m_journal.NutzerbereichDatei(importDatei);
    if (importDatei.isEmpty()) {
        gelesenSätze = -2;
        abgelehnt = true;
        return;
    }
    m_meldungen.ImportFehler.Leeren();
    m_meldungen.ImportHinweise.Leeren();
    const QString hauptName = ImportDateiName(importDatei);
    fortschritt(1, hauptName + QStringLiteral(" (Prüfung)"));

    QString revision;
    QStringList details;
    if (m_journal.DateiBereitsImportiert(importDatei, &revision, &details)) {
        gelesenSätze = -1;
        for (qsizetype i = 0; i < details.size(); ++i)
            m_meldungen.HinweisHinzufügen(details[i], hauptName + QLatin1Char('(') + QString::number(i + 1) + QLatin1Char(')'),
                                          QString(), QString());
        abgelehnt = true;
        return;
    }

    m_gruppenModus = false;
    m_puffer.assign(kPufferStart, QString());
    m_anzahl = 0;
    m_ebenen.clear();
    m_ebenen.resize(kEbenenReserve + 1);
    m_tiefe = 0;
    Ebene& erste = neueEbene();
    erste.pfad = importDatei;
    erste.importName = hauptName;
    erste.start = DatumAddieren(QStringLiteral("s"), -1, Wert::datum(jetzt()));
    erste.basis = 0;
    erste.spanne = 100;

    if (m_beobachter)
        m_beobachter->Neubeginn();
    if (!revision.isEmpty() && revision != QLatin1String("0") && IstNumerisch(revision)
        && LongLesen(Wert(revision)) < m_journal.ImportStand(hauptName).revision) {
        m_tiefe = 0;
        if (m_beobachter)
            m_journal.RevisionPrüfen(importDatei, revision);   // the main script's own word
    }

    m_identWerte.clear();
    m_objektTyp = server::KlassenObjektErzeugen(m_session, QStringLiteral("ObjektTyp"), m_fabrik);

    m_protokollDatei = std::make_unique<File>(&m_fabrik);
    PrivatAnlegen(logDatei);   // the protocol names files and faults: the user's alone
    m_protokollDatei->OpenFile(logDatei, true);
    // An older, longer protocol must not leave its tail behind this run's lines.
    m_protokollDatei->setzeEof(true);
    m_protokoll = std::make_unique<ProtokollPuffer>(m_protokollDatei.get());
    m_satz = std::make_unique<Satzimport>(m_session, m_fabrik, m_objektTyp, *m_protokoll, m_anzeige);
    m_satz->setzeVorschau(m_vorschau);
    if (m_vorschau && m_beobachter && m_beobachter->SätzeGewünscht())
        m_satz->setzeÄnderungsmelder([this](const server::Satzvorschau& satz, bool verglichen) {
            m_beobachter->Satz(m_satzDatei, satz, verglichen);
        });

    const double nun = jetzt();
    Protokoll::Anfang(*m_protokollDatei, datumText(nun), importDatei, zeitText(nun));
    m_identSammeln = true;
}

void ImportLauf::ebeneBearbeiten()
{
    Ebene& L = m_ebenen[size_t(m_tiefe)];
    if (!L.namensfehler.isEmpty()) {
        // Its revision goes with the fault, so that the journal marks the file.
        try {
            if (QFileInfo(NativerPfad(L.pfad)).isFile())
                L.revision = KopfteilLesen(NativerPfad(L.pfad), &m_fabrik).revision;
        } catch (const std::exception&) {
        }
        m_ohneReparatur = true;
        throw Fehler::allgemein(L.namensfehler);
    }
    // a file of a wildcard is named as listed, even with a "*" in its name
    if (!L.geschwister && IstPlatzhalterName(L.pfad)) {
        musterAuflösen();
        return;
    }
    if (!L.datei) {
        if (m_tiefe > EinbindungsGrenze) {
            const QString eingebunden = L.importName.isEmpty() ? L.pfad : L.importName;
            const QString einbindend = m_ebenen[size_t(m_tiefe - 1)].importName;
            const int ebene = m_tiefe;
            ebeneVerwerfen();
            throw Fehler::allgemein(QStringLiteral("Einbindungstiefe überschritten: Die Datei ") + einbindend
                                    + QStringLiteral(" bindet die Datei ") + eingebunden
                                    + QStringLiteral(" auf Ebene %1 ein; erlaubt sind höchstens %2 Ebenen")
                                          .arg(ebene)
                                          .arg(EinbindungsGrenze));
        }
        // A file already open further down the chain would be read again and
        // again; the including file gets the fault.
        const QString schlüssel = kettenSchlüssel(L.pfad);
        for (int j = 1; j < m_tiefe; ++j) {
            if (!m_ebenen[size_t(j)].kettenSchlüssel.isEmpty() && m_ebenen[size_t(j)].kettenSchlüssel == schlüssel) {
                const QString eingebunden = L.importName.isEmpty() ? L.pfad : L.importName;
                const QString einbindend = m_ebenen[size_t(m_tiefe - 1)].importName;
                ebeneVerwerfen();
                throw Fehler::allgemein(QStringLiteral("Zyklische Einbindung: Die Datei ") + einbindend
                                        + QStringLiteral(" bindet die Datei ") + eingebunden
                                        + QStringLiteral(" ein, die in der Einbindungskette bereits geöffnet ist"));
            }
        }
        const QString grund = DateiPrüfen(L.pfad);
        if (!grund.isEmpty()) {
            Protokoll::DateiName(m_protokoll->direkt(), L.importName);
            if (m_gruppenModus) {
                QString text = grund + kCrLf + QStringLiteral("Verzeichnis: ") + L.importName;
                if (m_tiefe > 1)
                    text += kCrLf + QStringLiteral("Quelle: ") + m_ebenen[size_t(m_tiefe - 1)].importName;
                text += kCrLf + QStringLiteral("Hinweis: Beim Import mit Abhschluss muss der Import vollständig sein!");
                ebeneVerwerfen();
                throw Fehler::allgemein(text);
            }
            Protokoll::Hinweis(m_protokoll->direkt(), grund);
            m_meldungen.HinweisHinzufügen(grund, L.importName, QString(), QString());
            if (m_beobachter)
                m_beobachter->Übergangen(L.pfad, L.importName, grund);
            ebeneEntfernen();
            return;
        }
        auto datei = std::make_unique<File>(&m_fabrik);
        datei->OpenFile(NativerPfad(L.pfad), false);
        L.datei = std::move(datei);
        L.kettenSchlüssel = schlüssel;
        L.zeile = 0;
        L.satzAnzahl = 0;
        L.summe = std::make_unique<Prüfsumme>();
    }
    if (L.start == 0)
        L.start = jetzt();
    if (L.startMs < 0)
        L.startMs = ProgrammUhr().millisekunden();
    m_optionen = Wert::liste(0, 0);

    const Leseende ende = dateiLesen(L);
    if (ende != Leseende::Weiter)
        dateiEnde(ende == Leseende::Dateiende);
}

ImportLauf::Leseende ImportLauf::dateiLesen(Ebene& L)
{
    File& datei = *L.datei;
    while (!datei.Eof()) {
        const qint64 zeilenStart = datei.Position();
        QString roh = datei.ZeileLesen();
        ++L.zeile;
        if (L.summe)
            L.summe->zeileHinzufügen(roh);
        const QString zeile = LeerzeichenTrimmen(std::move(roh));
        if (zeile.isEmpty())
            continue;
        switch (ZeilenartBestimmen(zeile)) {
        case Zeilenart::OptionNonf:
            m_optionen = Wert::listeAb1({Wert("NONF")});
            continue;
        case Zeilenart::Revision:
            L.revision = RevisionAusZeile(zeile);
            if (m_journal.RevisionPrüfen(L.pfad, L.revision))
                L.revisionErledigt = true;
            continue;
        case Zeilenart::Gruppe:
            if (L.revisionErledigt && m_journal.DateiBereitsImportiert(L.pfad)) {
                ebeneEntfernen();
                return Leseende::Weiter;
            }
            m_gruppenModus = true;
            L.gruppe = true;
            continue;
        case Zeilenart::Include:
            if (einbinden(L, zeile, zeilenStart))
                return Leseende::Weiter;
            continue;
        case Zeilenart::Url:
        case Zeilenart::Kommentar:
        case Zeilenart::Leer:
            continue;
        case Zeilenart::Satzkopf:
            if (m_kopfGesehen && m_anzahl >= 2) {
                fortschritt(L.basis + 0.5 * L.spanne * anteil(L, datei.Position()), L.importName);
                satzImportieren(L);
            }
            if (L.revisionErledigt && !m_gruppenModus)
                return Leseende::Stopp;
            m_satzZeile = L.zeile;
            m_satz->Klassenkopf(zeile);
            L.eigeneSätze = true;
            ++L.gelesen;
            ++L.satzAnzahl;
            m_kopfGesehen = true;
            m_anzahl = 0;
            m_identSammeln = true;
            m_identWerte.assign(size_t(m_satz->aktuelleKlasse()->identFelder.size()), Identwert{});
            m_puffer[0] = zeile;
            m_anzahl = 1;
            continue;
        case Zeilenart::Unterobjekt:
            if (BeendetHauptteil(zeile))
                m_identSammeln = false;
            break;
        case Zeilenart::Feld:
            if (m_identSammeln) {
                if (const Satzklasse* k = m_satz->aktuelleKlasse()) {
                    for (qsizetype i = 0; i < k->identFelder.size() && size_t(i) < m_identWerte.size(); ++i)
                        if (std::optional<QStringView> wert = IdentifikationsWert(zeile, k->identFelder[i]))
                            m_identWerte[size_t(i)] = Identwert{zeile, *wert};
                }
            }
            break;
        }
        if (size_t(m_anzahl) >= m_puffer.size())
            m_puffer.resize(m_puffer.size() + 100);
        m_puffer[size_t(m_anzahl)] = zeile;
        ++m_anzahl;
    }
    return Leseende::Dateiende;
}

void ImportLauf::satzImportieren(Ebene& L)
{
    m_fehlerZeile = m_satzZeile;
    if (m_vorschau)
        m_satzDatei = L.importName;   // the preview's listener names each record's file
    m_satz->DatensatzImportieren(m_puffer, m_anzahl, m_identWerte, m_optionen, m_gruppenModus, L.revisionErledigt,
                                 L.neu, L.geändert);
    // The buffer is reused; drop the lines so that long records free their memory.
    for (int i = 0; i < m_anzahl; ++i)
        m_puffer[size_t(i)] = QString();
    m_anzahl = 0;
    m_fehlerZeile = 0;
}

bool ImportLauf::einbinden(Ebene& L, const QString& zeile, qint64 zeilenStart)
{
    if (!L.sammel) {
        L.start += kSekunde;
        wartenBisNach(L.start);
        L.sammel = true;
    }
    const Namensfund fund = IncludeNameFinden(IncludeNameAuflösen(IncludeNameAusZeile(zeile), L.pfad));
    const QString& name = fund.pfad;
    if (name.isEmpty())
        return false;
    // An ambiguous name is never taken for imported: each run reports it.
    if (fund.mehrdeutig.isEmpty() && m_journal.DateiBereitsImportiert(name))
        return false;
    Protokoll::Include(m_protokoll->direkt(), name);

    const qint64 position = L.datei->Position();
    const double länge = double(L.datei->Länge());
    const double f = m_gruppenModus ? 0.5 : 1.0;
    const double basis = L.basis + (länge == 0 ? 0.0 : L.spanne * f * (double(zeilenStart) / länge));
    const double spanne = länge == 0 ? 0.0 : L.spanne * double(position - zeilenStart) / länge;
    const bool gruppe = m_gruppenModus;
    Ebene& neu = neueEbene();   // L may move from here on
    neu.pfad = name;
    neu.importName = ImportDateiName(name);
    if (!fund.mehrdeutig.isEmpty()) {
        neu.namensfehler = MehrdeutigText(fund.mehrdeutig);
        if (neu.importName.isEmpty())
            neu.importName = ImportDateiName(fund.mehrdeutig.back());
    }
    neu.gruppe = gruppe;
    neu.basis = basis;
    neu.spanne = spanne;
    return true;
}

void ImportLauf::musterAuflösen()
{
    Ebene& L = m_ebenen[size_t(m_tiefe)];
    const QString ordner = Verzeichnisteil(L.pfad);
    const QString name = L.importName;
    QString hinweis;
    QStringList dateien;
    if (!VerzeichnisExistiert(ordner)) {
        hinweis = Protokoll::VerzeichnisNichtVorhanden.toString();
    } else {
        dateien = PassendeDateien(ordner, Dateiteil(L.pfad));
        if (dateien.isEmpty())
            hinweis = Protokoll::VerzeichnisIstLeer.toString();
    }
    if (!hinweis.isEmpty()) {
        Protokoll::DateiName(m_protokoll->direkt(), name);
        Protokoll::Hinweis(m_protokoll->direkt(), hinweis);
        m_meldungen.HinweisHinzufügen(hinweis, name, QString(), QString());
        if (m_beobachter)
            m_beobachter->Übergangen(L.pfad, name, hinweis);
        ebeneEntfernen();
        return;
    }

    fortschritt(L.basis, name + QStringLiteral(" (Laden)"));
    auto g = std::make_unique<Geschwister>();
    g->ordner = ordner;
    g->namen = NamenOhneGroßKleinSortiert(dateien);
    g->basis = L.basis;
    g->spanne = L.spanne;
    g->gruppe = m_gruppenModus;
    // Checked from the last name to the first; a name after its twin is
    // never taken for imported. Skipped names leave their share of the
    // progress empty.
    for (int index = int(g->namen.size()) - 1; index >= 0; --index) {
        const bool zwilling =
            index > 0 && g->namen[index].compare(g->namen[index - 1], Qt::CaseInsensitive) == 0;
        if (zwilling || !m_journal.DateiBereitsImportiert(ordner + g->namen[index]))
            g->offen.push_back(index);
    }
    std::reverse(g->offen.begin(), g->offen.end());
    if (g->offen.empty()) {
        ebeneEntfernen();
        return;
    }
    // The first file takes the pattern's place; the others follow it there.
    ebeneSchließen(L);
    geschwisterÖffnen(L, std::move(g));
}

void ImportLauf::dateiEnde(bool bisZumEnde)
{
    Ebene& L = m_ebenen[size_t(m_tiefe)];
    if (m_kopfGesehen && m_anzahl >= 2) {
        fortschritt(L.basis + 0.5 * L.spanne * anteil(L, L.datei->Position()), L.importName);
        satzImportieren(L);
    }
    if (m_gruppenModus && !m_ebenen[size_t(m_tiefe - 1)].gruppe && (L.gelesen >= 1 || !L.revisionErledigt)) {
        m_satz->GruppeAbschließen(m_optionen, L.basis, L.spanne, L.importName);
        m_satz->GruppeLeeren();
    }
    QString summe;
    if (bisZumEnde && L.summe) {
        summe = L.summe->ergebnis();
        m_journal.InhaltMerken(L.pfad, Dateiinhalt{summe, L.satzAnzahl});
    }
    if (m_beobachter)
        m_beobachter->Beendet(L.pfad, L.importName, L.revision, L.revisionErledigt, bisZumEnde, L.satzAnzahl, L.gelesen,
                              L.geändert, L.neu);
    if (L.gelesen > 0 || !L.revisionErledigt) {
        if ((L.geändert > 0 || L.neu > 0 || !L.revisionErledigt) && m_vollerImport)
            m_journal.ImportProtokollEintragen(L.pfad, L.revision, m_status, L.sammel, L.start, L.gelesen, L.geändert,
                                               L.neu, einheitOffen(m_tiefe), summe, L.startMs);
        // The figures belong to the file that included this one.
        if (m_tiefe > 1) {
            Ebene& unten = m_ebenen[size_t(m_tiefe - 1)];
            unten.gelesen += L.gelesen;
            unten.geändert += L.geändert;
            unten.neu += L.neu;
        }
    }
    ebeneEntfernen();
    m_gruppenModus = m_ebenen[size_t(m_tiefe)].gruppe;
    journalNachholen();
}

bool ImportLauf::einheitOffen(int bis) const
{
    for (int e = 1; e < bis && e < int(m_ebenen.size()); ++e)
        if (m_ebenen[size_t(e)].eigeneSätze || m_ebenen[size_t(e)].gruppe)
            return true;
    return false;
}

void ImportLauf::journalNachholen()
{
    if (m_vollerImport && !einheitOffen(m_tiefe + 1))
        m_journal.ZurückgestellteSchreiben();
}

void ImportLauf::fehlerBehandeln(int nummer, const QString& text)
{
    // Nothing in here may end the run; each step that fails is skipped.
    Ebene& L = m_ebenen[size_t(std::max(m_tiefe, 0))];

    // A repair is followed by reading the file again. When the same fault
    // comes back at the same place, or a file needed too many repairs, the
    // repair does not help and reading again would never end.
    qint64 position = -1;
    try {
        if (L.datei)
            position = L.datei->Position();
    } catch (...) {
    }
    const QString stelle = L.pfad + QLatin1Char('|') + QString::number(position);
    const bool reparaturVersucht =
        m_reparierteStellen.contains(stelle) || m_reparaturenJeDatei.value(L.pfad) >= kReparaturenJeDatei;
    QString meldung = text;
    if (reparaturVersucht)
        meldung += kCrLf + QStringLiteral("Die Nummernkreisreparatur hat den Fehler nicht behoben;"
                                          " die Datei wird nicht noch einmal gelesen.");
    try {
        Protokoll::FehlerBlock(m_protokoll->direkt(), L.importName, L.revision, nummer, meldung);
    } catch (...) {
    }

    bool repariert = false;
    const bool ohneReparatur = std::exchange(m_ohneReparatur, false);
    // a preview leaves the number ranges alone
    if (!reparaturVersucht && !ohneReparatur && !m_vorschau) {
        try {
            if (!m_nummernkreis)
                m_nummernkreis = server::KlassenObjektErzeugen(m_session, QStringLiteral("NummernkreisTyp"), m_fabrik);
            repariert = m_nummernkreis->NummernkreisReparieren();
        } catch (...) {
            repariert = false;
        }
    }

    if (repariert) {
        m_reparierteStellen.insert(stelle);
        ++m_reparaturenJeDatei[L.pfad];
        try {
            Protokoll::NummernkreisReparatur(m_protokoll->direkt());
        } catch (...) {
        }
        // The group's owner is read again as a whole; the main script is never
        // dropped, or the run would end without the repaired records.
        while (m_tiefe > 1 && m_ebenen[size_t(m_tiefe)].gruppe)
            ebeneVerwerfen();
        if (m_tiefe >= 1) {
            Ebene& neu = m_ebenen[size_t(m_tiefe)];
            ebeneSchließen(neu);
            neu.gelesen = neu.geändert = neu.neu = 0;
            if (neu.gruppe)
                neu.gruppe = m_ebenen[size_t(m_tiefe - 1)].gruppe;
        }
        m_gruppenModus = m_ebenen[size_t(std::max(m_tiefe, 0))].gruppe;
    } else {
        m_status = QStringLiteral("X");
        m_meldungen.FehlerHinzufügen(L.importName, L.revision, meldung, nummer);
        if (m_beobachter && m_tiefe >= 1) {
            try {
                m_beobachter->Gescheitert(L.pfad, L.importName, L.revision, m_fehlerZeile > 0 ? m_fehlerZeile : L.zeile,
                                          nummer, meldung, L.gelesen, L.geändert, L.neu);
            } catch (...) {
            }
        }
        if (m_vollerImport && m_tiefe >= 1) {
            try {
                m_journal.ImportProtokollEintragen(L.pfad, L.revision, QStringLiteral("E"), L.sammel, L.start, L.gelesen,
                                                   L.geändert, L.neu, einheitOffen(m_tiefe), QString(), L.startMs);
            } catch (...) {
            }
        }
        if (m_tiefe >= 1) {
            try {
                ebeneEntfernen();
            } catch (...) {
                --m_tiefe;
            }
        }
        m_gruppenModus = m_ebenen[size_t(std::max(m_tiefe, 0))].gruppe;
    }
    m_satz->GruppeLeeren();
    m_anzahl = 0;
    try {
        journalNachholen();
    } catch (...) {
    }
    m_fehlerZeile = 0;
}

void ImportLauf::beenden(qint32& gelesenSätze)
{
    const Ebene& erste = m_ebenen[1];
    Protokoll::Ende(m_protokoll->direkt(), zeitText(jetzt()), erste.gelesen, erste.geändert, erste.neu);
    gelesenSätze = erste.gelesen;
    m_protokollDatei->CloseFile();
    m_satz.reset();
    m_objektTyp.reset();
    m_nummernkreis.reset();
}

} // namespace stammlader::import
