#pragma once
// One tab of an account window (the supplier account, the cash book): a grid and a pair of
// navigator bars on one cursor of the data module, a masked date edit that is not bound to
// the row, the row's text and amount edits, and the buttons that are locked while the row is
// pending (print, exit). What the tabs do alike is done here:
//
//   - the bars: bold, "Add", "Erase", "Edit" and "Save", "Cancel";
//   - Erase and Edit on an empty list stay pressable and show the tab's message; Erase asks
//     the tab's question;
//   - Add appends at the end and marks the tab as adding until its Save or Cancel (the mark
//     belongs to the tab: Add on another tab of the window does not make this Save an
//     addition); while the row is pending its grid does not move (automatic drag mode) and the
//     locked buttons are disabled;
//   - the date edit shows the row's date, and the label its order, by the one process-wide
//     short date format, the same that Save reads the typed date back with; typing into the
//     date of a browsed row starts its edit;
//   - Save checks the date and the amount (checkDateAndAmount), then the window's own checks,
//     then sets the date and posts; the post's write hooks of the window run inside it;
//   - card numbers in the row's text are stored masked, and an older row that holds one in
//     the clear shows it masked, also when it is edited (data/CardNumbers.h).
//
// The window fills in the hooks (the windows' own rules) and keeps the tab for its life.

#include "platform/db/DataSource.h"
#include "platform/db/Money.h"
#include "shopwork/RecordWindow.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class DBEdit;
class DBGrid;
class MaskEdit;
class QLabel;
class QRadioButton;

namespace db {
class DataSource;
class Dataset;
}

namespace shopwork {

// The texts of Save's first checks, which differ in their blanks from window to window.
struct DateAmountMessages {
    QString invalidDate;    // a date partly typed or impossible
    QString dateRequired;   // nothing typed
    QString amountRequired; // the amount is empty
};

class AccountTab : public QObject {
    Q_OBJECT
public:
    struct Controls {
        db::DataSource* source = nullptr;
        DBNavigator* browse = nullptr;
        DBNavigator* save = nullptr;
        DBGrid* grid = nullptr;
        MaskEdit* date = nullptr;
        QLabel* dateOrder = nullptr;
        DBEdit* dateField = nullptr;   // the disabled edit on TRANSACTION_DATE under the mask
        DBEdit* text = nullptr;
        DBEdit* amount = nullptr;
        std::vector<QWidget*> locked;  // disabled while the row is pending
    };

    AccountTab(RecordWindow* window, const Controls& controls, const QString& textField);

    db::Dataset* dataSet() const;
    const Controls& controls() const { return m_c; }
    bool pending() const;
    bool adding() const { return m_adding; }

    // The message of Erase and Edit on an empty list, and Erase's question.
    QString emptyListMessage;
    QString eraseQuestion;
    QString messageCaption;

    // The window's rules, each optional. guard: before Erase and Edit (after the empty-list
    // message), may refuse with db::abort(). started: after Add or Edit has acted.
    // checks: Save's own checks after the date and the amount. fill: sets the row's fields
    // before the post (the date is set already). ended: after Save or Cancel.
    std::function<void(NavigateBtn)> guard;
    std::function<void(NavigateBtn)> started;
    std::function<void()> checks;
    std::function<void(db::Dataset&)> fill;
    std::function<void(NavigateBtn)> ended;
    // Whether the amount is rounded to cents (half away from zero, as the two-decimal display
    // shows it) before it is stored: a row with a mirror stores the mirror's amount.
    bool roundAmountToCents = false;
    void setMessages(const DateAmountMessages& messages) { m_messages = messages; }

    // Shows the current row's date, and the order, again (the date order may have changed).
    void showDate();
    // The date typed, when it is a whole valid date in the program's order.
    std::optional<QDate> typedDate() const;

private:
    void browseBefore(NavigateBtn button);
    void browseClicked(NavigateBtn button);
    void saveBefore(NavigateBtn button);
    void saveClicked(NavigateBtn button);
    void checkDateAndAmount();
    void setPendingLook(bool pending);

    QPointer<RecordWindow> m_window;
    Controls m_c;
    QPointer<db::DataSource> m_source;   // the data module may go first
    QString m_textField;
    DateAmountMessages m_messages;
    bool m_adding = false;
    bool m_showing = false;
};

// A masked date box that is no field of its own, showing the date of the dataset's row:
// show() runs whenever that date may look otherwise (another row, rows read again, the dataset
// opened or closed, a change of the date, the end of an insert or edit, so that a cancel
// brings the old date back). Typing into the box of a browsed row begins its edit; when the
// edit is refused the row's date is shown again. showing() tells the box's own showing apart
// from typing.
void followRowDate(QObject* context, db::Dataset* dataset, const QString& dateField, MaskEdit* box,
                   const std::function<void()>& show, const std::function<bool()>& showing);
// The date of the row (the one being inserted or edited, else the current one) by the
// program's short date format; empty when it has none.
QString rowDateText(db::Dataset* dataset, const QString& dateField);

// A date typed into a "##/##/####" box, when it is a whole valid date (every place filled)
// that a date field holds, read by the program's short date format.
std::optional<QDate> wholeTypedDate(const QString& typed);

// Gives an account cursor its filter in one step (the whole table is never shown unfiltered
// in between: a grid on it would count every row); the same filter again re-reads the rows.
void applyFilter(db::Dataset* dataset, const QString& filter);

// The close refusal of an account window: while a tab's row is being inserted or edited
// (the tabs looked at in their order), its message is shown and the window stays.
bool mayCloseTabs(std::initializer_list<const AccountTab*> tabs, const QString& caption);

// ---- the text of a customer or supplier payment ----
// The Check, Credit Card and Cash buttons choose a payment's type: entering one puts its word
// in place of the text, and a typed text checks the button of the type it names. Save
// refuses a payment whose text does not fit its type.

enum class PaymentType { Check, Card, Cash };

// The type's word: "CHECK :", "CREDIT CARD :", "CASH".
QString paymentWord(PaymentType type);
// The type a text names: the last of "CHECK", "CREDIT CARD" and "CASH", looked for in that
// order, that it holds; none when it holds none of them.
std::optional<PaymentType> paymentTypeIn(const QString& text);

// Save's payment checks, in the order they are made.
enum class PaymentProblem { TypeRequired, CheckInfo, CardInfo, CashWord, CardWord, CheckWord };
// The first check that the buttons checked (check, card, cash) and the text fail; none.
std::optional<PaymentProblem> paymentProblem(bool check, bool card, bool cash, const QString& text);
// The check's message.
QString paymentProblemMessage(PaymentProblem problem);

// A payment's Check, Credit Card and Cash buttons.
struct PaymentButtons {
    QRadioButton* check;
    QRadioButton* card;
    QRadioButton* cash;

    // The type whose button that is; none for another object.
    std::optional<PaymentType> typeOf(const QObject* button) const;
    // Checks the button of the type the text names (paymentTypeIn); none changes otherwise.
    void followText(const QString& text) const;
    // paymentProblem of the buttons checked and the text.
    std::optional<PaymentProblem> problem(const QString& text) const;
};

// Places the period dialog, gives it the report's mode word and shows it modally (when the
// dialog is built); no cursor of the calling window moves.
void openPeriodDialog(const QString& modeWord);

} // namespace shopwork
