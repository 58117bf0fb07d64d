// A grid never moves a record that is being inserted or edited to another row.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/PeopleFixture.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {

class DBGridPendingTest : public peoplefixture::PeopleGridFixture {
protected:
    void SetUp() override
    {
        PeopleGridFixture::SetUp();
        // The window is made active and the grid given focus, so the key clicks below reach a grid
        // that takes keys as it would for a user.
        QApplication::setActiveWindow(&window);
        grid->setFocus();
    }
    // The centre of column 1 of that row, in viewport coordinates: the point that every mouse
    // action below aims at.
    QPoint cellCenter(int row) const { return grid->visualRect(grid->model()->index(row, 1)).center(); }

};

TEST_F(DBGridPendingTest, NoClickKeyOrWheelMovesAPendingRecord)
{
    // A named user input, played on the grid at a point; key actions ignore the point.
    struct Action {
        const char* name;
        std::function<void(DBGrid*, QPoint)> run;
    };
    const Action actions[] = {
        {"click", [](DBGrid* g, QPoint p) { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p); }},
        {"double click", [](DBGrid* g, QPoint p) { QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p); }},
        {"drag", [](DBGrid* g, QPoint p) {
             // The drag starts near the top edge of the viewport and is released over the target
             // row.
             QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(p.x(), 2));
             QTest::mouseMove(g->viewport(), p);
             QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
         }},
        {"up", [](DBGrid* g, QPoint) { QTest::keyClick(g, Qt::Key_Up); }},
        {"down", [](DBGrid* g, QPoint) { QTest::keyClick(g, Qt::Key_Down); }},
        {"page down", [](DBGrid* g, QPoint) { QTest::keyClick(g, Qt::Key_PageDown); }},
        {"home", [](DBGrid* g, QPoint) { QTest::keyClick(g, Qt::Key_Home); }},
        {"ctrl+end", [](DBGrid* g, QPoint) { QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier); }},
        {"tab", [](DBGrid* g, QPoint) { for (int i = 0; i < 12; ++i) QTest::keyClick(g, Qt::Key_Tab); }},
        {"typed search", [](DBGrid* g, QPoint) { QTest::keyClicks(g, "DORA"); }},
        {"wheel", [](DBGrid* g, QPoint p) {
             // A delta of -360 is three wheel notches of 120 downwards.
             QWheelEvent e(p, g->viewport()->mapToGlobal(p), {}, QPoint(0, -360), Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(g->viewport(), &e);
         }},
    };
    // Every action is tried twice, once with an insert pending and once with an edit pending.
    for (db::DataSetState state : {db::DataSetState::Insert, db::DataSetState::Edit}) {
        for (const Action& a : actions) {
            SCOPED_TRACE(testing::Message() << a.name << (state == db::DataSetState::Insert ? " inserting" : " editing"));
            // Each round starts on BOB, and the cancel at its end brings the cursor back there.
            ASSERT_TRUE(people.locate("NAME", "BOB"));
            if (state == db::DataSetState::Insert)
                people.append();
            else
                people.edit();
            people.fieldByName("NAME")->setAsString("TYPED");
            // Taken after the insert or edit begins, so for an insert this is the pending record's
            // own row.
            const int row = grid->currentRow();
            a.run(grid, cellCenter(3)); // DORA's row
            // Lets queued handling run, so that a row move made later would still be seen.
            QApplication::processEvents();
            EXPECT_EQ(people.state(), state);
            EXPECT_EQ(name(), "TYPED");
            // Both the grid's own current row and the view's current index have to stay put.
            EXPECT_EQ(grid->currentRow(), row);
            EXPECT_EQ(grid->currentIndex().row(), row);
            people.cancel();
            EXPECT_EQ(name(), "BOB");
        }
    }
    // Browsing, a click moves the dataset.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(3));
    EXPECT_EQ(name(), "DORA");
}

// An untouched new record dropped (as a new append does) leaves the cursor where it was,
// although the grid loses the new record's row.
TEST_F(DBGridPendingTest, DroppingTheNewRowLeavesTheCursor)
{
    ASSERT_TRUE(people.locate("NAME", "BOB"));
    people.insert();
    // The pending insert has its own row after the four stored people, at index 4.
    EXPECT_EQ(grid->currentIndex().row(), 4);
    people.append(); // drops the untouched insert and begins another
    people.cancel();
    EXPECT_EQ(name(), "BOB");
    // BOB's row is index 1, with ANN before it.
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

} // namespace
