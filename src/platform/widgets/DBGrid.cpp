#include "platform/widgets/DBGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// The rows held at most; scrolling far in one direction lets go of rows at the other end.
constexpr int kMaxWindow = 512;
// Rows read at least around the current record, for grids not yet laid out.
constexpr int kMinWindow = 8;
// While the file cannot be read, how often a grid tries again (without waiting for it).
constexpr int kRetryMs = 1500;
} // namespace

// The rows of the grid: the records read around the dataset's current one, and while a
// record is being inserted one more row at the end that shows it.
class DBGridModel : public QAbstractTableModel {
public:
    struct Column {
        QString fieldName;
        QString title;
        int chars = -1;   // width in characters (from the field)
        int pixels = -1;  // width in pixels (from the grid's column list)
        db::Field* field = nullptr; // the dataset's field, while it is open
    };

    explicit DBGridModel(DBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    // Rows coming and going move the view's current row; that is no move of the user's.
    struct Changing {
        explicit Changing(DBGrid* grid) : flag(grid->m_refreshing), was(flag) { flag = true; }
        ~Changing() { flag = was; }
        bool& flag;
        bool was;
    };

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cols.size()); }

    // Shows what the grid holds; never throws.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return shownText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) {
            db::Field* f = m_grid->columnField(index.column());
            if (f && f->isNumeric())
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_cols.size()))
            return m_cols[section].title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // A cell's text. A failure never leaves the model: the cell keeps the text it showed, or
    // shows nothing, the error is shown once after the paint, and the cells are read again
    // at the grid's next refresh, not at every paint.
    QString shownText(int row, int column) const
    {
        const quint64 key = (quint64(quint32(row)) << 32) | quint32(column);
        if (!m_readFailed) {
            try {
                QString text = m_grid->cellText(row, column);
                if (m_shown.size() >= kShownTexts)
                    m_shown.clear();
                m_shown.insert(key, text);
                return text;
            } catch (...) {
                m_readFailed = true;
                m_grid->reportReadError(std::current_exception());
            }
        }
        return m_shown.value(key);
    }

    // Columns and rows read again from scratch.
    void resetAll(std::vector<Column> cols, int rows)
    {
        Changing changing(m_grid);
        readAgain();
        beginResetModel();
        m_cols = std::move(cols);
        m_rows = rows;
        endResetModel();
    }

    // The same columns with other fields (the dataset opened again).
    void setFields(const std::vector<Column>& cols)
    {
        for (size_t i = 0; i < cols.size() && i < m_cols.size(); ++i)
            m_cols[i].field = cols[i].field;
    }

    bool sameColumns(const std::vector<Column>& cols) const
    {
        if (cols.size() != m_cols.size())
            return false;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName != m_cols[i].fieldName || cols[i].title != m_cols[i].title
                || cols[i].chars != m_cols[i].chars || cols[i].pixels != m_cols[i].pixels)
                return false;
        return true;
    }

    // Rows read before the first row or after the last one.
    void insertedRows(int first, int count)
    {
        Changing changing(m_grid);
        readAgain();
        beginInsertRows({}, first, first + count - 1);
        m_rows += count;
        endInsertRows();
    }

    void removedRows(int first, int count)
    {
        Changing changing(m_grid);
        readAgain();
        beginRemoveRows({}, first, first + count - 1);
        m_rows -= count;
        endRemoveRows();
    }

    // Same columns, rows re-read: the row count follows and every cell is shown again. Rows
    // come and go at the end and the cells are told they changed: no reset, so the view keeps
    // its header sections, its scroll position and its current cell.
    void refreshRows(int rows)
    {
        resizeRows(rows);
        if (m_rows > 0 && !m_cols.empty())
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_cols.size()) - 1));
    }

    // The row count follows (a pending row shown or dropped); the cells already shown stay.
    void resizeRows(int rows)
    {
        Changing changing(m_grid);
        readAgain();
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }

    void refreshRow(int row)
    {
        readAgain();
        if (row >= 0 && row < m_rows && !m_cols.empty())
            emit dataChanged(index(row, 0), index(row, int(m_cols.size()) - 1));
    }

    const std::vector<Column>& cols() const { return m_cols; }
    int rows() const { return m_rows; }

