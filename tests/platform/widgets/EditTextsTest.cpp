// What the data-aware edit does with typed and pasted texts: amounts go through the field's
// reading (a text it refuses shows the field's message and stores nothing), and a text
// field's width counts characters, so characters beyond the basic plane fit and are never
// split.

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/TestTables.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace db;

namespace {

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units

class EditTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::script()->clear();
        testtables::makeFile(dir.file("shop.db"));
        database.setFileName(dir.file("shop.db"));
        database.open();
        people.setDatabase(&database);
        people.setTableDef(&testtables::person());
        people.setFieldSpecs({{"ID"}, {"NAME"}, {"CITY"}, {"AGE"},
                              {"PAID", FieldKind::Data, FieldType::Currency, -1, "0.00"}});
        people.open();
        people.append();
        people.fieldByName("NAME")->setAsString("ANN");
        people.fieldByName("PAID")->setAsFloat(7);
        people.post();
        source.setDataSet(&people);
    }
    void TearDown() override { ui::script()->clear(); }

    testsupport::TempDir dir;
    Database database;
    Dataset people;
    DataSource source;
    QWidget window;
};

TEST_F(EditTextsTest, AmountsTypedOrPastedAreReadByTheField)
{
    struct Case { const char* text; std::optional<double> stored; };
    const Case cases[] = {
        {"1.000,50", std::nullopt},
        {"12,34", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1e20", std::nullopt},
        {"1e308", std::nullopt},
        {"1,000.50", 1000.5},
        {"1,234,567", 1234567},
        {"12.34", 12.34},
    };
    DBEdit paid(&window);
    paid.setDataSource(&source);
    paid.setDataField("PAID");
    for (bool pasted : {false, true}) {
        for (const auto& c : cases) {
            const QString how = pasted ? "pasted " : "typed ";
            ui::script()->clear();
            people.first();
            paid.selectAll();
            if (pasted) {
                QApplication::clipboard()->setText(c.text);
                QTest::keySequence(&paid, QKeySequence::Paste);
            } else {
                QTest::keyClicks(&paid, c.text);
            }
            EXPECT_EQ(paid.text(), QString(c.text)) << how.toStdString() << c.text;
            const bool written = paid.updateRecord();
            if (c.stored) {
                EXPECT_TRUE(written) << how.toStdString() << c.text;
                EXPECT_DOUBLE_EQ(people.fieldByName("PAID")->asFloat(), *c.stored) << how.toStdString() << c.text;
                EXPECT_TRUE(ui::script()->requests().isEmpty()) << how.toStdString() << c.text;
            } else {
                EXPECT_FALSE(written) << how.toStdString() << c.text;
                EXPECT_EQ(people.fieldByName("PAID")->asFloat(), 7.0) << "nothing changes: " << how.toStdString() << c.text;
                ASSERT_EQ(ui::script()->requests().size(), 1) << how.toStdString() << c.text;
                EXPECT_EQ(ui::script()->last()->text, QString("'%1' is not a valid floating point value").arg(c.text));
                EXPECT_EQ(ui::script()->last()->icon, ui::Icon::Error);
            }
            people.cancel();
        }
    }
}

// Leaving an edit that holds a text its field refuses says nothing and holds no focus. The
// post refuses the text, wherever the focus is by then: it throws the field's message (for the
// caller to show once), the edit takes the focus with its text selected, the record stays
// open and nothing is stored. A move of the record posts it, and refuses it, the same way.
TEST_F(EditTextsTest, APendingTextIsRefusedByThePostNotByLeaving)
{
    DBEdit paid(&window);
    paid.setDataSource(&source);
    paid.setDataField("PAID");
    DBEdit city(&window);
    city.setDataSource(&source);
    city.setDataField("CITY");
    window.show();
    QApplication::setActiveWindow(&window);
    people.first();

    paid.setFocus();
    paid.selectAll();
    QTest::keyClicks(&paid, "12a");
    ASSERT_EQ(people.state(), DataSetState::Edit);
    city.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ui::script()->requests().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &city);
    QTest::keyClicks(&city, "ROME");
    EXPECT_EQ(city.text(), "ROME");
    EXPECT_EQ(paid.text(), "12a");

    for (const char* how : {"post", "move"}) {
        SCOPED_TRACE(how);
        city.setFocus();
        QString message;
        try {
            if (QByteArray(how) == "post")
                people.post();
            else
                people.next();
        } catch (const DbError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, "'12a' is not a valid floating point value");
        EXPECT_EQ(people.state(), DataSetState::Edit);
        EXPECT_EQ(QApplication::focusWidget(), &paid);
        EXPECT_EQ(paid.selectedText(), "12a");
        EXPECT_EQ(people.fieldByName("PAID")->asFloat(), 7.0);
    }
    EXPECT_TRUE(ui::script()->requests().isEmpty()) << "the post shows nothing itself";

    // Typed over, the amount is stored with the rest of the record.
    QTest::keyClicks(&paid, "12.5");
    people.post();
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(people.fieldByName("PAID")->asFloat(), 12.5);
    EXPECT_EQ(people.fieldByName("CITY")->asString(), "ROME");

    // Cancel drops the text: nothing is left to refuse.
    paid.setFocus();
    paid.selectAll();
    QTest::keyClicks(&paid, "x1");
    people.cancel();
    EXPECT_EQ(paid.text(), "12.50");
    people.edit();
    EXPECT_NO_THROW(people.post());
}

