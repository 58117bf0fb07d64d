/*
 * writeFileAtomically uses lstat to refuse a link or any other non-regular target. It writes the
 * bytes to a fresh file named ".<name>.XXXXXX" in the same folder and gives it the old file's mode
 * and group, or a mode from the umask for a new file. It then fsyncs that file, renames it over
 * the target and fsyncs the folder so that the rename itself lasts. A failure from creating the
 * temporary file up to the rename removes that file and reports the first errno through fail.
 */
#include "platform/os/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped, and a
        // call interrupted by a signal is retried.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool isSymbolicLink(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString symbolicLinkRefusal(const QString& path)
{
    return QStringLiteral("Cannot create file \"%1\". It is a link to another file, and the program writes "
                          "no file through a link: nothing was written. Delete the link.")
        .arg(QDir::toNativeSeparators(path));
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [&](int err) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason(err));
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat old = {};
    const bool exists = ::lstat(name.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        if (error)
            *error = symbolicLinkRefusal(path);
        return false;
    }
    // A folder reports EISDIR; any other non-regular file, such as a device or pipe, reports
    // EINVAL.
    if (exists && !S_ISREG(old.st_mode))
        return fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);

    // The temporary file is made new (never a link someone left under its name), and the
    // rename replaces the name itself: even a link put there meanwhile is replaced, not
    // followed.
    QByteArray work = QFile::encodeName(QFileInfo(path).absolutePath()) + "/."
        + QFile::encodeName(QFileInfo(path).fileName()) + ".XXXXXX";
    // mkostemp fills in the XXXXXX of work in place and creates the file exclusively, so the real
    // mode is set afterwards with fchmod.
    const int fd = ::mkostemp(work.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    int err = 0;
    mode_t mode = 0;
    if (exists) {
        // 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put straight back; a
        // umask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        err = errno;
    if (exists && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not a member of the file's group: the new file keeps the user's.
    }
    // Once err is set, the later steps are skipped, but the descriptor is still closed.
    if (err == 0 && !writeAll(fd, bytes))
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(work.constData(), name.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(work.constData());
        return fail(err);
    }
    // The file is already in place, so a folder that cannot be opened or synced still counts as
    // success.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace os
