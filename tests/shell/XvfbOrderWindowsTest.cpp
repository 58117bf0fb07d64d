// The order windows as the user reaches them, on a real X11 display: the test program runs
// itself again under Xvfb on an 800 x 600, a 1280 x 768 and a 1920 x 1080 screen, where the
// whole program is created as the start-up creates it.
// - A double click on an order in the services grid (both views) opens the order window that
//   the screen holds: the compact one at 800 x 600, the wide one on the larger screens; the
//   window lies whole on the screen with its status, totals and print options.
// - Every total field of both order windows shows 9,999,999.99 whole, under every look.
// - The compact window's "PAYING" mark, set by its Insert Payment, is gone after the payment
//   is saved and after it is cancelled.
// - Closing an order window leaves the services grid's rows where they stood, in both views,
//   with a list of orders long enough to scroll.
// - An order window keeps its order when the account window its Insert Payment opened moves
//   to another customer; where the order was erased meanwhile, it holds none and stores
//   nothing.
// Screenshots stay in the build folder as xvfb-orderwin-*.png.

#include "data/DataModule1.h"
#include "data/PaymentHandOver.h"
#include "data/ShopFile.h"
#include "platform/db/Format.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "settings/Skin.h"
#include "shell/Startup.h"
#include "shell/UnitMain.h"
#include "shopwork/UnitAccountCust.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Outer test: unless skipped with a reason, it runs the XvfbOrderWindowsInner tests under Xvfb on
// three screens given as width x height x depth.
TEST(XvfbOrderWindows, OnRealDisplaysOfThreeSizes)
{
    const std::string why = testsupport::outerXvfbSkip("the order windows were not opened on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    testsupport::runUnderXvfbOn("XvfbOrderWindowsInner*", {"800x600x24", "1280x768x24", "1920x1080x24"});
}

// For example, shotFile("totals-FormServices-plain-800x600") gives
// KV_TEST_BINARY_DIR/xvfb-orderwin-totals-FormServices-plain-800x600.png.
QString shotFile(const QString& name) { return QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-orderwin-") + name + ".png"; }

// The primary screen's size as text, e.g. "1280x768", used in the screenshot names.
QString screenName()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The using-declaration makes QLineEdit's protected initStyleOption reachable by name.
// &LineEditOption::initStyleOption still has type pointer to member of QLineEdit, so roomAndNeed
// can call it on any QLineEdit without subclassing the widget.
struct LineEditOption : QLineEdit {
    using QLineEdit::initStyleOption;
};

// The room a total field gives its text, and what the text needs, by the field's font.
std::pair<int, int> roomAndNeed(QWidget* field, const QString& text)
{
    // For a line edit, room is the style's contents rectangle less the text margins and 2 px on
    // each side, and need is the text's advance plus 1. For a label, room is contentsRect less
    // twice the margin, less the indent. When the indent is negative, a framed label loses half an
    // 'x' instead. Example: contents 100, margin 0, indent -1, frame 1, 'x' advance 8 gives room
    // 96.
    const QFontMetrics fm = field->fontMetrics();
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        QStyleOptionFrame opt;
        (e->*(&LineEditOption::initStyleOption))(&opt);
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
        return {r.width() - 4, fm.horizontalAdvance(text) + 1}; // the edit's own margin on either side
    }
    // Any field that is not a QLineEdit is read as a QLabel.
    auto* l = qobject_cast<QLabel*>(field);
    int room = l->contentsRect().width() - 2 * l->margin();
    room -= l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    return {room, fm.horizontalAdvance(text)};
}

// Each test gets a fresh small shop in a temporary folder, copies of the shipped skins, and
// program, windows and shell folders redirected into that folder. It then gets the program's
// windows created and the main window shown.
class OrderWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = os::programFolder();
        const QString folder = dir.path() + "/";
        file = folder + "Kestrovane43.abs";
        shopfile::makeSmallShop(file);
        // The backup row carries today's date. AARON, added below, sorts first by name and has a
        // vehicle with no orders; later tests depend on both facts.
        shopfile::exec(file, {
            "INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, 'JOE''S GARAGE')",
            "INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP) VALUES ('" + QDate::currentDate().toString(Qt::ISODate)
                + "', 'BACKUP DONE!')",
            "UPDATE Services SET VEHICLE_MILES = 1000, INVOICE_COLOR = 'clMAROON', INVOICE_TITLE = 'SERVICE ORDER'",
            // The first customer by name: a vehicle and no orders.
            "INSERT INTO Cust (COD_CUST, CUST_NAME) VALUES (4, 'AARON')",
            "INSERT INTO Vehicles (COD, VEHICLE_VIN, VEHICLE_PLATE, COD_CUST) VALUES (4, 'VIN-Z1', 'PZ1', 4)",
        });
        // skins holds the copies' paths, not the source ones, for the loops over looks.
        QDir(folder).mkdir("skins");
        for (const QString& name : QDir(KV_SOURCE_DIR "/dist/skins").entryList({"*.skn"}, QDir::Files)) {
            ASSERT_TRUE(QFile::copy(KV_SOURCE_DIR "/dist/skins/" + name, folder + "skins/" + name));
            skins << folder + "skins/" + name;
        }
        os::setProgramFileOverride(folder + "test-program");
        os::setWindowsFolder(dir.file("windows"));
        QDir().mkpath(dir.file("Desktop"));
        QDir().mkpath(dir.file("applications"));
        os::setShellFolders(dir.file("Desktop"), dir.file("applications"));
        // Every request to change the display mode reports DisplayChangeFailed, whatever size is
        // asked.
        os::setDisplayChanger([](int, int) { return int(os::DisplayChangeFailed); });
        os::setScreenWidthOverride(0);
        ui::script()->clear();
        shell::resetTermination();
        ASSERT_TRUE(shell::createWindows(nullptr));
        FormMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 10000));
        // Every timer of the main window is stopped once it is shown, so none fires in the middle
        // of a test.
        for (QTimer* t : FormMain->findChildren<QTimer*>())
            t->stop();
    }

    // Clears the payment hand-over and the skin before the windows are destroyed. Then each
    // override set in SetUp is reset, and the saved program folder is restored.
    void TearDown() override
    {
        data::clearPaymentHandOver();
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

    // Order 10 of ADAMS's VIN-A1 made current.
    static void onOrderTen()
    {
        // Customer, then vehicle, then order 10 are located in that order. Each is an ASSERT that
        // only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", "VIN-A1"));
        ASSERT_TRUE(DataModule1->Table15->locate("COD_SERVICE", 10));
    }

    // An ASSERT failure here returns only from this helper, which is why call sites use
    // ASSERT_NO_FATAL_FAILURE.
    static void showWindow(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
        testsupport::settle(300);
    }

    // The row of the services grid that shows the order, -1 when none does.
    static int gridRowOf(DBGrid* grid, const QString& number)
    {
        // Returns the first row in which any cell equals the number, scanning every column.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->cellText(r, c) == number)
                    return r;
        return -1;
    }

    // Opens its own connection to the shop file, so it reads what was stored on disk, not what a
    // window holds. A NULL result becomes the text "<null>" so it can be compared as a string.
    QString stored(const QString& query) const
    {
        db::SqliteConnection c;
        c.open(file);
        const QVariant v = c.scalar(query);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    testsupport::TempDir dir;
    QString savedFolder, file;
    QStringList skins;
};

class XvfbOrderWindowsInner : public testsupport::XvfbInner<OrderWindowsFixture> {};

TEST_F(XvfbOrderWindowsInner, DoubleClickOpensTheOrderWindowTheScreenHolds)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A width under 1260 means the compact window: 800 gives compact, while 1280 and 1920 give the
    // wide one.
    const bool compact = screen.width() < 1260;
    const QString expected = compact ? "FormServices" : "FormServicesWideScreen";
    struct View {
        const char* name;
        void (TFormMain::*open)(QObject*);
        const char* order; // a row of its services grid
    };
    // The customers view is expected to list order 000010 and the started view order 000011, once
    // onOrderTen has made order 10 current.
    for (const View& v : {View{"customers", &TFormMain::SpeedButton2Click, "000010"},
                          View{"started", &TFormMain::SpeedButton1Click, "000011"}}) {
        SCOPED_TRACE(v.name);
        ASSERT_NO_FATAL_FAILURE(onOrderTen());
        (FormMain->*v.open)(nullptr);
        testsupport::settle(200);
        DBGrid* grid = FormMain->DBGrid3;
        int row = -1;
        // The outer condition stops at the first matching row. The inner loop still finishes that
        // row's columns, which leaves row unchanged.
        for (int r = 0; r < grid->rowCount() && row < 0; ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->cellText(r, c) == v.order)
                    row = r;
        ASSERT_GE(row, 0) << "the order in the services grid";

        QString opened;
        ui::script()->clear();
        // Records the name of whatever window opens and takes its screenshot before the cast. A
        // window that is not an order window fails the test but still returns 0, so the double
        // click returns.
        ui::script()->onModal([&](QWidget* w) {
            opened = w->objectName();
            showWindow(w);
            testsupport::screenshot(shotFile(QStringLiteral("dblclick-%1-%2").arg(v.name, screenName())));
            auto* order = qobject_cast<shopwork::ServiceOrderWindow*>(w);
            if (!order) {
                ADD_FAILURE() << "not an order window: " << opened.toStdString();
                return 0;
            }
            EXPECT_EQ(order->EditSERVICE_NUMBER->text(), v.order);
            EXPECT_TRUE(screen.contains(w->frameGeometry())) << "the window lies on the screen";
            // The controls that end an order are all on the screen.
            for (QWidget* c : std::initializer_list<QWidget*>{order->EDITBILL_STATUS, order->Panel5, order->Panel1, order->CB1,
                                                               order->CB2, order->ButtonEXIT, order->DBNavigator2})
                EXPECT_TRUE(screen.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()))) << c->objectName().toStdString();
            w->close();
            return 0;
        });
        // Column 1 of the found row. A click comes first, then the double click at the same
        // centre.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        testsupport::settle(200);
        EXPECT_EQ(opened, expected);
        // A pending count of 0 shows the queued handler was used, so a modal window did open.
        EXPECT_EQ(ui::script()->pending(), 0) << "the double click opened no window";
    }
}

