#include "maintenance/UnitCopiaBackup.h"

#include "data/DataModule1.h"
#include "data/DatasetReopen.h"
#include "data/OtherWindows.h"
#include "data/WindowRegistry.h"
#include "platform/widgets/ReadableColours.h"
#include "platform/widgets/Application.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/RestorePassword.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/WindowHelpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

TFormBackup32* FormBackup32 = nullptr;

namespace {

const QString kGlobalName = QStringLiteral("FormBackup32");
const QString kSecurity = QStringLiteral("Backup Security");
const QString kCopyFailed = QStringLiteral("The database you are trying to copy has been modified by another user. "
                                           "Finish all CLIENT COMPUTERS and then try again.");

// The datasets outside the data module that the window closed for a copy, to be opened again
// after the module's own.
data::ClosedDatasets g_closedOthers;

// Closes every dataset of the database, the details first.
void closeAllDatasets()
{
    if (TDataModule1* dm = DataModule1)
        g_closedOthers = data::closeAllDatasets(*dm);
}

// The program folder as the texts name it: without its trailing separator.
QString programFolderShown()
{
    QString f = maintenance::shown(QFileInfo(maintenance::liveDatabaseFile()).absolutePath());
    return f;
}

QString backupFolderShown() { return maintenance::shown(maintenance::backupFolder()); }

QString backupFolderShownBare()
{
    QString f = backupFolderShown();
    if (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

// A radio button's caption with the two folders; a folder too long for the line is cut in
// its middle (the whole caption stays in the tool tip).
void setRouteCaption(QRadioButton* r, const QString& from, const QString& to, const QString& gap)
{
    const QString whole = QStringLiteral(" ") + from + gap + QStringLiteral("=>>   ") + to + QStringLiteral("  ");
    r->setToolTip(whole.trimmed());
    const QFontMetrics fm(r->font());
    const int room = r->width() - 30;
    if (fm.horizontalAdvance(whole) <= room) {
        r->setText(whole);
        return;
    }
    const int half = std::max(60, (room - fm.horizontalAdvance(QStringLiteral(" =>>   "))) / 2);
    r->setText(QStringLiteral(" ") + fm.elidedText(from, Qt::ElideMiddle, half) + QStringLiteral(" =>>   ")
               + fm.elidedText(to, Qt::ElideMiddle, half));
}

// A confirmation question: anything but Yes ends the handler with the silent abort.
void askOrAbort(const QString& question)
{
    if (ui::messageDlg(question, ui::Icon::Question, ui::Yes | ui::No) != ui::Yes)
        db::abort();
}

} // namespace

namespace maintenance {

void setUpFixedWindow(QDialog* window, const QString& global, const QString& caption, const QSize& clientSize)
{
    window->setObjectName(global);
    window->setWindowTitle(caption);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(clientSize);
}

} // namespace maintenance

TFormBackup32::TFormBackup32(QWidget* parent) : QDialog(parent)
{
    maintenance::setUpFixedWindow(this, kGlobalName, QStringLiteral("Backup Copy"), QSize(566, 542));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 550, 362);
    QFont bold = font();
    bold.setBold(true);
    Label2 = label(GroupBox1, "Label2", QStringLiteral("From:"), QRect(16, 18, 120, 18));
    Label8 = label(GroupBox1, "Label8", QStringLiteral("To:"), QRect(300, 18, 120, 18));
    Label2->setFont(bold);
    Label8->setFont(bold);
    Label3 = label(GroupBox1, "Label3", QStringLiteral("DATABASE BACKUP  (Use daily)"), QRect(16, 44, 520, 18));
    Label3->setFont(bold);
    R3 = new QRadioButton(GroupBox1);
    R3->setObjectName(QStringLiteral("R3"));
    R3->setGeometry(16, 64, 520, 24);
    R3->setChecked(true);
    Label9 = label(GroupBox1, "Label9",
                   QStringLiteral("DATABASE RESTORE   (Used only to retrieve informations in case of accidental loss)"),
                   QRect(16, 98, 520, 36));
    Label9->setFont(bold);
    Label9->setWordWrap(true);
    R4 = new QRadioButton(GroupBox1);
    R4->setObjectName(QStringLiteral("R4"));
    R4->setGeometry(16, 134, 520, 24);
    FileListBox1 = new QListWidget(GroupBox1);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(16, 164, 518, 184);

    Label4 = label(this, "Label4", QStringLiteral("WARNING! Recommended a complete data backup everyday."),
                   QRect(8, 380, 550, 22));
    Label4->setFont(bold);
    Label4->setProperty("textColour", QColor(0xc0, 0, 0));
    widgets::makeTextReadable(Label4);
    Label4->hide();
    Label7 = label(this, "Label7", QString(), QRect(8, 408, 200, 20));

    ButtonStartBackup = button(this, "ButtonStartBackup", QStringLiteral("Start"), QRect(8, 496, 110, 34));
    Button1 = button(this, "Button1", QStringLiteral("Help"), QRect(126, 496, 110, 34));
    Button3 = button(this, "Button3", QStringLiteral("Close"), QRect(448, 496, 110, 34));

    // The help panel covers the window, and is shown at the start.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 566, 542);
    Panel1->setAutoFillBackground(true);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 550, 476);
    Memo1->setReadOnly(true);
    Button2 = button(Panel1, "Button2", QStringLiteral("Next"), QRect(448, 496, 110, 34));

