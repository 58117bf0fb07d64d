// Where a row stands in the dataset's whole list, without counting the list: rows counted
// near a row up to a limit, and beyond that a place estimated from the order values between
// those of the first and the last row, each end found by one read by key.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>

namespace db {

using namespace datasetimpl;

namespace {

// Texts are placed by their first characters after the part the two ends share, each
// character a digit of a number between 0 and 1. The digits keep the order of the file's
// comparison (case-blind columns compare folded to small letters), with the classes of
// characters a name is made of close together.
constexpr int kTextBase = 67;
constexpr int kTextDigits = 8;

int textDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u < '0')
        return 0;
    if (u <= '9')
        return 1 + (u - '0');
    if (u < 'A')
        return 11;
    if (u <= 'Z')
        return 12 + (u - 'A');
    if (u < 'a')
        return 38;
    if (u <= 'z')
        return 39 + (u - 'a');
    if (u < 0x80)
        return 65;
    return 66;
}

QChar digitChar(int d)
{
    if (d <= 0)
        return QChar(' ');
    if (d <= 10)
        return QChar('0' + d - 1);
    if (d == 11)
        return QChar(':');
    if (d <= 37)
        return QChar('A' + d - 12);
    if (d == 38)
        return QChar('[');
    if (d <= 64)
        return QChar('a' + d - 39);
    if (d == 65)
        return QChar('{');
    return QChar(0x80);
}

double textValue(const QString& s, int from)
{
    double v = 0, scale = 1;
    for (int k = 0; k < kTextDigits; ++k) {
        scale /= kTextBase;
        if (from + k < s.size())
            v += textDigit(s[from + k]) * scale;
    }
    return v;
}

QString textAt(double v)
{
    QString out;
    for (int k = 0; k < kTextDigits && v > 0; ++k) {
        v *= kTextBase;
        const int d = std::clamp(int(std::floor(v)), 0, kTextBase - 1);
        v -= d;
        out += digitChar(d);
    }
    while (out.endsWith(' '))
        out.chop(1);
    return out;
}

int sharedPrefix(const QString& a, const QString& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isEmptyValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

QDate isoDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() != QMetaType::QString)
        return {};
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

qint64 Dataset::countUpTo(const QString& extraWhere, const QVariantList& extraBinds, bool descending, qint64 limit)
{
    // In the dataset's order, as its own reads go, so that the count walks the order's index
    // from the row on and stops at the limit.
    ensureQuery();
    return countRows(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM "), extraWhere, extraBinds,
                     QStringLiteral(" ORDER BY ") + (descending ? m_orderSqlDesc : m_orderSql)
                         + QStringLiteral(" LIMIT ?)"),
                     {limit});
}

qint64 Dataset::countBeside(const Record& record, bool after, qint64 limit)
{
    requireActive();
    if (limit <= 0)
        return 0;
    if (!m_db || !m_db->isOpen())
        throw DbError(code::DatasetState, QStringLiteral("%1: the database is closed").arg(objectName()));
    ensureQuery();
    if (after) {
        auto [w, b] = keysetWhere(record, true, true);
        return countUpTo(w, b, false, limit);
    }
    // Rows with an empty order value come first of all (as rowsBeside reads them).
    const bool split = m_order.size() == 1 && !record.value(fieldIndexOf(m_order[0].field)).isNull();
    auto [w, b] = keysetWhere(record, false, !split);
    qint64 n = countUpTo(w, b, true, limit);
    if (split && n < limit)
        n += countUpTo(quoteName(m_order[0].field) + QStringLiteral(" IS NULL"), {}, true, limit - n);
    return n;
}

bool Dataset::listEnds(const Record*& firstRow, const Record*& lastRow)
{
    ensureQuery();
    QString key = QString::number(m_db ? m_db->generation() : 0) + QChar(1) + QString::number(m_statementsOpen)
        + QChar(1) + m_where + QChar(1) + m_orderSql;
    for (const auto& v : m_whereBinds)
        key += QChar(1) + v.toString();
    if (key != m_endsKey) {
        m_hasEnds = false;
        auto head = fetch({}, {}, false, 1);
        auto tail = fetch({}, {}, true, 1);
        if (!head.empty() && !tail.empty()) {
            m_firstRow = std::move(head.front());
            m_lastRow = std::move(tail.front());
            m_hasEnds = true;
        }
        m_endsKey = key;
    }
    firstRow = &m_firstRow;
    lastRow = &m_lastRow;
    return m_hasEnds;
}

