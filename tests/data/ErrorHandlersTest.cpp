// The shared database error handlers: every branch with its text, icon and answer, and the
// cases that other users cause, with a second copy of the program on the same file.

#include "data/ShopModule.h"
#include "support/Answering.h"
#include "support/PeerProcess.h"
#include "support/SmallDisk.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <csignal>
#include <functional>
#include <iostream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using shopmodule::ShopModuleTest;
using testsupport::Answering;
using testsupport::PeerProcess;

// Fixture for tests of the shared database error handlers. Each test starts with the module built
// by the base fixture and its customer cursor standing on ADAMS; several tests then start a second
// program on the same file to cause the errors.
class ErrorHandlersTest : public ShopModuleTest {
protected:
    // The base SetUp has to run first, because it creates the module that Table25 is read from.
    // The locate is asserted so that a test stops at once, rather than failing later for an
    // unclear reason, when ADAMS cannot be found.
    void SetUp() override
    {
        ShopModuleTest::SetUp();
        customers = module->Table25;
        ASSERT_TRUE(customers->locate("CUST_NAME", "ADAMS"));
    }
    // Returns the only dialog request that the scripted UI has recorded since its last clear. The
    // count is an EXPECT, so a wrong number is reported but the test goes on.
    const ui::Request& onlyRequest()
    {
        EXPECT_EQ(ui::script()->requests().size(), 1);
        return ui::script()->requests().constFirst();
    }
    // The module's customer dataset. It is borrowed from the module, and the fixture never deletes
    // it.
    db::Dataset* customers = nullptr;
};

