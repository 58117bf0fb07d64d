/*
 * Record window over the parts table, reached through DataModule1->PartsByNam. The supplier is a
 * lookup box that stores COD_SUPPLIER and shows SUPPLIER_NAME taken from the Suppliers source. The
 * four plain edits are bound together by object name. setupRecord then connects both navigator
 * bars. The base calls validateRecord before a save, and the focus hooks send focus back to the
 * supplier box after activation, browsing, saving or cancelling.
 */
#include "shopwork/UnitParts.h"

#include "ui_UnitParts.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "shopwork/RecordEdits.h"

TFormParts* FormParts = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormParts");

// Reads the text through shopwork::text, so it works for any of the bound edits.
bool empty(const QWidget* edit) { return shopwork::text(edit).isEmpty(); }

} // namespace

TFormParts::TFormParts(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormParts>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    EditSUPPLIER_NAME = m_ui->EditSUPPLIER_NAME;
    EditCOD_PART = m_ui->EditCOD_PART;
    EditDESCRIPTION_PART = m_ui->EditDESCRIPTION_PART;
    EditCOST_PRICE = m_ui->EditCOST_PRICE;
    EditSELL_PRICE = m_ui->EditSELL_PRICE;

    // Without a data module every source below is null, and the window is built unbound.
    TDataModule1* dm = DataModule1;
    db::DataSource* source = dm ? dm->PartsByNam : nullptr;
    EditSUPPLIER_NAME->setDataSource(source);
    EditSUPPLIER_NAME->setDataField(QStringLiteral("COD_SUPPLIER"));
    EditSUPPLIER_NAME->setListSource(dm ? dm->Suppliers : nullptr);
    EditSUPPLIER_NAME->setKeyField(QStringLiteral("COD_SUPPLIER"));
    EditSUPPLIER_NAME->setListField(QStringLiteral("SUPPLIER_NAME"));
    EditSUPPLIER_NAME->onKeyPress = [this](QChar& key) { enterKey(EditSUPPLIER_NAME, key, 50); };
    // The edits are named by their object names from the form, not by pointer, so renaming a
    // widget in the form means changing its name here too.
    shopwork::bindEdits(*this, source,
                        {{"EditCOD_PART", 50},
                         {"EditDESCRIPTION_PART", 30},
                         {"EditCOST_PRICE", 10, true},
                         {"EditSELL_PRICE", 100, true}});

    // The record is set up only after every edit has its source and field.
    setupRecord(source, DBNavigator1, DBNavigator2);
    setupBars(false);
    setCaptions(QStringLiteral("Part Records"), QStringLiteral("NEW PART"));
    // The caption the window is made with; Save and Cancel set the one above.
    setWindowTitle(QStringLiteral("PART RECORDS"));
    setValidation(MessageKind::MessageBox, QStringLiteral("Parts Informations"));
    setCloseMessages(QStringLiteral("Part Records"),
                     QStringLiteral("You are editing informations. Please click save our cancel and then exit"));
    // Both bars start enabled; the data module switches them from the first insert or edit.
    DBNavigator1->setEnabled(true);
    DBNavigator2->setEnabled(true);
    // The window registers itself last, once it is fully built.
    RegisterWindow(kGlobalName, this);
}

TFormParts::~TFormParts()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormParts == this)
        FormParts = nullptr;
}

void TFormParts::validateRecord()
{
    // The empty-description check comes before the length check. An empty text also fails the
    // length test (0 < 3), while "AB" passes the first check and fails the second (2 < 3).
    runChecks({
        // Nothing chosen: no key, or a key that finds no supplier (the box shows no name).
        {EditSUPPLIER_NAME, [this] { return EditSUPPLIER_NAME->text().isEmpty(); },
         QStringLiteral("Supplier name required!                              ")},
        {EditCOD_PART, [this] { return empty(EditCOD_PART); },
         QStringLiteral("Part Number required!                              ")},
        {EditDESCRIPTION_PART, [this] { return empty(EditDESCRIPTION_PART); },
         QStringLiteral("Part description required!                         ")},
        {EditDESCRIPTION_PART, [this] { return shopwork::textLength(EditDESCRIPTION_PART) < 3; },
         QStringLiteral("Part description required with minimal 3 caracters!")},
        {EditCOST_PRICE, [this] { return empty(EditCOST_PRICE); },
         QStringLiteral("Cost price required!                               ")},
        {EditSELL_PRICE, [this] { return empty(EditSELL_PRICE); },
         QStringLiteral("Sell price required!                               ")},
    });
    // Amounts are taken only after all the checks above, so neither price text reaching it is
    // empty.
    shopwork::takeAmounts({EditCOST_PRICE, EditSELL_PRICE});
}

void TFormParts::becameActive() { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormParts::afterBrowseAction(NavigateBtn) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

void TFormParts::afterSaveOrCancel(NavigateBtn, bool) { EditSUPPLIER_NAME->setFocus(Qt::OtherFocusReason); }

QString TFormParts::eraseQuestion()
{
    return QStringLiteral("WARNING! Delete Part?                                           ");
}

namespace shopwork {

// Creates the window once; later calls return that same window and ignore their parent.
TFormParts* createFormParts(QWidget* parent)
{
    if (!FormParts)
        FormParts = new TFormParts(parent);
    return FormParts;
}

} // namespace shopwork
