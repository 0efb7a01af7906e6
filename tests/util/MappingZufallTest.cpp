// A long random sequence of inserts, removals and cursor moves, checked after
// every step against std::map with the same order.
#include "Mapping.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>

using namespace stammlader;

namespace {

using K = MappingKnoten;

class Prüfer {
public:
    explicit Prüfer(const Mapping& m) : m_m(m), m_k(m.Knoten()) {}

    // Checks the structure and returns the slots in key order.
    std::vector<qint32> prüfen()
    {
        std::vector<qint32> folge;
        if (m_m.Wurzel())
            höhe(m_m.Wurzel(), folge);
        for (size_t i = 0; i < folge.size(); ++i) {
            const K& n = m_k[size_t(folge[i])];
            const qint32 vor = i ? folge[i - 1] : 0;
            const qint32 nach = i + 1 < folge.size() ? folge[i + 1] : 0;
            if (n.Zustand & K::LinksFaden) {
                EXPECT_EQ(n.Links, vor) << "left thread of slot " << folge[i];
            }
            if (n.Zustand & K::RechtsFaden) {
                EXPECT_EQ(n.Rechts, nach) << "right thread of slot " << folge[i];
            }
            EXPECT_EQ(m_m.Nachfolger(folge[i]), nach);
            EXPECT_EQ(m_m.Vorgänger(folge[i]), vor);
            if (i) {
                EXPECT_LT(VergleicheSchlüssel(m_k[size_t(vor)].Schlüssel.text(), n.Schlüssel.text(),
                                               m_m.CaseSensitive()),
                          0);
            }
        }
        qint32 belegt = 0;
        for (size_t s = 1; s < m_k.size(); ++s)
            belegt += m_k[s].Zustand != 0;
        EXPECT_EQ(belegt, m_m.Count());
        EXPECT_EQ(qint32(folge.size()), m_m.Count());
        EXPECT_EQ(m_k[0].Zustand, 0);
        // The free chain holds every free slot once.
        std::set<qint32> frei;
        for (qint32 s = m_m.Frei(); s; s = m_k[size_t(s)].Links) {
            EXPECT_EQ(m_k[size_t(s)].Zustand, 0);
            EXPECT_TRUE(frei.insert(s).second) << "free chain loops";
            if (frei.size() > m_k.size())
                break;
        }
        EXPECT_EQ(qint32(frei.size()), qint32(m_k.size()) - 1 - m_m.Count());
        EXPECT_LE(qint32(m_k.size()) - 1 - m_m.Count(), 100);
        EXPECT_EQ((m_k.size() - 1) % 10, 0u);
        return folge;
    }

private:
    int höhe(qint32 s, std::vector<qint32>& folge)
    {
        const K& n = m_k[size_t(s)];
        EXPECT_NE(n.Zustand, 0) << "tree reaches free slot " << s;
        const int links = n.Zustand & K::LinksFaden ? 0 : höhe(n.Links, folge);
        folge.push_back(s);
        const int rechts = n.Zustand & K::RechtsFaden ? 0 : höhe(n.Rechts, folge);
        EXPECT_LE(std::abs(links - rechts), 1) << "slot " << s;
        EXPECT_EQ(n.Zustand & 3, 2 + (rechts - links)) << "balance code of slot " << s;
        return 1 + std::max(links, rechts);
    }

