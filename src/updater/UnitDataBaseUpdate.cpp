#include "updater/UnitDataBaseUpdate.h"

#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "platform/db/FileOpen.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TableDef.h"

namespace updater {

void DataBaseUpdate(const QString& databaseFile)
{
    // A file that the start-up would refuse is refused with the start-up's message.
    const auto inStartUpsWords = [&databaseFile](const db::DbError& e) {
        return db::DbError(e.nativeCode(), data::openFailureText(e, databaseFile, 0));
    };
    const db::TableDef& table = schema::table(QStringLiteral("GroupAutoFill"));
    db::SqliteConnection conn;
    // A missing, empty or linked file, or one that is no database, before the engine sees it;
    // a link put in the file's place after that is refused by the open itself.
    try {
        db::openDatabaseFile(conn, databaseFile);
    } catch (const db::DbError& e) {
        throw inStartUpsWords(e);
    }
    conn.setBusyTimeout(5000);
    // Nothing is written into a damaged file: every page is checked inside the write.
    const auto refuseDamaged = [&] {
        try {
            db::refuseDamagedFile(conn, databaseFile);
        } catch (const db::DbError& e) {
            throw inStartUpsWords(e);
        }
    };
    try {
        conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const db::DbError&) {
        refuseDamaged(); // a file cut short fails as soon as the engine reads it
        throw;
    }
    try {
        refuseDamaged();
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
