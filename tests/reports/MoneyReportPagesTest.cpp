// The supplier, money and deleted-services reports as drawn: lines, cuts, signs, closing lines
// and page breaks, read from the recording of a run.

#include "MoneyReportsFixture.h"

#include "platform/db/Dataset.h"
#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "reports/ReportRun.h"

#include <algorithm>
#include <optional>

namespace moneyreports {
namespace {

// The texts of a page, one string per printed line (texts on the same baseline joined by
// " | " from left to right by their anchors).
QStringList pageLines(const report::Page& page)
{
    const QList<report::Op> ops = page.ops();
    std::vector<const report::Op*> texts;
    for (const report::Op& op : ops)
        if (op.kind == report::Op::Text)
            texts.push_back(&op);
    // Sorts top to bottom, then left to right on one baseline, and treats y values within 1e-6 as
    // one baseline so that rounding noise does not split a printed line. For example, ops "B" at
    // (x 5, y 2), "A" at (x 1, y 2) and "C" at (x 0, y 3) come out as the lines "A | B" and "C".
    // stable_sort keeps recording order for ops at the very same spot.
    std::stable_sort(texts.begin(), texts.end(), [](const report::Op* a, const report::Op* b) {
        return std::abs(a->y - b->y) > 1e-6 ? a->y < b->y : a->x < b->x;
    });
    QStringList out;
    // The first op always opens a line through the isEmpty test, so this start value is never
    // compared.
    double y = -1;
    for (const report::Op* op : texts) {
        // Each op is compared with the previous op's y, not with the first op of the line, so a
        // slow drift of tiny steps would still join one line.
        if (out.isEmpty() || std::abs(op->y - y) > 1e-6)
            out << op->text;
        else
            out.last() += " | " + op->text;
        y = op->y;
    }
    return out;
}

// The first text op whose text is exactly this one.
std::optional<report::Op> findText(const report::Recording& r, const QString& text)
{
    // Pages are searched in order and ops in recording order. The op is returned by value, so the
    // caller holds no reference into the recording.
    for (const report::Page& p : r.pages)
        for (const report::Op& op : p.ops())
            if (op.kind == report::Op::Text && op.text == text)
                return op;
    return std::nullopt;
}

// Runs a report by its number through reports::recordReport, with the period and first-page size a
// test needs, and moves the supplier table to a given supplier.
class MoneyReportPages : public MoneyReportsFixture {
protected:
    report::Recording run(int number, const QString& start = "01/01/2024", const QString& end = "31/12/2024",
                          int firstPageLines = reports::kLinesPerPage)
    {
        // Both supplier codes come from the current Table21 row, or are left empty when it has
        // none. Tests that print supplier labels call selectSupplier first.
        reports::ReportRequest r;
        r.number = number;
        r.startText = start;
        r.endText = end;
        // The first test checks that the closing amount is drawn in this colour.
        r.colour = QColor(128, 0, 0);
        r.firstPageLines = firstPageLines;
        // The labels show the current supplier of SupplierByName.
        r.supplierCode = r.purchasesSupplierCode =
            module->Table21->hasCurrent() ? module->Table21->fieldByName("COD_SUPPLIER")->displayText() : QString();
        return reports::recordReport(r);
    }
    // A failed ASSERT_TRUE in a void helper only returns from the helper. The test goes on with
    // the failure recorded, so the caller's later lines still run.
    void selectSupplier(int code) { ASSERT_TRUE(module->Table21->locate("COD_SUPPLIER", code)); }
    // Only a whole-line match counts, not a substring.
    static bool has(const QStringList& lines, const QString& line) { return lines.contains(line); }
};

TEST_F(MoneyReportPages, SupplierAccountPrintsItsSupplierRowsAndDebit)
{
    // ZETA PARTS has code 1. In 2024 its account lists 100 + 20 - 50 - 10 = 60. The zero row, the
    // 2023 row and ACME's purchase are left out.
    selectSupplier(1);
    const report::Recording r = run(6);
    ASSERT_EQ(r.pages.size(), 1);
    const QStringList lines = pageLines(r.pages[0]);
    // BILL 1 comes before BILL 0 on the same date because rows of one day keep their writing
    // order. The closing line follows the sign of the balance: 60 is above zero, so it reads "in
    // debit".
    const QStringList expected{
        "SUPPLIER ACCOUNT | Date: " + db::formatDate(QDate::currentDate()),
        "Period: 01/01/2024 until 31/12/2024",
        "Supplier:  | ZETA PARTS",
        "Address:  | 9 MAIN / CITY / 100",
        "Phone:  | 555-9",
        "Date | Invoice / Payment | Total",
        "01/02/2024 | INVOICE - BILL 1 | 100.00",
        "01/02/2024 | INVOICE - BILL 0 | 20.00",
        "02/02/2024 | PAYMENT - CREDIT CARD : ************1111 | -50.00",
        "01/03/2024 | INVOICE - RETURNED | -10.00",
        "------------",
        "THE OUR SHOP IS IN DEBIT WITH ZETA PARTS | 60.00",
    };
    // Only membership is checked here, not order. On a failure the message prints the missing line
    // and the whole page.
    for (const QString& l : expected)
        EXPECT_TRUE(has(lines, l)) << l.toStdString() << "\n" << lines.join('\n').toStdString();
    // Amounts stand right-aligned at 20 cm, the closing line in bold.
    const std::optional<report::Op> total = findText(r, "60.00");
    // The closing amount is the only text "60.00" on the page, so findText reaches it and not a
    // row amount.
    ASSERT_TRUE(total);
    EXPECT_EQ(total->align, report::Align::Right);
    EXPECT_DOUBLE_EQ(total->x, 20);
    EXPECT_TRUE(total->bold);
    EXPECT_EQ(total->color, QColor(128, 0, 0));
}

TEST_F(MoneyReportPages, SupplierAccountInCreditAndCancelledOut)
{
    // For 05/02 to 06/02, beta's 40 purchase and 40 payment cancel. The rows still print, and the
    // closing line says "no records" beside 0.00.
    selectSupplier(3);
    // beta: 40 bought and 40 paid in these two days.
    QStringList lines = pageLines(run(6, "05/02/2024", "06/02/2024").pages[0]);
    EXPECT_TRUE(has(lines, "NO RECORDS AVAILABLE FOR beta | 0.00")) << lines.join('\n').toStdString();
    // With only 06/02 in the period, just the payment remains. A balance of -40 gives the credit
    // text, which prints two spaces before the name.
    lines = pageLines(run(6, "06/02/2024", "06/02/2024").pages[0]);
    EXPECT_TRUE(has(lines, "06/02/2024 | PAYMENT - CASH | -40.00"));
    EXPECT_TRUE(has(lines, "THE OUR SHOP IS IN CREDIT WITH  beta | -40.00")) << lines.join('\n').toStdString();
}

TEST_F(MoneyReportPages, SuppliersNotPaidListsByNameWithTotals)
{
    // ACME has 30. beta has 40 + 5.25 - 40 = 5.25, with its address cut to 18 characters. ZETA
    // PARTS has 100 + 20 - 50 = 70, with the -10 purchase left out. The total is 30 + 5.25 + 70 =
    // 105.25.
    const QStringList lines = pageLines(run(7).pages[0]);
    const QStringList expected{
        "HOW MUCH NOT PAID - ALL SUPPLIERS SEARCH | Date: " + db::formatDate(QDate::currentDate()),
        "Name | Address | Phone | Balance",
        "ACME |  |  | 30.00",
        "beta | 1 LONG ROAD OF THE | 555-3 | 5.25",
        "ZETA PARTS | 9 MAIN | 555-9 | 70.00",
        "------------",
        "105.25",
        "SUPPLIERS NUMBER: 3",
        "BALANCE:  105.25",
    };
    for (const QString& l : expected)
        EXPECT_TRUE(has(lines, l)) << l.toStdString() << "\n" << lines.join('\n').toStdString();
    // Names sort without regard to case, so lower-case "beta" falls between ACME and ZETA PARTS.
    // This checks the ends of that order.
    EXPECT_LT(lines.indexOf("ACME |  |  | 30.00"), lines.indexOf("ZETA PARTS | 9 MAIN | 555-9 | 70.00"));
}

TEST_F(MoneyReportPages, SupplierPurchasesOfTheShownSupplierWithANegativeTotal)
{
    selectSupplier(1);
    // The supplier account window shows ACME's purchases meanwhile.
    module->Table34->setFiltered(false);
    // This filter on Table34 shows only supplier 2's purchases. The report for supplier 1 must
    // read past it, so no ACME row appears.
    module->Table34->setFilter("(COD_SUPPLIER  = 000002)and(INVOICE_PAYM = True)");
    module->Table34->setFiltered(true);
    // Purchase amounts print negated. The -10 return therefore shows as "--10.00", and the total
    // is -100 - 20 + 10 = -110.
    QStringList lines = pageLines(run(11).pages[0]);
    for (const QString& l : {QString("Date | Invoice  | Total"), QString("01/02/2024 | PURCHASE #BILL 1 | -100.00"),
                             QString("01/03/2024 | PURCHASE #RETURNED | --10.00"),
                             QString("THE TOTAL PURCHASED FROM ZETA PARTS | -110.00")})
        EXPECT_TRUE(has(lines, l)) << l.toStdString() << "\n" << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("ACME BILL"));
    // None in the period.
    lines = pageLines(run(11, "01/01/2020", "31/12/2020").pages[0]);
    // No ZETA PARTS purchase falls in 2020, so only the "no records" closing line prints, beside
    // 0.00.
    EXPECT_TRUE(has(lines, "NO RECORDS AVAILABLE FOR ZETA PARTS | 0.00"));
}

TEST_F(MoneyReportPages, MoneyStatementIsOneLineUnderItsTitles)
{
    // Only the status spelled exactly CLOSED is summed, so service 2 ("Closed") is left out.
    // Sold/service is 1000 + 2000 + 300 = 3,300, with the 50 discount not taken off.
    fill({
        "INSERT INTO Services (COD_SERVICE, STATUS_BILL, SERVICE_DATE, LABOR_TOTAL, PARTS_TOTAL, TAX_TOTAL, DISCOUNT) VALUES "
        "(1, 'CLOSED', '2024-05-01', 1000, 2000, 300, 50), (2, 'Closed', '2024-05-01', 1, 1, 1, 0)",
        "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
        "(100, 1, '2024-05-01', 'CUST PAYM', 'PAYMENT BY CASH ADAMS'), (40, 0, '2024-05-02', 'SUPP PAYM', 'PAYMENT - CASH - ACME')",
    });
    const report::Recording r = run(5);
    ASSERT_EQ(r.pages.size(), 1);
    const QStringList lines = pageLines(r.pages[0]);
    EXPECT_TRUE(has(lines, "SOLD/SERVICE: | SOLD/PARTS: | SOLD/LABOR: | SOLD/TAX: | CUSTOMER/PAYM: | SUPPLIER/PAYM:"));
    // Without the discount; the customer's money in is no supplier payment.
    EXPECT_TRUE(has(lines, "3,300.00 | 2,000.00 | 1,000.00 | 300.00 | 100.00 | - 40.00")) << lines.join('\n').toStdString();
    // The first statement column starts at x 3.2 and is not bold.
    const std::optional<report::Op> service = findText(r, "3,300.00");
    ASSERT_TRUE(service);
    EXPECT_DOUBLE_EQ(service->x, 3.2);
    EXPECT_FALSE(service->bold);
    // The statement line is the last text on the page.
    EXPECT_EQ(lines.last(), "3,300.00 | 2,000.00 | 1,000.00 | 300.00 | 100.00 | - 40.00");
}

TEST_F(MoneyReportPages, CompanyAccountBreaksItsPageAndEndsWithTheStatement)
{
    QStringList rows;
    // The days run 01 to 28 and then wrap, padded to two digits, so all 40 dates stay inside May
    // 2024.
    for (int i = 0; i < 40; ++i)
        rows << QString("(1, 1, '2024-05-%1', 'CUST PAYM', 'CASH CUSTOMER %2')").arg(1 + i % 28, 2, 10, QChar('0')).arg(i);
    // The 40 one-unit customer rows fill beyond one page. The three extra rows test what is
    // listed: the money-out payment and the purchase print, and the "OTHER RECEIVEMENT" deposit
    // does not.
    fill({"INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
          + rows.join(','),
          "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
          "(40, 0, '2024-05-30', 'SUPP PAYM', 'PAYMENT - CASH - CHECKPOINT AUTO'),"
          "(9, 1, '2024-05-30', 'OTHER RECEIVEMENT', 'CASH FOUND'),"
          "(25, 0, '2024-05-30', 'SUPP PURCHASE', 'PURCHASE - <b>%p</b> - ACME')"});
    const report::Recording r = run(10);
    ASSERT_EQ(r.pages.size(), 2);
    const QStringList one = pageLines(r.pages[0]);
    const QStringList two = pageLines(r.pages[1]);
    // Each page opens with its number. Page 2 repeats the title and the column headings before the
    // rows carry on.
    EXPECT_EQ(one.first(), "Page: 1");
    EXPECT_EQ(two.first(), "Page: 2");
    EXPECT_TRUE(has(two, "MY COMPANY ACCOUNT | Date: " + db::formatDate(QDate::currentDate())));
    EXPECT_TRUE(has(two, "Name | Deposits / Payments | Total"));
    const QStringList all = one + two;
    EXPECT_EQ(all.filter("CASH CUSTOMER").size(), 40);
    EXPECT_TRUE(has(all, "30/05/2024 | PAYMENT - CASH - CHECKPOINT AUTO | -40.00"));
    EXPECT_TRUE(has(all, "30/05/2024 | PURCHASE - <b>%p</b> - ACME | -25.00"));
    EXPECT_FALSE(all.join('\n').contains("CASH FOUND"));
    // The final total adds only the method sums: 40 customer cash minus 40 supplier cash. The 25
    // purchase and the 9 receipt do not move it, and a zero result still prints with a minus.
    for (const QString& l : {QString("---------------"), QString("0.00"),
                             QString("CUSTOMER CASH PAYMENT.........: 40.00"),
                             QString("SUPPLIER CASH PAYMENT ........: -40.00"),
                             QString("SUPPLIER CHECK PAYMENT .......: -0.00"),
                             QString("SUPPLIER CASH PURCHASES ......: -0.00"),
                             QString("FINAL STATEMENT TOTAL...: -0.00")})
        EXPECT_TRUE(has(two, l)) << l.toStdString() << "\n" << two.join('\n').toStdString();
    EXPECT_EQ(two.last(), "FINAL STATEMENT TOTAL...: -0.00");
}

TEST_F(MoneyReportPages, CompanyAccountFromThePeriodDialogFitsMoreOnItsFirstPage)
{
    QStringList rows;
    // Twenty customer rows of 2.5 naming CHECK give 20 × 2.5 = 50.00 as the final total.
    for (int i = 0; i < 20; ++i)
        rows << QString("(2.5, 1, '2024-05-01', 'CUST PAYM', 'CHECK : %1')").arg(i);
    fill({"INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
          + rows.join(',')});
    // The header's 12 line advances, 20 rows and the 17 advances of the closing part: 49.
    EXPECT_EQ(run(10).pages.size(), 2);
    // The larger first-page allowance lets the 49 line advances fit on one page, where the default
    // first page needed two.
    const report::Recording fromDialog = run(10, "01/01/2024", "31/12/2024", reports::kFirstPageLinesFromPeriod);
    ASSERT_EQ(fromDialog.pages.size(), 1);
    EXPECT_EQ(pageLines(fromDialog.pages[0]).last(), "FINAL STATEMENT TOTAL...: 50.00");
}

TEST_F(MoneyReportPages, DeletedServicesIgnoreThePeriodAndCountTheArchive)
{
    fill({"INSERT INTO DeletedServices (COD_SERVICE, SERVICE_DATE, CUST_NAME, SERVICE_TOTAL, VEHICLE_PLATE) VALUES "
          "(20, '2024-01-05', 'A NAME OF MORE THAN FORTY CHARACTERS, CUT HERE', 1234.5, 'PL1'),"
          "(5, '2019-01-05', 'BAKER', 10, 'PB1')"});
    // The 2030 period is ignored. The period line always runs from 01/01/1990 to today, and rows
    // from 2019 and 2024 both print.
    QStringList lines = pageLines(run(12, "01/01/2030", "01/01/2031").pages[0]);
    // The number is padded to six digits, the customer name is cut to 40 characters and the total
    // uses thousands separators.
    for (const QString& l : {"Period: 01/01/1990 until " + db::formatDate(QDate::currentDate()),
                             QString("Service | Date | Customer Name | Total Service | Vehicle Plate"),
                             QString("000020 | 05/01/2024 | A NAME OF MORE THAN FORTY CHARACTERS, CU | 1,234.50 | PL1"),
                             QString("000005 | 05/01/2019 | BAKER | 10.00 | PB1"), QString("SERVICES DELETED: 2")})
        EXPECT_TRUE(has(lines, l)) << l.toStdString() << "\n" << lines.join('\n').toStdString();
    // Rows keep the order they were written in, so service 20 precedes service 5.
    EXPECT_LT(lines.indexOf("000020 | 05/01/2024 | A NAME OF MORE THAN FORTY CHARACTERS, CU | 1,234.50 | PL1"),
              lines.indexOf("000005 | 05/01/2019 | BAKER | 10.00 | PB1"));
    // After the archive is emptied, the count line is still printed and reads 0.
    fill({"DELETE FROM DeletedServices"});
    lines = pageLines(run(12).pages[0]);
    EXPECT_EQ(lines.last(), "SERVICES DELETED: 0");
}

// Every report of this family runs while the supplier account window holds a new purchase
// and then an edited one: the row stays pending with what was typed, and the shared
// datasets keep their rows and filters.
TEST_F(MoneyReportPages, RunsLeaveAPendingInsertAndEditPending)
{
    // The supplier, money-in filter and row positions are recorded first, so the end of the test
    // can show that no report moved or refiltered them.
    selectSupplier(1);
    db::Dataset* purchases = module->Table34;
    db::Dataset* moneyIn = module->Table36;
    const QString filter34 = purchases->filter();
    const QString filter36 = moneyIn->filter();
    const qint64 supplierRow = module->Table21->currentRowId();
    // The last Table36 row is chosen so that any reopening of the dataset would show as a changed
    // current row.
    moneyIn->last();
    const qint64 moneyInRow = moneyIn->currentRowId();

    // The new purchase is never posted. Each of the six report numbers runs while it is pending,
    // and the typed field must survive each run.
    purchases->append();
    purchases->fieldByName("BILL_NOTES")->setAsString("TYPED");
    for (int n : {5, 6, 7, 10, 11, 12}) {
        run(n);
        EXPECT_EQ(purchases->state(), db::DataSetState::Insert) << n;
        EXPECT_EQ(purchases->fieldByName("BILL_NOTES")->asString(), "TYPED") << n;
    }
    // Cancel drops the pending insert before the edit half of the test, so the first row is a
    // stored one.
    purchases->cancel();

    purchases->first();
    ASSERT_TRUE(purchases->hasCurrent());
    // Edit mode holds an unposted change that every run must leave untouched.
    purchases->edit();
    purchases->fieldByName("BILL_NOTES")->setAsString("EDITED");
    for (int n : {5, 6, 7, 10, 11, 12}) {
        run(n);
        EXPECT_EQ(purchases->state(), db::DataSetState::Edit) << n;
        EXPECT_EQ(purchases->fieldByName("BILL_NOTES")->asString(), "EDITED") << n;
    }
    purchases->cancel();

    // The filter texts, the filtered flags and the current rows must match the values read before
    // any run.
    EXPECT_EQ(purchases->filter(), filter34);
    EXPECT_TRUE(purchases->filtered());
    EXPECT_EQ(moneyIn->filter(), filter36);
    EXPECT_TRUE(moneyIn->filtered());
    EXPECT_EQ(moneyIn->currentRowId(), moneyInRow);
    EXPECT_EQ(module->Table21->currentRowId(), supplierRow);
}

} // namespace
} // namespace moneyreports