private:
    void readAgain()
    {
        m_readFailed = false;
        m_shown.clear();
    }

    static constexpr int kShownTexts = 20000;
    DBGrid* m_grid;
    std::vector<Column> m_cols;
    int m_rows = 0;
    mutable bool m_readFailed = false;
    mutable QHash<quint64, QString> m_shown;   // the texts shown since the last refresh
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DBGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Every row as high as the others: the header never measures rows one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &DBGrid::scrollAction);
}

DBGrid::~DBGrid()
{
    for (auto& c : m_conns)
        disconnect(c);
}

void DBGrid::setDataSource(db::DataSource* source)
{
    if (m_source == source)
        return;
    for (auto& c : m_conns)
        disconnect(c);
    m_source = source;
    if (m_source) {
        m_conns[0] = connect(m_source, &db::DataSource::dataSetReplaced, this, [this] {
            connectDataSet();
            rebuild();
        });
        m_conns[1] = connect(m_source, &db::DataSource::activeChanged, this, &DBGrid::rebuild);
        m_conns[2] = connect(m_source, &db::DataSource::stateChanged, this, [this] {
            // A pending row shown or dropped, the current row as typed or as stored: nothing
            // is read here. Rows that changed are told by the dataSetChanged that follows.
            m_model->resizeRows(rowCount());
            m_model->refreshRow(currentRow());
            followDataset(false);
        });
        m_conns[3] = connect(m_source, &db::DataSource::fieldChanged, this, [this](db::Field*) {
            m_model->refreshRow(currentRow());
        });
        m_conns[4] = connect(m_source, &QObject::destroyed, this, [this] {
            m_source = nullptr;
            m_dataset = nullptr;
            rebuild();
        });
        // A data source switched back on: show what changed meanwhile.
        m_sourceEnabled = m_source->enabled();
        m_conns[8] = connect(m_source, &db::DataSource::dataChanged, this, [this] {
            const bool on = m_source && m_source->enabled();
            if (on != m_sourceEnabled) {
                m_sourceEnabled = on;
                if (on)
                    reloadRows();
            }
        });
    }
    connectDataSet();
    rebuild();
}

void DBGrid::connectDataSet()
{
    disconnect(m_conns[5]);
    disconnect(m_conns[6]);
    disconnect(m_conns[7]);
    m_dataset = m_source ? m_source->dataSet() : nullptr;
    if (!m_dataset)
        return;
    m_conns[5] = connect(m_dataset, &db::Dataset::scrolled, this, [this] {
        if (m_source && m_source->enabled()) {
            if (m_dataset && m_dataset->isEditing())
                m_model->refreshRows(rowCount());
            followDataset();
        }
    });
    m_conns[6] = connect(m_dataset, &db::Dataset::dataSetChanged, this, [this] {
        if (m_source && m_source->enabled())
            rowsChanged();
    });
    m_conns[7] = connect(m_dataset, &db::Dataset::activeChanged, this, &DBGrid::rebuild);
}

db::Dataset* DBGrid::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

void DBGrid::setColumns(const std::vector<DBGridColumn>& columns)
{
    m_columns = columns;
    rebuild();
}

int DBGrid::rowCount() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    int n = int(m_window.size());
    if (ds->state() == db::DataSetState::Insert)
        ++n;
    return n;
}

int DBGrid::currentRow() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return -1;
    if (ds->state() == db::DataSetState::Insert)
        return rowCount() - 1;
    const qint64 rowid = currentRowid();
    return rowid ? windowIndexOf(rowid) : -1;
}

qint64 DBGrid::currentRowid() const
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return 0;
    try {
        return ds->currentRowId(); // reads the first row when the dataset has not yet
    } catch (...) {
        const_cast<DBGrid*>(this)->reportReadError(std::current_exception());
        return 0;
    }
}

int DBGrid::columnCount() const { return m_model->columnCount(); }

