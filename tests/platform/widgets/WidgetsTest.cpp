// The data-aware controls on a small table: grid and dataset follow each other, edits start
// an edit of a browsed record, the navigator bar, the masked date box and the click lock.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"
#include "platform/db/TestTables.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/ColumnWrap.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/DragMode.h"
#include "platform/widgets/MaskEdit.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

using namespace db;

namespace {

// Fixture that gives each test a fresh database file holding four PEOPLE rows (ANN, BOB, CARL,
// DORA, all in ROME with 12.50 paid), an open dataset positioned on ANN and a data source bound to
// it. Members are destroyed in reverse order, so the window and its child widgets go before the
// source and dataset they watch, and the temporary directory outlives the database file inside it.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dialog requests are recorded by the script rather than shown; clearing it makes counts
        // such as requests().size() == 1 refer only to this test.
        ui::script()->clear();
        file = dir.file("shop.db");
        // The file and its tables must exist before the database opens it.
        testtables::makeFile(file);
        database.setFileName(file);
        database.open();
        people.setObjectName("people");
        people.setDatabase(&database);
        people.setTableDef(&testtables::person());
        // ID is given the "000000" format, so the first record shows as "000001". NAME gets a
        // label and a display width of 30 characters, and PAID gets the "0.00" format that turns
        // 12.5 into "12.50". AGE and ACTIVE have no label, so they show under their field names.
        people.setFieldSpecs({
            // the key is hidden in grids without a column list
            {"ID", FieldKind::Data, FieldType::AutoInc, -1, "000000", false, {}, {}, -1, false},
            {"NAME", FieldKind::Data, FieldType::String, -1, {}, false, {}, "CUSTOMER NAME", 30},
            {"CITY", FieldKind::Data, FieldType::String, -1, {}, false, {}, "CITY"},
            {"AGE"},
            {"PAID", FieldKind::Data, FieldType::Currency, -1, "0.00"},
            {"ACTIVE"},
        });
        // BYNAME orders records by NAME. The tests depend on this order: ANN is row 0, and an
        // AARON posted later moves to row 0.
        people.setIndexName("BYNAME");
        people.open();
        // Each append is posted before the next one starts, so the loop adds four separate
        // records. first() then leaves ANN current, and every test begins from ANN.
        for (const char* n : {"ANN", "BOB", "CARL", "DORA"}) {
            people.append();
            people.fieldByName("NAME")->setAsString(n);
            people.fieldByName("CITY")->setAsString("ROME");
            people.fieldByName("PAID")->setAsFloat(12.5);
            people.post();
        }
        people.first();
        // The source is bound after the rows exist, so widgets created in a test find a dataset in
        // Browse state on ANN.
        source.setDataSet(&people);
        window.resize(600, 400);
    }
    void TearDown() override { ui::script()->clear(); }

    // Reads the current record's NAME. The tests use it to tell where the dataset stands after a
    // key press or click.
    QString name() { return people.fieldByName("NAME")->asString(); }

    testsupport::TempDir dir;
    QString file;
    Database database;
    Dataset people;
    DataSource source;
    QWidget window;
};

// ---- grid ----

