/*
 * Checks the db text helpers: formatFloat against picture strings, dates written and read under
 * the shared short date format, and numbers read with a dot only.
 */
#include "platform/db/Format.h"

#include <gtest/gtest.h>

using namespace db;

TEST(FormatTest, FloatPictures)
{
    struct Case { double value; const char* format; const char* text; };
    // Each case pairs a value and a picture with the exact text expected. A zero-padded picture
    // widens rather than cuts, so 1234567 keeps all seven digits. 999.995 carries into a fourth
    // integer digit. An empty picture gives the shortest text.
    const Case cases[] = {
        {12.3456, "0.00", "12.35"},
        {0.125, "0.00", "0.13"},       // exactly half-way: away from zero
        {-0.125, "0.00", "-0.13"},
        {1.005, "0.00", "1.01"},       // reads as 1.005
        {2.675, "0.00", "2.68"},
        {0.0, "0.00", "0.00"},
        {-0.001, "0.00", "0.00"},      // no minus on a zero
        {42, "000000", "000042"},
        {1234567, "000000", "1234567"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234567.891, "#,##0.00", "-1,234,567.89"},
        {999.995, "0.00", "1000.00"},
        {3, "", "3"},
        {12.5, "", "12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.value, c.format), QString(c.text)) << c.value << " " << c.format;
}

TEST(FormatTest, DatesFollowTheShortDateFormat)
{
    // The short date format is global state, so it is saved and restored at the end for the other
    // tests.
    const QString saved = shortDateFormat();
    setShortDateFormat("dd/mm/yyyy");
    EXPECT_EQ(formatDate(QDate(2024, 3, 7)), "07/03/2024");
    EXPECT_EQ(parseDate("07/03/2024"), QDate(2024, 3, 7));
    setShortDateFormat("mm/dd/yyyy");
    EXPECT_EQ(formatDate(QDate(2024, 3, 7)), "03/07/2024");
    EXPECT_EQ(parseDate("03/07/2024"), QDate(2024, 3, 7));
    // Under mm/dd/yyyy, 13 is no month, so nothing is parsed.
    EXPECT_FALSE(parseDate("13/01/2024").has_value());
    EXPECT_FALSE(parseDate("  /  /    ").has_value());
    setShortDateFormat(saved);
}

TEST(FormatTest, NumbersReadWithDotOnly)
{
    EXPECT_EQ(parseFloat(" 12.5 "), 12.5);
    // A comma is refused as a decimal separator.
    EXPECT_FALSE(parseFloat("12,5").has_value());
    EXPECT_FALSE(parseFloat("abc").has_value());
    EXPECT_FALSE(parseFloat("").has_value());
    EXPECT_EQ(parseInteger("000042"), 42);
}
