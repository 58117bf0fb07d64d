#include "data/OpenOrder.h"
#include "data/ServiceOrderData.h"
#include "data/ShopModule.h"

using shopmodule::ShopModuleTest;

class OpenOrderTest : public ShopModuleTest {};

// The open order is the order cursor's current row, the pending one included; its group is
// the current row of the order's groups.
TEST_F(OpenOrderTest, FollowsTheOrderCursorAndItsCurrentGroup)
{
    db::Dataset* cursor = module->Services->dataSet();
    ASSERT_TRUE(cursor->locate("COD_SERVICE", 11));
    EXPECT_EQ(data::openOrderNumber(), 11);
    EXPECT_EQ(data::openOrderGroup(), 2);

    ASSERT_TRUE(cursor->locate("COD_SERVICE", 10));
    EXPECT_EQ(data::openOrderNumber(), 10);
    EXPECT_EQ(data::openOrderGroup(), 1);

    {
        orders::NewOrderStart opening;
        cursor->append();
    }
    EXPECT_EQ(data::openOrderNumber(), std::nullopt); // no number set yet
    cursor->fieldByName("COD_SERVICE")->setAsInteger(77);
    EXPECT_EQ(data::openOrderNumber(), 77);
    cursor->cancel();

    cursor->close();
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

// The customer, vehicle and order cursors are moved onto an order found by its number: under
// its vehicle's owner now, each step checked; an order that is gone, or cursors being
// changed, move nothing.
TEST_F(OpenOrderTest, PlaceOnOrderMovesTheChainOntoTheOrder)
{
    // VIN-B1 has passed to carter since order 12 was made for BAKER.
    shopfile::exec(file, {"UPDATE Vehicles SET COD_CUST = 3 WHERE VEHICLE_VIN = 'VIN-B1'"});
    struct Case {
        qint64 number;
        bool found;
        const char* customer; // where the cursors stand afterwards
        const char* vin;
    };
    const Case cases[] = {
        {13, true, "ADAMS", "VIN-A2"},
        {12, true, "carter", "VIN-B1"},
        {10, true, "ADAMS", "VIN-A1"},
        {10, true, "ADAMS", "VIN-A1"}, // already there
        {99, false, "ADAMS", "VIN-A1"},
    };
    ASSERT_TRUE(module->Table25->locate("CUST_NAME", "BAKER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(data::placeOnOrder(c.number), c.found);
        EXPECT_EQ(module->Table25->fieldByName("CUST_NAME")->asString(), c.customer);
        EXPECT_EQ(module->Table6->fieldByName("VEHICLE_VIN")->asString(), c.vin);
        if (c.found)
            EXPECT_EQ(data::openOrderNumber(), c.number);
    }
    // An order being changed keeps the cursors where they are.
    module->Table15->edit();
    EXPECT_FALSE(data::placeOnOrder(13));
    EXPECT_EQ(module->Table15->state(), db::DataSetState::Edit);
    EXPECT_EQ(data::openOrderNumber(), 10);
    module->Table15->cancel();
}
