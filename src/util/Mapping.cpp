/*
 * Keeps text keys sorted in an AVL tree whose nodes are numbered slots of one array, so links are
 * indexes and 0 means none. Insertion and removal descend recursively and rebalance on the way
 * back, sharing members: m_suchschlüssel is the input, m_treffer the slot found, m_höheGeändert
 * tells the parent that a subtree's height changed. Freed slots form a list inside the array.
 * SlotBelegen can grow the array and Schrumpfen cuts it, so node references must not be held
 * across either. Cursors store slot numbers and are redirected when their slot is freed or moved.
 */
#include "Mapping.h"

#include "Fehler.h"

#include <type_traits>

namespace stammlader {

namespace {
using K = MappingKnoten;
// The slot array grows often; moving must not fall back to copying values.
static_assert(std::is_nothrow_move_constructible_v<MappingKnoten>);
}

// Slot 0 and cursor 0 are placeholders: 0 stands for no node and for EOF, and valid handles start
// at 1.
Mapping::Mapping() : m_knoten(1), m_cursoren(1, CursorZu) {}

Mapping::~Mapping() = default;

QString Mapping::KlassenName() const { return QStringLiteral("Mapping"); }

void Mapping::SetzeCaseSensitive(bool binär)
{
    const qint32 neu = binär ? 0 : 1;
    // The tree is sorted by the current mode, so switching it under stored entries would send
    // searches down wrong branches. Setting the mode already in force is accepted at any count.
    if (neu != m_vergleich && m_anzahl > 0)
        throw Fehler::allgemein(QStringLiteral("CaseSensitive darf nur in leeren Mappings geändert werden"));
    m_vergleich = neu;
}

// ---- search and order ----

qint32 Mapping::Suchen(const Vergleichsschlüssel& key, qint32* größer) const
{
    if (größer)
        *größer = 0;
    qint32 p = m_wurzel;
    while (p) {
        const int c = key.vergleiche(k(p).Schlüssel);
        if (c == 0)
            return p;
        if (c < 0) {
            // The key would belong directly left of p, so p holds the smallest greater key. With b
            // as root and d to its right, a search for c ends here at d.
            if (k(p).Zustand & K::LinksFaden) {
                if (größer)
                    *größer = p;
                return 0;
            }
            p = k(p).Links;
        } else {
            // Here p holds the largest smaller key, and its thread names the next entry, or 0
            // after the last one, which a cursor reads as EOF.
            if (k(p).Zustand & K::RechtsFaden) {
                if (größer)
                    *größer = k(p).Rechts;
                return 0;
            }
            p = k(p).Rechts;
        }
    }
    return 0;
}

qint32 Mapping::Linkester(qint32 p) const
{
    // The thread flag has to be tested before Links is followed, or the walk would leave the
    // subtree. Slot 0 comes back as 0, so Erstes gives EOF for an empty map.
    while (p && !(k(p).Zustand & K::LinksFaden))
        p = k(p).Links;
    return p;
}

qint32 Mapping::Rechtester(qint32 p) const
{
    while (p && !(k(p).Zustand & K::RechtsFaden))
        p = k(p).Rechts;
    return p;
}

qint32 Mapping::Erstes() const { return Linkester(m_wurzel); }
qint32 Mapping::Letztes() const { return Rechtester(m_wurzel); }

qint32 Mapping::Nachfolger(qint32 slot) const
{
    const K& n = k(slot);
    // A right thread already names the successor; otherwise it is the first entry of the right
    // subtree. The last entry yields 0.
    return n.Zustand & K::RechtsFaden ? n.Rechts : Linkester(n.Rechts);
}

qint32 Mapping::Vorgänger(qint32 slot) const
{
    const K& n = k(slot);
    return n.Zustand & K::LinksFaden ? n.Links : Rechtester(n.Links);
}

bool Mapping::HasKey(const QString& key) const { return Suchen(Schlüssel(key)) != 0; }

Wert Mapping::Item(const QString& key) const
{
    const qint32 slot = Suchen(Schlüssel(key));
    return slot ? k(slot).Inhalt : m_default;
}

void Mapping::SetzeItem(const QString& key, const Wert& wert)
{
    // Copy first: the value may live in this map and move when it grows.
    Wert kopie = wert;
    // An existing key keeps its slot and only its value is replaced.
    k(EinfügenOderFinden(key)).Inhalt = std::move(kopie);
}

// ---- rotations; an emptied child link becomes a thread to the neighbour ----

void Mapping::setzeBalance(qint32 slot, quint8 b)
{
    quint8& z = k(slot).Zustand;
    // Only the low two bits are replaced; the thread flags share this byte and must survive.
    z = quint8((z & ~3) | b);
}

// Lifts p's left child above p and returns it; the caller must store the result in the link that
// held p. Balance codes are not touched here, so the caller sets them afterwards.
qint32 Mapping::RotiereRechts(qint32 p)
{
    const qint32 l = k(p).Links;
    // With a right thread, l has no right subtree to hand over, and p's left link becomes a thread
    // to l, its predecessor. Otherwise p adopts that subtree.
    if (k(l).Zustand & K::RechtsFaden) {
        k(p).Links = l;
        k(p).Zustand |= K::LinksFaden;
    } else {
        k(p).Links = k(l).Rechts;
    }
    k(l).Rechts = p;
    k(l).Zustand &= quint8(~K::RechtsFaden);
    return l;
}

// Mirror image of RotiereRechts, with the same duties for the caller.
qint32 Mapping::RotiereLinks(qint32 p)
{
    const qint32 r = k(p).Rechts;
    if (k(r).Zustand & K::LinksFaden) {
        k(p).Rechts = r;
        k(p).Zustand |= K::RechtsFaden;
    } else {
        k(p).Rechts = k(r).Links;
    }
    k(r).Links = p;
    k(r).Zustand &= quint8(~K::LinksFaden);
    return r;
}

// ---- insertion ----

qint32 Mapping::EinfügenOderFinden(const QString& key)
{
    m_suchschlüssel = Schlüssel(key);
    m_höheGeändert = false;
    // The first entry becomes the root without any rebalancing; both its threads stay 0 because it
    // has no neighbours.
    if (m_wurzel == 0) {
        const qint32 n = SlotBelegen();
        k(n).Schlüssel = m_suchschlüssel;
        m_wurzel = m_treffer = n;
        return n;
    }
    const qint32 wurzel = Einfügen(m_wurzel);
    m_wurzel = wurzel;
    return m_treffer;
}

// Inserts below p and returns the root of the rebalanced subtree, which may be a different slot
// and replaces p in the parent's link.
qint32 Mapping::Einfügen(qint32 p)
{
    const int c = m_suchschlüssel.vergleiche(k(p).Schlüssel);
    if (c == 0) {
        m_treffer = p;
        // Nothing was added, so no ancestor may rebalance.
        m_höheGeändert = false;
        return p;
    }
    if (c < 0) {
        if (k(p).Zustand & K::LinksFaden) {
            const qint32 n = SlotBelegen();
            k(n).Schlüssel = m_suchschlüssel;
            // The new leaf goes between p and p's former predecessor: it inherits p's left thread,
            // and its own right thread leads to p.
            k(n).Links = k(p).Links;
            k(n).Rechts = p;
            k(p).Links = n;
            k(p).Zustand &= quint8(~K::LinksFaden);
            m_treffer = n;
            m_höheGeändert = true;
        } else {
            // The recursion can move the whole slot array, so k(p) is looked up again only after
            // it has returned.
            const qint32 kind = Einfügen(k(p).Links);
            k(p).Links = kind;
        }
        return m_höheGeändert ? LinksGewachsen(p) : p;
    }
    if (k(p).Zustand & K::RechtsFaden) {
        const qint32 n = SlotBelegen();
        k(n).Schlüssel = m_suchschlüssel;
        k(n).Rechts = k(p).Rechts;
        k(n).Links = p;
        k(p).Rechts = n;
        k(p).Zustand &= quint8(~K::RechtsFaden);
        m_treffer = n;
        m_höheGeändert = true;
    } else {
        const qint32 kind = Einfügen(k(p).Rechts);
        k(p).Rechts = kind;
    }
    return m_höheGeändert ? RechtsGewachsen(p) : p;
}

// Runs after p's left subtree grew by one level. A right-heavy p evens out at unchanged height, so
// the flag is cleared; a balanced p becomes higher and leaves the flag set for its parent; a
// left-heavy p must be rotated.
qint32 Mapping::LinksGewachsen(qint32 p)
{
    switch (balance(p)) {
    case K::RechtsHöher:
        setzeBalance(p, K::Ausgeglichen);
        m_höheGeändert = false;
        return p;
    case K::Ausgeglichen:
        setzeBalance(p, K::LinksHöher);
        return p;
    default:
        break;
    }
    // The rotation gives the subtree back the height it had before the insertion, so the ancestors
    // stay as they are.
    m_höheGeändert = false;
    const qint32 l = k(p).Links;
    if (balance(l) == K::LinksHöher) {
        const qint32 n = RotiereRechts(p);
        setzeBalance(p, K::Ausgeglichen);
        setzeBalance(l, K::Ausgeglichen);
        return n;
    }
    // The inner grandchild is the high one, and a single rotation would only shift the imbalance.
    // Inserting c, a, b in that order leads here: a is turned under b, then c, so b ends on top.
    const qint32 lr = k(l).Rechts;
    const quint8 b = balance(lr);
    k(p).Links = RotiereLinks(l);
    const qint32 n = RotiereRechts(p);
    // The left subtree of lr went to l and the right one to p. If their heights were h and h-1, p
    // now has h-1 beside its own h and is right-heavy, while l has h on both sides.
    setzeBalance(p, b == K::LinksHöher ? K::RechtsHöher : K::Ausgeglichen);
    setzeBalance(l, b == K::RechtsHöher ? K::LinksHöher : K::Ausgeglichen);
    setzeBalance(lr, K::Ausgeglichen);
    return n;
}

// Mirror image of LinksGewachsen, for a right subtree that grew by one level.
qint32 Mapping::RechtsGewachsen(qint32 p)
{
    switch (balance(p)) {
    case K::LinksHöher:
        setzeBalance(p, K::Ausgeglichen);
        m_höheGeändert = false;
        return p;
    case K::Ausgeglichen:
        setzeBalance(p, K::RechtsHöher);
        return p;
    default:
        break;
    }
    m_höheGeändert = false;
    const qint32 r = k(p).Rechts;
    if (balance(r) == K::RechtsHöher) {
        const qint32 n = RotiereLinks(p);
        setzeBalance(p, K::Ausgeglichen);
        setzeBalance(r, K::Ausgeglichen);
        return n;
    }
    const qint32 rl = k(r).Links;
    const quint8 b = balance(rl);
    k(p).Rechts = RotiereRechts(r);
    const qint32 n = RotiereLinks(p);
    setzeBalance(p, b == K::RechtsHöher ? K::LinksHöher : K::Ausgeglichen);
    setzeBalance(r, b == K::LinksHöher ? K::RechtsHöher : K::Ausgeglichen);
    setzeBalance(rl, K::Ausgeglichen);
    return n;
}

// ---- removal ----

void Mapping::Remove(const QString& key)
{
    if (m_anzahl == 0)
        return;
    m_treffer = 0;
    m_höheGeändert = false;
    m_vorgängerEntfernen = false;
    m_suchschlüssel = Schlüssel(key);
    // The slot is released only after the tree is relinked and the root stored: the recursion
    // still reads the links of m_treffer, and releasing may start Schrumpfen, which needs a
    // consistent tree.
    const qint32 wurzel = Entfernen(m_wurzel);
    m_wurzel = wurzel;
    m_vorgängerEntfernen = false;
    // A missing key leaves m_treffer at 0, and nothing is released.
    if (m_treffer)
        SlotFreigeben(m_treffer, m_trefferNachfolger);
    if (m_anzahl == 0)
        m_wurzel = 0;
}

qint32 Mapping::Entfernen(qint32 p)
{
    int c;
    // In this mode the target is the last entry of the subtree, so the walk keeps right until it
    // meets a thread. Keys cannot guide it, because the target's key has already been moved out.
    if (m_vorgängerEntfernen)
        c = k(p).Zustand & K::RechtsFaden ? 0 : 1;
    else
        c = m_suchschlüssel.vergleiche(k(p).Schlüssel);

    if (c < 0) {
        if (k(p).Zustand & K::LinksFaden)
            return p;   // missing
        const qint32 kind = Entfernen(k(p).Links);
        // A result of 0 means the child was a leaf and is gone. Its left thread, still readable
        // because the slot is not yet freed, becomes p's own.
        if (kind == 0) {
            k(p).Links = k(m_treffer).Links;
            k(p).Zustand |= K::LinksFaden;
        } else {
            k(p).Links = kind;
        }
        return m_höheGeändert ? LinksGeschrumpft(p) : p;
    }
    if (c > 0) {
        if (k(p).Zustand & K::RechtsFaden)
            return p;   // missing
        const qint32 kind = Entfernen(k(p).Rechts);
        if (kind == 0) {
            k(p).Rechts = k(m_treffer).Rechts;
            k(p).Zustand |= K::RechtsFaden;
        } else {
            k(p).Rechts = kind;
        }
        return m_höheGeändert ? RechtsGeschrumpft(p) : p;
    }

    const bool linksFaden = k(p).Zustand & K::LinksFaden;
    const bool rechtsFaden = k(p).Zustand & K::RechtsFaden;
    if (linksFaden || rechtsFaden) {
        m_treffer = p;
        // Cursors on the freed slot continue at this successor. If the slot is a predecessor whose
        // entry moved up, the successor is the slot that received the entry, so those cursors stay
        // with it.
        m_trefferNachfolger = Nachfolger(p);
        m_höheGeändert = true;
        if (linksFaden && rechtsFaden)
            return 0;
        if (linksFaden) {
            const qint32 r = k(p).Rechts;
            // The first entry of the right subtree had its left thread on p; it must now lead past
            // p to p's predecessor.
            k(Linkester(r)).Links = k(p).Links;
            return r;
        }
        const qint32 l = k(p).Links;
        k(Rechtester(l)).Rechts = k(p).Rechts;
        return l;
    }

    // Two children: the predecessor's entry moves into this slot, and its old
    // slot is unlinked instead. Cursors here go on to the next entry first.
    const qint32 nachfolger = Linkester(k(p).Rechts);
    for (size_t i = 1; i < m_cursoren.size(); ++i)
        if (m_cursoren[i] == p)
            m_cursoren[i] = nachfolger;
    const qint32 q = Rechtester(k(p).Links);
    k(p).Schlüssel = std::move(k(q).Schlüssel);
    k(p).Inhalt = std::move(k(q).Inhalt);
    // The slot to unlink is now q, which has no right child, so the second descent ends in the
    // simple case above.
    m_vorgängerEntfernen = true;
    const qint32 kind = Entfernen(k(p).Links);
    if (kind == 0) {
        k(p).Links = k(m_treffer).Links;
        k(p).Zustand |= K::LinksFaden;
    } else {
        k(p).Links = kind;
    }
    return m_höheGeändert ? LinksGeschrumpft(p) : p;
}

// Runs after p's left subtree lost one level. A left-heavy p evens out but is now lower, so the
// flag stays set; a balanced p keeps its height and clears it; a right-heavy p is rotated.
qint32 Mapping::LinksGeschrumpft(qint32 p)
{
    switch (balance(p)) {
    case K::LinksHöher:
        setzeBalance(p, K::Ausgeglichen);
        return p;
    case K::Ausgeglichen:
        setzeBalance(p, K::RechtsHöher);
        m_höheGeändert = false;
        return p;
    default:
        break;
    }
    const qint32 r = k(p).Rechts;
    const quint8 rb = balance(r);
    if (rb != K::LinksHöher) {
        const qint32 n = RotiereLinks(p);
        // With a balanced r the rotated subtree keeps its old height, so the work stops here.
        // Otherwise it is one level lower and the parent must go on adjusting.
        if (rb == K::Ausgeglichen) {
            setzeBalance(p, K::RechtsHöher);
            setzeBalance(r, K::LinksHöher);
            m_höheGeändert = false;
        } else {
            setzeBalance(p, K::Ausgeglichen);
            setzeBalance(r, K::Ausgeglichen);
        }
        return n;
    }
    const qint32 rl = k(r).Links;
    const quint8 b = balance(rl);
    k(p).Rechts = RotiereRechts(r);
    const qint32 n = RotiereLinks(p);
    setzeBalance(p, b == K::RechtsHöher ? K::LinksHöher : K::Ausgeglichen);
    setzeBalance(r, b == K::LinksHöher ? K::RechtsHöher : K::Ausgeglichen);
    setzeBalance(rl, K::Ausgeglichen);
    return n;
}

// Mirror image of LinksGeschrumpft, for a right subtree that lost one level.
qint32 Mapping::RechtsGeschrumpft(qint32 p)
{
    switch (balance(p)) {
    case K::RechtsHöher:
        setzeBalance(p, K::Ausgeglichen);
        return p;
    case K::Ausgeglichen:
        setzeBalance(p, K::LinksHöher);
        m_höheGeändert = false;
        return p;
    default:
        break;
    }
    const qint32 l = k(p).Links;
    const quint8 lb = balance(l);
    if (lb != K::RechtsHöher) {
        const qint32 n = RotiereRechts(p);
        if (lb == K::Ausgeglichen) {
            setzeBalance(p, K::LinksHöher);
            setzeBalance(l, K::RechtsHöher);
            m_höheGeändert = false;
        } else {
            setzeBalance(p, K::Ausgeglichen);
            setzeBalance(l, K::Ausgeglichen);
        }
        return n;
    }
    const qint32 lr = k(l).Rechts;
    const quint8 b = balance(lr);
    k(p).Links = RotiereLinks(l);
    const qint32 n = RotiereRechts(p);
    setzeBalance(p, b == K::LinksHöher ? K::RechtsHöher : K::Ausgeglichen);
    setzeBalance(l, b == K::RechtsHöher ? K::LinksHöher : K::Ausgeglichen);
    setzeBalance(lr, K::Ausgeglichen);
    return n;
}

void Mapping::Clear()
{
    // Open cursors go to EOF, including those on BOF; closed handles stay closed.
    for (size_t i = 1; i < m_cursoren.size(); ++i)
        if (m_cursoren[i] != CursorZu)
            m_cursoren[i] = CursorEOF;
    m_imClear = true;
    // Releasing a slot can trigger Schrumpfen, which may cut the array below s, hence the size
    // test. Entries it moves land in slots below s, so the descending loop still reaches them.
    for (qint32 s = qint32(m_knoten.size()) - 1; s >= 1; --s)
        if (s < qint32(m_knoten.size()) && k(s).Zustand != 0)
            SlotFreigeben(s, CursorEOF);
    m_imClear = false;
    m_wurzel = 0;
}

// ---- slot storage ----

qint32 Mapping::SlotBelegen()
{
    qint32 n;
    if (m_frei) {
        n = m_frei;
        m_frei = k(n).Links;
    } else {
        const qint32 u = qint32(m_knoten.size()) - 1;
        // Grows by ten slots. From the initial size of 1, slots 1 to 10 are added: slot 1 is
        // returned, 2 to 9 are chained to their next slot, and slot 10 ends the free list with its
        // default link 0.
        m_knoten.resize(size_t(u) + 11);
        for (qint32 i = u + 2; i < u + 10; ++i)
            k(i).Links = i + 1;
        m_frei = u + 2;
        n = u + 1;
    }
    ++m_anzahl;
    K& knoten = k(n);
    knoten.Zustand = K::Neu;
    knoten.Links = 0;
    knoten.Rechts = 0;
    return n;
}

void Mapping::SlotFreigeben(qint32 slot, qint32 nachfolger)
{
    // Cursors must leave before the slot joins the free list, or they would point at a free slot
    // or later at an unrelated entry.
    for (size_t i = 1; i < m_cursoren.size(); ++i)
        if (m_cursoren[i] == slot)
            m_cursoren[i] = nachfolger;
    K& knoten = k(slot);
    knoten.Schlüssel = {};
    knoten.Inhalt = Wert::null();
    knoten.Rechts = 0;
    knoten.Zustand = 0;
    // In a free slot, Links holds the next free slot instead of a child.
    knoten.Links = m_frei;
    m_frei = slot;
    --m_anzahl;
    if (qint32(m_knoten.size()) - 1 - m_anzahl > 100)
        Schrumpfen();
}

qint32 Mapping::Elternteil(qint32 slot) const
{
    // Through the threads at the two ends of the slot's subtree: a left child's
    // parent follows the subtree's last entry, a right child's precedes its first.
    if (slot == m_wurzel)
        return 0;
    // If this thread leads to a node whose real left child is the slot, that node is the parent.
    // Otherwise, also when it is 0, the slot is a right child and the thread at the other end
    // names the parent.
    const qint32 danach = k(Rechtester(slot)).Rechts;
    if (danach && !(k(danach).Zustand & K::LinksFaden) && k(danach).Links == slot)
        return danach;
    return k(Linkester(slot)).Links;
}

void Mapping::Schrumpfen()
{
    const qint32 alt = qint32(m_knoten.size()) - 1;
    // Drops the top 90 slots. The caller ensures more than 100 are free, so the rest has room:
    // with 120 slots and 19 entries, 30 slots remain.
    const qint32 n = alt - 90;

    // Takes the slots about to vanish out of the free list, so every slot drawn from it below is
    // one that stays.
    for (qint32* glied = &m_frei; *glied;) {
        if (*glied > n)
            *glied = k(*glied).Links;
        else
            glied = &k(*glied).Links;
    }

    // Only a slot's parent and its two neighbours (through their threads) refer
    // to it; noting them first spares a walk over the whole array. While Clear
    // runs the tree is being dismantled and nothing needs to point anywhere.
    std::vector<qint32> verweise;
    if (!m_imClear) {
        for (qint32 s = n + 1; s <= alt; ++s) {
            if (k(s).Zustand == 0)
                continue;
            for (qint32 v : {Elternteil(s), Vorgänger(s), Nachfolger(s)})
                if (v)
                    verweise.push_back(v);
        }
    }

    // The old slot's number leads to its new one.
    std::vector<qint32> weiter(size_t(alt - n), 0);
    for (qint32 s = n + 1; s <= alt; ++s) {
        if (k(s).Zustand == 0)
            continue;
        const qint32 f = m_frei;
        m_frei = k(f).Links;
        k(f) = std::move(k(s));
        weiter[size_t(s - n - 1)] = f;
    }
    // Numbers up to n pass unchanged, as do 0 and the negative cursor states, so redirecting the
    // same link twice does no harm.
    const auto umleiten = [&](qint32& v) {
        if (v > n)
            v = weiter[size_t(v - n - 1)];
    };
    umleiten(m_wurzel);
    for (size_t i = 1; i < m_cursoren.size(); ++i)
        umleiten(m_cursoren[i]);
    for (qint32 v : verweise) {
        // A noted neighbour may have moved itself, so its own number is translated before its
        // links are.
        umleiten(v);
        umleiten(k(v).Links);
        umleiten(k(v).Rechts);
    }
    m_knoten.resize(size_t(n) + 1);
    // Give the memory back once the array is far below its capacity.
    if (m_knoten.capacity() > 4 * m_knoten.size() + 64)
        m_knoten.shrink_to_fit();
}

// ---- cursors ----

qint32& Mapping::Position(qint32 crs)
{
    if (crs <= 0 || size_t(crs) >= m_cursoren.size() || m_cursoren[size_t(crs)] == CursorZu)
        throw Fehler::index();
    return m_cursoren[size_t(crs)];
}

qint32 Mapping::Position(qint32 crs) const { return const_cast<Mapping*>(this)->Position(crs); }

qint32 Mapping::OpenCursor()
{
    // Takes the lowest closed handle before adding a new one; the cursor starts on the first
    // entry, or on EOF in an empty map.
    size_t h = 1;
    while (h < m_cursoren.size() && m_cursoren[h] != CursorZu)
        ++h;
    if (h == m_cursoren.size())
        m_cursoren.push_back(CursorZu);
    m_cursoren[h] = Erstes();
    return qint32(h);
}

void Mapping::CloseCursor(qint32 crs)
{
    Position(crs) = CursorZu;
    // Drops closed handles at the end only, since removing one in the middle would renumber
    // cursors that are still open.
    if (size_t(crs) == m_cursoren.size() - 1)
        while (m_cursoren.size() > 1 && m_cursoren.back() == CursorZu)
            m_cursoren.pop_back();
}

bool Mapping::Eof(qint32 crs) const { return Position(crs) == CursorEOF; }

// In an empty map this is true for any open cursor, even one that stands on EOF.
bool Mapping::Bof(qint32 crs) const { return Position(crs) == CursorBOF || m_anzahl == 0; }

void Mapping::MoveFirst(qint32 crs) { Position(crs) = Erstes(); }

void Mapping::MoveLast(qint32 crs) { Position(crs) = Letztes(); }

void Mapping::MoveNext(qint32 crs)
{
    qint32& pos = Position(crs);
    if (pos == CursorBOF)
        pos = Erstes();
    else if (pos > 0)
        pos = Nachfolger(pos);
}

void Mapping::MovePrevious(qint32 crs)
{
    qint32& pos = Position(crs);
    if (pos == CursorEOF) {
        pos = Letztes();
    } else if (pos > 0) {
        const qint32 v = Vorgänger(pos);
        // The first entry has predecessor 0, which would read as EOF, so it is turned into BOF.
        pos = v ? v : CursorBOF;
    }
}

void Mapping::MoveKey(qint32 crs, const QString& key)
{
    qint32& pos = Position(crs);
    qint32 größer = 0;
    const qint32 slot = Suchen(Schlüssel(key), &größer);
    pos = slot ? slot : größer;
}

void Mapping::MoveToKey(qint32 crs, const QString& key)
{
    qint32& pos = Position(crs);
    pos = Suchen(Schlüssel(key));
}

void Mapping::MoveNewKey(qint32 crs, const QString& key)
{
    // Checks the handle before anything is inserted, so a bad handle leaves the map unchanged.
    Position(crs);
    const qint32 vorher = m_anzahl;
    const qint32 slot = EinfügenOderFinden(key);
    // A changed count shows that the key is new; an existing entry keeps its value.
    if (m_anzahl != vorher)
        k(slot).Inhalt = m_default;
    Position(crs) = slot;
}

QString Mapping::Key(qint32 crs) const
{
    const qint32 pos = Position(crs);
    if (pos == CursorBOF)
        throw Fehler::index();
    return pos ? k(pos).Schlüssel.text() : QString();
}

Wert Mapping::Value(qint32 crs) const
{
    const qint32 pos = Position(crs);
    if (pos == CursorBOF)
        throw Fehler::index();
    return pos ? k(pos).Inhalt : Wert();
}

void Mapping::SetzeValue(qint32 crs, const Wert& wert)
{
    Wert kopie = wert;
    const qint32 pos = Position(crs);
    // Slot 0 is no entry; writing there would corrupt the map.
    if (pos <= 0)
        throw Fehler::index();
    k(pos).Inhalt = std::move(kopie);
}

} // namespace stammlader
