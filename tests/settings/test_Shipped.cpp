// The files shipped in the program folder: the skins and the default invoice notes.

#include "SettingsFixture.h"

#include "settings/UnitSettings.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

const QString kDist = QStringLiteral(KV_SOURCE_DIR "/dist");

QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
}

class ShippedTest : public SettingsFixture {};

TEST_F(ShippedTest, EverySkinIsAStyleSheetThatParses)
{
    QDirIterator it(kDist + "/skins", {"*.skn"}, QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++count;
        g_warnings.clear();
        QtMessageHandler old = qInstallMessageHandler(collect);
        settings::skinData().setSkinFile(path);
        {
            TFormSettings w;
            w.ensurePolished();
            w.Edit1->ensurePolished();
            w.Button1->ensurePolished();
        }
        settings::skinData().setSkinFile(QString());
        qInstallMessageHandler(old);
        EXPECT_TRUE(g_warnings.isEmpty()) << path.toStdString() << ": " << g_warnings.join(" | ").toStdString();
    }
    EXPECT_GE(count, 3);
}

TEST_F(ShippedTest, RestoreDefaultOnTheShippedNotesGivesTheShippedNotes)
{
    const QByteArray notes = readFile(kDist + "/INVNOTES.txt");
    const QByteArray defaults = readFile(kDist + "/INVNOTESDEF.txt");
    ASSERT_FALSE(notes.isEmpty());
    writeFile(prog.file("INVNOTES.txt"), notes);
    writeFile(prog.file("INVNOTESDEF.txt"), defaults);
    TFormSettings w;
    EXPECT_LE(settings::memoTextLength(w.Memo1->toPlainText()), settings::kNotesCapacity);
    w.Button2->click();
    EXPECT_EQ(readFile(prog.file("INVNOTES.txt")), notes);
    EXPECT_EQ(readFile(prog.file("INVNOTESDEF.txt")), defaults);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
