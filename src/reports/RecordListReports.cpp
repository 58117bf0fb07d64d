/*
 * Draws three plain lists of the customers, suppliers and parts, each sorted by name or
 * description without regard to case. Each header sets the request's font colour and column
 * titles. Each body steps through one unbound query, prints its columns cut to fixed widths,
 * counts the lines and ends with a bold count; the parts body also sums the sell and cost prices.
 * dateText, used by the other reports as well, turns a stored date into display text.
 */
#include "reports/RecordListReports.h"

#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "reports/ReportQuery.h"
#include "reports/ReportRun.h"

namespace reports {

const char* const kCustomerRecordsSql =
    "SELECT CUST_NAME, CUST_ADDRESS, CUST_CITY, CUST_PHONE FROM Cust ORDER BY CUST_NAME COLLATE NOCASE, rowid";
const char* const kSupplierRecordsSql =
    "SELECT SUPPLIER_NAME, SUPPLIER_PHONE FROM Suppliers ORDER BY SUPPLIER_NAME COLLATE NOCASE, rowid";
// The supplier's name is the part's lookup field (the supplier of its code).
const char* const kPartRecordsSql =
    "SELECT p.COD_PART, p.DESCRIPTION_PART, p.SELL_PRICE, p.COST_PRICE, s.SUPPLIER_NAME FROM Parts p "
    "LEFT JOIN Suppliers s ON s.COD_SUPPLIER = p.COD_SUPPLIER ORDER BY p.DESCRIPTION_PART COLLATE NOCASE, p.rowid";

// NULL, empty or non-ISO text gives an invalid date, so an empty string is printed rather than a
// broken date.
QString dateText(const QVariant& stored)
{
    const QDate d = QDate::fromString(stored.toString(), Qt::ISODate);
    return d.isValid() ? db::formatDate(d) : QString();
}

namespace {

void listHeader(ReportRun& run, const char* title, std::initializer_list<ReportRun::Column> columns)
{
    // The colour is set before the common header, so the title and column titles are drawn in it.
    run.canvas().setFontColor(run.request().colour);
    run.commonHeader(QString::fromLatin1(title), 2);
    run.columnTitles(columns);
}

void countLine(ReportRun& run, const char* label, int count)
{
    // A blank line separates the last row from the count.
    run.nextReportLine();
    run.setBold(true);
    run.left(1, QString::fromLatin1(label) + QString::number(count));
}

} // namespace

void customerRecordsHeader(ReportRun& run)
{
    listHeader(run, "CUSTOMER RECORDS", {{"Name", 'L', 1}, {"Address", 'L', 6}, {"City", 'L', 10}, {"Phone", 'L', 13}});
}

void customerRecordsBody(ReportRun& run)
{
    db::Statement st = query(run.database(), kCustomerRecordsSql);
    int count = 0;
    while (st.step()) {
        run.left(1, cut(st, 0, 28));
        run.left(6, cut(st, 1, 20));
        run.left(10, cut(st, 2, 12));
        run.left(13, cut(st, 3, 70));
        run.nextReportLine();
        ++count;
    }
    countLine(run, "CUSTOMERS: ", count);
}

void supplierRecordsHeader(ReportRun& run)
{
    listHeader(run, "SUPPLIER RECORDS", {{"Name", 'L', 1}, {"Phone", 'L', 7}});
}

void supplierRecordsBody(ReportRun& run)
{
    db::Statement st = query(run.database(), kSupplierRecordsSql);
    int count = 0;
    while (st.step()) {
        run.left(1, cut(st, 0, 28));
        // The phone column is the last one, so it is cut only at 100 characters.
        run.left(7, cut(st, 1, 100));
        run.nextReportLine();
        ++count;
    }
    countLine(run, "SUPPLIERS: ", count);
}

void partRecordsHeader(ReportRun& run)
{
    listHeader(run, "PART RECORDS",
               {{"Part Number:", 'L', 1}, {"Desc:", 'L', 4}, {"Sell:", 'R', 12}, {"Cost:", 'R', 14}, {"Supplier:", 'L', 15}});
}

void partRecordsBody(ReportRun& run)
{
    // The LEFT JOIN keeps parts whose supplier code matches no supplier; their supplier column
    // comes back NULL.
    db::Statement st = query(run.database(), kPartRecordsSql);
    db::Currency sell, cost;
    int count = 0;
    while (st.step()) {
        const db::Currency s = amount(st, 2);
        const db::Currency c = amount(st, 3);
        run.left(1, cut(st, 0, 30));
        run.left(4, cut(st, 1, 30));
        // Each formatted price is cut to 10 characters for its column, while the totals below are
        // printed uncut.
        run.right(12, db::leftChars(db::formatNumber(s), 10));
        run.right(14, db::leftChars(db::formatNumber(c), 10));
        run.left(15, cut(st, 4, 28));
        sell += s;
        cost += c;
        run.nextReportLine();
        ++count;
    }
    run.right(12, QStringLiteral("--------"));
    run.right(14, QStringLiteral("--------"));
    run.nextReportLine();
    run.right(12, db::formatNumber(sell));
    run.right(14, db::formatNumber(cost));
    countLine(run, "PARTS: ", count);
}

} // namespace reports
