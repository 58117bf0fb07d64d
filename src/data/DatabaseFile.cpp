/*
 * Maps the native code of a failed database open to the user's message: a fixed reinstall advice,
 * the error's own text, a busy-file message with the wait in whole seconds, or a generic message
 * naming the file.
 */
#include "data/DatabaseFile.h"

#include "platform/db/DbError.h"

#include <QDir>

namespace data {

QString openFailureText(const db::DbError& e, const QString& file, int waitMs)
{
    switch (e.nativeCode()) {
    case db::code::FileMissing:
        return QStringLiteral("DataBase not Found, Reinstall the program.");
    case db::code::FileUnreadable:
    case db::code::FileReadOnly:
    case db::code::FolderReadOnly:
    case db::code::LockFileUnusable:
    case db::code::JournalLink:
    case db::code::NotADatabase:
        return e.text();
    case db::code::TableLocked:
        // waitMs is cut to whole seconds by integer division: 2500 shows 2, and any wait under
        // 1000 shows 0 seconds.
        return QStringLiteral("The database file %1 is in use by another copy of the program, which did "
                              "not free it within %2 seconds. Try again in a while.")
            .arg(QDir::toNativeSeparators(file))
            .arg(waitMs / 1000);
    default:
        // The path is shown with the platform's separators, followed by the error's own text.
        return QStringLiteral("The database file %1 cannot be opened: %2")
            .arg(QDir::toNativeSeparators(file), e.text());
    }
}

} // namespace data
