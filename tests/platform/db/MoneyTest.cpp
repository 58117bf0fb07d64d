// The currency type and the program's number texts.

#include "platform/db/Format.h"
#include "platform/db/Money.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(MoneyTest, DoublesAndTextsRoundIntoTheTypeHalfToEven)
{
    struct Case { double value; qint64 units; };
    const Case doubles[] = {
        {0.333, 3330},
        {0.333 * 1.00, 3330},
        {0.1 * 3, 3000},          // 0.30000000000000004 is 0.3
        {0.00005, 0},             // a half: to the even neighbour
        {0.00015, 2},
        {0.00025, 2},
        {-0.00015, -2},
        {-0.00005, 0},
        {0.000051, 1},
        {12.3456, 123456},
        {1e-12, 0},
        {-147.5, -1475000},
        {0.0, 0},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(Currency::fromDouble(c.value).units(), c.units) << c.value;

    struct TextCase { const char* text; std::optional<qint64> units; };
    const TextCase texts[] = {
        {"7.5", 75000}, {" 10 ", 100000}, {"-3.25", -32500}, {"1e2", 1000000}, {".5", 5000},
        {"000042", 420000}, {"0.33335", 3334}, {"0.33345", 3334}, {"+2", 20000},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1,000", std::nullopt}, {"1.2.3", std::nullopt},
        {"7.5%", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"1 000", std::nullopt},
        // the type's limits: held exactly, one ten-thousandth more is no amount
        {"922337203685477.5807", INT64_MAX}, {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5808", std::nullopt}, {"1e20", std::nullopt}, {"-99999999999999999", std::nullopt},
    };
    for (const auto& c : texts) {
        auto v = Currency::fromText(c.text);
        ASSERT_EQ(v.has_value(), c.units.has_value()) << c.text;
        if (v)
            EXPECT_EQ(v->units(), *c.units) << c.text;
    }
}

TEST(MoneyTest, ExactProductsAndSums)
{
    // 100.00 at 7.5 %: exactly 7.5, whatever binary floating point would say
    const Decimal tax = Currency::fromText("100")->toDecimal() * Currency::fromText("7.5")->toDecimal();
    EXPECT_EQ(Currency::fromDecimal(tax.percent()).units(), 75000);
    // a product that lies on a half of the last place rounds once, to even
    EXPECT_EQ(Currency::fromDecimal(Decimal::fromDouble(0.0125) * Decimal::fromDouble(0.01)).units(), 1);
    EXPECT_EQ(Currency::fromDecimal(Decimal::fromDouble(0.0375) * Decimal::fromDouble(0.01)).units(), 4);
    Currency sum;
    sum += Currency::fromDouble(0.333 * 1.0);
    sum += Currency::fromDouble(0.333 * 1.0);
    EXPECT_EQ(sum.units(), 6660);
    EXPECT_EQ(sum.toString(), "0.666");
    EXPECT_EQ((Currency::fromUnits(10) - Currency::fromUnits(25)).toString(), "-0.0015");
}

TEST(MoneyTest, NumberTextGroupsThousandsAndShowsHalvesAwayFromZero)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0.00"},
        {0.666, "0.67"},
        {0.665, "0.67"},
        {-0.665, "-0.67"},
        {0.005, "0.01"},
        {0.0049, "0.00"},
        {147.5, "147.50"},
        {1234.5, "1,234.50"},
        {999.995, "1,000.00"},
        {1000000, "1,000,000.00"},
        {-1234567.891, "-1,234,567.89"},
        {-12.5, "-12.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
        EXPECT_EQ(formatNumber(Currency::fromDouble(c.value)), c.text) << c.value;
        EXPECT_EQ(formatFloat(c.value, "#,##0.00"), c.text) << "the field format agrees";
    }
    EXPECT_EQ(formatNumber(Currency::fromUnits(6650)), "0.67");
    EXPECT_EQ(formatNumber(Currency::fromUnits(-6650)), "-0.67");
}

TEST(MoneyTest, GroupedTextsReadBackWhateverTheLocale)
{
    // A system whose own thousands separator is "." and decimal separator ",": the program's
    // texts keep "," and ".", and a total of 1,000 or more reads back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatNumber(1234.5), "1,234.50");
    EXPECT_EQ(formatFloat(1234.5, "0.00"), "1234.50");
    const double values[] = {1234.5, 1000, -25000.75, 0.67, 987654321.12};
    for (double v : values) {
        auto back = parseNumber(formatNumber(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_DOUBLE_EQ(*back, v);
        EXPECT_EQ(parseCurrency(formatNumber(v))->units(), Currency::fromDouble(v).units());
    }
    EXPECT_FALSE(parseNumber("1.234,50").has_value());
    EXPECT_FALSE(parseNumber("").has_value());
    QLocale::setDefault(QLocale::c());
}

} // namespace

namespace {

// A double becomes the decimal that its shortest text shows, as reading that text gives.
TEST(MoneyTest, DoubleBecomesTheDecimalOfItsShortestText)
{
    std::vector<double> values = {1.0, -1.0, 0.5, 100.0, 1200.0, 1200.5, 0.1 * 3, 7.13 * 29, 1e20, -1e-7,
                                  123456789.125, 0.000001, 9.99e15, 1.7976931348623157e308, 5e-324, 45.0 * 1.75,
                                  // four decimals or just past them, near the edge of 10^9 and on either side of it
                                  19.99 * 3, 0.0001, -0.0001, 0.00005, 0.00015, 1.00005, 999999999.9999, -999999999.9999,
                                  999999999.99995, 1e9, 1000000000.0001, 1e9 + 0.5, 0.1 + 0.2, 2.675, 1.0 / 3, 8.0 / 7};
    unsigned state = 7;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        const double price = double(state % 100000) / 100.0;
        state = state * 1103515245u + 12345u;
        values.push_back(price * (double(state % 1000) / 4.0) * (i % 2 ? 1 : -1));
        // Prices in cents times quantities of up to three decimals, and hours times rates.
        state = state * 1103515245u + 12345u;
        values.push_back(price * (double(state % 100000) / 1000.0));
        values.push_back(double(state % 4000) / 100.0 * (double(state % 97) * 0.25));
    }
    for (double v : values) {
        const auto viaText = Decimal::fromText(QString::number(v, 'g', QLocale::FloatingPointShortest));
        const Decimal expected = viaText ? *viaText : Decimal();
        const Decimal d = Decimal::fromDouble(v);
        EXPECT_TRUE(d.mantissa() == expected.mantissa() && d.scale() == expected.scale()) << v;
    }
}

} // namespace

// A typed amount as a field stores it: at the very edge of the range the text converts to the
// type, but its double lies beyond it; such a text is refused (and shown as typed), never
// stored as a rounded number.
TEST(MoneyTest, StorableAmountIsOneThatAFieldKeeps)
{
    const struct {
        const char* text;
        std::optional<double> stored;
    } cases[] = {
        {"12.5", 12.5}, {"922337203685477.5", 922337203685477.5}, {"-922337203685477.5", -922337203685477.5},
        {"922337203685477.58", std::nullopt}, {"922337203685477.5807", std::nullopt},
        {"-922337203685477.5808", std::nullopt}, {"1e20", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = storableAmount(c.text);
        ASSERT_EQ(v.has_value(), c.stored.has_value()) << c.text;
        if (v)
            EXPECT_EQ(*v, *c.stored) << c.text;
    }
}
