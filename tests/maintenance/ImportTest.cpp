// The import of the previous version's data: a small old-version file made from the declared
// old schema, imported into a clean database that the data module has open.

#include "data/DataModule1.h"
#include "data/OldSchema.h"
#include "data/ShopFile.h"
#include "maintenance/OldDataImport.h"
#include "maintenance/UnitImportData.h"
#include "platform/db/DbError.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "shell/UnitMainMenus.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shopfile::exec;

// Appends unit until the text is at least length characters long, then cuts it to exactly length.
// For example, "note " (5 characters) taken 100 times gives exactly 500, while "labor " (6
// characters) needs 33 copies, 198 characters, cut to 196.
QString repeated(const char* unit, int length)
{
    QString s;
    while (s.size() < length)
        s += QLatin1String(unit);
    return s.left(length);
}

// Each test gets a temporary drive root. It holds a new, empty shop file with a few rows of its
// own and an old-version file whose rows link customers, vehicles, orders, groups, parts and the
// cash book. Then the data module is created, and that creation must succeed.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::script()->clear();
        // With the drive root in the temporary folder, findOldDatabaseFile finds oldFile there, as
        // the first test checks.
        os::setDriveRoot(dir.path());
        // Installed elsewhere than the fixed folder: the import goes into the open database.
        os::setProgramFolder(dir.path() + "/Program/");
        newFile = os::programFolder() + "Kestrovane43.abs";
        QDir().mkpath(os::programFolder());
        shopfile::makeEmpty(newFile);
        // What a fresh installation gathers before the import: a company row, backups, a
        // note and a part return.
        exec(newFile, {
            "INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, 'NEW SHOP')",
            "INSERT INTO Backup (COD_TRANSACTION, STATUS_BACKUP) VALUES (50, 'made')",
            "INSERT INTO To_Do_List (COD_TRANSACTION, DESCRIPTION) VALUES (1, 'new note')",
            "INSERT INTO \"Return\" (Cod, Cod_part, Qty) VALUES (1, 'NEW-RET', 2)",
            "INSERT INTO Employee (COD_EMPLOYEE, EMP_NAME) VALUES (1, 'KEPT')",
        });
        // The previous version's folder and file, named in other letter cases.
        QDir().mkpath(dir.path() + "/KESTROVANE 4.2");
        oldFile = dir.path() + "/KESTROVANE 4.2/kestrovane42.ABS";
        // An empty result means the old file was made; otherwise the text is the reason, and the
        // assertion prints it.
        const QString error = schema::makeOldDatabaseFile(oldFile, true);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        exec(oldFile, {
            "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (3, 'ADAMS'), (12, 'BAKER')",
            "INSERT INTO Suppliers (COD_SUPPLIER, SUPPLIER_NAME) VALUES (4, 'PARTS INC')",
            "INSERT INTO Parts (COD_TRANSACTION, COD_PART, COD_SUPPLIER, COST_PRICE, SELL_PRICE) "
            "VALUES (9, 'P-9', 4, 12.3456, 20.004)",
            "INSERT INTO Vehicles (COD, VEHICLE_VIN, COD_CUST, VEHICLE_AIR_COND) VALUES (7, 'VIN-7', 12, 1), (8, 'VIN-8', 3, 0)",
            "INSERT INTO Services (COD_SERVICE, COD_CUST, VEHICLE_VIN, SERVICE_TOTAL, TAX_PAR_PERC, TAX_LAB_PERC, "
            "PRINT_SUBTOTAL, INVOICE_COLOR, STATUS_BILL) VALUES "
            "(21, 12, 'VIN-7', 99.999, NULL, 0, 0, 'clRed', 'POST'), (22, 3, 'VIN-8', 5, 8.25, NULL, NULL, NULL, 'NEW')",
            "INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME, COMPANY_ADDRESS, COMPANY_PHONE) VALUES "
            "(1, 'OLD SHOP', '" + repeated("A", 30) + "', '555-0100')",
            "INSERT INTO Account_Supp (COD_TRANSACTION, COD_SUPPLIER, TOTAL_VALUE) VALUES (5, 4, 10.005)",
            "INSERT INTO Account_Cust (COD_TRANSACTION, COD_SERVICE, COD_CUST, TOTAL_VALUE) VALUES (6, 21, 12, 99.999)",
            "INSERT INTO To_Do_List (COD_TRANSACTION, DESCRIPTION) VALUES (2, '" + repeated("note ", 500) + "')",
            "INSERT INTO \"Group\" (COD_GROUP, GROUP_NAME) VALUES (31, 'BRAKES'), (32, 'OIL')",
            "INSERT INTO Service_Group (COD_TRANSACTION, COD_SERVICE, COD_GROUP) VALUES (41, 21, 31), (42, 22, 32)",
            "INSERT INTO Last_Service (LAST_SERVICE, STATUS) VALUES (21, 'POST'), (22, 'NEW')",
            "INSERT INTO Labor_By_Group (COD_TRANSACTION, COD_GROUP, COD_SERVICE, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE) "
            "VALUES (51, 31, 21, '" + repeated("labor ", 196) + "', 1.255, 60)",
            "INSERT INTO Parts_By_Group (COD_TRANSACTION, COD_GROUP, COD_PART, COD_SERVICE, QTY_PART, SELL_PRICE) "
            "VALUES (61, 31, 'P-9', 21, 2, 20.004), (62, 32, 'P-9', 22, 1, 20)",
            "INSERT INTO Backup (COD_TRANSACTION, STATUS_BACKUP) VALUES (3, 'old backup')",
            "INSERT INTO \"Return\" (Cod, Cod_part, Qty) VALUES (5, 'OLD-RET', 1)",
            "INSERT INTO Account_My_Company (COD_TRANSACTION, TOTAL_VALUE, \"TRANSACTION\", COD_TRANS_CUST, COD_TRANS_SUPP) "
            "VALUES (71, 10.005, 'SUPPLIER PAYMENT', 6, 5), (72, 3, 'OTHER PAYMENT', 0, NULL), "
            "(73, 99.999, 'CUSTOMER PAYMENT', 6, NULL), (74, 1, 'supplier payment', 9, NULL)",
        });
        module = std::make_unique<TDataModule1>();
        // The global pointer is set before DataModuleCreate, and TearDown clears it before the
        // module is destroyed.
        DataModule1 = module.get();
        // A short busy timeout keeps the wait on another program's lock brief, as in the
        // locked-file test.
        module->ABSDatabase->setBusyTimeout(500);
        ASSERT_TRUE(module->DataModuleCreate());
    }

    void TearDown() override
    {
        // The order is form first, then the global pointer, then the module, so that nothing is
        // left pointing at a destroyed module.
        form.reset();
        DataModule1 = nullptr;
        module.reset();
        os::setDriveRoot({});
        ui::script()->clear();
    }

    db::Database& database() { return *module->ABSDatabase; }
    // Runs a query that yields a single value, such as a count or a group_concat.
    QVariant value(const QString& sql) { return database().connection().scalar(sql); }

    // Every row of every table of today's file, as text: what "unchanged" compares.
    QString dump()
    {
        // Tables come in schema order and rows in rowid order, each column followed by '|' and
        // each table on its own line. A table with no rows gives just its name and a colon. The
        // sqlite_sequence counters are added at the end, so a changed autoincrement counter also
        // counts as a change.
        QString out;
        for (const db::TableDef& t : schema::tables()) {
            db::Statement st(database().connection(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteName(t.name)));
            out += t.name + ':';
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    out += st.column(c).toString() + '|';
            out += '\n';
        }
        out += value("SELECT group_concat(name || '=' || seq) FROM sqlite_sequence").toString();
        return out;
    }

    void openForm()
    {
        // The form is stored before FormActivate runs, so if FormActivate throws, the test can
        // still look at the form's buttons.
        form = std::make_unique<TFormImportData>();
        form->FormActivate();
    }

    // Declared first, so it is destroyed after the form and the module that use files inside it.
    testsupport::TempDir dir;
    QString newFile, oldFile;
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<TFormImportData> form;
};

