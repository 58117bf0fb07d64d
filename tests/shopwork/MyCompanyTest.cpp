// The company window on an empty company table: the refusals, the Save/EXIT switching, the
// closing rules, and two copies of the program saving the first company record.

#include "shopwork/ShopworkFixture.h"

#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/widgets/DBEdit.h"
#include "shell/UnitMain.h"
#include "shopwork/UnitMyCompany.h"
#include "support/PeerProcess.h"
#include "support/XvfbRun.h"

#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// The eight values in the order of the window's edits.
struct Company {
    QString name, address, city, zip, state, country, phone, email;
};

Company valid()
{
    return {"FAST LANE GARAGE", "7 ELM ROAD", "DOVER", "19901", "DELAWARE", "USA", "302-555-7788", "desk@fastlane.com"};
}

class MyCompanyTest : public shopworktest::ShopworkFixture {
protected:
    void makeFile() override { shopfile::makeEmpty(file); }

    void SetUp() override
    {
        ShopworkFixture::SetUp();
        // The main window, whose caption the company window writes.
        os::setProgramFileOverride(dir.path() + "/test-program");
        os::setWindowsFolder(dir.file("windows"));
        FormMain = new TFormMain;
        form = std::make_unique<TFormMyCompany>();
    }
    void TearDown() override
    {
        form.reset();
        delete FormMain;
        FormMain = nullptr;
        os::setProgramFileOverride({});
        os::setWindowsFolder({});
        ShopworkFixture::TearDown();
    }

    std::vector<DBEdit*> edits() const
    {
        return {form->EditCOMPANY_NAME, form->EditCOMPANY_ADDRESS, form->EditCOMPANY_CITY, form->EDITCOMPANY_ZIP_CODE,
                form->EditCOMPANY_STATE, form->EDITCOMPANY_COUNTRY, form->EditCOMPANY_PHONE, form->EditCOMPANY_EMAIL};
    }
    // Types the values over what the edits hold, as a user does.
    void type(const Company& c)
    {
        const QString values[] = {c.name, c.address, c.city, c.zip, c.state, c.country, c.phone, c.email};
        auto all = edits();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->text() == values[i])
                continue;
            all[i]->setFocus();
            all[i]->selectAll();
            if (values[i].isEmpty())
                QTest::keyClick(all[i], Qt::Key_Backspace);
            else
                QTest::keyClicks(all[i], values[i]);
        }
    }
    QString rows() const { return fileValue("SELECT count(*) FROM My_Company"); }
    bool buttons(bool save, bool exit) const
    {
        return form->ButtonOK->isEnabled() == save && form->ButtonExit->isEnabled() == exit;
    }

    std::unique_ptr<TFormMyCompany> form;
};

TEST_F(MyCompanyTest, RefusalPairs)
{
    const shopwork::SampleCompany& s = shopwork::sampleCompany();
    struct Case {
        const char* name;
        std::function<void(Company&)> change;
        bool refused;
    };
    const Case cases[] = {
        {"name empty", [](Company& c) { c.name.clear(); }, true},
        {"address empty", [](Company& c) { c.address.clear(); }, true},
        {"city empty", [](Company& c) { c.city.clear(); }, true},
        {"zip empty", [](Company& c) { c.zip.clear(); }, true},
        {"state empty", [](Company& c) { c.state.clear(); }, true},
        {"country empty", [](Company& c) { c.country.clear(); }, true},
        {"phone empty", [](Company& c) { c.phone.clear(); }, true},
        {"email empty", [](Company& c) { c.email.clear(); }, true},
        {"sample name", [&](Company& c) { c.name = s.name; }, true},
        {"sample address", [&](Company& c) { c.address = s.address; }, false},
        {"sample address and city", [&](Company& c) { c.address = s.address; c.city = s.city; }, true},
        {"sample city", [&](Company& c) { c.city = s.city; }, false},
        {"sample zip", [&](Company& c) { c.zip = s.zipCode; }, false},
        {"sample zip and phone", [&](Company& c) { c.zip = s.zipCode; c.phone = s.phone; }, true},
        {"sample phone", [&](Company& c) { c.phone = s.phone; }, false},
        {"sample state", [&](Company& c) { c.state = s.state; }, false},
        {"sample state and email", [&](Company& c) { c.state = s.state; c.email = s.email; }, true},
        {"sample email", [&](Company& c) { c.email = s.email; }, false},
        {"sample name in small letters typed", [&](Company& c) { c.name = s.name.toLower(); }, true},
        {"a valid record", [](Company&) {}, false},
    };
    ASSERT_TRUE(showActive(form.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Company typed = valid();
        c.change(typed);
        type(typed);
        ASSERT_TRUE(buttons(true, false));
        ui::script()->clear();
        form->ButtonOK->click();
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->last()->caption, "My Company Informations");
        if (c.refused) {
            EXPECT_EQ(ui::script()->last()->text, "Complete all informations, please!                      ");
            EXPECT_TRUE(DataModule1->Table8->isEditing());
            EXPECT_TRUE(buttons(true, false));
        } else {
            EXPECT_EQ(ui::script()->last()->text, "Company informations registered with sucess!                ");
            EXPECT_FALSE(DataModule1->Table8->isEditing());
            EXPECT_TRUE(buttons(false, true));
            EXPECT_EQ(rows(), "1");
            EXPECT_EQ(fileValue("SELECT COD_COMPANY || '|' || COMPANY_NAME || '|' || COMPANY_CITY || '|' || COMPANY_EMAIL "
                                "FROM My_Company"),
                      QString("1|%1|%2|%3").arg(typed.name.toUpper(), typed.city, typed.email));
            EXPECT_TRUE(form->isVisible());
        }
    }
}