QString DBGrid::columnTitle(int column) const
{
    const auto& cols = m_model->cols();
    return column >= 0 && column < int(cols.size()) ? cols[column].title : QString();
}

db::Field* DBGrid::columnField(int column) const
{
    db::Dataset* ds = dataSet();
    const auto& cols = m_model->cols();
    if (!ds || !ds->active() || column < 0 || column >= int(cols.size()))
        return nullptr;
    db::Field* f = cols[column].field;
    return f && f->dataSet() == ds ? f : ds->findField(cols[column].fieldName);
}

QString DBGrid::cellText(int row, int column) const
{
    db::Dataset* ds = dataSet();
    db::Field* f = columnField(column);
    if (!ds || !f || row < 0)
        return QString();
    // The record being inserted or edited shows what has been typed so far.
    if (ds->isEditing() && row == currentRow())
        return f->displayText();
    if (row >= int(m_window.size()))
        return QString();
    // Rows changed by another dataset since they were read: shown as read, read again soon.
    if (ds->database() && ds->database()->generation() != m_windowGeneration)
        const_cast<DBGrid*>(this)->readAgainSoon();
    QString text;
    ds->withRecord(m_window[size_t(row)], [&] { text = f->displayText(); });
    return text;
}

void DBGrid::rebuild()
{
    std::vector<DBGridModel::Column> cols;
    db::Dataset* ds = dataSet();
    const bool active = ds && ds->active();
    if (!m_columns.empty()) {
        for (const DBGridColumn& c : m_columns) {
            if (!c.visible)
                continue;
            db::Field* f = active ? ds->findField(c.fieldName) : nullptr;
            QString title = !c.title.isEmpty() ? c.title : (f ? f->displayLabel() : c.fieldName);
            cols.push_back({c.fieldName, title, f ? f->displayWidth() : -1, c.width, f});
        }
    } else if (active) {
        for (const auto& f : ds->fields())
            if (f->visible())
                cols.push_back({f->fieldName(), f->displayLabel(), f->displayWidth(), -1, f.get()});
    }
    m_window.clear();
    m_windowAtStart = m_windowAtEnd = true;
    if (active)
        readAround();
    if (m_model->sameColumns(cols)) {
        // The dataset opened again with the same columns (a detail, say): the rows change,
        // the header and the widths stay.
        m_model->setFields(cols);
        m_model->refreshRows(rowCount());
    } else {
        m_model->resetAll(std::move(cols), rowCount());
        applyWidths();
    }
    followDataset();
}

void DBGrid::applyWidths()
{
    const QFontMetrics fm = fontMetrics();
    const QFontMetrics hfm(horizontalHeader()->font());
    const int charWidth = fm.averageCharWidth();
    const auto& cols = m_model->cols();
    {
        // All widths at once, the grid laid out once: not column by column on a timer after
        // the first paint, which would paint the grid again.
        const QSignalBlocker quiet(horizontalHeader());
        for (int i = 0; i < int(cols.size()); ++i) {
            int px = cols[i].pixels;
            if (px < 0) {
                // As wide as the field's display width, and at least as wide as the title.
                px = std::max(cols[i].chars, 1) * charWidth + 4;
                px = std::max(px, hfm.horizontalAdvance(cols[i].title) + 8);
            }
            setColumnWidth(i, px);
        }
    }
    updateGeometries();
    viewport()->update();
}

void DBGrid::followDataset(bool mayRead)
{
    if (m_following)
        return;
    m_following = true;
    db::Dataset* ds = dataSet();
    const qint64 current = currentRowid();
    if (mayRead && current && ds->state() != db::DataSetState::Insert
        && (windowIndexOf(current) < 0
            || (ds->database() && ds->database()->generation() != m_windowGeneration))) {
        // Moved to a row not held (a locate, say), or rows changed since they were read.
        if (readAround())
            m_model->refreshRows(rowCount());
    }
    const int row = currentRow();
    if (row >= 0 && row < m_model->rows()) {
        const int col = std::max(currentIndex().column(), 0);
        const QModelIndex idx = m_model->index(row, std::min(col, std::max(m_model->columnCount() - 1, 0)));
        if (idx.isValid()) {
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(idx);
        }
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Laid out now rather than at the first paint, which would then paint the grid again.
    executeDelayedItemsLayout();
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || m_refreshing || !current.isValid())
        return;
    if (previous.isValid() && current.row() == previous.row())
        return;
    moveDatasetTo(current.row());
}

