// The backup window: the day's copy (also while another copy of the program writes, and on a
// shared folder), what each failed backup says, the restore of a chosen copy (checked first,
// copied in one write, seen by another copy that has the file open), the files it refuses, a
// failure half-way, the close guard and the reopening of the tables.

#include "BackupFixture.h"

#include "maintenance/RestorePassword.h"
#include "platform/db/Sqlite.h"
#include "platform/os/IniFile.h"
#include "platform/widgets/DBGrid.h"
#include "support/PeerProcess.h"
#include "support/ShareRules.h"
#include "support/SmallDisk.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backuptest;

namespace {

const QString kCopyFailed = QStringLiteral("The database you are trying to copy has been modified by another user. "
                                           "Finish all CLIENT COMPUTERS and then try again.");

// A read of one value from a file, on a connection of its own.
QVariant valueIn(const QString& file, const QString& sql)
{
    db::SqliteConnection c;
    c.open(file);
    c.setBusyTimeout(60000); // a safety net: the wait ends with the other copy's write
    return c.scalar(sql);
}

class BackupRestoreTest : public BackupFixture {};

TEST_F(BackupRestoreTest, BackupWhileAnotherCopyWritesHoldsEveryRowCommittedBefore)
{
    // The waits for each other's locks are safety nets of a minute: each ends with the other's
    // write or copy.
    module->ABSDatabase->setBusyTimeout(60000);
    const int start = valueIn(file, "SELECT count(*) FROM Cust").toInt();
    testsupport::PeerProcess peer("backuppeer", file, 60000);
    peer.sendOnly("postloop Cust CUST_NAME WRITER 3000");
    // The writer is under way.
    QElapsedTimer clock;
    clock.start();
    while (valueIn(file, "SELECT count(*) FROM Cust").toInt() < start + 20 && clock.elapsed() < 120000)
        QThread::msleep(5);
    const qint64 lastBefore = valueIn(file, "SELECT max(COD_CUST) FROM Cust").toLongLong();
    // The rows up to that key were all committed before the copy began (keys only grow).
    const int rowsBefore = valueIn(file, QString("SELECT count(*) FROM Cust WHERE COD_CUST <= %1").arg(lastBefore)).toInt();
    ASSERT_GT(rowsBefore, start + 10);

    backUp();

    EXPECT_EQ(peer.answer(), "ok") << "the writer never failed while the copy was made";
    const QString copy = todaysCopy();
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + ".tmp"));
    db::SqliteConnection c;
    c.openReadOnly(copy);
    EXPECT_EQ(c.integrityProblems(), "");
    EXPECT_EQ(c.scalar("SELECT count(*) FROM Cust WHERE COD_CUST <= ?", {lastBefore}).toInt(), rowsBefore);
    EXPECT_GE(c.scalar("SELECT count(*) FROM Cust").toInt(), rowsBefore);

    // The row written after the copy, and every table open again.
    EXPECT_EQ(fileValue("SELECT STATUS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1"),
              "BACKUP FROM HARD DISK TO " + QDir::toNativeSeparators(backupFolder()) + " DONE!");
    EXPECT_TRUE(QTime::fromString(fileValue("SELECT HOURS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1"),
                                  "hh:mm:ss").isValid());
    EXPECT_TRUE(allOpen());
    EXPECT_FALSE(shell::terminated());
    EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join(" | ").toStdString();
}

TEST_F(BackupRestoreTest, SecondBackupOfTheDayOverwritesTheCopyAndWritesASecondRow)
{
    backUp();
    module->Table25->append();
    module->Table25->fieldByName("CUST_NAME")->setAsString("DAVIS");
    module->Table25->post();
    backUp();
    EXPECT_EQ(valueIn(todaysCopy(), "SELECT count(*) FROM Cust WHERE CUST_NAME = 'DAVIS'").toInt(), 1);
    EXPECT_EQ(fileValue("SELECT count(*) FROM Backup WHERE STATUS_BACKUP LIKE 'BACKUP FROM HARD DISK TO %'"), "2");
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files), QStringList{QFileInfo(todaysCopy()).fileName()});
}

