#pragma once
// The customer account window: one customer's invoices (read only) and payments, the only
// place where customer payments are added, edited and erased. Every saved payment has one
// mirror row in the cash book (CashBookMirror.h), written or deleted inside the same write
// transaction as the payment itself (the hooks of DataModule1.Table11): a payment is never
// stored or erased without its mirror.
//
// The customer shown is the current row of DataModule1.CustByName, read each time the window
// becomes active; while a service order hands a payment over (data/PaymentHandOver.h) it is
// the order's customer instead, read by key, and CustByName is not moved. The hand-over is
// cleared by that payment's Save or Cancel.
//
// Dates are shown and read by the program's one short date format; card numbers in payment
// texts are masked when saved and when shown.

#include "shopwork/RecordWindow.h"

#include <QDate>
#include <memory>
#include <optional>

class DBEdit;
class DBGrid;
class MaskEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Ui_TFormAccountCust;

class TFormAccountCust : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormAccountCust(QWidget* parent = nullptr);
    ~TFormAccountCust() override;

    // One check of Save, in its order: a failing one shows its message and puts the focus on
    // its control.
    enum class SaveStep {
        InvalidDate, DateRequired, AmountRequired, AmountNotNumber, TypeRequired, CheckInfo, CardInfo,
        CashWord, CardWord, CheckWord,
    };
    static QString saveMessage(SaveStep step);
    // The step that refuses these inputs, or none. rbs: Check, Credit Card, Cash checked.
    struct SaveInput {
        QString date;        // the masked edit's text ("  /  /    " untouched)
        bool dateUnchanged;  // the date shown for the row, not typed over
        QString amount;
        bool check, card, cash;
        QString text;        // the payment text
    };
    static std::optional<SaveStep> failingStep(const SaveInput& input);

    // The customer whose account is shown (its code, 0 for none).
    qint64 customerCode() const { return m_codCust; }

    QLabel* EditCOD_CUST = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label9 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBNavigator* DBNavigator3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    MaskEdit* EditTRANSACTION_DATE = nullptr;
    DBEdit* EditTRANSACTION_DAT = nullptr;
    DBEdit* EditCK_CARD_CASH = nullptr;
    DBEdit* EditTOTAL = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;

    // "Print Customer Account".
    void Button1Click();

protected:
    void validateRecord() override;
    void becameActive() override;
    void beforeBrowseAction(NavigateBtn button) override;
    void afterBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    QString eraseQuestion() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCustomer();
    void applyFilters();
    void startHandedOverPayment();
    void showDate();
    void maskShownText();
    void paymentTextChanged(const QString& text);
    void dateTyped();
    void setEntering(bool on);
    void followState();
    void installHooks();
    void removeHooks();
    QString customerName(const QVariant& code) const;

    std::unique_ptr<Ui_TFormAccountCust> m_ui;
    qint64 m_codCust = 0;
    QString m_shownDateText;   // what the masked edit showed for the row's date
    QDate m_shownDate;
    bool m_postWasInsert = false;
};

extern TFormAccountCust* FormAccountCust;

namespace shopwork {
// Creates the one customer account window (the start-up sequence calls this once).
TFormAccountCust* createFormAccountCust(QWidget* parent = nullptr);
} // namespace shopwork
