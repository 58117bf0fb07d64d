/*
 * Builds the three supplier reports from bound queries on the Account_Supp ledger.
 * supplierAccount, suppliersNotPaid and supplierPurchases turn rows into printable lines and
 * totals, and the header and body functions lay them out on the run's canvas. Each body turns the
 * six-digit code carried in the request back into a key with shownCode and bounds the query by the
 * period's ISO date texts. Bodies 6 and 11 then print with ledgerLines and end with closingLine.
 * The supplier block and the supplier names come from the current row of the data module's
 * Table21, read where it stands.
 */
#include "reports/SupplierReports.h"

#include "data/DataModule1.h"
#include "data/CardNumbers.h"
#include "data/LedgerTexts.h"
#include "platform/db/Format.h"
#include "reports/ReportRun.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"
#include "reports/ReportQuery.h"

namespace reports {

namespace {

// The calculated field's width.
constexpr int kInvoicPaymWidth = 100;

// An invalid or null variant means no supplier.
bool noSupplier(const QVariant& code) { return !code.isValid() || code.isNull(); }

} // namespace

SupplierAccount supplierAccount(db::Database& database, const QVariant& codSupplier, const QDate& start,
                                const QDate& end)
{
    SupplierAccount out;
    // Without a supplier no query runs: rows stay empty and the balance stays zero, so the closing
    // line reads NO RECORDS AVAILABLE.
    if (noSupplier(codSupplier))
        return out;
    // BETWEEN compares ISO date texts, which sort as dates; rowid orders rows of the same date;
    // rows with a zero amount are left out.
    db::Statement st(database.connection(),
                     QStringLiteral("SELECT TRANSACTION_DATE, INVOICE_PAYM, BILL_NOTES, TOTAL_VALUE FROM Account_Supp"
                                    " WHERE COD_SUPPLIER = ?1 AND TRANSACTION_DATE BETWEEN ?2 AND ?3"
                                    " AND TOTAL_VALUE <> 0 ORDER BY TRANSACTION_DATE, rowid"));
    st.bindAll({codSupplier, start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    while (st.step()) {
        // A null INVOICE_PAYM gives an empty kind and is treated as a payment: its amount is
        // printed with a minus and subtracted from the balance.
        const bool kindSet = !st.columnIsNull(1);
        // Any non-zero INVOICE_PAYM counts as a purchase here.
        const bool purchase = kindSet && st.columnInt64(1) != 0;
        // The ledger's cursor of this report shows the kinds as "INVOICE;PAYMENT".
        const QString kind = !kindSet ? QString() : purchase ? QStringLiteral("INVOICE") : QStringLiteral("PAYMENT");
        const db::Currency value = amount(st, 3);
        const QString shown = db::formatNumber(value);
        // The text from data::invoicPaymText is cut to kInvoicPaymWidth (100) characters.
        out.rows.push_back({dateText(st.column(0)),
                            db::leftChars(data::invoicPaymText(kind, text(st, 2)), kInvoicPaymWidth),
                            purchase ? shown : QStringLiteral("-") + shown});
        // Example: a purchase of 100.00 and a payment of 30.00 print as 100.00 and -30.00 and
        // leave a balance of 70.00.
        out.balance += purchase ? value : -value;
    }
    return out;
}

QString supplierAccountClosing(db::Currency balance, const QString& companyName, const QString& supplierName)
{
    // A positive balance reads as debit and a negative one as credit. An exactly zero balance
    // reads as no records even when rows were printed.
    if (balance > db::Currency())
        return QStringLiteral("THE ") + companyName + QStringLiteral(" IS IN DEBIT WITH ") + supplierName;
    if (balance < db::Currency())
        return QStringLiteral("THE ") + companyName + QStringLiteral(" IS IN CREDIT WITH  ") + supplierName;
    return QStringLiteral("NO RECORDS AVAILABLE FOR ") + supplierName;
}

QString suppliersNotPaidSql()
{
    // Only amounts above zero enter each supplier's grouped kv_money_sum, signed by INVOICE_PAYM.
    // Suppliers without ledger rows in the period drop out of the JOIN, and only grouped sums
    // above zero are listed.
    return QStringLiteral(
        "SELECT s.SUPPLIER_NAME, s.SUPPLIER_ADDRESS, s.SUPPLIER_PHONE, b.units FROM Suppliers s"
        " JOIN (SELECT COD_SUPPLIER, kv_money_sum(TOTAL_VALUE, CASE WHEN INVOICE_PAYM THEN 1 ELSE -1 END) AS units"
        "       FROM Account_Supp WHERE TRANSACTION_DATE BETWEEN ?1 AND ?2 AND TOTAL_VALUE > 0"
        "       GROUP BY COD_SUPPLIER) b ON b.COD_SUPPLIER = s.COD_SUPPLIER"
        " WHERE b.units > 0 ORDER BY s.SUPPLIER_NAME COLLATE NOCASE, s.rowid");
}

SuppliersNotPaid suppliersNotPaid(db::Database& database, const QDate& start, const QDate& end)
{
    SuppliersNotPaid out;
    db::Statement st(database.connection(), suppliersNotPaidSql());
    st.bindAll({start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    while (st.step()) {
        // The grouped sum is read as integer units and converted with fromUnits.
        const db::Currency balance = db::Currency::fromUnits(st.columnInt64(3));
        out.rows.push_back({cut(st, 0, 27), cut(st, 1, 18), cut(st, 2, 70), balance});
        // The total is the sum of the listed balances, all of which are above zero.
        out.total += balance;
    }
    return out;
}

SupplierPurchases supplierPurchases(db::Database& database, const QVariant& codSupplier, const QDate& start,
                                    const QDate& end)
{
    SupplierPurchases out;
    if (noSupplier(codSupplier))
        return out;
    db::Statement st(database.connection(),
                     QStringLiteral("SELECT TRANSACTION_DATE, BILL_NOTES, TOTAL_VALUE FROM Account_Supp"
                                    " WHERE COD_SUPPLIER = ?1 AND INVOICE_PAYM = 1"
                                    " AND TRANSACTION_DATE BETWEEN ?2 AND ?3 AND TOTAL_VALUE <> 0"
                                    " ORDER BY TRANSACTION_DATE, rowid"));
    st.bindAll({codSupplier, start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    while (st.step()) {
        const db::Currency value = amount(st, 2);
        // The bill notes pass through data::maskCardNumbers before they are printed.
        out.rows.push_back({dateText(st.column(0)), QStringLiteral("PURCHASE #") + data::maskCardNumbers(text(st, 1)),
                            QStringLiteral("-") + db::formatNumber(value)});
        // Negated values accumulate: purchases of 100.00 and 50.00 give a total of -150.00, which
        // matches the minus-signed lines.
        out.total += -value;
    }
    return out;
}

QString supplierPurchasesClosing(db::Currency total, const QString& supplierName)
{
    // Any non-zero total reads as a total purchased; zero reads as no records.
    return (total != db::Currency() ? QStringLiteral("THE TOTAL PURCHASED FROM ")
                                    : QStringLiteral("NO RECORDS AVAILABLE FOR "))
        + supplierName;
}

QVariant shownCode(const QString& sixDigits)
{
    // Text that db::parseInteger rejects gives an invalid variant, which noSupplier treats as no
    // supplier.
    const auto code = db::parseInteger(sixDigits);
    return code ? QVariant(*code) : QVariant();
}

// ---- drawing ----

namespace {

// With no data module the dataset is null, so every supplier field is empty.
QString supplierShown(const char* field) { return ReportRun::shown(DataModule1 ? DataModule1->Table21 : nullptr, field); }

// Reports 6 and 11: title, period, the current supplier's block and the column titles.
void supplierHeader(ReportRun& run, const char* title, const char* textTitle)
{
    // One advance before the title, then two before the period line and two before the supplier
    // block.
    run.commonHeader(QString::fromLatin1(title), 1);
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.left(1, QStringLiteral("Supplier: "));
    // commonHeader leaves bold on: labels print in bold at 1 cm and values in regular at 3 cm.
    run.setBold(false);
    run.left(3, supplierShown("SUPPLIER_NAME"));
    run.nextReportLine();
    run.setBold(true);
    run.left(1, QStringLiteral("Address: "));
    run.setBold(false);
    run.left(3, supplierShown("SUPPLIER_ADDRESS") + QStringLiteral(" / ") + supplierShown("SUPPLIER_CITY")
                    + QStringLiteral(" / ") + supplierShown("SUPPLIER_ZIP_CODE"));
    run.nextReportLine();
    run.setBold(true);
    run.left(1, QStringLiteral("Phone: "));
    run.setBold(false);
    run.left(3, supplierShown("SUPPLIER_PHONE"));
    run.setBold(true);
    // The titles stand at 1 cm, 3 cm and right at 20 cm, the same positions ledgerLines prints at.
    run.columnTitles({{"Date", 'L', 1}, {textTitle, 'L', 3}, {"Total", 'R', 20}});
}

void ledgerLines(ReportRun& run, const std::vector<LedgerLine>& rows)
{
    for (const LedgerLine& r : rows) {
        // Each row prints on the current line and then advances, so the first row lands on the
        // line the column titles' trailing advances reached.
        run.left(1, r.date);
        run.left(3, r.text);
        run.right(20, r.amount);
        run.nextReportLine();
    }
}

// The dashes under the rows, then the closing line in bold with its amount.
void closingLine(ReportRun& run, const QString& text, db::Currency amount)
{
    // The dashes stand right under the last row, since ledgerLines already advanced after it.
    run.right(20, QStringLiteral("------------"));
    run.nextReportLine();
    run.setBold(true);
    run.left(1, text);
    run.right(20, db::formatNumber(amount));
}

} // namespace

void supplierAccountHeader(ReportRun& run) { supplierHeader(run, "SUPPLIER ACCOUNT", "Invoice / Payment"); }

void supplierAccountBody(ReportRun& run)
{
    const SupplierAccount a = supplierAccount(run.database(), shownCode(run.request().supplierCode), run.start(), run.end());
    ledgerLines(run, a.rows);
    // The company and supplier names are read from the current rows at print time, not from the
    // request.
    closingLine(run, supplierAccountClosing(a.balance, run.company("COMPANY_NAME"), supplierShown("SUPPLIER_NAME")),
                a.balance);
}

void suppliersNotPaidHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("HOW MUCH NOT PAID - ALL SUPPLIERS SEARCH"), 1);
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.columnTitles({{"Name", 'L', 1}, {"Address", 'L', 6}, {"Phone", 'L', 10}, {"Balance", 'R', 20}}, 1);
}

void suppliersNotPaidBody(ReportRun& run)
{
    const SuppliersNotPaid n = suppliersNotPaid(run.database(), run.start(), run.end());
    for (const SupplierDebt& r : n.rows) {
        // Here the advance comes before each row, matching the single advance that columnTitles
        // makes after the titles.
        run.nextReportLine();
        run.left(1, r.name);
        run.left(6, r.address);
        run.left(10, r.phone);
        run.right(20, db::formatNumber(r.balance));
    }
    run.nextReportLine();
    run.right(20, QStringLiteral("------------"));
    run.nextReportLine();
    run.right(20, db::formatNumber(n.total));
    run.nextReportLine();
    run.setBold(true);
    // Counts the listed suppliers, each of them with a balance above zero.
    run.left(1, QStringLiteral("SUPPLIERS NUMBER: ") + QString::number(n.rows.size()));
    run.nextReportLines(3);
    run.left(1, QStringLiteral("BALANCE:  ") + db::formatNumber(n.total));
}

void supplierPurchasesHeader(ReportRun& run) { supplierHeader(run, "SUPPLIER PURCHASES", "Invoice "); }

void supplierPurchasesBody(ReportRun& run)
{
    // Uses the purchases label's code (EditCODSUPP), not the supplier-account one.
    const SupplierPurchases p =
        supplierPurchases(run.database(), shownCode(run.request().purchasesSupplierCode), run.start(), run.end());
    ledgerLines(run, p.rows);
    closingLine(run, supplierPurchasesClosing(p.total, supplierShown("SUPPLIER_NAME")), p.total);
}

} // namespace reports
