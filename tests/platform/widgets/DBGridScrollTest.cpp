// A grid's scroll bar tells where the rows shown stand in the whole list, and moves through
// it; the grid's model keeps Qt's contract while rows come and go; and a refresh at the end
// of the list reaches the rows another copy added there.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/PeopleFixture.h"
#include "support/PeerProcess.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QLoggingCategory>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Warnings of Qt's model tester, counted while the grid works.
int g_modelWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;
void countModelWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
        ++g_modelWarnings;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The name of the person at that place in the list: four letters spread evenly over the
// alphabet, then the place itself, so that the order of the names is the order of i.
QString nameAt(int i, int count)
{
    qint64 v = qint64(i) * 26 * 26 * 26 * 26 / count;
    QString letters(4, 'A');
    for (int k = 3; k >= 0; --k) {
        letters[k] = QChar('A' + int(v % 26));
        v /= 26;
    }
    return letters + QStringLiteral("%1").arg(i, 5, 10, QChar('0'));
}

int placeOfName(const QString& name) { return name.right(5).toInt(); }

class DBGridScrollTest : public peoplefixture::PeopleFixture {
protected:
    void SetUp() override
    {
        PeopleFixture::SetUp();
        QLoggingCategory::setFilterRules(QStringLiteral("qt.modeltest.debug=false"));
        g_modelWarnings = 0;
        g_previousHandler = qInstallMessageHandler(countModelWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        PeopleFixture::TearDown();
    }

    // The people of the file become `count` people with evenly spread names.
    void fill(int count)
    {
        QStringList inserts;
        for (int i = 0; i < count; ++i)
            inserts << QStringLiteral("INSERT INTO Person (NAME, CITY) VALUES ('%1', 'ROME')").arg(nameAt(i, count));
        refill(inserts);
    }
    // The people of the file become those the statements make.
    void refill(const QStringList& statements)
    {
        database.connection().exec("DELETE FROM Person");
        database.connection().exec("BEGIN");
        for (const QString& sql : statements)
            database.connection().exec(sql);
        database.connection().exec("COMMIT");
        database.bumpGeneration();
        people.refreshToFirst();
    }

    // A grid over the people in a window of that size, shown, with the model tester on it.
    void showGrid(QSize size)
    {
        grid = new DBGrid(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        tester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        grid->setDataSource(&peopleSource);
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
        QApplication::processEvents();
    }

    QScrollBar* bar() const { return grid->listScrollBar(); }
    // Where the thumb stands, 0 at the top and 1 at the bottom.
    double thumb() const
    {
        return bar()->maximum() > 0 ? double(bar()->value()) / bar()->maximum() : 0.0;
    }
    // The middle of the thumb, and half its length, as parts of the bar's length.
    double thumbMiddle() const
    {
        const double length = bar()->maximum() + bar()->pageStep();
        return (bar()->value() + bar()->pageStep() / 2.0) / length;
    }
    double halfThumb() const { return bar()->pageStep() / 2.0 / (bar()->maximum() + bar()->pageStep()); }
    int currentPlace() const { return placeOfName(name()); }
    // The place of the first row shown whole (at the end of the list the row above it may
    // show in part).
    int firstShownPlace() const
    {
        const int row = grid->verticalScrollBar()->value();
        return row < 0 ? -1 : placeOfName(grid->cellText(row, nameColumn()));
    }
    int nameColumn() const
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) && grid->columnField(c)->fieldName() == "NAME")
                return c;
        return -1;
    }
    // The names the grid holds are a run of the list's names, in order, without a gap.
    void expectARunOfTheList() const
    {
        QStringList held;
        for (int r = 0; r < int(grid->model()->rowCount()); ++r)
            held << grid->cellText(r, nameColumn());
        ASSERT_FALSE(held.isEmpty());
        db::SqliteConnection check;
        check.open(file);
        const QString first = held.front();
        QStringList listed;
        db::Statement st(check, QStringLiteral("SELECT NAME FROM Person WHERE NAME >= '%1' "
                                               "ORDER BY NAME COLLATE NOCASE LIMIT %2")
                                    .arg(first)
                                    .arg(held.size()));
        while (st.step())
            listed << st.column(0).toString();
        EXPECT_EQ(held.join(' ').toStdString(), listed.join(' ').toStdString());
    }

    DBGrid* grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// 20, 305 and 25,000 people, at the sizes of the shop's two screens: the bar shows, its
