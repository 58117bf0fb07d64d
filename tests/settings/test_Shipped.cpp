// The files shipped in the program folder: the skins and the default invoice notes.

#include "SettingsFixture.h"

#include "settings/Skin.h"
#include "settings/UnitSettings.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Root of the shipped files, taken from the source tree that the build names in KV_SOURCE_DIR.
const QString kDist = QStringLiteral(KV_SOURCE_DIR "/dist");

// Filled by collect only while it is the installed message handler, and cleared before each skin
// is checked.
QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Debug and info output is dropped; warnings and worse are kept, since Qt reports a style
    // sheet that fails to parse as a warning.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
}

class ShippedTest : public SettingsFixture {};

TEST_F(ShippedTest, EverySkinIsAStyleSheetOfColoursThatColoursThePlainLook)
{
    // Non-greedy and matching across lines, so a comment over several lines goes whole and two
    // comments do not swallow the rules between them.
    static const QRegularExpression comments(QStringLiteral(R"(/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QStringList colourProperties{"color", "background-color", "selection-color",
                                              "selection-background-color"};
    const QPalette plain = QApplication::palette();
    QDirIterator it(kDist + "/skins", {"*.skn"}, QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        ++count;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(f.readAll());

        // Written as style sheet rules that parse.
        g_warnings.clear();
        // Installed before the form is built so that the warnings raised while polishing are
        // caught, and the old handler comes back afterwards.
        QtMessageHandler old = qInstallMessageHandler(collect);
        {
            TFormSettings w;
            w.setStyleSheet(sheet);
            // Polishing the form and two of its controls makes Qt parse the sheet now; the block
            // destroys the form before the handler is swapped back.
            w.ensurePolished();
            w.Edit1->ensurePolished();
            w.Button1->ensurePolished();
        }
        qInstallMessageHandler(old);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(" | ").toStdString();

        // Colours only: nothing that could change a size.
        QString text = sheet;
        text.remove(comments);
        // The piece before the first brace is only a selector; each later piece is cut at its
        // closing brace and split into declarations, so " color: red; }" gives the property
        // "color".
        for (const QString& body : text.split('{').mid(1))
            for (const QString& d : body.section('}', 0, 0).split(';', Qt::SkipEmptyParts))
                if (!d.trimmed().isEmpty())
                    EXPECT_TRUE(colourProperties.contains(d.section(':', 0, 0).trimmed())) << d.toStdString();

        // It colours the windows, and disabled texts stay unlike enabled ones.
        settings::skinData().setSkinFile(path);
        const QPalette p = QApplication::palette();
        EXPECT_NE(p.color(QPalette::Window), plain.color(QPalette::Window));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_NE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role)) << role;
        settings::skinData().setSkinFile(QString());
        EXPECT_EQ(QApplication::palette(), plain);
    }
    // Guards against a wrong or empty folder, which would otherwise pass with no skins checked at
    // all.
    EXPECT_GE(count, 3);
}

TEST_F(ShippedTest, RestoreDefaultOnTheShippedNotesGivesTheShippedNotes)
{
    const QByteArray notes = readFile(kDist + "/INVNOTES.txt");
    const QByteArray defaults = readFile(kDist + "/INVNOTESDEF.txt");
    ASSERT_FALSE(notes.isEmpty());
    // The shipped notes are copied into the fixture's program folder, where the form reads them.
    writeFile(prog.file("INVNOTES.txt"), notes);
    writeFile(prog.file("INVNOTESDEF.txt"), defaults);
    TFormSettings w;
    EXPECT_LE(settings::memoTextLength(w.Memo1->toPlainText()), settings::kNotesCapacity);
    // Restoring the default must leave both files byte for byte as shipped and raise no message.
    w.Button2->click();
    EXPECT_EQ(readFile(prog.file("INVNOTES.txt")), notes);
    EXPECT_EQ(readFile(prog.file("INVNOTESDEF.txt")), defaults);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
