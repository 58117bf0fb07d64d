#pragma once
// The engine's filter language, as the program writes it:
//   FIELD = literal, FIELD <> literal (and <, >, <=, >=), FIELD is null, FIELD is not null,
//   (a)and(b), a or b, not a, with any blanks. Literals: numbers (leading zeros allowed),
//   True/False in any case, single-quoted text ('' for a quote).
// A filter is parsed against the table's fields and turned into SQL whose every value is a
// bound parameter: no text of the filter is ever pasted into SQL.

#include "platform/db/TableDef.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db {

class FilterExpr {
public:
    virtual ~FilterExpr() = default;
    // Appends the SQL of this expression to sql and its values to binds.
    virtual void toSql(QString& sql, QVariantList& binds) const = 0;
};

// Parses a filter text; throws DbError(code::FilterError) on a syntax error, an unknown field,
// a literal that does not fit its field, parentheses and "not" nested more than 64 levels
// deep, or an expression larger than the engine takes in one statement. AND and OR chains of
// any length are one level. An empty text gives nullptr (no filter).
std::shared_ptr<FilterExpr> parseFilter(const QString& text, const TableDef& table);

// Converts a value to the kind the file stores for a field type (throws DbError(FieldError)).
QVariant toStorageValue(FieldType type, const QVariant& value);

} // namespace db
