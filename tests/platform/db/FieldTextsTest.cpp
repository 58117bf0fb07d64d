// Texts that fields read: amounts with thousands separators, numbers beyond what a field
// holds, dates outside the years 1 to 9999, and widths and prefixes with characters beyond
// the basic plane. A text a field refuses gives the field's conversion message and leaves
// the field as it was.

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/TestTables.h"
#include "platform/db/TextWidth.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace db;

namespace {

// Checks how dataset fields read and refuse texts and values: money amounts with thousands
// separators, numbers beyond a field's range, dates outside the years 1 to 9999, and string widths
// and locate prefixes that hold surrogate-pair characters. Each fixture test opens the people
// dataset on a fresh database file, appends a record, and goes through a table of cases. Before
// each case the field gets a known value, so a refusal can be shown to leave that value in place.
// The record is cancelled at the end. The last test checks charCount and leftChars directly, with
// no database.
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units
const QString kDouble = QString::fromUtf8("\xF0\x9D\x94\xB8"); // U+1D538, a letter beyond the basic plane

// The fixture builds a new shop.db in a temporary directory for each test, so rows posted by one
// test are never seen by another.
class FieldTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testtables::makeFile(dir.file("shop.db"));
        database.setFileName(dir.file("shop.db"));
        database.open();
        people.setObjectName("people");
        people.setDatabase(&database);
        people.setTableDef(&testtables::person());
        // The short date format is saved here and restored in TearDown, because the date test
        // changes it per case and the next test must start from the usual format.
        savedDateFormat = shortDateFormat();
    }
    void TearDown() override { setShortDateFormat(savedDateFormat); }

    // The message of a refused text, or "" when the field took it.
    static QString refusal(Field* f, const QString& text)
    {
        // Only DbError is caught. Any other exception leaves the test, and a DbError must also
        // carry code::FieldError, so a refusal with a different code fails even when the message
        // matches.
        try {
            f->setText(text);
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), code::FieldError) << text.toStdString();
            return e.message();
        }
        // A null QString compares equal to "", so callers can expect "" for an accepted text.
        return QString();
    }

    testsupport::TempDir dir;
    Database database;
    Dataset people;
    QString savedDateFormat;
};

TEST_F(FieldTextsTest, NumberTextsAreReadAsTheMoneyModuleReadsThem)
{
    people.open();
    people.append();
    // A missing stored value means the text must be refused.
    struct Case { const char* field; const char* text; std::optional<double> stored; };
    const Case cases[] = {
        // thousands separators only between groups of three digits before the point
        {"PAID", "1.000,50", std::nullopt},
        {"PAID", "12,34", std::nullopt},
        {"PAID", "1,2,3", std::nullopt},
        {"PAID", ",5", std::nullopt},
        {"PAID", "1,000.50", 1000.5},
        {"PAID", " 1,234,567.25 ", 1234567.25},
        {"PAID", "-1,000", -1000},
        {"PAID", "12.5", 12.5},
        // beyond the money type's range, and no numbers at all
        {"PAID", "1e20", std::nullopt},
        {"PAID", "1e308", std::nullopt},
        {"PAID", "1e400", std::nullopt},
        {"PAID", "-1e15", std::nullopt},
        {"PAID", "922337203685477", 922337203685477.0},
        {"PAID", "922337203685478", std::nullopt},
        {"PAID", "nan", std::nullopt},
        {"PAID", "inf", std::nullopt},
        {"PAID", "-infinity", std::nullopt},
        // whole numbers of the 32-bit range
        {"AGE", "1,000", 1000},
        {"AGE", "1,00", std::nullopt},
        {"AGE", "2147483647", 2147483647.0},
        {"AGE", "-2147483648", -2147483648.0},
        {"AGE", "2147483648", std::nullopt},
        {"AGE", "-2147483649", std::nullopt},
        {"AGE", "1e10", std::nullopt},
        {"AGE", "1e400", std::nullopt},
        {"AGE", "nan", std::nullopt},
        {"AGE", "2.5", std::nullopt},
    };
    for (const auto& c : cases) {
        Field* f = people.fieldByName(c.field);
        // Both fields start at 7, so after a refusal asFloat must still be 7.0. PAID takes the
        // integer as the amount 7.
        f->setAsInteger(7);
        const QString text = QString::fromLatin1(c.text);
        const QString message = refusal(f, text);
        if (c.stored) {
            EXPECT_EQ(message, "") << c.field << " " << c.text;
            EXPECT_EQ(f->asFloat(), *c.stored) << c.field << " " << c.text;
        } else {
            // The message names the field's kind and quotes the trimmed text. For example, "1e20"
            // on PAID gives "'1e20' is not a valid floating point value".
            const QString kind = f->dataType() == FieldType::Currency ? "floating point" : "integer";
            EXPECT_EQ(message, QString("'%1' is not a valid %2 value").arg(text.trimmed(), kind)) << c.field << " " << c.text;
            EXPECT_EQ(f->asFloat(), 7.0) << "nothing changes: " << c.field << " " << c.text;
        }
    }
    // Cancelling drops the appended record, so nothing from these cases is posted.
    people.cancel();
}

