// Customer, supplier and part records.

#include "ReportsFixture.h"

namespace {

using reportstest::bodyLines;

// Adds a long customer name, address and city, and two parts to the small shop, so that column
// cuts, empty prices and a missing supplier show on the lists.
class RecordListReportsTest : public reportstest::ReportsFixture {
protected:
    void makeFile() override
    {
        // The base file is built first because the UPDATE needs customer 2 and the parts refer to
        // supplier 2.
        ShopworkFixture::makeFile();
        shopfile::exec(file, {
            "UPDATE Cust SET CUST_NAME = 'ADAMS AND SONS AUTOMOTIVE SERVICES LIMIT', CUST_ADDRESS = "
            "'123456789012345678901234', CUST_CITY = 'SPRINGFIELDXYZ' WHERE COD_CUST = 2",
            // A price of a million or more, empty prices, a part with no supplier; by description.
            "INSERT INTO Parts (COD_PART, COD_SUPPLIER, DESCRIPTION_PART, COST_PRICE, SELL_PRICE) VALUES "
            "('P-BIG', 2, 'axle', 1000, 1234567), ('P-NUL', NULL, 'WIPER', NULL, NULL)",
        });
    }
};

// Customer 2's name is cut to 29 characters, the address to 20 and the city to 12. The count line
// follows the rows.
TEST_F(RecordListReportsTest, CustomersByNameCutToTheirWidthsThenTheCount)
{
    const report::Recording rec = reports::recordReport(request(1));
    ASSERT_EQ(rec.pages.size(), 1);
    EXPECT_EQ(bodyLines(rec.pages[0], "L1:Name"), (QStringList{
        "L1:ADAMS AND SONS AUTOMOTIVE SE | L6:12345678901234567890 | L10:SPRINGFIELDX | L13:555-2",
        "L1:BAKER | L6: | L10: | L13:555-1",
        "L1:carter | L6: | L10: | L13:",
        "L1:CUSTOMERS: 3",
    }));
}

TEST_F(RecordListReportsTest, SuppliersByName)
{
    EXPECT_EQ(bodyLines(reports::recordReport(request(2)).pages[0], "L1:Name"),
              (QStringList{"L1:ACME | L7:", "L1:ZETA PARTS | L7:", "L1:SUPPLIERS: 2"}));
}

TEST_F(RecordListReportsTest, PartsByDescriptionWithCutPricesAndWholeSums)
{
    // Parts sort by description without regard to case: axle, BRAKE PADS, WIPER. The 1,234,567
    // sell price prints cut to "1,234,567.", but the sum uses the whole value: 1,234,567 + 20 + 0
    // = 1,234,587.00. Cost sums to 1,000 + 10 + 0 = 1,010.00. The null prices print 0.00.
    EXPECT_EQ(bodyLines(reports::recordReport(request(3)).pages[0], "L1:Part Number:"), (QStringList{
        "L1:P-BIG | L4:axle | R12:1,234,567. | R14:1,000.00 | L15:ACME",
        "L1:P-PAD | L4:BRAKE PADS | R12:20.00 | R14:10.00 | L15:ZETA PARTS",
        "L1:P-NUL | L4:WIPER | R12:0.00 | R14:0.00 | L15:",
        "R12:-------- | R14:--------",
        "R12:1,234,587.00 | R14:1,010.00",
        "L1:PARTS: 3",
    }));
}

class EmptyRecordListsTest : public reportstest::ReportsFixture {
protected:
    void makeFile() override { shopfile::makeEmpty(file); }
};

// With no rows, customers print only a zero count. Parts still print the dashes and zero sums
// above their count.
TEST_F(EmptyRecordListsTest, AnEmptyTablePrintsTheHeaderAndZero)
{
    EXPECT_EQ(bodyLines(reports::recordReport(request(1)).pages[0], "L1:Name"), QStringList{"L1:CUSTOMERS: 0"});
    EXPECT_EQ(bodyLines(reports::recordReport(request(3)).pages[0], "L1:Part Number:"),
              (QStringList{"R12:-------- | R14:--------", "R12:0.00 | R14:0.00", "L1:PARTS: 0"}));
}

} // namespace
