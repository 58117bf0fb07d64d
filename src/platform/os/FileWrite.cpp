#include "platform/os/FileWrite.h"

#include <QSaveFile>

namespace os {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        if (f.write(bytes) == bytes.size()) {
            if (f.commit())
                return true;
        } else {
            f.cancelWriting();
        }
    }
    if (error)
        *error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString());
    return false;
}

} // namespace os
