#include "updater/UnitDataBaseUpdate.h"

#include "data/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableDef.h"

#include <QFileInfo>

namespace updater {

void DataBaseUpdate(const QString& databaseFile)
{
    if (!QFileInfo(databaseFile).isFile())
        throw db::DbError(0, QStringLiteral("Database file not found: ") + databaseFile);
    const db::TableDef& table = schema::table(QStringLiteral("GroupAutoFill"));
    db::SqliteConnection conn;
    conn.open(databaseFile);
    conn.setBusyTimeout(5000);
    conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QVariant found = conn.scalar(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"),
            {table.name});
        if (found.toLongLong() == 0)
            for (const QString& sql : db::createTableSql(table))
                conn.exec(sql);
        conn.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            conn.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    conn.close();
}

} // namespace updater
