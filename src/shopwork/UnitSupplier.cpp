#include "shopwork/UnitSupplier.h"

#include "ui_UnitSupplier.h"

#include "data/DataModule1.h"
#include "data/SupplierQueries.h"
#include "data/WindowRegistry.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "shopwork/RecordEdits.h"
#include "shopwork/SaveChecks.h"

TFormSupplier* FormSupplier = nullptr;

namespace {

using shopwork::MessageKind;
using shopwork::Refuse;

const QString kGlobalName = QStringLiteral("FormSupplier");

const QString kPartsRefusal = QStringLiteral(
    "WARNING! This supplier can not be deleted. This Supplier sold some parts for us. If you have to delete this "
    "supplier, first delete all Supplier's part.");
// Purchases and payments would be left without their supplier (and their cash-book mirrors
// with them), and the returns without the supplier they go back to.
const QString kLedgerRefusal = QStringLiteral(
    "WARNING! This supplier can not be deleted. Exist purchases, payments or part returns registered for this "
    "supplier. If you have to delete this supplier, first delete all Supplier's account records and part returns.");

// What the supplier still owns, the refusal to show; empty when it owns nothing.
QString refusalFor(db::Dataset& suppliers)
{
    return shopwork::ownedRefusal(suppliers, QStringLiteral("COD_SUPPLIER"),
                                  {{records::supplierHasParts, kPartsRefusal},
                                   {records::supplierHasLedgerOrReturns, kLedgerRefusal}});
}

// The checks of Save, in their order.
// clang-format off
const std::vector<shopwork::TextCheck> kSaveChecks = {
    {"EditSUPPLIER_NAME",    Refuse::Empty,       0, nullptr, "Supplier name required!                            "},
    {"EditSUPPLIER_NAME",    Refuse::ShorterThan, 3, nullptr, "Supplier name required with minimal 3 caracters!   "},
    {"EditSUPPLIER_ADDRESS", Refuse::Empty,       0, nullptr, "Supplier address required!                         "},
    {"EditSUPPLIER_ADDRESS", Refuse::ShorterThan, 3, nullptr, "Supplier address required with minimal 3 caracters!"},
    {"EditSUPPLIER_CITY",    Refuse::Empty,       0, nullptr, "Supplier city required!                            "},
    {"EditSUPPLIER_CITY",    Refuse::ShorterThan, 3, nullptr, "Supplier city required with minimal 3 caracters!   "},
    {"EditSUPPLIER_PHONE",   Refuse::Empty,       0, nullptr, "Supplier phone required!                           "},
    {"EditSUPPLIER_PHONE",   Refuse::ShorterThan, 3, nullptr, "Supplier phone required with minimal 3 caracters!  "},
};
// clang-format on

} // namespace

TFormSupplier::TFormSupplier(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormSupplier>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    EditCOD_SUPPLIER = m_ui->EditCOD_SUPPLIER;
    EditSUPPLIER_NAME = m_ui->EditSUPPLIER_NAME;
    EditSUPPLIER_ADDRESS = m_ui->EditSUPPLIER_ADDRESS;
    EditSUPPLIER_CITY = m_ui->EditSUPPLIER_CITY;
    EditSUPPLIER_ZIP_CODE = m_ui->EditSUPPLIER_ZIP_CODE;
    EditSUPPLIER_PHONE = m_ui->EditSUPPLIER_PHONE;

    db::DataSource* source = DataModule1 ? DataModule1->SupplierByName : nullptr;
    shopwork::bindEdits(*this, source,
                        {{"EditCOD_SUPPLIER"},
                         {"EditSUPPLIER_NAME", 50},
                         {"EditSUPPLIER_ADDRESS", 50},
                         {"EditSUPPLIER_CITY", 30},
                         {"EditSUPPLIER_ZIP_CODE", 10},
                         {"EditSUPPLIER_PHONE", 100}});

    setupRecord(source, DBNavigator1, DBNavigator2);
    setupBars(true);
    setCaptions(QStringLiteral("Supplier Records"), QStringLiteral("NEW SUPPLIER"));
    // The caption the window is made with; Save and Cancel set the one above.
    setWindowTitle(QStringLiteral("Suppliers Records"));
    setValidation(MessageKind::MessageBox, QStringLiteral("Supplier Informations"));
    setCloseMessages(QStringLiteral("Supplier Records"),
                     QStringLiteral("You are changing informations. Please click save our cancel and then exit"));
    DBNavigator2->setEnabled(false);
    EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason);
    RegisterWindow(kGlobalName, this);
}

TFormSupplier::~TFormSupplier()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormSupplier == this)
        FormSupplier = nullptr;
}

void TFormSupplier::validateRecord() { runChecks(shopwork::textChecks(this, kSaveChecks)); }

void TFormSupplier::afterBrowseAction(NavigateBtn) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormSupplier::afterSaveOrCancel(NavigateBtn, bool) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormSupplier::deleteGuard() { refuseOwnedDelete(refusalFor, MessageKind::InformationDialog); }

void TFormSupplier::eraseConfirmed()
{
    // While the question was open another station may have recorded a part, a purchase or a
    // return of the supplier: the delete asks again inside its write transaction, and the
    // refusal is shown once that transaction has been rolled back.
    if (deleteUnlessOwned(refusalFor, MessageKind::InformationDialog))
        afterBrowseAction(nbDelete);
    // Deleted or refused, the bar's own delete must not run after this (and take the next
    // supplier too).
    db::abort();
}

QString TFormSupplier::eraseQuestion()
{
    return QStringLiteral("Delete supplier?                                               ");
}

namespace shopwork {

TFormSupplier* createFormSupplier(QWidget* parent)
{
    if (!FormSupplier)
        FormSupplier = new TFormSupplier(parent);
    return FormSupplier;
}

} // namespace shopwork
