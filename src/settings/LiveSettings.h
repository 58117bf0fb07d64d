#pragma once
// The live settings, read straight from the settings window's and the logo window's
// controls: a change made in those windows counts at once, before they close. When a window
// does not exist (tests of other windows), its design values stand.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace settings {

// Settings window.
QString partsTaxText();   // Edit1: parts sales tax of a new service order, percent
QString laborTaxText();   // Edit2: labor sales tax, percent
QString discountText();   // Edit3: discount of a new service order, an amount
void setPartsTaxText(const QString& text);
void setLaborTaxText(const QString& text);
void setDiscountText(const QString& text);
// A new service order first writes "0.00" into each of the three that is empty.
void fillEmptyNewOrderAmounts();

QString currencySymbol(); // Edit4
QString invoiceTitle();   // Edit5
int dateOrder();          // RadioGroup2: 0 day first, 1 month first, -1 none
int printColorIndex();    // ComboBox1: 0..9, -1 none
QColor printColor();      // Panel7's swatch
QStringList invoiceNotesLines(); // Memo1, as displayed

// The main window's date step: applies the date order to the process-wide short date
// format ("dd/mm/yyyy" or "mm/dd/yyyy"; unchanged with no item selected). The settings
// window also applies it on every change of the date order.
void applyDateOrder();

// Logo window.
enum class Logo { SmallLeft, SmallRight, Header, Watermark };
bool logoOption(int option);  // CheckBox1..CheckBox4 ticked
QImage logoPicture(Logo which); // null image when empty


} // namespace settings