TEST_F(ImportTest, OldFileIsFoundWithoutRegardToLetterCase)
{
    // The folder "KESTROVANE 4.2" and the name "kestrovane42.ABS" differ in case from the name the
    // program file uses, yet the old file is still found.
    EXPECT_EQ(maintenance::findOldDatabaseFile(), oldFile);
    QFile::remove(oldFile);
    EXPECT_TRUE(maintenance::findOldDatabaseFile().isEmpty());
}

TEST_F(ImportTest, KeysLinksAndValuesArriveAsThePreviousVersionHeldThem)
{
    openForm();
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(form->width(), 719);
    // Runs the whole import and shows a single message on success.
    form->Button1Click();
    EXPECT_EQ(ui::script()->texts(), QStringList{"Data imported with sucess!"});

    // Keys and links through customers, vehicles, orders, groups and lines.
    EXPECT_EQ(value("SELECT c.CUST_NAME FROM Vehicles v JOIN Cust c ON c.COD_CUST = v.COD_CUST WHERE v.COD = 7"), "BAKER");
    EXPECT_EQ(value("SELECT group_concat(p.COD_TRANSACTION) FROM Parts_By_Group p JOIN Service_Group g "
                    "ON g.COD_SERVICE = p.COD_SERVICE AND g.COD_GROUP = p.COD_GROUP JOIN \"Group\" n "
                    "ON n.COD_GROUP = g.COD_GROUP WHERE n.GROUP_NAME = 'BRAKES' AND g.COD_SERVICE = 21"),
              "61");
    EXPECT_EQ(value("SELECT s.SUPPLIER_NAME FROM Parts p JOIN Suppliers s ON s.COD_SUPPLIER = p.COD_SUPPLIER"), "PARTS INC");
    EXPECT_EQ(value("SELECT group_concat(LAST_SERVICE || STATUS) FROM Last_Service"), "21POST,22NEW");

    // The fixed values of the orders: subtotal, title, colour; tax 6 only when empty.
    struct Order { int number; double taxParts; double taxLabor; };
    // Order 21 had parts tax NULL, which becomes 6, and labor tax 0, which stays 0. Order 22 keeps
    // 8.25, and its NULL labor tax becomes 6. PRINT_SUBTOTAL 0 and NULL both become 1, and clRed
    // and NULL both become clBlack.
    for (const Order& o : {Order{21, 6, 0}, Order{22, 8.25, 6}}) {
        db::Statement st(database().connection(),
                         QStringLiteral("SELECT PRINT_SUBTOTAL, INVOICE_TITLE, INVOICE_COLOR, TAX_PAR_PERC, TAX_LAB_PERC "
                                        "FROM Services WHERE COD_SERVICE = %1").arg(o.number));
        ASSERT_TRUE(st.step()) << o.number;
        EXPECT_EQ(st.column(0).toInt(), 1) << o.number;
        EXPECT_EQ(st.column(1).toString(), "SERVICE ORDER:") << o.number;
        EXPECT_EQ(st.column(2).toString(), "clBlack") << o.number;
        EXPECT_DOUBLE_EQ(st.column(3).toDouble(), o.taxParts) << o.number;
        EXPECT_DOUBLE_EQ(st.column(4).toDouble(), o.taxLabor) << o.number;
    }
    // The company row replaced, its new fields "N/A", its 30-character address whole.
    EXPECT_EQ(value("SELECT COMPANY_NAME || '|' || COMPANY_ZIP_CODE || '|' || COMPANY_COUNTRY || '|' || "
                    "length(COMPANY_ADDRESS) FROM My_Company"),
              "OLD SHOP|N/A|N/A|30");
    // The cash book: -1 for the two payment kinds written exactly so, the others keep theirs.
    EXPECT_EQ(value("SELECT group_concat(COD_TRANSACTION || ':' || COD_TRANS_CUST) FROM Account_My_Company"),
              "71:-1,72:-1,73:6,74:9");
    // Money and quantities rounded to two decimals.
    EXPECT_DOUBLE_EQ(value("SELECT COST_PRICE FROM Parts").toDouble(), 12.35);
    // The old value 1.255 is expected as 1.26, just as 12.3456 becomes 12.35.
    EXPECT_DOUBLE_EQ(value("SELECT QTY_HOURS FROM Labor_By_Group").toDouble(), 1.26);
    // The old total 99.999 rounds to 100.00.
    EXPECT_DOUBLE_EQ(value("SELECT SERVICE_TOTAL FROM Services WHERE COD_SERVICE = 21").toDouble(), 100.0);
    // Long texts whole.
    EXPECT_EQ(value("SELECT length(LABOR_DESCRIPTION) FROM Labor_By_Group").toInt(), 196);
    // A 2500-character note arrives with no cut.
    EXPECT_EQ(value("SELECT DESCRIPTION FROM To_Do_List").toString(), repeated("note ", 500));
    // Replaced: the new file's backups and notes; kept: Return and the tables left out.
    EXPECT_EQ(value("SELECT group_concat(COD_TRANSACTION) FROM Backup"), "3");
    // The old file's OLD-RET row is not imported, and the new file's own row stays.
    EXPECT_EQ(value("SELECT group_concat(Cod_part) FROM \"Return\""), "NEW-RET");
    // The old file has no employees, so the new file's row is untouched.
    EXPECT_EQ(value("SELECT EMP_NAME FROM Employee"), "KEPT");

    // The data module shows the imported rows.
    ASSERT_TRUE(module->Table25->active());
    EXPECT_FALSE(module->Table25->isEmpty());
    // The customer is found through the module's table, not only through SQL.
    EXPECT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));

    // Later rows are numbered above the highest imported key, not above the new file's own.
    database().connection().exec("INSERT INTO Cust (CUST_NAME) VALUES ('NEW')");
    // The highest imported customer key is 12, so the next row is 13.
    EXPECT_EQ(database().connection().lastInsertRowId(), 13);
    database().connection().exec("INSERT INTO Backup (STATUS_BACKUP) VALUES ('next')");
    // The new file held backup 50 and the import brought 3, so the next row being 4 shows the
    // counter follows the imported rows.
    EXPECT_EQ(database().connection().lastInsertRowId(), 4);
}

