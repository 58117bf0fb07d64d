// A grid reads rows only when the dataset's rows changed, and shows changes without a model
// reset: an insert begun or cancelled, an edit cancelled and a post of the current row read
// nothing more than the dataset itself does.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/PeopleFixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <functional>
#include <sqlite3.h>

namespace {

// Counts the statements the connection runs.
struct StatementCounter {
    explicit StatementCounter(db::Database& db) : handle(db.connection().handle())
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::traced, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int traced(unsigned, void* self, void*, void*)
    {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    sqlite3* handle;
    int count = 0;
};

class DBGridRowsTest : public peoplefixture::PeopleGridFixture {
protected:
    int nameColumn() const
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) && grid->columnField(c)->fieldName() == "NAME")
                return c;
        return -1;
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->cellText(r, nameColumn());
        return out;
    }
    void rename(const QString& from, const QString& to)
    {
        ASSERT_TRUE(people.locate("NAME", from));
        people.edit();
        people.fieldByName("NAME")->setAsString(to);
        people.post();
    }

};

// The statements of a step with the grid showing the dataset are those of the same step
// without it: the grid reads no row of its own.
TEST_F(DBGridRowsTest, StepsThatKeepTheRowsReadNothingMore)
{
    QString city; // a value the post writes, another each time
    struct Step {
        const char* name;
        std::function<void()> prepare, run;
    };
    const Step steps[] = {
        {"insert begun", [] {}, [this] { people.insert(); }},
        {"insert cancelled", [this] { people.insert(); people.fieldByName("NAME")->setAsString("NEW"); },
         [this] { people.cancel(); }},
        {"edit begun", [] {}, [this] { people.edit(); }},
        {"edit cancelled", [this] { people.edit(); people.fieldByName("CITY")->setAsString("X"); },
         [this] { people.cancel(); }},
        {"current row posted", [&] { people.edit(); people.fieldByName("CITY")->setAsString(city); },
         [this] { people.post(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        int counts[2] = {0, 0};
        for (bool shown : {true, false}) {
            city = shown ? "PISA" : "BARI";
            grid->setDataSource(shown ? &peopleSource : nullptr);
            ASSERT_TRUE(people.locate("NAME", "CARL"));
            ASSERT_TRUE(people.locate("NAME", "BOB")); // no read-ahead left around the row
            s.prepare();
            StatementCounter counter(database);
            s.run();
            QApplication::processEvents();
            counts[shown ? 0 : 1] = counter.count;
            if (people.isEditing())
                people.cancel();
        }
        EXPECT_EQ(counts[0], counts[1]);
    }
}

TEST_F(DBGridRowsTest, APostOfTheCurrentRowShowsItsCellsWithoutAReset)
{
    grid->setDataSource(&peopleSource);
    const int city = [&] {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) && grid->columnField(c)->fieldName() == "CITY")
                return c;
        return -1;
    }();
    ASSERT_GE(city, 0);
    ASSERT_TRUE(people.locate("NAME", "CARL"));
    const int row = grid->currentRow();
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    people.edit();
    people.fieldByName("CITY")->setAsString("PISA");
    EXPECT_EQ(grid->cellText(row, city), "PISA") << "the row shows what is typed";
    people.post();
    EXPECT_EQ(grid->cellText(row, city), "PISA");
    EXPECT_EQ(grid->currentRow(), row);
    EXPECT_EQ(grid->currentIndex().row(), row);
    EXPECT_EQ(names(), QStringList({"ANN", "BOB", "CARL", "DORA"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(changed.count(), 0);
    // A post that moves the row in the order shows it at its new place.
    rename("BOB", "ZED");
    EXPECT_EQ(names(), QStringList({"ANN", "CARL", "DORA", "ZED"}));
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // As does a refresh, a delete and an insert posted: rows change, the model is never reset.
    people.refresh();
    ASSERT_TRUE(people.locate("NAME", "CARL"));
    people.deleteRecord();
    EXPECT_EQ(names(), QStringList({"ANN", "DORA", "ZED"}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(DBGridRowsTest, APendingInsertHasItsOwnRowUntilPosted)
{
    ASSERT_TRUE(people.locate("NAME", "BOB"));
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelAboutToBeReset);
    people.insert();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    people.fieldByName("NAME")->setAsString("BEA");
    EXPECT_EQ(grid->cellText(4, nameColumn()), "BEA");
    EXPECT_EQ(names().mid(0, 4), QStringList({"ANN", "BOB", "CARL", "DORA"}));
    people.post();
    EXPECT_EQ(names(), QStringList({"ANN", "BEA", "BOB", "CARL", "DORA"}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// A grid on a dataset just opened shows the rows of the dataset's first read: nothing else.
TEST_F(DBGridRowsTest, ADatasetOpenedIsShownFromItsFirstRead)
{
    people.close();
    StatementCounter counter(database);
    people.open();
    EXPECT_EQ(names(), QStringList({"ANN", "BOB", "CARL", "DORA"}));
    EXPECT_EQ(counter.count, 1);
}

} // namespace
