// The settings window: its INI file read at creation and written at every close, the skin
// choice, the amount edits, the swatch and the date order.

#include "SettingsFixture.h"
#include "data/OtherWindows.h"

#include "platform/os/FileWrite.h"
#include "platform/os/IniFile.h"
#include "settings/LiveSettings.h"
#include "settings/RadioGroup.h"
#include "settings/UnitLogoConstructor.h"
#include "settings/UnitSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

class SettingsWindowTest : public SettingsFixture {
protected:
    std::unique_ptr<TFormSettings> create() { return std::make_unique<TFormSettings>(); }
};

const QByteArray kAllDefaultsWritten =
    "[CurrencySymbol]\r\nSymbol=\r\n"
    "[PartsSale]\r\nParts=\r\n"
    "[LaborSale]\r\nLabor=\r\n"
    "[Discount]\r\nDiscount=\r\n"
    "[DateFormat]\r\nDate=1\r\n"
    "[PrintColor]\r\nPrint=0\r\n"
    "[InvoiceTitle]\r\nTitle=SERVICE ORDER\r\n";

TEST_F(SettingsWindowTest, FirstRunShowsTheDesignValuesAndTheCloseWritesAllSevenKeys)
{
    auto w = create();
    EXPECT_EQ(w->Edit1->text(), "");
    EXPECT_EQ(w->Edit2->text(), "");
    EXPECT_EQ(w->Edit3->text(), "");
    EXPECT_EQ(w->Edit4->text(), "");
    EXPECT_EQ(w->Edit5->text(), "SERVICE ORDER");
    EXPECT_EQ(w->RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 1);
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w->ComboBox1->currentText(), "clBLACK");
    EXPECT_EQ(w->swatchColor(), QColor(0, 0, 0));
    EXPECT_EQ(w->Panel6->text(), "");
    EXPECT_FALSE(QFile::exists(toolsIni()));

    closeWindow(*w);
    EXPECT_EQ(readFile(toolsIni()), kAllDefaultsWritten);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SettingsWindowTest, HandWrittenFileLoadsAndTheSevenKeysAreRewrittenInPlace)
{
    const QByteArray hand =
        "; shop settings\n"
        "[InvoiceTitle]\n"
        "[PartsSale]\n"
        "Parts=\n"
        "[LaborSale]\n"
        "Labor = 8.25\n"
        "[Discount]\n"
        "Discount=10\n"
        "[CurrencySymbol]\n"
        "Symbol=R$, US$\n"
        "[DateFormat]\n"
        "Date=0\n"
        "[PrintColor]\n"
        "Print=6\n"
        "[Unrelated]\n"
        "Keep=me\n";
    writeFile(toolsIni(), hand);
    auto w = create();
    EXPECT_EQ(w->Edit1->text(), "");            // present and empty
    EXPECT_EQ(w->Edit2->text(), "8.25");
    EXPECT_EQ(w->Edit3->text(), "10");
    EXPECT_EQ(w->Edit4->text(), "R$, US$");     // commas are plain text
    EXPECT_EQ(w->Edit5->text(), "SERVICE ORDER"); // section without the key
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 0);
    EXPECT_EQ(w->ComboBox1->currentIndex(), 6);
    // The swatch is right before the window was ever shown.
    EXPECT_EQ(w->swatchColor(), QColor(255, 0, 0));

    w->Edit1->setText("5.5");
    closeWindow(*w);
    const QByteArray expected =
        "; shop settings\n"
        "[InvoiceTitle]\n"
        "Title=SERVICE ORDER\n"
        "[PartsSale]\n"
        "Parts=5.5\n"
        "[LaborSale]\n"
        "Labor=8.25\n"
        "[Discount]\n"
        "Discount=10\n"
        "[CurrencySymbol]\n"
        "Symbol=R$, US$\n"
        "[DateFormat]\n"
        "Date=0\n"
        "[PrintColor]\n"
        "Print=6\n"
        "[Unrelated]\n"
        "Keep=me\n";
    EXPECT_EQ(readFile(toolsIni()), expected);
}