TEST(BackupStatus, TheFolderGivesWayAndDoneAlwaysShows)
{
    const QString head = "BACKUP FROM HARD DISK TO ";
    const struct {
        QString folder;
        QString status;
    } cases[] = {
        {"/srv/shop/Backup/", head + "/srv/shop/Backup/ DONE!"},
        // 39 characters fit whole; one more and the folder's start gives way.
        {"/" + QString(30, 'a') + "/Backup/", head + "/" + QString(30, 'a') + "/Backup/ DONE!"},
        {"/" + QString(31, 'a') + "/Backup/", head + "..." + QString(28, 'a') + "/Backup/ DONE!"},
        {"/home/shop/programs/Kestrovane 4.3 test copy/Backup/", head + "...ams/Kestrovane 4.3 test copy/Backup/ DONE!"},
        // A character beyond the basic plane counts once and is never split.
        {"/" + QString(29, 'a') + "\U0001F697/Backup/", head + "/" + QString(29, 'a') + "\U0001F697/Backup/ DONE!"},
        {QString::fromUtf8("/\U0001F697\U0001F697") + QString(36, 'b') + "/", head + "..." + QString(35, 'b') + "/ DONE!"},
        {QString::fromUtf8("/xyz") + QString::fromUtf8("\U0001F697") + QString(34, 'b') + "/",
         head + "..." + QString::fromUtf8("\U0001F697") + QString(34, 'b') + "/ DONE!"},
    };
    for (const auto& c : cases) {
        const QString status = maintenance::backupDoneStatus(c.folder);
        EXPECT_EQ(status, c.status) << c.folder.toStdString();
        EXPECT_LE(status.toUcs4().size(), 70) << c.folder.toStdString();
    }
}

TEST_F(BackupRestoreTest, ABackupIntoALongFolderPathKeepsDoneInItsRow)
{
    // The program folder deep enough that its backup folder alone is longer than the status.
    const QString deep = dir.path() + "/" + QString(40, 'k') + "/Kestrovane 4.3 of the shop/";
    ASSERT_TRUE(QDir().mkpath(deep));
    os::setProgramFolder(deep);
    backUp();
    ASSERT_TRUE(QFileInfo::exists(todaysCopy()));
    const QString status = fileValue("SELECT STATUS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1");
    EXPECT_EQ(status, "BACKUP FROM HARD DISK TO ...k/Kestrovane 4.3 of the shop/Backup/ DONE!");
    EXPECT_TRUE(status.endsWith(" DONE!"));
    EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join(" | ").toStdString();
}

TEST_F(BackupRestoreTest, NoToTheQuestionChangesNothing)
{
    form->R3->setChecked(true);
    ui::script()->answer(ui::No);
    form->ButtonStartBackup->click();
    EXPECT_FALSE(QFileInfo::exists(todaysCopy()));
    EXPECT_EQ(fileValue("SELECT count(*) FROM Backup"), "0");
    EXPECT_TRUE(allOpen());
    EXPECT_TRUE(form->Panel2->isHidden());
}

