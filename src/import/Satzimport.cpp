#include "Satzimport.h"

#include "Fehler.h"
#include "Fortschritt.h"
#include "KlassenObjekt.h"
#include "KlassenObjektErzeugen.h"
#include "DatumAddieren.h"
#include "SqlLiteral.h"
#include "Umwandlung.h"
#include "ZahlLesen.h"
#include "Mapping.h"
#include "ProtokollPuffer.h"
#include "Satzvorschau.h"
#include "Session.h"
#include "Skriptformat.h"
#include "Text.h"
#include "Skriptwerte.h"

#include <cmath>
#include <optional>

namespace stammlader::import {

namespace {


QString wertText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return {};
    return w.text();
}

QStringList textListe(const Wert& w, int ab)
{
    QStringList liste;
    if (!w.istListe())
        return liste;
    for (int i = std::max(ab, w.untergrenze()); i <= w.obergrenze(); ++i)
        liste.append(wertText(w[i]));
    return liste;
}

// The digits of n at the end of puffer, without a text of their own.
QStringView zahlText(size_t n, char16_t (&puffer)[24])
{
    char16_t* ende = puffer + 24;
    char16_t* p = ende;
    do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    return QStringView(p, ende);
}

qint32 zahlAlsLong(QStringView text) { return Wert::währung(ZahlLesen(text).zehntausendstel).alsLong(); }

} // namespace

struct Satzimport::Kriterien {
    // Forms trimmed of white space and in capitals, as the server compares
    // a value it stores.
    struct Paar {
        Wert gespeichert;
        QString lang;                // the text before its ";"
        std::optional<QString> kurz; // the text after its ";"; none without one
        QString wert;                // the stored value as text
    };
    std::vector<QString> namen;
    std::vector<QString> typen;
    std::vector<std::vector<Paar>> paare;

    // The pair a value of field i's list stands for, found as the server
    // finds it when it stores the value: by the long form, then by the
    // short form, then by the stored value. Looked up any other way, a
    // record that names the object by another form never finds it.
    const Paar* listenPaar(size_t i, QStringView text) const
    {
        const QString v = text.trimmed().toString().toUpper();
        const std::vector<Paar>& liste = paare[i];
        for (const Paar& p : liste)
            if (p.lang == v)
                return &p;
        for (const Paar& p : liste)
            if (p.kurz && *p.kurz == v)
                return &p;
        for (const Paar& p : liste)
            if (p.wert == v)
                return &p;
        return nullptr;
    }
};

QString TextVorSemikolon(const QString& text)
{
    const qsizetype i = text.indexOf(QLatin1Char(';'));
    return (i < 0 ? text : text.left(i)).toUpper();
}

QString TextNachSemikolon(const QString& text)
{
    const qsizetype i = text.indexOf(QLatin1Char(';'));
    if (i < 0)
        return text.toUpper();
    return LeerzeichenTrimmen(QStringView(text).mid(i + 1)).toUpper();
}

Wert Hauptteilzeilen(const Wert& zeilen, bool gruppenModus)
{
    if (!gruppenModus)
        return zeilen;
    const int unten = zeilen.untergrenze();
    const int oben = zeilen.obergrenze();
    for (int i = unten; i <= oben; ++i) {
        const QString& z = zeilen[i].textRef();
        if (BeendetHauptteil(z)) {
            Wert teil = Wert::liste(unten, i - 1);
            for (int k = unten; k < i; ++k)
                teil[k] = zeilen[k];
            return teil;
        }
    }
    return zeilen;
}

Satzimport::Satzimport(server::Session& session, server::ObjektFabrik& fabrik,
                       std::shared_ptr<server::KlassenObjekt> objektTyp, ProtokollPuffer& protokoll,
                       Fortschrittsanzeige* anzeige)
    : m_session(session),
      m_fabrik(fabrik),
      m_objektTyp(std::move(objektTyp)),
      m_protokoll(protokoll),
      m_anzeige(anzeige),
      m_klassenCache(std::make_unique<Mapping>()),
      m_kriterienCache(std::make_unique<Mapping>())
{
}

Satzimport::~Satzimport() = default;

