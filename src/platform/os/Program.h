#pragma once
// The running program file and the kind of computer it runs on.

#include <QString>

namespace os {

// The full path of the running program file (never the working folder). Tests may set it.
QString programFile();
void setProgramFileOverride(const QString& path); // "" = the real program file again

// The folder part of a file path, with a trailing "/".
QString folderOf(const QString& filePath);

// The file system type names that stand for a share of another computer
// ("nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", ...).
bool isNetworkFileSystemType(const QString& type);

// Whether a folder lies on a network file system.
bool isOnNetworkFileSystem(const QString& folder);

// A program run from a share of another computer is a client; the computer that holds the
// program folder on its own disk is the server. A folder is a share when its path begins
// with "//" (a network name) or when it lies on a network file system.
bool isClientFolder(const QString& programFolder);

} // namespace os
