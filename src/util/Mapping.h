#pragma once

#include "Schluesselvergleich.h"
#include "Wert.h"

#include <QString>

#include <memory>
#include <vector>

namespace stammlader {

// One entry slot of a Mapping.
struct MappingKnoten {
    // Bits of Zustand: the low two hold the balance code.
    static constexpr quint8 LinksHöher = 1;
    static constexpr quint8 Ausgeglichen = 2;
    static constexpr quint8 RechtsHöher = 3;
    static constexpr quint8 LinksFaden = 4;    // Links is a thread to the predecessor
    static constexpr quint8 RechtsFaden = 8;   // Rechts is a thread to the successor
    static constexpr quint8 Neu = Ausgeglichen | LinksFaden | RechtsFaden;

    qint32 Links = 0;
    qint32 Rechts = 0;
    quint8 Zustand = 0;   // 0: free slot
    Vergleichsschlüssel Schlüssel;
    Wert Inhalt = Wert::null();
};

// The ordered map from text keys to values: a threaded AVL tree in a slot
// array, with a default value for missing keys and cursors that walk it in
// key order. Object values stay shared; everything else is copied, as Wert does.
class Mapping final : public Objekt {
public:
    Mapping();
    ~Mapping() override;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    QString KlassenName() const override;

    const Wert& Default() const { return m_default; }
    void SetzeDefault(const Wert& wert) { m_default = wert; }
    bool CaseSensitive() const { return m_vergleich == 0; }
    // Raises -90000 when the mode would change while the map holds entries.
    void SetzeCaseSensitive(bool binär);

    void Clear();
    bool HasKey(const QString& key) const;
    qint32 Count() const { return m_anzahl; }
    // The value, or Default for a missing key; never adds the key.
    Wert Item(const QString& key) const;
    void SetzeItem(const QString& key, const Wert& wert);
    void Remove(const QString& key);

    // Cursors. A handle that is not open raises the index error.
    qint32 OpenCursor();
    void CloseCursor(qint32 crs);
    bool Eof(qint32 crs) const;
    bool Bof(qint32 crs) const;
    void MoveFirst(qint32 crs);
    void MoveLast(qint32 crs);
    void MoveNext(qint32 crs);
    void MovePrevious(qint32 crs);
    // To the key, or the first key after it, or EOF.
    void MoveKey(qint32 crs, const QString& key);
    // To the key, or EOF.
    void MoveToKey(qint32 crs, const QString& key);
    // Adds the key with a copy of Default when missing, then stands on it.
    void MoveNewKey(qint32 crs, const QString& key);
    // On EOF the empty text and an empty value; on BOF the index error.
    QString Key(qint32 crs) const;
    Wert Value(qint32 crs) const;
    // Needs a cursor on an entry: EOF and BOF raise the index error.
    void SetzeValue(qint32 crs, const Wert& wert);

    // Default at index 0, then key and value of every entry in slot order.
    Wert asVariant() const;
    void SetzeAsVariant(const Wert& liste);
    // Default and entries, added in breadth-first order; always text mode.
    std::shared_ptr<Mapping> Kopie() const;

    QString VarString() const override;
    QString VarStringMitCrLf() const override;

    // Read-only view of the structure, for diagnostics and tests.
    const std::vector<MappingKnoten>& Knoten() const { return m_knoten; }
    qint32 Wurzel() const { return m_wurzel; }
    qint32 Frei() const { return m_frei; }
    const std::vector<qint32>& Cursoren() const { return m_cursoren; }
    qint32 Nachfolger(qint32 slot) const;
    qint32 Vorgänger(qint32 slot) const;

private:
    static constexpr qint32 CursorBOF = -1;
    static constexpr qint32 CursorEOF = 0;
    static constexpr qint32 CursorZu = -2;

    // The slot of the key, or 0; on a miss *größer is the slot of the smallest greater key.
    qint32 Suchen(const Vergleichsschlüssel& key, qint32* größer = nullptr) const;
    Vergleichsschlüssel Schlüssel(const QString& key) const { return {key, CaseSensitive()}; }
    qint32 EinfügenOderFinden(const QString& key);
    qint32 Einfügen(qint32 p);
    qint32 Entfernen(qint32 p);
    qint32 LinksGewachsen(qint32 p);
    qint32 RechtsGewachsen(qint32 p);
    qint32 LinksGeschrumpft(qint32 p);
    qint32 RechtsGeschrumpft(qint32 p);
    qint32 RotiereRechts(qint32 p);
    qint32 RotiereLinks(qint32 p);
    qint32 Erstes() const;
    qint32 Letztes() const;
    qint32 Linkester(qint32 slot) const;
    qint32 Rechtester(qint32 slot) const;
    qint32 SlotBelegen();
    void SlotFreigeben(qint32 slot, qint32 nachfolger);
    void Schrumpfen();
    qint32 Elternteil(qint32 slot) const;   // 0 for the root
    qint32& Position(qint32 crs);
    qint32 Position(qint32 crs) const;
    QString Text(bool mitCrLf) const;

    quint8 balance(qint32 slot) const { return m_knoten[size_t(slot)].Zustand & 3; }
    void setzeBalance(qint32 slot, quint8 b);
    MappingKnoten& k(qint32 slot) { return m_knoten[size_t(slot)]; }
    const MappingKnoten& k(qint32 slot) const { return m_knoten[size_t(slot)]; }

    Wert m_default = Wert::null();
    std::vector<MappingKnoten> m_knoten;
    qint32 m_wurzel = 0;
    qint32 m_anzahl = 0;
    qint32 m_frei = 0;
    std::vector<qint32> m_cursoren;
    bool m_höheGeändert = false;
    bool m_vorgängerEntfernen = false;
    qint32 m_treffer = 0;
    qint32 m_trefferNachfolger = 0;   // where cursors on the unlinked slot go
    Vergleichsschlüssel m_suchschlüssel;
    qint32 m_vergleich = 1;   // 1 text, 0 binary
    bool m_imClear = false;
    mutable bool m_imText = false;   // guards the text forms against a map that holds itself
};

} // namespace stammlader
