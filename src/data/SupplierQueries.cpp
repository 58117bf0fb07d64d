/*
 * Answers, before a supplier is erased, whether the supplier still has catalogue parts, ledger
 * rows or part returns, each through one bound EXISTS query on its key passed to anyRow. The
 * returns query runs only when the ledger has no row; Return is quoted because it is an SQL
 * keyword.
 */
#include "data/SupplierQueries.h"

#include "data/RowExists.h"

namespace records {

QString supplierPartsSql()
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM Parts WHERE COD_SUPPLIER = ?1)");
}

QString supplierLedgerSql()
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM Account_Supp WHERE COD_SUPPLIER = ?1)");
}

QString supplierReturnsSql()
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"Return\" WHERE Cod_Supplier = ?1)");
}

bool supplierHasParts(db::Database& database, const QVariant& codSupplier)
{
    return anyRow(database, supplierPartsSql(), codSupplier);
}

bool supplierHasLedgerOrReturns(db::Database& database, const QVariant& codSupplier)
{
    return anyRow(database, supplierLedgerSql(), codSupplier) || anyRow(database, supplierReturnsSql(), codSupplier);
}

} // namespace records