// Calls each of the three handlers directly with a made-up DbError and a scripted button. It then
// checks the one dialog shown and the DataAction that the handler leaves behind.
TEST_F(ErrorHandlersTest, EveryBranchWithItsTextIconAndAnswer)
{
    using db::DataAction;
    // These values also appear in the failure label: Delete is 0, Post is 1 and Edit is 2.
    enum Handler { Delete, Post, Edit };
    struct Case {
        Handler handler;
        int code;
        int answer;             // the user's button
        ui::Icon icon;
        // A bitmask of ui button flags, compared whole against the request's buttons.
        int buttons;
        const char* text;
        DataAction action;
    };
    const int YesNo = ui::Yes | ui::No;
    // A code's message depends on the handler: -4 is a plain error for Delete but a warning that
    // retries for Edit. A code that no branch handles shows "Native error: <code>" followed by the
    // engine's text. The one exception here is Post -31, which shows only the engine's text.
    const Case cases[] = {
        {Delete, -13, ui::Yes, ui::Icon::Warning, YesNo, "The record is locked! Try delete this record again?", DataAction::Retry},
        {Delete, -12, ui::No, ui::Icon::Warning, YesNo, "The record is locked! Try delete this record again?", DataAction::Abort},
        {Delete, -7, ui::Ok, ui::Icon::Warning, ui::Ok,
         "The record you are trying to delete has been deleted by another user The table will now be refreshed", DataAction::Abort},
        {Delete, -5, ui::Ok, ui::Icon::Warning, ui::Ok,
         "The record you are trying to delete has been modified by another user. The table will now be refreshed. "
         "If you want to delete this record, try again later.", DataAction::Abort},
        {Delete, -4, ui::Ok, ui::Icon::Error, ui::Ok, "Native error: -4\nENGINE TEXT", DataAction::Abort},
        {Post, -8, ui::Ok, ui::Icon::Error, ui::Ok,
         "ENGINE TEXT. Please change the record to make the constraint satisfied and re-post the record.", DataAction::Abort},
        {Post, -13, ui::Yes, ui::Icon::Warning, YesNo, "The table is locked. Do you want to try to post this record again?",
         DataAction::Retry},
        {Post, -13, ui::No, ui::Icon::Warning, YesNo, "The table is locked. Do you want to try to post this record again?",
         DataAction::Abort},
        {Post, -12, ui::Ok, ui::Icon::Error, ui::Ok, "Native error: -12\nENGINE TEXT", DataAction::Abort},
        {Post, -31, ui::Ok, ui::Icon::Error, ui::Ok, "ENGINE TEXT", DataAction::Abort}, // not the engine's: its own text
        {Edit, -13, ui::Yes, ui::Icon::Warning, YesNo, "The table you are trying to edit is locked. Do you want to try again?",
         DataAction::Retry},
        {Edit, -12, ui::Yes, ui::Icon::Warning, YesNo, "The record you are trying to edit is locked. Do you want to try again?",
         DataAction::Retry},
        {Edit, -12, ui::No, ui::Icon::Warning, YesNo, "The record you are trying to edit is locked. Do you want to try again?",
         DataAction::Abort},
        {Edit, -6, ui::Ok, ui::Icon::Warning, ui::Ok,
         "The record you are trying to edit has been deleted by another user The table will now be refreshed", DataAction::Abort},
        {Edit, -4, ui::Ok, ui::Icon::Warning, ui::Ok,
         "The record you are trying to edit has been modified by another user. The table will now be refreshed", DataAction::Retry},
        {Edit, -1, ui::Ok, ui::Icon::Error, ui::Ok, "Native error: -1\nENGINE TEXT", DataAction::Abort},
    };
    for (const Case& c : cases) {
        // Clearing before each case means the one-request check sees only this case's dialog, and
        // no queued answer carries over.
        ui::script()->clear();
        // Queues the button that the next dialog returns.
        ui::script()->answer(c.answer);
        // Fail is not the expected action in any case. A handler that never assigns action is
        // therefore caught by the last check.
        DataAction action = DataAction::Fail;
        // The engine's text is the same in every case, so "ENGINE TEXT" in an expected message
        // shows exactly where a handler passes the engine's words through.
        const db::DbError error(c.code, "ENGINE TEXT");
        switch (c.handler) {
        case Delete: module->Table1DeleteError(*customers, error, action); break;
        case Post: module->Table1PostError(*customers, error, action); break;
        case Edit: module->Table1EditError(*customers, error, action); break;
        }
        // Builds a label such as "2 -12" (Edit, code -12), which is attached to each failure so
        // the failing row can be identified.
        const QString what = QString("%1 %2").arg(int(c.handler)).arg(c.code);
        // This is an ASSERT, so constFirst is never called on an empty list. The first case that
        // shows no dialog ends the whole loop.
        ASSERT_EQ(ui::script()->requests().size(), 1) << what.toStdString();
        const ui::Request& r = ui::script()->requests().constFirst();
        EXPECT_EQ(r.kind, ui::Kind::MessageDlg) << what.toStdString();
        EXPECT_EQ(r.icon, c.icon) << what.toStdString();
        EXPECT_EQ(r.buttons, c.buttons) << what.toStdString();
        EXPECT_EQ(r.text, c.text) << what.toStdString();
        // The actions are compared as ints so that a mismatch prints as numbers.
        EXPECT_EQ(int(action), int(c.action)) << what.toStdString();
    }
}

