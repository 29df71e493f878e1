#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/sys/SysApi.h"

namespace {

constexpr int kGuard = 64;

// The helpers take the tables' own constant formats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

struct Result {
    int n;
    std::string text;
};

// Formats into a fresh buffer of nSize bytes, followed by guard bytes that
// must stay untouched.
template <typename... Args>
Result Format(int nSize, const char* pszFormat, Args... args) {
    char buf[256 + kGuard];
    std::memset(buf, '#', sizeof(buf));
    int n = clibSnprintf(buf, nSize, pszFormat, args...);
    for (int i = nSize > 0 ? nSize : 0; i < static_cast<int>(sizeof(buf)); i++) {
        EXPECT_EQ(buf[i], '#') << "written past the size at " << i << " for " << pszFormat;
    }
    return {n, nSize > 0 ? std::string(buf, strnlen(buf, static_cast<size_t>(nSize))) : ""};
}

// One conversion with one argument into a buffer of nSize bytes.
template <typename T>
struct Case {
    const char* pszFormat;
    T arg;
    int nSize;
    int nExpected;
    const char* pszText;
};

template <typename T, size_t N>
void CheckCases(const Case<T> (&cases)[N]) {
    for (const auto& c : cases) {
        Result r = Format(c.nSize, c.pszFormat, c.arg);
        EXPECT_EQ(r.n, c.nExpected) << c.pszFormat << " size " << c.nSize;
        EXPECT_EQ(r.text, c.pszText) << c.pszFormat << " size " << c.nSize;
    }
}

#pragma GCC diagnostic pop

TEST(VFormat, TextConversions) {
    const Case<const char*> cases[] = {
        {"%s", "abc", 16, 3, "abc"},
        {"%s", "abc", 4, 3, "abc"},    // the text and its zero just fit
        {"%s", "abcd", 4, -1, "abc"},  // no room for the zero: -1, cut and terminated
        {"%5s", "ab", 16, 5, "   ab"},
        {"%-5s", "ab", 16, 5, "ab   "},
        {"%05s", "ab", 16, 5, "000ab"},
        {"%-05s", "ab", 16, 5, "ab   "},  // "-" wins over "0"
        {"%.1s", "abc", 16, 3, "abc"},    // the precision is not applied
        {"%2s", "abcd", 16, 4, "abcd"},
        {"%s", nullptr, 16, 6, "<null>"},
        {"%8s", nullptr, 16, 8, "  <null>"},
        {"[%s]", "x", 16, 3, "[x]"},
        {"%5s", "ab", 4, -1, "   "},  // fill is cut at the size too
        {"%S", "wide", 16, 4, "wide"},
        {"%s", "", 1, 0, ""},
    };
    CheckCases(cases);
}

TEST(VFormat, IntegerConversions) {
    const Case<int> cases[] = {
        {"%d", -42, 16, 3, "-42"},
        {"%i", 7, 16, 1, "7"},
        {"%5d", 42, 16, 5, "   42"},
        {"%-5d|", 42, 16, 6, "42   |"},
        {"%05d", 42, 16, 5, "00042"},
        {"%+d", 42, 16, 3, "+42"},
        {"% d", 42, 16, 3, " 42"},
        {"%.3d", 7, 16, 3, "007"},  // numeric conversions keep their precision
        {"%x", 255, 16, 2, "ff"},
        {"%#X", 255, 16, 4, "0XFF"},
        {"%o", 8, 16, 2, "10"},
        {"%u", -1, 16, 10, "4294967295"},
        {"%hd", 65537, 16, 1, "1"},
        {"%hhu", 257, 16, 1, "1"},
        {"%c", 'A', 16, 1, "A"},
        {"%5c", 'A', 16, 1, "A"},   // no width for characters
        {"%c", 0x141, 16, 1, "A"},  // the low byte
        {"%d", 1234, 5, 4, "1234"},
        {"%d", 12345, 5, -1, "1234"},  // no room for the zero
        {"ab%c", 'c', 3, -1, "ab"},
        {"%d", 0, 0, -1, ""},  // size 0 writes nothing
        {"%d", 5, -1, -1, ""},
    };
    CheckCases(cases);
}

TEST(VFormat, FloatingConversions) {
    const Case<double> cases[] = {
        {"%.2f", 3.14159, 64, 4, "3.14"},
        {"%8.3f", 3.14159, 64, 8, "   3.142"},
        {"%g", 0.5, 64, 3, "0.5"},
        {"%e", 1500.0, 64, 12, "1.500000e+03"},
        {"%E", 1500.0, 64, 12, "1.500000E+03"},
        {"%G", 1e-10, 64, 5, "1E-10"},
        {"%-6.1f|", 2.25, 64, 7, "2.2   |"},
        {"%.2f", 3.14159, 4, -1, "3.1"},
    };
    CheckCases(cases);
}

TEST(VFormat, PercentAndLiterals) {
    EXPECT_EQ(Format(16, "100%%").text, "100%");
    EXPECT_EQ(Format(16, "100%%").n, 4);
    EXPECT_EQ(Format(16, "%%%d%%", 5).text, "%5%");
    EXPECT_EQ(Format(5, "abcd").n, 4);
    EXPECT_EQ(Format(4, "abcd").n, -1);
    EXPECT_EQ(Format(4, "abcd").text, "abc");
    EXPECT_EQ(Format(1, "").n, 0);
}

TEST(VFormat, ArgumentsStayAlignedAcrossLengths) {
    // Each conversion takes exactly its own argument, so the texts after
    // wider integers still come out right.
    Result r = Format(128, "%lld|%s|%ld|%s|%zu|%s|%hd|%s", 1LL << 40, "a", LONG_MIN, "b",
                      static_cast<size_t>(77), "c", static_cast<short>(-3), "d");
    char expected[128];
    std::snprintf(expected, sizeof(expected), "%lld|a|%ld|b|77|c|-3|d", 1LL << 40, LONG_MIN);
    EXPECT_EQ(r.text, expected);
    EXPECT_EQ(r.n, static_cast<int>(std::strlen(expected)));

    r = Format(128, "%jd|%td|%llx|%Lf|%s", static_cast<intmax_t>(-5), static_cast<ptrdiff_t>(9),
               0xABCDEF0123ULL, 1.5L, "end");
    EXPECT_EQ(r.text, "-5|9|abcdef0123|1.500000|end");
}

TEST(VFormat, WidthAndPrecisionFromArguments) {
    EXPECT_EQ(Format(32, "%*d|", 5, 42).text, "   42|");
    EXPECT_EQ(Format(32, "%*d|", -5, 42).text, "42   |");  // negative: left-aligned
    EXPECT_EQ(Format(32, "%*s|", 4, "ab").text, "  ab|");
    EXPECT_EQ(Format(32, "%-*s|", 4, "ab").text, "ab  |");
    EXPECT_EQ(Format(32, "%*s|", -4, "ab").text, "ab  |");
    EXPECT_EQ(Format(32, "%.*f|%s", 1, 2.25, "x").text, "2.2|x");
    // The precision of a text is taken from the arguments but not applied.
    EXPECT_EQ(Format(32, "%.*s|%d", 1, "abc", 7).text, "abc|7");
}

TEST(VFormat, PointerAndCount) {
    int nValue = 0;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "<%p>", static_cast<void*>(&nValue));
    EXPECT_EQ(Format(64, "<%p>", static_cast<void*>(&nValue)).text, expected);