// EXIT only while nothing is changed; Save only while something is; every other close
// request is ignored without a word.
TEST_F(MyCompanyTest, ExitAndSaveSwitching)
{
    ASSERT_TRUE(showActive(form.get()));
    EXPECT_TRUE(buttons(false, true));
    EXPECT_EQ(QApplication::focusWidget(), form->EditCOMPANY_NAME);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);

    const std::function<void()> closeRequests[] = {
        [&] { form->close(); },
        [&] { form->windowHandle()->close(); },
        [&] { QTest::keyClick(form->EditCOMPANY_NAME, Qt::Key_F4, Qt::AltModifier); },
        [&] { QTest::keyClick(form->EditCOMPANY_NAME, Qt::Key_Escape); },
    };
    const auto allIgnored = [&] {
        for (const auto& request : closeRequests) {
            request();
            EXPECT_TRUE(form->isVisible());
        }
    };
    allIgnored(); // browsing, too

    form->EditCOMPANY_NAME->setFocus();
    QTest::keyClick(form->EditCOMPANY_NAME, Qt::Key_A);
    EXPECT_EQ(DataModule1->Table8->state(), db::DataSetState::Insert); // the first key begins the row
    EXPECT_TRUE(buttons(true, false));
    QTest::mouseClick(form->ButtonExit, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    allIgnored();
    EXPECT_TRUE(ui::script()->requests().isEmpty());

    form->ButtonOK->click(); // refused
    EXPECT_TRUE(buttons(true, false));
    type(valid());
    form->ButtonOK->click();
    EXPECT_TRUE(buttons(false, true));
    EXPECT_EQ(FormMain->windowTitle(), "Kestrovane 4.3 - FAST LANE GARAGE - SERVER COMPUTER");
    EXPECT_TRUE(form->isVisible());

    // A change of the saved record switches again.
    QTest::keyClick(form->EditCOMPANY_CITY, Qt::Key_X);
    EXPECT_EQ(DataModule1->Table8->state(), db::DataSetState::Edit);
    EXPECT_TRUE(buttons(true, false));
    form->ButtonOK->click();
    EXPECT_TRUE(buttons(false, true));

    form->ButtonExit->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rows(), "1");
}

// Quotes, % and _ are stored as typed; a long text is cut at the field's width.
TEST_F(MyCompanyTest, OddTextsAreStoredLiterally)
{
    ASSERT_TRUE(showActive(form.get()));
    Company c = valid();
    c.name = "O'HARA \"%_\" GARAGE";
    c.address = QString("12 LONG ROAD ").repeated(6); // 78 characters
    type(c);
    form->ButtonOK->click();
    EXPECT_EQ(fileValue("SELECT COMPANY_NAME FROM My_Company"), "O'HARA \"%_\" GARAGE");
    const int width = DataModule1->Table8->fieldByName("COMPANY_ADDRESS")->size();
    ASSERT_GT(width, 0);
    EXPECT_EQ(fileValue("SELECT COMPANY_ADDRESS FROM My_Company"), c.address.left(width));
}

