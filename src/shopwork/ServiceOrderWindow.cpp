/*
 * Runs the service-order record window in a normal or a wide layout. It binds the controls to the
 * services cursor and to the group, part and labor line cursors, opens or creates an order when
 * shown, and validates and saves it through the orders helpers. The window keeps the number of the
 * order it opened in m_held. keepItsOrder finds that order again whenever the window becomes
 * active and before Edit, Erase and the hand-over buttons. When the order is gone it unbinds every
 * remembered control (m_holdsNone), so no other order is shown or changed here. showOrder
 * refreshes the line filters, the date box, the totals and the colour together.
 */
#include "shopwork/ServiceOrderWindow.h"

#include "data/DataModule1.h"
#include "data/OpenOrder.h"
#include "data/PaymentHandOver.h"
#include "data/ServiceOrderData.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/MaskEdit.h"
#include "settings/LiveSettings.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/CashBookMirror.h"
#include "shopwork/EnterMoves.h"
#include "shopwork/LineDialog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVariantMap>

namespace shopwork {

namespace {

// createNewOrder indexes this array with settings::printColorIndex(), so a position here is the
// settings' colour index. invoiceColor maps each of these names to an RGB value.
const char* const kColorNames[] = {"clBLACK", "clBLUE",   "clGRAY", "clGREEN", "clMAROON",
                                   "clPURPLE", "clRED", "clSILVER", "clTEAL", "clYELLOW"};

// Passed to the window's receiver, this text switches the window into new-order mode; any other
// value switches it out. It is also Label12's caption in that mode, as kServices is otherwise.
const QString kNewService = QStringLiteral("NEW SERVICE");
const QString kServices = QStringLiteral("SERVICES");

// Every data access goes through here, so a missing data module becomes a DbError thrown to the
// caller rather than a null dereference.
TDataModule1& dm()
{
    if (!DataModule1)
        throw db::DbError(db::code::General, QStringLiteral("The data module does not exist"));
    return *DataModule1;
}

db::Dataset& services() { return *dm().Table15; }

// Returns an empty string both for a missing field and for an empty one; callers cannot tell the
// two apart.
QString fieldString(db::Dataset& ds, const char* name)
{
    db::Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// The owner of the vehicle: the customer cursor's row when it is the vehicle's customer
// (the vehicle cursor is its detail), otherwise the customer found by code.
db::Dataset* ownerOf(const QVariant& codCust)
{
    db::Dataset* byName = dm().Table25;
    // Table25 is used only when its current row already has this customer code. Table32 is
    // searched with locate only after that test fails, and never for a null code.
    if (byName->active() && byName->hasCurrent()
        && byName->fieldByName(QStringLiteral("COD_CUST"))->value() == codCust)
        return byName;
    db::Dataset* byCode = dm().Table32;
    if (!codCust.isNull() && byCode->active() && byCode->locate(QStringLiteral("COD_CUST"), codCust))
        return byCode;
    return nullptr;
}

} // namespace

// Matches the stored name exactly, letter case included. Any other name, an empty one too, gives
// an invalid QColor, which ApplyInvoiceColor reads as no colour of its own.
QColor invoiceColor(const QString& name)
{
    static const struct {
        const char* name;
        QColor color;
    } kColors[] = {
        {"clBLACK", QColor(0, 0, 0)},      {"clMAROON", QColor(128, 0, 0)}, {"clGRAY", QColor(128, 128, 128)},
        {"clGREEN", QColor(0, 128, 0)},    {"clBLUE", QColor(0, 0, 255)},   {"clPURPLE", QColor(128, 0, 128)},
        {"clRED", QColor(255, 0, 0)},      {"clSILVER", QColor(192, 192, 192)}, {"clTEAL", QColor(0, 128, 128)},
        {"clYELLOW", QColor(255, 255, 0)},
    };
    for (const auto& c : kColors)
        if (name == QLatin1String(c.name))
            return c.color;
    return QColor();
}

// Removes every comma from an amount's text before Currency::fromText reads it; for example,
// "1,234.50" becomes "1234.50".
QString StripCommas(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(','));
    return out;
}

ServiceOrderWindow::ServiceOrderWindow(OrderLayout layout, QWidget* parent) : RecordWindow(parent), m_layout(layout) {}

// Only the window currently registered under its global name clears the registry entries.
// Destroying another window with the same name therefore leaves the registered one's entries in
// place.
ServiceOrderWindow::~ServiceOrderWindow()
{
    if (FindWindow(globalName()) != this)
        return;
    ClearOrderWindowOnScreen(globalName());
    RegisterReceiver(globalName(), nullptr);
    UnregisterWindow(globalName());
}

QString ServiceOrderWindow::globalName() const
{
    // The two layouts register under different names, so each hand-over names the window it came
    // from, and both layouts can be registered at once.
    return m_layout == OrderLayout::Wide ? QStringLiteral("FormServicesWideScreen") : QStringLiteral("FormServices");
}

void ServiceOrderWindow::bindControls()
{
    setObjectName(globalName());
    // The widget type is deduced from the member's own type, so a member's type and its form
    // object name must agree.
    auto find = [this](auto*& member, const char* name) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(member);
    };
    find(DBNavigator1, "DBNavigator1");
    find(DBNavigator2, "DBNavigator2");
    find(ButtonEXIT, "ButtonEXIT");
    find(ButtonPRINT_INVOICE, "ButtonPRINT_INVOICE");
    find(ButtonCUSTOMER_ACCOUNT, "ButtonCUSTOMER_ACCOUNT");
    find(ButtonINSERT_CUST_PAYM, "ButtonINSERT_CUST_PAYM");
    find(Label12, "Label12");
    find(Label24, "Label24");
    find(DBEdit1, "DBEdit1");
    find(EditSERVICE_NUMBER, "EditSERVICE_NUMBER");
    find(EditCOD_CUST, "EditCOD_CUST");
    find(EditVEHICLE_MILES, "EditVEHICLE_MILES");
    find(EditSERVICE_DAT, "EditSERVICE_DAT");
    find(EditSERVICE_DATE, "EditSERVICE_DATE");
    find(DBGrid1, "DBGrid1");
    find(DBGrid4, "DBGrid4");
    find(DBGrid3, "DBGrid3");
    find(MemoNOTES, "MemoNOTES");
    find(CB1, "CB1");
    find(CB2, "CB2");
    find(EDIT_INVOICE_COLOR, "EDIT_INVOICE_COLOR");
    find(Panel7, "Panel7");
    find(EDITBILL_STATUS, "EDITBILL_STATUS");
    find(Memo1, "Memo1");
    find(Panel1, "Panel1");
    find(Panel2, "Panel2");
    find(Panel3, "Panel3");
    find(Panel4, "Panel4");
    find(Panel5, "Panel5");
    find(EditPerTaxParts, "EditPerTaxParts");
    find(EditPerTaxLabor, "EditPerTaxLabor");
    find(EditDISCOUNT, "EditDISCOUNT");
    find(HeaderPanel, "HeaderPanel");

