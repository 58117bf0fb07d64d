#include "data/CustVehicleQueries.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"

namespace records {

namespace {

bool exists(db::Database& database, const QString& sql, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    return database.connection().scalar(sql, {value}).toLongLong() != 0;
}

} // namespace

bool customerHasVehicles(db::Database& database, const QVariant& codCust)
{
    return exists(database, QStringLiteral("SELECT EXISTS (SELECT 1 FROM Vehicles WHERE COD_CUST = ?1)"), codCust);
}

bool customerHasAccountRows(db::Database& database, const QVariant& codCust)
{
    return exists(database, QStringLiteral("SELECT EXISTS (SELECT 1 FROM Account_Cust WHERE COD_CUST = ?1)"), codCust);
}

bool vinHasServices(db::Database& database, const QString& vin)
{
    if (vin.isEmpty())
        return false;
    // The same comparison as the link from a vehicle to its orders: exact, with the
    // case-blind form letting the orders' index by VIN find the candidates.
    return exists(database,
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM Services "
                                 "WHERE VEHICLE_VIN = ?1 COLLATE NOCASE AND VEHICLE_VIN = ?1)"),
                  vin);
}

std::optional<StoredVehicle> vehicleWithVin(db::Database& database, const QString& vin)
{
    if (vin.isEmpty())
        return std::nullopt;
    db::Statement st(database.connection(),
                     QStringLiteral("SELECT VEHICLE_PLATE, VEHICLE_MODEL, VEHICLE_YEAR FROM Vehicles "
                                    "WHERE VEHICLE_VIN = ?1 ORDER BY rowid LIMIT 1"));
    st.bind(1, vin);
    std::optional<StoredVehicle> found;
    if (st.step())
        found = StoredVehicle{st.column(0).toString(), st.column(1).toString(), st.column(2).toString()};
    st.reset();
    return found;
}

} // namespace records
