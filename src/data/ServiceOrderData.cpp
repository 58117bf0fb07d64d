/*
 * Keeps the order-number register and the writes around a service order as bound SQL on the
 * database's connection, grouped into write transactions. writeInTransaction is the retry loop
 * that the one-transaction steps (allocateNumber, deleteGroup, exitNewOrder) go through, while the
 * ...In, mark and delete helpers rely on the caller's transaction. saveOrder installs temporary
 * hooks on the order dataset, so the number is marked POST and the invoice row is booked or
 * removed inside the post's own write; EraseHook does the same for deletes. A CANCEL number is
 * handed out again before any new one.
 */
#include "data/ServiceOrderData.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"

namespace orders {

// The register's STATUS texts, written by markNumber and looked up by allocateNumberIn.
const char* const kNew = "NEW";
const char* const kPost = "POST";
const char* const kCancel = "CANCEL";
const char* const kDeleted = "DELETED";

namespace {

// The SQL literal is read as Latin-1, and the values bind to ?1, ?2, ... in list order on the
// database's own connection.
QVariant scalar(db::Database& database, const char* sql, const QVariantList& binds)
{
    return database.connection().scalar(QString::fromLatin1(sql), binds);
}

void exec(db::Database& database, const char* sql, const QVariantList& binds)
{
    database.connection().exec(QString::fromLatin1(sql), binds);
}

} // namespace

bool writeInTransaction(db::Database& database, const std::function<void()>& writes,
                        const std::function<bool(const db::DbError&)>& askRetry)
{
    // Loops until the writes commit (true) or askRetry says no (false); each pass opens a fresh
    // transaction and redoes every write from the start.
    for (;;) {
        try {
            db::Transaction tx(database);
            writes();
            // Only a commit ends the step as done; a throw from commit itself lands in the catch
            // like a failed write.
            tx.commit();
            return true;
        } catch (const db::DbError& e) {
            // The transaction is rolled back by now: the question waits with no lock held.
            if (database.inTransaction())
                database.rollback();
            // Only db::DbError is handled in this catch; any other exception leaves the loop at
            // once.
            if (!askRetry)
                throw;
            // False from askRetry abandons the step; true runs the loop again.
            if (!askRetry(e))
                return false;
        }
    }
}

// ---- the number register ----

qint64 allocateNumberIn(db::Database& database)
{
    // The register's STATUS order, ties by number: the lowest "CANCEL" number.
    const QVariant reused = scalar(database,
                                   "SELECT LAST_SERVICE FROM Last_Service WHERE STATUS = ?1 "
                                   "ORDER BY LAST_SERVICE LIMIT 1",
                                   {QString::fromLatin1(kCancel)});
    // A CANCEL number is reused before a new one is made: with rows 3 and 5 at CANCEL and 7 at
    // POST, 3 comes back, now marked NEW.
    if (!reused.isNull()) {
        const qint64 number = reused.toLongLong();
        markNumber(database, number, QString::fromLatin1(kNew));
        return number;
    }
    // With no CANCEL row, a new NEW row is inserted, and its auto-incremented key, read back as
    // the last insert id, is the number.
    exec(database, "INSERT INTO Last_Service (STATUS) VALUES (?1)", {QString::fromLatin1(kNew)});
    return database.connection().lastInsertRowId();
}

qint64 allocateNumber(db::Database& database, const std::function<bool(const db::DbError&)>& askRetry)
{
    qint64 number = 0;
    // The lambda sets number on the pass that commits; an abandoned step returns 0, which
    // requireNumberAndCustomer also counts as no number.
    if (!writeInTransaction(database, [&] { number = allocateNumberIn(database); }, askRetry))
        return 0;
    return number;
}

void markNumber(db::Database& database, qint64 number, const QString& status)
{
    // A number with no register row matches nothing and changes nothing, without an error.
    exec(database, "UPDATE Last_Service SET STATUS = ?1 WHERE LAST_SERVICE = ?2", {status, number});
}

QString numberState(db::Database& database, qint64 number)
{
    // A missing row gives a null value, whose text is empty.
    return scalar(database, "SELECT STATUS FROM Last_Service WHERE LAST_SERVICE = ?1", {number}).toString();
}

// ---- what an order row needs ----

void requireNumberAndCustomer(db::Dataset& services)
{
    // Both fields must exist, be non-null and be non-zero; the first one failing throws and aborts
    // the write this runs inside.
    for (const char* name : {"COD_SERVICE", "COD_CUST"}) {
        const db::Field* f = services.findField(QString::fromLatin1(name));
        if (!f || f->isNull() || f->value().toLongLong() == 0)
            throw IncompleteOrder();
    }
}

namespace {
// Counts the live NewOrderStart objects, so with nested starts newOrderStarting stays true until
// the last one ends.
int g_newOrderStarts = 0;
} // namespace

NewOrderStart::NewOrderStart() { ++g_newOrderStarts; }
NewOrderStart::~NewOrderStart() { --g_newOrderStarts; }
bool newOrderStarting() { return g_newOrderStarts > 0; }

// ---- Save ----

StatusRule statusRule(const QString& status)
{
    // Matched exactly, case included: "closed" or "Closed" gives NoChange.
    if (status == QLatin1String("NEW") || status == QLatin1String("ESTIMATE"))
        return StatusRule::RemoveInvoice;
    if (status == QLatin1String("CLOSED"))
        return StatusRule::BookInvoice;
    return StatusRule::NoChange;
}

QString invoiceText(qint64 number, const QString& plate, const QString& vin, const QString& year,
                    const QString& model)
{
    // The number is padded with zeros to at least six digits: 42 gives "000042", while 1234567
    // keeps all seven.
    const QString text = QStringLiteral("INVOICE: ") + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'))
        + QStringLiteral(" PLATE: ") + plate + QStringLiteral(" VIN: ") + vin + QStringLiteral(" YEAR: ") + year
        + QStringLiteral(" MODEL: ") + model;
    // The field holds 100 characters.
    const QList<uint> chars = text.toUcs4();
    // Counted in code points rather than UTF-16 units, so a character outside the basic plane is
    // never cut in half.
    if (chars.size() <= 100)
        return text;
    // Keeps the first 100 code points and drops the rest.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 100);
}

std::optional<qint64> invoiceRowOf(db::Database& database, qint64 number)
{
    // The ledger's date order (its byDate index, case-blind), rows of one date as stored.
    const QVariant key = scalar(database,
                                "SELECT COD_TRANSACTION FROM Account_Cust WHERE COD_SERVICE = ?1 "
                                "ORDER BY TRANSACTION_DATE COLLATE NOCASE, rowid LIMIT 1",
                                {number});
    // None when the order has no row; of two rows on the same date, the one stored first (lower
    // rowid) is the invoice row.
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

void applyStatusRules(db::Database& database, const QString& status, const InvoiceRow& row)
{
    switch (statusRule(status)) {
    case StatusRule::RemoveInvoice:
        // Every ledger row carrying this order number goes, not only the first.
        exec(database, "DELETE FROM Account_Cust WHERE COD_SERVICE = ?1", {row.number});
        return;
    case StatusRule::BookInvoice: {
        // The six values bind to ?1 to ?6 of either statement; the update adds the row key as ?7.
        const QVariantList values{row.number, row.codCust, row.vin, row.total, row.date, row.text};
        if (const auto key = invoiceRowOf(database, row.number)) {
            QVariantList binds = values;
            binds << *key;
            // Rewrites only the found row and sets INVOICE_PAYM back to 1; any further rows with
            // the same number are left as they are.
            exec(database,
                 "UPDATE Account_Cust SET COD_SERVICE = ?1, COD_CUST = ?2, VEHICLE_VIN = ?3, TOTAL_VALUE = ?4, "
                 "TRANSACTION_DATE = ?5, CASH_CHECK_CARD = ?6, INVOICE_PAYM = 1 WHERE COD_TRANSACTION = ?7",
                 binds);
        } else {
            // The order's first booking: a new invoice row with INVOICE_PAYM 1.
            exec(database,
                 "INSERT INTO Account_Cust (COD_SERVICE, COD_CUST, VEHICLE_VIN, TOTAL_VALUE, TRANSACTION_DATE, "
                 "CASH_CHECK_CARD, INVOICE_PAYM) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
                 values);
        }
        return;
    }
    case StatusRule::NoChange:
        return;
    }
}

namespace {

QString fieldText(db::Dataset& ds, const char* name) { return ds.fieldByName(QString::fromLatin1(name))->asString(); }

// The save's hooks inside the post's write; the dataset's own come back when the save ends.
class PostHook {
public:
    // Moves the dataset's own hooks aside and installs the given ones; the destructor moves them
    // back, so they return even when post throws.
    PostHook(db::Dataset& ds, db::Dataset::Event before, db::Dataset::Event after)
        : m_ds(ds), m_oldBefore(std::move(ds.beforePostWrite)), m_oldAfter(std::move(ds.afterPostWrite))
    {
        m_ds.beforePostWrite = std::move(before);
        m_ds.afterPostWrite = std::move(after);
    }
    ~PostHook()
    {
        m_ds.beforePostWrite = std::move(m_oldBefore);
        m_ds.afterPostWrite = std::move(m_oldAfter);
    }

private:
    db::Dataset& m_ds;
    db::Dataset::Event m_oldBefore, m_oldAfter;
};

} // namespace

void checkVehicleOwner(db::Database& database, const QString& vin, const QVariant& codCust)
{
    // A null customer throws at once without a query; otherwise a vehicle row with this VIN and
    // this customer must exist, and any other outcome throws.
    if (codCust.isNull()
        || scalar(database, "SELECT 1 FROM Vehicles WHERE VEHICLE_VIN = ?1 AND COD_CUST = ?2 LIMIT 1",
                  {vin, codCust.toLongLong()})
               .isNull())
        throw VehicleOwnerChanged{};
}

void saveOrder(db::Dataset& services, const SaveValues& values)
{
    // Read before post, which leaves insert mode, because the after-write hook needs to know
    // whether the row was new.
    const bool newOrder = services.state() == db::DataSetState::Insert;
    auto set = [&](const char* name, db::Currency v) {
        // Money goes into the fields as a double through setAsFloat.
        services.fieldByName(QString::fromLatin1(name))->setAsFloat(v.toDouble());
    };
    services.fieldByName(QStringLiteral("SERVICE_DATE"))->setAsDate(values.date);
    set("TAX_TOTAL", values.tax);
    set("PARTS_TOTAL", values.parts);
    set("LABOR_TOTAL", values.labor);
    set("DUE_TOTAL", values.due);
    set("SERVICE_TOTAL", values.service);
    // The register and the customer's account change with the order row, in its write
    // transaction, from the row as stored.
    PostHook hook(services, requireNumberAndCustomer, [newOrder](db::Dataset& ds) {
        db::Database& database = *ds.database();
        // The owner check runs only for new rows; an edited order is written whoever owns the
        // vehicle now.
        if (newOrder)
            checkVehicleOwner(database, fieldText(ds, "VEHICLE_VIN"), ds.fieldByName(QStringLiteral("COD_CUST"))->value());
        // Read from the row as stored in this write, after requireNumberAndCustomer has refused a
        // zero or null number.
        const qint64 number = ds.fieldByName(QStringLiteral("COD_SERVICE"))->value().toLongLong();
        // Marked in the same transaction, so a rollback leaves the register state as it was.
        markNumber(database, number, QString::fromLatin1(kPost));
        InvoiceRow row;
        row.number = number;
        row.codCust = ds.fieldByName(QStringLiteral("COD_CUST"))->value();
        row.vin = fieldText(ds, "VEHICLE_VIN");
        row.total = ds.fieldByName(QStringLiteral("DUE_TOTAL"))->value();
        const QDate date = ds.fieldByName(QStringLiteral("SERVICE_DATE"))->asDate();
        // An invalid date is bound as null rather than as an empty text.
        row.date = date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
        row.text = invoiceText(number, fieldText(ds, "VEHICLE_PLATE"), row.vin, fieldText(ds, "VEHICLE_YEAR"),
                               fieldText(ds, "VEHICLE_MODEL"));
        // The invoice follows the stored STATUS_BILL: CLOSED writes it, and NEW or ESTIMATE
        // removes it.
        applyStatusRules(database, fieldText(ds, "STATUS_BILL"), row);
    });
    // The hooks run inside this post's write; if it throws, the hook object restores the dataset's
    // own hooks and the exception leaves saveOrder.
    services.post();
}

// ---- groups, Exit, Erase ----

void deleteGroupLines(db::Database& database, qint64 number, qint64 codGroup)
{
    // Part lines, then labor lines, both matched by order and group, so the same group on another
    // order is untouched.
    exec(database, "DELETE FROM Parts_By_Group WHERE COD_SERVICE = ?1 AND COD_GROUP = ?2", {number, codGroup});
    exec(database, "DELETE FROM Labor_By_Group WHERE COD_SERVICE = ?1 AND COD_GROUP = ?2", {number, codGroup});
}

bool deleteGroup(db::Database& database, qint64 groupKey, qint64 number, qint64 codGroup,
                 const std::function<bool(const db::DbError&)>& askRetry)
{
    // groupKey names the link row and number guards it: a key belonging to another order deletes
    // no link row.
    return writeInTransaction(
        database,
        [&] {
            // The lines go first, then the link row, all in one transaction.
            deleteGroupLines(database, number, codGroup);
            exec(database, "DELETE FROM Service_Group WHERE COD_TRANSACTION = ?1 AND COD_SERVICE = ?2",
                 {groupKey, number});
        },
        askRetry);
}

void deleteOrderGroups(db::Database& database, qint64 number)
{
    // Only lines of this order's groups: a line of the order whose group is not (or no
    // longer) the order's stays, as a walk over the groups would leave it.
    exec(database,
         "DELETE FROM Parts_By_Group WHERE COD_SERVICE = ?1 AND COD_GROUP IN "
         "(SELECT COD_GROUP FROM Service_Group WHERE COD_SERVICE = ?1)",
         {number});
    exec(database,
         "DELETE FROM Labor_By_Group WHERE COD_SERVICE = ?1 AND COD_GROUP IN "
         "(SELECT COD_GROUP FROM Service_Group WHERE COD_SERVICE = ?1)",
         {number});
    exec(database, "DELETE FROM Service_Group WHERE COD_SERVICE = ?1", {number});
}

bool exitNewOrder(db::Database& database, qint64 number, const std::function<bool(const db::DbError&)>& askRetry)
{
    // CANCEL frees the number for the next allocateNumberIn, and the groups and lines written
    // while the order was open go in the same transaction.
    return writeInTransaction(
        database,
        [&] {
            markNumber(database, number, QString::fromLatin1(kCancel));
            deleteOrderGroups(database, number);
        },
        askRetry);
}

void eraseOrderRows(db::Database& database, qint64 number, const CashBookStep& cashBookStep)
{
    deleteOrderGroups(database, number);
    // The last of the order's ledger rows in the ledger's order: its cash-book mirror goes
    // with it. An invoice has none, so the step finds nothing; payments carry the number 0
    // and are never among these rows.
    const QVariant last = scalar(database,
                                 "SELECT COD_TRANSACTION FROM Account_Cust WHERE COD_SERVICE = ?1 "
                                 "ORDER BY TRANSACTION_DATE COLLATE NOCASE DESC, rowid DESC LIMIT 1",
                                 {number});
    exec(database, "DELETE FROM Account_Cust WHERE COD_SERVICE = ?1", {number});
    // The step runs only when the order had a ledger row and a step was given.
    if (!last.isNull() && cashBookStep)
        cashBookStep(database, last.toLongLong());
}

EraseHook::EraseHook(db::Dataset& services, CashBookStep cashBookStep) : m_services(services)
{
    // The step is moved into the hook, which outlives this constructor.
    m_services.beforeDeleteWrite = [step = std::move(cashBookStep)](db::Dataset& ds) {
        const QVariant number = ds.fieldByName(QStringLiteral("COD_SERVICE"))->value();
        // A row without a number skips the clean-up.
        if (!number.isNull())
            eraseOrderRows(*ds.database(), number.toLongLong(), step);
    };
}

// Clears the delete hook and leaves the dataset with none, not with whatever it had before.
EraseHook::~EraseHook() { m_services.beforeDeleteWrite = nullptr; }

} // namespace orders
