#pragma once
// The shop's cash book: money in ("MY RECEIVING") and money out ("MY PAYMENTS") of
// Account_My_Company. Own entries (other receipts and payments) are added, edited and erased
// here; the mirror rows of customer payments, supplier payments and purchases are only shown:
// they belong to the account windows, which keep them in step with their sources.

#include "shopwork/AccountWindow.h"

#include <memory>

class DBEdit;
class QFrame;
class QLabel;
class QPushButton;
class Ui_TFormAccountMyCompany;

class TFormAccountMyCompany : public shopwork::AccountWindow {
    Q_OBJECT
public:
    explicit TFormAccountMyCompany(QWidget* parent = nullptr);
    ~TFormAccountMyCompany() override;

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    DBEdit* EditNOTES1 = nullptr;
    DBEdit* EditNOTES2 = nullptr;

    shopwork::AccountTab* moneyIn() const { return m_in; }
    shopwork::AccountTab* moneyOut() const { return m_out; }

protected:
    void becameActive() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refuseMirrorRow(bool moneyIn);

    std::unique_ptr<Ui_TFormAccountMyCompany> m_ui;
    shopwork::AccountTab* m_in = nullptr;
    shopwork::AccountTab* m_out = nullptr;
};

extern TFormAccountMyCompany* FormAccountMyCompany;

namespace shopwork {
// Creates the one cash-book window (the start-up sequence calls this once).
TFormAccountMyCompany* createFormAccountMyCompany(QWidget* parent = nullptr);
} // namespace shopwork