TEST_F(WidgetsTest, GridAndDatasetFollowEachOther)
{
    // The grid is a child of the window, so window.show() makes it visible, which keyboard and
    // mouse events need.
    DBGrid grid(&window);
    grid.setDataSource(&source);
    window.show();
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    people.last(); // moved by code: the grid's row follows
    EXPECT_EQ(grid.currentIndex().row(), 3);
    // BOB is second in name order, so locating him moves the grid to row 1.
    ASSERT_TRUE(people.locate("NAME", "BOB"));
    EXPECT_EQ(grid.currentIndex().row(), 1);

    // moved in the grid: the dataset follows (keyboard, then mouse)
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(name(), "CARL");
    // A click anywhere in row 0 moves the dataset to that row's record.
    const QRect r = grid.visualRect(grid.model()->index(0, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(name(), "ANN");

    // rows added and deleted elsewhere show after the dataset re-reads
    people.append();
    EXPECT_EQ(grid.rowCount(), 5) << "the record being inserted is a row";
    // The record being inserted sits at the end while unposted, at row 4 after the four existing
    // rows.
    EXPECT_EQ(grid.currentIndex().row(), 4);
    people.fieldByName("NAME")->setAsString("AARON");
    EXPECT_EQ(grid.cellText(4, 0), "AARON") << "what is typed shows before the post";
    people.post();
    EXPECT_EQ(grid.rowCount(), 5);
    // After the post the index sorts AARON ahead of ANN.
    EXPECT_EQ(grid.currentIndex().row(), 0) << "the posted record in its place in the order";
    EXPECT_EQ(grid.cellText(0, 0), "AARON");
    // Deleting AARON makes another record current. The check compares whatever row the grid marks
    // with the dataset's NAME instead of naming that record.
    people.deleteRecord();
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cellText(grid.currentIndex().row(), 0), name());
}

TEST_F(WidgetsTest, GridColumnsFromFieldsOrFromItsOwnList)
{
    DBGrid grid(&window);
    grid.setDataSource(&source);

    // without a column list: the visible fields, their labels and display widths
    ASSERT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.columnTitle(0), "CUSTOMER NAME");
    EXPECT_EQ(grid.columnTitle(1), "CITY");
    EXPECT_EQ(grid.columnTitle(2), "AGE") << "no label: the field name";
    EXPECT_EQ(grid.cellText(0, 3), "12.50") << "display format";
    const int charW = grid.fontMetrics().averageCharWidth();
    // Width is the display width times the font's average character width plus 4; with an average
    // width of 7 pixels that gives 30 * 7 + 4 = 214.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 30 * charW + 4) << "30 characters wide";
    EXPECT_GT(grid.horizontalHeader()->sectionSize(0), grid.horizontalHeader()->sectionSize(1));

    // the grid's own list: its titles, widths and hidden columns, in its order
    grid.setColumns({{"CITY", "TOWN", 77}, {"ID", "", -1, false}, {"NAME", "WHO"}, {"ID"}});
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.columnTitle(0), "TOWN");
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 77);
    EXPECT_EQ(grid.columnTitle(1), "WHO");
    EXPECT_EQ(grid.columnTitle(2), "ID");
    EXPECT_EQ(grid.cellText(0, 2), "000001");
    EXPECT_EQ(grid.cellText(0, 1), "ANN");
}

// Switching the source rebinds the grid while keeping its own column list. dataSource() is checked
// by pointer identity, not by comparing contents.
TEST_F(WidgetsTest, GridDataSourceChangesAtRunTimeAndComparesByIdentity)
{
    Dataset cars;
    cars.setDatabase(&database);
    cars.setTableDef(&testtables::car());
    cars.open();
    cars.append();
    cars.fieldByName("VIN")->setAsString("V1");
    cars.post();
    DataSource carSource;
    carSource.setDataSet(&cars);

    DBGrid grid(&window);
    // The column list is set before any source, and it names VIN, which PEOPLE does not have.
    grid.setColumns({{"VIN", "VIN NUMBER"}, {"NAME", "NAME"}});
    grid.setDataSource(&source);
    // The comparison is by pointer, so it holds only for this exact source object.
    EXPECT_TRUE(grid.dataSource() == &source);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cellText(0, 1), "ANN");
    EXPECT_EQ(grid.cellText(0, 0), "") << "a column the dataset lacks stays empty";

    grid.setDataSource(&carSource);
    EXPECT_TRUE(grid.dataSource() == &carSource);
    EXPECT_FALSE(grid.dataSource() == &source);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, 0), "V1");

    // a closed dataset shows no rows; reopened, it shows them again
    cars.close();
    EXPECT_EQ(grid.rowCount(), 0);
    cars.open();
    EXPECT_EQ(grid.rowCount(), 1);
}

// A table of many rows: the grid holds the rows around the current record, read by key, and
// moves past them as the keys ask.
class BigGridTest : public WidgetsTest {
protected:
    // Adds 600 rows through a separate raw SQLite connection so the grid has far more rows than it
    // holds. Names are zero-padded to four digits (7 becomes "P0007"), so name order equals
    // numeric order, and all of them sort after ANN to DORA. refresh() makes the dataset re-read
    // rows it did not write.
    void SetUp() override
    {
        WidgetsTest::SetUp();
        SqliteConnection raw;
        raw.open(file);
        // One transaction around the 600 inserts, committed before the dataset re-reads.
        raw.exec("BEGIN");
        for (int i = 1; i <= 600; ++i)
            raw.exec("INSERT INTO \"Person\" (\"NAME\", \"CITY\") VALUES (?, 'OSLO')",
                     {QString("P%1").arg(i, 4, 10, QChar('0'))});
        raw.exec("COMMIT");
        people.refresh();
        // The layout gives the grid the window's real size, so a page holds a definite number of
        // rows. The grid is owned by the window, and processEvents lets layout and painting settle
        // before the first test step.
        auto* layout = new QVBoxLayout(&window);
        grid = new DBGrid(&window);
        layout->addWidget(grid);
        grid->setDataSource(&source);
        window.show();
        QApplication::processEvents();
    }
    // Text in column 0 a number of rows away from the grid's current row. The test uses it to
    // compare the grid's view with the dataset's record.
    QString shown(int offset = 0) { return grid->cellText(grid->currentRow() + offset, 0); }
    DBGrid* grid = nullptr;
};

