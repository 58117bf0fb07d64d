#pragma once
// The questions that the customer and vehicle windows ask of the file itself, each one bound
// query over an index: what a customer or a vehicle owns (asked before it is erased), and
// which stored vehicle already bears a VIN (asked before a new vehicle is written). None of
// them looks at a grid or moves a cursor, so the answer does not depend on what the main
// window shows.

#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

namespace db {
class Database;
class Dataset;
}

namespace records {

// The statements behind the questions below, each with its one parameter ?1.
extern const char* const kCustomerVehiclesSql;
extern const char* const kCustomerLedgerSql;
extern const char* const kVinServicesSql;
extern const char* const kVehicleWithVinSql;

// The customer owns at least one vehicle (Vehicles.COD_CUST).
bool customerHasVehicles(db::Database& database, const QVariant& codCust);
// The customer ledger holds an invoice or a payment of the customer (Account_Cust.COD_CUST).
bool customerHasAccountRows(db::Database& database, const QVariant& codCust);
// Service orders of the VIN, matched as the vehicle's order grid matches them (the same
// text, found through the orders' index by VIN).
bool vinHasServices(db::Database& database, const QString& vin);

// A stored vehicle, as the duplicate-VIN message names it.
struct StoredVehicle {
    QString plate, model, year;
};
// The first stored vehicle (in the table's own order) whose VIN is exactly that text.
std::optional<StoredVehicle> vehicleWithVin(db::Database& database, const QString& vin);

// Thrown from inside the write transaction of a new vehicle whose VIN is stored already;
// the transaction is rolled back and nothing is written.
class DuplicateVin : public std::exception {
public:
    explicit DuplicateVin(StoredVehicle vehicle) : m_vehicle(std::move(vehicle)) {}
    const StoredVehicle& vehicle() const { return m_vehicle; }
    const char* what() const noexcept override { return "VIN already registered"; }

private:
    StoredVehicle m_vehicle;
};

// Makes every new row posted through the dataset (a cursor over Vehicles) test its VIN
// inside the insert's write transaction, before the row is written: a VIN already stored
// throws DuplicateVin. Edits of stored vehicles are not tested.
void guardNewVehicleVin(db::Dataset& vehicles);

} // namespace records
