// The INI file written by several processes at once: each change is read, made and written
// under the file's lock, so no process loses another's keys.

#include "platform/os/FileWrite.h"
#include "platform/os/IniFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(IniFileTest, ProcessesWritingAtOnceLoseNoKey)
{
    testsupport::TempDir dir;
    const QString file = dir.file("KestrovaneTools.ini");
    ASSERT_TRUE(os::writeProfileString(file, "Currency", "Symbol", "$"));

    constexpr int kWriters = 4, kKeys = 150;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(testsupport::helperProgram("iniwriter"),
                 {file, QStringLiteral("W%1_").arg(w), QString::number(kKeys)});
        ASSERT_TRUE(p->waitForStarted(5000));
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << "every write succeeded";
    }

    os::IniFile ini(file);
    QStringList lost;
    for (int w = 0; w < kWriters; ++w) {
        const QString prefix = QStringLiteral("W%1_").arg(w);
        for (int i = 0; i < kKeys; ++i)
            if (ini.readString("Keys", prefix + QString::number(i), "<lost>") != QStringLiteral("value %1").arg(i))
                lost << prefix + QString::number(i);
        EXPECT_EQ(ini.readString(prefix, "Last", "<lost>"), QString::number(kKeys - 1));
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " keys lost, first " << lost.value(0).toStdString();
    EXPECT_EQ(ini.readString("Currency", "Symbol", "<lost>"), "$");
}

TEST(IniFileTest, SavingKeepsWhatAnotherCopySavedMeanwhile)
{
    testsupport::TempDir dir;
    const QString file = dir.file("KestrovaneTools.ini");
    ASSERT_TRUE(os::writeProfileString(file, "Title", "Title", "SHOP"));

    os::IniFile mine(file);                 // read before the other copy's save
    mine.writeString("Print", "Print", "2");
    mine.writeString("Title", "Title", "MY SHOP");
    ASSERT_TRUE(os::writeProfileString(file, "Date", "Date", "1"));
    ASSERT_TRUE(os::writeProfileString(file, "Title", "Title", "THEIR SHOP"));
    ASSERT_TRUE(mine.save());

    os::IniFile now(file);
    EXPECT_EQ(now.readString("Date", "Date", "<lost>"), "1");
    EXPECT_EQ(now.readString("Print", "Print", "<lost>"), "2");
    EXPECT_EQ(now.readString("Title", "Title", "<lost>"), "MY SHOP") << "the later save's value wins";
    EXPECT_EQ(mine.contents(), now.contents()) << "the object shows what it wrote";
}

} // namespace

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Only a regular file of a sane size is read; anything else reads as empty with a message
// that names the file, and its keys give their defaults.
TEST(IniFileTest, ReadsOnlyARegularFileOfBoundedSize)
{
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* why; // in the message; nullptr: read
    };
    const Case cases[] = {
        {"regular file", [](const QString& f) { QFile x(f); ASSERT_TRUE(x.open(QIODevice::WriteOnly)); x.write("[Title]\nTitle=SHOP\n"); }, nullptr},
        {"missing file", [](const QString&) {}, nullptr},
        {"folder", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }, "it is a folder"},
        {"link to an endless device", [](const QString& f) { ASSERT_TRUE(QFile::link("/dev/zero", f)); }, "not a regular file"},
        {"pipe", [](const QString& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0644), 0); }, "not a regular file"},
        {"oversized file",
         [](const QString& f) {
             QFile x(f);
             ASSERT_TRUE(x.open(QIODevice::WriteOnly));
             x.write("[Title]\nTitle=SHOP\n");
             ASSERT_TRUE(x.resize(os::IniFile::kMostBytes + 1)); // sparse: nothing is really stored
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.file(QString("case%1.ini").arg(&c - cases));
        c.make(file);
        const os::IniFile ini(file);
        if (!c.why) {
            EXPECT_TRUE(ini.readError().isEmpty()) << ini.readError().toStdString();
            continue;
        }
        EXPECT_TRUE(ini.readError().contains(file)) << ini.readError().toStdString();
        EXPECT_TRUE(ini.readError().contains(c.why)) << ini.readError().toStdString();
        EXPECT_EQ(ini.readString("Title", "Title", "SERVICE ORDER"), "SERVICE ORDER");
        QString error;
        EXPECT_EQ(os::readProfileString(file, "Title", "Title", "D", &error), "D");
        EXPECT_EQ(error, ini.readError());
    }
}

// A link in the place of an INI file (or of its lock file) is never written through: the
// save is refused with a message naming it, and the file it points to keeps every byte.
TEST(IniFileTest, NeverWritesThroughALink)
{
    testsupport::TempDir dir;
    const QString target = dir.file("victim.txt");
    const QByteArray original("root:x:0:0:keep me\n");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    const QString ini = dir.file("KestrovaneShop.ini");
    ASSERT_TRUE(QFile::link(target, ini));

    QString error;
    EXPECT_FALSE(os::writeProfileString(ini, "Restore", "Password", "x", &error));
    EXPECT_TRUE(error.contains(ini) && error.contains("link")) << error.toStdString();
    os::IniFile object(ini);
    object.writeString("Restore", "Password", "y");
    EXPECT_FALSE(object.save());
    EXPECT_TRUE(object.errorString().contains(ini)) << object.errorString().toStdString();
    EXPECT_FALSE(os::writeFileAtomically(ini, "z", &error));
    EXPECT_TRUE(error.contains(ini) && error.contains("link")) << error.toStdString();
    EXPECT_EQ(bytesOf(target), original);
    EXPECT_TRUE(QFileInfo(ini).isSymLink());

    // The lock file beside it: a link there makes no file where it points.
    const QString tools = dir.file("KestrovaneTools.ini");
    const QString elsewhere = dir.file("made-elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, tools + ".lock"));
    EXPECT_TRUE(os::writeProfileString(tools, "Title", "Title", "SHOP"));
    EXPECT_FALSE(QFile::exists(elsewhere));
}

// A file that is replaced keeps its permissions.
TEST(IniFileTest, RewrittenFileKeepsItsPermissions)
{
    testsupport::TempDir dir;
    const QString file = dir.file("KestrovaneShop.ini");
    ASSERT_TRUE(os::writeProfileString(file, "A", "B", "1"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(os::writeProfileString(file, "A", "B", "2"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(os::readProfileString(file, "A", "B", ""), "2");
}