// The first order field in which the two rows differ; -1 when none does.
int Dataset::placeColumn(const Record& a, const Record& b) const
{
    for (size_t i = 0; i < m_order.size(); ++i) {
        const int f = fieldIndexOf(m_order[i].field);
        if (!sameValue(a.value(f), b.value(f)))
            return int(i);
    }
    return -1;
}

double Dataset::placeOf(const Record& record)
{
    requireActive();
    const Record* head = nullptr;
    const Record* tail = nullptr;
    if (!listEnds(head, tail) || record.rowid == head->rowid)
        return 0;
    if (record.rowid == tail->rowid)
        return 1;
    auto ratio = [](double from, double to, double at) {
        return to > from ? std::clamp((at - from) / (to - from), 0.0, 1.0) : 0.5;
    };
    const int column = placeColumn(*head, *tail);
    if (column < 0)
        return ratio(double(head->rowid), double(tail->rowid), double(record.rowid));
    const int f = fieldIndexOf(m_order[size_t(column)].field);
    const QVariant a = head->value(f), b = tail->value(f), x = record.value(f);
    if (isEmptyValue(x))
        return 0;
    if (isEmptyValue(a))
        return 0.5; // rows without a value come first; the rest are not placed more closely
    if (isNumber(a) && isNumber(b) && isNumber(x))
        return ratio(a.toDouble(), b.toDouble(), x.toDouble());
    const QDate da = isoDate(a), dz = isoDate(b), dx = isoDate(x);
    if (da.isValid() && dz.isValid() && dx.isValid())
        return ratio(double(da.toJulianDay()), double(dz.toJulianDay()), double(dx.toJulianDay()));
    const bool nocase = m_order[size_t(column)].nocase;
    const QString sa = nocase ? a.toString().toLower() : a.toString();
    const QString sb = nocase ? b.toString().toLower() : b.toString();
    const QString sx = nocase ? x.toString().toLower() : x.toString();
    const int from = sharedPrefix(sa, sb);
    if (sharedPrefix(sx, sa) < from)
        return sx < sa ? 0.0 : 1.0;
    return ratio(textValue(sa, from), textValue(sb, from), textValue(sx, from));
}

bool Dataset::moveToPlace(double place)
{
    requireActive();
    checkBrowseMode();
    const Record* head = nullptr;
    const Record* tail = nullptr;
    if (!listEnds(head, tail))
        return false;
    if (place <= 0) {
        first();
        return true;
    }
    if (place >= 1) {
        last();
        return true;
    }
    // A row standing for the values at that place: the first row at or after it is the one.
    Record probe = *head;
    const int column = placeColumn(*head, *tail);
    auto between = [place](double from, double to) { return from + place * (to - from); };
    if (column < 0) {
        probe.rowid = qint64(between(double(head->rowid), double(tail->rowid)));
    } else {
        const int f = fieldIndexOf(m_order[size_t(column)].field);
        const QVariant a = head->value(f), b = tail->value(f);
        QVariant at;
        const QDate da = isoDate(a), dz = isoDate(b);
        if (isEmptyValue(a)) {
            at = b;
        } else if (isNumber(a) && isNumber(b)) {
            const double v = between(a.toDouble(), b.toDouble());
            at = a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double ? QVariant(v)
                                                                                   : QVariant(qint64(std::ceil(v)));
        } else if (da.isValid() && dz.isValid()) {
            at = da.addDays(qint64(std::ceil(between(0, double(da.daysTo(dz)))))).toString(Qt::ISODate);
        } else {
            const bool nocase = m_order[size_t(column)].nocase;
            const QString sa = nocase ? a.toString().toLower() : a.toString();
            const QString sb = nocase ? b.toString().toLower() : b.toString();
            const int from = sharedPrefix(sa, sb);
            at = sa.left(from) + textAt(between(textValue(sa, from), textValue(sb, from)));
        }
        probe.at(f) = at;
        for (size_t i = size_t(column) + 1; i < m_order.size(); ++i)
            probe.at(fieldIndexOf(m_order[i].field)) = QVariant();
        probe.rowid = std::numeric_limits<qint64>::min();
    }
    auto [w, b] = keysetWhere(probe, true, true);
    auto rows = fetch(w, b, false, 1);
    if (rows.empty()) {
        last();
        return true;
    }
    if (m_hasCurrent && !m_unread && rows.front().rowid == m_current.rowid)
        return true;
    jumpTo(std::move(rows.front()));
    return true;
}

} // namespace db