TEST_F(ImportTest, TextsLongerThanTodaysFieldsAreCutToItsWidth)
{
    // A file made by other means may hold more than its schema declares.
    exec(oldFile, {"UPDATE Cust SET CUST_NAME = '" + repeated("N", 70) + "' WHERE COD_CUST = 3"});
    // The import is called directly here, without the window.
    maintenance::importOldDatabase(database(), oldFile);
    // The 70 characters are cut to the 50 that today's CUST_NAME field is expected to keep.
    EXPECT_EQ(value("SELECT CUST_NAME FROM Cust WHERE COD_CUST = 3").toString(), repeated("N", 50));
}

TEST_F(ImportTest, FailureInAnyTableLeavesEveryTableAsBefore)
{
    const QString before = dump();
    // A constraint that the copy of the first, the twelfth and the last table breaks.
    for (const char* table : {"Cust", "Last_Service", "Account_My_Company"}) {
        SCOPED_TRACE(table);
        // The trigger aborts every insert into that table, so the import fails partway, after the
        // earlier tables have already been copied.
        exec(newFile, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" BEGIN "
                                      "SELECT RAISE(ABORT, 'refused row'); END").arg(table)});
        try {
            maintenance::importOldDatabase(database(), oldFile);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            // The error names both the table being copied and the database's own message.
            EXPECT_TRUE(e.text().contains(table)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("refused row")) << e.text().toStdString();
        }
        // The trigger is dropped before comparing, and so that the next round can create one with
        // the same name again.
        exec(newFile, {"DROP TRIGGER refuse"});
        EXPECT_EQ(dump(), before);
        // No transaction may be left open after the failure.
        EXPECT_FALSE(database().inTransaction());
    }
    // The old file is no longer attached: the next import works.
    maintenance::importOldDatabase(database(), oldFile);
    // Two customers, ADAMS and BAKER, arrive once nothing refuses the rows.
    EXPECT_EQ(value("SELECT count(*) FROM Cust").toInt(), 2);
}

