// The cursor: moving through the rows a batch at a time, positions, refresh, and rows found
// around a record by its key.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Sqlite.h"

#include <algorithm>

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// navigation

void Dataset::afterMove()
{
    notifyScroll();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // Already on the first row just read (right after an open, say): no need to read again.
    syncCache();
    ensureRead();
    if (!(m_freshFirst && m_recNo == 0 && m_hasCurrent))
        loadFirst();
    m_freshFirst = false;
    afterMove();
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    invalidate();
    // The last row alone: the rows before it are read when someone moves back.
    auto rows = fetch({}, {}, true, 1);
    if (rows.empty()) {
        clearCurrent();
        m_bof = m_eof = true;
        m_count = 0;
    } else {
        setCurrent(std::move(rows.front()));
        m_aheadToEnd = true; // nothing follows the last row
        m_eof = true;
        m_bof = false;
    }
    afterMove();
}

// The start of a step to the next or the prior row: false, with the edge it steps towards
// (m_eof or m_bof) reached, when there is no row to step from.
bool Dataset::stepStart(bool& edge)
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    if (!m_hasCurrent) {
        edge = true;
        return false;
    }
    syncCache();
    return true;
}

void Dataset::next()
{
    if (!stepStart(m_eof))
        return;
    if (m_ahead.empty() && !m_aheadToEnd) {
        auto [w, b] = keysetWhere(m_current, true, true);
        auto rows = fetch(w, b, false, kBatch);
        m_aheadToEnd = int(rows.size()) < kBatch;
        for (auto& r : rows)
            m_ahead.push_back(std::move(r));
    }
    if (m_ahead.empty()) {
        m_eof = true;
        return;
    }
    stepTo(m_ahead, m_behind, +1);
}

void Dataset::prior()
{
    if (!stepStart(m_bof))
        return;
    if (m_behind.empty()) {
        for (auto& r : rowsBeside(m_current, false, kBatch))
            m_behind.push_back(std::move(r));
    }
    if (m_behind.empty()) {
        m_bof = true;
        return;
    }
    stepTo(m_behind, m_ahead, -1);
}

// The step itself, with the row to step to at the front of `from`: the current row goes to the
// front of `to`, which keeps at most kMaxBehind rows, and the position moves by `step` (+1 or -1)
// where it is known.
void Dataset::stepTo(std::deque<Record>& from, std::deque<Record>& to, int step)
{
    if (beforeScroll)
        beforeScroll(*this);
    to.push_front(std::move(m_current));
    if (to.size() > kMaxBehind) {
        to.pop_back();
        if (&to == &m_ahead)
            m_aheadToEnd = false; // the rows ahead no longer reach the end
    }
    setCurrent(std::move(from.front()));
    from.pop_front();
    if (m_recNo > 0 || (m_recNo == 0 && step > 0))
        m_recNo += step;
    m_bof = m_eof = false;
    afterMove();
}

int Dataset::moveBy(int distance)
{
    ensureRead();
    int moved = 0;
    while (distance > 0 && !m_eof) {
        qint64 before = m_current.rowid;
        next();
        if (m_eof && m_current.rowid == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !m_bof) {
        qint64 before = m_current.rowid;
        prior();
        if (m_bof && m_current.rowid == before)
            break;
        --moved;
        ++distance;
    }
    return moved;
}

bool Dataset::isEmpty()
{
    requireActive();
    if (m_state == DataSetState::Insert)
        return false;
    ensureRead();
    return !m_hasCurrent;
}

int Dataset::recordCount()
{
    requireActive();
    syncCache();
    if (m_count < 0)
        m_count = int(count({}, {}));
    return m_count;
}

int Dataset::recNo()
{
    requireActive();
    ensureRead();
    if (!m_hasCurrent)
        return -1;
    syncCache();
    if (m_recNo < 0) {
        // Rows before the current one; those with an empty order value come first of all.
        const bool split = m_order.size() == 1
            && !m_current.value(fieldIndexOf(m_order[0].field)).isNull();
        auto [w, b] = keysetWhere(m_current, false, !split);
        qint64 n = count(w, b);
        if (split)
            n += count(quoteName(m_order[0].field) + QStringLiteral(" IS NULL"), {});
        m_recNo = int(n);
    }
    return m_recNo;
}

void Dataset::setRecNo(int position)
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    const Record* r = rowAt(position);
    if (!r)
        return;
    if (m_hasCurrent && r->rowid == m_current.rowid)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    Record rec = *r;
    m_ahead.clear();
    m_aheadToEnd = false;
    m_behind.clear();
    setCurrent(rec);
    m_recNo = position;
    m_bof = m_eof = false;
    afterMove();
}

const Record* Dataset::rowAt(int position)
{
    if (!active() || position < 0)
        return nullptr;
    syncCache();
    const int page = position / kPageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (int(m_pages.size()) >= kMaxPages)
            m_pages.clear();
        it = m_pages.emplace(page, fetch({}, {}, false, kPageSize, page * kPageSize)).first;
    }
    const int i = position % kPageSize;
    if (i >= int(it->second.size()))
        return nullptr;
    Record& rec = it->second[size_t(i)];
    if (!rec.m_calculated)
        calculate(rec);
    return &rec;
}

std::vector<Record> Dataset::rowsAfter(const Record* after, int limit)
{
    requireActive();
    if (!after)
        return fetch({}, {}, false, limit);
    auto [w, b] = keysetWhere(*after, true, true);
    return fetch(w, b, false, limit);
}

