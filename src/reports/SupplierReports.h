#pragma once
// The supplier reports of the report window: the supplier account (report 6), the suppliers
// not paid (report 7) and the supplier purchases (report 11). Each reads the supplier ledger
// through its own bound queries, in the ledger's date order (ties in the order the rows were
// written); no dataset of the data module is moved, filtered or posted.

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Database;
}

namespace reports {

class ReportRun;

// The page headers (after the common part) and bodies of reports 6, 7 and 11.
void supplierAccountHeader(ReportRun& run);
void supplierAccountBody(ReportRun& run);
void suppliersNotPaidHeader(ReportRun& run);
void suppliersNotPaidBody(ReportRun& run);
void supplierPurchasesHeader(ReportRun& run);
void supplierPurchasesBody(ReportRun& run);

// A code as the window's labels show it (six digits) as the key it names; none for "".
QVariant shownCode(const QString& sixDigits);

// One printed ledger line: date, text and amount as printed.
struct LedgerLine {
    QString date, text, amount;
};

// Report 6: the supplier's purchases and payments of the period with a non-zero amount.
struct SupplierAccount {
    std::vector<LedgerLine> rows;
    db::Currency balance; // purchases less payments
};
SupplierAccount supplierAccount(db::Database& database, const QVariant& codSupplier, const QDate& start,
                                const QDate& end);
// The line under the rows: debit, credit (two blanks before the name) or no records.
QString supplierAccountClosing(db::Currency balance, const QString& companyName, const QString& supplierName);

// Report 7: every supplier, by name, whose purchases of the period exceed its payments of
// the period (rows above zero only).
struct SupplierDebt {
    QString name, address, phone; // cut to 27, 18 and 70 characters
    db::Currency balance;
};
struct SuppliersNotPaid {
    std::vector<SupplierDebt> rows;
    db::Currency total;
};
SuppliersNotPaid suppliersNotPaid(db::Database& database, const QDate& start, const QDate& end);
// The one grouped query of report 7; ?1 and ?2 are the period's ends.
QString suppliersNotPaidSql();

// Report 11: the supplier's purchases of the period with a non-zero amount, chosen by the
// report itself (whatever a window has set on the ledger's datasets).
struct SupplierPurchases {
    std::vector<LedgerLine> rows;
    db::Currency total; // the purchases with a minus sign
};
SupplierPurchases supplierPurchases(db::Database& database, const QVariant& codSupplier, const QDate& start,
                                    const QDate& end);
QString supplierPurchasesClosing(db::Currency total, const QString& supplierName);

} // namespace reports
