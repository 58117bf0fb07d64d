#pragma once
// The base of the record windows (customers, vehicles, suppliers, parts, employees, the
// company): a fixed-size modal dialog that shows and changes one record of one data source
// of the data module through data-aware controls and a pair of navigator bars. What every
// record window does alike is done here once:
//
//   - the bars: bold captions "First" ... "Edit" on the browse bar, "Save", "Cancel" on the
//     save bar (setupBars);
//   - Save runs the window's checks first (validateRecord); the first check that fails shows
//     its message, puts the focus on its control and ends in a silent abort: nothing is
//     posted and the record stays open. Cancel is never checked;
//   - Add appends the new record at the end of the window's cursor (not at the current
//     position) and turns the window into its new-record mode, with the new-record caption;
//     the mode lasts until Save or Cancel succeeds (afterSaveOrCancel runs first);
//   - Erase runs the window's delete guard, then its question; only Yes deletes;
//   - every close request (close box, the window manager's close, Alt+F4) is refused with
//     a message while the record is being inserted or edited;
//   - keys: the window sees every key first (formKeyDown); Alt+F4 and, in a grid,
//     Ctrl+Delete are swallowed; Escape never closes the window; no button is a default
//     button, so Enter reaches the edits' Enter-as-Tab handlers (bindEnter, bindAmount);
//   - one "becomes active" hook (becameActive): it runs when the window is shown and when
//     the user comes back to it from another window of the program; never after one of
//     the program's message boxes closes, and never while the record is being inserted or
//     edited.
//
// The mode is a flag of the window (isNewRecordMode), set by Add or by an opener's call to
// setNewRecordMode(true); the caption only shows it.
//
// A window built on it (see tests/shopwork/RecordWindowTest.cpp for a complete small one):
//
//   class TFormCust : public shopwork::RecordWindow {
//   public:
//       TFormCust() {
//           ui->setupUi(this);                       // the edits, DBNavigator1, DBNavigator2
//           setupRecord(DataModule1->CustByName, DBNavigator1, DBNavigator2);
//           setupBars();
//           setCaptions("Customer Records", "NEW CUSTOMER");
//           setValidation(shopwork::MessageKind::MessageBox, "Customer Informations");
//           setCloseMessages("Customer Records", "You are editing informations. ...");
//           bindEnter(EditCUST_NAME, 50);
//       }
//   protected:
//       void validateRecord() override {
//           runChecks({
//               {EditCUST_NAME, [&] { return text(EditCUST_NAME).isEmpty(); }, "Customer name required!   "},
//               ...
//           });
//       }
//       void becameActive() override { ... }
//       void afterSaveOrCancel(NavigateBtn button, bool wasNew) override { ... }
//       void deleteGuard() override { if (...) { say(MessageKind::InformationDialog, "..."); db::abort(); } }
//       QString eraseQuestion() override { return "WARNING! Delete customer?  "; }
//   };
//
// The handlers (every virtual below) may throw db::abort() where they refuse; any other
// exception is shown and ends the handler, never the program.
//
// A check that must look at the file inside the post's write transaction (so that two
// stations cannot both pass it, a duplicate key say) goes into the dataset's
// beforePostWrite hook, which throws when the check fails. validateRecord then posts the
// record itself and catches what the hook threw: the transaction has been rolled back by
// then, so the message is shown with no write lock held. When that post succeeds, the save
// bar's own post has nothing left to do and afterSaveOrCancel follows as usual:
//
//   void validateRecord() override {
//       runChecks({...});
//       shopwork::PostWriteCheck check(dataSet(), [](db::Dataset& d) { if (...) throw Duplicate{...}; });
//       try {
//           dataSet()->post();
//       } catch (const Duplicate& d) {
//           say(MessageKind::PlainMessage, ...);
//           dataSet()->cancel();
//           db::abort();
//       }
//   }

#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/GuardedDialog.h"

#include <QChar>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class DBEdit;
class QLineEdit;

namespace db {
class Database;
class DataSource;
class Dataset;
}

