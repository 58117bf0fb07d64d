// The open order's totals: the window served by screen width, the exact arithmetic, and the
// two cursors of the routine's own.

#include "data/ServiceTotals.h"
#include "data/ShopModule.h"

namespace {

using shopmodule::ShopModuleTest;

// makeOrder writes through a separate connection, not the module's datasets, so the totals routine
// must read the lines from the file.
class ServiceTotalsTest : public ShopModuleTest {
protected:
    // An order with its lines; lines are (price, quantity), a null price written as an empty
    // value.
    void makeOrder(int number, const std::vector<std::pair<QVariant, QVariant>>& parts,
                   const std::vector<std::pair<QVariant, QVariant>>& labor)
    {
        db::SqliteConnection c;
        c.open(file);
        // Every order made here is on VIN-B1 and has no customer set; its lines all go into group
        // 1.
        c.exec("INSERT INTO Services (COD_SERVICE, VEHICLE_VIN) VALUES (?, 'VIN-B1')", {number});
        for (const auto& [price, qty] : parts)
            c.exec("INSERT INTO Parts_By_Group (COD_GROUP, COD_SERVICE, SELL_PRICE, QTY_PART) VALUES (1, ?, ?, ?)",
                   {number, price, qty});
        for (const auto& [price, qty] : labor)
            c.exec("INSERT INTO Labor_By_Group (COD_GROUP, COD_SERVICE, HOUR_PRICE, QTY_HOURS) VALUES (1, ?, ?, ?)",
                   {number, price, qty});
    }
};

TEST_F(ServiceTotalsTest, TotalsOfAnOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QVariant, QVariant>> parts, labor;
        // These are the texts typed in the window's fields. Text that is not a number counts as
        // zero, as with "abc", "x" and "7,5", and so does a discount too large for any amount,
        // such as "1e20".
        const char *taxParts, *taxLabor, *discount;
        // Total Due, Parts Total, Labor Total, Tax Total, Service Total
        QStringList panels;
    };
    // Worked example: in "7.5 % on parts", the tax is 7.5 % of 100, which is 7.50, and the total
    // is 100 + 50 + 7.50 − 10 = 147.50. In "a large order", the tax is 82,499.175 + 227.50 =
    // 82,726.675, shown as 82,726.68.
    const Case cases[] = {
        {"no lines, nothing typed", {}, {}, "", "", "", {"0.00", "0.00", "0.00", "0.00", "0.00"}},
        {"7.5 % on parts", {{100.0, 1.0}}, {{50.0, 1.0}}, "7.50", "0.00", "10.00",
         {"147.50", "100.00", "50.00", "7.50", "147.50"}},
        {"0.333 x 1.00 twice", {{0.333, 1.0}, {0.333, 1.0}}, {}, "0.00", "0.00", "0.00",
         {"0.67", "0.67", "0.00", "0.00", "0.67"}},
        {"a discount that is no number", {{10.0, 2.0}}, {}, "", "", "abc",
         {"20.00", "20.00", "0.00", "0.00", "20.00"}},
        {"a discount beyond any amount", {{10.0, 1.0}}, {}, "", "", "1e20",
         {"10.00", "10.00", "0.00", "0.00", "10.00"}},
        {"percentages that are no numbers", {{10.0, 1.0}}, {{10.0, 1.0}}, "x", "7,5", "",
         {"20.00", "10.00", "10.00", "0.00", "20.00"}},
        {"grouped thousands", {{1234.5, 1.0}}, {}, "", "", "", {"1,234.50", "1,234.50", "0.00", "0.00", "1,234.50"}},
        {"a large order", {{999.99, 1000.0}}, {{45.5, 100.0}}, "8.25", "5", "0",
         {"1,087,266.68", "999,990.00", "4,550.00", "82,726.68", "1,087,266.68"}}, // tax 82,726.675
        {"discount above the rest", {{5.0, 1.0}}, {}, "", "", "20", {"-15.00", "5.00", "0.00", "0.00", "-15.00"}},
        {"empty price or quantity", {{QVariant(), 3.0}, {4.0, QVariant()}}, {{QVariant(), QVariant()}}, "", "", "",
         {"0.00", "0.00", "0.00", "0.00", "0.00"}},
        {"labor tax, half a cent shown away from zero", {}, {{0.5, 1.0}}, "", "1", "",
         {"0.51", "0.00", "0.50", "0.01", "0.51"}},
    };
    // Each case gets its own order number from 101 on, passed to the window as six digits, for
    // example 000101.
    int number = 100;
    for (const Case& c : cases) {
        ++number;
        makeOrder(number, c.parts, c.labor);
        QWidget* w = orderWindow("FormServicesWideScreen", QString("%1").arg(number, 6, 10, QChar('0')), c.taxParts,
                                 c.taxLabor, c.discount);
        RecalcServiceTotals();
        EXPECT_EQ(panels(w), c.panels) << c.what;
        // Clearing the windows stops the next case's window from sharing the screen with this one.
        windows.clear();
    }
}

