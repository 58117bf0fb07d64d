// The main window's top grid tells with its scroll bar where the user stands in the whole
// list, in the suppliers view and the customers view, on a screen of 800 x 600.

#include "shell/MainWindowFixture.h"

#include "platform/widgets/DBGrid.h"

#include <QScrollBar>

namespace {

// Runs the scroll cases on the shared main-window fixture, which builds a database file in its own
// folder and undoes the start-up's settings after the test.
class MainGridScroll : public shelltest::MainWindowFixture {};

TEST_F(MainGridScroll, TheTopGridsBarShowsWhereTheCurrentRowStands)
{
    struct Case {
        const char* view;
        void (TFormMain::*show)(QObject*);
        const char* table;
        const char* nameField;
        int rows;
        int emptyNames; // rows without a name besides, which come first
    };
    const Case cases[] = {
        {"suppliers", &TFormMain::SpeedButton5Click, "Suppliers", "SUPPLIER_NAME", 305, 0},
        {"customers", &TFormMain::SpeedButton2Click, "Cust", "CUST_NAME", 20, 0},
        {"customers", &TFormMain::SpeedButton2Click, "Cust", "CUST_NAME", 25000, 0},
        {"customers", &TFormMain::SpeedButton2Click, "Cust", "CUST_NAME", 25000, 300},
    };
    // Each case empties and refills its table and then starts the main window anew, so the grid
    // reads only that case's rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 rows, %3 without a name").arg(c.view).arg(c.rows).arg(c.emptyNames).toStdString());
        // Names spread over the alphabet, numbered in their order.
        sql(QStringLiteral("DELETE FROM %1").arg(c.table));
        // For 20 rows, i = 7 gives char(65 + 182 / 20 = 9) = 'J' and char(65 + (4732 / 20) % 26 =
        // 236 % 26 = 2) = 'C', so 'JC 00007'; the two letters together never fall as i grows, so
        // name order is number order and place() can read a row's position from its last five
        // characters.
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                           "INSERT INTO %2 (%3) SELECT char(65 + i * 26 / %1) || char(65 + (i * 676 / %1) % 26) "
                           "|| ' ' || printf('%05d', i) FROM n")
                .arg(c.rows)
                .arg(c.table, c.nameField));
        // Nameless rows are inserted after the numbered ones; the middle check counts them ahead
        // of every named row, so the grid is expected to sort them first.
        if (c.emptyNames > 0)
            sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                               "INSERT INTO %2 (%3) SELECT NULL FROM n")
                    .arg(c.emptyNames)
                    .arg(c.table, c.nameField));
        // Cleared before start() because create() asserts that no dialog was requested while the
        // data module was created.
        ui::script()->clear();
        start();
        FormMain->showNormal();
        FormMain->resize(800, 600);
        // The 800 x 600 size only takes effect once the window is exposed, and the scroll bar's
        // visibility checks depend on that layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
        (FormMain->*c.show)(nullptr);
        QApplication::processEvents();
        DBGrid* grid = FormMain->DBGrid1;
        QScrollBar* bar = grid->listScrollBar();
        db::Dataset* ds = grid->dataSet();
        ASSERT_TRUE(ds);
        // Reads the current row's number from the last five characters of its name: 'JC 00007'
        // gives 7; an empty text reads as 0.
        auto place = [&] { return ds->fieldByName(c.nameField)->asString().right(5).toInt(); };

        // With nameless rows present the first row has no number to read, so the opening row is
        // only checked in the cases without them.
        if (c.emptyNames == 0)
            EXPECT_EQ(place(), 0);
        EXPECT_TRUE(bar->isVisible()) << "more rows than fit";
        EXPECT_EQ(bar->value(), 0);

        grid->setFocus();
        // Ctrl+End goes to the last record, so place() must read rows - 1, e.g. 304 in the
        // suppliers case.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(place(), c.rows - 1);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->value(), bar->maximum());
        // A refresh re-reads the rows; the bar must stay visible and at its end instead of jumping
        // back to the top.
        ds->refresh();
        QApplication::processEvents();
        EXPECT_TRUE(bar->isVisible()) << "after a refresh";
        EXPECT_EQ(bar->value(), bar->maximum());

        // Dragged to the middle: near the middle row.
        ds->first();
        // Pressing, moving and releasing the slider imitates a drag of the thumb instead of
        // setting the value directly.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        bar->setSliderDown(false);
        QApplication::processEvents();
        const int all = c.rows + c.emptyNames;
        // For 25300 rows all - 1 is 25299 and the reached place plus 300 must lie within one row
        // of the middle; for 20 rows the 0.06 band over 19 admits rows 9 and 10 only.
        EXPECT_NEAR(double(c.emptyNames + place()) / (all - 1), 0.5, all > 500 ? 1.0 / (all - 1) : 0.06);
        // Beyond 500 rows the thumb must keep the dragged position exactly; with fewer rows its
        // value follows the reached row, so only closeness is asked.
        if (all > 500)
            EXPECT_EQ(bar->value(), bar->maximum() / 2) << "the thumb stays where it was let go";
        else
            EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.5, 0.06);
        // endRun deletes both objects; clearing the globals keeps TearDown's own deletes off freed
        // memory and lets the next case create them again.
        endRun();
        FormMain = nullptr;
        DataModule1 = nullptr;
    }
}

} // namespace