TEST_F(ImportTest, FailureThroughTheWindowShowsTheErrorAndChangesNothing)
{
    openForm();
    const QString before = dump();
    exec(newFile, {"CREATE TRIGGER refuse BEFORE INSERT ON Parts_By_Group BEGIN SELECT RAISE(ABORT, 'refused row'); END"});
    // The database error passes out of the click handler unchanged, and no message box is shown
    // for it.
    EXPECT_THROW(form->Button1Click(), db::DbError);
    exec(newFile, {"DROP TRIGGER refuse"});
    EXPECT_EQ(dump(), before);
    // No message was shown: neither success nor any other text.
    EXPECT_TRUE(ui::script()->texts().isEmpty());
}

TEST_F(ImportTest, OldFileMissingDisablesStartAndTouchesNothing)
{
    QFile::remove(oldFile);
    const QString before = dump();
    // With no old file, FormActivate shows both instructions and then aborts.
    EXPECT_THROW(openForm(), db::AbortException);
    EXPECT_EQ(ui::script()->texts(),
              (QStringList{"Try locate on right side of this screen the directory where the Kestrovane 4.2 database "
                           "are located",
                           "Operation not possible without the Kestrovane 4.2 database"}));
    // The start button stays disabled after the abort.
    EXPECT_FALSE(form->Button1->isEnabled());
    // Clicking the disabled start button must not import anything.
    form->Button1Click();
    EXPECT_EQ(dump(), before);
}