    // Without the data module (the start-up's own tests) the controls stay unbound.
    TDataModule1* d = DataModule1;
    db::DataSource* src = d ? d->Services : nullptr;

    // ---- the bars ----
    setupRecord(src, DBNavigator1, DBNavigator2);
    // The wide window fills the screen's work area: not of a fixed size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QFont navFont(QStringLiteral("Verdana"), 7);
    navFont.setBold(true);
    DBNavigator1->setFont(navFont);
    DBNavigator2->setFont(navFont);
    // The first bar offers only Erase and Edit, which beforeBrowseAction checks; the second offers
    // only Save.
    DBNavigator1->setVisibleButtons({nbDelete, nbEdit});
    DBNavigator1->setCaption(nbDelete, QStringLiteral("Erase"));
    DBNavigator1->setCaption(nbEdit, QStringLiteral("Edit"));
    DBNavigator2->setVisibleButtons({nbPost});
    DBNavigator2->setCaption(nbPost, QStringLiteral("Save"));
    ButtonPRINT_INVOICE->setText(QStringLiteral("Invoice"));
    ButtonCUSTOMER_ACCOUNT->setText(QStringLiteral("Customer Account "));
    ButtonINSERT_CUST_PAYM->setText(QStringLiteral("Insert Payment"));
    setCaptions(kServices, kServices);
    setValidation(MessageKind::MessageBox, QStringLiteral("Service order"));
    setCloseMessages(QStringLiteral("Service Order"),
                     QStringLiteral("You are modifing this service. Please click save and then exit.       "));

    // ---- the order's fields ----
    const std::pair<const char*, const char*> edits[] = {
        {"DBEdit1", "INVOICE_TITLE"},
        {"EditSERVICE_NUMBER", "COD_SERVICE"},
        {"EditCUST_NAME", "CUST_NAME"},
        {"EditCOD_CUST", "COD_CUST"},
        {"EditCUST_ADDRESS", "CUST_ADDRESS"},
        {"EditCUST_CITY", "CUST_CITY"},
        {"EditCUST_ZIP_CODE", "CUST_ZIP_CODE"},
        {"EditCUST_PHONE", "CUST_PHONE"},
        {"EditVEHICLE_VIN", "VEHICLE_VIN"},
        {"EditVEHICLE_YEAR", "VEHICLE_YEAR"},
        {"EditVEHICLE_MARK", "VEHICLE_MARK"},
        {"EditVEHICLE_TRANSM_TYPE", "VEHICLE_TRANSM_TYPE"},
        {"EditVEHICLE_PLATE", "VEHICLE_PLATE"},
        {"EditVEHICLE_MODEL", "VEHICLE_MODEL"},
        {"EditVEHICLE_MOTOR", "VEHICLE_MOTOR"},
        {"EditVEHICLE_FACT_DATE", "VEHICLE_FACTORY_DATE"},
        {"EditVEHICLE_AIR_COND", "VEHICLE_AIR_COND"},
        {"EditVEHICLE_FOUR_BY_FOUR", "VEHICLE_FOUR_BY_FOUR"},
        {"EditVEHICLE_MILES", "VEHICLE_MILES"},
        {"EditSERVICE_DAT", "SERVICE_DATE"},
        {"EditPerTaxParts", "TAX_PAR_PERC"},
        {"EditPerTaxLabor", "TAX_LAB_PERC"},
        {"EditDISCOUNT", "DISCOUNT"},
    };
    // Each listed edit is found by object name and bound to its field of the services source; with
    // no data module, the source is null and the edits stay unbound.
    for (const auto& [name, field] : edits) {
        auto* e = findChild<DBEdit*>(QString::fromLatin1(name));
        Q_ASSERT(e);
        e->setDataSource(src);
        e->setDataField(QString::fromLatin1(field));
    }
    // EditSERVICE_DAT stays bound but hidden. Its text changes feed EditSERVICE_DATChange, which
    // writes the formatted date into the unbound box EditSERVICE_DATE.
    EditSERVICE_DAT->hide();
    MemoNOTES->setDataSource(src);
    MemoNOTES->setDataField(QStringLiteral("NOTES"));
    CB1->setDataSource(src);
    CB1->setDataField(QStringLiteral("PRINT_NOTES"));
    CB2->setDataSource(src);
    CB2->setDataField(QStringLiteral("PRINT_SUBTOTAL"));
    // The colour names are added before the box is bound, so a stored name matches one of its
    // items.
    for (const char* c : kColorNames)
        EDIT_INVOICE_COLOR->addItem(QString::fromLatin1(c));
    EDIT_INVOICE_COLOR->setDataSource(src);
    EDIT_INVOICE_COLOR->setDataField(QStringLiteral("INVOICE_COLOR"));
    EDITBILL_STATUS->addItems({QStringLiteral("NEW"), QStringLiteral("CLOSED"), QStringLiteral("ESTIMATE")});
    EDITBILL_STATUS->setDataSource(src);
    EDITBILL_STATUS->setDataField(QStringLiteral("STATUS_BILL"));
    Memo1->setPlainText(
        QStringLiteral("If the service order is CLOSED, the service order will appear in customer's account.\n"
                       "If the service order is NEW or ESTIMATE, the service order will not appear in customer's account."));
    EditSERVICE_DATE->setEditMask(QStringLiteral("##/##/####;1;_"));
    for (QLabel* p : {Panel1, Panel2, Panel3, Panel4, Panel5})
        p->setText(QStringLiteral("0.00"));