// Every way a backup fails, with the message it shows: only a copy that another copy of the
// program kept from its end by writing the file sends the shop to its other computers; every
// other message names the file and the cause. Each ends the program as after any failed copy,
// and leaves the day's earlier copy as it was, nothing half-made, and no row.
TEST_F(BackupRestoreTest, AFailedBackupSaysWhatFailed)
{
    // The backup folder on a small disk of its own, where one can be mounted.
    testsupport::SmallDisk disk(backupFolder(), "8m");
    backUp();
    ASSERT_TRUE(QFileInfo::exists(todaysCopy()));
    const QByteArray earlier = fileDigest(todaysCopy());
    const QString work = todaysCopy() + ".tmp";
    const QByteArray workPath = QFile::encodeName(work);
    const QString notMade = "The backup copy " + QDir::toNativeSeparators(todaysCopy()) + " was not made: ";
    const QString workShown = QDir::toNativeSeparators(work);
    const bool root = ::geteuid() == 0;

    db::SqliteConnection writer;
    std::unique_ptr<testsupport::ShareRules> share;
    struct rlimit savedLimit = {};
    ::getrlimit(RLIMIT_FSIZE, &savedLimit);
    const auto savedSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct Case {
        const char* what;
        std::function<void()> make;
        QString text;
        std::function<void()> undo; // also looks at what the test put in the way
    };
    const Case cases[] = {
        {"another copy of the program writes the file",
         [&] {
             writer.open(file);
             writer.exec("BEGIN EXCLUSIVE");
         },
         kCopyFailed,
         [&] {
             writer.exec("ROLLBACK");
             writer.close();
         }},
        {"a full disk",
         [&] {
             if (disk.mounted()) {
                 testsupport::fillDisk(backupFolder());
                 return;
             }
             // No disk of its own here: the process's file size limit stands in for it.
             struct rlimit page = savedLimit;
             page.rlim_cur = 4096;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &page), 0);
         },
         notMade + "the disk that holds it is full. Make room on that disk, then start the backup again.",
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &savedLimit);
             QFile::remove(backupFolder() + "filler");
         }},
        {"a pipe at the temporary name", [&] { ASSERT_EQ(::mkfifo(workPath.constData(), 0600), 0); },
         notMade + "a pipe is in the way at " + workShown + ". Remove it, then start the backup again.",
         [&] {
             EXPECT_TRUE(QFileInfo(work).exists() && !QFileInfo(work).isFile()) << "the pipe stays";
             QFile::remove(work);
         }},
        {"a folder at the temporary name", [&] { ASSERT_TRUE(QDir().mkdir(work)); },
         notMade + "a folder is in the way at " + workShown + ". Remove it, then start the backup again.",
         [&] { EXPECT_TRUE(QDir().rmdir(work)) << "the folder stays"; }},
        {"a leftover that cannot be removed",
         [&] {
             // A file mounted over the leftover's name (as root), or a folder the user may not
             // change: the leftover can be locked, not removed.
             ASSERT_TRUE(QFile::copy(todaysCopy(), work));
             if (root)
                 ASSERT_EQ(::mount(QFile::encodeName(todaysCopy()).constData(), workPath.constData(), nullptr,
                                   MS_BIND, nullptr),
                           0);
             else
                 ASSERT_TRUE(QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::ExeOwner));
         },
         notMade + "the unfinished copy " + workShown + ", left by a backup that ended midway, cannot be removed ("
             + QString::fromLocal8Bit(std::strerror(root ? EBUSY : EACCES))
             + "). Delete it, then start the backup again.",
         [&] {
             if (root)
                 ::umount2(workPath.constData(), MNT_DETACH);
             else
                 QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             EXPECT_TRUE(QFile::remove(work)) << "the leftover stays";
         }},
        {"a share that grants no locks",
         [&] {
             share = std::make_unique<testsupport::ShareRules>();
             share->beforeLock = [](int) { return ENOLCK; };
         },
         notMade + "the file " + workShown + " cannot be locked (" + QString::fromLocal8Bit(std::strerror(ENOLCK))
             + "), and without its lock two computers could write the same copy at once. Keep the backup "
               "folder on a disk or share that grants file locks.",
         [&] { share.reset(); }},
        {"the temporary copy replaced by another program while it is written",
         [&] {
             module->ABSDatabase->setCopyStep(2);
             form->onCopyProgress = [&](int copied, int) {
                 if (copied != 2)
                     return;
                 const QString other = backupFolder() + "other";
                 QFile f(other);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write("another program's file");
                 f.close();
                 ASSERT_EQ(::rename(QFile::encodeName(other).constData(), workPath.constData()), 0);
             };
         },
         "The temporary copy " + workShown + " was removed or replaced by another program while it was written: "
             "the backup copy " + QDir::toNativeSeparators(todaysCopy()) + " was not made.",
         [&] {
             form->onCopyProgress = nullptr;
             module->ABSDatabase->setCopyStep(4096);
             QFile f(work);
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             EXPECT_EQ(f.readAll(), "another program's file") << "the other program's file stays";
             f.close();
             QFile::remove(work);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each failure ends the program: the next case is the next start's window.
        shell::resetTermination();
        form.reset(maintenance::createFormBackup32());
        ui::script()->clear();
        c.make();
        backUp();
        c.undo();
        ASSERT_TRUE(ui::script()->last());
        EXPECT_EQ(ui::script()->last()->text, c.text);
        EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Warning);
        EXPECT_EQ(ui::script()->requests().size(), 2) << "the question, then the one message";
        EXPECT_TRUE(shell::terminated());
        EXPECT_EQ(fileDigest(todaysCopy()), earlier);
        EXPECT_FALSE(QFileInfo::exists(work));
        EXPECT_EQ(fileValue("SELECT count(*) FROM Backup"), "1") << "no row for the failed copy";
    }
    ::signal(SIGXFSZ, savedSignal);
}

