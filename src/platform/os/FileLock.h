#pragma once
// Advisory whole-file locks that the system releases when the holding process ends, even
// by a crash.

#include <QString>

namespace os {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting, creating the file when missing. False when another
    // process holds a lock that conflicts, or the file cannot be opened.
    bool tryLockShared(const QString& path) { return tryLock(path, false); }
    bool tryLockExclusive(const QString& path) { return tryLock(path, true); }
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    bool tryLock(const QString& path, bool exclusive);
    int m_fd = -1;
};

} // namespace os