    // ---- grids ----
    for (DBGrid* g : {DBGrid1, DBGrid4, DBGrid3}) {
        // Single-row selection makes the Edit buttons and double-clicks act on exactly one line.
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    DBGrid1->setDataSource(d ? d->GroupByService : nullptr);
    DBGrid1->setColumns({{QStringLiteral("GROUP_NAME"), QStringLiteral("Description"), 220}});
    DBGrid4->setDataSource(d ? d->PartsByGroup : nullptr);
    DBGrid4->setColumns({{QStringLiteral("COD_PART"), QStringLiteral("Part Cod.")},
                         {QStringLiteral("DESCRIPTION_PART"), QStringLiteral("Description"),
                          m_layout == OrderLayout::Wide ? 380 : 200},
                         {QStringLiteral("QTY_PART"), QStringLiteral("Qty"), 60},
                         {QStringLiteral("SELL_PRICE"), QStringLiteral("Sell Price"), 90},
                         {QStringLiteral("PART_TOTAL"), QStringLiteral("Parts Total"), 90},
                         {QStringLiteral("SUPPLIER_NAME"), QStringLiteral("Supplier"), 160}});
    DBGrid3->setDataSource(d ? d->LaborByGroup : nullptr);
    DBGrid3->setColumns({{QStringLiteral("LABOR_DESCRIPTION"), QStringLiteral("Labor Description"),
                          m_layout == OrderLayout::Wide ? 560 : 300},
                         {QStringLiteral("QTY_HOURS"), QStringLiteral("Qty Hours"), 80},
                         {QStringLiteral("HOUR_PRICE"), QStringLiteral("Price/Hour"), 90},
                         {QStringLiteral("LABOR_TOTAL"), QStringLiteral("Labor Total"), 90}});

    // ---- events ----
    auto click = [this](QAbstractButton* b, void (ServiceOrderWindow::*handler)()) {
        // Both Edit buttons reuse the grids' double-click handlers, so a button and a double-click
        // run the same tests.
        connect(b, &QAbstractButton::clicked, this, [this, handler] { widgets::guarded([&] { (this->*handler)(); }); });
    };
    auto button = [this](const char* name) { return findChild<QAbstractButton*>(QString::fromLatin1(name)); };
    click(button("ButtonADD_GROUP"), &ServiceOrderWindow::ButtonADD_GROUPClick);
    click(button("ButtonDELETE_GROUP"), &ServiceOrderWindow::ButtonDELETE_GROUPClick);
    click(button("ButtonADD_PART"), &ServiceOrderWindow::ButtonADD_PARTClick);
    click(button("ButtonEDIT_PART"), &ServiceOrderWindow::DBGrid4DblClick);
    click(button("ButtonDELETE_PART"), &ServiceOrderWindow::ButtonDELETE_PARTClick);
    click(button("ButtonADD_LABOR"), &ServiceOrderWindow::ButtonADD_LABORClick);
    click(button("ButtonEDIT_LABOR"), &ServiceOrderWindow::DBGrid3DblClick);
    click(button("ButtonDELETE_LABOR"), &ServiceOrderWindow::ButtonDELETE_LABORClick);
    click(ButtonEXIT, &ServiceOrderWindow::ButtonEXITClick);
    click(ButtonPRINT_INVOICE, &ServiceOrderWindow::ButtonPRINT_INVOICEClick);
    click(ButtonCUSTOMER_ACCOUNT, &ServiceOrderWindow::ButtonCUSTOMER_ACCOUNTClick);
    click(ButtonINSERT_CUST_PAYM, &ServiceOrderWindow::ButtonINSERT_CUST_PAYMClick);
    click(button("Button1"), &ServiceOrderWindow::Button1Click);
    DBGrid4->onDblClick = [this] { widgets::guarded([&] { DBGrid4DblClick(); }); };
    DBGrid3->onDblClick = [this] { widgets::guarded([&] { DBGrid3DblClick(); }); };

    // The totals follow the percentages, the discount and the title; their errors are ignored.
    for (DBEdit* e : {EditDISCOUNT, EditPerTaxParts, DBEdit1, EditPerTaxLabor})
        connect(e, &QLineEdit::textChanged, this, [] {
            // This runs on every keystroke in the four edits, so a half-typed value is expected;
            // the exception is dropped and the next change recalculates.
            try {
                RecalcServiceTotals();
            } catch (...) {
            }
        });
    connect(EDIT_INVOICE_COLOR, &QComboBox::currentTextChanged, this, [this] { ApplyInvoiceColor(); });
    // EditSERVICE_DAT reacts to any text change, field loads included. EditSERVICE_DATE reacts
    // only to typing (textEdited), so the setText calls in EditSERVICE_DATChange do not start an
    // edit of the order.
    connect(EditSERVICE_DAT, &QLineEdit::textChanged, this, [this] { widgets::guarded([&] { EditSERVICE_DATChange(); }); });
    connect(EditSERVICE_DATE, &QLineEdit::textEdited, this, [this] { widgets::guarded([&] { EditSERVICE_DATEChange(); }); });

    // ---- keys ----
    shopwork::enterMovesTo(DBEdit1, EditSERVICE_DATE, Qt::TabFocusReason);
    shopwork::enterMovesTo(EditSERVICE_DATE, EditVEHICLE_MILES, Qt::TabFocusReason);
    // Enter (13) jumps to the group grid. Any key other than an ASCII digit or Backspace (8) is
    // zeroed, so the miles take digits only.
    EditVEHICLE_MILES->onKeyPress = [this](QChar& key) {
        if (key == QChar(13)) {
            key = QChar(0);
            DBGrid1->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!(key.isDigit() && key.unicode() < 128) && key != QChar(8))
            key = QChar(0);
    };
    shopwork::enterMovesTo(DBGrid1, DBGrid4, Qt::TabFocusReason);
    shopwork::enterMovesTo(DBGrid4, DBGrid3, Qt::TabFocusReason);
    shopwork::enterMovesTo(DBGrid3, MemoNOTES, Qt::TabFocusReason);
    // Enter is swallowed in the notes memo and, through the same handler, in the status box.
    MemoNOTES->onKeyPress = [](QChar& key) {
        if (key == QChar(13))
            key = QChar(0);
    };
    EDITBILL_STATUS->onKeyPress = MemoNOTES->onKeyPress;
    // Enter moves from the parts tax to the labor tax, then to the discount; on the discount it is
    // only swallowed. Other keys go to amountKey with the edit's current text.
    for (DBEdit* e : {EditPerTaxParts, EditPerTaxLabor, EditDISCOUNT}) {
        QWidget* next = e == EditPerTaxParts ? static_cast<QWidget*>(EditPerTaxLabor)
            : e == EditPerTaxLabor           ? static_cast<QWidget*>(EditDISCOUNT)
                                             : nullptr;
        e->onKeyPress = [e, next](QChar& key) {
            if (key == QChar(13)) {
                key = QChar(0);
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                return;
            }
            RecordWindow::amountKey(e->text(), key);
        };
    }

    // What the window lets go of while it holds no order.
    auto remember = [this](auto* control) {
        // Records each data control with the source it has now, so bindToOrder can clear and later
        // restore exactly these sources. This must run after every setDataSource above.
        m_bindings.push_back(
            {control, [control](db::DataSource* source) { control->setDataSource(source); }, control->dataSource()});
    };
    for (DBEdit* c : findChildren<DBEdit*>())
        remember(c);
    for (DBMemo* c : findChildren<DBMemo*>())
        remember(c);
    for (DBCheckBox* c : findChildren<DBCheckBox*>())
        remember(c);
    for (DBComboBox* c : findChildren<DBComboBox*>())
        remember(c);
    for (DBGrid* c : findChildren<DBGrid*>())
        remember(c);
    for (DBNavigator* c : findChildren<DBNavigator*>())
        remember(c);

    // Registered last, once every control is bound, so a value arriving through the receiver finds
    // a complete window.
    RegisterWindow(globalName(), this);
    RegisterReceiver(globalName(), [this](const QVariant& value) { setNewOrderMode(value.toString() == kNewService); });
}

void ServiceOrderWindow::setNewOrderMode(bool on)
{
    setNewRecordMode(on);
    Label12->setText(on ? kNewService : kServices);
}

// False whenever the window holds no order, whatever the cursor's state; the line buttons test
// this.
bool ServiceOrderWindow::editing() const
{
    db::Dataset* ds = dataSet();
    return !m_holdsNone && ds && ds->active() && ds->isEditing();
}

// An m_held of 0 means no order was taken. The window is on its order only when the open order
// number equals m_held.
bool ServiceOrderWindow::onItsOrder() const { return !m_holdsNone && m_held != 0 && orderNumber() == m_held; }

// Restores each remembered control's source, or clears it; a control whose entry has become empty
// is skipped.
void ServiceOrderWindow::bindToOrder(bool on)
{
    for (const Binding& b : m_bindings)
        if (b.control)
            b.set(on ? b.source : nullptr);
    // The date box is not bound: it takes no date for no order.
    EditSERVICE_DATE->setReadOnly(!on);
    // The hand-overs of an order: none without one; with it, as the order's state allows.
    if (on)
        SwitchOrderWindowLock(editing());
    else
        for (QAbstractButton* b : {ButtonPRINT_INVOICE, ButtonCUSTOMER_ACCOUNT, ButtonINSERT_CUST_PAYM})
            b->setEnabled(false);
}

// The outcomes are checked in order. A hidden window, no held order or no data module gives false,
// and so does a pending change, which leaves the cursors unmoved; already on the order gives true.
// When the order is found again, the controls are rebound if needed and shown. When it is not
// found, the window unbinds, blanks the date and totals, and says so once. Later calls return
// false silently while m_holdsNone stays set.
bool ServiceOrderWindow::keepItsOrder()
{
    if (!isVisible() || m_held == 0 || !DataModule1)
        return false;
    if (onItsOrder())
        return true;
    // The cursors are not moved while the order is being changed: then they are on it.
    if (pending())
        return false;
    bool found = false;
    try {
        found = data::placeOnOrder(m_held);
    } catch (...) {
        // A failed read finds nothing: the window holds none until it finds the order.
        if (!m_holdsNone) {
            m_holdsNone = true;
            bindToOrder(false);
        }
        // The window is unbound first; the read error then still reaches the caller.
        throw;
    }
    if (found) {
        if (m_holdsNone) {
            m_holdsNone = false;
            bindToOrder(true);
        }
        showOrder();
        return true;
    }
    if (m_holdsNone)
        return false;
    // Gone: said once, and nothing of another order is shown or changed here.
    m_holdsNone = true;
    bindToOrder(false);
    EditSERVICE_DATE->setText(QString());
    for (QLabel* panel : {Panel1, Panel2, Panel3, Panel4, Panel5})
        panel->setText(QStringLiteral("0.00"));
    // m_held is padded to six digits with zeros; for example, order 42 reads as 000042.
    say(MessageKind::MessageBox,
        QStringLiteral("Service order %1 was not found.                ").arg(m_held, 6, 10, QLatin1Char('0')),
        QStringLiteral("Service Order"));
    return false;
}

void ServiceOrderWindow::becameActive() { keepItsOrder(); }

void ServiceOrderWindow::beforeBrowseAction(NavigateBtn button)
{
    // Edit and Erase act on the order the window holds, never on a row another window left.
    if (!keepItsOrder())
        db::abort();
}

// 0 when no order is open, the same value m_held uses for none.
qint64 ServiceOrderWindow::orderNumber() const { return data::openOrderNumber().value_or(0); }

// The retry callback passed to the orders helpers. Table1PostError decides the action on Table17's
// error, and anything but Retry, the initial Abort included, stops the helper.
bool ServiceOrderWindow::askRetry(const db::DbError& error)
{
    db::DataAction action = db::DataAction::Abort;
    dm().Table1PostError(*dm().Table17, error, action);
    return action == db::DataAction::Retry;
}

// ---------------------------------------------------------------------------------------------
// opening

void ServiceOrderWindow::showEvent(QShowEvent* event)
{
    // Only a show started by the program resets m_held and runs FormActivate. A show from the
    // window system, such as a restore from minimized, keeps the held order.
    if (!event->spontaneous()) {
        // The order of this showing is taken by the opening.
        m_held = 0;
        SetOrderWindowOnScreen(globalName());
        SwitchOrderWindowLock(editing());
    }
    RecordWindow::showEvent(event);
    if (!event->spontaneous())
        widgets::guarded([&] { FormActivate(); });
}

// As with showing, only a hide started by the program drops the held order and the on-screen mark.
void ServiceOrderWindow::hideEvent(QHideEvent* event)
{
    RecordWindow::hideEvent(event);
    if (!event->spontaneous()) {
        m_held = 0;
        ClearOrderWindowOnScreen(globalName());
    }
}

// The steps run in order: size, rebind, optional new order, take the held number, then show.
// m_held is read after createNewOrder, so a new order is held by its newly allocated number.
void ServiceOrderWindow::FormActivate()
{
    // 1. The size for the screen.
    if (m_layout == OrderLayout::Wide) {
        // The wide layout fills the available screen area only when the screen is at least 1024
        // wide. The normal layout is set to 790 by 532 at 1024 or below, and otherwise keeps its
        // size.
        if (os::screenWidth() >= 1024)
            if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
                setGeometry(s->availableGeometry());
    } else if (os::screenWidth() <= 1024) {
        resize(790, 532);
    }
    // Shown anew, the window shows the cursor's order again.
    if (m_holdsNone) {
        m_holdsNone = false;
        bindToOrder(true);
    }
    // 2. A new order.
    if (isNewOrderMode())
        createNewOrder();
    // The order this showing holds.
    m_held = orderNumber();
    // 3.-6.
    showOrder();
    EditSERVICE_DATE->setFocus(Qt::OtherFocusReason);
}

void ServiceOrderWindow::showOrder()
{
    // The line tables narrowed to the order on display; the date box shows its date.
    setLineFilters();
    EditSERVICE_DATChange();
    RecalcServiceTotals();
    ApplyInvoiceColor();
}

void ServiceOrderWindow::createNewOrder()
{
    TDataModule1& d = dm();
    const qint64 number = orders::allocateNumber(*d.ABSDatabase, &ServiceOrderWindow::askRetry);
    if (number == 0) {
        // No number: there is no new order to show.
        setNewOrderMode(false);
        return;
    }
    // The register's cursor stays on the allocated number.
    d.Table17->refresh();
    d.Table17->locate(QStringLiteral("LAST_SERVICE"), number);

    db::Dataset& s = services();
    {
        orders::NewOrderStart opening;
        s.append();
    }
    s.fieldByName(QStringLiteral("COD_SERVICE"))->setValue(number);
    s.fieldByName(QStringLiteral("SERVICE_DATE"))->setAsDate(QDate::currentDate());

    // The vehicle's snapshot: the vehicle selected in the main window.
    db::Dataset* vehicle = d.Table6;
    if (vehicle->active() && vehicle->hasCurrent()) {
        for (const char* f : {"VEHICLE_VIN", "VEHICLE_YEAR", "VEHICLE_MARK", "VEHICLE_PLATE", "VEHICLE_MOTOR",
                              "VEHICLE_FACTORY_DATE", "VEHICLE_MODEL", "VEHICLE_COLOR"})
            s.fieldByName(QString::fromLatin1(f))->setAsString(fieldString(*vehicle, f));
        // The flags as their display texts.
        for (const char* f : {"VEHICLE_TRANSM_TYPE", "VEHICLE_AIR_COND", "VEHICLE_FOUR_BY_FOUR"})
            s.fieldByName(QString::fromLatin1(f))->setAsString(vehicle->fieldByName(QString::fromLatin1(f))->displayText());
        // COD_CUST is copied even when no owner is found; the customer fields are then left as
        // append gave them.
        const QVariant codCust = vehicle->fieldByName(QStringLiteral("COD_CUST"))->value();
        s.fieldByName(QStringLiteral("COD_CUST"))->setValue(codCust);
        // The customer's snapshot: the vehicle's owner, whatever the main window's top grid shows.
        if (db::Dataset* owner = ownerOf(codCust))
            for (const char* f : {"CUST_NAME", "CUST_ADDRESS", "CUST_CITY", "CUST_ZIP_CODE", "CUST_PHONE"})
                s.fieldByName(QString::fromLatin1(f))->setAsString(fieldString(*owner, f));
    }

    // The settings' values for a new order.
    settings::fillEmptyNewOrderAmounts();
    const QColor swatch = settings::printColor();
    QPalette pal = Panel7->palette();
    pal.setColor(QPalette::Window, swatch);
    Panel7->setPalette(pal);
    s.fieldByName(QStringLiteral("INVOICE_TITLE"))->setAsString(settings::invoiceTitle());
    // An index outside kColorNames leaves INVOICE_COLOR as it is.
    const int colour = settings::printColorIndex();
    // The order keeps its colour's name: a later opening shows the same colour.
    if (colour >= 0 && colour < int(std::size(kColorNames)))
        s.fieldByName(QStringLiteral("INVOICE_COLOR"))->setAsString(QString::fromLatin1(kColorNames[colour]));
    s.fieldByName(QStringLiteral("TAX_PAR_PERC"))->setAsString(settings::partsTaxText());
    s.fieldByName(QStringLiteral("TAX_LAB_PERC"))->setAsString(settings::laborTaxText());
    s.fieldByName(QStringLiteral("DISCOUNT"))->setAsString(settings::discountText());
}

void ServiceOrderWindow::setLineFilters()
{
    // The number's text is appended to the filter as it stands; for example, order 1234 gives
    // "COD_SERVICE = 1234". An empty number removes the filter instead.
    const QString number = EditSERVICE_NUMBER->text();
    const QString filter = number.isEmpty() ? QString() : QStringLiteral("COD_SERVICE = ") + number;
    TDataModule1& d = dm();
    for (auto [lines, source] : {std::pair{d.Table18, d.LaborByGroup}, std::pair{d.Table19, d.PartsByGroup}}) {
        if (lines->filtered() == !number.isEmpty() && lines->filter() == filter)
            continue; // the lines of this order already
        // The controls on the lines are told once, at the new first row: a grid takes its
        // rows from that row's read-ahead, not first around the old row and then again.
        const bool quiet = source && source->dataSet() == lines && source->enabled();
        // Turns the source back on at every exit from the loop body, including after a failed
        // filter change, so a grid is never left detached.
        struct Tell {
            db::DataSource* source;
            ~Tell()
            {
                try {
                    if (source)
                        source->setEnabled(true);
                } catch (...) {
                    // A grid shows its own read errors; nothing leaves the opening.
                }
            }
        } tell{quiet ? source : nullptr};
        if (quiet)
            source->setEnabled(false);
        try {
            // Straight from one order's filter to the next: the lines of a whole group (every
            // order's) are never read in between.
            if (number.isEmpty()) {
                lines->setFiltered(false);
                lines->setFilter(QString());
            } else {
                lines->setFilter(filter);
                lines->setFiltered(true);
            }
        } catch (...) {
            // The grids then show the lines as the data module links them.
        }
    }
}

void ServiceOrderWindow::ApplyInvoiceColor()
{
    QColor c = invoiceColor(EDIT_INVOICE_COLOR->currentText());
    // An order without a colour of its own prints in the settings' colour.
    if (!c.isValid() && EDIT_INVOICE_COLOR->currentText().isEmpty())
        c = settings::printColor();
    // A name that is neither known nor empty leaves Panel7's colour unchanged.
    if (!c.isValid())
        return;
    QPalette pal = Panel7->palette();
    pal.setColor(QPalette::Window, c);
    Panel7->setPalette(pal);
    Panel7->setAutoFillBackground(true);
}

// ---------------------------------------------------------------------------------------------
// the date box

void ServiceOrderWindow::EditSERVICE_DATChange()
{
    // m_settingDate stays set until Done's destructor clears it on every return. That makes
    // EditSERVICE_DATEChange ignore this write and leaves the order out of edit.
    db::Field* f = EditSERVICE_DAT->field();
    m_settingDate = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_settingDate};
    // An unbound edit, a null field or an empty text blanks the date box.
    if (!f || f->isNull() || EditSERVICE_DAT->text().isEmpty()) {
        EditSERVICE_DATE->setText(QString());
        return;
    }
    // Written as Save reads it: in the process's short date format.
    EditSERVICE_DATE->setText(db::formatDate(f->asDate()));
}