// A backup that ended midway on the shop's shared folder left its temporary copy: over NFS or
// SMB, whose locks are granted to a descriptor open for writing only, the next backup removes
// it and makes the day's copy.
TEST_F(BackupRestoreTest, OnASharedFolderALeftoverCopyIsRemovedAndTheDaysBackupMade)
{
    QDir().mkpath(backupFolder());
    const QString work = todaysCopy() + ".tmp";
    for (const QString& leftover : {work, work + "-journal"}) {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    testsupport::ShareRules share;
    backUp();
    EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join(" | ").toStdString();
    EXPECT_FALSE(shell::terminated());
    EXPECT_EQ(valueIn(todaysCopy(), "SELECT count(*) FROM Cust").toString(), fileValue("SELECT count(*) FROM Cust"));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(work + "-journal"));
    EXPECT_EQ(fileValue("SELECT count(*) FROM Backup WHERE STATUS_BACKUP LIKE 'BACKUP FROM HARD DISK TO %'"), "1");
    EXPECT_EQ(share.readOnlyRefused, 0);
    EXPECT_GT(share.locks, 0);
    EXPECT_TRUE(allOpen());
}

// Damage done to the database file while the program has it open, through a connection of
// its own, in a table of many pages that no window reads: the program goes on working until
// the backup reads it.
struct Damage {
    const char* name;
    void (*make)(const QString& file);
};

void makeFiller(db::SqliteConnection& c)
{
    c.exec("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, NOTES TEXT)");
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
           "INSERT INTO Filler (NOTES) SELECT printf('%0200d', i) FROM n");
}

const Damage kDamages[] = {
    {"APageOfATable",
     [](const QString& file) {
         qint64 page = 0, pageSize = 0;
         {
             db::SqliteConnection c;
             c.open(file);
             makeFiller(c);
             page = c.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Filler'").toLongLong();
             pageSize = c.scalar("PRAGMA page_size").toLongLong();
         }
         QFile f(file);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         ASSERT_TRUE(f.seek((page - 1) * pageSize));
         ASSERT_EQ(f.write(QByteArray(int(pageSize / 2), char(0x5A))), pageSize / 2);
     }},
    // The engine meets it as it reads the schema ("malformed database schema").
    {"TheSchema",
     [](const QString& file) {
         {
             db::SqliteConnection c;
             c.open(file);
             makeFiller(c);
             c.exec("PRAGMA writable_schema=ON");
             c.exec("UPDATE sqlite_master SET sql = 'CREATE TABLE Filler (ID INTEGER PRIMARY KEY,' WHERE name = 'Filler'");
         }
         // The file's change counter and schema cookie (big-endian words at 24 and 40) moved
         // on, so that the program reads the schema again.
         QFile f(file);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         for (qint64 at : {24, 40}) {
             ASSERT_TRUE(f.seek(at));
             const QByteArray word = f.read(4);
             const quint32 next = qFromBigEndian<quint32>(word.constData()) + 1;
             char bytes[4];
             qToBigEndian(next, bytes);
             ASSERT_TRUE(f.seek(at));
             ASSERT_EQ(f.write(bytes, 4), 4);
         }
     }},
};

class DamagedDatabaseBackup : public BackupFixture, public ::testing::WithParamInterface<Damage> {};

