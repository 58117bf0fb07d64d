#pragma once
// The part returns window: the parts the shop sends back, or still has to send back, to its
// suppliers (table Return through DataModule1.Returns), and on its Search tab the four
// part-return reports.
//
// The first tab edits one row at a time with five plain buttons that follow the dataset's
// state: "Add ", "Edit", "Delete" while browsing, "Save", "Cancel" while a row is pending,
// whoever began it (typing into a browsed row, picking a supplier). While a row is pending the
// grid keeps it; entering the first tab from the Search tab cancels it. The date box is no
// field of its own: it shows the row's date by the program's short date format, and Save
// reads it back by the same format.
//
// The tabs' entry handlers run when the user changes the tab and when the window opens, never
// when the focus only comes back from a message box, the picker or a report's preview.

#include "shopwork/RecordWindow.h"
#include "shopwork/ReturnReports.h"

#include <memory>

class DBComboBox;
class DBEdit;
class DBGrid;
class Edit;
class MaskEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class Ui_TFormReturn;

namespace shopwork {
struct PickedSupplier;
}

class TFormReturn : public shopwork::RecordWindow {
    Q_OBJECT
public:
    explicit TFormReturn(QWidget* parent = nullptr);
    ~TFormReturn() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;   // "Add "
    QPushButton* Button2 = nullptr;   // "Edit"
    QPushButton* Button3 = nullptr;   // "Delete"
    QPushButton* Button4 = nullptr;   // "Save"
    QPushButton* Button5 = nullptr;   // "Cancel"
    DBGrid* DBGrid1 = nullptr;
    DBEdit* DBEdit1 = nullptr;        // Cod_part
    DBEdit* DBEdit2 = nullptr;        // Description
    DBEdit* DBEdit3 = nullptr;        // Qty
    DBEdit* EditCod_Supplier = nullptr;
    QLabel* Label5 = nullptr;         // the supplier's name
    DBComboBox* DBComboBox1 = nullptr; // Returned
    MaskEdit* EditDATE = nullptr;
    DBEdit* DBEdit4 = nullptr;        // Reason
    QGroupBox* Panel6 = nullptr;
    QGroupBox* Panel4 = nullptr;
    QGroupBox* Panel3 = nullptr;
    QGroupBox* Panel2 = nullptr;
    MaskEdit* MaskEdit1 = nullptr;
    MaskEdit* MaskEdit2 = nullptr;
    Edit* Edit2 = nullptr;       // the supplier's code, written by the picker only
    QLabel* Label8 = nullptr;         // the supplier's name
    Edit* Edit1 = nullptr;       // part name
    QPushButton* Button10 = nullptr;  // Start: by period
    QPushButton* Button8 = nullptr;   // Start: by supplier
    QPushButton* Button7 = nullptr;   // Start: by part name
    QPushButton* Button6 = nullptr;   // Start: not returned

    // The handlers, as the buttons and keys run them.
    void Button1Click();   // Add
    void Button2Click();   // Edit
    void Button3Click();   // Delete
    void Button4Click();   // Save
    void Button5Click();   // Cancel
    void Button10Click();  // report by period
    void Button9Click();   // report by supplier (Button8)
    void Button7Click();   // report by part name
    void Button6Click();   // report of the parts not returned
    void TabSheet1Enter();
    void TabSheet2Enter();
    // Opens the supplier picker for the tab shown.
    void openPicker();

    // The texts of the Search tab that a report reads.
    shopwork::ReturnReportInputs reportInputs() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followState();
    void showDate();
    void showSupplierName();
    void supplierPicked(bool entryTab, const shopwork::PickedSupplier& picked);
    void save();
    void startReport(shopwork::ReturnReport which);
    void tabChanged(int index);

    std::unique_ptr<Ui_TFormReturn> m_ui;
    bool m_showingDate = false;
};

extern TFormReturn* FormReturn;

namespace shopwork {
// Creates the one part returns window (the start-up sequence calls this once).
TFormReturn* createFormReturn(QWidget* parent = nullptr);
} // namespace shopwork
