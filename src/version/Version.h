#pragma once
// The release facts that the program and its updater share: the version, the readable
// version marker that both program files carry, and the names of the files they share.

#include "KvVersion.h"

// The marker is this prefix, the version and a ";". The updater finds it in a program file
// without running it.
#define KV_MARKER_PREFIX "KESTROVANE-FILE-VERSION="

namespace version {

inline constexpr const char* kVersion = KV_VERSION;
// The installed main program's file name and its database, in the install folder.
inline constexpr const char* kProgramFileName = "Kestrovane43";
inline constexpr const char* kDatabaseFileName = "Kestrovane43.abs";
// Every running main program holds a shared lock on this file of its folder; the updater
// installs only while it can take the lock exclusively.
inline constexpr const char* kRunLockFileName = "Kestrovane43.lock";

} // namespace version
