// The states and editing: Insert, Edit, Post, Cancel and Delete.

#include "platform/db/Dataset.h"
#include "platform/db/DatasetInternal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

namespace db {

using namespace datasetimpl;

// ---------------------------------------------------------------------------------------------
// editing

void Dataset::checkBrowseMode()
{
    // Values the controls still hold are written to the buffer first, before m_modified is read to
    // choose between posting and cancelling. Any caller that ends an edit this way therefore keeps
    // what was typed but not yet written.
    if (!isEditing())
        return;
    writeControls();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::writeControls()
{
    for (DataSource* src : sources())
        src->writeRecord();
}

// Nothing is emitted when the state does not change. Otherwise the dataset's own signal goes
// first, then each source's.
void Dataset::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
    for (DataSource* src : sources())
        emit src->stateChanged();
}

void Dataset::insert() { startInsert(false); }
void Dataset::append() { startInsert(true); }

void Dataset::startInsert(bool append)
{
    Q_UNUSED(append);
    requireActive();
    checkBrowseMode();
    ensureRead();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // Kept so that cancel() can put back the row that was current, and whether there was one, when
    // the insert is dropped.
    m_savedBeforeInsert = m_current;
    m_hadCurrentBeforeInsert = m_hasCurrent;
    m_editBuffer = emptyRecord();
    m_active = &m_editBuffer;
    // A new row of a detail belongs to the master's current row: its link fields start
    // with the master's values. The row still counts as unmodified.
    if (m_master) {
        bool ok = false;
        const QVariantList values = masterValues(&ok);
        // Detail fields and master values pair up by position, up to the shorter list, and only
        // data fields take a value. For example, two detail fields with one master value fill only
        // the first. Nothing is set when masterValues reports failure.
        for (int i = 0; ok && i < m_detailFields.size() && i < values.size(); ++i)
            if (Field* f = findField(m_detailFields[i]); f && f->isData())
                m_editBuffer.at(f->index()) = f->convert(values[i]);
    }
    // Set after the link fields are filled, so that an untouched new row is cancelled, not posted,
    // by checkBrowseMode.
    m_modified = false;
    calculate(m_editBuffer);
    m_active = &m_editBuffer;
    setState(DataSetState::Insert);
    notifyDataChanged(RowsChange::None);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    ensureRead();
    // Editing an empty dataset starts an insert instead.
    if (!m_hasCurrent) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // The lock and the check against the stored row come before the buffer is copied; onEditError
    // is handed to retryLocked along with them.
    retryLocked(onEditError, [this] {
        lockCurrent();
        verifyUnchanged(m_current, code::UpdateDeleted, code::UpdateModified);
    });
    // The row as read. doPost checks it again inside the transaction and writes only the columns
    // that differ from it.
    m_original = m_current;
    m_editBuffer = m_current;
    m_active = &m_editBuffer;
    m_modified = false;
    setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::setFieldValue(Field* field, const QVariant& value)
{
    requireActive();
    // No edit state is needed here, and m_modified is left alone.
    if (field->kind() != FieldKind::Data) {
        // Calculated and lookup values are written while a row is calculated.
        if (m_active)
            m_active->at(field->index()) = field->convert(value);
        return;
    }
    if (!isEditing())
        throw DbError(code::DatasetState, QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    QVariant v = field->convert(value);
    // The check runs on the converted value. For example, 3000000000 is above INT32_MAX
    // (2147483647) and throws, while a null passes.
    if (field->dataType() == FieldType::Integer || field->dataType() == FieldType::AutoInc) {
        if (!v.isNull() && (v.toLongLong() < INT32_MIN || v.toLongLong() > INT32_MAX))
            throw DbError(code::FieldError, QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    }
    m_editBuffer.at(field->index()) = v;
    m_modified = true;
    // Recalculated after every change, so calculated fields follow the new value.
    calculate(m_editBuffer);
    m_active = &m_editBuffer;
    emit fieldChanged(field);
    for (DataSource* s : sources())
        emit s->fieldChanged(field);
}

QVariant Dataset::activeValue(int index) const
{
    // Only the current row may need reading; the edit buffer is already in memory.
    if (m_active == &m_current)
        ensureRead();
    if (!m_active || index < 0 || index >= m_active->size())
        return QVariant();
    return m_active->value(index);
}

void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    writeControls();
    if (beforePost)
        beforePost(*this);
    // An edited row is read again by itself; a new one takes a place among the others.
    const RowsChange posted = m_state == DataSetState::Edit ? RowsChange::Current : RowsChange::All;
    // doPost is run again only while handleError returns true (Retry). Abort and Fail throw out of
    // here, so endEditing is never reached and the dataset stays in its edit state.
    for (;;) {
        try {
            doPost();
            break;
        } catch (const DbError& e) {
            handleError(onPostError, e);
        }
    }
    endEditing(posted);
    if (afterPost)
        afterPost(*this);
}

// The end of Post and Cancel: the row's lock released, the current row shown again, and
// the dataset back in browse.
void Dataset::endEditing(RowsChange change)
{
    unlockCurrent();
    m_modified = false;
    m_active = &m_current;
    setState(DataSetState::Browse);
    notifyDataChanged(change);
}

void Dataset::doPost()
{
    for (const auto& f : m_fields) {
        // Required fields must be non-null, except AutoInc ones. The check runs before any
        // transaction is opened.
        if (f->isData() && f->def() && f->def()->required && f->def()->type != FieldType::AutoInc
            && m_editBuffer.value(f->index()).isNull())
            throw DbError(code::Constraint, QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    }
    m_soleWriteFrom = 0;
    const quint64 generationBefore = m_db->generation();
    // Worked example: generation 10 with no open transaction gives 11 at the commit and 12 at the
    // bump, so 10+2 holds and m_soleWriteFrom becomes 10.
    const bool outermost = !m_db->inTransaction();
    Transaction tx(*m_db);
    qint64 rowid = 0;
    // Checked again inside the transaction, against the row as it was when the edit began.
    if (m_state == DataSetState::Edit)
        verifyUnchanged(m_original, code::UpdateDeleted, code::UpdateModified);
    if (beforePostWrite) {
        m_active = &m_editBuffer;
        beforePostWrite(*this);
    }
    if (m_state == DataSetState::Insert) {
        QStringList cols, marks;
        QVariantList binds;
        for (int fi : m_dataColumns) {
            const QVariant& v = m_editBuffer.value(fi);
            // Null values are left out so the columns take their defaults; a row with every value
            // null uses DEFAULT VALUES.
            if (v.isNull())
                continue;
            cols << quoteName(m_fields[fi]->fieldName());
            marks << QStringLiteral("?");
            binds << v;
        }
        QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(m_def->name))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(m_def->name), cols.join(", "), marks.join(", "));
        Statement& st = statement(sql);
        st.bindAll(binds);
        try {
            st.exec();
        } catch (...) {
            // The statement is reset before the rethrow, so it is ready for its next use.
            st.reset();
            throw;
        }
        // Read straight after the insert, on the same connection.
        rowid = m_db->connection().lastInsertRowId();
    } else {
        QStringList sets;
        QVariantList binds;
        for (int fi : m_dataColumns) {
            // Only the changed columns are written, and sameValue treats null and invalid as
            // equal. With no change there is no UPDATE, but the commit, the bump and the re-read
            // still happen.
            if (sameValue(m_editBuffer.value(fi), m_original.value(fi)))
                continue;
            sets << quoteName(m_fields[fi]->fieldName()) + QStringLiteral(" = ?");
            binds << m_editBuffer.value(fi);
        }
        rowid = m_original.rowid;
        if (!sets.isEmpty()) {
            binds << rowid;
            Statement& st = statement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                          .arg(quoteName(m_def->name), sets.join(", ")));
            st.bindAll(binds);
            try {
                st.exec();
            } catch (...) {
                st.reset();
                throw;
            }
        }
    }
    // Runs before the commit, so an exception from the event leaves the commit unreached.
    if (afterPostWrite)
        runAfterPostWrite(rowid);
    tx.commit();
    m_db->bumpGeneration();
    // The commit of a transaction of its own and the bump above: nobody else wrote.
    if (m_db->generation() == generationBefore + (outermost ? 2 : 1))
        m_soleWriteFrom = generationBefore;
    invalidate();
    // The cursor stays on the posted row.
    auto stored = readStored(rowid);
    // When nothing is read back for the rowid, the dataset is left with no current row.
    if (stored) {
        calculate(*stored);
        setCurrent(*stored);
        m_bof = m_eof = false;
    } else {
        clearCurrent();
    }
}

void Dataset::runAfterPostWrite(qint64 rowid)
{
    // The event sees the row as stored, with its calculated fields; withRecord makes it the active
    // record for that call only.
    std::optional<Record> stored = readStored(rowid);
    if (!stored)
        throw DbError(code::General, QStringLiteral("%1: the posted row cannot be read").arg(objectName()));
    calculate(*stored);
    withRecord(*stored, [&] { afterPostWrite(*this); });
}

void Dataset::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    // Only an insert replaced the current row. An edit worked on m_editBuffer, so m_current still
    // holds the row.
    if (m_state == DataSetState::Insert) {
        m_current = m_savedBeforeInsert;
        m_hasCurrent = m_hadCurrentBeforeInsert;
    }
    endEditing(RowsChange::None);
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::deleteRecord()
{
    requireActive();
    // Deleting a row that was never posted just discards it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    ensureRead();
    if (!m_hasCurrent)
        throw DbError(code::DatasetState, QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (beforeDelete)
        beforeDelete(*this);
    retryLocked(onDeleteError, [this] { doDelete(); });
    notifyDataChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::doDelete()
{
    lockCurrent();
    verifyUnchanged(m_current, code::DeleteDeleted, code::DeleteModified);
    {
        Transaction tx(*m_db);
        if (beforeDeleteWrite) {
            try {
                beforeDeleteWrite(*this);
            } catch (...) {
                unlockCurrent();
                throw;
            }
        }
        Statement& st = statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(m_def->name)));
        st.bind(1, m_current.rowid);
        try {
            st.exec();
        } catch (...) {
            st.reset();
            throw;
        }
        tx.commit();
    }
    unlockCurrent();
    m_db->bumpGeneration();
    // Copied before invalidate(), because takeRowAfter needs the deleted row's key values.
    const Record old = m_current;
    invalidate();
    // The next row takes the deleted one's place; at the end, the new last row.
    const RowTaken taken = takeRowAfter(old);
    // Next clears both flags, Last sets only m_eof, and None sets both.
    m_bof = taken == RowTaken::None;
    m_eof = taken != RowTaken::Next;
}

Dataset::RowTaken Dataset::takeRowAfter(const Record& old)
{
    // First the row right after the old key in order; failing that, the last row; failing that, no
    // current row.
    auto [w, b] = keysetWhere(old, true, true);
    auto rows = fetch(w, b, false, 1);
    if (!rows.empty()) {
        setCurrent(std::move(rows.front()));
        return RowTaken::Next;
    }
    rows = fetch({}, {}, true, 1);
    if (rows.empty()) {
        clearCurrent();
        return RowTaken::None;
    }
    setCurrent(std::move(rows.front()));
    return RowTaken::Last;
}

} // namespace db
