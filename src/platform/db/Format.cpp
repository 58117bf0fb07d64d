#include "platform/db/Format.h"

#include <QLocale>
#include <cmath>

namespace db {

namespace {

QString g_shortDateFormat = QStringLiteral("dd/mm/yyyy");

// Decimal digits of a value: the shortest text that reads back as the same double, split
// into integer and fraction digits. Rounding then works on these digits, so a value that
// reads as exactly half-way rounds away from zero.
struct Digits {
    bool negative = false;
    QString intPart;   // no leading zeros except "0"
    QString fracPart;
};

Digits digitsOf(double v)
{
    Digits d;
    if (std::isnan(v) || std::isinf(v))
        v = 0;
    d.negative = std::signbit(v) && v != 0.0;
    QString s = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    int dot = s.indexOf('.');
    d.intPart = dot < 0 ? s : s.left(dot);
    d.fracPart = dot < 0 ? QString() : s.mid(dot + 1);
    if (d.intPart.isEmpty())
        d.intPart = QStringLiteral("0");
    return d;
}

// Rounds the digits to n decimals, half away from zero.
void roundDigits(Digits& d, int n)
{
    if (d.fracPart.size() <= n) {
        d.fracPart = d.fracPart.leftJustified(n, '0');
        return;
    }
    const bool up = d.fracPart.at(n) >= '5';
    QString all = d.intPart + d.fracPart.left(n);
    if (up) {
        int i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend('1');
    }
    d.intPart = all.left(all.size() - n);
    d.fracPart = all.right(n);
    if (d.intPart.isEmpty())
        d.intPart = QStringLiteral("0");
}

QString groupThousands(const QString& intPart)
{
    QString out;
    int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += intPart[i];
    }
    return out;
}

} // namespace

QString floatToText(double value)
{
    Digits d = digitsOf(value);
    QString s = d.intPart;
    if (!d.fracPart.isEmpty())
        s += '.' + d.fracPart;
    if (d.negative && s != QLatin1String("0"))
        s.prepend('-');
    return s;
}

QString formatFloat(double value, const QString& format)
{
    if (format.isEmpty())
        return floatToText(value);
    // Only the first section of a picture is used.
    QString pic = format.section(';', 0, 0);
    int dot = pic.indexOf('.');
    QString intPic = dot < 0 ? pic : pic.left(dot);
    QString fracPic = dot < 0 ? QString() : pic.mid(dot + 1);
    const bool grouping = intPic.contains(',');
    int minInt = int(intPic.count('0'));
    int minFrac = int(fracPic.count('0'));
    int maxFrac = minFrac + int(fracPic.count('#'));

    Digits d = digitsOf(value);
    roundDigits(d, maxFrac);
    // Optional decimals ('#') drop trailing zeros.
    while (d.fracPart.size() > minFrac && d.fracPart.endsWith('0'))
        d.fracPart.chop(1);
    QString ip = d.intPart;
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend('0');
    if (grouping)
        ip = groupThousands(ip);
    QString s = ip;
    if (!d.fracPart.isEmpty())
        s += '.' + d.fracPart;
    bool zero = true;
    for (QChar c : d.intPart + d.fracPart)
        if (c != '0')
            zero = false;
    if (d.negative && !zero)
        s.prepend('-');
    return s;
}

std::optional<double> parseFloat(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok || std::isnan(v) || std::isinf(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInteger(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

void setShortDateFormat(const QString& format) { g_shortDateFormat = format; }
QString shortDateFormat() { return g_shortDateFormat; }

QString formatDate(const QDate& date, const QString& format)
{
    if (!date.isValid())
        return QString();
    // Delphi pictures use "mm" for months and "nn" for minutes; Qt uses "MM".
    QString qt = format;
    qt.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    qt.replace(QStringLiteral("m"), QStringLiteral("M"));
    qt.replace(QStringLiteral("MMMM"), QStringLiteral("MM")); // guard against double replacement
    return date.toString(qt);
}

QString formatDate(const QDate& date) { return formatDate(date, g_shortDateFormat); }

std::optional<QDate> parseDate(const QString& text)
{
    // Three fields of digits in the order of the short date format, split by its separator;
    // blanks around a field are allowed. A sign is neither a separator nor part of a field,
    // and the year runs from 1 to 9999 (a year of one or two digits is 1950 to 2049).
    QString order; // 'd', 'm', 'y' in format order
    QChar separator = QLatin1Char('/');
    for (QChar c : g_shortDateFormat.toLower()) {
        if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c))
            order += c;
        else if (c != 'd' && c != 'm' && c != 'y' && !c.isSpace())
            separator = c;
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    const QStringList parts = text.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        const QString p = parts[i].trimmed();
        if (p.isEmpty() || p.size() > 4)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const int v = p.toInt();
        if (order[i] == 'd')
            d = v;
        else if (order[i] == 'm')
            m = v;
        else
            y = p.size() <= 2 ? v + (v < 50 ? 2000 : 1900) : v;
    }
    const QDate date(y, m, d);
    if (!isStorableDate(date))
        return std::nullopt;
    return date;
}

bool isStorableDate(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace db
