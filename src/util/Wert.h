#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace stammlader {

// Kind codes of a value; they appear in messages and stored settings.
enum class Art : int {
    Leer = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Datum = 7,
    Text = 8,
    Objekt = 9,
    Fehlercode = 10,
    Boolean = 11,
    Variant = 12,     // element kind of a list of general values
    Unbekannt = 13,
    Byte = 17,
};
inline constexpr int ListenBit = 8192;

// Base of every object a value can hold. Members that the value dump asks for
// by name are virtual here; an object that lacks one raises error 438.
class Objekt {
public:
    virtual ~Objekt();
    virtual QString KlassenName() const = 0;
    virtual QString VarString() const;
    virtual QString VarStringMitCrLf() const;
};

struct Währung {   // currency: the value times 10000
    qint64 zehntausendstel = 0;
    friend bool operator==(Währung, Währung) = default;
};
struct Datumswert {  // days since 30.12.1899
    double tage = 0;
    friend bool operator==(Datumswert, Datumswert) = default;
};
struct Fehlercode {
    qint32 code = 0;
    friend bool operator==(Fehlercode, Fehlercode) = default;
};

class Wert;

// A list with its own lower and upper bound. The program's lists use the
// indexes 1..n and leave index 0 without an element.
struct WertListe {
    int untergrenze = 0;
    Art elementArt = Art::Variant;
    std::vector<Wert> elemente;
    friend bool operator==(const WertListe& a, const WertListe& b);
};

class Wert {
public:
    Wert() = default;   // empty
    Wert(bool b) : m_v(b) {}
    Wert(int i) : m_v(qint32(i)) {}
    Wert(double d) : m_v(d) {}
    Wert(const QString& s) : m_v(s) {}
    Wert(QString&& s) : m_v(std::move(s)) {}
    Wert(const char* utf8) : m_v(QString::fromUtf8(utf8)) {}
    Wert(const char16_t* s) : m_v(QString::fromUtf16(s)) {}
    Wert(Währung w) : m_v(w) {}
    Wert(Datumswert d) : m_v(d) {}
    Wert(Fehlercode f) : m_v(f) {}
    Wert(std::shared_ptr<Objekt> o) : m_v(std::move(o)) {}
    Wert(WertListe l) : m_v(std::move(l)) {}

    static Wert null();
    static Wert integer(qint16 i);
    static Wert single(float f);
    static Wert byte(quint8 b);
    static Wert datum(double tage) { return Wert(Datumswert{tage}); }
    static Wert währung(qint64 zehntausendstel) { return Wert(Währung{zehntausendstel}); }
    static Wert fehlercode(qint32 code) { return Wert(Fehlercode{code}); }
    // The marker of an omitted optional argument.
    static Wert nichtAngegeben() { return fehlercode(448); }
    // A list with the given bounds, every element empty.
    static Wert liste(int untergrenze = 0, int obergrenze = 0, Art elementArt = Art::Variant);
    // A list 1..n of the given values, index 0 empty.
    static Wert listeAb1(std::vector<Wert> werte, Art elementArt = Art::Variant);

    // Kind code, with 8192 added for lists.
    int artCode() const;
    Art art() const;   // element kind's base kind for lists is not given here: Art of the scalar
    bool istListe() const { return std::holds_alternative<WertListe>(m_v); }
    bool istLeer() const { return std::holds_alternative<std::monostate>(m_v); }
    bool istNull() const { return std::holds_alternative<NullTag>(m_v); }
    bool istText() const { return std::holds_alternative<QString>(m_v); }
    bool istObjekt() const { return std::holds_alternative<std::shared_ptr<Objekt>>(m_v); }
    bool istZahl() const;   // integer, single, double, currency, byte

    // Default text form in the user locale; fails for null, objects and lists.
    QString text() const;
    QString text(int lcid) const;

    // Direct access; a value of another kind raises the type mismatch error.
    const QString& textRef() const;
    // The text moved out, the value left empty: a reader that refills it
    // reuses its room. Empty for a value of another kind.
    QString textNehmen();
    bool boolean() const;
    double alsDouble() const;      // numbers, dates, booleans, empty; no text parsing
    qint32 alsLong() const;        // rounded half to even; overflow raises error 6
    qint64 währungRoh() const;
    double datumRoh() const;
    qint32 fehlercodeRoh() const;
    std::shared_ptr<Objekt> objekt() const;

    // Lists.
    const WertListe& listeRef() const;
    WertListe& listeRef();
    int untergrenze() const;
    int obergrenze() const;
    // Element access with the index error outside the bounds.
    const Wert& operator[](int index) const;
    Wert& operator[](int index);
    // Keeps the elements, as a resize that preserves them.
    void setzeObergrenze(int obergrenze);

    // Same kind and same content; objects by identity.
    friend bool operator==(const Wert& a, const Wert& b);

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) = default;
    };
    struct Integer16 {
        qint16 v;
        friend bool operator==(Integer16, Integer16) = default;
    };
    struct Single32 {
        float v;
        friend bool operator==(Single32, Single32) = default;
    };
    struct Byte8 {
        quint8 v;
        friend bool operator==(Byte8, Byte8) = default;
    };
    using Variante = std::variant<std::monostate, NullTag, Integer16, qint32, Single32, double, Währung,
                                  Datumswert, QString, std::shared_ptr<Objekt>, Fehlercode, bool, Byte8,
                                  WertListe>;
    Variante m_v;
};

// True for the marker of an omitted optional argument (error code 448) and for empty.
bool IstNichtAngegeben(const Wert& w);

} // namespace stammlader
