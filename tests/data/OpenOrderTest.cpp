#include "data/OpenOrder.h"
#include "data/ShopModule.h"

using shopmodule::ShopModuleTest;

class OpenOrderTest : public ShopModuleTest {};

// The open order is the order cursor's current row, the pending one included; its group is
// the current row of the order's groups.
TEST_F(OpenOrderTest, FollowsTheOrderCursorAndItsCurrentGroup)
{
    db::Dataset* orders = module->Services->dataSet();
    ASSERT_TRUE(orders->locate("COD_SERVICE", 11));
    EXPECT_EQ(data::openOrderNumber(), 11);
    EXPECT_EQ(data::openOrderGroup(), 2);

    ASSERT_TRUE(orders->locate("COD_SERVICE", 10));
    EXPECT_EQ(data::openOrderNumber(), 10);
    EXPECT_EQ(data::openOrderGroup(), 1);

    orders->append();
    EXPECT_EQ(data::openOrderNumber(), std::nullopt); // no number set yet
    orders->fieldByName("COD_SERVICE")->setAsInteger(77);
    EXPECT_EQ(data::openOrderNumber(), 77);
    orders->cancel();

    orders->close();
    EXPECT_EQ(data::openOrderNumber(), std::nullopt);
}

// Lines written around the line cursors show after the refresh, and a line left in edit by a
// dialog closed with its close box goes back unchanged.
TEST_F(OpenOrderTest, RefreshReleasesALineLeftInEditUnchanged)
{
    ASSERT_TRUE(module->Services->dataSet()->locate("COD_SERVICE", 10));
    db::Dataset* parts = module->Table19;
    // The order window narrows the lines to its order; here group 1 shows orders 10 and 12.
    ASSERT_EQ(parts->recordCount(), 2);
    ASSERT_TRUE(parts->locate("DESCRIPTION_PART", "PADS FOR 10"));
    parts->edit();
    parts->fieldByName("QTY_PART")->setAsInteger(9);
    shopfile::exec(file, {"INSERT INTO Parts_By_Group (COD_GROUP, COD_PART, COD_SERVICE, QTY_PART) VALUES (1, 'P-NEW', 10, 1)"});

    data::refreshOpenOrderLines();
    EXPECT_FALSE(parts->isEditing());
    EXPECT_EQ(parts->recordCount(), 3);
    ASSERT_TRUE(parts->locate("DESCRIPTION_PART", "PADS FOR 10"));
    EXPECT_EQ(parts->fieldByName("QTY_PART")->asInteger(), 2);
}
