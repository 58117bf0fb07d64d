#pragma once
// Writing a whole file at once: the bytes go to a temporary file beside it, which is then
// renamed over it, so a failed write leaves the former file whole (or no file at all).
//
// A file that is a symbolic link is never written: in a folder that every user may write, a
// link put in place of one of the program's files would make the program overwrite the file
// it points to. Such a file is refused, and nothing is written.

#include <QByteArray>
#include <QString>

namespace os {

// Writes bytes as the whole content of the file at path. On failure returns false and, when
// error is given, sets it to "Cannot create file "<path>". <the system's reason>". The file
// keeps its permissions; a new file gets the permissions the umask allows.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Whether path names a symbolic link (one that points nowhere included).
bool isSymbolicLink(const QString& path);

// The message for a file that is refused because it is a symbolic link.
QString symbolicLinkRefusal(const QString& path);

} // namespace os
