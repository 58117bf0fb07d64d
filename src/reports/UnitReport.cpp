#include "reports/UnitReport.h"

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
#include "shell/ShellHelpers.h"
#include "shell/UnitMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFormReport* FormReport = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormReport");
const QString kCaption = QStringLiteral("Report");
const QString kDefaultStart = QStringLiteral("01/01/2000");
const QString kDefaultEnd = QStringLiteral("01/01/2010");
const QString kUntyped = QStringLiteral("  /  /    ");

QString padded(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

QFont verdana(int pixels)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

QFrame* bevel(QWidget* parent, int y)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(6, y, 773, 4);
    return line;
}

template <class W>
W* placed(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

DBText* dbText(QWidget* parent, const char* name, int x, int y, int width, db::DataSource* source,
               const char* field)
{
    auto* t = placed(new DBText(parent), name, x, y, width, 19);
    t->setFrameShape(QFrame::Panel);
    t->setFrameShadow(QFrame::Sunken);
    t->setDataSource(source);
    t->setDataField(QString::fromLatin1(field));
    return t;
}

// A raised panel with its caption and a navigator of first, prior, next and last.
DBNavigator* otherPanel(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        db::DataSource* source, const char* navigatorName)
{
    auto* panel = placed(new QFrame(parent), name, x, y, 781 - x, 25);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->addWidget(new QLabel(caption, panel));
    auto* nav = new DBNavigator(panel);
    nav->setObjectName(QString::fromLatin1(navigatorName));
    nav->setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    nav->setDataSource(source);
    layout->addWidget(nav);
    return nav;
}

} // namespace

QString TFormReport::dateRequiredText() { return padded(QStringLiteral("Date required!"), 55); }
QString TFormReport::invalidDateText() { return padded(QStringLiteral("Invalid Date!"), 55); }
QString TFormReport::selectText(const QString& what)
{
    return padded(QStringLiteral("Select 1 %1 on main screen!").arg(what), 53);
}