TEST_F(ErrorHandlersTest, EditOfARecordLockedElsewhere)
{
    // Two navigators are added to the customer window. They let the test see whether a failed edit
    // leaves the window browsing or switches it into editing.
    QWidget* cust = window("FormCust");
    auto* browse = add<DBNavigator>(cust, "DBNavigator1");
    auto* save = add<DBNavigator>(cust, "DBNavigator2");
    // The save navigator starts disabled, so that its being enabled at the end can only come from
    // the successful edit.
    save->setEnabled(false);

    // A second process opens the same database file. send returns its one-line reply.
    PeerProcess peer("kvpeer", file);
    // The other process edits ADAMS and keeps the record's lock.
    ASSERT_EQ(peer.send("edit Cust CUST_NAME ADAMS"), "ok");

    // No: the customer stays browsed, nothing more is said, the window browses too
    ui::script()->answer(ui::No);
    EXPECT_THROW(customers->edit(), db::AbortException);
    EXPECT_EQ(onlyRequest().text, "The record you are trying to edit is locked. Do you want to try again?");
    EXPECT_EQ(customers->state(), db::DataSetState::Browse);
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_FALSE(save->isEnabled());

    // Yes while the lock persists asks again; Yes after the other copy let go edits
    int asked = 0;
    // Answering replaces the scripted answers while it lives. The first Yes is given while the
    // lock is still held, so the retry fails and asks again. On the second question the other
    // process cancels first, so the retry after that Yes succeeds; asked therefore ends at 2.
    Answering answering([&](const ui::Request&) {
        if (++asked == 2)
            EXPECT_EQ(peer.send("cancel"), "ok");
        return int(ui::Yes);
    });
    customers->edit();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(customers->state(), db::DataSetState::Edit);
    EXPECT_EQ(customers->fieldByName("CUST_NAME")->asString(), "ADAMS");
    EXPECT_TRUE(save->isEnabled());
    // Cancelling here leaves no edit open when the test ends.
    customers->cancel();
}

TEST_F(ErrorHandlersTest, DeleteOfARowDeletedElsewhere)
{
    // The lowercase name matches the row exactly as stored; the expected order at 149 puts it
    // last.
    ASSERT_TRUE(customers->locate("CUST_NAME", "carter"));
    PeerProcess peer("kvpeer", file);
    // The other process deletes carter, so the local cursor still shows a row that no longer
    // exists.
    ASSERT_EQ(peer.send("delete Cust CUST_NAME carter"), "ok");
    ui::script()->answer(ui::Ok);
    EXPECT_THROW(customers->deleteRecord(), db::AbortException);
    EXPECT_EQ(onlyRequest().text,
              "The record you are trying to delete has been deleted by another user The table will now be refreshed");
    // After the Ok, the handler's refresh has re-read the table, so only the two remaining names
    // are left.
    EXPECT_EQ(column(customers, "CUST_NAME"), QStringList({"ADAMS", "BAKER"})) << "re-read: the row is gone";
}

TEST_F(ErrorHandlersTest, DeleteOfARowChangedElsewhere)
{
    PeerProcess peer("kvpeer", file);
    // The other process changes ADAMS's city, so the local copy is now out of date.
    ASSERT_EQ(peer.send("update Cust CUST_NAME ADAMS CUST_CITY ROME"), "ok");
    EXPECT_THROW(customers->deleteRecord(), db::AbortException);
    EXPECT_TRUE(onlyRequest().text.startsWith("The record you are trying to delete has been modified by another user."));
    EXPECT_EQ(customers->fieldByName("CUST_CITY")->asString(), "ROME") << "re-read";
    // The row is still in the file, so the modified-by-another-user branch aborted before any
    // delete.
    EXPECT_EQ(fileValue("SELECT count(*) FROM Cust WHERE CUST_NAME = 'ADAMS'"), "1") << "nothing deleted";
}

TEST_F(ErrorHandlersTest, EditOfARowChangedElsewhereStartsOnFreshData)
{
    PeerProcess peer("kvpeer", file);
    ASSERT_EQ(peer.send("update Cust CUST_NAME ADAMS CUST_CITY ROME"), "ok");
    // The handler answers Retry for this branch, so edit goes on after the message and does not
    // throw.
    customers->edit();
    EXPECT_EQ(onlyRequest().text,
              "The record you are trying to edit has been modified by another user. The table will now be refreshed");
    EXPECT_EQ(customers->state(), db::DataSetState::Edit);
    EXPECT_EQ(customers->fieldByName("CUST_NAME")->asString(), "ADAMS") << "the same row";
    EXPECT_EQ(customers->fieldByName("CUST_CITY")->asString(), "ROME") << "with fresh data";
    // The post succeeds and keeps both the other process's city and this zip code. The edit
    // therefore began on the re-read row, and no conflict remains.
    customers->fieldByName("CUST_ZIP_CODE")->setAsString("00100");
    customers->post();
    EXPECT_EQ(fileValue("SELECT CUST_CITY || ' ' || CUST_ZIP_CODE FROM Cust WHERE CUST_NAME = 'ADAMS'"), "ROME 00100");
}