TEST_F(SettingsWindowTest, DateAndPrintValuesOutOfRange)
{
    struct Case { const char* date; const char* print; int dateIndex; int printIndex; const char* printWritten; };
    const Case cases[] = {
        {"5", "9", 1, 9, "9"},
        {"-1", "-1", -1, -1, "-1"},
        {"-7", "10", -1, -1, "-1"},
        {" 0 ", "3", 0, 3, "3"},
    };
    for (const Case& c : cases) {
        writeFile(toolsIni(), QByteArray("[DateFormat]\nDate=") + c.date + "\n[PrintColor]\nPrint=" + c.print + "\n");
        auto w = create();
        EXPECT_EQ(w->RadioGroup2->itemIndex(), c.dateIndex) << c.date;
        EXPECT_EQ(w->ComboBox1->currentIndex(), c.printIndex) << c.print;
        if (c.printIndex < 0)
            EXPECT_EQ(w->swatchColor(), w->Panel7->palette().color(QPalette::ButtonText)) << "swatch keeps its colour";
        closeWindow(*w);
        EXPECT_EQ(os::readProfileString(toolsIni(), "PrintColor", "Print", "?"), c.printWritten);
        EXPECT_EQ(os::readProfileString(toolsIni(), "DateFormat", "Date", "?"), QString::number(c.dateIndex));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SettingsWindowTest, ABadDateValueIsReportedAndTheRestStillLoads)
{
    writeFile(toolsIni(), "[DateFormat]\nDate=first\n[PrintColor]\nPrint=3\n");
    writeFile(skinIni(), "[Skin]\nSkinFile=" + ("/Kestrovane 4.3/skins/" + QByteArray("Graphite.skn")) + "\n");
    writeFile(prog.file("INVNOTES.txt"), "Parts are warranted for 90 days.\r\n");
    auto w = create();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), "'first' is not a valid integer value.");
    EXPECT_EQ(ui::script()->requests().first().icon, ui::Icon::Error);
    EXPECT_EQ(w->RadioGroup2->itemIndex(), 1);          // the default stays
    EXPECT_EQ(w->ComboBox1->currentIndex(), 3);         // later keys still load
    EXPECT_EQ(w->swatchColor(), QColor(0, 128, 0));
    EXPECT_EQ(w->Panel6->text(), "Graphite.skn");
    EXPECT_EQ(w->Memo1->toPlainText(), "Parts are warranted for 90 days.");
    closeWindow(*w);
    EXPECT_EQ(os::readProfileString(toolsIni(), "DateFormat", "Date", "?"), "1");
}

TEST_F(SettingsWindowTest, AStoredAmountTheOrderWindowCouldNotTakeLoadsAsEmpty)
{
    struct Case { const char* stored; const char* shown; };
    const Case cases[] = {
        {"7.25", "7.25"}, {"0.00", "0.00"}, {"5.", "5."}, {".5", ".5"},
        {"5,5", ""}, {"12%", ""}, {"1.2.3", ""}, {"-4", ""}, {".", ""}, {"abc", ""}, {"1 000", ""},
    };
    for (const Case& c : cases) {
        writeFile(toolsIni(), QByteArray("[PartsSale]\nParts=") + c.stored + "\n[LaborSale]\nLabor=" + c.stored
                      + "\n[Discount]\nDiscount=" + c.stored + "\n");
        auto w = create();
        EXPECT_EQ(w->Edit1->text(), c.shown) << c.stored;
        EXPECT_EQ(w->Edit2->text(), c.shown) << c.stored;
        EXPECT_EQ(w->Edit3->text(), c.shown) << c.stored;
    }
}

