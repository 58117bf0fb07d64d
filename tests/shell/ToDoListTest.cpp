// The to-do window: the 500-character limit by typing, by paste and by drop, the message at
// a full note, the close guard and the navigator.

#include "MainWindowFixture.h"

#include "platform/db/TextWidth.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/UnitToDoList.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>

using namespace shelltest;

namespace {

// Tests TFormToDoList, a window that edits the DESCRIPTION of To_Do_List through
// DataModule1->Table12 with a memo and a navigator. The fixture adds a company and one note,
// starts the main-window fixture, makes the window, points the FormToDoList global at it and shows
// it, then clears the recorded requests so that each test counts only what it causes. editWith
// puts the note into edit through the navigator with given text and the cursor at the end, which
// is where typing, pasting and dropping continue from. fullMessages counts only requests whose
// text, caption and icon all match the full-note message, so other dialogs do not change the
// counts.
const QString kFullMessage = "The minimal space is consumed! You have 500 caracters for use.";

class ToDoListTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addCompany("SHOP");
        sql("INSERT INTO To_Do_List (DESCRIPTION) VALUES ('CALL THE PAINT SUPPLIER')");
        start();
        window = std::make_unique<TFormToDoList>();
        FormToDoList = window.get();
        window->show();
        ui::script()->clear();
    }
    void TearDown() override
    {
        // A note still in edit is cancelled before the window goes, so the dataset is not left in
        // edit and no half-made row reaches the next test.
        if (notes()->isEditing())
            notes()->cancel();
        window.reset();
        MainWindowFixture::TearDown();
    }
    // The dataset behind the memo; TearDown uses it to check for a pending edit.
    db::Dataset* notes() { return DataModule1->Table12; }
    DBMemo* memo() { return window->DBMemo1; }
    // Puts the note into edit with that text, as typing it would leave it.
    void editWith(const QString& text)
    {
        // Edit mode is entered through the navigator, as a user would enter it, so the window's
        // own handlers run.
        window->DBNavigator1->btnClick(nbEdit);
        memo()->setPlainText(text);
        // With the cursor at the end, typed keys, pastes and drops at the cursor all append.
        memo()->moveCursor(QTextCursor::End);
        memo()->setFocus();
    }
    int fullMessages() const
    {
        int n = 0;
        for (const ui::Request& r : ui::script()->requests())
            n += r.text == kFullMessage && r.caption == "To do List" && r.icon == ui::Icon::Information;
        return n;
    }
    std::unique_ptr<TFormToDoList> window;
};

