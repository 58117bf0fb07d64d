// The updater against a loopback web server that the test runs: the check's outcomes, the
// refused downloads, the abort, the install's order and lock, and the database step.
#include "data/Schema.h"
#include "data/ShopFile.h"
#include "platform/db/DbError.h"
#include "platform/db/FileOpen.h"
#include "platform/db/Sqlite.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowClose.h"
#include "platform/ui/Dialogs.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"
#include "updater/BrellumMain.h"
#include "updater/UnitDataBaseUpdate.h"
#include "updater/UpdateFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sodium.h>

#include <functional>

namespace {

// The longest a test waits for an event: a safety net only, since each wait ends as soon as
// the event comes, however busy the machine is.
constexpr int kSafetyNetMs = 120000;

// ---- a loopback web server ----------------------------------------------------------------

struct Reply {
    // Whole sends the head and the body, then closes; Truncated sends half the body, then closes;
    // Silent records the request and sends nothing; Trickle sends the head and the first 100 body
    // bytes once and keeps the connection open.
    enum Mode { Whole, Truncated, Silent, Trickle } mode = Whole;
    QByteArray status = "200 OK";
    QByteArray body;
    QList<QByteArray> headers;   // extra header lines
    // Sent as Content-Length instead of the body's size, so a head can claim bytes that never
    // come, as "999999999999" does for the oversized case.
    QByteArray contentLength;    // overrides the body's length when set
};

// Gathers each connection's bytes until a blank line ends the request head, then uses the request
// path to pick a reply from replies, falling back to a 404 when the path has none. Every head is
// kept in requests, and disconnects and trickleSent count events that the tests poll on.
class LoopbackServer : public QObject {
public:
    LoopbackServer()
    {
        // No port is given, so the system picks a free one; url reads it back through serverPort.
        server.listen(QHostAddress::LocalHost);
        // The loop takes every connection that arrives together; parenting each socket to the
        // server object deletes it with the server.
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, this, [this] { ++disconnects; });
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    // Keyed by the exact path from the request line; an entry can be replaced between checks, so
    // each case can serve different files.
    QMap<QByteArray, Reply> replies;
    QList<QByteArray> requests;
    int disconnects = 0;
    // Counts the heads answered in Trickle mode, so a test can wait until the download has begun.
    int trickleSent = 0;

private:
    void serve(QTcpSocket* s)
    {
        // operator[] makes an empty buffer on the socket's first read; the entry stays after the
        // socket is gone.
        QByteArray& buf = pending[s];
        buf += s->readAll();
        // A head can arrive in several reads; nothing is answered until the blank line that ends
        // it.
        if (!buf.contains("\r\n\r\n"))
            return;
        requests << buf;
        // "GET /Kestrovane43 HTTP/1.1" split on spaces gives the path at index 1; value gives an
        // empty path when there is no space.
        const QByteArray path = buf.split(' ').value(1);
        // Any bytes after the blank line in the same read are cleared with the head.
        buf.clear();
        // Unknown paths answer "404 Not Found" with a short body, which the updater treats as "no
        // recent updates".
        const Reply r = replies.value(path, Reply{Reply::Whole, "404 Not Found", "no such file", {}, {}});
        // The client gets nothing back and waits until its own timeout or an abort ends the
        // request.
        if (r.mode == Reply::Silent)
            return;
        // Connection: close means each answer ends with its connection, so each request is a fresh
        // socket.
        QByteArray head = "HTTP/1.1 " + r.status + "\r\nConnection: close\r\nContent-Length: "
            + (r.contentLength.isEmpty() ? QByteArray::number(r.body.size()) : r.contentLength) + "\r\n";
        for (const QByteArray& h : r.headers)
            head += h + "\r\n";
        s->write(head + "\r\n");
        if (r.mode == Reply::Whole) {
            s->write(r.body);
            s->disconnectFromHost();
        } else if (r.mode == Reply::Truncated) {
            // For a 4128-byte release the head says 4128 but only 2064 bytes come before the
            // close, so the client sees a short body.
            s->write(r.body.left(r.body.size() / 2));
            // Flushes the half body before the close.
            s->flush();
            s->disconnectFromHost();
        } else { // Trickle: a little now and then, never the end
            // No disconnect here: the connection stays open until the client closes it, which is
            // what the abort test counts.
            s->write(r.body.left(100));
            ++trickleSent;
        }
    }
    QTcpServer server;
    QMap<QTcpSocket*, QByteArray> pending;
};

// ---- release files ------------------------------------------------------------------------

QByteArray programBytes(const QString& version)
{
    QByteArray b(4096, 'x');
    b.replace(1000, 0, "KESTROVANE-FILE-VERSION=" + version.toLatin1() + ";");
    return b;
}

// Reads the hex text of the release signing key from the file given at build time; any open
// failure gives an empty key, which SetUp's size check turns into a failed test.
QByteArray secretKey()
{
    QFile f(QStringLiteral(KV_TEST_RELEASE_KEY));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QByteArray::fromHex(f.readAll().trimmed());
}

// A detached libsodium signature of crypto_sign_BYTES bytes; the null length pointer means the
// length is not reported back.
QByteArray sign(const QByteArray& bytes)
{
    const QByteArray sk = secretKey();
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                         reinterpret_cast<const unsigned char*>(sk.constData()));
    return sig;
}

