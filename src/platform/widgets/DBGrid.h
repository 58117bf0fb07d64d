#pragma once
// A grid bound to a data source: the records of the dataset around its current record, and
// that record as the grid's current row. Selecting a row moves the dataset; moving the
// dataset (by code or by another control) selects its row. The grid only shows: it never
// edits or deletes a record itself.
//
// The grid holds a window of rows, about as many as it shows, read by key before and after
// the current record: it never counts the whole list nor reads pages far into it, so a move
// costs the same in a table of any size. Scrolling past either end of the window (keys,
// wheel, scroll bar) reads more rows there.
//
// The vertical scroll bar tells where the rows shown stand in the dataset's whole list, and
// shows whenever the list holds more rows than fit. A list of up to kCountedRows rows is
// counted, from the rows held outwards and never further: its bar measures rows, exactly.
// A longer one is placed by the dataset's map of its ranks (Dataset::placeOf): the thumb is
// at the top on the first row and at the bottom on the last, and between them at the first
// row shown's rank. The bar's arrows and page clicks scroll through the whole list; dragging
// the thumb moves the current record to the row at the thumb's place (Dataset::moveToPlace,
// placeOf's inverse) and shows it as the first row, so that the thumb stays where it is let
// go. Nothing is thrown out of the grid's model: a failed read
// leaves the rows shown as they were, the error is shown once, and the rows are read again
// at the dataset's next refresh or move.
//
// Rows are read only when the dataset's rows changed, and then first from what the dataset
// has just read itself (its read-ahead around the current row). An insert begun or
// cancelled and an edit begun or cancelled read nothing: the pending row is one more row at
// the end, or the current row shown as typed. A post of the current row that leaves it at
// its place in the order puts the row as stored in its place, again without a read. The
// model is never reset for other rows, only for other columns: the view keeps its header
// sections (every row as high as the others), its scroll position and its current cell.
//
// Columns come from the grid's own column list when it has one (a field name, a title, a
// width and a visibility for each), else from the dataset's field declarations: every
// visible field in field order, titled with its display label and as wide as its display
// width in characters. The data source can be changed at run time; dataSource() returns
// the very object set, so windows compare it by identity:
//   if (FormMain->DBGrid1->dataSource() == DataModule1->CustByName) ...

#include "platform/widgets/DataLink.h"

#include "platform/db/Dataset.h"

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <exception>
#include <functional>
#include <optional>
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
    // The rows held: those read around the current record, and the record being inserted.
    int rowCount() const;
    // The scroll bar the user sees, over the whole list (the view's own bar, hidden, scrolls
    // the rows held).
    QScrollBar* listScrollBar() const { return m_listBar; }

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
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // While the dataset's record is being inserted or edited no click, key or typed search
    // moves to another row (the wheel only scrolls).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class DBGridModel;
    void rebuild();          // columns and rows read again
    // Selects the dataset's current record; with mayRead, reads the rows around it first when
    // it is not held or rows changed since they were read.
    void followDataset(bool mayRead = true);
    // The dataset's rows changed: read again, unless the change says no row did (an insert
    // begun, a pending row dropped) or only the current row did.
    void rowsChanged();
    // After a post of the current row: its new values in its place when nothing else was
    // written and its place in the order is the same; false when the rows must be read again.
    bool replaceCurrent();
    void moveDatasetTo(int row);
    void applyWidths();
    void connectDataSet();
    bool pending() const;
    static bool movesRow(const QKeyEvent* event);

    // ---- the window of rows ----
    int shownRows() const;   // rows that fit in the grid
    // The rowid of the dataset's current row; 0 when none or when it cannot be read.
    qint64 currentRowid() const;
    int windowIndexOf(qint64 rowid) const;
    struct WindowRead {
        std::vector<db::Record> rows;
        bool atStart = true, atEnd = true;
        quint64 generation = 0;
        int line = -1; // the line of the screen the current row keeps; -1: wherever it falls
    };
    // Reads the rows around the current record again: up to `before` rows before it and
    // `after` rows after it, more on one side when the other runs out. Empty when the read
    // failed (the rows held stay; the error is shown once).
    std::optional<WindowRead> readWindow(int before, int after);
    // The rows around the current record. With keepPlace, a current row held and shown keeps
    // its line on the screen, and the rows above it stay above it: the rows shown stay where
    // they stood. Otherwise the current row comes in the middle.
    std::optional<WindowRead> readAround(bool keepPlace = true);
    // Rows read become the rows held; showWindow also tells the model, around the change,
    // and scrolls the current row to the line the read kept for it.
    void takeWindow(WindowRead& read);
    int rowCountWith(const WindowRead& read) const;
    void showWindow(WindowRead read);
    // The rows around the current record read again and shown.
    void reloadRows();
    // More rows past the last (after) or before the first row held.
    void extendWindow(bool after, int count);
    // Before a move of `distance` rows from the current row (keys), rows enough to move into.
    void ensureRowsFor(int distance);
    // Rows changed by another dataset: read again once the event at hand is done.
    void readAgainSoon();
    // A read failed: the error is shown once, after the event at hand; the rows shown stay.
    void reportReadError(std::exception_ptr error);
    // While reads fail, the grid tries again now and then without waiting for the file (and
    // without a further message), so that its rows come back by themselves once it is free.
    void retryFailedRead();

    // ---- the scroll bar over the whole list ----
    void setUpListBar();
    // Counts the rows before and after the rows held, each up to what a counted list holds.
    void findPlace();
    // The bar's range, page and thumb from the rows held and the view's scrolling; shown
    // only when the list holds more rows than fit.
    void updateListBar();
    double placeOfRow(int row);
    void listBarAction(int action);
    void listBarDragged(int position);
    // Scrolls the rows shown by that many rows, reading more past either end of those held.
    void scrollHeld(int rows);

    QPointer<db::DataSource> m_source;
    QPointer<db::Dataset> m_dataset;
    std::vector<DBGridColumn> m_columns;
    DBGridModel* m_model;
    bool m_following = false;
    bool m_refreshing = false;  // the model's rows are being changed
    bool m_sourceEnabled = true;
    std::vector<db::Record> m_window;  // rows around the current record, in order
    bool m_windowAtStart = true;       // the first row held is the dataset's first
    bool m_windowAtEnd = true;         // the last row held is the dataset's last
    quint64 m_windowGeneration = 0;    // the database's generation when the rows were read
    QScrollBar* m_listBar = nullptr;
    qint64 m_windowRank = -1;          // rows of the list before the first row held; -1: not known
    qint64 m_listRows = -1;            // rows of the whole list; -1: more than are counted
    bool m_placeKnown = false;         // the two above were worked out for the rows held
    // A long list's thumb let go at a place: it stays there while the row dragged to is the
    // first row shown (a row's share of the bar may span several of the bar's steps).
    qint64 m_draggedRowid = 0;
    int m_draggedPosition = 0;
    quint64 m_draggedGeneration = 0;
    bool m_listBarBusy = false;
    bool m_rereadPending = false;
    bool m_readFailed = false;         // a read failed; no more until the next refresh
    bool m_quietRetry = false;         // a retry is reading: a failure is not shown again
    QTimer* m_retryTimer = nullptr;
    QMetaObject::Connection m_conns[9];
};
