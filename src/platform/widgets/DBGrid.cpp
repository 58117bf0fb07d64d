#include "platform/widgets/DBGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>

// The rows of the grid: the dataset's records by position, and while a record is being
// inserted one more row at the end that shows it.
class DBGridModel : public QAbstractTableModel {
public:
    struct Column {
        QString fieldName;
        QString title;
        int chars = -1;   // width in characters (from the field)
        int pixels = -1;  // width in pixels (from the grid's column list)
    };

    explicit DBGridModel(DBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cols.size()); }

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

    // A cell's text. A read that fails (another computer holds the file past the busy
    // time-out) never leaves the model: the cell keeps the text it showed, or shows nothing,
    // the error is shown once after the paint, and the cells are read again at the grid's
    // next refresh, not at every paint.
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
                QMetaObject::invokeMethod(
                    m_grid,
                    [error = std::current_exception()] {
                        try {
                            std::rethrow_exception(error);
                        } catch (const std::exception& e) {
                            widgets::showError(e);
                        } catch (...) {
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        return m_shown.value(key);
    }

    // Columns and rows read again from scratch.
    void resetAll(std::vector<Column> cols, int rows)
    {
        readAgain();
        beginResetModel();
        m_cols = std::move(cols);
        m_rows = rows;
        endResetModel();
    }

    // Same columns, rows re-read: the row count follows and every cell is shown again.
    void refreshRows(int rows)
    {
        readAgain();
        // Rows coming and going move the view's current row; that is no move of the user's.
        const bool was = m_grid->m_refreshing;
        m_grid->m_refreshing = true;
        struct Restore {
            bool& flag;
            bool was;
            ~Restore() { flag = was; }
        } restore{m_grid->m_refreshing, was};
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
        if (m_rows > 0 && !m_cols.empty())
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_cols.size()) - 1));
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
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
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
            m_model->refreshRows(rowCount());
            followDataset();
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
                if (on) {
                    m_model->refreshRows(rowCount());
                    followDataset();
                }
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
        if (m_source && m_source->enabled()) {
            m_model->refreshRows(rowCount());
            followDataset();
        }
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
    int n = ds->recordCount();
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
    if (!ds->hasCurrent())
        return -1;
    return ds->recNo();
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
    return ds->findField(cols[column].fieldName);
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
    const db::Record* rec = ds->rowAt(row);
    if (!rec)
        return QString();
    QString text;
    ds->withRecord(*rec, [&] { text = f->displayText(); });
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
            cols.push_back({c.fieldName, title, f ? f->displayWidth() : -1, c.width});
        }
    } else if (active) {
        for (const auto& f : ds->fields())
            if (f->visible())
                cols.push_back({f->fieldName(), f->displayLabel(), f->displayWidth(), -1});
    }
    m_model->resetAll(std::move(cols), rowCount());
    applyWidths();
    followDataset();
}

void DBGrid::applyWidths()
{
    const QFontMetrics fm = fontMetrics();
    const QFontMetrics hfm(horizontalHeader()->font());
    const int charWidth = fm.averageCharWidth();
    const auto& cols = m_model->cols();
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

void DBGrid::followDataset()
{
    if (m_following)
        return;
    m_following = true;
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
    if (!ds || !ds->active() || row == currentRow())
        return;
    if (pending()) {
        // A record being inserted or edited keeps its row: the grid goes back to it.
        followDataset();
        return;
    }
    try {
        ds->setRecNo(row);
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