// A backup that fails because the database file itself is damaged says so in the start-up's
// words for a damaged file, not as a change by another user, and the program ends as after
// any failed copy.
TEST_P(DamagedDatabaseBackup, BackupOfADamagedDatabaseFileSaysItIsDamaged)
{
    GetParam().make(file);
    backUp();
    ASSERT_TRUE(ui::script()->last());
    EXPECT_EQ(ui::script()->last()->text, "The file " + QDir::toNativeSeparators(file)
                                              + " is not a database, or it is damaged. Restore the shop's data "
                                                "from a backup copy.");
    EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Warning);
    EXPECT_TRUE(shell::terminated());
    EXPECT_FALSE(QFileInfo::exists(todaysCopy()));
    EXPECT_FALSE(QFileInfo::exists(todaysCopy() + ".tmp"));
    // Read past the damaged schema.
    db::SqliteConnection c;
    c.open(file);
    c.exec("PRAGMA writable_schema=ON");
    EXPECT_EQ(c.scalar("SELECT count(*) FROM Backup").toInt(), 0) << "no row for the failed copy";
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedDatabaseBackup, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(BackupRestoreTest, RestoreRefusesBadFilesAndChangesNothing)
{
    QDir().mkpath(backupFolder());
    // A good copy, to cut and to rebuild.
    backUp();
    QFile good(todaysCopy());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    good.close();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(backupFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("notes.txt", "Kestrovane backup notes\nnothing here\n");
    write("empty.abs", {});
    write("truncated.abs", whole.left(whole.size() / 2));
    {
        db::SqliteConnection other;
        other.open(backupFolder() + "other.abs", true);
        other.exec("CREATE TABLE Cust (COD_CUST INTEGER, NAME TEXT); INSERT INTO Cust VALUES (1, 'X')");
    }
    write("gone.abs", whole);
    // A good copy outside the folder, and a link to it in the folder.
    const QString outside = dir.file("outside.abs");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole);
    }
    ASSERT_TRUE(QFile::link(outside, backupFolder() + "linked.abs"));

    const QByteArray live = fileDigest(file);
    const QStringList names = customers();
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"notes.txt", "it is not a database file"},
        {"empty.abs", "the file is empty"},
        {"truncated.abs", "it is damaged"},
        {"other.abs", "it is not a database of this program"},
        {"linked.abs", "it is a link to another file, and the program restores no file through a link"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        ui::script()->clear();
        choose(k.file);
        restore();
        ASSERT_TRUE(ui::script()->last());
        const QString text = ui::script()->last()->text;
        EXPECT_TRUE(text.startsWith("The file " + QDir::toNativeSeparators(backupFolder() + k.file) + " cannot be restored: "
                                    + k.reason))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("Nothing was changed.")) << text.toStdString();
        EXPECT_EQ(fileDigest(file), live);
        EXPECT_TRUE(allOpen());
        EXPECT_EQ(customers(), names);
        EXPECT_FALSE(shell::terminated());
    }

    // A file that vanished after the list was read.
    ui::script()->clear();
    choose("gone.abs");
    QFile::remove(backupFolder() + "gone.abs");
    ui::script()->answer(ui::Ok);
    form->ButtonStartBackup->click();
    ASSERT_TRUE(ui::script()->last());
    EXPECT_EQ(ui::script()->last()->text, "The other destination doesn't have the backup file Kestrovane43.abs");
    EXPECT_EQ(ui::script()->last()->caption, "Backup Security");
    EXPECT_EQ(fileDigest(file), live);
    EXPECT_TRUE(allOpen());
}

TEST_F(BackupRestoreTest, RestoreIsSeenByAnotherCopyThatHasTheFileOpen)
{
    backUp();
    // Work done after the copy, which the restore takes back.
    module->Table25->append();
    module->Table25->fieldByName("CUST_NAME")->setAsString("LATER");
    module->Table25->post();
    DBGrid grid;
    grid.setDataSource(module->CustByName);
    EXPECT_EQ(grid.rowCount(), 4);

    testsupport::PeerProcess peer("backuppeer", file, 10000);
    EXPECT_EQ(peer.send("count Cust"), "4");
    EXPECT_EQ(peer.send("edit Cust CUST_NAME LATER"), "ok");
    EXPECT_EQ(peer.send("cancel"), "ok");

    choose(QFileInfo(todaysCopy()).fileName());
    restore();

    const QString status = "Informations transferred suscessfully from " + QDir::toNativeSeparators(todaysCopy())
        + " to " + QDir::toNativeSeparators(file);
    ASSERT_TRUE(ui::script()->last());
    EXPECT_EQ(ui::script()->last()->text, status) << "the message shows the whole status";
    EXPECT_EQ(fileValue("SELECT STATUS_BACKUP FROM Backup ORDER BY COD_TRANSACTION DESC LIMIT 1"), status.left(70));
    EXPECT_FALSE(shell::terminated());
    EXPECT_TRUE(allOpen());
    EXPECT_EQ(customers(), (QStringList{"ADAMS", "BAKER", "carter"}));
    EXPECT_EQ(grid.rowCount(), 3) << "the grid shows the restored rows";

    // The other copy reads the restored data, and may go on writing.
    EXPECT_EQ(peer.send("count Cust"), "3");
    EXPECT_EQ(peer.send("edit Cust CUST_NAME LATER"), "notfound");
    EXPECT_EQ(peer.send("update Cust CUST_NAME ADAMS CUST_PHONE 999"), "ok");
    EXPECT_EQ(fileValue("SELECT CUST_PHONE FROM Cust WHERE CUST_NAME = 'ADAMS'"), "999");
}