TFormReport::TFormReport(QWidget* parent) : shell::GuardedDialog(parent)
{
    setObjectName(kGlobalName);
    setWindowTitle(QStringLiteral("REPORT OPTIONS"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(785, 505);
    setFont(verdana(9));

    TDataModule1* dm = DataModule1;
    db::DataSource* cust = dm ? dm->CustByName : nullptr;
    db::DataSource* supp = dm ? dm->SupplierByName : nullptr;
    db::DataSource* vehicles = dm ? dm->VehiclesByCust : nullptr;

    Label1 = placed(new QLabel(QStringLiteral("STANDARD REPORT:"), this), "Label1", 12, 10, 200, 18);
    struct RadioRow {
        int number;
        const char* text;
        int x, y, width;
        const char* tip;
    };
    const RadioRow rows[] = {
        {1, "CUSTOMERS", 30, 34, 200, "Report with all customer's catalog"},
        {2, "SUPPLIERS", 30, 58, 200, "Report with all suppliers catalog"},
        {3, "PARTS", 30, 82, 200, "Report with all parts catalog"},
        {4, "CUSTOMER'S ACCOUNT", 12, 185, 240, "Customer's Account Report"},
        {6, "SUPPLIER'S ACCOUNT", 12, 215, 240, "Supplier's Account Report"},
        {11, "SUPPLIER PURCHASES", 12, 245, 240, "Supplier's Account Report"},
        {5, "MONEY STATEMENT IN MY AUTOSHOP", 12, 282, 330, "Accountability by period"},
        {9, "CUSTOMERS - HOW MUCH NOT RECEIVED ", 12, 306, 330, "CUSTOMERS - How much not received"},
        {7, "SUPPLIERS - HOW MUCH NOT PAID", 12, 330, 330, "SUPPLIERS - How much not paid"},
        {10, "COMPANY ACCOUNT", 12, 354, 330, "The shop's own cash book"},
        {8, "SERVICE HISTORY BY VEHICLE   VIN:", 12, 390, 265, "Service history by Vehicle"},
        {12, "DELETED SERVICES", 12, 426, 330, "Every service order ever deleted"},
    };
    for (const RadioRow& r : rows) {
        auto* rb = new QRadioButton(QString::fromLatin1(r.text), this);
        placed(rb, QStringLiteral("RB%1").arg(r.number).toLatin1().constData(), r.x, r.y, r.width, 20);
        rb->setToolTip(QString::fromLatin1(r.tip));
        RB[r.number] = rb;
        if (r.number >= 4)
            connect(rb, &QRadioButton::clicked, this, [this] { RB4Click(); });
    }
    RB[1]->setChecked(true);

    bevel(this, 110);
    Label2 = placed(new QLabel(QStringLiteral("REPORTS BY PERIOD"), this), "Label2", 12, 116, 240, 18);
    Label3 = placed(new QLabel(QStringLiteral("STARTING                  UNTIL"), this), "Label3", 83, 133, 200, 16);
    EditStart = placed(new QLineEdit(this), "EditStart", 81, 151, 100, 21);
    EditEnd = placed(new QLineEdit(this), "EditEnd", 197, 151, 100, 21);
    Label6 = placed(new QLabel(QStringLiteral("dd/mm/yyyy"), this), "Label6", 308, 153, 120, 18);
    bevel(this, 178);

    EditCOD_CUST = dbText(this, "EditCOD_CUST", 260, 185, 60, cust, "COD_CUST");
    EditCustomer = dbText(this, "EditCustomer", 326, 185, 200, cust, "CUST_NAME");
    DBNavigator1 = otherPanel(this, "Panel2", QStringLiteral("Other Customer"), 530, 182, cust, "DBNavigator1");
    EditCOD_SUPPLIER = dbText(this, "EditCOD_SUPPLIER", 260, 215, 60, supp, "COD_SUPPLIER");
    EditSupplier = dbText(this, "EditSupplier", 326, 215, 200, supp, "SUPPLIER_NAME");
    DBNavigator2 = otherPanel(this, "Panel3", QStringLiteral("Other Supplier"), 530, 212, supp, "DBNavigator2");
    EditCODSUPP = dbText(this, "EditCODSUPP", 260, 245, 60, supp, "COD_SUPPLIER");
    EditSupp = dbText(this, "EditSupp", 326, 245, 200, supp, "SUPPLIER_NAME");
    DBNavigator3 = otherPanel(this, "Panel4", QStringLiteral("Other Supplier"), 530, 242, supp, "DBNavigator3");
    bevel(this, 274);
    bevel(this, 380);
    EditVin = dbText(this, "EditVin", 278, 390, 126, vehicles, "VEHICLE_VIN");
    Label4 = placed(new QLabel(QStringLiteral("PLATE:"), this), "Label4", 410, 391, 46, 18);
    EditPlate = dbText(this, "EditPlate", 456, 390, 66, vehicles, "VEHICLE_PLATE");
    DBNavigator4 = otherPanel(this, "Panel5", QStringLiteral("Other customer vehicle"), 526, 387, vehicles,
                              "DBNavigator4");
    bevel(this, 418);
    bevel(this, 452);

    ComboBox1 = placed(new QComboBox(this), "ComboBox1", 12, 465, 140, 24);
    ComboBox1->setFont(verdana(11));
    ComboBox1->addItems(settings::printColorNames());
    ComboBox1->setCurrentIndex(-1);
    Panel7 = placed(new QLabel(this), "Panel7", 160, 465, 24, 24);
    Panel7->setAutoFillBackground(true);
    Panel7->setFrameShape(QFrame::Panel);
    Panel7->setFrameShadow(QFrame::Sunken);
    Label11 = placed(new QLabel(QStringLiteral("Report color"), this), "Label11", 192, 462, 160, 16);
    Label5 = placed(new QLabel(QStringLiteral("Lock this color in Settings"), this), "Label5", 192, 480, 260, 16);
    ButtonReport = placed(new QPushButton(QStringLiteral("REPORT"), this), "ButtonReport", 560, 460, 100, 34);
    Button1 = placed(new QPushButton(QStringLiteral("EXIT"), this), "Button1", 672, 460, 100, 34);
    ButtonReport->setAutoDefault(false);
    Button1->setAutoDefault(false);

    // The design colour until the window first becomes active.
    setColour(palette().color(QPalette::ButtonText));

    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { shell::guarded([&] { ComboBox1Change(i); }); });
    connect(ButtonReport, &QPushButton::clicked, this, [this] { ButtonReportClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Key preview: the window sees its controls' keys first.
    qApp->installEventFilter(this);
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
    m_colour = c;
    QPalette p = Panel7->palette();
    p.setColor(QPalette::Window, c);
    Panel7->setPalette(p);
}

// ---- activation ----

void TFormReport::FormActivate()
{
    EditStart->setText(kDefaultStart);
    EditEnd->setText(kDefaultEnd);
    EditStart->setFocus(Qt::OtherFocusReason);
    const int order = settings::dateOrder();
    if (order == 0)
        Label6->setText(QStringLiteral("dd/mm/yyyy"));
    else if (order == 1)
        Label6->setText(QStringLiteral("mm/dd/yyyy"));
    setColour(settings::printColor());
    const int index = settings::printColorIndex();
    ComboBox1->setCurrentIndex(index);
    if (index >= 0 && index <= 9)
        setColour(settings::printColorOf(index));
}

void TFormReport::showEvent(QShowEvent* e)
{
    shell::GuardedDialog::showEvent(e);
    m_leftForOther = false;
    shell::guarded([&] { FormActivate(); });
}

bool TFormReport::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        if (m_leftForOther) {
            m_leftForOther = false;
            shell::guarded([&] { FormActivate(); });
        }
        break;
    case QEvent::WindowDeactivate:
        if (shell::activationLeftForOtherWindow(this))
            m_leftForOther = true;
        break;
    default:
        break;
    }
    return shell::GuardedDialog::event(e);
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
    if (shell::isAltF4(key, shift))
        key = 0;
}

bool TFormReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (shell::keyDropped(ke, this, &TFormReport::FormKeyDown)) {
        event->accept();
        return true;
    }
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

void TFormReport::ButtonReportClick() { shell::guarded([&] { runChosenReport(); }); }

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

    int number = 0;
    for (int i = 1; i <= 12 && !number; ++i)
        if (RB[i]->isChecked())
            number = i;
    if (!number)
        return;

    // A report of one customer, supplier or vehicle needs one chosen in the main window.
    auto demand = [this](DBText* shown, const QString& what, bool suppliersView) {
        if (!shown->text().isEmpty())
            return true;
        ui::messageBox(selectText(what), kCaption, ui::Icon::Information, ui::Ok);
        if (FormMain) {
            if (suppliersView)
                FormMain->SpeedButton5Click();
            else
                FormMain->SpeedButton2Click();
        }
        close();
        return false;
    };
    if (number == 4 && !demand(EditCOD_CUST, QStringLiteral("customer"), false))
        return;
    if (number == 6 && !demand(EditCOD_SUPPLIER, QStringLiteral("supplier"), true))
        return;
    if (number == 8) {
        if (!demand(EditVin, QStringLiteral("vehicle"), false))
            return;
        if (FormMain)
            FormMain->SpeedButton2Click();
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
    if (!FormReport)
        FormReport = new TFormReport(parent);
    return FormReport;
}

} // namespace reports
