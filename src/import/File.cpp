#include "File.h"

#include "CodePage.h"
#include "DateiHandle.h"
#include "Fehler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stammlader::import {

namespace {

// Turns bytes into characters through the table. When the table keeps the
// bytes below 0x80 unchanged, runs of such bytes are widened 16 at a time:
// this is the inner loop of every script read.
void dekodieren(const uchar* ein, qsizetype n, char16_t* aus, const char16_t* tabelle, bool asciiUnverändert)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    if (asciiUnverändert) {
        const __m128i null = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ein + i));
            if (_mm_movemask_epi8(v) != 0) {
                for (int k = 0; k < 16; ++k)
                    aus[i + k] = tabelle[ein[i + k]];
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(aus + i), _mm_unpacklo_epi8(v, null));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(aus + i + 8), _mm_unpackhi_epi8(v, null));
        }
    }
#else
    Q_UNUSED(asciiUnverändert);
#endif
    for (; i < n; ++i)
        aus[i] = tabelle[ein[i]];
}

QString zugriffsPräfix(bool wr, bool geteilt)
{
    if (wr)
        return geteilt ? QStringLiteral("RW:") : QStringLiteral("rw:");
    return geteilt ? QStringLiteral("RO:") : QStringLiteral("ro:");
}

[[noreturn]] void dateiende() { throw Fehler(Fehlernummer::Dateiende, QStringLiteral("Unerwartetes Dateiende !")); }

// A line buffer that once held a huge line is not kept for small ones.
constexpr qsizetype kGroßerPuffer = 1 << 16;
// Bytes read from an input file at a time.
constexpr qint64 kLeseblock = 1 << 16;
// The most read ahead at once while a long line's end is searched, so that
// the buffer holds little beyond the line.
constexpr qint64 kLeseblockMax = 1 << 23;

bool nurAscii(const uchar* p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0)
            return false;
#endif
    for (; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// Checks p[0..n) as UTF-8. The count of bytes that form whole sequences (a
// sequence cut at n is left for the next piece), or -1 at an invalid one.
qsizetype utf8Prüfen(const uchar* p, qsizetype n, bool& mehrbyte)
{
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            if (n - i >= 16 && nurAscii(p + i, 16)) {
                i += 16;
                continue;
            }
            ++i;
            continue;
        }
        const uchar b = p[i];
        int länge;
        uchar min = 0x80, max = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            länge = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            länge = 3;
            if (b == 0xE0)
                min = 0xA0;
            else if (b == 0xED)
                max = 0x9F;   // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            länge = 4;
            if (b == 0xF0)
                min = 0x90;
            else if (b == 0xF4)
                max = 0x8F;
        } else {
            return -1;
        }
        for (int k = 1; k < länge; ++k) {
            if (i + k >= n)
                return i;
            const uchar f = p[i + k];
            if (f < (k == 1 ? min : 0x80) || f > (k == 1 ? max : 0xBF))
                return -1;
        }
        mehrbyte = true;
        i += länge;
    }
    return i;
}

int utf8Länge(uchar b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

} // namespace

File::File(server::ObjektFabrik* fabrik) : m_fabrik(fabrik)
{
    for (int i = 0; i < 256; ++i) {
        m_lese[i] = uchar(i);
        m_schreib[i] = uchar(i);
    }
    setzeZeilenendeKennung(QStringLiteral("\r\n"));
}

File::~File() { CloseFile(); }

void File::fehler(const QString& text) const { throw Fehler::allgemein(text); }

void File::prüfeOffen(const char* text) const
{
    if (m_zustand == Zustand::Geschlossen)
        fehler(QString::fromUtf8(text));
}

