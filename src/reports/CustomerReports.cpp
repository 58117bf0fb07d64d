/*
 * Draws three reports through a ReportRun: one customer's ledger with its invoice and payment
 * totals, the service orders of one vehicle with column sums, and the customers whose period
 * balance is above zero. Each report is a header function and a body function. The body steps
 * through one bound SQL query and writes texts at x positions on the current line, then moves down
 * with nextReportLine. The period reaches the queries as the run's start and end keys. Amounts are
 * summed in db::Currency and formatted only when printed.
 */
#include "reports/CustomerReports.h"

#include "data/DataModule1.h"
#include "data/LedgerTexts.h"
#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "reports/ReportQuery.h"
#include "reports/ReportRun.h"

namespace reports {

// In the order of the ledger's date index (case-insensitive, then stored order).
const char* const kCustomerLedgerSql =
    "SELECT TRANSACTION_DATE, INVOICE_PAYM, CASH_CHECK_CARD, TOTAL_VALUE FROM Account_Cust "
    "WHERE COD_CUST = ?1 AND TRANSACTION_DATE BETWEEN ?2 AND ?3 ORDER BY TRANSACTION_DATE COLLATE NOCASE, rowid";
// Read by customerOf, which uses only the first row returned.
const char* const kCustomerByCodeSql =
    "SELECT CUST_NAME, CUST_ADDRESS, CUST_CITY, CUST_ZIP_CODE, CUST_PHONE FROM Cust WHERE COD_CUST = ?1";
// The orders grid of the vehicle: its orders by VIN, matched as the grid's link matches them.
const char* const kVehicleOrdersSql =
    "SELECT SERVICE_DATE, COD_SERVICE, CUST_NAME, SERVICE_TOTAL, PARTS_TOTAL, LABOR_TOTAL FROM Services "
    "WHERE VEHICLE_VIN = ?1 COLLATE NOCASE ORDER BY VEHICLE_VIN COLLATE NOCASE, rowid";
// Each customer's balance of the period over the amounts above zero, summed in ten-thousandths.
const char* const kNotReceivedSql =
    "SELECT c.CUST_NAME, c.CUST_ADDRESS, c.CUST_PHONE, b.balance FROM Cust c JOIN ("
    " SELECT COD_CUST, SUM(CASE WHEN INVOICE_PAYM THEN units ELSE -units END) AS balance FROM ("
    "  SELECT COD_CUST, INVOICE_PAYM, CAST(round(TOTAL_VALUE * 10000) AS INTEGER) AS units FROM Account_Cust"
    "  WHERE TRANSACTION_DATE BETWEEN ?1 AND ?2 AND TOTAL_VALUE > 0)"
    " GROUP BY COD_CUST) b ON b.COD_CUST = c.COD_CUST "
    "WHERE b.balance > 0 ORDER BY c.CUST_NAME COLLATE NOCASE, c.rowid";

namespace {

// The customer of the run (the report window's current customer, or the one its opener named).
struct Customer {
    // All fields stay empty when the request has no usable customer code or the code matches no
    // row.
    QString name, address, city, zip, phone;
};

// The request's custCode must parse as an integer. Otherwise no query is run and an empty Customer
// comes back, so the header prints blank values.
Customer customerOf(ReportRun& run)
{
    Customer c;
    const auto code = db::parseInteger(run.request().custCode);
    if (!code)
        return c;
    db::Statement st = query(run.database(), kCustomerByCodeSql, {*code});
    if (st.step())
        c = {text(st, 0), text(st, 1), text(st, 2), text(st, 3), text(st, 4)};
    return c;
}

// Caption in bold at x 1, value in regular weight at x 3; bold is left off afterwards.
void label(ReportRun& run, const char* caption, const QString& value)
{
    run.setBold(true);
    run.left(1, QString::fromLatin1(caption));
    run.setBold(false);
    run.left(3, value);
}

} // namespace

// ---- customers account ----

void customerAccountHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("CUSTOMERS ACCOUNT"), 2);
    run.nextReportLines(2);
    run.periodLine();
    // The customer is read again here on each call to the header, not passed in from the body.
    const Customer c = customerOf(run);
    run.nextReportLines(2);
    label(run, "Customer: ", c.name);
    run.nextReportLine();
    label(run, "Address: ", c.address + QStringLiteral(" / ") + c.city + QStringLiteral(" / ") + c.zip);
    run.nextReportLine();
    label(run, "Phone: ", c.phone);
    run.setBold(true);
    run.columnTitles({{"Date", 'L', 1}, {"Invoice / Payment", 'L', 3}, {"Total", 'R', 20}});
}

