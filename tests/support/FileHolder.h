#pragma once
// Another copy holding the whole database file for a while: an exclusive lock, which not even
// a read passes, taken on a connection and thread of its own and released after the given
// time, or when the holder goes (kUntilReleased). Header only: the tests that use it link the
// database layer.

#include "platform/db/Sqlite.h"

#include <QString>
#include <chrono>
#include <future>
#include <thread>

namespace testsupport {

class FileHolder {
public:
    static constexpr int kUntilReleased = -1;

    FileHolder(const QString& file, int holdMs) : m_holdUntilReleased(holdMs == kUntilReleased)
    {
        std::promise<void> taken;
        std::future<void> ready = taken.get_future();
        std::shared_future<void> released = m_release.get_future().share();
        m_thread = std::thread([file, holdMs, released, &taken] {
            db::SqliteConnection conn;
            try {
                conn.open(file);
                conn.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            } catch (...) {
                taken.set_exception(std::current_exception());
                return;
            }
            taken.set_value();
            if (holdMs == kUntilReleased)
                released.wait();
            else
                released.wait_for(std::chrono::milliseconds(holdMs));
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
    // Waits for the time given to pass, or releases the file at once when held until released.
    ~FileHolder()
    {
        if (m_holdUntilReleased)
            m_release.set_value();
        m_thread.join();
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

private:
    std::promise<void> m_release;
    bool m_holdUntilReleased = false;
    std::thread m_thread;
};

} // namespace testsupport
