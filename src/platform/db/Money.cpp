#include "platform/db/Money.h"

#include <QLocale>
#include <array>
#include <charconv>
#include <cstdlib>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace db {

namespace {

using i128 = __int128;

constexpr int kMaxPow = 38;

i128 pow10(int n)
{
    static const auto table = [] {
        std::array<i128, kMaxPow + 1> t{};
        t[0] = 1;
        for (int i = 1; i <= kMaxPow; ++i)
            t[size_t(i)] = t[size_t(i) - 1] * 10;
        return t;
    }();
    return table[size_t(n)];
}

i128 abs128(i128 v) { return v < 0 ? -v : v; }

QString digitsOf(i128 v)
{
    // v >= 0
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// Brings a decimal to the given scale: exact when the scale grows (false on overflow),
// rounded half to even when it shrinks.
bool rescale(const Decimal& d, int scale, i128& out)
{
    if (scale >= d.scale()) {
        const int n = scale - d.scale();
        if (n > kMaxPow)
            return d.mantissa() == 0 ? (out = 0, true) : false;
        i128 r;
        if (__builtin_mul_overflow(d.mantissa(), pow10(n), &r))
            return false;
        out = r;
        return true;
    }
    out = d.roundedMantissa(scale, Decimal::Half::Even);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Decimal

Decimal Decimal::fromDouble(double v)
{
    if (std::isnan(v) || std::isinf(v) || v == 0.0)
        return Decimal();
    // Most amounts have at most four decimals. When such a decimal reads back as v, it is the
    // value of v's shortest text as well: below 10^9 two decimals of four places lie further
    // apart than the doubles around v, so no shorter text can read back as v with another
    // value. Then v is not written out and read again.
    if (std::fabs(v) < 1e9) {
        const double units = std::nearbyint(v * 1e4);
        if (units / 1e4 == v) {
            i128 mant = i128(qint64(units));
            int scale = 4;
            while (scale > 0 && mant % 10 == 0) {
                mant /= 10;
                --scale;
            }
            return Decimal(mant, scale);
        }
    }
    // The shortest digits that read back as v ("d.ddde±x"), taken as they are: the value that
    // the text of the number shows.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific);
    *res.ptr = '\0';
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    i128 mant = 0;
    int digits = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        mant = mant * 10 + (*p - '0');
        ++digits;
    }
    const int exponent = p < res.ptr ? std::atoi(p + 1) : 0;
    int scale = digits - 1 - exponent;
    while (scale > 0 && mant % 10 == 0) {
        mant /= 10;
        --scale;
    }
    if (scale < 0) {
        if (-scale + digits > 36)
            return Decimal();
        mant *= pow10(-scale);
        scale = 0;
    }
    return Decimal(negative ? -mant : mant, scale);
}

std::optional<Decimal> Decimal::fromText(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,4}))?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString intDigits = m.captured(2);
    QString fracDigits = m.captured(3);
    if (intDigits.isEmpty() && fracDigits.isEmpty())
        return std::nullopt;
    int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    // Trailing zeros of the fraction and leading zeros carry no value.
    while (!fracDigits.isEmpty() && fracDigits.endsWith('0'))
        fracDigits.chop(1);
    QString all = intDigits + fracDigits;
    int scale = int(fracDigits.size()) - exponent;
    int lead = 0;
    while (lead < all.size() && all.at(lead) == '0')
        ++lead;
    all = all.mid(lead);
    if (all.isEmpty())
        return Decimal();
    if (all.size() > 36)
        return std::nullopt; // more digits than money ever has
    i128 mant = 0;
    for (QChar c : all)
        mant = mant * 10 + (c.unicode() - '0');
    if (scale < 0) {
        if (-scale + int(all.size()) > 36)
            return std::nullopt;
        mant *= pow10(-scale);
        scale = 0;
    }
    if (m.captured(1) == QLatin1String("-"))
        mant = -mant;
    return Decimal(mant, scale);
}

double Decimal::toDouble() const
{
    const QString s = (m_mantissa < 0 ? QStringLiteral("-") : QString()) + digitsOf(abs128(m_mantissa))
        + QStringLiteral("e") + QString::number(-m_scale);
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    return ok ? v : 0.0;
}

