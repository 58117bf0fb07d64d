// The invoice printout: its layout from the three inputs through the canvas's recording,
// its reading of the file, and the order window's "Invoice" hand-over to a PDF file.

#include "ShopworkFixture.h"

#include "platform/db/Format.h"
#include "platform/report/OutputOptions.h"
#include "platform/report/Report.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "shopwork/InvoicePrintout.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

using namespace shopwork;
using report::Align;
using report::Op;

namespace {

InvoiceData sample()
{
    InvoiceData d;
    d.number = 42;
    d.date = "03/01/2024";
    d.custName = "ADAMS";
    d.companyName = "OUR SHOP";
    d.companyAddress = "1 MAIN ST";
    d.companyCity = "TOWN";
    d.companyState = "ST";
    d.companyPhone = "555";
    d.companyEmail = "shop@example.com";
    return d;
}

InvoiceShown shownSample()
{
    InvoiceShown s;
    s.title = "INVOICE";
    s.notes = "NOTES";
    s.discount = "5";
    s.partsTotal = "40.00";
    s.laborTotal = "60.00";
    s.taxTotal = "1.00";
    s.dueTotal = "96.00";
    s.colour = QColor(0, 0, 255);
    return s;
}

report::Recording runInvoice(const InvoiceData& d, const InvoiceShown& s, const InvoiceSettings& set,
                             QSizeF paper = report::Report::a4Cm())
{
    report::Report r;
    setUpInvoice(r, d, s, set);
    return r.record(paper);
}

QList<Op> textsOf(const report::Page& p)
{
    QList<Op> out;
    for (const Op& o : p.ops())
        if (o.kind == Op::Text)
            out << o;
    return out;
}

// The texts of the body after the column titles of a page, in drawing order.
QList<Op> bodyTexts(const report::Page& p)
{
    const QList<Op> all = textsOf(p);
    int i = 0;
    while (i < all.size() && all[i].text != "Amount")
        ++i;
    return all.mid(i + 1);
}

const Op* find(const QList<Op>& ops, const QString& text)
{
    for (const Op& o : ops)
        if (o.text == text)
            return &o;
    return nullptr;
}

} // namespace