TEST_F(XvfbOrderWindowsInner, EveryTotalFieldShowsTheLargestAmountWholeUnderEveryLook)
{
    // The widest amount the total fields are expected to hold.
    const QString largest = QStringLiteral("9,999,999.99");
    ASSERT_NO_FATAL_FAILURE(onOrderTen());
    // The plain look, as an empty skin file, is followed by each copied skin.
    QStringList looks{QString()};
    looks += skins;
    for (const QString& look : looks) {
        const QString lookName = look.isEmpty() ? QStringLiteral("plain") : QFileInfo(look).baseName();
        settings::skinData().setSkinFile(look);
        testsupport::settle(100);
        // Both order windows are checked on every screen size, not only the one a double click
        // would open.
        for (shopwork::ServiceOrderWindow* w : {static_cast<shopwork::ServiceOrderWindow*>(FormServices),
                                                static_cast<shopwork::ServiceOrderWindow*>(FormServicesWideScreen)}) {
            SCOPED_TRACE((lookName + " " + w->globalName()).toStdString());
            ASSERT_NO_FATAL_FAILURE(showWindow(w));
            // Only the five panels get the amount as text. EditDISCOUNT keeps its contents,
            // because roomAndNeed measures the given text against the field's room.
            for (QLabel* panel : {w->Panel1, w->Panel2, w->Panel3, w->Panel4, w->Panel5})
                panel->setText(largest);
            testsupport::settle(100);
            testsupport::screenshot(shotFile(QStringLiteral("totals-%1-%2-%3").arg(w->globalName(), lookName, screenName())));
            for (QWidget* field : std::initializer_list<QWidget*>{w->Panel1, w->Panel2, w->Panel3, w->Panel4, w->Panel5,
                                                                   w->EditDISCOUNT}) {
                const auto [room, need] = roomAndNeed(field, largest);
                EXPECT_LE(need, room) << field->objectName().toStdString() << " cuts " << largest.toStdString();
            }
            // Each window must be closed again before the next look is applied.
            w->close();
            ASSERT_FALSE(w->isVisible());
        }
    }
}

