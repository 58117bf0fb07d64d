// The record locks: one row at a time, held from Edit or Delete to the end of the change,
// and the check that the row is still as it was read.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/Database.h"

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// record locks

void Dataset::lockCurrent()
{
    if (m_locked && m_lockedRowid == m_current.rowid)
        return;
    unlockCurrent(); // one record at a time: a lock left on another row is released
    if (!m_db->lockRecord(m_def->name, m_current.rowid))
        throw DbError(code::RecordLocked, QStringLiteral("Record is locked by another user"));
    m_locked = true;
    m_lockedRowid = m_current.rowid;
}

void Dataset::unlockCurrent()
{
    if (!m_locked)
        return;
    if (m_db)
        m_db->unlockRecord(m_def->name, m_lockedRowid);
    m_locked = false;
    m_lockedRowid = 0;
}

void Dataset::verifyUnchanged(const Record& as, int goneCode, int changedCode)
{
    auto stored = readStored(as.rowid);
    if (!stored)
        throw DbError(goneCode, QStringLiteral("Record was deleted by another user"));
    for (int fi : m_dataColumns)
        if (!sameValue(stored->value(fi), as.value(fi)))
            throw DbError(changedCode, QStringLiteral("Record was modified by another user"));
}

// A step that takes the row's lock, tried again for as long as the error event asks: the lock
// is given back before the event is told, and a row gone in the meantime ends the action.
void Dataset::retryLocked(const ErrorEvent& handler, const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const DbError& e) {
            unlockCurrent();
            handleError(handler, e);
            if (!m_hasCurrent)
                throw AbortException();
        }
    }
}

} // namespace db
