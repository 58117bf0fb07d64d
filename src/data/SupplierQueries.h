#pragma once
// What a supplier still owns in the file, asked before the supplier is erased: parts in the
// catalogue, rows of the supplier ledger, part returns. Each answer is one bound query over
// an index of the supplier's key; none looks at a grid or moves a cursor, so the answer does
// not depend on what the main window shows, and the main window's cursors stay where they
// are.

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

namespace records {

// The queries themselves, for the benchmark's plans; ?1 is the supplier's key.
QString supplierPartsSql();
QString supplierLedgerSql();
QString supplierReturnsSql();

// The catalogue holds a part of the supplier (Parts.COD_SUPPLIER).
bool supplierHasParts(db::Database& database, const QVariant& codSupplier);
// The supplier ledger holds a purchase or a payment of the supplier (Account_Supp), or a
// part return to the supplier is recorded (Return.Cod_Supplier).
bool supplierHasLedgerOrReturns(db::Database& database, const QVariant& codSupplier);

} // namespace records