namespace shopwork {

// The four kinds of message of the record windows:
//   MessageBox: the system message box, with the caption given, the information icon, OK;
//   InformationDialog: the platform's information dialog, OK;
//   Confirmation: the platform's confirmation dialog with Yes and No (only Yes goes on);
//   PlainMessage: the plain message, the application's title as caption, OK.
enum class MessageKind { MessageBox, InformationDialog, Confirmation, PlainMessage };

// Shows a message of that kind; true when the answer was Yes (Confirmation) or OK.
bool say(MessageKind kind, const QString& text, const QString& caption = {});

// The text a control shows (an edit's text, a list's chosen text), as the checks read it.
QString text(const QWidget* control);
// Its length in characters (blanks included; a character outside the basic plane is one).
int textLength(const QString& text);
inline int textLength(const QWidget* control) { return textLength(text(control)); }

// One check of Save: when fails() is true the message is shown (with the window's validation
// kind and caption, or the caption given here), the focus goes to the control, and Save ends.
struct Check {
    QWidget* control = nullptr;
    std::function<bool()> fails;
    QString message;
    QString caption{}; // empty: the window's validation caption
};

// "You are inserting informations. Please click save our cancel and then exit"
QString insertingCloseText();

// Runs a window's handler inside a bar's before-action: a refusal (db::abort()) or an engine
// error goes on to the bar, which cancels the action; any other error is shown and cancels
// the action too.
void refusableAction(const std::function<void()>& handler);

// Sets a dataset's beforePostWrite check for as long as it lives.
class PostWriteCheck {
public:
    PostWriteCheck(db::Dataset* dataset, std::function<void(db::Dataset&)> check);
    ~PostWriteCheck();
    PostWriteCheck(const PostWriteCheck&) = delete;
    PostWriteCheck& operator=(const PostWriteCheck&) = delete;
private:
    QPointer<db::Dataset> m_dataset;
};

// Deletes the dataset's current record, asking refusalFor again inside the delete's write
// transaction, where no other station can add a row until the delete is done. When it
// answers a refusal there, the transaction is rolled back, nothing is deleted and the refusal
// is returned, to be shown with no write lock held. Empty when the record was deleted.
// Engine errors of the delete go to the dataset's error handlers as usual.
QString deleteUnlessRefused(db::Dataset& dataset, const std::function<QString(db::Dataset&)>& refusalFor);

// One kind of row that refers to a record (a customer's vehicles, a supplier's parts): the
// question to the file, by the record's key, and the refusal to erase while such rows exist.
struct OwnedRows {
    bool (*exist)(db::Database& database, const QVariant& key);
    QString refusal;
};
// The refusal of the first kind of rows that refer to the dataset's current record (its key
// in keyField); empty when none do.
QString ownedRefusal(db::Dataset& dataset, const QString& keyField, const std::vector<OwnedRows>& owned);

class RecordWindow : public widgets::GuardedDialog {
    Q_OBJECT
public:
    explicit RecordWindow(QWidget* parent = nullptr);
    ~RecordWindow() override;

    // ---- set-up, from the window's constructor once its controls exist ----

    // The window's data source and its bars (either bar may be null: the company window has
    // none). The bars are bound to the source; their handlers run the rules above. Makes the
    // window fixed in size (at its size now) with only the close button in its title bar.
    void setupRecord(db::DataSource* source, DBNavigator* browseBar, DBNavigator* saveBar);
    // Bold bars and their captions. With moveButtons the browse bar shows "First", "Prior",
    // "Next", "Last" before "Add", "Erase", "Edit"; without, only the last three.
    void setupBars(bool moveButtons = true);
    // The browse caption and the new-record caption; the window shows the browse one.
    void setCaptions(const QString& browseCaption, const QString& newRecordCaption);
    // The kind and caption of the checks' messages.
    void setValidation(MessageKind kind, const QString& caption);
    // The close refusals: a message box with closeCaption, showing insertingCloseText() while
    // inserting and editText while editing.
    void setCloseMessages(const QString& closeCaption, const QString& editText);
    // Add appends at the end (the default); off, Add keeps the insert at the position.
    void setAppendOnAdd(bool on) { m_appendOnAdd = on; }
    // Hides the title bar's close button too (the window then has no title-bar buttons).
    void setNoTitleBarButtons();

