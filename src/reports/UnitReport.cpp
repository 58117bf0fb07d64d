/*
 * Builds the report window and runs the report of its checked radio button. The constructor takes
 * the designer's widgets and binds the data-aware labels and navigators to DataModule1's customer,
 * supplier and vehicle sources. It also installs an application-wide key filter. The window's own
 * show, and a return after activation went to another window, call FormActivate, which resets the
 * period, the date-order label and the colour. A run checks both dates and finds the checked
 * report. Reports 4, 6 and 8 need a shown selection. Everything then goes to
 * reports::executeReport.
 */
#include "reports/UnitReport.h"
#include "ui_UnitReport.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBText.h"
#include "reports/ReportRequest.h"
#include "settings/LiveSettings.h"
#include "settings/UnitSettings.h"
#include "platform/widgets/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <iterator>

// The one window, made by createFormReport; the destructor clears it only while it still points at
// that window.
TFormReport* FormReport = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormReport");
const QString kCaption = QStringLiteral("Report");
const QString kDefaultStart = QStringLiteral("01/01/2000");
const QString kDefaultEnd = QStringLiteral("01/01/2010");
// The text of a date edit with nothing typed in its mask. A partly typed date differs from it and
// goes on to the parse check.
const QString kUntyped = QStringLiteral("  /  /    ");

// leftJustified pads with blanks up to width and leaves a longer text whole.
QString padded(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

void watch(DBText* text, db::DataSource* source, const char* field)
{
    text->setDataSource(source);
    text->setDataField(QString::fromLatin1(field));
}

// A navigator of first, prior, next and last over a shared source.
void navigate(DBNavigator* nav, db::DataSource* source)
{
    nav->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    nav->setDataSource(source);
}

} // namespace

// "Date required!" is 14 characters, so the padding adds 41 blanks.
QString TFormReport::dateRequiredText() { return padded(QStringLiteral("Date required!"), 55); }
QString TFormReport::invalidDateText() { return padded(QStringLiteral("Invalid Date!"), 55); }
QString TFormReport::selectText(const QString& what)
{
    // For "customer" the text is 33 characters long and gets 20 blanks.
    return padded(QStringLiteral("Select 1 %1 on main screen!").arg(what), 53);
}