void File::OpenFile(const QString& FileName, bool Wr, std::optional<bool> bKeineDataDLL, std::optional<bool> bShared)
{
    CloseFile();
    m_wr = Wr;
    const bool geteilt = bShared.value_or(!Wr);
    if (!m_komponenteFehlt && !bKeineDataDLL.value_or(false)) {
        std::shared_ptr<server::DatenDatei> komponente;
        try {
            komponente = server::DatenDateiErzeugen(m_fabrik);
        } catch (const std::exception&) {
            m_komponenteFehlt = true;
        }
        if (komponente) {
            try {
                komponente->setzeCharSet(Zeichencode());
                server::ZeilenendeTabelle tabelle = Zeilenendetabelle();
                komponente->SetDFA(tabelle);
                komponente->setzeFileName(zugriffsPräfix(Wr, geteilt) + FileName);
                m_komponente = std::move(komponente);
                m_zustand = Zustand::Komponente;
                m_name = FileName;
                return;
            } catch (const std::exception&) {
                // the component is there but cannot serve this file: the local way does
            }
        }
    }
    lokalÖffnen(FileName, geteilt);
    m_name = FileName;
}

void File::lokalÖffnen(const QString& name, bool geteilt)
{
    const QString nichtÖffnen = QStringLiteral("Kann Datei ") + name + QStringLiteral(" nicht öffnen");
    m_datei.setFileName(name);
    // Qt opens descriptors close-on-exec, so child processes do not inherit them.
    const QIODevice::OpenMode modus =
        m_wr ? (QIODevice::ReadWrite | QIODevice::Unbuffered) : (QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!m_datei.open(modus))
        fehler(nichtÖffnen);
    if (!DateiSperren(m_datei.handle(), !geteilt)) {
        m_datei.close();
        fehler(nichtÖffnen);
    }
    m_pos = 0;
    if (m_wr) {
        m_ende = m_datei.size();
        m_zustand = Zustand::LokalAusgabe;
        return;
    }
    // Read in pieces, not mapped: a file cut short by another process is then
    // a fault of that file, not a signal that ends the program.
    m_ende = m_datei.size();
    m_pufferAnfang = m_pufferEnde = 0;
    m_kodierung = Kodierung::Offen;
    m_asciiBis = 0;
    m_zustand = Zustand::LokalEingabe;
    m_name = name;
    // The default line end takes the file's own, decided at its first line feed.
    m_zeilenvorschub = false;
    m_zeilenendeOffen = m_zeilenendeBytes == QByteArrayLiteral("\r\n");
    try {
        if (m_ende >= 3 && m_leseIdentisch) {
            puffern(0, 3);
            if (std::memcmp(pufferBei(0), "\xEF\xBB\xBF", 3) == 0) {
                m_kodierung = Kodierung::Utf8;
                m_pos = 3;
            }
        }
    } catch (...) {
        CloseFile();
        throw;
    }
}

qint64 File::lesenAb(qint64 position, char* ziel, qint64 anzahl)
{
    const qint64 n = DateiLesenAb(m_datei.handle(), position, ziel, anzahl);
    if (n < 0)
        fehler(QStringLiteral("Kann Datei ") + m_name + QStringLiteral(" nicht lesen"));
    return n;
}

void File::puffern(qint64 position, qint64 bis)
{
    if (position >= m_pufferAnfang && bis <= m_pufferEnde)
        return;
    qint64 anfang = position;
    qint64 behalten = 0;
    // Bytes of the buffer from position on are kept; the rest is read.
    if (position >= m_pufferAnfang && position < m_pufferEnde) {
        behalten = m_pufferEnde - position;
        if (position > m_pufferAnfang)
            std::memmove(m_puffer.data(), pufferBei(position), size_t(behalten));
    }
    const qint64 ziel = std::min(m_ende, std::max(bis, anfang + kLeseblock));
    if (m_puffer.size() < ziel - anfang)
        m_puffer.resize(std::max<qint64>(ziel - anfang, 2 * m_puffer.size()));
    const qint64 rest = ziel - anfang - behalten;
    const qint64 n = lesenAb(anfang + behalten, m_puffer.data() + behalten, rest);
    m_pufferAnfang = anfang;
    m_pufferEnde = anfang + behalten + n;
    if (n < rest) {
        m_pufferEnde = m_pufferAnfang = 0;
        fehler(QStringLiteral("Die Datei ") + m_name
               + QStringLiteral(" ist während des Lesens kürzer geworden (%1 statt %2 Bytes)")
                     .arg(anfang + behalten + n)
                     .arg(m_ende));
    }
}