void customerAccountBody(ReportRun& run)
{
    db::Currency invoices, payments;
    if (const auto code = db::parseInteger(run.request().custCode)) {
        db::Statement st = query(run.database(), kCustomerLedgerSql, {*code, run.startKey(), run.endKey()});
        while (st.step()) {
            // INVOICE_PAYM is read as a flag: NULL or 0 makes the row a payment, and any other
            // value makes it an invoice.
            const bool invoice = !st.columnIsNull(1) && st.columnInt64(1) != 0;
            const db::Currency value = amount(st, 3);
            // Dates are cut to 10 characters and the invoice/payment text to 77, so the text does
            // not run into the total column at x 20.
            run.left(1, db::leftChars(dateText(st.column(0)), 10));
            run.left(3, db::leftChars(data::notesCompleteText(invoice, text(st, 2)), 77));
            if (invoice) {
                run.right(20, db::formatNumber(value));
                invoices += value;
            } else {
                // A payment is printed with a leading minus but added to payments as the positive
                // value, so the balance below is invoices less payments.
                run.right(20, QStringLiteral("-") + db::formatNumber(value));
                payments += value;
            }
            run.nextReportLine();
        }
    }
    run.nextReportLine();
    run.setBold(true);
    run.right(20, QStringLiteral("------------"));
    run.nextReportLine();
    // For example, invoices 500.00 and payments 200.00 print 300.00, and the closing line then
    // says the customer is in debit.
    run.right(20, db::formatNumber(invoices - payments));
    run.nextReportLines(2);
    run.left(1, QStringLiteral("INVOICE TOTAL: ") + db::formatNumber(invoices));
    run.nextReportLine();
    run.left(1, QStringLiteral("PAYMENT TOTAL: ") + db::formatNumber(payments));
    run.nextReportLines(2);
    const QString company = run.company("COMPANY_NAME");
    // With invoices above payments the line reports a debit, with payments above invoices a
    // credit. With equal totals, including a period with no rows where both are zero, it names the
    // customer instead, reading it once more through customerOf.
    if (payments < invoices)
        run.left(1, QStringLiteral("THIS CUSTOMER IS IN DEBIT WITH ") + company);
    else if (payments > invoices)
        run.left(1, QStringLiteral("THIS CUSTOMER IS IN CREDIT WITH  ") + company);
    else
        run.left(1, QStringLiteral("NO RECORDS AVAILABLE FOR ") + customerOf(run).name);
}

// ---- service history by vehicle ----

void vehicleHistoryHeader(ReportRun& run)
{
    run.companyLines();
    run.nextReportLines(2);
    run.setBold(true);
    run.nextReportLine();
    // Null when the data module or its VehiclesByCust link is missing; the values below are then
    // asked of ReportRun::shown with a null dataset.
    db::Dataset* v = DataModule1 && DataModule1->VehiclesByCust ? DataModule1->VehiclesByCust->dataSet() : nullptr;
    struct Pair {
        double labelX, valueX;
        const char* label;
        const char* field;
    };
    // Three printed lines of three label/value pairs, at x 1 and 2.5, 6 and 8, and 15 and 16.5;
    // each field is named by its column in the vehicles dataset.
    const Pair lines[3][3] = {
        {{1, 2.5, "PLATE:", "VEHICLE_PLATE"}, {6, 8, "VIN NUMBER:", "VEHICLE_VIN"}, {15, 16.5, "MODEL:", "VEHICLE_MODEL"}},
        {{1, 2.5, "YEAR:", "VEHICLE_YEAR"}, {6, 8, "MARK:", "VEHICLE_MARK"}, {15, 16.5, "MOTOR:", "VEHICLE_MOTOR"}},
        {{1, 2.5, "COLOR:", "VEHICLE_COLOR"}, {6, 8, "AIR COND:", "VEHICLE_AIR_COND"}, {15, 16.5, "4X4:", "VEHICLE_FOUR_BY_FOUR"}},
    };
    for (int i = 0; i < 3; ++i) {
        for (const Pair& p : lines[i]) {
            run.setBold(true);
            run.left(p.labelX, QString::fromLatin1(p.label));
            run.setBold(false);
            run.left(p.valueX, ReportRun::shown(v, p.field));
        }
        // A blank line follows only the third line of pairs.
        run.nextReportLines(i == 2 ? 2 : 1);
    }
    run.setBold(true);
    run.left(1, QStringLiteral("SERVICE HISTORY BY VEHICLE"));
    run.right(20, QStringLiteral("Date: ") + db::formatDate(QDate::currentDate()));
    run.rule(0.3);
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.setBold(true);
    // The titles are placed here by hand: right-aligned at x for 'R', left-aligned otherwise.
    for (const auto& [t, a, x] : std::initializer_list<ReportRun::Column>{
             {"Date", 'L', 1}, {"Service", 'L', 3}, {"Cust Name", 'L', 5}, {"Service Total", 'R', 13},
             {"Parts Total", 'R', 16.5}, {"Labor Total", 'R', 20}}) {
        if (a == 'R')
            run.right(x, QString::fromLatin1(t));
        else
            run.left(x, QString::fromLatin1(t));
    }
    run.rule(0.2);
    run.nextReportLines(2);
    run.setBold(false);
}