// Part and labor descriptions split at 55 / 65 characters; an empty one prints the number
// (or "Labor - ") with its amounts, and every line counts in the subtotal.
TEST(InvoiceLayout, DescriptionSplitsAndEmptyDescriptions)
{
    const QString a55(55, 'A'), b55(55, 'B'), c55(55, 'C');
    const QString a65(65, 'a'), b65(65, 'b'), c65(65, 'c');
    struct Case {
        const char* name;
        bool labor;
        QString description;
        QStringList lines; // texts printed at the description's place, one per line
    };
    const QList<Case> cases = {
        {"part, empty", false, "", {}},
        {"part, 30", false, QString(30, 'A'), {QString(30, 'A')}},
        {"part, 55", false, a55, {a55}},
        {"part, 56", false, a55 + "B", {a55, "B"}},
        {"part, 120", false, a55 + b55 + "CCCCCCCCCC", {a55, b55, "CCCCCCCCCC"}},
        {"part, 180 prints 165", false, a55 + b55 + c55 + QString(15, 'D'), {a55, b55, c55}},
        {"part, trimmed", false, "  PADS  ", {"PADS"}},
        {"labor, empty", true, "", {"Labor - "}},
        {"labor, 65", true, a65, {"Labor - " + a65}},
        {"labor, 66", true, a65 + "b", {"Labor - " + a65, "        b"}},
        {"labor, 196 prints 195", true, a65 + b65 + c65 + "d", {"Labor - " + a65, "        " + b65, "        " + c65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceData d = sample();
        InvoiceGroup g;
        g.name = "BRAKES";
        if (c.labor)
            g.labor << InvoiceLaborLine{c.description, 1.5, 1000};
        else
            g.parts << InvoicePartLine{"P-1", c.description, 2, 1234.5};
        d.groups << g;
        InvoiceShown s = shownSample();
        s.subtotals = true;
        const auto rec = runInvoice(d, s, {});
        const QList<Op> body = bodyTexts(rec.pages[0]);
        const double descX = c.labor ? 1 : 4;
        QStringList printed;
        QList<double> ys;
        for (const Op& o : body)
            if (o.x == descX && o.align == Align::Left && o.text != "BRAKES" && o.text != "P-1") {
                printed << o.text;
                ys << o.y;
            }
        // Labor lines share x 1 with the footer's signature lines: keep the body's.
        if (c.labor)
            printed = printed.mid(0, c.lines.size());
        EXPECT_EQ(printed, c.lines);
        for (int i = 1; i < ys.size() && i < c.lines.size(); ++i)
            EXPECT_GT(ys[i], ys[i - 1]);
        // The amounts stand on the line's first row, right-aligned at their columns.
        const QString qty = c.labor ? "1.50/hr" : "2.00@";
        const QString price = c.labor ? "1,000.00" : "1,234.50";
        const QString amount = c.labor ? "1,500.00" : "2,469.00";
        const Op* q = find(body, qty);
        const Op* p = find(body, price);
        ASSERT_NE(q, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(q->align, Align::Right);
        EXPECT_DOUBLE_EQ(q->x, 15.8);
        EXPECT_DOUBLE_EQ(p->x, 18.1);
        int amounts = 0;
        for (const Op& o : body)
            if (o.text == amount && o.x == 20.4 && o.align == Align::Right)
                ++amounts;
        EXPECT_EQ(amounts, 2) << "the line's amount and the group's subtotal";
        if (!c.labor)
            EXPECT_NE(find(body, "P-1"), nullptr);
    }
}

// CB2 adds the subtotal rows per group; CB1 prints the notes' first 100 characters in bold.
TEST(InvoiceLayout, PrintNotesAndSubtotalsBoxes)
{
    const QString notes = QString(100, 'N') + "CUT";
    for (bool cb1 : {false, true})
        for (bool cb2 : {false, true}) {
            SCOPED_TRACE(QString("CB1 %1 CB2 %2").arg(cb1).arg(cb2).toStdString());
            InvoiceData d = sample();
            InvoiceGroup g;
            g.name = "OIL";
            g.parts << InvoicePartLine{"P-OIL", "OIL", 4, 5} << InvoicePartLine{"P-F", "FILTER", 1, 7.25};
            g.labor << InvoiceLaborLine{"CHANGE", 0.5, 30};
            d.groups << g;
            InvoiceShown s = shownSample();
            s.notes = notes;
            s.printNotes = cb1;
            s.subtotals = cb2;
            const QList<Op> body = bodyTexts(runInvoice(d, s, {}).pages[0]);
            const Op* parts = find(body, "Parts:");
            const Op* labor = find(body, "Labor:");
            EXPECT_EQ(parts != nullptr, cb2);
            EXPECT_EQ(labor != nullptr, cb2);
            if (cb2) {
                EXPECT_NE(find(body, "27.25"), nullptr);
                EXPECT_DOUBLE_EQ(parts->x, 18.1);
                EXPECT_EQ(parts->align, Align::Right);
            }
            const Op* n = find(body, QString(100, 'N'));
            EXPECT_EQ(n != nullptr, cb1);
            if (n) {
                EXPECT_TRUE(n->bold);
                EXPECT_DOUBLE_EQ(n->x, 1);
            }
        }
}

// Logo options: which pictures are drawn where, the header logo replacing the company block,
// and the rule of the default layout.
TEST(InvoiceLayout, Logos)
{
    QImage pic(96, 96, QImage::Format_RGB32);
    pic.fill(Qt::red);
    struct Case {
        const char* name;
        std::array<bool, 4> options;
        bool withPictures;
        QList<QPointF> pictures;
        bool companyBlock;
        bool topRule;
    };
    const QList<Case> cases = {
        {"none", {false, false, false, false}, true, {}, true, false},
        {"default without logo", {true, false, false, false}, true, {}, true, true},
        {"small logos", {false, true, false, false}, true, {{1.0, 1.0}, {17.9, 1.0}}, true, false},
        {"header logo", {false, false, true, false}, true, {{1.0, 1.0}}, false, false},
        {"header logo, no picture", {false, false, true, false}, false, {}, false, false},
        {"watermark", {false, false, false, true}, true, {{5.0, 7.0}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceSettings set;
        set.logoOption = c.options;
        if (c.withPictures)
            set.smallLeft = set.smallRight = set.header = set.watermark = pic;
        const auto rec = runInvoice(sample(), shownSample(), set);
        QList<QPointF> drawn;
        bool topRule = false;
        for (const Op& o : rec.pages[0].ops()) {
            if (o.kind == Op::Picture) {
                drawn << QPointF(o.x, o.y);
                EXPECT_EQ(o.image.size(), QSize(96, 96));
            }
            if (o.kind == Op::Line && qAbs(o.y - 1.3) < 1e-9 && o.x == 1.0 && o.x2 == 20.0)
                topRule = true;
        }
        EXPECT_EQ(drawn, c.pictures);
        EXPECT_EQ(topRule, c.topRule);
        const QList<Op> texts = textsOf(rec.pages[0]);
        EXPECT_EQ(find(texts, "OUR SHOP") != nullptr, c.companyBlock);
        EXPECT_EQ(find(texts, "Phone: 555     /    email: shop@example.com") != nullptr, c.companyBlock);
    }
}

// Footer: note lines print at 1 unchanged when not blank; totals as shown, the discount as
// typed, the currency symbol before the due total; line 12 below the signature.
TEST(InvoiceLayout, NoteLinesAndTotals)
{
    struct Case {
        const char* name;
        QStringList notes;
        QString symbol;
        QStringList printedNotes;
        QString due;
    };
    QStringList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen << QString(" NOTE %1 ").arg(i);
    const QList<Case> cases = {
        {"all thirteen", thirteen, "$", thirteen, "$ 96.00"},
        {"blank lines skipped", {"   ", "", "LINE 2"}, "", {"LINE 2"}, " 96.00"},
        {"none", {}, "EUR", {}, "EUR 96.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceSettings set;
        set.notes = c.notes;
        set.currencySymbol = c.symbol;
        const auto rec = runInvoice(sample(), shownSample(), set);
        const QList<Op> texts = textsOf(rec.pages.last());
        QStringList printed;
        for (const Op& o : texts)
            if (o.text.contains("NOTE") || o.text.contains("LINE"))
                printed << o.text;
        EXPECT_EQ(printed, c.printedNotes);
        const Op* due = find(texts, c.due);
        ASSERT_NE(due, nullptr);
        EXPECT_DOUBLE_EQ(due->x, 20.4);
        EXPECT_TRUE(due->bold);
        const Op* disc = find(texts, "5");
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(disc->align, Align::Right);
        const Op* label = find(texts, "Discount......:");
        ASSERT_NE(label, nullptr);
        EXPECT_DOUBLE_EQ(label->x, 14);
        if (c.notes == thirteen) {
            // Line 3 stands beside the discount; line 12 below the signature.
            EXPECT_DOUBLE_EQ(find(texts, thirteen[3])->y, label->y);
            EXPECT_GT(find(texts, thirteen[12])->y, find(texts, "Authorized by ADAMS")->y);
        }
    }
}

// The 51st body advance of the first page starts a page that repeats the whole header;
// further pages hold 49 advances after the break line. The fullest page fits A4 and Letter.
TEST(InvoiceLayout, ABreakRepeatsTheHeader)
{
    InvoiceData d = sample();
    InvoiceGroup g;
    g.name = "MANY";
    for (int i = 1; i <= 120; ++i)
        g.parts << InvoicePartLine{QString("P%1").arg(i), "X", 1, 1};
    d.groups << g;
    for (QSizeF paper : {report::Report::a4Cm(), QSizeF(21.59, 27.94)}) {
        const auto rec = runInvoice(d, shownSample(), {}, paper);
        ASSERT_GE(rec.pages.size(), 3);
        auto partsOn = [&](int page) {
            QStringList out;
            for (const Op& o : textsOf(rec.pages[page]))
                if (o.x == 1 && o.text.startsWith('P') && o.text != "Part #" && o.text != "Phone: ")
                    out << o.text;
            return out;
        };
        // Page 1: the group takes two advances, then 48 parts.
        EXPECT_EQ(partsOn(0).size(), 48);
        EXPECT_EQ(partsOn(0).last(), "P48");
        // Page 2: the break line, then 49 more.
        EXPECT_EQ(partsOn(1).first(), "P49");
        EXPECT_EQ(partsOn(1).size(), 50);
        for (int p = 1; p < rec.pages.size(); ++p) {
            const QList<Op> texts = textsOf(rec.pages[p]);
            EXPECT_NE(find(texts, "OUR SHOP"), nullptr);
            EXPECT_NE(find(texts, "INVOICE 000042"), nullptr);
            EXPECT_NE(find(texts, "Part #"), nullptr);
        }
        for (const auto& page : rec.pages)
            for (const Op& o : page.ops())
                EXPECT_LT(o.y, paper.height() - 1.0);
    }
}

class InvoiceFileTest : public shopworktest::ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        savedFormat = db::shortDateFormat();
        db::setShortDateFormat("mm/dd/yyyy");
    }
    void TearDown() override
    {
        db::setShortDateFormat(savedFormat);
        ShopworkFixture::TearDown();
    }
    QString savedFormat;
};

// Groups in the grid's order with names cut to 20 characters, and only this order's lines.
TEST_F(InvoiceFileTest, ReadsTheOrderGroupsAndLines)
{
    shopfile::exec(file, {
        "INSERT INTO \"Group\" (COD_GROUP, GROUP_NAME) VALUES (3, 'A VERY LONG GROUP NAME OF 30 CH')",
        "INSERT INTO Service_Group (COD_SERVICE, COD_GROUP) VALUES (10, 3), (10, 2)",
        "INSERT INTO Labor_By_Group (COD_GROUP, COD_SERVICE, LABOR_DESCRIPTION, QTY_HOURS, HOUR_PRICE) VALUES "
        "(1, 10, 'SECOND', 1, 1), (2, 11, 'OTHER ORDER', 1, 1)",
    });
    const auto d = loadInvoice(*module->ABSDatabase, 10);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->date, "03/01/2024");
    EXPECT_EQ(d->custName, "ADAMS");
    EXPECT_EQ(d->companyName, "OUR SHOP");
    ASSERT_EQ(d->groups.size(), 3);
    EXPECT_EQ(d->groups[0].name, "BRAKES");
    EXPECT_EQ(d->groups[1].name, "A VERY LONG GROUP NA");
    EXPECT_EQ(d->groups[2].name, "OIL");
    ASSERT_EQ(d->groups[0].parts.size(), 1);
    EXPECT_EQ(d->groups[0].parts[0].description, "PADS FOR 10");
    ASSERT_EQ(d->groups[0].labor.size(), 2);
    EXPECT_EQ(d->groups[0].labor[0].description, "BRAKE WORK 10");
    EXPECT_EQ(d->groups[0].labor[1].description, "SECOND");
    EXPECT_TRUE(d->groups[2].labor.isEmpty());
    EXPECT_FALSE(loadInvoice(*module->ABSDatabase, 99).has_value());
}

// The order window's "Invoice": the paper question, then the report with 2 copies and the
// window's shown texts; No prints nothing. No grid of the window moves. The compact window
// prints a part's quantity without "@" and a labor line's hours without "/hr".
TEST_F(InvoiceFileTest, InvoiceButtonOfTheOrderWindow)
{
    struct Case {
        const char* what;
        int screenWidth;
        bool compact;
        const char* partQty;  // the quantity as printed before the part's price
        const char* laborQty; // the hours as printed before the labor's price
    };
    const Case cases[] = {
        {"wide", 1280, false, "2.00@", "1.50/hr"},
        {"compact", 800, true, "2.00", "1.50"},
    };
    // Both windows exist, as after start-up; the wide one holds the printout.
    auto wide = std::make_unique<TFormServicesWideScreen>();
    auto compact = std::make_unique<TFormServices>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::setScreenWidthOverride(c.screenWidth);
        shopwork::ServiceOrderWindow* w = c.compact ? static_cast<shopwork::ServiceOrderWindow*>(compact.get())
                                                    : static_cast<shopwork::ServiceOrderWindow*>(wide.get());
        ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
        w->show();
        w->CB2->setChecked(true);
        const qint64 groupRow = module->Table16->fieldByName("COD_GROUP")->value().toLongLong();
        const QString pdf = dir.file(QStringLiteral("invoice-%1.pdf").arg(c.what));

        // No: nothing more is asked.
        ui::script()->clear();
        ui::script()->answer(ui::No);
        w->ButtonPRINT_INVOICE->click();
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->requests()[0].text, "Exist paper on the printer?               ");

        // Yes: "Output Options" with 2 copies, then the PDF.
        ui::script()->clear();
        ui::script()->answer(ui::Yes);
        int copies = 0;
        ui::script()->onModal([&](QWidget* dialog) {
            auto* o = qobject_cast<report::OutputOptions*>(dialog);
            if (!o) return 0;
            copies = o->copies();
            o->setDestination(report::Destination::File);
            return int(QDialog::Accepted);
        });
        ui::script()->answerText(pdf);
        w->ButtonPRINT_INVOICE->click();
        EXPECT_EQ(copies, 2);
        ASSERT_TRUE(QFile::exists(pdf));
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(120000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains("BRAKES"));
        EXPECT_TRUE(text.contains("PADS FOR 10"));
        EXPECT_TRUE(text.contains("Labor - BRAKE WORK 10"));
        EXPECT_TRUE(text.contains("Parts:"));
        EXPECT_TRUE(text.contains(w->Panel5->text()));
        EXPECT_TRUE(text.contains(w->DBEdit1->text() + " 000010"));
        // The line's quantity, its price and its amount, in the text as printed.
        const QRegularExpression partLine(QStringLiteral("PADS FOR 10\\s+%1\\s+20\\.00\\s+40\\.00")
                                              .arg(QRegularExpression::escape(c.partQty)));
        const QRegularExpression laborLine(QStringLiteral("BRAKE WORK 10\\s+%1\\s+40\\.00\\s+60\\.00")
                                               .arg(QRegularExpression::escape(c.laborQty)));
        EXPECT_TRUE(text.contains(partLine)) << text.toStdString();
        EXPECT_TRUE(text.contains(laborLine)) << text.toStdString();
        EXPECT_EQ(module->Table16->fieldByName("COD_GROUP")->value().toLongLong(), groupRow);
        EXPECT_EQ(module->Table15->fieldByName("COD_SERVICE")->value().toLongLong(), 10);
        if (qEnvironmentVariableIsSet("KV_KEEP_INVOICE"))
            QFile::copy(pdf, qEnvironmentVariable("KV_KEEP_INVOICE") + "-" + c.what + ".pdf");
        w->close();
    }
    compact.reset();
    wide.reset();
    os::setScreenWidthOverride(0);
}