    int nCount = -1;
    long long nLongCount = -1;
    Result r = Format(64, "abc%n-%d%lln", &nCount, 12, &nLongCount);
    EXPECT_EQ(r.text, "abc-12");
    EXPECT_EQ(nCount, 3);
    EXPECT_EQ(nLongCount, 6);
}

int FormatUnchecked(char* pszBuffer, int nSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = clibVSnprintf(pszBuffer, nSize, pszFormat, args);
    va_end(args);
    return n;
}

TEST(VFormat, OddFormats) {
    char buf[32];
    // A format that ends inside a conversion ends the output there.
    EXPECT_EQ(FormatUnchecked(buf, sizeof(buf), "abc%"), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(FormatUnchecked(buf, sizeof(buf), "abc%-5"), 3);
    EXPECT_STREQ(buf, "abc");
    // An unknown conversion takes no argument and stands as written.
    EXPECT_EQ(FormatUnchecked(buf, sizeof(buf), "%y|%d", 5), 4);
    EXPECT_STREQ(buf, "%y|5");
    // Far and near pointer lengths are accepted and ignored.
    EXPECT_EQ(FormatUnchecked(buf, sizeof(buf), "%Fs|%Nd", "far", 3), 5);
    EXPECT_STREQ(buf, "far|3");
}

TEST(VFormat, BufferPointerIsNotMoved) {
    char buf[16];
    char* p = buf;
    va_list none;
    auto call = [&](const char* pszFormat, ...) {
        va_start(none, pszFormat);
        int n = clibVFormat(&p, sizeof(buf), pszFormat, none);
        va_end(none);
        return n;
    };
    EXPECT_EQ(call("%s", "hello"), 5);
    EXPECT_EQ(p, buf);
    EXPECT_STREQ(buf, "hello");
}

int VFormatToStdout(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = clibVFormat(nullptr, 0, pszFormat, args);
    va_end(args);
    return n;
}

TEST(VFormat, NullAddressPrintsToStandardOutput) {
    testing::internal::CaptureStdout();
    int n1 = VFormatToStdout("v%d;", 1);
    int n2 = clibPrintf("p%s;", "2");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "v1;p2;");
    EXPECT_EQ(n1, 3);
    EXPECT_EQ(n2, 3);
}

TEST(Sprintf, UnboundedSize) {
    char buf[64];
    std::memset(buf, '#', sizeof(buf));
    EXPECT_EQ(clibSprintf(buf, "%s-%03d-%5s", "id", 7, "x"), 12);
    EXPECT_STREQ(buf, "id-007-    x");
    EXPECT_EQ(buf[13], '#');
    EXPECT_EQ(clibSnprintf(nullptr, 8, "%d", 1), -1);
}

}  // namespace