// A file that cannot be opened reads as empty, so a missing file and an empty path both compare
// equal to an empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the caller goes on after a
    // failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opens its own connection each call, so it sees what is on disk after the updater has closed the
// file.
bool hasTable(const QString& dbFile, const QString& name)
{
    db::SqliteConnection c;
    c.open(dbFile);
    return c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1"), {name})
               .toLongLong()
        > 0;
}

// Makes the fresh database look like one from before the table existed, so the database step's
// effect can be seen.
void dropGroupAutoFill(const QString& dbFile)
{
    db::SqliteConnection c;
    c.open(dbFile);
    c.exec(QStringLiteral("DROP TABLE GroupAutoFill"));
}

// ---- the fixture --------------------------------------------------------------------------

class UpdaterTest : public ::testing::Test {
protected:
    // The drive root, Windows folder and download cache are redirected into the temporary folder
    // before installFolder, installedProgramPath and databasePath are used.
    void SetUp() override
    {
        // sodium_init returns 0 or 1 on success and -1 on failure.
        ASSERT_EQ(sodium_init() >= 0, true);
        // Every signature the tests make relies on this key having the libsodium secret-key size.
        ASSERT_EQ(secretKey().size(), crypto_sign_SECRETKEYBYTES);
        os::setDriveRoot(tmp.path() + "/");
        os::setWindowsFolder(tmp.path() + "/win/");
        QDir().mkpath(tmp.path() + "/win");
        QDir().mkpath(updater::installFolder());
        updater::setDownloadParentOverride(tmp.path() + "/cache");
        // The updater reads its source address from the profile, so every form in the test checks
        // this server unless setUrl changes it.
        setUrl(server.url("/Kestrovane43"));
        // The installed copy is kept so failed installs can be proved to leave these exact bytes.
        installed = programBytes("4.3.5.0");
        writeAll(updater::installedProgramPath(), installed);
        // makeDatabaseFile returns an empty string on success and the message otherwise.
        ASSERT_EQ(schema::makeDatabaseFile(updater::databasePath(), true), QString());
        dropGroupAutoFill(updater::databasePath());
        ui::script()->clear();
    }
    void TearDown() override
    {
        os::setDriveRoot(QString());
        os::setWindowsFolder(QString());
        updater::setDownloadParentOverride(QString());
        ui::script()->clear();
    }

    // Writes URL under the Updates section of KestrovaneTools.ini through the profile functions.
    void setUrl(const QString& url)
    {
        os::writeProfileString(QStringLiteral("KestrovaneTools.ini"), QStringLiteral("Updates"),
                               QStringLiteral("URL"), url);
    }
    // The signature is served at the program's path with ".sig" added, the second request a check
    // makes.
    void offer(const QByteArray& bytes, const QByteArray& signature)
    {
        server.replies["/Kestrovane43"] = Reply{Reply::Whole, "200 OK", bytes, {}, {}};
        server.replies["/Kestrovane43.sig"] = Reply{Reply::Whole, "200 OK", signature, {}, {}};
    }
    // A release with a valid signature.
    void offerRelease(const QString& version)
    {
        const QByteArray b = programBytes(version);
        offer(b, sign(b));
    }
    // Runs the check as the window's first show does, until it comes to rest.
    void check(updater::TBrellumForm& form)
    {
        // The spy exists before show, so a settled signal sent during show is still caught.
        QSignalSpy settled(&form, &updater::TBrellumForm::settled);
        form.show();
        ASSERT_TRUE(settled.wait(kSafetyNetMs));
    }
    void install(updater::TBrellumForm& form)
    {
        // Only valid after a check that offered an update.
        ASSERT_EQ(form.GetButton->text(), "Start Updates");
        QSignalSpy settled(&form, &updater::TBrellumForm::settled);
        form.GetButton->click();
        // Install may settle within the click itself, since scripted boxes answer at once;
        // QSignalSpy::wait only waits for a new emission, so it is called only when nothing was
        // caught.
        if (settled.isEmpty())
            ASSERT_TRUE(settled.wait(kSafetyNetMs));
    }
    void expectFailure(updater::TBrellumForm& form, const QString& part)
    {
        // Failure shows its reason in Label2, hides Start Updates, and leaves only an enabled
        // Close; no release is kept.
        EXPECT_EQ(form.Label3->text(), "UPDATE CHECK FAILED!");
        EXPECT_TRUE(form.Label2->text().contains(part)) << form.Label2->text().toStdString();
        EXPECT_TRUE(form.GetButton->isHidden());
        EXPECT_EQ(form.AbortButton->text(), "Close");
        EXPECT_TRUE(form.AbortButton->isEnabled());
        EXPECT_TRUE(form.release().isEmpty());
    }
    void expectNothingInstalled()
    {
        EXPECT_EQ(readAll(updater::installedProgramPath()), installed);
        // GroupAutoFill was dropped in SetUp, so its absence shows the database step did not run.
        EXPECT_FALSE(hasTable(updater::databasePath(), "GroupAutoFill"));
    }

