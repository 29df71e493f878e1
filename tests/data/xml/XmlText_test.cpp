#include "data/xml/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlText, AsciiTest) {
    std::string text(1000, 'a');
    EXPECT_TRUE(XmlIsAscii(text.data(), text.size()));
    for (size_t at : {0u, 7u, 8u, 500u, 999u}) {
        std::string t = text;
        t[at] = '\x80';
        EXPECT_FALSE(XmlIsAscii(t.data(), t.size())) << at;
    }
    EXPECT_TRUE(XmlIsAscii("", 0));
}

TEST(XmlText, CodePagesThatKeepAscii) {
    for (UINT cp : {0u, 936u, 1252u, 54936u, 65001u})
        EXPECT_TRUE(XmlCodePageKeepsAscii(cp)) << cp;
    for (UINT cp : {950u, 65000u, 1200u})
        EXPECT_FALSE(XmlCodePageKeepsAscii(cp)) << cp;
}

TEST(XmlText, ConversionsThroughUtf16) {
    CXmlWorkBlock out;
    const char kUtf8[] = "a\xe4\xb8\xad\xe6\x96\x87z";
    ASSERT_EQ(XmlConvertText(kUtf8, 8, 65001, 936, out), 6);
    EXPECT_STREQ(out.Get(), "a\xd6\xd0\xce\xc4z");
    CXmlWorkBlock back;
    ASSERT_EQ(XmlConvertText(out.Get(), 6, 936, 65001, back), 8);
    EXPECT_STREQ(back.Get(), kUtf8);
    ASSERT_EQ(XmlConvertText("plain", 5, 65001, 936, out), 5);
    EXPECT_STREQ(out.Get(), "plain");
    EXPECT_EQ(XmlConvertText("plain", 5, 65000, 936, out), -1);
    EXPECT_EQ(XmlConvertText(kUtf8, 8, 65001, 950, out), -1);
    EXPECT_EQ(XmlConvertText("", 0, 65001, 936, out), -1);
    // Large texts go to the heap.
    std::string big(100000, 'b');
    big += "\xe4\xb8\xad";
    ASSERT_EQ(XmlConvertText(big.data(), static_cast<int>(big.size()), 65001, 936, out), 100002);
    EXPECT_GE(out.Size(), 100003u);
}

}  // namespace