TEST_F(FieldTextsTest, NumbersGivenAsValuesAreCheckedToo)
{
    people.open();
    people.append();
    Field* paid = people.fieldByName("PAID");
    Field* age = people.fieldByName("AGE");
    const double inf = std::numeric_limits<double>::infinity();
    // Values set directly face the same limits as texts. NaN, both infinities and magnitudes such
    // as 1e20 and -9.3e14 are refused by PAID through setAsFloat and by AGE through setValue, and
    // both fields keep 3.
    for (double v : {std::nan(""), inf, -inf, 1e20, 1e308, -9.3e14}) {
        paid->setAsFloat(3);
        EXPECT_THROW(paid->setAsFloat(v), DbError) << v;
        EXPECT_EQ(paid->asFloat(), 3.0) << v;
        age->setAsInteger(3);
        EXPECT_THROW(age->setValue(v), DbError) << v;
        EXPECT_EQ(age->asInteger(), 3) << v;
    }
    // 2 to the 40th is 1099511627776, beyond the 32-bit range that AGE holds.
    EXPECT_THROW(age->setValue(qint64(1) << 40), DbError);
    paid->setAsFloat(9e12);
    // 9e12 is an amount PAID accepts, but reading it as an integer must throw.
    EXPECT_THROW(paid->asInteger(), DbError) << "an amount beyond the 32-bit range is no integer";
    paid->setAsFloat(-2.5);
    // -2.5 reads back as -3, not as the truncated -2.
    EXPECT_EQ(paid->asInteger(), -3);
    people.cancel();
}

TEST_F(FieldTextsTest, DatesOnlyOfTheYearsOneTo9999InBothOrders)
{
    people.open();
    people.append();
    Field* born = people.fieldByName("BORN");
    struct Case { const char* format; const char* text; QDate stored; };
    // Each case sets its own format. A two-digit year such as 24 becomes 2024, spaces around the
    // parts are accepted, a day that does not exist such as 31/02 is refused, and under mm/dd/yyyy
    // "31/12/2001" is refused because 31 is no month.
    const Case cases[] = {
        {"dd/mm/yyyy", "03/04/2001", QDate(2001, 4, 3)},
        {"dd/mm/yyyy", "31/12/9999", QDate(9999, 12, 31)},
        {"dd/mm/yyyy", "01/01/0001", QDate(1, 1, 1)},
        {"dd/mm/yyyy", "1/2/24", QDate(2024, 2, 1)},
        {"dd/mm/yyyy", " 1 / 2 /1999 ", QDate(1999, 2, 1)},
        {"dd/mm/yyyy", "01/01/0000", {}},
        {"dd/mm/yyyy", "01/01/10000", {}},
        {"dd/mm/yyyy", "01/01/99999", {}},
        {"dd/mm/yyyy", "1/1/-5", {}},
        {"dd/mm/yyyy", "-1/1/2005", {}},
        {"dd/mm/yyyy", "1/-1/2005", {}},
        {"dd/mm/yyyy", "1/1/+5", {}},
        {"dd/mm/yyyy", "1-1-2005", {}},
        {"dd/mm/yyyy", "1/1-2005", {}},
        {"dd/mm/yyyy", "31/02/2001", {}},
        {"dd/mm/yyyy", "12/0 /    ", {}},
        {"mm/dd/yyyy", "04/03/2001", QDate(2001, 4, 3)},
        {"mm/dd/yyyy", "12/31/9999", QDate(9999, 12, 31)},
        {"mm/dd/yyyy", "01/01/0000", {}},
        {"mm/dd/yyyy", "12/31/10000", {}},
        {"mm/dd/yyyy", "1/1/-5", {}},
        {"mm/dd/yyyy", "-1/1/5", {}},
        {"mm/dd/yyyy", "31/12/2001", {}},
    };
    for (const auto& c : cases) {
        setShortDateFormat(c.format);
        born->setAsDate(QDate(2020, 5, 6));
        const QString text = QString::fromLatin1(c.text);
        const QString message = refusal(born, text);
        if (c.stored.isValid()) {
            EXPECT_EQ(message, "") << c.format << " " << c.text;
            EXPECT_EQ(born->asDate(), c.stored) << c.format << " " << c.text;
        } else {
            // Unlike the number message, the date message quotes the text untrimmed.
            EXPECT_EQ(message, QString("'%1' is not a valid date").arg(text)) << c.format << " " << c.text;
            EXPECT_EQ(born->asDate(), QDate(2020, 5, 6)) << "nothing changes: " << c.format << " " << c.text;
        }
    }
    // Dates given as values: the same years only.
    for (const QDate& d : {QDate(10000, 1, 1), QDate(-5, 1, 1), QDate(1, 1, 1).addDays(-1)}) {
        // The day before 1 January of year 1 is among the dates refused as values, along with
        // years 10000 and -5.
        born->setAsDate(QDate(2020, 5, 6));
        EXPECT_THROW(born->setValue(d), DbError) << d.year();
        EXPECT_EQ(born->asDate(), QDate(2020, 5, 6));
    }
    // A null QDate is accepted and empties the field rather than being refused.
    born->setValue(QDate());
    EXPECT_TRUE(born->isNull()) << "Qt's no-date is an empty field";
    people.cancel();
    // Once the record is cancelled, the Person table holds no rows, so no case above was written
    // to the file.
    EXPECT_EQ(database.connection().scalar("SELECT COUNT(*) FROM Person").toInt(), 0);
}

