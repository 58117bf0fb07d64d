// The built program, started as a child process from a program folder of its own. Its
// message boxes are written to stderr (KV_UI_LOG) and answered without a person.

#include "data/Schema.h"
#include "platform/db/Sqlite.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString builtProgram() { return QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/Kestrovane43"); }

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QList<QJsonObject> boxes; // the message boxes asked for, in order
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

    // Starts the program; waits up to waitMs for it to end, and kills it when it has not.
    ProgramRun start(int waitMs)
    {
        QProcess p;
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
        p.start(program, {});
        ProgramRun run;
        if (!p.waitForStarted(10000))
            return run;
        run.finished = p.waitForFinished(waitMs);
        if (!run.finished) {
            p.kill();
            p.waitForFinished(10000);
        } else {
            run.exitCode = p.exitCode();
        }
        for (const QByteArray& line : p.readAllStandardError().split('\n'))
            if (line.startsWith("KV_UI "))
                run.boxes << QJsonDocument::fromJson(line.mid(6)).object();
        return run;
    }

    testsupport::TempDir dir;
    QString program, database;
};

} // namespace

TEST_F(ProgramProcess, WithoutDatabaseShowsOneMessageAndEnds)
{
    const ProgramRun run = start(30000);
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
    const ProgramRun run = start(30000);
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
    const ProgramRun run = start(2000);
    EXPECT_FALSE(run.finished) << "the program ended, exit code " << run.exitCode;
    for (const QJsonObject& box : run.boxes) {
        EXPECT_NE(box["icon"].toString(), "Error") << box["text"].toString().toStdString();
        EXPECT_NE(box["text"].toString(), "DataBase not Found, Reinstall the program.");
    }
}
