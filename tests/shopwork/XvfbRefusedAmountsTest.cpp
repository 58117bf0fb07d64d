// An amount that is no number, on a real X11 display of 1280 x 768, 800 x 600 and 1920 x 1080, with
// message boxes that are real windows dismissed by a typed space: in the cash book, Enter
// leaves the amount for the notes without a word and the notes take what is typed next; Save
// shows one box; the space that dismisses it types nothing; the keys typed then replace the
// amount, and Save stores the row (under every shipped skin). The customer account's own text
// is its one box. The part dialog refuses once at its main button, and its Exit leaves while
// such a text stands. The screenshots stay in the build folder as xvfb-refused-*.png.

#include "AccountCustFixture.h"
#include "AccountsFixture.h"

#include "data/OtherWindows.h"
#include "platform/widgets/Edit.h"
#include "settings/Skin.h"
#include "shopwork/LineDialog.h"
#include "shopwork/OrderDialogsFixture.h"
#include "shopwork/UnitPartServiceAdd.h"
#include "support/XvfbRun.h"

#include <QMessageBox>

namespace {

TEST(XvfbRefusedAmounts, OnARealDisplayOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the refused amounts were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbRefusedAmountsInner*", {QStringLiteral("1280x768x24"), QStringLiteral("800x600x24"),
                                                             QStringLiteral("1920x1080x24")});
}

// Boxes as real windows on the display: each is shown, photographed, and dismissed by a space
// typed into it.
class SpaceDismissedBoxes : public ui::Responder {
public:
    explicit SpaceDismissedBoxes(const QString& stem) : m_stem(stem), m_saved(ui::responder()) { ui::setResponder(this); }
    ~SpaceDismissedBoxes() override { ui::setResponder(m_saved); }
    SpaceDismissedBoxes(const SpaceDismissedBoxes&) = delete;
    SpaceDismissedBoxes& operator=(const SpaceDismissedBoxes&) = delete;

    ui::Answer respond(const ui::Request& r) override
    {
        texts << r.text;
        const QMessageBox::Icon icon = r.icon == ui::Icon::Error     ? QMessageBox::Critical
                                       : r.icon == ui::Icon::Warning ? QMessageBox::Warning
                                                                     : QMessageBox::Information;
        QMessageBox box(icon, r.caption, r.text, QMessageBox::Ok, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        QApplication::setActiveWindow(&box);
        if (!QTest::qWaitForWindowExposed(&box, 60000))
            ADD_FAILURE() << "the box was not shown";
        testsupport::settle(300);
        testsupport::screenshotOfScreen(m_stem + QStringLiteral("-box%1").arg(texts.size()));
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == &box ? target : box.defaultButton(), Qt::Key_Space);
        QApplication::processEvents();
        if (box.isVisible()) {
            ADD_FAILURE() << "the space did not dismiss the box";
            box.close();
        }
        return {};
    }
    QStringList texts;

private:
    QString m_stem;
    ui::Responder* m_saved;
};

const QString kShots = QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-refused-");

void giveBackActivation(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    // The display hands the activation back when it gets to it, later on a busy machine.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w, 60000));
    testsupport::settle(200);
}

// A click or key moves the focus once the display has passed the event on.
bool focusReaches(QWidget* w)
{
    return testsupport::waitFor([w] { return QApplication::focusWidget() == w; }, 60000);
}

void shoot(const QString& name)
{
    testsupport::settle(300);
    EXPECT_FALSE(testsupport::screenshotOfScreen(kShots + name).isNull());
}

class XvfbRefusedAmountsInner : public testsupport::XvfbInner<acctest::AccountsFixture> {};

