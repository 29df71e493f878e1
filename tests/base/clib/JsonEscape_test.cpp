#include "base/clib/JsonEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(JsonEscape, Table) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a\tb/c", "a\\tb\\/c"},
        {"\b\f\n\r", "\\b\\f\\n\\r"},
        {"\"q\" \\", "\\\"q\\\" \\\\"},
        {"\x01\x7f\xb0\xa1", "\x01\x7f\xb0\xa1"},  // copied unchanged
        {"", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        int n = clibJsonEscape(c.pszIn, buf, sizeof(buf));
        ASSERT_GE(n, 0) << c.pszIn;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.pszOut);
    }
}

TEST(JsonEscape, Room) {
    char buf[4];
    EXPECT_EQ(clibJsonEscape("abcd", buf, 4), 4);  // no terminating zero is written
    EXPECT_EQ(clibJsonEscape("abcde", buf, 4), -1);
    EXPECT_EQ(clibJsonEscape("abc\n", buf, 4), -1);  // the pair does not fit
    EXPECT_EQ(clibJsonEscape("ab\n", buf, 4), 4);
}

}  // namespace
