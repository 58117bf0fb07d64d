#include "shell/UnitMain.h"
#include "ui_UnitMain.h"

#include "data/BackupCheck.h"
#include "data/DataModule1.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "maintenance/BackupFiles.h"
#include "platform/db/DbError.h"
#include "platform/os/Display.h"
#include "platform/os/FileLock.h"
#include "platform/os/Paths.h"
#include "platform/os/Program.h"
#include "platform/os/Shortcuts.h"
#include "platform/os/StartedPrograms.h"
#include "platform/os/WindowClose.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/ReadableColours.h"
#include "platform/widgets/DataLink.h"
#include "settings/LiveSettings.h"
#include "settings/Skin.h"
#include "shell/ChildFrm.h"
#include "shell/ChildSearch1.h"
#include "shell/ChildSearch2.h"
#include "shell/ChildSearch3.h"
#include "shell/ChildSearch6.h"
#include "data/OtherWindows.h"
#include "platform/widgets/WindowHelpers.h"
#include "shell/Startup.h"
#include "version/Version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTime>
#include <QTabBar>
#include <QTimer>

// The pictures live in the program library: registered before the window is built.
static void registerPictures() { Q_INIT_RESOURCE(mainwindow); }

TFormMain* FormMain = nullptr;
int SavedScreenWidth = 0;
int SavedScreenHeight = 0;

const QString TFormMain::kIdleTitle = QStringLiteral("   MY DREAM / YOUR DREAM / NICE CAR");
const QString TFormMain::kCustomersTitle = QStringLiteral("   CUSTOMERS / VEHICLES / SERVICES");
const QString TFormMain::kStartedTitle = QStringLiteral("   STARTED SERVICE RECORDS");
const QString TFormMain::kSuppliersTitle = QStringLiteral("   SUPPLIER RECORDS");
const QString TFormMain::kPartsTitle = QStringLiteral("   PART RECORDS");

namespace shell {

const char* const kInstalledProgramName = "Kestrovane43";
const char* const kShortcutName = "Kestrovane 4.3";

const QStringList& creationLeftovers()
{
    static const QStringList names = {
        QStringLiteral("Kestrovane43Setup.exe"), QStringLiteral("Kestrovane43.exe"),
        QStringLiteral("KestrovaneSettings.exe"), QStringLiteral("Pellorin.exe"),
        QStringLiteral("Quastrel.exe"),          QStringLiteral("Orvanta.exe"),
        QStringLiteral("Quenbry.exe"),           QStringLiteral("Mordask.exe"),
        QStringLiteral("Tramwick.exe"),          QStringLiteral("KestrovaneUpdates.exe"),
        QStringLiteral("InstKestrovane.exe"),
    };
    return names;
}

const QStringList& firstShowLeftovers()
{
    static const QStringList names = {
        QStringLiteral("Kestrovane43Updates.exe"), QStringLiteral("Quenbry.exe"),
        QStringLiteral("Kestrovane43.exe"),        QStringLiteral("Kestrovane43.abs"),
        QStringLiteral("KestrovanePellorin.exe"),  QStringLiteral("KestrovaneQuastrel.exe"),
        QStringLiteral("OrvantaSetup.exe"),        QStringLiteral("Zandrel.exe"),
    };
    return names;
}

QStringList leftoverFileNames(const QStringList& names)
{
    static const QString exe = QStringLiteral(".exe");
    QStringList out;
    for (const QString& name : names) {
        out << name;
        if (name.endsWith(exe))
            out << name.chopped(exe.size());
    }
    return out;
}

bool holdRunLock(const QString& folder)
{
    static os::FileLock lock;
    static QString held;
    const QString path = os::joinPath(folder, QString::fromLatin1(version::kRunLockFileName));
    if (lock.isLocked() && held == path)
        return true;
    held = path;
    return lock.tryLockShared(path);
}

QStringList deleteLeftoverFiles(const QString& folder, const QStringList& names)
{
    QStringList deleted;
    for (const QString& name : leftoverFileNames(names)) {
        const QString path = os::joinPath(folder, name);
        // Only a plain file of that very name goes; a folder or a link is left alone.
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile() || info.isSymLink())
            continue;
        if (QFile::remove(path))
            deleted << path;
    }
    return deleted;
}

} // namespace shell

