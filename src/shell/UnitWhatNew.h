#pragma once
// The what's-new window: the history of the releases of version 4.3, newest first, in a
// greyed memo that shows as many lines as fit. The memo stays disabled (no focus, no
// scrolling); its greyed text is drawn in a shade that reads on its face under every look.
// "Close" is the only way out: the window has no close box, and close requests and Escape
// are ignored.

#include "platform/widgets/GuardedDialog.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;
class Ui_TFormWhatNew;

class TFormWhatNew : public widgets::GuardedDialog {
    Q_OBJECT
public:
    explicit TFormWhatNew(QWidget* parent = nullptr);
    ~TFormWhatNew() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    // "Close".
    void Button1Click();

    // The history shipped with the program (one block a release, newest first).
    static QString historyText();

protected:
    bool mayClose() override { return m_closing; }
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The look's greyed text colour on the memo, in its nearest shade that reads on the
    // memo's greyed face.
    void keepHistoryReadable();
    std::unique_ptr<Ui_TFormWhatNew> m_ui;
    bool m_closing = false; // "Close" was pressed
};

extern TFormWhatNew* FormWhatNew;

namespace shell {
TFormWhatNew* createFormWhatNew(QWidget* parent = nullptr);
}