// Another copy of the program holds the file's write lock when the restore begins. The
// restore waits and says so on its wait panel, and the window goes on painting; it then
// either succeeds with its own message alone, or fails with one message and the file as it
// was. The other copy lets go when the test says so, not after a time of its own, so that
// neither case hangs on how busy the machine is.
TEST_F(BackupRestoreTest, RestoreWaitsVisiblyForAnotherCopysWriteLock)
{
    backUp();
    module->Table25->append();
    module->Table25->fieldByName("CUST_NAME")->setAsString("LATER");
    module->Table25->post();
    const QString status = "Informations transferred suscessfully from " + QDir::toNativeSeparators(todaysCopy())
        + " to " + QDir::toNativeSeparators(file);
    struct Case {
        const char* what;
        int waitMs;         // the queue's wait and the engine's, each
        bool freedOnTheWait; // freed as soon as the wait is shown (else after the restore)
    };
    const Case cases[] = {
        {"freed within the wait", 120000, true},
        {"held past the wait", 1500, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::resetTermination();
        ui::script()->clear();
        module->ABSDatabase->setBusyTimeout(c.waitMs);
        const QString release = QStringLiteral("%1/release-%2").arg(dir.path()).arg(++round);
        testsupport::PeerProcess peer("backuppeer", file, 10000);
        const QByteArray before = fileDigest(file);
        QElapsedTimer clock;
        qint64 releasedAt = -1;
        auto letGo = [&] {
            if (releasedAt >= 0)
                return;
            QFile mark(release);
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
            releasedAt = clock.elapsed();
        };
        // What the window shows while it waits, seen by a timer of the window's thread.
        QStringList seen;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!form->LabelWaiting->isHidden() && !seen.contains(form->LabelWaiting->text()))
                seen << form->LabelWaiting->text();
            if (!seen.isEmpty() && c.freedOnTheWait)
                letGo();
        });
        look.start(50);
        peer.sendOnly(QString("holdlockuntil %1 %2").arg(release).arg(300000));
        ASSERT_EQ(peer.answer(), "held");
        choose(QFileInfo(todaysCopy()).fileName());
        clock.start();
        restore();
        look.stop();
        letGo();
        EXPECT_EQ(peer.answer(), "ok");
        ASSERT_FALSE(seen.isEmpty()) << "the wait was not shown";
        EXPECT_TRUE(seen.first().startsWith("Waiting for the database file, in use by another copy of the program... "))
            << seen.first().toStdString();
        EXPECT_TRUE(form->LabelWaiting->isHidden());
        QStringList after; // the boxes after the password and the question
        for (const ui::Request& r : ui::script()->requests().mid(2))
            after << r.text;
        if (c.freedOnTheWait) {
            EXPECT_GE(clock.elapsed(), releasedAt) << "the restore waited for the lock";
            EXPECT_EQ(after, QStringList{status});
            EXPECT_FALSE(shell::terminated());
            EXPECT_TRUE(allOpen());
            EXPECT_EQ(customers(), (QStringList{"ADAMS", "BAKER", "carter"}));
        } else {
            EXPECT_EQ(after, QStringList{kCopyFailed});
            EXPECT_TRUE(shell::terminated());
            EXPECT_EQ(fileDigest(file), before) << "the file is as it was";
        }
    }
}

