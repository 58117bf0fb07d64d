#include "platform/db/DbError.h"

namespace db {

DbError::DbError(int nativeCode, QString text)
    : m_code(nativeCode), m_text(std::move(text))
{
    m_what = message().toStdString();
}

QString DbError::message() const
{
    return QStringLiteral("Native error: %1\n%2").arg(m_code).arg(m_text);
}

} // namespace db
