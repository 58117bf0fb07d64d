// The check of a backup copy: a file whose pages are damaged fails the backup, wherever the
// damage is (a table, an index), names the database file as damaged and leaves no copy
// behind; a sound file is copied.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace db;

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
