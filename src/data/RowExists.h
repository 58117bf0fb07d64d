#pragma once
// The one question behind the erase guards: does a row refer to this key? Asked with a
// "SELECT EXISTS (...)" statement whose one parameter ?1 is the key, prepared once per open
// file (data/CustVehicleQueries.h, data/SupplierQueries.h).

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

namespace records {

// True when the statement's answer is not 0; false for a null or missing key, which no row
// refers to. Throws the engine's error.
bool anyRow(db::Database& database, const QString& existsSql, const QVariant& key);

} // namespace records