void File::kodierungBestimmen()
{
    // Valid UTF-8 to the end with a multi-byte sequence, or Windows-1252. The
    // bytes before m_asciiBis are ASCII and valid either way.
    m_kodierung = Kodierung::Windows1252;
    if (!m_leseIdentisch)
        return;
    QByteArray stück(kLeseblock + 4, Qt::Uninitialized);
    auto* daten = reinterpret_cast<uchar*>(stück.data());
    qsizetype übrig = 0;
    bool mehrbyte = false;
    for (qint64 p = m_asciiBis; p < m_ende;) {
        const qint64 n = lesenAb(p, stück.data() + übrig, std::min(kLeseblock, m_ende - p));
        if (n <= 0)
            return;
        p += n;
        const qsizetype vorhanden = übrig + qsizetype(n);
        const qsizetype gut = utf8Prüfen(daten, vorhanden, mehrbyte);
        if (gut < 0)
            return;
        übrig = vorhanden - gut;
        std::memmove(daten, daten + gut, size_t(übrig));
    }
    if (übrig == 0 && mehrbyte)
        m_kodierung = Kodierung::Utf8;
}

bool File::istUtf8()
{
    if (m_kodierung == Kodierung::Offen)
        kodierungBestimmen();
    return m_kodierung == Kodierung::Utf8;
}

void File::CloseFile()
{
    m_komponente.reset();
    if (m_zustand == Zustand::LokalAusgabe)
        DateiAufPlatteSchreiben(m_datei.handle());
    if (m_datei.isOpen())
        m_datei.close();
    m_pos = 0;
    m_ende = 0;
    m_pufferAnfang = m_pufferEnde = 0;
    if (m_puffer.size() > kGroßerPuffer)
        m_puffer = QByteArray();
    m_name.clear();
    m_zeile = QString();
    m_zustand = Zustand::Geschlossen;
}

QString File::Zeichencode() const
{
    QString s(512, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) {
        s[i] = QChar(ZeichenAusCodePage(m_lese[i]));
        s[i + 256] = QChar(ZeichenAusCodePage(m_schreib[i]));
    }
    return s;
}

void File::setzeZeichencode(const QString& Trans)
{
    if (Trans.size() != 512)
        fehler(QStringLiteral("Kein Zeichencode"));
    for (int i = 0; i < 256; ++i) {
        m_lese[i] = ZeichenInCodePage(Trans[i].unicode());
        m_schreib[i] = ZeichenInCodePage(Trans[i + 256].unicode());
    }
    tabellenNeuBerechnen();
    if (m_komponente)
        m_komponente->setzeCharSet(Trans);
}

void File::tabellenNeuBerechnen()
{
    m_leseIdentisch = true;
    for (int i = 0; i < 256; ++i)
        if (m_lese[i] != i)
            m_leseIdentisch = false;
    m_asciiUnverändert = true;
    m_schreibAsciiUnverändert = true;
    for (int i = 0; i < 0x80; ++i)
        if (m_schreib[i] != i)
            m_schreibAsciiUnverändert = false;
    for (int i = 0; i < 256; ++i) {
        m_dekodieren[i] = ZeichenAusCodePage(m_lese[i]);
        if (i < 0x80 && m_dekodieren[i] != char16_t(i))
            m_asciiUnverändert = false;
    }
    m_übersetztesZeilenende.resize(m_zeilenende.size());
    for (qsizetype k = 0; k < m_zeilenende.size(); ++k)
        m_übersetztesZeilenende[k] = QChar(m_dekodieren[ZeichenInCodePage(m_zeilenende[k].unicode())]);
}

void File::setzeZeilenendeKennung(const QString& kennung)
{
    m_zeilenende = kennung;
    m_zeilenendeBytes = InCodePage(kennung);
    tabellenNeuBerechnen();

    // Only the component needs the automaton; the local way does without it.
    m_tabelle.clear();
    if (m_komponente) {
        server::ZeilenendeTabelle tabelle = Zeilenendetabelle();
        m_komponente->SetDFA(tabelle);
    }
}

