// Card numbers masked in payment texts: Luhn-valid runs of 13 to 19 digits, whatever blanks,
// tabs, dashes, dots or slashes stand between their groups, keep only their last four digits; everything else stays, and a
// masked text masks to itself.

#include "data/CardNumbers.h"

#include <gtest/gtest.h>

TEST(CardNumbers, MasksLuhnValidRunsOnly)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"CREDIT CARD : 4111111111111111", "CREDIT CARD : ************1111"},
        {"CREDIT CARD : 4111 1111 1111 1111", "CREDIT CARD : **** **** **** 1111"},
        {"CREDIT CARD : 4111-1111-1111-1111 EXP 12/27", "CREDIT CARD : ****-****-****-1111 EXP 12/27"},
        {"CREDIT CARD : 4111111111111112", "CREDIT CARD : 4111111111111112"},           // Luhn fails
        {"CREDIT CARD : 378282246310005", "CREDIT CARD : ***********0005"},             // 15 digits
        {"4222222222222", "*********2222"},                                               // 13 digits
        {"6222 0200 0000 0000 000", "**** **** **** ***0 000"},                          // 19 digits
        {"6011 0009 9013 9424 123", "**** **** **** 9424 123"},   // 19 fail, the first 16 pass
        {"4111 1111 1111 1111 1225", "**** **** **** 1111 1225"},                      // card, then expiry
        {"CHECK : 123456789012", "CHECK : 123456789012"},                                 // 12 digits
        {"CHECK : 12345678901234567893", "CHECK : 12345678901234567893"},                 // 20 digits
        {"CHECK : 4111  1111 1111 1111", "CHECK : ****  **** **** 1111"},               // two blanks
        {"4111\t1111\t1111\t1111", "****\t****\t****\t1111"},                         // tabs
        {"4111.1111.1111.1111", "****.****.****.1111"},                                   // dots
        {"4111/1111/1111/1111", "****/****/****/1111"},                                   // slashes
        {"4111 - 1111 - 1111 - 1111", "**** - **** - **** - 1111"},                       // " - "
        {"CARD 4111 -./ 1111\t 1111  -  1111 OK", "CARD **** -./ ****\t ****  -  1111 OK"}, // mixed
        {"CREDIT CARD : 4111 1111 1111 1112", "CREDIT CARD : 4111 1111 1111 1112"},     // Luhn fails
        {"CHECK", "CHECK"},
        {"CREDIT CARD", "CREDIT CARD"},
        {"PAID 12.50 - 13.75", "PAID 12.50 - 13.75"},
        {"CASH", "CASH"},
        {"CREDIT CARD : VISA 4111111111111111 JOHN", "CREDIT CARD : VISA ************1111 JOHN"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString masked = data::maskCardNumbers(QString::fromUtf8(c.text));
        EXPECT_EQ(masked, QString::fromUtf8(c.masked)) << c.text;
        EXPECT_EQ(masked.size(), qsizetype(strlen(c.text)));
        EXPECT_EQ(data::maskCardNumbers(masked), masked) << "twice: " << c.text;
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
