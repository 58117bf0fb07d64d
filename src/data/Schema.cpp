/*
 * Declares every table of the shop's file once, as field and index definitions built by small
 * helper functions, and keeps them in a static vector made on first use. Lookups match a table
 * name without regard to case. createTables turns each definition into SQL through
 * db::createTableSql and runs all of it in one immediate transaction, and checkTables hands each
 * definition to db::checkTable. makeDatabaseFile builds a whole new file under a ".new" name
 * beside the target and only then moves it into place, so a failed build leaves the target as it
 * was.
 */
#include "data/Schema.h"

#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace schema {

namespace {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

// These helpers give a size only for texts (0 for every other type) and mark no field required;
// GroupAutoFill's COD is set required by hand further down.
FieldDef autoInc(const char* name) { return {name, FieldType::AutoInc, 0, false}; }
FieldDef integer(const char* name) { return {name, FieldType::Integer, 0, false}; }
FieldDef text(const char* name, int size) { return {name, FieldType::String, size, false}; }
FieldDef currency(const char* name) { return {name, FieldType::Currency, 0, false}; }
FieldDef date(const char* name) { return {name, FieldType::Date, 0, false}; }
FieldDef timeOfDay(const char* name) { return {name, FieldType::Time, 0, false}; }
FieldDef boolean(const char* name) { return {name, FieldType::Boolean, 0, false}; }

// Differs from plain only in its third member, which is true here, and in the optional case-blind
// flag; the trailing {} leaves thenFields empty.
IndexDef primary(const char* name, const char* field, bool caseInsensitive = false)
{
    return {name, field, true, caseInsensitive, {}};
}
// A single-field index with both flags false and no further fields.
IndexDef plain(const char* name, const char* field) { return {name, field, false, false, {}}; }
// Indexes that only this program's files have: they let the open orders, one order's lines,
// one customer's ledger rows and a payment's cash-book mirror be found without reading the
// whole table (the started-orders view, the order totals, the customer's erase guard and
// account, the mirror's find, rewrite and delete). The ...EXACT ones hold the exact texts of a
// name, plate or part code that the search bars find by a case-sensitive prefix: a prefix
// that no row has is told in one search (see Dataset::locate). A file without them still
// opens and works, only slower.
IndexDef ownIndex(const char* name, const char* field) { return plain(name, field); }
// An own index over several fields: a ledger's rows of one account and kind in date order,
// so that a screen of the account window is read from the index without sorting the
// account's rows. Such an index also serves every search on its first field.
IndexDef ownIndex(const char* name, const char* field, QStringList thenFields)
{
    // Starts from a plain index and moves the further field names in, so BYCUST orders by
    // COD_CUST, then INVOICE_PAYM, then TRANSACTION_DATE.
    IndexDef ix = plain(name, field);
    ix.thenFields = std::move(thenFields);
    return ix;
}
// Same as plain but with the case-blind flag set; the ...EXACT companions made by ownIndex keep
// the case-sensitive order beside it.
IndexDef noCase(const char* name, const char* field) { return {name, field, false, true, {}}; }

// The fields of a service order; the archive of deleted orders holds all but the last.
std::vector<FieldDef> serviceFields()
{
    // The order of this list matters: the archive drops the last entry, so INVOICE_TITLE must stay
    // last or another field would go missing from DeletedServices.
    return {
        integer("COD_SERVICE"),
        integer("COD_CUST"),
        text("CUST_NAME", 40),
        text("CUST_ADDRESS", 40),
        text("CUST_CITY", 30),
        text("CUST_ZIP_CODE", 10),
        text("CUST_PHONE", 60),
        text("VEHICLE_VIN", 30),
        text("VEHICLE_PLATE", 10),
        text("VEHICLE_MODEL", 20),
        text("VEHICLE_MARK", 15),
        text("VEHICLE_YEAR", 4),
        text("VEHICLE_FACTORY_DATE", 7),
        text("VEHICLE_MOTOR", 20),
        text("VEHICLE_COLOR", 8),
        text("VEHICLE_AIR_COND", 11),
        text("VEHICLE_FOUR_BY_FOUR", 11),
        text("VEHICLE_TRANSM_TYPE", 15),
        integer("VEHICLE_MILES"),
        currency("SERVICE_TOTAL"),
        date("SERVICE_DATE"),
        currency("LABOR_TOTAL"),
        currency("PARTS_TOTAL"),
        currency("DUE_TOTAL"),
        currency("TAX_TOTAL"),
        currency("DISCOUNT"),
        text("STATUS_BILL", 15),
        text("NOTES", 100),
        boolean("PRINT_NOTES"),
        currency("TAX_PAR_PERC"),
        currency("TAX_LAB_PERC"),
        boolean("PRINT_SUBTOTAL"),
        text("INVOICE_COLOR", 10),
        text("INVOICE_TITLE", 20),
    };
}

// Builds the list in the fixed order that tables() promises; createTables makes the tables in this
// order and checkTables reports the first one missing in this order.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    // Customers: COD_CUST is the key that vehicles, orders and ledger rows carry, and the name has
    // both a case-blind index and a case-sensitive exact one.
    t.push_back({"Cust",
                 {autoInc("COD_CUST"), text("CUST_NAME", 50), text("CUST_ADDRESS", 50),
                  text("CUST_CITY", 30), text("CUST_ZIP_CODE", 10), text("CUST_PHONE", 100)},
                 {primary("idxPrimaryKey", "COD_CUST"), noCase("BYNAME", "CUST_NAME"),
                  ownIndex("BYNAMEEXACT", "CUST_NAME")}});

