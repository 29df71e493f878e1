/*
 * Checks the conversions between text and values in both directions: integers, fixed point,
 * versions, hex, arrays, colours, rectangles and yes/no words, plus character classes and a number
 * written to a profile file. The formatters take a buffer with its size and return the text, while
 * the parsers return the value or a count. Several tests feed a formatter's output back to its
 * parser, so the two must agree on the order and layout of the parts.
 */
#include "base/clib/ValueText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sys/Profile.h"
#include "tests/support/ScratchDir.h"

namespace {

// The checks share one buffer, so a result has to be compared before the next call overwrites it.
TEST(ValueText, IntegersToText) {
    char sz[64];
    EXPECT_STREQ(clibByteToStr(255, sz, sizeof(sz)), "255");
    EXPECT_STREQ(clibWordToStr(65535, sz, sizeof(sz)), "65535");
    EXPECT_STREQ(clibDWordToStr(4294967295u, sz, sizeof(sz)), "4294967295");
    EXPECT_STREQ(clibIntToStr(-5, sz, sizeof(sz), FALSE), "-5");
    EXPECT_STREQ(clibIntToStr(5, sz, sizeof(sz), TRUE), "+5");
    // A sign is written once, never "+-".
    EXPECT_STREQ(clibLongToStr(-5, sz, sizeof(sz), TRUE), "-5");
    EXPECT_STREQ(clibShortToStr(-32768, sz, sizeof(sz), FALSE), "-32768");
    EXPECT_STREQ(clibInt64ToStr(-5, sz, sizeof(sz), FALSE), "-5");
    // The positive counterpart of INT64_MIN does not fit in 64 signed bits, so its digits cannot
    // come from a plain change of sign.
    EXPECT_STREQ(clibInt64ToStr(INT64_MIN, sz, sizeof(sz), FALSE), "-9223372036854775808");
    EXPECT_STREQ(clibUInt64ToStr(UINT64_MAX, sz, sizeof(sz), FALSE), "18446744073709551615");
    EXPECT_STREQ(clibUInt64ToStr(7, sz, sizeof(sz), TRUE), "+7");
    EXPECT_STREQ(clibUIntToHexStr(0x1f, sz, sizeof(sz)), "0X1F");
    EXPECT_STREQ(clibDoubleToStr(2, sz, sizeof(sz), FALSE, 3.14159), "3.14");
    // The first argument is the number of decimals. 2.25 is an exact tie and goes to the even
    // digit, "2.2"; in the same way 2.5 without decimals gives "2".
    EXPECT_STREQ(clibFloatToStr(1, sz, sizeof(sz), TRUE, 2.25f), "+2.2");
    EXPECT_STREQ(clibDoubleToStr(0, sz, sizeof(sz), FALSE, 2.5), "2");
    // Cut at the buffer size, always terminated.
    EXPECT_STREQ(clibIntToStr(123456, sz, 4, FALSE), "123");
}

TEST(ValueText, TextToIntegers) {
    EXPECT_EQ(clibAtol(nullptr), 0);
    EXPECT_EQ(clibAtol("  -42xyz"), -42);
    EXPECT_EQ(clibAtol("12a"), 12);
    EXPECT_EQ(clibStrToUInt("0x1f"), 31u);
    EXPECT_EQ(clibStrToUInt(" 42 "), 42u);
    // A minus sign is accepted for an unsigned result and wraps round, so "-1" has all 32 bits
    // set.
    EXPECT_EQ(clibStrToUInt("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(clibStrToUInt("4294967296"), 0u);  // cut to 32 bits
    EXPECT_EQ(clibStrToUInt(nullptr), 0u);
    // Two minus signs cancel each other and a plus changes nothing, so "--5" is 5 and "-+5" is -5.
    EXPECT_EQ(clibStrToInt64("--5"), 5);
    EXPECT_EQ(clibStrToInt64("-+5"), -5);
    // Hex digits fill the bits directly: sixteen "F" set all 64, which reads as -1 when signed.
    EXPECT_EQ(clibStrToInt64(" 0XFFFFFFFFFFFFFFFF "), -1);
    EXPECT_EQ(clibStrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(clibStrToUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(clibStrToUInt64("0xff"), 255u);
    EXPECT_EQ(clibHexToUInt("ABC", 3), 0xABCu);
    EXPECT_EQ(clibHexToUInt("12345678", 8), 0x12345678u);
    // The count decides how many digits are read, so a count of 0 gives 0 whatever the text holds.
    EXPECT_EQ(clibHexToUInt("1234", 0), 0u);
}

TEST(ValueText, FixedPointAndDivisors) {
    EXPECT_EQ(clibFloatToFixed(2, -1.005f), -100);  // the float lies below 1.005
    EXPECT_EQ(clibFloatToFixed(2, 0.0f), 0);
    // Ties go up here, 2.5 to 3, while clibDoubleToStr writes the same number as "2". Text and
    // fixed-point results can therefore differ by one in the last digit.
    EXPECT_EQ(clibDoubleToFixed(0, 2.5), 3);
    EXPECT_EQ(clibDoubleToFixed(4, 1.23456), 12346);
    // The value comes first and the decimals second, the reverse of clibDoubleToFixed.
    EXPECT_DOUBLE_EQ(clibFixedToDouble(12345, 2), 123.45);
    EXPECT_FLOAT_EQ(clibFixedToFloat(-5, 1), -0.5f);
    EXPECT_DOUBLE_EQ(clibRoundHalfUp(1, 0.25), 0.3);
    EXPECT_DOUBLE_EQ(clibRoundHalfUp(1, 0.24), 0.2);
    EXPECT_DOUBLE_EQ(clibRoundHalfUp(0, 2.5), 3.0);
    EXPECT_DOUBLE_EQ(clibRoundHalfUp(0, 2.4), 2.0);
    EXPECT_EQ(clibGcd(12, 18), 6);
    EXPECT_EQ(clibGcd(1, 18), 1);
    EXPECT_EQ(clibLcm(4, 6), 12);
    EXPECT_EQ(clibLcm(1, 6), 6);
    const int values[] = {12, 18, 30};
    // The result is carried from item to item: 12 and 18 give 6, then 6 and 30 give 6. An empty
    // array gives 1, so the result can still be used as a divisor.
    EXPECT_EQ(clibGcdOfArray(values, 3), 6);
    EXPECT_EQ(clibGcdOfArray(values, 0), 1);
    const int one[] = {7};
    EXPECT_EQ(clibGcdOfArray(one, 1), 7);
    const int withOne[] = {12, 1, 30};
    EXPECT_EQ(clibGcdOfArray(withOne, 3), 1);
    const int lcm[] = {2, 3, 4};
    EXPECT_EQ(clibLcmOfArray(lcm, 3), 12);
}

TEST(ValueText, Versions) {
    char sz[32];
    EXPECT_STREQ(clibVersionToStr(static_cast<WORD>(6 << 8 | 5), 100, sz, sizeof(sz)), "6.05.100");
    // The low byte holds the minor, the next byte the major and the upper 16 bits the build. A
    // single minor digit counts as tenths, so "6.5.3" stores 50, while "6.05.3" stores 5.
    DWORD v = clibStrToVersionEx("6.5.3");
    EXPECT_EQ(v & 0xFF, 50u);
    EXPECT_EQ((v >> 8) & 0xFF, 6u);
    EXPECT_EQ(v >> 16, 3u);
    EXPECT_EQ(clibStrToVersionEx("6.05.3") & 0xFF, 5u);
    EXPECT_EQ(clibStrToVersionEx("1.2.3.4"), 0u);
    EXPECT_EQ(clibStrToVersionEx(nullptr), 0u);
    // Starts at 99 to show that a text without a build part sets the build to 0 instead of leaving
    // it alone.
    WORD wBuild = 99;
    EXPECT_EQ(clibStrToVersion("7", &wBuild), 7 << 8);
    EXPECT_EQ(wBuild, 0);
    EXPECT_STREQ(clibVersionExToStr(clibStrToVersionEx("6.10.2"), sz, sizeof(sz)), "6.10.2");
    // The float nearest to 6.12 lies slightly below it, so cutting its exact hundredths would give
    // 11; the minor has to come out as 12.
    EXPECT_EQ(clibFloatToVersion(6.12f), 6 << 8 | 12);
    auto ver = [](DWORD major, DWORD minor, DWORD build) {
        // The build sits in the highest bits, so comparing two versions as plain numbers would let
        // it decide first: 6.9 build 9 would beat 6.10 build 1. The comparison has to go by major,
        // then minor, then build.
        return build << 16 | major << 8 | minor;
    };
    EXPECT_GT(clibCompareVersionEx(ver(6, 10, 1), ver(6, 9, 9)), 0);   // minor decides
    EXPECT_GT(clibCompareVersionEx(ver(6, 10, 2), ver(6, 10, 1)), 0);  // build decides
    EXPECT_LT(clibCompareVersionEx(ver(5, 99, 9), ver(6, 0, 0)), 0);
    // A one-digit minor is tenths: "6.1" is 6.10, and "6.9" comes after "6.10".
    EXPECT_EQ(clibCompareVersionEx(clibStrToVersionEx("6.1.1"), clibStrToVersionEx("6.10.1")), 0);
    EXPECT_GT(clibCompareVersionEx(clibStrToVersionEx("6.9"), clibStrToVersionEx("6.10")), 0);
}

TEST(ValueText, HexAndRawBytes) {
    char sz[64];
    const BYTE data[] = {0x00, 0xAB, 0x7F};
    EXPECT_STREQ(clibBinToHex(data, 3, sz, sizeof(sz)), "00AB7F");
    std::strcpy(sz, "old");
    // Three bytes need six digits and a terminator, seven in all. With 6 nothing is written in
    // part: sz is emptied and the returned pointer is not sz, so callers must use the result and
    // not assume it is their buffer.
    const char* pResult = clibBinToHex(data, 3, sz, 6);
    EXPECT_NE(pResult, sz);
    EXPECT_STREQ(pResult, "");
    EXPECT_STREQ(sz, "");

    BYTE out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(clibHexToBin("00ab7f", out, sizeof(out)), 3);
    EXPECT_EQ(0, std::memcmp(out, data, 3));
    BYTE untouched[2] = {0x11, 0x22};
    // An odd number of digits is refused before the first byte is stored.
    EXPECT_EQ(clibHexToBin("abc", untouched, 2), 0);
    EXPECT_EQ(untouched[0], 0x11);
    EXPECT_EQ(clibHexToBin("", untouched, 2), 0);
    EXPECT_EQ(clibHexToBin("112233", untouched, 2), 0);
    // Only the first four characters are read, so the "zz" behind them does no harm.
    EXPECT_EQ(clibHexToBinN("1122zz", 4, out, sizeof(out)), 2);

    clibBin16 v = clibHexToBin16("000102030405060708090A0B0C0D0E0F");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(v.bytes[i], i);
    EXPECT_STREQ(clibBin16ToHex(&v, sz, sizeof(sz)), "000102030405060708090A0B0C0D0E0F");
    std::strcpy(sz, "keep");
    // Sixteen bytes need 33 characters with the terminator. A buffer of 32 is left untouched here,
    // whereas clibBinToHex empties one that is too small.
    EXPECT_STREQ(clibBin16ToHex(&v, sz, 32), "");
    EXPECT_STREQ(sz, "keep");
    // A text shorter than 32 digits gives sixteen zero bytes; the 01 in it is not kept.
    clibBin16 zero = clibHexToBin16("0001");
    for (BYTE b : zero.bytes)
        EXPECT_EQ(b, 0);
}

TEST(ValueText, IntegerArrays) {
    char sz[128];
    const int values[] = {1, -2, 255};
    EXPECT_STREQ(clibIntArrayToStr(values, 3, FALSE, sz, sizeof(sz)), "[1,-2,255]");
    // Hex items have eight digits, and a negative number appears as its two's complement, so -2 is
    // FFFFFFFE.
    EXPECT_STREQ(clibIntArrayToStr(values, 3, TRUE, sz, sizeof(sz)),
                 "[00000001,FFFFFFFE,000000FF]");
    EXPECT_STREQ(clibIntArrayToStr(values, 0, FALSE, sz, sizeof(sz)), "[]");
    const UINT uvalues[] = {4294967295u};
    EXPECT_STREQ(clibUIntArrayToStr(uvalues, 1, FALSE, sz, sizeof(sz)), "[4294967295]");

    int out[8] = {};
    // Empty items are skipped and not stored as 0, so "1,,2" fills two slots.
    EXPECT_EQ(clibStrToIntArray("1,,2", out, 8), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(clibStrToIntArray("", out, 8), 0);
    EXPECT_EQ(clibStrToIntArray("1,2,3", out, 2), -1);
    UINT uout[4] = {};
    EXPECT_EQ(clibStrToUIntArray("0x10, 7", uout, 4), 2);
    EXPECT_EQ(uout[0], 16u);
    EXPECT_EQ(uout[1], 7u);
    std::string many;
    for (int i = 0; i < 64; ++i)
        many += (i ? "," : "") + std::to_string(i % 10);
    // Room for 100 values rules out the caller's array as the cause of the two results below; they
    // come from a limit inside the parser.
    int big[100];
    EXPECT_EQ(clibStrToIntArray(many.c_str(), big, 100), -1);  // exactly 64 items
    EXPECT_EQ(clibStrToIntArray((many + ",1").c_str(), big, 100), 0);
}

TEST(ValueText, BooleansColoursRectangles) {
    char sz[32];
    struct {
        const char* text;
        BOOL value;
    } bools[] = {{"yes", TRUE}, {"True", TRUE}, {"1", TRUE},     {"on", FALSE},
                 {"0", FALSE},  {"", FALSE},    {nullptr, FALSE}};
    for (const auto& c : bools)
        EXPECT_EQ(clibStrToBool(c.text), c.value) << (c.text ? c.text : "NULL");
    EXPECT_STREQ(clibBoolToStr(TRUE, sz, sizeof(sz)), "YES");
    EXPECT_STREQ(clibBoolToStr(FALSE, sz, sizeof(sz)), "NO");

    // COLORREF keeps red in its lowest byte while the text starts with red, so the bytes change
    // places: "rgb(1,2,3)" becomes 0x00030201. With eight digits the first pair goes to the top
    // byte. Text that cannot be read gives 0, which is also black, so a caller cannot tell the two
    // apart.
    struct {
        const char* text;
        COLORREF value;
    } colours[] = {{"RGB(255,0,0)", 0x000000FF},
                   {"FF0000", 0x000000FF},
                   {"0xff0000", 0x000000FF},
                   {"rgb(1,2,3)", 0x00030201},
                   {"80FF0000", 0x800000FF},
                   {"RGB(256,1)", 0},
                   {"FFF", 0},
                   {nullptr, 0}};
    for (const auto& c : colours)
        EXPECT_EQ(clibStrToColor(c.text), c.value) << (c.text ? c.text : "NULL");
    // The top byte is written only when it is not zero, which makes the text six or eight digits
    // long.
    EXPECT_STREQ(clibColorToStr(0x00102030, sz, sizeof(sz)), "302010");
    EXPECT_STREQ(clibColorToStr(0x800000FF, sz, sizeof(sz)), "80FF0000");

    RECT rc = {1, 2, 3, 4};
    // The text runs left, right, top, bottom, while RECT is declared left, top, right, bottom; {1,
    // 2, 3, 4} is therefore written as "1,3,2,4". Saved text depends on this order.
    EXPECT_STREQ(clibRectToStr(&rc, sz, sizeof(sz)), "1,3,2,4");
    RECT back = clibStrToRect(sz);
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.top, 2);
    EXPECT_EQ(back.right, 3);
    EXPECT_EQ(back.bottom, 4);
    // Two numbers fill left and right, not left and top; the fields without a number become 0.
    RECT partial = clibStrToRect("5,6");
    EXPECT_EQ(partial.left, 5);
    EXPECT_EQ(partial.right, 6);
    EXPECT_EQ(partial.top, 0);
    POINT pt = {-7, 8};
    EXPECT_STREQ(clibPointToStr(&pt, sz, sizeof(sz)), "-7,8");
    POINT pt2 = clibStrToPoint(sz);
    EXPECT_EQ(pt2.x, -7);
    EXPECT_EQ(pt2.y, 8);
    SIZE size = {640, 480};
    EXPECT_STREQ(clibSizeToStr(&size, sz, sizeof(sz)), "640,480");
    SIZE size2 = clibStrToSize("640,480");
    EXPECT_EQ(size2.cx, 640);
    EXPECT_EQ(size2.cy, 480);
}

TEST(ValueText, CharacterClasses) {
    // Some classes also limit the dots: a decimal takes one, so "1.2.5" fails, and an address
    // fails with the four dots of "1.2.3.4.5". A class number that is not known, such as 99,
    // accepts the text as CLIB_CHARS_ANY does.
    struct {
        const char* text;
        int nClass;
        BOOL ok;
    } cases[] = {
        {"0123", CLIB_CHARS_DIGITS, TRUE},      {"01a", CLIB_CHARS_DIGITS, FALSE},
        {"abcXYZ", CLIB_CHARS_LETTERS, TRUE},   {"ab1", CLIB_CHARS_LETTERS, FALSE},
        {"ab1", CLIB_CHARS_ALNUM, TRUE},        {"ab-1", CLIB_CHARS_ALNUM, FALSE},
        {"12.5", CLIB_CHARS_DECIMAL, TRUE},     {"1.2.5", CLIB_CHARS_DECIMAL, FALSE},
        {"a.b@c1", CLIB_CHARS_MAIL, TRUE},      {"a b", CLIB_CHARS_MAIL, FALSE},
        {"10.0.0.1", CLIB_CHARS_ADDRESS, TRUE}, {"1.2.3.4.5", CLIB_CHARS_ADDRESS, FALSE},
        {"any thing", CLIB_CHARS_ANY, TRUE},    {"any thing", 99, TRUE},
        {"", CLIB_CHARS_DIGITS, TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clibCheckChars(c.text, c.nClass), c.ok) << c.text << " class " << c.nClass;
}

TEST(ValueText, WritePrivateProfileIntWritesDecimalText) {
    ScratchDir dir;
    std::string path = dir / "v.ini";
    ASSERT_TRUE(WritePrivateProfileInt("Sec", "Key", -12, path.c_str()));
    char sz[32];
    GetPrivateProfileString("Sec", "Key", "", sz, sizeof(sz), path.c_str());
    EXPECT_STREQ(sz, "-12");
    // In the Windows API, null for section, key and text flushes the cached profile. The call
    // stands here while dir, which holds the file, still exists.
    WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
}

}  // namespace