// Under the plain look and each shipped skin in turn.
TEST_F(XvfbRefusedAmountsInner, CashBook)
{
    windows::placeAtMainWindow(cash);
    cash->show();
    cash->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cash, 60000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(cash, 60000));
    cash->PageControl1->setCurrentWidget(cash->TabSheet1);
    shopwork::AccountTab* tab = cash->moneyIn();
    QLineEdit* amount = tab->controls().amount;
    QLineEdit* notes = tab->controls().text;
    for (const QString look : {"plain", "Graphite", "Ocean", "Sand"}) {
        SCOPED_TRACE(look.toStdString());
        settings::skinData().setSkinFile(look == "plain" ? QString()
                                                         : QStringLiteral(KV_SOURCE_DIR "/dist/skins/") + look + ".skn");
        testsupport::settle(200);
        const QString stem = "cashbook-" + look;
        const qint64 before = count("Account_My_Company");
        addRow(tab, "01/03/2024", "", "");
        amount->setFocus();
        QTest::keyClicks(amount, "12a.50");
        SpaceDismissedBoxes boxes(kShots + stem);

        // Enter leaves the amount for the notes, without a word; the keys go to the notes.
        QTest::keyClick(amount, Qt::Key_Return);
        ASSERT_TRUE(focusReaches(notes));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        QTest::keyClicks(QApplication::focusWidget(), "rent deposit 2");
        EXPECT_EQ(notes->text(), "RENT DEPOSIT 2");
        EXPECT_EQ(amount->text(), "12a.50");
        shoot(stem + "-left");

        // Save: one box; the space that closes it types nothing.
        tab->controls().save->btnClick(nbPost);
        EXPECT_EQ(boxes.texts, QStringList{"'12a.50' is not a valid floating point value"});
        giveBackActivation(cash);
        EXPECT_EQ(tab->dataSet()->state(), db::DataSetState::Insert);
        EXPECT_EQ(count("Account_My_Company"), before);
        ASSERT_EQ(QApplication::focusWidget(), amount);
        EXPECT_EQ(amount->text(), "12a.50");
        EXPECT_EQ(amount->selectedText(), "12a.50");
        EXPECT_EQ(notes->text(), "RENT DEPOSIT 2");
        shoot(stem + "-refused");

        // What is typed now replaces the amount; Save stores the row.
        QTest::keyClicks(QApplication::focusWidget(), "12.50");
        EXPECT_EQ(amount->text(), "12.50");
        tab->controls().save->btnClick(nbPost);
        EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(count("Account_My_Company"), before + 1);
        EXPECT_EQ(fileValue("SELECT NOTES || '|' || TOTAL_VALUE FROM Account_My_Company WHERE COD_TRANSACTION = "
                            "(SELECT max(COD_TRANSACTION) FROM Account_My_Company)"),
                  "RENT DEPOSIT 2|12.5");
        shoot(stem + "-saved");
    }
    settings::skinData().setSkinFile(QString());
    cash->hide();
}

class XvfbRefusedAmountsInnerCust : public testsupport::XvfbInner<accounttest::AccountCustFixture> {};

TEST_F(XvfbRefusedAmountsInnerCust, CustomerAccount)
{
    windows::placeAtMainWindow(form);
    showActive();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
    const qint64 before = count("Account_Cust");
    addPayment("05032024", "", "");
    paste(form->EditTOTAL, "12a.50");
    SpaceDismissedBoxes boxes(kShots + "custaccount");

    QTest::mouseClick(form->EditCK_CARD_CASH, Qt::LeftButton);
    EXPECT_TRUE(focusReaches(form->EditCK_CARD_CASH));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    shoot("custaccount-left");

    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(boxes.texts, QStringList{"The value of payment is not a valid amount!"});
    giveBackActivation(form);
    EXPECT_EQ(payments()->state(), db::DataSetState::Insert);
    EXPECT_EQ(count("Account_Cust"), before);
    ASSERT_EQ(QApplication::focusWidget(), form->EditTOTAL);
    EXPECT_EQ(form->EditTOTAL->selectedText(), "12a.50");
    shoot("custaccount-refused");

    QTest::keyClicks(QApplication::focusWidget(), "40");
    form->DBNavigator2->btnClick(nbPost);
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(count("Account_Cust"), before + 1);
    shoot("custaccount-saved");
    form->hide();
}

class XvfbRefusedAmountsInnerDialog : public testsupport::XvfbInner<shopworktest::OrderDialogsFixture> {};

TEST_F(XvfbRefusedAmountsInnerDialog, PartDialog)
{
    auto* part = keep(shopwork::createFormPartServiceAdd());
    PassToWindow("FormPartServiceAdd", QVariant::fromValue(shopwork::LineDialogMode::Add));
    part->move(213, 150);
    part->show();
    part->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(part, 60000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(part, 60000));
    const int before = count("Parts_By_Group");
    part->EditCOD_PART->setFocus();
    QTest::keyClicks(part->EditCOD_PART, "p1");
    testsupport::pasteInto(part->EditSELL_PRICE, "12a.50");
    SpaceDismissedBoxes boxes(kShots + "partdialog");

    QTest::mouseClick(part->EditDESCRIPTION_PART, Qt::LeftButton);
    ASSERT_TRUE(focusReaches(part->EditDESCRIPTION_PART));
    QTest::keyClicks(QApplication::focusWidget(), "pads");
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(part->EditDESCRIPTION_PART->text(), "PADS");
    shoot("partdialog-left");

    QTest::mouseClick(part->ButtonADD_PART, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{"'12a.50' is not a valid floating point value"});
    giveBackActivation(part);
    EXPECT_EQ(QApplication::focusWidget(), part->EditSELL_PRICE);
    EXPECT_EQ(part->EditSELL_PRICE->selectedText(), "12a.50");
    EXPECT_EQ(count("Parts_By_Group"), before);
    shoot("partdialog-refused");

    QTest::mouseClick(part->ButtonEXIT, Qt::LeftButton);
    testsupport::settle(100);
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(count("Parts_By_Group"), before);
}

} // namespace
