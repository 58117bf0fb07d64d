/*
 * Prints a service order's invoice through report::Report. printFrom asks for paper and reads the
 * order number from the order window. loadInvoice then collects the order, company, groups and
 * their part and labor lines with bound SQL. invoiceShownOf takes totals, notes, colour and check
 * boxes from the window's controls, and liveInvoiceSettings takes the notes lines, logos and
 * currency symbol. setUpInvoice copies all three into state shared by the report's header and
 * print callbacks, which drive one InvoiceRun that tracks the lines left on a page and draws
 * header, groups, footer and signature.
 */
#include "shopwork/InvoicePrintout.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TextWidth.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataLink.h"
#include "settings/LiveSettings.h"

#include <QAbstractButton>
#include <QDate>
#include <memory>

namespace shopwork {

namespace {

// The width of the groups' name lookup: longer names print cut to it.
constexpr int kGroupNameWidth = 20;

// With several Services rows for one number, only the first written one is used.
const char* const kOrderSql =
    "SELECT SERVICE_DATE, CUST_NAME, CUST_ADDRESS, CUST_CITY, CUST_ZIP_CODE, CUST_PHONE,"
    " VEHICLE_PLATE, VEHICLE_YEAR, VEHICLE_COLOR, VEHICLE_MODEL, VEHICLE_MARK, VEHICLE_MILES,"
    " VEHICLE_FACTORY_DATE, VEHICLE_VIN, VEHICLE_MOTOR, VEHICLE_TRANSM_TYPE, VEHICLE_AIR_COND,"
    " VEHICLE_FOUR_BY_FOUR FROM Services WHERE COD_SERVICE = ?1 ORDER BY rowid LIMIT 1";
// Only the first My_Company row is read; without one the company fields stay empty.
const char* const kCompanySql =
    "SELECT COMPANY_NAME, COMPANY_ADDRESS, COMPANY_CITY, COMPANY_STATE, COMPANY_PHONE,"
    " COMPANY_EMAIL FROM My_Company ORDER BY rowid LIMIT 1";
// The groups grid lists an order's groups by its index on the order number: equal keys in
// the order they were written.
const char* const kGroupsSql =
    "SELECT g.COD_GROUP, (SELECT n.GROUP_NAME FROM \"Group\" n WHERE n.COD_GROUP = g.COD_GROUP)"
    " FROM Service_Group g WHERE g.COD_SERVICE = ?1 ORDER BY g.rowid";
// COD_GROUP is bound as ?1 and COD_SERVICE as ?2; rowid order prints the lines in the order they
// were written.
const char* const kPartsSql =
    "SELECT COD_PART, DESCRIPTION_PART, QTY_PART, SELL_PRICE FROM Parts_By_Group"
    " WHERE COD_GROUP = ?1 AND COD_SERVICE = ?2 ORDER BY rowid";
const char* const kLaborSql =
    "SELECT LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE FROM Labor_By_Group"
    " WHERE COD_GROUP = ?1 AND COD_SERVICE = ?2 ORDER BY rowid";

// A NULL column gives an empty string.
QString str(db::Statement& st, int i) { return st.column(i).toString(); }

// Characters from..from+n-1 (1-based), counted as characters.
QString midChars(const QString& text, int from, int n)
{
    // The skipped prefix's size() is its UTF-16 length, so the offset stays right when a counted
    // character is a surrogate pair. For example, midChars("ABCDEFG", 3, 2) skips "AB" and returns
    // "CD".
    const QString skipped = db::leftChars(text, from - 1);
    return db::leftChars(text.mid(skipped.size()), n);
}

QString money(db::Currency c) { return db::formatNumber(c); }

db::Currency product(double a, double b)
{
    // The multiplication is done in Decimal rather than in double; for example, 3 × 19.99 gives
    // exactly 59.97.
    return db::Currency::fromDecimal(db::Decimal::fromDouble(a) * db::Decimal::fromDouble(b));
}

// One run of the invoice: the line budget and the drawing steps.
class InvoiceRun {
public:
    InvoiceRun(report::Report& r, const InvoiceData& d, const InvoiceShown& s,
               const InvoiceSettings& set)
        : r(r), d(d), s(s), set(set) {}

