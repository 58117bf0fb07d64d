// The restore password: a salted hash in the program folder's settings, the password given with
// the program until one is set, and the check of what is typed.

#include "maintenance/RestorePassword.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class RestorePasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = os::programFolder();
        os::setProgramFolder(dir.path());
    }
    void TearDown() override { os::setProgramFolder(saved); }
    QByteArray settings() const
    {
        QFile f(maintenance::shopSettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    testsupport::TempDir dir;
    QString saved;
};

TEST_F(RestorePasswordTest, TheGivenPasswordStandsUntilOneIsSet)
{
    struct Case {
        const char* typed;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"Harbinmoor 1957", true, false},
        {"harbinmoor 1957", false, false},
        {"Harbinmoor 1957 ", false, false},
        {"", false, false},
        {"Grease & Gears 7", false, true},
        {"grease & gears 7", false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(maintenance::restorePasswordMatches(QString::fromUtf8(k.typed)), k.before) << k.typed;
    QString error;
    ASSERT_TRUE(maintenance::setRestorePassword("Grease & Gears 7", &error)) << error.toStdString();
    for (const Case& k : cases)
        EXPECT_EQ(maintenance::restorePasswordMatches(QString::fromUtf8(k.typed)), k.after) << k.typed;
}

TEST_F(RestorePasswordTest, KeptAsASaltedHashOnly)
{
    ASSERT_TRUE(maintenance::setRestorePassword("Grease & Gears 7"));
    const QByteArray first = settings();
    EXPECT_FALSE(first.contains("Grease")) << first.constData();
    EXPECT_TRUE(first.contains("PasswordHash=pbkdf2-sha256$")) << first.constData();
    // The same password again: another salt, another hash.
    ASSERT_TRUE(maintenance::setRestorePassword("Grease & Gears 7"));
    EXPECT_NE(settings(), first);
    EXPECT_TRUE(maintenance::restorePasswordMatches("Grease & Gears 7"));
    // The hash is the derivation of the salt and the password.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(maintenance::hashRestorePassword("x", salt, 1000), maintenance::hashRestorePassword("x", salt, 1000));
    EXPECT_NE(maintenance::hashRestorePassword("x", salt, 1000), maintenance::hashRestorePassword("y", salt, 1000));
    // An empty password is refused; a damaged setting lets nothing through.
    QString error;
    EXPECT_FALSE(maintenance::setRestorePassword("", &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(maintenance::shopSettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Restore]\r\nPasswordHash=pbkdf2-sha256$x$00$00\r\n");
    f.close();
    EXPECT_FALSE(maintenance::restorePasswordMatches("Harbinmoor 1957"));
    EXPECT_FALSE(maintenance::restorePasswordMatches("Grease & Gears 7"));
}

// The program's command-line option, run as the shop would run it: asked twice on the terminal.
TEST_F(RestorePasswordTest, CommandLineOptionAsksTwice)
{
    const QString program = QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/Kestrovane43");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the program is not built";
    // The program's folder is where it runs from: a copy of the program in the test's folder.
    const QString copy = dir.file("Kestrovane43");
    ASSERT_TRUE(QFile::copy(program, copy));
    struct Case {
        const char* input;
        int exitCode;
        bool stored;
    };
    const Case cases[] = {
        {"New Word 12\nNew Word 13\n", 1, false},
        {"New Word 12\nNew Word 12\n", 0, true},
    };
    for (const Case& k : cases) {
        QProcess p;
        p.start(copy, {"--set-restore-password"});
        ASSERT_TRUE(p.waitForStarted(60000));
        p.write(k.input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), k.exitCode) << p.readAllStandardError().constData();
        EXPECT_EQ(maintenance::restorePasswordMatches("New Word 12"), k.stored);
    }
    EXPECT_FALSE(settings().contains("New Word"));
}

// The command-line option with a settings file that cannot be read: the hash would replace
// every other line of the file, so nothing is written, and the terminal says why.
TEST_F(RestorePasswordTest, CommandLineOptionWritesNothingOverAFileItCannotRead)
{
    const QString program = QStringLiteral(KV_TEST_BINARY_DIR "/Kestrovane4.3/Kestrovane43");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the program is not built";
    const QString copy = dir.file("Kestrovane43");
    ASSERT_TRUE(QFile::copy(program, copy));
    const QByteArray shop("[Restore]\r\nPasswordHash=kept\r\n[Shop]\r\nName=Ours\r\n");
    {
        QFile f(maintenance::shopSettingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shop);
        ASSERT_TRUE(f.resize(os::IniFile::kMostBytes + 1)); // sparse
    }
    QProcess p;
    p.start(copy, {"--set-restore-password"});
    ASSERT_TRUE(p.waitForStarted(60000));
    p.write("New Word 12\nNew Word 12\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("The settings file " + maintenance::shopSettingsFile()
                              + " cannot be read: it is larger than 1048576 bytes. Nothing was saved."))
        << said.toStdString();
    EXPECT_EQ(QFileInfo(maintenance::shopSettingsFile()).size(), os::IniFile::kMostBytes + 1);
    EXPECT_EQ(settings().left(shop.size()), shop);
}

} // namespace
