// The input formatter's decision on texts being typed, as one table.
#include "ui/widgets/customTextFieldFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CustomTextFieldFormatterTest, AcceptsOrRejectsPartialTexts) {
    // One row holds the formatter's settings, the text as it would stand after the key press, and
    // whether it may stand. The texts are partial, so "12." and ".5" pass although they are no
    // finished numbers.
    struct Case {
        const char* name;
        int nMaxLength, nDecimals;
        bool bDot, bAlpha, bAll;
        std::string text;
        bool bAccepted;
    };
    // One digit over the default length of 100.
    const std::string k101Digits(101, '7');
    // The decimals limit counts the characters behind the point, letters included: "1.ab" has two
    // and passes, "1.abc" has three. With no decimals allowed "1." still passes, since nothing
    // follows the point yet. bAll lifts the rules on characters but not the length, which counts
    // characters and not bytes: two Chinese characters take six bytes and fit a length of 2.
    const Case cases[] = {
        {"empty always", 0, 2, false, false, false, "", true},
        {"defaults: digits", 100, 2, false, false, false, "123", true},
        {"defaults: a point", 100, 2, false, false, false, "1.5", false},
        {"defaults: a letter", 100, 2, false, false, false, "1a", false},
        {"defaults: a blank", 100, 2, false, false, false, "1 2", false},
        {"defaults: 101 digits", 100, 2, false, false, false, k101Digits, false},
        {"length 6: six digits", 6, 2, false, false, false, "123456", true},
        {"length 6: seventh digit", 6, 2, false, false, false, "1234567", false},
        {"dot: two decimals", 100, 2, true, false, false, "12.34", true},
        {"dot: trailing point", 100, 2, true, false, false, "12.", true},
        {"dot: leading point", 100, 2, true, false, false, ".5", true},
        {"dot: three decimals", 100, 2, true, false, false, "12.345", false},
        {"dot: second point", 100, 2, true, false, false, "1.2.", false},
        {"dot: second point at once", 100, 2, true, false, false, "1..", false},
        {"dot: letter refused without alpha", 100, 2, true, false, false, "1.a", false},
        {"dot and alpha: two letters after", 100, 2, true, true, false, "1.ab", true},
        {"dot and alpha: three letters after", 100, 2, true, true, false, "1.abc", false},
        {"dot and alpha: letter and digit after", 100, 2, true, true, false, "1.a2", true},
        {"dot and alpha: letters before", 100, 2, true, true, false, "ab12.3", true},
        {"alpha: code with letters", 100, 2, false, true, false, "SZ000001", true},
        {"alpha: not ASCII", 100, 2, false, true, false, "\xE4\xB8\xAD", false},
        {"alpha: a point without dot", 100, 2, false, true, false, "a.b", false},
        {"all: blanks and Chinese", 100, 2, false, false, true, "a b.\xE4\xB8\xAD\xE6\x96\x87",
         true},
        {"all: length in characters", 2, 2, false, false, true, "\xE4\xB8\xAD\xE6\x96\x87", true},
        {"all: over the length", 2, 2, false, false, true, "abc", false},
        {"no decimals allowed", 100, 0, true, false, false, "1.", true},
        {"no decimals allowed: one", 100, 0, true, false, false, "1.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customTextFieldFormatter f;
        f.maxLength = c.nMaxLength;
        f.ndotnum = c.nDecimals;
        f.showDot = c.bDot;
        f.showalpha = c.bAlpha;
        f.showAll = c.bAll;
        // The same formatter is then asked a second time with a short valid text, so a refused
        // text cannot influence the next answer. The row with length 0 is left out of that check,
        // as there even one digit is too long.
        EXPECT_EQ(f.isPartialStringValid(c.text), c.bAccepted);
        // The check leaves nothing behind for the next one.
        EXPECT_TRUE(f.isPartialStringValid(c.bDot ? "1." : "1") || c.nMaxLength == 0);
    }
}

TEST(CustomTextFieldFormatterTest, StartsWithTheDefaultsAndPassesTextsThrough) {
    customTextFieldFormatter f;
    EXPECT_EQ(f.maxLength, 100);
    EXPECT_EQ(f.ndotnum, 2);
    EXPECT_FALSE(f.showDot || f.showalpha || f.showAll);
    EXPECT_EQ(f.stringForObjectValue("12.5"), "12.5");
    std::string value;
    // Turning a text into a value checks nothing: "abc" comes through here although
    // isPartialStringValid refuses letters under these defaults.
    EXPECT_TRUE(f.getObjectValue(&value, "abc"));
    EXPECT_EQ(value, "abc");
}

}  // namespace