TEST_F(XvfbOrderWindowsInner, CompactWindowsPayingMarkEndsWithTheSaveOrCancelOfItsPayment)
{
    // Cancel runs before save, each from a fresh current order and a freshly shown compact window.
    for (NavigateBtn end : {nbCancel, nbPost}) {
        const QString endName = end == nbPost ? "save" : "cancel";
        SCOPED_TRACE(endName.toStdString());
        ASSERT_NO_FATAL_FAILURE(onOrderTen());
        ASSERT_NO_FATAL_FAILURE(showWindow(FormServices));
        QString markWhilePaying;
        ui::script()->clear();
        // The handler expects the account window. Table11 in Insert state shows the payment
        // arrived pre-filled. The mark is read while that window is up, and the chosen navigator
        // button must bring Table11 back to Browse.
        ui::script()->onModal([&](QWidget* w) {
            EXPECT_EQ(w, FormAccountCust);
            showWindow(w);
            markWhilePaying = FormServices->Label24->text();
            testsupport::screenshot(shotFile(QStringLiteral("paying-%1-%2").arg(endName, screenName())));
            EXPECT_EQ(DataModule1->Table11->state(), db::DataSetState::Insert) << "the handed-over payment";
            QTest::mouseClick(FormAccountCust->DBNavigator2->button(end), Qt::LeftButton);
            testsupport::settle(200);
            EXPECT_EQ(DataModule1->Table11->state(), db::DataSetState::Browse) << ui::script()->texts().join('|').toStdString();
            w->hide();
            return 0;
        });
        // The Insert Payment click returns only after the handler above has ended the account
        // window's modal show.
        QTest::mouseClick(FormServices->ButtonINSERT_CUST_PAYM, Qt::LeftButton);
        testsupport::settle(200);
        EXPECT_EQ(markWhilePaying, "PAYING");
        EXPECT_EQ(FormServices->Label24->text(), "") << "the mark after the payment's " << endName.toStdString();
        EXPECT_FALSE(data::paymentHandOver());
        testsupport::screenshot(shotFile(QStringLiteral("paying-after-%1-%2").arg(endName, screenName())));
        FormServices->close();
        ASSERT_FALSE(FormServices->isVisible());
    }
}

