// kv_help_pictures: makes the pictures of the help window from the program's own windows.
//
//   kv_help_pictures <help folder> [<stamp file>]
//
// The build runs it whenever the program's windows change. It makes a small sample shop in a
// folder of its own, starts the program's windows there on an offscreen screen of 1280 x 768
// pixels (the program's display size), opens each view and window as the user would (the
// view buttons, the grids' double clicks, the menus) and saves what it shows as BMP files
// under the names the help window reads. The network page gets a drawing instead of a
// window. Without a failure the stamp file is written last.

#include "ShopGenerator.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/Sqlite.h"
#include "platform/os/Display.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Application.h"
#include "shell/Startup.h"
#include "shell/UnitHelpNew.h"
#include "shell/UnitMain.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>

namespace {

void warn(const QString& text) { std::fprintf(stderr, "kv_help_pictures: %s\n", qPrintable(text)); }

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Answers the program's questions and messages as a careful user would (No, OK), and shows
// a window opened modally only long enough to take its picture.
class PictureResponder : public ui::Responder {
public:
    ui::Answer respond(const ui::Request& r) override
    {
        ui::Answer a;
        if (r.kind == ui::Kind::Modal) {
            a.button = 0;
            if (r.window) {
                r.window->show();
                settle();
                shot = r.window->grab().toImage();
                shotWindow = r.window;
                r.window->hide();
                settle();
            }
            return a;
        }
        warn(QStringLiteral("unexpected message \"%1\"").arg(r.text.simplified()));
        a.button = (r.buttons & ui::No) ? ui::No : (r.buttons & ui::Cancel) ? ui::Cancel : ui::Ok;
        a.accepted = false;
        return a;
    }
    QImage shot;
    QWidget* shotWindow = nullptr;
};

PictureResponder g_responder;

// The window that the action shows modally, as it looked; a null picture when none opened.
QImage modalShot(const std::function<void()>& action, const QString& window)
{
    g_responder.shot = {};
    g_responder.shotWindow = nullptr;
    action();
    settle();
    if (!g_responder.shotWindow || g_responder.shotWindow != FindWindow(window)) {
        warn(QStringLiteral("%1 did not open").arg(window));
        return {};
    }
    return g_responder.shot;
}

QImage mainShot()
{
    settle();
    return FormMain->grab().toImage();
}

// The main window with one of its menus open and an item of it lit.
QImage menuShot(const char* menuName, const char* itemName)
{
    QMenuBar* bar = FormMain->MainMenu1;
    auto* menu = bar->findChild<QMenu*>(QString::fromLatin1(menuName));
    if (!menu) {
        warn(QStringLiteral("no menu %1").arg(QLatin1String(menuName)));
        return mainShot();
    }
    const QPoint at = bar->mapTo(FormMain, bar->actionGeometry(menu->menuAction()).bottomLeft());
    menu->popup(FormMain->mapToGlobal(at));
    settle();
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(itemName))
            menu->setActiveAction(a);
    settle();
    QImage image = mainShot();
    {
        QPainter p(&image);
        p.drawPixmap(at, menu->grab());
    }
    menu->hide();
    settle();
    return image;
}

// The main window's button bar, with the button to press framed in red.
QImage buttonBarShot(QToolButton* button)
{
    settle();
    QImage image = FormMain->Panel1->grab().toImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 0, 0), 3));
    p.drawRoundedRect(QRectF(button->geometry()).adjusted(-1.5, -1.5, 1.5, 1.5), 4, 4);
    return image;
}

// The main window as it is, with the control to use framed in red.
QImage framedShot(QWidget* control)
{
    QImage image = mainShot();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 0, 0), 3));
    const QRect place(control->mapTo(FormMain, QPoint(0, 0)), control->size());
    p.drawRoundedRect(QRectF(place).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    return image;
}

