#pragma once
// A data-aware edit: shows its field's text (with the field's display format) and writes
// what the user types back into the field of the record being edited. Typing into the edit
// of a browsed record starts an edit of that record first; when the edit is refused (a
// locked record answered No, a silent abort) the key is dropped and the text stays. An edit
// on a text field takes at most the field's width in characters (a character beyond the
// basic plane counts once); what does not fit of a paste is left out. A read-only edit only
// shows.
//
// Keys: the key-press handler (onKeyPress) sees every typed character first (a window's key
// rules drop keys there), then the char case applies. Typed or pasted, a number text is read
// by the field by one rule: a text that is no number of the field ("12A3", "1.5" for a whole
// number) is never cut down to one; it leaves the field as it was and stays in the edit as
// typed. Leaving the edit says nothing and never holds the focus; the post of the record
// refuses such a text, once, with the field's conversion message (the edit then takes the
// focus with its text selected, and the record stays open). Escape puts the field's text back
// into the edit.

#include "platform/widgets/DataLink.h"

#include <QLineEdit>

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    void setCharCase(widgets::CharCase c) { m_charCase = c; }
    widgets::CharCase charCase() const { return m_charCase; }

    // An edit of plain amounts (digits and one point, as typed): a text that is not one, such
    // as a pasted "1,000" that the field itself would read, never reaches the field and gets
    // the field's conversion message.
    void setPlainAmount(bool on) { m_plainAmount = on; }

    // Writes a text that could not be stored yet (not a number, say) into the field;
    // false, after showing the field's message, when the field still refuses it (the edit
    // then has the focus, its text selected).
    bool updateRecord();

    // The most characters the edit takes (the field's width, 32767 for other fields) and
    // the characters it holds, both counted in characters rather than UTF-16 units.
    int maxLength() const { return m_most; }
    int textLength() const;

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void textWasEdited(const QString& text);
    // The post's writer: the text not taken yet into the field; when the field refuses it,
    // the edit takes the focus with its text selected and the field's error is thrown.
    void writePending();
    // Throws the field's conversion error for a text a plain-amount edit refuses.
    void checkPlainAmount(const QString& text) const;

    FieldDataLink m_link;
    widgets::CharCase m_charCase = widgets::CharCase::Normal;
    bool m_writing = false;
    bool m_pending = false;   // the edit holds a text the field refused so far
    bool m_typing = false;    // the field holds what was typed since the edit last showed it
    QVariant m_before;        // the field's value before that typing
    int m_most = 32767;
    bool m_plainAmount = false;
};