    // The wait panel covers the window too; hidden at the start.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 566, 542);
    Panel2->setAutoFillBackground(true);
    auto* waitLayout = new QVBoxLayout(Panel2);
    waitLayout->addStretch();
    for (const QString& line : {QStringLiteral("IN ABOUT 1 MINUTE YOUR SYSTEM WILL BE READY FOR USE. "),
                                QStringLiteral("THIS SCREEN CLOSES AUTOMATICALLY WHEN THE BACKUP IS COMPLETED WITH SUCESS.")}) {
        auto* l = new QLabel(line, Panel2);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        waitLayout->addWidget(l);
    }
    // Shown only while the restore waits for another copy of the program to free the file.
    LabelWaiting = new QLabel(Panel2);
    LabelWaiting->setObjectName(QStringLiteral("LabelWaiting"));
    LabelWaiting->setFont(bold);
    LabelWaiting->setAlignment(Qt::AlignCenter);
    LabelWaiting->setWordWrap(true);
    LabelWaiting->hide();
    waitLayout->addWidget(LabelWaiting);
    waitLayout->addStretch();
    Panel2->hide();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { widgets::guarded([this] { Timer2Timer(); }); });
    Timer2->start();

    connect(ButtonStartBackup, &QPushButton::clicked, this, [this] { widgets::guarded([this] { ButtonStartBackupClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button3Click(); }); });

    FormCreate();
    RegisterWindow(kGlobalName, this);
}

TFormBackup32::~TFormBackup32()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormBackup32 == this)
        FormBackup32 = nullptr;
}

QString TFormBackup32::helpText() const
{
    const QString live = maintenance::shown(maintenance::liveDatabaseFile());
    const QString folder = backupFolderShownBare();
    return QStringLiteral(
               "Common Questions:\n\n"
               "1 - Why we need to do a backup everyday?\n"
               "A daily copy of the database keeps the shop's informations safe when the data of this computer "
               "is lost (a broken disk, a virus, a stolen computer).\n\n"
               "2 - Where in my computer I have the database with all informations?\n"
               "All informations are in the file %1. Every day the program asks to copy it to the folder %2.\n\n"
               "3 - How to restore a backup to my computer?\n"
               "Choose DATABASE RESTORE, select in the list the copy of the day you want back and click Start. "
               "The restore asks for the restore password and overwrites all the informations in %1 with "
               "those of the copy.")
        .arg(live, folder);
}

void TFormBackup32::FormCreate()
{
    setRouteCaption(R3, programFolderShown(), backupFolderShownBare(), QStringLiteral("                  "));
    setRouteCaption(R4, backupFolderShownBare(), programFolderShown(), QStringLiteral("    "));
    Memo1->setPlainText(helpText());
    Timer2Timer();
    // The list of the backup folder's files, read once here; a missing folder leaves it empty.
    FileListBox1->clear();
    FileListBox1->addItems(maintenance::restorableBackups());
}

void TFormBackup32::Timer2Timer() { Label7->setText(maintenance::backupDateTag(QDate::currentDate())); }

void TFormBackup32::FormActivate()
{
    for (const char* panel : {"Panel6", "Panel4", "Panel7", "Panel8", "Panel9", "Panel10"})
        windows::setControlVisible(QStringLiteral("FormMain"), QString::fromLatin1(panel), false);
}

void TFormBackup32::Button1Click() { Panel1->show(); }
void TFormBackup32::Button2Click() { Panel1->hide(); }

void TFormBackup32::Button3Click()
{
    Panel2->show();
    close();
}