    // ---- state ----
    db::DataSource* recordSource() const { return m_source; }
    db::Dataset* dataSet() const;
    DBNavigator* browseBar() const { return m_browse; }
    DBNavigator* saveBar() const { return m_save; }
    // The record is being inserted or edited.
    bool pending() const;
    bool isNewRecordMode() const { return m_newMode; }
    // Sets or ends the new-record mode; the caption follows.
    void setNewRecordMode(bool on);
    QString browseCaption() const { return m_browseCaption; }
    QString newRecordCaption() const { return m_newCaption; }

    // ---- helpers for the windows ----

    // The key-press handler of an edit: Enter moves to the next control (EnterAsTab with
    // the edit's length and enterMax).
    void bindEnter(DBEdit* edit, int enterMax);
    // An amount or quantity edit: only digits, one "." (not first), Backspace and Enter;
    // then as bindEnter.
    void bindAmount(DBEdit* edit, int enterMax);
    // What those handlers do, for a window's own key-press handler.
    void enterKey(const QWidget* edit, QChar& key, int enterMax);
    static void amountKey(const QString& current, QChar& key);

    // The erase of a record that other rows refer to; refusalFor names what the record still
    // owns (empty: nothing). Erase's guard (deleteGuard): refuses without a word when there is
    // no current record, and refuses showing the refusal (a message of that kind and caption)
    // when there is one.
    void refuseOwnedDelete(const std::function<QString(db::Dataset&)>& refusalFor, MessageKind kind,
                           const QString& caption = {});
    // After Yes (eraseConfirmed): deletes the record unless refusalFor refuses inside the
    // delete's write transaction (deleteUnlessRefused); the refusal is shown as above once
    // that transaction is rolled back. True when the record was deleted.
    bool deleteUnlessOwned(const std::function<QString(db::Dataset&)>& refusalFor, MessageKind kind,
                           const QString& caption = {});

    // Runs the checks in order; the first that fails refuses (and throws the silent abort).
    void runChecks(const std::vector<Check>& checks);
    // Shows the message as a check does, focuses the control and throws the silent abort.
    [[noreturn]] void refuse(QWidget* control, const QString& message, const QString& caption = {});

    // The activation hook runs as the window's becameActive() does; public for openers and
    // tests that show the window without a window system.
    void activate();

protected:
    // ---- the window's handlers ----

    // Save was pressed: the window's checks (runChecks / refuse). Nothing by default.
    virtual void validateRecord() {}
    // The window becomes active (shown, or back from another window of the program).
    virtual void becameActive() {}
    // Before any button of the browse bar acts (for Erase, before the guard).
    virtual void beforeBrowseAction(NavigateBtn button) {}
    // After a browse-bar button has acted (after Add, once the append and the new caption
    // are done).
    virtual void afterBrowseAction(NavigateBtn button) {}
    // Save or Cancel has been carried out; wasNew tells whether the window was in its
    // new-record mode. The browse caption comes back after this returns.
    virtual void afterSaveOrCancel(NavigateBtn button, bool wasNew) {}
    // Erase: the reference check; to refuse, show the message and throw db::abort().
    virtual void deleteGuard() {}
    // Erase: the question asked after the guard (a confirmation); empty asks nothing.
    virtual QString eraseQuestion() { return {}; }
    // Erase: Yes was answered; the record is deleted after this returns.
    virtual void eraseConfirmed() {}
    // A close request: true lets the window close. By default refused (with the close
    // message) while the record is being inserted or edited.
    bool mayClose() override;
    // Key preview: sees every key before the window's controls; setting the key to 0 (or
    // throwing db::abort()) swallows it. Alt+F4 and Ctrl+Delete in a grid never get here.
    virtual void formKeyDown(int& key, Qt::KeyboardModifiers shift) {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void browseBefore(NavigateBtn button);
    void browseClicked(NavigateBtn button);
    void saveBefore(NavigateBtn button);
    void saveClicked(NavigateBtn button);
    void noDefaultButtons();

    QPointer<db::DataSource> m_source;
    QPointer<DBNavigator> m_browse, m_save;
    QString m_browseCaption, m_newCaption;
    MessageKind m_validationKind = MessageKind::MessageBox;
    QString m_validationCaption;
    QString m_closeCaption, m_editCloseText;
    bool m_appendOnAdd = true;
    bool m_newMode = false;
    bool m_leftForOther = false;  // another window of the program took the activation
};

} // namespace shopwork