void Satzimport::fortschritt(double prozent, const QString& text)
{
    if (m_anzeige)
        m_anzeige->FortschrittAnzeigen(int(std::nearbyint(prozent)), text);
}

void Satzimport::Klassenkopf(const QString& kopfzeile)
{
    // Consecutive records of one class are the rule; skip the cache walk for them.
    if (m_aktuell && kopfzeile.size() >= 2 && QStringView(kopfzeile).mid(1, kopfzeile.size() - 2) == m_bezeichnung)
        return;
    const QString bezeichnung = Klassenbezeichnung(kopfzeile);
    m_bezeichnung = bezeichnung;
    if (m_klassenCache->HasKey(bezeichnung)) {
        m_aktuell = m_klassen[size_t(m_klassenCache->Item(bezeichnung).alsLong())].get();
        return;
    }
    const Wert name = m_objektTyp->FeldLesen(QStringLiteral("KlassenName"),
                                             QStringLiteral("WHERE Bezeichnung = ") + SqlText(bezeichnung));
    const QString klassenName = wertText(name).isEmpty() ? bezeichnung : wertText(name);
    auto klasse = std::make_unique<Satzklasse>();
    klasse->bezeichnung = bezeichnung;
    klasse->objekt = server::KlassenObjektErzeugen(m_session, klassenName, m_fabrik);
    klasse->identFelder = textListe(klasse->objekt->ObjektIdentifikationsFelder(), 1);
    const Wert kennung = klasse->objekt->ObjektKennung();
    if (kennung.istListe() && kennung.untergrenze() <= 0 && kennung.obergrenze() >= 0)
        klasse->schlüsselFeld = wertText(kennung[0]);
    m_klassenCache->SetzeItem(bezeichnung, Wert(int(m_klassen.size())));
    m_klassen.push_back(std::move(klasse));
    m_aktuell = m_klassen.back().get();
}

const Satzimport::Kriterien& Satzimport::kriterien(const QString& bezeichnung, server::KlassenObjekt& objekt)
{
    // Every record of a class asks again; skip the cache walk for the same class.
    if (m_letzteKriterien && m_letzteBezeichnung == bezeichnung)
        return *m_letzteKriterien;
    if (m_kriterienCache->HasKey(bezeichnung)) {
        m_letzteBezeichnung = bezeichnung;
        m_letzteKriterien = m_kriterien[size_t(m_kriterienCache->Item(bezeichnung).alsLong())].get();
        return *m_letzteKriterien;
    }
    auto k = std::make_unique<Kriterien>();
    const Wert roh = objekt.ObjektKriterien();
    if (roh.istListe() && roh.obergrenze() - roh.untergrenze() >= 2) {
        const int b = roh.untergrenze();
        const Wert& namen = roh[b];
        const Wert& typen = roh[b + 1];
        const Wert& listen = roh[b + 2];
        if (namen.istListe()) {
            for (int i = namen.untergrenze(); i <= namen.obergrenze(); ++i) {
                k->namen.push_back(wertText(namen[i]));
                const bool hatTyp = typen.istListe() && i >= typen.untergrenze() && i <= typen.obergrenze();
                k->typen.push_back(hatTyp ? wertText(typen[i]) : QString());
                std::vector<Kriterien::Paar> paare;
                if (listen.istListe() && i >= listen.untergrenze() && i <= listen.obergrenze()
                    && listen[i].istListe()) {
                    const Wert& liste = listen[i];
                    for (int p = std::max(1, liste.untergrenze()); p <= liste.obergrenze(); ++p) {
                        const Wert& paar = liste[p];
                        if (!paar.istListe() || paar.obergrenze() - paar.untergrenze() < 1)
                            continue;
                        const QString text = wertText(paar[paar.untergrenze() + 1]);
                        const Wert& gespeichert = paar[paar.untergrenze()];
                        std::optional<QString> kurz;
                        if (text.contains(QLatin1Char(';')))
                            kurz = TextNachSemikolon(text).trimmed();
                        paare.push_back({gespeichert, TextVorSemikolon(text).trimmed(), std::move(kurz),
                                         wertText(gespeichert).trimmed().toUpper()});
                    }
                }
                k->paare.push_back(std::move(paare));
            }
        }
    }
    m_kriterienCache->SetzeItem(bezeichnung, Wert(int(m_kriterien.size())));
    m_kriterien.push_back(std::move(k));
    m_letzteBezeichnung = bezeichnung;
    m_letzteKriterien = m_kriterien.back().get();
    return *m_letzteKriterien;
}

