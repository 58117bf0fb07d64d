// The database file and its record lock file: a lock file that cannot be written stops the
// open instead of switching locking off; two datasets of one copy never edit the same row; a
// file deleted or replaced under the program is noticed before a write; copies that post all
// the time are served in turn.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/FileOpen.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TestTables.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace db;
using testsupport::PeerProcess;

namespace {

int openError(Database& database)
{
    try {
        database.open();
    } catch (const DbError& e) {
        return e.nativeCode();
    }
    return 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

class LockedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shared.db");
        testtables::makeFileFor(database, file);
    }

    // A dataset of the people table on that database, with ANN and BOB, errors recorded
    // and answered abort.
    std::unique_ptr<Dataset> people(Database& on)
    {
        auto ds = std::make_unique<Dataset>();
        ds->setDatabase(&on);
        ds->setTableDef(&testtables::person());
        ds->open();
        Dataset* raw = ds.get();
        auto record = [this](Dataset&, const DbError& e, DataAction& a) {
            codes << e.nativeCode();
            texts << e.text();
            a = DataAction::Abort;
        };
        raw->onEditError = record;
        raw->onPostError = record;
        raw->onDeleteError = record;
        return ds;
    }

    void addPeople()
    {
        auto ds = people(database);
        for (const char* n : {"ANN", "BOB"}) {
            ds->append();
            ds->fieldByName("NAME")->setAsString(n);
            ds->post();
        }
    }

    testsupport::TempDir dir;
    QString file;
    Database database;
    QList<int> codes;
    QStringList texts;
};

} // namespace

TEST_F(LockedFileTest, LockFileThatCannotBeWrittenStopsTheOpen)
{
    // A folder in the lock file's place.
    ASSERT_TRUE(QDir().mkdir(file + ".lck"));
    EXPECT_EQ(openError(database), code::LockFileUnusable);
    EXPECT_FALSE(database.isOpen());
    ASSERT_TRUE(QDir().rmdir(file + ".lck"));

    // A lock file made 0644 by another user, met by a user who may write the database: as
    // root, the other copy runs as "nobody" (root writes any file); otherwise the file is
    // read-only to this user as well.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    {
        QFile lock(file + ".lck");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(file + ".lck").constData(), root ? 0644 : 0444), 0);
    const QString expected = QString("err %1").arg(code::LockFileUnusable);
    if (root) {
        PeerProcess other("dbpeer", "nobody");
        EXPECT_EQ(other.send(QString("open %1 200").arg(file)), expected);
        // The same user gets in once the lock file lets him write it: the refusal was the
        // lock file's.
        ASSERT_EQ(::chmod(QFile::encodeName(file + ".lck").constData(), 0666), 0);
        PeerProcess again("dbpeer", "nobody");
        EXPECT_EQ(again.send(QString("open %1 200").arg(file)), "ok");
        EXPECT_EQ(again.send("edit Person NAME ANN"), "notfound");
    } else {
        EXPECT_EQ(openError(database), code::LockFileUnusable);
        EXPECT_FALSE(database.isOpen());
    }
}

