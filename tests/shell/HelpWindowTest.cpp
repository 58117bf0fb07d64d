// The help window: topics selected by their buttons and by their tabs, the pictures read
// from the program folder's "help" folder at every selection, a picture that cannot be read,
// and every showing starting on "Main Screen".

#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "shell/UnitHelpNew.h"
#include "shopwork/UnitAccountCust.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// Every picture of the window, page by page, as the help folder holds them.
const std::vector<std::vector<QString>> kPageFiles = {
    {"main.bmp"},
    {"mycompany.bmp"},
    {"custfirstpicture.bmp", "custsecondpicture.bmp", "custthirdpicture.bmp"},
    {"supplierfirstpicture.bmp", "suppliersecondpicture.bmp", "supplierthirdpicture.bmp"},
    {"vehiclesfirstpicture.bmp", "vehiclessecondpicture.bmp", "vehiclesthirdpicture.bmp"},
    {"partsfirstpicture.bmp", "partssecondpicture.bmp", "partsthirdpicture.bmp"},
    {"startedservfirstpicture.bmp", "startedservsecondpicture.bmp", "startedservthirdpicture.bmp"},
    {"createservfirstpicture.bmp", "createservsecondpicture.bmp", "createservthirdpicture.bmp"},
    {"editservpicture.bmp"},
    {"accountcustfirstpicture.bmp", "accountcustsecondpicture.bmp"},
    {"accountsupplierfirstpicture.bmp", "accountsuppliersecondpicture.bmp"},
    {"myaccountfirstpicture.bmp", "myaccountsecondpicture.bmp"},
    {"returnpartsfirstpicture.bmp", "returnpartssecondpicture.bmp"},
    {"createservicegroup.bmp"},
    {"setupnetwork.bmp"},
    {"settings.bmp"},
    {"logoinvoice.bmp"},
};

// A colour of its own for each file, so a picture shown tells which file it came from.
QColor colourOf(const QString& file)
{
    const uint h = qHash(file);
    return QColor(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = os::programFolder();
        folder = dir.path() + "/";
        os::setProgramFolder(folder);
        QDir().mkpath(folder + "help");
        for (const auto& page : kPageFiles)
            for (const QString& f : page)
                writePicture(f);
        ui::script()->clear();
        help = std::make_unique<TFormHelp>();
    }
    void TearDown() override
    {
        help.reset();
        os::setProgramFolder(savedFolder);
        ui::script()->clear();
    }
    void writePicture(const QString& file)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colourOf(file));
        ASSERT_TRUE(image.save(folder + "help/" + file, "BMP"));
    }
    // The path the window reads a picture from: the program folder and "/help/...".
    QString path(const QString& file) const { return folder + "help/" + file; }
    QStringList paths(int page) const
    {
        QStringList out;
        for (const QString& f : kPageFiles[size_t(page)])
            out << path(f);
        return out;
    }
    // The buttons in sky blue; every other one must be money green.
    std::vector<int> skyBlue() const
    {
        std::vector<int> out;
        for (int k = 0; k < TFormHelp::kTopics; ++k) {
            const QColor c = help->SpeedButton[size_t(k)]->color();
            if (c == TFormHelp::kSkyBlue)
                out.push_back(k);
            else
                EXPECT_EQ(c, TFormHelp::kMoneyGreen) << k;
        }
        return out;
    }
    // The colour an image control shows; invalid when it is empty.
    QColor shown(const char* image) const
    {
        QLabel* label = help->image(QString::fromLatin1(image));
        EXPECT_NE(label, nullptr) << image;
        if (!label || label->pixmap().isNull())
            return {};
        return label->pixmap().toImage().pixelColor(5, 5);
    }
    void pickTab(int page) { help->PageControl1->tabBar()->setCurrentIndex(page); }
    // A topic chosen as the user chooses it: by its tab or by its button.
    void choose(int topic, bool byTab)
    {
        if (byTab)
            pickTab(topic);
        else
            help->SpeedButtonClick(topic);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind == ui::Kind::MessageBox)
                out << r.text;
        return out;
    }

    testsupport::TempDir dir;
    QString folder, savedFolder;
    std::unique_ptr<TFormHelp> help;
};

