/*
 * Record window over the Returns rows, laid out on two tabs. The first tab has a grid and bound
 * edits with its own New, Edit, Delete, Save and Cancel buttons; followState switches these with
 * the source's state. The second tab collects a period, a supplier and a part name and starts one
 * of four reports. Supplier codes are written only by the FormSuppRetSelect picker. Its answer
 * goes either into the row or into the search boxes, depending on which tab was showing when the
 * picker opened. Save checks the typed fields, then writes the date and the Returned flag itself
 * before posting.
 */
#include "shopwork/UnitReturn.h"

#include "ui_UnitReturn.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/MaskEdit.h"
#include "platform/widgets/WindowHelpers.h"
#include "shopwork/AccountTab.h"
#include "shopwork/EnterMoves.h"
#include "shopwork/RecordEdits.h"
#include "shopwork/UnitReturnSupp.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

TFormReturn* FormReturn = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormReturn");
// One field name serves the grid column, showDate, followRowDate and Save.
const QString kDateField = QStringLiteral("DateReturn");

// A message of the window: its text followed by that many blanks.
QString padded(const char* text, int blanks) { return QString::fromLatin1(text) + QString(blanks, QLatin1Char(' ')); }

QString validDateRequired() { return padded("Valid date required!", 33); }

bool empty(const QWidget* control) { return shopwork::text(control).isEmpty(); }

// A click (the left button released over the control) runs the handler.
class ClickFilter : public QObject {
public:
    // The control becomes the filter's parent, so the filter is deleted along with the control.
    ClickFilter(QWidget* control, std::function<void()> handler) : QObject(control), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            auto* w = static_cast<QWidget*>(watched);
            // The release must fall inside the control's own rectangle, so pressing on the box and
            // releasing outside it opens nothing.
            if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint()))
                m_handler();
        }
        // Returning false lets the control handle the release as usual.
        return false;
    }

private:
    std::function<void()> m_handler;
};

// A supplier-code box shows only what the picker wrote: a click or any key but Enter opens the
// picker, and no key lands in the box; Enter moves on to `enterTo` when there is one.
template <class Box>
void pickerBox(Box* box, const std::function<void()>& open, QWidget* enterTo)
{
    // The box is read-only and every key is turned into 0, so its text changes only through the
    // picker.
    box->setReadOnly(true);
    box->onKeyPress = [open, enterTo](QChar& key) {
        const bool enter = key == QChar(13);
        // The key is cleared even for Enter, so no key at all reaches the box.
        key = QChar(0);
        if (!enter)
            open();
        else if (enterTo)
            enterTo->setFocus(Qt::TabFocusReason);
    };
    // A click opens the picker exactly as a key does.
    new ClickFilter(box, open);
}

} // namespace