    // Vehicles point to their customer through COD_CUST; their own key is COD, while orders and
    // ledger rows carry the VIN instead.
    t.push_back({"Vehicles",
                 {autoInc("COD"), text("VEHICLE_VIN", 30), text("VEHICLE_PLATE", 10),
                  text("VEHICLE_MODEL", 20), text("VEHICLE_MARK", 15), text("VEHICLE_YEAR", 4),
                  text("VEHICLE_FACTORY_DATE", 7), text("VEHICLE_MOTOR", 20),
                  text("VEHICLE_COLOR", 8), integer("VEHICLE_MILES"),
                  boolean("VEHICLE_TRANSM_TYPE"), boolean("VEHICLE_FOUR_BY_FOUR"),
                  boolean("VEHICLE_AIR_COND"), integer("COD_CUST")},
                 {noCase("BYCUST", "COD_CUST"), plain("BYVEHICLE", "VEHICLE_VIN"),
                  noCase("BYPLATE", "VEHICLE_PLATE"), primary("idxPrimaryKey", "COD"),
                  ownIndex("BYPLATEEXACT", "VEHICLE_PLATE")}});

    // Service orders have no primary index: the order number comes from Last_Service.
    // BYSTATUS_BILL and BYSERVICE (the search of an order by its number) are of the file's
    // own indexes (see ownIndex above).
    t.push_back({"Services", serviceFields(),
                 {noCase("BYVEHICLE", "VEHICLE_VIN"), ownIndex("BYSTATUS_BILL", "STATUS_BILL"),
                  ownIndex("BYSERVICE", "COD_SERVICE")}});

    // The number register: its auto-incremented key is the order number, and STATUS holds the
    // register states, indexed so that allocateNumberIn's search for CANCEL rows need not read
    // every row.
    t.push_back({"Last_Service",
                 {autoInc("LAST_SERVICE"), text("STATUS", 10)},
                 {primary("idxPrimaryKey", "LAST_SERVICE"), plain("STATUS", "STATUS")}});

    {
        // Copies the order fields so the archive has the same layout without the last one.
        std::vector<FieldDef> archived = serviceFields();
        archived.pop_back(); // INVOICE_TITLE is not archived
        // The archive gets only the case-blind VIN index.
        t.push_back({"DeletedServices", archived, {noCase("BYVEHICLE", "VEHICLE_VIN")}});
    }