    // Members are built in this order and destroyed in reverse, so the server goes before the
    // temporary folder.
    testsupport::TempDir tmp;
    LoopbackServer server;
    QByteArray installed;
};

// ---- the check ----------------------------------------------------------------------------

TEST_F(UpdaterTest, CheckComparesTheFourCharacterKeys)
{
    struct Case { const char* version; bool offered; };
    // Keys compare as text: "44" is larger than "4350" at the second character, and "431." is
    // smaller at the third, since '1' comes before '5'.
    const Case cases[] = {
        {"4.3.6.0", true}, {"4.4", true}, {"4.3.5.0", false}, {"4.3.4.0", false},
        {"4.3.10.0", false}, // its key 431. is larger than 4350
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        offerRelease(c.version);
        // A new form for each case, so each one runs its own check against the offer just set.
        updater::TBrellumForm form;
        check(form);
        if (c.offered) {
            EXPECT_EQ(form.Label3->text(), "NEW UPDATES AVAILABLE!");
            EXPECT_EQ(form.GetButton->text(), "Start Updates");
            EXPECT_TRUE(form.GetButton->isEnabled());
            EXPECT_TRUE(form.AbortButton->isEnabled());
            EXPECT_EQ(form.release(), programBytes(c.version));
        } else {
            EXPECT_EQ(form.Label3->text(), "LAST VERSION ALREADY INSTALLED!");
            EXPECT_TRUE(form.GetButton->isHidden());
            EXPECT_EQ(form.AbortButton->text(), "Close");
            // With Start Updates hidden, Close moves to x 170.
            EXPECT_EQ(form.AbortButton->x(), 170);
            EXPECT_EQ(form.Label2->text(), "Your software is already using the last version developed!");
        }
    }
}

