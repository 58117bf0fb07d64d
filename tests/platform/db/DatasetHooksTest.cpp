// The hooks inside the write transaction of a post and of a delete.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/TestTables.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace db;

namespace {

// Gives each test a fresh file holding two people, ANN (ID 1, OSLO) and BOB (ID 2, ROME), one
// Database opened on it, and two open datasets on that Database: people ordered by BYNAME and cars
// in natural order. Because both datasets share the one Database, a car posted from inside a
// people hook is written in the people post's transaction.
class DatasetHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shop.db");
        testtables::makeFile(file);
        // The two rows go in through a separate connection before the Database is opened, so the
        // datasets see them when they first read.
        SqliteConnection c;
        c.open(file);
        c.exec("INSERT INTO Person (ID, NAME, CITY) VALUES (1, 'ANN', 'OSLO'), (2, 'BOB', 'ROME')");
        database.setFileName(file);
        database.setBusyTimeout(100);
        database.open();
        // Each dataset is built unopened, so its order can be set before open.
        people = make(testtables::person(), "people");
        people->setIndexName("BYNAME");
        people->open();
        cars = make(testtables::car(), "cars");
        cars->open();
    }

    // Builds a dataset on the fixture's database and the given table definition but leaves it
    // closed, so the caller can set an index or other options first. The dataset is given the
    // definition's address.
    std::unique_ptr<Dataset> make(const TableDef& def, const QString& name)
    {
        auto ds = std::make_unique<Dataset>();
        ds->setObjectName(name);
        ds->setDatabase(&database);
        ds->setTableDef(&def);
        return ds;
    }

    // Reads through a fresh connection of its own, so it sees only what has been committed to the
    // file and never the fixture's open transaction. A null comes back as the text "<null>" so it
    // can be compared with a string.
    QString value(const QString& sql) const
    {
        SqliteConnection c;
        c.open(file);
        const QVariant v = c.scalar(sql);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // Whether another copy could begin a write now (false while our write transaction runs).
    bool otherCopyCanWrite() const
    {
        // A busy timeout of 0 makes BEGIN IMMEDIATE fail at once rather than wait while the
        // fixture holds the write lock. The ROLLBACK releases the lock straight away, so the check
        // itself leaves nothing held.
        SqliteConnection c;
        c.open(file);
        c.setBusyTimeout(0);
        try {
            c.exec("BEGIN IMMEDIATE");
            c.exec("ROLLBACK");
            return true;
        } catch (const DbError&) {
            return false;
        }
    }

    // Members are destroyed in reverse order: the datasets go first, then the database, and the
    // temporary folder last, after everything that holds the file open.
    testsupport::TempDir dir;
    QString file;
    Database database;
    std::unique_ptr<Dataset> people, cars;
};

// The hooks run inside the transaction, in order; the before hook sees (and may set) the
// typed record, the after hook reads the stored row with its new key, and a row another
// dataset posts there is committed with it.
TEST_F(DatasetHooksTest, PostHooksRunInsideTheTransaction)
{
    // The whole log is compared at the end, so both the order of the hooks and what each one saw
    // are checked.
    QStringList seen;
    people->beforePostWrite = [&](Dataset& ds) {
        // On insert the before hook sees an empty ID, because the key is only given when the row
        // is written.
        seen << "before " + ds.fieldByName("NAME")->asString() + " id=" + ds.fieldByName("ID")->asString();
        EXPECT_TRUE(database.inTransaction());
        EXPECT_FALSE(otherCopyCanWrite());
        // The value set here is the one that gets stored; it is checked in the file after the
        // post.
        ds.fieldByName("CITY")->setValue("SET");
    };
    people->afterPostWrite = [&](Dataset& ds) {
        const QString id = ds.fieldByName("ID")->asString();
        seen << "after " + ds.fieldByName("NAME")->asString() + " id=" + id + " city=" + ds.fieldByName("CITY")->asString();
        EXPECT_FALSE(otherCopyCanWrite());
        // The car goes through the same Database, so it joins the person's transaction. Its OWNER
        // is the key the new person just got: 3, the next after the two fixture rows.
        cars->append();
        cars->fieldByName("OWNER")->setValue(id.toInt());
        cars->fieldByName("VIN")->setValue("MIRROR");
        cars->post();
    };
    people->append();
    people->fieldByName("NAME")->setValue("CID");
    people->post();
    // After the after hook there is no open transaction and the write lock is free again, so the
    // car and the person were committed together.
    EXPECT_EQ(seen, QStringList({"before CID id=", "after CID id=3 city=SET"}));
    EXPECT_EQ(value("SELECT CITY FROM Person WHERE ID = 3"), "SET");
    EXPECT_EQ(value("SELECT OWNER FROM Car WHERE VIN = 'MIRROR'"), "3");
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(otherCopyCanWrite());
    EXPECT_EQ(people->fieldByName("NAME")->asString(), "CID"); // on the posted row
}

