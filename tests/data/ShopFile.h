#pragma once
// Shop database files for the data tests: an empty one made from the schema, a small filled
// one, files that lack a table or a field, and damaged ones.

#include "data/Schema.h"
#include "platform/db/Sqlite.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace shopfile {

// Makes an empty database file from the schema.
inline void makeEmpty(const QString& file)
{
    const QString error = schema::makeDatabaseFile(file, true);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

// Runs statements on a file.
inline void exec(const QString& file, const QStringList& statements)
{
    db::SqliteConnection conn;
    conn.open(file);
    for (const QString& sql : statements)
        conn.exec(sql);
}

// Damages the file as a fault of the disk would, its header left whole: the first page of a
// table (of the list of tables for "sqlite_master") is half overwritten with bytes that make
// no page. The engine's quick check finds it; the file opens as before.
inline void damagePage(const QString& file, const QString& table)
{
    qint64 page = 1, pageSize = 0;
    {
        db::SqliteConnection conn;
        conn.open(file);
        pageSize = conn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        if (table != QLatin1String("sqlite_master"))
            page = conn.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?1"), {table})
                       .toLongLong();
    }
    ASSERT_GT(page, 0) << table.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Page 1 begins with the file's header.
    ASSERT_TRUE(f.seek((page - 1) * pageSize + (page == 1 ? 100 : 0)));
    ASSERT_EQ(f.write(QByteArray(int(pageSize / 2), char(0x5A))), pageSize / 2);
}

// Makes the table again without one of its fields.
inline void dropField(const QString& file, const QString& table, const QString& field)
{
    exec(file, {QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(table, field)});
}

// A small shop:
//   customers ADAMS (2), BAKER (1), carter (3), by name in that order;
//   ADAMS owns VIN-A1 (automatic, 123456 miles) and VIN-A2 (manual), BAKER owns VIN-B1;
//   orders 10 and 11 on VIN-A1, 13 on VIN-A2, 12 on VIN-B1; order 11 is NEW;
//   groups BRAKES (1) and OIL (2); BRAKES is in orders 10 and 12, OIL in order 11;
//   part and labor lines for each order's group;
//   invoices and payments of ADAMS, a supplier with a part and a return, templates.
inline void makeSmallShop(const QString& file)
{
    makeEmpty(file);
    exec(file, {
        "INSERT INTO Cust (COD_CUST, CUST_NAME, CUST_PHONE) VALUES (1, 'BAKER', '555-1'), (2, 'ADAMS', '555-2'), (3, 'carter', NULL)",
        "INSERT INTO Vehicles (COD, VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_MILES, VEHICLE_TRANSM_TYPE, VEHICLE_FOUR_BY_FOUR, VEHICLE_AIR_COND, COD_CUST) VALUES "
        "(1, 'VIN-A1', 'PA1', 123456, 1, 0, 1, 2), (2, 'VIN-B1', 'PB1', 10, 0, 1, 0, 1), (3, 'VIN-A2', 'PA2', 20, 0, 0, 0, 2)",
        "INSERT INTO Services (COD_SERVICE, COD_CUST, CUST_NAME, VEHICLE_VIN, STATUS_BILL, SERVICE_TOTAL, DISCOUNT, SERVICE_DATE) VALUES "
        "(10, 2, 'ADAMS', 'VIN-A1', 'CLOSED', 12.5, 0, '2024-03-01'), (11, 2, 'ADAMS', 'VIN-A1', 'NEW', 7, 0, '2024-03-02'), "
        "(12, 1, 'BAKER', 'VIN-B1', 'CLOSED', 30, 0, '2024-03-03'), (13, 2, 'ADAMS', 'VIN-A2', 'ESTIMATE', 1, 0, '2024-03-04')",
        "INSERT INTO \"Group\" (COD_GROUP, GROUP_NAME) VALUES (1, 'BRAKES'), (2, 'OIL')",
        "INSERT INTO Service_Group (COD_SERVICE, COD_GROUP) VALUES (10, 1), (11, 2), (12, 1)",
        "INSERT INTO Parts_By_Group (COD_GROUP, COD_PART, COD_SERVICE, QTY_PART, DESCRIPTION_PART, SELL_PRICE) VALUES "
        "(1, 'P-PAD', 10, 2, 'PADS FOR 10', 20), (1, 'P-PAD', 12, 1, 'PADS FOR 12', 20), (2, 'P-OIL', 11, 4, 'OIL FOR 11', 5)",
        "INSERT INTO Labor_By_Group (COD_GROUP, COD_SERVICE, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE) VALUES "
        "(1, 10, 'BRAKE WORK 10', 1.5, 40), (1, 12, 'BRAKE WORK 12', 1, 40), (2, 11, 'OIL CHANGE 11', 0.5, 30)",
        "INSERT INTO Account_Cust (COD_TRANSACTION, COD_SERVICE, COD_CUST, TRANSACTION_DATE, INVOICE_PAYM, CASH_CHECK_CARD, TOTAL_VALUE) VALUES "
        "(1, 10, 2, '2024-03-01', 1, 'INVOICE 10', 12.5), (2, 0, 2, '2024-03-02', 0, 'CASH', 10), "
        "(3, 12, 1, '2024-03-03', 1, 'INVOICE 12', 30), (4, 0, 1, '2024-03-04', 0, 'CHECK', 30)",
        "INSERT INTO Suppliers (COD_SUPPLIER, SUPPLIER_NAME) VALUES (1, 'ZETA PARTS'), (2, 'ACME')",
        "INSERT INTO Parts (COD_TRANSACTION, COD_PART, COD_SUPPLIER, BILL_NUMBER, DESCRIPTION_PART, COST_PRICE, SELL_PRICE) VALUES "
        "(1, 'P-PAD', 1, 'B-77', 'BRAKE PADS', 10, 20)",
        "INSERT INTO \"Return\" (Cod, Cod_part, Cod_Supplier, Qty) VALUES (1, 'P-PAD', 1, 2)",
        "INSERT INTO Account_Supp (COD_TRANSACTION, COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) VALUES "
        "(1, 1, '2024-02-01', 100, 1, 'BILL 1'), (2, 1, '2024-02-02', 50, 0, 'CASH')",
        "INSERT INTO Account_My_Company (COD_TRANSACTION, TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\") VALUES "
        "(1, 10, 1, '2024-03-02', 'CUST PAYM'), (2, 50, 0, '2024-02-02', 'SUPP PAYM')",
        "INSERT INTO GroupAutoFill (COD_GROUP, COD_NUMBER, QTY, DESCRIPTION, PRICE) VALUES "
        "(1, 'P-PAD', 2, 'PADS', 20), (1, NULL, 1, 'BRAKE WORK', 40), (2, 'P-OIL', 4, 'OIL', 5)",
        "INSERT INTO Employee (COD_EMPLOYEE, EMP_NAME, EMP_SALARY) VALUES (1, 'SMITH', 1500.5)",
        "INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, 'OUR SHOP')",
    });
}

} // namespace shopfile

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
