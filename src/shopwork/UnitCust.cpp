#include "shopwork/UnitCust.h"

#include "ui_UnitCust.h"

#include "data/CustVehicleQueries.h"
#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "shopwork/UnitVehicles.h"

TFormCust* FormCust = nullptr;

namespace {

using shopwork::MessageKind;
using shopwork::Refuse;

const QString kGlobalName = QStringLiteral("FormCust");

const std::vector<shopwork::EditEnter> kEdits = {
    {"EditCUST_NAME", 50}, {"EditCUST_ADDRESS", 50}, {"EditCUST_CITY", 30},
    {"EditCUST_ZIP_CODE", 10}, {"EditCUST_PHONE", 100},
};

const QString kVehiclesRefusal = QStringLiteral(
    "WARNING! This customer can not be deleted. Exist vehicles registered for this customer. If you really need to "
    "delete this customer, first delete all vehicles and services associated.");
// Invoices and payments would be left without their customer, and the cash-book rows that
// mirror the payments could never be removed.
const QString kLedgerRefusal = QStringLiteral(
    "WARNING! This customer can not be deleted. Exist invoices or payments registered for this customer. If you "
    "really need to delete this customer, first delete all payments and services associated.");

// What the customer still owns, the refusal to show; empty when it owns nothing.
QString refusalFor(db::Dataset& customers)
{
    return shopwork::ownedRefusal(customers, QStringLiteral("COD_CUST"),
                                  {{records::customerHasVehicles, kVehiclesRefusal},
                                   {records::customerHasAccountRows, kLedgerRefusal}});
}

} // namespace

const std::vector<shopwork::TextCheck>& TFormCust::saveChecks()
{
    // clang-format off
    static const std::vector<shopwork::TextCheck> checks = {
        {"EditCUST_NAME",    Refuse::Empty,       0, nullptr, "Customer name required!                            "},
        {"EditCUST_NAME",    Refuse::ShorterThan, 3, nullptr, "Customer name is required with minimal 3 caracters!"},
        {"EditCUST_ADDRESS", Refuse::Empty,       0, nullptr, "Customer address required!                         "},
        {"EditCUST_ADDRESS", Refuse::ShorterThan, 3, nullptr, "Customer address required with minimal 3 caracters!"},
        {"EditCUST_ADDRESS", Refuse::EqualTo,     0, "NONE",  "\"NONE\" Customer address isn't valid!              "},
        {"EditCUST_CITY",    Refuse::Empty,       0, nullptr, "Customer city required!                            "},
        {"EditCUST_CITY",    Refuse::ShorterThan, 3, nullptr, "Customer city is required with minimal 3 caracters!"},
        {"EditCUST_PHONE",   Refuse::Empty,       0, nullptr, "Customer phone required!                           "},
        {"EditCUST_PHONE",   Refuse::ShorterThan, 3, nullptr, "Customer phone required with minimal 3 caracters!  "},
    };
    // clang-format on
    return checks;
}

int TFormCust::enterMaximum(const QString& edit) { return shopwork::enterMaximum(kEdits, edit); }

TFormCust::TFormCust(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormCust>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    EditCOD_CUST = m_ui->EditCOD_CUST;
    EditCUST_NAME = m_ui->EditCUST_NAME;
    EditCUST_ADDRESS = m_ui->EditCUST_ADDRESS;
    EditCUST_CITY = m_ui->EditCUST_CITY;
    EditCUST_ZIP_CODE = m_ui->EditCUST_ZIP_CODE;
    EditCUST_PHONE = m_ui->EditCUST_PHONE;

    db::DataSource* source = DataModule1 ? DataModule1->CustByName : nullptr;
    EditCOD_CUST->setDataSource(source);
    EditCOD_CUST->setDataField(QStringLiteral("COD_CUST"));
    shopwork::bindTextEdits(this, source, kEdits);

    setupRecord(source, DBNavigator1, DBNavigator2);
    setupBars(true);
    setCaptions(QStringLiteral("Customer Records"), QStringLiteral("NEW CUSTOMER"));
    setValidation(MessageKind::MessageBox, QStringLiteral("Customer Informations"));
    setCloseMessages(QStringLiteral("Customer Records"),
                     QStringLiteral("You are editing informations. Please click save or cancel and then exit"));
    // Until the data module switches the pair, only browsing is offered.
    DBNavigator2->setEnabled(false);
    // The field in focus when the window first shows.
    EditCUST_NAME->setFocus(Qt::OtherFocusReason);
    RegisterWindow(kGlobalName, this);
}

TFormCust::~TFormCust()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormCust == this)
        FormCust = nullptr;
}

void TFormCust::validateRecord() { runChecks(shopwork::textChecks(this, saveChecks())); }

void TFormCust::becameActive()
{
    // The first customer is being entered: the main window's offer has been taken up.
    if (QWidget* panel = FindControl(QStringLiteral("FormMain"), QStringLiteral("Panel5")); panel && panel->isVisible())
        panel->hide();
}

void TFormCust::afterSaveOrCancel(NavigateBtn button, bool wasNew)
{
    if (button != nbPost)
        return;
    EditCUST_NAME->setFocus(Qt::OtherFocusReason);
    if (!wasNew)
        return;
    if (!shopwork::say(MessageKind::Confirmation,
                       QStringLiteral("Do you want insert some vehicles for this customer?         ")))
        return;
    // The customer just posted is the current one.
    db::Dataset* ds = dataSet();
    const QVariant key = ds && ds->hasCurrent() ? ds->fieldValue(QStringLiteral("COD_CUST")) : QVariant();
    if (FormVehicles && !key.isNull())
        FormVehicles->showNewVehicleFor(key);
}

void TFormCust::deleteGuard() { refuseOwnedDelete(refusalFor, MessageKind::InformationDialog); }

void TFormCust::eraseConfirmed()
{
    // While the question was open another station may have added a vehicle, an invoice or a
    // payment of the customer: the delete asks again inside its write transaction, and the
    // refusal is shown once that transaction has been rolled back.
    deleteUnlessOwned(refusalFor, MessageKind::InformationDialog);
    // Deleted or refused, the bar's own delete must not run after this.
    db::abort();
}

QString TFormCust::eraseQuestion()
{
    return QStringLiteral("WARNING! Delete customer?                                       ");
}

namespace shopwork {

TFormCust* createFormCust(QWidget* parent)
{
    if (!FormCust)
        FormCust = new TFormCust(parent);
    return FormCust;
}

} // namespace shopwork