TEST_F(ErrorHandlersTest, EditOfARowDeletedElsewhereEditsNoOtherRow)
{
    QWidget* cust = window("FormCust");
    auto* browse = add<DBNavigator>(cust, "DBNavigator1");
    auto* save = add<DBNavigator>(cust, "DBNavigator2");
    PeerProcess peer("kvpeer", file);
    ASSERT_EQ(peer.send("delete Cust CUST_NAME ADAMS"), "ok");
    // The row is gone, so the handler aborts with an Ok-only message and never tries to edit
    // another row.
    EXPECT_THROW(customers->edit(), db::AbortException);
    EXPECT_EQ(onlyRequest().text,
              "The record you are trying to edit has been deleted by another user The table will now be refreshed");
    EXPECT_EQ(customers->state(), db::DataSetState::Browse) << "no edit starts on the row now current";
    EXPECT_EQ(column(customers, "CUST_NAME"), QStringList({"BAKER", "carter"}));
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_FALSE(save->isEnabled());
}

// The save waits for the other copy's write (here 2 s for its turn and 2 s for the engine's
// lock) under the wait cursor, which is taken back before the question that follows, whatever
// the answer. Each wait is reported after a tenth of a second: the 2 s leave a busy machine
// room to report it before the wait is over.
TEST_F(ErrorHandlersTest, PostWhileAnotherCopyHoldsTheWriteLock)
{
    // True only while an override cursor is set and its shape is the wait cursor.
    const auto waitCursorShown = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    };
    module->ABSDatabase->setBusyTimeout(2000);
    QList<bool> cursorWhileWaiting;
    // Called while the post waits for the other process's lock. Each call records whether the wait
    // cursor was showing at that moment.
    module->ABSDatabase->onWaiting = [&](int) { cursorWhileWaiting << waitCursorShown(); };
    QList<const QCursor*> cursorAtQuestion;
    PeerProcess peer("kvpeer", file);
    customers->edit();
    customers->fieldByName("CUST_CITY")->setAsString("PARIS");
    // The other process opens a transaction and holds the write lock until it commits.
    ASSERT_EQ(peer.send("begin"), "ok");

    // No: the record stays in edit mode with what was typed
    {
        // This object lives only inside the block, so it is gone before the second Answering takes
        // over.
        Answering no([&](const ui::Request&) {
            cursorAtQuestion << QGuiApplication::overrideCursor();
            return int(ui::No);
        });
        EXPECT_THROW(customers->post(), db::AbortException);
        ASSERT_EQ(no.asked.size(), 1);
        EXPECT_EQ(no.asked[0].text, "The table is locked. Do you want to try to post this record again?");
    }
    // After No, the dataset stays in Edit with PARIS still typed.
    EXPECT_EQ(customers->state(), db::DataSetState::Edit);
    EXPECT_EQ(customers->fieldByName("CUST_CITY")->asString(), "PARIS");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Yes while the other copy still writes waits again; Yes after it has committed: posted
    Answering answering([&](const ui::Request&) {
        cursorAtQuestion << QGuiApplication::overrideCursor();
        if (answering.asked.size() == 2)
            EXPECT_EQ(peer.send("commit"), "ok");
        return int(ui::Yes);
    });
    customers->post();
    EXPECT_EQ(answering.asked.size(), 2);
    EXPECT_EQ(customers->state(), db::DataSetState::Browse);
    EXPECT_EQ(fileValue("SELECT CUST_CITY FROM Cust WHERE CUST_NAME = 'ADAMS'"), "PARIS");

    // Trace: the first post waits once and is answered No; the next post waits again and is
    // answered Yes; the retry waits a third time, and during the second question the other process
    // commits, so the last retry succeeds. That is three waits and three questions. The count
    // check uses GE because a single wait can be reported more than once.
    EXPECT_GE(cursorWhileWaiting.size(), 3) << "each of the three waits was reported";
    EXPECT_FALSE(cursorWhileWaiting.contains(false));
    // One null entry for each of the three questions: the wait cursor was removed before every
    // question.
    EXPECT_EQ(cursorAtQuestion, (QList<const QCursor*>{nullptr, nullptr, nullptr}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The callback captures locals of this test, so it is removed before they go out of scope.
    module->ABSDatabase->onWaiting = nullptr;
}

TEST_F(ErrorHandlersTest, DeleteOfAnOrderLockedElsewhereArchivesNothing)
{
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    PeerProcess peer("kvpeer", file);
    // The other process edits order 10, so deleting it meets the record's lock.
    ASSERT_EQ(peer.send("edit Services COD_SERVICE 10"), "ok");
    ui::script()->answer(ui::No);
    EXPECT_THROW(module->Table15->deleteRecord(), db::AbortException);
    EXPECT_EQ(onlyRequest().text, "The record is locked! Try delete this record again?");
    // After No, nothing of the delete remains: the register keeps POST, nothing is archived, and
    // no transaction is left open.
    EXPECT_EQ(fileValue("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = 10"), "POST");
    EXPECT_EQ(fileValue("SELECT count(*) FROM DeletedServices"), "0");
    EXPECT_FALSE(module->ABSDatabase->inTransaction());
    // no write lock was kept while the question waited: the other copy could post
    ASSERT_EQ(peer.send("set NOTES WAITED"), "ok");
    // The other process's post succeeds only because no lock was kept during the question.
    EXPECT_EQ(peer.send("post"), "ok");

    // Yes after the other copy let go: archived and deleted as one
    ASSERT_EQ(peer.send("edit Services COD_SERVICE 10"), "ok");
    // The refresh brings the WAITED note into the local row. That note appears in the archive row
    // at 270, which shows the archive is copied from the refreshed row.
    module->Table15->refresh();
    // Clearing drops the request from the first attempt.
    ui::script()->clear();
    Answering answering([&](const ui::Request&) {
        // The other process lets go on the first question, so the retry after Yes archives and
        // deletes.
        EXPECT_EQ(peer.send("cancel"), "ok");
        return int(ui::Yes);
    });
    module->Table15->deleteRecord();
    EXPECT_EQ(fileValue("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = 10"), "DELETED");
    EXPECT_EQ(fileValue("SELECT count(*) || ' ' || NOTES FROM DeletedServices"), "1 WAITED");
    EXPECT_EQ(fileValue("SELECT count(*) FROM Services WHERE COD_SERVICE = 10"), "0");
}

TEST_F(ErrorHandlersTest, DeleteOfAnOrderWhileAnotherCopyHoldsTheWriteLock)
{
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    PeerProcess peer("kvpeer", file);
    // The other process holds the whole file's write lock, not just one record's.
    ASSERT_EQ(peer.send("begin"), "ok");
    ui::script()->answer(ui::No);
    EXPECT_THROW(module->Table15->deleteRecord(), db::AbortException);
    EXPECT_EQ(onlyRequest().text, "The record is locked! Try delete this record again?");
    EXPECT_EQ(module->Table17->state(), db::DataSetState::Browse) << "the register row is let go";
    EXPECT_EQ(fileValue("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = 10"), "POST");

    Answering answering([&](const ui::Request&) {
        // The other process commits before Yes is returned, so one question is enough; asked is
        // checked to be 1.
        EXPECT_EQ(peer.send("commit"), "ok");
        return int(ui::Yes);
    });
    module->Table15->deleteRecord();
    EXPECT_EQ(answering.asked.size(), 1);
    EXPECT_EQ(fileValue("SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = 10"), "DELETED");
    EXPECT_EQ(fileValue("SELECT count(*) FROM DeletedServices"), "1");
    EXPECT_EQ(fileValue("SELECT count(*) FROM Services WHERE COD_SERVICE = 10"), "0");
}

} // namespace

