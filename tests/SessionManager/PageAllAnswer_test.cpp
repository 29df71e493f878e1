/*
 * Checks how one combined quote record is validated and cut into the separate answers numbered
 * 4650 to 4670, and how a single section of it is found. BuildRecord makes a record from twelve
 * section counts; the tests treat it as an 88-byte header, the counts as 32-bit values from byte
 * 88, and sections located by SectionStart. Each splitter fills a byte array of the caller, which
 * is then compared with slices of the same record. Malformed records come first, then the flagged
 * quote, the bit-mask quote and the item answers.
 */
#include "SessionManager/PageAllAnswer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/SessionManager/PageAllBuilder.h"

using namespace qim::mobile;

namespace {

using pageall::BuildRecord;
using pageall::FullCounts;
using pageall::kItem;
using pageall::SectionStart;

// Borrows the string's storage, so the pointer is valid while the string lives unchanged.
const BYTE* Bytes(const std::string& s) {
    return reinterpret_cast<const BYTE*>(s.data());
}
int Len(const std::string& s) {
    return static_cast<int>(s.size());
}
// Copies by size, not up to a terminator, because the answers contain zero bytes.
std::string Str(const TClibArray<BYTE>& a) {
    return std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize());
}

TEST(PageAllAnswer, MalformedAnswersAreRefusedBySplittersAndSectionLookup) {
    std::string full = BuildRecord(FullCounts());
    std::string exact252 = full.substr(0, 252);
    std::vector<int32_t> beyond = FullCounts();
    std::string beyondRec = BuildRecord(beyond);
    beyond[11] = 1000;  // the header claims more than the body holds
    // Count 11 sits at 88 + 4 * 11 = 132. Patching it after the build leaves the body at its old
    // length.
    std::memcpy(&beyondRec[88 + 44], &beyond[11], 4);
    std::vector<int32_t> shortSection3 = FullCounts();
    shortSection3[3] = 100;
    std::vector<int32_t> negative = FullCounts();
    negative[8] = -1;
    std::string huge = full;
    // Five counts of 0x7fffffff add up to 10737418235, so a 32-bit total would wrap and could pass
    // for a small size.
    int32_t nHuge = 0x7fffffff;
    for (int k = 7; k < 12; ++k)
        std::memcpy(&huge[88 + 4 * k], &nHuge, 4);  // sums past 32 bits
    struct Case {
        const char* pszName;
        std::string record;
    } cases[] = {
        {"252 bytes", exact252},
        {"counts beyond the body", beyondRec},
        {"short section 3", BuildRecord(shortSection3)},
        {"negative count", BuildRecord(negative)},
        {"counts overflowing", huge},
        {"cut inside the last section", full.substr(0, full.size() - 1)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CheckPageAllAnswer(Bytes(c.record), Len(c.record), nullptr)) << c.pszName;
        TClibArray<BYTE> ans;
        EXPECT_EQ(SplitPageAll4650Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        // This splitter is judged by the array alone: a refused record leaves it empty, where the
        // others also return null.
        SplitPageAll4651Ans(Bytes(c.record), Len(c.record), ans);
        EXPECT_EQ(ans.GetSize(), 0) << c.pszName;
        EXPECT_EQ(SplitPageAll4653Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        EXPECT_EQ(SplitPageAll4654Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        EXPECT_EQ(SplitPageAll4655Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        EXPECT_EQ(SplitPageAll4669Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        EXPECT_EQ(SplitPageAll4670Ans(Bytes(c.record), Len(c.record), ans), nullptr);
        const BYTE* p = nullptr;
        EXPECT_EQ(FindPageAllSection(Bytes(c.record), Len(c.record), 6, &p), 0) << c.pszName;
    }
    EXPECT_TRUE(CheckPageAllAnswer(Bytes(full), Len(full), nullptr));
}

// The answer is 8 flag bytes, the 88-byte header, then sections 0 to 5 back to back. An absent
// section takes no room, so section 3 directly follows section 1 here. Flag 5 holds 5 rather than
// 1.
TEST(PageAllAnswer, CombinedQuoteCarriesFlagsHeaderAndPresentSections) {
    std::vector<int32_t> counts = FullCounts();
    counts[2] = 0;  // an absent section leaves its flag 0
    std::string rec = BuildRecord(counts);
    TClibArray<BYTE> ans;
    ASSERT_NE(SplitPageAll4650Ans(Bytes(rec), Len(rec), ans), nullptr);
    std::string expected(8, '\0');
    expected[0] = expected[1] = expected[3] = expected[4] = 1;
    expected[5] = 5;
    expected += rec.substr(0, 88);
    for (int k = 0; k <= 5; ++k)
        if (counts[k] > 0) expected += rec.substr(SectionStart(counts, k), counts[k] * kItem[k]);
    EXPECT_EQ(Str(ans), expected);
}

TEST(PageAllAnswer, FieldMaskQuoteSetsBitsOfPresentSourcesOnly) {
    std::vector<int32_t> none(12, 0);
    std::string bare = BuildRecord(none);
    // A record of exactly 252 bytes is refused, so one padding byte makes this one long enough.
    bare.push_back('\0');  // 253 bytes: no sections at all
    TClibArray<BYTE> ans;
    SplitPageAll4651Ans(Bytes(bare), Len(bare), ans);
    // Values start at byte 94, four bytes for each set mask bit in rising bit order. Three bits
    // are set here, 31, 34 and 58, so the size is 94 + 3 * 4 = 106 and their values sit at 94, 98
    // and 102.
    ASSERT_EQ(ans.GetSize(), 106);
    uint32_t nLow, nHigh;
    std::memcpy(&nLow, ans.GetData(), 4);
    std::memcpy(&nHigh, ans.GetData() + 4, 4);
    EXPECT_EQ(nLow, 1u << 31);
    EXPECT_EQ(nHigh, (1u << 2) | (1u << 26));
    int32_t nValue;
    std::memcpy(&nValue, ans.GetData() + 94, 4);
    EXPECT_EQ(nValue, -2);  // A widened with its sign
    std::memcpy(&nValue, ans.GetData() + 98, 4);
    EXPECT_EQ(nValue, -3);
    std::memcpy(&nValue, ans.GetData() + 102, 4);
    EXPECT_EQ(nValue, 200);  // D without sign
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ans.GetData() + 28), 6), "600000");

    std::vector<int32_t> counts = FullCounts();
    std::string rec = BuildRecord(counts);
    SplitPageAll4651Ans(Bytes(rec), Len(rec), ans);
    // All 32 low bits and 30 high bits are set, which gives 62 values. The array still held the
    // 106-byte answer, so a splitter replaces the old content instead of appending.
    ASSERT_EQ(ans.GetSize(), 94 + 4 * 62);
    std::memcpy(&nLow, ans.GetData(), 4);
    std::memcpy(&nHigh, ans.GetData() + 4, 4);
    EXPECT_EQ(nLow, 0xffffffffu);
    EXPECT_EQ(nHigh, 0x3fffffffu);
    // Bit 0 is section 0 at 12; bit 10 section 3 at 4; bit 17 the first level.
    EXPECT_EQ(Str(ans).substr(94, 4), rec.substr(SectionStart(counts, 0) + 12, 4));
    EXPECT_EQ(Str(ans).substr(94 + 40, 4), rec.substr(SectionStart(counts, 3) + 4, 4));
    EXPECT_EQ(Str(ans).substr(94 + 68, 4), rec.substr(SectionStart(counts, 5), 4));
}

TEST(PageAllAnswer, ItemAnswersCarryCountsItemsAndAttachBlock) {
    std::vector<int32_t> counts = FullCounts();
    std::string rec = BuildRecord(counts);
    const int s0 = SectionStart(counts, 0);
    // An item answer is a head of nHead bytes, the items of one section copied unchanged, and for
    // all but 4669 a 120-byte attach block. nCountAt is where the item count stands in the head.
    struct Case {
        const char* pszName;
        const BYTE* (*split)(const BYTE*, int, TClibArray<BYTE>&);
        int nSection;
        int nHead;
        int nCountAt;
        bool bAttach;
    } cases[] = {
        {"4653", SplitPageAll4653Ans, 7, 35, 33, true},
        {"4654", SplitPageAll4654Ans, 10, 33, 27, true},
        {"4655", SplitPageAll4655Ans, 9, 39, 29, true},
        {"4669", SplitPageAll4669Ans, 8, 36, 24, false},
        {"4670", SplitPageAll4670Ans, 11, 71, 69, true},
    };
    for (const Case& c : cases) {
        TClibArray<BYTE> ans;
        ASSERT_NE(c.split(Bytes(rec), Len(rec), ans), nullptr) << c.pszName;
        std::string got = Str(ans);
        const int nItems = counts[c.nSection] * kItem[c.nSection];
        ASSERT_EQ(Len(got), c.nHead + nItems + (c.bAttach ? 120 : 0)) << c.pszName;
        EXPECT_EQ(got.substr(0, 2), rec.substr(0, 2)) << c.pszName;
        EXPECT_EQ(got.substr(2, 22), rec.substr(2, 22)) << c.pszName;
        EXPECT_EQ(static_cast<uint8_t>(got[c.nCountAt]), counts[c.nSection]) << c.pszName;
        EXPECT_EQ(got.substr(c.nHead, nItems), rec.substr(SectionStart(counts, c.nSection), nItems))
            << c.pszName;
        if (!c.bAttach) continue;
        // The attach block mixes sources: bytes 55, 64 to 79 and 116 to 119 come from section 0,
        // at its offsets 118, 12 and 38.
        std::string attach = got.substr(c.nHead + nItems);
        EXPECT_EQ(attach.substr(0, 9), "PUFA BANK") << c.pszName;
        EXPECT_EQ(static_cast<int8_t>(attach[44]), -2) << c.pszName;
        EXPECT_EQ(attach[45], 7) << c.pszName;
        EXPECT_EQ(attach[55], rec[s0 + 118]) << c.pszName;
        EXPECT_EQ(attach.substr(64, 16), rec.substr(s0 + 12, 16)) << c.pszName;
        EXPECT_EQ(attach.substr(116, 4), rec.substr(s0 + 38, 4)) << c.pszName;
    }
    TClibArray<BYTE> ans;
    SplitPageAll4670Ans(Bytes(rec), Len(rec), ans);
    std::string got = Str(ans);
    EXPECT_EQ(got.substr(24, 16), rec.substr(140, 16));  // G
    EXPECT_EQ(got.substr(64, 2), rec.substr(136, 2));    // E
    EXPECT_EQ(got[66], 1);
    EXPECT_EQ(got.substr(67, 2), rec.substr(138, 2));  // F

    // Without section 0 the attach block keeps only name and values.
    counts[0] = 0;
    rec = BuildRecord(counts);
    SplitPageAll4653Ans(Bytes(rec), Len(rec), ans);
    got = Str(ans);
    EXPECT_EQ(got.substr(29, 4), std::string(4, '\0'));
    // The last 65 bytes run from offset 55 of the attach block to its end, and all are zero once
    // section 0 is gone.
    EXPECT_EQ(got.substr(got.size() - 120 + 55), std::string(65, '\0'));
    const BYTE* p = nullptr;
    // The lookup returns the item count and points into the record itself, without a copy. Section
    // numbers run from 0 to 11, so 12 gives 0.
    EXPECT_EQ(FindPageAllSection(Bytes(rec), Len(rec), 6, &p), 7);
    EXPECT_EQ(p, Bytes(rec) + SectionStart(counts, 6));
    EXPECT_EQ(FindPageAllSection(Bytes(rec), Len(rec), 12, &p), 0);
}

}  // namespace
