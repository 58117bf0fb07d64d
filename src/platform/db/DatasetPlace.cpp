// Where a row stands in the dataset's whole list, without counting the list: rows counted
// near a row up to a limit; and a map of the list's ranks made once for each state of the
// file and the query, within a budget of rows read (walks of the order's index that stop
// at a chunk, and a sample of rows by rowid), from which placeOf and moveToPlace both work,
// so that each is the other's inverse.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>
#include <list>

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

// The file sorts empty values first, then numbers, then texts (then anything else).
int valueKind(const QVariant& v)
{
    if (isEmptyValue(v))
        return 0;
    if (isNumber(v))
        return 1;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate)
        return 2;
    return 3;
}

// A text as a case-blind column compares it: small letters for capitals, in ASCII only.
QString foldedText(const QVariant& v, bool nocase)
{
    QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    if (nocase)
        for (QChar& c : s)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

int compareValues(const QVariant& a, const QVariant& b, bool nocase)
{
    const int ka = valueKind(a), kb = valueKind(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0:
        return 0;
    case 1: {
        const bool whole = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double;
        if (whole) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
        return foldedText(a, nocase).compare(foldedText(b, nocase));
    default:
        return a.toByteArray().compare(b.toByteArray());
    }
}

double ratio(double from, double to, double at)
{
    return to > from ? std::clamp((at - from) / (to - from), 0.0, 1.0) : 0.0;
}

// The map's budget: rows read in one walk of the index, and walks in all.
constexpr int kPlaceChunk = 1024;
constexpr int kPlaceWalks = 64;
// Rows taken at random by rowid, to share out what the walks leave uncounted.
constexpr int kPlaceSamples = 1024;

} // namespace

// The list's places: rows of the list in order (the first and the last among them), each
// with its rank, and the rows after each one's neighbour before it up to it, when known: a
// count (the difference of their ranks, or where that is estimated, the rows the estimate
// spreads evenly over it), 0 when not counted yet, -1 when more than one walk reaches.
struct Dataset::PlaceMap {
    QString key;
    std::vector<Record> rows;
    std::vector<double> ranks;
    std::vector<int> between;
};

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


std::vector<qint64> Dataset::rowidsAfter(const Record& from, int limit)
{
    auto [w, b] = keysetWhere(from, true, true);
    const QString where = andJoin(m_where, w);
    QString sql = QStringLiteral("SELECT rowid FROM ") + quoteName(m_def->name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + m_orderSql + QStringLiteral(" LIMIT ?");
    Statement& st = statement(sql);
    int n = 1;
    for (const QVariantList* binds : {&m_whereBinds, &b})
        for (const auto& v : *binds)
            st.bind(n++, v);
    st.bind(n, qint64(limit));
    std::vector<qint64> ids;
    try {
        while (st.step())
            ids.push_back(st.columnInt64(0));
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return ids;
}

int Dataset::placeColumn(const Record& a, const Record& b) const
{
    for (size_t i = 0; i < m_order.size(); ++i) {
        const int f = fieldIndexOf(m_order[i].field);
        if (!sameValue(a.value(f), b.value(f)))
            return int(i);
    }
    return int(m_order.size());
}

int Dataset::compareOrder(const Record& a, const Record& b) const
{
    for (const auto& c : m_order) {
        const int f = fieldIndexOf(c.field);
        if (const int d = compareValues(a.value(f), b.value(f), c.nocase))
            return d;
    }
    return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
}

double Dataset::orderFraction(const Record& a, const Record& b, const Record& x) const
{
    if (compareOrder(x, a) <= 0)
        return 0;
    if (compareOrder(x, b) >= 0)
        return 1;
    const int column = placeColumn(a, b);
    if (column == int(m_order.size()))
        return ratio(double(a.rowid), double(b.rowid), double(x.rowid));
    // x lies between the two, so its earlier order values are theirs.
    const auto& c = m_order[size_t(column)];
    const int f = fieldIndexOf(c.field);
    const QVariant &va = a.value(f), &vb = b.value(f), &vx = x.value(f);
    const int ka = valueKind(va), kb = valueKind(vb), kx = valueKind(vx);
    if (ka != kb)
        return kx == ka ? 0.0 : 1.0;
    if (ka == 1)
        return ratio(va.toDouble(), vb.toDouble(), vx.toDouble());
    if (ka != 2)
        return 0.5;
    const QDate da = isoDate(va), dz = isoDate(vb), dx = isoDate(vx);
    if (da.isValid() && dz.isValid() && dx.isValid())
        return ratio(double(da.toJulianDay()), double(dz.toJulianDay()), double(dx.toJulianDay()));
    const QString sa = foldedText(va, c.nocase), sb = foldedText(vb, c.nocase), sx = foldedText(vx, c.nocase);
    const int from = sharedPrefix(sa, sb);
    if (sharedPrefix(sx, sa) < from)
        return sx < sa ? 0.0 : 1.0;
    return ratio(textValue(sa, from), textValue(sb, from), textValue(sx, from));
}

Record Dataset::orderProbe(const Record& a, const Record& b, double t) const
{
    Record probe = a;
    const int column = placeColumn(a, b);
    auto between = [t](double from, double to) { return from + t * (to - from); };
    if (column == int(m_order.size())) {
        probe.rowid = qint64(std::ceil(between(double(a.rowid), double(b.rowid))));
        return probe;
    }
    const auto& c = m_order[size_t(column)];
    const int f = fieldIndexOf(c.field);
    const QVariant va = a.value(f), vb = b.value(f);
    const int ka = valueKind(va), kb = valueKind(vb);
    QVariant at;
    if (ka != kb) {
        // The first value of b's kind: the lowest number, or the empty text.
        at = kb == 1 ? QVariant(-std::numeric_limits<double>::max()) : QVariant(QString(""));
    } else if (ka == 1) {
        const double v = between(va.toDouble(), vb.toDouble());
        at = va.typeId() == QMetaType::Double || vb.typeId() == QMetaType::Double ? QVariant(v)
                                                                                 : QVariant(qint64(std::ceil(v)));
    } else {
        const QDate da = isoDate(va), dz = isoDate(vb);
        if (da.isValid() && dz.isValid()) {
            at = da.addDays(qint64(std::ceil(between(0, double(da.daysTo(dz)))))).toString(Qt::ISODate);
        } else {
            const QString sa = foldedText(va, c.nocase), sb = foldedText(vb, c.nocase);
            const int from = sharedPrefix(sa, sb);
            at = sa.left(from) + textAt(between(textValue(sa, from), textValue(sb, from)));
        }
    }
    probe.at(f) = at;
    for (size_t i = size_t(column) + 1; i < m_order.size(); ++i)
        probe.at(fieldIndexOf(m_order[i].field)) = QVariant();
    probe.rowid = std::numeric_limits<qint64>::min();
    return probe;
}

std::optional<Record> Dataset::firstRowFrom(const Record& probe)
{
    auto [w, b] = keysetWhere(probe, true, true);
    auto rows = fetch(w, b, false, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<Record> Dataset::rowBetween(const Record& a, const Record& b)
{
    if (auto m = firstRowFrom(orderProbe(a, b, 0.5)); m && compareOrder(a, *m) < 0 && compareOrder(*m, b) < 0)
        return m;
    // Every row between lies on one side of the middle: the last one before b splits them.
    auto [w, binds] = keysetWhere(b, false, true);
    auto rows = fetch(w, binds, true, 1);
    if (!rows.empty() && compareOrder(a, rows.front()) < 0)
        return std::move(rows.front());
    return std::nullopt;
}

void Dataset::buildPlaceMap(PlaceMap& map)
{
    auto head = fetch({}, {}, false, 1);
    auto tail = fetch({}, {}, true, 1);
    if (head.empty() || tail.empty())
        return;
    // The rows between two neighbours are counted when a walk of the index that stops at a
    // chunk reaches the second; when it does not, the chunk's last row becomes a neighbour, a
    // chunk after the first, and the rows after it are split at the middle of their order
    // values. Rows between neighbours that the budget leaves uncounted are estimated below.
    struct Node {
        Record row;
        int between = 0; // as PlaceMap::between
    };
    std::list<Node> nodes;
    nodes.push_back({std::move(head.front()), 1});
    if (nodes.front().row.rowid != tail.front().rowid)
        nodes.push_back({std::move(tail.front()), 0});
    std::deque<std::list<Node>::iterator> pending;
    if (nodes.size() > 1)
        pending.push_back(std::prev(nodes.end()));
    for (int walks = 0; !pending.empty() && walks < kPlaceWalks; ++walks) {
        auto it = pending.front();
        pending.pop_front();
        auto before = std::prev(it);
        const std::vector<qint64> ids = rowidsAfter(before->row, kPlaceChunk);
        const auto at = std::find(ids.begin(), ids.end(), it->row.rowid);
        if (at != ids.end()) {
            it->between = int(at - ids.begin() + 1);
            continue;
        }
        std::vector<Record> chunkEnd;
        if (int(ids.size()) == kPlaceChunk)
            chunkEnd = fetch(QStringLiteral("rowid = ?"), {ids.back()}, false, 1);
        if (chunkEnd.empty() || compareOrder(chunkEnd.front(), it->row) >= 0) {
            // The row is no longer where it was read (another copy wrote meanwhile).
            it->between = -1;
            continue;
        }
        auto chunk = nodes.insert(it, {std::move(chunkEnd.front()), kPlaceChunk});
        std::optional<Record> m = rowBetween(chunk->row, it->row);
        if (!m) {
            it->between = 1;
            continue;
        }
        pending.push_back(nodes.insert(it, {std::move(*m), 0}));
        pending.push_back(it);
    }

    map.rows.reserve(nodes.size());
    for (auto& n : nodes) {
        map.rows.push_back(std::move(n.row));
        map.between.push_back(n.between);
    }
    // Rows between neighbours not counted: in proportion to the rows taken evenly by rowid
    // that fall between them, at the rows per such row of the counted parts; a list with a
    // filter or a link to a master gives each of them a chunk.
    double counted = 0, countedSamples = 0;
    std::vector<int> samples(map.rows.size(), 0);
    const bool uncounted = std::any_of(map.between.begin() + 1, map.between.end(), [](int b) { return b <= 0; });
    double perSample = kPlaceChunk;
    if (uncounted && m_where.isEmpty()) {
        Statement& ends = statement(QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + quoteName(m_def->name));
        qint64 low = 0, high = -1;
        try {
            if (ends.step()) {
                low = ends.columnInt64(0);
                high = ends.columnInt64(1);
            }
        } catch (...) {
            ends.reset();
            throw;
        }
        ends.reset();
        Statement& at = statement(m_selectSql + QStringLiteral(" WHERE rowid >= ? ORDER BY rowid LIMIT 1"));
        // Rowids spread at random (the same ones every time), so that no stride of the rowids
        // meets a pattern of the values.
        quint64 seed = 0x9E3779B97F4A7C15ull;
        for (int k = 0; k < kPlaceSamples && high >= low; ++k) {
            seed += 0x9E3779B97F4A7C15ull;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            at.bind(1, low + qint64(z % quint64(high - low + 1)));
            std::optional<Record> row;
            try {
                if (at.step())
                    row = readRow(at);
            } catch (...) {
                at.reset();
                throw;
            }
            at.reset();
            if (!row)
                continue;
            const auto it = std::lower_bound(map.rows.begin(), map.rows.end(), *row,
                                             [this](const Record& r, const Record& x) { return compareOrder(r, x) < 0; });
            if (it != map.rows.end() && it != map.rows.begin())
                ++samples[size_t(it - map.rows.begin())];
        }
        perSample = double(high - low + 1) / kPlaceSamples;
        for (size_t i = 1; i < map.rows.size(); ++i)
            if (map.between[i] > 0) {
                counted += map.between[i];
                countedSamples += samples[i];
            }
        if (countedSamples >= 16)
            perSample = counted / countedSamples;
    }
    double rank = 0;
    map.ranks.push_back(0);
    for (size_t i = 1; i < map.rows.size(); ++i) {
        if (map.between[i] > 0)
            rank += map.between[i];
        else if (m_where.isEmpty())
            rank += std::max(1.0, samples[i] * perSample);
        else
            rank += kPlaceChunk;
        map.ranks.push_back(rank);
    }
}

int Dataset::rowsBetween(PlaceMap& map, size_t i)
{
    if (map.between[i] == 0) {
        // Not counted when the map was made: one walk counts them, once.
        const auto ids = rowidsAfter(map.rows[i - 1], kPlaceChunk);
        const auto at = std::find(ids.begin(), ids.end(), map.rows[i].rowid);
        map.between[i] = at != ids.end() ? int(at - ids.begin() + 1) : -1;
    }
    return map.between[i];
}

Dataset::PlaceMap& Dataset::placeMap()
{
    ensureQuery();
    QString key = QString::number(m_db ? m_db->generation() : 0) + QChar(1) + QString::number(m_statementsOpen)
        + QChar(1) + m_where + QChar(1) + m_orderSql;
    for (const auto& v : m_whereBinds)
        key += QChar(1) + v.toString();
    if (!m_placeMap || m_placeMap->key != key) {
        auto map = std::make_shared<PlaceMap>();
        buildPlaceMap(*map);
        map->key = key;
        m_placeMap = std::move(map);
    }
    return *m_placeMap;
}

double Dataset::rankOf(PlaceMap& map, const Record& record)
{
    const auto& rows = map.rows;
    // The first row of the map at or after the record.
    const auto it = std::lower_bound(rows.begin(), rows.end(), record,
                                     [this](const Record& r, const Record& x) { return compareOrder(r, x) < 0; });
    if (it == rows.end())
        return map.ranks.back();
    const size_t i = size_t(it - rows.begin());
    if (it->rowid == record.rowid || i == 0)
        return map.ranks[i];
    const double from = map.ranks[i - 1], gap = map.ranks[i] - from;
    if (const int between = rowsBetween(map, i); between > 0) {
        const auto ids = rowidsAfter(rows[i - 1], between);
        const auto at = std::find(ids.begin(), ids.end(), record.rowid);
        if (at != ids.end())
            return from + gap * double(at - ids.begin() + 1) / between;
    }
    // Not counted (or no longer there): placed between the two by its values.
    return from + std::clamp(orderFraction(rows[i - 1], rows[i], record) * gap, 0.0, gap);
}

double Dataset::placeOf(const Record& record)
{
    requireActive();
    PlaceMap& map = placeMap();
    if (map.rows.size() < 2 || map.ranks.back() <= 0)
        return 0;
    return std::clamp(rankOf(map, record) / map.ranks.back(), 0.0, 1.0);
}

bool Dataset::moveToPlace(double place)
{
    requireActive();
    checkBrowseMode();
    PlaceMap& map = placeMap();
    if (map.rows.empty())
        return false;
    if (place <= 0 || map.rows.size() < 2) {
        first();
        return true;
    }
    if (place >= 1) {
        last();
        return true;
    }
    const double rank = place * map.ranks.back();
    // The two rows of the map around that rank.
    const size_t i = size_t(std::upper_bound(map.ranks.begin(), map.ranks.end(), rank) - map.ranks.begin());
    if (i >= map.rows.size()) {
        last();
        return true;
    }
    const Record& from = map.rows[i - 1];
    const Record& to = map.rows[i];
    const double gap = map.ranks[i] - map.ranks[i - 1];
    std::optional<Record> row;
    if (const int between = rowsBetween(map, i); between > 0) {
        // The row that many rows after the one before: the same rows rankOf counts.
        const int k = std::clamp(int(std::lround((rank - map.ranks[i - 1]) * between / gap)), 0, between);
        if (k <= 0) {
            if (auto rows = fetch(QStringLiteral("rowid = ?"), {from.rowid}, false, 1); !rows.empty())
                row = std::move(rows.front());
        } else {
            auto [w, b] = keysetWhere(from, true, true);
            auto rows = fetch(w, b, false, 1, k - 1);
            if (!rows.empty())
                row = std::move(rows.front());
        }
    } else {
        // Between two rows not counted: the row at those values or the one before it,
        // whichever rankOf puts nearer.
        const double t = (rank - map.ranks[i - 1]) / gap;
        row = firstRowFrom(orderProbe(from, to, t));
        if (!row || compareOrder(*row, to) > 0)
            row = to;
        auto [w, b] = keysetWhere(*row, false, true);
        auto before = fetch(w, b, true, 1);
        if (!before.empty() && compareOrder(from, before.front()) <= 0
            && std::abs(rankOf(map, before.front()) - rank) < std::abs(rankOf(map, *row) - rank))
            row = std::move(before.front());
    }
    if (!row) {
        last();
        return true;
    }
    if (m_hasCurrent && !m_unread && row->rowid == m_current.rowid)
        return true;
    jumpTo(std::move(*row));
    return true;
}

} // namespace db