TEST_F(ServiceTotalsTest, TaxesAndTotalAreEachRoundedOnceToEven)
{
    // P = 0.0001 at 50 %: the tax 0.00005 rounds to 0.0000 (even), the total 0.00015 to 0.0002,
    // so the total is not P + X.
    ServiceTotals t = ComputeServiceTotals(db::Currency::fromUnits(1), db::Currency(), "50", "", "");
    // A Currency unit is 0.0001. One unit at 50 % gives a tax of 0.5 units, which rounds to 0 (the
    // even neighbour). The total of 1.5 units rounds to 2 on its own.
    EXPECT_EQ(t.tax.units(), 0);
    EXPECT_EQ(t.total.units(), 2);
    // Three units give a tax of 1.5, rounding to 2, and a total of 4.5, rounding to 4: both round
    // to the even neighbour, one upward and one downward.
    t = ComputeServiceTotals(db::Currency::fromUnits(3), db::Currency(), "50", "", "");
    EXPECT_EQ(t.tax.units(), 2);  // 0.00015 -> 0.0002
    EXPECT_EQ(t.total.units(), 4); // 0.00045 -> 0.0004
    // Parts 100 and labor 50 with 7.5 % on parts and a discount of 10 give a tax of 7.5 and a
    // total of 147.5, which are 75000 and 1475000 units.
    t = ComputeServiceTotals(db::Currency::fromUnits(1000000), db::Currency::fromUnits(500000), "7.5", "0", "10");
    EXPECT_EQ(t.total.units(), 1475000);
    EXPECT_EQ(t.tax.units(), 75000);
}

TEST_F(ServiceTotalsTest, TheWindowOnScreenIsServedAtAnyWidth)
{
    makeOrder(200, {{10.0, 1.0}}, {});
    QWidget* compact = orderWindow("FormServices", "000200");
    QWidget* wide = orderWindow("FormServicesWideScreen", "000200");
    const QStringList untouched = {"0.00", "0.00", "0.00", "0.00", "0.00"};
    const QStringList ten = {"10.00", "10.00", "0.00", "0.00", "10.00"};

    // The window that gets written depends on the name given as on screen, not on the screen
    // width. An empty name writes neither window.
    const struct { QString onScreen; int width; bool compact, wide; } cases[] = {
        {"FormServices", 800, true, false},
        {"FormServicesWideScreen", 1280, false, true},
        {"FormServicesWideScreen", 800, false, true},
        {"FormServices", 1280, true, false},
        {"", 1280, false, false},
    };
    for (const auto& c : cases) {
        // All panels are reset to 0.00 on each pass, so a value written in an earlier case cannot
        // pass for this one.
        for (QWidget* w : {compact, wide})
            for (int i = 1; i <= 5; ++i)
                w->findChild<QLabel*>(QString("Panel%1").arg(i))->setText("0.00");
        os::setScreenWidthOverride(c.width);
        SetOrderWindowOnScreen(c.onScreen);
        RecalcServiceTotals();
        EXPECT_EQ(panels(compact), c.compact ? ten : untouched) << c.onScreen.toStdString() << c.width;
        EXPECT_EQ(panels(wide), c.wide ? ten : untouched) << c.onScreen.toStdString() << c.width;
    }
}