QString TFormBackup32::chosenFile() const
{
    const QListWidgetItem* item = FileListBox1->currentItem();
    if (!item || !item->isSelected())
        return {};
    return maintenance::backupFolder() + item->text();
}

void TFormBackup32::showWaitPanel()
{
    Panel2->show();
    Panel2->raise();
    Panel2->repaint();
}

void TFormBackup32::showWaiting(const QString& line)
{
    LabelWaiting->setText(line);
    LabelWaiting->show();
    Panel2->repaint();
    // The window goes on painting while it waits; what the user does waits, and the window
    // does not close meanwhile (closeEvent).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormBackup32::ButtonStartBackupClick()
{
    maintenance::makeBackupFolder();
    if (R3->isChecked())
        startBackup();
    else if (R4->isChecked())
        startRestore();
}

void TFormBackup32::appendBackupRow(const QString& status)
{
    db::Dataset* backup = DataModule1->Table22;
    backup->open();
    backup->append();
    backup->fieldByName(QStringLiteral("DATE_TRANSACTION"))->setAsDate(QDate::currentDate());
    backup->fieldByName(QStringLiteral("STATUS_BACKUP"))->setAsString(status); // cut to the field
    backup->fieldByName(QStringLiteral("HOURS_BACKUP"))->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    backup->post();
}

void TFormBackup32::failedCopy(const QString& text)
{
    ui::messageDlg(text.isEmpty() ? kCopyFailed : text, ui::Icon::Warning, ui::Ok);
    widgets::terminateProgram(1);
    db::abort();
}

void TFormBackup32::startBackup()
{
    askOrAbort(QStringLiteral("START BACKUP TO %1 DIRECTORY NOW?").arg(backupFolderShownBare()));
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;
    closeAllDatasets();
    showWaitPanel();
    ButtonStartBackup->setEnabled(false);
    // What a backup ended midway left behind goes first.
    maintenance::removeUnfinishedBackups();
    // Another copy of the program making the day's copy at this moment is waited for (up to
    // the busy time-out), and the wait panel says so.
    copyShowingWaits(
        dm->ABSDatabase,
        [this](int elapsedMs) {
            showWaiting(QStringLiteral("Waiting for the backup copy that another copy of the program is making... %1 s")
                            .arg(elapsedMs / 1000));
        },
        [&] {
            const QString copy = maintenance::backupCopyFile(Label7->text());
            try {
                dm->ABSDatabase->backupTo(copy, onCopyProgress);
            } catch (const db::DbError& e) {
                // Only a copy that another copy of the program kept from its end by writing
                // the file gets the message about other users; every other failure names the
                // file and the cause. The wait is over once the message shows.
                LabelWaiting->hide();
                failedCopy(e.nativeCode() == db::code::TableLocked ? QString() : e.text());
            } catch (const std::exception& e) {
                LabelWaiting->hide();
                failedCopy(QStringLiteral("The backup copy %1 was not made: %2.")
                               .arg(maintenance::shown(copy), QString::fromLocal8Bit(e.what())));
            }
        });
    appendBackupRow(maintenance::backupDoneStatus(backupFolderShown()));
    ButtonStartBackup->setEnabled(true);
    finalStep();
}

void TFormBackup32::startRestore()
{
    const QString file = chosenFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        ui::messageBox(QStringLiteral("The other destination doesn't have the backup file Kestrovane43.abs"), kSecurity,
                       ui::Icon::Information, ui::Ok);
        db::abort();
    }
    // A settings file that cannot be read lets no password through: it says so at once.
    if (const QString problem = maintenance::restorePasswordFileProblem(); !problem.isEmpty()) {
        ui::messageBox(problem, kSecurity, ui::Icon::Warning, ui::Ok);
        db::abort();
    }
    QString typed;
    if (!ui::passwordQuery(QStringLiteral("Acess Password"), QStringLiteral("Password"), typed)) {
        finalStep();
        return;
    }
    if (!maintenance::restorePasswordMatches(typed)) {
        ui::messageBox(QStringLiteral("INVALID PASSWORD! Transaction is not possible with this password!"), kSecurity,
                       ui::Icon::Information, ui::Ok);
        widgets::terminateProgram(1);
        finalStep();
        return;
    }
    askOrAbort(QStringLiteral("Are you sure do you want to move informations from %1 to %2 NOW?")
                   .arg(maintenance::shown(file), programFolderShown()));
    TDataModule1* dm = DataModule1;
    if (!dm)
        return;

    // The chosen file is checked before anything changes, and stays open for reading until it
    // has been copied, so that what was checked is what is copied.
    db::SqliteConnection source;
    const QString why = maintenance::openBackupForRestore(file, source);
    if (!why.isEmpty()) {
        ui::messageBox(QStringLiteral("The file %1 cannot be restored: %2. Nothing was changed.")
                           .arg(maintenance::shown(file), why),
                       kSecurity, ui::Icon::Warning, ui::Ok);
        db::abort();
    }

    closeAllDatasets();
    ButtonStartBackup->setEnabled(false);
    showWaitPanel();
    // While another copy of the program holds the file's write lock, the restore waits (up to
    // the busy time-out) and says so; nothing else may use the file meanwhile. The wait in the
    // writers' queue and the engine's are one wait to the user.
    QElapsedTimer waited;
    waited.start();
    copyShowingWaits(
        dm->ABSDatabase,
        [this, &waited](int) {
            showWaiting(QStringLiteral("Waiting for the database file, in use by another copy of the program... %1 s")
                            .arg(int(waited.elapsed()) / 1000));
        },
        [&] {
            try {
                dm->ABSDatabase->restoreFrom(source, onCopyProgress);
            } catch (const std::exception&) {
                source.close();
                failedCopy();
            }
        });
    source.close();

    const QString status = QStringLiteral("Informations transferred suscessfully from ") + maintenance::shown(file)
        + QStringLiteral(" to ") + maintenance::shown(maintenance::liveDatabaseFile());
    appendBackupRow(status);
    ButtonStartBackup->setEnabled(true);
    ui::messageBox(status, kSecurity, ui::Icon::Information, ui::Ok);
    finalStep();
}

