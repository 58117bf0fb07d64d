#pragma once
// The painted baselines of the window benchmarks: rows read raw, as a hand-written program
// reads them, shown in plain Qt views standing in for a window's grids (same sizes, columns,
// fonts and row heights), in a plain window of the window's size; shown and painted as the
// window is (settle() runs the paints).

#include "BenchTiming.h"
#include "RawSqlite.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace bench {

// Runs what the step left to do (layouts, paints, deferred deletes) until nothing is left, so
// that no side's work is timed with the other's.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// A raw statement whose result columns are also found by name.
class RawQuery : public RawStatement {
public:
    using RawStatement::RawStatement;

    // The result column of that name; -1 when none.
    int column(const QString& name) const
    {
        for (int c = 0; c < sqlite3_column_count(st()); ++c)
            if (name.compare(QString::fromUtf8(sqlite3_column_name(st(), c)), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    QString textOf(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st(), col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(st(), col)) : QString();
    }
    double real(int col) const { return sqlite3_column_double(st(), col); }
    bool isNull(int col) const { return sqlite3_column_type(st(), col) == SQLITE_NULL; }
};

// A value of the row as a field of that type and display format shows it: dates in the short
// date format, amounts and numbers in their format, yes-no values by the field's two texts
// ("yes;no") when it has them.
inline QString shownText(const RawQuery& q, int col, db::FieldType type, const QString& format,
                         const QString& displayValues = {})
{
    if (q.isNull(col))
        return QString();
    switch (type) {
    case db::FieldType::Boolean: {
        const bool yes = q.integer(col) != 0;
        if (!displayValues.isEmpty())
            return displayValues.section(QLatin1Char(';'), yes ? 0 : 1, yes ? 0 : 1);
        return yes ? QStringLiteral("True") : QStringLiteral("False");
    }
    case db::FieldType::Date: {
        const QString text = q.textOf(col);
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? db::formatDate(d) : text;
    }
    case db::FieldType::Currency: return db::formatFloat(q.real(col), format);
    case db::FieldType::AutoInc:
    case db::FieldType::Integer:
        return format.isEmpty() ? QString::number(q.integer(col)) : db::formatFloat(double(q.integer(col)), format);
    default: return q.textOf(col);
    }
}

// Rows of texts.
class TextModel : public QAbstractTableModel {
public:
    explicit TextModel(QStringList titles, QObject* parent) : QAbstractTableModel(parent), m_titles(std::move(titles)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole && size_t(index.column()) < m_alignments.size())
            return m_alignments[size_t(index.column())];
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[size_t(index.row())][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles.size())
            return m_titles[section];
        return {};
    }
    void setRows(std::vector<QStringList> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<QStringList>& rows() const { return m_rows; }
    // Each column's text alignment (Qt::Alignment values); none: the view's own.
    void setAlignments(std::vector<int> alignments) { m_alignments = std::move(alignments); }

private:
    QStringList m_titles;
    std::vector<int> m_alignments;
    std::vector<QStringList> m_rows;
};

// A plain table view in the place of one of the window's grids: the same size, columns,
// column widths, font, palette and row height; it shows as many rows as fit in the grid.
// Without a parent and place it sits where the grid sits in its window, in window.
class PlainGrid {
public:
    PlainGrid(DBGrid* grid, QWidget* window) : PlainGrid(grid, window, QRect(grid->mapTo(grid->window(), QPoint(0, 0)), grid->size())) {}
    PlainGrid(DBGrid* grid, QWidget* parent, const QRect& place)
    {
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c) {
            titles << grid->columnTitle(c);
            db::Field* f = grid->columnField(c);
            m_fields << (f ? f->fieldName() : QString());
            m_kinds.push_back({f ? f->dataType() : db::FieldType::String, f ? f->displayFormat() : QString(),
                               f ? f->displayValues() : QString()});
            m_alignments.push_back(int((f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        m_headerFont = grid->horizontalHeader()->font();
        m_view = new QTableView(parent);
        m_model = new TextModel(titles, m_view);
        m_view->setModel(m_model);
        m_view->setFont(grid->font());
        m_view->setPalette(grid->palette());
        m_view->setShowGrid(grid->showGrid());
        m_view->setWordWrap(false);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->verticalHeader()->hide();
        m_view->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
        for (int c = 0; c < grid->columnCount(); ++c)
            m_view->setColumnWidth(c, grid->columnWidth(c));
        m_view->setGeometry(place);
        const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
        m_rows = std::max(1, (grid->viewport()->height() + rowHeight - 1) / rowHeight);
    }
    int rows() const { return m_rows; }

    // Shown as the grid shows its rows rather than as the file holds them: dates in the short
    // date format, amounts and numbers in their display format and to the right, the titles
    // in the grid's header font, the first row current.
    void showLikeGrid()
    {
        m_likeGrid = true;
        m_model->setAlignments(m_alignments);
        m_view->horizontalHeader()->setFont(m_headerFont);
    }
    // The text of a column made from the row by text, as a calculated field makes it.
    void setColumnText(int column, std::function<QString(const RawQuery&)> text)
    {
        m_texts.resize(std::max<size_t>(m_texts.size(), size_t(column) + 1));
        m_texts[size_t(column)] = std::move(text);
    }

    // Reads the rows of the query, as many as the grid shows (the query's last parameter is
    // its limit), into the view's texts; the first row's rowid (0 when none) and, through
    // onFirst, what the caller needs of it.
    long long fill(RawQuery& q, int limitParameter, const std::function<void()>& onFirst = {})
    {
        long long first = 0;
        std::vector<QStringList> rows = read(q, limitParameter, m_rows, onFirst, first);
        show(std::move(rows));
        return first;
    }
    // Reads the rows around a row as a grid holds them, the row at index at when there are
    // rows enough on both sides: from gives the row and those after it, before those before
    // it, nearest first (each query's last parameter is its limit); fewer rows on one side
    // leave room for more on the other. The row's rowid (0 when none) and, through onFirst,
    // what the caller needs of it.
    long long fillAround(RawQuery& from, int fromLimit, RawQuery& before, int beforeLimit, int at,
                         const std::function<void()>& onFirst = {})
    {
        long long first = 0;
        const int wantFrom = std::max(1, m_rows - at);
        std::vector<QStringList> after = read(from, fromLimit, wantFrom, onFirst, first);
        long long ignored = 0;
        const int wantBefore = m_rows - int(after.size());
        std::vector<QStringList> prior = read(before, beforeLimit, wantBefore, {}, ignored);
        if (int(prior.size()) < wantBefore && int(after.size()) == wantFrom)
            after = read(from, fromLimit, m_rows - int(prior.size()), {}, ignored);
        std::vector<QStringList> rows(prior.rbegin(), prior.rend());
        for (QStringList& r : after)
            rows.push_back(std::move(r));
        show(std::move(rows), int(prior.size()));
        return first;
    }

    // The texts shown, by row.
    const std::vector<QStringList>& shown() const { return m_model->rows(); }
    // The row made current, as the grid shows its current row.
    void setCurrent(int row) { m_view->selectRow(row); }
    QTableView* view() const { return m_view; }

private:
    // Up to limit rows of the query, as texts.
    std::vector<QStringList> read(RawQuery& q, int limitParameter, int limit, const std::function<void()>& onFirst,
                                  long long& first)
    {
        q.bind(limitParameter, (long long)limit);
        if (m_columns.empty())
            for (const QString& f : m_fields)
                m_columns.push_back(f.isEmpty() ? -1 : q.column(f));
        std::vector<QStringList> rows;
        while (q.step()) {
            QStringList texts;
            for (size_t c = 0; c < m_columns.size(); ++c)
                texts << cellText(q, c);
            rows.push_back(std::move(texts));
            if (!first) {
                first = q.integer(0);
                if (onFirst)
                    onFirst();
            }
        }
        q.reset();
        return rows;
    }
    // The rows shown, the row at current made current.
    void show(std::vector<QStringList> rows, int current = 0)
    {
        const bool any = int(rows.size()) > current;
        m_model->setRows(std::move(rows));
        if (m_likeGrid && any)
            m_view->selectRow(current);
    }

    QString cellText(const RawQuery& q, size_t c) const
    {
        if (c < m_texts.size() && m_texts[c])
            return m_texts[c](q);
        const int col = m_columns[c];
        if (col < 0)
            return QString();
        if (!m_likeGrid)
            return q.textOf(col);
        return shownText(q, col, m_kinds[c].type, m_kinds[c].format, m_kinds[c].displayValues);
    }

    QStringList m_fields;
    struct Kind {
        db::FieldType type;
        QString format, displayValues;
    };
    std::vector<Kind> m_kinds;
    std::vector<std::function<QString(const RawQuery&)>> m_texts;
    std::vector<int> m_alignments;
    QFont m_headerFont;
    bool m_likeGrid = false;
    std::vector<int> m_columns;
    QTableView* m_view;
    TextModel* m_model;
    int m_rows = 1;
};

// A plain window standing in for one of the program's windows.
//  - PlainWindow(window, grids): a window of the window's size and place holding plain grids
//    in the places of the grids given, nothing else;
//  - PlainWindow(grids, host): the same as a pane of host, which a view switch shows in place
//    of the others;
//  - PlainWindow(window, MirrorControls): every control the window shows, as a plain Qt one
//    in its place (labels with their texts, edits, buttons, check and radio boxes, lists, tab
//    pages with their titles), its grids as plain grids; the edits bound to a dataset can be
//    filled from a raw row (fillEdits);
//  - PlainWindow(controls, host, MirrorControls): the same for the controls given (those
//    shown, in their places in their window), as a pane of host: a view of a window whose
//    switch shows the view's pane in place of the others.
// All but the whole window mirrored are shown and painted when made.
class PlainWindow {
public:
    struct MirrorControls {};

    PlainWindow(QWidget* window, const std::vector<DBGrid*>& grids)
    {
        m_own = std::make_unique<QWidget>();
        m_window = m_own.get();
        m_window->setGeometry(window->geometry());
        addGrids(grids);
    }
    PlainWindow(const std::vector<DBGrid*>& grids, QWidget* host)
    {
        m_window = new QWidget(host);
        m_window->setGeometry(host->rect());
        addGrids(grids);
    }
    PlainWindow(QWidget* window, MirrorControls)
    {
        m_own = std::make_unique<QWidget>();
        m_window = m_own.get();
        m_window->resize(window->size());
        m_window->setFont(window->font());
        m_window->setPalette(window->palette());
        m_window->setWindowTitle(window->windowTitle());
        if (!window->styleSheet().isEmpty())
            m_window->setStyleSheet(window->styleSheet());
        mirrorChildren(window, m_window);
    }
    PlainWindow(const std::vector<QWidget*>& controls, QWidget* host, MirrorControls)
    {
        m_window = new QWidget(host);
        m_window->setGeometry(host->rect());
        if (!controls.empty()) {
            const QWidget* window = controls.front()->window();
            m_window->setFont(window->font());
            m_window->setPalette(window->palette());
            if (!window->styleSheet().isEmpty())
                m_window->setStyleSheet(window->styleSheet());
        }
        for (QWidget* w : controls)
            if (w->isVisibleTo(w->window()))
                mirrorInPlace(w, m_window, QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
        m_window->show();
        settle();
    }

    PlainGrid& operator[](size_t i) { return *m_grids[i]; }
    // The plain grid in the place of the window's grid.
    PlainGrid& grid(DBGrid* of)
    {
        const auto it = m_gridOf.find(of);
        if (it == m_gridOf.end())
            throw std::runtime_error("the plain window has no grid in the place of " + of->objectName().toStdString());
        return *it->second;
    }
    // The plain label in the place of the window's label.
    QLabel* label(QLabel* of)
    {
        const auto it = m_labelOf.find(of);
        if (it == m_labelOf.end())
            throw std::runtime_error("the plain window has no label in the place of " + of->objectName().toStdString());
        return it->second;
    }
    // The plain edits in the places of the window's edits bound to source take the row's
    // values of their fields, as the fields show them.
    void fillEdits(db::DataSource* source, const RawQuery& row)
    {
        for (BoundEdit& e : m_bound) {
            if (e.source != source)
                continue;
            if (e.column == kUnknown)
                e.column = row.column(e.field);
            if (e.column >= 0)
                e.setText(shownText(row, e.column, e.type, e.format, e.displayValues));
        }
    }
    void setVisible(bool on) { m_window->setVisible(on); }
    QWidget* widget() const { return m_window; }

private:
    static constexpr int kUnknown = -2;
    // An edit of the plain window in the place of a data-aware control.
    struct BoundEdit {
        db::DataSource* source = nullptr;
        QString field;
        std::function<void(const QString&)> setText;
        db::FieldType type = db::FieldType::String;
        QString format, displayValues;
        int column = kUnknown;
    };

    void addGrids(const std::vector<DBGrid*>& grids)
    {
        for (DBGrid* g : grids)
            m_grids.push_back(std::make_unique<PlainGrid>(g, m_window));
        m_window->show();
        settle();
    }

    template <typename Control>
    void bind(Control* control, const std::function<void(const QString&)>& setText)
    {
        if (!control || !control->dataSource() || control->dataField().isEmpty())
            return;
        BoundEdit e;
        e.source = control->dataSource();
        e.field = control->dataField();
        e.setText = setText;
        db::Dataset* ds = control->dataSource()->dataSet();
        if (db::Field* f = ds && ds->active() ? ds->findField(control->dataField()) : nullptr) {
            e.type = f->dataType();
            e.format = f->displayFormat();
            e.displayValues = f->displayValues();
        }
        // A check box takes the value itself, 0 or not.
        if constexpr (std::is_same_v<Control, DBCheckBox>) {
            e.type = db::FieldType::Integer;
            e.format.clear();
        }
        m_bound.push_back(std::move(e));
    }

    void mirrorChildren(QWidget* from, QWidget* to)
    {
        for (QObject* o : from->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            mirrorInPlace(w, to, w->geometry());
        }
    }

    // The plain control in the place of w, made in to at place.
    void mirrorInPlace(QWidget* w, QWidget* to, const QRect& place)
    {
        if (auto* g = qobject_cast<DBGrid*>(w)) {
            m_grids.push_back(std::make_unique<PlainGrid>(g, to, place));
            m_gridOf[g] = m_grids.back().get();
            return;
        }
        QWidget* copy = mirror(w, to);
        copy->setGeometry(place);
        copy->setFont(w->font());
        if (!w->styleSheet().isEmpty())
            copy->setStyleSheet(w->styleSheet());
        copy->setEnabled(w->isEnabled());
    }

    // The plain control in the place of w (not a grid), made in to.
    QWidget* mirror(QWidget* w, QWidget* to)
    {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            auto* t = new QTabWidget(to);
            for (int i = 0; i < tabs->count(); ++i) {
                auto* page = new QWidget;
                t->addTab(page, tabs->tabText(i));
                page->resize(tabs->widget(i)->size());
                mirrorChildren(tabs->widget(i), page);
            }
            t->setCurrentIndex(tabs->currentIndex());
            return t;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            auto* c = new QLabel(l->text(), to);
            c->setAlignment(l->alignment());
            c->setFrameStyle(l->frameStyle());
            c->setAutoFillBackground(l->autoFillBackground());
            c->setPalette(l->palette());
            m_labelOf[l] = c;
            return c;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            auto* c = new QLineEdit(e->text(), to);
            c->setAlignment(e->alignment());
            bind(qobject_cast<DBEdit*>(e), [c](const QString& t) { c->setText(t); });
            return c;
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            auto* c = new QPlainTextEdit(m->toPlainText(), to);
            bind(qobject_cast<DBMemo*>(m), [c](const QString& t) { c->setPlainText(t); });
            return c;
        }
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            auto* c = new QComboBox(to);
            c->addItem(box->currentText());
            bind(qobject_cast<DBComboBox*>(box), [c](const QString& t) { c->setItemText(0, t); });
            return c;
        }
        if (auto* r = qobject_cast<QRadioButton*>(w)) {
            auto* c = new QRadioButton(r->text(), to);
            c->setChecked(r->isChecked());
            return c;
        }
        if (auto* x = qobject_cast<QCheckBox*>(w)) {
            auto* c = new QCheckBox(x->text(), to);
            c->setChecked(x->isChecked());
            bind(qobject_cast<DBCheckBox*>(x), [c](const QString& t) { c->setChecked(t != QLatin1String("0") && !t.isEmpty()); });
            return c;
        }
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            auto* c = new QToolButton(to);
            c->setIcon(b->icon());
            c->setText(b->text());
            c->setIconSize(b->iconSize());
            c->setToolButtonStyle(b->toolButtonStyle());
            return c;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            auto* c = new QPushButton(b->icon(), b->text(), to);
            c->setIconSize(b->iconSize());
            return c;
        }
        // A container (a panel, a bevel, a navigator's bar): a plain widget holding its
        // controls, a plain frame of the same style for a frame.
        QWidget* c;
        if (auto* f = qobject_cast<QFrame*>(w); f && f->frameStyle() != QFrame::NoFrame) {
            auto* frame = new QFrame(to);
            frame->setFrameStyle(f->frameStyle());
            frame->setLineWidth(f->lineWidth());
            frame->setMidLineWidth(f->midLineWidth());
            c = frame;
        } else {
            c = new QWidget(to);
        }
        c->setAutoFillBackground(w->autoFillBackground());
        c->setPalette(w->palette());
        mirrorChildren(w, c);
        return c;
    }

    std::unique_ptr<QWidget> m_own;
    QWidget* m_window;
    std::vector<std::unique_ptr<PlainGrid>> m_grids;
    std::map<DBGrid*, PlainGrid*> m_gridOf;
    std::map<QLabel*, QLabel*> m_labelOf;
    std::vector<BoundEdit> m_bound;
};

// Seconds per opening of times openings: open() shows the window and fills it, then its
// paints run (settle); between openings close() hides it again, untimed.
inline double timedOpenings(int times, const std::function<void()>& open, const std::function<void()>& close)
{
    double seconds = 0;
    for (int i = 0; i < times; ++i) {
        settle();
        seconds += timed([&] {
            open();
            settle();
        });
        close();
        settle();
    }
    return seconds / std::max(1, times);
}

// The plain grid shows the grid's texts, row by row, as many rows as both show; false, with
// the first difference printed on stderr, when not.
inline bool sameTexts(const char* program, DBGrid* grid, const PlainGrid& plain)
{
    const auto& shown = plain.shown();
    const int rows = std::min(grid->rowCount(), plain.rows());
    if (int(shown.size()) != rows) {
        std::fprintf(stderr, "%s: %s shows %d rows, its plain grid %zu\n", program, qPrintable(grid->objectName()), rows,
                     shown.size());
        return false;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->cellText(r, c) != shown[size_t(r)].value(c)) {
                std::fprintf(stderr, "%s: %s shows \"%s\" in row %d, column %d; its plain grid \"%s\"\n", program,
                             qPrintable(grid->objectName()), qPrintable(grid->cellText(r, c)), r, c,
                             qPrintable(shown[size_t(r)].value(c)));
                return false;
            }
    return true;
}

// A window opened as the user opens it against its plain copy filled by `rawShown`: both shown
// once first and each grid compared with its plain grid (false, printed, on a difference), then
// `repeat` runs of `times` openings of each, hidden between openings; prints both as `what`.
inline bool comparePaintedOpenings(const char* program, const char* what, int repeat, int times, QWidget* window,
                                   PlainWindow& plain, const std::function<void()>& rawShown,
                                   const std::vector<std::pair<DBGrid*, const PlainGrid*>>& grids)
{
    const auto windowShown = [&] { window->show(); };
    windowShown();
    rawShown();
    settle();
    bool same = true;
    for (const auto& [grid, plainGrid] : grids)
        same = sameTexts(program, grid, *plainGrid) && same;
    std::vector<double> mine, base;
    for (int r = 0; r < repeat; ++r) {
        mine.push_back(timedOpenings(times, windowShown, [&] { window->hide(); }));
        base.push_back(timedOpenings(times, rawShown, [&] { plain.setVisible(false); }));
    }
    window->hide();
    plain.setVisible(false);
    settle();
    printRuns(what, "window", mine, "raw+paint", base);
    return same;
}

} // namespace bench