TFormReturn::TFormReturn(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormReturn>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    PageControl1 = m_ui->PageControl1;
    TabSheet1 = m_ui->TabSheet1;
    TabSheet2 = m_ui->TabSheet2;
    Panel1 = m_ui->Panel1;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    Button5 = m_ui->Button5;
    DBGrid1 = m_ui->DBGrid1;
    DBEdit1 = m_ui->DBEdit1;
    DBEdit2 = m_ui->DBEdit2;
    DBEdit3 = m_ui->DBEdit3;
    EditCod_Supplier = m_ui->EditCod_Supplier;
    Label5 = m_ui->Label5;
    DBComboBox1 = m_ui->DBComboBox1;
    EditDATE = m_ui->EditDATE;
    DBEdit4 = m_ui->DBEdit4;
    Panel6 = m_ui->Panel6;
    Panel4 = m_ui->Panel4;
    Panel3 = m_ui->Panel3;
    Panel2 = m_ui->Panel2;
    MaskEdit1 = m_ui->MaskEdit1;
    MaskEdit2 = m_ui->MaskEdit2;
    Edit2 = m_ui->Edit2;
    Label8 = m_ui->Label8;
    Edit1 = m_ui->Edit1;
    Button10 = m_ui->Button10;
    Button8 = m_ui->Button8;
    Button7 = m_ui->Button7;
    Button6 = m_ui->Button6;

    // Without a data module the source is null, and every binding below is made with it.
    db::DataSource* source = DataModule1 ? DataModule1->Returns : nullptr;

    // ---- the first tab ----
    DBGrid1->setDataSource(source);
    DBGrid1->setColumns({{QStringLiteral("Cod"), QString(), -1, false},
                         {kDateField, QStringLiteral("Date "), 80, true},
                         {QStringLiteral("Cod_part"), QStringLiteral("Cod Part"), -1, true},
                         {QStringLiteral("Description"), QStringLiteral("Description"), -1, true},
                         {QStringLiteral("Cod_Supplier"), QString(), -1, false},
                         {QStringLiteral("Returned"), QStringLiteral("Returned"), 66, true},
                         {QStringLiteral("Supplier_name"), QStringLiteral("Supplier name"), 256, true}});
    const struct {
        DBEdit* edit;
        const char* field;
    } edits[] = {{DBEdit1, "Cod_part"}, {DBEdit2, "Description"}, {DBEdit3, "Qty"},
                 {EditCod_Supplier, "Cod_Supplier"}, {DBEdit4, "Reason"}};
    for (const auto& e : edits) {
        e.edit->setDataSource(source);
        e.edit->setDataField(QString::fromLatin1(e.field));
        e.edit->setCharCase(widgets::CharCase::Upper);
    }
    bindEnter(DBEdit1, 20);
    bindEnter(DBEdit2, 20);
    bindEnter(DBEdit3, 10);
    // Enter runs in a loop: part code through quantity, then the supplier box, the Returned box,
    // the date and the reason, and from the reason back to the part code.
    shopwork::enterMovesTo(DBEdit4, DBEdit1, Qt::TabFocusReason);

    pickerBox(EditCod_Supplier, [this] { openPicker(); }, DBComboBox1);
    // textChanged fires for changes made by the program as well as by typing, so the label also
    // follows row moves.
    connect(EditCod_Supplier, &QLineEdit::textChanged, this, [this] { showSupplierName(); });

    // Index 0 is TRUE and index 1 is FALSE; Button1Click depends on that order.
    DBComboBox1->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    DBComboBox1->setDataSource(source);
    DBComboBox1->setDataField(QStringLiteral("Returned"));
    shopwork::enterMovesTo(DBComboBox1, EditDATE, Qt::TabFocusReason);

    EditDATE->setEditMask(QStringLiteral("##/##/####"));
    shopwork::enterMovesTo(EditDATE, DBEdit4, Qt::TabFocusReason);
    connect(Button1, &QPushButton::clicked, this, &TFormReturn::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormReturn::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormReturn::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFormReturn::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFormReturn::Button5Click);

    // ---- the Search tab ----
    MaskEdit1->setEditMask(QStringLiteral("##/##/####"));
    MaskEdit2->setEditMask(QStringLiteral("##/##/####"));
    shopwork::enterMovesTo(MaskEdit1, MaskEdit2, Qt::TabFocusReason);
    shopwork::enterMovesTo(MaskEdit2, Button10, Qt::TabFocusReason);
    // Only the picker writes the supplier's code; Enter there does nothing.
    pickerBox(Edit2, [this] { openPicker(); }, nullptr);
    Edit1->setCharCase(widgets::CharCase::Upper);
    connect(Button10, &QPushButton::clicked, this, &TFormReturn::Button10Click);
    connect(Button8, &QPushButton::clicked, this, &TFormReturn::Button9Click);
    connect(Button7, &QPushButton::clicked, this, &TFormReturn::Button7Click);
    connect(Button6, &QPushButton::clicked, this, &TFormReturn::Button6Click);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormReturn::tabChanged);

    // ---- the row ----
    setupRecord(source, nullptr, nullptr);
    setWindowTitle(QStringLiteral("Part Return"));
    setValidation(MessageKind::MessageBox, QStringLiteral("Part Returns"));
    setCloseMessages(QStringLiteral("Return Records"),
                     QStringLiteral("You are editing informations. Please click save or cancel and then exit"));
    if (source)
        connect(source, &db::DataSource::stateChanged, this, &TFormReturn::followState);
    // followRowDate receives showDate to redraw the box, and a predicate that is true only while
    // showDate is writing into it.
    shopwork::followRowDate(this, dataSet(), kDateField, EditDATE, [this] { showDate(); }, [this] { return m_showingDate; });
    // No state change has fired yet, so the buttons, date and supplier name are synced once here.
    followState();
    showDate();
    showSupplierName();
    RegisterWindow(kGlobalName, this);
}

TFormReturn::~TFormReturn()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormReturn == this)
        FormReturn = nullptr;
}

