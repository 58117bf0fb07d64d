/*
 * Checks for a newer signed release of the program and installs it on request. The first show
 * schedules GetButtonClick, and the GetButton's text picks the step: Check downloads the program
 * file and then its ".sig" file into a private folder through the one Download object, and each
 * finished handler disconnects before the next download is connected. A release that passes
 * releaseIsGenuine and is newer than the installed copy is kept in memory and turns the button
 * into Start. Start closes the main program, waits for the folder's run lock, checks the kept
 * bytes again, updates the database and then replaces the program file. Every end state, whether
 * success, failure or no newer version, emits settled.
 */
#include "updater/BrellumMain.h"
#include "ui_BrellumMain.h"

#include "platform/db/DbError.h"
#include "platform/os/FileLock.h"
#include "platform/os/IniFile.h"
#include "platform/os/WindowClose.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/WindowHelpers.h"
#include "updater/UnitDataBaseUpdate.h"
#include "updater/UpdateFiles.h"
#include "version/Version.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QCoreApplication>

namespace updater {

// The address used when the ini file has no URL entry under Updates.
const char* const kDefaultUpdateUrl = "https://updates.kestrovane.com/Kestrovane43";

namespace {

const char* const kHeadlineNew = "NEW UPDATES AVAILABLE!";
const char* const kHeadlineWait = "WAIT! CHECKING FOR UPDATES...";
const char* const kHeadlineLast = "LAST VERSION ALREADY INSTALLED!";
const char* const kHeadlineFailed = "UPDATE CHECK FAILED!";
const char* const kFinished = "Updates Finished!";
const char* const kCheck = "Check for Updates";
const char* const kStart = "Start Updates";
const char* const kClose = "Close";
// Download reason text that check results compare against to tell a failed name lookup from other
// download errors.
const char* const kLookupReason = "can't resolve hostname to IP address";
const char* const kClientsWarning =
    "The Software you are trying to update has been modified by another user. Finish all "
    "CLIENT COMPUTERS and then try again.";

} // namespace

QUrl updateUrl()
{
    // Reads the URL key of the Updates section and trims stray blanks; an unusable address is
    // refused later by check, not here.
    const QString text = os::readProfileString(QStringLiteral("KestrovaneTools.ini"),
                                               QStringLiteral("Updates"), QStringLiteral("URL"),
                                               QString::fromLatin1(kDefaultUpdateUrl));
    return QUrl(text.trimmed());
}

TBrellumForm::TBrellumForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui_TBrellumForm>())
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    Label5 = m_ui->Label5;
    InfoLabel = m_ui->InfoLabel;
    URLEdit = m_ui->URLEdit;
    FileNameEdit = m_ui->FileNameEdit;
    GetButton = m_ui->GetButton;
    AbortButton = m_ui->AbortButton;
    Panel1 = m_ui->Panel1;
    Label2 = m_ui->Label2;
    Label3 = m_ui->Label3;

    // A single Download serves both the program and the signature fetch, so only one transfer runs
    // at a time.
    HttpCli1 = new Download(this);
    connect(GetButton, &QPushButton::clicked, this, [this] { GetButtonClick(); });
    connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });
}

TBrellumForm::~TBrellumForm() = default;

void TBrellumForm::showEvent(QShowEvent* event)
{
    // In the middle of the screen it opens on, whatever other windows stand there.
    if (!event->spontaneous())
        widgets::centreOnScreen(this);
    QWidget::showEvent(event);
    // The check runs once, after the first show; returning from a message box shows nothing
    // new and starts nothing.
    if (!m_checkStarted) {
        m_checkStarted = true;
        // Deferred to the event loop so the window is on screen before the check starts.
        QTimer::singleShot(0, this, [this] { GetButtonClick(); });
    }
}

