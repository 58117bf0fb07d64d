/*
 * Reports the running program's file and folder, and decides whether a folder is reached over the
 * network. isClientFolder first tests for a "//" or "\\\\" prefix, then asks QStorageInfo for the
 * file system type of an existing folder and matches it, ignoring case, against a fixed list of
 * network types. A missing folder, invalid storage info or unknown type answers false.
 */
#include "platform/os/Program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStorageInfo>

namespace os {

namespace {
QString g_programFile;
}

QString programFile()
{
    if (!g_programFile.isEmpty())
        return g_programFile;
    // On Linux Qt reads /proc/self/exe: the program file itself, wherever it was started from.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void setProgramFileOverride(const QString& path) { g_programFile = path; }

QString folderOf(const QString& filePath)
{
    // For example, "/opt/app/run" gives "/opt/app/", and a name without "/" gives an empty string.
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return filePath.left(slash + 1);
}

bool isNetworkFileSystemType(const QString& type)
{
    static const char* const kTypes[] = {
        "nfs", "nfs4", "cifs", "smb", "smb2", "smb3", "smbfs", "ncpfs", "ncp", "afs",
        "coda", "ceph", "glusterfs", "lustre", "9p", "davfs", "fuse.sshfs", "fuse.davfs2",
        "fuse.glusterfs", "fuse.ceph", "fuse.smbnetfs", "fuse.curlftpfs",
    };
    // Surrounding blanks and case are ignored, so " NFS4 " matches "nfs4".
    const QString t = type.trimmed().toLower();
    for (const char* k : kTypes)
        if (t == QLatin1String(k))
            return true;
    return false;
}

bool isOnNetworkFileSystem(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return false;
    QStorageInfo info(folder);
    if (!info.isValid())
        return false;
    return isNetworkFileSystemType(QString::fromLatin1(info.fileSystemType()));
}

bool isClientFolder(const QString& programFolder)
{
    if (programFolder.startsWith(QLatin1String("//")) || programFolder.startsWith(QLatin1String("\\\\")))
        return true;
    return isOnNetworkFileSystem(programFolder);
}

} // namespace os
