#pragma once
// The cash book's mirror rows: every customer payment, supplier payment and supplier purchase
// has exactly one row in Account_My_Company, linked to it by COD_TRANS_CUST (a customer
// payment) or COD_TRANS_SUPP (a supplier payment or purchase). This service finds, appends,
// rewrites and deletes those rows.
//
// What a mirror row holds (mirrorRow below):
//   customer payment  "CUST PAYM"      money in   NOTES = text + " " + customer name
//   supplier payment  "SUPP PAYM"      money out  NOTES = "PAYMENT - " + first 60 characters
//                                                  of the text + " - " + supplier name
//   supplier purchase "SUPP PURCHASE"  money out  NOTES = "PURCHASE - " + first 60 characters
//                                                  of the text + " - " + supplier name
//   NOTES is cut after its 100th character; characters are counted, never UTF-16 units. The
//   date is the source's date, the amount the source's amount rounded to cents (half away
//   from zero, as the windows show it), so the ledger row and its mirror hold one amount.
//   Card numbers in the texts are masked (data/CardNumbers.h), in payment and purchase texts
//   alike.
//
// How to use it: every call runs bound SQL on the database's connection and must be made
// inside the caller's write transaction (a dataset's beforePostWrite / afterPostWrite /
// beforeDeleteWrite hook, or a db::Transaction of the caller); outside one it throws
// db::DbError and writes nothing. An error of the file throws db::DbError as well; the caller's
// transaction then rolls back the source row together with its mirror. The service never
// moves, filters or refreshes a dataset: the datasets on Account_My_Company see the change at
// their next read (the database's write generation moves).
//
//   Save after Add:   append(source)          in afterPostWrite (the new key is readable)
//   Save after Edit:  rewrite(source)         in afterPostWrite
//   Erase:            remove(kind, key)       in beforeDeleteWrite (after the record lock)
//   An order erased:  remove(MirrorKind::CustPayment, invoice key) - invoices have no mirror,
//                     so nothing matches unless a stray row carries that key.

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db {
class Database;
class Dataset;
}

namespace shopwork {

enum class MirrorKind {
    CustPayment,   // Account_Cust, INVOICE_PAYM False
    SuppPayment,   // Account_Supp, INVOICE_PAYM False
    SuppPurchase,  // Account_Supp, INVOICE_PAYM True
};

// A source row as its window saves it.
struct MirrorSource {
    MirrorKind kind = MirrorKind::CustPayment;
    qint64 key = 0;          // the source's COD_TRANSACTION (1 or more)
    QDate date;              // the source's TRANSACTION_DATE
    db::Currency amount;     // the source's TOTAL_VALUE
    QString text;            // CASH_CHECK_CARD or BILL_NOTES
    QString name;            // the customer's or supplier's name as the window's header shows it
};

// The fields of one cash-book row.
struct CashBookRow {
    QDate date;
    db::Currency total;
    bool deposit = false;        // DEPOSIT_DRAWL: true money in
    QString transaction;         // TRANSACTION
    QString notes;               // NOTES
    qint64 codTransCust = 0;
    qint64 codTransSupp = 0;
};

// The longest NOTES a cash-book row keeps, and the part of a supplier text it quotes.
constexpr int kCashBookNotesMax = 100;
constexpr int kSupplierTextMax = 60;

// The kind's TRANSACTION text ("CUST PAYM", "SUPP PAYM", "SUPP PURCHASE").
QString mirrorTransaction(MirrorKind kind);
// The mirror row a source yields.
CashBookRow mirrorRow(const MirrorSource& source);
// An amount rounded to cents, half away from zero (what the amount edits show): the one
// amount that the ledger row and its mirror both store.
db::Currency roundToCents(db::Currency amount);

class CashBookMirror {
public:
    explicit CashBookMirror(db::Database& database);

    // The keys (COD_TRANSACTION) of the cash-book rows linked to a source, in key order. A key
    // below 1 links nothing.
    std::vector<qint64> find(MirrorKind kind, qint64 key);
    // Appends the source's mirror row; returns its key.
    qint64 append(const MirrorSource& source);
    // Rewrites date, amount, kind, notes and direction of every row linked to the source, its
    // links unchanged; appends the mirror row when none is linked. Returns the rows rewritten
    // (0 when it appended).
    int rewrite(const MirrorSource& source);
    // Deletes every row linked to a source; returns how many.
    int remove(MirrorKind kind, qint64 key);

private:
    void requireTransaction() const;
    db::Database& m_db;
};

// The two hooks of an account window's ledger row (Account_Cust or Account_Supp), on the
// dataset's database. After the row is written (a new row's key is readable), with the row
// as stored: its mirror appended when the post was an insert, else rewritten; the source is
// the row's key, date, amount and the text of textField, with the kind and the name given.
void storeLedgerMirror(db::Dataset& row, MirrorKind kind, const QString& textField, const QString& name,
                       bool inserted);
// After the record lock, before the row goes: its mirror goes.
void removeLedgerMirror(db::Dataset& row, MirrorKind kind);

} // namespace shopwork