// thumb is at the top on the first row and at the bottom on the last, in proportion between;
// dragging it to the middle lands near the middle row; its page clicks go on past the rows
// held; and the model's announcements keep Qt's contract throughout.
TEST_F(DBGridScrollTest, TheBarTellsWhereTheRowsShownStandInTheWholeList)
{
    struct Case {
        int people;
        QSize size;
        double tolerance; // of a place between the ends, as part of the list
    };
    const Case cases[] = {
        {20, QSize(800, 300), 0.10},
        {305, QSize(800, 600), 0.05},
        {25000, QSize(800, 600), 0.05},
        {25000, QSize(1280, 768), 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 people at %2 x %3").arg(c.people).arg(c.size.width()).arg(c.size.height()).toStdString());
        delete grid;
        tester.reset();
        delete window.layout();
        fill(c.people);
        showGrid(c.size);

        // On the first row.
        EXPECT_EQ(currentPlace(), 0);
        EXPECT_TRUE(bar()->isVisible()) << "more rows than fit";
        EXPECT_EQ(bar()->value(), 0);

        // Ctrl+End: on the last row, the thumb at the bottom; still shown after a refresh.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(currentPlace(), c.people - 1);
        EXPECT_EQ(bar()->value(), bar()->maximum());
        people.refresh();
        QApplication::processEvents();
        EXPECT_TRUE(bar()->isVisible());
        EXPECT_EQ(bar()->value(), bar()->maximum());

        // Ctrl+Home: at the top again.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(currentPlace(), 0);
        EXPECT_EQ(bar()->value(), 0);

        // Between the ends: in proportion (the thumb spans the rows shown, among them the
        // current one).
        for (double at : {0.25, 0.5, 0.75}) {
            const int place = int(at * (c.people - 1));
            ASSERT_TRUE(people.locate("NAME", nameAt(place, c.people)));
            QApplication::processEvents();
            EXPECT_NEAR(thumbMiddle(), at, c.tolerance + halfThumb()) << "row " << place;
        }

        // Dragging the thumb to the middle makes the middle row current and shows it.
        people.first();
        bar()->setSliderDown(true);
        bar()->setSliderPosition(bar()->maximum() / 2);
        bar()->setSliderDown(false);
        QApplication::processEvents();
        EXPECT_NEAR(double(currentPlace()) / (c.people - 1), 0.5, c.tolerance);
        EXPECT_GE(grid->currentRow(), grid->verticalScrollBar()->value());
        EXPECT_NEAR(thumbMiddle(), 0.5, c.tolerance + halfThumb());
        expectARunOfTheList();

        // Page clicks from the top scroll on past the rows held, through the list.
        people.first();
        QApplication::processEvents();
        const int page = grid->verticalScrollBar()->pageStep();
        const int clicks = std::min(c.people / std::max(page, 1) + 2, 40);
        int previous = firstShownPlace();
        for (int i = 0; i < clicks; ++i) {
            bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
            const int now = firstShownPlace();
            if (previous + page >= c.people - page) // near the end: the last page stops there
                EXPECT_GE(now, previous);
            else
                EXPECT_EQ(now, previous + page) << "click " << i;
            previous = now;
        }
        expectARunOfTheList();
        if (c.people <= 305) {
            EXPECT_EQ(bar()->value(), bar()->maximum()) << "paged to the end";
        } else {
            EXPECT_GT(bar()->value(), 0);
            EXPECT_LT(thumb(), 0.5);
        }
        // The arrow goes back one row.
        bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);

        EXPECT_EQ(firstShownPlace(), previous - 1);
        EXPECT_EQ(currentPlace(), 0) << "scrolling leaves the current row where it is";

        // From the end, page clicks upwards read the rows before those held.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        previous = firstShownPlace();
        for (int i = 0; i < std::min(3, c.people / std::max(page, 1) - 1); ++i) {
            bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            QApplication::processEvents();
            EXPECT_EQ(firstShownPlace(), previous - page) << "click up " << i;
            previous = firstShownPlace();
        }
        expectARunOfTheList();
        EXPECT_EQ(g_modelWarnings, 0);
    }
}