TEST_F(XvfbOrderWindowsInner, AnOrderWindowKeepsItsOrderWhenTheAccountWindowMovesTheCustomer)
{
    // Runs once with the order kept, then once with order 50 erased while the account window is
    // open. Order 50 is inserted first for that second run.
    for (const bool erasedElsewhere : {false, true}) {
        const QString caseName = erasedElsewhere ? "erased" : "kept";
        SCOPED_TRACE(caseName.toStdString());
        if (erasedElsewhere)
            shopfile::exec(file, {"INSERT INTO Services (COD_SERVICE, COD_CUST, CUST_NAME, VEHICLE_VIN, STATUS_BILL, "
                                  "VEHICLE_MILES, SERVICE_DATE) VALUES (50, 2, 'ADAMS', 'VIN-A1', 'NEW', 1000, '2024-04-01')"});
        const QString number = erasedElsewhere ? "000050" : "000010";
        // The count is taken after order 50 is inserted, so in the erased run the final count must
        // be one lower.
        const QString ordersBefore = stored("SELECT count(*) FROM Services");
        ASSERT_NO_FATAL_FAILURE(onOrderTen());
        FormMain->SpeedButton2Click();
        // A refresh makes a row inserted straight into the file show in the grid. The wait allows
        // up to 60 s for the row to appear.
        DataModule1->Table15->refresh();
        ASSERT_TRUE(testsupport::waitFor([&] { return gridRowOf(FormMain->DBGrid3, number) >= 0; }, 60000));
        DBGrid* grid = FormMain->DBGrid3;
        const QRect cell = grid->visualRect(grid->model()->index(gridRowOf(grid, number), 1));

        shopwork::ServiceOrderWindow* order = nullptr;
        QString accountCustomer;
        ui::script()->clear();
        // First handler: the order window's Insert Payment opens the account window, which the
        // second handler answers. This handler then waits until the account window is hidden
        // before checking which order it still holds.
        ui::script()->onModal([&](QWidget* w) {
            order = qobject_cast<shopwork::ServiceOrderWindow*>(w);
            if (!order) {
                ADD_FAILURE() << "not an order window: " << w->objectName().toStdString();
                return 0;
            }
            showWindow(w);
            EXPECT_EQ(order->EditSERVICE_NUMBER->text(), number);
            QTest::mouseClick(order->ButtonINSERT_CUST_PAYM, Qt::LeftButton);
            testsupport::waitFor([&] { return !FormAccountCust->isVisible(); }, 60000);
            // Drawn afresh where the account window stood, before the picture.
            order->repaint();
            QApplication::processEvents();
            testsupport::screenshot(shotFile(QStringLiteral("keeps-%1-%2").arg(caseName, screenName())));
            auto* name = order->findChild<DBEdit*>("EditCUST_NAME");
            if (!erasedElsewhere) {
                // The order that opened the account window, shown and changed as usual.
                EXPECT_EQ(order->EditSERVICE_NUMBER->text(), number);
                EXPECT_EQ(name->text(), "ADAMS");
                QTest::mouseClick(order->DBNavigator1->button(nbEdit), Qt::LeftButton);
                EXPECT_EQ(DataModule1->Table15->state(), db::DataSetState::Edit);
                // The date and the miles 4321 are saved with the Post button and later read back
                // from the file as "4321" and the date's ISO text.
                order->EditSERVICE_DATE->setText(db::formatDate(QDate(2024, 5, 6)));
                order->EditVEHICLE_MILES->setFocus();
                order->EditVEHICLE_MILES->selectAll();
                QTest::keyClicks(order->EditVEHICLE_MILES, "4321");
                QTest::mouseClick(order->DBNavigator2->button(nbPost), Qt::LeftButton);
                EXPECT_EQ(DataModule1->Table15->state(), db::DataSetState::Browse) << ui::script()->texts().join('|').toStdString();
            } else {
                // Gone: the window shows no order, and Edit, Save and the line buttons do nothing.
                EXPECT_TRUE(ui::script()->texts().join('|').contains("Service order 000050 was not found."))
                    << ui::script()->texts().join('|').toStdString();
                EXPECT_EQ(order->EditSERVICE_NUMBER->text(), "");
                EXPECT_EQ(name->text(), "");
                EXPECT_EQ(order->Panel5->text(), "0.00");
                QTest::mouseClick(order->DBNavigator1->button(nbEdit), Qt::LeftButton);
                order->EditSERVICE_DATE->setFocus();
                // Date and miles are typed after Edit and then posted, but the date field must
                // stay blank and nothing may be stored with 5555 miles.
                QTest::keyClicks(order->EditSERVICE_DATE, "05062024");
                order->EditVEHICLE_MILES->setFocus();
                QTest::keyClicks(order->EditVEHICLE_MILES, "5555");
                QTest::mouseClick(order->DBNavigator2->button(nbPost), Qt::LeftButton);
                EXPECT_TRUE(order->EditSERVICE_DATE->isBlank()) << "no date taken";
                // The line buttons are clicked too. No table may go into editing, and no window
                // may open.
                for (const char* b : {"ButtonADD_GROUP", "ButtonDELETE_GROUP", "ButtonADD_PART", "ButtonADD_LABOR"})
                    QTest::mouseClick(order->findChild<QAbstractButton*>(b), Qt::LeftButton);
                EXPECT_FALSE(DataModule1->Table15->isEditing());
                EXPECT_EQ(ui::script()->pending(), 0) << "no window opened";
                // The window holding none, under every look.
                for (const QString& look : skins) {
                    settings::skinData().setSkinFile(look);
                    order->repaint();
                    QApplication::processEvents();
                    testsupport::screenshot(
                        shotFile(QStringLiteral("holds-none-%1-%2").arg(QFileInfo(look).baseName(), screenName())));
                }
                settings::skinData().setSkinFile(QString());
            }
            QTest::mouseClick(order->ButtonEXIT, Qt::LeftButton);
            EXPECT_FALSE(order->isVisible());
            return 0;
        });
        // Second handler: cancels the pre-filled payment and moves to the first customer, AARON,
        // whose vehicle has no orders. In the erased run, order 50 is deleted from the file
        // meanwhile, then Button2 is clicked and the window hidden.
        ui::script()->onModal([&](QWidget* w) {
            EXPECT_EQ(w, FormAccountCust);
            showWindow(w);
            // The pre-filled payment cancelled, then the first customer.
            QTest::mouseClick(FormAccountCust->DBNavigator2->button(nbCancel), Qt::LeftButton);
            QTest::mouseClick(FormAccountCust->DBNavigator3->button(nbFirst), Qt::LeftButton);
            accountCustomer = FormAccountCust->Label1->text();
            EXPECT_TRUE(DataModule1->Table15->isEmpty()) << "the first customer's vehicle has no orders";
            if (erasedElsewhere)
                shopfile::exec(file, {"DELETE FROM Services WHERE COD_SERVICE = 50"});
            QTest::mouseClick(FormAccountCust->Button2, Qt::LeftButton);
            w->hide();
            return 0;
        });
        // The Ok answer is queued before the double click so the not-found message meets it.
        if (erasedElsewhere)
            ui::script()->answer(ui::Ok);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(order) << "the double click opened no order window";
        // The window that opened is chosen by the same 1260 width rule as the double-click test.
        EXPECT_EQ(order->globalName(), QGuiApplication::primaryScreen()->size().width() < 1260 ? "FormServices"
                                                                                                : "FormServicesWideScreen");
        EXPECT_EQ(accountCustomer, "AARON");
        EXPECT_EQ(ui::script()->pending(), 0);
        EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join('|').toStdString();

        // Nothing stored without its number and customer, nothing on AARON's vehicle.
        EXPECT_EQ(stored("SELECT count(*) FROM Services WHERE COD_SERVICE IS NULL OR COD_CUST IS NULL OR VEHICLE_VIN = 'VIN-Z1'"), "0");
        if (!erasedElsewhere) {
            EXPECT_EQ(stored("SELECT count(*) FROM Services"), ordersBefore);
            EXPECT_EQ(stored("SELECT VEHICLE_MILES || ' ' || SERVICE_DATE FROM Services WHERE COD_SERVICE = 10"),
                      "4321 2024-05-06");
        } else {
            // Order 50 was counted in ordersBefore and deleted during the test, hence one fewer.
            EXPECT_EQ(stored("SELECT count(*) FROM Services"), QString::number(ordersBefore.toInt() - 1));
            EXPECT_EQ(stored("SELECT count(*) FROM Services WHERE VEHICLE_MILES = 5555"), "0");
        }
    }
}