// A typed date puts the order from Browse into Edit. Nothing happens when the window is not on its
// held order, or when the cursor is empty, inactive or already editing or inserting.
void ServiceOrderWindow::EditSERVICE_DATEChange()
{
    if (m_settingDate || !onItsOrder())
        return;
    db::Dataset& s = services();
    if (s.active() && s.state() == db::DataSetState::Browse && s.hasCurrent())
        s.edit();
}

// ---------------------------------------------------------------------------------------------
// groups and lines

void ServiceOrderWindow::PositionServiceDialogs()
{
    // Dialogs are placed relative to this window's top-left corner; a dialog not yet created is
    // skipped.
    auto place = [](const char* dialog, int x, int y) {
        if (QWidget* w = FindWindow(QString::fromLatin1(dialog)))
            w->move(x, y);
    };
    place("FormPartServiceAdd", x() + 5, y() + 445);
    place("FormLaborServiceAdd", x() + 5, y() + 445);
    place("FormServiceGroup", x() + 162, y() + 186);
}

void ServiceOrderWindow::ButtonADD_GROUPClick()
{
    if (!editing())
        return;
    PositionServiceDialogs();
    windows::showModal(QStringLiteral("FormServiceGroup"));
}

void ServiceOrderWindow::ButtonDELETE_GROUPClick()
{
    if (m_holdsNone)
        return;
    db::Dataset* groups = dm().Table16;
    if (groups->isEmpty()) {
        // The storage layer's own error for an empty table.
        groups->deleteRecord();
        return;
    }
    // The transaction key, group and order numbers come from the group cursor's current row. When
    // deleteGroup returns false, the lines and totals are left as they are.
    const qint64 key = groups->fieldByName(QStringLiteral("COD_TRANSACTION"))->value().toLongLong();
    const qint64 group = groups->fieldByName(QStringLiteral("COD_GROUP"))->value().toLongLong();
    const qint64 number = groups->fieldByName(QStringLiteral("COD_SERVICE"))->value().toLongLong();
    if (!orders::deleteGroup(*dm().ABSDatabase, key, number, group, &ServiceOrderWindow::askRetry))
        return;
    data::refreshOpenOrderLines();
    RecalcServiceTotals();
}

