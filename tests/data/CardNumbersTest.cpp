// Card numbers masked in payment texts: Luhn-valid numbers written in a card's layout, whatever
// spaces or dashes of any script stand between their groups, keep only their last four digits;
// dates, amounts, other numbers and words stay exactly as typed, and a masked text masks to itself.

#include "data/CardNumbers.h"
#include "platform/db/Format.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Masks, and checks what every masking keeps: the length, and a masked text masks to itself.
QString masked(const QString& text)
{
    const QString once = data::maskCardNumbers(text);
    EXPECT_EQ(once.size(), text.size()) << qPrintable(text);
    EXPECT_EQ(data::maskCardNumbers(once), once) << "twice: " << qPrintable(text);
    return once;
}

QString digitsOf(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

} // namespace

TEST(CardNumbers, MasksLuhnValidNumbersInACardsLayout)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"CREDIT CARD : 4111111111111111", "CREDIT CARD : ************1111"},
        {"CREDIT CARD : 4111 1111 1111 1111", "CREDIT CARD : **** **** **** 1111"},
        {"CREDIT CARD : 4111-1111-1111-1111 EXP 12/27", "CREDIT CARD : ****-****-****-1111 EXP 12/27"},
        {"CREDIT CARD : 378282246310005", "CREDIT CARD : ***********0005"},             // 15 digits
        {"CREDIT CARD : 3782 822463 10005", "CREDIT CARD : **** ****** *0005"},         // 4-6-5
        {"CREDIT CARD : 3056 930902 5904", "CREDIT CARD : **** ****** 5904"},           // 4-6-4
        {"4222222222222", "*********2222"},                                               // 13 digits
        {"4222 2222 2222 2", "**** **** *222 2"},                                         // 4-4-4-1
        {"3782 8224 6310 005", "**** **** ***0 005"},                                     // 4-4-4-3, 15
        {"6222 0200 0000 0000 000", "**** **** **** ***0 000"},                          // 4-4-4-4-3, 19
        {"6011 0009 9013 9424 123", "**** **** **** 9424 123"},   // 19 fail, the first 16 pass
        {"4111 1111 1111 1111 1225", "**** **** **** 1111 1225"},                      // card, then expiry
        {"4111 1111 1111 1111 12/27", "**** **** **** 1111 12/27"},                    // expiry glued to it
        {"CHECK : 4111  1111 1111 1111", "CHECK : ****  **** **** 1111"},               // two blanks
        {"4111\t1111\t1111\t1111", "****\t****\t****\t1111"},                         // tabs
        {"4111 - 1111 - 1111 - 1111", "**** - **** - **** - 1111"},                       // " - "
        {"CARD 4111 -- 1111\t 1111  -  1111 OK", "CARD **** -- ****\t ****  -  1111 OK"}, // mixed
        {"CREDIT CARD : VISA 4111111111111111 JOHN", "CREDIT CARD : VISA ************1111 JOHN"},
        {"CARD:4111111111111111.", "CARD:************1111."},              // a sign before, a full stop after
        {"(4111 1111 1111 1111)", "(**** **** **** 1111)"},
        {"12 4111 1111 1111 1111", "12 **** **** **** 1111"},                           // a number before
        {"CASH 4111 1111 1111 1111 PAID 12.50 ON 01/04/2024", "CASH **** **** **** 1111 PAID 12.50 ON 01/04/2024"},
        {"CHECK : 5555555555554444 CREDIT CARD", "CHECK : ************4444 CREDIT CARD"},
        {"01/04/2024 4111 1111 1111 1111", "01/04/2024 **** **** **** 1111"},           // a date before
        // No card number: the check fails, too few digits, no digits at all.
        {"CREDIT CARD : 4111111111111112", "CREDIT CARD : 4111111111111112"},
        {"CREDIT CARD : 4111 1111 1111 1112", "CREDIT CARD : 4111 1111 1111 1112"},
        {"CHECK : 123456789012", "CHECK : 123456789012"},
        {"PAID 12.50 - 13.75", "PAID 12.50 - 13.75"},
        {"CASH", "CASH"},
        {"CHECK :", "CHECK :"},
        {"CREDIT CARD :", "CREDIT CARD :"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(masked(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST(CardNumbers, LeavesEverythingElseAsTyped)
{
    // Each text holds digits that pass the Luhn check (`luhn`), so only their layout or what
    // they touch keeps them in the clear.
    struct Case {
        const char* text;
        const char* luhn;
    };
    const Case cases[] = {
        {"Warranty 01/04/2024 - 07/04/2024", "0104202407042024"},        // 2-2-4 - 2-2-4
        {"Warranty 01 04 2024 - 07 04 2024", "0104202407042024"},        // the same with blanks
        {"15.01.2024 14.01.2025", "1501202414012025"},                   // dotted
        {"2024-01-04 - 2024-07-04", "2024010420240704"},                 // 4-2-2 - 4-2-2
        {"2024 01 04 2024 07 04", "2024010420240704"},
        {"4111.1111.1111.1111", "4111111111111111"},                     // dots are no separators
        {"4111/1111/1111/1111", "4111111111111111"},                     // nor are slashes
        {"4111 11111 111 1111", "4111111111111111"},                     // 4-5-3-4
        {"41 1111 1111 1111 11", "4111111111111111"},                    // 2-4-4-4-2
        {"411111 1111111111", "4111111111111111"},                       // 6-10
        {"41111111 11111111", "4111111111111111"},                       // 8-8
        {"4111 1111 1117", "411111111117"},                              // 12 digits
        {"A4111111111111111", "4111111111111111"},                       // glued to a letter
        {"4111111111111111B", "4111111111111111"},
        {"VIN 1HG4111111111111111", "4111111111111111"},
        {"12.4111111111111111", "4111111111111111"},                     // glued to other digits
        {"4111111111111111.50", "4111111111111111"},
        {"04/4111 1111 1111 1111", "4111111111111111"},
        {"4111 1111 1111 1111/27", "4111111111111111"},
        {"CHECK : 12345678901234567894", "12345678901234567894"},        // 20 digits
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(data::passesLuhn(c.luhn)) << c.luhn;
        EXPECT_EQ(masked(QString::fromUtf8(c.text)), QString::fromUtf8(c.text));
    }
}

TEST(CardNumbers, NoDateRangeOfAYearIsMasked)
{
    // Every range starting on a day of 2024, in the ways ranges are written; about one in ten
    // has digits that pass the Luhn check.
    struct Form {
        const char* picture;
        const char* between;
        int months;
        int days;
    };
    const Form forms[] = {
        {"mm/dd/yyyy", " - ", 6, 0},   {"mm/dd/yyyy", " - ", 0, 182}, {"dd/mm/yyyy", " - ", 6, 0},
        {"dd.mm.yyyy", " ", 12, -1},   {"dd.mm.yyyy", " - ", 6, 0},   {"yyyy-mm-dd", " - ", 6, 0},
        {"yyyy-mm-dd", " ", 6, 0},     {"dd mm yyyy", " - ", 6, 0},   {"mm/dd/yyyy", "\u00A0\u2013\u00A0", 6, 0},
        {"dd-mm-yyyy", "\u2014", 6, 0},
    };
    for (const Form& f : forms) {
        int passing = 0;
        for (QDate from(2024, 1, 1); from.year() == 2024; from = from.addDays(1)) {
            const QDate to = from.addMonths(f.months).addDays(f.days);
            const QString text = "Warranty " + db::formatDate(from, f.picture) + QString::fromUtf8(f.between)
                + db::formatDate(to, f.picture);
            passing += data::passesLuhn(digitsOf(text)) ? 1 : 0;
            ASSERT_EQ(masked(text), text);
        }
        EXPECT_GT(passing, 20) << f.picture << " ranges passing the check";
    }
}

TEST(CardNumbers, AnySpaceOrDashJoinsTheGroups)
{
    // Every space and every dash of any script, as pasted from web pages and documents, plus tab.
    QList<QString> separators{"\t"};
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Separator_Space || category == QChar::Punctuation_Dash)
            separators.append(QString::fromUcs4(&c, 1));
    }
    for (const char* common : {" ", "-", "\u00A0", "\u2007", "\u2009", "\u202F", "\u3000", "\u2010", "\u2011",
                               "\u2013", "\u2014", "\u2015", "\uFE63", "\uFF0D", "\U00010EAD"})
        EXPECT_TRUE(separators.contains(QString::fromUtf8(common))) << common;
    for (const QString& s : separators) {
        const QString hex = QString::number(s.toUcs4().value(0), 16);
        SCOPED_TRACE(hex.toStdString());
        // Alone, doubled, and in a run with a blank and a hyphen.
        for (const QString& between : {s, s + s, " " + s + "-"}) {
            const QString visa = QStringList{"4111", "1111", "1111", "1111"}.join(between);
            const QString visaMasked = QStringList{"****", "****", "****", "1111"}.join(between);
            EXPECT_EQ(masked("CREDIT CARD : " + visa), "CREDIT CARD : " + visaMasked);
            const QString amex = QStringList{"3782", "822463", "10005"}.join(between);
            const QString amexMasked = QStringList{"****", "******", "*0005"}.join(between);
            EXPECT_EQ(masked(amex + " EXP 12/27"), amexMasked + " EXP 12/27");
            const QString range = QStringList{"01/04/2024", "07/04/2024"}.join(between);
            EXPECT_EQ(masked(range), range);
            const QString dates = QStringList{"2024", "01", "04", "2024", "07", "04"}.join(between);
            EXPECT_EQ(masked(dates), dates);
        }
    }
}

TEST(CardNumbers, MaskingTwiceKeepsTheNumbersAfterAMaskedOne)
{
    // After the first card the groups "1111 5555 5555 5555 4444" hold no card from "1111" on,
    // and "5555 5555 5555 4444" is one: masking again must not find a new one across them.
    const QString once = data::maskCardNumbers("4111 1111 1111 1111 5555 5555 5555 4444");
    EXPECT_EQ(once, "**** **** **** 1111 **** **** **** 4444");
    EXPECT_EQ(data::maskCardNumbers(once), once);
}

TEST(CardNumbers, Luhn)
{
    EXPECT_TRUE(data::passesLuhn("79927398713"));
    EXPECT_FALSE(data::passesLuhn("79927398710"));
    EXPECT_FALSE(data::passesLuhn(""));
    EXPECT_FALSE(data::passesLuhn("4111*111"));
}
