// The part and labor line dialogs: modes, checks, numbers read before anything is written,
// the counters, the live labor total and its warnings.

#include "shopwork/OrderDialogsFixture.h"

#include "data/WindowRegistry.h"
#include "platform/widgets/Edit.h"
#include "shopwork/UnitLaborServiceAdd.h"
#include "shopwork/UnitPartServiceAdd.h"

#include <QLabel>
#include <QPushButton>

using namespace shopworktest;
using shopwork::LineDialogMode;

namespace {

const char* const kPartRequired = "Part number required!                                  ";
const char* const kDescriptionRequired = "Description part required!                             ";
const char* const kLaborRequired = "Labor description required!                            ";
const char* const kHoursRequired = "Qty Hours required!                                    ";
const char* const kPriceRequired = "Price/Hour required!                                   ";
const char* const kHoursWarning = "Incorrect Qty Hours! Maximum is 100.000!            ";
const char* const kPriceWarning = "Incorret Price/Hour! Maximum is $ 1.000.00!         ";

class LineDialogs : public OrderDialogsFixture {
protected:
    void SetUp() override
    {
        OrderDialogsFixture::SetUp();
        if (HasFatalFailure())
            return;
        part = keep(shopwork::createFormPartServiceAdd());
        labor = keep(shopwork::createFormLaborServiceAdd());
    }

    // Pastes a text into an edit as the user does (no key rule applies).
    static void paste(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        testsupport::pasteInto(edit, text);
    }
    static void fill(const std::vector<Edit*>& edits, const QStringList& texts)
    {
        for (size_t i = 0; i < edits.size(); ++i)
            paste(edits[i], texts.value(int(i)));
    }
    // The refusal of a case: one box, from the main button (leaving an edit says nothing).
    static void expectOnly(const QString& message) { EXPECT_EQ(texts(), QStringList{message}); }
    // A case starts from empty edits (a text refused by the case before stays otherwise).
    static void clearAll(const std::vector<Edit*>& edits)
    {
        for (Edit* e : edits)
            e->clear();
    }
    int orderParts() { return count("Parts_By_Group", "COD_SERVICE = 10 AND COD_GROUP = 1"); }
    int orderLabor() { return count("Labor_By_Group", "COD_SERVICE = 10 AND COD_GROUP = 1"); }

    TFormPartServiceAdd* part = nullptr;
    TFormLaborServiceAdd* labor = nullptr;
};

} // namespace