TEST_F(LockedFileTest, NewLockFileTakesTheDatabaseFilesPermissions)
{
    const mode_t savedMask = ::umask(077);
    for (mode_t mode : {mode_t(0660), mode_t(0666), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        QFile::remove(file + ".lck");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        ASSERT_EQ(openError(database), 0);
        EXPECT_EQ(modeOf(file + ".lck"), mode);
        database.close();
    }
    ::umask(savedMask);
}

TEST_F(LockedFileTest, TwoDatasetsOfOneCopyNeverEditTheSameRow)
{
    database.open();
    addPeople();
    auto first = people(database);
    auto second = people(database);
    ASSERT_TRUE(first->locate("NAME", "ANN"));
    ASSERT_TRUE(second->locate("NAME", "ANN"));

    first->edit();
    EXPECT_THROW(second->edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    EXPECT_EQ(second->state(), DataSetState::Browse);
    // The refused dataset's cancel leaves the other's lock in place, for this copy and the
    // others.
    second->cancel();
    codes.clear();
    EXPECT_THROW(second->edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    PeerProcess other("dbpeer", file);
    EXPECT_EQ(other.send("edit Person NAME ANN"), QString("err %1").arg(code::RecordLocked));

    // A second database component of this copy on the same file meets it too.
    Database again;
    again.setFileName(file);
    again.open();
    auto third = people(again);
    ASSERT_TRUE(third->locate("NAME", "ANN"));
    codes.clear();
    EXPECT_THROW(third->edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});

    // Once the first lets go, the second edits, and the first is refused in its turn.
    first->cancel();
    codes.clear();
    second->edit();
    EXPECT_EQ(second->state(), DataSetState::Edit);
    EXPECT_THROW(first->edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    second->fieldByName("CITY")->setAsString("OSLO");
    second->post();
    first->refresh();
    ASSERT_TRUE(first->locate("NAME", "ANN"));
    first->edit();
    EXPECT_EQ(first->state(), DataSetState::Edit);
    first->cancel();

    // Closing the database lets go of what its datasets held.
    second->edit();
    database.close();
    database.open();
    EXPECT_EQ(other.send("edit Person NAME ANN"), "ok");
}

TEST_F(LockedFileTest, FileDeletedOrReplacedWhileOpenRefusesTheWriteNamingIt)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* named;
    };
    const QString other = dir.file("other.db");
    const Case cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(file)); }, "was deleted"},
        {"replaced",
         [&] {
             testtables::makeFile(other);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
         },
         "was replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        testtables::makeFile(file);
        database.close();
        database.open();
        addPeople();
        auto ds = people(database);
        ASSERT_TRUE(ds->locate("NAME", "ANN"));
        ds->edit();
        ds->fieldByName("CITY")->setAsString("ROME");
        c.change();
        codes.clear();
        texts.clear();
        EXPECT_THROW(ds->post(), AbortException);
        ASSERT_EQ(codes, QList<int>{code::FileReplaced});
        EXPECT_TRUE(texts[0].contains(c.named)) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(file))) << texts[0].toStdString();
        EXPECT_EQ(ds->state(), DataSetState::Edit);
        // Nothing reached the file now in the old one's place.
        if (QFile::exists(file)) {
            SqliteConnection now;
            now.open(file);
            EXPECT_EQ(now.scalar("SELECT count(*) FROM Person WHERE CITY = 'ROME'").toInt(), 0);
        }
        ds->cancel();
    }
}

TEST_F(LockedFileTest, CopiesPostingAllTheTimeAreServedInTurn)
{
    // Four copies, each posting as fast as it can for four seconds, with a busy time-out of
    // two seconds: none may be refused, and each gets its posts in.
    database.open();
    const int copies = 4;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < copies; ++i)
        peers.push_back(std::make_unique<PeerProcess>("dbpeer", file, 2000));
    for (int i = 0; i < copies; ++i)
        peers[i]->sendOnly(QString("postloop Person NAME COPY%1 4000").arg(i));
    for (int i = 0; i < copies; ++i)
        EXPECT_EQ(peers[i]->answer().toStdString(), "ok") << "copy " << i;
    for (int i = 0; i < copies; ++i) {
        const int posts =
            database.connection().scalar("SELECT count(*) FROM Person WHERE NAME = ?", {QString("COPY%1").arg(i)}).toInt();
        EXPECT_GE(posts, 5) << "copy " << i;
    }
}

TEST_F(LockedFileTest, FileOrFolderMadeReadOnlyWhileOpenRefusesTheWriteNamingIt)
{
    // The other copy runs as "nobody" when the tests run as root (root writes any file).
    database.open();
    addPeople();
    database.close();
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file + ".lck").constData(), 0666), 0);
    struct Case {
        const char* what;
        QString path;
        mode_t readOnly, writable;
        int expected;
    };
    const Case cases[] = {
        {"file", file, 0444, 0666, code::FileReadOnly},
        {"folder", dir.path(), 0555, 0777, code::FolderReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerProcess other("dbpeer", "nobody");
        ASSERT_EQ(other.send(QString("open %1 200").arg(file)), "ok");
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.readOnly), 0);
        EXPECT_EQ(other.send("update Person NAME ANN CITY ROME"), QString("err %1").arg(c.expected));
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.writable), 0);
        EXPECT_EQ(other.send("update Person NAME ANN CITY ROME"), "ok");
        EXPECT_EQ(other.send("update Person NAME ANN CITY OSLO"), "ok");
    }
}

