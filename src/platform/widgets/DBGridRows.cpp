// The grid's window of rows: the records read around the dataset's current one, kept in step
// with the dataset as it moves and changes, and read again after a failure.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBGridModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

using namespace dbgridimpl;

int DBGrid::shownRows() const
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, (viewport()->height() + rowHeight - 1) / rowHeight);
}

int DBGrid::windowIndexOf(qint64 rowid) const
{
    for (size_t i = 0; i < m_window.size(); ++i)
        if (m_window[i].rowid == rowid)
            return int(i);
    return -1;
}

std::optional<DBGrid::WindowRead> DBGrid::readWindow(int before, int after)
{
    db::Dataset* ds = dataSet();
    WindowRead read;
    if (!ds || !ds->active())
        return read;
    try {
        std::vector<db::Record>& rows = read.rows;
        bool atStart = true, atEnd = true;
        if (const db::Record* current = ds->currentRecord()) {
            const db::Record cur = *current;
            // The rows after first: right after a read of the dataset its read-ahead holds
            // them, and near either end the other side is asked for the rows that are missing,
            // from the current row, so that the dataset's batch serves them too.
            // A row more than wanted on each side tells whether the list ends there (the
            // dataset's read-ahead holds it mostly).
            std::vector<db::Record> next = ds->rowsBeside(cur, true, after + 1);
            atEnd = int(next.size()) <= after;
            if (int(next.size()) > after)
                next.resize(size_t(after));
            const int wantBefore = before + (atEnd ? after - int(next.size()) : 0);
            std::vector<db::Record> prior = ds->rowsBeside(cur, false, wantBefore + 1);
            atStart = int(prior.size()) <= wantBefore;
            if (int(prior.size()) > wantBefore)
                prior.resize(size_t(wantBefore));
            if (atStart && !atEnd) {
                const int wantAfter = after + before - int(prior.size());
                next = ds->rowsBeside(cur, true, wantAfter + 1);
                atEnd = int(next.size()) <= wantAfter;
                if (int(next.size()) > wantAfter)
                    next.resize(size_t(wantAfter));
            }
            rows.reserve(prior.size() + 1 + next.size());
            for (auto it = prior.rbegin(); it != prior.rend(); ++it)
                rows.push_back(std::move(*it));
            rows.push_back(cur);
            for (auto& r : next)
                rows.push_back(std::move(r));
        }
        read.atStart = atStart;
        read.atEnd = atEnd;
        read.generation = ds->database() ? ds->database()->generation() : 0;
        m_readFailed = false;
        return read;
    } catch (...) {
        // The rows shown stay as they were; the next refresh reads them again.
        reportReadError(std::current_exception());
        return std::nullopt;
    }
}

std::optional<DBGrid::WindowRead> DBGrid::readAround(bool keepPlace)
{
    const int rows = std::max(shownRows(), kMinWindow);
    const qint64 current = keepPlace ? currentRowid() : 0;
    const int held = current ? windowIndexOf(current) : -1;
    // The current row's line on the screen, when it is shown: as many rows are read before it
    // as stand above it now.
    int line = held >= 0 ? held - std::max(verticalScrollBar()->value(), 0) : -1;
    const bool keep = line >= 0 && line < shownRows();
    const int at = keep ? line : (rows - 1) / 2;
    auto read = readWindow(at, rows - 1 - at);
    if (read && keep)
        read->line = line;
    return read;
}

void DBGrid::takeWindow(WindowRead& read)
{
    m_window = std::move(read.rows);
    m_windowAtStart = read.atStart;
    m_windowAtEnd = read.atEnd;
    m_windowGeneration = read.generation;
    // Where these rows stand in the list is worked out when the scroll bar is next shown.
    m_placeKnown = false;
}

int DBGrid::rowCountWith(const WindowRead& read) const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    return int(read.rows.size()) + (ds->state() == db::DataSetState::Insert ? 1 : 0);
}

void DBGrid::showWindow(WindowRead read)
{
    const int line = read.line;
    m_model->refreshRows(rowCountWith(read), [&] { takeWindow(read); });
    if (line < 0)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    // Fewer rows before it (rows erased, the start of the list): it rises as far as they go.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(std::max(row - line, 0));
}

void DBGrid::reloadRows()
{
    if (auto read = readAround())
        showWindow(std::move(*read));
    followDataset();
}

void DBGrid::rowsChanged()
{
    db::Dataset* ds = dataSet();
    if (ds && ds->active() && !m_readFailed) {
        switch (ds->rowsChange()) {
        case db::RowsChange::None:
            // An insert begun or a pending row dropped: the rows held are the dataset's rows.
            m_model->resizeRows(rowCount());
            m_model->refreshRow(currentRow());
            followDataset();
            return;
        case db::RowsChange::Current:
            if (replaceCurrent())
                return;
            break;
        case db::RowsChange::All:
            break;
        }
    }
    reloadRows();
}

