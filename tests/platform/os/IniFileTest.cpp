// The INI file written by several processes at once: each change is read, made and written
// under the file's lock, so no process loses another's keys.

#include "platform/os/IniFile.h"
#include "support/TempDir.h"

#include <QProcess>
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