// The lock file deleted while a copy runs: a copy started afterwards makes a new one. Neither
// copy may then lock a record, since each would lock it in a file of its own; both are told
// to start every copy again, and once they have, locks work again.
TEST_F(LockedFileTest, LockFileDeletedBetweenTwoCopiesStartsRefusesTheirRecordLocks)
{
    database.open();
    addPeople();
    auto mine = people(database);
    ASSERT_TRUE(QFile::remove(file + ".lck"));

    PeerProcess second("dbpeer", file);
    EXPECT_TRUE(QFile::exists(file + ".lck")) << "the second copy made a new lock file";
    const QString refused = QString("err %1").arg(code::LockFileReplaced);
    EXPECT_EQ(second.send("edit Person NAME ANN"), refused);
    const QString said = second.send("lasterror");
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file + ".lck"))) << said.toStdString();
    EXPECT_TRUE(said.contains("Close the program on every computer, then start it again")) << said.toStdString();

    // The first copy's lock file is no longer the one at its path.
    ASSERT_TRUE(mine->locate("NAME", "BOB"));
    EXPECT_THROW(mine->edit(), AbortException);
    ASSERT_EQ(codes, QList<int>{code::LockFileReplaced});
    EXPECT_EQ(texts[0], said);
    EXPECT_EQ(mine->state(), DataSetState::Browse);

    // Every copy started again: one lock file, and a record held by one is locked for the other.
    mine.reset();
    database.close();
    second.send("quit");
    PeerProcess third("dbpeer", file);
    ASSERT_EQ(openError(database), 0);
    auto again = people(database);
    EXPECT_EQ(third.send("edit Person NAME ANN"), "ok");
    ASSERT_TRUE(again->locate("NAME", "ANN"));
    codes.clear();
    EXPECT_THROW(again->edit(), AbortException);
    EXPECT_EQ(codes, QList<int>{code::RecordLocked});
    EXPECT_EQ(third.send("cancel"), "ok");
    again->edit();
    again->cancel();
}

// The lock file replaced by another file renamed over it, while a copy holds a record: copies
// started afterwards open the new file while the first is at work in the old one. None of them
// may lock a record in it, or two copies would edit the same record; the first copy's save
// lands. Once every copy has been started again, the new file serves them all.
TEST_F(LockedFileTest, LockFileRenamedOverWhileACopyHoldsARecordRefusesLaterCopies)
{
    database.open();
    addPeople();
    database.close();
    const QString lockFile = file + ".lck";
    const QString refused = QString("err %1").arg(code::LockFileReplaced);
    {
        PeerProcess first("dbpeer", file);
        ASSERT_EQ(first.send("edit Person NAME ANN"), "ok");
        ASSERT_TRUE(QFile::copy(lockFile, lockFile + ".new"));
        ASSERT_EQ(::rename(QFile::encodeName(lockFile + ".new").constData(), QFile::encodeName(lockFile).constData()), 0);

        PeerProcess later("dbpeer", file);
        EXPECT_EQ(later.send("edit Person NAME ANN"), refused);
        const QString said = later.send("lasterror");
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockFile))) << said.toStdString();
        EXPECT_TRUE(said.contains("Close the program on every computer, then start it again.")) << said.toStdString();
        // A copy started after the refused one is refused too: the refused copy does not stand
        // for the new file, the first copy is still at work in the old one.
        PeerProcess latest("dbpeer", file);
        EXPECT_EQ(latest.send("edit Person NAME ANN"), refused);
        EXPECT_EQ(latest.send("edit Person NAME BOB"), refused);

        EXPECT_EQ(first.send("set CITY ROME"), "ok");
        EXPECT_EQ(first.send("post"), "ok");
    }
    ASSERT_EQ(openError(database), 0);
    EXPECT_EQ(database.connection().scalar("SELECT CITY FROM Person WHERE NAME = 'ANN'").toString(), "ROME");
    database.close();

    // Every copy started again: one lock file, and a record held by one is locked for the other.
    PeerProcess one("dbpeer", file);
    PeerProcess two("dbpeer", file);
    EXPECT_EQ(one.send("edit Person NAME ANN"), "ok");
    EXPECT_EQ(two.send("edit Person NAME ANN"), QString("err %1").arg(code::RecordLocked));
    EXPECT_EQ(two.send("edit Person NAME BOB"), "ok");
}