TEST_F(EditTextsTest, WidthOfATextEditCountsCharacters)
{
    DBEdit city(&window); // CITY is 10 wide
    city.setDataSource(&source);
    city.setDataField("CITY");
    EXPECT_EQ(city.maxLength(), 10);

    // Typed: the eleventh character is refused, an emoji as much as a letter.
    QTest::keyClicks(&city, QString(9, 'A'));
    city.insert(kSmile);
    EXPECT_EQ(city.text(), QString(9, 'A') + kSmile) << "the tenth character fits whole";
    EXPECT_EQ(city.textLength(), 10);
    QTest::keyClicks(&city, "B");
    city.insert(kSmile);
    EXPECT_EQ(city.text(), QString(9, 'A') + kSmile);
    EXPECT_EQ(people.fieldByName("CITY")->asString(), QString(9, 'A') + kSmile);

    // Pasted: what does not fit is left out, never half a character.
    struct Case { QString pasted; QString kept; };
    const Case cases[] = {
        {kSmile.repeated(12), kSmile.repeated(10)},
        {QString(9, 'B') + kSmile + "C", QString(9, 'B') + kSmile},
        {QString(10, 'B') + kSmile, QString(10, 'B')},
    };
    for (const auto& c : cases) {
        city.selectAll();
        QApplication::clipboard()->setText(c.pasted);
        QTest::keySequence(&city, QKeySequence::Paste);
        EXPECT_EQ(city.text(), c.kept) << c.pasted.toStdString();
        EXPECT_EQ(people.fieldByName("CITY")->asString(), c.kept) << c.pasted.toStdString();
    }
    // Pasted into the middle of a full text: the paste's tail is left out.
    city.setCursorPosition(2);
    QApplication::clipboard()->setText("XY");
    QTest::keySequence(&city, QKeySequence::Paste);
    EXPECT_EQ(city.text(), QString(10, 'B'));
    people.cancel();

    // The memo on a text field takes keys up to the width in characters too.
    DBMemo memo(&window);
    memo.setDataSource(&source);
    memo.setDataField("CITY");
    people.edit();
    people.fieldByName("CITY")->setAsString(kSmile.repeated(9));
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "Z");
    QTest::keyClicks(&memo, "Q");
    EXPECT_EQ(memo.toPlainText(), kSmile.repeated(9) + "Z");
    people.cancel();
}

} // namespace
