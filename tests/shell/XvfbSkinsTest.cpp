// Every shipped skin and the plain look on a real X11 display: the test program runs itself
// again under Xvfb on a 1280 x 768 and on an 800 x 600 screen. There the whole program is
// created as the start-up creates it, and the main window (customers view, with its search
// bar), the wide and the compact order windows, the customer account, the report window and
// the settings window are shown under each look in turn, switching in several orders:
// - every edit's, label's, button's and drop-down's text fits its control (font metrics);
// - every colour swatch shows its colour;
// - a navigator button is drawn differently disabled and enabled;
// - a window shown again under a look looks as it did the first time under it (fonts,
//   sizes, colours, grid columns), whatever looks came in between;
// - the search bar's ">>>  New Service Order  <<<" panel lies whole in the main window.
// Screenshots of each window under each look are left in the build folder as
// xvfb-skins-<screen>-<look>-<window>.png.

#include "data/DataModule1.h"
#include "data/ShopFile.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBNavigator.h"
#include "reports/UnitReport.h"
#include "settings/Skin.h"
#include "settings/UnitSettings.h"
#include "shell/ChildSearch1.h"
#include "shell/Startup.h"
#include "shell/UnitMain.h"
#include "shopwork/UnitAccountCust.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <set>

namespace {

TEST(XvfbSkins, EveryLookOnRealDisplaysOfTwoSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the skins were not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbSkinsInner*", {"1280x768x24", "800x600x24"});
}

// The style options of controls, read through their own (protected) setters.
struct LineEditOption : QLineEdit {
    using QLineEdit::initStyleOption;
};
struct PushButtonOption : QPushButton {
    using QPushButton::initStyleOption;
};
struct CheckBoxOption : QCheckBox {
    using QCheckBox::initStyleOption;
};
struct RadioButtonOption : QRadioButton {
    using QRadioButton::initStyleOption;
};
struct ComboBoxOption : QComboBox {
    using QComboBox::initStyleOption;
};

QString shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// The controls of the window whose text is wider than the room the control gives it.
QStringList textsCut(QWidget* window)
{
    QStringList cut;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* c : all) {
        if (!c->isVisible() || c->window() != window)
            continue;
        const QFontMetrics fm = c->fontMetrics();
        QStyle* st = c->style();
        int need = 0, room = 0;
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            text = e->displayText();
            if (text.isEmpty())
                continue;
            QStyleOptionFrame opt;
            (e->*(&LineEditOption::initStyleOption))(&opt);
            const QRect r = st->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
            need = fm.horizontalAdvance(text) + 1;
            room = r.width() - 4; // the edit's own margin on either side
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            text = l->text();
            if (text.trimmed().isEmpty() || Qt::mightBeRichText(text))
                continue;
            if (l->wordWrap()) {
                // Its lines one under the other, within the label.
                const QRect r = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
                const QRect used = fm.boundingRect(QRect(0, 0, r.width(), 10000), Qt::TextWordWrap, text);
                if (used.width() > r.width() || used.height() > r.height())
                    cut << QStringLiteral("%1 \"%2\" needs %3x%4 of %5x%6")
                               .arg(c->objectName(), text)
                               .arg(used.width()).arg(used.height()).arg(r.width()).arg(r.height());
                continue;
            }
            for (const QString& line : text.split(QLatin1Char('\n')))
                need = std::max(need, fm.horizontalAdvance(line));
            room = l->contentsRect().width() - 2 * l->margin();
            if (!(l->alignment() & Qt::AlignHCenter))
                room -= l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            text = shown(b->text());
            if (text.isEmpty())
                continue;
            QStyleOptionButton opt;
            (b->*(&PushButtonOption::initStyleOption))(&opt);
            need = fm.horizontalAdvance(text);
            room = st->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        } else if (auto* b = qobject_cast<QCheckBox*>(c)) {
            text = shown(b->text());
            if (text.isEmpty())
                continue;
            QStyleOptionButton opt;
            (b->*(&CheckBoxOption::initStyleOption))(&opt);
            need = fm.horizontalAdvance(text);
            room = st->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
        } else if (auto* b = qobject_cast<QRadioButton*>(c)) {
            text = shown(b->text());
            if (text.isEmpty())
                continue;
            QStyleOptionButton opt;
            (b->*(&RadioButtonOption::initStyleOption))(&opt);
            need = fm.horizontalAdvance(text);
            room = st->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
        } else if (auto* b = qobject_cast<QToolButton*>(c)) {
            text = shown(b->text());
            if (text.isEmpty())
                continue;
            need = fm.horizontalAdvance(text);
            room = b->width() - 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        } else if (auto* box = qobject_cast<QComboBox*>(c)) {
            text = box->currentText();
            if (text.isEmpty() || box->isEditable())
                continue;
            QStyleOptionComboBox opt;
            (box->*(&ComboBoxOption::initStyleOption))(&opt);
            need = fm.horizontalAdvance(text);
            room = st->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
        } else {
            continue;
        }
        if (need > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(c->objectName(), text).arg(need).arg(room);
    }
    return cut;
}