using widgets::guarded;

namespace {

int tag(const QWidget* w) { return w->property("tag").toInt(); }
void setTag(QWidget* w, int value) { w->setProperty("tag", value); }

QString textOf(db::Dataset* ds, const char* field) { return widgets::fieldText(ds, field); }

const QString kCustomerHint = QStringLiteral("Open Customer Record with double click on this grid");
const QString kVehicleHint = QStringLiteral("Open Vehicle Record with double click on this grid");
const QString kServiceHint = QStringLiteral("Open Service Record with double click on this grid");
const QString kSupplierHint = QStringLiteral("Open Supplier Record with double click on this grid");
const QString kPartHint = QStringLiteral("Open Part Record with double click on this grid");

} // namespace

QString ProgramFolder() { return os::programFolder(); }

bool IsClientComputer() { return os::isClientFolder(ProgramFolder()); }

QString MainCaption(const QString& companyName)
{
    return QStringLiteral("Kestrovane 4.3 - ") + companyName
        + (IsClientComputer() ? QStringLiteral(" - CLIENT COMPUTER") : QStringLiteral(" - SERVER COMPUTER"));
}

void CreateShortcut(const QString& target, const QString& arguments, const QString& workingFolder,
                    unsigned char location, const QString& subfolder, const QString& linkName)
{
    os::createShortcut(target, arguments, workingFolder,
                       location == 0 ? os::ShortcutPlace::Desktop : os::ShortcutPlace::StartMenu, subfolder,
                       linkName);
}

int SetScreenResolution(int width, int height) { return os::setScreenResolution(width, height); }