TFormReport::TFormReport(QWidget* parent) : widgets::GuardedDialog(parent), m_ui(std::make_unique<Ui_TFormReport>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // RB[0] stays null, so RB[i] is the button RBi and the loops over 1..12 index it directly.
    QRadioButton* const radios[] = {m_ui->RB1, m_ui->RB2, m_ui->RB3, m_ui->RB4,  m_ui->RB5,  m_ui->RB6,
                                   m_ui->RB7, m_ui->RB8, m_ui->RB9, m_ui->RB10, m_ui->RB11, m_ui->RB12};
    std::copy(std::begin(radios), std::end(radios), RB + 1);
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    Label3 = m_ui->Label3;
    Label4 = m_ui->Label4;
    Label5 = m_ui->Label5;
    Label6 = m_ui->Label6;
    Label11 = m_ui->Label11;
    EditStart = m_ui->EditStart;
    EditEnd = m_ui->EditEnd;
    EditCOD_CUST = m_ui->EditCOD_CUST;
    EditCustomer = m_ui->EditCustomer;
    EditCOD_SUPPLIER = m_ui->EditCOD_SUPPLIER;
    EditSupplier = m_ui->EditSupplier;
    EditCODSUPP = m_ui->EditCODSUPP;
    EditSupp = m_ui->EditSupp;
    EditVin = m_ui->EditVin;
    EditPlate = m_ui->EditPlate;
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    DBNavigator3 = m_ui->DBNavigator3;
    DBNavigator4 = m_ui->DBNavigator4;
    ComboBox1 = m_ui->ComboBox1;
    Panel7 = m_ui->Panel7;
    ButtonReport = m_ui->ButtonReport;
    Button1 = m_ui->Button1;

    TDataModule1* dm = DataModule1;
    db::DataSource* cust = dm ? dm->CustByName : nullptr;
    db::DataSource* supp = dm ? dm->SupplierByName : nullptr;
    db::DataSource* vehicles = dm ? dm->VehiclesByCust : nullptr;
    watch(EditCOD_CUST, cust, "COD_CUST");
    watch(EditCustomer, cust, "CUST_NAME");
    watch(EditCOD_SUPPLIER, supp, "COD_SUPPLIER");
    watch(EditSupplier, supp, "SUPPLIER_NAME");
    // EditCODSUPP and EditSupp show the same supplier row as EditCOD_SUPPLIER and EditSupplier,
    // and DBNavigator2 and DBNavigator3 both move it. A run still reads EditCODSUPP as the
    // purchases supplier code.
    watch(EditCODSUPP, supp, "COD_SUPPLIER");
    watch(EditSupp, supp, "SUPPLIER_NAME");
    watch(EditVin, vehicles, "VEHICLE_VIN");
    watch(EditPlate, vehicles, "VEHICLE_PLATE");
    navigate(DBNavigator1, cust);
    navigate(DBNavigator2, supp);
    navigate(DBNavigator3, supp);
    navigate(DBNavigator4, vehicles);

    // Only RB4 to RB12 send the focus to the start date; RB1 to RB3 leave it where it is.
    for (int i = 4; i <= 12; ++i)
        connect(RB[i], &QRadioButton::clicked, this, [this] { RB4Click(); });
    ComboBox1->addItems(settings::printColorNames());
    ComboBox1->setCurrentIndex(-1);

    // The design colour until the window first becomes active.
    setColour(palette().color(QPalette::ButtonText));

    // activated fires only on a choice by the user, so the index that FormActivate sets does not
    // reach ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { widgets::guarded([&] { ComboBox1Change(i); }); });
    connect(ButtonReport, &QPushButton::clicked, this, [this] { ButtonReportClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Key preview: the window sees its controls' keys first.
    qApp->installEventFilter(this);
    // The destructor removes the name only while it still maps to this window, so a newer window
    // under that name keeps its entry.
    RegisterWindow(kGlobalName, this);
}

TFormReport::~TFormReport()
{
    qApp->removeEventFilter(this);
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormReport == this)
        FormReport = nullptr;
}

void TFormReport::setColour(const QColor& c)
{
    // m_colour is what a run hands to the report and what reportColour returns; Panel7's
    // background shows it as a swatch.
    m_colour = c;
    QPalette p = Panel7->palette();
    p.setColor(QPalette::Window, c);
    Panel7->setPalette(p);
}

// ---- activation ----

void TFormReport::FormActivate()
{
    // Every own activation puts the default period back, whatever the user had typed.
    EditStart->setText(kDefaultStart);
    EditEnd->setText(kDefaultEnd);
    EditStart->setFocus(Qt::OtherFocusReason);
    // A date order of -1 (no item chosen) leaves Label6 with its previous text.
    const int order = settings::dateOrder();
    if (order == 0)
        Label6->setText(QStringLiteral("dd/mm/yyyy"));
    else if (order == 1)
        Label6->setText(QStringLiteral("mm/dd/yyyy"));
    // The swatch colour is only the fallback: a box index of 0 to 9 replaces it with that entry's
    // colour. Without a settings window the index is 0, so entry 0's colour wins.
    setColour(settings::printColor());
    const int index = settings::printColorIndex();
    ComboBox1->setCurrentIndex(index);
    if (index >= 0 && index <= 9)
        setColour(settings::printColorOf(index));
}

void TFormReport::showEvent(QShowEvent* e)
{
    widgets::GuardedDialog::showEvent(e);
    // Clearing the flag keeps the activation that follows the show from resetting a second time.
    m_leftForOther = false;
    widgets::guarded([&] { FormActivate(); });
}

bool TFormReport::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // A reset on activation happens only after a deactivation that
        // activationLeftForOtherWindow counted. Any other return to the window keeps what the user
        // typed.
        if (m_leftForOther) {
            m_leftForOther = false;
            widgets::guarded([&] { FormActivate(); });
        }
        break;
    case QEvent::WindowDeactivate:
        if (widgets::activationLeftForOtherWindow(this))
            m_leftForOther = true;
        break;
    default:
        break;
    }
    return widgets::GuardedDialog::event(e);
}

