#pragma once
// Writing a whole file at once: the bytes go to a temporary file beside it, which is then
// renamed over it, so a failed write leaves the former file whole (or no file at all).

#include <QByteArray>
#include <QString>

namespace os {

// Writes bytes as the whole content of the file at path. On failure returns false and, when
// error is given, sets it to "Cannot create file "<path>". <the system's reason>".
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace os