    // Links an order (COD_SERVICE) to a group (COD_GROUP); deleteGroup and deleteOrderGroups
    // delete through these link rows, and BYSERVICE finds one order's links.
    t.push_back({"Service_Group",
                 {autoInc("COD_TRANSACTION"), integer("COD_SERVICE"), integer("COD_GROUP")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), plain("BYSERVICE", "COD_SERVICE"),
                  plain("BYGROUP", "COD_GROUP")}});

    // Group names, keyed by COD_GROUP, the value the link rows and the line tables carry.
    t.push_back({"Group",
                 {autoInc("COD_GROUP"), text("GROUP_NAME", 30)},
                 {primary("idxPrimaryKey", "COD_GROUP"), noCase("BYGROUP", "GROUP_NAME")}});

    // Part lines of an order's group; the own BYSERVICE index lets one order's lines be totalled
    // or deleted without reading the whole table.
    t.push_back({"Parts_By_Group",
                 {autoInc("COD_TRANSACTION"), integer("COD_GROUP"), text("COD_PART", 30),
                  integer("COD_SERVICE"), currency("QTY_PART"), text("DESCRIPTION_PART", 180),
                  currency("SELL_PRICE"), text("SUPPLIER_NAME", 60)},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), noCase("BYGROUP", "COD_GROUP"),
                  ownIndex("BYSERVICE", "COD_SERVICE")}});

    // Labor lines have the same key shape as part lines: each line belongs to one order and one
    // group at once.
    t.push_back({"Labor_By_Group",
                 {autoInc("COD_TRANSACTION"), integer("COD_GROUP"), integer("COD_SERVICE"),
                  text("LABOR_DESCRIPTION", 196), currency("QTY_HOURS"), currency("HOUR_PRICE")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), noCase("BYGROUP", "COD_GROUP"),
                  ownIndex("BYSERVICE", "COD_SERVICE")}});

    {
        // The only field in the schema that is marked required.
        FieldDef cod = autoInc("COD");
        cod.required = true;
        IndexDef byGroup = plain("IndexName", "COD_GROUP");
        // Index names are global to the file, and Return has an IndexName too.
        byGroup.sqlName = QStringLiteral("GroupAutoFill_IndexName");
        // GroupAutoFill declares no primary index, only its group index.
        t.push_back({"GroupAutoFill",
                     {cod, integer("COD_GROUP"), text("COD_NUMBER", 20), integer("QTY"),
                      text("DESCRIPTION", 180), currency("PRICE")},
                     {byGroup}});
    }

    // Each row is one part purchase, with its supplier, bill, cost and sell prices; the case-blind
    // and exact indexes back the searches by name and by part code.
    t.push_back({"Parts",
                 {autoInc("COD_TRANSACTION"), text("COD_PART", 35), integer("COD_SUPPLIER"),
                  text("BILL_NUMBER", 10), date("DATE_TRANSACTION"), text("DESCRIPTION_PART", 50),
                  currency("COST_PRICE"), currency("SELL_PRICE")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), noCase("BYNAME", "DESCRIPTION_PART"),
                  noCase("BYCODPART", "COD_PART"), ownIndex("BYNAMEEXACT", "DESCRIPTION_PART"),
                  ownIndex("BYCODPARTEXACT", "COD_PART"),
                  // The supplier's erase guard asks for a part of the supplier.
                  ownIndex("BYSUPPLIER", "COD_SUPPLIER")}});

    // Suppliers, keyed by COD_SUPPLIER, the value that Parts, Account_Supp and Return carry.
    t.push_back({"Suppliers",
                 {autoInc("COD_SUPPLIER"), text("SUPPLIER_NAME", 50), text("SUPPLIER_ADDRESS", 50),
                  text("SUPPLIER_CITY", 30), text("SUPPLIER_ZIP_CODE", 10),
                  text("SUPPLIER_PHONE", 100)},
                 {primary("idxPrimaryKey", "COD_SUPPLIER"), noCase("BYNAME", "SUPPLIER_NAME")}});

    // The customer ledger: INVOICE_PAYM tells invoice rows from payment rows, and COD_SERVICE ties
    // an invoice to its order (applyStatusRules writes it with INVOICE_PAYM 1); the three-field
    // BYCUST serves the account window's screens.
    t.push_back({"Account_Cust",
                 {autoInc("COD_TRANSACTION"), integer("COD_SERVICE"), integer("COD_CUST"),
                  text("VEHICLE_VIN", 30), date("TRANSACTION_DATE"), boolean("INVOICE_PAYM"),
                  text("CASH_CHECK_CARD", 100), currency("TOTAL_VALUE")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), noCase("byDate", "TRANSACTION_DATE"),
                  plain("ByService", "COD_SERVICE"),
                  ownIndex("BYCUST", "COD_CUST", {"INVOICE_PAYM", "TRANSACTION_DATE"})}});

    // The supplier ledger, with the same three-field shape of own index as the customer ledger,
    // led by COD_SUPPLIER.
    t.push_back({"Account_Supp",
                 {autoInc("COD_TRANSACTION"), integer("COD_SUPPLIER"), date("TRANSACTION_DATE"),
                  currency("TOTAL_VALUE"), boolean("INVOICE_PAYM"), text("BILL_NOTES", 100)},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), plain("byDATE", "TRANSACTION_DATE"),
                  noCase("BySUPPLIER", "COD_SUPPLIER"),
                  ownIndex("BYSUPPDATE", "COD_SUPPLIER", {"INVOICE_PAYM", "TRANSACTION_DATE"})}});

    // The cash book: COD_TRANS_CUST and COD_TRANS_SUPP hold the key of the ledger row an entry
    // mirrors, and their own indexes let the mirror of a given ledger row be found, rewritten or
    // deleted.
    t.push_back({"Account_My_Company",
                 {autoInc("COD_TRANSACTION"), currency("TOTAL_VALUE"), boolean("DEPOSIT_DRAWL"),
                  date("TRANSACTION_DATE"), text("TRANSACTION", 20), text("NOTES", 100),
                  integer("COD_TRANS_CUST"), integer("COD_TRANS_SUPP")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), plain("byDATE", "TRANSACTION_DATE"),
                  ownIndex("BYTRANSCUST", "COD_TRANS_CUST"), ownIndex("BYTRANSSUPP", "COD_TRANS_SUPP")}});

    // The name and phone are as wide as the windows' field components take them.
    t.push_back({"Employee",
                 {autoInc("COD_EMPLOYEE"), text("EMP_NAME", 50), text("EMP_PHONE", 100),
                  currency("EMP_SALARY")},
                 {primary("idxPrimaryKey", "COD_EMPLOYEE"), plain("ByName", "EMP_NAME")}});

    // Company details: COD_COMPANY is a plain integer, not auto-incremented, and the table has no
    // index at all.
    t.push_back({"My_Company",
                 {integer("COD_COMPANY"), text("COMPANY_NAME", 50), text("COMPANY_ADDRESS", 50),
                  text("COMPANY_CITY", 50), text("COMPANY_ZIP_CODE", 10), text("COMPANY_STATE", 50),
                  text("COMPANY_COUNTRY", 30), text("COMPANY_PHONE", 100), text("COMPANY_EMAIL", 50)},
                 {}});

    // A log of backups, with ByDate ordering them by date.
    t.push_back({"Backup",
                 {autoInc("COD_TRANSACTION"), date("DATE_TRANSACTION"), text("STATUS_BACKUP", 70),
                  timeOfDay("HOURS_BACKUP")},
                 {primary("idxPrimaryKey", "COD_TRANSACTION"), plain("ByDate", "DATE_TRANSACTION")}});

    // Free-text to-do items: a key and a description of up to 500 characters.
    t.push_back({"To_Do_List",
                 {autoInc("COD_TRANSACTION"), text("DESCRIPTION", 500)},
                 {primary("idxPrimaryKey", "COD_TRANSACTION")}});

    {
        // Return's key is the only case-blind primary index, and like GroupAutoFill's index it
        // gets a distinct SQL name.
        IndexDef key = primary("IndexName", "Cod", true);
        key.sqlName = QStringLiteral("Return_IndexName");
        t.push_back({"Return",
                     {autoInc("Cod"), text("Cod_part", 20), text("Description", 20),
                      integer("Cod_Supplier"), date("DateReturn"), boolean("Returned"),
                      integer("Qty"), text("Reason", 30)},
                     {key, plain("ByDate", "DateReturn"), noCase("BySupplier", "Cod_Supplier")}});
    }

    return t;
}

} // namespace

