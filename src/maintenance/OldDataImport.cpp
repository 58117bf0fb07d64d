/*
 * Imports the previous version's database into the open one. findOldDatabaseFile finds the old
 * file under the drive root, matching names without regard to case. checkOldDatabase opens the
 * file on a separate connection, checks each old table against the old schema, and looks for text
 * in number fields. importStatements builds one INSERT ... SELECT per target table;
 * sourceExpression maps each target field to a constant, a rounded, cut or plain column of the
 * attached schema, or a CASE. importOldDatabase runs the check and builds the statements before
 * attaching anything, then empties and refills the target tables in one write transaction, in
 * targetTables order.
 */
#include "maintenance/OldDataImport.h"

#include "data/OldSchema.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

namespace {

using db::FieldType;
using db::quoteName;

// The schema name the old file is attached under; importStatements and importOldDatabase must both
// use this one value.
const QString kAttached = QStringLiteral("old");

// Money and quantities travelled as text with the system's currency decimals.
constexpr int kCurrencyDecimals = 2;

// The types whose old values must be stored as numbers; checkOldDatabase looks for text or blob
// values only in fields of these types.
bool isNumber(FieldType t)
{
    return t == FieldType::AutoInc || t == FieldType::Integer || t == FieldType::Boolean || t == FieldType::Currency;
}

// The entry of a folder whose name matches without regard to letter case; empty when none.
QString entryNoCase(const QString& folder, const QString& name, QDir::Filters filter)
{
    // The exact name is tried first, which needs no listing and accepts an entry of any type. Only
    // then are the entries scanned, hidden ones included, and the first that matches ignoring case
    // wins.
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    if (QFileInfo(dir.filePath(name)).exists())
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(filter | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// The value that a target field receives, as an expression over the old table's row.
QString sourceExpression(const db::TableDef& target, const db::FieldDef& field, const db::TableDef& old)
{
    const QString t = target.name, f = field.name;
    const auto is = [&](const char* table, const char* name) {
        return t == QLatin1String(table) && f == QLatin1String(name);
    };
    // The fields that the previous version did not have, and those it fills with fixed values.
    if (is("Services", "PRINT_SUBTOTAL"))
        return QStringLiteral("1");
    if (is("Services", "INVOICE_TITLE"))
        return QStringLiteral("'SERVICE ORDER:'");
    if (is("Services", "INVOICE_COLOR"))
        return QStringLiteral("'clBlack'");
    if (is("My_Company", "COMPANY_ZIP_CODE") || is("My_Company", "COMPANY_COUNTRY"))
        return QStringLiteral("'N/A'");
    const QString col = quoteName(f);
    // A NULL percentage becomes 6; any other value is rounded to the currency decimals, so 7.456
    // becomes 7.46.
    if (is("Services", "TAX_PAR_PERC") || is("Services", "TAX_LAB_PERC"))
        return QStringLiteral("CASE WHEN %1 IS NULL THEN 6 ELSE ROUND(%1, %2) END").arg(col).arg(kCurrencyDecimals);
    // TRANSACTION is double-quoted because it is an SQL keyword; supplier and other payments get
    // -1, and every other row keeps its old value.
    if (is("Account_My_Company", "COD_TRANS_CUST"))
        return QStringLiteral("CASE WHEN \"TRANSACTION\" IN ('SUPPLIER PAYMENT', 'OTHER PAYMENT') THEN -1 ELSE %1 END")
            .arg(col);
    // A target field with no rule above and no field of the same name in the old table stops the
    // import. importStatements runs before the ATTACH, so nothing has changed at that point.
    if (!old.field(f))
        throw db::DbError(db::code::FieldNotFound,
                          QStringLiteral("The import has no value for %1.%2").arg(t, f));
    switch (field.type) {
    case FieldType::Currency:
        return QStringLiteral("ROUND(%1, %2)").arg(col).arg(kCurrencyDecimals);
    case FieldType::String:
        // Whole up to today's width; a longer value is cut to it.
        return QStringLiteral("substr(%1, 1, %2)").arg(col).arg(field.size);
    default:
        return col;
    }
}

// The target tables in the import's order: the previous version's tables but Return.
std::vector<const db::TableDef*> targetTables()
{
    // Every old table except Return must also exist in today's schema under the same name.
    // importStatements and importOldDatabase both call this, so their lists line up index for
    // index.
    std::vector<const db::TableDef*> out;
    for (const db::TableDef& old : schema::oldTables())
        if (old.name != QLatin1String("Return"))
            out.push_back(&schema::table(old.name));
    return out;
}

QString nativePath(const QString& file) { return QDir::toNativeSeparators(file); }

// Names the table in an engine error raised while it was copied.
[[noreturn]] void rethrowFor(const QString& table, const db::DbError& e)
{
    // The engine's native code is kept, so callers can still tell a lock from other failures.
    throw db::DbError(e.nativeCode(), QStringLiteral("Import of the table %1: %2").arg(table, e.text()));
}

} // namespace

QString findOldDatabaseFile()
{
    const QString folder = entryNoCase(os::driveRoot(), QStringLiteral("Kestrovane 4.2"), QDir::Dirs);
    if (folder.isEmpty())
        return {};
    const QString file = entryNoCase(folder, QStringLiteral("Kestrovane42.Abs"), QDir::Files);
    // An entry found under that name may be a folder; only a regular file is returned.
    return file.isEmpty() || !QFileInfo(file).isFile() ? QString() : file;
}

void checkOldDatabase(const QString& fileName)
{
    // The file is checked before it is opened, so that a missing or unreadable file gets its own
    // message instead of an engine error.
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw db::DbError(db::code::FileMissing,
                          QStringLiteral("The Kestrovane 4.2 database %1 was not found").arg(nativePath(fileName)));
    if (!info.isReadable())
        throw db::DbError(db::code::FileUnreadable,
                          QStringLiteral("The Kestrovane 4.2 database %1 cannot be read").arg(nativePath(fileName)));
    db::SqliteConnection conn;
    try {
        conn.open(fileName);
        // A lock held by another program is waited on for up to 2000 ms before the error comes.
        conn.setBusyTimeout(2000);
        // The engine reads the header only now.
        conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const db::DbError& e) {
        // Only a lock gets the advice to close the other program; any other failure at this point
        // means the file is not an old database.
        if (e.nativeCode() == db::code::TableLocked)
            throw db::DbError(e.nativeCode(), QStringLiteral("The Kestrovane 4.2 database %1 is locked by another "
                                                             "program: close it and try again")
                                                  .arg(nativePath(fileName)));
        throw db::DbError(e.nativeCode(), QStringLiteral("%1 is not a Kestrovane 4.2 database: %2")
                                              .arg(nativePath(fileName), e.text()));
    }
    for (const db::TableDef& t : schema::oldTables()) {
        try {
            // A missing table or field comes back with the file's name added.
            db::checkTable(conn, t);
        } catch (const db::DbError& e) {
            throw db::DbError(e.nativeCode(), QStringLiteral("%1 is not a Kestrovane 4.2 database: %2")
                                                  .arg(nativePath(fileName), e.text()));
        }
        // Return is checked for its tables and fields but is neither scanned nor imported.
        if (t.name == QLatin1String("Return"))
            continue;
        // Text where a number belongs would not convert: the first such value is named.
        QStringList bad;
        for (const db::FieldDef& f : t.fields)
            if (isNumber(f.type))
                bad << QStringLiteral("typeof(%1) IN ('text', 'blob')").arg(quoteName(f.name));
        if (bad.isEmpty())
            continue;
        // One query over all number fields joined with OR, for example typeof("A") IN (...) OR
        // typeof("B") IN (...), finds one offending row if there is any.
        const QVariant row = conn.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT 1")
                                             .arg(quoteName(t.name), bad.join(QStringLiteral(" OR "))));
        if (row.isNull())
            continue;
        // That row is then queried again field by field, so the error names the first field in
        // schema order that holds text.
        for (const db::FieldDef& f : t.fields) {
            if (!isNumber(f.type))
                continue;
            const QVariant v = conn.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ? AND typeof(%1) IN "
                                                          "('text', 'blob')")
                                               .arg(quoteName(f.name), quoteName(t.name)),
                                           {row});
            if (v.isValid())
                throw db::DbError(db::code::FieldError,
                                  QStringLiteral("'%1' is not a valid value for the field %2 of the table %3 "
                                                 "in the Kestrovane 4.2 database")
                                      .arg(v.toString(), f.name, t.name));
        }
    }
}

