#include "platform/widgets/DBEdit.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Money.h"
#include "platform/db/TextWidth.h"
#include "platform/widgets/WidthValidator.h"

#include <QFocusEvent>
#include <QKeyEvent>

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(this)
{
    QLineEdit::setMaxLength(32767);
    setValidator(new widgets::WidthValidator(&m_most, this));
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBEdit::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBEdit::showField);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::textWasEdited);
    m_link.setRecordWriter([this] { writePending(); });
}

void DBEdit::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBEdit::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBEdit::showField()
{
    if (m_writing)
        return;
    db::Field* f = m_link.field();
    m_pending = false;
    m_typing = false;
    m_most = f && f->isText() && f->size() > 0 ? f->size() : 32767;
    if (!f) {
        if (!QLineEdit::text().isEmpty())
            QLineEdit::setText(QString());
        return;
    }
    const QString t = f->text();
    if (t != QLineEdit::text())
        QLineEdit::setText(t);
}

void DBEdit::checkPlainAmount(const QString& text) const
{
    if (!m_plainAmount || text.trimmed().isEmpty() || db::Currency::fromText(text))
        return;
    // The message the field gives a text it cannot read.
    const db::Field* f = m_link.field();
    const bool whole = f && (f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::AutoInc);
    const QString message = whole ? QStringLiteral("'%1' is not a valid integer value")
                                  : QStringLiteral("'%1' is not a valid floating point value");
    throw db::DbError(db::code::FieldError, message.arg(text));
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    QChar key = widgets::runKeyPress(onKeyPress, event);
    const QChar typed = widgets::keyChar(event);
    if (!typed.isNull() && key.isNull())
        return; // swallowed by the handler
    if (key == QChar(27)) {
        // Escape: the field's text again.
        showField();
        selectAll();
        return;
    }
    if (key == QChar(13)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!key.isNull() && key != QChar(8))
        key = widgets::applyCharCase(key, m_charCase);
    const bool changesText = (!key.isNull())
        || event->key() == Qt::Key_Delete
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine);
    if (changesText && !isReadOnly() && !m_link.editing()) {
        if (!m_link.edit())
            return;
    }
    if (!key.isNull() && key != typed) {
        QKeyEvent changed(event->type(), key == QChar(8) ? Qt::Key_Backspace : 0, event->modifiers(), QString(key),
                          event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::textWasEdited(const QString& text)
{
    if (isReadOnly())
        return;
    db::Field* f = m_link.field();
    if (!f)
        return;
    if (!m_link.editing() && !m_link.edit()) {
        showField(); // the record could not be edited: the field's text again
        return;
    }
    f = m_link.field();
    m_writing = true;
    if (!m_typing) {
        m_before = f->value();
        m_typing = true;
    }
    try {
        checkPlainAmount(text);
        f->setText(text);
        m_pending = false;
    } catch (const db::DbError&) {
        // Not a value (yet: "1e", "-"; or never: "12,34"): the field keeps what it held
        // before the typing, and the text is written when it becomes a value.
        m_pending = true;
        try {
            f->setValue(m_before);
        } catch (const db::DbError&) {
        }
    }
    m_writing = false;
}

int DBEdit::textLength() const { return db::charCount(QLineEdit::text()); }

void DBEdit::writePending()
{
    if (!m_pending)
        return;
    db::Field* f = m_link.field();
    if (!f || !m_link.editing()) {
        m_pending = false;
        return;
    }
    m_writing = true;
    try {
        checkPlainAmount(QLineEdit::text());
        f->setText(QLineEdit::text());
    } catch (const db::DbError&) {
        m_writing = false;
        // The text to correct, whole, where the next key goes.
        setFocus(Qt::OtherFocusReason);
        selectAll();
        throw;
    }
    m_writing = false;
    m_pending = false;
}

bool DBEdit::updateRecord()
{
    try {
        writePending();
    } catch (const db::DbError& e) {
        widgets::showError(e);
        return false;
    }
    return true;
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the edit shows the field as stored (with its display format). A text the field
    // has not taken stays as typed, for the post to refuse: the focus goes where the user
    // sent it.
    if (!m_pending)
        showField();
}