// ---- the state of the bar and of the date box ----

void TFormReturn::followState()
{
    // New, Edit and Delete are enabled only while no change is pending; Save and Cancel only while
    // one is.
    const bool editing = pending();
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setEnabled(!editing);
    for (QPushButton* b : {Button4, Button5})
        b->setEnabled(editing);
}

void TFormReturn::showDate()
{
    // The flag covers exactly this one setText, so any other text change in the box reads it as
    // false.
    m_showingDate = true;
    EditDATE->setText(shopwork::rowDateText(dataSet(), kDateField));
    m_showingDate = false;
}

void TFormReturn::showSupplierName()
{
    QString name;
    db::Dataset* ds = dataSet();
    // A name is shown only when the code box holds text and a row is current or being edited;
    // otherwise the label is cleared.
    if (!EditCod_Supplier->text().isEmpty() && ds && ds->active() && (ds->isEditing() || ds->hasCurrent()))
        name = ds->fieldByName(QStringLiteral("Supplier_name"))->displayText();
    Label5->setText(name);
}

// ---- the buttons of the first tab ----

void TFormReturn::Button1Click()
{
    widgets::guarded([this] {
        db::Dataset* ds = dataSet();
        if (!ds || !ds->active())
            return;
        DBEdit1->setFocus(Qt::OtherFocusReason);
        ds->append();
        // Shown only: Save writes the field.
        DBComboBox1->setCurrentIndex(1);
    });
}

void TFormReturn::Button2Click()
{
    widgets::guarded([this] {
        db::Dataset* ds = dataSet();
        if (!ds || !ds->active())
            return;
        DBEdit1->setFocus(Qt::OtherFocusReason);
        ds->edit();
    });
}

void TFormReturn::Button3Click()
{
    widgets::guarded([this] {
        db::Dataset* ds = dataSet();
        // Deletes only a browsed current row; while editing, or with no row, it does nothing, and
        // nothing asks for confirmation here.
        if (!ds || !ds->active() || ds->isEditing() || !ds->hasCurrent())
            return;
        ds->deleteRecord();
    });
}

void TFormReturn::Button4Click() { widgets::guarded([this] { save(); }); }

void TFormReturn::save()
{
    db::Dataset* ds = dataSet();
    // Save does nothing unless a row is being edited.
    if (!ds || !ds->active() || !ds->isEditing())
        return;
    // The checks follow the form's Enter order: the date is checked between the Returned box and
    // the reason.
    runChecks({
        {DBEdit1, [this] { return empty(DBEdit1); }, padded("Part code required!", 36)},
        {DBEdit2, [this] { return empty(DBEdit2); }, padded("Part description required!", 29)},
        {DBEdit3, [this] { return empty(DBEdit3); }, padded("Qty parts returned required!", 27)},
        {EditCod_Supplier, [this] { return empty(EditCod_Supplier); }, padded("Supplier of this part required!", 24)},
        {DBComboBox1, [this] { return empty(DBComboBox1); }, padded("Part returned required!", 32)},
    });
    // An incomplete or impossible date gives no value. The box is then cleared and focused, and
    // db::abort ends Save with the row still open for editing.
    const std::optional<QDate> date = shopwork::wholeTypedDate(EditDATE->text());
    if (!date) {
        shopwork::say(MessageKind::MessageBox, validDateRequired(), QStringLiteral("Part Returns"));
        EditDATE->setFocus(Qt::OtherFocusReason);
        EditDATE->setText(QString());
        db::abort();
    }
    runChecks({
        {DBEdit4, [this] { return empty(DBEdit4); }, padded("Reason for part return required!", 27)},
    });
    // A quantity that is no number stays in the edit and is refused here.
    shopwork::takeAmounts({DBEdit3});
    // The date and the flag are written only after every check passes, so a refused Save leaves
    // both fields as they were.
    ds->fieldByName(kDateField)->setAsDate(*date);
    // Any text other than "TRUE" stores false.
    ds->fieldByName(QStringLiteral("Returned"))->setAsBoolean(DBComboBox1->text() == QLatin1String("TRUE"));
    DBGrid1->setFocus(Qt::OtherFocusReason);
    ds->post();
}

void TFormReturn::Button5Click()
{
    widgets::guarded([this] {
        DBGrid1->setFocus(Qt::OtherFocusReason);
        if (db::Dataset* ds = dataSet(); ds && ds->active())
            ds->cancel();
    });
}