TEST_F(BigGridTest, GridHoldsTheRowsAroundTheCurrentRecordAndMovesPastThem)
{
    ASSERT_TRUE(people.locate("NAME", "P0450"));
    EXPECT_EQ(shown(), "P0450");
    EXPECT_EQ(shown(-1), "P0449") << "the rows before it, in order";
    EXPECT_EQ(shown(1), "P0451");
    // Of 604 records, fewer than 100 are held around P0450.
    EXPECT_LT(grid->rowCount(), 100) << "only rows around the current one are held";

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
        const char* expected;
    };
    // The cases run in sequence, each starting where the previous one ended. 450 + 60 = 510, then
    // 510 - 100 = 410. Three page downs land on a row that depends on page height, so that case
    // only checks forward movement, which the zero padding makes a plain string comparison.
    // Ctrl+End reaches P0600, two ups reach P0598, and Ctrl+Home returns to ANN.
    const Case cases[] = {
        {Qt::Key_Down, {}, 60, "P0510"},   // past the last row held
        {Qt::Key_Up, {}, 100, "P0410"},    // and back past the first
        {Qt::Key_PageDown, {}, 3, nullptr},
        {Qt::Key_End, Qt::ControlModifier, 1, "P0600"},
        {Qt::Key_Up, {}, 2, "P0598"},
        {Qt::Key_Home, Qt::ControlModifier, 1, "ANN"},
        {Qt::Key_Up, {}, 1, "ANN"},       // nothing before the first
    };
    for (const Case& c : cases) {
        // Adds the key's name to any failure message from this case.
        SCOPED_TRACE(QTest::toString(c.key));
        const QString before = name();
        for (int i = 0; i < c.times; ++i)
            QTest::keyClick(grid, c.key, c.modifiers);
        if (c.expected)
            EXPECT_EQ(name(), c.expected);
        else
            EXPECT_GT(name(), before) << "a page down moves forward";
        EXPECT_EQ(shown(), name()) << "the grid's row is the dataset's";
        // The rows held stay bounded after every jump, however far the keys moved.
        EXPECT_LE(grid->rowCount(), 512);
    }
}

TEST_F(BigGridTest, KeysPastTheRowsHeldWhenReadsFailThrowNothing)
{
    ASSERT_TRUE(people.locate("NAME", "P0300"));
    // Remembers how many rows were read before every later read starts failing.
    const int held = grid->rowCount();
    // Another connection takes the table away: every read from now on fails.
    SqliteConnection other;
    other.open(file);
    // The table is dropped through a second connection, so the dataset's next reads fail in the
    // engine.
    other.exec("DROP TABLE \"Person\"");
    // Clears earlier requests so that only failures raised by the page downs are counted.
    ui::script()->clear();
    // Forty page downs carry the grid past the rows it holds, which forces reads.
    for (int i = 0; i < 40; ++i)
        EXPECT_NO_THROW(QTest::keyClick(grid, Qt::Key_PageDown));
    // Lets any queued error display run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(grid->rowCount(), held) << "what was read is still shown";
    EXPECT_FALSE(grid->cellText(0, 0).isEmpty());
    EXPECT_FALSE(ui::script()->requests().isEmpty()) << "the failure is shown";
    ui::script()->clear();
}

TEST_F(WidgetsTest, GridKeyHandlerCanSwallowKeys)
{
    DBGrid grid(&window);
    grid.setDataSource(&source);
    window.show();
    int seen = 0;
    // The handler receives the key by reference. Calling db::abort() or setting the key to 0 both
    // swallow it. The bare Control press that QTest sends with Ctrl+Down returns early, so seen
    // counts only Ctrl+Down and End.
    grid.onKeyDown = [&](int& key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Control)
            return;
        ++seen;
        if (key == Qt::Key_Down && mods == Qt::ControlModifier)
            db::abort();
        if (key == Qt::Key_End)
            key = 0;
    };
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(name(), "ANN") << "both keys swallowed";
    // With no condition met, a plain Down passes through and moves the dataset to BOB.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(name(), "BOB");
}

// ---- edits ----