TEST_F(SettingsWindowTest, AnUnwritableSettingsFileIsReportedAndTheWindowStillCloses)
{
    // The configuration folder's place is taken by a plain file: nothing can be made in it.
    writeFile(win.file("blocker"), "x");
    os::setWindowsFolder(win.file("blocker"));
    auto w = create();
    w->show();
    w->Edit4->setText("$");
    closeWindow(*w);
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(messages().size(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(messages().last(), "Unable to write to " + win.file("blocker") + "/KestrovaneTools.ini.");
    EXPECT_EQ(readFile(win.file("blocker")), "x");
    EXPECT_EQ(settings::currencySymbol(), QString()) << "no global window in this test";
    EXPECT_EQ(w->Edit4->text(), "$") << "the live value stays";
}

// A settings file that cannot be read at the close is never saved over: writing then would
// keep only the seven keys of this window and lose every other line of the file. The user is
// told, by the file's name and the reason, and the window still closes.
TEST_F(SettingsWindowTest, ASettingsFileThatCannotBeReadIsNeverSavedOver)
{
    const QByteArray shop = "[InvoiceTitle]\r\nTitle=OUR SHOP\r\n[CurrencySymbol]\r\nSymbol=$\r\n"
                            "[Programs]\r\nProgram1=/usr/bin/calc\r\n";
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* why;
    };
    const Case cases[] = {
        // Too large when the window is created and when it closes.
        {"over the bound from the start",
         [&](const QString& f) {
             QFile x(f);
             ASSERT_TRUE(x.open(QIODevice::WriteOnly));
             x.write(shop);
             ASSERT_TRUE(x.resize(os::IniFile::kMostBytes + 1)); // sparse
         },
         "it is larger than 1048576 bytes"},
        {"folder", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script()->clear();
        QFile::remove(toolsIni());
        QDir(toolsIni()).removeRecursively();
        c.make(toolsIni());
        if (HasFatalFailure())
            return;
        const QFileInfo before(toolsIni());
        const QString named = "The settings file " + QDir::toNativeSeparators(toolsIni()) + " cannot be read: " + c.why;
        auto w = create();
        w->show();
        w->Edit4->setText("EUR");
        closeWindow(*w);
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(messages().size(), 2) << messages().join(" | ").toStdString();
        EXPECT_EQ(messages().first(), named + ". The program goes on with its default settings.");
        EXPECT_EQ(messages().last(), named + ". Nothing was saved.");
        const QFileInfo after(toolsIni());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.size(), before.size());
        if (after.isFile())
            EXPECT_EQ(readFile(toolsIni()).left(shop.size()), shop) << "the file keeps its keys";
        EXPECT_EQ(w->Edit4->text(), "EUR") << "the live value stays";
    }
}

// The file was read when the window was made; at the close it has grown over the bound (by
// another copy, or by hand). The close keeps every byte of it.
TEST_F(SettingsWindowTest, AFileThatGrewOverTheBoundKeepsItsBytesAtTheClose)
{
    const QByteArray shop = "[InvoiceTitle]\r\nTitle=OUR SHOP\r\n[CurrencySymbol]\r\nSymbol=$\r\n"
                            "[Programs]\r\nProgram1=/usr/bin/calc\r\n";
    writeFile(toolsIni(), shop);
    auto w = create();
    EXPECT_EQ(w->Edit5->text(), "OUR SHOP");
    EXPECT_TRUE(messages().isEmpty());
    // Real bytes, not a hole: a comment block that takes the file past the bound.
    QByteArray grown = shop + ";" + QByteArray(os::IniFile::kMostBytes, 'x') + "\r\n";
    writeFile(toolsIni(), grown);
    w->show();
    w->Edit1->setText("7.5");
    closeWindow(*w);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), "The settings file " + QDir::toNativeSeparators(toolsIni())
                                      + " cannot be read: it is larger than 1048576 bytes. Nothing was saved.");
    EXPECT_EQ(readFile(toolsIni()), grown);
}

