#pragma once
// The supplier account: the purchases from one supplier and the payments made to it (rows of
// Account_Supp), for the supplier current in the data module's supplier cursor. Each tab has
// its own cursor, bars and adding mark. Every saved purchase and payment has one mirror row
// in the cash book: the post writes it (appended after Add, rewritten after Edit) and the
// erase deletes it, inside the same write transaction as the row itself, so that the ledger
// and the cash book never disagree.

#include "shopwork/AccountWindow.h"

#include <memory>

class DBEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class Ui_TFormAccountSupplier;

class TFormAccountSupplier : public shopwork::AccountWindow {
    Q_OBJECT
public:
    explicit TFormAccountSupplier(QWidget* parent = nullptr);
    ~TFormAccountSupplier() override;

    QLabel* EditCOD_SUPPLIER = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* ButtonPrint_Account_Supplier = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label4 = nullptr;
    DBEdit* EditCK_CARD_CASH1 = nullptr;
    DBEdit* EditCK_CARD_CASH2 = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;

    shopwork::AccountTab* payments() const { return m_payments; }
    shopwork::AccountTab* purchases() const { return m_purchases; }

protected:
    void becameActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paymentChecks();
    void paymentTextChanged();
    void radioEntered(shopwork::PaymentType type);
    shopwork::PaymentButtons paymentButtons() const { return {RB1, RB2, RB3}; }
    void printClicked();
    void afterTab(bool payments, NavigateBtn button);
    void installWriteHooks();
    void removeWriteHooks();

    std::unique_ptr<Ui_TFormAccountSupplier> m_ui;
    shopwork::AccountTab* m_payments = nullptr;
    shopwork::AccountTab* m_purchases = nullptr;
};

extern TFormAccountSupplier* FormAccountSupplier;

namespace shopwork {
// Creates the one supplier account window (the start-up sequence calls this once).
TFormAccountSupplier* createFormAccountSupplier(QWidget* parent = nullptr);
} // namespace shopwork