TEST_F(WidgetsTest, TypingIntoABrowsedRecordStartsAnEdit)
{
    DBEdit city(&window), paid(&window);
    city.setDataSource(&source);
    city.setDataField("CITY");
    paid.setDataSource(&source);
    paid.setDataField("PAID");
    EXPECT_EQ(city.text(), "ROME");
    EXPECT_EQ(paid.text(), "12.50");
    // Typing is limited by CITY's size in the table, 10. This differs from NAME's display width of
    // 30 in the spec; the memo test below finds NAME holding 20.
    EXPECT_EQ(city.maxLength(), 10) << "a text field's width";

    city.selectAll();
    // The first key starts an edit, and each key writes the field at once, so CITY reads PARIS
    // before the post.
    QTest::keyClicks(&city, "PARIS");
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "PARIS");
    people.post();
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "PARIS");

    // a number field reads the whole text typed: a letter is never dropped to leave a number,
    // the field keeps its value until the text is one
    paid.selectAll();
    // "7x.2" is not a number, so the field keeps 12.5 while the box keeps the typed text.
    QTest::keyClicks(&paid, "7x.2");
    EXPECT_EQ(paid.text(), "7x.2");
    EXPECT_DOUBLE_EQ(people.fieldByName("PAID")->asFloat(), 12.5);
    paid.selectAll();
    QTest::keyClicks(&paid, "7.2");
    EXPECT_DOUBLE_EQ(people.fieldByName("PAID")->asFloat(), 7.2);
    // Cancel restores the stored 12.5, and the box formats it again as "12.50".
    people.cancel();
    EXPECT_EQ(paid.text(), "12.50") << "cancel shows the stored value";

    // the other record's value shows when the dataset moves
    people.next();
    EXPECT_EQ(city.text(), "ROME");
}

TEST_F(WidgetsTest, TextTheFieldRefusesIsNeverPostedSilently)
{
    // Widgets added to the layout become children of the window, which deletes them.
    auto* layout = new QVBoxLayout(&window);
    auto* paid = new DBEdit;
    paid->setDataSource(&source);
    paid->setDataField("PAID");
    auto* nav = new DBNavigator;
    nav->setDataSource(&source);
    layout->addWidget(paid);
    layout->addWidget(nav);
    window.show();
    // The window must be active for setFocus to take effect under QTest.
    QApplication::setActiveWindow(&window);
    paid->setFocus();
    paid->selectAll();
    // "3e" is not a number, so the field refuses it and keeps its value.
    QTest::keyClicks(paid, "3e");
    EXPECT_EQ(paid->text(), "3e");
    // The post goes through the navigator, which shows one error request. The dataset stays in
    // Edit, and the whole bad text is selected so it can be corrected.
    nav->btnClick(nbPost);
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Error);
    EXPECT_EQ(people.state(), DataSetState::Edit) << "nothing posted";
    EXPECT_EQ(paid->selectedText(), "3e") << "the text to correct, whole";
    // end(false) moves the cursor to the end without selecting. Adding "1" gives "3e1", which
    // reads as 3 times 10 to the power 1, so 30 is posted and shown as "30.00".
    paid->end(false);
    QTest::keyClick(paid, Qt::Key_1);
    nav->btnClick(nbPost);
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(people.fieldByName("PAID")->asFloat(), 30.0);
    EXPECT_EQ(paid->text(), "30.00");
}

TEST_F(WidgetsTest, RefusedEditDropsTheKey)
{
    DBEdit city(&window);
    city.setDataSource(&source);
    city.setDataField("CITY");
    // The abort in beforeEdit refuses the edit. The key is dropped, the box keeps ROME, and no
    // dialog is raised.
    people.beforeEdit = [](Dataset&) { db::abort(); };
    QTest::keyClicks(&city, "X");
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_EQ(city.text(), "ROME");
    EXPECT_TRUE(ui::script()->requests().isEmpty()) << "a silent abort shows nothing";

    // The handler is removed so the read-only check fails only because of read-only.
    people.beforeEdit = nullptr;
    DBEdit readOnly(&window);
    readOnly.setDataSource(&source);
    readOnly.setDataField("NAME");
    readOnly.setReadOnly(true);
    QTest::keyClicks(&readOnly, "Z");
    EXPECT_EQ(people.state(), DataSetState::Browse) << "a read-only edit never starts an edit";
    EXPECT_EQ(readOnly.text(), "ANN");
}

TEST_F(WidgetsTest, KeyPressHandlerAndCharCase)
{
    DBEdit city(&window);
    city.setDataSource(&source);
    city.setDataField("CITY");
    // Upper case is applied after the handler runs, so the handler still sees the lowercase 'q' it
    // compares against.
    city.setCharCase(widgets::CharCase::Upper);
    QList<int> keys;
    // The handler receives the character by reference. Replacing it with QChar(0) drops it, so
    // "naqples" becomes "NAPLES". The seven letters plus Enter give 8 keys recorded.
    city.onKeyPress = [&](QChar& key) {
        keys << key.unicode();
        if (key == 'q')
            key = QChar(0);
    };
    city.selectAll();
    QTest::keyClicks(&city, "naqples");
    QTest::keyClick(&city, Qt::Key_Return);
    EXPECT_EQ(city.text(), "NAPLES");
    EXPECT_EQ(keys.size(), 8);
    EXPECT_EQ(keys.last(), 13) << "Enter reaches the handler as 13";
    // Escape puts the field's text back
    QTest::keyClick(&city, Qt::Key_Escape);
    EXPECT_EQ(city.text(), "NAPLES");
}

