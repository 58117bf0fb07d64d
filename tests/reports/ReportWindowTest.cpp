// The report window and the period dialog: the run protocol, the colour and the activation.

#include "platform/db/Format.h"
#include "platform/widgets/DBText.h"
#include "reports/ReportRequest.h"
#include "reports/UnitPeriod.h"
#include "reports/UnitReport.h"
#include "shopwork/ShopworkFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVariantMap>

namespace {

// The fixture records report runs instead of executing them: SetUp installs an executor that
// appends each request to `runs`, so the tests check what would be run without producing output.
// Dates use dd/mm/yyyy, so typed texts such as "31/02/2010" are read as day/month/year.
class ReportWindowTest : public shopworktest::ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        db::setShortDateFormat("dd/mm/yyyy");
        // The lambda captures this, so TearDown resets the executor to nullptr before the fixture
        // goes away. Without that reset, a later run would push into a destroyed vector.
        reports::setReportExecutor([this](const reports::ReportRequest& r) { runs.push_back(r); });
        report = reports::createFormReport();
        period = reports::createFormPeriod();
    }
    void TearDown() override
    {
        delete period;
        delete report;
        reports::setReportExecutor(nullptr);
        ShopworkFixture::TearDown();
    }
    // Only message-box requests are kept, each as "caption|text", so one comparison checks both
    // the caption and the padded text.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& r : ui::script()->requests())
            if (r.kind == ui::Kind::MessageBox)
                out << r.caption + "|" + r.text;
        return out;
    }

    // Requests handed to the executor, in call order; the tests clear it before each case.
    std::vector<reports::ReportRequest> runs;
    TFormReport* report = nullptr;
    TFormPeriod* period = nullptr;
};

// The cases fix the order of the checks. The blank mask "  /  /    " gives "Date required!", while
// an empty string gives "Invalid Date!". The start field is checked first, so a blank start with
// an empty end still says required. A start later than the end is accepted. After a refusal the
// focus goes to the failing edit.
TEST_F(ReportWindowTest, RunProtocolAndMessages)
{
    // The expected texts are padded with blanks to 55 characters, as the box shows them.
    const QString required = QStringLiteral("Date required!").leftJustified(55);
    const QString invalid = QStringLiteral("Invalid Date!").leftJustified(55);
    struct Case {
        const char* start;
        const char* end;
        int rb;
        QString box;      // "" for none
        bool focusStart;  // where the focus goes after a refusal
        int ran;          // report number run, 0 none
    } cases[] = {
        {"  /  /    ", "01/01/2010", 1, required, true, 0},
        {"01/01/2000", "  /  /    ", 1, required, false, 0},
        {"", "01/01/2010", 1, invalid, true, 0},                 // empty: invalid, not required
        {"01/01/2000", "31/02/2010", 1, invalid, false, 0},
        {"  /  /    ", "", 1, required, true, 0},                 // the blank mask before validity
        {"02/01/2010", "01/01/2000", 9, "", true, 9},             // no start-before-end check
        {"01/01/2000", "01/01/2010", 1, "", true, 1},
        {"01/01/2000", "01/01/2010", 12, "", true, 12},
        {"01/01/2000", "01/01/2010", 11, "", true, 11},            // no supplier demanded
    };
    report->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end + " RB" + std::to_string(c.rb));
        // Each case starts with no recorded dialogs and no runs, so boxes() and runs hold only
        // this click's results.
        ui::script()->clear();
        runs.clear();
        report->RB[c.rb]->setChecked(true);
        report->EditStart->setText(c.start);
        report->EditEnd->setText(c.end);
        report->ButtonReportClick();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes().isEmpty());
        } else {
            EXPECT_EQ(boxes(), QStringList{"Report|" + c.box});
            // Either the application's or the window's focus widget may count, since the window
            // need not be active under the test. For an end-date refusal the start edit must not
            // hold focus.
            EXPECT_EQ(QApplication::focusWidget() == report->EditStart || report->focusWidget() == report->EditStart,
                      c.focusStart);
        }
        // The ASSERT ends the case before runs[0] is read when nothing ran.
        ASSERT_EQ(runs.size(), c.ran ? 1u : 0u);
        if (c.ran) {
            EXPECT_EQ(runs[0].number, c.ran);
            EXPECT_EQ(runs[0].startText, c.start);
            // Runs from this window carry a first-page budget of 46 lines; runs from the period
            // dialog carry 50 (see PeriodDialogRunsTheReportOfItsModeWord).
            EXPECT_EQ(runs[0].firstPageLines, 46);
        }
    }
}

