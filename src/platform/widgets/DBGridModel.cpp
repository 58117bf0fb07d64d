/*
 * The grid's model answers the view from what the grid holds. Cell texts come from the grid's
 * cellText and are kept by cell, so a failed read leaves the last text shown. Each change of rows
 * runs inside a Changing guard: it announces the change, runs the grid's `change`, updates the
 * count and then ends it. Each change also calls readAgain, so cells are read afresh.
 */
#include "platform/widgets/DBGridModel.h"

#include "platform/db/Field.h"

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return shownText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // A column without a field (for instance, the dataset is closed) aligns left.
        db::Field* f = m_grid->columnField(index.column());
        if (f && f->isNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(m_cols.size()))
        return m_cols[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString DBGridModel::shownText(int row, int column) const
{
    // The row sits in the high 32 bits and the column in the low 32: row 2, column 3 gives
    // 0x200000003.
    const quint64 key = (quint64(quint32(row)) << 32) | quint32(column);
    // After one failure, no cell is read until the next readAgain; cached texts are served
    // instead.
    if (!m_readFailed) {
        try {
            QString text = m_grid->cellText(row, column);
            // At kShownTexts entries the whole cache is dropped rather than pruned.
            if (m_shown.size() >= kShownTexts)
                m_shown.clear();
            m_shown.insert(key, text);
            return text;
        } catch (...) {
            m_readFailed = true;
            m_grid->reportReadError(std::current_exception());
        }
    }
    // A cell never cached shows an empty string.
    return m_shown.value(key);
}

void DBGridModel::resetAll(std::vector<Column> cols, int rows, const std::function<void()>& change)
{
    Changing changing(m_grid);
    readAgain();
    beginResetModel();
    if (change)
        change();
    m_cols = std::move(cols);
    m_rows = rows;
    endResetModel();
}

void DBGridModel::setFields(const std::vector<Column>& cols)
{
    // Only field pointers change, up to the shorter list; titles and widths stay.
    for (size_t i = 0; i < cols.size() && i < m_cols.size(); ++i)
        m_cols[i].field = cols[i].field;
}

bool DBGridModel::sameColumns(const std::vector<Column>& cols) const
{
    if (cols.size() != m_cols.size())
        return false;
    // Fields are not compared, so a reopened dataset keeps the same columns.
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].fieldName != m_cols[i].fieldName || cols[i].title != m_cols[i].title
            || cols[i].chars != m_cols[i].chars || cols[i].pixels != m_cols[i].pixels)
            return false;
    return true;
}

void DBGridModel::addRows(int first, int count, const std::function<void()>& change)
{
    Changing changing(m_grid);
    readAgain();
    beginInsertRows({}, first, first + count - 1);
    if (change)
        change();
    m_rows += count;
    // Cleared again because the view may have read old rows' texts between the announcement and
    // `change`.
    readAgain();
    endInsertRows();
}

void DBGridModel::dropRows(int first, int count, const std::function<void()>& change)
{
    Changing changing(m_grid);
    readAgain();
    beginRemoveRows({}, first, first + count - 1);
    if (change)
        change();
    m_rows -= count;
    readAgain();
    endRemoveRows();
}

void DBGridModel::refreshRows(int rows, const std::function<void()>& change)
{
    // Rows that come or go do so at the end, announced with the rows kept as they were; then
    // the rows read take their places and every cell is told that it may show another row.
    resizeRows(rows);
    if (change)
        change();
    readAgain();
    if (m_rows > 0 && !m_cols.empty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_cols.size()) - 1));
}

void DBGridModel::resizeRows(int rows)
{
    // With 10 rows held, asking for 12 adds rows 10 and 11; asking for 7 drops rows 7 to 9.
    if (rows > m_rows)
        addRows(m_rows, rows - m_rows, {});
    else if (rows < m_rows)
        dropRows(rows, m_rows - rows, {});
    else
        readAgain();
}

void DBGridModel::refreshRow(int row)
{
    readAgain();
    if (row >= 0 && row < m_rows && !m_cols.empty())
        emit dataChanged(index(row, 0), index(row, int(m_cols.size()) - 1));
}