// The colour a swatch shows: its middle, as drawn.
QColor shownColour(QWidget* swatch)
{
    const QImage img = swatch->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

const std::map<QString, QColor>& printColours()
{
    static const std::map<QString, QColor> c = {
        {"clBLACK", QColor(0, 0, 0)},        {"clBLUE", QColor(0, 0, 255)},     {"clGRAY", QColor(128, 128, 128)},
        {"clGREEN", QColor(0, 128, 0)},      {"clMAROON", QColor(128, 0, 0)},   {"clPURPLE", QColor(128, 0, 128)},
        {"clRED", QColor(255, 0, 0)},        {"clSILVER", QColor(192, 192, 192)}, {"clTEAL", QColor(0, 128, 128)},
        {"clYELLOW", QColor(255, 255, 0)},
    };
    return c;
}

// What a window looks like, control by control: fonts, sizes, colours and grid columns.
QStringList lookOf(QWidget* window)
{
    QStringList out;
    QList<QWidget*> all{window};
    all += window->findChildren<QWidget*>();
    const QPalette::ColorRole roles[] = {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                         QPalette::Button, QPalette::ButtonText, QPalette::Highlight};
    for (QWidget* c : all) {
        QString line = QStringLiteral("%1 %2 font %3 at %4,%5 %6x%7 colours")
                           .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(), c->font().toString())
                           .arg(c->x()).arg(c->y()).arg(c->width()).arg(c->height());
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Disabled})
            for (QPalette::ColorRole r : roles)
                line += QLatin1Char(' ') + c->palette().color(g, r).name();
        if (auto* h = qobject_cast<QHeaderView*>(c)) {
            line += QStringLiteral(" sections");
            for (int i = 0; i < h->count(); ++i)
                line += QLatin1Char(' ') + QString::number(h->sectionSize(i));
        }
        out << line;
    }
    return out;
}

QStringList differences(const QStringList& first, const QStringList& now)
{
    QStringList d;
    for (qsizetype i = 0; i < std::max(first.size(), now.size()) && d.size() < 8; ++i) {
        const QString a = i < first.size() ? first[i] : QString();
        const QString b = i < now.size() ? now[i] : QString();
        if (a != b)
            d << QStringLiteral("was: %1\n  now: %2").arg(a, b);
    }
    return d;
}

class SkinsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = os::programFolder();
        const QString folder = dir.path() + "/";
        const QString file = folder + "Kestrovane43.abs";
        shopfile::makeSmallShop(file);
        // Order 10: 756.64 before tax, taxes of 7.25 %, printed in maroon.
        shopfile::exec(file, {
            "INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, 'JOE''S GARAGE')",
            "INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP) VALUES ('" + QDate::currentDate().toString(Qt::ISODate)
                + "', 'BACKUP DONE!')",
            "UPDATE Parts_By_Group SET SELL_PRICE = 352.32 WHERE COD_SERVICE = 10",
            "UPDATE Labor_By_Group SET QTY_HOURS = 1.3 WHERE COD_SERVICE = 10",
            "UPDATE Services SET TAX_PAR_PERC = '7.25', TAX_LAB_PERC = '7.25', INVOICE_COLOR = 'clMAROON', "
            "INVOICE_TITLE = 'SERVICE ORDER' WHERE COD_SERVICE = 10",
        });
        QDir(folder).mkdir("skins");
        for (const QString& name : QDir(KV_SOURCE_DIR "/dist/skins").entryList({"*.skn"}, QDir::Files)) {
            ASSERT_TRUE(QFile::copy(KV_SOURCE_DIR "/dist/skins/" + name, folder + "skins/" + name));
            skins << folder + "skins/" + name;
        }
        ASSERT_EQ(skins.size(), 3);
        os::setProgramFileOverride(folder + "test-program");
        os::setWindowsFolder(dir.file("windows"));
        QDir().mkpath(dir.file("Desktop"));
        QDir().mkpath(dir.file("applications"));
        os::setShellFolders(dir.file("Desktop"), dir.file("applications"));
        os::setDisplayChanger([](int, int) { return int(os::DisplayChangeFailed); });
        ui::script()->clear();
        shell::resetTermination();
        ASSERT_TRUE(shell::createWindows(nullptr));
    }

    void TearDown() override
    {
        settings::skinData().setSkinFile(QString());
        shell::destroyWindows();
        shell::resetTermination();
        os::setProgramFileOverride({});
        os::setProgramFolder(savedFolder);
        os::setWindowsFolder({});
        os::setShellFolders({}, {});
        os::setDisplayChanger(nullptr);
        ui::script()->clear();
    }

    testsupport::TempDir dir;
    QString savedFolder;
    QStringList skins;
};

