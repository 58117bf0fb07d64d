/*
 * A period dialog that starts report 4, 6 or 10 over a typed date range. Other windows hand it a
 * mode word, or a map with a mode and a customer code, through the registry receiver. The mode is
 * kept as Label2's text and decides the report number when the button is clicked or Enter is
 * pressed in the end field. runReport checks the period, copies it back to the report window,
 * fills the request from that window's labels, replaces the customer code with any handed-over
 * one, starts the report and closes the dialog.
 */
#include "reports/UnitPeriod.h"
#include "ui_UnitPeriod.h"

#include "data/WindowRegistry.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBText.h"
#include "reports/ReportRequest.h"
#include "reports/UnitReport.h"
#include "platform/widgets/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>

// The single instance made by createFormPeriod; the destructor clears it.
TFormPeriod* FormPeriod = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormPeriod");
const QString kCaption = QStringLiteral("Period");

} // namespace

TFormPeriod::TFormPeriod(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_TFormPeriod>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Label5 = m_ui->Label5;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2; // the mode word stands below the client area: never seen
    EditStart = m_ui->EditStart;
    EditEnd = m_ui->EditEnd;
    Button1 = m_ui->Button1;

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The filters turn Enter in the two fields into field moves and the run.
    EditStart->installEventFilter(this);
    EditEnd->installEventFilter(this);

    RegisterWindow(kGlobalName, this);
    // Each hand-over replaces the mode; a plain value also clears any earlier customer.
    RegisterReceiver(kGlobalName, [this](const QVariant& value) {
        if (value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            Label2->setText(map.value(QStringLiteral("mode")).toString());
            m_custCode = map.value(QStringLiteral("COD_CUST"));
        } else {
            Label2->setText(value.toString());
            m_custCode = QVariant();
        }
    });
}

TFormPeriod::~TFormPeriod()
{
    // Unregisters only while the registry still names this dialog, so another instance's
    // registration stays.
    if (FindWindow(kGlobalName) == this) {
        UnregisterWindow(kGlobalName);
        RegisterReceiver(kGlobalName, nullptr);
    }
    if (FormPeriod == this)
        FormPeriod = nullptr;
}

void TFormPeriod::FormActivate()
{
    // Every showing overwrites the fields with these fixed dates.
    EditStart->setText(QStringLiteral("01/01/2000"));
    EditEnd->setText(QStringLiteral("01/01/2010"));
    EditStart->setFocus(Qt::OtherFocusReason);
}

void TFormPeriod::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    widgets::guarded([&] { FormActivate(); });
}

void TFormPeriod::hideEvent(QHideEvent* e)
{
    // A customer handed over counts for the showing it came with.
    m_custCode = QVariant();
    QDialog::hideEvent(e);
}

bool TFormPeriod::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter in the start field moves to the end field, and Enter in the end field runs the
        // report; the key is consumed either way.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (watched == EditStart)
                EditEnd->setFocus(Qt::OtherFocusReason);
            else if (watched == EditEnd)
                Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPeriod::Button1Click() { widgets::guarded([&] { runReport(); }); }

void TFormPeriod::runReport()
{
    // A rejected period starts nothing and leaves the dialog open.
    if (!TFormReport::periodAccepted(EditStart, EditEnd, kCaption))
        return;

    reports::ReportRequest request;
    request.startText = EditStart->text();
    request.endText = EditEnd->text();
    // The first page of a report started here has 50 lines instead of 46.
    request.firstPageLines = reports::kFirstPageLinesFromPeriod;
    // With the report window open, its period fields take the dialog's dates and its labels give
    // the colour and codes. Without it, the button-text colour is used and the codes stay empty.
    if (FormReport) {
        FormReport->EditStart->setText(request.startText);
        FormReport->EditEnd->setText(request.endText);
        request.colour = FormReport->reportColour();
        request.custCode = FormReport->EditCOD_CUST->text();
        request.supplierCode = FormReport->EditCOD_SUPPLIER->text();
        request.purchasesSupplierCode = FormReport->EditCODSUPP->text();
        request.vin = FormReport->EditVin->text();
    } else {
        request.colour = palette().color(QPalette::ButtonText);
    }
    // Example: a handed-over code 42 becomes "000042" and replaces the report window's customer
    // label.
    if (m_custCode.isValid() && !m_custCode.isNull())
        request.custCode = QStringLiteral("%1").arg(m_custCode.toLongLong(), 6, 10, QLatin1Char('0'));

    const QString mode = Label2->text();
    if (mode == QLatin1String("Cust Account"))
        request.number = 4;
    else if (mode == QLatin1String("Supp Account"))
        request.number = 6;
    else if (mode == QLatin1String("My Account"))
        request.number = 10;
    // An unknown mode leaves number 0, so no report starts, yet the dialog still closes.
    if (request.number)
        reports::executeReport(request);
    // Closing hides the dialog, and hideEvent drops the handed-over customer.
    close();
}

namespace reports {

TFormPeriod* createFormPeriod(QWidget* parent)
{
    // Made once and reused; a later parent is ignored.
    if (!FormPeriod)
        FormPeriod = new TFormPeriod(parent);
    return FormPeriod;
}

} // namespace reports
