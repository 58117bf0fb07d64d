#pragma once
// A small file system of its own for a test, and the means to fill it: the real full disk
// that a write meets. Mounting needs root; where it is not possible, a test can stand a file
// size limit of the process in its place (RLIMIT_FSIZE, with SIGXFSZ ignored).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A tmpfs of that size mounted on the folder (made when missing) for the object's life; not
// mounted when that is not possible here.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, const char* size = "2m") : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray f = QFile::encodeName(folder);
        const QByteArray options = QByteArray("size=") + size;
        if (::geteuid() == 0 && ::mount("tmpfs", f.constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Fills the file system that holds the folder to its last byte, with the file "filler".
inline void fillDisk(const QString& folder)
{
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
}

} // namespace testsupport