const std::vector<db::TableDef>& tables()
{
    // Built on the first call only; every later call returns the same vector, so the references
    // and pointers that table and findTable hand out stay valid for the program's life.
    static const std::vector<db::TableDef> all = buildTables();
    return all;
}

const db::TableDef* findTable(const QString& name)
{
    // A linear walk in tables() order where the first name matching without regard to case wins,
    // so findTable("cust") gives the Cust table.
    for (const auto& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const db::TableDef& table(const QString& name)
{
    // A missing name becomes a DbError with the TableNotFound code rather than a null.
    if (const db::TableDef* t = findTable(name))
        return *t;
    throw db::DbError(db::code::TableNotFound, QStringLiteral("Table '%1' not found").arg(name));
}

// The full schema; the overload below takes any list of tables.
void createTables(db::SqliteConnection& conn) { createTables(conn, tables()); }

void createTables(db::SqliteConnection& conn, const std::vector<db::TableDef>& tableList)
{
    // BEGIN IMMEDIATE takes the write lock before the first statement, so no other connection can
    // start writing halfway through the build.
    conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Each table may yield several statements, run in the order createTableSql returns them.
        for (const auto& t : tableList)
            for (const QString& sql : db::createTableSql(t))
                conn.exec(sql);
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failed ROLLBACK is ignored so that the error which stopped the build is the one
        // rethrown, and no table of the list is left behind.
        try { conn.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
        throw;
    }
}

void checkTables(db::SqliteConnection& conn)
{
    // Stops at the first table that db::checkTable rejects, in tables() order.
    for (const auto& t : tables())
        db::checkTable(conn, t);
}

QString makeDatabaseFile(const QString& fileName, bool overwrite)
{
    return makeDatabaseFile(fileName, overwrite, tables());
}

QString makeDatabaseFile(const QString& fileName, bool overwrite, const std::vector<db::TableDef>& tableList)
{
    // The checks run in this order: no name, then an existing file without overwrite, then an
    // existing path that is not a file, then a folder that cannot be made.
    if (fileName.isEmpty())
        return QStringLiteral("No file name given");
    const QFileInfo target(fileName);
    if (target.exists() && !overwrite)
        return QStringLiteral("The file %1 exists already; it was left unchanged").arg(fileName);
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is not a file").arg(fileName);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("Cannot make the folder %1").arg(target.absolutePath());

    // Build the file beside the target, then put it in place whole.
    const QString work = target.absoluteFilePath() + QStringLiteral(".new");
    // Clears a work file and journal that an earlier failed run may have left, so the build starts
    // from nothing.
    QFile::remove(work);
    QFile::remove(work + QStringLiteral("-journal"));
    try {
        // The connection lives only in this block, so it is gone before the file is moved.
        db::SqliteConnection conn;
        conn.open(work, /*create*/ true);
        // DELETE journal mode removes the journal at each commit, so after close the work file is
        // the only file to move; WAL mode would leave -wal and -shm files beside it.
        conn.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        createTables(conn, tableList);
        // Closed inside the try, so a failure on close is also caught below as a DbError.
        conn.close();
    } catch (const db::DbError& e) {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        return e.text();
    }
    // QFile::rename does not replace an existing file, so the old target is removed first; if that
    // fails, the finished work file is dropped and the target stays.
    if (target.exists() && !QFile::remove(target.absoluteFilePath())) {
        QFile::remove(work);
        return QStringLiteral("Cannot replace %1").arg(fileName);
    }
    // A failed rename drops the work file and reports that the target could not be written.
    if (!QFile::rename(work, target.absoluteFilePath())) {
        QFile::remove(work);
        return QStringLiteral("Cannot write %1").arg(fileName);
    }
    // The empty text is the success signal.
    return {};
}

} // namespace schema