// The recursive query counts from 100 to 399, adding 300 orders numbered 100 to 399, each with
// status NEW.
TEST_F(XvfbOrderWindowsInner, ClosingAnOrderWindowLeavesTheServicesGridsRowsWhereTheyStood)
{
    // 300 more orders on ADAMS's VIN-A1, all started: both views list them in a grid that scrolls.
    shopfile::exec(file, {"WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 399) "
                          "INSERT INTO Services (COD_SERVICE, COD_CUST, CUST_NAME, VEHICLE_VIN, STATUS_BILL, VEHICLE_MILES, "
                          "SERVICE_DATE) SELECT i, 2, 'ADAMS', 'VIN-A1', 'NEW', 1000, '2024-05-01' FROM n"});
    struct View {
        const char* name;
        void (TFormMain::*open)(QObject*);
    };
    for (const View& v : {View{"customers", &TFormMain::SpeedButton2Click}, View{"started", &TFormMain::SpeedButton1Click}}) {
        SCOPED_TRACE(v.name);
        ASSERT_NO_FATAL_FAILURE(onOrderTen());
        DataModule1->Table15->refresh();
        (FormMain->*v.open)(nullptr);
        DBGrid* grid = FormMain->DBGrid3;
        ASSERT_TRUE(testsupport::waitFor([&] { return grid->isVisible() && grid->rowCount() > 0; }, 60000));
        // Scrolled well into the list, the way the bar's page clicks scroll it.
        QScrollBar* bar = grid->listScrollBar();
        ASSERT_TRUE(bar->isVisible()) << "the list is longer than the grid";
        // Twelve page steps down, with events handled after each so the grid follows the bar.
        for (int i = 0; i < 12; ++i) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
        }
        const int topRow = grid->rowAt(0);
        ASSERT_GT(topRow, 0);
        auto numberAt = [&](int row) { return grid->cellText(row, 1); };
        // A row a few lines below the top, chosen by the mouse.
        const int shownRows = grid->viewport()->height() / grid->rowHeight(topRow);
        // Example: a 400 px viewport with 20 px rows shows 20 rows, so the pick is topRow + 3.
        // When only one row fits, it is topRow itself.
        const int pick = topRow + std::min(3, std::max(shownRows - 1, 0));
        const QPoint spot = grid->visualRect(grid->model()->index(pick, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, spot);
        // The top row and the picked order are read after the click, because the click may move
        // the grid.
        const QString top = numberAt(grid->rowAt(0));
        const QString picked = numberAt(grid->rowAt(spot.y()));
        ASSERT_EQ(numberAt(grid->currentRow()), picked);
        // The bar's value is saved so it can be compared after the order window closes.
        const int barValue = bar->value();
        testsupport::screenshot(shotFile(QStringLiteral("grid-before-%1-%2").arg(v.name, screenName())));

        QString opened;
        ui::script()->clear();
        ui::script()->onModal([&](QWidget* w) {
            auto* order = qobject_cast<shopwork::ServiceOrderWindow*>(w);
            if (!order) {
                ADD_FAILURE() << "not an order window: " << w->objectName().toStdString();
                return 0;
            }
            showWindow(w);
            opened = order->EditSERVICE_NUMBER->text();
            QTest::mouseClick(order->ButtonEXIT, Qt::LeftButton);
            EXPECT_FALSE(order->isVisible());
            return 0;
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, spot);
        EXPECT_EQ(opened, picked);
        // The main window is redrawn and events handled before the screenshot and before the rows
        // are compared.
        FormMain->repaint();
        QApplication::processEvents();
        testsupport::screenshot(shotFile(QStringLiteral("grid-after-%1-%2").arg(v.name, screenName())));
        EXPECT_EQ(numberAt(grid->rowAt(0)), top) << "the first row shown";
        EXPECT_EQ(numberAt(grid->rowAt(spot.y())), picked) << "the order under the mouse";
        EXPECT_EQ(numberAt(grid->currentRow()), picked) << "the current order";
        EXPECT_EQ(bar->value(), barValue);

        // The same spot opens the same order again.
        opened.clear();
        // This handler casts without checking, relying on the first run having shown the same spot
        // opens an order window.
        ui::script()->onModal([&](QWidget* w) {
            showWindow(w);
            opened = static_cast<shopwork::ServiceOrderWindow*>(w)->EditSERVICE_NUMBER->text();
            w->close();
            return 0;
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, spot);
        EXPECT_EQ(opened, picked) << "a second double click at the same spot";
        EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join('|').toStdString();
    }
}

} // namespace