TEST_F(MyCompanyTest, ExitOnAnEmptyTableLeavesNoRow)
{
    ASSERT_TRUE(showActive(form.get()));
    form->ButtonExit->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rows(), "0");
    EXPECT_TRUE(ui::script()->requests().isEmpty());
}

// The caption the company window writes is the first show's, server or client alike.
TEST_F(MyCompanyTest, MainCaptionNamesServerOrClient)
{
    const QString saved = os::programFolder();
    os::setProgramFolder("//server/share/Kestrovane 4.3/");
    EXPECT_EQ(MainCaption("SHOP"), "Kestrovane 4.3 - SHOP - CLIENT COMPUTER");
    ASSERT_TRUE(showActive(form.get()));
    type(valid());
    form->ButtonOK->click();
    EXPECT_EQ(FormMain->windowTitle(), "Kestrovane 4.3 - FAST LANE GARAGE - CLIENT COMPUTER");
    os::setProgramFolder(saved);
    EXPECT_EQ(MainCaption("SHOP"), "Kestrovane 4.3 - SHOP - SERVER COMPUTER");
}

TEST_F(MyCompanyTest, EnterInTheEmailEditGoesToSave)
{
    ASSERT_TRUE(showActive(form.get()));
    form->EditCOMPANY_NAME->setFocus();
    QTest::keyClick(form->EditCOMPANY_NAME, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->EditCOMPANY_ADDRESS);
    type(valid());
    form->EditCOMPANY_EMAIL->setFocus();
    QTest::keyClick(form->EditCOMPANY_EMAIL, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonOK);
    EXPECT_EQ(rows(), "0"); // Enter does not press it
    // A second Enter presses the focused Save, as on the platform's buttons.
    QTest::keyClick(form->ButtonOK, Qt::Key_Return);
    EXPECT_EQ(rows(), "1");
    EXPECT_TRUE(buttons(false, true));
}

// Another copy of the program saves the first company row while this one has begun its
// own: this Save writes into that row, and the file holds one row.
TEST_F(MyCompanyTest, TwoCopiesOnAnEmptyTableMakeOneRow)
{
    testsupport::PeerProcess peer("kvpeer", file, 100);
    ASSERT_TRUE(showActive(form.get()));
    type(valid());
    ASSERT_EQ(DataModule1->Table8->state(), db::DataSetState::Insert);

    // While the other copy holds the file's write lock, Save is refused by the lock
    // (answered No) and the typed record stays open; no lock of ours is left.
    ASSERT_EQ(peer.send("begin"), "ok");
    ui::script()->answer(ui::No);
    form->ButtonOK->click();
    EXPECT_EQ(ui::script()->last()->text, "The table is locked. Do you want to try to post this record again?");
    EXPECT_EQ(DataModule1->Table8->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->EditCOMPANY_NAME->text(), "FAST LANE GARAGE");
    EXPECT_FALSE(DataModule1->ABSDatabase->inTransaction());

    // The other copy saves its company row first.
    ASSERT_EQ(peer.send("append My_Company"), "ok");
    ASSERT_EQ(peer.send("set COD_COMPANY 1"), "ok");
    ASSERT_EQ(peer.send("set COMPANY_NAME OTHERS"), "ok");
    ASSERT_EQ(peer.send("post"), "ok");
    ASSERT_EQ(peer.send("commit"), "ok");
    EXPECT_EQ(rows(), "1");

    ui::script()->clear();
    form->ButtonOK->click();
    EXPECT_EQ(ui::script()->texts(), QStringList{"Company informations registered with sucess!                "});
    EXPECT_EQ(rows(), "1");
    EXPECT_EQ(fileValue("SELECT COD_COMPANY || '|' || COMPANY_NAME || '|' || COMPANY_PHONE FROM My_Company"),
              "1|FAST LANE GARAGE|302-555-7788");
    EXPECT_TRUE(buttons(false, true));

    // While this copy changes the row, the other cannot (the record is held); once saved,
    // the other copy's change goes into the same one row.
    QTest::keyClick(form->EditCOMPANY_CITY, Qt::Key_S);
    ASSERT_EQ(DataModule1->Table8->state(), db::DataSetState::Edit);
    EXPECT_EQ(peer.send("update My_Company COD_COMPANY 1 COMPANY_PHONE 999"), "err -12");
    form->ButtonOK->click();
    ASSERT_EQ(peer.send("update My_Company COD_COMPANY 1 COMPANY_PHONE 999"), "ok");
    EXPECT_EQ(fileValue("SELECT COMPANY_CITY || '|' || COMPANY_PHONE FROM My_Company"), "DOVERS|999");
    EXPECT_EQ(rows(), "1");
    EXPECT_TRUE(buttons(false, true));
}

