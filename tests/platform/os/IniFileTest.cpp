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
        ASSERT_TRUE(p->waitForStarted(60000));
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

    // The lock file beside it: a link there locks no other copy out, so the save is refused
    // with the link's message, and no file is made where it points.
    const QString tools = dir.file("KestrovaneTools.ini");
    const QByteArray kept("[InvoiceTitle]\nTitle=OUR SHOP\n");
    {
        QFile f(tools);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
    }
    const QString elsewhere = dir.file("made-elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, tools + ".lock"));
    EXPECT_FALSE(os::writeProfileString(tools, "InvoiceTitle", "Title", "SHOP", &error));
    EXPECT_EQ(error, os::symbolicLinkRefusal(tools + ".lock"));
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(bytesOf(tools), kept);
    // A link to a file that exists: the same.
    ASSERT_TRUE(QFile::remove(tools + ".lock"));
    ASSERT_TRUE(QFile::link(target, tools + ".lock"));
    os::IniFile settings(tools);
    settings.writeString("InvoiceTitle", "Title", "SHOP");
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(settings.errorString(), os::symbolicLinkRefusal(tools + ".lock"));
    EXPECT_EQ(bytesOf(tools), kept);
    EXPECT_EQ(bytesOf(target), original);
}

// A save reads the file again, to keep what other copies wrote. When that read fails, writing
// only this object's changes would lose every key it could not read: nothing is written, and
// the message names the file and the reason. The changes stay for a save that can read.
TEST(IniFileTest, ASaveWhoseReadFailsWritesNothing)
{
    testsupport::TempDir dir;
    const QByteArray shop("[InvoiceTitle]\r\nTitle=OUR SHOP\r\n[CurrencySymbol]\r\nSymbol=$\r\n"
                          "[Programs]\r\nProgram1=/usr/bin/calc\r\n");
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"oversized file",
         [&](const QString& f) {
             QFile x(f);
             ASSERT_TRUE(x.open(QIODevice::WriteOnly));
             x.write(shop);
             ASSERT_TRUE(x.resize(os::IniFile::kMostBytes + 1)); // sparse
         },
         "it is larger than 1048576 bytes"},
        {"pipe", [](const QString& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0644), 0); },
         "it is not a regular file"},
        {"folder", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.file(QString("case%1.ini").arg(&c - cases));
        os::IniFile mine(file); // read while the file could still be read: it did not exist
        mine.writeString("PrintColor", "Print", "1");
        c.make(file);
        if (::testing::Test::HasFatalFailure())
            return;
        const QFileInfo before(file);
        const QString expected = "The settings file " + QDir::toNativeSeparators(file) + " cannot be read: "
            + c.why + ". Nothing was saved.";
        EXPECT_FALSE(mine.save());
        EXPECT_EQ(mine.errorString(), expected);
        QString error;
        EXPECT_FALSE(os::writeProfileString(file, "PrintColor", "Print", "1", &error));
        EXPECT_EQ(error, expected);
        const QFileInfo after(file);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.isFile(), before.isFile());
        if (before.isFile() && before.size() > 0)
            EXPECT_EQ(bytesOf(file).left(shop.size()), shop) << "the file keeps its keys";

        // Once the file can be read again, the kept change is saved into it.
        QDir(file).removeRecursively();
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(shop);
        }
        EXPECT_TRUE(mine.save()) << mine.errorString().toStdString();
        EXPECT_EQ(bytesOf(file), shop + "[PrintColor]\r\nPrint=1\r\n");
    }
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