TEST_F(HelpWindowTest, WindowAsBuilt)
{
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_EQ(help->size(), QSize(1018, 703));
    EXPECT_TRUE(help->windowFlags() & Qt::WindowCloseButtonHint);
    const char* const buttons[] = {"Main Screen", "My Company", "Customers", "Suppliers", "Vehicles", "Parts Cost",
                                   "Started Services", "Create service order", "Editing service order",
                                   "Customer Account", "Supplier Account", "My Account", "Parts Return",
                                   "Service Group", "Network Setup", "Settings", "Invoice Logo"};
    const char* const tabs[] = {"Main Screen", "My Company", "Customers", "Suppliers", "Vehicles", "Parts Cost",
                                "Started Services", "How to create a service order",
                                "Editing Informations in a service order", "Customer Account", "Supplier Account",
                                "My Account", "Parts Return", "How to create a service group", "Setup a network",
                                "Settings", "Invoice Logo"};
    ASSERT_EQ(help->PageControl1->count(), TFormHelp::kTopics);
    for (int k = 0; k < TFormHelp::kTopics; ++k) {
        SCOPED_TRACE(k);
        HelpTopicButton* b = help->SpeedButton[size_t(k)];
        EXPECT_EQ(b->objectName(), QString("SpeedButton%1").arg(k + 1));
        EXPECT_EQ(b->text(), QString(10, ' ') + buttons[k]);
        EXPECT_EQ(b->geometry(), QRect(3, 8 + 24 * k, 172, 22));
        EXPECT_EQ(help->PageControl1->tabText(k), tabs[k]);
        // Every picture of the page has its image control there, empty until loaded.
        for (const auto& picture : TFormHelp::pictures(k)) {
            QLabel* image = help->image(picture.image);
            ASSERT_NE(image, nullptr) << picture.image;
            EXPECT_TRUE(help->PageControl1->widget(k)->isAncestorOf(image)) << picture.image;
            EXPECT_TRUE(image->pixmap().isNull());
        }
    }
}

