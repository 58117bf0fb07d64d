#pragma once
// The customer window: the record window of table Cust, on the main window's customer cursor
// (DataModule1.CustByName). After a new customer is saved it offers to enter the customer's
// vehicles in the vehicle window.

#include "shopwork/RecordWindow.h"
#include "shopwork/SaveChecks.h"

#include <memory>
#include <vector>

class DBEdit;
class Ui_TFormCust;

class TFormCust : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormCust(QWidget* parent = nullptr);
    ~TFormCust() override;

    // The checks of Save, in their order.
    static const std::vector<shopwork::TextCheck>& saveChecks();
    // Each edit's Enter maximum, by the edit's object name.
    static int enterMaximum(const QString& edit);

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* EditCOD_CUST = nullptr;
    DBEdit* EditCUST_NAME = nullptr;
    DBEdit* EditCUST_ADDRESS = nullptr;
    DBEdit* EditCUST_CITY = nullptr;
    DBEdit* EditCUST_ZIP_CODE = nullptr;
    DBEdit* EditCUST_PHONE = nullptr;

protected:
    void validateRecord() override;
    void becameActive() override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    void deleteGuard() override;
    QString eraseQuestion() override;
    void eraseConfirmed() override;

private:
    std::unique_ptr<Ui_TFormCust> m_ui;
};

extern TFormCust* FormCust;

namespace shopwork {
// Creates the one customer window (the start-up sequence calls this once).
TFormCust* createFormCust(QWidget* parent = nullptr);
} // namespace shopwork