TEST_F(ImportTest, DatabaseWithCustomersIsRefusedWithTheMenusMessage)
{
    exec(newFile, {"INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (1, 'TYPED SINCE')"});
    openForm();
    const QString before = dump();
    // A customer row makes the database not clean, so the start is refused with the same message
    // the menus use.
    EXPECT_THROW(form->Button1Click(), db::AbortException);
    EXPECT_EQ(ui::script()->texts(), QStringList{maintenance::notCleanMessage()});
    EXPECT_EQ(dump(), before);
}

TEST_F(ImportTest, BadOldFilesAreNamedAndChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* expected;
    };
    // Each case spoils the old file in one way and names the text the error must contain.
    const Case cases[] = {
        {"not a database",
         [](const QString& f) {
             QFile::remove(f);
             QFile out(f);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' do not start like an SQLite file, so the file cannot be opened as
             // a database.
             out.write(QByteArray(4096, 'x'));
         },
         "is not a Kestrovane 4.2 database"},
        {"table missing", [](const QString& f) { exec(f, {"DROP TABLE Backup"}); }, "Backup"},
        {"field missing", [](const QString& f) { shopfile::dropField(f, "Parts", "BILL_NUMBER"); }, "BILL_NUMBER"},
        {"text in a number field",
         [](const QString& f) { exec(f, {"UPDATE Vehicles SET VEHICLE_MILES = 'many' WHERE COD = 8"}); },
         "'many' is not a valid value for the field VEHICLE_MILES of the table Vehicles"},
        {"duplicate keys",
         [](const QString& f) {
             // The table is rebuilt without its key, so two rows can share key 31.
             exec(f, {"ALTER TABLE \"Group\" RENAME TO g0",
                      "CREATE TABLE \"Group\" (COD_GROUP INTEGER, GROUP_NAME TEXT)",
                      "INSERT INTO \"Group\" VALUES (31, 'BRAKES'), (31, 'AGAIN')", "DROP TABLE g0"});
         },
         "Group"},
    };
    const QString before = dump();
    // The untouched old file is kept aside, so each case starts from a fresh copy rather than from
    // the previous case's damage.
    const QString pristine = oldFile + ".pristine";
    ASSERT_TRUE(QFile::copy(oldFile, pristine));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(oldFile);
        ASSERT_TRUE(QFile::copy(pristine, oldFile));
        c.spoil(oldFile);
        try {
            maintenance::importOldDatabase(database(), oldFile);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(c.expected)) << e.text().toStdString();
        }
        // A refused old file leaves every table and counter of today's file as it was.
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(ImportTest, OldFileLockedByAnotherProgramIsNamed)
{
    db::SqliteConnection other;
    other.open(oldFile);
    // An exclusive transaction with a pending write holds the old file's lock until the rollback.
    other.exec("BEGIN EXCLUSIVE");
    other.exec("UPDATE Cust SET CUST_NAME = 'X'");
    const QString before = dump();
    try {
        maintenance::importOldDatabase(database(), oldFile);
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        // The error must say that another program holds the file.
        EXPECT_TRUE(e.text().contains("locked by another program")) << e.text().toStdString();
    }
    // The lock is released before the comparison.
    other.exec("ROLLBACK");
    EXPECT_EQ(dump(), before);
}