QString Satzimport::KriteriumBilden(const QString& feld, const QString& wert, const QString& bezeichnung,
                                    server::KlassenObjekt& objekt)
{
    QString aus;
    kriteriumAnhängen(aus, feld, wert, bezeichnung, objekt);
    return aus;
}

void Satzimport::kriteriumAnhängen(QString& aus, const QString& feld, QStringView wert, const QString& bezeichnung,
                                   server::KlassenObjekt& objekt)
{
    const Kriterien& k = kriterien(bezeichnung, objekt);
    size_t i = 0;
    while (i < k.namen.size() && !GleichAußerGroßKlein(k.namen[i], feld))
        ++i;
    aus += feld;
    aus += u'=';
    if (i == k.namen.size()) {
        SqlTextAnhängen(aus, wert);
        return;
    }

    const QString& typ = k.typen[i];
    if (typ == QLatin1String("String")) {
        SqlTextAnhängen(aus, wert);
    } else if (typ == QLatin1String("Long") || typ == QLatin1String("Byte")) {
        aus += SqlZahl(zahlAlsLong(wert));
    } else if (typ == QLatin1String("Date")) {
        aus += SqlDatum(AlsDatumNeutral(Wert(wert.toString())));
    } else if (typ == QLatin1String("Boolean")) {
        aus += (!wert.isEmpty() && WahrheitswertLesen(Wert(wert.toString()))) ? QStringView(u"True") : QStringView(u"False");
    } else if (typ == QLatin1String("ListeString")) {
        if (const Kriterien::Paar* p = k.listenPaar(i, wert))
            SqlTextAnhängen(aus, wertText(p->gespeichert));
        else
            SqlTextAnhängen(aus, wert);
    } else if (typ == QLatin1String("ListeLong") || typ == QLatin1String("ListeByte")) {
        const Kriterien::Paar* p = k.listenPaar(i, wert);
        aus += p ? SqlZahl(LongLesen(p->gespeichert)) : SqlZahl(zahlAlsLong(wert));
    }
}

QString Satzimport::bedingung(const QStringList& felder, const std::vector<Identwert>& werte, const Satzklasse& klasse)
{
    QString b;
    b.reserve(64);
    for (qsizetype k = 0; k < felder.size(); ++k) {
        if (k > 0)
            b += QStringView(u" AND ");
        kriteriumAnhängen(b, felder[k], size_t(k) < werte.size() ? werte[size_t(k)].wert : QStringView(),
                          klasse.bezeichnung, *klasse.objekt);
    }
    return b;
}

