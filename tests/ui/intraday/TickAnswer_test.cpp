// The tick answer's code field read as GB18030: what it decodes to, and
// that no field decodes past the bound the readers' callers rely on.
#include "ui/intraday/TickAnswer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/quote/hub/QimCoreWire.h"

namespace {

// A whole answer head (no records) whose 22-byte code field holds the bytes.
std::vector<uint8_t> Head(const std::string& field) {
    std::vector<uint8_t> body(kTickAnswerHead, 0);
    for (size_t i = 0; i < field.size() && i < kHubCodeBytes; ++i)
        body[2 + i] = static_cast<uint8_t>(field[i]);
    return body;
}

std::string Times(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(TickAnswerTest, CodeFieldDecodesWithinItsBound) {
    const std::string kTwo = "\x95\x95";           // one two-byte character
    const std::string kTwoUtf8 = "\xE6\x99\xBB";   // the same, three bytes
    const std::string kFour = "\x90\x30\x81\x30";  // U+10000, four bytes either way
    struct Case {
        const char* what;
        std::string field;
        std::string code;
    };
    const Case cases[] = {
        {"plain code", "600000", "600000"},
        {"two-byte characters fill the field", Times(kTwo, 11), Times(kTwoUtf8, 11)},
        {"a character cut at the end is dropped", Times(kTwo, 10) + "\x95", Times(kTwoUtf8, 10)},
        {"four-byte characters", Times(kFour, 5) + kTwo, Times("\xF0\x90\x80\x80", 5) + kTwoUtf8},
        {"bytes that do not decode", Times("\x80", 22), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TickAnswer a = ReadTickAnswer(Head(c.field), 1, "AGG", false);
        EXPECT_EQ(a.code, c.code);
        EXPECT_LE(a.code.size(), HubFieldTextBound(kHubCodeBytes));
    }
    EXPECT_EQ(HubFieldTextBound(kHubCodeBytes), 33u);
    // The fuzzer's find: a market byte, then 0x95 to the field's end.
    const std::vector<uint8_t> found(24, 0x95);
    std::vector<uint8_t> body = found;
    body[0] = 0;
    const TickAnswer a = ReadTickAnswer(body, 1, "AGG");
    EXPECT_FALSE(a.bWhole);
    EXPECT_EQ(a.code, Times(kTwoUtf8, 11));
}

}  // namespace