// The opener passes the mode; the main button's caption shows it, Add empties the edits and
// Change fills them from the current line, amounts with two decimals.
TEST_F(LineDialogs, TheModePassedIsShownAndFillsTheEdits)
{
    ASSERT_TRUE(PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Change)));
    EXPECT_EQ(part->ButtonADD_PART->text(), "Confirm part change");
    EXPECT_EQ(part->EditCOD_PART->text(), "P-PAD");
    EXPECT_EQ(part->EditQTY_PART->text(), "2.00");
    EXPECT_EQ(part->EditSELL_PRICE->text(), "20.00");
    EXPECT_EQ(part->EditDESCRIPTION_PART->text(), "PADS FOR 10");
    EXPECT_EQ(part->EditSUPPLIER_NAME->text(), "");
    ASSERT_TRUE(PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Add)));
    EXPECT_EQ(part->ButtonADD_PART->text(), "Add parts");
    EXPECT_EQ(part->EditCOD_PART->text(), "");

    ASSERT_TRUE(PassToWindow("FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Change)));
    EXPECT_EQ(labor->ButtonADD_LABOR->text(), "Confirm labor change");
    EXPECT_EQ(labor->EditLABOR_DESCRIPTION->text(), "BRAKE WORK 10");
    EXPECT_EQ(labor->EditQTY_HOURS->text(), "1.50");
    EXPECT_EQ(labor->EditHOUR_PRICE->text(), "40.00");
    EXPECT_EQ(labor->Label14->text(), "    60.00");
    ASSERT_TRUE(PassToWindow("FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Add)));
    EXPECT_EQ(labor->ButtonADD_LABOR->text(), "Add labor");
    EXPECT_EQ(labor->EditLABOR_DESCRIPTION->text(), "");
}

// Add mode: the checks in their order, the defaults of an empty quantity and price, every
// number read before anything is written, texts stored as typed.
TEST_F(LineDialogs, PartAddRules)
{
    struct Case {
        QStringList typed;        // part number, quantity, price, description, supplier
        const char* message;      // nullptr: added
        const char* focus;        // the edit at fault (or, added, the part number again)
        QStringList edits;        // the edits afterwards
        QStringList stored;       // added: COD_PART, QTY_PART, SELL_PRICE, DESCRIPTION_PART, SUPPLIER_NAME
    };
    const Case cases[] = {
        {{"", "1", "2", "PADS", ""}, kPartRequired, "EditCOD_PART", {"", "1", "2", "PADS", ""}, {}},
        {{"P1", "", "", "", ""}, kDescriptionRequired, "EditDESCRIPTION_PART", {"P1", "0", "0.00", "", ""}, {}},
        {{"P1", "abc", "2", "PADS", ""}, "'abc' is not a valid floating point value", "EditQTY_PART",
         {"P1", "abc", "2", "PADS", ""}, {}},
        {{"P1", "2", "1,000", "PADS", ""}, "'1,000' is not a valid floating point value", "EditSELL_PRICE",
         {"P1", "2", "1,000", "PADS", ""}, {}},
        {{"P1", "", "", "PADS", ""}, nullptr, "EditCOD_PART", {"", "", "", "", ""},
         {"P1", "0", "0", "PADS", "<null>"}},
        {{"P'%_1", "1.5", "2.25", "A \"Q\" 50% _X", "S'1"}, nullptr, "EditCOD_PART", {"", "", "", "", ""},
         {"P'%_1", "1.5", "2.25", "A \"Q\" 50% _X", "S'1"}},
    };
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(part));
    const std::vector<Edit*> edits{part->EditCOD_PART, part->EditQTY_PART, part->EditSELL_PRICE,
                                   part->EditDESCRIPTION_PART, part->EditSUPPLIER_NAME};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        clearAll(edits);
        ui::script()->clear();
        const int before = orderParts();
        fill(edits, c.typed);
        part->ButtonADD_PART->click();
        QStringList now;
        for (Edit* e : edits)
            now << e->text();
        EXPECT_EQ(now, c.edits);
        EXPECT_EQ(focusName(), c.focus);
        EXPECT_TRUE(part->isVisible()) << "add mode stays open";
        EXPECT_FALSE(module->Table19->isEditing());
        if (c.message) {
            expectOnly(c.message);
            EXPECT_EQ(orderParts(), before) << "nothing written";
            continue;
        }
        EXPECT_TRUE(texts().isEmpty());
        ASSERT_EQ(orderParts(), before + 1);
        const QString where = "WHERE COD_TRANSACTION = (SELECT max(COD_TRANSACTION) FROM Parts_By_Group)";
        EXPECT_EQ(value("SELECT COD_PART FROM Parts_By_Group " + where), c.stored[0]);
        EXPECT_EQ(value("SELECT QTY_PART FROM Parts_By_Group " + where).toDouble(), c.stored[1].toDouble());
        EXPECT_EQ(value("SELECT SELL_PRICE FROM Parts_By_Group " + where).toDouble(), c.stored[2].toDouble());
        EXPECT_EQ(value("SELECT DESCRIPTION_PART FROM Parts_By_Group " + where), c.stored[3]);
        EXPECT_EQ(value("SELECT SUPPLIER_NAME FROM Parts_By_Group " + where), c.stored[4]);
        EXPECT_EQ(value("SELECT COD_SERVICE || '/' || COD_GROUP FROM Parts_By_Group " + where), "10/1");
    }
    // The message boxes are captioned "Service Parts"; the conversion message is the field's.
    EXPECT_EQ(module->Table19->recordCount(), 3) << "the order's part grid shows the new lines";
}

// A pasted text that is no amount is left without a word: the focus goes where the click sent
// it, and Exit, clicked while the text stands, leaves the dialog (only the main button refuses
// the text). An amount leaves the same way.
TEST_F(LineDialogs, LeavingAnAmountSaysNothingAndExitLeaves)
{
    struct Case {
        bool partDialog;
        const char* edit;
        const char* text;
    };
    const Case cases[] = {
        {true, "EditQTY_PART", "2X"},      {true, "EditSELL_PRICE", "1,000"},
        {false, "EditQTY_HOURS", "1..5"},  {false, "EditHOUR_PRICE", "4O"},
        {true, "EditQTY_PART", "2.5"},     {false, "EditHOUR_PRICE", "40"},
    };
    const int lines = count("Parts_By_Group") + count("Labor_By_Group");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        QWidget* dialog = c.partDialog ? static_cast<QWidget*>(part) : labor;
        PassToWindow(c.partDialog ? "FormPartServiceAdd" : "FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Add));
        ASSERT_TRUE(showActive(dialog));
        auto* edit = dialog->findChild<Edit*>(c.edit);
        ASSERT_TRUE(edit);
        ui::script()->clear();
        paste(edit, c.text);
        QLineEdit* description = c.partDialog ? part->EditDESCRIPTION_PART : labor->EditLABOR_DESCRIPTION;
        QTest::mouseClick(description, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), description);
        EXPECT_EQ(edit->text(), c.text);
        QTest::mouseClick(c.partDialog ? part->ButtonEXIT : labor->ButtonEXIT, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(count("Parts_By_Group") + count("Labor_By_Group"), lines) << "nothing written";
        edit->clear();
    }
}

TEST_F(LineDialogs, LaborAddRules)
{
    struct Case {
        QStringList typed;   // description, hours, price
        const char* message; // nullptr: added
        const char* focus;
    };
    const Case cases[] = {
        {{"", "1", "2"}, kLaborRequired, "EditLABOR_DESCRIPTION"},
        {{"TUNE", "", "2"}, kHoursRequired, "EditQTY_HOURS"},
        {{"TUNE", "1", ""}, kPriceRequired, "EditHOUR_PRICE"},
        {{"TUNE", "1..5", "2"}, "'1..5' is not a valid floating point value", "EditQTY_HOURS"},
        {{"TUNE", "1", "x"}, "'x' is not a valid floating point value", "EditHOUR_PRICE"},
        {{"TUNE 'A' 100%", "2.5", "40"}, nullptr, "EditLABOR_DESCRIPTION"},
    };
    PassToWindow("FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(labor));
    const std::vector<Edit*> edits{labor->EditLABOR_DESCRIPTION, labor->EditQTY_HOURS, labor->EditHOUR_PRICE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.join('|').toStdString());
        clearAll(edits);
        ui::script()->clear();
        const int before = orderLabor();
        fill(edits, c.typed);
        labor->ButtonADD_LABOR->click();
        EXPECT_EQ(focusName(), c.focus);
        if (c.message) {
            expectOnly(c.message);
            EXPECT_EQ(ui::script()->last()->caption, c.message[0] == '\'' ? "Error" : "Service Labor");
            EXPECT_EQ(orderLabor(), before);
            EXPECT_EQ(labor->EditLABOR_DESCRIPTION->text(), c.typed[0]) << "the edits keep their texts";
            continue;
        }
        EXPECT_TRUE(texts().isEmpty());
        EXPECT_EQ(orderLabor(), before + 1);
        EXPECT_EQ(value("SELECT LABOR_DESCRIPTION || '|' || QTY_HOURS || '|' || HOUR_PRICE FROM Labor_By_Group "
                        "WHERE COD_SERVICE = 10 AND LABOR_DESCRIPTION LIKE 'TUNE%'"),
                  "TUNE 'A' 100%|2.5|40.0");
        EXPECT_EQ(labor->EditLABOR_DESCRIPTION->text(), "");
    }
}

// Change mode: the line is taken on activation and changed in place; a number that is no
// number leaves it as it was; Exit and the close box release it unchanged.
TEST_F(LineDialogs, PartChangeRules)
{
    db::Dataset* lines = module->Table19;
    const QString stored = "SELECT QTY_PART || '|' || SELL_PRICE FROM Parts_By_Group WHERE DESCRIPTION_PART = 'PADS FOR 10'";

    // A pasted non-number: the field's message, nothing written, the line still taken.
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Change));
    ASSERT_TRUE(showActive(part));
    EXPECT_EQ(lines->state(), db::DataSetState::Edit);
    EXPECT_EQ(focusName(), "EditCOD_PART");
    paste(part->EditQTY_PART, "3");
    paste(part->EditSELL_PRICE, "2O.5");
    part->ButtonADD_PART->click();
    EXPECT_EQ(texts(), QStringList{"'2O.5' is not a valid floating point value"});
    EXPECT_EQ(focusName(), "EditSELL_PRICE");
    EXPECT_EQ(value(stored), "2.0|20.0");
    EXPECT_EQ(lines->state(), db::DataSetState::Edit);
    EXPECT_FALSE(lines->modified());

    // Exit: released unchanged.
    part->ButtonEXIT->click();
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(lines->state(), db::DataSetState::Browse);
    EXPECT_EQ(value(stored), "2.0|20.0");

    // Confirm: changed, closed.
    ui::script()->clear();
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Change));
    ASSERT_TRUE(showActive(part));
    paste(part->EditQTY_PART, "3");
    part->ButtonADD_PART->click();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(value(stored), "3.0|20.0");
    EXPECT_EQ(lines->state(), db::DataSetState::Browse);
    EXPECT_EQ(count("Parts_By_Group"), 3) << "no line added";

    // The close box: the line stays taken, unchanged, until the cursor's next use drops it.
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Change));
    ASSERT_TRUE(showActive(part));
    paste(part->EditQTY_PART, "9");
    part->close();
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(lines->state(), db::DataSetState::Edit);
    lines->refresh();
    EXPECT_EQ(lines->state(), db::DataSetState::Browse);
    EXPECT_EQ(value(stored), "3.0|20.0");
}

