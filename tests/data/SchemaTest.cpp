// The schema against the file made from it.

#include "data/Schema.h"
#include "data/ShopFile.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using db::FieldType;

namespace {

struct Column {
    QString type;
    bool pk = false;
};

// Reads the name (column 1), the type (column 2) and the pk position (column 5) of each column.
// The pk position is 0 for a column outside the key, so > 0 means "in the key". The table name is
// quoted because names such as Group and Return are SQL keywords.
QMap<QString, Column> columns(db::SqliteConnection& conn, const QString& table)
{
    QMap<QString, Column> out;
    db::Statement st(conn, QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteName(table)));
    while (st.step())
        out.insert(st.column(1).toString(), {st.column(2).toString(), st.column(5).toInt() > 0});
    st.reset();
    return out;
}

} // namespace

// The name set catches unexpected or missing tables. The size check adds that there are no
// duplicates, which a set would hide.
TEST(Schema, HoldsTheTwentyTablesOfTheShop)
{
    QSet<QString> names;
    for (const auto& t : schema::tables())
        names.insert(t.name);
    const QSet<QString> expected{
        "Cust", "Vehicles", "Services", "Last_Service", "DeletedServices", "Service_Group", "Group",
        "Parts_By_Group", "Labor_By_Group", "GroupAutoFill", "Parts", "Suppliers", "Account_Cust",
        "Account_Supp", "Account_My_Company", "Employee", "My_Company", "Backup", "To_Do_List", "Return"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(schema::tables().size(), 20u);
    // The lookup ignores case: "group" finds the Group table. An unknown name throws instead of
    // returning null.
    EXPECT_EQ(&schema::table("group"), schema::findTable("Group"));
    EXPECT_THROW(schema::table("Nothing"), db::DbError);
}

// The archive table's 33 fields match the first 33 of Services in order, name, type and size. The
// 34th field of Services is the invoice title.
TEST(Schema, DeletedServicesIsServicesWithoutTheInvoiceTitle)
{
    const auto& services = schema::table("Services").fields;
    const auto& archive = schema::table("DeletedServices").fields;
    ASSERT_EQ(archive.size(), 33u);
    ASSERT_EQ(services.size(), 34u);
    for (size_t i = 0; i < archive.size(); ++i) {
        EXPECT_EQ(archive[i].name, services[i].name);
        EXPECT_EQ(archive[i].type, services[i].type);
        EXPECT_EQ(archive[i].size, services[i].size);
    }
    EXPECT_EQ(services.back().name, "INVOICE_TITLE");
}

TEST(Schema, IndexNamesAreDistinctInTheFile)
{
    QSet<QString> sqlNames;
    int count = 0;
    for (const auto& t : schema::tables())
        for (const auto& ix : t.indexes) {
            // The names are lowercased because SQLite treats index names without regard to case.
            // Equal counts mean that no two generated names collide.
            sqlNames.insert(t.indexSqlName(ix).toLower());
            ++count;
        }
    EXPECT_EQ(sqlNames.size(), count);
    // The program still finds both by the name it knows.
    EXPECT_NE(schema::table("Return").index("INDEXNAME"), nullptr);
    EXPECT_NE(schema::table("GroupAutoFill").index("IndexName"), nullptr);
}

TEST(Schema, MadeFileHoldsEveryTableFieldAndIndex)
{
    testsupport::TempDir dir;
    const QString file = dir.file("Kestrovane43.abs");
    shopfile::makeEmpty(file);
    db::SqliteConnection conn;
    conn.open(file);

    EXPECT_NO_THROW(schema::checkTables(conn));
    for (const auto& t : schema::tables()) {
        SCOPED_TRACE(t.name.toStdString());
        const auto cols = columns(conn, t.name);
        ASSERT_EQ(cols.size(), qsizetype(t.fields.size()));
        for (const auto& f : t.fields) {
            ASSERT_TRUE(cols.contains(f.name)) << f.name.toStdString();
            EXPECT_EQ(cols[f.name].type, db::sqlType(f.type)) << f.name.toStdString();
            // Only AutoInc fields may be primary key columns in the file.
            EXPECT_EQ(cols[f.name].pk, f.type == FieldType::AutoInc) << f.name.toStdString();
        }
        for (const auto& ix : t.indexes) {
            SCOPED_TRACE(ix.name.toStdString());
            const db::FieldDef* f = t.field(ix.field);
            ASSERT_NE(f, nullptr);
            // A primary index on an AutoInc field has no separate index in the file: it is the
            // table's integer key itself.
            if (ix.primary && f->type == FieldType::AutoInc) {
                EXPECT_TRUE(cols[f->name].pk); // the table's own key
                continue;
            }
            const QString sqlName = t.indexSqlName(ix);
            EXPECT_EQ(conn.scalar("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name=?1", {sqlName}).toString(),
                      t.name);
            // index_xinfo gives one row per column in key order. Column 2 is the name, column 4
            // the collation and column 5 the key flag; the rowid row comes after the key columns
            // and is not read.
            db::Statement info(conn, QStringLiteral("PRAGMA index_xinfo(%1)").arg(db::quoteName(sqlName)));
            ASSERT_TRUE(info.step());
            EXPECT_EQ(info.column(2).toString(), ix.field);
            // NOCASE is expected only for a case-insensitive index on a String field.
            // Case-insensitivity on other types yields no collation.
            const bool nocase = info.column(4).toString().compare("NOCASE", Qt::CaseInsensitive) == 0;
            EXPECT_EQ(nocase, ix.caseInsensitive && f->type == FieldType::String);
            for (const QString& then : ix.thenFields) {
                ASSERT_TRUE(info.step());
                EXPECT_EQ(info.column(2).toString(), then);
                EXPECT_TRUE(info.column(5).toBool()) << "a key column";
            }
            info.reset();
            // Uniqueness is read from the stored CREATE statement. Only primary indexes are
            // unique.
            const bool unique = conn.scalar("SELECT sql LIKE 'CREATE UNIQUE%' FROM sqlite_master WHERE name=?1",
                                            {sqlName}).toInt() == 1;
            EXPECT_EQ(unique, ix.primary);
        }
    }
    // Nothing of ours beyond the twenty tables.
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence'").toInt(), 20);
}

TEST(Schema, KeysOnlyAscendAndAreNeverReused)
{
    testsupport::TempDir dir;
    const QString file = dir.file("k.abs");
    shopfile::makeEmpty(file);
    // Trace: A, B and C get keys 1 to 3, and 3 is then deleted. A key that reused the highest free
    // value would give D the key 3, but D gets 4.
    shopfile::exec(file, {"INSERT INTO Cust (CUST_NAME) VALUES ('A'), ('B'), ('C')",
                          "DELETE FROM Cust WHERE COD_CUST = 3",
                          "INSERT INTO Cust (CUST_NAME) VALUES ('D')"});
    db::SqliteConnection conn;
    conn.open(file);
    EXPECT_EQ(conn.scalar("SELECT COD_CUST FROM Cust WHERE CUST_NAME = 'D'").toInt(), 4);
}

TEST(Schema, GroupAutoFillKeyIsRequired)
{
    const db::FieldDef* cod = schema::table("GroupAutoFill").field("COD");
    ASSERT_NE(cod, nullptr);
    EXPECT_TRUE(cod->required);
    int required = 0;
    for (const auto& t : schema::tables())
        for (const auto& f : t.fields)
            required += f.required ? 1 : 0;
    // The GroupAutoFill key is the only required field anywhere in the schema.
    EXPECT_EQ(required, 1);
}

struct MissingCase {
    const char* table;
    // A null field selects the DROP TABLE branch at 831 instead of dropping one field.
    const char* field;   // null: the whole table is missing
    int code;
};

class SchemaCheck : public ::testing::TestWithParam<MissingCase> {};

TEST_P(SchemaCheck, NamesWhatTheFileLacks)
{
    const MissingCase c = GetParam();
    testsupport::TempDir dir;
    const QString file = dir.file("Kestrovane43.abs");
    shopfile::makeEmpty(file);
    if (c.field)
        shopfile::dropField(file, c.table, c.field);
    else
        shopfile::exec(file, {QStringLiteral("DROP TABLE \"%1\"").arg(c.table)});

    db::SqliteConnection conn;
    conn.open(file);
    try {
        // The check must throw a DbError whose native code fits the case and whose text names both
        // the table and the missing item.
        schema::checkTables(conn);
        FAIL() << "the check passed";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_TRUE(e.text().contains(c.field ? c.field : c.table)) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(c.table)) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Schema, SchemaCheck,
                         ::testing::Values(MissingCase{"Vehicles", "VEHICLE_MILES", db::code::FieldNotFound},
                                           MissingCase{"Return", "Reason", db::code::FieldNotFound},
                                           MissingCase{"GroupAutoFill", nullptr, db::code::TableNotFound}));

TEST(MakeDatabaseFile, NeverOverwritesUnlessTold)
{
    testsupport::TempDir dir;
    const QString file = dir.file("Kestrovane43.abs");
    shopfile::makeEmpty(file);
    shopfile::exec(file, {"INSERT INTO Cust (CUST_NAME) VALUES ('KEPT')"});

    // Without permission to overwrite, the call returns a non-empty message, and the existing row
    // stays untouched.
    const QString refused = schema::makeDatabaseFile(file, false);
    EXPECT_FALSE(refused.isEmpty());
    {
        db::SqliteConnection conn;
        conn.open(file);
        EXPECT_EQ(conn.scalar("SELECT count(*) FROM Cust").toInt(), 1);
    }

    // With permission, an empty result means success: the file is replaced by an empty one and no
    // ".new" file is left beside it.
    EXPECT_TRUE(schema::makeDatabaseFile(file, true).isEmpty());
    db::SqliteConnection conn;
    conn.open(file);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM Cust").toInt(), 0);
    EXPECT_FALSE(QFile::exists(file + ".new"));
}

TEST(MakeDatabaseFile, MakesMissingFoldersAndAFileTheDatabaseOpens)
{
    testsupport::TempDir dir;
    // The Program folder does not exist yet, so making the file also creates the folder.
    const QString file = dir.file("Program/Kestrovane43.abs");
    ASSERT_TRUE(schema::makeDatabaseFile(file, false).isEmpty());
    db::Database database;
    database.setFileName(file);
    EXPECT_NO_THROW(database.open());
    EXPECT_NO_THROW(schema::checkTables(database.connection()));
    // The made file uses SQLite's rollback journal in delete mode.
    EXPECT_EQ(database.connection().scalar("PRAGMA journal_mode").toString(), "delete");
}