// A hook that throws rolls everything back, its own writes included; the dataset keeps the
// record being inserted or edited with what was typed, and a later post works.
TEST_F(DatasetHooksTest, AThrowingPostHookRollsBackAndKeepsTheRecord)
{
    // Every combination runs: 2 states × 2 hooks × 3 kinds of throw gives 12 rounds. Each round
    // starts from the file exactly as the round before left it.
    enum class Hook { Before, After };
    enum class Thrown { Abort, EngineError, Other };
    int postErrors = 0;
    // Only engine errors (DbError) reach this handler. Setting Abort turns them into
    // AbortException, and the counter proves that aborts and foreign exceptions never reach it.
    people->onPostError = [&](Dataset&, const DbError&, DataAction& action) {
        ++postErrors;
        action = DataAction::Abort;
    };
    for (DataSetState state : {DataSetState::Insert, DataSetState::Edit}) {
        for (Hook hook : {Hook::Before, Hook::After}) {
            for (Thrown thrown : {Thrown::Abort, Thrown::EngineError, Thrown::Other}) {
                SCOPED_TRACE(testing::Message() << "state " << int(state) << " hook " << int(hook) << " thrown " << int(thrown));
                // While armed, the hook writes and then throws. Once disarmed, the same hook
                // returns at once, so the retry of the same record goes through.
                bool armed = true;
                Dataset::Event fail = [&](Dataset&) {
                    if (!armed)
                        return;
                    // A car written before throwing proves that the rollback also takes back the
                    // hook's own writes: the Car count must stay 0.
                    cars->append();
                    cars->fieldByName("VIN")->setValue("LOST");
                    cars->post();
                    // An abort and an engine error both leave post as AbortException, the engine
                    // error only after onPostError has switched it to Abort. The foreign exception
                    // passes through unchanged.
                    switch (thrown) {
                    case Thrown::Abort: db::abort();
                    case Thrown::EngineError: throw DbError(code::Constraint, "refused");
                    case Thrown::Other: throw std::runtime_error("broken");
                    }
                };
                // Only one hook fails in each round. The other is set to an empty Event so that a
                // hook from the previous round does not linger.
                people->beforePostWrite = hook == Hook::Before ? fail : Dataset::Event{};
                people->afterPostWrite = hook == Hook::After ? fail : Dataset::Event{};
                // Each round starts on ANN, so an Edit works on row 1, whose stored values are
                // then checked to be unchanged.
                ASSERT_TRUE(people->locate("NAME", "ANN"));
                // The count is read from the file before the post so it can be compared after the
                // rollback.
                const QString count = value("SELECT count(*) FROM Person");
                if (state == DataSetState::Insert)
                    people->append();
                else
                    people->edit();
                people->fieldByName("NAME")->setValue("TYPED");
                people->fieldByName("CITY")->setValue("PARIS");
                const int errorsBefore = postErrors;
                switch (thrown) {
                case Thrown::Abort:
                case Thrown::EngineError: EXPECT_THROW(people->post(), AbortException); break;
                case Thrown::Other: EXPECT_THROW(people->post(), std::runtime_error); break;
                }
                EXPECT_EQ(postErrors - errorsBefore, thrown == Thrown::EngineError ? 1 : 0);
                EXPECT_FALSE(database.inTransaction());
                EXPECT_EQ(value("SELECT count(*) FROM Person"), count);
                EXPECT_EQ(value("SELECT NAME || CITY FROM Person WHERE ID = 1"), "ANNOSLO");
                EXPECT_EQ(value("SELECT count(*) FROM Car"), "0");
                // The dataset keeps its state, the typed values and its modified flag, so nothing
                // the user typed is lost.
                EXPECT_EQ(people->state(), state);
                EXPECT_EQ(people->fieldByName("NAME")->asString(), "TYPED");
                EXPECT_EQ(people->fieldByName("CITY")->asString(), "PARIS");
                EXPECT_TRUE(people->modified());

                // Nothing is left over: the same record posts once the hook lets it.
                armed = false;
                // ANN and OSLO are put back so that an edit leaves row 1 as it was. On insert this
                // posts a second ANN, which is deleted below.
                people->fieldByName("NAME")->setValue("ANN");
                people->fieldByName("CITY")->setValue("OSLO");
                people->post();
                EXPECT_EQ(people->state(), DataSetState::Browse);
                if (state == DataSetState::Insert) {
                    // An insert adds exactly one person. Deleting that posted row (the current
                    // one) brings the count back, so the next round starts again from the same two
                    // people.
                    EXPECT_EQ(value("SELECT count(*) FROM Person"), QString::number(count.toInt() + 1));
                    people->deleteRecord();
                }
                // The disarmed hook returns before writing a car, so the retry adds none.
                EXPECT_EQ(value("SELECT count(*) FROM Car"), "0");
            }
        }
    }
}

