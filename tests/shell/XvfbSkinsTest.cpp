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
#include "data/WindowRegistry.h"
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
#include "shell/UnitWhatNew.h"
#include "shopwork/UnitAccountCust.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// Every window of the program under each shipped skin: every text a control shows reads
// against what it is drawn on (XvfbSkinsReadable below).
TEST(XvfbSkins, EveryWindowReadsUnderEveryShippedSkin)
{
    const std::string why = testsupport::outerXvfbSkip("the skins' contrast was not measured on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbSkinsReadable*", {"1280x768x24", "800x600x24", "1920x1080x24"});
}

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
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
                ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window, 60000));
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

// ---- contrast ----

// The contrast of two colours as the accessibility guidelines measure it: 1 (the same
// lightness) to 21 (black on white).
double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a control draws its text, in its own coordinates; empty for a control without one.
QRect textArea(QWidget* c)
{
    QStyle* st = c->style();
    if (auto* l = qobject_cast<QLabel*>(c)) {
        if (l->text().trimmed().isEmpty() || Qt::mightBeRichText(l->text()))
            return {};
        return l->contentsRect();
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        if (e->displayText().isEmpty())
            return {};
        QStyleOptionFrame opt;
        (e->*(&LineEditOption::initStyleOption))(&opt);
        return st->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    }
    if (auto* b = qobject_cast<QCheckBox*>(c)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        (b->*(&CheckBoxOption::initStyleOption))(&opt);
        return st->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    }
    if (auto* b = qobject_cast<QRadioButton*>(c)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        (b->*(&RadioButtonOption::initStyleOption))(&opt);
        return st->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (b->text().isEmpty())
            return {};
        return b->rect().adjusted(4, 4, -4, -4); // inside the button's bevel
    }
    if (auto* box = qobject_cast<QComboBox*>(c)) {
        if (box->currentText().isEmpty() || box->isEditable())
            return {};
        QStyleOptionComboBox opt;
        (box->*(&ComboBoxOption::initStyleOption))(&opt);
        return st->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    }
    return {};
}

// The contrast of a text as drawn: the background is the colour most of the text's area
// shows, the text the colour in it that stands out most from the background.
struct Drawn {
    QColor background, text;
    double ratio = 0;
};
std::optional<Drawn> drawnText(const QImage& window, const QRect& area)
{
    std::map<QRgb, int> count;
    const QRect r = area.intersected(window.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++count[window.pixel(x, y) & 0xffffff];
    if (count.size() < 2)
        return std::nullopt; // nothing drawn on the background
    QRgb background = 0;
    int most = 0;
    for (const auto& [rgb, n] : count)
        if (n > most)
            most = n, background = rgb;
    Drawn d;
    d.background = QColor(background);
    for (const auto& [rgb, n] : count) {
        const double ratio = contrast(QColor(rgb), d.background);
        if (ratio > d.ratio)
            d.ratio = ratio, d.text = QColor(rgb);
    }
    return d;
}

// A colour the control itself fixes: its own style sheet's, or its own palette's.
bool fixesColour(const QWidget* w)
{
    if (w->styleSheet().contains(QLatin1String("color")))
        return true;
    // A palette the style sheets' style set for a rule without colours (a font) is none.
    if (!w->testAttribute(Qt::WA_SetPalette) || w->style()->inherits("QStyleSheetStyle"))
        return false;
    const QPalette::ResolveMask mask = w->palette().resolveMask();
    for (QPalette::ColorRole r : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
                                  QPalette::ButtonText})
        if (mask & (QPalette::ResolveMask(1) << int(r)))
            return true;
    return false;
}

// The control shows a colour its window fixed: its own, or the background of a parent that
// paints a colour of its own under it.
bool showsFixedColour(const QWidget* c, const QWidget* window)
{
    if (fixesColour(c))
        return true;
    // Buttons, edits and lists paint their own background.
    if (!qobject_cast<const QLabel*>(c) && !qobject_cast<const QCheckBox*>(c) && !qobject_cast<const QRadioButton*>(c))
        return false;
    for (const QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
        if ((p->autoFillBackground() || p->styleSheet().contains(QLatin1String("background"))) && fixesColour(p))
            return true;
        if (p == window)
            break;
    }
    return false;
}

