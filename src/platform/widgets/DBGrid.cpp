#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBGridModel.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace dbgridimpl;

namespace {

// The column header keeps its measured size until its titles, its sections, its font or its
// style change. Qt's own header measures every title again whenever the rows change around a
// relayout (a grid that goes from no rows to some, say), which costs more than reading them.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_hint = QSize(); });
    }

    void setModel(QAbstractItemModel* model) override
    {
        QHeaderView::setModel(model);
        m_hint = QSize();
        if (!model)
            return;
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_hint = QSize(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_hint = QSize(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { m_hint = QSize(); });
        connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { m_hint = QSize(); });
    }

    QSize sizeHint() const override
    {
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::LayoutDirectionChange:
            m_hint = QSize();
            break;
        default:
            break;
        }
        return QHeaderView::event(e);
    }

private:
    mutable QSize m_hint;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DBGridModel(this))
{
    setHorizontalHeader(new GridHeader(this));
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
    setUpListBar();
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
    // The rows read afresh (none when the read failed or the dataset is closed).
    std::optional<WindowRead> read;
    if (active)
        read = readAround(false);
    WindowRead rows = read ? std::move(*read) : WindowRead{};
    if (m_model->sameColumns(cols)) {
        // The dataset opened again with the same columns (a detail, say): the rows change,
        // the header and the widths stay.
        m_model->setFields(cols);
        showWindow(std::move(rows));
    } else {
        m_model->resetAll(std::move(cols), rowCountWith(rows), [&] { takeWindow(rows); });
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
        if (auto read = readAround())
            showWindow(std::move(*read));
    }
    // The rows' layout first, so that the view scrolls over the rows it now has.
    executeDelayedItemsLayout();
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
    updateListBar();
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

void DBGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    updateListBar();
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
