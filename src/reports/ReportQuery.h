#pragma once
// Reading the rows of a report's own query.

#include "platform/db/Database.h"
#include "platform/db/Money.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace reports {

// A statement over the data module's connection with its values bound.
inline db::Statement query(db::Database& database, const QString& sql, const QVariantList& binds = {})
{
    db::Statement st(database.connection(), sql);
    st.bindAll(binds);
    return st;
}
inline db::Statement query(db::Database& database, const char* sql, const QVariantList& binds = {})
{
    return query(database, QString::fromLatin1(sql), binds);
}

inline QString text(const db::Statement& st, int column) { return st.column(column).toString(); }
inline QString cut(const db::Statement& st, int column, int n) { return db::leftChars(text(st, column), n); }
// A money column as the currency type (an empty amount is 0).
inline db::Currency amount(const db::Statement& st, int column)
{
    return st.columnIsNull(column) ? db::Currency() : db::Currency::fromDouble(st.columnDouble(column));
}
// A stored date text shown in the short date format ("" for none).
QString dateText(const QVariant& stored);
// A code shown as six digits, as the key fields show it.
inline QString sixDigits(qint64 code) { return QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')); }

} // namespace reports
