#include "shopwork/UnitSupplier.h"

#include "ui_UnitSupplier.h"

#include "data/DataModule1.h"
#include "data/SupplierQueries.h"
#include "data/WindowRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "shopwork/RecordEdits.h"


TFormSupplier* FormSupplier = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormSupplier");

bool empty(const QWidget* edit) { return shopwork::text(edit).isEmpty(); }
bool shorterThan3(const QWidget* edit) { return shopwork::textLength(edit) < 3; }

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
    db::Database& database = *suppliers.database();
    const QVariant key = suppliers.fieldValue(QStringLiteral("COD_SUPPLIER"));
    if (records::supplierHasParts(database, key))
        return kPartsRefusal;
    if (records::supplierHasLedgerOrReturns(database, key))
        return kLedgerRefusal;
    return {};
}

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

void TFormSupplier::validateRecord()
{
    runChecks({
        {EditSUPPLIER_NAME, [this] { return empty(EditSUPPLIER_NAME); },
         QStringLiteral("Supplier name required!                            ")},
        {EditSUPPLIER_NAME, [this] { return shorterThan3(EditSUPPLIER_NAME); },
         QStringLiteral("Supplier name required with minimal 3 caracters!   ")},
        {EditSUPPLIER_ADDRESS, [this] { return empty(EditSUPPLIER_ADDRESS); },
         QStringLiteral("Supplier address required!                         ")},
        {EditSUPPLIER_ADDRESS, [this] { return shorterThan3(EditSUPPLIER_ADDRESS); },
         QStringLiteral("Supplier address required with minimal 3 caracters!")},
        {EditSUPPLIER_CITY, [this] { return empty(EditSUPPLIER_CITY); },
         QStringLiteral("Supplier city required!                            ")},
        {EditSUPPLIER_CITY, [this] { return shorterThan3(EditSUPPLIER_CITY); },
         QStringLiteral("Supplier city required with minimal 3 caracters!   ")},
        {EditSUPPLIER_PHONE, [this] { return empty(EditSUPPLIER_PHONE); },
         QStringLiteral("Supplier phone required!                           ")},
        {EditSUPPLIER_PHONE, [this] { return shorterThan3(EditSUPPLIER_PHONE); },
         QStringLiteral("Supplier phone required with minimal 3 caracters!  ")},
    });
}

void TFormSupplier::afterBrowseAction(NavigateBtn) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormSupplier::afterSaveOrCancel(NavigateBtn, bool) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormSupplier::deleteGuard()
{
    db::Dataset* ds = dataSet();
    if (!ds || !ds->hasCurrent() || !ds->database())
        db::abort();
    const QString refusal = refusalFor(*ds);
    if (!refusal.isEmpty()) {
        shopwork::say(MessageKind::InformationDialog, refusal);
        db::abort();
    }
}

void TFormSupplier::eraseConfirmed()
{
    // While the question was open another station may have recorded a part, a purchase or a
    // return of the supplier: the delete asks again inside its write transaction, and the
    // refusal is shown once that transaction has been rolled back.
    db::Dataset* ds = dataSet();
    const QString refusal = shopwork::deleteUnlessRefused(*ds, refusalFor);
    if (!refusal.isEmpty()) {
        shopwork::say(MessageKind::InformationDialog, refusal);
        db::abort();
    }
    // The supplier is deleted: the bar's own delete must not take the next one too.
    afterBrowseAction(nbDelete);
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