// A Save that cannot be written (here the file was replaced under the program) keeps what
// was typed open for another Save, and lets the user leave with EXIT: the window must not
// become a trap that only ending the process gets out of.
TEST_F(MyCompanyTest, AFailedWriteLetsTheUserLeave)
{
    ASSERT_TRUE(showActive(form.get()));
    type(valid());
    const QString other = dir.file("other.abs");
    shopfile::makeEmpty(other);
    ASSERT_EQ(::rename(other.toLocal8Bit().constData(), file.toLocal8Bit().constData()), 0);

    ui::script()->clear();
    form->ButtonOK->click();
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_TRUE(ui::script()->last()->text.contains("was replaced")) << ui::script()->last()->text.toStdString();
    EXPECT_TRUE(DataModule1->Table8->isEditing());
    EXPECT_EQ(form->EditCOMPANY_NAME->text(), "FAST LANE GARAGE");
    EXPECT_TRUE(buttons(true, true));

    form->ButtonExit->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(DataModule1->Table8->isEditing());
}

// Another copy holds the file locked even against readers (its commit) past the busy time
// while this one saves: the user is asked as for a locked post, and No keeps what was typed.
TEST_F(MyCompanyTest, SaveWhileTheFileIsLockedForReadersAsksAgain)
{
    testsupport::PeerProcess peer("kvpeer", file, 100);
    ASSERT_TRUE(showActive(form.get()));
    type(valid());
    ASSERT_EQ(peer.send("exclusive"), "ok");
    ui::script()->clear();
    ui::script()->answer(ui::No);
    form->ButtonOK->click();
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->last()->text, "The table is locked. Do you want to try to post this record again?");
    EXPECT_TRUE(DataModule1->Table8->isEditing());
    EXPECT_EQ(form->EditCOMPANY_NAME->text(), "FAST LANE GARAGE");

    ASSERT_EQ(peer.send("release"), "ok");
    ui::script()->clear();
    form->ButtonOK->click();
    EXPECT_EQ(ui::script()->texts(), QStringList{"Company informations registered with sucess!                "});
    EXPECT_EQ(rows(), "1");
}

// ---- on a real display -------------------------------------------------------------------

// Runs the test below on Xvfb screens of two sizes; its screenshots stay in the build folder
// (xvfb-company-*.png).
TEST(MyCompanyXvfb, OnRealDisplays)
{
    const std::string why = testsupport::outerXvfbSkip("the company window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("MyCompanyXvfbInner.*", testsupport::kSmallAndLargeScreen);
}

// The inner half: the company window shown on the display of the test above.
class MyCompanyXvfbInner : public testsupport::XvfbInner<MyCompanyTest> {};

TEST_F(MyCompanyXvfbInner, WindowOnARealDisplay)
{
    form->move(3, 75);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 60000));
    testsupport::settle(300);
    EXPECT_EQ(QApplication::focusWidget(), form->EditCOMPANY_NAME); // the activation's focus
    EXPECT_EQ(form->minimumSize(), form->maximumSize());            // fixed in size
    EXPECT_EQ(form->windowTitle(), "MY Company");

    QTest::keyClicks(QApplication::focusWidget(), "fast lane");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "7 elm road");
    EXPECT_EQ(form->EditCOMPANY_NAME->text(), "FAST LANE");
    EXPECT_EQ(form->EditCOMPANY_ADDRESS->text(), "7 ELM ROAD");
    EXPECT_TRUE(buttons(true, false));
    form->windowHandle()->close();
    testsupport::settle(300);
    EXPECT_TRUE(form->isVisible());

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QImage shot = testsupport::screenshot(
        QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-company-%1x%2.png").arg(screen.width()).arg(screen.height()));
    ASSERT_FALSE(shot.isNull());
    // The window's face where the screen is black around it, and the whole window on screen.
    const QPoint face = form->mapToGlobal(QPoint(form->width() - 4, form->height() - 4));
    EXPECT_EQ(shot.pixelColor(face), form->palette().color(QPalette::Window));
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(form->frameGeometry()));

    DataModule1->Table8->cancel();
    form->ButtonExit->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
