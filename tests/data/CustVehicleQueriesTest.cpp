// The bound questions of the customer and vehicle windows: their answers on the small shop,
// the index each one goes through on a file the program makes, and the same answers on a file
// without the program's own index of the ledger by customer.

#include "data/CustVehicleQueries.h"
#include "data/ShopFile.h"
#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

class CustVehicleQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.path() + "/shop.abs";
        shopfile::makeSmallShop(file);
        shopfile::exec(file, {
            // DAVIS (4) owns nothing; a VIN that differs from VIN-A1 only in case has an order.
            "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (4, 'DAVIS')",
            "INSERT INTO Vehicles (COD, VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_MODEL, VEHICLE_YEAR, COD_CUST) VALUES "
            "(4, 'vin-b1', 'SMALL', 'M', '1999', 4)",
        });
        open();
    }
    void open()
    {
        database = std::make_unique<db::Database>();
        database->setFileName(file);
        database->open();
    }
    // The plan of a statement, its lines joined.
    QString plan(const char* sql)
    {
        db::Statement st(database->connection(), QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql));
        QStringList lines;
        while (st.step())
            lines << st.column(3).toString();
        st.reset();
        return lines.join(" / ");
    }
    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<db::Database> database;
};

} // namespace

TEST_F(CustVehicleQueries, AnswerWhatEachRecordOwns)
{
    struct Case {
        int customer;
        bool vehicles, ledger;
    };
    // ADAMS (2): vehicles and ledger rows; BAKER (1): both; carter (3): neither; DAVIS (4):
    // a vehicle only.
    const Case customers[] = {{2, true, true}, {1, true, true}, {3, false, false}, {4, true, false}, {99, false, false}};
    for (const Case& c : customers) {
        SCOPED_TRACE(c.customer);
        EXPECT_EQ(records::customerHasVehicles(*database, c.customer), c.vehicles);
        EXPECT_EQ(records::customerHasAccountRows(*database, c.customer), c.ledger);
    }
    EXPECT_FALSE(records::customerHasVehicles(*database, QVariant()));

    // Orders of a VIN: matched exactly, as the vehicle's order grid matches them.
    const std::pair<const char*, bool> vins[] = {
        {"VIN-A1", true}, {"VIN-A2", true}, {"vin-b1", false}, {"VIN-A", false}, {"VIN-A1 ", false}, {"", false},
    };
    for (const auto& [vin, has] : vins)
        EXPECT_EQ(records::vinHasServices(*database, vin), has) << vin;

    // The stored vehicle of a VIN: exact, the first in the table's order.
    auto found = records::vehicleWithVin(*database, "VIN-B1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->plate, "PB1");
    found = records::vehicleWithVin(*database, "vin-b1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->plate, "SMALL");
    EXPECT_EQ(found->model, "M");
    EXPECT_EQ(found->year, "1999");
    for (const char* none : {"VIN-B", "VIN-B1 ", "%", "VIN_B1", ""})
        EXPECT_FALSE(records::vehicleWithVin(*database, none).has_value()) << none;
}

TEST_F(CustVehicleQueries, EachGoesThroughAnIndex)
{
    const std::pair<const char*, const char*> statements[] = {
        {records::kCustomerVehiclesSql, "Vehicles_BYCUST"},
        {records::kCustomerLedgerSql, "Account_Cust_BYCUST"},
        {records::kVinServicesSql, "Services_BYVEHICLE"},
        {records::kVehicleWithVinSql, "Vehicles_BYVEHICLE"},
    };
    for (const auto& [sql, index] : statements) {
        const QString p = plan(sql);
        EXPECT_TRUE(p.contains(QStringLiteral("USING INDEX %1").arg(index))
                    || p.contains(QStringLiteral("USING COVERING INDEX %1").arg(index)))
            << sql << ": " << p.toStdString();
        EXPECT_FALSE(p.contains(QRegularExpression("SCAN (Vehicles|Account_Cust|Services)\\b"))) << p.toStdString();
    }
}

TEST_F(CustVehicleQueries, FileWithoutTheOwnLedgerIndexGivesTheSameAnswers)
{
    database.reset();
    shopfile::exec(file, {"DROP INDEX Account_Cust_BYCUST"});
    open();
    EXPECT_TRUE(plan(records::kCustomerLedgerSql).contains("SCAN Account_Cust"));
    EXPECT_TRUE(records::customerHasAccountRows(*database, 2));
    EXPECT_FALSE(records::customerHasAccountRows(*database, 3));
}

TEST_F(CustVehicleQueries, EachQuestionIsPreparedOnceAndAskedAgain)
{
    // Asked three times, and once more after the file was closed and opened again.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            database->close();
            database->open();
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(records::customerHasVehicles(*database, 2));
            EXPECT_TRUE(records::customerHasAccountRows(*database, 2));
            EXPECT_TRUE(records::vinHasServices(*database, "VIN-A1"));
            EXPECT_TRUE(records::vehicleWithVin(*database, "VIN-A1").has_value());
        }
        for (const char* sql : {records::kCustomerVehiclesSql, records::kCustomerLedgerSql, records::kVinServicesSql,
                                records::kVehicleWithVinSql}) {
            SCOPED_TRACE(sql);
            // The one statement of this text on the connection ran all three times.
            int found = 0;
            sqlite3* handle = database->connection().handle();
            for (sqlite3_stmt* st = sqlite3_next_stmt(handle, nullptr); st; st = sqlite3_next_stmt(handle, st)) {
                if (QString::fromUtf8(sqlite3_sql(st)) != QString::fromLatin1(sql))
                    continue;
                ++found;
                EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0), 3);
                EXPECT_FALSE(sqlite3_stmt_busy(st)) << "left reset, holding no read lock";
            }
            EXPECT_EQ(found, 1);
        }
    }
}
