// The rows and sums that the supplier, money and deleted-services reports read from the file.

#include "MoneyReportsFixture.h"

#include "platform/db/Format.h"
#include "reports/DeletedServicesReport.h"
#include "reports/MoneyReports.h"
#include "reports/SupplierReports.h"

using namespace reports;

namespace moneyreports {
namespace {

using Lines = std::vector<std::array<QString, 3>>;
// Flattens each LedgerLine to its three texts, so a whole list compares in one EXPECT_EQ.
Lines lines(const std::vector<LedgerLine>& rows)
{
    Lines out;
    for (const auto& r : rows)
        out.push_back({r.date, r.text, r.amount});
    return out;
}

class ReportQueries : public MoneyReportsFixture {};

TEST_F(ReportQueries, SupplierAccountListsNonZeroRowsByDateThenWritingOrder)
{
    // Row 3 is dropped for its zero amount and row 5 for its 2023 date. Rows 1 and 6 share a date
    // and keep writing order.
    const SupplierAccount a = supplierAccount(database(), 1, d(2024, 1, 1), d(2024, 12, 31));
    EXPECT_EQ(lines(a.rows), (Lines{{"01/02/2024", "INVOICE - BILL 1", "100.00"},
                                    {"01/02/2024", "INVOICE - BILL 0", "20.00"},
                                    {"02/02/2024", "PAYMENT - CREDIT CARD : ************1111", "-50.00"},
                                    {"01/03/2024", "INVOICE - RETURNED", "-10.00"}}));
    // Currency counts ten thousand units to one: 600000 units is 100 + 20 - 50 - 10 = 60.00.
    EXPECT_EQ(a.balance, db::Currency::fromUnits(600000));
    EXPECT_EQ(supplierAccountClosing(a.balance, "OUR SHOP", "ZETA PARTS"), "THE OUR SHOP IS IN DEBIT WITH ZETA PARTS");
}

TEST_F(ReportQueries, SupplierAccountClosingLines)
{
    struct Case { qint64 units; const char* text; };
    // Only the sign of the balance picks the text, so one unit either way is enough to reach each
    // branch.
    for (const Case& c : {Case{1, "THE SHOP IS IN DEBIT WITH ACME"}, Case{-1, "THE SHOP IS IN CREDIT WITH  ACME"},
                          Case{0, "NO RECORDS AVAILABLE FOR ACME"}})
        EXPECT_EQ(supplierAccountClosing(db::Currency::fromUnits(c.units), "SHOP", "ACME"), c.text);
    // Purchases and payments that cancel out: rows listed, "no records" beside 0.00.
    const SupplierAccount beta = supplierAccount(database(), 3, d(2024, 2, 5), d(2024, 2, 6));
    // For 05/02 to 06/02, beta's 40 purchase and 40 payment both list, yet they sum to zero.
    EXPECT_EQ(beta.rows.size(), 2u);
    EXPECT_EQ(beta.balance, db::Currency());
}

TEST_F(ReportQueries, SuppliersNotPaidGroupsByNameWithoutCaseAndSkipsCoveredOnes)
{
    // ACME's 300000 units are 30.00. beta's 52500 units are 40 + 5.25 - 40 = 5.25. ZETA's 700000
    // units are 100 + 20 - 50 = 70.00. The total is 1052500 units, which is 105.25.
    SuppliersNotPaid n = suppliersNotPaid(database(), d(2024, 1, 1), d(2024, 12, 31));
    ASSERT_EQ(n.rows.size(), 3u);
    EXPECT_EQ(n.rows[0].name, "ACME");
    EXPECT_EQ(n.rows[0].balance, db::Currency::fromUnits(300000));
    EXPECT_EQ(n.rows[1].name, "beta");
    EXPECT_EQ(n.rows[1].address, "1 LONG ROAD OF THE");   // cut to 18
    EXPECT_EQ(n.rows[1].balance, db::Currency::fromUnits(52500));
    EXPECT_EQ(n.rows[2].name, "ZETA PARTS");
    EXPECT_EQ(n.rows[2].balance, db::Currency::fromUnits(700000)); // the -10 purchase left out
    EXPECT_EQ(n.total, db::Currency::fromUnits(1052500));
    // beta's payment covers its purchase: not listed.
    n = suppliersNotPaid(database(), d(2024, 2, 5), d(2024, 2, 6));
    // beta nets zero in those two days and is left out rather than listed at 0.00.
    EXPECT_TRUE(n.rows.empty());
}

TEST_F(ReportQueries, SupplierPurchasesIgnoreWhatTheAccountWindowFilters)
{
    // The supplier account window shows another supplier's purchases.
    DataModule1->Table34->setFiltered(false);
    // The query reads the file directly, so supplier 1's purchases list despite this filter. The
    // filter text itself stays unchanged.
    DataModule1->Table34->setFilter("(COD_SUPPLIER  = 000002)and(INVOICE_PAYM = True)");
    DataModule1->Table34->setFiltered(true);
    const SupplierPurchases p = supplierPurchases(database(), 1, d(2024, 1, 1), d(2024, 12, 31));
    EXPECT_EQ(lines(p.rows), (Lines{{"01/02/2024", "PURCHASE #BILL 1", "-100.00"},
                                    {"01/02/2024", "PURCHASE #BILL 0", "-20.00"},
                                    {"01/03/2024", "PURCHASE #RETURNED", "--10.00"}}));
    // Amounts are negated: -100 - 20 + 10 = -110, or -1100000 units. The -10 return prints as
    // "--10.00".
    EXPECT_EQ(p.total, db::Currency::fromUnits(-1100000));
    EXPECT_EQ(db::formatNumber(p.total), "-110.00");
    EXPECT_EQ(supplierPurchasesClosing(p.total, "ZETA PARTS"), "THE TOTAL PURCHASED FROM ZETA PARTS");
    EXPECT_EQ(DataModule1->Table34->filter(), "(COD_SUPPLIER  = 000002)and(INVOICE_PAYM = True)");

    // A null supplier matches no rows and leaves an empty name in the closing line.
    const SupplierPurchases none = supplierPurchases(database(), QVariant(), d(2024, 1, 1), d(2024, 12, 31));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(supplierPurchasesClosing(none.total, ""), "NO RECORDS AVAILABLE FOR ");
}

// Rows stored before card numbers were masked print them masked; the words the sums look for
// stay, so each row is summed as before.
TEST_F(ReportQueries, OlderRowsPrintTheirCardNumbersMasked)
{
    // Each card number keeps only its last four digits. The spaces, hyphens and surrounding words
    // stay, so CREDIT CARD is still found and the rows are summed under it.
    fill({
        "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
        "(30, 1, '2024-05-04', 'CUST PAYM', 'CREDIT CARD : 4111 1111 1111 1111 ADAMS'),"
        "(25, 0, '2024-05-05', 'SUPP PURCHASE', 'PURCHASE - CARD 5500-0000-0000-0004 - ACME'),"
        "(5, 0, '2024-05-06', 'OTHER PAYMENT', 'CREDIT CARD 4111111111111111 TOOLS')",
        "INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) VALUES "
        "(1, '2024-05-07', 8, 1, 'CARD 4111 1111 1111 1111')",
    });
    const CompanyAccount a = companyAccount(database(), d(2024, 5, 1), d(2024, 5, 31));
    EXPECT_EQ(lines(a.rows), (Lines{{"04/05/2024", "CREDIT CARD : **** **** **** 1111 ADAMS", "30.00"},
                                    {"05/05/2024", "PURCHASE - CARD ****-****-****-0004 - ACME", "-25.00"},
                                    {"06/05/2024", "CREDIT CARD ************1111 TOOLS", "-5.00"}}));
    // Index 1 is the customer credit-card line and index 10 the other-payments credit-card line,
    // in the order of the twelve sum lines listed below.
    const QStringList sums = companyAccountSumLines(a);
    EXPECT_EQ(sums[1], "CUSTOMER CREDIT CARD PAYMENT..: 30.00");
    EXPECT_EQ(sums[10], "OTHER PAYMENTS IN CREDIT CARD.: -5.00");

    const SupplierPurchases p = supplierPurchases(database(), 1, d(2024, 5, 1), d(2024, 5, 31));
    EXPECT_EQ(lines(p.rows), (Lines{{"07/05/2024", "PURCHASE #CARD **** **** **** 1111", "-8.00"}}));
    const SupplierAccount s = supplierAccount(database(), 1, d(2024, 5, 1), d(2024, 5, 31));
    EXPECT_EQ(lines(s.rows), (Lines{{"07/05/2024", "INVOICE - CARD **** **** **** 1111", "8.00"}}));
}

TEST_F(ReportQueries, MoneyStatementSumsClosedOrdersAndMoneyOutPayments)
{
    fill({
        "INSERT INTO Services (COD_SERVICE, STATUS_BILL, SERVICE_DATE, LABOR_TOTAL, PARTS_TOTAL, TAX_TOTAL, DISCOUNT, SERVICE_TOTAL) VALUES "
        "(1, 'CLOSED', '2024-05-01', 10, 20, 3.3333, 5, 28.33), (2, 'closed', '2024-05-01', 100, 100, 100, 0, 300),"
        "(3, 'NEW', '2024-05-01', 100, 0, 0, 0, 100), (4, 'CLOSED', '2023-05-01', 100, 0, 0, 0, 100),"
        "(5, 'CLOSED', '2024-06-01', NULL, 1000, NULL, 0, 1000)",
        "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
        "(100, 1, '2024-05-01', 'CUST PAYM', 'CASH ADAMS'),"
        "(40, 0, '2024-05-02', 'SUPP PAYM', 'PAYMENT - CASH - ACME'),"
        "(7, 1, '2024-05-03', 'CUST PAYM', 'PAYMENT IN CASH PAYNE'),"       // money in: a customer's
        "(3, 0, '2024-05-04', 'OTHER PAYMENT', 'PAYMENT OF RENT'),"         // typed by hand: counts
        "(9, 1, '2024-05-05', 'OTHER RECEIVEMENT', 'PAYMENT RECEIVED'),"
        "(60, 0, '2023-05-02', 'SUPP PAYM', 'PAYMENT - CASH - ACME')",
    });
    // Only services with status exactly CLOSED in 2024 count: 1 and 5 ("closed" in lower case is
    // left out). Parts are 20 + 1000 = 1,020 and labour is 10, with the nulls as zero.
    // Sold/service is 10 + 1020 + 3.3333, printed as 1,033.33; it is not the SERVICE_TOTAL column
    // and not reduced by the discount. Customer payments are 100 + 7. Money out is 40 + 3, and the
    // 2023 row is left out.
    const MoneyStatement m = moneyStatement(database(), d(2024, 1, 1), d(2024, 12, 31));
    EXPECT_EQ(moneyStatementTexts(m),
              (QStringList{"1,033.33", "1,020.00", "10.00", "3.33", "107.00", "- 43.00"}));
    // Tax keeps all four places: 33333 units, printed as 3.33.
    EXPECT_EQ(m.tax, db::Currency::fromUnits(33333));
    // Nothing in the period: the supplier column keeps its minus.
    EXPECT_EQ(moneyStatementTexts(moneyStatement(database(), d(2020, 1, 1), d(2020, 1, 2))).last(), "- 0.00");
}

TEST_F(ReportQueries, CompanyAccountSumsEachRowUnderTheFirstMethodItNames)
{
    // Each row counts under the first method word in its notes. The first supplier payment names
    // CASH before CHECKPOINT, and "CHECK : 12 CASH" counts as a check. The receipt, the zero row
    // and the April row are not listed.
    fill({
        "INSERT INTO Account_My_Company (TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", NOTES) VALUES "
        "(100, 1, '2024-05-01', 'CUST PAYM', 'CASH ADAMS'),"
        "(40, 0, '2024-05-02', 'SUPP PAYM', 'PAYMENT - CASH - CHECKPOINT AUTO'),"
        "(25, 0, '2024-05-02', 'SUPP PURCHASE', 'PURCHASE - BILL 9 - ACME'),"
        "(5, 0, '2024-05-03', 'OTHER PAYMENT', 'RENT'),"
        "(9, 1, '2024-05-03', 'OTHER RECEIVEMENT', 'CASH FOUND'),"
        "(0, 1, '2024-05-03', 'CUST PAYM', 'CASH ZERO'),"
        "(30, 1, '2024-05-04', 'CUST PAYM', 'CREDIT CARD : ************1111 CASHMAN'),"
        "(2, 0, '2024-05-04', 'OTHER PAYMENT', 'CHECK : 12 CASH'),"
        "(11, 0, '2024-04-30', 'SUPP PAYM', 'PAYMENT - CASH - ACME')",
    });
    const CompanyAccount a = companyAccount(database(), d(2024, 5, 1), d(2024, 5, 31));
    EXPECT_EQ(lines(a.rows), (Lines{{"01/05/2024", "CASH ADAMS", "100.00"},
                                    {"02/05/2024", "PAYMENT - CASH - CHECKPOINT AUTO", "-40.00"},
                                    {"02/05/2024", "PURCHASE - BILL 9 - ACME", "-25.00"},
                                    {"03/05/2024", "RENT", "-5.00"},
                                    {"04/05/2024", "CREDIT CARD : ************1111 CASHMAN", "30.00"},
                                    {"04/05/2024", "CHECK : 12 CASH", "-2.00"}}));
    const QStringList sums = companyAccountSumLines(a);
    EXPECT_EQ(sums, (QStringList{
        "CUSTOMER CASH PAYMENT.........: 100.00", "CUSTOMER CREDIT CARD PAYMENT..: 30.00",
        "CUSTOMER CHECK PAYMENT .......: 0.00",
        // the supplier's name holds CHECK: the payment counts once, as cash
        "SUPPLIER CASH PAYMENT ........: -40.00", "SUPPLIER CREDIT CARD PAYMENT .: -0.00",
        "SUPPLIER CHECK PAYMENT .......: -0.00",
        // a purchase names no method: listed, summed nowhere
        "SUPPLIER CASH PURCHASES ......: -0.00", "SUPPLIER CREDIT CARD PURCHASES: -0.00",
        "SUPPLIER CHECK PURCHASES .....: -0.00",
        "OTHER PAYMENTS IN CASH........: -5.00", "OTHER PAYMENTS IN CREDIT CARD.: -0.00",
        "OTHER PAYMENTS IN CHECK.......: -2.00"}));
    // The balance is 100 + 30 - 40 - 5 - 2 = 83. The purchase of 25 is not subtracted, since it
    // names no method.
    EXPECT_EQ(db::formatNumber(a.balance), "83.00");
    EXPECT_EQ(finalStatementLine(a.balance), "FINAL STATEMENT TOTAL...: 83.00");
}

TEST_F(ReportQueries, FinalStatementLineCarriesTheMinusOfNothing)
{
    EXPECT_EQ(finalStatementLine(db::Currency::fromUnits(-400000)), "FINAL STATEMENT TOTAL...: -40.00");
    // A zero balance prints with a minus.
    EXPECT_EQ(finalStatementLine(db::Currency()), "FINAL STATEMENT TOTAL...: -0.00");
    struct Case { const char* notes; int method; };
    // The codes are 0 for cash, 1 for credit card and 2 for check, and -1 when none is found.
    // Matching is case-sensitive, so "cash" gives -1.
    for (const Case& c : {Case{"CASH", 0}, Case{"CREDIT CARD : 1", 1}, Case{"CHECK : 1 CASH", 2},
                          Case{"PAYMENT - CASH - CHECKPOINT", 0}, Case{"cash", -1}, Case{"", -1}})
        EXPECT_EQ(firstMethodWord(c.notes), c.method) << c.notes;
}

TEST_F(ReportQueries, DeletedServicesInDeletionOrder)
{
    fill({
        "INSERT INTO DeletedServices (COD_SERVICE, SERVICE_DATE, CUST_NAME, SERVICE_TOTAL, VEHICLE_PLATE) VALUES "
        "(20, '2024-01-05', 'A NAME OF MORE THAN FORTY CHARACTERS, CUT HERE', 1234.5, 'PL1'),"
        "(5, NULL, NULL, NULL, NULL)",
    });
    // Rows come in writing order, not by number.
    const auto rows = deletedServices(database());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, "000020");
    EXPECT_EQ(rows[0].date, "05/01/2024");
    EXPECT_EQ(rows[0].customer, "A NAME OF MORE THAN FORTY CHARACTERS, CU");
    EXPECT_EQ(rows[0].total, "1,234.50");
    EXPECT_EQ(rows[0].plate, "PL1");
    // The second row's null fields leave a padded number and a total of 0.00.
    EXPECT_EQ(rows[1].number, "000005");
    EXPECT_EQ(rows[1].total, "0.00");
    EXPECT_EQ(deletedServicesPeriodLine(), "Period: 01/01/1990 until " + db::formatDate(QDate::currentDate()));
}

} // namespace
} // namespace moneyreports
