// The backup copy: a file whose pages are damaged fails the backup, wherever the damage is (a
// table, an index), names the database file as damaged and leaves no copy behind; a sound file
// is copied. On a network share, whose locks are byte-range locks granted to a descriptor open
// for writing and which makes no unnamed files, a leftover of a backup that ended midway is
// removed and the day's copy made, and a new copy that another copy's clean-up removed before
// its lock was held is never written without a name.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "support/ShareRules.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace db;
using testsupport::ShareRules;

namespace {

// A file of a few hundred pages: a table of people and an index of their names.
void makeFile(const QString& file)
{
    SqliteConnection c;
    c.open(file, true);
    c.exec("PRAGMA journal_mode=DELETE");
    c.exec("CREATE TABLE People (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, NOTES TEXT)");
    c.exec("CREATE INDEX People_BYNAME ON People (NAME COLLATE NOCASE)");
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
           "INSERT INTO People (NAME, NOTES) SELECT printf('NAME %05d', (i * 7919) % 3000), "
           "printf('%0200d', i) FROM n");
}

// Overwrites bytes in the middle of the given page of a file with garbage.
void damagePage(const QString& file, qint64 page, qint64 pageSize)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(int(pageSize / 2), char(0x5A))), pageSize / 2);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a finished copy, read as the restore reads it.
int peopleIn(const QString& copy)
{
    SqliteConnection c;
    c.openReadOnly(copy);
    EXPECT_EQ(c.integrityProblems(), "");
    return c.scalar("SELECT count(*) FROM People").toInt();
}

class BackupCopyOnAShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shop.db");
        makeFile(file);
        database.setFileName(file);
        database.setBusyTimeout(300);
        database.open();
        QDir().mkpath(dir.file("Backup"));
        copy = dir.file("Backup/shop-01022026.db");
        work = copy + ".tmp";
    }

    testsupport::TempDir dir;
    QString file, copy, work;
    Database database;
};

} // namespace

TEST(BackupCopyCheck, ADamagedFileFailsTheBackupAndLeavesNoCopy)
{
    struct Case {
        const char* what;
        const char* pageSql; // the page to damage
    };
    const Case cases[] = {
        {"nothing damaged", nullptr},
        {"a page of the table", "SELECT rootpage FROM sqlite_master WHERE name = 'People'"},
        {"a page of the index", "SELECT rootpage FROM sqlite_master WHERE name = 'People_BYNAME'"},
        {"a page among the rows", "SELECT max(rootpage) + 3 FROM sqlite_master"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString file = dir.file("shop.db");
        const QString copy = dir.file("copy.db");
        makeFile(file);
        if (c.pageSql) {
            qint64 page = 0, pageSize = 0;
            {
                SqliteConnection c2;
                c2.open(file);
                page = c2.scalar(c.pageSql).toLongLong();
                pageSize = c2.scalar("PRAGMA page_size").toLongLong();
                ASSERT_GT(c2.scalar("PRAGMA page_count").toLongLong(), page + 10);
            }
            damagePage(file, page, pageSize);
        }
        Database database;
        database.setFileName(file);
        database.open();
        if (!c.pageSql) {
            EXPECT_NO_THROW(database.backupTo(copy));
            EXPECT_TRUE(QFile::exists(copy));
            continue;
        }
        try {
            database.backupTo(copy);
            ADD_FAILURE() << "the damaged file was copied";
        } catch (const DbError& e) {
            // The damage is the database file's own: it is named as the start-up names it.
            EXPECT_EQ(e.nativeCode(), code::NotADatabase) << e.text().toStdString();
            EXPECT_EQ(e.text(), "The file " + file + " is not a database, or it is damaged. Restore the shop's "
                                                     "data from a backup copy.");
        }
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_FALSE(QFile::exists(copy + ".tmp"));
    }
}

// A backup that ended midway left its temporary copy and journal: on a share, the clean-up of
// the folder removes another day's, and the day's backup its own, without ever asking for an
// exclusive lock on a descriptor open only for reading.
TEST_F(BackupCopyOnAShare, ALeftoverIsRemovedAndTheDaysCopyMade)
{
    const QString otherDay = dir.file("Backup/shop-01012026.db.tmp");
    writeFile(otherDay, QByteArray(3000, 'x'));
    writeFile(work, QByteArray(5000, 'y'));
    writeFile(work + "-journal", QByteArray(100, 'z'));

    ShareRules share;
    EXPECT_EQ(Database::removeUnfinishedCopies(dir.file("Backup"), "shop-0101"), 1);
    EXPECT_FALSE(QFileInfo::exists(otherDay));
    EXPECT_TRUE(QFileInfo::exists(work)) << "another day's clean-up leaves this name alone";

    ASSERT_NO_THROW(database.backupTo(copy));
    EXPECT_EQ(peopleIn(copy), 3000);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(work + "-journal"));
    EXPECT_GE(share.locks, 3) << "the two leftovers and the new copy";
    EXPECT_EQ(share.readOnlyRefused, 0);
}

// Without unnamed files the new copy is made by an exclusive create and locked just after.
// Another copy's clean-up may take it for a leftover in between and remove it, and a third
// copy may then make its own under the name. The copy looks at the name again once it holds
// its lock: it makes its file anew, or waits for the other one, and never writes a copy that
// has no name, nor touches the other copy's file.
TEST_F(BackupCopyOnAShare, ANewCopyRemovedBeforeItsLockIsNeverWrittenWithoutAName)
{
    struct Case {
        const char* what;
        bool madeAgainByAnother; // another copy made its own and holds it
    };
    const Case cases[] = {
        {"removed by another copy's clean-up", false},
        {"removed, and made anew by another copy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(copy);
        ShareRules share;
        int otherFd = -1;
        bool stepped = false;
        share.beforeLock = [&](int) {
            if (stepped)
                return 0;
            stepped = true;
            EXPECT_TRUE(QFile::remove(work)) << "the new copy is there before its lock";
            if (c.madeAgainByAnother) {
                writeFile(work, "the other copy's");
                otherFd = ::open(QFile::encodeName(work).constData(), O_RDWR | O_CLOEXEC);
                EXPECT_EQ(share.localLock(otherFd), 0);
            }
            return 0;
        };
        if (!c.madeAgainByAnother) {
            ASSERT_NO_THROW(database.backupTo(copy));
            EXPECT_EQ(peopleIn(copy), 3000);
            EXPECT_FALSE(QFileInfo::exists(work));
        } else {
            try {
                database.backupTo(copy);
                ADD_FAILURE() << "a copy was made while another one held the name";
            } catch (const DbError& e) {
                EXPECT_EQ(e.nativeCode(), code::CopyInProgress) << e.text().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(bytesOf(work), "the other copy's");
            ::close(otherFd);
            QFile::remove(work);
        }
        EXPECT_TRUE(stepped);
    }
}
