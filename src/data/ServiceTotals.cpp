#include "data/ServiceTotals.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/Format.h"
#include "platform/os/Paths.h"

namespace {

db::Currency currencyOrZero(const QString& text)
{
    auto v = db::Currency::fromText(text);
    return v ? *v : db::Currency();
}

// The sum over the order's lines of price × quantity: each product taken in floating point,
// each step of the sum rounded into the currency type.
db::Currency sumLines(db::Dataset* lines, const QString& filter, const char* price, const char* quantity)
{
    // The lines stay filtered on the order from one call to the next: the cursor is opened
    // and filtered only when it is closed or shows another order (someone else used it).
    // The sum itself is one query on the file, so it counts the lines whoever changed them.
    if (!lines->active() || !lines->filtered() || lines->filter() != filter) {
        lines->close();
        lines->setFiltered(false);
        lines->setFilter(filter);
        lines->setFiltered(true);
        lines->open();
    }
    // Every row from the first to the end, in one query reading only the two fields.
    return lines->sumOfProducts(QString::fromLatin1(price), QString::fromLatin1(quantity));
}

// The order window's controls that the totals read and write, in this order.
enum TotalsControl { Number, TaxParts, TaxLabor, Discount, Panel1, Panel2, Panel3, Panel4, Panel5 };

void recalcFor(const QString& window)
{
    static WindowControls controls{"EditSERVICE_NUMBER", "EditPerTaxParts", "EditPerTaxLabor", "EditDISCOUNT",
                                   "Panel1", "Panel2", "Panel3", "Panel4", "Panel5"};
    if (!controls.bind(window))
        return;
    const QString number = controls.text(Number);
    if (number.isEmpty())
        return;
    // The number goes to the filter as a number literal, which the filter binds as a value;
    // a text that is no number never reaches it.
    if (!db::parseInteger(number))
        return;
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    const QString filter = QStringLiteral("COD_SERVICE = ") + number.trimmed();
    const db::Currency parts = sumLines(dm->Table27, filter, "SELL_PRICE", "QTY_PART");
    const db::Currency labor = sumLines(dm->Table28, filter, "HOUR_PRICE", "QTY_HOURS");
    const ServiceTotals t = ComputeServiceTotals(parts, labor, controls.text(TaxParts), controls.text(TaxLabor),
                                                 controls.text(Discount));
    controls.setText(Panel1, db::formatNumber(t.total));
    controls.setText(Panel2, db::formatNumber(t.parts));
    controls.setText(Panel3, db::formatNumber(t.labor));
    controls.setText(Panel4, db::formatNumber(t.tax));
    controls.setText(Panel5, db::formatNumber(t.total));
}

} // namespace

ServiceTotals ComputeServiceTotals(db::Currency parts, db::Currency labor, const QString& taxPartsText,
                                   const QString& taxLaborText, const QString& discountText)
{
    const db::Decimal p = parts.toDecimal();
    const db::Decimal l = labor.toDecimal();
    const db::Decimal tp = currencyOrZero(taxPartsText).toDecimal();
    const db::Decimal tl = currencyOrZero(taxLaborText).toDecimal();
    const db::Decimal d = currencyOrZero(discountText).toDecimal();
    const db::Decimal taxes = (p * tp).percent() + (l * tl).percent();
    ServiceTotals t;
    t.parts = parts;
    t.labor = labor;
    t.total = db::Currency::fromDecimal(l + p + taxes - d);
    t.tax = db::Currency::fromDecimal(taxes);
    return t;
}

namespace {
QString g_onScreen;
}

void SetOrderWindowOnScreen(const QString& global) { g_onScreen = global; }

void ClearOrderWindowOnScreen(const QString& global)
{
    if (g_onScreen == global)
        g_onScreen.clear();
}

QString OrderWindowOnScreen() { return g_onScreen; }

QString OrderWindowForScreen()
{
    const QSize area = os::workArea();
    if (area.width() >= kWideOrderWindowWidth && area.height() >= kWideOrderWindowHeight)
        return QStringLiteral("FormServicesWideScreen");
    return QStringLiteral("FormServices");
}

void RecalcServiceTotals()
{
    if (!g_onScreen.isEmpty())
        recalcFor(g_onScreen);
}
