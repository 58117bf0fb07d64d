#pragma once
// The money reports of the report window: the money statement (report 5) and the company
// account (report 10). Both read the service orders and the cash book through their own
// bound queries; no dataset of the data module is moved, filtered or posted.

#include "platform/db/Money.h"
#include "reports/SupplierReports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace db {
class Database;
}

namespace reports {

class ReportRun;

// The page headers (after the common part) and bodies of reports 5 and 10.
void moneyStatementHeader(ReportRun& run);
void moneyStatementBody(ReportRun& run);
void companyAccountHeader(ReportRun& run);
void companyAccountBody(ReportRun& run);

// Report 5: the closed orders of the period (status exactly "CLOSED") and the cash book's
// payments of the period.
struct MoneyStatement {
    db::Currency service; // labor + parts + tax of each order, without its discount
    db::Currency parts, labor, tax;
    db::Currency customerPayments; // "CUST PAYM" rows
    db::Currency supplierPayments; // money-out rows whose text begins "PAYMENT"
};
MoneyStatement moneyStatement(db::Database& database, const QDate& start, const QDate& end);
// The six amounts of its one line, as printed.
QStringList moneyStatementTexts(const MoneyStatement& m);
QString moneyStatementOrdersSql();
QString moneyStatementCashSql();

// Report 10: the cash book's rows of the period of four kinds with an amount above zero, and
// twelve sums by kind and payment method.
enum CompanySum {
    CustomerCash, CustomerCard, CustomerCheck,
    SupplierPaymCash, SupplierPaymCard, SupplierPaymCheck,
    SupplierPurchCash, SupplierPurchCard, SupplierPurchCheck,
    OtherCash, OtherCard, OtherCheck,
    CompanySumCount
};
struct CompanyAccount {
    std::vector<LedgerLine> rows;
    std::array<db::Currency, CompanySumCount> sums{};
    db::Currency balance; // the customer sums less the nine others
};
CompanyAccount companyAccount(db::Database& database, const QDate& start, const QDate& end);
// The same, each row handed to eachRow as it is read and not kept (rows stays empty).
CompanyAccount companyAccount(db::Database& database, const QDate& start, const QDate& end,
                              const std::function<void(const LedgerLine&)>& eachRow);
QString companyAccountSql();
// The method word that a cash-book text names first: one of the three sums of a kind
// (0 cash, 1 credit card, 2 check), or -1 when it names none.
int firstMethodWord(const QString& notes);
// The twelve label lines with their sums, and the final statement line.
QStringList companyAccountSumLines(const CompanyAccount& a);
QString finalStatementLine(db::Currency balance);

} // namespace reports
