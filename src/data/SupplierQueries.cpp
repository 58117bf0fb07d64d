#include "data/SupplierQueries.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

namespace records {

namespace {

bool anyRow(db::Database& database, const QString& sql, const QVariant& key)
{
    if (!key.isValid() || key.isNull())
        return false;
    // Prepared once per open file: a press costs the search alone.
    db::Statement& st = database.preparedStatement(sql);
    bool any = false;
    try {
        st.bind(1, key);
        any = st.step() && st.columnInt64(0) != 0;
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return any;
}

} // namespace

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