TEST_F(UpdaterTest, RequestCarriesTheAgentAndAcceptAndShowsTheAddress)
{
    offerRelease("4.3.6.0");
    updater::TBrellumForm form;
    check(form);
    // One request for the program and one for its signature, in that order.
    ASSERT_EQ(server.requests.size(), 2);
    const QByteArray& req = server.requests.first();
    EXPECT_TRUE(req.startsWith("GET /Kestrovane43 HTTP/1.1\r\n")) << req.constData();
    EXPECT_TRUE(req.contains("User-Agent: Mozilla/3.0 (compatible)\r\n")) << req.constData();
    EXPECT_TRUE(req.contains("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"));
    EXPECT_TRUE(server.requests[1].startsWith("GET /Kestrovane43.sig "));
    EXPECT_EQ(form.URLEdit->text(), server.url("/Kestrovane43"));
    EXPECT_EQ(form.FileNameEdit->text(), "Kestrovane43");
    EXPECT_TRUE(form.InfoLabel->text().startsWith("Connecting to 127.0.0.1 for Load upadates"));
    // The download folder is the updater's own.
    EXPECT_EQ(QFileInfo(tmp.path() + "/cache/kestrovane-updates").permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                  | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// A 404 on the program is the normal "nothing newer" answer, not a failure.
TEST_F(UpdaterTest, NotFoundMeansNoRecentUpdates)
{
    updater::TBrellumForm form; // nothing offered: the server answers 404 Not Found
    check(form);
    EXPECT_EQ(form.Label3->text(), "LAST VERSION ALREADY INSTALLED!");
    EXPECT_EQ(form.InfoLabel->text(), "No recent updates available for this software!");
    EXPECT_TRUE(form.GetButton->isHidden());
}

TEST_F(UpdaterTest, UnresolvedHostShowsTheLookupFailure)
{
    // Names under .invalid never resolve, so the lookup fails on any machine.
    setUrl("https://no-such-host.invalid/Kestrovane43");
    updater::TBrellumForm form;
    check(form);
    EXPECT_EQ(form.InfoLabel->text(),
              "Kestrovane 4.3 Automatic Updates Failed! Your internet may be not connected properly! "
              "Error:404 can't resolve hostname to IP address");
    EXPECT_EQ(form.Label3->text(), "UPDATE CHECK FAILED!");
}

TEST_F(UpdaterTest, BadDownloadsInstallNothingAndShowWhy)
{
    const QByteArray good = programBytes("4.3.6.0");
    const QByteArray other = programBytes("4.3.7.0");
    QByteArray badSig = sign(good);
    // XOR with 0x55 changes bits of byte 10, so a signature of the right length fails to verify.
    badSig[10] = char(badSig[10] ^ 0x55);
    struct Case {
        const char* name;
        Reply program;
        Reply signature;
        const char* why;
    };
    // The loopback port, so a redirect can point to the same host over plain http; it is refused
    // as one to another host is.
    const QByteArray port = QByteArray::number(QUrl(server.url("/")).port());
    // An empty {} Reply is 200 with an empty body; it fills the signature slot where the program
    // request already fails.
    const Case cases[] = {
        {"truncated", {Reply::Truncated, "200 OK", good, {}, {}}, {Reply::Whole, "200 OK", sign(good), {}, {}}, "Failed"},
        {"bad signature", {Reply::Whole, "200 OK", good, {}, {}}, {Reply::Whole, "200 OK", badSig, {}, {}}, "not a signed release"},
        {"missing signature", {Reply::Whole, "200 OK", good, {}, {}}, {Reply::Whole, "404 Not Found", "", {}, {}}, "signature could not be downloaded"},
        {"signature of another file", {Reply::Whole, "200 OK", good, {}, {}}, {Reply::Whole, "200 OK", sign(other), {}, {}}, "not a signed release"},
        {"oversized", {Reply::Trickle, "200 OK", good, {}, "999999999999"}, {}, "too large"},
        {"server error", {Reply::Whole, "500 Internal Server Error", "oops", {}, {}}, {}, "500 Internal Server Error"},
        {"captive portal", {Reply::Whole, "200 OK", "<html>Please log in</html>", {}, {}}, {Reply::Whole, "200 OK", "<html>Please log in</html>", {}, {}}, "not a signed release"},
        {"redirect to another host", {Reply::Whole, "302 Found", "", {"Location: https://elsewhere.example/Kestrovane43"}, {}}, {}, "Refused redirect"},
        {"redirect to http", {Reply::Whole, "302 Found", "", {"Location: http://127.0.0.1:" + port + "/x"}, {}}, {}, "Refused redirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each case so no reply from an earlier case is served.
        server.replies.clear();
        server.replies["/Kestrovane43"] = c.program;
        server.replies["/Kestrovane43.sig"] = c.signature;
        updater::TBrellumForm form;
        check(form);
        expectFailure(form, QString::fromLatin1(c.why));
        expectNothingInstalled();
    }
}

TEST_F(UpdaterTest, ServerThatNeverAnswersTimesOut)
{
    server.replies["/Kestrovane43"] = Reply{Reply::Silent, "", "", {}, {}};
    updater::TBrellumForm form;
    // The check's timeout is cut to 400 ms, so the silent server ends the check quickly.
    form.HttpCli1->setTimeoutMs(400);
    check(form);
    expectFailure(form, "did not answer in time");
    expectNothingInstalled();
}

TEST_F(UpdaterTest, AbortDuringTheDownloadCancelsTheRequestAndCloses)
{
    // The head claims 4096 bytes while only the first 100 ever come, so the download stays under
    // way until aborted.
    server.replies["/Kestrovane43"] = Reply{Reply::Trickle, "200 OK", programBytes("4.3.6.0"), {}, "4096"};
    updater::TBrellumForm form;
    form.show();
    // The server has answered the head, but the client may not have read it yet.
    QTRY_VERIFY_WITH_TIMEOUT(server.trickleSent == 1, kSafetyNetMs);
    // The client has the answer's head: the download is under way.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The live reply is a child of HttpCli1; its status attribute is valid once the head
            // has been read.
            const auto* reply = form.HttpCli1->findChild<QNetworkReply*>();
            return reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        }(),
        kSafetyNetMs);
    EXPECT_TRUE(form.AbortButton->isEnabled());
    form.AbortButton->click();
    // The click closes the window at once, without waiting for the request to end.
    EXPECT_FALSE(form.isVisible());
    // The cancelled request closes its socket, which the server counts as its single disconnect.
    QTRY_VERIFY_WITH_TIMEOUT(server.disconnects == 1, kSafetyNetMs);
    // The signature was never asked for, since the program download did not finish.
    EXPECT_EQ(server.requests.size(), 1);
    expectNothingInstalled();
}

// ---- the install --------------------------------------------------------------------------

TEST_F(UpdaterTest, InstallRunsTheDatabaseStepThenReplacesTheProgram)
{
    offerRelease("4.3.6.0");
    updater::TBrellumForm form;
    check(form);
    install(form);
    const QByteArray release = programBytes("4.3.6.0");
    EXPECT_EQ(readAll(updater::installedProgramPath()), release);
    // The new program is left executable.
    EXPECT_TRUE(QFileInfo(updater::installedProgramPath()).isExecutable());
    EXPECT_TRUE(hasTable(updater::databasePath(), "GroupAutoFill"));
    EXPECT_EQ(form.Label3->text(), "Updates Finished!");
    EXPECT_EQ(form.GetButton->text(), "Close");
    EXPECT_EQ(ui::script()->texts(),
              QStringList({"The Kestrovane 4.3 now is closing until the updates finish. Reopen the "
                           "Kestrovane 4.3 after updates.",
                           "Updates Finished!"}));
    // Nothing but the program and the database is left in the install folder.
    const QStringList left = QDir(updater::installFolder()).entryList(QDir::Files);
    // Sorted by name by default: the program, its .abs database and its .lock file; no download or
    // temporary copy stays.
    EXPECT_EQ(left, QStringList({"Kestrovane43", "Kestrovane43.abs", "Kestrovane43.lock"}));
    // A second click on "Close" ends the window; the check is not run again.
    form.GetButton->click();
    EXPECT_FALSE(form.isVisible());
    // Still the two requests of the first check.
    EXPECT_EQ(server.requests.size(), 2);
}

// A database file that the start-up would refuse, or that is damaged, is refused with the
// start-up's message before anything is written: nothing is written to it or through it, and
// the program is not replaced.
TEST_F(UpdaterTest, FailedDatabaseStepLeavesTheProgramUntouched)
{
    const QString file = updater::databasePath();
    const QString shown = QDir::toNativeSeparators(file);
    // A shop database that a link in the file's place leads to.
    const QString elsewhere = tmp.path() + "/elsewhere.abs";
    // The intact database is copied aside: the source for damaged copies and the target that links
    // point to.
    ASSERT_TRUE(QFile::copy(file, elsewhere));
    // Returns a maker for one table; table is captured by value because the outer lambda has
    // returned by the time the maker runs.
    const auto damaged = [&](const QString& table) {
        return [&, table] {
            ASSERT_TRUE(QFile::copy(elsewhere, file));
            shopfile::damagePage(file, table);
        };
    };
    // On Unix QFile::link makes a symbolic link, so file becomes a link to the intact copy.
    const auto putLink = [&] {
        QFile::remove(file);
        QFile::link(elsewhere, file);
    };
    const QString notADatabase =
        "The file " + shown + " is not a database, or it is damaged. Restore the shop's data from a backup copy.";
    const QString isALink = "The database file " + shown + " is a link to another file: the program works only on "
                            "the file itself, and writes nothing through a link. Put the database file itself in "
                            "its place.";
    // In the "missing" case watched is empty, readAll reads it as empty, and the check is instead
    // that no file appears.
    const struct {
        const char* what;
        std::function<void()> make;
        QString watched; // the file whose bytes must stay as they were ("" when none may appear)
        QString message;
        std::function<void()> afterCheck = {}; // what happens between the check of the file and its open
    } cases[] = {
        {"not a database", [&] { writeAll(file, QByteArray(8192, 'z')); }, file, notADatabase},
        {"empty", [&] { writeAll(file, QByteArray()); }, file, notADatabase},
        {"missing", [&] { QFile::remove(file); }, QString(), "DataBase not Found, Reinstall the program."},
        {"a link to a shop database", putLink, elsewhere, isALink},
        {"a page of a table damaged, the header whole", damaged("Cust"), file, notADatabase},
        {"the list of tables damaged, the header whole", damaged("sqlite_master"), file, notADatabase},
        {"cut short, the header whole",
         [&] {
             // Half of the copied file keeps the header page but loses later pages.
             const QByteArray whole = readAll(elsewhere);
             writeAll(file, whole.left(whole.size() / 2));
         },
         file, notADatabase},
        {"a link put in the file's place after its check",
         [&] { ASSERT_TRUE(QFile::copy(elsewhere, file)); }, elsewhere, isALink, putLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script()->clear();
        offerRelease("4.3.6.0");
        updater::TBrellumForm form;
        check(form);
        // QFile::copy does not overwrite, so the database the check saw is removed before each
        // case makes its own.
        QFile::remove(file);
        c.make();
        // Taken after make, so the bytes compared are the prepared ones.
        const QByteArray before = readAll(c.watched);
        // Clears the hook when the iteration ends, even when an ASSERT returns early from the loop
        // body.
        struct Unhook {
            ~Unhook() { db::setAfterFileCheck(nullptr); }
        } unhook;
        // Runs between the file's check and its open; only the last case swaps the file for a link
        // there.
        db::setAfterFileCheck([&](const QString&) {
            if (c.afterCheck)
                c.afterCheck();
        });
        install(form);
        EXPECT_EQ(readAll(updater::installedProgramPath()), installed);
        if (c.watched.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(readAll(c.watched), before);
            // No journal beside the file means nothing was written to it through SQLite.
            EXPECT_FALSE(QFileInfo::exists(c.watched + "-journal"));
        }
        // Neither directly nor through a link did the intact copy gain the table.
        EXPECT_FALSE(hasTable(elsewhere, "GroupAutoFill"));
        EXPECT_EQ(form.GetButton->text(), "Close");
        // Label3 keeps its checking text after this failure.
        EXPECT_EQ(form.Label3->text(), "WAIT! CHECKING FOR UPDATES...");
        // Asserted first, so the lines below never read a null last entry.
        ASSERT_NE(ui::script()->last(), nullptr);
        EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Warning);
        EXPECT_EQ(ui::script()->last()->text, "The update was not installed; the installed program is unchanged. "
                                              "The database could not be updated: " + c.message);
    }
}

TEST_F(UpdaterTest, RunningCopyElsewhereRefusesTheInstall)
{
    offerRelease("4.3.6.0");
    updater::TBrellumForm form;
    check(form);
    // Another computer's copy of the program: a second process holding the run lock shared.
    QProcess holder;
    // It holds the lock until its input ends.
    holder.start("flock", {"-s", updater::runLockPath(), "-c", "echo held; read line"});
    // Waits for "held", so the lock is taken before the install starts.
    ASSERT_TRUE(holder.waitForReadyRead(kSafetyNetMs));
    // 300 ms is how long the install waits for the lock before giving up.
    form.setCloseWaitMs(300);
    install(form);
    EXPECT_EQ(readAll(updater::installedProgramPath()), installed);
    EXPECT_FALSE(hasTable(updater::databasePath(), "GroupAutoFill"));
    ASSERT_NE(ui::script()->last(), nullptr);
    EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Warning);
    EXPECT_EQ(ui::script()->last()->text,
              "The Software you are trying to update has been modified by another user. Finish all "
              "CLIENT COMPUTERS and then try again.");
    EXPECT_EQ(form.GetButton->text(), "Close");
    // Closing its input ends the read, the shell exits and the lock is released.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(kSafetyNetMs));
}