void ServiceOrderWindow::openLineDialog(const char* dialog, bool change)
{
    PositionServiceDialogs();
    // The mode is passed before the modal show, so the dialog opens already set to Add or Change.
    // In the wide layout, fixed places replace the positions PositionServiceDialogs gave: (213,
    // 350) for parts and (213, 178) for labor.
    PassToWindow(QString::fromLatin1(dialog),
                 QVariant::fromValue(change ? LineDialogMode::Change : LineDialogMode::Add));
    if (m_layout == OrderLayout::Wide) {
        // The wide window's fixed screen places.
        if (QWidget* w = FindWindow(QString::fromLatin1(dialog)))
            w->move(213, qstrcmp(dialog, "FormPartServiceAdd") == 0 ? 350 : 178);
    }
    windows::showModal(QString::fromLatin1(dialog));
}

namespace {

// Adding a part or a labor line needs a current group with a non-empty name.
bool groupWithName()
{
    db::Dataset* g = dm().Table16;
    return g->active() && g->hasCurrent() && !fieldString(*g, "GROUP_NAME").isEmpty();
}

bool lineHas(db::Dataset* lines, const char* field)
{
    return lines->active() && lines->hasCurrent() && !fieldString(*lines, field).isEmpty();
}

} // namespace

void ServiceOrderWindow::ButtonADD_PARTClick()
{
    if (editing() && groupWithName())
        openLineDialog("FormPartServiceAdd", false);
}

