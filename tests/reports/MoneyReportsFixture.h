#pragma once
// The data module on the small shop file with the ledger and cash-book rows of the supplier
// and money reports (see data/ShopFile.h for the rest of the small shop).

#include "platform/db/Format.h"
#include "shopwork/ShopworkFixture.h"

#include <QDate>

namespace moneyreports {

class MoneyReportsFixture : public shopworktest::ShopworkFixture {
protected:
    void SetUp() override
    {
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        ShopworkFixture::SetUp();
    }

    void makeFile() override
    {
        shopfile::makeSmallShop(file);
        shopfile::exec(file, {
            "DELETE FROM Account_Supp", "DELETE FROM Account_My_Company", "DELETE FROM Services",
            "INSERT INTO Suppliers (COD_SUPPLIER, SUPPLIER_NAME, SUPPLIER_ADDRESS, SUPPLIER_CITY, SUPPLIER_ZIP_CODE, SUPPLIER_PHONE)"
            " VALUES (3, 'beta', '1 LONG ROAD OF THE INDUSTRIAL PARK', 'TOWN', '999', '555-3')",
            "UPDATE Suppliers SET SUPPLIER_ADDRESS = '9 MAIN', SUPPLIER_CITY = 'CITY', SUPPLIER_ZIP_CODE = '100',"
            " SUPPLIER_PHONE = '555-9' WHERE COD_SUPPLIER = 1",
            // ZETA PARTS (1): two purchases on one day (written in this order), a payment, a
            // zero row, one before the period, a negative purchase; ACME (2): a purchase;
            // beta (3): a purchase that its payment covers, and one more.
            "INSERT INTO Account_Supp (COD_TRANSACTION, COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) VALUES "
            "(1, 1, '2024-02-01', 100, 1, 'BILL 1'), (2, 1, '2024-02-02', 50, 0, 'CREDIT CARD : ************1111'),"
            "(3, 1, '2024-02-02', 0, 1, 'ZERO'), (4, 2, '2024-02-01', 30, 1, 'ACME BILL'),"
            "(5, 1, '2023-12-31', 7, 1, 'OLD'), (6, 1, '2024-02-01', 20, 1, 'BILL 0'),"
            "(7, 1, '2024-03-01', -10, 1, 'RETURNED'), (8, 3, '2024-02-05', 40, 1, 'B1'),"
            "(9, 3, '2024-02-06', 40, 0, 'CASH'), (10, 3, '2024-02-07', 5.25, 1, 'B2')",
        });
    }

    void fill(const QStringList& statements) { shopfile::exec(file, statements); }
    db::Database& database() { return *module->ABSDatabase; }

    static QDate d(int y, int m, int day) { return QDate(y, m, day); }
};

} // namespace moneyreports
