// The INI files against files written by hand: reads by the private-profile rules, writes
// that change only the key's line.

#include "SettingsFixture.h"

#include "platform/os/IniFile.h"

namespace {

// The fixture gives each test its own configuration folder; `win` is where files named without a
// folder are looked up.
class IniFileTest : public SettingsFixture {};

// Holds a comment line, an empty value, blanks around a key and its value, a quoted value, '='
// inside a value, a commented-out key, a duplicated key, and a later section whose name differs
// only in case.
const QByteArray kHandWritten =
    "; written by hand\n"
    "[Tools]\n"
    "Empty=\n"
    "Minus=-1\n"
    "List=a, b,c\n"
    "  Spaced   =   some value  \n"
    "Quoted=\"  kept blanks \"\n"
    "Equals=x=y\n"
    ";Hidden=1\n"
    "Dup=first\n"
    "Dup=second\n"
    "\n"
    "[Other]\n"
    "Key=other\n"
    "[tools]\n"
    "Later=never read\n";

TEST_F(IniFileTest, ReadsValuesByThePrivateProfileRules)
{
    writeFile(win.file("hand.ini"), kHandWritten);
    os::IniFile ini(QStringLiteral("hand.ini")); // a bare name lies in the configuration folder

    struct Case { const char* section; const char* key; const char* expected; };
    // "<default>" means the key is not found. Section and key names match regardless of case, the
    // first of two equal keys wins, and keys in the later "[tools]" section are not reached.
    // Quotes are stripped while the blanks inside them stay.
    const Case cases[] = {
        {"Tools", "Missing", "<default>"},
        {"Tools", "Empty", ""},
        {"Tools", "Minus", "-1"},
        {"Tools", "List", "a, b,c"},
        {"Tools", "Spaced", "some value"},
        {"TOOLS", "spaced", "some value"},
        {"Tools", "Quoted", "  kept blanks "},
        {"Tools", "Equals", "x=y"},
        {"Tools", "Hidden", "<default>"},
        {"Tools", "Dup", "first"},
        {"Tools", "Later", "<default>"},
        {"Other", "Key", "other"},
        {"Nowhere", "Key", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    // An empty value still exists, which tells it apart from a missing key.
    EXPECT_TRUE(ini.valueExists("Tools", "Empty"));
    EXPECT_FALSE(ini.valueExists("Tools", "Missing"));
}

TEST_F(IniFileTest, MissingFileGivesTheDefaults)
{
    os::IniFile ini(win.file("none.ini"));
    EXPECT_EQ(ini.readString("Skin", "SkinFile", "dflt"), "dflt");
    // Reading does not create the file.
    EXPECT_FALSE(QFile::exists(win.file("none.ini")));
}

TEST_F(IniFileTest, WritingChangesOnlyTheKeysLines)
{
    writeFile(win.file("hand.ini"), kHandWritten);
    os::IniFile ini(win.file("hand.ini"));
    // "tools"/"minus" finds the line "Minus=-1", and the replacement is written with the key as
    // given, "minus=7".
    ini.writeString("tools", "minus", "7");        // replaced in place
    // The new key goes after "Dup=second", ahead of the blank line that precedes "[Other]".
    ini.writeString("Tools", "NewKey", "added");   // added after the section's last line
    ini.writeString("Brand", "New", "section");    // new section at the end
    // The writes take effect on save(); on failure errorString() gives the reason.
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();

    const QByteArray expected =
        "; written by hand\n"
        "[Tools]\n"
        "Empty=\n"
        "minus=7\n"
        "List=a, b,c\n"
        "  Spaced   =   some value  \n"
        "Quoted=\"  kept blanks \"\n"
        "Equals=x=y\n"
        ";Hidden=1\n"
        "Dup=first\n"
        "Dup=second\n"
        "NewKey=added\n"
        "\n"
        "[Other]\n"
        "Key=other\n"
        "[tools]\n"
        "Later=never read\n"
        "[Brand]\n"
        "New=section\n";
    EXPECT_EQ(readFile(win.file("hand.ini")), expected);
}

TEST_F(IniFileTest, KeepsCrLfAndAFileWithoutFinalLineEnd)
{
    // The file has CRLF line ends and no final one. The writes first end its last line, then add
    // their lines with CRLF.
    writeFile(win.file("crlf.ini"), "[A]\r\nK=1");
    ASSERT_TRUE(os::writeProfileString(win.file("crlf.ini"), "A", "L", "2"));
    ASSERT_TRUE(os::writeProfileString(win.file("crlf.ini"), "B", "M", ""));
    EXPECT_EQ(readFile(win.file("crlf.ini")), QByteArray("[A]\r\nK=1\r\nL=2\r\n[B]\r\nM=\r\n"));
    // An empty written value reads back as empty, not as the default.
    EXPECT_EQ(os::readProfileString(win.file("crlf.ini"), "B", "M", "x"), "");
}

TEST_F(IniFileTest, AValueCannotStartALineOfItsOwn)
{
    // The CR LF and the LF in the value each become one blank on the same line, so no
    // "[PartsSale]" section appears.
    ASSERT_TRUE(os::writeProfileString(win.file("v.ini"), "CurrencySymbol", "Symbol", "$\r\n[PartsSale]\nParts=99"));
    EXPECT_EQ(os::readProfileString(win.file("v.ini"), "PartsSale", "Parts", "none"), "none");
    EXPECT_EQ(os::readProfileString(win.file("v.ini"), "CurrencySymbol", "Symbol", ""), "$ [PartsSale] Parts=99");
}

TEST_F(IniFileTest, AFailedWriteIsReportedAndLeavesTheFileAlone)
{
    // The target's folder is a plain file: nothing can be created there.
    writeFile(win.file("blocker"), "x");
    const QString path = win.file("blocker") + "/KestrovaneTools.ini";
    os::IniFile ini(path);
    ini.writeString("A", "B", "C");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.errorString(), "Unable to write to " + path);
    // The file in the folder's place is left unchanged.
    EXPECT_EQ(readFile(win.file("blocker")), QByteArray("x"));

    // A directory standing where the file should be is not replaced either: it cannot even
    // be read.
    QDir(win.path()).mkdir("dir.ini");
    QString error;
    EXPECT_FALSE(os::writeProfileString(win.file("dir.ini"), "A", "B", "C", &error));
    EXPECT_EQ(error, "The settings file " + win.file("dir.ini") + " cannot be read: it is a folder. Nothing was saved.");
    EXPECT_TRUE(QFileInfo(win.file("dir.ini")).isDir());
}

TEST_F(IniFileTest, ReadsSingleByteTextAndKeepsItsBytes)
{
    // The lone byte 0xA3 is not UTF-8. It reads as the character U+00A3 and is written back as the
    // same single byte when another key changes.
    writeFile(win.file("l1.ini"), "[CurrencySymbol]\nSymbol=\xA3\n[X]\nY=1\n");
    os::IniFile ini(win.file("l1.ini"));
    EXPECT_EQ(ini.readString("CurrencySymbol", "Symbol", ""), QString(QChar(0xA3)));
    ini.writeString("X", "Y", "2");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(win.file("l1.ini")), QByteArray("[CurrencySymbol]\nSymbol=\xA3\n[X]\nY=2\n"));
}

} // namespace