void ServiceOrderWindow::DBGrid4DblClick()
{
    // Changing a part needs an order being edited and a current line with a part code. Deleting
    // also needs a named group, and the line's transaction key instead of the code.
    if (editing() && lineHas(dm().Table19, "COD_PART"))
        openLineDialog("FormPartServiceAdd", true);
}

void ServiceOrderWindow::ButtonDELETE_PARTClick()
{
    if (editing() && groupWithName() && lineHas(dm().Table19, "COD_TRANSACTION"))
        dm().Table19->deleteRecord();
}

void ServiceOrderWindow::ButtonADD_LABORClick()
{
    if (editing() && groupWithName())
        openLineDialog("FormLaborServiceAdd", false);
}

void ServiceOrderWindow::DBGrid3DblClick()
{
    if (editing() && lineHas(dm().Table18, "LABOR_DESCRIPTION"))
        openLineDialog("FormLaborServiceAdd", true);
}

void ServiceOrderWindow::ButtonDELETE_LABORClick()
{
    // As the part line's delete, without the test of the order's state.
    if (!m_holdsNone && groupWithName() && lineHas(dm().Table18, "COD_TRANSACTION"))
        dm().Table18->deleteRecord();
}

// ---------------------------------------------------------------------------------------------
// Save

void ServiceOrderWindow::validateRecord()
{
    db::Dataset& s = services();
    // 1. The date: a whole date in the short date format.
    const QString typed = EditSERVICE_DATE->text();
    // A text containing a space is refused without parsing. Any other text must parse in the short
    // date format and be a date the storage accepts.
    const std::optional<QDate> date =
        typed.contains(QLatin1Char(' ')) ? std::nullopt : db::parseDate(typed);
    if (!date || !db::isStorableDate(*date)) {
        EditSERVICE_DATE->setText(QString());
        refuse(EditSERVICE_DATE, QStringLiteral("Valid date required!                     "));
    }
    // 2. The miles.
    if (EditVEHICLE_MILES->text().isEmpty())
        refuse(EditVEHICLE_MILES, QStringLiteral("Miles required!                         "));
    // Texts a field refused so far (pasted letters, numbers out of range): the field's own
    // message, the focus there, nothing written.
    for (DBEdit* e : {EditVEHICLE_MILES, EditPerTaxParts, EditPerTaxLabor, EditDISCOUNT, DBEdit1}) {
        // updateRecord writes each edit's text into its field. The first edit whose text is
        // refused takes the focus, and Save stops before any default or total is written.
        if (!e->updateRecord()) {
            e->setFocus(Qt::OtherFocusReason);
            db::abort();
        }
    }
    // 3. Empty amounts are 0.
    for (const char* f : {"DISCOUNT", "TAX_PAR_PERC", "TAX_LAB_PERC"})
        if (s.fieldByName(QString::fromLatin1(f))->isNull())
            s.fieldByName(QString::fromLatin1(f))->setAsString(QStringLiteral("0"));
    // 4.-5. The date and the totals as the panels show them (two decimals).
    RecalcServiceTotals();
    orders::SaveValues v;
    v.date = *date;
    // Each panel's text, commas removed, becomes one saved amount: Panel4 is the tax, Panel2 the
    // parts, Panel3 the labor, Panel1 the amount due and Panel5 the service total. For example,
    // "1,250.00" is stored as 1250.00. A panel that does not parse refuses Save, quoting its text.
    const std::pair<QLabel*, db::Currency*> totals[] = {
        {Panel4, &v.tax}, {Panel2, &v.parts}, {Panel3, &v.labor}, {Panel1, &v.due}, {Panel5, &v.service}};
    for (const auto& [panel, into] : totals) {
        const auto amount = db::Currency::fromText(StripCommas(panel->text()));
        if (!amount)
            refuse(nullptr, QStringLiteral("'%1' is not a valid number").arg(panel->text()));
        *into = *amount;
    }
    // The post, the register's "POST" and the status rules: one transaction. On failure the
    // order stays pending in its mode.
    try {
        orders::saveOrder(s, v);
    } catch (const orders::VehicleOwnerChanged&) {
        // Nothing was written. The order cannot be made for this customer: it is abandoned as
        // Exit abandons it (its number free again) and the window closes.
        say(MessageKind::MessageBox,
            QStringLiteral("This vehicle no longer belongs to this customer: its owner was changed. "
                           "The service order was not saved."),
            QStringLiteral("Service order"));
        // The window closes only when the new order was actually left; Save is aborted either way.
        if (leaveNewOrder())
            close();
        db::abort();
    } catch (const orders::IncompleteOrder&) {
        // Refused inside the write, rolled back: told with no lock held.
        refuse(nullptr, QStringLiteral("A service order needs its number and its customer: nothing was saved.        "));
    }
}

