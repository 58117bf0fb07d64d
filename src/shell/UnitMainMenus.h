#pragma once
// The questions that the main window's menu asks of the file: the order that a typed number
// names, and whether the database holds a customer (the import's check). Each is one bound
// query over an index; the typed text is never part of a statement.

#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace shell {

// The statements, each with at most its one parameter ?1.
extern const char* const kServiceByNumberSql;

// The order number that a typed text names: the text must be the number as the grids show
// it, six digits at least with leading zeros ("000123" names 123; "123", " 000123" and
// "+000123" name none).
std::optional<qint64> serviceNumberOfText(const QString& text);

// The VIN of the order whose number the text names, of any status; nullopt when the text
// names none or no such order is stored.
std::optional<QString> serviceOrderVin(db::Database& database, const QString& text);

} // namespace shell
