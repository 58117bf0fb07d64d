// Two copies of the program on one file: the engine errors that the error handlers answer
// must really arise, with their native codes.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/TestTables.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace db;
using testsupport::PeerProcess;

namespace {

class MultiUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shared.db");
        testtables::makeFileFor(database, file);
        database.open();
        ds.setObjectName("people");
        ds.setDatabase(&database);
        ds.setTableDef(&testtables::person());
        ds.open();
        for (const char* n : {"ANN", "BOB"}) {
            ds.append();
            ds.fieldByName("NAME")->setAsString(n);
            ds.post();
        }
        ds.onEditError = [this](Dataset& d, const DbError& e, DataAction& a) { answer(d, e, a); };
        ds.onPostError = [this](Dataset& d, const DbError& e, DataAction& a) { answer(d, e, a); };
        ds.onDeleteError = [this](Dataset& d, const DbError& e, DataAction& a) { answer(d, e, a); };
        ASSERT_TRUE(ds.locate("NAME", "ANN"));
    }

    // Records each error; answers from the script (abort when it runs out).
    void answer(Dataset& d, const DbError& e, DataAction& a)
    {
        codes << e.nativeCode();
        if (script.isEmpty()) {
            a = DataAction::Abort;
            return;
        }
        auto step = script.takeFirst();
        step(d, a);
    }

    testsupport::TempDir dir;
    QString file;
    Database database;
    Dataset ds;
    QList<int> codes;
    QList<std::function<void(Dataset&, DataAction&)>> script;
};

