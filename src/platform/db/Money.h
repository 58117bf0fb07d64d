#pragma once
// Money and the program's number texts.
//
// Currency is the fixed-point money type: a signed 64-bit count of ten-thousandths (four
// decimals). Sums and products of money are worked out exactly in decimal and rounded once
// into the type: to the nearest ten-thousandth, a half going to the even neighbour. A double
// (a stored money field, a product taken in floating point) enters by its shortest decimal
// text, so 0.333 is 0.333 and never the binary value just below it.
//
// Number texts always use "." as the decimal separator and "," as the thousands separator,
// whatever the system's locale. The "%n" text shows two decimals with thousands grouping
// ("1,234.50", "-10.00"); a value that lies exactly half-way between two shown values is
// shown rounded away from zero (0.665 shows 0.67).

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace db {

// An exact decimal: mantissa × 10^-scale. The working value of money arithmetic.
class Decimal {
public:
    constexpr Decimal() = default;
    constexpr Decimal(__int128 mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}
    static Decimal fromInt(qint64 v) { return Decimal(v, 0); }
    // The shortest decimal text that reads back as the same double (NaN and infinities are 0).
    static Decimal fromDouble(double v);
    // "12", "-0.5", "1.25e2", blanks around allowed; no grouping. Nothing else.
    static std::optional<Decimal> fromText(const QString& text);

    __int128 mantissa() const { return m_mantissa; }
    int scale() const { return m_scale; }
    double toDouble() const;

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator-() const { return Decimal(-m_mantissa, m_scale); }
    Decimal operator*(const Decimal& o) const;
    // Divided by 10^n (exact).
    Decimal shifted(int n) const { return Decimal(m_mantissa, m_scale + n); }
    // Divided by 100 (exact): a percentage as a fraction.
    Decimal percent() const { return shifted(2); }

    // Rounded to n decimals: half to even, or half away from zero.
    enum class Half { Even, AwayFromZero };
    __int128 roundedMantissa(int decimals, Half half) const;

private:
    __int128 m_mantissa = 0;
    int m_scale = 0;
};

class Currency {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 units) { Currency c; c.m_units = units; return c; }
    // Rounds into the type, half to even. Values beyond the type's range are cut to it.
    static Currency fromDecimal(const Decimal& value);
    static Currency fromDouble(double value) { return fromDecimal(Decimal::fromDouble(value)); }
    // Whether the type holds a double: false for NaN, the infinities and values beyond its
    // range, which no money field stores.
    static bool holds(double value);
    // A number text ("7.5", " 10 ", "-3.25", "1e2"); nullopt for "", "abc", "1,000", "1.2.3"
    // and for a number beyond the type's range ("1e20").
    static std::optional<Currency> fromText(const QString& text);

    qint64 units() const { return m_units; }
    Decimal toDecimal() const { return Decimal(m_units, 4); }
    double toDouble() const { return double(m_units) / double(kScale); }
    // The plain text: up to four decimals, no grouping ("0.666", "1234.5", "-3").
    QString toString() const;

    Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    Currency operator-() const { return fromUnits(-m_units); }
    Currency& operator+=(Currency o) { m_units += o.m_units; return *this; }
    auto operator<=>(const Currency&) const = default;

private:
    qint64 m_units = 0;
};

// "%n": two decimals, "," between thousands, "." before the decimals, "-" in front.
QString formatNumber(Currency value);
QString formatNumber(double value);

// Reads a number text as the program writes it: "." decimals, "," thousands separators
// between groups of three digits (dropped), blanks around. "1,234.50" is 1234.5; nullopt
// when it is no number ("1.234,50", "12,34").
std::optional<double> parseNumber(const QString& text);

// A typed amount as a money field stores it (a double): nullopt when the text is no amount,
// and when it is one at the very edge of the type's range that a field cannot keep (its
// double lies beyond the range), so that the refusal can show the text as typed.
std::optional<double> storableAmount(const QString& text);
std::optional<Currency> parseCurrency(const QString& text);

} // namespace db
