#pragma once
// The to-do list: the shop's notes to itself, one at a time, up to 500 characters each, kept
// in To_Do_List through the data module's ToDoList source. A note is added, changed, saved
// and deleted with the navigator bar; the window cannot be closed while a note is being
// added or changed.

#include "platform/widgets/GuardedDialog.h"

class DBMemo;
class DBNavigator;
class QLabel;

class TFormToDoList : public widgets::GuardedDialog {
    Q_OBJECT
public:
    explicit TFormToDoList(QWidget* parent = nullptr);
    ~TFormToDoList() override;

    // The longest note, in characters.
    static constexpr int kMaxChars = 500;

    DBNavigator* DBNavigator1 = nullptr;
    QLabel* Label1 = nullptr;
    DBMemo* DBMemo1 = nullptr;
    QLabel* Label2 = nullptr;

    // At every key typed into the memo of a full note: the message, before the key acts.
    void DBMemo1KeyPress(QChar& key);
    // The close guard: false (after its message) while a note is added or changed.
    bool FormCloseQuery();
    // The window's key guard (it sees every key of the window first): Alt+F4 is dropped.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

protected:
    bool mayClose() override { return FormCloseQuery(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TFormToDoList* FormToDoList;
