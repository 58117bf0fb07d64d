#pragma once
// A grid bound to a data source: one row per record of the dataset, read by position, and
// the dataset's current record as the grid's current row. Selecting a row moves the dataset;
// moving the dataset (by code or by another control) selects its row. The grid only shows:
// it never edits or deletes a record itself.
//
// Columns come from the grid's own column list when it has one (a field name, a title, a
// width and a visibility for each), else from the dataset's field declarations: every
// visible field in field order, titled with its display label and as wide as its display
// width in characters. The data source can be changed at run time; dataSource() returns
// the very object set, so windows compare it by identity:
//   if (FormMain->DBGrid1->dataSource() == DataModule1->CustByName) ...

#include "platform/widgets/DataLink.h"

#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>
#include <vector>


class DBGridModel;

// One column of a grid's own column list.
struct DBGridColumn {
    QString fieldName;
    QString title;        // empty: the field's display label
    int width = -1;       // pixels; -1: from the field's display width in characters
    bool visible = true;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::Dataset* dataSet() const;

    // The grid's own column list; an empty list shows the dataset's visible fields.
    void setColumns(const std::vector<DBGridColumn>& columns);
    const std::vector<DBGridColumn>& columns() const { return m_columns; }
    void clearColumns() { setColumns({}); }

    // The columns shown now, left to right, and the field of each (nullptr when the
    // dataset lacks it or is closed).
    int columnCount() const;
    QString columnTitle(int column) const;
    db::Field* columnField(int column) const;
    // The text a cell shows.
    QString cellText(int row, int column) const;
    // The grid row that shows the dataset's current record; -1 when none.
    int currentRow() const;
    int rowCount() const;

    // Handlers in the style of the windows' event handlers. A key-down handler may set the
    // key to 0 to swallow it (a silent abort swallows it too); it sees every key before the
    // grid. A double click is reported wherever it lands in the grid.
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyDown;
    KeyPressEvent onKeyPress;
    std::function<void()> onDblClick;

signals:
    void dblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // While the dataset's record is being inserted or edited no click, key or typed search
    // moves to another row (the wheel only scrolls).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    friend class DBGridModel;
    void rebuild();          // columns and rows read again
    void followDataset();    // select the dataset's current record
    void moveDatasetTo(int row);
    void applyWidths();
    void connectDataSet();
    bool pending() const;
    static bool movesRow(const QKeyEvent* event);

    QPointer<db::DataSource> m_source;
    QPointer<db::Dataset> m_dataset;
    std::vector<DBGridColumn> m_columns;
    DBGridModel* m_model;
    bool m_following = false;
    bool m_refreshing = false;  // the model's rows are being changed
    bool m_sourceEnabled = true;
    QMetaObject::Connection m_conns[9];
};