TEST_F(ImportTest, AnotherCopySeesNoneOrAllOfTheImport)
{
    // The other copy reads the counts of four tables in one statement, again and again, from
    // before the import begins until it sees the counts the import ends with (or two minutes,
    // a safety net, have passed).
    // Each copy's waits for the other's reads and writes are safety nets of a minute.
    module->ABSDatabase->setBusyTimeout(60000);
    // The peer is a second process with its own connection to today's file.
    testsupport::PeerProcess peer("kvpeer", newFile, 60000);
    // Gives the final tuple and a time limit; the peer answers "watching" once it has started
    // reading.
    ASSERT_EQ(peer.send("watchcounts 2/2/1/4 120000"), "watching");
    maintenance::importOldDatabase(database(), oldFile);
    // The peer answers with every tuple it saw, separated by commas.
    const QString seen = peer.answer();
    // Customers, vehicles, labor lines and cash-book rows: none before, the old file's after.
    const QStringList allowed{"0/0/0/0", "2/2/1/4"};
    ASSERT_FALSE(seen.isEmpty());
    for (const QString& tuple : seen.split(',')) {
        EXPECT_TRUE(allowed.contains(tuple)) << tuple.toStdString() << " in " << seen.toStdString();
    }
    // The final state must actually have been seen, not only the empty one.
    EXPECT_TRUE(seen.contains("2/2/1/4")) << seen.toStdString();
}

// The window on a real display, on two screen sizes (screenshots left in the build folder as
// xvfb-import-*.png).
TEST(XvfbImport, WindowOnRealDisplays)
{
    // A non-empty reason means this run does not start the display, and the test is skipped with
    // that reason.
    const std::string why = testsupport::outerXvfbSkip();
    if (!why.empty())
        GTEST_SKIP() << why;
    // Runs the matching tests again under Xvfb, once on each of the two screen sizes.
    testsupport::runUnderXvfbOn("XvfbImportInner*", testsupport::kSmallAndLargeScreen);
}

// The inner run gets the same files and data module as the other import tests.
class XvfbImportInner : public testsupport::XvfbInner<ImportTest> {};

TEST_F(XvfbImportInner, ShownInTheMiddleWithStartEnabled)
{
    form = std::make_unique<TFormImportData>();
    form->show();
    // Shown, not activated by hand: the check on texts and Button1 below depends on what showing
    // the window itself does.
    ASSERT_TRUE(testsupport::waitFor([&] { return form->isActiveWindow(); }, 60000));
    testsupport::settle(300);
    const QRect screen = form->screen()->availableGeometry();
    // The screen width names the screenshot, so the two sizes do not overwrite each other.
    const QString size = QString::number(screen.width());
    testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-import-%1.png").arg(size));
    EXPECT_TRUE(ui::script()->texts().isEmpty());
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(form->width(), 719);
    // The window frame's centre must lie within 20 pixels of the screen centre, across the width.
    EXPECT_LE(std::abs(form->frameGeometry().center().x() - screen.center().x()), 20);
    EXPECT_TRUE(screen.contains(form->frameGeometry()));
    // The instructions are whole: the memo shows its last line without scrolling.
    EXPECT_EQ(form->Memo1->verticalScrollBar()->maximum(), 0);
    form->hide();
}

} // namespace
