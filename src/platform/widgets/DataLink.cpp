/*
 * Provides the key and error helpers the data-aware controls share, and FieldDataLink, which ties
 * a control to a data source and a field name. The link looks its field up by name on each field()
 * call, so it follows a reopened or replaced dataset. It passes the source's signals on as its own
 * dataChanged and stateChanged, registers the control's record writer with the source, and starts
 * edits for the control.
 */
#include "platform/widgets/DataLink.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>

namespace widgets {

QChar keyChar(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    // Return and Enter both become 13, so a handler tests a single value.
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    // Tab types nothing, so it moves the focus without reaching a handler.
    case Qt::Key_Backtab: return QChar(0);
    default: break;
    }
    const QString t = event->text();
    // Empty text, or text of more than one character, types nothing.
    if (t.size() != 1)
        return QChar(0);
    const QChar c = t.at(0);
    // Shortcuts (Ctrl+C, ...) type no character here.
    if (c.unicode() < 32 || c.unicode() == 127)
        return QChar(0);
    // A printable character typed with Ctrl or Meta held is a shortcut too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return QChar(0);
    return c;
}

QChar runKeyPress(const KeyPressEvent& handler, const QKeyEvent* event)
{
    QChar key = keyChar(event);
    // The handler is not called for keys that type nothing.
    if (!handler || key.isNull())
        return key;
    try {
        handler(key);
    } catch (const db::AbortException&) {
        // An abort in the handler swallows the key. Other exceptions go up to the caller.
        return QChar(0);
    }
    return key;
}

void showError(const std::exception& error)
{
    // An abort is tested first, so a DbError that is also an abort stays silent.
    if (dynamic_cast<const db::AbortException*>(&error))
        return;
    if (auto* e = dynamic_cast<const db::DbError*>(&error)) {
        ui::messageDlg(e->message(), ui::Icon::Error, ui::Ok);
        return;
    }
    // Any other exception shows its what() text, read in the local 8-bit encoding.
    ui::messageDlg(QString::fromLocal8Bit(error.what()), ui::Icon::Error, ui::Ok);
}

QChar applyCharCase(QChar c, CharCase charCase)
{
    switch (charCase) {
    case CharCase::Upper: return c.toUpper();
    case CharCase::Lower: return c.toLower();
    case CharCase::Normal: break;
    }
    return c;
}

} // namespace widgets

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent) {}

void FieldDataLink::setDataSource(db::DataSource* source)
{
    // Setting the same source again emits nothing.
    if (m_source == source)
        return;
    // The writer is taken off the old source, so that source's posts no longer call it.
    if (m_source)
        m_source->removeRecordWriter(this);
    m_source = source;
    connectSource();
    emit stateChanged();
    emit dataChanged();
}

void FieldDataLink::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    // Only dataChanged is emitted: the dataset's state does not depend on the field name.
    emit dataChanged();
}

void FieldDataLink::connectSource()
{
    // The old connections are dropped first, so the link never hears two sources.
    for (auto& c : m_conns)
        disconnect(c);
    if (!m_source)
        return;
    db::DataSource* s = m_source;
    // A writer set earlier is registered with each new source.
    if (m_writer)
        s->setRecordWriter(this, m_writer);
    m_conns[0] = connect(s, &db::DataSource::dataChanged, this, &FieldDataLink::dataChanged);
    m_conns[1] = connect(s, &db::DataSource::stateChanged, this, &FieldDataLink::stateChanged);
    m_conns[2] = connect(s, &db::DataSource::activeChanged, this, [this] {
        emit stateChanged();
        emit dataChanged();
    });
    m_conns[3] = connect(s, &db::DataSource::dataSetReplaced, this, [this] {
        emit stateChanged();
        emit dataChanged();
    });
    // A change of any field may change a calculated or lookup field shown here.
    m_conns[4] = connect(s, &db::DataSource::fieldChanged, this, [this](db::Field* f) {
        db::Field* mine = field();
        // The link's own field is always shown again. A field that is not a data field is shown
        // again on every field change. Changes of other data fields are ignored.
        if (mine && (f == mine || !mine->isData()))
            emit dataChanged();
    });
}

void FieldDataLink::setRecordWriter(std::function<void()> writer)
{
    // The writer is kept even without a source, so connectSource can register it once a source is
    // set.
    m_writer = std::move(writer);
    if (!m_source)
        return;
    if (m_writer)
        m_source->setRecordWriter(this, m_writer);
    else
        m_source->removeRecordWriter(this);
}

db::Dataset* FieldDataLink::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

db::Field* FieldDataLink::field() const
{
    db::Dataset* ds = dataSet();
    // Returns null for an empty name or a closed dataset.
    if (!ds || !ds->active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldDataLink::active() const
{
    db::Dataset* ds = dataSet();
    return ds && ds->active();
}

bool FieldDataLink::editing() const
{
    db::Dataset* ds = dataSet();
    return ds && ds->active() && ds->isEditing();
}

bool FieldDataLink::edit()
{
    db::Field* f = field();
    // Fields that are not data fields cannot start an edit.
    if (!f || !f->isData())
        return false;
    db::Dataset* ds = dataSet();
    // A record already being inserted or edited counts as success, with no new edit.
    if (ds->isEditing())
        return true;
    try {
        ds->edit();
    } catch (const db::AbortException&) {
        return false;
    } catch (const db::DbError& e) {
        widgets::showError(e);
        return false;
    }
    // The dataset's state decides the result, so an edit call that returns without editing counts
    // as refused. Exceptions other than these two go up to the caller.
    return ds->isEditing();
}