TEST_F(SettingsWindowTest, AmountKeyFilter)
{
    auto w = create();
    QTest::keyClicks(w->Edit1, ".");
    EXPECT_EQ(w->Edit1->text(), "") << "a full stop into an empty edit is discarded";
    QTest::keyClicks(w->Edit1, "5.a5.");
    EXPECT_EQ(w->Edit1->text(), "5.5");
    QTest::keyClick(w->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(w->Edit1->text(), "5.");
    QTest::keyClicks(w->Edit3, "x1-2 3");
    EXPECT_EQ(w->Edit3->text(), "123");
    // The full stop test looks at the whole text, not at the selection it would replace.
    w->Edit2->setText("1.5");
    w->Edit2->selectAll();
    QTest::keyClick(w->Edit2, '.');
    EXPECT_EQ(w->Edit2->text(), "1.5");
    // The other edits have no filter; the title edit turns letters into capitals.
    QTest::keyClicks(w->Edit4, "a$");
    EXPECT_EQ(w->Edit4->text(), "a$");
    w->Edit5->clear();
    QTest::keyClicks(w->Edit5, "Order 1");
    EXPECT_EQ(w->Edit5->text(), "ORDER 1");
}

TEST_F(SettingsWindowTest, PastedAmountsAreReadAsTheMoneyModuleReadsThem)
{
    auto w = create();
    struct Case { const char* before; int cursor; const char* pasted; const char* after; };
    const Case cases[] = {
        {"", 0, "1,000.50", "1000.50"},     // thousands separators between groups of three
        {"", 0, " 12.5 ", "12.5"},
        {"7", 1, "5.5", "75.5"},
        {"", 0, "1.000,50", ""},            // no number: nothing changes
        {"", 0, "12,34", ""},
        {"", 0, "1,2,3", ""},
        {"3", 1, ".1a2.3.4%", "3"},
        {"", 0, "-5", ""},                  // numbers the keys could not have typed
        {"", 0, "1e2", ""},
        {"", 0, ".5", ""},
        {"1.5", 3, "2.5", "1.5"},           // a second full stop
    };
    for (const auto& c : cases) {
        w->Edit1->setText(c.before);
        w->Edit1->setCursorPosition(c.cursor);
        QApplication::clipboard()->setText(c.pasted);
        w->Edit1->setFocus();
        QTest::keySequence(w->Edit1, QKeySequence::Paste);
        EXPECT_EQ(w->Edit1->text(), QString(c.after)) << c.before << " + " << c.pasted;
    }
    // A selection is replaced.
    w->Edit2->setText("123");
    w->Edit2->selectAll();
    TFormSettings::pasteAmount(w->Edit2, "4,567");
    EXPECT_EQ(w->Edit2->text(), "4567");

    // Whatever way a text gets in, the edit holds digits and one full stop at most.
    w->Edit3->insert("9x.1.2");
    EXPECT_TRUE(w->Edit3->text().isEmpty() || settings::isAmountText(w->Edit3->text())) << w->Edit3->text().toStdString();
}

TEST_F(SettingsWindowTest, EnterMovesThroughTheAmountEdits)
{
    auto w = create();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 60000));
    w->Edit1->setFocus();
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    EXPECT_TRUE(w->Edit2->hasFocus());
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    EXPECT_TRUE(w->Edit3->hasFocus());
    QTest::keyClick(w->Edit3, Qt::Key_Return);
    EXPECT_TRUE(w->Edit3->hasFocus());
    EXPECT_TRUE(w->isVisible()) << "Enter closes nothing";
    EXPECT_EQ(w->Edit1->text() + w->Edit2->text() + w->Edit3->text(), "");
    w->hide();
}

TEST_F(SettingsWindowTest, ChangingTheDateOrderChangesHowTypedDatesAreRead)
{
    auto w = create();
    EXPECT_EQ(db::shortDateFormat(), "mm/dd/yyyy") << "loading applies the stored order";

    QTest::mouseClick(w->RadioGroup2->button(0), Qt::LeftButton);
    ASSERT_EQ(w->RadioGroup2->itemIndex(), 0);
    EXPECT_EQ(db::parseDate("03/04/2024"), QDate(2024, 4, 3));
    EXPECT_EQ(db::formatDate(QDate(2024, 4, 3)), "03/04/2024");

    QTest::mouseClick(w->RadioGroup2->button(1), Qt::LeftButton);
    EXPECT_EQ(db::parseDate("03/04/2024"), QDate(2024, 3, 4));
    EXPECT_EQ(db::formatDate(QDate(2024, 3, 4)), "03/04/2024");

    // With no item selected the format stays as it is.
    w->RadioGroup2->setItemIndex(-1);
    EXPECT_EQ(db::shortDateFormat(), "mm/dd/yyyy");
}