// The live total: "%s %8.2n" of the product; the limits only warn, at each change, and the
// line can still be added.
TEST_F(LineDialogs, LaborLiveTotalAndLimits)
{
    struct Case {
        const char* hours;
        const char* price;
        const char* total;
        const char* warning;   // nullptr: none
        const char* focus;     // after the warning
    };
    const Case cases[] = {
        {"2.5", "40", "   100.00", nullptr, nullptr},
        {"", "40", "     0.00", nullptr, nullptr},
        {"2", "", "     0.00", nullptr, nullptr},
        {"1234", "100", " 123,400.00", nullptr, nullptr},
        {"100000", "1", " 100,000.00", nullptr, nullptr},
        {"100001", "1", " 100,001.00", kHoursWarning, "EditQTY_HOURS"},
        {"1", "1000", " 1,000.00", nullptr, nullptr},
        {"1", "1000.01", " 1,000.01", kPriceWarning, "EditHOUR_PRICE"},
        {"0.333", "0.5", "     0.17", nullptr, nullptr},
    };
    PassToWindow("FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(labor));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + " x " + c.price);
        labor->EditQTY_HOURS->clear();
        labor->EditHOUR_PRICE->clear();
        labor->EditLABOR_DESCRIPTION->setFocus();
        ui::script()->clear();
        paste(labor->EditHOUR_PRICE, c.price);
        paste(labor->EditQTY_HOURS, c.hours);
        EXPECT_EQ(labor->Label14->text(), c.total);
        if (c.warning) {
            ASSERT_FALSE(texts().isEmpty());
            EXPECT_EQ(texts().last(), c.warning);
            EXPECT_EQ(ui::script()->last()->caption, "Service Labor");
            EXPECT_EQ(focusName(), c.focus);
        } else {
            EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
        }
    }
    // A text that is no number leaves the total as it stood.
    paste(labor->EditHOUR_PRICE, "4x");
    EXPECT_EQ(labor->Label14->text(), "     0.17");

    // Above the limit, the line is still added.
    ui::script()->clear();
    paste(labor->EditLABOR_DESCRIPTION, "LONG JOB");
    paste(labor->EditHOUR_PRICE, "1");
    paste(labor->EditQTY_HOURS, "100001");
    labor->ButtonADD_LABOR->click();
    EXPECT_EQ(count("Labor_By_Group", "LABOR_DESCRIPTION = 'LONG JOB' AND COD_SERVICE = 10"), 1);
}