void CloseActiveSheet()
{
    if (!FormMain)
        return;
    QTabWidget* pc = FormMain->pc;
    int index = pc->currentIndex();
    if (index < 0)
        return; // no active sheet
    QWidget* page = pc->widget(index);
    pc->removeTab(index);
    // A view's sheet stays, hidden, for the next time the view opens; any other sheet (one
    // whose bar could not be made) is freed with its panel.
    auto* sheet = qobject_cast<TFormSheet*>(page);
    if (!sheet || !sheet->Kept)
        delete page;
    index = std::max(index - 1, 0);
    if (index >= pc->count())
        index = pc->count() - 1;
    if (index >= 0)
        pc->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), m_ui(std::make_unique<Ui_TFormMain>())
{
    registerPictures();
    m_ui->setupUi(this);
    // The updater of this folder finds the window to ask to close by this mark and by the
    // program file, never by the caption, which names the company and the computer.
    setWindowRole(QString::fromLatin1(os::kMainWindowRole));
    Panel2 = m_ui->Panel2;
    Panel6 = m_ui->Panel6;
    Label8 = m_ui->Label8;
    Label4 = m_ui->Label4;
    Image2 = m_ui->Image2;
    Panel4 = m_ui->Panel4;
    DBGrid1 = m_ui->DBGrid1;
    Panel7 = m_ui->Panel7;
    Label10 = m_ui->Label10;
    Label11 = m_ui->Label11;
    Image3 = m_ui->Image3;
    Panel8 = m_ui->Panel8;
    DBGrid2 = m_ui->DBGrid2;
    Panel9 = m_ui->Panel9;
    Label2 = m_ui->Label2;
    Label12 = m_ui->Label12;
    Image4 = m_ui->Image4;
    Panel10 = m_ui->Panel10;
    DBGrid3 = m_ui->DBGrid3;
    Panel3 = m_ui->Panel3;
    Image1 = m_ui->Image1;
    pc = m_ui->pc;
    Panel1 = m_ui->Panel1;
    SpeedButton1 = m_ui->SpeedButton1;
    SpeedButton2 = m_ui->SpeedButton2;
    SpeedButton5 = m_ui->SpeedButton5;
    SpeedButton3 = m_ui->SpeedButton3;
    Label7 = m_ui->Label7;
    Panel5 = m_ui->Panel5;
    Label5 = m_ui->Label5;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Label9 = m_ui->Label9;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    setObjectName(QStringLiteral("FormMain"));
    // Maximised: the screen's work area also where no window manager maximises it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // Secondary windows open at a fixed offset from this window.
    windows::setMainWindow(this);

    // The title bar: white on the highlight colour, in a shade dark enough for white to read.
    QPalette titlePalette = Panel2->palette();
    titlePalette.setColor(QPalette::Window,
                          widgets::readableShade(titlePalette.color(QPalette::Active, QPalette::Highlight), Qt::white));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    Panel2->setPalette(titlePalette);
    Panel2->setText(kIdleTitle);

    // No view is open at the start: only the title and the idle picture.
    for (QWidget* w : {static_cast<QWidget*>(Panel6), static_cast<QWidget*>(Panel4), static_cast<QWidget*>(Panel7),
                       static_cast<QWidget*>(Panel8), static_cast<QWidget*>(Panel9), static_cast<QWidget*>(Panel10),
                       static_cast<QWidget*>(Panel5), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Image2),
                       static_cast<QWidget*>(Label11), static_cast<QWidget*>(Image3), static_cast<QWidget*>(Label12),
                       static_cast<QWidget*>(Image4)})
        w->hide();
    setTag(Label8, 1);
    setTag(Label10, 0);
    setTag(Label2, 0);
    // The grids' panels fill the window's height (the layout shares it in the proportions of
    // the design); the idle picture fills it while no view is open.
    pc->tabBar()->setExpanding(false);
    // The window is shown maximised: its size does not follow the panels that a view shows.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    setUpGrids();
    setUpMenus();

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([&] { SpeedButton1Click(SpeedButton1); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded([&] { SpeedButton2Click(SpeedButton2); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded([&] { SpeedButton5Click(SpeedButton5); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([&] { SpeedButton3Click(SpeedButton3); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([&] { Button2Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([&] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([&] { Button3Click(); }); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([&] { Timer1Timer(); }); });
    Timer1->start();
    Timer1Timer();

    // Key preview: the window sees every key of its controls first.
    qApp->installEventFilter(this);
    // Other units reach its grids and panels by name.
    RegisterWindow(QStringLiteral("FormMain"), this);
    RegisterHandler(QStringLiteral("FormMain"), QStringLiteral("SpeedButton2Click"),
                    [this](const QVariant&) { SpeedButton2Click(); });
    RegisterHandler(QStringLiteral("FormMain"), QStringLiteral("SpeedButton5Click"),
                    [this](const QVariant&) { SpeedButton5Click(); });
    // The company's name in the title bar, after the company record is saved.
    RegisterHandler(QStringLiteral("FormMain"), QStringLiteral("CompanyNameChanged"),
                    [this](const QVariant& name) { setWindowTitle(MainCaption(name.toString())); });

    FormCreate();
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
    if (FindWindow(QStringLiteral("FormMain")) == this)
        UnregisterWindow(QStringLiteral("FormMain"));
    if (windows::mainWindow() == this)
        windows::setMainWindow(nullptr);
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::setUpGrids()
{
    QFont gridFont(QStringLiteral("Verdana"));
    gridFont.setBold(true);
    gridFont.setPointSize(9);
    for (DBGrid* g : {DBGrid1, DBGrid2, DBGrid3}) {
        g->setFont(gridFont);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setShowGrid(true);
        g->setTabKeyNavigation(true);
        // Silver cells with black text under every skin, grey fixed cells, and the selected
        // row shown even without focus.
        QPalette p = g->palette();
        p.setColor(QPalette::Base, QColor(192, 192, 192));
        p.setColor(QPalette::Text, QColor(Qt::black));
        p.setColor(QPalette::AlternateBase, QColor(192, 192, 192));
        p.setColor(QPalette::Button, QColor(128, 128, 128));
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
        g->setPalette(p);
        g->viewport()->setMouseTracking(true);
        g->viewport()->installEventFilter(this);
    }

    // The vehicle grid's columns, titled with the fields' display labels.
    std::vector<DBGridColumn> vehicleColumns;
    for (const char* field : {"VEHICLE_VIN", "VEHICLE_PLATE", "VEHICLE_MODEL", "VEHICLE_MARK", "VEHICLE_YEAR",
                              "VEHICLE_MOTOR", "VEHICLE_COLOR", "VEHICLE_TRANSM_TYPE", "VEHICLE_FOUR_BY_FOUR",
                              "VEHICLE_AIR_COND"})
        vehicleColumns.push_back(DBGridColumn{QString::fromLatin1(field), QString(), -1, true});
    DBGrid2->setColumns(vehicleColumns);
    auto shown = [](const char* field, const char* title, int width = -1) {
        return DBGridColumn{QString::fromLatin1(field), QString::fromLatin1(title), width, true};
    };
    auto hidden = [](const char* field) { return DBGridColumn{QString::fromLatin1(field), QString(), -1, false}; };
    DBGrid3->setColumns({
        shown("SERVICE_DATE", "DATE", 100),
        shown("COD_SERVICE", "SERVICE"),
        shown("CUST_NAME", "SERVICE ORDERED BY"),
        shown("VEHICLE_PLATE", "PLATE"),
        shown("VEHICLE_MODEL", "MODEL"),
        shown("VEHICLE_YEAR", "YEAR"),
        shown("STATUS_BILL", "STATUS BILL"),
        hidden("VEHICLE_VIN"),
        hidden("VEHICLE_FACTORY_DATE"),
        shown("VEHICLE_MOTOR", "MOTOR"),
        hidden("VEHICLE_COLOR"),
        hidden("VEHICLE_AIR_COND"),
        hidden("VEHICLE_FOUR_BY_FOUR"),
        hidden("VEHICLE_TRANSM_TYPE"),
        shown("VEHICLE_MILES", "MILES"),
        hidden("SERVICE_TOTAL"),
        hidden("LABOR_TOTAL"),
        hidden("PARTS_TOTAL"),
        hidden("DUE_TOTAL"),
        hidden("TAX_TOTAL"),
        hidden("DISCOUNT"),
        hidden("NOTES"),
    });
    if (DataModule1)
        DBGrid2->setDataSource(DataModule1->VehiclesByCust);

    DBGrid1->onDblClick = [this] { guarded([&] { DBGrid1DblClick(); }); };
    DBGrid2->onDblClick = [this] { guarded([&] { DBGrid2DblClick(); }); };
    DBGrid3->onDblClick = [this] { guarded([&] { DBGrid3DblClick(); }); };
    DBGrid1->onKeyDown = [this](int& key, Qt::KeyboardModifiers m) { DBGrid1KeyDown(key, m); };
    DBGrid2->onKeyDown = [this](int& key, Qt::KeyboardModifiers m) { DBGrid2KeyDown(key, m); };
    DBGrid3->onKeyDown = [this](int& key, Qt::KeyboardModifiers m) { DBGrid3KeyDown(key, m); };
}

// ---- creation ---------------------------------------------------------------------------

void TFormMain::FormCreate()
{
    // 1. The folder of the running program file (never the working folder).
    os::setProgramFolder(os::folderOf(os::programFile()));
    const QString folder = ProgramFolder();
    shell::holdRunLock(folder);
    // Our own two programs, besides those we start: only their windows are asked to close.
    os::setOwnProgramFiles({os::programFile(), folder + QStringLiteral("Brellum"),
                            os::driveRoot() + QStringLiteral("Kestrovane 4.3/Brellum")});

    // 2. Leftovers of an installation or update.
    shell::deleteLeftoverFiles(folder + QStringLiteral("Temp/"), shell::creationLeftovers());

    // 3. The shortcuts, rewritten at every start of the program under its installed name.
    const QString target = folder + QString::fromLatin1(shell::kInstalledProgramName);
    if (QFileInfo::exists(target)) {
        // The working folder is the installation folder; a program installed elsewhere
        // starts in its own folder, since a shortcut into a missing folder would not start.
        QString working = os::driveRoot() + QStringLiteral("Kestrovane 4.3");
        if (!QFileInfo(working).isDir())
            working = QDir::cleanPath(folder);
        const QString name = QString::fromLatin1(shell::kShortcutName);
        CreateShortcut(target, QString(), working, 0, QString(), name);
        CreateShortcut(target, QString(), working, 1, QStringLiteral("Programs\\Kestrovane 4.3"), name);
    }

    // 4. The skin.
    LoadSkin();
}

void TFormMain::LoadSkin() { settings::loadSkin(); }

void TFormMain::ChecaFormatoData()
{
    // The short date format follows the settings' date order. The decimal separator is the
    // full stop: every number conversion of the program's data layer uses it.
    settings::applyDateOrder();
}

// ---- first show ---------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    placePanel5();
    if (!event->spontaneous())
        guarded([&] { FormShow(this); });
}

void TFormMain::FormShow(QObject* sender)
{
    Q_UNUSED(sender);
    if (m_inFormShow)
        return;
    m_inFormShow = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inFormShow};

    // The vehicle grid is bound to the data module's vehicles of the selected customer; the
    // data module is made after this window, so the link is made once it exists.
    if (DataModule1 && !DBGrid2->dataSource())
        DBGrid2->setDataSource(DataModule1->VehiclesByCust);

    // 1. The display size found at the first run only; closing puts it back. It is kept in
    // the display's own pixels, as the display change takes it.
    if (!m_firstShowDone) {
        SavedScreenWidth = os::displayModeWidth();
        SavedScreenHeight = os::displayModeHeight();
        m_firstShowDone = true;
    }
    // 2. The program's display size; a refused size leaves the screen as it was.
    SetScreenResolution(1280, 768);
    // 3. Leftovers of an update.
    shell::deleteLeftoverFiles(ProgramFolder() + QStringLiteral("Temp/"), shell::firstShowLeftovers());
    // 4. Date format and decimal separator.
    ChecaFormatoData();
    // 5. The idle picture.
    Panel3->setVisible(true);

    TDataModule1* dm = DataModule1;
    const bool data = dm && dm->ABSDatabase->isOpen() && dm->Table8->active() && dm->Table25->active();
    // 6. A first run asks for the shop's own company data first.
    if (data && dm->Table8->isEmpty())
        windows::showPlaced(QStringLiteral("FormMyCompany"));
    // 7. The empty-database panel.
    if (data)
        Panel5->setVisible(dm->Table25->isEmpty());
    // 8. The caption names the computer as server or client.
    if (windowTitle().isEmpty()) {
        setWindowTitle(MainCaption(data ? textOf(dm->Table8, "COMPANY_NAME") : QString()));
        // The server makes the backups: what one ended midway left behind goes at its start.
        if (!IsClientComputer())
            maintenance::removeUnfinishedBackups();
    }
    // 9. The daily backup check, once there are customers.
    if (data && !dm->Table25->isEmpty())
        dailyBackupCheck();
    // 10.
    Panel3->setVisible(true);
}

void TFormMain::dailyBackupCheck()
{
    db::Dataset* backup = DataModule1->Table22;
    const QDate today = QDate::currentDate();
    // From the current row to the end: at start-up the table stands on its first row; a
    // later run starts wherever the cursor stands.
    if (BackupRowForToday(*backup, today))
        return;

    backup->append();
    backup->fieldByName(QStringLiteral("DATE_TRANSACTION"))->setAsDate(today);
    backup->fieldByName(QStringLiteral("STATUS_BACKUP"))->clear();
    backup->fieldByName(QStringLiteral("HOURS_BACKUP"))->clear();
    backup->post();
    windows::setControlVisible(QStringLiteral("FormBackup32"), QStringLiteral("Label4"), true);

    if (!IsClientComputer()) {
        Panel4->hide();
        windows::setControlVisible(QStringLiteral("FormBackup32"), QStringLiteral("Panel2"), false);
        windows::showPlaced(QStringLiteral("FormBackup32"));
    } else {
        ui::messageBox(QStringLiteral("The backup must be completed at SERVER computer. After finish the backup, "
                                      "you can use the CLIENT computer."),
                       QStringLiteral("Backup Safety Copy"), ui::Icon::Information, ui::Ok);
        // The forced end: the message loop stops; the window is not closed, so its close
        // handlers do not run.
        shell::terminateProgram(0);
    }
}

// ---- exit -----------------------------------------------------------------------------------

bool TFormMain::FormCloseQuery()
{
    os::closeWindowByTitle(QStringLiteral("Auto Orvanta for Windows"));
    os::closeWindowByTitle(QStringLiteral("Calculator"));
    return true;
}

void TFormMain::FormClose() { SetScreenResolution(SavedScreenWidth, SavedScreenHeight); }

void TFormMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    guarded([&] { FormClose(); });
    event->accept();
    // Closing the main window ends the program.
    QCoreApplication::exit(0);
}

void TFormMain::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (widgets::isAltF4(key, shift))
        key = 0;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            if (widgets::keyDropped(static_cast<QKeyEvent*>(event), this, &TFormMain::FormKeyDown)) {
                event->accept();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        if (watched == DBGrid1->viewport())
            DBGrid1MouseMove();
        else if (watched == DBGrid2->viewport())
            DBGrid2MouseMove();
        else if (watched == DBGrid3->viewport())
            DBGrid3MouseMove();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placePanel5();
}

void TFormMain::placePanel5()
{
    // Over the lower right part of the window, just above the search bar.
    QWidget* area = centralWidget();
    const int x = std::max(0, area->width() - Panel5->width() - 12);
    const int y = std::max(0, pc->y() - Panel5->height() - 12);
    Panel5->move(x, y);
    Panel5->raise();
}

// ---- views ----------------------------------------------------------------------------------

QString TFormMain::viewTitle() const { return Panel2->text(); }

void TFormMain::layOutView()
{
    // The panels, grids and bar take their places now, so that the view is painted once, in
    // its final layout: a layout pass after the first paint (a grid's scroll bar shown or
    // hidden by a queued call, say) would paint it all again. The tab bar measures its new
    // tab only when asked: asked here, before the layouts run.
    pc->tabBar()->sizeHint();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (DBGrid* grid : {DBGrid1, DBGrid2, DBGrid3})
            QCoreApplication::sendPostedEvents(grid, QEvent::MetaCall);
    }
    // Widgets just shown ask for their paint by a posted event: asked now, they are painted
    // with the rest.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void TFormMain::showRefreshed(DBGrid* grid, db::DataSource* source, std::initializer_list<db::Dataset*> refreshed)
{
    // Refreshed before the grid takes the source, so that the grid reads its rows once, from
    // the refreshed cursor, rather than once on the switch and again on the refresh. The grid
    // takes the source even when a refresh fails.
    try {
        for (db::Dataset* ds : refreshed)
            ds->refresh();
    } catch (...) {
        grid->setDataSource(source);
        throw;
    }
    grid->setDataSource(source);
}

TChildForm* TFormMain::activeBar() const
{
    auto* sheet = qobject_cast<TFormSheet*>(pc->currentWidget());
    return sheet ? sheet->Form : nullptr;
}

void TFormMain::showViewPanels(bool customers, int singleHeightPanel)
{
    if (customers) {
        for (QWidget* w : {static_cast<QWidget*>(Panel6), static_cast<QWidget*>(Panel4),
                           static_cast<QWidget*>(Panel7), static_cast<QWidget*>(Panel8),
                           static_cast<QWidget*>(Panel9), static_cast<QWidget*>(Panel10)})
            w->show();
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(Panel6), static_cast<QWidget*>(Panel7), static_cast<QWidget*>(Panel8),
                       static_cast<QWidget*>(Panel9)})
        w->hide();
    QFrame* shown = singleHeightPanel == 10 ? Panel10 : Panel4;
    QFrame* other = singleHeightPanel == 10 ? Panel4 : Panel10;
    other->hide();
    shown->show(); // alone, it takes the whole height below the title
}

void TFormMain::SpeedButton2Click(QObject*)
{
    Panel3->hide();
    CloseActiveSheet();
    TChildForm::DockChildSheet<TFormSearchCust>(m_barSheets[0], pc, QStringLiteral("Search"));
    Panel2->setVisible(true);
    Panel2->setText(kCustomersTitle);
    showViewPanels(true, 0);
    if (TDataModule1* dm = DataModule1) {
        // Not refreshed: the master/detail chain keeps vehicles and services in step.
        DBGrid1->setDataSource(dm->CustByName);
        DBGrid2->setDataSource(dm->VehiclesByCust);
        DBGrid3->setDataSource(dm->Services);
    }
    DBGrid1->setToolTip(kCustomerHint);
    DBGrid2->setToolTip(kVehicleHint);
    DBGrid3->setToolTip(kServiceHint);
    Label4->setText(kCustomerHint);
    Label10->setText(QStringLiteral("Vehicle records by customer:"));
    Label2->setText(QStringLiteral("Service History by Vehicle"));
    layOutView();
}

void TFormMain::SpeedButton1Click(QObject*)
{
    Panel3->hide();
    CloseActiveSheet();
    TChildForm::DockChildSheet<TFormSearchService>(m_barSheets[1], pc, QStringLiteral("Search by Service"));
    Panel2->setVisible(true);
    Panel2->setText(kStartedTitle);
    showViewPanels(false, 10);
    if (TDataModule1* dm = DataModule1) {
        showRefreshed(DBGrid3, dm->StartedServices, {dm->Table7});
    }
    DBGrid3->setToolTip(kServiceHint);
    Label2->setText(QStringLiteral("Service Records:"));
    layOutView();
}

void TFormMain::SpeedButton5Click(QObject*)
{
    Panel3->hide();
    CloseActiveSheet();
    TChildForm::DockChildSheet<TFormSearchSupplier>(m_barSheets[2], pc, QStringLiteral("Search by Supplier"));
    Panel2->setVisible(true);
    Panel2->setText(kSuppliersTitle);
    showViewPanels(false, 4);
    if (TDataModule1* dm = DataModule1) {
        showRefreshed(DBGrid1, dm->SupplierByName, {dm->Table21});
    }
    DBGrid1->setToolTip(kSupplierHint);
    layOutView();
}

void TFormMain::SpeedButton3Click(QObject*)
{
    Panel3->hide();
    CloseActiveSheet();
    TChildForm::DockChildSheet<TFormSearchParts>(m_barSheets[3], pc, QStringLiteral("Search Parts"));
    Panel2->setVisible(true);
    Panel2->setText(kPartsTitle);
    showViewPanels(false, 4);
    if (TDataModule1* dm = DataModule1) {
        showRefreshed(DBGrid1, dm->PartsByNam, {dm->Table4, dm->Table14});
    }
    DBGrid1->setToolTip(kPartHint);
    layOutView();
}

// ---- grids ----------------------------------------------------------------------------------

void TFormMain::DBGrid1DblClick()
{
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    db::DataSource* source = DBGrid1->dataSource();
    if (source == dm->CustByName) {
        windows::showPlaced(QStringLiteral("FormCust"));
    } else if (source == dm->SupplierByName) {
        windows::showPlaced(QStringLiteral("FormSupplier"));
    } else if (source == dm->PartsByNam) {
        const QString part = textOf(DBGrid1->dataSet(), "COD_PART");
        if (!part.isEmpty())
            dm->Table14->locate(QStringLiteral("COD_PART"), part);
        // Shown even when the grid is empty.
        windows::showPlaced(QStringLiteral("FormParts"));
    }
}

void TFormMain::DBGrid2DblClick()
{
    if (DataModule1 && DBGrid2->dataSource() == DataModule1->VehiclesByCust)
        windows::showPlaced(QStringLiteral("FormVehicles"));
}

void TFormMain::DBGrid3DblClick()
{
    TDataModule1* dm = DataModule1;
    db::Dataset* ds = DBGrid3->dataSet();
    if (!dm || textOf(ds, "COD_SERVICE").isEmpty())
        return; // the grid has no row
    const QString view = viewTitle();
    if (view == kCustomersTitle) {
        windows::showModal(OrderWindowForScreen());
    } else if (view == kStartedTitle) {
        const QVariant customer = ds->fieldValue(QStringLiteral("COD_CUST"));
        const QVariant vin = ds->fieldValue(QStringLiteral("VEHICLE_VIN"));
        const QVariant service = ds->fieldValue(QStringLiteral("COD_SERVICE"));
        // The customer and vehicle grids (hidden here) go to the order's customer and
        // vehicle, so that the chain brings the vehicle's orders into the services cursor.
        DBGrid1->setDataSource(dm->CustByName);
        DBGrid2->setDataSource(dm->VehiclesByCust);
        // Each step must find its row, or the order window would show another order (the
        // vehicle has changed owner, the order or its customer is gone): then nothing opens.
        db::Dataset* customers = DBGrid1->dataSet();
        db::Dataset* vehicles = DBGrid2->dataSet();
        if (!customers || !customers->locate(QStringLiteral("COD_CUST"), customer))
            return;
        if (!vehicles || !vehicles->locate(QStringLiteral("VEHICLE_VIN"), vin))
            return;
        dm->Table15->refresh();
        if (!dm->Table15->locate(QStringLiteral("COD_SERVICE"), service))
            return;
        windows::showModal(OrderWindowForScreen());
    }
}

namespace {
// Ctrl+Delete, the grids' own delete-record key: rows are never deleted from here.
void dropCtrlDelete(int& key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Delete && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier)
        key = 0;
}
} // namespace

void TFormMain::DBGrid1KeyDown(int& key, Qt::KeyboardModifiers shift) { dropCtrlDelete(key, shift); }
void TFormMain::DBGrid2KeyDown(int& key, Qt::KeyboardModifiers shift) { dropCtrlDelete(key, shift); }
void TFormMain::DBGrid3KeyDown(int& key, Qt::KeyboardModifiers shift) { dropCtrlDelete(key, shift); }

void TFormMain::DBGrid1MouseMove()
{
    if (viewTitle() != kCustomersTitle)
        return;
    Label4->show();
    Image2->show();
    Label11->hide();
    Image3->hide();
    Label12->hide();
    Image4->hide();
    setTag(Label8, 1);
    setTag(Label10, 0);
    setTag(Label2, 0);
}

void TFormMain::DBGrid2MouseMove()
{
    if (viewTitle() != kCustomersTitle)
        return;
    Label11->show();
    Image3->show();
    Label4->hide();
    Image2->hide();
    Label12->hide();
    Image4->hide();
    setTag(Label8, 0);
    setTag(Label10, 1);
    setTag(Label2, 0);
}

void TFormMain::DBGrid3MouseMove()
{
    if (viewTitle() != kCustomersTitle)
        return;
    Label12->show();
    Image4->show();
    Label4->hide();
    Image2->hide();
    Label11->hide();
    Image3->hide();
    setTag(Label8, 0);
    setTag(Label10, 0);
    setTag(Label2, 1);
}

// ---- timer ----------------------------------------------------------------------------------

void TFormMain::Timer1Timer()
{
    if (viewTitle() != kIdleTitle) {
        const struct {
            QWidget* tagLabel;
            QWidget* hint;
            QWidget* arrow;
        } triples[] = {{Label8, Label4, Image2}, {Label10, Label11, Image3}, {Label2, Label12, Image4}};
        for (const auto& t : triples) {
            if (tag(t.tagLabel) != 1)
                continue;
            const bool show = t.hint->isHidden();
            t.hint->setVisible(show);
            t.arrow->setVisible(show);
        }
    }
    // The clock: month first, whatever the date setting.
    const QDateTime now = QDateTime::currentDateTime();
    Label7->setText(now.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" hs ")
                    + now.date().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("   "));
}

// ---- empty-database panel ------------------------------------------------------------------

void TFormMain::Button1Click() { windows::showPlaced(QStringLiteral("FormCust")); }

void TFormMain::Button2Click() { Panel5->hide(); }

// The same customer check as the import menu item: customers typed since the panel showed
// are never replaced.
void TFormMain::Button3Click() { ImportdatafromKestrovane421Click(); }
