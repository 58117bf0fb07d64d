// Where a row stands in a long list, and the row at a place: placeOf tells the row's rank
// over the list's length, and moveToPlace goes to the row that placeOf puts at the place,
// whatever the spread of the order values (empty ones, values crowded together, numbers
// kept as text, dates, amounts, gaps in the rowids).

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TestTables.h"
#include "support/TempDir.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace db;

namespace {

class DatasetPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.file("shop.db");
        testtables::makeFile(file);
        database.setFileName(file);
        database.open();
    }

    testsupport::TempDir dir;
    QString file;
    Database database;
};

// `n` rows numbered 0 to n - 1 (as i) made by the statement's select, which names them from i.
QString rowsOf(int n, const QString& columns, const QString& select)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                          "INSERT INTO Person (%2) SELECT %3 FROM n")
        .arg(n)
        .arg(columns, select);
}

TEST_F(DatasetPlaceTest, PlaceOfTheRowAtAPlaceIsThatPlaceForEverySpread)
{
    struct Case {
        const char* what;
        QStringList fill;      // statements that make the rows
        const char* index;     // the dataset's index, or
        const char* fields;    // its order fields
        const char* orderSql;  // the same order for the file, to rank the rows by
        double soundness;      // how far a row's rank may be from its place, as part of the list
    };
    const Case cases[] = {
        {"names spread evenly",
         {rowsOf(6000, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"one empty name at the head",
         {rowsOf(1, "NAME", "NULL"), rowsOf(5000, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "",
         "NAME COLLATE NOCASE", 0},
        {"many empty names at the head",
         {rowsOf(1500, "NAME", "NULL"), rowsOf(4500, "NAME", "'N' || printf('%05d', i)")}, "BYNAME", "",
         "NAME COLLATE NOCASE", 0},
        {"empty names at the tail (the last town's people have none)",
         {rowsOf(5000, "CITY, NAME", "'BERN', 'N' || printf('%05d', i)"), rowsOf(900, "CITY, NAME", "'ZUG', NULL")},
         "", "CITY;NAME", "CITY, NAME COLLATE NOCASE", 0},
        {"most names starting with one letter",
         {rowsOf(6000, "NAME",
                 "CASE WHEN i % 20 = 0 THEN char(65 + (i / 20) % 26) ELSE 'SMITH' END "
                 "|| printf('%05d', (i * 7919) % 100000)")},
         "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"numbers kept as text",
         {rowsOf(6000, "NAME", "printf('%d', (i * i) % 1000003)")}, "BYNAME", "", "NAME COLLATE NOCASE", 0},
        {"dates, most of them in the last two years",
         {rowsOf(6000, "BORN",
                 "CASE WHEN i % 5 = 0 THEN date('1950-01-01', '+' || (i * 37 % 25000) || ' days') "
                 "ELSE date('2023-01-01', '+' || (i % 730) || ' days') END"),
          "CREATE INDEX PersonBorn ON Person (BORN)"},
         "", "BORN", "BORN", 0},
        {"amounts, many alike and a few large",
         {rowsOf(6000, "PAID", "CASE WHEN i % 50 = 0 THEN 10000.0 + i * 3.5 ELSE (i % 40) * 1.25 END"),
          "CREATE INDEX PersonPaid ON Person (PAID)"},
         "", "PAID", "PAID", 0},
        {"rowids in two far runs (natural order)",
         {rowsOf(3000, "NAME", "'A'"), rowsOf(1, "ID, NAME", "1000000, 'B'"), rowsOf(3000, "NAME", "'C'")}, "", "",
         "", 0},
        {"a list longer than the map counts, most names starting with one letter",
         {rowsOf(150000, "NAME",
                 "CASE WHEN i % 20 = 0 THEN char(65 + (i / 20) % 26) ELSE 'SMITH' END "
                 "|| printf('%06d', (i * 7919) % 1000000)")},
         "BYNAME", "", "NAME COLLATE NOCASE", 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database.connection().exec("DELETE FROM Person");
        database.connection().exec("DROP INDEX IF EXISTS PersonBorn");
        database.connection().exec("DROP INDEX IF EXISTS PersonPaid");
        database.connection().exec("BEGIN");
        for (const QString& sql : c.fill)
            database.connection().exec(sql);
        database.connection().exec("COMMIT");
        database.bumpGeneration();

        // Every row's rank, as the file orders them.
        QHash<qint64, qint64> rankOf;
        {
            SqliteConnection check;
            check.open(file);
            const QString order = QString::fromLatin1(c.orderSql);
            Statement st(check, QStringLiteral("SELECT rowid FROM Person ORDER BY %1rowid")
                                    .arg(order.isEmpty() ? QString() : order + QStringLiteral(", ")));
            while (st.step())
                rankOf.insert(st.columnInt64(0), rankOf.size());
        }
        const qint64 n = rankOf.size();
        ASSERT_GT(n, 5000);
        const double rowShare = 1.0 / double(n - 1);

        Dataset ds;
        ds.setDatabase(&database);
        ds.setTableDef(&testtables::person());
        if (*c.index)
            ds.setIndexName(QString::fromLatin1(c.index));
        else
            ds.setIndexFieldNames(QString::fromLatin1(c.fields));
        ds.open();

        ds.first();
        EXPECT_EQ(ds.placeOf(*ds.currentRecord()), 0.0);
        ds.last();
        EXPECT_EQ(ds.placeOf(*ds.currentRecord()), 1.0);
        EXPECT_EQ(rankOf.value(ds.currentRowId()), n - 1);

        for (double p : {0.0005, 0.01, 0.1, 0.25, 0.37, 0.5, 0.63, 0.75, 0.9, 0.99, 0.9995}) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(ds.moveToPlace(p));
            const Record row = *ds.currentRecord();
            const double rank = double(rankOf.value(row.rowid, -1));
            // placeOf and moveToPlace are each other's inverse: no other row is placed nearer
            // (in a list the map counted, each row's share is one row of the list).
            const double at = ds.placeOf(row);
            if (c.soundness == 0)
                EXPECT_NEAR(at, p, rowShare);
            ds.prior();
            const double before = ds.placeOf(*ds.currentRecord());
            ASSERT_TRUE(ds.moveToRow(row.rowid));
            ds.next();
            const double after = ds.placeOf(*ds.currentRecord());
            EXPECT_LE(before, at);
            EXPECT_LE(at, after);
            EXPECT_GE(p, (before + at) / 2 - 1e-9);
            EXPECT_LE(p, (at + after) / 2 + 1e-9);
            // And the row is the one at that place of the list.
            EXPECT_NEAR(rank / double(n - 1), p, c.soundness + rowShare);
        }
        // A row at a known rank is placed there.
        for (double p : {0.02, 0.3, 0.5, 0.7, 0.98}) {
            SCOPED_TRACE(p);
            const qint64 rowid = rankOf.key(qint64(p * double(n - 1)));
            ASSERT_TRUE(ds.moveToRow(rowid));
            EXPECT_NEAR(ds.placeOf(*ds.currentRecord()), double(rankOf.value(rowid)) / double(n - 1),
                        c.soundness + rowShare);
        }
    }
}

} // namespace
