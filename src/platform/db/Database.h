#pragma once
// The database component: one file shared by several copies of the program, opened
// multi-user. Writes run in IMMEDIATE transactions; records being edited are locked by
// byte-range locks on a file beside the database, which the system releases if the copy
// that holds them dies.

#include "platform/db/Sqlite.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <vector>

namespace db {

class Dataset;

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& name) { m_name = name; }
    QString databaseName() const { return m_name; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeout; }
    void setMaxConnections(int n) { m_maxConnections = n; }
    void setMultiUser(bool on) { m_multiUser = on; }
    void setExclusive(bool on) { m_exclusive = on; }

    // Opens the existing file; throws DbError when it is missing or not a database.
    void open();
    // Closes every dataset of this database, then the file.
    void close();
    bool isOpen() const { return m_conn.isOpen(); }
    SqliteConnection& connection() { return m_conn; }
    // Counts the opens of the file: statements prepared on an earlier connection are stale.
    quint64 openCount() const { return m_openCount; }

    // Transactions: nested calls join the outer one. A failure to get the write lock within
    // the busy timeout throws DbError(-13).
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Counts the writes made through this connection; datasets re-read when it moved.
    quint64 generation() const { return m_generation; }
    void bumpGeneration() { ++m_generation; }

    // Record locks, one byte each in the lock file; false when another copy holds it.
    bool lockRecord(const QString& table, qint64 rowid);
    void unlockRecord(const QString& table, qint64 rowid);

    const std::vector<Dataset*>& dataSets() const { return m_datasets; }

    // Tables whose fields were checked since the file was opened.
    bool tableChecked(const QString& table) const { return m_checked.contains(table.toLower()); }
    void markTableChecked(const QString& table) { m_checked.insert(table.toLower()); }

private:
    friend class Dataset;
    void registerDataset(Dataset* ds);
    void unregisterDataset(Dataset* ds);
    qint64 lockOffset(const QString& table, qint64 rowid) const;

    QString m_name, m_fileName;
    int m_busyTimeout = 3000;
    int m_maxConnections = 500;
    bool m_multiUser = true, m_exclusive = false;
    SqliteConnection m_conn;
    int m_txDepth = 0;
    quint64 m_generation = 1;
    quint64 m_openCount = 0;
    int m_lockFd = -1;
    std::vector<Dataset*> m_datasets;
    QSet<QString> m_checked;
};

// RAII transaction: commits when commit() is called, rolls back otherwise.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.startTransaction(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
private:
    Database& m_db;
    bool m_done = false;
};

} // namespace db
