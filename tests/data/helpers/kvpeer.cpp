// A second copy of the program on the same shop database file, driven line by line from a
// test. It opens the shop's tables as the program does (one dataset per table, every table
// of the schema). The commands are those of support/PeerCommands.h, and
//   rollback                    release the write lock of the file, undoing the changes
//   savevehicle VIN PLATE CUST  a new vehicle saved as the vehicle window saves it (its VIN
//                               tested inside the insert's write transaction); answers
//                               "duplicate" when the VIN is stored already
//   allocate N                  N order numbers handed out as a new order gets one, each in
//                               its own write transaction; answers them, comma-separated
//   bookclosed NUMBER N         N times the closed order's status rules, each in its own
//                               write transaction
//   watchcounts UNTIL MS        reads the row counts of Cust, Vehicles, Labor_By_Group and
//                               Account_My_Company, each time in one statement, answering
//                               "watching" after the first read, until it reads the counts
//                               UNTIL ("c/v/l/a") or MS milliseconds have passed; answers the
//                               distinct "c/v/l/a" seen, in order

#include "data/CustVehicleQueries.h"
#include "data/Schema.h"
#include "data/ServiceOrderData.h"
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

QString allocate(db::Database& database, const QStringList& w)
{
    QStringList numbers;
    for (int i = 0; i < w.value(1).toInt(); ++i)
        numbers << QString::number(orders::allocateNumber(database));
    return numbers.join(',');
}

QString bookClosed(db::Database& database, const QStringList& w)
{
    orders::InvoiceRow row;
    row.number = w.value(1).toLongLong();
    row.codCust = 2;
    row.total = 12.5;
    row.date = QStringLiteral("2024-03-01");
    row.text = orders::invoiceText(row.number, {}, {}, {}, {});
    for (int i = 0; i < w.value(2).toInt(); ++i)
        orders::writeInTransaction(database, [&] { orders::applyStatusRules(database, QStringLiteral("CLOSED"), row); });
    return {};
}

QString watchCounts(db::Database& database, const QStringList& w)
{
    QStringList seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < w.value(2).toInt() && (seen.isEmpty() || seen.last() != w.value(1))) {
        const QString counts = database.connection()
                                   .scalar(QStringLiteral("SELECT (SELECT count(*) FROM Cust) || '/' || "
                                                          "(SELECT count(*) FROM Vehicles) || '/' || "
                                                          "(SELECT count(*) FROM Labor_By_Group) || '/' || "
                                                          "(SELECT count(*) FROM Account_My_Company)"))
                                   .toString();
        if (seen.isEmpty())
            std::cout << "watching" << std::endl;
        if (seen.isEmpty() || seen.last() != counts)
            seen << counts;
    }
    return seen.join(',');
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
         {QStringLiteral("savevehicle"), saveVehicle},
         {QStringLiteral("allocate"), allocate},
         {QStringLiteral("bookclosed"), bookClosed},
         {QStringLiteral("watchcounts"), watchCounts}});
}
