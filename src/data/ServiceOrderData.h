#pragma once
// The data rules of a service order, apart from its windows: the number register
// (Last_Service), the writes of Save with the status rules that book a closed order in the
// customer's account, and the clean-ups of group delete, Exit and Erase.
//
// Every change is one write transaction: a failure rolls the whole of it back, so the file
// is as it was. No question is asked while a transaction is open; writeInTransaction rolls
// back first, then asks, and a retry redoes the whole step. Register rows and order lines
// are written by number and by (order, group), never through a cursor whose filter might be
// off; the invoice row is found by one bound query.

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>

namespace db {
class Database;
class Dataset;
class DbError;
}

namespace orders {

// ---- register states ----
extern const char* const kNew;      // "NEW": handed to a new order not saved yet
extern const char* const kPost;     // "POST": the order is saved
extern const char* const kCancel;   // "CANCEL": abandoned, handed out again
extern const char* const kDeleted;  // "DELETED": erased, never handed out again

// Runs the writes in one write transaction. When the transaction cannot be had or a write
// fails, everything is rolled back first; then askRetry is asked (with no lock held) and,
// on true, the whole step is redone. Returns false when the step was abandoned. Without
// askRetry the error is thrown after the rollback.
bool writeInTransaction(db::Database& database, const std::function<void()>& writes,
                        const std::function<bool(const db::DbError&)>& askRetry = {});

// ---- the number register ----

// Hands out an order number inside the caller's write transaction: the first "CANCEL" row
// (lowest number) becomes "NEW"; without one a new "NEW" row is added and the engine's next
// number is taken.
qint64 allocateNumberIn(db::Database& database);
// The same in a write transaction of its own; 0 when it was abandoned.
qint64 allocateNumber(db::Database& database, const std::function<bool(const db::DbError&)>& askRetry = {});
// Sets the state of the register row of that number (inside the caller's transaction).
void markNumber(db::Database& database, qint64 number, const QString& status);
// The state of a number; empty when the register has no such row.
QString numberState(db::Database& database, qint64 number);

// ---- what an order row needs ----

// Thrown from inside the write of an order row that lacks its number (COD_SERVICE) or its
// customer (COD_CUST): the write transaction is rolled back and nothing is stored.
class IncompleteOrder : public std::exception {
public:
    const char* what() const noexcept override { return "A service order needs its number and its customer"; }
};
// The check of the row being written (a cursor over Services, inserting or editing).
void requireNumberAndCustomer(db::Dataset& services);

// A new order row is started only while one of these lives: the order window's opening of a
// new order. The data module refuses every other insert into the order cursor (an Edit on a
// vehicle without orders among them would be one) with the silent abort.
class NewOrderStart {
public:
    NewOrderStart();
    ~NewOrderStart();
    NewOrderStart(const NewOrderStart&) = delete;
    NewOrderStart& operator=(const NewOrderStart&) = delete;
};
bool newOrderStarting();

// ---- Save ----

enum class StatusRule { RemoveInvoice, BookInvoice, NoChange };
// "NEW", "ESTIMATE": the invoice row goes; "CLOSED": it is written; anything else: nothing.
StatusRule statusRule(const QString& status);

// "INVOICE: " + number (six digits) + " PLATE: " ... " MODEL: " model, cut at 100 characters.
QString invoiceText(qint64 number, const QString& plate, const QString& vin, const QString& year,
                    const QString& model);

// The invoice row of an order as the status rules write it.
struct InvoiceRow {
    qint64 number = 0;       // COD_SERVICE
    QVariant codCust;        // COD_CUST
    QString vin;             // VEHICLE_VIN
    QVariant total;          // TOTAL_VALUE: the order's stored DUE_TOTAL
    QVariant date;           // TRANSACTION_DATE: the order's stored SERVICE_DATE
    QString text;            // CASH_CHECK_CARD
};

// The key (COD_TRANSACTION) of the order's invoice row: the first of its Account_Cust rows
// in the ledger's date order; none when it has none.
std::optional<qint64> invoiceRowOf(db::Database& database, qint64 number);
// The status rules, inside the caller's write transaction.
void applyStatusRules(db::Database& database, const QString& status, const InvoiceRow& row);

// A new order is being written for a vehicle that its customer does not own (any more):
// another station gave the vehicle to someone else or removed it.
struct VehicleOwnerChanged {};
// Inside the caller's write transaction: throws VehicleOwnerChanged unless the vehicle of
// that VIN belongs to that customer now.
void checkVehicleOwner(db::Database& database, const QString& vin, const QVariant& codCust);

// Save of the order on the dataset (a cursor over Services, inserting or editing): the
// values the window checked are set, then one post whose write transaction also marks the
// number "POST" and applies the status rules to the row as stored. On failure the dataset's
// error handler has been heard, the transaction rolled back, and the order stays pending in
// its mode (the exception leaves). A row without its number or its customer is refused inside
// the write (IncompleteOrder leaves). The plate, VIN, year and model of the invoice text are
// those of the order row. A new order is written only for its vehicle's owner as the file
// has it: otherwise VehicleOwnerChanged leaves, with nothing written.
struct SaveValues {
    QDate date;
    db::Currency tax, parts, labor, due, service;
};
void saveOrder(db::Dataset& services, const SaveValues& values);

// ---- groups, Exit, Erase ----

// Deletes the part and labor lines of one group of one order (inside the caller's transaction).
void deleteGroupLines(db::Database& database, qint64 number, qint64 codGroup);
// Deletes a group row of an order with its lines of that order (one transaction).
bool deleteGroup(db::Database& database, qint64 groupKey, qint64 number, qint64 codGroup,
                 const std::function<bool(const db::DbError&)>& askRetry = {});
// Every group of the order with its lines (inside the caller's transaction).
void deleteOrderGroups(db::Database& database, qint64 number);
// Exit from a never-saved new order: the number "CANCEL", its groups and lines gone (one
// transaction). The order row itself is never stored, so nothing else is touched.
bool exitNewOrder(db::Database& database, qint64 number, const std::function<bool(const db::DbError&)>& askRetry = {});
// Erase's clean-up inside the delete's transaction: groups and lines, the order's invoice
// rows in the customer's account, then the cash-book step, given the key of the last of
// those rows deleted (the cash book's mirror service deletes the rows linked to it; none
// when the order had no row).
using CashBookStep = std::function<void(db::Database& database, qint64 lastInvoiceKey)>;
void eraseOrderRows(db::Database& database, qint64 number, const CashBookStep& cashBookStep);
// Makes the deletes of orders on the dataset (a cursor over Services) run eraseOrderRows
// inside their write transaction (the data module's archive joins it), while the object
// lives.
class EraseHook {
public:
    EraseHook(db::Dataset& services, CashBookStep cashBookStep);
    ~EraseHook();
    EraseHook(const EraseHook&) = delete;
    EraseHook& operator=(const EraseHook&) = delete;

private:
    db::Dataset& m_services;
};

} // namespace orders