// ---- the supplier picker ----

void TFormReturn::openPicker()
{
    widgets::guarded([this] {
        // With no picker window, a click or key in the box does nothing.
        if (!FormSuppRetSelect)
            return;
        // The tab is captured when the picker opens, so its answer goes to that tab even if the
        // user switches tabs in the meantime.
        const bool entryTab = PageControl1->currentWidget() == TabSheet1;
        FormSuppRetSelect->pickFor(
            [this, entryTab](const shopwork::PickedSupplier& picked) { supplierPicked(entryTab, picked); });
    });
}

void TFormReturn::supplierPicked(bool entryTab, const shopwork::PickedSupplier& picked)
{
    // On the search tab only the two boxes change; the dataset is not touched.
    if (!entryTab) {
        Edit2->setText(picked.codeText);
        Label8->setText(picked.name);
        return;
    }
    db::Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return;
    // Picking on a browsed row begins its edit (Cancel brings its supplier back).
    if (!ds->isEditing())
        ds->edit();
    // The row stores the code, while the label gets the picked name directly. The label is set
    // after the code, so it holds that name whatever showSupplierName wrote when the code changed.
    ds->fieldByName(QStringLiteral("Cod_Supplier"))->setValue(picked.code);
    Label5->setText(picked.name);
}

// ---- the tabs ----

void TFormReturn::tabChanged(int index)
{
    widgets::guarded([this, index] {
        // Entering the first tab throws away a pending edit; entering the search tab resets the
        // period and focuses the period report button.
        if (PageControl1->widget(index) == TabSheet1) {
            TabSheet1Enter();
        } else {
            TabSheet2Enter();
            Button10->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TFormReturn::TabSheet1Enter()
{
    DBEdit1->setFocus(Qt::OtherFocusReason);
    // Returning to the first tab cancels an unsaved change instead of keeping it open.
    if (db::Dataset* ds = dataSet(); ds && ds->active() && ds->isEditing())
        ds->cancel();
}

void TFormReturn::TabSheet2Enter()
{
    // Each visit to the search tab overwrites the typed period with these two dates.
    MaskEdit1->setText(QStringLiteral("01/01/2000"));
    MaskEdit2->setText(QStringLiteral("01/01/2010"));
}

void TFormReturn::showEvent(QShowEvent* event)
{
    RecordWindow::showEvent(event);
    // A show the window system sends on its own, such as restoring a minimized window, skips the
    // refresh below.
    if (event->spontaneous())
        return;
    // Opening the window visits the tab it shows. The date order may have changed while
    // the window was closed.
    showDate();
    // The tab that is showing is handled as though it had just been entered.
    tabChanged(PageControl1->currentIndex());
}

// ---- the reports ----

shopwork::ReturnReportInputs TFormReturn::reportInputs() const
{
    // The texts are passed exactly as shown, without parsing.
    shopwork::ReturnReportInputs in;
    in.periodFrom = MaskEdit1->text();
    in.periodUntil = MaskEdit2->text();
    in.supplierCode = Edit2->text();
    in.supplierName = Label8->text();
    in.partName = Edit1->text();
    return in;
}

void TFormReturn::startReport(shopwork::ReturnReport which)
{
    widgets::guarded([this, which] {
        // Only the period report checks its two dates; the other reports pass the box texts
        // unchecked.
        if (which == shopwork::ReturnReport::ByPeriod) {
            for (MaskEdit* edit : {MaskEdit1, MaskEdit2})
                if (!shopwork::wholeTypedDate(edit->text()))
                    refuse(edit, validDateRequired());
        }
        shopwork::runReturnReport(which, reportInputs());
    });
}

// Each search button starts its own report kind.
void TFormReturn::Button10Click() { startReport(shopwork::ReturnReport::ByPeriod); }
void TFormReturn::Button9Click() { startReport(shopwork::ReturnReport::BySupplier); }
void TFormReturn::Button7Click() { startReport(shopwork::ReturnReport::ByPartName); }
void TFormReturn::Button6Click() { startReport(shopwork::ReturnReport::NotReturned); }

namespace shopwork {

// Creates the window once; later calls return that same window and ignore their parent.
TFormReturn* createFormReturn(QWidget* parent)
{
    if (!FormReturn)
        FormReturn = new TFormReturn(parent);
    return FormReturn;
}

} // namespace shopwork