bool DBGrid::replaceCurrent()
{
    db::Dataset* ds = dataSet();
    db::Database* database = ds->database();
    // Only the post itself wrote since the rows were read; another write (a hook's, another
    // dataset's) may have changed any row.
    if (!database || ds->soleWriteFrom() != m_windowGeneration || m_windowGeneration == 0)
        return false;
    const db::Record* current = nullptr;
    try {
        current = ds->currentRecord();
    } catch (...) {
        return false;
    }
    const int row = current ? windowIndexOf(current->rowid) : -1;
    if (row < 0 || !ds->sameOrderValues(m_window[size_t(row)], *current))
        return false;
    m_window[size_t(row)] = *current;
    m_windowGeneration = database->generation();
    m_model->resizeRows(rowCount());
    m_model->refreshRow(row);
    followDataset();
    return true;
}

void DBGrid::extendWindow(bool after, int count)
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || m_window.empty() || count <= 0 || ds->state() == db::DataSetState::Insert)
        return;
    // After a failed read, no more rows until the next refresh: scrolling does not wait
    // for the file again and again.
    if (m_readFailed)
        return;
    // Rows changed since the rows held were read (another copy posted, say, and the re-read
    // is still queued): rows read now would not join them. All are read again instead.
    if (ds->database() && ds->database()->generation() != m_windowGeneration) {
        reloadRows();
        return;
    }
    std::vector<db::Record> rows;
    try {
        rows = ds->rowsBeside(after ? m_window.back() : m_window.front(), after, count);
    } catch (...) {
        reportReadError(std::current_exception());
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int n = int(rows.size());
    if (after) {
        m_windowAtEnd = n < count;
        if (n > 0) {
            const int first = int(m_window.size());
            m_model->addRows(first, n, [&] {
                for (auto& r : rows)
                    m_window.push_back(std::move(r));
            });
        }
        // Too many rows held: let go of the first ones.
        const int extra = int(m_window.size()) - kMaxWindow;
        if (extra > 0) {
            const int value = bar->value();
            m_model->dropRows(0, extra, [&] {
                m_window.erase(m_window.begin(), m_window.begin() + extra);
                m_windowAtStart = false;
                if (m_windowRank >= 0)
                    m_windowRank += extra;
            });
            executeDelayedItemsLayout();
            bar->setValue(value - extra);
        }
    } else {
        m_windowAtStart = n < count;
        if (n > 0) {
            // The rows shown stay where they are on the screen.
            const int value = bar->value();
            m_model->addRows(0, n, [&] {
                std::vector<db::Record> joined;
                joined.reserve(size_t(n) + m_window.size());
                for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                    joined.push_back(std::move(*it));
                for (auto& r : m_window)
                    joined.push_back(std::move(r));
                m_window = std::move(joined);
                if (m_windowRank >= 0)
                    m_windowRank -= n;
            });
            executeDelayedItemsLayout();
            bar->setValue(value + n);
        }
        const int extra = int(m_window.size()) - kMaxWindow;
        if (extra > 0) {
            m_model->dropRows(kMaxWindow, extra, [&] {
                m_window.resize(size_t(kMaxWindow));
                m_windowAtEnd = false;
            });
        }
    }
    // The ends reached tell the place for certain; a count that no longer fits is redone.
    if (m_windowAtStart)
        m_windowRank = 0;
    if (m_windowRank < 0 && m_listRows >= 0)
        m_placeKnown = false;
    updateListBar();
}

void DBGrid::ensureRowsFor(int distance)
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (distance > 0 && row + distance >= int(m_window.size()) && !m_windowAtEnd)
        extendWindow(true, std::max({distance, shownRows(), kMinWindow}));
    else if (distance < 0 && row + distance < 0 && !m_windowAtStart)
        extendWindow(false, std::max({-distance, shownRows(), kMinWindow}));
}

void DBGrid::retryFailedRead()
{
    if (!m_readFailed) {
        m_retryTimer->stop();
        return;
    }
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || !ds->database() || !isVisible() || pending())
        return; // tried again at the next tick
    db::Database* database = ds->database();
    const int wait = database->busyTimeout();
    database->setBusyTimeout(0);
    m_quietRetry = true;
    m_readFailed = false;
    std::optional<WindowRead> read;
    try {
        read = readAround();
    } catch (...) {
    }
    if (read) {
        // Shown, and placed in the list, still without waiting for the file: a count that
        // fails leaves the retries on.
        showWindow(std::move(*read));
        followDataset();
    }
    m_quietRetry = false;
    database->setBusyTimeout(wait);
    if (!read) {
        m_readFailed = true;
        return;
    }
    if (!m_readFailed)
        m_retryTimer->stop();
}

void DBGrid::readAgainSoon()
{
    if (m_rereadPending || m_readFailed)
        return;
    m_rereadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rereadPending = false;
            db::Dataset* ds = dataSet();
            if (ds && ds->active() && m_source && m_source->enabled())
                reloadRows();
        },
        Qt::QueuedConnection);
}

void DBGrid::reportReadError(std::exception_ptr error)
{
    if (m_readFailed)
        return;
    m_readFailed = true;
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setInterval(kRetryMs);
        connect(m_retryTimer, &QTimer::timeout, this, [this] { retryFailedRead(); });
    }
    m_retryTimer->start();
    if (m_quietRetry)
        return;
    // Shown after the paint or the move that failed, once until a read succeeds.
    QMetaObject::invokeMethod(
        this,
        [error] {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                widgets::showError(e);
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}