// Acts only after Save. Focus moves to the header panel, new-order mode ends, and the listed
// cursors are refreshed unless they are being edited.
void ServiceOrderWindow::afterSaveOrCancel(NavigateBtn button, bool wasNew)
{
    if (button != nbPost)
        return;
    HeaderPanel->setFocus(Qt::OtherFocusReason);
    setNewOrderMode(false);
    // The customer's account shows the booking.
    for (db::Dataset* ds : {dm().Table1, dm().Table26, dm().Table17})
        if (ds->active() && !ds->isEditing())
            ds->refresh();
}

// ---------------------------------------------------------------------------------------------
// Erase, Exit, closing

QString ServiceOrderWindow::eraseQuestion()
{
    return QStringLiteral("Are you sure you want to delete this service ?                ");
}

// The EraseHook lives only across deleteRecord. Its callback removes the cash-book mirror of the
// order's last invoice inside the delete's transaction. Afterwards the line views and the listed
// cursors are refreshed, skipping any being edited, and the window closes.
void ServiceOrderWindow::eraseConfirmed()
{
    db::Dataset& s = services();
    {
        // Lines, groups, invoice rows and the cash-book step join the delete's transaction,
        // with the register's "DELETED" and the archive copy.
        orders::EraseHook hook(s, [](db::Database& database, qint64 lastInvoiceKey) {
            CashBookMirror(database).remove(MirrorKind::CustPayment, lastInvoiceKey);
        });
        s.deleteRecord();
    }
    data::refreshOpenOrderLines();
    for (db::Dataset* ds : {dm().Table1, dm().Table26, dm().Table36})
        if (ds->active() && !ds->isEditing())
            ds->refresh();
    close();
    // The order is deleted: the bar has nothing left to do.
    db::abort();
}