// ---- the database step --------------------------------------------------------------------

TEST_F(UpdaterTest, DatabaseStepCreatesGroupAutoFillWhenMissing)
{
    const QString file = updater::databasePath();
    // The table dropped in SetUp is created again.
    updater::DataBaseUpdate(file);
    // The file is closed: a rename over it and a fresh open both work.
    db::SqliteConnection c;
    c.open(file);
    // One row per column in cid order, so the list checks the columns' order as well as their
    // names.
    db::Statement cols(c, "SELECT name, type, \"notnull\" FROM pragma_table_info('GroupAutoFill') ORDER BY cid");
    QStringList names;
    while (cols.step())
        names << cols.column(0).toString();
    EXPECT_EQ(names, QStringList({"COD", "COD_GROUP", "COD_NUMBER", "QTY", "DESCRIPTION", "PRICE"}));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM pragma_index_info('GroupAutoFill_IndexName')").toInt(), 1);
    // The index covers a single column, COD_GROUP.
    EXPECT_EQ(c.scalar("SELECT name FROM pragma_index_info('GroupAutoFill_IndexName')").toString(), "COD_GROUP");
    c.exec("INSERT INTO GroupAutoFill (COD_GROUP, DESCRIPTION) VALUES (7, 'OIL')");
    c.exec("INSERT INTO GroupAutoFill (COD_GROUP, DESCRIPTION) VALUES (7, 'FILTER')");
    // Two inserts without COD into the new, empty table get 1 and 2.
    EXPECT_EQ(c.scalar("SELECT max(COD) FROM GroupAutoFill").toInt(), 2);
    c.close();
    // The schema the main program checks at start-up is met.
    db::SqliteConnection check;
    check.open(file);
    // checkTables is expected not to throw on the schema the step leaves.
    EXPECT_NO_THROW(schema::checkTables(check));
}

