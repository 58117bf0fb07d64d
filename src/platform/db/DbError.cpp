#include "platform/db/DbError.h"

namespace db {

DbError::DbError(int nativeCode, QString text, int engineCode)
    : m_code(nativeCode), m_engineCode(engineCode & 0xff), m_text(std::move(text))
{
    m_what = message().toStdString();
}

bool DbError::isEngineError() const
{
    // Conversion, state and filter errors, and the checks of the database file, are the
    // dataset layer's own, not the engine's.
    if (m_code <= code::FileMissing && m_code >= code::JournalLink)
        return false;
    return m_code != code::FieldError && m_code != code::DatasetState && m_code != code::FilterError;
}

QString DbError::message() const
{
    if (!isEngineError())
        return m_text;
    return QStringLiteral("Native error: %1\n%2").arg(m_code).arg(m_text);
}

} // namespace db