// Releases the allocated number first. When exitNewOrder fails, the insert is kept and false is
// returned, so callers neither close nor leave new-order mode; a number of 0 skips the release.
// After that the pending insert is cancelled, and the lines and the register cursor are refreshed.
bool ServiceOrderWindow::leaveNewOrder()
{
    db::Dataset& s = services();
    const qint64 number = orderNumber();
    if (number != 0 && !orders::exitNewOrder(*dm().ABSDatabase, number, &ServiceOrderWindow::askRetry))
        return false;
    if (s.state() == db::DataSetState::Insert)
        s.cancel();
    setNewOrderMode(false);
    data::refreshOpenOrderLines();
    dm().Table17->refresh();
    return true;
}

void ServiceOrderWindow::ButtonEXITClick()
{
    if (isNewOrderMode() && !leaveNewOrder())
        return;
    close();
}

// An order in Edit blocks closing with a message. An unsaved new order is left as Exit leaves it,
// and a failure there keeps the window open. A close that goes ahead refreshes the main window's
// DBGrid3 unless its cursor is being edited.
bool ServiceOrderWindow::mayClose()
{
    db::Dataset& s = services();
    if (s.active() && s.state() == db::DataSetState::Edit) {
        say(MessageKind::MessageBox,
            QStringLiteral("You are modifing this service. Please click save and then exit.       "),
            QStringLiteral("Service Order"));
        return false;
    }
    // A never-saved order: what Exit does.
    if ((isNewOrderMode() || (s.active() && s.state() == db::DataSetState::Insert)) && !leaveNewOrder())
        return false;
    if (auto* grid = FindControl<DBGrid>(QStringLiteral("FormMain"), QStringLiteral("DBGrid3")))
        if (db::Dataset* shown = grid->dataSet(); shown && shown->active() && !shown->isEditing())
            shown->refresh();
    return true;
}

// ---------------------------------------------------------------------------------------------
// hand-overs

void ServiceOrderWindow::ButtonPRINT_INVOICEClick()
{
    // Every hand-over first finds the held order again. The invoice printout receives this
    // window's global name, which tells it which layout asked.
    if (!keepItsOrder())
        return;
    PassToWindow(QStringLiteral("InvoicePrintout"), globalName());
}

void ServiceOrderWindow::ButtonCUSTOMER_ACCOUNTClick()
{
    if (!keepItsOrder())
        return;
    // Any error here is ignored.
    try {
        const QString period = QStringLiteral("FormPeriod");
        QWidget* dialog = FindWindow(period);
        if (!dialog)
            return;
        if (QWidget* main = windows::mainWindow())
            dialog->move(main->x() + 3, main->y() + 55);
        QVariantMap value;
        value.insert(QStringLiteral("mode"), QStringLiteral("Cust Account"));
        value.insert(QStringLiteral("COD_CUST"), services().fieldByName(QStringLiteral("COD_CUST"))->value());
        PassToWindow(period, value);
        ui::showModal(dialog);
    } catch (...) {
    }
    // Runs after the dialog whatever happened inside the try, so the held order is found again
    // before the window is used.
    keepItsOrder();
}

void ServiceOrderWindow::ButtonINSERT_CUST_PAYMClick()
{
    db::Dataset& s = services();
    if (!keepItsOrder() || !s.active() || !s.hasCurrent())
        return;
    data::PaymentHandOver handOver;
    handOver.codCust = s.fieldByName(QStringLiteral("COD_CUST"))->value().toLongLong();
    handOver.date = s.fieldByName(QStringLiteral("SERVICE_DATE"))->asDate();
    // A Panel5 text that does not parse hands over a default-constructed Currency.
    handOver.total = db::Currency::fromText(StripCommas(Panel5->text())).value_or(db::Currency());
    handOver.orderWindow = globalName();
    data::setPaymentHandOver(handOver);
    // Label24 shows PAYING while the payment hand-over is set.
    Label24->setText(QStringLiteral("PAYING"));
    const QString account = QStringLiteral("FormAccountCust");
    if (auto* tabs = FindControl<QTabWidget>(account, QStringLiteral("PageControl1")))
        tabs->setCurrentIndex(0);
    if (QWidget* w = FindWindow(account))
        w->setWindowTitle(QStringLiteral("NEW TRANSACTION"));
    windows::showPlaced(account);
    // The account window may have moved to another customer: this window's order is found again.
    keepItsOrder();
}

void ServiceOrderWindow::Button1Click() { windows::showPlaced(QStringLiteral("FormLogoConstructor")); }

} // namespace shopwork
