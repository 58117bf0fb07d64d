#pragma once
// The rules of a network share (NFS; SMB since Linux 5.5) for the backup's temporary copies, in
// place of the local disk's for as long as the object lives: no file can be made without a
// name, and an exclusive lock on a descriptor open only for reading fails with EBADF, as the
// NFS client's does. A test may also step in before each lock.

#include "platform/db/Database.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>

namespace testsupport {

class ShareRules {
public:
    ShareRules() : m_local(db::Database::copyFileCalls())
    {
        s_current = this;
        db::Database::setCopyFileCalls({&openUnnamed, &lockExclusive});
    }
    ~ShareRules()
    {
        db::Database::setCopyFileCalls(m_local);
        s_current = nullptr;
    }
    ShareRules(const ShareRules&) = delete;
    ShareRules& operator=(const ShareRules&) = delete;

    // Runs before each lock is taken, with its descriptor: 0 lets the lock go on, an errno
    // value is the lock's failure.
    std::function<int(int fd)> beforeLock;
    // The locks asked for, and those refused for a descriptor open only for reading.
    int locks = 0;
    int readOnlyRefused = 0;
    // The lock of the local disk, for a test that stands for another process.
    int localLock(int fd) const { return m_local.lockExclusive(fd); }

private:
    static int openUnnamed(const char*, mode_t)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    static int lockExclusive(int fd)
    {
        ShareRules* self = s_current;
        ++self->locks;
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            ++self->readOnlyRefused;
            errno = EBADF;
            return -1;
        }
        if (self->beforeLock) {
            if (const int err = self->beforeLock(fd)) {
                errno = err;
                return -1;
            }
        }
        return self->m_local.lockExclusive(fd);
    }

    db::Database::CopyFileCalls m_local;
    static inline ShareRules* s_current = nullptr;
};

} // namespace testsupport