void Satzimport::DatensatzImportieren(const std::vector<QString>& puffer, int anzahl, const std::vector<Identwert>& identWerte,
                                      const Wert& optionen, bool gruppenModus, bool revisionErledigt, qint32& neu,
                                      qint32& geändert)
{
    if (!m_aktuell)
        throw Fehler::allgemein(QStringLiteral("Datensatz ohne Satzkopf"));
    const Satzklasse& klasse = *m_aktuell;
    const QString& bezeichnung = m_bezeichnung;
    Wert zeilen = Wert::liste(0, anzahl - 1, Art::Text);
    for (int i = 0; i < anzahl; ++i)
        zeilen[i] = puffer[size_t(i)];
    const qsizetype n = klasse.identFelder.size();

    if (revisionErledigt) {
        Gruppeneintrag e;
        e.schlüsselFeld = klasse.schlüsselFeld;
        e.zeilen = std::move(zeilen);
        if (n >= 1) {
            e.art = Gruppeneintrag::Art::NachIdentifikation;
            e.identFelder = klasse.identFelder;
            e.identWerte = identWerte;
        } else {
            e.art = Gruppeneintrag::Art::OhneIdentifikation;
            e.schlüsselWert = Wert(0);
        }
        m_gruppe.push_back(std::move(e));
        return;
    }

    if (m_vorschau) {
        vorschauPrüfen(klasse, zeilen, identWerte, optionen, gruppenModus, neu, geändert);
        return;
    }

    server::KlassenObjekt& objekt = *klasse.objekt;
    const bool nachricht = bezeichnung == NachrichtKlasse;
    bool istNeu = true;
    if (n >= 1) {
        objekt.OpenRecordSet(bedingung(klasse.identFelder, identWerte, klasse));
        istNeu = objekt.Eof();
    } else {
        objekt.OpenRecordSet(nachricht ? QStringLiteral("Nummer = 0") : QString());
    }

    if (istNeu)
        objekt.AddNew();
    else
        objekt.Edit();
    // The protocol line goes into the buffer piece by piece: it is written
    // for every record, so no text is built for it.
    char16_t nummer[24];
    m_protokoll.zeichen({zahlText(m_gruppe.size(), nummer), u". ", bezeichnung,
                         istNeu ? QStringView(u" : neu angelegt, ") : QStringView(u" : geändert    , ")});
    ++(istNeu ? neu : geändert);
    for (qsizetype k = 0; k < n; ++k)
        m_protokoll.zeichen({k > 0 ? QStringView(u", ") : QStringView(), klasse.identFelder[k], u" = ",
                             size_t(k) < identWerte.size() ? identWerte[size_t(k)].wert : QStringView()});

    Wert optionenKopie = optionen;
    if (nachricht || !gruppenModus) {
        // the whole record; zeilen is not needed after this outside group mode
        objekt.Import(zeilen, optionenKopie);
    } else {
        Wert haupt = Hauptteilzeilen(zeilen, gruppenModus);
        objekt.Import(haupt, optionenKopie);
    }
    objekt.Update();
    const Wert schlüssel = objekt.Feld(klasse.schlüsselFeld);
    m_protokoll.zeile({u" (", klasse.schlüsselFeld, u" = ", wertText(schlüssel), u")"});

    if (!nachricht && gruppenModus) {
        if (istNeu) {
            for (int i = 1; i < anzahl; ++i) {
                const QString& z = zeilen[i].textRef();
                if (EnthältAddIfNew(z))
                    zeilen[i] = AddIfNewEntfernen(z);
            }
        }
        Gruppeneintrag e;
        e.art = Gruppeneintrag::Art::Gespeichert;
        e.schlüsselFeld = klasse.schlüsselFeld;
        e.schlüsselWert = schlüssel;
        e.zeilen = std::move(zeilen);
        m_gruppe.push_back(std::move(e));
    }
    objekt.CloseRecordSet();
}

namespace {

// Hands the server's word on to the preview's listener.
struct Weitergabe final : server::Satzbeobachter {
    const Satzimport::Änderungsmelder& melder;
    explicit Weitergabe(const Satzimport::Änderungsmelder& m) : melder(m) {}
    void Vorgesehen(const server::Satzvorschau& satz) override { melder(satz, true); }
};

} // namespace

