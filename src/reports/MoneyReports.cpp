/*
 * Computes and draws the money statement and the company account from the Services and
 * Account_My_Company tables. Each calculation is a free function that binds the period as ISO date
 * texts, runs its own query and returns plain sums. The header and body functions of each report
 * then format and place those results on a ReportRun. companyAccount has two forms: one keeps
 * every row, and one hands each row to a callback and stores none. The body uses the callback form
 * to draw rows as they are read.
 */
#include "reports/MoneyReports.h"

#include "data/CardNumbers.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "reports/ReportRun.h"
#include "reports/ReportQuery.h"

namespace reports {

QString moneyStatementOrdersSql()
{
    // COALESCE in the first sum makes a NULL column count as zero. For example, labor 100, parts
    // NULL and tax 8 add 108 to the service sum. The other three sums take their columns
    // unchanged. Every sum here passes 1 as the second argument.
    return QStringLiteral(
        "SELECT kv_money_sum(COALESCE(LABOR_TOTAL, 0) + COALESCE(PARTS_TOTAL, 0) + COALESCE(TAX_TOTAL, 0), 1),"
        " kv_money_sum(PARTS_TOTAL, 1), kv_money_sum(LABOR_TOTAL, 1), kv_money_sum(TAX_TOTAL, 1)"
        " FROM Services WHERE SERVICE_DATE BETWEEN ?1 AND ?2 AND STATUS_BILL = 'CLOSED'");
}

// Money paid to suppliers is counted from the money-out rows only: a customer's payment
// whose text happens to begin with "PAYMENT" is money received.
QString moneyStatementCashSql()
{
    // Both sums come from one pass over the period's rows above zero. substr(NOTES, 1, 7) compares
    // the first seven characters, the length of "PAYMENT", and the supplier sum also needs
    // DEPOSIT_DRAWL = 0.
    return QStringLiteral(
        "SELECT kv_money_sum(TOTAL_VALUE, \"TRANSACTION\" = 'CUST PAYM'),"
        " kv_money_sum(TOTAL_VALUE, substr(NOTES, 1, 7) = 'PAYMENT' AND DEPOSIT_DRAWL = 0)"
        " FROM Account_My_Company WHERE TRANSACTION_DATE BETWEEN ?1 AND ?2 AND TOTAL_VALUE > 0");
}

MoneyStatement moneyStatement(db::Database& database, const QDate& start, const QDate& end)
{
    MoneyStatement m;
    const QVariantList period{start.toString(Qt::ISODate), end.toString(Qt::ISODate)};
    // Every sum column is read as an integer count of units and turned straight into Currency.
    auto units = [](const db::Statement& st, int c) { return db::Currency::fromUnits(st.columnInt64(c)); };
    {
        db::Statement st(database.connection(), moneyStatementOrdersSql());
        st.bindAll(period);
        // Only one result row is read; if step yields none, the four fields keep their default
        // values.
        if (st.step()) {
            m.service = units(st, 0);
            m.parts = units(st, 1);
            m.labor = units(st, 2);
            m.tax = units(st, 3);
        }
    }
    // The orders statement lives in the block above, so it is destroyed before this statement is
    // prepared on the same connection.
    db::Statement st(database.connection(), moneyStatementCashSql());
    st.bindAll(period);
    if (st.step()) {
        m.customerPayments = units(st, 0);
        m.supplierPayments = units(st, 1);
    }
    return m;
}

QStringList moneyStatementTexts(const MoneyStatement& m)
{
    // Six texts in the order of the header's columns; the supplier payments get a "- " prefix,
    // although the amount itself is held as a positive value.
    return {db::formatNumber(m.service),          db::formatNumber(m.parts),
            db::formatNumber(m.labor),            db::formatNumber(m.tax),
            db::formatNumber(m.customerPayments), QStringLiteral("- ") + db::formatNumber(m.supplierPayments)};
}

QString companyAccountSql()
{
    // Only the four listed kinds are read, so rows of any other kind neither print nor count
    // toward a sum or the balance.
    return QStringLiteral(
        "SELECT TRANSACTION_DATE, \"TRANSACTION\", NOTES, TOTAL_VALUE FROM Account_My_Company"
        " WHERE TRANSACTION_DATE BETWEEN ?1 AND ?2 AND TOTAL_VALUE > 0"
        " AND \"TRANSACTION\" IN ('SUPP PAYM', 'SUPP PURCHASE', 'CUST PAYM', 'OTHER PAYMENT')"
        " ORDER BY TRANSACTION_DATE, rowid");
}

// Searches for all three words and keeps the earliest one found. Matching is case-sensitive, so
// "cash" in lower case is not found. For example, "CHECK 120 / CASH" has CHECK at 0 and CASH at
// 12, so it returns 2.
int firstMethodWord(const QString& notes)
{
    static const QString words[] = {QStringLiteral("CASH"), QStringLiteral("CREDIT CARD"), QStringLiteral("CHECK")};
    int found = -1;
    qsizetype at = -1;
    for (int i = 0; i < 3; ++i) {
        const qsizetype p = notes.indexOf(words[i], 0, Qt::CaseSensitive);
        if (p >= 0 && (at < 0 || p < at)) {
            at = p;
            found = i;
        }
    }
    return found;
}

CompanyAccount companyAccount(db::Database& database, const QDate& start, const QDate& end)
{
    std::vector<LedgerLine> rows;
    // Delegates to the callback form and collects each row into the vector, which is then moved
    // into the result.
    CompanyAccount a = companyAccount(database, start, end, [&rows](const LedgerLine& r) { rows.push_back(r); });
    a.rows = std::move(rows);
    return a;
}

CompanyAccount companyAccount(db::Database& database, const QDate& start, const QDate& end,
                              const std::function<void(const LedgerLine&)>& eachRow)
{
    CompanyAccount a;
    db::Statement st(database.connection(), companyAccountSql());
    st.bindAll({start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    while (st.step()) {
        const QString kind = text(st, 1);
        const QString notes = text(st, 2);
        const db::Currency value = amount(st, 3);
        const bool customer = kind == QLatin1String("CUST PAYM");
        // The index of the kind's first sum: 0 for a customer, 3 for a supplier payment, 6 for a
        // supplier purchase, 9 otherwise. Adding the method picks within the block; for example, a
        // supplier purchase naming "CREDIT CARD" goes to 6 + 1, SupplierPurchCard.
        int first = customer ? CustomerCash
            : kind == QLatin1String("SUPP PAYM")     ? SupplierPaymCash
            : kind == QLatin1String("SUPP PURCHASE") ? SupplierPurchCash
                                                      : OtherCash;
        // A row enters the sum of the method its text names first, so that a name holding
        // a second method word does not count the money twice. An own payment naming no
        // method is cash; a mirror row naming none is listed but summed nowhere.
        int method = firstMethodWord(notes);
        if (method < 0 && first == OtherCash)
            method = 0;
        if (method >= 0)
            a.sums[size_t(first + method)] += value;
        const QString shown = db::formatNumber(value);
        // An older row may hold a card number in the clear: it is printed masked.
        eachRow({dateText(st.column(0)), data::maskCardNumbers(notes), customer ? shown : QStringLiteral("-") + shown});
    }
    for (int i = 0; i < CompanySumCount; ++i)
        a.balance += i <= CustomerCheck ? a.sums[size_t(i)] : -a.sums[size_t(i)];
    return a;
}

QStringList companyAccountSumLines(const CompanyAccount& a)
{
    // The labels are in the order of the CompanySum values. The nine outgoing labels end with "-",
    // which prints their positive sums as negatives.
    static const char* const labels[CompanySumCount] = {
        "CUSTOMER CASH PAYMENT.........: ", "CUSTOMER CREDIT CARD PAYMENT..: ", "CUSTOMER CHECK PAYMENT .......: ",
        "SUPPLIER CASH PAYMENT ........: -", "SUPPLIER CREDIT CARD PAYMENT .: -", "SUPPLIER CHECK PAYMENT .......: -",
        "SUPPLIER CASH PURCHASES ......: -", "SUPPLIER CREDIT CARD PURCHASES: -", "SUPPLIER CHECK PURCHASES .....: -",
        "OTHER PAYMENTS IN CASH........: -", "OTHER PAYMENTS IN CREDIT CARD.: -", "OTHER PAYMENTS IN CHECK.......: -",
    };
    QStringList out;
    for (int i = 0; i < CompanySumCount; ++i)
        out << QString::fromLatin1(labels[i]) + db::formatNumber(a.sums[size_t(i)]);
    return out;
}

QString finalStatementLine(db::Currency balance)
{
    // A balance of zero goes to the second branch. A balance of -45.50 prints "-" followed by the
    // formatting of 45.50.
    if (balance > db::Currency())
        return QStringLiteral("FINAL STATEMENT TOTAL...: ") + db::formatNumber(balance);
    return QStringLiteral("FINAL STATEMENT TOTAL...: -") + db::formatNumber(-balance);
}

// ---- drawing ----

void moneyStatementHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("MONEY STATEMENT IN MY AUTOSHOP"), 2);
    run.nextReportLine();
    run.left(1, QStringLiteral("(all services closed include all parts, labor, tax involved and customer payments "
                               "/ supplier payments)"));
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.setBold(true);
    run.columnTitles({{"SOLD/SERVICE:", 'R', 3.4}, {"SOLD/PARTS:", 'R', 6.5}, {"SOLD/LABOR:", 'R', 10},
                      {"SOLD/TAX:", 'R', 13.5}, {"CUSTOMER/PAYM:", 'R', 17}, {"SUPPLIER/PAYM:", 'R', 20.5}});
    run.setBold(true); // the body turns it off
}

void moneyStatementBody(ReportRun& run)
{
    // The statement is computed from the run's start and end dates, and its six texts are placed
    // on a single line.
    const QStringList texts = moneyStatementTexts(moneyStatement(run.database(), run.start(), run.end()));
    static const double xs[] = {3.2, 6.5, 10, 13.5, 17, 20.5};
    run.setBold(false);
    for (int i = 0; i < 6; ++i)
        run.right(xs[i], texts[i]);
}

void companyAccountHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("MY COMPANY ACCOUNT"), 1);
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.columnTitles({{"Name", 'L', 1}, {"Deposits / Payments", 'L', 3}, {"Total", 'R', 20}});
}

void companyAccountBody(ReportRun& run)
{
    // Each row is drawn as it is read: a period of many years is never held in memory.
    const CompanyAccount a = companyAccount(run.database(), run.start(), run.end(), [&run](const LedgerLine& r) {
        run.left(1, r.date);
        run.left(3, r.text);
        run.right(20, r.amount);
        run.nextReportLine();
    });
    // The totals follow the last row and are drawn from the sums that companyAccount returned
    // after the loop.
    run.setBold(true);
    run.right(20, QStringLiteral("---------------"));
    run.nextReportLine();
    run.right(20, db::formatNumber(a.balance));
    run.nextReportLines(2);
    // Twelve lines, one per sum, each starting at x 1.
    for (const QString& line : companyAccountSumLines(a)) {
        run.left(1, line);
        run.nextReportLine();
    }
    run.nextReportLine();
    run.left(1, finalStatementLine(a.balance));
    run.nextReportLine();
}

} // namespace reports