TEST_F(BackupRestoreTest, FailureHalfWayThroughARestoreLeavesTheLiveFileAsItWas)
{
    // A copy larger than the live file, so that the restore writes many pages.
    auto& c = module->ABSDatabase->connection();
    c.exec("BEGIN");
    for (int i = 0; i < 3000; ++i)
        c.exec("INSERT INTO To_Do_List (DESCRIPTION) VALUES (?)", {QString(400, QChar('a' + i % 26))});
    c.exec("COMMIT");
    backUp();
    c.exec("DELETE FROM To_Do_List");
    c.exec("VACUUM");
    // Small steps and a small page cache: the pages reach the file before the failure.
    c.exec("PRAGMA cache_size=10");
    module->ABSDatabase->setCopyStep(16);
    const QByteArray live = fileDigest(file);
    testsupport::PeerProcess peer("backuppeer", file, 10000);

    int steps = 0;
    form->onCopyProgress = [&](int copied, int total) {
        if (++steps == 1)
            EXPECT_GT(total, 200);
        if (copied > total / 2)
            throw db::DbError(db::code::General, "the disk went away");
    };
    choose(QFileInfo(todaysCopy()).fileName());
    restore();
    ASSERT_TRUE(ui::script()->last());
    EXPECT_EQ(ui::script()->last()->text, kCopyFailed);
    EXPECT_TRUE(shell::terminated());
    EXPECT_GT(steps, 5);
    EXPECT_EQ(fileDigest(file), live);
    EXPECT_EQ(peer.send("count To_Do_List"), "0");
    EXPECT_EQ(peer.send("count Cust"), "3");
}

TEST_F(BackupRestoreTest, WrongPasswordEndsTheProgramAndRestoresNothing)
{
    backUp();
    const QByteArray live = fileDigest(file);
    choose(QFileInfo(todaysCopy()).fileName());
    for (const char* wrong : {"harbinmoor 1957", "Harbinmoor 1957 ", ""}) {
        SCOPED_TRACE(wrong);
        shell::resetTermination();
        ui::script()->clear();
        ui::script()->answerText(wrong);
        ui::script()->answer(ui::Ok);
        form->ButtonStartBackup->click();
        const auto& asked = ui::script()->requests();
        ASSERT_GE(asked.size(), 2);
        EXPECT_EQ(asked[0].caption, "Acess Password");
        EXPECT_EQ(asked[0].text, "Password");
        EXPECT_TRUE(asked[0].masked) << "what is typed is hidden";
        EXPECT_EQ(asked[1].text, "INVALID PASSWORD! Transaction is not possible with this password!");
        EXPECT_TRUE(shell::terminated());
        EXPECT_EQ(fileDigest(file), live);
        EXPECT_TRUE(allOpen());
    }
}

// The shop's settings file holds the restore password: while it cannot be read, no password
// is asked for and nothing is restored, and the message names the file and the reason without
// promising the defaults that the rest of the program goes on with.
TEST_F(BackupRestoreTest, AShopSettingsFileThatCannotBeReadRefusesTheRestore)
{
    backUp();
    const QByteArray live = fileDigest(file);
    const QString shopIni = maintenance::shopSettingsFile();
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"over the bound",
         [&] {
             QFile x(shopIni);
             ASSERT_TRUE(x.open(QIODevice::WriteOnly));
             x.write("[Restore]\r\nPasswordHash=pbkdf2-sha256$1$00$00\r\n");
             ASSERT_TRUE(x.resize(os::IniFile::kMostBytes + 1)); // sparse
         },
         "it is larger than 1048576 bytes"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(shopIni)); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(shopIni);
        QDir(shopIni).removeRecursively();
        c.make();
        choose(QFileInfo(todaysCopy()).fileName());
        ui::script()->clear();
        ui::script()->answer(ui::Ok);
        form->ButtonStartBackup->click();
        const auto& asked = ui::script()->requests();
        ASSERT_EQ(asked.size(), 1) << "no password is asked for";
        EXPECT_EQ(asked[0].caption, "Backup Security");
        EXPECT_EQ(asked[0].text, "The settings file " + QDir::toNativeSeparators(shopIni) + " cannot be read: " + c.why
                                     + ". The restore password cannot be checked without it, so no backup can be "
                                       "restored.");
        EXPECT_FALSE(asked[0].text.contains("default settings"));
        EXPECT_EQ(fileDigest(file), live);
        EXPECT_TRUE(allOpen());
    }
    QDir(shopIni).removeRecursively();
}

TEST_F(BackupRestoreTest, HelpTextNamesTheRealFilesAndNotThePassword)
{
    const QString help = form->Memo1->toPlainText();
    EXPECT_FALSE(help.contains(kGivenPassword));
    EXPECT_FALSE(help.contains("1957"));
    EXPECT_TRUE(help.contains(QDir::toNativeSeparators(file)));
    EXPECT_FALSE(help.contains("C:\\"));
    EXPECT_TRUE(help.startsWith("Common Questions:"));
    EXPECT_FALSE(form->Panel1->isHidden()) << "the help is shown at the start";
    form->Button2->click();
    EXPECT_TRUE(form->Panel1->isHidden());
    form->Button1->click();
    EXPECT_FALSE(form->Panel1->isHidden());
}