TEST_F(WidgetsTest, MemoLabelCheckBoxAndComboBox)
{
    DBMemo memo(&window);
    memo.setDataSource(&source);
    memo.setDataField("NAME");
    DBText label(&window);
    label.setDataSource(&source);
    label.setDataField("PAID");
    DBCheckBox active(&window);
    active.setDataSource(&source);
    active.setDataField("ACTIVE");
    // A check box bound to a text field stores its checked state as text.
    DBCheckBox cityBox(&window);
    cityBox.setDataSource(&source);
    cityBox.setDataField("CITY");
    DBComboBox combo(&window);
    // Items are added before binding here; the combo box items test below covers items added
    // afterwards.
    combo.addItems({"ROME", "MILAN"});
    combo.setDataSource(&source);
    combo.setDataField("CITY");

    EXPECT_EQ(memo.text(), "ANN");
    EXPECT_EQ(label.text(), "12.50");
    EXPECT_FALSE(active.isChecked()) << "an empty field shows unchecked";
    EXPECT_EQ(combo.text(), "ROME");

    // Typing into the memo starts an edit just as a DBEdit does. It is cancelled so the click
    // checks start again from Browse.
    QTest::keyClicks(&memo, "A");
    EXPECT_EQ(people.state(), DataSetState::Edit);
    people.cancel();

    active.click();
    EXPECT_EQ(people.state(), DataSetState::Edit) << "a click on a browsed record starts an edit";
    EXPECT_TRUE(people.fieldByName("ACTIVE")->asBoolean());
    cityBox.click();
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "True") << "a text field stores the checked value";
    cityBox.click();
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "False");
    // Cancel restores ACTIVE's empty value, so the box shows unchecked again.
    people.cancel();
    EXPECT_FALSE(active.isChecked());

    combo.setCurrentIndex(1);
    // The test emits activated as a user's pick would, and the field takes the chosen item's text.
    emit combo.activated(1);
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "MILAN");
    // MILAN is posted on ANN. The next record, BOB, still holds ROME.
    people.post();
    people.next();
    EXPECT_EQ(combo.text(), "ROME");

    // the memo's field takes at most its width
    memo.selectAll();
    // Of the 25 letters typed, NAME keeps 20, its size in the table, even though its display width
    // is 30.
    QTest::keyClicks(&memo, QString(25, 'W'));
    EXPECT_EQ(people.fieldByName("NAME")->asString(), QString(20, 'W'));
    people.cancel();
}

// Items given after the binding (the first one selected by Qt on its own) or taken away:
// the box shows the field's value again.
TEST_F(WidgetsTest, ComboBoxShowsItsFieldWhenItsItemsChange)
{
    // ANN is set to MILAN before the box exists, so the box must find that value among items that
    // arrive later.
    people.edit();
    people.fieldByName("CITY")->setAsString("MILAN");
    people.post();
    DBComboBox combo(&window);
    combo.setDataSource(&source);
    combo.setDataField("CITY");
    EXPECT_EQ(combo.currentIndex(), -1) << "no items yet";
    // Qt selects ROME, the first item, on its own when items are added, yet the box shows MILAN
    // from the field.
    combo.addItems({"ROME", "MILAN"});
    EXPECT_EQ(combo.text(), "MILAN");
    combo.clear();
    combo.addItem("ROME");
    EXPECT_EQ(combo.currentIndex(), -1) << "a value that is no item shows no selection";
    combo.insertItem(0, "MILAN");
    EXPECT_EQ(combo.text(), "MILAN");
    // Index 1 is now ROME. Removing it leaves MILAN at index 0, still selected.
    combo.removeItem(1);
    EXPECT_EQ(combo.text(), "MILAN");
}

// ---- masked date box ----