TEST_F(FieldTextsTest, WidthsCountCharacters)
{
    // CITY is 10 wide; the lookup field of the car table is 3 wide, the calculated one 4.
    people.open();
    struct Case { QString text; QString stored; };
    const QString a9 = QString(9, 'A');
    const Case cases[] = {
        {a9 + kSmile + "B", a9 + kSmile},            // the emoji at the cut position stays whole
        {QString(10, 'A') + kSmile, QString(10, 'A')}, // and is not half kept
        {kSmile.repeated(12), kSmile.repeated(10)},  // ten emoji are ten characters
        {kDouble.repeated(10), kDouble.repeated(10)},
        {"AB" + kSmile + "CD", "AB" + kSmile + "CD"},
    };
    for (const auto& c : cases) {
        people.append();
        people.fieldByName("NAME")->setAsString("P");
        // CITY keeps at most 10 characters. A surrogate pair counts as one character and is either
        // kept whole or dropped whole.
        people.fieldByName("CITY")->setAsString(c.text);
        people.post();
        EXPECT_EQ(people.fieldByName("CITY")->asString(), c.stored) << c.text.toStdString();
        // The database is read back by ID so that the stored text is checked, not just the field's
        // buffer.
        const QString stored = database.connection()
                                   .scalar("SELECT CITY FROM Person WHERE ID = ?1", {people.fieldByName("ID")->asInteger()})
                                   .toString();
        EXPECT_EQ(stored, c.stored) << c.text.toStdString();
        // The database's own length of the stored CITY must equal charCount of the expected text,
        // so both sides count the same characters.
        EXPECT_EQ(database.connection()
                      .scalar("SELECT length(CITY) FROM Person WHERE ID = ?1", {people.fieldByName("ID")->asInteger()})
                      .toInt(),
                  charCount(c.stored));
    }

    Dataset cars;
    cars.setDatabase(&database);
    cars.setTableDef(&testtables::car());
    FieldSpec owner{"OWNER"};
    FieldSpec vin{"VIN"};
    // OWNER_CITY looks up CITY in people through OWNER matching people's ID, and holds at most 3
    // characters.
    FieldSpec ownerCity{"OWNER_CITY", FieldKind::Lookup, FieldType::String, 3};
    ownerCity.keyFields = "OWNER";
    ownerCity.lookupDataSet = &people;
    ownerCity.lookupKeyFields = "ID";
    ownerCity.lookupResultField = "CITY";
    FieldSpec label{"LABEL", FieldKind::Calculated, FieldType::String, 4};
    cars.setFieldSpecs({owner, vin, ownerCity, label});
    // LABEL is computed as five characters, "V", three emoji and "X", for a field 4 wide.
    cars.onCalcFields = [](Dataset& d) { d.fieldByName("LABEL")->setAsString("V" + kSmile + kSmile + kSmile + "X"); };
    cars.open();
    cars.append();
    cars.fieldByName("OWNER")->setAsInteger(3); // the owner whose city is twelve emoji cut to ten
    cars.fieldByName("VIN")->setAsString(kSmile.repeated(11));
    cars.post();
    // Eleven emoji posted to VIN come back as ten.
    EXPECT_EQ(cars.fieldByName("VIN")->asString(), kSmile.repeated(10));
    // The owner's ten-emoji city is cut again to the lookup field's width of 3.
    EXPECT_EQ(cars.fieldByName("OWNER_CITY")->asString(), kSmile.repeated(3));
    // The calculated value is cut to its first 4 characters, dropping the final "X".
    EXPECT_EQ(cars.fieldByName("LABEL")->asString(), "V" + kSmile.repeated(3));
}