// A thumb let go at a place stays there, and the rows shown while it is held and after are
// the rows at that place of the list, with the current row first, whatever the spread of the
// names: empty ones first, most of them starting with one letter, or spread evenly.
TEST_F(DBGridScrollTest, AThumbLetGoStaysWhereItIsAndTheRowsShownAreTheRowsAtItsPlace)
{
    const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i + 1 < %1) INSERT INTO Person (NAME, CITY) SELECT %2, 'ROME' FROM n");
    const QString skewed = QStringLiteral("CASE WHEN i % 20 = 0 THEN char(65 + (i / 20) % 26) ELSE 'SMITH' END "
                                          "|| printf('%05d', (i * 7919) % 100000)");
    struct Case {
        const char* what;
        QStringList fill;
    };
    const Case cases[] = {
        {"25,000 names spread evenly", {rows.arg(25000).arg("'N' || printf('%05d', i)")}},
        {"one empty name and 8,000 names", {rows.arg(1).arg("NULL"), rows.arg(8000).arg("'N' || printf('%05d', i)")}},
        {"700 empty names and 8,000 names mostly starting with one letter",
         {rows.arg(700).arg("NULL"), rows.arg(8000).arg(skewed)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete grid;
        tester.reset();
        delete window.layout();
        refill(c.fill);
        QHash<qint64, qint64> rankOf;
        {
            db::SqliteConnection check;
            check.open(file);
            db::Statement st(check, QStringLiteral("SELECT rowid FROM Person ORDER BY NAME COLLATE NOCASE, rowid"));
            while (st.step())
                rankOf.insert(st.columnInt64(0), rankOf.size());
        }
        const double rowShare = 1.0 / double(rankOf.size() - 1);
        showGrid(QSize(800, 600));
        ASSERT_TRUE(bar()->isVisible());
        auto currentAt = [&] { return double(rankOf.value(people.currentRowId(), -1)) * rowShare; };

        for (double at : {0.1, 0.38, 0.43, 0.49, 0.5, 0.54, 0.9}) {
            SCOPED_TRACE(at);
            const int position = int(std::lround(at * bar()->maximum()));
            const double place = double(position) / bar()->maximum();
            bar()->setSliderDown(true);
            bar()->setSliderPosition(position);
            QApplication::processEvents();
            // Held: the row at the thumb's place is current and shown first.
            EXPECT_NEAR(currentAt(), place, rowShare);
            EXPECT_EQ(grid->currentRow(), grid->verticalScrollBar()->value()) << "the current row shown first";
            const qint64 held = people.currentRowId();
            bar()->setSliderDown(false);
            QApplication::processEvents();
            // Let go: the thumb stays, and so do the rows.
            EXPECT_EQ(bar()->value(), position);
            EXPECT_EQ(people.currentRowId(), held);
            EXPECT_EQ(grid->currentRow(), grid->verticalScrollBar()->value());
            expectARunOfTheList();
        }
        EXPECT_EQ(g_modelWarnings, 0);
    }
}

// In a list short enough to be counted the bar measures rows: a thumb let go at a row stays
// there, and that row is the first shown, wherever the rows held were.
TEST_F(DBGridScrollTest, AThumbLetGoInACountedListStaysAndItsRowIsShownFirst)
{
    for (int count : {50, 305}) {
        SCOPED_TRACE(count);
        delete grid;
        tester.reset();
        delete window.layout();
        fill(count);
        showGrid(QSize(800, 600));
        for (int position : {1, 3, 10, bar()->maximum() / 2, bar()->maximum() - 2, 2}) {
            SCOPED_TRACE(position);
            bar()->setSliderDown(true);
            bar()->setSliderPosition(position);
            QApplication::processEvents();
            EXPECT_EQ(firstShownPlace(), position) << "while held";
            bar()->setSliderDown(false);
            QApplication::processEvents();
            EXPECT_EQ(bar()->value(), position);
            EXPECT_EQ(firstShownPlace(), position);
            expectARunOfTheList();
        }
        EXPECT_EQ(g_modelWarnings, 0);
    }
}

// Scrolled into the list with the bar and a row chosen a few lines below the top, a refresh
// of the dataset (as a window closing refreshes the grid it was opened from) leaves the rows
// shown where they stood: the same first row, the current row at the same height, the
// thumb in its place. Near the start of the list, and as far as the rows held go.
TEST_F(DBGridScrollTest, ARefreshLeavesTheRowsShownWhereTheyStood)
{
    struct Case {
        int people;
        QSize size;
        int pageClicks;
        int lineBelowTop;
    };
    const Case cases[] = {
        {305, QSize(800, 600), 0, 4},   // the first rows, unscrolled
        {305, QSize(800, 600), 1, 0},   // the current row at the top
        {305, QSize(800, 600), 3, 5},
        {305, QSize(800, 180), 6, 2},   // a short grid, scrolled past the rows first read
        {25000, QSize(800, 600), 8, 7}, // a list too long to count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 people at %2 x %3, %4 pages, line %5")
                         .arg(c.people).arg(c.size.width()).arg(c.size.height()).arg(c.pageClicks).arg(c.lineBelowTop)
                         .toStdString());
        delete grid;
        tester.reset();
        delete window.layout();
        fill(c.people);
        showGrid(c.size);
        for (int i = 0; i < c.pageClicks; ++i) {
            bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
        }
        const int top = grid->verticalScrollBar()->value();
        const int line = std::min(c.lineBelowTop, grid->viewport()->height() / grid->rowHeight(top) - 1);
        const QPoint spot = grid->visualRect(grid->model()->index(top + line, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, spot);
        const int firstShown = firstShownPlace();
        const int current = currentPlace();
        ASSERT_EQ(placeOfName(grid->cellText(grid->rowAt(spot.y()), nameColumn())), current);
        const int thumbAt = bar()->value();

        people.refresh();
        QApplication::processEvents();
        EXPECT_EQ(firstShownPlace(), firstShown) << "the first row shown";
        EXPECT_EQ(currentPlace(), current);
        EXPECT_EQ(placeOfName(grid->cellText(grid->rowAt(spot.y()), nameColumn())), current) << "the row under the mouse";
        EXPECT_EQ(bar()->value(), thumbAt);
        expectARunOfTheList();
    }
    EXPECT_EQ(g_modelWarnings, 0);
}

// A list that fits shows no bar; one more row than fits shows it.
TEST_F(DBGridScrollTest, TheBarShowsOnlyWhenTheListHoldsMoreRowsThanFit)
{
    fill(3);
    showGrid(QSize(500, 400));
    EXPECT_FALSE(bar()->isVisible());
    fill(200);
    QApplication::processEvents();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(g_modelWarnings, 0);
}

// Another dataset writes while the grid's re-read is still queued; a scroll past the rows
// held before that re-read reads them all again rather than joining rows of two states.
TEST_F(DBGridScrollTest, AScrollBeforeTheQueuedRereadReadsTheRowsAgain)
{
    fill(305);
    showGrid(QSize(800, 600));
    db::Dataset other;
    other.setDatabase(&database);
    other.setTableDef(&testtables::person());
    other.open();
    // A name among the rows held, after the first.
    other.append();
    other.fieldByName("NAME")->setAsString(nameAt(2, 305) + "X");
    other.post();
    // The grid sees the change at its next paint and queues a re-read; before it runs, the
    // user pages down past the rows held.
    grid->cellText(0, nameColumn());
    for (int i = 0; i < 3; ++i)
        bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(grid->model()->rowCount(), 0);
    expectARunOfTheList();
    QApplication::processEvents();
    expectARunOfTheList();
    EXPECT_EQ(g_modelWarnings, 0);
}

// Another copy of the program adds people after the last one while this one stands on it,
// past the end: a refresh reaches them, with the navigator and with a walk to the end.
TEST_F(DBGridScrollTest, ARefreshAtTheEndReachesTheRowsAnotherCopyAdded)
{
    fill(30);
    showGrid(QSize(800, 600));
    DBNavigator nav(&window);
    nav.setDataSource(&peopleSource);
    people.last();
    people.next();
    ASSERT_TRUE(people.eof());
    EXPECT_FALSE(nav.isButtonEnabled(NavigateBtn::nbNext));
    EXPECT_FALSE(nav.isButtonEnabled(NavigateBtn::nbLast));

    testsupport::PeerProcess peer("dbpeer", file);
    for (const char* added : {"ZZZZ90000", "ZZZZ90001"}) {
        ASSERT_EQ(peer.send("append Person"), "ok");
        ASSERT_EQ(peer.send(QStringLiteral("set NAME %1").arg(added)), "ok");
        ASSERT_EQ(peer.send("post"), "ok");
    }

    people.refresh();
    QApplication::processEvents();
    EXPECT_FALSE(people.eof());
    EXPECT_FALSE(people.bof());
    EXPECT_TRUE(nav.isButtonEnabled(NavigateBtn::nbNext));
    EXPECT_TRUE(nav.isButtonEnabled(NavigateBtn::nbLast));
    EXPECT_LT(bar()->value(), bar()->maximum()) << "rows follow the current one";

    QStringList walked;
    while (!people.eof()) {
        walked << name();
        people.next();
    }
    EXPECT_EQ(walked, QStringList({nameAt(29, 30), "ZZZZ90000", "ZZZZ90001"}));
    EXPECT_EQ(bar()->value(), bar()->maximum());

    // On the last row, with nothing after it, a refresh leaves the end where it is.
    people.refresh();
    EXPECT_TRUE(people.eof());
    EXPECT_FALSE(nav.isButtonEnabled(NavigateBtn::nbNext));
    // On the first row, a refresh finds the row another copy put before it.
    people.first();
    ASSERT_EQ(peer.send("append Person"), "ok");
    ASSERT_EQ(peer.send("set NAME AAA"), "ok");
    ASSERT_EQ(peer.send("post"), "ok");
    people.refresh();
    EXPECT_FALSE(people.bof());
    EXPECT_TRUE(nav.isButtonEnabled(NavigateBtn::nbPrior));
    people.prior();
    EXPECT_EQ(name(), "AAA");
    EXPECT_EQ(g_modelWarnings, 0);
}

} // namespace