// The enabled controls of the window that show a colour the window fixed and whose text
// reads at less than 4.5 : 1 there.
QStringList unreadable(QWidget* window)
{
    QStringList out;
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = window->devicePixelRatioF();
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisible() || !c->isEnabled() || c->window() != window)
            continue;
        // The cells of grids and lists draw their own colours (a selected row, a silver
        // cell): not texts a window fixes for a control.
        if (qobject_cast<QAbstractItemView*>(c->parentWidget()) || qobject_cast<QAbstractItemView*>(c)
            || c->inherits("QHeaderView") || (c->parentWidget() && c->parentWidget()->inherits("QAbstractItemView")))
            continue;
        if (!showsFixedColour(c, window))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(c); e && e->hasSelectedText())
            continue; // drawn in the selection's colours
        const QRect area = textArea(c);
        if (area.isEmpty())
            continue;
        const QRect inWindow(c->mapTo(window, area.topLeft()) * ratio, area.size() * ratio);
        const auto d = drawnText(shot, inWindow);
        if (d && d->ratio < 4.5)
            out << QStringLiteral("%1 %2 \"%3\": %4 on %5, %6 : 1")
                       .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(),
                            c->property("text").toString().left(40), d->text.name(), d->background.name())
                       .arg(d->ratio, 0, 'f', 2);
    }
    return out;
}

class XvfbSkinsReadable : public testsupport::XvfbInner<SkinsFixture> {};

TEST_F(XvfbSkinsReadable, EveryTextOfEveryWindowReadsUnderEveryShippedSkin)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    FormMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
    FormMain->SpeedButton2Click();
    for (QTimer* t : FormMain->findChildren<QTimer*>())
        t->stop();
    ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
    ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    ASSERT_TRUE(DataModule1->Table15->locate("COD_SERVICE", 10));
    // The windows that take over the program when shown (backup, restore, import) are left
    // out: they run their work at their first show.
    const QStringList leftOut{"DataModule1", "Formvideoresolution", "FormBackup32", "FormStatusBackup", "FormImportData"};
    for (const QString& skin : skins) {
        const QString look = QFileInfo(skin).baseName();
        settings::skinData().setSkinFile(skin);
        testsupport::settle(100);
        for (const shell::StartupStep& step : shell::startupSteps()) {
            const QString name = QString::fromLatin1(step.global);
            QWidget* w = FindWindow(name);
            if (leftOut.contains(name) || !w)
                continue;
            SCOPED_TRACE((size + " " + look + " " + name).toStdString());
            if (w != FormMain) {
                w->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 60000));
            }
            testsupport::settle(150);
            EXPECT_FALSE(w->grab().save(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-readable-%1-%2-%3.png").arg(size, look, name)) == false);
            const QStringList bad = unreadable(w);
            EXPECT_TRUE(bad.isEmpty()) << bad.join("\n").toStdString();
            // The menu bar wears the skin: its text reads on the skin's own menu colours.
            if (w == FormMain) {
                QMenuBar* bar = FormMain->MainMenu1;
                EXPECT_EQ(bar->palette().color(QPalette::Window), QApplication::palette("QMenuBar").color(QPalette::Window));
                const QImage menu = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const auto d = drawnText(menu, bar->actionGeometry(bar->actions().value(0)).adjusted(2, 2, -2, -2));
                ASSERT_TRUE(d.has_value());
                EXPECT_GE(d->ratio, 4.5) << "the menu bar";
                EXPECT_EQ(d->background, bar->palette().color(QPalette::Window)) << "the menu bar wears the skin";
            }
            if (w != FormMain)
                w->hide();
        }
    }
}

// The what's-new history stays greyed (disabled, no focus, no scrolling) and its text, as
// drawn, reads at 4.5 : 1 on the memo's face under the plain look and every shipped skin,
// whichever look came before.
TEST_F(XvfbSkinsReadable, WhatsNewHistoryReadsUnderEveryLook)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    ASSERT_NE(FormWhatNew, nullptr);
    QPlainTextEdit* memo = FormWhatNew->Memo1;
    QStringList looks{QString()};
    looks += skins;
    looks << QString() << skins.first();
    for (const QString& skin : looks) {
        const QString look = skin.isEmpty() ? QStringLiteral("plain") : QFileInfo(skin).baseName();
        SCOPED_TRACE((size + " " + look).toStdString());
        settings::skinData().setSkinFile(skin);
        testsupport::settle(100);
        FormWhatNew->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormWhatNew, 10000));
        testsupport::settle(150);
        EXPECT_FALSE(
            testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-whatsnew-%1-%2.png").arg(size, look)).isNull());
        EXPECT_FALSE(memo->isEnabled());
        EXPECT_EQ(memo->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(memo->hasFocus());
        EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
        EXPECT_FALSE(memo->verticalScrollBar()->isVisible());
        // The first lines, as drawn.
        const QImage shot = memo->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto d = drawnText(shot, shot.rect().adjusted(4, 4, -4, -4));
        ASSERT_TRUE(d.has_value()) << "no text drawn";
        EXPECT_GE(d->ratio, 4.5) << d->text.name().toStdString() << " on " << d->background.name().toStdString();
        FormWhatNew->hide();
    }
}

} // namespace
