/*
 * Builds the service order's part line dialog on the LineDialog base. The constructor takes the
 * generated form's widgets and gives the base everything else: the PartsByGroup source, the two
 * buttons, two captions, one row per edit, and the description edit with its counter label.
 * checkLine adds the rules for a single line. The global FormPartServiceAdd is set by the factory
 * and cleared by the destructor.
 */
#include "shopwork/UnitPartServiceAdd.h"

#include "ui_UnitPartServiceAdd.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/widgets/Edit.h"

#include <QStyle>

TFormPartServiceAdd* FormPartServiceAdd = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormPartServiceAdd");
const QString kCaption = QStringLiteral("Service Parts");

} // namespace

TFormPartServiceAdd::TFormPartServiceAdd(QWidget* parent)
    : LineDialog(parent), m_ui(std::make_unique<Ui_TFormPartServiceAdd>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    EditCOD_PART = m_ui->EditCOD_PART;
    EditQTY_PART = m_ui->EditQTY_PART;
    EditSELL_PRICE = m_ui->EditSELL_PRICE;
    EditDESCRIPTION_PART = m_ui->EditDESCRIPTION_PART;
    EditSUPPLIER_NAME = m_ui->EditSUPPLIER_NAME;
    Label6 = m_ui->Label6;
    ButtonADD_PART = m_ui->ButtonADD_PART;
    ButtonEXIT = m_ui->ButtonEXIT;
    // The icon comes from the current style, so it follows the platform theme, drawn at 48 by 48
    // pixels.
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));

    setValidation(shopwork::MessageKind::MessageBox, kCaption);
    // The rows are listed in the order the edits appear in the form. If DataModule1 is missing,
    // the base receives a null source.
    setupLineDialog(kGlobalName, DataModule1 ? DataModule1->PartsByGroup : nullptr, ButtonADD_PART, ButtonEXIT,
                    {QStringLiteral("Add parts"), QStringLiteral("Confirm part change")},
                    {
                        {EditCOD_PART, "COD_PART", false, 30, 0},
                        {EditQTY_PART, "QTY_PART", true, 10, 0},
                        {EditSELL_PRICE, "SELL_PRICE", true, 10, 0},
                        {EditDESCRIPTION_PART, "DESCRIPTION_PART", false, 180, 165},
                        {EditSUPPLIER_NAME, "SUPPLIER_NAME", false, 60, 60},
                    },
                    EditDESCRIPTION_PART, Label6, 165);
}

// The window is unregistered only while the registry still maps the name to this dialog, so a
// newer dialog registered under the same name is left alone.
TFormPartServiceAdd::~TFormPartServiceAdd()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormPartServiceAdd == this)
        FormPartServiceAdd = nullptr;
}

// An empty part number or description is refused. An empty quantity or price is filled with zero
// instead, "0" and "0.00", so those two never block a line.
void TFormPartServiceAdd::checkLine()
{
    if (EditCOD_PART->text().isEmpty())
        refuse(EditCOD_PART, QStringLiteral("Part number required!                                  "));
    if (EditQTY_PART->text().isEmpty())
        EditQTY_PART->setText(QStringLiteral("0"));
    if (EditSELL_PRICE->text().isEmpty())
        EditSELL_PRICE->setText(QStringLiteral("0.00"));
    if (EditDESCRIPTION_PART->text().isEmpty())
        refuse(EditDESCRIPTION_PART, QStringLiteral("Description part required!                             "));
}

namespace shopwork {

// The parent only matters on the first call; later calls return the same dialog whatever parent
// they pass.
TFormPartServiceAdd* createFormPartServiceAdd(QWidget* parent)
{
    if (!FormPartServiceAdd)
        FormPartServiceAdd = new TFormPartServiceAdd(parent);
    return FormPartServiceAdd;
}

} // namespace shopwork