// The delete hook runs after the lock and the check, inside the transaction; when it
// throws, the row stays, the dataset stays on it and the record lock is released.
TEST_F(DatasetHooksTest, DeleteHook)
{
    // A second Database on the same file lets the test try the record lock from outside.
    Database other;
    other.setFileName(file);
    other.open();
    QString seen;
    bool refuse = true;
    // The hook records the name, checks that the row lock and the write lock are both held, and
    // writes a car through the database's own connection. That car is rolled back or committed
    // together with the delete.
    people->beforeDeleteWrite = [&](Dataset& ds) {
        seen = ds.fieldByName("NAME")->asString();
        EXPECT_FALSE(otherCopyCanWrite());
        EXPECT_FALSE(other.lockRecord("Person", ds.currentRowId())); // the lock is held
        database.connection().exec("INSERT INTO Car (VIN) VALUES ('GONE')");
        if (refuse)
            throw std::runtime_error("still referenced");
    };
    ASSERT_TRUE(people->locate("NAME", "BOB"));
    // A foreign exception from the hook leaves deleteRecord unchanged.
    EXPECT_THROW(people->deleteRecord(), std::runtime_error);
    EXPECT_EQ(seen, "BOB");
    EXPECT_EQ(value("SELECT count(*) FROM Person WHERE NAME = 'BOB'"), "1");
    EXPECT_EQ(value("SELECT count(*) FROM Car"), "0");
    EXPECT_EQ(people->fieldByName("NAME")->asString(), "BOB");
    EXPECT_EQ(people->state(), DataSetState::Browse);
    EXPECT_FALSE(database.inTransaction());
    // Once the refused delete is over, the other copy can take the lock. It releases it at once,
    // so the second delete can lock the row again.
    ASSERT_TRUE(other.lockRecord("Person", people->currentRowId())); // released
    other.unlockRecord("Person", people->currentRowId());

    // The same hook runs again, car insert included, and this time the car is committed with the
    // delete.
    refuse = false;
    people->deleteRecord();
    EXPECT_EQ(value("SELECT count(*) FROM Person WHERE NAME = 'BOB'"), "0");
    EXPECT_EQ(value("SELECT VIN FROM Car"), "GONE");
}

} // namespace