TEST_F(SettingsWindowTest, SwatchFollowsTheColourList)
{
    auto w = create();
    const QStringList names = settings::printColorNames();
    ASSERT_EQ(names.size(), 10);
    const QColor colours[] = {{0, 0, 0}, {0, 0, 255}, {128, 128, 128}, {0, 128, 0}, {128, 0, 0},
                              {128, 0, 128}, {255, 0, 0}, {192, 192, 192}, {0, 128, 128}, {255, 255, 0}};
    for (int i = 0; i < 10; ++i) {
        w->ComboBox1->setCurrentIndex(i);
        EXPECT_EQ(w->swatchColor(), colours[i]) << names[i].toStdString();
    }
    closeWindow(*w);
    EXPECT_EQ(os::readProfileString(toolsIni(), "PrintColor", "Print", "?"), "9");
}

class SkinChoiceTest : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        QDir(prog.path()).mkdir("skins");
        skinPath = prog.file("skins/Graphite.skn");
        writeFile(skinPath, "QWidget { color: #123456; }");
    }
    QString skinPath;
};

TEST_F(SkinChoiceTest, ChoosingASkinStoresItsPathAndAppliesIt)
{
    auto w = create();
    w->ComboBox1->setCurrentIndex(4);
    QTest::mouseClick(w->RadioGroup1->button(0), Qt::LeftButton);
    EXPECT_TRUE(fileDialogs().isEmpty()) << "the item already selected opens no dialog";

    QTest::mouseClick(w->RadioGroup1->button(1), Qt::LeftButton);
    EXPECT_TRUE(fileDialogs().isEmpty());
    EXPECT_TRUE(QFile::exists(skinIni()));
    EXPECT_EQ(os::readProfileString(skinIni(), "Skin", "SkinFile", "?"), "");
    EXPECT_NE(QApplication::palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));

    ui::script()->answerText(skinPath);
    QTest::mouseClick(w->RadioGroup1->button(0), Qt::LeftButton);
    ASSERT_EQ(fileDialogs().size(), 1);
    EXPECT_EQ(fileDialogs()[0].defaultText, prog.file("skins"));
    EXPECT_EQ(fileDialogs()[0].filter, "Skin files (*.skn *.SKN)");
    EXPECT_EQ(os::readProfileString(skinIni(), "Skin", "SkinFile", "?"), skinPath);
    EXPECT_EQ(settings::skinData().skinFile(), skinPath);
    EXPECT_TRUE(settings::skinData().active());
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(w->swatchColor(), QColor(128, 0, 0)) << "the swatch keeps its colour";

    // A cancelled dialog keeps the skin and the stored name.
    QTest::mouseClick(w->RadioGroup1->button(1), Qt::LeftButton);
    EXPECT_EQ(os::readProfileString(skinIni(), "Skin", "SkinFile", "?"), "");
    ui::script()->cancelText();
    QTest::mouseClick(w->RadioGroup1->button(0), Qt::LeftButton);
    EXPECT_EQ(os::readProfileString(skinIni(), "Skin", "SkinFile", "?"), "");
    EXPECT_NE(QApplication::palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    settings::skinData().setSkinFile(QString());
}

TEST_F(SkinChoiceTest, MainWindowLoadsTheStoredSkin)
{
    writeFile(skinIni(), "[Skin]\nSkinFile=" + skinPath.toUtf8() + "\n");
    settings::loadSkin();
    EXPECT_EQ(settings::skinData().skinFile(), skinPath);
    EXPECT_TRUE(settings::skinData().active());
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));

    writeFile(skinIni(), "[Skin]\nSkinFile=\n"); // the plain look
    settings::loadSkin();
    EXPECT_EQ(settings::skinData().skinFile(), "");
    EXPECT_NE(QApplication::palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));

    QFile::remove(skinIni()); // no file: the skin in use stays
    settings::skinData().setSkinFile(skinPath);
    settings::loadSkin();
    EXPECT_EQ(settings::skinData().skinFile(), skinPath);
    settings::skinData().setSkinFile(QString());
}

