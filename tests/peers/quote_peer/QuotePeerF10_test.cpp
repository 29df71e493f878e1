// quote_peer's company information: the generated file and its chapters,
// the scenario lines, and the two answers with their faults, read back with
// the wire tables and iconv.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/peers/common/F10Answers.h"
#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/quote_peer/QuotePeerChannel.h"
#include "tests/peers/quote_peer/QuotePeerF10.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/support/IconvOracle.h"

namespace quotepeer {
namespace {

// Little-endian: the bytes FF 7F give 32767. Going through uint8_t keeps a byte above 0x7F from
// being sign-extended over the other one.
int16_t I16(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
int32_t I32(const std::string& b, size_t at) {
    uint32_t u = 0;
    // Each byte is widened to uint32_t before the shift, so moving the top byte by 24 bits cannot
    // overflow an int.
    for (size_t i = 0; i < 4; ++i)
        u |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
    return static_cast<int32_t>(u);
}

// Bytes that are not whole GB18030 characters give a marker text, which makes the comparison fail
// visibly.
std::string Utf8(const std::string& gb) {
    iconvoracle::CIconv cv("UTF-8", "GB18030");
    std::string out;
    return cv.Convert(gb.data(), gb.size(), out) ? out : "<invalid>";
}

// Bytes 03 12 are 4611 with the low byte first. The code replaces as many zero bytes as it has
// characters, so the request stays 14 bytes long and a shorter code is zero-padded.
std::string TitleRequest(int nMarket, const std::string& code) {
    std::string b(14, '\0');
    b[0] = 0x03;
    b[1] = 0x12;
    b[2] = static_cast<char>(nMarket & 0xFF);
    b[3] = static_cast<char>(nMarket >> 8 & 0xFF);
    b.replace(4, code.size(), code);
    b[13] = 1;
    return b;
}

std::string TextRequest(int nMarket, const std::string& code, const peer::F10Title& t) {
    std::string b = TitleRequest(nMarket, code);
    b[0] = 0x04;
    // Clears the byte TitleRequest set, since in this longer layout it lies inside the path field,
    // which runs from 12 up to the offset at 92.
    b[13] = 0;
    b.resize(104, '\0');
    b.replace(12, t.path.size(), t.path);
    for (size_t i = 0; i < 4; ++i) {
        b[92 + i] = static_cast<char>(static_cast<uint32_t>(t.nOffset) >> (8 * i) & 0xFF);
        b[96 + i] = static_cast<char>(static_cast<uint32_t>(t.nLength) >> (8 * i) & 0xFF);
    }
    b[103] = 1;
    return b;
}

TEST(QuotePeerF10, GeneratedFileHoldsTheChaptersWithTheirTables) {
    const F10Book::File f = F10Book::MakeFile(1, "600000", 20);
    ASSERT_EQ(f.titles.size(), 20u);
    int32_t nAt = 0;
    // Each chapter must start where the one before ended, and the last must end with the file, so
    // there are no gaps or overlaps.
    for (const peer::F10Title& t : f.titles) {
        EXPECT_EQ(t.nOffset, nAt);
        EXPECT_EQ(t.path, f.path);
        EXPECT_LE(t.titleGb.size(), 11u);
        // The length field of the text answer is a signed 16-bit number, so a whole chapter has to
        // fit in it.
        ASSERT_LT(t.nLength, INT16_MAX);
        const std::string text = Utf8(f.bytes.substr(size_t(t.nOffset), size_t(t.nLength)));
        // Finding the chapter's own heading in its slice shows that the offsets count GB18030
        // bytes and cut between characters.
        EXPECT_NE(text.find("【" + Utf8(t.titleGb) + "】"), std::string::npos);
        for (const char* box : {"┌─", "┬", "┐", "│", "｜", "├", "┼", "┤", "└", "┴", "┘"})
            EXPECT_NE(text.find(box), std::string::npos) << box;
        nAt += t.nLength;
    }
    EXPECT_EQ(size_t(nAt), f.bytes.size());
    EXPECT_EQ(Utf8(f.titles[0].titleGb), "公司概况");
    EXPECT_EQ(Utf8(f.titles[2].titleGb), "股本结构");
    // The cut ends on the first byte of a double-byte character.
    const std::string gb = peer::ToGb18030("ab公司\r\n");
    // "ab" takes bytes 0 and 1, the two characters start at 2 and 4, so the last lead byte is at 4
    // and the cut is 5 long. Without a double-byte character the full length comes back.
    EXPECT_EQ(F10Book::HalfCharacterCut(gb), 5u);
    EXPECT_EQ(F10Book::HalfCharacterCut("abc"), 3u);
}

TEST(QuotePeerF10, LinesAndAnswers) {
    F10Book book;
    std::string why;
    // Each line breaks one rule: no code, a market that is no number, 21 titles, an unknown word,
    // another function, a status above 0, a length beyond int16_t, and an unknown fault word.
    for (const char* bad :
         {"f10 0", "f10 x 000001", "f10 0 000001 titles=21", "f10 0 1 x=1", "f10fault 4650 count=1",
          "f10fault 4611 status=1", "f10fault 4612 length=40000", "f10fault 4611 what"}) {
        EXPECT_FALSE(book.Apply(SplitWords(bad), &why)) << bad;
    }
    ASSERT_TRUE(book.Apply(SplitWords("f10 0 000001 titles=3"), &why)) << why;
    ChannelRule rule;
    // An unserved security and an unreadable request are both declined, and the rule must stay
    // untouched.
    EXPECT_FALSE(book.Answer(TitleRequest(0, "000002"), &rule));
    EXPECT_FALSE(book.Answer("short", &rule));
    EXPECT_FALSE(rule.bBody);

    ASSERT_TRUE(book.Answer(TitleRequest(0, "000001"), &rule));
    const F10Book::File f = F10Book::MakeFile(0, "000001", 3);
    // A two-byte count is followed by records of 100 bytes, with the path at 12, the offset at 92
    // and the length at 96 of each. The checks read the second and third records, so a wrong
    // record size would show.
    ASSERT_EQ(rule.body.size(), 2u + 3 * 100);
    EXPECT_EQ(I16(rule.body, 0), 3);
    EXPECT_EQ(rule.body.substr(2 + 100 + 12, f.path.size()), f.path);
    EXPECT_EQ(I32(rule.body, 2 + 200 + 92), f.titles[2].nOffset);
    EXPECT_EQ(I32(rule.body, 2 + 200 + 96), f.titles[2].nLength);

    rule = ChannelRule();
    ASSERT_TRUE(book.Answer(TextRequest(0, "000001", f.titles[1]), &rule));
    // The text answer has the market at 0, the zero-padded code at 2, the length at 10 and the
    // text from 12.
    EXPECT_EQ(I16(rule.body, 0), 0);
    EXPECT_EQ(rule.body.substr(2, 8), std::string("000001\0\0", 8));
    EXPECT_EQ(I16(rule.body, 10), f.titles[1].nLength);
    EXPECT_EQ(rule.body.substr(12),
              f.bytes.substr(size_t(f.titles[1].nOffset), size_t(f.titles[1].nLength)));

    // Faults, each for the next answer only.
    struct Case {
        const char* line;
        bool bTitle;
        std::function<void(const ChannelRule&)> check;
    };
    // Two of the checks below capture this by reference, so it has to outlive the cases.
    const std::string slice =
        f.bytes.substr(size_t(f.titles[1].nOffset), size_t(f.titles[1].nLength));
    const Case cases[] = {
        {"f10fault 4611 count=30 times=1", true,
         [](const ChannelRule& r) {
             // The count claims 30 titles while the body still carries three: 2 + 3 * 100 = 302
             // bytes.
             EXPECT_EQ(I16(r.body, 0), 30);
             EXPECT_EQ(r.body.size(), 302u);
         }},
        {"f10fault 4612 code=000002 market=1 times=1", false,
         [](const ChannelRule& r) {
             EXPECT_EQ(I16(r.body, 0), 1);
             EXPECT_EQ(r.body.substr(2, 6), "000002");
         }},
        {"f10fault 4612 length=32767 times=1", false,
         [&](const ChannelRule& r) {
             EXPECT_EQ(I16(r.body, 10), 32767);
             EXPECT_EQ(r.body.substr(12), slice);
         }},
        {"f10fault 4612 half times=1", false,
         [&](const ChannelRule& r) {
             const std::string cut = r.body.substr(12);
             // Here the length field agrees with the shortened text; only the broken last
             // character is wrong.
             EXPECT_EQ(size_t(I16(r.body, 10)), cut.size());
             EXPECT_EQ(cut, slice.substr(0, F10Book::HalfCharacterCut(slice)));
             EXPECT_GE(static_cast<uint8_t>(cut.back()), 0x81);
         }},
        {"f10fault 4612 status=0 times=1", false,
         [](const ChannelRule& r) { EXPECT_TRUE(r.bSilent); }},
        {"f10fault 4612 status=-1 times=1", false,
         [](const ChannelRule& r) { EXPECT_TRUE(r.bBadZip); }},
        {"f10fault 4611 status=-2 times=1", true,
         [](const ChannelRule& r) { EXPECT_TRUE(r.bClose); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(book.Apply(SplitWords(c.line), &why)) << why;
        const std::string request =
            c.bTitle ? TitleRequest(0, "000001") : TextRequest(0, "000001", f.titles[1]);
        // A fresh rule for each answer, because Answer keeps flags that are already set and an old
        // one would hide the result.
        rule = ChannelRule();
        ASSERT_TRUE(book.Answer(request, &rule));
        c.check(rule);
        // Gone after one answer.
        rule = ChannelRule();
        ASSERT_TRUE(book.Answer(request, &rule));
        EXPECT_FALSE(rule.bSilent || rule.bBadZip || rule.bClose);
        // Back to the true values: three titles, or the chapter's own length.
        EXPECT_EQ(I16(rule.body, c.bTitle ? 0 : 10), c.bTitle ? 3 : int16_t(f.titles[1].nLength));
    }

    // The market mode serves its securities with ten chapters; no titles
    // give a count of 0 and nothing else.
    book.SetMarket({{1, "600000"}});
    rule = ChannelRule();
    ASSERT_TRUE(book.Answer(TitleRequest(1, "600000"), &rule));
    EXPECT_EQ(I16(rule.body, 0), F10Book::kDefaultTitles);
    ASSERT_TRUE(book.Apply(SplitWords("f10 0 000009 titles=0"), &why));
    rule = ChannelRule();
    ASSERT_TRUE(book.Answer(TitleRequest(0, "000009"), &rule));
    // Two zero bytes are the count alone, with no record after it.
    EXPECT_EQ(rule.body, std::string(2, '\0'));
    // Another file's path or a slice beyond the file: no text.
    peer::F10Title other = f.titles[0];
    other.path = "f10/0/000002.txt";
    rule = ChannelRule();
    ASSERT_TRUE(book.Answer(TextRequest(0, "000001", other), &rule));
    EXPECT_EQ(rule.body.size(), 12u);
    other = f.titles[0];
    // The first offset past the last byte is already outside, so only the 12 bytes ahead of the
    // text come back.
    other.nOffset = int32_t(f.bytes.size());
    rule = ChannelRule();
    ASSERT_TRUE(book.Answer(TextRequest(0, "000001", other), &rule));
    EXPECT_EQ(rule.body.size(), 12u);
}

}  // namespace
}  // namespace quotepeer
