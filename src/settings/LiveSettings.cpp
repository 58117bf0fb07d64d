/*
 * Reads and writes the controls of the settings window and the logo window through the globals
 * FormSettings and FormLogoConstructor, so each call sees what the controls hold at that moment.
 * Every call checks its global for null first, then returns a fixed value or does nothing.
 */
#include "settings/LiveSettings.h"

#include "platform/db/Format.h"
#include "settings/RadioGroup.h"
#include "settings/UnitLogoConstructor.h"
#include "settings/UnitSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

namespace settings {

namespace {

// The pointer to member names which edit is read; the fallback is an empty text unless a design
// value is given.
QString textOf(QLineEdit* TFormSettings::*edit, const QString& designValue = QString())
{
    return FormSettings ? (FormSettings->*edit)->text() : designValue;
}

void setTextOf(QLineEdit* TFormSettings::*edit, const QString& text)
{
    if (FormSettings)
        (FormSettings->*edit)->setText(text);
}
} // namespace

QString partsTaxText() { return textOf(&TFormSettings::Edit1); }
QString laborTaxText() { return textOf(&TFormSettings::Edit2); }
QString discountText() { return textOf(&TFormSettings::Edit3); }
void setPartsTaxText(const QString& text) { setTextOf(&TFormSettings::Edit1, text); }
void setLaborTaxText(const QString& text) { setTextOf(&TFormSettings::Edit2, text); }
void setDiscountText(const QString& text) { setTextOf(&TFormSettings::Edit3, text); }

void fillEmptyNewOrderAmounts()
{
    if (!FormSettings)
        return;
    // Only empty edits get "0.00"; typed values stay.
    for (QLineEdit* e : {FormSettings->Edit1, FormSettings->Edit2, FormSettings->Edit3})
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0.00"));
}

QString currencySymbol() { return textOf(&TFormSettings::Edit4); }
QString invoiceTitle() { return textOf(&TFormSettings::Edit5, QStringLiteral("SERVICE ORDER")); }
// The fallbacks are month first, colour index 0 and black.
int dateOrder() { return FormSettings ? FormSettings->RadioGroup2->itemIndex() : 1; }
int printColorIndex() { return FormSettings ? FormSettings->ComboBox1->currentIndex() : 0; }
QColor printColor() { return FormSettings ? FormSettings->swatchColor() : QColor(0, 0, 0); }
QStringList invoiceNotesLines() { return FormSettings ? FormSettings->notesLines() : QStringList(); }

void applyDateOrder()
{
    // An empty format leaves the process-wide short date format as it was.
    const QString format = dateFormatOf(dateOrder());
    if (!format.isEmpty())
        db::setShortDateFormat(format);
}

bool logoOption(int option)
{
    // Options 1 to 4 map to CheckBox1 to CheckBox4. Any other number, or no logo window, reads as
    // unticked.
    if (!FormLogoConstructor || option < 1 || option > 4)
        return false;
    QCheckBox* boxes[] = {FormLogoConstructor->CheckBox1, FormLogoConstructor->CheckBox2,
                          FormLogoConstructor->CheckBox3, FormLogoConstructor->CheckBox4};
    return boxes[option - 1]->isChecked();
}

QImage logoPicture(Logo which)
{
    if (!FormLogoConstructor)
        return QImage();
    switch (which) {
    case Logo::SmallLeft: return FormLogoConstructor->picture(FormLogoConstructor->Image1);
    case Logo::SmallRight: return FormLogoConstructor->picture(FormLogoConstructor->Image5);
    case Logo::Header: return FormLogoConstructor->picture(FormLogoConstructor->Image2);
    case Logo::Watermark: return FormLogoConstructor->picture(FormLogoConstructor->Image3);
    }
    // Reached only by a value outside the four enumerators.
    return QImage();
}

} // namespace settings