bool DBGrid::pending() const
{
    db::Dataset* ds = dataSet();
    return ds && ds->active() && ds->isEditing();
}

void DBGrid::moveDatasetTo(int row)
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active() || row == currentRow() || row < 0 || row >= int(m_window.size()))
        return;
    if (pending()) {
        // A record being inserted or edited keeps its row: the grid goes back to it.
        followDataset();
        return;
    }
    try {
        if (!ds->moveToRow(m_window[size_t(row)].rowid))
            reloadRows(); // the row is gone: show what there is now
    } catch (const std::exception& e) {
        widgets::showError(e);
    }
    // The dataset may have refused or gone elsewhere: show where it is.
    m_model->refreshRows(rowCount());
    followDataset();
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown) {
        int key = event->key();
        try {
            onKeyDown(key, event->modifiers());
        } catch (const db::AbortException&) {
            key = 0;
        }
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (onKeyPress) {
        const QChar typed = widgets::keyChar(event);
        const QChar key = widgets::runKeyPress(onKeyPress, event);
        if (!typed.isNull() && key.isNull()) {
            event->accept();
            return;
        }
    }
    if (pending() && movesRow(event)) {
        event->accept();
        return;
    }
    // Rows enough to move into; Ctrl+Home and Ctrl+End go to the dataset's first and last
    // records, wherever they are.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    db::Dataset* ds = dataSet();
    if (ctrl && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && ds && ds->active()) {
        try {
            event->key() == Qt::Key_Home ? ds->first() : ds->last();
        } catch (const std::exception& e) {
            widgets::showError(e);
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down: ensureRowsFor(1); break;
    case Qt::Key_Up: ensureRowsFor(-1); break;
    case Qt::Key_PageDown: ensureRowsFor(shownRows()); break;
    case Qt::Key_PageUp: ensureRowsFor(-shownRows()); break;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::movesRow(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

void DBGrid::keyboardSearch(const QString& search)
{
    // Typing jumps to a matching row, except from a pending record.
    if (!pending())
        QTableView::keyboardSearch(search);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    if (pending()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (pending()) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!pending())
        QTableView::mouseDoubleClickEvent(event);
    if (onDblClick) {
        try {
            onDblClick();
        } catch (const std::exception& e) {
            widgets::showError(e);
        }
    }
    emit dblClick();
}

void DBGrid::wheelEvent(QWheelEvent* event)
{
    // A wheel that would scroll past either end of the rows held reads more there first.
    const int delta = event->angleDelta().y();
    const int rows = std::max(1, std::abs(delta) * QApplication::wheelScrollLines() / 120);
    const int more = std::max({rows, shownRows(), kMinWindow});
    QScrollBar* bar = verticalScrollBar();
    if (delta < 0 && bar->value() + rows > bar->maximum() && !m_windowAtEnd)
        extendWindow(true, more);
    else if (delta > 0 && bar->value() - rows < bar->minimum() && !m_windowAtStart)
        extendWindow(false, more);
    QTableView::wheelEvent(event);
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Taller than the rows held: read more to fill it.
    const int missing = shownRows() - int(m_window.size());
    if (missing > 0 && !m_windowAtEnd)
        extendWindow(true, missing);
    const int stillMissing = shownRows() - int(m_window.size());
    if (stillMissing > 0 && !m_windowAtStart)
        extendWindow(false, stillMissing);
    // Laid out now rather than at the first paint, which would then paint the grid again.
    executeDelayedItemsLayout();
}

// ---- the window of rows ------------------------------------------------------------------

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

bool DBGrid::readWindow(int before, int after)
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return true;
    try {
        std::vector<db::Record> rows;
        bool atStart = true, atEnd = true;
        if (const db::Record* current = ds->currentRecord()) {
            const db::Record cur = *current;
            // The rows after first: right after a read of the dataset its read-ahead holds
            // them, and near either end the other side is asked for the rows that are missing,
            // from the current row, so that the dataset's batch serves them too.
            std::vector<db::Record> next = ds->rowsBeside(cur, true, after);
            atEnd = int(next.size()) < after;
            const int wantBefore = before + (atEnd ? after - int(next.size()) : 0);
            std::vector<db::Record> prior = ds->rowsBeside(cur, false, wantBefore);
            atStart = int(prior.size()) < wantBefore;
            if (atStart && !atEnd) {
                const int wantAfter = after + before - int(prior.size());
                next = ds->rowsBeside(cur, true, wantAfter);
                atEnd = int(next.size()) < wantAfter;
            }
            rows.reserve(prior.size() + 1 + next.size());
            for (auto it = prior.rbegin(); it != prior.rend(); ++it)
                rows.push_back(std::move(*it));
            rows.push_back(cur);
            for (auto& r : next)
                rows.push_back(std::move(r));
        }
        m_window = std::move(rows);
        m_windowAtStart = atStart;
        m_windowAtEnd = atEnd;
        m_windowGeneration = ds->database() ? ds->database()->generation() : 0;
        m_readFailed = false;
        return true;
    } catch (...) {
        // The rows shown stay as they were; the next refresh reads them again.
        reportReadError(std::current_exception());
        return false;
    }
}

bool DBGrid::readAround()
{
    db::Dataset* ds = dataSet();
    const int rows = std::max(shownRows(), kMinWindow);
    const qint64 current = currentRowid();
    int at = current ? windowIndexOf(current) : -1;
    if (at < 0 || at >= rows)
        at = (rows - 1) / 2;
    return readWindow(at, rows - 1 - at);
}

void DBGrid::reloadRows()
{
    if (readAround())
        m_model->refreshRows(rowCount());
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
            for (auto& r : rows)
                m_window.push_back(std::move(r));
            m_model->insertedRows(first, n);
        }
        // Too many rows held: let go of the first ones.
        const int extra = int(m_window.size()) - kMaxWindow;
        if (extra > 0) {
            const int value = bar->value();
            m_window.erase(m_window.begin(), m_window.begin() + extra);
            m_windowAtStart = false;
            m_model->removedRows(0, extra);
            bar->setValue(value - extra);
        }
    } else {
        m_windowAtStart = n < count;
        if (n > 0) {
            // The rows shown stay where they are on the screen.
            const int value = bar->value();
            std::vector<db::Record> joined;
            joined.reserve(size_t(n) + m_window.size());
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                joined.push_back(std::move(*it));
            for (auto& r : m_window)
                joined.push_back(std::move(r));
            m_window = std::move(joined);
            m_model->insertedRows(0, n);
            bar->setValue(value + n);
        }
        const int extra = int(m_window.size()) - kMaxWindow;
        if (extra > 0) {
            m_window.resize(size_t(kMaxWindow));
            m_windowAtEnd = false;
            m_model->removedRows(kMaxWindow, extra);
        }
    }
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

void DBGrid::scrollAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    const int to = bar->sliderPosition();
    const bool down = action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd
        || (action == QAbstractSlider::SliderMove && bar->isSliderDown() && to >= bar->maximum());
    const bool up = action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub
        || (action == QAbstractSlider::SliderMove && bar->isSliderDown() && to <= bar->minimum());
    if (down && to >= bar->maximum() && !m_windowAtEnd)
        extendWindow(true, std::max(shownRows(), kMinWindow));
    else if (up && to <= bar->minimum() && !m_windowAtStart)
        extendWindow(false, std::max(shownRows(), kMinWindow));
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
    bool read = false;
    try {
        read = readAround();
    } catch (...) {
    }
    m_quietRetry = false;
    database->setBusyTimeout(wait);
    if (!read) {
        m_readFailed = true;
        return;
    }
    m_retryTimer->stop();
    m_model->refreshRows(rowCount());
    followDataset();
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
