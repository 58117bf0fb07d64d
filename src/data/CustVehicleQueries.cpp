#include "data/CustVehicleQueries.h"

#include "data/RowExists.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"

namespace records {

const char* const kCustomerVehiclesSql = "SELECT EXISTS (SELECT 1 FROM Vehicles WHERE COD_CUST = ?1)";
// Served by the file's own index of the ledger by customer where the file has it.
const char* const kCustomerLedgerSql = "SELECT EXISTS (SELECT 1 FROM Account_Cust WHERE COD_CUST = ?1)";
// The same comparison as the link from a vehicle to its orders: exact, with the case-blind
// form letting the orders' index by VIN find the candidates.
const char* const kVinServicesSql =
    "SELECT EXISTS (SELECT 1 FROM Services WHERE VEHICLE_VIN = ?1 COLLATE NOCASE AND VEHICLE_VIN = ?1)";
// The first in the table's own order, through the vehicles' index by VIN.
const char* const kVehicleWithVinSql =
    "SELECT VEHICLE_PLATE, VEHICLE_MODEL, VEHICLE_YEAR FROM Vehicles WHERE VEHICLE_VIN = ?1 ORDER BY rowid LIMIT 1";

namespace {

bool exists(db::Database& database, const char* sql, const QVariant& value)
{
    return anyRow(database, QString::fromLatin1(sql), value);
}

} // namespace

bool customerHasVehicles(db::Database& database, const QVariant& codCust)
{
    return exists(database, kCustomerVehiclesSql, codCust);
}

bool customerHasAccountRows(db::Database& database, const QVariant& codCust)
{
    return exists(database, kCustomerLedgerSql, codCust);
}

bool vinHasServices(db::Database& database, const QString& vin)
{
    if (vin.isEmpty())
        return false;
    return exists(database, kVinServicesSql, vin);
}

std::optional<StoredVehicle> vehicleWithVin(db::Database& database, const QString& vin)
{
    if (vin.isEmpty())
        return std::nullopt;
    db::Statement& st = database.preparedStatement(QString::fromLatin1(kVehicleWithVinSql));
    std::optional<StoredVehicle> found;
    try {
        st.bind(1, vin);
        if (st.step())
            found = StoredVehicle{st.column(0).toString(), st.column(1).toString(), st.column(2).toString()};
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return found;
}

void guardNewVehicleVin(db::Dataset& vehicles)
{
    vehicles.beforePostWrite = [](db::Dataset& ds) {
        if (ds.state() != db::DataSetState::Insert)
            return;
        // Inside the write transaction: no other station can store the VIN between this test
        // and the row's write.
        if (auto stored = vehicleWithVin(*ds.database(), ds.fieldByName(QStringLiteral("VEHICLE_VIN"))->asString()))
            throw DuplicateVin(*stored);
    };
}

} // namespace records
