#include "Einstellungsregistrierung.h"

#include "Fehler.h"
#include "KlassenObjekt.h"
#include "Session.h"
#include "Steuerung.h"
#include "Uhr.h"

#include <limits>

namespace stammlader::app {

namespace {

const QString Kennung = QStringLiteral("DXImport");
constexpr qint32 DatenTypText = 8;

// The server passes the number as a 16-bit integer; one that does not fit is
// an overflow, as the conversion would raise.
qint16 alsNummer(const Wert& w)
{
    if (w.istLeer())
        return 0;
    double d = 0;
    if (w.istText()) {
        bool ok = false;
        d = w.textRef().trimmed().toDouble(&ok);
        if (!ok)
            throw Fehler::typen();
    } else {
        d = w.alsLong();
    }
    if (d < std::numeric_limits<qint16>::min() || d > std::numeric_limits<qint16>::max())
        throw Fehler::überlauf();
    return static_cast<qint16>(d);
}

Wert eintrag(const Wert& laufnummer, const Wert& ordnung, const Wert& wert)
{
    Wert e = Wert::liste(0, 3);
    e[0] = Wert::null();
    e[1] = laufnummer;
    e[2] = ordnung;
    e[3] = wert;
    return e;
}

} // namespace

Wert Einstellungsregistrierung::LeereEinstellungsliste()
{
    Wert liste = Wert::liste(0, 0);
    liste[0] = Wert::null();
    return liste;
}

std::shared_ptr<server::KlassenObjekt> Einstellungsregistrierung::objekt(const QString& klasse)
{
    const std::shared_ptr<server::Session>& session = m_s.Zustand().Session;
    if (!session)
        throw Fehler::allgemein(QStringLiteral("Keine Sitzung am Objektserver"));
    std::shared_ptr<server::KlassenObjekt> o = session->CreateObject(klasse);
    if (!o)
        throw Fehler::allgemein(QStringLiteral("Objekt '%1' kann nicht angelegt werden").arg(klasse));
    return o;
}

void Einstellungsregistrierung::fehlerProtokollieren(const QString& meldung, const std::exception& fehler)
{
    m_s.Write2Proto(meldung);
    m_s.Write2Proto(Fehlerbeschreibung(fehler));
}

int Einstellungsregistrierung::EinstellungsTypSuchen()
{
    try {
        const Wert nummer = objekt(QStringLiteral("EinstellungsTyp"))
                                ->FeldLesen(QStringLiteral("Nummer"),
                                            QStringLiteral("WHERE Kennung = '") + Kennung + QLatin1Char('\''));
        const int n = alsNummer(nummer);
        return n > 0 ? n : 0;
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler beim Suchen nach dem Einstellunstypen"), e);
        return -1;
    }
}

int Einstellungsregistrierung::EinstellungsTypAnlegen()
{
    int n = 0;
    for (int durchgang = 1; durchgang <= 2; ++durchgang) {
        n = EinstellungsTypSuchen();
        if (n > 0)
            break;
        try {
            n = -1;
            server::EinstellungsTypSchreibenArgumente args;
            args.Nummer = qint16(n);
            args.Kennung = Kennung;
            args.Beschreibung = Kennung;
            args.DatenTyp = DatenTypText;
            objekt(QStringLiteral("EinstellungsTyp"))->EinstellungsTypSchreiben(args);
            n = args.Nummer;
        } catch (const std::exception& e) {
            n = 0;
            fehlerProtokollieren(QStringLiteral("Kann EinstellungsTypen nicht schreiben!!!"), e);
            break;
        }
    }
    return n;
}

Wert Einstellungsregistrierung::EinstellungenLesen(int nummer)
{
    if (nummer <= 0)
        return LeereEinstellungsliste();
    try {
        server::EinstellungsTypLesenArgumente args;
        args.Nummer = alsNummer(Wert(nummer));
        objekt(QStringLiteral("EinstellungsTyp"))->EinstellungsTypLesen(args);
        if (!args.Einstellungen.istListe() || args.Einstellungen.obergrenze() < 1)
            return LeereEinstellungsliste();
        return args.Einstellungen;
    } catch (const std::exception&) {
        return LeereEinstellungsliste();
    }
}

bool Einstellungsregistrierung::EinstellungenLöschen(int nummer)
{
    try {
        server::EinstellungsTypSchreibenArgumente args;
        args.Nummer = alsNummer(Wert(nummer));
        args.DatenTyp = DatenTypText;
        args.Einstellungen = LeereEinstellungsliste();
        objekt(QStringLiteral("EinstellungsTyp"))->EinstellungsTypSchreiben(args);
    } catch (const std::exception& e) {
        // The full list is written next, so the old entries come back with the new one.
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler beim Löschen der Einstellungen!"), e);
    }
    return true;
}

bool Einstellungsregistrierung::WriteNewValues(int nummer, const Wert& liste)
{
    try {
        server::EinstellungsTypSchreibenArgumente args;
        args.Nummer = alsNummer(Wert(nummer));
        args.DatenTyp = DatenTypText;
        args.Einstellungen = liste;
        objekt(QStringLiteral("EinstellungsTyp"))->EinstellungsTypSchreiben(args);
        return true;
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler im Modul WriteNewValues"), e);
        return false;
    }
}

bool Einstellungsregistrierung::WriteEingelesenAm()
{
    try {
        const int n = EinstellungsTypAnlegen();
        if (n <= 0)
            return false;
        const Laufzustand& z = m_s.Zustand();
        const QString wert = z.ImportDatum + QLatin1Char('|') + z.BenutzerKennung + QLatin1Char('|')
            + m_s.uhr().jetzt().toString(QStringLiteral("yyyyMMdd_HHmmss"));

        const Wert alt = EinstellungenLesen(n);
        const int m = alt.obergrenze();
        Wert neu = Wert::liste(0, m + 1);
        for (int i = 1; i <= m; ++i) {
            const Wert& e = alt[i];
            neu[i] = eintrag(Wert(e[1].text()), Wert(QString::number(i)), e[3]);
        }
        neu[m + 1] = eintrag(Wert(QString::number(m + 1)), Wert(QStringLiteral("0")), Wert(wert));

        if (EinstellungenLöschen(n))
            return WriteNewValues(n, neu);
        return false;
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("LaufzeitFehler in der Function WriteEingelesenAm"), e);
        return false;
    }
}

