// Customer account, service history by vehicle, how much not received.

#include "ReportsFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

using reportstest::bodyLines;

// Fixture for the customer reports. The base file is built first, then these statements add
// customer 3's rows, service totals for order 10 and vehicle 1's model and year.
class CustomerReportsTest : public reportstest::ReportsFixture {
protected:
    void makeFile() override
    {
        ShopworkFixture::makeFile();
        shopfile::exec(file, {
            // carter (3): a payment larger than the invoices; a zero and a negative amount;
            // a row outside the period; a card number in a payment text.
            "INSERT INTO Account_Cust (COD_CUST, TRANSACTION_DATE, INVOICE_PAYM, CASH_CHECK_CARD, TOTAL_VALUE) VALUES "
            "(3, '2024-05-01', 1, 'INVOICE 20', 1000), (3, '2024-05-02', 0, 'CREDIT CARD : 4111111111111111', 1500.25), "
            "(3, '2024-05-03', 1, 'ZERO', 0), (3, '2024-05-04', 1, 'MINUS', -5), (3, '2023-12-31', 1, 'OLD', 99)",
            "UPDATE Services SET PARTS_TOTAL = 40, LABOR_TOTAL = 60 WHERE COD_SERVICE = 10",
            "UPDATE Vehicles SET VEHICLE_MODEL = 'SEDAN', VEHICLE_YEAR = '2001' WHERE COD = 1",
        });
    }
    // Report 4 for one customer. The default period, all of 2024 in day/month/year form, leaves
    // out the row dated 2023-12-31.
    reports::ReportRequest account(const QString& code, const QString& start = "01/01/2024", const QString& end = "31/12/2024")
    {
        auto r = request(4, start, end);
        r.custCode = code;
        return r;
    }
};

