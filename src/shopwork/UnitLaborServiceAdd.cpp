/*
 * Builds the labor line dialog on the labor-by-group cursor through LineDialog. setupLineDialog
 * receives the two buttons and their captions, the three edits with their field names and numbers,
 * the description edit and the counter label. Each change to the hours or the price reruns
 * liveTotal, which shows hours times price in Label14 and warns above the two limits. checkLine is
 * the dialog's hook that refuses an empty description, hours or price.
 */
#include "shopwork/UnitLaborServiceAdd.h"

#include "ui_UnitLaborServiceAdd.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/WindowHelpers.h"

#include <QStyle>

TFormLaborServiceAdd* FormLaborServiceAdd = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormLaborServiceAdd");
const QString kCaption = QStringLiteral("Service Labor");

// Limits in whole units scaled by kScale: 100000 hours and 1000 per hour.
const db::Currency kMostHours = db::Currency::fromUnits(100000 * db::Currency::kScale);
const db::Currency kMostHourPrice = db::Currency::fromUnits(1000 * db::Currency::kScale);

} // namespace

TFormLaborServiceAdd::TFormLaborServiceAdd(QWidget* parent)
    : LineDialog(parent), m_ui(std::make_unique<Ui_TFormLaborServiceAdd>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    EditLABOR_DESCRIPTION = m_ui->EditLABOR_DESCRIPTION;
    EditQTY_HOURS = m_ui->EditQTY_HOURS;
    EditHOUR_PRICE = m_ui->EditHOUR_PRICE;
    Label1 = m_ui->Label1;
    Label14 = m_ui->Label14;
    ButtonADD_LABOR = m_ui->ButtonADD_LABOR;
    ButtonEXIT = m_ui->ButtonEXIT;
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));

    // Both edits feed the same total, and widgets::guarded wraps each run.
    for (Edit* e : {EditQTY_HOURS, EditHOUR_PRICE})
        connect(e, &QLineEdit::textChanged, this, [this] { widgets::guarded([this] { liveTotal(); }); });

    setValidation(shopwork::MessageKind::MessageBox, kCaption);
    setupLineDialog(kGlobalName, DataModule1 ? DataModule1->LaborByGroup : nullptr, ButtonADD_LABOR, ButtonEXIT,
                    {QStringLiteral("Add labor"), QStringLiteral("Confirm labor change")},
                    {
                        {EditLABOR_DESCRIPTION, "LABOR_DESCRIPTION", false, 196, 195},
                        {EditQTY_HOURS, "QTY_HOURS", true, 10, 0},
                        {EditHOUR_PRICE, "HOUR_PRICE", true, 10, 0},
                    },
                    EditLABOR_DESCRIPTION, Label1, 195);
}

TFormLaborServiceAdd::~TFormLaborServiceAdd()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormLaborServiceAdd == this)
        FormLaborServiceAdd = nullptr;
}

QString TFormLaborServiceAdd::totalText(db::Currency amount)
{
    // For example, 12.5 formats as "12.50", is padded to "   12.50" and gets its leading blank: "
    // 12.50".
    return QStringLiteral(" ") + db::formatNumber(amount).rightJustified(8, QLatin1Char(' '));
}

void TFormLaborServiceAdd::checkLine()
{
    if (EditLABOR_DESCRIPTION->text().isEmpty())
        refuse(EditLABOR_DESCRIPTION, QStringLiteral("Labor description required!                            "));
    if (EditQTY_HOURS->text().isEmpty())
        refuse(EditQTY_HOURS, QStringLiteral("Qty Hours required!                                    "));
    if (EditHOUR_PRICE->text().isEmpty())
        refuse(EditHOUR_PRICE, QStringLiteral("Price/Hour required!                                   "));
}

void TFormLaborServiceAdd::liveTotal()
{
    // An empty label starts at "0.00".
    if (Label14->text().isEmpty())
        Label14->setText(QStringLiteral("0.00"));
    // A missing hours or price shows a zero total; fromText then fails on the empty text and the
    // step ends.
    if (EditQTY_HOURS->text().isEmpty() || EditHOUR_PRICE->text().isEmpty())
        Label14->setText(totalText(db::Currency()));
    // Texts that are no amounts (empty, or pasted) end the step here, silently.
    const auto hours = db::Currency::fromText(EditQTY_HOURS->text());
    const auto price = db::Currency::fromText(EditHOUR_PRICE->text());
    if (!hours || !price)
        return;
    // The total is shown before the limits are tested, so an over-limit value still shows its
    // product; 2.5 hours at 40.00 shows "   100.00".
    Label14->setText(totalText(db::Currency::fromDecimal(hours->toDecimal() * price->toDecimal())));
    // The limits only warn: the values stay, and the main button does not test them.
    if (*hours > kMostHours) {
        shopwork::say(shopwork::MessageKind::MessageBox,
                      QStringLiteral("Incorrect Qty Hours! Maximum is 100.000!            "), kCaption);
        EditQTY_HOURS->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (*price > kMostHourPrice) {
        shopwork::say(shopwork::MessageKind::MessageBox,
                      QStringLiteral("Incorret Price/Hour! Maximum is $ 1.000.00!         "), kCaption);
        EditHOUR_PRICE->setFocus(Qt::OtherFocusReason);
    }
}

namespace shopwork {

TFormLaborServiceAdd* createFormLaborServiceAdd(QWidget* parent)
{
    // Made once; later calls return the same dialog and ignore their parent argument.
    if (!FormLaborServiceAdd)
        FormLaborServiceAdd = new TFormLaborServiceAdd(parent);
    return FormLaborServiceAdd;
}

} // namespace shopwork