// A link in the place of the database's journal: the engine never writes through it, so every
// save would fail with its "unable to open database file". The save is refused naming the link
// and the row stays open; a link put there while the write was under way is named as well;
// the start refuses the file the same way; nothing reaches what the link points to. Once the
// link is gone, the save lands.
TEST_F(LockedFileTest, JournalThatIsALinkIsNamedAndNothingIsWrittenThroughIt)
{
    database.open();
    addPeople();
    auto ds = people(database);
    const QString journal = file + "-journal";
    const QString victim = dir.file("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const auto expectNamed = [&](const QString& text) {
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(journal))) << text.toStdString();
        EXPECT_TRUE(text.contains("is a link to another file")) << text.toStdString();
    };
    struct Case {
        const char* what;
        QString target;
    };
    const Case cases[] = {{"to a file", victim}, {"to nothing", dir.file("nowhere")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ds->locate("NAME", "ANN"));
        ds->edit();
        ds->fieldByName("CITY")->setAsString("ROME");
        ASSERT_TRUE(QFile::link(c.target, journal));
        codes.clear();
        texts.clear();
        EXPECT_THROW(ds->post(), AbortException);
        ASSERT_EQ(codes, QList<int>{code::JournalLink});
        expectNamed(texts[0]);
        EXPECT_EQ(ds->state(), DataSetState::Edit);
        ds->cancel();

        Database another;
        another.setFileName(file);
        try {
            another.open();
            ADD_FAILURE() << "the file opened with a link in its journal's place";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), code::JournalLink);
            expectNamed(e.text());
        }
        ASSERT_TRUE(QFile::remove(journal));
    }

    // Put there after the write began: the engine's refusal is named too.
    {
        Transaction write(database);
        ASSERT_TRUE(QFile::link(victim, journal));
        try {
            database.connection().exec("UPDATE Person SET CITY = 'OSLO'");
            ADD_FAILURE() << "written with a link in the journal's place";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), code::JournalLink);
            expectNamed(e.text());
        }
    }
    ASSERT_TRUE(QFile::remove(journal));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(database.connection().scalar("SELECT count(*) FROM Person WHERE CITY IN ('ROME', 'OSLO')").toInt(), 0);

    ASSERT_TRUE(ds->locate("NAME", "ANN"));
    ds->edit();
    ds->fieldByName("CITY")->setAsString("ROME");
    ds->post();
    EXPECT_EQ(database.connection().scalar("SELECT CITY FROM Person WHERE NAME = 'ANN'").toString(), "ROME");
}