TEST_F(FieldTextsTest, PrefixLocateCountsCharacters)
{
    people.open();
    for (const QString& n : {kSmile + "Sun", "A" + kSmile + "B", kDouble + "lpha", "Ab" + kSmile, QString("abc")}) {
        people.append();
        people.fieldByName("NAME")->setAsString(n);
        people.post();
    }
    // The BYNAME index is set before the searches run.
    people.setIndexName("BYNAME");
    struct Case { QString prefix; int options; QString found; };
    // A prefix matches only whole characters at the start of NAME. A prefix longer than the name,
    // such as kSmile + "Sunny", finds nothing. "a" + kSmile matches "A" + kSmile + "B" only with
    // CaseInsensitive.
    const Case cases[] = {
        {kSmile, PartialKey, kSmile + "Sun"},
        {kSmile + "S", PartialKey, kSmile + "Sun"},
        {kSmile + "s", PartialKey | CaseInsensitive, kSmile + "Sun"},
        {kSmile + "Sun", PartialKey, kSmile + "Sun"},
        {kSmile + "Sunny", PartialKey, {}},
        {"A" + kSmile, PartialKey, "A" + kSmile + "B"},
        {"a" + kSmile, PartialKey | CaseInsensitive, "A" + kSmile + "B"},
        {"a" + kSmile, PartialKey, {}},
        {kDouble + "l", PartialKey, kDouble + "lpha"},
        {"Ab" + kSmile, PartialKey, "Ab" + kSmile},
        {"AB" + kSmile, PartialKey | CaseInsensitive, "Ab" + kSmile},
        {kSmile.left(1), PartialKey, {}}, // half a character is no prefix of the whole one
    };
    for (const auto& c : cases) {
        // Each search starts from the first record.
        people.first();
        const bool ok = people.locate("NAME", QVariant(c.prefix), c.options);
        EXPECT_EQ(ok, !c.found.isEmpty()) << c.prefix.toStdString();
        // The found name is compared only when a match was expected and the locate succeeded.
        if (ok && !c.found.isEmpty())
            EXPECT_EQ(people.fieldByName("NAME")->asString(), c.found) << c.prefix.toStdString();
    }
}

TEST(TextWidthTest, CharactersAndTheirFirstN)
{
    struct Case { QString text; int count; int n; QString left; };
    // charCount counts a surrogate pair as one character and an unpaired half as one.
    // leftChars(text, n) keeps the first n characters without splitting a pair, and returns the
    // whole text when n is larger than the count, as with kSmile + kDouble and n of 5.
    const Case cases[] = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {kSmile, 1, 1, kSmile},
        {kSmile, 1, 0, ""},
        {"a" + kSmile + "b", 3, 2, "a" + kSmile},
        {"a" + kSmile + "b", 3, 1, "a"},
        {kSmile + kDouble, 2, 5, kSmile + kDouble},
        {kSmile.left(1) + "x", 2, 1, kSmile.left(1)}, // an unpaired half counts as one
        {kSmile.right(1) + kSmile, 2, 1, kSmile.right(1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charCount(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(leftChars(c.text, c.n), c.left) << c.text.toStdString() << " " << c.n;
    }
}

} // namespace