TEST_F(WidgetsTest, MaskedDateReadsUnfilledPlacesAsBlanks)
{
    MaskEdit date(&window);
    // Each '#' is one digit place, and the slashes are fixed. text() shows unfilled places as
    // blanks, while maskedText() shows them as underscores.
    date.setEditMask("##/##/####");
    EXPECT_EQ(date.text(), "  /  /    ");
    EXPECT_EQ(date.maskedText(), "__/__/____");
    EXPECT_TRUE(date.isBlank());

    date.setFocus();
    date.setCursorPosition(0);
    // "12" fills the day, the cursor skips the slash, and "0" fills one month place, giving "12/0
    // /    ".
    QTest::keyClicks(&date, "120");
    EXPECT_EQ(date.text(), "12/0 /    ");
    EXPECT_FALSE(date.isBlank());
    // 'a' and '-' take no place: "5" completes the month and "2024" fills the year.
    QTest::keyClicks(&date, "a5-2024");
    EXPECT_EQ(date.text(), "12/05/2024") << "letters and signs take no place";

    date.setText("03/02/2005");
    EXPECT_EQ(date.text(), "03/02/2005");
    // An empty text blanks every place, so isBlank() is true again.
    date.setText("");
    EXPECT_TRUE(date.isBlank());
    EXPECT_EQ(date.property("text").toString(), "  /  /    ") << "the property reads as the text";
}

TEST_F(WidgetsTest, BlankMaskedDateTakesTypingFromItsFirstPlace)
{
    // A box emptied for a new row, entered by the program or clicked at its far end must not
    // leave the cursor after the last place, where the typed digits would be dropped.
    MaskEdit date(&window);
    date.setEditMask("##/##/####");
    window.show();
    // A width of 120 keeps a click 4 pixels from the right edge inside the box.
    date.resize(120, date.sizeHint().height());

    // Each way leaves the box blank with the cursor able to end up after the last place, at
    // position 10. Each is followed by typing eight digits, which must fill all places from the
    // first.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"emptied", [&] { date.setText("03/02/2005"); date.setText(""); }},
        {"entered", [&] {
             date.setText("");
             date.setCursorPosition(10);
             QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
             // Sending the event directly simulates the program giving focus, without a click.
             QApplication::sendEvent(&date, &in);
         }},
        {"clicked", [&] {
             date.setText("");
             date.setCursorPosition(10);
             // The click lands near the right edge, past the last place.
             QTest::mouseClick(&date, Qt::LeftButton, {}, QPoint(date.width() - 4, date.height() / 2));
         }},
    };
    for (const auto& [way, prepare] : ways) {
        prepare();
        QTest::keyClicks(&date, "12102026");
        EXPECT_EQ(date.text().toStdString(), "12/10/2026") << way;
    }

    // a filled box keeps the cursor where it was put
    date.setText("03/02/2005");
    // Position 3 is the first month place of a filled date.
    date.setCursorPosition(3);
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&date, &in);
    EXPECT_EQ(date.cursorPosition(), 3);
}

// ---- navigator ----

TEST_F(WidgetsTest, NavigatorButtonsCaptionsHintsAndState)
{
    DBNavigator nav(&window);
    nav.setDataSource(&source);
    // Only three buttons are shown. Buttons left out still report a caption and hint but are not
    // visible.
    nav.setVisibleButtons({nbInsert, nbDelete, nbEdit});
    nav.setCaption(nbInsert, "Add");
    nav.setCaption(nbDelete, "Erase");
    EXPECT_EQ(nav.caption(nbInsert), "Add");
    // A button whose caption was not set keeps its default caption.
    EXPECT_EQ(nav.caption(nbEdit), "Edit");
    EXPECT_FALSE(nav.isButtonVisible(nbPost));
    const std::pair<NavigateBtn, const char*> hints[] = {
        {nbInsert, "Insert record"}, {nbDelete, "Delete record"}, {nbEdit, "Edit record"},
        {nbPost, "Post edit"}, {nbCancel, "Cancel edit"}, {nbFirst, "First record"},
    };
    for (auto [b, h] : hints)
        EXPECT_EQ(nav.hint(b), h);

    // A second navigator on the same source. Its Post button follows the dataset's state even
    // though the Edit came from the other bar.
    DBNavigator save(&window);
    save.setDataSource(&source);
    save.setVisibleButtons({nbPost, nbCancel});
    EXPECT_FALSE(save.isButtonEnabled(nbPost)) << "nothing to post while browsing";
    nav.btnClick(nbEdit);
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_TRUE(save.isButtonEnabled(nbPost));
    // In Edit state the Edit button turns off on the bar that started the edit.
    EXPECT_FALSE(nav.isButtonEnabled(nbEdit));
    save.btnClick(nbCancel);
    EXPECT_EQ(people.state(), DataSetState::Browse);

    // disabled as a whole: no button acts
    nav.setEnabled(false);
    EXPECT_FALSE(nav.isButtonEnabled(nbEdit));
    nav.btnClick(nbEdit);
    EXPECT_EQ(people.state(), DataSetState::Browse);
    nav.setEnabled(true);
    EXPECT_TRUE(nav.isButtonEnabled(nbEdit));
}