TEST_F(UpdaterTest, DatabaseStepLeavesAnExistingTableAlone)
{
    const QString file = updater::databasePath();
    {
        db::SqliteConnection c;
        c.open(file);
        // A table of a different shape: the step must not touch it, down to the file's bytes.
        c.exec("CREATE TABLE GroupAutoFill (ODD INTEGER)");
        c.exec("INSERT INTO GroupAutoFill VALUES (5)");
    }
    const QByteArray before = readAll(file);
    updater::DataBaseUpdate(file);
    EXPECT_EQ(readAll(file), before);
}

TEST_F(UpdaterTest, DatabaseStepOnAMissingFileFails)
{
    const QString file = tmp.path() + "/none.abs";
    // A missing file raises DbError and is not created.
    EXPECT_THROW(updater::DataBaseUpdate(file), db::DbError);
    EXPECT_FALSE(QFile::exists(file));
}

// ---- versions -----------------------------------------------------------------------------

TEST(UpdaterVersion, MarkerOfBothBuiltProgramsAndTheKeyRule)
{
    // Both built programs carry the marker of version 4.3.5.0.
    for (const char* name : {"Kestrovane43", "Brellum"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(updater::readVersionMarkerFromFile(QStringLiteral(KV_PROGRAM_DIR "/") + name), "4.3.5.0");
    }
    EXPECT_EQ(updater::versionKey("4.3.5.0"), "4350");
    EXPECT_EQ(updater::versionKey("4.3.10.0"), "431.");
    EXPECT_EQ(updater::versionKey("4.4"), "44");
    EXPECT_EQ(updater::versionKey(""), "");
    // Passed as a plain C string, the text ends at the NUL, so the marker has no value.
    EXPECT_EQ(updater::readVersionMarker("KESTROVANE-FILE-VERSION=\0 data"), "");
    // The explicit length, 24 + 3 + 24 + 4 = 55, keeps bytes past the NUL: the first marker's
    // value is empty and the second's "4.4" up to ';' is read.
    EXPECT_EQ(updater::readVersionMarker(QByteArray("KESTROVANE-FILE-VERSION=\0x KESTROVANE-FILE-VERSION=4.4;", 55)),
              "4.4");
}

} // namespace

// ---- on a real display -------------------------------------------------------------------