// Balance is invoices minus payments. For carter that is 1000 + 0 - 5 = 995 invoiced against
// 1500.25 paid, giving -505.25. For ADAMS it is 12.50 - 10.00 = 2.50. For BAKER it is 30 - 30 = 0,
// which selects the "NO RECORDS" closing line.
TEST_F(CustomerReportsTest, CustomerAccountRowsSignsTotalsAndClosingLine)
{
    struct Case {
        const char* code;
        QStringList body;
    } cases[] = {
        {"000002", {"L1:01/03/2024 | L3:INVOICE 10 | R20:12.50", "L1:02/03/2024 | L3:CUST PAYMENT - CASH | R20:-10.00",
                    "R20:------------", "R20:2.50", "L1:INVOICE TOTAL: 12.50", "L1:PAYMENT TOTAL: 10.00",
                    "L1:THIS CUSTOMER IS IN DEBIT WITH OUR SHOP"}},
        // Fully paid: "NO RECORDS AVAILABLE FOR" although rows were listed.
        {"000001", {"L1:03/03/2024 | L3:INVOICE 12 | R20:30.00", "L1:04/03/2024 | L3:CUST PAYMENT - CHECK | R20:-30.00",
                    "R20:------------", "R20:0.00", "L1:INVOICE TOTAL: 30.00", "L1:PAYMENT TOTAL: 30.00",
                    "L1:NO RECORDS AVAILABLE FOR BAKER"}},
        // In credit; the payment total without sign, the balance with its own; masked card.
        {"000003", {"L1:01/05/2024 | L3:INVOICE 20 | R20:1,000.00",
                    "L1:02/05/2024 | L3:CUST PAYMENT - CREDIT CARD : ************1111 | R20:-1,500.25",
                    "L1:03/05/2024 | L3:ZERO | R20:0.00", "L1:04/05/2024 | L3:MINUS | R20:-5.00",
                    "R20:------------", "R20:-505.25", "L1:INVOICE TOTAL: 995.00", "L1:PAYMENT TOTAL: 1,500.25",
                    "L1:THIS CUSTOMER IS IN CREDIT WITH  OUR SHOP"}},
        // No customer (from the period dialog): nothing listed, an empty name.
        {"", {"R20:------------", "R20:0.00", "L1:INVOICE TOTAL: 0.00", "L1:PAYMENT TOTAL: 0.00",
              "L1:NO RECORDS AVAILABLE FOR "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each customer gets a fresh recording, and each must fit on one page.
        const report::Recording rec = reports::recordReport(account(c.code));
        ASSERT_EQ(rec.pages.size(), 1);
        // bodyLines takes the lines after the column header line named here.
        EXPECT_EQ(bodyLines(rec.pages[0], "L3:Invoice / Payment"), c.body);
    }
}

TEST_F(CustomerReportsTest, CustomerAccountHeaderNamesTheCustomer)
{
    // A period ending in June still covers the March rows. This test reads the header lines, not
    // the body.
    const QStringList lines = reportstest::pageLines(reports::recordReport(account("000002", "01/01/2024", "30/06/2024")).pages[0]);
    EXPECT_TRUE(lines.contains("L1:Period: 01/01/2024 until 30/06/2024"));
    EXPECT_TRUE(lines.contains("L1:Customer:  | L3:ADAMS"));
    EXPECT_TRUE(lines.contains("L1:Address:  | L3: /  / "));
    EXPECT_TRUE(lines.contains("L1:Phone:  | L3:555-2"));
}

TEST_F(CustomerReportsTest, VehicleHistoryRowsWithFieldTextsAndSums)
{
    // The report works from the current customer and vehicle rows, so both are located first.
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
    db::Dataset* vehicles = DataModule1->VehiclesByCust->dataSet();
    ASSERT_TRUE(vehicles->locate("VEHICLE_VIN", "VIN-A1"));
    auto r = request(8);
    r.vin = "VIN-A1";
    const report::Recording rec = reports::recordReport(r);
    ASSERT_EQ(rec.pages.size(), 1);
    const QStringList lines = reportstest::pageLines(rec.pages[0]);
    // The model SEDAN comes from the update in makeFile.
    EXPECT_TRUE(lines.contains("L1:PLATE: | L2.5:PA1 | L6:VIN NUMBER: | L8:VIN-A1 | L15:MODEL: | L16.5:SEDAN"));
    EXPECT_TRUE(lines.contains("L1:COLOR: | L2.5: | L6:AIR COND: | L8:EQUIPED | L15:4X4: | L16.5:NOT EQUIPED"));
    // Order 10 carries 40 in parts and 60 in labor from makeFile. Order 11 has no totals and shows
    // blanks, which count as zero in the sums: 12.50 + 7.00 = 19.50.
    EXPECT_EQ(bodyLines(rec.pages[0], "R20:Labor Total"), (QStringList{
        "L1:01/03/2024 | L3:000010 | L5:ADAMS | R13:12.50 | R16.5:40.00 | R20:60.00",
        "L1:02/03/2024 | L3:000011 | L5:ADAMS | R13:7.00 | R16.5: | R20:",
        "R13:------------ | R16.5:------------ | R20:------------",
        "R13:19.50 | R16.5:40.00 | R20:60.00",
    }));

    // Orders all outside the period: dashes and zero sums; no order at all: the one line.
    r.startText = "01/01/2025";
    EXPECT_EQ(bodyLines(reports::recordReport(r).pages[0], "R20:Labor Total"),
              (QStringList{"R13:------------ | R16.5:------------ | R20:------------", "R13:0.00 | R16.5:0.00 | R20:0.00"}));
    // A VIN with no orders replaces the whole table with a single line.
    r.vin = "VIN-NONE";
    EXPECT_EQ(bodyLines(reports::recordReport(r).pages[0], "R20:Labor Total"),
              QStringList{"L1:No records found for this vehicle"});
}

TEST_F(CustomerReportsTest, VehicleHistoryPageNumberKeepsTheTypefaceInEffect)
{
    auto r = request(8);
    r.vin = "VIN-A1";
    const report::Recording rec = reports::recordReport(r);
    const report::Op first = rec.pages[0].ops().first();
    EXPECT_EQ(first.text, "Page: 1");
    // The page number is the first drawing op and uses the report's default font name.
    EXPECT_EQ(first.fontName, report::Report().fontName()); // the canvas's default, not Courier New
}

TEST_F(CustomerReportsTest, NotReceivedListsPositiveBalancesOfThePeriod)
{
    // ADAMS 12.50 - 10.00; BAKER paid in full; carter paid more (the zero and negative rows and
    // the one outside the period count nowhere).
    EXPECT_EQ(bodyLines(reports::recordReport(request(9)).pages[0], "R20:Balance"), (QStringList{
        "L1:ADAMS | L6: | L10:555-2 | R20:2.50",
        "R20:------------", "R20:2.50", "L1:CUSTOMER QTY: 1", "L1:BALANCE DUE:  2.50",
    }));
    // Only carter's invoice of the 1st of May: he is listed.
    EXPECT_EQ(bodyLines(reports::recordReport(request(9, "01/05/2024", "01/05/2024")).pages[0], "R20:Balance"), (QStringList{
        "L1:carter | L6: | L10: | R20:1,000.00",
        "R20:------------", "R20:1,000.00", "L1:CUSTOMER QTY: 1", "L1:BALANCE DUE:  1,000.00",
    }));
    // Start after end: nothing.
    EXPECT_EQ(bodyLines(reports::recordReport(request(9, "31/12/2024", "01/01/2024")).pages[0], "R20:Balance"),
              (QStringList{"R20:------------", "R20:0.00", "L1:CUSTOMER QTY: 0", "L1:BALANCE DUE:  0.00"}));
}

} // namespace

namespace {

// Runs reports 1 to 12 while a payment row is pending.
class PendingRowTest : public reportstest::ReportsFixture {};

// Each report must leave the pending insert or edit and its typed text in place. The current row,
// filter text and filtered flag of twelve shared datasets must be unchanged afterwards.
TEST_F(PendingRowTest, EveryReportLeavesAPendingInsertOrEditAndTheSharedRowsAndFilters)
{
    TDataModule1* dm = DataModule1;
    ASSERT_TRUE(dm->Table25->locate("CUST_NAME", "BAKER"));
    db::Dataset* vehicles = dm->VehiclesByCust->dataSet();
    db::Dataset* watched[] = {dm->Table25, vehicles, dm->Table11, dm->Table26, dm->Table13, dm->Table34,
                              dm->Table43, dm->Table45, dm->Table4, dm->Table33, dm->Table21, dm->Table8};
    struct Seen {
        qint64 row;
        QString filter;
        bool filtered;
    };
    // Snapshot of position and filter for every watched dataset, in the order listed.
    auto look = [&] {
        std::vector<Seen> out;
        for (db::Dataset* ds : watched)
            out.push_back({ds->currentRowId(), ds->filter(), ds->filtered()});
        return out;
    };
    // Both pending states are checked in turn. For Edit, the payments dataset needs a current row.
    for (db::DataSetState pending : {db::DataSetState::Insert, db::DataSetState::Edit}) {
        db::Dataset* payments = dm->Table11; // the customer account window's payments
        if (pending == db::DataSetState::Insert) {
            payments->insert();
        } else {
            ASSERT_TRUE(payments->hasCurrent());
            payments->edit();
        }
        payments->fieldByName("CASH_CHECK_CARD")->setAsString("TYPED");
        const auto before = look();
        for (int n = 1; n <= 12; ++n) {
            auto r = request(n);
            r.custCode = "000001";
            r.supplierCode = r.purchasesSupplierCode = "000001";
            r.vin = "VIN-B1";
            reports::recordReport(r);
            // ASSERT stops at the first report that ends the pending state, and the number
            // identifies that report.
            ASSERT_EQ(payments->state(), pending) << n;
            EXPECT_EQ(payments->fieldByName("CASH_CHECK_CARD")->asString(), "TYPED") << n;
        }
        const auto after = look();
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].row, before[i].row) << i;
            EXPECT_EQ(after[i].filter, before[i].filter) << i;
            EXPECT_EQ(after[i].filtered, before[i].filtered) << i;
        }
        // Cancel drops the typed row before the next state is tried.
        payments->cancel();
    }
}

} // namespace

namespace {

class CustomerAccountPdfTest : public reportstest::ReportsFixture {};

TEST_F(CustomerAccountPdfTest, ThePdfHoldsTheReportsText)
{
    // The test is skipped on systems without the pdftotext tool.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is missing";
    auto r = request(4);
    r.custCode = "000002";
    const QString pdf = dir.path() + "/account.pdf";
    QString error;
    // On failure, writePdf fills error, which becomes the assertion's message.
    ASSERT_TRUE(report::writePdf(reports::recordReport(r), pdf, "ReportPrinter Report", &error)) << error.toStdString();
    QProcess p;
    // -layout keeps the columns on one line, and "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    // Waits up to 120 seconds for the conversion to finish.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected : {"CUSTOMERS ACCOUNT", "CUST PAYMENT - CASH", "-10.00", "INVOICE TOTAL: 12.50",
                                 "THIS CUSTOMER IS IN DEBIT WITH OUR SHOP"})
        EXPECT_TRUE(text.contains(expected)) << expected;
}

} // namespace