    const Mapping& m_m;
    const std::vector<K>& m_k;
};

// Position of a cursor in the model: a key, or before the first / after the last entry.
struct Modellcursor {
    enum { Eintrag, Anfang, Ende } wo = Ende;
    QString key;
};

class MappingZufall : public ::testing::TestWithParam<bool> {};

TEST_P(MappingZufall, BleibtGültigUndStimmtMitStdMapÜberein)
{
    const bool binär = GetParam();
    std::mt19937 zufall(20261213);
    Mapping m;
    m.SetzeCaseSensitive(binär);
    std::map<QString, int, SchlüsselKleiner> modell(SchlüsselKleiner{binär});
    const QString silben[] = {u"a"_qs, u"B"_qs, u"ä"_qs, u"Ö"_qs, u"ss"_qs, u"ß"_qs, u"-"_qs, u"z"_qs, u"É"_qs, u"1"_qs};
    const auto zufallsKey = [&] {
        QString key;
        const int länge = 1 + int(zufall() % 4);
        for (int i = 0; i < länge; ++i) {
            QString silbe = silben[zufall() % std::size(silben)];
            key += zufall() % 2 ? silbe.toUpper() : silbe;
        }
        return key;
    };
    std::vector<qint32> handles{m.OpenCursor(), m.OpenCursor(), m.OpenCursor()};
    std::vector<Modellcursor> cursoren(handles.size());

    const auto nächster = [&](const QString& key) {
        auto it = modell.upper_bound(key);
        return it == modell.end() ? Modellcursor{} : Modellcursor{Modellcursor::Eintrag, it->first};
    };

    size_t höchsteObergrenze = 0, schrumpfungen = 0;
    for (int schritt = 0; schritt < 8000; ++schritt) {
        const size_t vorher = m.Knoten().size();
        SCOPED_TRACE(schritt);
        // Phases that mostly grow and mostly shrink, so the slot array does both.
        const bool wachsen = (schritt / 1000) % 2 == 0;
        const unsigned art = zufall() % 10;
        if (art < (wachsen ? 7u : 1u)) {
            const QString key = zufallsKey();
            const int wert = int(zufall() % 1000);
            m.SetzeItem(key, Wert(wert));
            auto [it, neu] = modell.try_emplace(key, wert);
            if (!neu)
                it->second = wert;
        } else if (art < 9) {
            // Remove an existing key most of the time, in another spelling where it may.
            QString key = zufallsKey();
            if (!modell.empty() && zufall() % 4) {
                auto it = modell.begin();
                std::advance(it, zufall() % modell.size());
                key = binär ? it->first : it->first.toUpper();
            }
            auto it = modell.find(key);
            if (it != modell.end()) {
                for (auto& c : cursoren)
                    if (c.wo == Modellcursor::Eintrag && VergleicheSchlüssel(c.key, key, binär) == 0)
                        c = nächster(key);
                modell.erase(it);
            }
            m.Remove(key);
        } else {
            const size_t c = zufall() % handles.size();
            Modellcursor& mc = cursoren[c];
            switch (zufall() % 5) {
            case 0:
                m.MoveNext(handles[c]);
                if (mc.wo == Modellcursor::Anfang)
                    mc = modell.empty() ? Modellcursor{} : Modellcursor{Modellcursor::Eintrag, modell.begin()->first};
                else if (mc.wo == Modellcursor::Eintrag)
                    mc = nächster(mc.key);
                break;
            case 1: {
                m.MovePrevious(handles[c]);
                if (mc.wo == Modellcursor::Ende) {
                    if (!modell.empty())
                        mc = {Modellcursor::Eintrag, modell.rbegin()->first};
                } else if (mc.wo == Modellcursor::Eintrag) {
                    auto it = modell.find(mc.key);
                    mc = it == modell.begin() ? Modellcursor{Modellcursor::Anfang, {}}
                                              : Modellcursor{Modellcursor::Eintrag, std::prev(it)->first};
                }
                break;
            }
            case 2: {
                const QString key = zufallsKey();
                m.MoveKey(handles[c], key);
                auto it = modell.lower_bound(key);
                mc = it == modell.end() ? Modellcursor{} : Modellcursor{Modellcursor::Eintrag, it->first};
                break;
            }
            case 3:
                m.MoveFirst(handles[c]);
                mc = modell.empty() ? Modellcursor{} : Modellcursor{Modellcursor::Eintrag, modell.begin()->first};
                break;
            default:
                if (schritt % 997 == 0) {
                    m.Clear();
                    modell.clear();
                    for (auto& cur : cursoren)
                        cur = {};
                }
                break;
            }
        }

        höchsteObergrenze = std::max(höchsteObergrenze, m.Knoten().size() - 1);
        schrumpfungen += m.Knoten().size() < vorher;
        const std::vector<qint32> folge = Prüfer(m).prüfen();
        ASSERT_EQ(folge.size(), modell.size());
        size_t i = 0;
        for (const auto& [key, wert] : modell) {
            const MappingKnoten& n = m.Knoten()[size_t(folge[i++])];
            ASSERT_EQ(n.Schlüssel.text(), key);
            ASSERT_EQ(n.Inhalt, Wert(wert));
        }
        for (size_t c = 0; c < handles.size(); ++c) {
            const Modellcursor& mc = cursoren[c];
            ASSERT_EQ(m.Eof(handles[c]), mc.wo == Modellcursor::Ende);
            ASSERT_EQ(m.Bof(handles[c]), mc.wo == Modellcursor::Anfang || modell.empty());
            if (mc.wo == Modellcursor::Eintrag) {
                ASSERT_EQ(m.Key(handles[c]), mc.key);
            }
        }
        if (HasFailure())
            return;
    }
    // The sequence must have reached the interesting sizes.
    EXPECT_GT(höchsteObergrenze, 250u);
    EXPECT_GT(schrumpfungen, 3u);
}

INSTANTIATE_TEST_SUITE_P(Vergleich, MappingZufall, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binaer" : "Text"; });

} // namespace