void Satzimport::vorschauPrüfen(const Satzklasse& klasse, Wert& zeilen, const std::vector<Identwert>& identWerte,
                                const Wert& optionen, bool gruppenModus, qint32& neu, qint32& geändert)
{
    server::KlassenObjekt& objekt = *klasse.objekt;
    const bool nachricht = klasse.bezeichnung == NachrichtKlasse;
    const qsizetype n = klasse.identFelder.size();
    bool istNeu = true;
    size_t schlüssel = 0;
    if (n >= 1) {
        const QString b = bedingung(klasse.identFelder, identWerte, klasse);
        // by the server's class: two designations of one class name the same objects
        schlüssel = qHash(b, qHash(objekt.Klasse()));
        objekt.OpenRecordSet(b);
        // an object the preview would have created earlier in the run is changed by this record
        istNeu = objekt.Eof() && !m_vorschauNeu.contains(schlüssel);
    } else {
        objekt.OpenRecordSet(nachricht ? QStringLiteral("Nummer = 0") : QString());
    }
    const bool gespeichert = !objekt.Eof();
    // counted where the run counts: before the server has seen the lines
    ++(istNeu ? neu : geändert);
    // What the record does when the server cannot compare it: a stored
    // object is named by its stored values, any other by the delivered ones.
    auto ohneVergleich = [&] {
        if (!m_melder)
            return;
        server::Satzvorschau v;
        v.art = istNeu ? server::Satzvorschau::Art::Anlegen : server::Satzvorschau::Art::Ändern;
        v.klasse = objekt.Klasse();
        if (gespeichert && !istNeu)
            v.nummer = objekt.Feld(klasse.schlüsselFeld).alsLong();
        for (qsizetype k = 0; k < n; ++k) {
            Wert w;
            if (gespeichert && !istNeu)
                w = objekt.Feld(klasse.identFelder[k]);
            else if (size_t(k) < identWerte.size())
                w = identWerte[size_t(k)].wert.trimmed().toString();
            v.kennung.emplace_back(klasse.identFelder[k], std::move(w));
        }
        m_melder(v, false);
    };
    try {
        if (gespeichert && !istNeu)
            objekt.Edit();
        else
            objekt.AddNew();
        Wert optionenKopie = optionen;
        Wert teil = nachricht || !gruppenModus ? zeilen : Hauptteilzeilen(zeilen, gruppenModus);
        objekt.Import(teil, optionenKopie);
        if (m_melder) {
            if (istNeu || gespeichert) {
                Weitergabe weitergabe(m_melder);
                objekt.UpdateVorschauen(weitergabe);
            } else {
                ohneVergleich();
            }
        }
    } catch (const Fehler&) {
        // A line may name an object that an earlier record of this delivery
        // creates: the run finds it, the preview cannot, so that is no fault.
        bool nenntNeues = false;
        for (int i = zeilen.untergrenze() + 1; i <= zeilen.obergrenze() && !nenntNeues; ++i) {
            const QString& z = zeilen[i].textRef();
            const qsizetype gleich = z.indexOf(QLatin1Char('='));
            nenntNeues = gleich > 0 && m_vorschauWerte.contains(qHash(QStringView(z).mid(gleich + 1).trimmed()));
        }
        if (!nenntNeues) {
            objekt.CloseRecordSet();
            throw;
        }
        ohneVergleich();
    }
    objekt.CloseRecordSet();
    if (istNeu) {
        if (n >= 1)
            m_vorschauNeu.insert(schlüssel);
        for (const Identwert& w : identWerte)
            if (!w.wert.trimmed().isEmpty())
                m_vorschauWerte.insert(qHash(w.wert.trimmed()));
    }
}

void Satzimport::GruppeAbschließen(const Wert& optionen, double basis, double spanne, const QString& importName)
{
    // a preview stores nothing that could be completed
    if (m_vorschau)
        return;
    const QString text = importName + QStringLiteral(" (Abschluss)");
    const size_t c = m_gruppe.size();
    for (size_t i = 0; i < c; ++i) {
        const Gruppeneintrag& e = m_gruppe[i];
        fortschritt(basis + 0.5 * spanne + 0.5 * spanne * double(i) / double(c), text);
        Klassenkopf(e.zeilen[0].textRef());
        const Satzklasse& klasse = *m_aktuell;
        QString b;
        if (e.art == Gruppeneintrag::Art::NachIdentifikation)
            b = bedingung(e.identFelder, e.identWerte, klasse);
        else
            b = e.schlüsselFeld + QStringLiteral(" = ") + wertText(e.schlüsselWert);
        server::KlassenObjekt& objekt = *klasse.objekt;
        objekt.OpenRecordSet(b);
        objekt.Edit();
        Wert zeilen = e.zeilen;
        Wert optionenKopie = optionen;
        objekt.Import(zeilen, optionenKopie);
        objekt.Update();
        objekt.CloseRecordSet();
        m_protokoll.zeile(m_bezeichnung + QStringLiteral(" (") + b + QStringLiteral(") abgeschlossen"));
    }
}

} // namespace stammlader::import
