// The built program, started as a child process from a program folder of its own. Its
// message boxes are written to stderr (KV_UI_LOG) and answered without a person.

#include "data/Schema.h"
#include "platform/db/Sqlite.h"
#include "support/FileHolder.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString builtProgram() { return QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/Kestrovane43"); }

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QList<QJsonObject> boxes; // the message boxes asked for, in order
    QStringList windows;      // the windows shown modally, in order
};

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(builtProgram()))
            GTEST_FAIL() << "the program is not built: " << builtProgram().toStdString();
        program = dir.file("Kestrovane43");
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        database = dir.file("Kestrovane43.abs");
    }

    void makeDatabase()
    {
        const QString error = schema::makeDatabaseFile(database, false);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // What a run waits for before the program is looked at: its end, or its first window
    // (it runs on, and is then killed).
    enum class Until { Ended, FirstWindow };

    // Starts the program and waits until it has ended or shown its first window, and kills it
    // when it still runs. The two minutes the wait may last are a safety net: it ends as soon
    // as the program gets there, however busy the machine is.
    // With asOtherUser and the tests running as root, the program runs as "nobody", for
    // permissions that root would ignore.
    //
    // With memoryLimit set (bytes), the program runs under that limit of its address space
    // (prlimit --as), as a program that reads without bounds meets it.
    ProgramRun start(Until until, bool asOtherUser = false, qint64 memoryLimit = 0)
    {
        QProcess p;
        if (asOtherUser && ::geteuid() == 0) {
            if (!testsupport::runAsUser(p, "nobody")) {
                ADD_FAILURE() << "no user nobody";
                return {};
            }
            // Everything the program writes outside its database is the test's, open to it.
            for (const char* sub : {"home", "windows", "root"}) {
                QDir().mkpath(dir.file(sub));
                ::chmod(QFile::encodeName(dir.file(sub)).constData(), 0777);
            }
            ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KV_UI_LOG", "1");
        env.insert("KV_WINDOWS_FOLDER", dir.file("windows"));
        // The program writes its shortcuts under the user's folders: keep them in the test's.
        env.insert("HOME", dir.file("home"));
        env.insert("XDG_DATA_HOME", dir.file("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", dir.file("home/.config"));
        env.insert("KV_DRIVE_ROOT", dir.file("root"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        if (memoryLimit > 0)
            p.start(QStringLiteral("prlimit"), {QStringLiteral("--as=%1").arg(memoryLimit), QStringLiteral("--"), program});
        else
            p.start(program, {});
        ProgramRun run;
        constexpr int kSafetyNetMs = 120000;
        if (!p.waitForStarted(kSafetyNetMs))
            return run;
        // Its boxes and windows, line by line as they come.
        QByteArray pending;
        auto readLines = [&] {
            pending += p.readAllStandardError();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (!line.startsWith("KV_UI "))
                    continue;
                const QJsonObject o = QJsonDocument::fromJson(line.mid(6)).object();
                if (o["kind"].toString() == "Modal")
                    run.windows << o["window"].toString();
                else
                    run.boxes << o;
            }
        };
        QDeadlineTimer deadline(kSafetyNetMs);
        p.setReadChannel(QProcess::StandardError);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired()
               && !(until == Until::FirstWindow && !run.windows.isEmpty())) {
            if (until == Until::Ended)
                p.waitForFinished(int(deadline.remainingTime()));
            else
                p.waitForReadyRead(int(deadline.remainingTime()));
            readLines();
        }
        run.finished = p.state() == QProcess::NotRunning;
        if (!run.finished) {
            p.kill();
            p.waitForFinished(kSafetyNetMs);
        } else {
            run.exitCode = p.exitCode();
        }
        readLines();
        return run;
    }

    testsupport::TempDir dir;
    QString program, database;
};

} // namespace

TEST_F(ProgramProcess, WithoutDatabaseShowsOneMessageAndEnds)
{
    const ProgramRun run = start(Until::Ended);
    ASSERT_TRUE(run.finished) << "the program kept running";
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_EQ(run.boxes[0]["kind"].toString(), "ShowMessage");
    EXPECT_EQ(run.boxes[0]["caption"].toString(), "Kestrovane 4.3");
    EXPECT_EQ(run.boxes[0]["text"].toString(), "DataBase not Found, Reinstall the program.");
    EXPECT_FALSE(QFile::exists(database)); // the program never makes the file
}

TEST_F(ProgramProcess, DatabaseLackingAFieldShowsTheErrorNamingItAndEnds)
{
    makeDatabase();
    {
        db::SqliteConnection conn;
        conn.open(database);
        conn.exec("ALTER TABLE Vehicles DROP COLUMN VEHICLE_MILES");
    }
    const ProgramRun run = start(Until::Ended);
    ASSERT_TRUE(run.finished) << "the program kept running half-open";
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_EQ(run.boxes[0]["kind"].toString(), "MessageDlg");
    EXPECT_EQ(run.boxes[0]["icon"].toString(), "Error");
    EXPECT_TRUE(run.boxes[0]["text"].toString().contains("VEHICLE_MILES"))
        << run.boxes[0]["text"].toString().toStdString();
}

TEST_F(ProgramProcess, WithTheFolderDatabaseRunsUntilClosed)
{
    makeDatabase();
    const ProgramRun run = start(Until::FirstWindow);
    EXPECT_FALSE(run.finished) << "the program ended, exit code " << run.exitCode;
    EXPECT_FALSE(run.windows.isEmpty()) << "no window came";
    for (const QJsonObject& box : run.boxes) {
        EXPECT_NE(box["icon"].toString(), "Error") << box["text"].toString().toStdString();
        EXPECT_NE(box["text"].toString(), "DataBase not Found, Reinstall the program.");
    }
}

TEST_F(ProgramProcess, DatabaseThatCannotBeUsedEndsWithOneMessageNamingTheCause)
{
    // Each case starts the program (as another user than the file's owner when the tests run
    // as root) on a database file prepared so; only a missing file advises a reinstall.
    const bool root = ::geteuid() == 0;
    auto chmodPath = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* named; // in the one message
    };
    const Case cases[] = {
        {"missing", [] {}, "DataBase not Found, Reinstall the program."},
        {"unreadable", [&] { makeDatabase(); chmodPath(database, 0); }, "cannot be read"},
        {"not a database",
         [&] {
             QFile f(database);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'z'));
             f.close();
             chmodPath(database, 0666);
         },
         "is not a database"},
        {"empty",
         [&] {
             QFile f(database);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.close();
             chmodPath(database, 0666);
         },
         "is not a database, or it is damaged. Restore the shop's data from a backup copy."},
        {"read-only file", [&] { makeDatabase(); chmodPath(database, 0444); }, "is read-only"},
        {"read-only folder",
         [&] {
             makeDatabase();
             chmodPath(database, 0666);
             chmodPath(QFileInfo(database).absolutePath(), 0555);
         },
         "of the database file is read-only"},
        {"record lock file of another owner",
         [&] {
             makeDatabase();
             chmodPath(database, 0666);
             QFile lock(database + ".lck");
             ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
             lock.close();
             chmodPath(database + ".lck", root ? 0644 : 0444);
         },
         "record lock file"},
        {"folder in the record lock file's place",
         [&] {
             makeDatabase();
             chmodPath(database, 0666);
             ASSERT_TRUE(QDir().mkdir(database + ".lck"));
         },
         "record lock file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A program folder of its own for each case.
        const QString folder = dir.file(QString("case%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        chmodPath(folder, 0777);
        program = folder + "/Kestrovane43";
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        database = folder + "/Kestrovane43.abs";
        c.prepare();
        if (::testing::Test::HasFatalFailure())
            return;
        const ProgramRun run = start(Until::Ended, true);
        chmodPath(folder, 0777);
        ASSERT_TRUE(run.finished) << "the program kept running";
        EXPECT_NE(run.exitCode, 0);
        ASSERT_EQ(run.boxes.size(), 1);
        EXPECT_EQ(run.boxes[0]["kind"].toString(), "ShowMessage");
        const QString text = run.boxes[0]["text"].toString();
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        if (qstrcmp(c.what, "missing") != 0)
            EXPECT_FALSE(text.contains("Reinstall")) << text.toStdString();
        if (qstrcmp(c.what, "empty") == 0)
            EXPECT_EQ(QFileInfo(database).size(), 0) << "the empty file was written";
    }
}

TEST_F(ProgramProcess, BusyDatabaseIsWaitedForAndOpens)
{
    makeDatabase();
    // Another copy holds the whole file for four seconds, past the three after which the start
    // used to give up.
    testsupport::FileHolder other(database, 4000);
    const ProgramRun run = start(Until::FirstWindow);
    EXPECT_FALSE(run.finished) << "the program ended, exit code " << run.exitCode;
    EXPECT_TRUE(run.boxes.isEmpty());
    for (const QJsonObject& box : run.boxes)
        ADD_FAILURE() << box["text"].toString().toStdString();
    // The first show went on: with no company yet, the company window comes first.
    EXPECT_EQ(run.windows, QStringList{"FormMyCompany"});
    EXPECT_TRUE(QFileInfo(database + ".lck").isFile()) << "the database was never opened";
}

// A settings file that is a link to an endless device, far too large, or a folder: the
// program reads none of it, says so naming the file, and starts with its defaults, within a
// memory limit that a whole read would break.
TEST_F(ProgramProcess, SettingsFileThatCannotBeReadIsNamedAndStartUpGoesOn)
{
    constexpr qint64 kLimit = qint64(3) << 30;
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"link to an endless device", "KestrovaneTools.ini",
         [](const QString& f) { ASSERT_TRUE(QFile::link("/dev/zero", f)); }},
        {"oversized", "KestrovaneSkin.ini",
         [](const QString& f) {
             QFile x(f);
             ASSERT_TRUE(x.open(QIODevice::WriteOnly));
             ASSERT_TRUE(x.resize(qint64(4) << 30)); // sparse: larger than the limit, on no disk
         }},
        {"folder", "KestrovaneTools.ini", [](const QString& f) { ASSERT_TRUE(QDir().mkpath(f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.file(QString("ini%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(dir.file("windows")));
        program = folder + "/Kestrovane43";
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        database = folder + "/Kestrovane43.abs";
        makeDatabase();
        const QString ini = dir.file("windows/") + c.file;
        QFile::remove(ini);
        QDir(ini).removeRecursively();
        c.make(ini);
        if (::testing::Test::HasFatalFailure())
            return;
        const ProgramRun run = start(Until::FirstWindow, false, kLimit);
        EXPECT_FALSE(run.finished) << "the program ended, exit code " << run.exitCode;
        QStringList texts;
        for (const QJsonObject& box : run.boxes)
            texts << box["text"].toString();
        ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].startsWith("The settings file " + QDir::toNativeSeparators(ini) + " cannot be read"))
            << texts[0].toStdString();
        EXPECT_EQ(run.boxes[0]["icon"].toString(), "Error");
        // The first show went on: with no company yet, the company window comes first.
        EXPECT_EQ(run.windows, QStringList{"FormMyCompany"});
        QFile::remove(ini);
        QDir(ini).removeRecursively();
    }
}

// The stored skin is a pipe, an endless device or a link to one: the program does not wait at
// the splash for a writer, nor read without end; it names the file once, in the plain look,
// and the first show goes on.
TEST_F(ProgramProcess, SkinFileThatCannotBeReadIsNamedOnceAndStartUpGoesOn)
{
    constexpr qint64 kLimit = qint64(3) << 30;
    struct Case {
        const char* what;
        std::function<QString(const QString&)> make; // the skin file's path, made in the folder given
    };
    const Case cases[] = {
        {"pipe",
         [](const QString& folder) {
             const QString f = folder + "/Pipe.skn";
             EXPECT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0644), 0);
             return f;
         }},
        {"endless device", [](const QString&) { return QStringLiteral("/dev/zero"); }},
        {"link to an endless device",
         [](const QString& folder) {
             const QString f = folder + "/Zero.skn";
             EXPECT_TRUE(QFile::link("/dev/zero", f));
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.file(QString("skin%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(dir.file("windows")));
        program = folder + "/Kestrovane43";
        ASSERT_TRUE(QFile::copy(builtProgram(), program));
        database = folder + "/Kestrovane43.abs";
        makeDatabase();
        const QString skin = c.make(folder);
        {
            QFile ini(dir.file("windows/KestrovaneSkin.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Skin]\r\nSkinFile=" + skin.toUtf8() + "\r\n");
        }
        const ProgramRun run = start(Until::FirstWindow, false, kLimit);
        EXPECT_FALSE(run.finished) << "the program ended, exit code " << run.exitCode;
        QStringList texts;
        for (const QJsonObject& box : run.boxes)
            texts << box["text"].toString();
        ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts[0], "The skin file " + QDir::toNativeSeparators(skin)
                                + " cannot be read: it is not a regular file. The program goes on with the plain look.");
        EXPECT_EQ(run.boxes[0]["icon"].toString(), "Error");
        // The first show went on: with no company yet, the company window comes first.
        EXPECT_EQ(run.windows, QStringList{"FormMyCompany"});
    }
}