// A file that is no database, an empty one included, is refused as one and left as it was;
// a link in the database file's place is refused too.
TEST_F(LockedFileTest, EmptyFileOrLinkIsRefusedAndLeftAsItWas)
{
    const QString empty = dir.file("empty.db");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Database other;
    other.setFileName(empty);
    try {
        other.open();
        ADD_FAILURE() << "an empty file opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeCode(), code::NotADatabase);
        EXPECT_TRUE(e.text().contains("is not a database, or it is damaged")) << e.text().toStdString();
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_FALSE(QFile::exists(empty + ".lck"));

    const QString link = dir.file("link.db");
    ASSERT_TRUE(QFile::link(file, link));
    Database linked;
    linked.setFileName(link);
    EXPECT_EQ(openError(linked), code::FileUnreadable);
    EXPECT_FALSE(QFile::exists(link + ".lck"));
}

// A backup copy opens the data to no more users than the database file does: it takes the
// file's permissions and group. A link in the copy's place is refused and left as it was.
TEST_F(LockedFileTest, BackupCopyTakesTheFilesPermissionsAndNeverFollowsALink)
{
    database.open();
    addPeople();
    const mode_t savedMask = ::umask(022);
    const bool root = ::geteuid() == 0;
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        if (root)
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, 100), 0); // group "users"
        const QString copy = dir.file(QString("copy-%1.db").arg(mode, 0, 8));
        database.backupTo(copy);
        EXPECT_EQ(modeOf(copy), mode);
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        if (root)
            EXPECT_EQ(st.st_gid, gid_t(100));
    }
    ::umask(savedMask);

    const QString target = dir.file("victim.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString copy = dir.file("linked-copy.db");
    for (const QString& link : {copy, copy + ".tmp"}) {
        SCOPED_TRACE(link.toStdString());
        QFile::remove(copy);
        QFile::remove(copy + ".tmp");
        ASSERT_TRUE(QFile::link(target, link));
        if (link == copy)
            EXPECT_THROW(database.backupTo(copy), DbError);
        else
            database.backupTo(copy); // the stale name is cleared, and the copy made new
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    }
}

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The check of the file and the engine's open of it are two looks at one name: a link put
// there in between is refused by the open itself, named as the check names it, and nothing is
// read or written through it. No open of a database by name goes through a link at the name;
// a folder that is a link (a program folder the set-up linked) is taken by its real path.
TEST_F(LockedFileTest, NoOpenOfADatabaseByNameGoesThroughALink)
{
    // Another database, which a link at the name would lead to.
    const QString target = dir.file("elsewhere.db");
    {
        Database makeTarget;
        testtables::makeFileFor(makeTarget, target);
    }
    const QByteArray targetBytes = contents(target);
    const QString swapped = dir.file("swapped.db");
    ASSERT_TRUE(QFile::copy(file, swapped));
    const QString link = dir.file("link.db");
    ASSERT_TRUE(QFile::link(target, link));

    const struct {
        const char* what;
        std::function<void()> open;
        QString message; // "" when only the code is the point
    } cases[] = {
        {"the database, a link put at its name after the check",
         [&] {
             setAfterFileCheck([&](const QString&) {
                 ASSERT_TRUE(QFile::remove(swapped));
                 ASSERT_TRUE(QFile::link(target, swapped));
             });
             Database db;
             db.setFileName(swapped);
             db.open();
         },
         "The database file " + QDir::toNativeSeparators(swapped)
             + " is a link to another file: the program works only on the file itself, and writes nothing "
               "through a link. Put the database file itself in its place."},
        {"a connection on a link", [&] { SqliteConnection().open(link); }, {}},
        {"a connection making a file at a link", [&] { SqliteConnection().open(link, true); }, {}},
        {"a connection reading a link (a restore's source)", [&] { SqliteConnection().openReadOnly(link); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct Unhook {
            ~Unhook() { setAfterFileCheck(nullptr); }
        } unhook;
        try {
            c.open();
            ADD_FAILURE() << "opened through a link";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), code::FileUnreadable);
            if (!c.message.isEmpty())
                EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(contents(target), targetBytes);
        for (const char* beside : {"-journal", ".lck"})
            EXPECT_FALSE(QFileInfo::exists(target + beside)) << beside;
    }

    // A linked folder: the file in it is the file itself.
    const QString folderLink = dir.file("linked-folder");
    ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    database.setFileName(folderLink + "/shared.db");
    database.open();
    addPeople();
    EXPECT_EQ(database.connection().scalar("SELECT count(*) FROM Person").toInt(), 2);
    database.close();
    SqliteConnection reader;
    reader.openReadOnly(folderLink + "/shared.db");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM Person").toInt(), 2);
}

// Something other than a file in the record lock file's place keeps every copy from starting;
// the message says what it is and that it must go. Once it is gone the file opens.
TEST_F(LockedFileTest, LockFileThatIsNoFileSaysWhatIsInTheWay)
{
    const QString lock = file + ".lck";
    const QString target = dir.file("victim.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QByteArray lockPath = QFile::encodeName(lock);
    int socketFd = -1;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* is;
        const char* remove;
    } cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(target, lock)); }, "a link to another file", "link"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lockPath.constData(), 0666), 0); }, "a pipe, not a file", "pipe"},
        {"a folder",
         [&] {
             ASSERT_TRUE(QDir().mkdir(lock));
             QFile inside(lock + "/notes.txt");
             ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
         },
         "a folder, not a file", "folder"},
        {"a socket",
         [&] {
             socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(socketFd, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             ASSERT_LT(size_t(lockPath.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, lockPath.constData(), size_t(lockPath.size()));
             ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         },
         "a socket, not a file", "socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QByteArray before = contents(file);
        Database copy;
        copy.setFileName(file);
        try {
            copy.open();
            ADD_FAILURE() << "opened with " << c.what << " in the lock file's place";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), code::LockFileUnusable);
            EXPECT_EQ(e.text(), QString("The record lock file %1 is %2: the program locks records only in a file of "
                                        "its own, which it makes itself when it starts. Delete the %3, and start "
                                        "the program again.")
                                    .arg(QDir::toNativeSeparators(lock), c.is, c.remove));
        }
        EXPECT_FALSE(copy.isOpen());
        EXPECT_EQ(contents(file), before);
        EXPECT_EQ(contents(target), QByteArray("keep me"));

        // What the message says to do.
        if (QFileInfo(lock).isDir() && !QFileInfo(lock).isSymLink())
            ASSERT_TRUE(QDir(lock).removeRecursively());
        else
            ASSERT_EQ(::unlink(lockPath.constData()), 0);
        if (socketFd >= 0) {
            ::close(socketFd);
            socketFd = -1;
        }
        copy.open();
        EXPECT_TRUE(copy.isOpen());
        copy.close();
        ASSERT_EQ(::unlink(lockPath.constData()), 0);
    }
}