void TFormReport::ComboBox1Change(int index)
{
    const QColor c = settings::printColorOf(index);
    if (c.isValid())
        setColour(c);
}

// ---- keys ----

void TFormReport::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Zeroing the key is the drop; every other key is left as it is.
    if (widgets::isAltF4(key, shift))
        key = 0;
}

bool TFormReport::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is filtered too, so a key is seen before a shortcut can take it.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sees every object of the application; only widgets inside this window are
    // handled.
    if (!w || w->window() != this)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (widgets::keyDropped(ke, this, &TFormReport::FormKeyDown)) {
        event->accept();
        return true;
    }
    // Return or Enter moves from the start date to the end date, and from the end date it runs the
    // report. In any other widget it goes on as normal.
    if (event->type() == QEvent::KeyPress && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
        if (watched == EditStart) {
            EditEnd->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == EditEnd) {
            ButtonReportClick();
            return true;
        }
    }
    return false;
}

void TFormReport::RB4Click() { EditStart->setFocus(Qt::OtherFocusReason); }

void TFormReport::Button1Click() { close(); }

// ---- running ----

void TFormReport::ButtonReportClick() { widgets::guarded([&] { runChosenReport(); }); }

// All blank checks come before the parse checks. With an unparsable start and a blank end, the
// message is "Date required!" and the focus goes to the end edit.
bool TFormReport::periodAccepted(QLineEdit* start, QLineEdit* end, const QString& caption)
{
    auto refuse = [&](const QString& text, QLineEdit* edit) {
        ui::messageBox(text, caption, ui::Icon::Information, ui::Ok);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    };
    for (QLineEdit* edit : {start, end})
        if (edit->text() == kUntyped)
            return refuse(dateRequiredText(), edit);
    for (QLineEdit* edit : {start, end})
        if (!db::parseDate(edit->text()))
            return refuse(invalidDateText(), edit);
    return true;
}

void TFormReport::runChosenReport()
{
    if (!periodAccepted(EditStart, EditEnd, kCaption))
        return;

    // The first checked button wins. With none checked the run stops silently, with no message.
    int number = 0;
    for (int i = 1; i <= 12 && !number; ++i)
        if (RB[i]->isChecked())
            number = i;
    if (!number)
        return;

    // A report of one customer, supplier or vehicle needs one chosen in the main window.
    auto demand = [this](DBText* shown, const QString& what, bool suppliersView) {
        // An empty code means nothing is selected. The user is told, the main window's customer or
        // supplier handler is called by name, and this window closes, ending the run.
        if (!shown->text().isEmpty())
            return true;
        ui::messageBox(selectText(what), kCaption, ui::Icon::Information, ui::Ok);
        CallHandler(QStringLiteral("FormMain"),
                    suppliersView ? QStringLiteral("SpeedButton5Click") : QStringLiteral("SpeedButton2Click"));
        close();
        return false;
    };
    if (number == 4 && !demand(EditCOD_CUST, QStringLiteral("customer"), false))
        return;
    if (number == 6 && !demand(EditCOD_SUPPLIER, QStringLiteral("supplier"), true))
        return;
    // Report 8 needs a shown VIN. With one shown, it still calls the main window's customer
    // handler before the request is built.
    if (number == 8) {
        if (!demand(EditVin, QStringLiteral("vehicle"), false))
            return;
        CallHandler(QStringLiteral("FormMain"), QStringLiteral("SpeedButton2Click"));
    }

    reports::ReportRequest request;
    request.number = number;
    request.startText = EditStart->text();
    request.endText = EditEnd->text();
    request.colour = m_colour;
    request.firstPageLines = reports::kLinesPerPage;
    request.custCode = EditCOD_CUST->text();
    request.supplierCode = EditCOD_SUPPLIER->text();
    request.purchasesSupplierCode = EditCODSUPP->text();
    request.vin = EditVin->text();
    reports::executeReport(request);
}

namespace reports {

TFormReport* createFormReport(QWidget* parent)
{
    // Made once; later calls return the same window and ignore their parent.
    if (!FormReport)
        FormReport = new TFormReport(parent);
    return FormReport;
}

} // namespace reports