// The skin INI file's lock file is a link: the choice is refused with the link's message,
// and the file keeps what it holds.
TEST_F(SkinChoiceTest, AChoiceWhoseLockFileIsALinkIsRefused)
{
    const QByteArray stored = "[Skin]\nSkinFile=" + skinPath.toUtf8() + "\n";
    writeFile(skinIni(), stored);
    ASSERT_TRUE(QFile::link(win.file("elsewhere"), skinIni() + ".lock"));
    auto w = create();
    ui::script()->clear();
    QTest::mouseClick(w->RadioGroup1->button(1), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{os::symbolicLinkRefusal(skinIni() + ".lock")});
    EXPECT_EQ(readFile(skinIni()), stored);
    EXPECT_FALSE(QFile::exists(win.file("elsewhere")));
}

// A skin file is read as the settings files are: a pipe, an endless device or a file over the
// bound is not read at all (and does not hold the program up), the look is the plain one, and
// one message names the file, at start-up and at the skin choice alike.
TEST_F(SkinChoiceTest, ASkinFileThatCannotBeReadLeavesThePlainLookAndIsNamedOnce)
{
    const QColor skinned(0x12, 0x34, 0x56);
    struct Case {
        const char* what;
        std::function<QString()> make; // the skin file's path
        const char* why;
    };
    const Case cases[] = {
        {"pipe",
         [this] {
             const QString f = prog.file("skins/Pipe.skn");
             EXPECT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0644), 0);
             return f;
         },
         "it is not a regular file"},
        {"endless device", [] { return QStringLiteral("/dev/zero"); }, "it is not a regular file"},
        {"link to an endless device",
         [this] {
             const QString f = prog.file("skins/Zero.skn");
             EXPECT_TRUE(QFile::link("/dev/zero", f));
             return f;
         },
         "it is not a regular file"},
        {"over the bound",
         [this] {
             const QString f = prog.file("skins/Huge.skn");
             QFile x(f);
             EXPECT_TRUE(x.open(QIODevice::WriteOnly));
             x.write("QWidget { color: #123456; }\n");
             EXPECT_TRUE(x.resize(os::IniFile::kMostBytes + 1)); // sparse
             return f;
         },
         "it is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bad = c.make();
        const QString expected = "The skin file " + QDir::toNativeSeparators(bad) + " cannot be read: " + c.why
            + ". The program goes on with the plain look.";

        // Start-up, with a skin in force before.
        settings::skinData().setSkinFile(skinPath);
        ASSERT_EQ(QApplication::palette().color(QPalette::WindowText), skinned);
        writeFile(skinIni(), "[Skin]\nSkinFile=" + bad.toUtf8() + "\n");
        ui::script()->clear();
        // Refused at once: a wait for the pipe's writer, or a read of the endless device, would
        // not end. The bound catches a wait that ends by a time-out of its own; it lies far
        // above the milliseconds a refusal takes, so that a busy machine stays under it.
        constexpr qint64 kAtOnceMs = 30000;
        QElapsedTimer timer;
        timer.start();
        settings::loadSkin();
        EXPECT_LT(timer.elapsed(), kAtOnceMs);
        EXPECT_EQ(settings::skinData().skinFile(), bad);
        EXPECT_EQ(settings::skinData().styleSheet(), "");
        EXPECT_NE(QApplication::palette().color(QPalette::WindowText), skinned);
        EXPECT_EQ(messages(), QStringList{expected});

        // The skin choice.
        settings::skinData().setSkinFile(skinPath);
        ASSERT_EQ(QApplication::palette().color(QPalette::WindowText), skinned);
        ui::script()->clear();
        auto w = create();
        QTest::mouseClick(w->RadioGroup1->button(1), Qt::LeftButton);
        ui::script()->answerText(bad);
        timer.restart();
        QTest::mouseClick(w->RadioGroup1->button(0), Qt::LeftButton);
        EXPECT_LT(timer.elapsed(), kAtOnceMs);
        EXPECT_EQ(settings::skinData().styleSheet(), "");
        EXPECT_NE(QApplication::palette().color(QPalette::WindowText), skinned);
        EXPECT_EQ(messages(), QStringList{expected});
        EXPECT_EQ(os::readProfileString(skinIni(), "Skin", "SkinFile", "?"), bad) << "the choice is kept";
    }
    settings::skinData().setSkinFile(QString());
}

