#pragma once
// The invoice of a service order, printed on the report canvas.
//
// What it prints comes from three places, all read at the moment of printing:
//   - the file: the order row, its groups (names cut to the group lookup's 20 characters)
//     with their part and labor lines, in the order the order window's grids list them,
//     and the company row. Read by bound queries of its own: no grid or cursor moves.
//   - the order window's shown texts (InvoiceShown): title, notes, the discount as typed,
//     the four total panels, the swatch colour and the two check boxes.
//   - the live settings (InvoiceSettings): currency symbol, disclaimer note lines, logos.
// drawInvoice() lays out a run from those three; the InvoicePrintout widget is the order
// windows' "Invoice" hand-over: registered as "InvoicePrintout", it takes the order window's
// global name, asks the paper question and runs the report ("Service Preview", 2 copies).

#include "platform/db/Money.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

namespace db {
class Database;
}
namespace report {
class Report;
}

namespace shopwork {

struct InvoicePartLine {
    QString codPart, description;
    double qty = 0, price = 0;
};
struct InvoiceLaborLine {
    QString description;
    double hours = 0, price = 0;
};
struct InvoiceGroup {
    QString name;
    QList<InvoicePartLine> parts;
    QList<InvoiceLaborLine> labor;
};

// The stored side of an invoice.
struct InvoiceData {
    qint64 number = 0;
    QString date; // in the short date format
    QString custName, custAddress, custCity, custZip, custPhone;
    QString plate, year, color, model, mark, miles, factoryDate, vin, motor, transm, airCond,
        fourByFour;
    QString companyName, companyAddress, companyCity, companyState, companyPhone, companyEmail;
    QList<InvoiceGroup> groups;
};

// The order window's side.
struct InvoiceShown {
    QString title;        // DBEdit1
    QString notes;        // MemoNOTES
    QString discount;     // EditDISCOUNT, as typed
    QString partsTotal, laborTotal, taxTotal, dueTotal; // Panel2..Panel5
    QColor colour = Qt::black; // Panel7's swatch
    bool printNotes = false;   // CB1 "Print invoice notes"
    bool subtotals = false;    // CB2 "Print Subtotals by group"
    // The compact window's printout: a part's quantity without its "@", a labor line's hours
    // without "/hr".
    bool plainQuantities = false;
};

// The settings' side.
struct InvoiceSettings {
    QString currencySymbol;
    QStringList notes;                   // disclaimer lines 0..12 (fewer when the memo has fewer)
    std::array<bool, 4> logoOption{};    // CheckBox1..CheckBox4 of the logo window
    QImage smallLeft, smallRight, header, watermark;
};

// Reads an order and its lines; nullopt when the file has no order of that number.
std::optional<InvoiceData> loadInvoice(db::Database& database, qint64 number);
// Reads the shown texts of an order window (by its global name) and the live settings.
InvoiceShown invoiceShownOf(const QString& orderWindow);
InvoiceSettings liveInvoiceSettings();

// Sets up the report's events to print the invoice. The inputs are copied.
void setUpInvoice(report::Report& report, const InvoiceData& data, const InvoiceShown& shown,
                  const InvoiceSettings& settings);

// The order window's "Invoice" hand-over, registered under "InvoicePrintout". A hidden
// widget: it only lives as long as its owner (the wide order window) does.
class InvoicePrintout : public QWidget {
    Q_OBJECT
public:
    explicit InvoicePrintout(QWidget* parent = nullptr);
    ~InvoicePrintout() override;
    // Prints the order shown by that order window, after the paper question. False when the
    // answer was No, the order is not in the file, or the run was cancelled.
    bool printFrom(const QString& orderWindow);
};

} // namespace shopwork
