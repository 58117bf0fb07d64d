#pragma once
// A plain edit (not data-aware) as the dialogs use it: a key-press handler that sees every
// typed character first (onKeyPress), typed letters turned by a char case, and a limit in
// characters (a character beyond the basic plane counts once); what does not fit of a paste
// is left out.
//
// An edit of plain amounts reads its text, typed or pasted, by the rule of the data-aware
// amount edits (DBEdit): a text that is no plain amount stays as typed, leaving the edit says
// nothing, and the dialog that reads it (takeAmount) refuses it with the amount's conversion
// message.

#include "platform/widgets/DataLink.h"

#include <QLineEdit>

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    void setCharCase(widgets::CharCase c) { m_charCase = c; }
    widgets::CharCase charCase() const { return m_charCase; }
    // The most characters the edit takes; 0 for no limit.
    void setMaxChars(int most) { m_most = most > 0 ? most : 32767; }
    int maxChars() const { return m_most; }
    int textLength() const;

    // An edit of plain amounts ("7.5", no grouping, no letters); see above.
    void setPlainAmount(bool on) { m_plainAmount = on; }
    // Whether the text may be read: empty, or a plain amount in an amount edit. When it may
    // not, the amount's conversion message is shown, the edit takes the focus with its text
    // selected, and the answer is false.
    bool takeAmount();

    KeyPressEvent onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    widgets::CharCase m_charCase = widgets::CharCase::Normal;
    int m_most = 32767;
    bool m_plainAmount = false;
};