TEST_F(LineDialogs, CountersAndKeys)
{
    EXPECT_EQ(part->Label6->text(), "195 digits Remaining");
    EXPECT_EQ(labor->Label1->text(), "195 digits Remaining");
    ASSERT_TRUE(showActive(part));
    QTest::keyClicks(part->EditDESCRIPTION_PART, "abc");
    EXPECT_EQ(part->EditDESCRIPTION_PART->text(), "ABC");
    EXPECT_EQ(part->Label6->text(), "162 digits remaining");
    paste(part->EditDESCRIPTION_PART, QString(170, 'X'));
    EXPECT_EQ(part->EditDESCRIPTION_PART->textLength(), 165);
    EXPECT_EQ(part->Label6->text(), "0 digits remaining");
    part->EditDESCRIPTION_PART->clear();
    EXPECT_EQ(part->Label6->text(), "165 digits remaining");
    // A character beyond the basic plane counts once.
    paste(labor->EditLABOR_DESCRIPTION, QString::fromUtf8("\xF0\x9F\x94\xA7 OK"));
    EXPECT_EQ(labor->Label1->text(), "191 digits remaining");

    // Amount keys: no point first, no second point, no letters.
    part->EditQTY_PART->clear();
    part->EditQTY_PART->setFocus();
    QTest::keyClicks(part->EditQTY_PART, ".1a.5.b2");
    EXPECT_EQ(part->EditQTY_PART->text(), "1.52");
    // Enter moves on.
    QTest::keyClick(part->EditQTY_PART, Qt::Key_Return);
    EXPECT_EQ(focusName(), "EditSELL_PRICE");
}

