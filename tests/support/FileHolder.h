#pragma once
// Another copy holding the whole database file for a while: an exclusive lock, which not even
// a read passes, taken on a connection and thread of its own and released after the given
// time. Header only: the tests that use it link the database layer.

#include "platform/db/Sqlite.h"

#include <QString>
#include <chrono>
#include <future>
#include <thread>

namespace testsupport {

class FileHolder {
public:
    FileHolder(const QString& file, int holdMs)
    {
        std::promise<void> taken;
        std::future<void> ready = taken.get_future();
        m_thread = std::thread([file, holdMs, &taken] {
            db::SqliteConnection conn;
            try {
                conn.open(file);
                conn.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            } catch (...) {
                taken.set_exception(std::current_exception());
                return;
            }
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            try {
                conn.exec(QStringLiteral("COMMIT"));
            } catch (...) {
            }
        });
        try {
            ready.get();
        } catch (...) {
            m_thread.join();
            throw;
        }
    }
    ~FileHolder() { m_thread.join(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

private:
    std::thread m_thread;
};

} // namespace testsupport