    void header();
    void body();

private:
    void nextLine();
    void rule(double offset, double x1, double x2);
    void fullRule(double offset) { rule(offset, report::Report::kMargin, r.pageWidth() - report::Report::kMargin); }
    void shortRule(double offset) { rule(offset, report::Report::kMargin + 19.6, r.pageWidth() - report::Report::kMargin - 2); }
    void groupRule(double offset) { rule(offset, report::Report::kMargin, r.pageWidth() - 18); }
    void amounts(const QString& qty, double price, db::Currency amount);
    void picture(bool option, double x, double y, const QImage& img);
    QString note(int i) const;

    report::Report& r;
    const InvoiceData& d;
    const InvoiceShown& s;
    const InvoiceSettings& set;
    // How many more times nextLine may advance a line before it must start a new page.
    int linesLeft = 0;
};

void InvoiceRun::nextLine()
{
    // For example, at 1 the call moves one line and leaves 0; the next call starts a page, moves
    // to its first line and sets 49 again.
    if (linesLeft > 0) {
        --linesLeft;
        r.newLine();
    } else {
        r.newPage();
        r.newLine();
        linesLeft = 49;
    }
    // The colour is set again on every line, including after a page break.
    r.setFontColor(s.colour);
}

void InvoiceRun::rule(double offset, double x1, double x2)
{
    // The rule is drawn 2 wide in the shown colour, offset from the current line's y position.
    r.setPen(2, s.colour);
    const double y = r.yPos() + offset;
    r.drawLine(x1, y, x2, y);
}

void InvoiceRun::picture(bool option, double x, double y, const QImage& img)
{
    if (option && !img.isNull())
        r.drawPicture(x, y, img);
}

QString InvoiceRun::note(int i) const
{
    // A blank or whitespace-only note, or an index past the list, returns empty, and the caller
    // then prints nothing for that line.
    if (i < 0 || i >= set.notes.size() || set.notes.at(i).trimmed().isEmpty())
        return QString();
    return set.notes.at(i);
}

void InvoiceRun::header()
{
    // The page budget starts again at each header.
    linesLeft = 49;
    r.setFont(QStringLiteral("Arial"), 8);
    r.setBold(true);
    r.setItalic(false);
    // Logo option 1 draws a rule at the top.
    if (set.logoOption[0])
        fullRule(0.3);
    nextLine();
    nextLine();
    // Both small logos follow option 2, the header picture option 3 and the watermark option 4.
    picture(set.logoOption[1], 1.0, 1.0, set.smallLeft);
    picture(set.logoOption[1], 17.9, 1.0, set.smallRight);
    picture(set.logoOption[2], 1.0, 1.0, set.header);
    picture(set.logoOption[3], 5.0, 7.0, set.watermark);
    // The company's name, address and contacts print as text only when the header picture option
    // is off.
    if (!set.logoOption[2]) {
        r.printCenterPage(d.companyName);
        nextLine();
        r.printCenterPage(d.companyAddress + QStringLiteral(", ") + d.companyCity + QStringLiteral(" / ")
                          + d.companyState);
        nextLine();
        r.printCenterPage(QStringLiteral("Phone: ") + d.companyPhone + QStringLiteral("     /    email: ")
                          + d.companyEmail);
        fullRule(0.2);
    }
    for (int i = 0; i < 3; ++i)
        nextLine();
    r.printLeft(1, QStringLiteral("Date: ") + d.date);
    // The number is zero-padded to 6 digits: 42 prints as "000042"; a longer number prints in
    // full.
    r.printRight(18, s.title + QStringLiteral(" ") + QStringLiteral("%1").arg(d.number, 6, 10, QLatin1Char('0')));
    nextLine();
    nextLine();

    struct Cell { double x; QString text; };
    // Each cell is an x position and its text. The customer's name and address are cut to 30
    // characters, model and mark to 13, and the phone to 22.
    const QList<QList<Cell>> rows = {
        {{1, "Customer: "}, {2.7, db::leftChars(d.custName, 30)}, {9.7, "Plate: "}, {11, d.plate},
         {13.7, "Year: "}, {15.3, d.year}, {18, "Color: "}, {19, d.color}},
        {{1, "Adress:  "}, {2.7, db::leftChars(d.custAddress, 30)}, {9.7, "Model: "},
         {11, db::leftChars(d.model, 13)}, {13.7, "Mark: "}, {15.3, db::leftChars(d.mark, 13)},
         {18, "Miles: "}, {19, d.miles}},
        {{1, "City:    "}, {2.7, d.custCity}, {9.7, "Fab:   "}, {11, d.factoryDate},
         {13.7, "Vin Num: "}, {15.3, d.vin}},
        {{1, "ZipCode: "}, {2.7, d.custZip}, {9.7, "Motor:  "}, {11, d.motor}, {13.7, "Transm: "},
         {15.3, d.transm}},
        {{1, "Phone: "}, {2.7, db::leftChars(d.custPhone, 22)}, {9.7, "A/C:"}, {11, d.airCond},
         {13.7, "4x4:"}, {15.3, d.fourByFour}},
    };
    for (int i = 0; i < rows.size(); ++i) {
        // No line break before the first row, since the header has already moved down.
        if (i > 0)
            nextLine();
        for (const Cell& c : rows[i])
            r.printLeft(c.x, c.text);
    }
    fullRule(0.3);
    nextLine();
    nextLine();
    r.printLeft(1, QStringLiteral("Part #"));
    r.printLeft(4, QStringLiteral("Description"));
    r.printLeft(15.3, QStringLiteral("Qty"));
    r.printLeft(16.5, QStringLiteral("List Price"));
    r.printLeft(19.2, QStringLiteral("Amount"));
    fullRule(0.2);
    nextLine();
    nextLine();
    // The body lines after the header are printed in Courier New, not bold.
    r.setFont(QStringLiteral("Courier New"), 8);
    r.setBold(false);
}

void InvoiceRun::amounts(const QString& qty, double price, db::Currency amount)
{
    r.printRight(15.8, qty);
    r.printRight(18.1, money(db::Currency::fromDouble(price)));
    r.printRight(20.4, money(amount));
}

void InvoiceRun::body()
{
    const QString courier = QStringLiteral("Courier New");
    linesLeft = 50;
    for (const InvoiceGroup& g : d.groups) {
        nextLine();
        r.setFont(courier, 8);
        r.setBold(true);
        r.printLeft(1, g.name);
        groupRule(0.1);
        nextLine();
        r.setBold(false);

        db::Currency partSum;
        for (const InvoicePartLine& p : g.parts) {
            nextLine();
            r.printLeft(1, p.codPart);
            const db::Currency amount = product(p.qty, p.price);
            // A quantity of 2 prints as "2.00@", or as "2.00" for plain quantities.
            QString qty = db::formatFloat(p.qty, QStringLiteral("0.00"));
            if (!s.plainQuantities)
                qty += QStringLiteral("@");
            // The description wraps in 55-character slices. A 120-character description prints
            // characters 1–55, 56–110 and 111–120 on three lines; anything past character 165 does
            // not print.
            const int n = db::charCount(p.description);
            // An empty description still prints the line's amounts: the amount counts in
            // the totals, so the invoice shows where it comes from.
            if (n > 0)
                r.printLeft(4, midChars(p.description, 1, 55).trimmed());
            amounts(qty, p.price, amount);
            if (n > 55) {
                nextLine();
                r.printLeft(4, midChars(p.description, 56, 55).trimmed());
            }
            if (n > 110) {
                nextLine();
                r.printLeft(4, midChars(p.description, 111, 55).trimmed());
            }
            // The exact product is summed, not the formatted amount.
            partSum += amount;
        }
        // The subtotal block appears only when CB2 was checked in the window.
        if (s.subtotals) {
            shortRule(0.2);
            nextLine();
            nextLine();
            r.printRight(18.1, QStringLiteral("Parts:"));
            r.printRight(20.4, money(partSum));
            nextLine();
        }

        db::Currency laborSum;
        const QString indent(8, QLatin1Char(' '));
        for (const InvoiceLaborLine& l : g.labor) {
            nextLine();
            const db::Currency amount = product(l.hours, l.price);
            QString hours = db::formatFloat(l.hours, QStringLiteral("0.00"));
            if (!s.plainQuantities)
                hours += QStringLiteral("/hr");
            const int n = db::charCount(l.description);
            // As with parts, an empty description prints "Labor - " and the amounts.
            r.printLeft(1, QStringLiteral("Labor - ") + midChars(l.description, 1, 65).trimmed());
            amounts(hours, l.price, amount);
            if (n > 65) {
                nextLine();
                r.printLeft(1, indent + midChars(l.description, 66, 65).trimmed());
            }
            if (n > 130) {
                nextLine();
                r.printLeft(1, indent + midChars(l.description, 131, 65).trimmed());
            }
            laborSum += amount;
        }
        if (s.subtotals) {
            shortRule(0.2);
            nextLine();
            nextLine();
            r.printRight(18.1, QStringLiteral("Labor:"));
            r.printRight(20.4, money(laborSum));
        } else {
            // Without subtotals, one empty line separates the groups.
            nextLine();
        }
    }

    r.setFont(courier, 8);
    if (s.printNotes) {
        nextLine();
        nextLine();
        r.setBold(true);
        // The notes print on one line, cut to 100 characters.
        r.printLeft(1, db::leftChars(s.notes, 100));
        r.setBold(false);
    }
    fullRule(0.2);
    for (int i = 0; i < 3; ++i)
        nextLine();

    // The footer: note lines at the left, totals at the right.
    struct Row { const char* label; QString amount; bool shortRuleAfter; };
    // The row without a label leaves a gap before the AMOUNT line. Only Discount is followed by a
    // short rule.
    const QList<Row> rows = {
        {"Parts Total...:", s.partsTotal, false},
        {"Labor Total...:", s.laborTotal, false},
        {"Tax Total.....:", s.taxTotal, false},
        {"Discount......:", s.discount, true},
        {nullptr, QString(), false},
        {"AMOUNT........:", set.currencySymbol + QStringLiteral(" ") + s.dueTotal, false},
    };
    for (int i = 0; i < 12; ++i) {
        r.setFont(courier, 8);
        r.setFontColor(s.colour);
        r.setBold(false);
        const QString line = note(i);
        if (!line.isEmpty())
            r.printLeft(1, line);
        if (i < rows.size() && rows[i].label) {
            r.setBold(true);
            r.printLeft(14, QString::fromLatin1(rows[i].label));
            // Totals print as the window's text shows them; they are not recomputed from the lines
            // above.
            r.printRight(20.4, rows[i].amount);
        }
        if (i < rows.size() && rows[i].shortRuleAfter)
            shortRule(0.1);
        nextLine();
    }
    nextLine();
    nextLine();
    r.setFont(QStringLiteral("Arial"), 8);
    r.setFontColor(s.colour);
    r.setBold(true);
    r.printLeft(1, QString(52, QLatin1Char('_')));
    nextLine();
    r.printLeft(1, QStringLiteral("Authorized by ") + d.custName);
    for (int i = 0; i < 3; ++i)
        nextLine();
    // The thirteenth note line prints last, below the signature line.
    const QString last = note(12);
    if (!last.isEmpty())
        r.printLeft(1, last);
}

} // namespace

std::optional<InvoiceData> loadInvoice(db::Database& database, qint64 number)
{
    auto& conn = database.connection();
    InvoiceData d;
    d.number = number;
    {
        db::Statement st(conn, QString::fromLatin1(kOrderSql));
        st.bind(1, number);
        // With no Services row for the number, nothing is loaded and the caller prints nothing.
        if (!st.step())
            return std::nullopt;
        // An empty or non-ISO stored date prints as an empty date.
        const QDate date = QDate::fromString(str(st, 0), Qt::ISODate);
        d.date = date.isValid() ? db::formatDate(date) : QString();
        QString* fields[] = {&d.custName, &d.custAddress, &d.custCity, &d.custZip, &d.custPhone,
                             &d.plate, &d.year, &d.color, &d.model, &d.mark, &d.miles,
                             &d.factoryDate, &d.vin, &d.motor, &d.transm, &d.airCond,
                             &d.fourByFour};
        // The pointers follow the SELECT's columns 1 to 17; column 0 is the date.
        for (int i = 0; i < int(std::size(fields)); ++i)
            *fields[i] = str(st, i + 1);
        st.reset();
    }
    {
        db::Statement st(conn, QString::fromLatin1(kCompanySql));
        if (st.step()) {
            QString* fields[] = {&d.companyName, &d.companyAddress, &d.companyCity,
                                 &d.companyState, &d.companyPhone, &d.companyEmail};
            for (int i = 0; i < int(std::size(fields)); ++i)
                *fields[i] = str(st, i);
        }
        st.reset();
    }
    QList<QVariant> groupCodes;
    {
        db::Statement st(conn, QString::fromLatin1(kGroupsSql));
        st.bind(1, number);
        while (st.step()) {
            // groupCodes and d.groups grow together, so index i of one belongs to index i of the
            // other.
            groupCodes << st.column(0);
            InvoiceGroup g;
            // When no "Group" row matches, the subquery yields NULL and the name is empty;
            // otherwise it is cut to 20 characters.
            g.name = db::leftChars(str(st, 1), kGroupNameWidth);
            d.groups << g;
        }
        st.reset();
    }
    db::Statement parts(conn, QString::fromLatin1(kPartsSql));
    db::Statement labor(conn, QString::fromLatin1(kLaborSql));
    // The two statements are prepared once and reused for every group; the reset after each loop
    // allows the next bind and step.
    for (int i = 0; i < d.groups.size(); ++i) {
        parts.bind(1, groupCodes[i]);
        parts.bind(2, number);
        while (parts.step())
            d.groups[i].parts << InvoicePartLine{str(parts, 0), str(parts, 1),
                                                 parts.column(2).toDouble(), parts.column(3).toDouble()};
        parts.reset();
        labor.bind(1, groupCodes[i]);
        labor.bind(2, number);
        while (labor.step())
            d.groups[i].labor << InvoiceLaborLine{str(labor, 0), labor.column(1).toDouble(),
                                                  labor.column(2).toDouble()};
        labor.reset();
    }
    return d;
}

InvoiceShown invoiceShownOf(const QString& w)
{
    InvoiceShown s;
    // ControlText reads the shown text of a control in the named window, so titles and totals
    // print as formatted on screen.
    s.title = ControlText(w, QStringLiteral("DBEdit1"));
    s.notes = ControlText(w, QStringLiteral("MemoNOTES"));
    s.discount = ControlText(w, QStringLiteral("EditDISCOUNT"));
    s.partsTotal = ControlText(w, QStringLiteral("Panel2"));
    s.laborTotal = ControlText(w, QStringLiteral("Panel3"));
    s.taxTotal = ControlText(w, QStringLiteral("Panel4"));
    s.dueTotal = ControlText(w, QStringLiteral("Panel5"));
    // Without Panel7, the colour keeps InvoiceShown's default.
    if (QWidget* swatch = FindControl(w, QStringLiteral("Panel7")))
        s.colour = swatch->palette().color(QPalette::Window);
    if (auto* cb = FindControl<QAbstractButton>(w, QStringLiteral("CB1")))
        s.printNotes = cb->isChecked();
    if (auto* cb = FindControl<QAbstractButton>(w, QStringLiteral("CB2")))
        s.subtotals = cb->isChecked();
    // Only the FormServices window prints quantities without "@" and "/hr".
    s.plainQuantities = w == QLatin1String("FormServices");
    return s;
}

InvoiceSettings liveInvoiceSettings()
{
    InvoiceSettings set;
    set.currencySymbol = settings::currencySymbol();
    // At most 13 lines are kept: twelve for the footer and one for the very end.
    set.notes = settings::invoiceNotesLines().mid(0, 13);
    // Settings options 1 to 4 go to logoOption[0] to [3].
    for (int i = 0; i < 4; ++i)
        set.logoOption[i] = settings::logoOption(i + 1);
    set.smallLeft = settings::logoPicture(settings::Logo::SmallLeft);
    set.smallRight = settings::logoPicture(settings::Logo::SmallRight);
    set.header = settings::logoPicture(settings::Logo::Header);
    set.watermark = settings::logoPicture(settings::Logo::Watermark);
    return set;
}

void setUpInvoice(report::Report& report, const InvoiceData& data, const InvoiceShown& shown,
                  const InvoiceSettings& settings)
{
    // The run keeps its own copies: the report may be replayed after the caller's are gone.
    struct Inputs {
        InvoiceData d;
        InvoiceShown s;
        InvoiceSettings set;
        std::unique_ptr<InvoiceRun> run;
    };
    // Both callbacks hold this shared_ptr, so the copied inputs live as long as the report keeps
    // either callback.
    auto in = std::make_shared<Inputs>(Inputs{data, shown, settings, nullptr});
    report.setCaption(QStringLiteral("Service Preview"));
    report.setCopies(2);
    report.onNewPage = nullptr;
    report.onPrintHeader = [in](report::Report& r) {
        // The run is created on the first header and again for any header after body has dropped
        // it, so every print pass starts with a fresh run.
        if (!in->run)
            in->run = std::make_unique<InvoiceRun>(r, in->d, in->s, in->set);
        in->run->header();
    };
    report.onPrint = [in](report::Report& r) {
        // This depends on onPrintHeader having run earlier in the same pass, because run is
        // created only there.
        in->run->body();
        in->run.reset(); // the counters belong to the run
    };
}

InvoicePrintout::InvoicePrintout(QWidget* parent) : QWidget(parent)
{
    // The object name is both the registry key and the receiver's name.
    setObjectName(QStringLiteral("InvoicePrintout"));
    hide();
    RegisterWindow(objectName(), this);
    RegisterReceiver(objectName(), [this](const QVariant& v) {
        try {
            // An exception from the print is shown as an error dialog here instead of going back
            // to the sender.
            printFrom(v.toString());
        } catch (const std::exception& e) {
            widgets::showError(e);
        }
    });
}

InvoicePrintout::~InvoicePrintout()
{
    // Only the instance the registry holds under this name removes the receiver and the entry.
    if (FindWindow(objectName()) != this)
        return;
    RegisterReceiver(objectName(), nullptr);
    UnregisterWindow(objectName());
}

bool InvoicePrintout::printFrom(const QString& orderWindow)
{
    // Any answer other than Yes cancels the print and returns false.
    if (ui::messageDlg(QStringLiteral("Exist paper on the printer?               "),
                       ui::Icon::Question, ui::Yes | ui::No) != ui::Yes)
        return false;
    // Text that does not parse as an integer, or a missing data module or database, stops the
    // print with false.
    const auto number = db::parseInteger(ControlText(orderWindow, QStringLiteral("EditSERVICE_NUMBER")));
    if (!number || !DataModule1 || !DataModule1->ABSDatabase)
        return false;
    const auto data = loadInvoice(*DataModule1->ABSDatabase, *number);
    if (!data)
        return false;
    report::Report report;
    setUpInvoice(report, *data, invoiceShownOf(orderWindow), liveInvoiceSettings());
    // The result is whatever report.execute returns.
    return report.execute();
}

} // namespace shopwork