using testsupport::SmallDisk;
using testsupport::fillDisk;

// Save when the disk refuses to grow the file: the message says that the disk holding the
// database is full and names the file (never the engine's words), and the row stays open with
// what was typed. The disk is a small full one, or, where none can be mounted, a file size
// limit of the process (which the disk meets the same way).
TEST_F(ErrorHandlersTest, SaveOnAFullDiskSaysSoAndKeepsTheRowOpen)
{
    // The same Save is run against two causes of a failed file write. Both must give the same
    // message and keep the row.
    enum class Cause { FullDisk, FileSizeLimit };
    for (Cause cause : {Cause::FullDisk, Cause::FileSizeLimit}) {
        SCOPED_TRACE(cause == Cause::FullDisk ? "full disk" : "file size limit");
        const QString folder = dir.file(cause == Cause::FullDisk ? "disk" : "limited");
        SmallDisk disk(folder);
        // Without a mountable small disk, the file size limit case that follows still covers the
        // message.
        if (cause == Cause::FullDisk && !disk.mounted()) {
            std::cout << "no small disk can be mounted here: the file size limit stands in\n";
            continue;
        }
        QDir().mkpath(folder);
        const QString shop = folder + "/Kestrovane43.abs";
        shopfile::makeSmallShop(shop);
        // A second data module is built on a small shop inside the folder. DataModule1 and the
        // program folder are pointed at it, and both are restored at the end of each loop pass.
        TDataModule1 other;
        DataModule1 = &other;
        // The short busy timeout keeps any lock wait in this second module brief.
        other.ABSDatabase->setBusyTimeout(200);
        os::setProgramFolder(folder);
        ASSERT_TRUE(other.DataModuleCreate());
        db::Dataset* cust = other.Table25;
        ASSERT_TRUE(cust->locate("CUST_NAME", "ADAMS"));
        cust->edit();
        cust->fieldByName("CUST_CITY")->setAsString("PARIS");

        // The current limit is saved so that it can be restored right after the post.
        struct rlimit saved = {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default, exceeding RLIMIT_FSIZE sends SIGXFSZ, which ends the process. With the
        // signal ignored, the write fails with an error and the handler gets to report it.
        auto savedSignal = ::signal(SIGXFSZ, SIG_IGN);
        if (cause == Cause::FullDisk) {
            fillDisk(folder);
        } else {
            struct rlimit one = saved;
            // With a soft limit of one byte, any write that takes the file past one byte fails.
            one.rlim_cur = 1;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &one), 0);
        }
        ui::script()->clear();
        // The limit and the signal are restored right after this call, so the checks below and the
        // next loop pass run without them.
        EXPECT_THROW(cust->post(), db::AbortException);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, savedSignal);

        ASSERT_EQ(ui::script()->requests().size(), 1);
        const ui::Request& said = ui::script()->requests().constFirst();
        // The path is shown with native separators, and the engine's own words are not part of the
        // text.
        EXPECT_EQ(said.text, QString("The disk that holds the database file %1 is full: nothing was saved. "
                                     "Make room on that disk, then save again.")
                                 .arg(QDir::toNativeSeparators(shop)));
        EXPECT_EQ(said.icon, ui::Icon::Error);
        EXPECT_EQ(cust->state(), db::DataSetState::Edit);
        EXPECT_EQ(cust->fieldByName("CUST_CITY")->asString(), "PARIS");

        // Room again: the same Save goes through.
        QFile::remove(folder + "/filler");
        ui::script()->clear();
        cust->post();
        EXPECT_EQ(cust->state(), db::DataSetState::Browse);
        EXPECT_TRUE(ui::script()->requests().isEmpty());
        // The module is closed, and the global module and program folder are reset, so the next
        // pass and later tests use the fixture's own module.
        other.ABSDatabase->close();
        DataModule1 = module.get();
        os::setProgramFolder(dir.path());
    }
}
