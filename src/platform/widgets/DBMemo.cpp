/*
 * Binds a plain-text editor to a text field in both directions. The link's data and state signals
 * push the field's text into the editor, and each change of the editor's text is written back to
 * the field. The m_showing flag keeps each direction from setting off the other. Typing, Delete,
 * paste, cut, undo and redo first start an edit of a browsed record, and typing and pasting are
 * both held to the field's width in characters.
 */
#include "platform/widgets/DBMemo.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/TextWidth.h"

#include <QKeyEvent>
#include <QMimeData>

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(this)
{
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBMemo::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::textWasChanged);
}

void DBMemo::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBMemo::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBMemo::showField()
{
    if (m_showing)
        return;
    db::Field* f = m_link.field();
    const QString t = f ? f->text() : QString();
    // An unchanged text is not set again, so the cursor, selection and undo history stay as they
    // are.
    if (t == toPlainText())
        return;
    // The textChanged that setPlainText raises finds m_showing set, so showing the field never
    // writes it back.
    m_showing = true;
    setPlainText(t);
    m_showing = false;
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    QChar key = widgets::runKeyPress(onKeyPress, event);
    const QChar typed = widgets::keyChar(event);
    // A printable key that the handler swallowed is dropped here. Keys that type nothing, such as
    // arrows or Delete, have both values null and go on.
    if (!typed.isNull() && key.isNull())
        return;
    // Escape does not reach the editor; it only shows the field's text again.
    if (key == QChar(27)) {
        showField();
        return;
    }
    // Only keys that can change the text start an edit, so arrows and Tab leave a browsed record
    // browsing.
    const bool changesText = !key.isNull() || event->key() == Qt::Key_Delete
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    if (changesText && !isReadOnly()) {
        // When the edit is refused, the key is dropped and the text stays as it was.
        if (!m_link.editing() && !m_link.edit())
            return;
        // The field takes at most its width.
        db::Field* f = m_link.field();
        // Only characters that add text are checked, so Backspace and Delete always pass. A typed
        // character replaces a selection, so a selection skips the check. Example: a 10-wide field
        // holding 10 characters refuses an 11th letter, but takes one typed over a selected word.
        const bool adds = !key.isNull() && key != QChar(8);
        if (adds && f && f->isText() && f->size() > 0 && !textCursor().hasSelection()
            && db::charCount(toPlainText()) >= f->size())
            return;
    }
    // When the handler changed the character (a letter turned to a capital, say), the editor is
    // given a copy of the event with the new text, so it types the handler's character.
    if (!key.isNull() && key != typed) {
        QKeyEvent changed(event->type(), 0, event->modifiers(), QString(key), event->isAutoRepeat(),
                          ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&changed);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly() || (!m_link.editing() && !m_link.edit()))
        return;
    db::Field* f = m_link.field();
    // A field that is not text, or has no positive width, takes the paste unchanged.
    if (!f || !f->isText() || f->size() <= 0) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A paste or a drop takes no more than the field's room, as typing does: what is left
    // of the width after the text that stays.
    QTextCursor cursor = textCursor();
    // Example: a 20-wide field holding 15 characters, 3 of them selected, leaves 12 staying and
    // room for 8. A pasted 30-character text is cut to its first 8.
    const int staying = db::charCount(toPlainText()) - db::charCount(cursor.selectedText());
    const int room = f->size() - staying;
    if (room <= 0)
        return;
    QString text = source->text();
    // Line ends become '\n' before the text is measured and cut.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return;
    if (db::charCount(text) > room)
        text = db::leftChars(text, room);
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void DBMemo::textWasChanged()
{
    // Writes each change into the field at once. When the edit is refused, the editor is set back
    // to the field's text. m_showing stops the field's own change signal from rewriting the editor
    // while typing. A refused value is shown as an error, and the editor keeps what was typed.
    if (m_showing || isReadOnly())
        return;
    db::Field* f = m_link.field();
    if (!f)
        return;
    if (!m_link.editing() && !m_link.edit()) {
        showField();
        return;
    }
    m_showing = true;
    try {
        f->setText(toPlainText());
    } catch (const db::DbError& e) {
        widgets::showError(e);
    }
    m_showing = false;
}