bool Einstellungsregistrierung::EinstellungsTypKomplettLöschen()
{
    try {
        const int n = EinstellungsTypSuchen();
        if (n > 0) {
            auto o = objekt(QStringLiteral("EinstellungsTyp"));
            server::EinstellungsTypSchreibenArgumente args;
            args.Nummer = qint16(n);
            args.DatenTyp = DatenTypText;
            args.Einstellungen = LeereEinstellungsliste();
            o->EinstellungsTypSchreiben(args);
            o->Delete(server::DeleteArgumente{qint16(n)});
        }
        // Only a look-up that answers "not found" proves the deletion; a faulted
        // one proves nothing.
        return EinstellungsTypSuchen() == 0;
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler beim Löschen des EinstellungsTyps <") + Kennung
                                 + QLatin1Char('>'),
                             e);
        return false;
    }
}

void Einstellungsregistrierung::StatusPrüfenAktivieren()
{
    try {
        auto o = objekt(QStringLiteral("Dauerauftrag"));
        o->OpenRecordSet(QStringLiteral("Kennung = 'STATUS_PRÜFEN'"));
        if (!o->Eof()) {
            const QDate heute = m_s.uhr().jetzt().date();
            const QString format = QStringLiteral("dd.MM.yyyy");
            const QString uhrzeit = QStringLiteral(" 00:00:01");
            o->Edit();
            server::DauerauftragSchreibenArgumente args;
            args.LetzterZeitpunkt = heute.addDays(-8).toString(format) + uhrzeit;
            args.StartZeitpunkt = heute.toString(format) + uhrzeit;
            o->DauerauftragSchreiben(args);
            o->Update();
        }
        o->CloseObject();
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler beim Aktivieren des Dauerauftrags <STATUS_PRÜFEN>"), e);
    }
}

void Einstellungsregistrierung::VerfahrenÜbersetzen()
{
    try {
        auto o = objekt(QStringLiteral("Verfahren"));
        o->VerfahrenAlleÜbersetzen();
        o->CloseObject();
    } catch (const std::exception& e) {
        fehlerProtokollieren(QStringLiteral("Laufzeitfehler beim Übersetzen der Verfahren"), e);
    }
}

} // namespace stammlader::app