void TFormBackup32::copyShowingWaits(db::Database* database, std::function<void(int)> onWaiting,
                                     const std::function<void()>& copy)
{
    struct Waiting {
        TFormBackup32* form;
        db::Database* database;
        ~Waiting()
        {
            database->onWaiting = nullptr;
            form->m_copying = false;
            form->LabelWaiting->hide();
        }
    } waiting{this, database};
    m_copying = true;
    database->onWaiting = std::move(onWaiting);
    copy();
}

void TFormBackup32::finalStep()
{
    ReopenAllTables();
    ButtonStartBackup->setEnabled(true);
}

bool TFormBackup32::FormCloseQuery()
{
    if (!Panel2->isHidden())
        return true;
    // A row of today with a status; the rows of one day are few, each found by its date.
    bool found = false;
    if (TDataModule1* dm = DataModule1; dm && dm->Table22->active()) {
        db::Dataset* backup = dm->Table22;
        const QDate today = QDate::currentDate();
        backup->first();
        while (!found && !backup->eof()
               && backup->locate(QStringLiteral("DATE_TRANSACTION"), today, db::FromCurrent)) {
            found = !backup->fieldByName(QStringLiteral("STATUS_BACKUP"))->asString().isEmpty();
            backup->next();
        }
        // Where the walk to the end leaves it.
        backup->last();
    }
    if (found)
        return true;
    ui::messageBox(QStringLiteral("Sorry! But you must start a backup right now!        "), kSecurity,
                   ui::Icon::Information, ui::Ok);
    return false;
}

// Escape goes through the close guard as the close box does.
void TFormBackup32::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        close();
}

void TFormBackup32::closeEvent(QCloseEvent* event)
{
    if (m_copying) {
        event->ignore();
        return;
    }
    bool may = false;
    widgets::guarded([&] { may = FormCloseQuery(); });
    if (!may) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event); // ends the modal run
    m_closing = false;
}

void TFormBackup32::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    widgets::guarded([this] { FormActivate(); });
}

bool TFormBackup32::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        widgets::guarded([this] { FormActivate(); });
    return QDialog::event(event);
}

void ReopenAllTables()
{
    if (TDataModule1* dm = DataModule1) {
        try {
            data::openAllDatasets(*dm, g_closedOthers);
            g_closedOthers.clear();
        } catch (const std::exception& e) {
            // Never a program with half of its data closed: the error, and the end.
            g_closedOthers.clear();
            widgets::showError(e);
            widgets::terminateProgram(1);
            return;
        }
    }
    if (FormBackup32)
        FormBackup32->close();
}

namespace maintenance {

TFormBackup32* createFormBackup32(QWidget* parent)
{
    FormBackup32 = new TFormBackup32(parent);
    return FormBackup32;
}

} // namespace maintenance