const server::ZeilenendeTabelle& File::Zeilenendetabelle() const
{
    if (!m_tabelle.empty())
        return m_tabelle;
    // The automaton: state k has seen the first k-1 characters of the line end.
    const int L = int(m_zeilenendeBytes.size());
    auto grundspalte = [this](int spalte) {
        for (int code = 0; code < 256; ++code)
            m_tabelle[code][spalte] = code == 0 ? 0 : 258;
    };
    m_tabelle.assign(256, std::vector<int>(L + 1, 0));
    grundspalte(0);
    for (int k = 1; k <= L; ++k) {
        grundspalte(k);
        m_tabelle[uchar(m_zeilenendeBytes[k - 1])][k - 1] = 256 * k + 262;
    }
    for (int code = 0; code < 256; ++code) {
        int& eintrag = m_tabelle[code][L];
        if (eintrag == 0 || eintrag == 258)
            eintrag = 257;
    }
    return m_tabelle;
}

bool File::Eof()
{
    prüfeOffen("Property Get EOF ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente)
        return m_komponente->XPosition().zehntausendstel >= m_komponente->XLength().zehntausendstel;
    return m_pos >= m_ende;
}

void File::setzeEof(bool wert)
{
    prüfeOffen("Property Let EOF ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        if (m_wr && wert)
            m_komponente->setzeXLength(m_komponente->XPosition());
        return;
    }
    if (m_zustand != Zustand::LokalAusgabe)
        fehler(QStringLiteral("Property Let EOF ist nur bei Ausgabe-Dateien erlaubt"));
    if (!wert)
        return;
    m_datei.resize(m_datei.pos());
    m_ende = m_pos;
}

qint64 File::Position()
{
    prüfeOffen("Property Get Position ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente)
        return m_komponente->XPosition().zehntausendstel;
    return m_pos;
}

void File::setzePosition(qint64 Pos)
{
    prüfeOffen("Property Let Position ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        m_komponente->setzeXPosition(Währung{Pos});
        return;
    }
    // A position before the start would read before the mapped view.
    if (Pos < 0)
        fehler(QStringLiteral("Position ") + QString::number(Pos) + QStringLiteral(" liegt vor dem Dateianfang"));
    if (m_zustand == Zustand::LokalAusgabe) {
        m_datei.seek(Pos);
        m_ende = std::max(m_ende, Pos);
    }
    m_pos = Pos;
}

qint64 File::Länge()
{
    prüfeOffen("Property Get Länge ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente)
        return m_komponente->XLength().zehntausendstel;
    return m_ende;
}

QString File::NächstesZeichen()
{
    prüfeOffen("NächstesZeichen() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        const Währung gemerkt = m_komponente->XPosition();
        QString zeichen = m_komponente->ReadChars(1);
        m_komponente->setzeXPosition(gemerkt);
        return zeichen;
    }
    if (m_zustand != Zustand::LokalEingabe)
        fehler(QStringLiteral("NächstesZeichen() ist nur auf Eingabe-Dateien erlaubt"));
    if (m_pos >= m_ende)
        dateiende();
    puffern(m_pos, m_pos + 1);
    const uchar b = *pufferBei(m_pos);
    if (b >= 0x80 && istUtf8()) {
        const qint64 bis = std::min(m_ende, m_pos + utf8Länge(b));
        puffern(m_pos, bis);
        return QString::fromUtf8(reinterpret_cast<const char*>(pufferBei(m_pos)), qsizetype(bis - m_pos));
    }
    return QString(QChar(m_dekodieren[b]));
}

void File::ZeichenAkzeptieren()
{
    prüfeOffen("ZeichenAkzeptieren() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        const Währung pos = m_komponente->XPosition();
        if (pos.zehntausendstel < m_komponente->XLength().zehntausendstel)
            m_komponente->setzeXPosition(Währung{pos.zehntausendstel + 1});
        return;
    }
    if (m_zustand != Zustand::LokalEingabe)
        fehler(QStringLiteral("ZeichenAkzeptieren() ist nur auf Eingabe-Dateien erlaubt"));
    m_pos += zeichenLänge();
}

qint64 File::zeichenLänge()
{
    // one character of a UTF-8 file may take up to four bytes
    if (m_pos < 0 || m_pos >= m_ende)
        return 1;
    puffern(m_pos, m_pos + 1);
    const uchar b = *pufferBei(m_pos);
    if (b < 0x80 || !istUtf8())
        return 1;
    return std::min<qint64>(utf8Länge(b), m_ende - m_pos);
}

QString File::ZeichenLesen()
{
    prüfeOffen("ZeichenLesen() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente)
        return m_komponente->ReadChars(1);
    if (m_zustand == Zustand::LokalAusgabe)
        return zeichenAusgabeLesen();
    QString zeichen = NächstesZeichen();
    m_pos += zeichenLänge();
    return zeichen;
}

QString File::zeichenAusgabeLesen()
{
    char byte = 0;
    if (!m_datei.getChar(&byte))
        dateiende();
    ++m_pos;
    return QString(QChar(m_dekodieren[uchar(byte)]));
}

QString File::ZeileLesen()
{
    prüfeOffen("ZeileLesen() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        QString zeile;
        m_komponente->ReadToken(zeile);
        return zeile;
    }
    if (m_zustand == Zustand::LokalAusgabe)
        return zeileLesenAusgabe();
    return zeileLesenEingabe();
}

QString File::zeileLesenEingabe()
{
    if (m_pos >= m_ende || m_pos < 0)
        return QString();
    // Until the file's first line feed is met, lines are searched up to a line
    // feed: the first CR LF of a file can only end at its first line feed.
    const bool lf = m_zeilenvorschub || m_zeilenendeOffen;
    const qsizetype L = lf ? 1 : m_zeilenendeBytes.size();
    const uchar erstes = lf ? uchar('\n') : L > 0 ? uchar(m_zeilenendeBytes[0]) : 0;
    const char* rest = m_zeilenendeBytes.constData() + 1;
    // Raw bytes against the untranslated line end; a candidate that would run
    // past the end of the data does not match. The buffer grows until it holds
    // the whole line.
    qint64 treffer = -1;
    qint64 suche = m_pos;
    puffern(m_pos, L > 0 ? m_pos + 1 : m_ende);
    while (L > 0) {
        const uchar* const ende = pufferBei(m_pufferEnde);
        const uchar* p = pufferBei(suche);
        while (p < ende) {
            const auto* q = static_cast<const uchar*>(std::memchr(p, erstes, size_t(ende - p)));
            if (!q)
                break;
            const qint64 stelle = m_pufferAnfang + (q - pufferBei(m_pufferAnfang));
            if (L == 1) {
                treffer = stelle;
                break;
            }
            if (stelle + L > m_pufferEnde && m_pufferEnde < m_ende)
                break;   // the candidate runs past the buffer: read on first
            if (m_ende - stelle >= L && std::memcmp(q + 1, rest, size_t(L - 1)) == 0) {
                treffer = stelle;
                break;
            }
            p = q + 1;
        }
        if (treffer >= 0 || m_pufferEnde >= m_ende)
            break;
        suche = std::max(m_pos, m_pufferEnde - (L - 1));
        const qint64 schritt = std::clamp<qint64>(m_pufferEnde - m_pos, kLeseblock, kLeseblockMax);
        puffern(m_pos, std::min(m_ende, m_pufferEnde + schritt));
    }
    if (m_zeilenendeOffen && treffer >= 0) {
        // The first line feed decides: with a carriage return before it the
        // file's lines end in CR LF (a lone line feed then stays in a line),
        // otherwise in line feeds.
        bool cr = false;
        if (treffer > 0) {
            puffern(treffer - 1, treffer + 1);
            cr = *pufferBei(treffer - 1) == '\r';
        }
        m_zeilenendeOffen = false;
        m_zeilenvorschub = !cr;
        return zeileLesenEingabe();
    }
    const qint64 zeilenEnde = treffer >= 0 ? treffer : m_pufferEnde;
    const uchar* const anfang = pufferBei(m_pos);
    qsizetype n = qsizetype(zeilenEnde - m_pos);
    // a carriage return before the line feed belongs to the line end
    if (m_zeilenvorschub && treffer >= 0 && n > 0 && anfang[n - 1] == '\r')
        --n;

    bool utf8 = m_kodierung == Kodierung::Utf8;
    if (m_kodierung == Kodierung::Offen) {
        if (!nurAscii(anfang, n))
            utf8 = istUtf8();
        else if (m_asciiBis == m_pos)
            m_asciiBis = treffer >= 0 ? treffer + L : zeilenEnde;
    }
    // A huge line goes to the caller alone, and its bytes are let go once it
    // is text: the object keeps nothing of the size of one line.
    const bool groß = n > kGroßerPuffer;
    QString eigene;
    QString& zeile = groß ? eigene : m_zeile;
    if (utf8) {
        zeile = QString::fromUtf8(reinterpret_cast<const char*>(anfang), n);
    } else {
        // A small line is built in a buffer that the next call reuses once
        // the caller has let go of it, so reading allocates nothing per line.
        if (!zeile.isDetached() || (zeile.capacity() > kGroßerPuffer && n < zeile.capacity() / 4))
            zeile = QString(n, Qt::Uninitialized);
        else
            zeile.resize(n);
        dekodieren(anfang, n, reinterpret_cast<char16_t*>(zeile.data()), m_dekodieren.data(), m_asciiUnverändert);
    }

    // Without a line end the position stops at the end, so Position never
    // exceeds Länge after a line.
    m_pos = treffer >= 0 ? treffer + L : m_ende;
    if (m_puffer.size() > kLeseblockMax) {
        m_puffer = QByteArray();
        m_pufferAnfang = m_pufferEnde = 0;
    }
    return zeile;
}

QString File::zeileLesenAusgabe()
{
    const qsizetype L = m_übersetztesZeilenende.size();
    QString zeile;
    while (!Eof()) {
        zeile += zeichenAusgabeLesen();
        if (L > 0 && zeile.size() >= L && zeile.endsWith(m_übersetztesZeilenende)) {
            zeile.chop(L);
            break;
        }
    }
    return zeile;
}

QByteArray File::schreibBytes(const QString& zeichen) const
{
    QByteArray bytes(zeichen.size(), Qt::Uninitialized);
    char* aus = bytes.data();
    const char16_t* ein = reinterpret_cast<const char16_t*>(zeichen.utf16());
    const qsizetype n = zeichen.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Runs of ASCII that the write table keeps are narrowed 8 at a time: the
    // protocol file takes a line per record.
    if (m_schreibAsciiUnverändert) {
        const __m128i nurAscii = _mm_set1_epi16(short(0xFF80));
        const __m128i null = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ein + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, nurAscii), null)) != 0xFFFF) {
                for (int k = 0; k < 8; ++k) {
                    const char16_t c = ein[i + k];
                    aus[i + k] = char(c < 0x80 ? c : m_schreib[ZeichenInCodePage(c)]);
                }
                continue;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(aus + i), _mm_packus_epi16(v, v));
        }
    }
