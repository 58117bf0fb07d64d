/*
 * Reads and moves the data module's order cursors for the windows an order window opens.
 * currentCode is the common reader, giving a field's integer only from an active cursor with a
 * current or inserting row. placeOnOrder finds the order's vehicle and owner by one query, then
 * locates customer, vehicle and order in that master order; refreshOpenOrderLines releases edited
 * lines before refreshing groups, then lines.
 */
#include "data/OpenOrder.h"

#include "data/DataModule1.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"

namespace data {

namespace {

std::optional<qint64> currentCode(db::Dataset* ds, const char* field)
{
    if (!ds || !ds->active())
        return std::nullopt;
    // A row being inserted is the current one, with what was set so far.
    if (!ds->isEditing() && !ds->hasCurrent())
        return std::nullopt;
    const db::Field* f = ds->findField(QString::fromLatin1(field));
    if (!f || f->isNull())
        return std::nullopt;
    bool ok = false;
    // A value that does not convert to an integer gives nothing rather than 0.
    const qint64 v = f->value().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A line left in edit goes back to browsing without being written.
void release(db::Dataset* ds)
{
    // Only the Edit state is cancelled; any other state is left as it stands.
    if (ds && ds->active() && ds->state() == db::DataSetState::Edit)
        ds->cancel();
}

void refresh(db::Dataset* ds)
{
    if (ds && ds->active())
        ds->refresh();
}

} // namespace

std::optional<qint64> openOrderNumber()
{
    if (!DataModule1 || !DataModule1->Services)
        return std::nullopt;
    return currentCode(DataModule1->Services->dataSet(), "COD_SERVICE");
}

std::optional<qint64> openOrderGroup()
{
    if (!DataModule1)
        return std::nullopt;
    return currentCode(DataModule1->Table16, "COD_GROUP");
}

bool placeOnOrder(qint64 number)
{
    if (!DataModule1 || number == 0)
        return false;
    db::Dataset* customers = DataModule1->Table25;
    db::Dataset* vehicles = DataModule1->Table6;
    db::Dataset* orders = DataModule1->Table15;
    for (db::Dataset* ds : {customers, vehicles, orders})
        if (!ds || !ds->active() || ds->isEditing())
            return false;
    // Already on that order: nothing moves and no query runs.
    if (openOrderNumber() == number)
        return true;
    // The order's vehicle and that vehicle's owner now: the orders are the vehicle's details.
    db::Statement& st = DataModule1->ABSDatabase->preparedStatement(QStringLiteral(
        "SELECT v.COD_CUST, s.VEHICLE_VIN FROM Services s JOIN Vehicles v ON v.VEHICLE_VIN = s.VEHICLE_VIN "
        "WHERE s.COD_SERVICE = ?1 ORDER BY v.rowid LIMIT 1"));
    QVariant owner, vin;
    // The statement is reset on both the throwing and the normal path, so it is left ready for its
    // next binding.
    try {
        st.bind(1, number);
        if (st.step()) {
            owner = st.column(0);
            vin = st.column(1);
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    // No row, when the order is gone or its vehicle is not in Vehicles, leaves both null.
    if (owner.isNull() || vin.isNull())
        return false;
    auto on = [](db::Dataset* ds, const char* field, const QVariant& value) {
        // A cursor already on the wanted row is left where it is rather than located again.
        return ds->hasCurrent() && ds->fieldByName(QString::fromLatin1(field))->value() == value;
    };
    if (!on(customers, "COD_CUST", owner) && !customers->locate(QStringLiteral("COD_CUST"), owner))
        return false;
    if (!on(vehicles, "VEHICLE_VIN", vin) && !vehicles->locate(QStringLiteral("VEHICLE_VIN"), vin))
        return false;
    return orders->locate(QStringLiteral("COD_SERVICE"), number);
}

void refreshOpenOrderLines(std::optional<qint64> groupCode)
{
    if (!DataModule1)
        return;
    // The lines first: any move of their master would post a line left in edit.
    release(DataModule1->Table19);
    release(DataModule1->Table18);
    db::Dataset* groups = DataModule1->Table16;
    if (groups && groups->active() && !groups->isEditing()) {
        // Only a group cursor that is not editing is refreshed, so an unsaved group row is never
        // reread; without groupCode it stays on the group the refresh leaves current.
        groups->refresh();
        if (groupCode)
            groups->locate(QStringLiteral("COD_GROUP"), *groupCode);
    }
    // Lines are refreshed after the groups, so they are read under the group the cursor now stands
    // on.
    refresh(DataModule1->Table19);
    refresh(DataModule1->Table18);
}

} // namespace data
