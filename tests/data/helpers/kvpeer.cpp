// A second copy of the program on the same shop database file, driven line by line from a
// test. It opens the shop's tables as the program does (one dataset per table, every table
// of the schema). The commands are those of support/PeerCommands.h, and
//   rollback                    release the write lock of the file, undoing the changes
//   savevehicle VIN PLATE CUST  a new vehicle saved as the vehicle window saves it (its VIN
//                               tested inside the insert's write transaction); answers
//                               "duplicate" when the VIN is stored already

#include "data/CustVehicleQueries.h"
#include "data/Schema.h"
#include "support/PeerCommands.h"

namespace {

QString saveVehicle(db::Database& database, const QStringList& w)
{
    db::Dataset vehicles;
    vehicles.setObjectName(QStringLiteral("Vehicles"));
    vehicles.setDatabase(&database);
    vehicles.setTableDef(&schema::table(QStringLiteral("Vehicles")));
    vehicles.open();
    records::guardNewVehicleVin(vehicles);
    vehicles.append();
    vehicles.fieldByName(QStringLiteral("VEHICLE_VIN"))->setAsString(w.value(1));
    vehicles.fieldByName(QStringLiteral("VEHICLE_PLATE"))->setAsString(w.value(2));
    vehicles.fieldByName(QStringLiteral("COD_CUST"))->setAsString(w.value(3));
    try {
        vehicles.post();
    } catch (const records::DuplicateVin&) {
        vehicles.cancel();
        return QStringLiteral("duplicate");
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    return testsupport::runPeerCommands(
        argc, argv, [](const QString& table) { return &schema::table(table); },
        {{QStringLiteral("rollback"),
          [](db::Database& database, const QStringList&) {
              database.rollback();
              return QString();
          }},
         {QStringLiteral("savevehicle"), saveVehicle}});
}