class XvfbSkinsInner : public testsupport::XvfbInner<SkinsFixture> {};

TEST_F(XvfbSkinsInner, EveryWindowReadsAndLooksTheSameAfterEverySwitch)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    FormMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 10000));
    FormMain->SpeedButton2Click();
    // The clock and the blinking hints and panel change by themselves; they stand still here.
    for (QTimer* t : FormMain->findChildren<QTimer*>())
        t->stop();
    auto* bar = FormMain->findChild<TFormSearchCust*>();
    ASSERT_NE(bar, nullptr);
    FormSettings->ComboBox1->setCurrentIndex(8); // clTEAL for the settings and the report window

    // The order windows on order 10 of ADAMS's first vehicle.
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    ASSERT_TRUE(DataModule1->Table15->locate("COD_SERVICE", 10));

    struct Shown {
        const char* name;
        QWidget* window;
        QLabel* swatch;
        QComboBox* colourList; // the list whose colour the swatch shows
    };
    const std::vector<Shown> windows = {
        {"main", FormMain, nullptr, nullptr},
        {"wide-order", FormServicesWideScreen, FormServicesWideScreen->Panel7, FormServicesWideScreen->EDIT_INVOICE_COLOR},
        {"compact-order", FormServices, FormServices->Panel7, FormServices->EDIT_INVOICE_COLOR},
        {"account", FormAccountCust, nullptr, nullptr},
        {"report", FormReport, FormReport->Panel7, FormReport->ComboBox1},
        {"settings", FormSettings, FormSettings->Panel7, FormSettings->ComboBox1},
    };
    // Each look is visited more than once, each time after another one.
    const QStringList lookNames{"plain", "Graphite", "Ocean", "Sand"};
    const int visits[] = {0, 2, 1, 3, 0, 3, 2, 0, 1, 2, 3, 1, 0};
    std::map<QString, QStringList> firstLook;
    std::set<QString> shot;
    for (int v : visits) {
        const QString look = lookNames[v];
        settings::skinData().setSkinFile(v == 0 ? QString() : skins.filter("/" + look + ".skn").value(0));
        testsupport::settle(100);
        for (const Shown& s : windows) {
            SCOPED_TRACE((size + " " + look + " " + s.name).toStdString());
            if (s.window != FormMain) {
                s.window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window, 10000));
            }
            testsupport::settle(150);
            const QString key = look + "-" + s.name;
            if (shot.insert(key).second)
                EXPECT_FALSE(testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-skins-%1-%2.png").arg(size, key))
                                 .isNull());

            const QStringList cut = textsCut(s.window);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();

            if (s.swatch) {
                const auto colour = printColours().find(s.colourList->currentText());
                ASSERT_NE(colour, printColours().end()) << s.colourList->currentText().toStdString();
                EXPECT_EQ(shownColour(s.swatch).name(), colour->second.name());
            }

            for (DBNavigator* nav : s.window->findChildren<DBNavigator*>()) {
                for (int i = 0; i < kNavigateBtnCount; ++i) {
                    QToolButton* b = nav->button(NavigateBtn(i));
                    if (!b || !nav->isButtonVisible(NavigateBtn(i)))
                        continue;
                    const QPalette p = b->palette();
                    EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Active, QPalette::ButtonText))
                        << nav->objectName().toStdString() << " " << b->text().toStdString();
                    // And drawn so: the same button, enabled and disabled.
                    const bool barWas = nav->isEnabled(), was = b->isEnabled();
                    nav->setEnabled(true);
                    b->setEnabled(true);
                    const QImage on = b->grab().toImage();
                    b->setEnabled(false);
                    const QImage off = b->grab().toImage();
                    nav->setEnabled(barWas);
                    b->setEnabled(was);
                    EXPECT_NE(on, off) << nav->objectName().toStdString() << " " << b->text().toStdString();
                }
            }

            if (s.window == FormMain) {
                QLabel* panel = bar->Button1;
                EXPECT_TRUE(panel->isVisible());
                EXPECT_EQ(panel->visibleRegion().boundingRect(), panel->rect()) << "the New Service Order panel is cut";
                EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size())));
            }

            const QStringList now = lookOf(s.window);
            auto [at, first] = firstLook.try_emplace(key, now);
            if (!first) {
                const QStringList d = differences(at->second, now);
                EXPECT_TRUE(d.isEmpty()) << d.join("\n").toStdString();
            }
            if (s.window != FormMain)
                s.window->hide();
        }
    }
}

} // namespace