TEST_F(HelpWindowTest, SelectionByButtonAndByTab)
{
    struct Case {
        const char* what;
        int topic;
        bool byTab;
    };
    const Case cases[] = {
        {"Vehicles button", 4, false},       {"Invoice Logo tab", 16, true}, {"Customers tab", 2, true},
        {"Customers button again", 2, false}, {"Network Setup button", 14, false}, {"My Account tab", 11, true},
        {"Main Screen button", 0, false},     {"Started Services tab", 6, true},
    };
    help->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        help->loadLog.clear();
        choose(c.topic, c.byTab);
        EXPECT_EQ(help->PageControl1->currentIndex(), c.topic);
        // Each picture of the page read once, in order, under the program folder, with one
        // separator before "help".
        EXPECT_EQ(help->loadLog, paths(c.topic));
        for (size_t i = 0; i < kPageFiles[size_t(c.topic)].size(); ++i)
            EXPECT_EQ(shown(TFormHelp::pictures(c.topic)[i].image), colourOf(kPageFiles[size_t(c.topic)][i]));
        EXPECT_EQ(skyBlue(), std::vector<int>{c.topic});
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(HelpWindowTest, PicturesAreReadAgainAtEverySelection)
{
    help->show();
    help->SpeedButtonClick(16);
    EXPECT_EQ(shown("Image50"), colourOf("logoinvoice.bmp"));
    // A new picture in the folder is the one shown at the next selection.
    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(QColor(1, 2, 3));
    ASSERT_TRUE(other.save(folder + "help/logoinvoice.bmp", "BMP"));
    help->SpeedButtonClick(16);
    EXPECT_EQ(shown("Image50"), QColor(1, 2, 3));
}

TEST_F(HelpWindowTest, PictureThatCannotBeReadStopsTheSelection)
{
    struct Case {
        const char* what;
        QString file;        // the picture spoilt
        bool garbage;        // there but not a picture (else missing)
        int topic;
        bool byTab;
        int picturesShown;   // of the page, before the spoilt one
        QString message;
    };
    const Case cases[] = {
        {"settings missing", "settings.bmp", false, 15, false, 0,
         "The help picture \"%1\" was not found."},
        {"second customer picture missing, by tab", "custsecondpicture.bmp", false, 2, true, 1,
         "The help picture \"%1\" was not found."},
        {"third supplier picture unreadable", "supplierthirdpicture.bmp", true, 3, false, 2,
         "The help picture \"%1\" cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        help.reset();
        for (const auto& page : kPageFiles)
            for (const QString& f : page)
                writePicture(f);
        QFile::remove(folder + "help/" + c.file);
        if (c.garbage) {
            QFile bad(folder + "help/" + c.file);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("BM this is no picture");
        }
        help = std::make_unique<TFormHelp>();
        help->show();
        help->SpeedButtonClick(4);
        ui::script()->clear();
        help->loadLog.clear();

        choose(c.topic, c.byTab);

        // The page is shown, with the pictures before the spoilt one; the message names the
        // file; the button of the page before stays highlighted.
        EXPECT_EQ(help->PageControl1->currentIndex(), c.topic);
        EXPECT_EQ(messages(), QStringList{c.message.arg(path(c.file))});
        EXPECT_EQ(help->loadLog, paths(c.topic).mid(0, c.picturesShown + 1));
        const auto& pictures = TFormHelp::pictures(c.topic);
        for (int i = 0; i < int(pictures.size()); ++i)
            EXPECT_EQ(shown(pictures[size_t(i)].image).isValid(), i < c.picturesShown) << i;
        EXPECT_EQ(skyBlue(), std::vector<int>{4});
        // The window goes on: another topic is selected as usual.
        help->SpeedButtonClick(16);
        EXPECT_EQ(skyBlue(), std::vector<int>{16});
    }
}

TEST_F(HelpWindowTest, EveryShowingStartsOnMainScreen)
{
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        help->loadLog.clear();
        help->show();
        EXPECT_EQ(help->PageControl1->currentIndex(), 0);
        EXPECT_EQ(help->loadLog, QStringList{path("main.bmp")});
        EXPECT_EQ(shown("Image1"), colourOf("main.bmp"));
        EXPECT_EQ(skyBlue(), std::vector<int>{0});
        pickTab(16);
        EXPECT_EQ(skyBlue(), std::vector<int>{16});
        help->close();
        EXPECT_FALSE(help->isVisible());
    }
}

TEST_F(HelpWindowTest, RestoredFromMinimisedKeepsItsPage)
{
    help->show();
    pickTab(4);
    help->loadLog.clear();
    const QPoint placed = help->pos();
    // The window system shows the window again (after a minimise): a spontaneous show.
    QShowEvent again;
    QSpontaneKeyEvent::setSpontaneous(&again);
    static_cast<QObject*>(help.get())->event(&again);
    EXPECT_EQ(help->PageControl1->currentIndex(), 4);
    EXPECT_EQ(skyBlue(), std::vector<int>{4});
    EXPECT_TRUE(help->loadLog.isEmpty());
    EXPECT_EQ(help->pos(), placed);
    // The next showing by the program starts on "Main Screen" again.
    help->close();
    help->show();
    EXPECT_EQ(help->PageControl1->currentIndex(), 0);
}

TEST_F(HelpWindowTest, TheFolderIsTheOneOfCreation)
{
    os::setProgramFolder(dir.file("elsewhere") + "/");
    help->show();
    EXPECT_EQ(help->programFolder(), folder);
    EXPECT_EQ(help->loadLog, QStringList{path("main.bmp")});
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace

// The customer account page describes the window as it is: its two tabs and its print button
// by their captions; a balance only where the printed account is meant, since the window
// itself shows none.
TEST_F(HelpWindowTest, CustomerAccountPageDescribesTheWindow)
{
    std::unique_ptr<TFormAccountCust> account(shopwork::createFormAccountCust());
    QStringList sentences;
    for (QLabel* label : help->PageControl1->widget(9)->findChildren<QLabel*>())
        for (const QString& s : label->text().split(QRegularExpression("[.;] ")))
            sentences << s.trimmed();
    const QString page = sentences.join(' ');
    ASSERT_EQ(account->PageControl1->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(page.contains("tab " + account->PageControl1->tabText(i))) << page.toStdString();
    const QString print = account->Button1->text();
    EXPECT_TRUE(page.contains(print)) << page.toStdString();
    for (const QString& s : sentences)
        if (s.contains("balance", Qt::CaseInsensitive))
            EXPECT_TRUE(s.startsWith(print)) << s.toStdString();
}