void vehicleHistoryBody(ReportRun& run)
{
    // The query returns every order of the VIN. The period is applied in the loop below, comparing
    // each stored date text with the run's keys.
    db::Statement st = query(run.database(), kVehicleOrdersSql, {run.request().vin});
    bool any = false;
    db::Currency service, parts, labor;
    const QString start = run.startKey(), end = run.endKey();
    // The three amount columns are printed with two decimals, or blank when NULL; the sums below
    // use amount() instead.
    auto fieldText = [&](int column) {
        return st.columnIsNull(column) ? QString() : db::formatFloat(st.columnDouble(column), QStringLiteral("0.00"));
    };
    while (st.step()) {
        any = true;
        const QString date = text(st, 0);
        // A skipped row has already set any. So a vehicle with orders only outside the period
        // prints the dashed lines and zero totals, not the "No records found" line.
        if (date.isEmpty() || date < start || date > end)
            continue;
        run.left(1, dateText(st.column(0)));
        // The order code is printed as six digits, or blank when NULL.
        run.left(3, st.columnIsNull(1) ? QString() : sixDigits(st.columnInt64(1)));
        run.left(5, cut(st, 2, 27));
        run.right(13, fieldText(3));
        run.right(16.5, fieldText(4));
        run.right(20, fieldText(5));
        run.nextReportLine();
        service += amount(st, 3);
        parts += amount(st, 4);
        labor += amount(st, 5);
    }
    // Only a VIN with no orders at all reaches this line; no totals are drawn then.
    if (!any) {
        run.left(1, QStringLiteral("No records found for this vehicle"));
        return;
    }
    // One rule above each of the three amount columns.
    for (double x : {13.0, 16.5, 20.0})
        run.right(x, QStringLiteral("------------"));
    run.nextReportLine();
    run.setBold(true);
    run.right(13, db::formatNumber(service));
    run.right(16.5, db::formatNumber(parts));
    run.right(20, db::formatNumber(labor));
}

// ---- how much not received ----

void notReceivedHeader(ReportRun& run)
{
    run.commonHeader(QStringLiteral("HOW MUCH NOT RECEIVED - ALL CUSTOMERS SEARCH"), 2);
    run.nextReportLines(2);
    run.periodLine();
    run.nextReportLines(2);
    run.columnTitles({{"Name", 'L', 1}, {"Address", 'L', 6}, {"Phone", 'L', 10}, {"Balance", 'R', 20}});
}

void notReceivedBody(ReportRun& run)
{
    // Each row's balance arrives as an integer sum of units computed in SQL, so no rounding
    // happens in this loop.
    db::Statement st = query(run.database(), kNotReceivedSql, {run.startKey(), run.endKey()});
    db::Currency total;
    int count = 0;
    while (st.step()) {
        // For example, an invoice of 150.50 and a payment of 50.25 in the period give 1505000 -
        // 502500 = 1002500 units, printed as 100.25. Rows at or below zero were already dropped by
        // the query.
        const db::Currency balance = db::Currency::fromUnits(st.columnInt64(3));
        total += balance;
        ++count;
        run.left(1, cut(st, 0, 27));
        run.left(6, cut(st, 1, 18));
        run.left(10, cut(st, 2, 70));
        run.right(20, db::formatNumber(balance));
        run.nextReportLine();
    }
    run.nextReportLine();
    run.right(20, QStringLiteral("------------"));
    run.nextReportLine();
    run.right(20, db::formatNumber(total));
    run.nextReportLine();
    run.setBold(true);
    // The count is the number of customers with a balance above zero, that is, the number of lines
    // printed.
    run.left(1, QStringLiteral("CUSTOMER QTY: ") + QString::number(count));
    run.nextReportLines(3);
    run.left(1, QStringLiteral("BALANCE DUE:  ") + db::formatNumber(total));
}

} // namespace reports