TEST_F(ServiceTotalsTest, EmptyNumberChangesNothingAndLineDatasetsStayPut)
{
    // An order window whose number edit is empty.
    QWidget* wide = orderWindow("FormServicesWideScreen", "");
    wide->findChild<QLabel*>("Panel1")->setText("9.99");
    db::Dataset* t27 = module->Table27;
    t27->close();
    t27->setFilter("COD_SERVICE = 12");
    t27->setFiltered(true);
    t27->open();
    RecalcServiceTotals();
    EXPECT_EQ(wide->findChild<QLabel*>("Panel1")->text(), "9.99");
    // With an empty number the routine returns before touching its parts cursor, so the filter set
    // above survives.
    EXPECT_EQ(t27->filter(), "COD_SERVICE = 12") << "the cursors are not even filtered";
    EXPECT_EQ(module->Table28->filter(), "");

    // With an order: the window's line datasets keep their row and filter.
    db::Dataset* lines = module->Table19;
    lines->setFilter("COD_SERVICE = 10");
    lines->setFiltered(true);
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
    ASSERT_FALSE(lines->isEmpty());
    const qint64 row = lines->currentRowId();
    wide->findChild<QLineEdit*>("EditSERVICE_NUMBER")->setText("000010");
    RecalcServiceTotals();
    // Order 10 has parts of 2 × 20 = 40.00 and labor of 1.5 × 40 = 60.00.
    EXPECT_EQ(panels(wide).mid(1, 2), QStringList({"40.00", "60.00"}));
    EXPECT_EQ(lines->currentRowId(), row);
    EXPECT_EQ(lines->filter(), "COD_SERVICE = 10");
    // The filter uses the number exactly as the edit shows it, leading zeros included.
    EXPECT_EQ(t27->filter(), "COD_SERVICE = 000010") << "the number as the edit shows it";
}

// The routine keeps its two cursors on the order from one call to the next, and still counts
// the lines written meanwhile by anyone, and serves a window built again.
TEST_F(ServiceTotalsTest, TheLineCursorsStayOnTheOrderAndCountEveryChange)
{
    // Parts of 10 × 1 and labor of 5 × 2 give 10.00 each, 20.00 in all.
    makeOrder(300, {{10.0, 1.0}}, {{5.0, 2.0}});
    QWidget* w = orderWindow("FormServicesWideScreen", "000300");
    RecalcServiceTotals();
    EXPECT_EQ(panels(w), QStringList({"20.00", "10.00", "10.00", "0.00", "20.00"}));
    {
        // Another station adds a part line.
        db::SqliteConnection c;
        c.open(file);
        // The added line of 2.5 × 4 raises parts to 20.00, and the next call must count it.
        c.exec("INSERT INTO Parts_By_Group (COD_GROUP, COD_SERVICE, SELL_PRICE, QTY_PART) VALUES (1, 300, 2.5, 4)");
    }
    RecalcServiceTotals();
    EXPECT_EQ(panels(w), QStringList({"30.00", "20.00", "10.00", "0.00", "30.00"}));
    // Someone else moved the parts cursor to another order, or closed the labor cursor.
    module->Table27->setFilter("COD_SERVICE = 12");
    module->Table28->close();
    RecalcServiceTotals();
    EXPECT_EQ(panels(w), QStringList({"30.00", "20.00", "10.00", "0.00", "30.00"}));
    // The window built again: its own panels are written.
    windows.clear();
    // Typing 10 as the parts tax adds 10 % of 20.00, which is 2.00, so the total becomes 32.00 on
    // the new window's panels.
    QWidget* again = orderWindow("FormServicesWideScreen", "000300", "10");
    RecalcServiceTotals();
    EXPECT_EQ(panels(again), QStringList({"32.00", "20.00", "10.00", "2.00", "32.00"}));
}

} // namespace