// Reports 4, 6 and 8 take their codes from the edits on the window. With the matching edit empty,
// they refuse, show a box and hide the window.
TEST_F(ReportWindowTest, AccountReportsTakeTheShownCodesAndDemandASelection)
{
    report->show();
    report->EditStart->setText("01/01/2000");
    report->EditEnd->setText("01/01/2010");
    const QString cust = report->EditCOD_CUST->text();
    // The first run compares against this text, so the test requires a six-character customer code
    // before relying on it.
    ASSERT_EQ(cust.size(), 6);
    report->RB[4]->setChecked(true);
    report->ButtonReportClick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].custCode, cust);
    EXPECT_EQ(runs[0].supplierCode, report->EditCOD_SUPPLIER->text());

    struct Case {
        int rb;
        DBText* shown;
        const char* what;
    } cases[] = {{4, report->EditCOD_CUST, "customer"}, {6, report->EditCOD_SUPPLIER, "supplier"}, {8, report->EditVin, "vehicle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs.clear();
        ui::script()->clear();
        report->show();
        // An empty edit stands for no record selected on the main screen.
        c.shown->setText(QString()); // nothing current
        report->RB[c.rb]->setChecked(true);
        report->ButtonReportClick();
        EXPECT_TRUE(runs.empty());
        // This text is padded to 53 characters, not 55, e.g. "Select 1 customer on main screen!"
        // plus blanks.
        EXPECT_EQ(boxes(), QStringList{"Report|" + QStringLiteral("Select 1 %1 on main screen!").arg(c.what).leftJustified(53)});
        // Because the window hides, each case shows it again first.
        EXPECT_FALSE(report->isVisible()); // the window closes
    }
}

// Before the first showing, the colour is the palette's button text colour. Each showing then
// reloads the colour and the dates from the settings, while the chosen radio button is kept.
TEST_F(ReportWindowTest, ColourIsTheButtonTextUntilFirstActiveThenTheSettingsAtEveryActivation)
{
    EXPECT_EQ(report->reportColour(), report->palette().color(QPalette::ButtonText));
    report->show();
    EXPECT_EQ(report->reportColour(), QColor(0, 0, 0)); // the settings' colour (design: black)
    EXPECT_EQ(report->ComboBox1->currentIndex(), 0);
    // Index 6 gives red; the run below carries that colour.
    report->ComboBox1Change(6);
    EXPECT_EQ(report->reportColour(), QColor(255, 0, 0));
    // Only the start changes; the end keeps the text the showing put there.
    report->EditStart->setText("05/05/2005");
    report->RB[10]->setChecked(true);
    report->ButtonReportClick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].colour, QColor(255, 0, 0));
    report->hide();
    report->show();
    // Hiding and showing again drops the red and the typed start date.
    EXPECT_EQ(report->reportColour(), QColor(0, 0, 0));
    EXPECT_EQ(report->EditStart->text(), "01/01/2000");
    EXPECT_EQ(report->EditEnd->text(), "01/01/2010");
    EXPECT_TRUE(report->RB[10]->isChecked()); // the choice stays between showings
}

// Activation from the program's own message box resets nothing. Activation after another window of
// the program, here a plain dialog, reloads the dates and the colour.
TEST_F(ReportWindowTest, AMessageBoxResetsNothingAnotherWindowOfTheProgramDoes)
{
    ASSERT_TRUE(showActive(report));
    report->ComboBox1Change(3);
    report->EditStart->setText("");
    {
        // RealBoxes lets real message boxes appear while it lives and records their texts and
        // whether they took the activation. The braces end it before the window is activated
        // again.
        shopworktest::RealBoxes boxesShown;
        report->ButtonReportClick(); // "Invalid Date!" in a box that takes the activation
        EXPECT_TRUE(boxesShown.tookActivation);
        ASSERT_EQ(boxesShown.texts.size(), 1);
    }
    ASSERT_TRUE(showActive(report));
    EXPECT_EQ(report->EditStart->text(), "");
    // The green chosen with index 3 survived the box.
    EXPECT_EQ(report->reportColour(), QColor(0, 128, 0));

    QDialog preview; // the preview, or the output options
    ASSERT_TRUE(showActive(&preview));
    preview.close();
    ASSERT_TRUE(showActive(report));
    EXPECT_EQ(report->EditStart->text(), "01/01/2000");
    // After the other window, the dates and the black from the settings are back.
    EXPECT_EQ(report->reportColour(), QColor(0, 0, 0));
}

