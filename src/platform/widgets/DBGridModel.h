#pragma once
// The grid's model, apart from the view in DBGrid.cpp; only the grid itself uses it.

#include "platform/widgets/DBGrid.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

#include <vector>

namespace dbgridimpl {
// The rows held at most; scrolling far in one direction lets go of rows at the other end.
constexpr int kMaxWindow = 512;
// Rows read at least around the current record, for grids not yet laid out.
constexpr int kMinWindow = 8;
// While the file cannot be read, how often a grid tries again (without waiting for it).
constexpr int kRetryMs = 1500;
// Lists of up to this many rows are counted (near the rows held, never further) and their
// scroll bar measures rows; longer ones are placed by estimate, on a scale of kPlaces steps.
constexpr int kCountedRows = 500;
constexpr int kPlaces = 10000;
} // namespace dbgridimpl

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
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell's text. A failure never leaves the model: the cell keeps the text it showed, or
    // shows nothing, the error is shown once after the paint, and the cells are read again
    // at the grid's next refresh, not at every paint.
    QString shownText(int row, int column) const;

    // A change of the rows runs the grid's own change (`change`, which puts the rows read in
    // place) between the model's announcement and its end, as the views expect.

    // Columns and rows read again from scratch.
    void resetAll(std::vector<Column> cols, int rows, const std::function<void()>& change = {});
    // The same columns with other fields (the dataset opened again).
    void setFields(const std::vector<Column>& cols);
    bool sameColumns(const std::vector<Column>& cols) const;

    // Rows read before the first row or after the last one, or let go of.
    void addRows(int first, int count, const std::function<void()>& change);
    void dropRows(int first, int count, const std::function<void()>& change);
    // Same columns, rows re-read: the row count follows and every cell is shown again. Rows
    // come and go at the end (announced while the rows kept still show what they showed),
    // then `change` puts the rows read in place and the cells are told they changed: no
    // reset, so the view keeps its header sections, its scroll position and its current cell.
    void refreshRows(int rows, const std::function<void()>& change = {});
    // The row count follows (a pending row shown or dropped); the cells already shown stay.
    void resizeRows(int rows);
    void refreshRow(int row);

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