namespace {

// The built program run from a folder with a shop database of its own, on the test's display.
struct RunningProgram {
    QProcess process;
    QString caption;
    // Copies the built program into folder, gives it a fresh database named for company, and runs
    // it on the X display; succeeds once a window titled with caption exists.
    bool start(const QString& folder, const QString& company, const QString& driveRoot)
    {
        const QString program = folder + "Kestrovane43";
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(program);
        if (!QFile::copy(QStringLiteral(KV_PROGRAM_DIR "/Kestrovane43"), program))
            return false;
        const QString database = folder + "Kestrovane43.abs";
        if (!schema::makeDatabaseFile(database, true).isEmpty())
            return false;
        {
            db::SqliteConnection c;
            c.open(database);
            // The company name becomes part of the window title built into caption below.
            c.exec(QStringLiteral("INSERT INTO My_Company (COD_COMPANY, COMPANY_NAME) VALUES (1, ?1)"), {company});
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(testsupport::kXvfbInnerFlag);
        // The child inherits the offscreen setting that test_main puts in this process's
        // environment; xcb replaces it so the program opens real windows on the display.
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The install test reads the child's stderr for lines starting "KV_UI ".
        env.insert("KV_UI_LOG", "1");
        env.insert("KV_WINDOWS_FOLDER", folder + "windows");
        env.insert("KV_DRIVE_ROOT", driveRoot);
        // Home and the XDG folders sit inside folder, so the child's settings stay under the
        // temporary folder.
        env.insert("HOME", folder + "home");
        env.insert("XDG_DATA_HOME", folder + "home/data");
        env.insert("XDG_CONFIG_HOME", folder + "home/config");
        QDir().mkpath(folder + "windows");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(program, {});
        caption = "Kestrovane 4.3 - " + company + " - SERVER COMPUTER";
        return process.waitForStarted(60000)
            && testsupport::waitFor([&] { return os::windowWithTitleExists(caption); }, 60000);
    }
    ~RunningProgram()
    {
        // Kills only a process still running; one that ended on its own is left alone.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

// Shows the window on Xvfb screens of three sizes, the smallest below the size the program is
// made for; the screenshots stay in the build folder (xvfb-updater-*.png).
TEST(UpdaterXvfb, OnRealDisplays)
{
    // An empty reason means the display tests can run.
    const std::string why = testsupport::outerXvfbSkip("the updater window was not shown on a real display");
    if (!why.empty())
        GTEST_SKIP() << why;
    // The inner tests run once per screen size: 800x600 and those of kSmallAndLargeScreen.
    testsupport::runUnderXvfbOn("UpdaterXvfbInner.*", QStringList{QStringLiteral("800x600x24")}
                                                          + testsupport::kSmallAndLargeScreen);
}

// The inner half: the updater window shown on the display of the test above.
class UpdaterXvfbInner : public testsupport::XvfbInner<UpdaterTest> {};

// The updater's window opens in the middle of the screen, also while the main program's window
// stands on it.
TEST_F(UpdaterXvfbInner, WindowOnARealDisplay)
{
    RunningProgram program;
    ASSERT_TRUE(program.start(updater::installFolder(), "MAIN GARAGE", tmp.path() + "/"))
        << program.process.readAllStandardError().toStdString();
    // The silent server keeps the check from settling, so the form stays in its waiting layout
    // while it is measured.
    server.replies["/Kestrovane43"] = Reply{Reply::Silent, {}, {}, {}, {}};
    updater::TBrellumForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
    // The frame, whole on the screen's available area, as far from its left as from its right
    // edge and from its top as from its bottom (a pixel apart where the room left is odd).
    const auto area = [&] { return form.screen()->availableGeometry(); };
    // Within a pixel: a 453-pixel frame at x 173 on an 800-pixel area has 173 pixels to its left
    // and 799 - 625 = 174 to its right.
    const auto centred = [&] {
        const QRect a = area(), f = form.frameGeometry();
        return a.contains(f) && qAbs((f.left() - a.left()) - (a.right() - f.right())) <= 1
            && qAbs((f.top() - a.top()) - (a.bottom() - f.bottom())) <= 1;
    };
    // Polls until the frame is centred, or 60 s have passed.
    EXPECT_TRUE(testsupport::waitFor(centred, 60000))
        << "frame " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " on "
        << area().width() << "x" << area().height();
    EXPECT_EQ(form.size(), QSize(447, 174));
    // Equal minimum and maximum size keep the window fixed at 447x174.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.Label2->text(), QString(70, QLatin1Char(' '))
                  + "Please wait while the system locate updates to your product. Updates will be "
                    "downloaded and installed automatically if you wish.");
    // The blank run ends the first line and "Please" begins the next one whole: the topmost
    // ink of the text lies at the left edge, not at the right where the word was cut.
    const QImage label = form.Label2->grab().toImage();
    // The top-right pixel is taken as the background colour.
    const QColor back = label.pixelColor(label.width() - 1, 0);
    int firstInk = -1;
    // firstInk is the first row holding any pixel unlike the background.
    for (int y = 0; y < label.height() && firstInk < 0; ++y)
        for (int x = 0; x < label.width() && firstInk < 0; ++x)
            if (label.pixelColor(x, y) != back)
                firstInk = y;
    ASSERT_GE(firstInk, 0);
    const int lineHeight = QFontMetrics(form.Label2->font()).height();
    int left = label.width();
    // Within the first line of text, left shrinks to the leftmost inked column; the inner loop
    // stops at the current left.
    for (int y = firstInk; y < std::min(firstInk + lineHeight, label.height()); ++y)
        for (int x = 0; x < left; ++x)
            if (label.pixelColor(x, y) != back)
                left = x;
    // Ink within 5 pixels of the left edge means the line starts with "Please".
    EXPECT_LT(left, 5);
    // The file name carries the screen width, e.g. xvfb-updater-800.png.
    const QString size = QString::number(QGuiApplication::primaryScreen()->size().width());
    ASSERT_FALSE(testsupport::screenshot(QStringLiteral(KV_TEST_BINARY_DIR "/xvfb-updater-") + size + ".png").isNull());
    // Abort is enabled by hand because the check never settles; the click closes the form.
    form.AbortButton->setEnabled(true);
    form.AbortButton->click();
}

// ---- the install closes the main program of the folder it updates -----------------------

namespace {

// A window of another program, with the title (and the main-window mark) of ours.
struct ForeignWindow {
    QProcess process;
    // Runs the helper with the title and the main-window mark; it is ready once it prints a line
    // reading "shown".
    bool start(const QString& title)
    {
        process.start(QStringLiteral(KV_TEST_BINARY_DIR "/test-helpers/titledwindow"),
                      {title, QString::fromLatin1(os::kMainWindowRole)});
        return process.waitForStarted(60000)
            && testsupport::waitFor([&] { return process.canReadLine(); }, 60000)
            && process.readLine().trimmed() == "shown";
    }
    ~ForeignWindow()
    {
        // Killed in any state, since the helper runs until it is killed.
        process.kill();
        process.waitForFinished(5000);
    }
};

class UpdaterInstallXvfbInner : public testsupport::XvfbInner<UpdaterTest> {};

} // namespace

TEST(UpdaterXvfb, InstallClosesTheRunningProgramOfItsFolder)
{
    const std::string why = testsupport::outerXvfbSkip("the install was not tried against a running program");
    if (!why.empty())
        GTEST_SKIP() << why;
    // The inner test runs once, on a 1280x768 screen.
    testsupport::runUnderXvfb("UpdaterInstallXvfbInner.*", "1280x768x24");
}

// The program runs from the install folder, a second copy from another folder, and a window
// of another program bears the first one's title and mark: the install asks only the first
// to close; it ends through its normal exit, and the update installs.
TEST_F(UpdaterInstallXvfbInner, TheProgramOfTheFolderEndsAndTheUpdateInstalls)
{
    RunningProgram here;
    ASSERT_TRUE(here.start(updater::installFolder(), "HERE GARAGE", tmp.path() + "/"))
        << here.process.readAllStandardError().toStdString();
    const QString elsewhere = tmp.path() + "/elsewhere/";
    QDir().mkpath(elsewhere);
    RunningProgram other;
    // A second copy from another folder, sharing the same drive root.
    ASSERT_TRUE(other.start(elsewhere, "OTHER GARAGE", tmp.path() + "/"))
        << other.process.readAllStandardError().toStdString();
    ForeignWindow foreign;
    // Same title and mark as the first program, but another process.
    ASSERT_TRUE(foreign.start(here.caption));
    ForeignWindow bareTitle;
    // Only the bare title, without the company part.
    ASSERT_TRUE(bareTitle.start(QStringLiteral("Kestrovane 4.3")));
    // Gives the windows time to appear before the install looks for them.
    testsupport::settle(500);
    // The run lock alone decides the wait; without the close request the install gives up.
    offerRelease("9.9.9.9");
    updater::TBrellumForm form;
    // Waits up to 60 s for the run lock; only the program asked to close can free it in time.
    form.setCloseWaitMs(60000);
    check(form);
    install(form);

    // The program of the install folder must end on its own, with exit code 0.
    ASSERT_TRUE(here.process.waitForFinished(60000)) << "the program of the folder kept running";
    EXPECT_EQ(here.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(here.process.exitCode(), 0);
    // Any such line means the program showed a message box while closing.
    for (const QByteArray& line : here.process.readAllStandardError().split('\n'))
        if (line.startsWith("KV_UI "))
            ADD_FAILURE() << "unexpected box: " << line.toStdString();
    EXPECT_EQ(readAll(updater::installedProgramPath()), programBytes("9.9.9.9"));
    EXPECT_TRUE(hasTable(updater::databasePath(), "GroupAutoFill"));
    EXPECT_EQ(ui::script()->texts(),
              QStringList({"The Kestrovane 4.3 now is closing until the updates finish. Reopen the "
                           "Kestrovane 4.3 after updates.",
                           "Updates Finished!"}));
    // Gives any late close time to take effect before the other windows are checked.
    testsupport::settle(500);
    EXPECT_EQ(other.process.state(), QProcess::Running) << "the copy from another folder was closed";
    EXPECT_EQ(foreign.process.state(), QProcess::Running) << "the foreign window was closed";
    EXPECT_EQ(bareTitle.process.state(), QProcess::Running) << "the foreign window was closed";
    EXPECT_TRUE(os::windowWithTitleExists(other.caption));
}
