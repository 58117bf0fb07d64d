#pragma once
// The service group manager ("GROUP MANAGER", global name FormGroup): the groups (table Group)
// and their template part and labor lines (GroupAutoFill).
//
// Openers: the main window's "Service Group" menu item, windows::showPlaced("FormGroup"); the
// group picker's "<<Click here for new group>>", windows::showModal("FormGroup") (where it was
// last placed). No order window opens it, and nothing is passed.
//
// The group list is a record window on the group cursor (GroupByName); the template lines of
// the current group are edited on a panel of their own (Panel2), which holds one part line or
// one labor line at a time and hides the group list while it is open. The panel's "PART
// NUMBER:" label is visible exactly while it holds a part line.

#include "shopwork/RecordWindow.h"
#include "data/OtherWindows.h"

#include <memory>

class DBEdit;
class DBGrid;
class QFrame;
class QLabel;
class QPushButton;
class Ui_TFormGroup;

class TFormGroup : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormGroup(QWidget* parent = nullptr);
    ~TFormGroup() override;

    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBGrid* DBGrid1 = nullptr;   // the groups
    DBGrid* DBGrid2 = nullptr;   // the part lines of the current group
    DBGrid* DBGrid3 = nullptr;   // its labor lines
    DBEdit* EditGROUP = nullptr;
    QPushButton* ButtonADD_PART = nullptr;
    QPushButton* ButtonEDIT_PART = nullptr;
    QPushButton* ButtonDELETE_PART = nullptr;
    QPushButton* ButtonADD_LABOR = nullptr;
    QPushButton* ButtonEDIT_LABOR = nullptr;
    QPushButton* ButtonDELETE_LABOR = nullptr;
    QFrame* Panel2 = nullptr;    // the line panel
    QLabel* Label4 = nullptr;    // "PART NUMBER:"
    DBEdit* DBEdit1 = nullptr;   // part number
    DBEdit* DBEdit2 = nullptr;   // quantity (hours)
    DBEdit* DBEdit3 = nullptr;   // description
    DBEdit* DBEdit4 = nullptr;   // price (per hour)
    QPushButton* Button1 = nullptr;   // "SAVE"
    QPushButton* Button2 = nullptr;   // "EXIT"

    // The line panel's actions, as the buttons run them.
    void addLine(bool part);
    void editLine(bool part);
    void deleteLine(bool part);
    void saveLine();
    void exitLine();
    bool linePanelOpen() const;

protected:
    void validateRecord() override;
    void becameActive() override;
    void afterBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    void deleteGuard() override;
    QString eraseQuestion() override;
    bool mayClose() override;
    void formKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    db::Dataset* partLines() const;
    db::Dataset* laborLines() const;
    db::Dataset* openLines() const;   // the cursor of the line on the panel
    void openPanel(bool part);
    void closePanel();

    std::unique_ptr<Ui_TFormGroup> m_ui;
};

extern TFormGroup* FormGroup;

namespace shopwork {
// Creates the one group manager (the start-up sequence calls this once).
TFormGroup* createFormGroup(QWidget* parent = nullptr);
} // namespace shopwork
