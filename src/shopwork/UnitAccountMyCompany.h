#pragma once
// The shop's cash book: money in ("MY RECEIVING") and money out ("MY PAYMENTS") of
// Account_My_Company. Own entries (other receipts and payments) are added, edited and erased
// here; the mirror rows of customer payments, supplier payments and purchases are only shown:
// they belong to the account windows, which keep them in step with their sources.

#include "shopwork/AccountTab.h"
#include "shopwork/RecordWindow.h"

#include <memory>

class DBEdit;
class DBGrid;
class MaskEdit;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class Ui_TFormAccountMyCompany;

class TFormAccountMyCompany : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormAccountMyCompany(QWidget* parent = nullptr);
    ~TFormAccountMyCompany() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBNavigator* DBNavigator3 = nullptr;
    DBNavigator* DBNavigator4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    MaskEdit* EditTRANSACTION_DATE1 = nullptr;
    MaskEdit* EditTRANSACTION_DATE2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    DBEdit* EditTOTAL_VALUE1 = nullptr;
    DBEdit* EditTOTAL_VALUE2 = nullptr;
    DBEdit* EditNOTES1 = nullptr;
    DBEdit* EditNOTES2 = nullptr;

    shopwork::AccountTab* moneyIn() const { return m_in; }
    shopwork::AccountTab* moneyOut() const { return m_out; }

protected:
    void becameActive() override;
    bool mayClose() override;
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