// The network of a shop: the server holding the program folder, the clients on the share.
QImage networkDrawing()
{
    QImage image(760, 430, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    p.setFont(f);

    auto box = [&](const QRectF& r, const QColor& fill, const QString& title, const QStringList& lines) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(fill);
        p.drawRoundedRect(r, 8, 8);
        QFont bold = f;
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(r.adjusted(8, 8, -8, 0), Qt::AlignHCenter | Qt::AlignTop, title);
        p.setFont(f);
        qreal y = r.top() + 32;
        for (const QString& line : lines) {
            p.drawText(QRectF(r.left() + 12, y, r.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += 19;
        }
    };

    const QRectF server(250, 16, 260, 170);
    box(server, QColor(255, 236, 190), QStringLiteral("SERVER"),
        {QStringLiteral("Program folder (local disk):"), QStringLiteral("  Kestrovane43"),
         QStringLiteral("  Kestrovane43.abs"), QStringLiteral("  Kestrovane43.abs.lck"),
         QStringLiteral("  help, skins, Backup"), QStringLiteral("Daily backup made here")});
    // The share.
    p.setPen(QPen(QColor(30, 90, 160), 4));
    p.drawLine(QPointF(380, 186), QPointF(380, 240));
    p.drawLine(QPointF(110, 240), QPointF(650, 240));
    p.setPen(QColor(30, 90, 160));
    p.drawText(QRectF(390, 198, 360, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Shared over the network: NFS or SMB"));
    for (int i = 0; i < 3; ++i) {
        const qreal x = 20 + i * 250;
        p.setPen(QPen(QColor(30, 90, 160), 4));
        p.drawLine(QPointF(x + 90, 240), QPointF(x + 90, 280));
        box(QRectF(x, 280, 180, 110), QColor(205, 228, 250), QStringLiteral("CLIENT %1").arg(i + 1),
            {QStringLiteral("Mounts the share"), QStringLiteral("Starts the program"), QStringLiteral("from the share")});
    }
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(10, 398, 740, 28), Qt::AlignCenter,
               QStringLiteral("One database file for all: rollback journal (no WAL), record locks in the .lck file"));
    return image;
}

// Fits the picture to the width of the help pages.
QImage fitted(const QImage& image)
{
    if (image.width() <= TFormHelp::kPictureWidth)
        return image;
    return image.scaledToWidth(TFormHelp::kPictureWidth, Qt::SmoothTransformation);
}

bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
}

// The sample shop: a small generated shop, backed up today (so no backup window opens).
void makeShop(const QString& folder)
{
    bench::ShopSize size = bench::ShopSize::scaled(0.0);
    size.years = 1;
    bench::generateShop(folder + QStringLiteral("Kestrovane43.abs"), size);
    db::SqliteConnection conn;
    conn.open(folder + QStringLiteral("Kestrovane43.abs"));
    conn.exec(QStringLiteral("INSERT INTO Backup (DATE_TRANSACTION, STATUS_BACKUP, HOURS_BACKUP) VALUES (?, ?, ?)"),
              {QDate::currentDate().toString(Qt::ISODate), QStringLiteral("BACKUP DONE"), QStringLiteral("18:00:00")});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_help_pictures <help folder> [<stamp file>]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir work;
    if (!work.isValid()) {
        warn(QStringLiteral("no temporary folder"));
        return 1;
    }
    const QString folder = work.path() + QLatin1Char('/');
    // An offscreen screen of the program's display size.
    const QString screenFile = folder + QStringLiteral("screen.json");
    writeFile(screenFile, R"({"screens":[{"name":"help","x":0,"y":0,"width":1280,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).toLocal8Bit());
    widgets::Application app(argc, argv);
    const QString helpFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString stamp = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    try {
        makeShop(folder);
    } catch (const std::exception& e) {
        warn(QStringLiteral("the sample shop: %1").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    os::setProgramFileOverride(folder + QStringLiteral("sample-program"));
    os::setWindowsFolder(folder + QStringLiteral("windows"));
    os::setShellFolders(folder + QStringLiteral("desktop"), folder + QStringLiteral("menu"));
    os::setScreenWidthOverride(1280);
    os::setDisplayChanger([](int, int) { return int(os::DisplayChangeSuccessful); });
    ui::setResponder(&g_responder);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrovane 4.3"));
    ui::setApplicationTitle(QStringLiteral("Kestrovane 4.3"));

    if (!shell::createWindows(nullptr)) {
        warn(QStringLiteral("the windows could not be made"));
        return 1;
    }
    FormMain->show();
    settle();

    std::map<QString, QImage> pictures;
    auto put = [&](const char* file, const QImage& image) { pictures[QString::fromLatin1(file)] = image; };

    // The customers, vehicles and services.
    FormMain->SpeedButton2Click();
    const QImage customersView = mainShot();
    put("main.bmp", customersView);
    put("custfirstpicture.bmp", buttonBarShot(FormMain->SpeedButton2));
    put("custsecondpicture.bmp", customersView);
    put("custthirdpicture.bmp", modalShot([] { FormMain->DBGrid1DblClick(); }, QStringLiteral("FormCust")));
    put("vehiclesfirstpicture.bmp", customersView);
    // The vehicle to double-click is in the second grid.
    put("vehiclessecondpicture.bmp", framedShot(FormMain->DBGrid2));
    put("vehiclesthirdpicture.bmp", modalShot([] { FormMain->DBGrid2DblClick(); }, QStringLiteral("FormVehicles")));
    put("createservfirstpicture.bmp", buttonBarShot(FormMain->SpeedButton2));
    put("createservsecondpicture.bmp", FormMain->pc->grab().toImage());
    put("createservthirdpicture.bmp", customersView);

    // The company, the menus and the windows they open.
    put("mycompany.bmp", modalShot([] { FormMain->MyInformations2Click(); }, QStringLiteral("FormMyCompany")));
    // The account items turn the top grid to their list: each menu is shown over the
    // customers view opened again.
    auto menuOverCustomers = [](const char* menu, const char* item) {
        FormMain->SpeedButton2Click();
        return menuShot(menu, item);
    };
    put("accountcustfirstpicture.bmp", menuOverCustomers("MenuAccount", "MenuCustomersAccount"));
    put("accountcustsecondpicture.bmp",
        modalShot([] { FormMain->MenuCustomersAccountClick(); }, QStringLiteral("FormAccountCust")));
    put("accountsupplierfirstpicture.bmp", menuOverCustomers("MenuAccount", "MenuSuppliersAccount"));
    put("accountsuppliersecondpicture.bmp",
        modalShot([] { FormMain->MenuSuppliersAccountClick(); }, QStringLiteral("FormAccountSupplier")));
    put("myaccountfirstpicture.bmp", menuOverCustomers("MenuAccount", "MenuMyCompanyAccount"));
    put("myaccountsecondpicture.bmp",
        modalShot([] { FormMain->MenuMyCompanyAccountClick(); }, QStringLiteral("FormAccountMyCompany")));
    const QImage returnMenu = menuOverCustomers("Return1", "Listofpartsreturn1");
    put("returnpartsfirstpicture.bmp", returnMenu);
    put("returnpartssecondpicture.bmp",
        modalShot([] { FormMain->Listofpartsreturn1Click(); }, QStringLiteral("FormReturn")));
    put("createservicegroup.bmp", modalShot([] { FormMain->MenuServiceGroupClick(); }, QStringLiteral("FormGroup")));
    put("settings.bmp", modalShot([] { FormMain->Settings1Click(); }, QStringLiteral("FormSettings")));
    put("logoinvoice.bmp", modalShot([] { ui::showModal(FindWindow(QStringLiteral("FormLogoConstructor"))); },
                                     QStringLiteral("FormLogoConstructor")));
    put("setupnetwork.bmp", networkDrawing());

    // The suppliers and the parts.
    FormMain->SpeedButton5Click();
    put("supplierfirstpicture.bmp", buttonBarShot(FormMain->SpeedButton5));
    put("suppliersecondpicture.bmp", mainShot());
    put("supplierthirdpicture.bmp", modalShot([] { FormMain->DBGrid1DblClick(); }, QStringLiteral("FormSupplier")));
    FormMain->SpeedButton3Click();
    put("partsfirstpicture.bmp", buttonBarShot(FormMain->SpeedButton3));
    put("partssecondpicture.bmp", mainShot());
    put("partsthirdpicture.bmp", modalShot([] { FormMain->DBGrid1DblClick(); }, QStringLiteral("FormParts")));

    // The started orders and an order opened from them.
    FormMain->SpeedButton1Click();
    put("startedservfirstpicture.bmp", buttonBarShot(FormMain->SpeedButton1));
    put("startedservsecondpicture.bmp", mainShot());
    const QImage order = modalShot([] { FormMain->DBGrid3DblClick(); }, QStringLiteral("FormServicesWideScreen"));
    put("startedservthirdpicture.bmp", order);
    put("editservpicture.bmp", order);

    // Every picture the help window reads, or the run fails.
    int written = 0;
    QDir().mkpath(helpFolder);
    for (int page = 0; page < TFormHelp::kTopics; ++page) {
        for (const TFormHelp::Picture& picture : TFormHelp::pictures(page)) {
            const QString name = QFileInfo(QString::fromLatin1(picture.file)).fileName();
            auto it = pictures.find(name);
            if (it == pictures.end()) {
                warn(QStringLiteral("no picture made for %1").arg(name));
                return 1;
            }
            // A window that did not open has no true picture: the run fails rather than
            // show another window under its name.
            if (it->second.isNull()) {
                warn(QStringLiteral("no picture of the window for %1").arg(name));
                return 1;
            }
            const QImage image = fitted(it->second).convertToFormat(QImage::Format_RGB888);
            if (!image.save(helpFolder + name, "BMP")) {
                warn(QStringLiteral("cannot write %1").arg(helpFolder + name));
                return 1;
            }
            ++written;
        }
    }
    shell::destroyWindows();
    ui::setResponder(nullptr);
    if (!stamp.isEmpty() && !writeFile(stamp, QByteArray::number(written) + '\n')) {
        warn(QStringLiteral("cannot write %1").arg(stamp));
        return 1;
    }
    std::printf("kv_help_pictures: %d pictures in %s (%lld ms)\n", written, qPrintable(helpFolder),
                static_cast<long long>(clock.elapsed()));
    return 0;
}
