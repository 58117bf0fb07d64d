// The invoice disclaimer notes: justification, the save and the restore of the two notes
// files, the counter.

#include "SettingsFixture.h"

#include "settings/InvoiceNotes.h"
#include "settings/UnitSettings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

namespace {

// Each case is the line, the target width and the result. "ab cd ef" to 11 needs 3 blanks: the
// first gap takes two and the second one. A line already as wide or wider comes back unchanged,
// and blanks at both ends are trimmed first.
TEST(JustifyLine, WidensTheLeftmostGapsFirst)
{
    struct Case { QString line; int width; QString expected; };
    const Case cases[] = {
        {"ab cd ef", 11, "ab   cd  ef"},
        {"ab cd ef", 10, "ab  cd  ef"},
        {"ab cd ef", 8, "ab cd ef"},          // already as wide
        {"ab cd ef", 5, "ab cd ef"},          // wider: nothing is inserted
        {"  ab cd \t", 7, "ab   cd"},         // trimmed first
        {"a  b", 6, "a    b"},                // a run of k blanks takes k more in the first pass
        {"a b c", 9, "a   b   c"},            // second pass widens the now double gaps
        {"a b c", 10, "a    b   c"},
        {"word", 10, "word"},                 // no gap to widen
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        const QString got = JustifyLine(c.line, c.width);
        EXPECT_EQ(got, c.expected) << '"' << c.line.toStdString() << "\" to " << c.width;
    }
}

// A gap more than 100 characters into the line is not found.
TEST(JustifyLine, EndsWhenTheNextGapLiesBeyondItsSearchWindow)
{
    // A gap more than 100 characters into the line is never found; the line comes back as it is.
    const QString line = QString(120, 'x') + " y";
    EXPECT_EQ(JustifyLine(line, 130), line);
    // A gap within reach is widened even when another lies beyond.
    const QString two = "a b" + QString(120, 'x') + " y";
    // The width is 3 more than the line, and all 3 blanks go to the only reachable gap: "a b"
    // becomes "a    b".
    EXPECT_EQ(JustifyLine(two, int(two.size()) + 3), "a    b" + QString(120, 'x') + " y");
}

TEST(InvoiceNotesLines, DisplayedLinesWrapAtTheMemosWidth)
{
    const QString para = "Parts and labor are warranted for ninety days from the date of this invoice. "
                         "Any claim must be presented together with this invoice at the shop.";
    // The lines break after a blank and keep that trailing blank, as the memo shows them.
    const QStringList lines = settings::displayLines(para);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Parts and labor are warranted for ninety days from the date of ");
    EXPECT_EQ(lines[1], "this invoice. Any claim must be presented together with this ");
    EXPECT_EQ(lines[2], "invoice at the shop.");
    // A word longer than a line is cut; blank lines stay; an empty last line is no line.
    EXPECT_EQ(settings::displayLines(QString(70, 'w') + "\n\nend\n"),
              QStringList({QString(62, 'w'), QString(8, 'w'), "", "end"}));
    EXPECT_TRUE(settings::displayLines("").isEmpty());
}

TEST(InvoiceNotesLines, CounterCountsLineBreaksTwice)
{
    // A line break counts as two characters, so "ab\ncd" is 6. The caption shows 740 minus the
    // length and goes negative past it: 745 gives -5.
    EXPECT_EQ(settings::memoTextLength("ab\ncd"), 6);
    EXPECT_EQ(settings::notesCounterCaption(0), "      Invoice Disclaimer Notes   - Available Characters: 740");
    EXPECT_EQ(settings::notesCounterCaption(745), "      Invoice Disclaimer Notes   - Available Characters: -5");
}

class InvoiceNotesTest : public SettingsFixture {
protected:
    // Both notes files live in the program folder.
    QString notes() const { return prog.file("INVNOTES.txt"); }
    QString defaults() const { return prog.file("INVNOTESDEF.txt"); }
    // Expected file bytes: every line, the last included, ends in CR LF.
    static QByteArray crlf(const QStringList& lines)
    {
        QByteArray b;
        for (const QString& l : lines)
            b += l.toUtf8() + "\r\n";
        return b;
    }
};

// Leading blank and blank-only lines, trailing blanks, an indented line, a line of blanks inside
// the text and empty lines at the end.
const QString kTyped =
    "\n  \n"
    "Parts and labor are warranted for ninety days from the date of this invoice. "
    "Any claim must be presented together with this invoice at the shop.\n"
    "\n"
    "Short line here\n"
    "   Signed\n"
    "   \n"
    "last line ok  \n\n";

// Leading and trailing empty lines are dropped, and each line with more than one word is widened
// to 62 characters. "   Signed" and the line of three blanks keep their blanks.
const QStringList kSaved = {
    "Parts and labor are warranted for ninety days from the date of",
    "this  invoice.  Any claim must be presented together with this",
    "invoice               at               the               shop.",
    "",
    "Short                         line                        here",
    "   Signed",
    "   ",
    "last                          line                          ok",
};

TEST_F(InvoiceNotesTest, NoNotesFileLeavesTheMemoEmptyWithoutAMessage)
{
    TFormSettings w;
    EXPECT_EQ(w.Memo1->toPlainText(), "");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(InvoiceNotesTest, NotesFileLoadsAtCreation)
{
    // Mixed CR LF and LF line ends load as plain line breaks, and the last line end adds no line.
    writeFile(notes(), "first line\r\nsecond\nthird\r\n");
    TFormSettings w;
    EXPECT_EQ(w.Memo1->toPlainText(), "first line\nsecond\nthird");
    EXPECT_EQ(w.notesLines(), QStringList({"first line", "second", "third"}));
}

TEST_F(InvoiceNotesTest, SaveJustifiesTheDisplayedLinesIntoABlock)
{
    TFormSettings w;
    w.Memo1->setPlainText(kTyped);
    // Button1 saves the justified lines to INVNOTES.txt, puts them in the memo and creates no
    // defaults file.
    w.Button1->click();
    EXPECT_EQ(readFile(notes()), crlf(kSaved));
    EXPECT_EQ(w.Memo1->toPlainText(), kSaved.join('\n'));
    EXPECT_EQ(w.notesLines(), kSaved) << "soft line breaks became hard ones";
    EXPECT_FALSE(w.Memo2->isVisibleTo(&w));
    EXPECT_FALSE(QFile::exists(defaults()));

    // Saving again gives the same file.
    w.Button1->click();
    EXPECT_EQ(readFile(notes()), crlf(kSaved));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(InvoiceNotesTest, RestoreDefaultWithoutADefaultFileKeepsTheCurrentNotesAsTheDefault)
{
    TFormSettings w;
    w.Memo1->setPlainText(kTyped);
    // With no INVNOTES.txt DEF file, Button2 first saves the current notes, trimmed but not
    // justified, as the defaults, then saves them justified as the notes.
    w.Button2->click();
    EXPECT_EQ(readFile(notes()), crlf(kSaved));
    // The default file gets the trimmed notes, as displayed, not justified.
    EXPECT_EQ(readFile(defaults()), crlf({
        "Parts and labor are warranted for ninety days from the date of ",
        "this invoice. Any claim must be presented together with this ",
        "invoice at the shop.",
        "",
        "Short line here",
        "   Signed",
        "   ",
        "last line ok",
    }));
    EXPECT_EQ(w.Memo1->toPlainText(), kSaved.join('\n'));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(InvoiceNotesTest, RestoreDefaultBringsBackTheDefaultText)
{
    // The defaults file has empty lines at both ends, which are dropped on restore.
    writeFile(defaults(), "\r\nVehicles left over 30 days\r\nare charged storage.\r\n\r\n");
    writeFile(notes(), "my own notes\r\n");
    TFormSettings w;
    EXPECT_EQ(w.Memo1->toPlainText(), "my own notes");
    w.Button2->click();
    // The second line is widened to 26 characters, the length of "Vehicles left over 30 days".
    EXPECT_EQ(readFile(notes()), crlf({"Vehicles left over 30 days", "are    charged    storage."}));
    EXPECT_EQ(readFile(defaults()), crlf({"Vehicles left over 30 days", "are charged storage."}));
    EXPECT_EQ(w.Memo1->toPlainText(), "Vehicles left over 30 days\nare    charged    storage.");
}

TEST_F(InvoiceNotesTest, AnUnwritableNotesFileKeepsEverything)
{
    // A folder named INVNOTES.txt keeps the notes file from being created.
    QDir(prog.path()).mkdir("INVNOTES.txt");
    TFormSettings w;
    w.Memo1->setPlainText("two words");
    w.Button1->click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Cannot create file \"" + notes() + "\"")) << messages()[0].toStdString();
    // The failure is shown as an error box, and it is the first dialog request.
    EXPECT_EQ(ui::script()->requests()[0].icon, ui::Icon::Error);
    EXPECT_EQ(w.Memo1->toPlainText(), "two words");
    EXPECT_FALSE(w.Memo2->isVisibleTo(&w)) << "the justified copy does not stay over the notes";
    EXPECT_TRUE(QFileInfo(notes()).isDir());

    // A restore stops there too, before the default file is written.
    w.Button2->click();
    EXPECT_EQ(messages().size(), 2);
    EXPECT_FALSE(QFile::exists(defaults()));
}

TEST_F(InvoiceNotesTest, TheMemoShowsTheLinesThatAreSavedAndPrinted)
{
    // The lines the memo lays out on screen are the lines a save justifies and the invoice prints.
    TFormSettings w;
    w.show();
    const QString texts[] = {
        "Parts and labor are warranted for ninety days from the date of this invoice. "
        "Any claim must be presented together with this invoice at the shop.",
        QString(70, 'w') + "\n\nend",
        "A line that is exactly sixty-two characters long, right here.. next words",
        "A line that is exactly sixty-two characters long, right here.. a",
        "A line of sixty-one characters that leaves room for one more. a",
        "two  blanks  between  words  at the very point where the memo breaks  the line",
    };
    // Generated paragraphs whose words hold "-", "/", "?" and tabs (where a text layout of its
    // own would break) and characters beyond the basic plane.
    const QString words[] = {"labor", "parts-and-labor", "w/o", "and/or", "why?", "see\tbelow", "90-day",
                             "a", "warranty", "n/a", "\t", "tires?", "(c)", "shop/garage/yard", "x-ray?",
                             QString::fromUtf8("\U0001F697car"), "non-refundable", "--", "//", "??"};
    // A fixed-seed linear congruential generator, so the paragraphs are the same on every run;
    // next(n) takes bits 16 and up modulo n.
    quint32 seed = 7;
    auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    QStringList generated;
    for (int p = 0; p < 90; ++p) {
        QString para;
        // Each paragraph has 3 to 42 words.
        const int count = 3 + int(next(40));
        for (int i = 0; i < count; ++i)
            para += words[next(std::size(words))] + QString(1 + int(next(5) == 0), ' ');
        generated << para;
    }
    QStringList all(std::begin(texts), std::end(texts));
    all += generated;
    int lines = 0;
    for (const QString& text : all) {
        w.Memo1->setPlainText(text);
        // Asking for the size forces the layout, so the line counts below are filled in.
        w.Memo1->document()->documentLayout()->documentSize(); // lays the text out
        QStringList shown;
        for (QTextBlock b = w.Memo1->document()->begin(); b.isValid(); b = b.next()) {
            QTextLayout* layout = b.layout();
            // An empty block has no layout line but still shows as one empty line.
            if (layout->lineCount() == 0)
                shown << QString();
            for (int i = 0; i < layout->lineCount(); ++i)
                shown << b.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
        }
        EXPECT_EQ(shown, w.notesLines()) << text.toStdString();
        lines += int(shown.size());
    }
    // More than 250 compared lines makes sure many wraps were checked.
    EXPECT_GT(lines, 250);
    w.hide();
}

TEST_F(InvoiceNotesTest, CounterShowsTheStateBeforeTheKey)
{
    TFormSettings w;
    // The counter shows the text as it was before the key. After 'a' it still reads 740, and after
    // 'b' it reads 739 for "a".
    QTest::keyClick(w.Memo1, 'a');
    EXPECT_EQ(w.Panel9->text(), "      Invoice Disclaimer Notes   - Available Characters: 740");
    QTest::keyClick(w.Memo1, 'b');
    EXPECT_EQ(w.Panel9->text(), "      Invoice Disclaimer Notes   - Available Characters: 739");
    QTest::keyClick(w.Memo1, Qt::Key_Return);
    QTest::keyClick(w.Memo1, 'c');
    EXPECT_EQ(w.Memo1->toPlainText(), "ab\nc");
    // Before 'c' the text is "ab" and a line break: 2 + 2 = 4, so 736.
    EXPECT_EQ(w.Panel9->text(), "      Invoice Disclaimer Notes   - Available Characters: 736");
    QTest::keyClick(w.Memo1, Qt::Key_Left); // no character: no update
    EXPECT_EQ(w.Panel9->text(), "      Invoice Disclaimer Notes   - Available Characters: 736");
    // Before the backspace the text "ab\nc" counts 5, so 735.
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    EXPECT_EQ(w.Panel9->text(), "      Invoice Disclaimer Notes   - Available Characters: 735");
}

} // namespace