TEST_F(WidgetsTest, NavigatorBeforeActionAbortsSilentlyAndDeletesWithoutAsking)
{
    DBNavigator nav(&window);
    nav.setDataSource(&source);
    QList<int> before, after;
    bool refuse = true;
    // beforeAction runs before each button's action. db::abort() there cancels the action
    // silently, and onClick is then skipped.
    nav.beforeAction = [&](NavigateBtn b) {
        before << b;
        if (b == nbDelete && refuse)
            db::abort();
    };
    nav.onClick = [&](NavigateBtn b) { after << b; };

    nav.btnClick(nbDelete);
    EXPECT_EQ(people.recordCount(), 4) << "the abort cancels the delete";
    EXPECT_TRUE(after.isEmpty()) << "no click after a cancelled action";
    refuse = false;
    nav.btnClick(nbDelete);
    EXPECT_EQ(people.recordCount(), 3);
    // Delete runs without a confirmation of the bar's own; any confirmation is left to
    // beforeAction.
    EXPECT_TRUE(ui::script()->requests().isEmpty()) << "no confirmation of the bar's own";
    EXPECT_EQ(before, QList<int>({nbDelete, nbDelete}));
    EXPECT_EQ(after, QList<int>({nbDelete}));

    // Next and Insert also go through both handlers, so after records every completed action in
    // order.
    nav.btnClick(nbNext);
    nav.btnClick(nbInsert);
    EXPECT_EQ(people.state(), DataSetState::Insert);
    people.fieldByName("NAME")->setAsString("EVE");
    nav.btnClick(nbPost);
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_EQ(after, QList<int>({nbDelete, nbNext, nbInsert, nbPost}));
    // A button's tool tip is its hint.
    EXPECT_EQ(nav.button(nbDelete)->toolTip(), "Delete record");
}

TEST_F(WidgetsTest, NavigatorShowsAnEngineErrorTheHandlersLeft)
{
    DBNavigator nav(&window);
    nav.setDataSource(&source);
    // The error thrown from beforePost reaches the bar, which shows it as one error request
    // containing the message and leaves the record in Edit.
    people.beforePost = [](Dataset&) { throw DbError(code::Constraint, "NAME must be set"); };
    nav.btnClick(nbEdit);
    nav.btnClick(nbPost);
    ASSERT_EQ(ui::script()->requests().size(), 1);
    EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Error);
    EXPECT_TRUE(ui::script()->last()->text.contains("NAME must be set"));
    EXPECT_EQ(people.state(), DataSetState::Edit) << "the record stays open";
    // The handler is removed first so cancel runs without it.
    people.beforePost = nullptr;
    people.cancel();
}

// ---- the click lock ----

