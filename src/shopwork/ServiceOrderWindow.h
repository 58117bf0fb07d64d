#pragma once
// The service-order window, in its two layouts: the wide one (FormServicesWideScreen,
// UnitServicesWideScreen.ui) and the compact one for 800-pixel screens (FormServices,
// UnitServices.ui). Both have the same controls under the same names; this one class holds
// their handlers, and the layout flag tells the few things that differ (its own place for
// the line dialogs, its size when it is shown).
//
// The window shows the order cursor's current row (DataModule1->Services). Its mode is
// explicit state, shown by Label12: new-order mode ("NEW SERVICE"), set by an opener through
// the window registry before it shows the window (PassToWindow(global, "NEW SERVICE")),
// creates a new order with an allocated number when the window is shown; otherwise
// ("SERVICES") the window shows the existing order. Opening runs once per show, never when a
// dialog shown from the window closes.
//
// While the window is shown it is the order window on screen (data/ServiceTotals.h): the
// data module's edit lock switches it and the totals are written into its panels, at any
// screen width.
//
// The window holds one order, by its number, from the moment it is shown: the order it opened
// or the new one it started. Another window may move the cursors under it (the customer
// account's header navigator moves the customer, and with him the vehicle and its orders);
// whenever the window becomes active again, and when a window it handed over to closes, it
// finds its order again by number and stands on it (placeOnOrder, data/OpenOrder.h). Where
// the order is gone it says so once and holds none: its controls are let go of the order
// cursor and show nothing, and Edit, Erase, Save, the line buttons and the hand-overs do
// nothing until it finds the order again or is shown anew.
//
// Ways out: Save (the order's post, its register mark and its invoice row in one
// transaction), Exit and the close box (a never-saved order leaves no trace: its number is
// freed, its groups and lines go, in one transaction), Erase (lines, groups, invoice rows,
// cash-book mirror, register, archive and order in one transaction). Closing is refused
// while an existing order is being edited. Escape closes nothing.
//
// Hand-overs (windows and receivers found through the window registry; absent ones do
// nothing):
//   "Invoice": PassToWindow("InvoicePrintout", <this window's global name>): the printout
//       asks its question and prints this window's order;
//   "Customer Account ": FormPeriod placed at the main window's top + 55, left + 3, given
//       PassToWindow("FormPeriod", QVariantMap{{"mode", "Cust Account"}, {"COD_CUST", ...}});
//   "Insert Payment": the payment hand-over (data/PaymentHandOver.h) set to the order's
//       customer, date and total, Label24 "PAYING", FormAccountCust placed on its first tab
//       with the caption "NEW TRANSACTION";
//   "Invoice Logo": FormLogoConstructor placed.

#include "shopwork/RecordWindow.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBMemo;
class MaskEdit;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace db {
class DataSource;
class DbError;
}

namespace shopwork {

enum class OrderLayout { Wide, Compact };

// The swatch colour of an invoice colour name ("clBLACK" ... "clYELLOW"); invalid for any
// other text.
QColor invoiceColor(const QString& name);
// The text without its "," characters.
QString StripCommas(const QString& text);

class ServiceOrderWindow : public RecordWindow {
    Q_OBJECT
public:
    ServiceOrderWindow(OrderLayout layout, QWidget* parent);
    ~ServiceOrderWindow() override;

    OrderLayout layout() const { return m_layout; }
    // "FormServicesWideScreen" or "FormServices".
    QString globalName() const;

    // The mode; Label12 shows it.
    bool isNewOrderMode() const { return isNewRecordMode(); }
    void setNewOrderMode(bool on);

    // The number of the order the window holds; 0 while it is not shown.
    qint64 heldOrder() const { return m_held; }
    // The window stands on the order it holds: the order cursor's current row is that order.
    bool onItsOrder() const;
    // Finds the held order again when the cursors were moved away from it (or, holding none,
    // tries once more); true when the window stands on it afterwards.
    bool keepItsOrder();

    // ---- handlers ----
    void FormActivate();            // opening, once per show
    void ApplyInvoiceColor();
    void PositionServiceDialogs();
    void ButtonADD_GROUPClick();
    void ButtonDELETE_GROUPClick();
    void ButtonADD_PARTClick();
    void DBGrid4DblClick();
    void ButtonDELETE_PARTClick();
    void ButtonADD_LABORClick();
    void DBGrid3DblClick();
    void ButtonDELETE_LABORClick();
    void ButtonEXITClick();
    void ButtonPRINT_INVOICEClick();
    void ButtonCUSTOMER_ACCOUNTClick();
    void ButtonINSERT_CUST_PAYMClick();
    void Button1Click();
    void EditSERVICE_DATChange();
    void EditSERVICE_DATEChange();

    // ---- controls (both layouts) ----
    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    QAbstractButton* ButtonEXIT = nullptr;
    QAbstractButton* ButtonPRINT_INVOICE = nullptr;
    QAbstractButton* ButtonCUSTOMER_ACCOUNT = nullptr;
    QAbstractButton* ButtonINSERT_CUST_PAYM = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label24 = nullptr;
    DBEdit* DBEdit1 = nullptr;
    DBEdit* EditSERVICE_NUMBER = nullptr;
    DBEdit* EditCOD_CUST = nullptr;
    DBEdit* EditVEHICLE_MILES = nullptr;
    DBEdit* EditSERVICE_DAT = nullptr;
    MaskEdit* EditSERVICE_DATE = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid4 = nullptr;
    DBGrid* DBGrid3 = nullptr;
    DBMemo* MemoNOTES = nullptr;
    DBCheckBox* CB1 = nullptr;
    DBCheckBox* CB2 = nullptr;
    DBComboBox* EDIT_INVOICE_COLOR = nullptr;
    QLabel* Panel7 = nullptr;
    DBComboBox* EDITBILL_STATUS = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* Panel5 = nullptr;
    DBEdit* EditPerTaxParts = nullptr;
    DBEdit* EditPerTaxLabor = nullptr;
    DBEdit* EditDISCOUNT = nullptr;
    QWidget* HeaderPanel = nullptr;

protected:
    // The layouts' constructors call this once their controls exist.
    void bindControls();

    void validateRecord() override;
    void becameActive() override;
    void beforeBrowseAction(NavigateBtn button) override;
    void afterSaveOrCancel(NavigateBtn button, bool wasNew) override;
    QString eraseQuestion() override;
    void eraseConfirmed() override;
    bool mayClose() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the window shows of the order on the cursor: the lines' filters, the date box,
    // the totals, the colour (the opening's steps 3, 5 and 6).
    void showOrder();
    // Binds the data controls and bars to their cursors again, or lets go of them (the
    // window then shows no order).
    void bindToOrder(bool on);
    void createNewOrder();
    void setLineFilters();
    bool editing() const;
    qint64 orderNumber() const;
    bool leaveNewOrder();
    void openLineDialog(const char* dialog, bool change);
    static bool askRetry(const db::DbError& error);

    struct Binding {
        QPointer<QWidget> control;
        std::function<void(db::DataSource*)> set;
        db::DataSource* source = nullptr;
    };

    OrderLayout m_layout;
    bool m_settingDate = false;
    std::vector<Binding> m_bindings;
    qint64 m_held = 0;
    bool m_holdsNone = false;
};

} // namespace shopwork