QStringList importStatements()
{
    QStringList out;
    for (const db::TableDef* target : targetTables()) {
        // Never null, since targetTables takes every name from the old tables.
        const db::TableDef* old = schema::findOldTable(target->name);
        QStringList columns, values;
        for (const db::FieldDef& f : target->fields) {
            columns << quoteName(f.name);
            values << sourceExpression(*target, f, *old);
        }
        // For a table T with fields A and B, the result looks like INSERT INTO main."T" ("A", "B")
        // SELECT "A", ROUND("B", 2) FROM old."T".
        out << QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%1")
                   .arg(quoteName(target->name), columns.join(QStringLiteral(", ")),
                        values.join(QStringLiteral(", ")), kAttached);
    }
    return out;
}

void importOldDatabase(db::Database& target, const QString& oldFile)
{
    // The import needs its own transaction, so an open one is refused rather than nested.
    if (!target.isOpen())
        throw db::DbError(db::code::DatasetState, QStringLiteral("The database is not open: nothing can be imported"));
    if (target.inTransaction())
        throw db::DbError(db::code::DatasetState,
                          QStringLiteral("Nothing can be imported while a change is being written"));
    // Both steps can throw, and both run before the ATTACH, so a bad file or an unmapped field
    // leaves the database and its connection untouched.
    checkOldDatabase(oldFile);
    const QStringList inserts = importStatements();

    db::SqliteConnection& conn = target.connection();
    conn.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kAttached), {oldFile});
    // Its destructor runs on every exit, success or throw, and swallows its own errors so that
    // they cannot replace the exception in flight. The inner braces below end the transaction
    // before this detach runs.
    struct Detach {
        db::SqliteConnection& conn;
        ~Detach()
        {
            try { conn.exec(QStringLiteral("DETACH DATABASE %1").arg(kAttached)); } catch (...) {}
        }
    } detach{conn};

    {
        db::Transaction tx(target);
        // Another copy may have added customers since the window opened: the check belongs
        // to the same write.
        if (databaseHoldsCustomers(target))
            throw DatabaseNotClean();
        const std::vector<const db::TableDef*> tables = targetTables();
        for (const db::TableDef* t : tables) {
            try {
                // Every target table is emptied before any of them is filled.
                conn.exec(QStringLiteral("DELETE FROM main.%1").arg(quoteName(t->name)));
            } catch (const db::DbError& e) {
                rethrowFor(t->name, e);
            }
        }
        // The keys start again above the highest imported one.
        QStringList names;
        for (const db::TableDef* t : tables)
            names << QStringLiteral("'%1'").arg(t->name);
        // With no row left in sqlite_sequence, the engine continues from the table's largest key.
        // Imported keys up to 250 give 251 next, whatever the old counter held.
        conn.exec(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name IN (%1)").arg(names.join(',')));
        // inserts[i] belongs to tables[i] because both lists come from targetTables in the same
        // order.
        for (size_t i = 0; i < tables.size(); ++i) {
            try {
                conn.exec(inserts[int(i)]);
            } catch (const db::DbError& e) {
                rethrowFor(tables[i]->name, e);
            }
        }
        target.bumpGeneration();
        tx.commit();
    }
}

bool databaseHoldsCustomers(db::Database& database)
{
    // EXISTS gives 0 or 1, so no count of the rows is made.
    return database.connection().scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Cust)")).toLongLong() != 0;
}

QString notCleanMessage()
{
    return QStringLiteral("The Kestrovane 4.3 database isn't clean. Uninstall and reinstall the software with an "
                          "empty database.");
}

} // namespace maintenance