TEST_F(WidgetsTest, AutomaticDragModeKeepsClicksFromTheControl)
{
    // other holds focus first, so a click that reached city would visibly move the focus.
    auto* layout = new QVBoxLayout(&window);
    auto* city = new DBEdit;
    city->setDataSource(&source);
    city->setDataField("CITY");
    auto* grid = new DBGrid;
    grid->setDataSource(&source);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    layout->addWidget(city);
    layout->addWidget(grid);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();

    // The lock keeps clicks from the controls without disabling them, so their look does not
    // change.
    setDragMode(city, DragMode::Automatic);
    setDragMode(grid, DragMode::Automatic);
    EXPECT_EQ(dragMode(city), DragMode::Automatic);
    QTest::mouseClick(city, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(city->hasFocus()) << "a click does not reach a locked control";
    EXPECT_TRUE(city->isEnabled()) << "its look stays";
    const QRect r = grid->visualRect(grid->model()->index(2, 0));
    // Row 2 is CARL. While locked, the click leaves the dataset on ANN.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(name(), "ANN") << "a click on a locked grid moves nothing";

    // Releasing the lock lets the same clicks through: city takes focus and the grid moves to
    // CARL.
    setDragMode(city, DragMode::Manual);
    setDragMode(grid, DragMode::Manual);
    QTest::mouseClick(city, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(city->hasFocus());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(name(), "CARL");
}

// The lock leaves every control, and every part of it, exactly as focusable as it was, however
// often it is set and released; parts that pass their focus policy on to a proxy (a scroll
// area's viewport, a spin box's or an editable combo box's line edit) included.
TEST_F(WidgetsTest, ReleasedLockLeavesEveryFocusPolicyAsItWas)
{
    // A control whose focus goes to a child of its own.
    auto compound = [] {
        // A container whose focus goes to its child QLineEdit through a focus proxy.
        auto* outer = new QWidget;
        outer->setMinimumSize(200, 30);
        auto* inner = new QLineEdit(outer);
        inner->setGeometry(0, 0, 200, 30);
        outer->setFocusPolicy(Qt::StrongFocus);
        outer->setFocusProxy(inner);
        return outer;
    };
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"memo", [&] { auto* m = new DBMemo; m->setDataSource(&source); m->setDataField("CITY"); return m; }},
        {"grid", [&] { auto* g = new DBGrid; g->setDataSource(&source); return g; }},
        {"edit", [&] { auto* e = new DBEdit; e->setDataSource(&source); e->setDataField("CITY"); return e; }},
        {"masked edit", [] { auto* e = new MaskEdit; e->setEditMask("##/##/####"); return e; }},
        {"check box", [] { return new DBCheckBox; }},
        {"drop-down list", [] { auto* c = new DBComboBox; c->addItems({"NEW", "CLOSED"}); return c; }},
        {"editable combo box", [] { auto* c = new QComboBox; c->setEditable(true); return c; }},
        {"spin box", [] { return new QSpinBox; }},
        {"click-only edit", [] { auto* e = new QLineEdit; e->setFocusPolicy(Qt::ClickFocus); return e; }},
        {"compound", compound},
    };
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* control = c.make();
        layout->addWidget(control);
        control->show();
        layout->activate();
        // The control and every child widget that exists before the lock. QPointer reads a deleted
        // part as null, recorded as -1, instead of leaving a dangling pointer.
        QList<QPointer<QWidget>> parts{control};
        for (QWidget* w : control->findChildren<QWidget*>())
            parts << w;
        auto policies = [&] {
            QList<int> out;
            for (const QPointer<QWidget>& w : parts)
                out << (w ? int(w->focusPolicy()) : -1);
            return out;
        };
        const QList<int> original = policies();
        // Focus is checked on the proxy when there is one, because that part receives the focus.
        QWidget* focusTarget = control->focusProxy() ? control->focusProxy() : control;
        // A click gives the focus (as it did before the lock) unless the control takes none.
        const bool clickable = focusTarget->focusPolicy() & Qt::ClickFocus;
        // Two rounds check that locking and releasing again still restores every policy.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            other->setFocus();
            setDragMode(control, DragMode::Automatic);
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_FALSE(focusTarget->hasFocus()) << "a click does not reach the locked control";
            setDragMode(control, DragMode::Manual);
            EXPECT_EQ(policies(), original);
            // Scroll areas take their clicks on the viewport, not on the frame.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
                QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            else
                QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
            if (auto* combo = qobject_cast<QComboBox*>(control))
                combo->hidePopup(); // the click opened the list
            EXPECT_EQ(focusTarget->hasFocus(), clickable) << "a click reaches it again";
        }
        // After release, no child named kvDragLock remains.
        EXPECT_EQ(control->findChildren<QObject*>("kvDragLock").size(), 0);
        // Each case deletes its control, so the next one starts without it in the layout.
        delete control;
    }
}

// columnWrapLengths gives the length of each successive line, and the loop rebuilds the lines with
// mid. The lengths are in UTF-16 units, but the width limit counts characters. Each car is two
// units: three cars and a blank make a first line of 7 units but only 4 characters, with the blank
// hanging past the 3 columns.
TEST(ColumnWrap, LinesBreakOnlyAfterBlanksAndCountCharacters)
{
    struct Case {
        QString text;
        int columns;
        QStringList lines;
    };
    const QString car = QString::fromUtf8("\U0001F697");
    const Case cases[] = {
        {"aaa-bbb ccc", 5, {"aaa-b", "bb ", "ccc"}},           // no break at "-": the word is cut
        {"why? and/or w/o", 9, {"why? ", "and/or ", "w/o"}},   // nor at "?" or "/"
        {"abcde\tfg", 5, {"abcde\t", "fg"}},                   // a tab after a cut hangs
        {"ab\tcd ef", 6, {"ab\tcd ", "ef"}},                   // a tab inside a line is a character
        {"one   two", 4, {"one   ", "two"}},                   // the blanks at a break hang
        {car + car + car + " x", 3, {car + car + car + " ", "x"}}, // characters, not UTF-16 units
        {"exactly", 7, {"exactly"}},
        {"", 5, {""}},
    };
    // Cases are independent; each starts from offset 0 of its own text.
    for (const Case& c : cases) {
        QStringList lines;
        int start = 0;
        for (int length : columnWrapLengths(c.text, c.columns)) {
            lines << c.text.mid(start, length);
            start += length;
        }
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
    // Newlines split the text first. The empty line between them is kept, the trailing newline
    // adds no line, and "ab cd" wraps after its blank into "ab " and "cd".
    EXPECT_EQ(columnWrapLines("ab cd\n\nef\n", 3), QStringList({"ab ", "cd", "", "ef"}));
}

} // namespace