TEST_F(BackupRestoreTest, CloseGuard)
{
    auto& c = module->ABSDatabase->connection();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    struct Case {
        const char* what;
        QStringList rows; // date, status
        bool waitPanel;
        bool closes;
    };
    const Case cases[] = {
        {"only today's check row", {today, ""}, false, false},
        {"a status only yesterday", {today, "", yesterday, "DONE"}, false, false},
        {"today's check row, then today's backup", {today, "", today, "BACKUP DONE"}, false, true},
        {"the wait panel shown", {today, ""}, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ui::script()->clear();
        c.exec("DELETE FROM Backup");
        for (int i = 0; i < k.rows.size(); i += 2)
            c.exec("INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP) VALUES (?, ?)", {k.rows[i], k.rows[i + 1]});
        module->ABSDatabase->bumpGeneration();
        module->Table22->refresh();
        form->Panel2->setVisible(k.waitPanel);
        form->show();
        form->close();
        EXPECT_EQ(form->isHidden(), k.closes);
        if (!k.closes) {
            ASSERT_TRUE(ui::script()->last());
            EXPECT_EQ(ui::script()->last()->text, "Sorry! But you must start a backup right now!        ");
            EXPECT_EQ(ui::script()->last()->caption, "Backup Security");
        } else {
            EXPECT_EQ(ui::script()->requests().size(), 0);
        }
        if (!k.waitPanel)
            EXPECT_TRUE(module->Table22->eof()) << "the cursor stands past the end, as after the walk";
        form->hide();
    }

    // "Close" closes whatever the table holds.
    ui::script()->clear();
    c.exec("DELETE FROM Backup");
    module->Table22->refresh();
    form->Panel2->hide();
    form->show();
    form->Button3->click();
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(ui::script()->requests().size(), 0);

    // A cancelled password changes nothing, then tries to close through the guard.
    ui::script()->clear();
    c.exec("INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP) VALUES (?, '')", {today});
    module->Table22->refresh();
    form->Panel2->hide();
    form->show();
    QDir().mkpath(backupFolder());
    QFile::copy(file, backupFolder() + "copy.abs");
    choose("copy.abs");
    ui::script()->cancelText();
    ui::script()->answer(ui::Ok);
    form->ButtonStartBackup->click();
    EXPECT_FALSE(form->isHidden());
    ASSERT_TRUE(ui::script()->last());
    EXPECT_EQ(ui::script()->last()->text, "Sorry! But you must start a backup right now!        ");
    EXPECT_FALSE(shell::terminated());
    EXPECT_TRUE(allOpen());
    form->hide();
}

TEST_F(BackupRestoreTest, AReopenThatFailsShowsTheErrorAndEndsTheProgram)
{
    for (db::Dataset* ds : module->dataSets())
        ds->close();
    module->ABSDatabase->connection().exec("ALTER TABLE Employee DROP COLUMN EMP_SALARY");
    module->ABSDatabase->bumpGeneration();
    // The file is opened anew, so its tables are checked again.
    module->ABSDatabase->close();
    ui::script()->answer(ui::Ok);
    ReopenAllTables();
    EXPECT_TRUE(shell::terminated());
    ASSERT_TRUE(ui::script()->last());
    EXPECT_TRUE(ui::script()->last()->text.contains("EMP_SALARY")) << ui::script()->last()->text.toStdString();
}

TEST_F(BackupRestoreTest, TheCopyIsNamedMonthFirstAndTheDateKeepsUp)
{
    EXPECT_EQ(maintenance::backupDateTag(QDate(2026, 1, 31)), "01312026");
    EXPECT_EQ(form->Label7->text(), maintenance::backupDateTag(QDate::currentDate()));
    EXPECT_EQ(form->Timer2->interval(), 1000);
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_EQ(QFileInfo(todaysCopy()).fileName(), "Kestrovane43-" + form->Label7->text() + ".abs");
    EXPECT_EQ(QFileInfo(todaysCopy()).absolutePath() + "/", QDir(dir.path()).absoluteFilePath("Backup") + "/");
}

} // namespace