void Dataset::withRecord(const Record& record, const std::function<void()>& fn)
{
    Record* saved = m_active;
    m_active = const_cast<Record*>(&record);
    try {
        fn();
    } catch (...) {
        m_active = saved;
        throw;
    }
    m_active = saved;
}

// ---------------------------------------------------------------------------------------------
// refresh

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    ensureRead();
    const bool had = m_hasCurrent;
    const Record old = m_current;
    buildQuery();
    invalidate();
    m_lookupCache.clear();
    Record rec;
    if (had && rereadFrom(old)) {
        // The row and the rows after it, read at once.
        readEnds();
    } else if (had && fetchCurrentByRowid(old.rowid, rec)) {
        setCurrent(rec);
        readEnds();
    } else if (had) {
        // The row is gone: the next one in order, else the last.
        m_bof = m_eof = takeRowAfter(old) == RowTaken::None;
    } else {
        loadFirst();
    }
    notifyDataChanged();
    if (afterRefresh)
        afterRefresh(*this);
}

void Dataset::refreshToFirst()
{
    requireActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    buildQuery();
    m_lookupCache.clear();
    loadFirst();
    notifyDataChanged();
    if (afterRefresh)
        afterRefresh(*this);
    afterMove();
}

// After a refresh that kept its row: both ends from what it read, with no read of its own.
// A row that stood past the end (after last(), or a step beyond the last row) stays there
// only while no row follows it: rows another copy added after it are there to move to. The
// rows before it were not read, so the next step back finds out whether there are any (rows
// another copy put before the first one too).
void Dataset::readEnds()
{
    m_eof = !m_hasCurrent || (m_eof && m_aheadToEnd && m_ahead.empty());
    m_bof = !m_hasCurrent;
}

// Reads the old current row as the file holds it now together with the rows that follow it,
// in one read, and makes it current with those rows ahead of it. False, with nothing changed,
// when the row is no longer the first at or after its old place in the order (gone, filtered
// out, or moved back by a change of its sort values).
bool Dataset::rereadFrom(const Record& old)
{
    // From the old place on, the old row included: every order ends on the rowid, and
    // "rowid > old - 1" is "rowid >= old".
    Record from = old;
    from.rowid = old.rowid - 1;
    auto [w, b] = keysetWhere(from, true, true);
    // About a screen of rows after it: a grid shows them at once, and a move reads on.
    constexpr int kAfter = kBatch / 2;
    auto rows = fetch(w, b, false, kAfter + 1);
    if (rows.empty() || rows.front().rowid != old.rowid)
        return false;
    // Whatever sort values it has now, nothing lies between its old place and it: the rows
    // read after it are the rows that follow it.
    setCurrent(std::move(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i)
        m_ahead.push_back(std::move(rows[i]));
    m_aheadToEnd = int(rows.size()) < kAfter + 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// rows around a record, by key

std::vector<Record> Dataset::rowsBeside(const Record& record, bool after, int count)
{
    std::vector<Record> rows;
    if (!active() || count <= 0)
        return rows;
    syncCache();
    std::deque<Record>& near = after ? m_ahead : m_behind;
    // The rows read behind the current one reach back to the first row when as many of them
    // are held as the current row's position (the first row just read holds none).
    const bool nearToEdge = after ? m_aheadToEnd : m_recNo >= 0 && int(near.size()) >= m_recNo;
    if (m_hasCurrent && !m_unread && record.rowid == m_current.rowid
        && (int(near.size()) >= count || nearToEdge)) {
        // The current row's read-ahead holds them; their calculated fields are worked out
        // where they are held, once, not on every copy handed out.
        const auto end = near.begin() + std::ptrdiff_t(std::min(near.size(), size_t(count)));
        for (auto it = near.begin(); it != end; ++it)
            if (!it->m_calculated)
                calculate(*it);
        rows.assign(near.begin(), end);
    } else if (after) {
        rows = rowsAfter(&record, count);
    } else {
        auto [w, b] = keysetWhere(record, false, false);
        rows = fetch(w, b, true, count);
        // Rows with an empty order value come first of all; read them when the rest ran out.
        if (int(rows.size()) < count && m_order.size() == 1
            && !record.value(fieldIndexOf(m_order[0].field)).isNull()) {
            auto more = fetch(quoteName(m_order[0].field) + QStringLiteral(" IS NULL"), {}, true,
                              count - int(rows.size()));
            for (auto& r : more)
                rows.push_back(std::move(r));
        }
    }
    for (Record& r : rows)
        if (!r.m_calculated)
            calculate(r);
    return rows;
}

bool Dataset::sameOrderValues(const Record& a, const Record& b) const
{
    if (m_order.empty())
        return a.rowid == b.rowid; // the natural order is the rowid's
    for (const OrderCol& c : m_order) {
        const int i = fieldIndexOf(c.field);
        if (i < 0 || i >= a.size() || i >= b.size() || !sameValue(a.value(i), b.value(i)))
            return false;
    }
    return true;
}

bool Dataset::moveToRow(qint64 rowid)
{
    requireActive();
    checkBrowseMode();
    if (hasCurrent() && currentRowId() == rowid)
        return true;
    Record rec;
    if (!fetchCurrentByRowid(rowid, rec))
        return false;
    jumpTo(std::move(rec));
    return true;
}

void Dataset::jumpTo(Record rec)
{
    // A row found by key: what was read around the old one no longer applies.
    if (beforeScroll)
        beforeScroll(*this);
    syncCache();
    m_ahead.clear();
    m_aheadToEnd = false;
    m_behind.clear();
    setCurrent(std::move(rec));
    m_recNo = -1;
    m_bof = m_eof = false;
    afterMove();
}

} // namespace db