#endif
    // Below 0x80 the code page keeps the character; only the rest is looked up.
    for (; i < n; ++i) {
        const char16_t c = ein[i];
        aus[i] = char(m_schreib[c < 0x80 ? uchar(c) : ZeichenInCodePage(c)]);
    }
    return bytes;
}

void File::ZeichenSchreiben(const QString& Zeichen)
{
    prüfeOffen("ZeichenSchreiben() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        QString text = Zeichen;
        m_komponente->WriteChars(text);
        return;
    }
    if (m_zustand != Zustand::LokalAusgabe)
        fehler(QStringLiteral("ZeichenSchreiben() ist nur auf Ausgabe-Dateien erlaubt"));
    if (Zeichen.isEmpty())
        return;
    const QByteArray bytes = schreibBytes(Zeichen);
    const qint64 geschrieben = m_datei.write(bytes);
    m_pos += std::max<qint64>(geschrieben, 0);
    m_ende = std::max(m_ende, m_pos);
    if (geschrieben != bytes.size())
        fehler(QStringLiteral("Kann Datei ") + m_name + QStringLiteral(" nicht schreiben"));
}

void File::ZeileSchreiben(const QString& Zeile)
{
    prüfeOffen("ZeichenSchreiben() ist nur auf geöffneten Dateien erlaubt");
    // One write call per line, line end included.
    ZeichenSchreiben(Zeile + m_übersetztesZeilenende);
}

void File::Sync()
{
    prüfeOffen("Sync() ist nur auf geöffneten Dateien erlaubt");
    if (m_komponente) {
        m_komponente->Sync();
        return;
    }
    if (m_zustand == Zustand::LokalAusgabe)
        DateiAufPlatteSchreiben(m_datei.handle());
}

} // namespace stammlader::import
