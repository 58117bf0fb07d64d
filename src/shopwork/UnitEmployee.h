#pragma once
// The employee window: the record window of table Employee, on the employee cursor in name
// order (DataModule1.EmployeeByName). Add begins the new employee at the cursor's position.

#include "shopwork/RecordWindow.h"

#include <memory>

class DBEdit;
class Ui_TFormEmployee;

class TFormEmployee : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormEmployee(QWidget* parent = nullptr);
    ~TFormEmployee() override;

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* EditCOD_EMPLOYEE = nullptr;
    DBEdit* EditEMP_NAME = nullptr;
    DBEdit* EditEMP_PHONE = nullptr;
    DBEdit* EditEMP_SALARY = nullptr;

protected:
    void validateRecord() override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    QString eraseQuestion() override;

private:
    std::unique_ptr<Ui_TFormEmployee> m_ui;
};

extern TFormEmployee* FormEmployee;

namespace shopwork {
// Creates the one employee window (the start-up sequence calls this once).
TFormEmployee* createFormEmployee(QWidget* parent = nullptr);
} // namespace shopwork
