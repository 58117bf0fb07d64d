#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace db {

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database()
{
    for (Dataset* ds : m_datasets) {
        ds->dropStatements();
        ds->m_db = nullptr;
    }
    m_conn.close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void Database::setBusyTimeout(int ms)
{
    m_busyTimeout = ms;
    if (m_conn.isOpen())
        m_conn.setBusyTimeout(ms);
}

void Database::open()
{
    if (m_conn.isOpen())
        return;
    QFileInfo fi(m_fileName);
    if (m_fileName.isEmpty() || !fi.exists() || !fi.isFile())
        throw DbError(code::General, QStringLiteral("Database file '%1' not found").arg(m_fileName));
    m_conn.open(m_fileName, false);
    try {
        m_conn.setBusyTimeout(m_busyTimeout);
        // A file that is not a database fails here.
        m_conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Shared over the network by several computers: a rollback journal, never WAL.
        m_conn.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        m_conn.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        m_conn.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (...) {
        m_conn.close();
        throw;
    }
    ++m_openCount;
    QByteArray lockPath = (m_fileName + QStringLiteral(".lck")).toLocal8Bit();
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

void Database::close()
{
    for (Dataset* ds : m_datasets)
        if (ds->active())
            ds->close();
    // The datasets keep their prepared statements while they are closed; none may outlive
    // the connection.
    for (Dataset* ds : m_datasets)
        ds->dropStatements();
    if (m_txDepth > 0) {
        try { m_conn.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
        m_txDepth = 0;
    }
    m_conn.close();
    m_checked.clear();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    ++m_generation;
}

void Database::startTransaction()
{
    if (m_txDepth == 0)
        m_conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_txDepth;
}

void Database::commit()
{
    if (m_txDepth <= 0)
        return;
    if (m_txDepth == 1) {
        m_conn.exec(QStringLiteral("COMMIT"));
        ++m_generation;
    }
    --m_txDepth;
}

void Database::rollback()
{
    if (m_txDepth <= 0)
        return;
    m_txDepth = 0;
    ++m_generation;
    m_conn.exec(QStringLiteral("ROLLBACK"));
}

qint64 Database::lockOffset(const QString& table, qint64 rowid) const
{
    // 20 bits of the table name's hash above 36 bits of row id: distinct bytes per record.
    quint32 h = 2166136261u;
    for (QChar c : table.toLower()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return (qint64(h & 0xFFFFF) << 36) | (rowid & ((qint64(1) << 36) - 1));
}

namespace {

// Sets (F_WRLCK) or clears (F_UNLCK) the lock of the one byte at offset, without waiting.
bool setByteLock(int fd, short type, qint64 offset)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

} // namespace

bool Database::lockRecord(const QString& table, qint64 rowid)
{
    if (m_lockFd < 0)
        return true;
    return setByteLock(m_lockFd, F_WRLCK, lockOffset(table, rowid));
}

void Database::unlockRecord(const QString& table, qint64 rowid)
{
    if (m_lockFd < 0)
        return;
    setByteLock(m_lockFd, F_UNLCK, lockOffset(table, rowid));
}

void Database::registerDataset(Dataset* ds)
{
    if (std::find(m_datasets.begin(), m_datasets.end(), ds) == m_datasets.end())
        m_datasets.push_back(ds);
}

void Database::unregisterDataset(Dataset* ds)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), ds), m_datasets.end());
}

} // namespace db