TEST_F(SkinChoiceTest, ExcerptShowsTheNameOfASkinInTheStandardFolder)
{
    os::setDriveRoot(prog.path());
    const QString standard = prog.path() + "/Kestrovane 4.3/skins/";
    EXPECT_EQ(settings::skinExcerpt(standard + "Graphite.skn"), "Graphite.skn");
    EXPECT_EQ(settings::skinExcerpt(standard + "AVeryLongSkinFileName.skn"), "AVeryLongSkinFileNam");
    EXPECT_EQ(settings::skinExcerpt(standard.left(standard.size() - 1)), "");
    EXPECT_EQ(settings::skinExcerpt(""), "");

    writeFile(skinIni(), "[Skin]\nSkinFile=" + (standard + "Sand.skn").toUtf8() + "\n");
    auto w = create();
    EXPECT_EQ(w->Panel6->text(), "Sand.skn");
    EXPECT_EQ(w->RadioGroup1->itemIndex(), 0) << "the skin choice is never restored from the file";
}

TEST_F(SettingsWindowTest, LiveSettingsReadTheGlobalWindowsControls)
{
    writeFile(toolsIni(), "[PartsSale]\nParts=6\n[CurrencySymbol]\nSymbol=$\n[PrintColor]\nPrint=1\n");
    settings::createFormSettings();
    ASSERT_NE(FormSettings, nullptr);
    EXPECT_EQ(settings::partsTaxText(), "6");
    EXPECT_EQ(settings::currencySymbol(), "$");
    EXPECT_EQ(settings::invoiceTitle(), "SERVICE ORDER");
    EXPECT_EQ(settings::printColorIndex(), 1);
    EXPECT_EQ(settings::printColor(), QColor(0, 0, 255));
    EXPECT_EQ(settings::dateOrder(), 1);

    // A new service order fills the empty amounts, and that reaches the file at the next close.
    settings::fillEmptyNewOrderAmounts();
    EXPECT_EQ(settings::partsTaxText(), "6");
    EXPECT_EQ(settings::laborTaxText(), "0.00");
    EXPECT_EQ(settings::discountText(), "0.00");
    FormSettings->Edit5->setText("WORK ORDER"); // counts at once, before any close
    EXPECT_EQ(settings::invoiceTitle(), "WORK ORDER");
    closeWindow(*FormSettings);
    EXPECT_EQ(os::readProfileString(toolsIni(), "LaborSale", "Labor", "?"), "0.00");
    delete FormSettings;
    EXPECT_EQ(FormSettings, nullptr);
    EXPECT_EQ(settings::invoiceTitle(), "SERVICE ORDER");
}

TEST_F(SettingsWindowTest, TheLogoButtonOpensTheLogoWindowAtTheMainWindow)
{
    QWidget mainWindow;
    mainWindow.move(100, 50);
    windows::setMainWindow(&mainWindow);
    settings::createFormLogoConstructor();
    auto w = create();
    w->Button3->click();
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->requests()[0].kind, ui::Kind::Modal);
    EXPECT_EQ(ui::script()->requests()[0].window, FormLogoConstructor);
    EXPECT_EQ(FormLogoConstructor->pos(), QPoint(103, 125));
    delete FormLogoConstructor;
    windows::setMainWindow(nullptr);
}

} // namespace
