#include "updater/UnitDataBaseUpdate.h"

#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableDef.h"

namespace updater {

void DataBaseUpdate(const QString& databaseFile)
{
    // The file passes the start-up's checks before the engine sees it: a missing, empty or
    // linked file, or one that is no database, is refused with the start-up's message.
    try {
        db::Database::checkDatabaseFile(databaseFile);
    } catch (const db::DbError& e) {
        throw db::DbError(e.nativeCode(), data::openFailureText(e, databaseFile, 0));
    }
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
