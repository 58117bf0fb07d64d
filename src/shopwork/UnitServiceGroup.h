#pragma once
// The group picker of a service order ("SERVICE GROUP", global name FormServiceGroup): one
// click on a group attaches it to the open order (data/OpenOrder.h) and copies its template
// lines into the order, group and lines in one transaction (shopwork/GroupCopy.h).
//
// How the order window opens it (its group grid's "Add", while the order is being inserted or
// edited):
//
//     if (QWidget* p = FindWindow("FormServiceGroup"))
//         p->move(orderWindow->x() + 162, orderWindow->y() + 186);
//     windows::showModal("FormServiceGroup");
//
// Nothing is passed: the picker lists the order's groups itself when it is shown, and tells a
// group the order has by its code. After each click it has refreshed the order's group and
// line cursors (the new group current) and recomputed the totals; when it closes, the order
// window has nothing to redo.

#include "shopwork/RecordWindow.h"
#include "data/OtherWindows.h"

#include <memory>

class DBGrid;
class QPlainTextEdit;
class QPushButton;
class Ui_TFormServiceGroup;

class TFormServiceGroup : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormServiceGroup(QWidget* parent = nullptr);
    ~TFormServiceGroup() override;

    DBGrid* DBGrid1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;   // the names of the order's groups
    QPushButton* Button1 = nullptr;    // "Exit"
    QPushButton* Button2 = nullptr;    // "<<Click here for new group>>"
    db::DataSource* GroupByName = nullptr;

    // A click on a cell of the group list: the current group goes to the open order.
    void groupClicked();
    // Lists the open order's groups in Memo1.
    void listOrderGroups();

protected:
    void becameActive() override;

private:
    std::unique_ptr<Ui_TFormServiceGroup> m_ui;
};

extern TFormServiceGroup* FormServiceGroup;

namespace shopwork {
// Creates the one group picker (the start-up sequence calls this once).
TFormServiceGroup* createFormServiceGroup(QWidget* parent = nullptr);
} // namespace shopwork