TEST_F(ToDoListTest, WindowShowsTheNoteWithItsCaptionAndBar)
{
    EXPECT_EQ(window->windowTitle(), "MY TO-DO-LIST ");
    EXPECT_EQ(window->size(), QSize(274, 447));
    EXPECT_EQ(window->Label1->text(), "DESCRIPTION");
    EXPECT_EQ(window->Label2->text(), "Don't Forget...");
    EXPECT_EQ(memo()->size(), QSize(257, 360));
    EXPECT_EQ(memo()->text(), "CALL THE PAINT SUPPLIER");
    for (NavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
        EXPECT_TRUE(window->DBNavigator1->isButtonVisible(b)) << b;
    EXPECT_FALSE(window->DBNavigator1->isButtonVisible(nbRefresh));
    EXPECT_EQ(FindWindow("FormToDoList"), window.get());
}

TEST_F(ToDoListTest, TypingStopsAt500CharactersWithTheMessageBeforeEachFurtherKey)
{
    // 498 characters plus B and C reach exactly 500, and reaching the limit gives no message.
    editWith(QString(498, 'a'));
    QTest::keyClick(memo(), Qt::Key_B);
    QTest::keyClick(memo(), Qt::Key_C); // the 500th
    EXPECT_EQ(fullMessages(), 0);
    EXPECT_EQ(memo()->text().size(), 500);

    // At 500: every key gives the message; letters and Enter are refused by the limit.
    QTest::keyClick(memo(), Qt::Key_D);
    QTest::keyClick(memo(), Qt::Key_Return);
    // D and Return each give one message and neither is inserted: two messages, and the text is
    // unchanged.
    EXPECT_EQ(fullMessages(), 2);
    EXPECT_EQ(memo()->text(), QString(498, 'a') + "bc");
    // A backspace gets the message too, and then deletes.
    QTest::keyClick(memo(), Qt::Key_Backspace);
    EXPECT_EQ(fullMessages(), 3);
    EXPECT_EQ(memo()->text(), QString(498, 'a') + "b");
    // After the backspace the note holds 499 characters, so E goes in without a message and the
    // count stays at 3.
    QTest::keyClick(memo(), Qt::Key_E);
    EXPECT_EQ(fullMessages(), 3);

    // Posting shows that what is saved is the memo text after all the refused keys.
    window->DBNavigator1->btnClick(nbPost);
    EXPECT_EQ(conn().scalar("SELECT DESCRIPTION FROM To_Do_List").toString(), QString(498, 'a') + "be");
}

TEST_F(ToDoListTest, PasteAndDropTakeOnlyWhatTheNoteHasRoomFor)
{
    // Characters beyond the basic plane count as one each, and are never cut in half.
    const QString wide = QString::fromUtf8("\xF0\x9F\x94\xA7"); // a wrench
    struct Case {
        const char* what;
        QString before;
        QString pasted;
        bool selectAll;
        QString after;
    };
    // The "room for part" case traces as 495 characters plus 5 of the 10 pasted, giving 01234.
    // With "no room" at 500, nothing goes in. When the whole note is selected, the 500 selected
    // characters are freed, so 500 of the 600 pasted fit.
    const Case cases[] = {
        {"room for all", "NOTE", "ABC", false, "NOTEABC"},
        {"room for part", QString(495, 'x'), "0123456789", false, QString(495, 'x') + "01234"},
        {"no room", QString(500, 'x'), "0123", false, QString(500, 'x')},
        {"replacing the whole note", QString(500, 'x'), QString(600, 'y'), true, QString(500, 'y')},
        {"wide characters", QString(498, 'x'), wide + wide + wide, false, QString(498, 'x') + wide + wide},
    };
    for (bool drop : {false, true}) {
        for (const Case& c : cases) {
            if (drop && c.selectAll)
                continue; // a drop goes where it is dropped, not over the selection
            SCOPED_TRACE(std::string(c.what) + (drop ? " (drop)" : " (paste)"));
            editWith(c.before);
            if (c.selectAll)
                memo()->selectAll();
            if (drop) {
                QMimeData mime;
                mime.setText(c.pasted);
                QWidget* target = memo()->viewport();
                // The drop point is the cursor, which editWith left at the end, so a drop appends
                // just as a paste does.
                const QPoint at = memo()->cursorRect().center();
                // The drag is delivered as a real one would be, an enter and then a drop, to the
                // viewport that receives drops for the memo.
                QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &enter);
                QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &dropped);
            } else {
                QGuiApplication::clipboard()->setText(c.pasted);
                memo()->paste();
            }
            EXPECT_EQ(memo()->text(), c.after);
            // Whatever the path, the note never holds more characters than kMaxChars, counted as
            // charCount counts them.
            EXPECT_LE(db::charCount(memo()->text()), TFormToDoList::kMaxChars);
            // Each case is posted, and the next editWith puts the note back into edit.
            window->DBNavigator1->btnClick(nbPost);
            EXPECT_EQ(conn().scalar("SELECT DESCRIPTION FROM To_Do_List").toString(), c.after);
        }
    }
}

TEST_F(ToDoListTest, CloseIsRefusedWhileANoteIsAddedOrChanged)
{
    struct Case {
        const char* what;
        NavigateBtn start;
        QString message;
    };
    const Case cases[] = {
        {"adding", nbInsert, "You are inserting new informations. Please click save our cancel and then exit"},
        {"changing", nbEdit, "You are changing informations. Please click save or cancel and then exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->show();
        // Insert starts a new row and Edit changes the existing one; each needs its own message.
        window->DBNavigator1->btnClick(c.start);
        // Requests made by the button itself are dropped, so only the close's message is counted.
        ui::script()->clear();
        // The close is refused: the window stays visible and shows one message.
        window->close();
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(ui::script()->requests().size(), 1);
        EXPECT_EQ(ui::script()->requests()[0].text, c.message);
        EXPECT_EQ(ui::script()->requests()[0].caption, "TO DO LIST");
        EXPECT_EQ(ui::script()->requests()[0].icon, ui::Icon::Information);
        // Escape does not close it either.
        QTest::keyClick(window->DBNavigator1, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        // Once the edit is cancelled nothing is pending, so the close goes through with no
        // message.
        window->DBNavigator1->btnClick(nbCancel);
        ui::script()->clear();
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(ui::script()->requests().isEmpty());
    }
    // A note added and closed without Save is not kept.
    EXPECT_EQ(count("To_Do_List"), 1);
}

TEST_F(ToDoListTest, DeleteAsksNothingAndAltF4IsDropped)
{
    // Delete removes the only note at once, without asking.
    window->DBNavigator1->btnClick(nbDelete);
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(count("To_Do_List"), 0);
    // Alt+F4 sent to the navigator does not close the window.
    QTest::keyClick(window->DBNavigator1, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