TEST_F(ReportWindowTest, AltF4IsDroppedTheCloseRequestCloses)
{
    ASSERT_TRUE(showActive(report));
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    // Alt+F4 reaches the edit as a key press, and the window stays open.
    QApplication::sendEvent(report->EditStart, &altF4);
    EXPECT_TRUE(report->isVisible());
    report->close(); // the window manager's close request, or the close box
    EXPECT_FALSE(report->isVisible());
    report->show();
    // Button1Click also hides the window.
    report->Button1Click();
    EXPECT_FALSE(report->isVisible());
}

// Return in the start edit moves to the end edit without running; Return in the end edit runs the
// checked report, here 2.
TEST_F(ReportWindowTest, EnterMovesToTheEndThenRuns)
{
    ASSERT_TRUE(showActive(report));
    report->RB[2]->setChecked(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(report->EditStart, &enter);
    EXPECT_TRUE(runs.empty());
    QApplication::sendEvent(report->EditEnd, &enter);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].number, 2);
}

TEST_F(ReportWindowTest, PeriodDialogRunsTheReportOfItsModeWord)
{
    report->show();
    report->ComboBox1Change(1);
    report->hide();
    struct Case {
        const char* word;
        int ran;
    } cases[] = {{"Cust Account", 4}, {"Supp Account", 6}, {"My Account", 10}, {"cust account", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        runs.clear();
        period->show();
        ASSERT_TRUE(SetControlText("FormPeriod", "Label2", c.word));
        period->EditStart->setText("02/03/2024");
        period->EditEnd->setText("31/03/2024");
        period->Button1Click();
        EXPECT_FALSE(period->isVisible());
        EXPECT_EQ(report->EditStart->text(), "02/03/2024"); // the dates stay in the report window
        EXPECT_EQ(report->EditEnd->text(), "31/03/2024");
        ASSERT_EQ(runs.size(), c.ran ? 1u : 0u);
        if (c.ran) {
            EXPECT_EQ(runs[0].number, c.ran);
            EXPECT_EQ(runs[0].firstPageLines, 50);
            EXPECT_EQ(runs[0].colour, QColor(0, 0, 255)); // the report window's colour
            EXPECT_EQ(runs[0].custCode, report->EditCOD_CUST->text());
        }
    }
    // The date checks, with the dialog's caption; nothing runs and the dialog stays.
    runs.clear();
    // Two clicks: a blank start, then 13/13/2024. Each click gives one box with the dialog's
    // caption "Period" and the report window's texts.
    ui::script()->clear();
    period->show();
    period->Label2->setText("Cust Account");
    period->EditStart->setText("  /  /    ");
    period->Button1Click();
    period->EditStart->setText("13/13/2024");
    period->Button1Click();
    // The extra parentheses keep the comma in the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(boxes(), (QStringList{"Period|" + TFormReport::dateRequiredText(), "Period|" + TFormReport::invalidDateText()}));
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(period->isVisible());
    period->close();
}

TEST_F(ReportWindowTest, PeriodDialogResetsItsDatesAndTakesTheOrdersCustomerForOneShowing)
{
    // Text set before showing is replaced by the default dates when the dialog shows.
    period->EditStart->setText("x");
    period->show();
    EXPECT_EQ(period->EditStart->text(), "01/01/2000");
    EXPECT_EQ(period->EditEnd->text(), "01/01/2010");
    period->hide();

    // The customer number 3 passed in comes back in the run as "000003", zero-padded to six
    // digits.
    ASSERT_TRUE(PassToWindow("FormPeriod", QVariantMap{{"mode", "Cust Account"}, {"COD_CUST", 3}}));
    period->show();
    period->Button1Click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].custCode, "000003");
    // The next showing, from the account window, is on the report window's customer again.
    runs.clear();
    // This showing gets no passed values, so the customer returns to the report window's code.
    period->show();
    period->Button1Click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].custCode, report->EditCOD_CUST->text());
}

} // namespace