// Adding writes to the order open in the order cursor and to its current group.
TEST_F(LineDialogs, NewLinesGoToTheOpenOrderAndItsCurrentGroup)
{
    openOrder(11); // group OIL (2)
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(part));
    paste(part->EditCOD_PART, "F-1");
    paste(part->EditDESCRIPTION_PART, "FILTER");
    part->ButtonADD_PART->click();
    EXPECT_EQ(value("SELECT COD_SERVICE || '/' || COD_GROUP FROM Parts_By_Group WHERE COD_PART = 'F-1'"), "11/2");
    EXPECT_EQ(module->Table19->recordCount(), 2);
}

// A message box never moves the focus: the window's activation does not run when a box gives
// the activation back.
TEST_F(LineDialogs, AMessageBoxNeverMovesTheFocus)
{
    RealBoxes boxes;
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(part));
    paste(part->EditCOD_PART, "P1");
    part->ButtonADD_PART->click();
    ASSERT_EQ(boxes.texts, QStringList{kDescriptionRequired});
    ASSERT_TRUE(showActive(part));
    EXPECT_EQ(focusName(), "EditDESCRIPTION_PART");

    PassToWindow("FormLaborServiceAdd", QVariant::fromValue(LineDialogMode::Add));
    ASSERT_TRUE(showActive(labor));
    paste(labor->EditHOUR_PRICE, "1001");
    paste(labor->EditQTY_HOURS, "1");
    ASSERT_EQ(boxes.texts.last(), kPriceWarning);
    ASSERT_TRUE(showActive(labor));
    EXPECT_EQ(focusName(), "EditHOUR_PRICE");
}