TEST_F(MultiUserTest, RecordBeingEditedElsewhereIsLocked)
{
    PeerProcess peer("dbpeer", file);
    ASSERT_EQ(peer.send("edit Person NAME ANN"), "ok");
    EXPECT_THROW(ds.edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    // delete is refused the same way
    codes.clear();
    EXPECT_THROW(ds.deleteRecord(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});

    // the other row is free
    ASSERT_TRUE(ds.locate("NAME", "BOB"));
    ds.edit();
    ds.cancel();

    // a retry goes through once the other copy posts
    ASSERT_TRUE(ds.locate("NAME", "ANN"));
    codes.clear();
    script << [&](Dataset&, DataAction& a) {
        EXPECT_EQ(peer.send("cancel"), "ok");
        a = DataAction::Retry;
    };
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    ds.cancel();

    // and the other copy now meets our lock
    ds.edit();
    EXPECT_EQ(peer.send("edit Person NAME ANN"), "err -12");
    ds.cancel();
}

TEST_F(MultiUserTest, LockOfACopyThatDiesIsReleased)
{
    {
        PeerProcess peer("dbpeer", file);
        ASSERT_EQ(peer.send("edit Person NAME ANN"), "ok");
        EXPECT_THROW(ds.edit(), AbortException);
        peer.kill();
    }
    codes.clear();
    ds.edit();
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
}

TEST_F(MultiUserTest, WriteLockHeldElsewhereGivesTableLocked)
{
    PeerProcess peer("dbpeer", file);
    ASSERT_EQ(peer.send("begin"), "ok");
    ASSERT_NO_THROW(ds.edit());
    ds.fieldByName("CITY")->setAsString("ROME");
    EXPECT_THROW(ds.post(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::TableLocked});
    EXPECT_EQ(ds.state(), DataSetState::Edit) << "a post that failed stays in edit";
    ASSERT_EQ(peer.send("commit"), "ok");

    codes.clear();
    script << [&](Dataset&, DataAction& a) {
        EXPECT_EQ(peer.send("commit"), "ok");
        a = DataAction::Retry;
    };
    ASSERT_EQ(peer.send("begin"), "ok");
    ASSERT_NO_THROW(ds.post());
    EXPECT_EQ(codes, QList<int>{code::TableLocked});
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(database.connection().scalar("SELECT CITY FROM Person WHERE NAME='ANN'").toString(), "ROME");
}

// A wait for a lock that another copy holds is told once when it has lasted a moment and once
// when it is over, with the lock or without it, and before the error that may follow: a write's
// wait for its turn and for the engine's lock is one wait, and a read's wait ends as well.
TEST_F(MultiUserTest, AWaitForAnotherCopysLockIsToldAtItsStartAndAtItsEnd)
{
    // A wait is told after a tenth of a second; the lock freed midway comes from the other
    // copy's answer to the test. Three seconds leave a busy machine room for both before the
    // wait is over.
    database.setBusyTimeout(3000);
    QList<bool> told;
    database.onWaitingChanged = [&](bool waiting) { told << waiting; };
    PeerProcess peer("dbpeer", file);
    bool releaseWhenWaiting = false;
    database.onWaiting = [&](int) {
        if (releaseWhenWaiting) {
            releaseWhenWaiting = false;
            EXPECT_EQ(peer.send("commit"), "ok");
        }
    };
    const auto save = [&] {
        ASSERT_TRUE(ds.locate("NAME", "ANN"));
        ds.edit();
        ds.fieldByName("CITY")->setAsString(QString("CITY%1").arg(told.size()));
        ds.post();
    };
    struct Case {
        const char* what;
        const char* hold;     // the other copy's command, before
        const char* release;  // and after
        std::function<void()> act;
        bool refused;
        QList<bool> expected;
    };
    const Case cases[] = {
        {"a save while another copy writes", "begin", "commit", save, true, {true, false}},
        {"a read while another copy holds the file", "exclusive", "release",
         [&] { database.connection().scalar("SELECT count(*) FROM Person"); }, true, {true, false}},
        {"a save that gets the lock midway", "begin", nullptr,
         [&] {
             releaseWhenWaiting = true;
             save();
         },
         false, {true, false}},
        {"a save nobody holds up", nullptr, nullptr, save, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        codes.clear();
        if (c.hold)
            ASSERT_EQ(peer.send(c.hold), "ok");
        // The error handler hears of the refusal after the wait was told over.
        script << [&](Dataset&, DataAction& a) {
            EXPECT_EQ(told, (QList<bool>{true, false}));
            a = DataAction::Abort;
        };
        bool refused = false;
        try {
            c.act();
        } catch (const AbortException&) {
            refused = true;
        } catch (const DbError& e) {
            refused = true;
            EXPECT_EQ(e.nativeCode(), code::TableLocked);
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(told, c.expected);
        script.clear();
        if (ds.state() != DataSetState::Browse)
            ds.cancel();
        if (c.release)
            ASSERT_EQ(peer.send(c.release), "ok");
    }
    database.onWaitingChanged = nullptr;
    database.onWaiting = nullptr;
}

TEST_F(MultiUserTest, RowChangedOrDeletedElsewhere)
{
    PeerProcess peer("dbpeer", file);
    struct Case {
        const char* peerCommand;
        bool deleteHere;
        int expected;
    };
    const Case cases[] = {
        {"update Person NAME ANN CITY PARIS", false, code::UpdateModified},
        {"update Person NAME ANN CITY PARIS", true, code::DeleteModified},
        {"delete Person NAME ANN", false, code::UpdateDeleted},
        {"delete Person NAME ANN", true, code::DeleteDeleted},
    };
    for (const auto& c : cases) {
        database.connection().exec("DELETE FROM Person WHERE NAME = 'ANN'");
        database.connection().exec("INSERT INTO Person (NAME, CITY) VALUES ('ANN', 'ROME')");
        database.bumpGeneration();
        ds.refresh();
        ASSERT_TRUE(ds.locate("NAME", "ANN"));
        ASSERT_EQ(peer.send(c.peerCommand), "ok") << c.peerCommand;
        codes.clear();
        if (c.deleteHere)
            EXPECT_THROW(ds.deleteRecord(), AbortException);
        else
            EXPECT_THROW(ds.edit(), AbortException);
        EXPECT_EQ(codes, QList<int>{c.expected}) << c.peerCommand << " delete=" << c.deleteHere;
        EXPECT_EQ(ds.state(), DataSetState::Browse);
    }

    // changed elsewhere: refresh and retry edits the fresh row
    database.connection().exec("INSERT INTO Person (NAME, CITY) VALUES ('ANN', 'ROME')");
    database.bumpGeneration();
    ds.refresh();
    ASSERT_TRUE(ds.locate("NAME", "ANN"));
    ASSERT_EQ(peer.send("update Person NAME ANN CITY OSLO"), "ok");
    codes.clear();
    script << [](Dataset& d, DataAction& a) {
        d.refresh();
        a = DataAction::Retry;
    };
    ds.edit();
    EXPECT_EQ(codes, QList<int>{code::UpdateModified});
    EXPECT_EQ(ds.fieldByName("CITY")->asString(), "OSLO");
    ds.cancel();
}

TEST_F(MultiUserTest, ChangeBehindTheLockIsCaughtAtPost)
{
    ds.edit();
    ds.fieldByName("CITY")->setAsString("ROME");
    SqliteConnection other;
    other.open(file);
    other.exec("UPDATE Person SET AGE = 5 WHERE NAME = 'ANN'");
    EXPECT_THROW(ds.post(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::UpdateModified});
    ds.cancel();
}

} // namespace