Decimal Decimal::operator+(const Decimal& o) const
{
    // At the finer scale when it fits; otherwise the finer operand is rounded first.
    for (int scale = std::max(m_scale, o.m_scale); scale >= std::min(m_scale, o.m_scale); --scale) {
        i128 a, b, r;
        if (rescale(*this, scale, a) && rescale(o, scale, b) && !__builtin_add_overflow(a, b, &r))
            return Decimal(r, scale);
    }
    return Decimal(std::numeric_limits<i128>::max(), std::min(m_scale, o.m_scale));
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const
{
    Decimal a = *this, b = o;
    for (int attempt = 0; attempt < 40; ++attempt) {
        i128 r;
        if (!__builtin_mul_overflow(a.m_mantissa, b.m_mantissa, &r))
            return Decimal(r, a.m_scale + b.m_scale);
        // Too many digits: drop one decimal of the finer operand (never happens with money).
        Decimal& finer = a.m_scale >= b.m_scale ? a : b;
        if (finer.m_scale <= 0)
            break;
        finer = Decimal(finer.roundedMantissa(finer.m_scale - 1, Half::Even), finer.m_scale - 1);
    }
    return Decimal(std::numeric_limits<i128>::max(), 0);
}

i128 Decimal::roundedMantissa(int decimals, Half half) const
{
    const int diff = m_scale - decimals;
    if (diff <= 0) {
        if (-diff > kMaxPow)
            return m_mantissa == 0 ? 0 : (m_mantissa < 0 ? std::numeric_limits<i128>::min() : std::numeric_limits<i128>::max());
        i128 r;
        if (__builtin_mul_overflow(m_mantissa, pow10(-diff), &r))
            return m_mantissa < 0 ? std::numeric_limits<i128>::min() : std::numeric_limits<i128>::max();
        return r;
    }
    if (diff > kMaxPow)
        return 0;
    const i128 p = pow10(diff);
    const i128 a = abs128(m_mantissa);
    i128 q, r;
    if (a <= std::numeric_limits<quint64>::max() && p <= std::numeric_limits<quint64>::max()) {
        // The usual amounts: 64-bit division, far cheaper than 128-bit.
        q = i128(quint64(a) / quint64(p));
        r = i128(quint64(a) % quint64(p));
    } else {
        q = a / p;
        r = a % p;
    }
    const i128 rest = p - r;
    if (r > rest)
        ++q;
    else if (r == rest && (half == Half::AwayFromZero || (q % 2) != 0))
        ++q;
    return m_mantissa < 0 ? -q : q;
}

// ---------------------------------------------------------------------------------------------
// Currency

Currency Currency::fromDecimal(const Decimal& value)
{
    const i128 u = value.roundedMantissa(4, Decimal::Half::Even);
    if (u > std::numeric_limits<qint64>::max())
        return fromUnits(std::numeric_limits<qint64>::max());
    if (u < std::numeric_limits<qint64>::min())
        return fromUnits(std::numeric_limits<qint64>::min());
    return fromUnits(qint64(u));
}

bool Currency::holds(double value)
{
    // Well beyond the range, a double's shortest text has more digits than a decimal takes.
    if (!std::isfinite(value) || std::fabs(value) > 1e16)
        return false;
    const i128 u = Decimal::fromDouble(value).roundedMantissa(4, Decimal::Half::Even);
    return u <= std::numeric_limits<qint64>::max() && u >= std::numeric_limits<qint64>::min();
}

std::optional<Currency> Currency::fromText(const QString& text)
{
    auto d = Decimal::fromText(text);
    if (!d)
        return std::nullopt;
    // A number the type cannot hold is no amount: the conversion fails rather than cut it.
    const i128 u = d->roundedMantissa(4, Decimal::Half::Even);
    if (u > std::numeric_limits<qint64>::max() || u < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return fromUnits(qint64(u));
}

QString Currency::toString() const
{
    const i128 a = abs128(m_units);
    QString s = digitsOf(a / kScale);
    QString frac = digitsOf(a % kScale).rightJustified(4, '0');
    while (frac.endsWith('0'))
        frac.chop(1);
    if (!frac.isEmpty())
        s += '.' + frac;
    if (m_units < 0)
        s.prepend('-');
    return s;
}

// ---------------------------------------------------------------------------------------------
// number texts

namespace {

QString formatTwoDecimals(const Decimal& d)
{
    const i128 cents = d.roundedMantissa(2, Decimal::Half::AwayFromZero);
    const i128 a = abs128(cents);
    const QString whole = digitsOf(a / 100);
    QString grouped;
    const int n = int(whole.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += ',';
        grouped += whole.at(i);
    }
    QString s = grouped + '.' + digitsOf(a % 100).rightJustified(2, '0');
    if (cents < 0)
        s.prepend('-');
    return s;
}

} // namespace

QString formatNumber(Currency value) { return formatTwoDecimals(value.toDecimal()); }
QString formatNumber(double value) { return formatTwoDecimals(Decimal::fromDouble(value)); }

namespace {

// The text without its thousands separators; nullopt when a "," stands anywhere but
// between groups of three digits of the whole part ("1.234,50" is no number here).
std::optional<QString> ungrouped(const QString& text)
{
    QString t = text.trimmed();
    if (!t.contains(','))
        return t;
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (!grouped.match(t).hasMatch())
        return std::nullopt;
    t.remove(',');
    return t;
}

} // namespace

std::optional<double> parseNumber(const QString& text)
{
    auto t = ungrouped(text);
    auto d = t ? Decimal::fromText(*t) : std::nullopt;
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

std::optional<Currency> parseCurrency(const QString& text)
{
    auto t = ungrouped(text);
    return t ? Currency::fromText(*t) : std::nullopt;
}

std::optional<double> storableAmount(const QString& text)
{
    const auto amount = Currency::fromText(text);
    if (!amount || !Currency::holds(amount->toDouble()))
        return std::nullopt;
    return amount->toDouble();
}

} // namespace db