void TBrellumForm::keyPressEvent(QKeyEvent* event)
{
    // Escape acts as Abort only while that button can be clicked.
    if (event->key() == Qt::Key_Escape && AbortButton->isEnabled() && AbortButton->isVisible()) {
        AbortButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBrellumForm::GetButtonClick()
{
    try {
        // Set here too, so a later first show does not start a second check.
        m_checkStarted = true;
        Label3->setText(QString::fromLatin1(kHeadlineWait));
        // The button's text is the window's state: Check, Start or Close.
        if (GetButton->text() == QLatin1String(kClose))
            close();
        else if (GetButton->text() == QLatin1String(kStart))
            install();
        else if (GetButton->text() == QLatin1String(kCheck))
            check();
    } catch (const std::exception& e) {
        // Any std::exception from a step ends in an error box, and the window stays open.
        ui::messageDlg(QString::fromUtf8(e.what()), ui::Icon::Error);
    }
}

void TBrellumForm::AbortButtonClick()
{
    HttpCli1->abort();
    close();
}

// ---- check --------------------------------------------------------------------------------

void TBrellumForm::check()
{
    // Drops any earlier release so that a failing check leaves nothing to install.
    m_release.clear();
    m_signature.clear();
    GetButton->setEnabled(false);
    AbortButton->setEnabled(false);
    m_url = updateUrl();
    URLEdit->setText(m_url.toString());
    FileNameEdit->setText(QString::fromLatin1(version::kProgramFileName));

    const QString folder = downloadFolder();
    if (folder.isEmpty()) {
        checkFailed(QStringLiteral("The updater cannot make its private download folder."));
        return;
    }
    if (!m_url.isValid() || m_url.host().isEmpty()
        || (m_url.scheme() != QLatin1String("https") && m_url.scheme() != QLatin1String("http"))) {
        checkFailed(QStringLiteral("The update address is not valid: ") + m_url.toString());
        return;
    }
    m_programFile = folder + QString::fromLatin1(version::kProgramFileName);
    // Leftovers from an earlier run are removed, so a stale file cannot pass for this download.
    QFile::remove(m_programFile);
    QFile::remove(m_programFile + QStringLiteral(".sig"));

    AbortButton->setEnabled(true);
    InfoLabel->setText(QStringLiteral("Connecting to ") + m_url.host() + QStringLiteral(" for Load upadates"));
    // Removes every connection from the download to this window, so only programArrived receives
    // the next finished signal.
    HttpCli1->disconnect(this);
    connect(HttpCli1, &Download::finished, this, &TBrellumForm::programArrived);
    HttpCli1->start(m_url, m_programFile);
}

void TBrellumForm::programArrived(const DownloadResult& result)
{
    HttpCli1->disconnect(this);
    // An aborted download says nothing, because AbortButtonClick already closes the window.
    if (result.aborted)
        return;
    if (!result.ok) {
        if (result.reason == QLatin1String(kLookupReason)) {
            const QString text = QStringLiteral("Kestrovane 4.3 Automatic Updates Failed! Your internet "
                                                "may be not connected properly! Error:")
                + QString::number(result.status) + QLatin1Char(' ') + result.reason;
            checkFailed(text);
        } else if (result.status == 404 && result.reason == QLatin1String("Not Found")) {
            noNewerVersion(QStringLiteral("No recent updates available for this software!"));
        } else {
            checkFailed(QStringLiteral("Kestrovane 4.3 Automatic Updates Failed! Error: ") + result.error);
        }
        return;
    }
    Label3->setText(QString::fromLatin1(kHeadlineWait));
    QUrl sigUrl = m_url;
    // The signature sits beside the program: a path ending in "/x.exe" gives "/x.exe.sig", and the
    // host and query are kept.
    sigUrl.setPath(m_url.path() + QStringLiteral(".sig"));
    connect(HttpCli1, &Download::finished, this, &TBrellumForm::signatureArrived);
    HttpCli1->start(sigUrl, m_programFile + QStringLiteral(".sig"));
}

void TBrellumForm::signatureArrived(const DownloadResult& result)
{
    HttpCli1->disconnect(this);
    if (result.aborted)
        return;
    if (!result.ok) {
        checkFailed(QStringLiteral("Kestrovane 4.3 Automatic Updates Failed! The release signature "
                                   "could not be downloaded: ")
                    + result.error);
        return;
    }
    // From here on only these bytes count: they are verified now and again at the install.
    QFile program(m_programFile);
    QFile signature(m_programFile + QStringLiteral(".sig"));
    if (!program.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly)) {
        checkFailed(QStringLiteral("Kestrovane 4.3 Automatic Updates Failed! The download cannot be read."));
        return;
    }
    const QByteArray bytes = program.readAll();
    const QByteArray sig = signature.readAll();
    QString why;
    // Verified from the bytes just read, not from the file, so the same bytes are later compared
    // and kept.
    if (!releaseIsGenuine(bytes, sig, &why)) {
        checkFailed(QStringLiteral("Kestrovane 4.3 Automatic Updates Failed! ") + why);
        return;
    }
    const QByteArray downloadedKey = versionKey(readVersionMarker(bytes));
    const QByteArray installedKey = versionKey(readVersionMarkerFromFile(installedProgramPath()));
    // Only a downloaded version key newer than the installed one keeps the bytes. An equal or
    // older key ends as no newer version.
    if (isNewer(installedKey, downloadedKey)) {
        m_release = bytes;
        m_signature = sig;
        Label3->setText(QString::fromLatin1(kHeadlineNew));
        GetButton->setText(QString::fromLatin1(kStart));
        GetButton->setEnabled(true);
        emit settled();
    } else {
        noNewerVersion(QString());
    }
}

// Three tests in order: the bytes are not empty, the signature matches the release public key, and
// a version marker is present. The first that fails sets why.
bool TBrellumForm::releaseIsGenuine(const QByteArray& bytes, const QByteArray& signature, QString* why) const
{
    if (bytes.isEmpty()) {
        *why = QStringLiteral("The downloaded file is empty.");
        return false;
    }
    if (!verifyRelease(bytes, signature, releasePublicKey())) {
        *why = QStringLiteral("The downloaded file is not a signed release of this program.");
        return false;
    }
    if (readVersionMarker(bytes).isEmpty()) {
        *why = QStringLiteral("The downloaded file carries no version.");
        return false;
    }
    return true;
}

void TBrellumForm::noNewerVersion(const QString& detail)
{
    if (!detail.isEmpty())
        InfoLabel->setText(detail);
    Label3->setText(QString::fromLatin1(kHeadlineLast));
    GetButton->hide();
    AbortButton->setText(QString::fromLatin1(kClose));
    // GetButton is hidden, so Close moves to x 170 on the same row.
    AbortButton->move(170, AbortButton->y());
    AbortButton->setEnabled(true);
    Label2->setText(detail.isEmpty() ? QStringLiteral("Your software is already using the last version developed!")
                                     : detail);
    emit settled();
}

void TBrellumForm::checkFailed(const QString& text)
{
    // The panel hides InfoLabel, so the failure is written where it is seen too.
    InfoLabel->setText(text);
    Label3->setText(QString::fromLatin1(kHeadlineFailed));
    // Label2 is where the text is seen while the panel hides InfoLabel.
    Label2->setText(text);
    GetButton->hide();
    AbortButton->setText(QString::fromLatin1(kClose));
    AbortButton->move(170, AbortButton->y());
    AbortButton->setEnabled(true);
    emit settled();
}

// ---- install ------------------------------------------------------------------------------

void TBrellumForm::install()
{
    // The main program running on this computer from the folder being updated, and no other
    // window: it ends through its own close, as if its user had closed it.
    os::closeMainWindowOf(installedProgramPath());
    ui::showMessage(QStringLiteral("The Kestrovane 4.3 now is closing until the updates finish. "
                                   "Reopen the Kestrovane 4.3 after updates."));

    // Every running copy of the program holds the folder's run lock shared; the main program
    // on this computer gets a little time to end.
    os::FileLock lock;
    QElapsedTimer waited;
    waited.start();
    // The exclusive lock is granted only once no running copy holds it shared. It is tried about
    // every 100 ms while events are processed, so the window still answers, until m_closeWaitMs
    // has passed.
    while (!lock.tryLockExclusive(runLockPath())) {
        if (waited.elapsed() >= m_closeWaitMs) {
            // Giving up leaves nothing changed, and the next click just closes the window.
            GetButton->setText(QString::fromLatin1(kClose));
            ui::messageDlg(QString::fromLatin1(kClientsWarning), ui::Icon::Warning);
            emit settled();
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
    }

    QString why;
    // The in-memory release is checked again before anything on disk is touched.
    if (!releaseIsGenuine(m_release, m_signature, &why)) {
        installFailed(why);
        return;
    }
    try {
        // The database is updated before the program file, so a database error leaves the program
        // file as it was.
        DataBaseUpdate(databasePath());
    } catch (const db::DbError& e) {
        installFailed(QStringLiteral("The database could not be updated: ") + e.text());
        return;
    }
    if (!replaceFile(installedProgramPath(), m_release, &why)) {
        installFailed(QStringLiteral("The program file could not be replaced: ") + why);
        return;
    }
    // Released before the final message, so the reopened program can take its shared lock at once.
    lock.unlock();
    ui::showMessage(QString::fromLatin1(kFinished));
    Label3->setText(QString::fromLatin1(kFinished));
    GetButton->setText(QString::fromLatin1(kClose));
    emit settled();
}

void TBrellumForm::installFailed(const QString& text)
{
    GetButton->setText(QString::fromLatin1(kClose));
    ui::messageDlg(QStringLiteral("The update was not installed; the installed program is unchanged. ") + text,
                   ui::Icon::Warning);
    emit settled();
}

} // namespace updater
