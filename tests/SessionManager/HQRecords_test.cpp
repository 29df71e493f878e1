// The quote records' length rule and the redirect target: answers built byte
// for byte in buffers of exactly their length, so that a rule reading past
// an answer fails under AddressSanitizer.
#include "SessionManager/HQRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qim::mobile;

namespace {

// Builds a zero-filled answer of exactly nLength bytes, then sets single bytes from (offset,
// value) pairs. An offset must lie below nLength, since the writes are not range-checked, and a
// value is cut to its low 8 bits.
std::vector<BYTE> Bytes(int nLength, std::initializer_list<std::pair<int, int>> bytes = {}) {
    std::vector<BYTE> v(static_cast<size_t>(nLength));
    for (auto [nOffset, nValue] : bytes)
        v[static_cast<size_t>(nOffset)] = static_cast<BYTE>(nValue);
    return v;
}

// Takes the vector by value and returns it, so calls nest: the queue cases set the word at 36 and
// then the one at 38. The word goes in with memcpy because offsets such as 27, 29 and 33 are odd;
// nOffset + 2 must not pass the end.
std::vector<BYTE> WithWord(std::vector<BYTE> v, int nOffset, uint16_t w) {
    std::memcpy(v.data() + nOffset, &w, sizeof w);
    return v;
}

// Writes the low mask at offset 0 and the high mask at offset 4, so nLength must be at least 8.
std::vector<BYTE> WithMasks(int nLength, uint32_t nLow, uint32_t nHigh) {
    std::vector<BYTE> v(static_cast<size_t>(nLength));
    std::memcpy(v.data(), &nLow, 4);
    std::memcpy(v.data() + 4, &nHigh, 4);
    return v;
}

// Each accepted length sits beside refused neighbours. The mask length counts set bits: 0x3f has 6
// and 0xf0 has 4, so 94 + 10 * 4 = 134. The minutes length is 35 + 18 * 240 = 4355, and the attach
// flag at byte 28 adds 120, giving 4475. The queue length is 40 + 2 * (3 + 2) = 50. The combined
// quote must match its length exactly, while a mask or queue answer may be longer than its counts
// require.
TEST(CheckAnsLen, LengthRulesByFunction) {
    struct Case {
        const char* pszName;
        int nFuncID;
        std::vector<BYTE> ans;
        bool bAccepted;
    } cases[] = {
        // 4650: 96 + 120 + 80 + 5 levels of 20.
        {"comb 396", 4650, Bytes(396, {{0, 1}, {1, 1}, {5, 5}}), true},
        {"comb one short", 4650, Bytes(395, {{0, 1}, {1, 1}, {5, 5}}), false},
        {"comb one long", 4650, Bytes(397, {{0, 1}, {1, 1}, {5, 5}}), false},
        {"comb all 240 groups", 4650, Bytes(96 + 720, {{2, 1}, {3, 1}, {4, 1}}), true},
        {"comb empty head", 4650, Bytes(96), true},
        {"comb below head", 4650, Bytes(95), false},
        {"comb counts beyond the length", 4650, Bytes(96, {{0, 2}}), false},
        // 4651: the values of 10 set bits from 94.
        {"mask 134", 4651, WithMasks(134, 0x3f, 0xf0), true},
        {"mask longer", 4651, WithMasks(200, 0x3f, 0xf0), true},
        {"mask 133", 4651, WithMasks(133, 0x3f, 0xf0), false},
        {"mask no bits 94", 4651, WithMasks(94, 0, 0), true},
        {"mask below 26", 4651, WithMasks(25, 0, 0), false},
        {"mask all bits", 4651, WithMasks(94 + 256, 0xffffffffu, 0xffffffffu), true},
        // 4653: 240 minutes with the attach block.
        {"minutes 4475", 4653, WithWord(Bytes(4475, {{28, 1}}), 33, 240), true},
        {"minutes none", 4653, Bytes(35), false},
        {"minutes one", 4653, WithWord(Bytes(53), 33, 1), true},
        {"minutes attach missing", 4653, WithWord(Bytes(4355, {{28, 1}}), 33, 240), false},
        // 4654: 33 + 36 per bar (+120).
        {"bars one", 4654, WithWord(Bytes(69), 27, 1), true},
        {"bars attach", 4654, WithWord(Bytes(33 + 120 + 72, {{26, 1}}), 27, 2), true},
        {"bars none", 4654, Bytes(33), false},
        {"bars count beyond", 4654, WithWord(Bytes(69), 27, 2), false},
        // 4655: 39 + 18 per tick (+120).
        {"ticks one", 4655, WithWord(Bytes(57), 29, 1), true},
        {"ticks attach", 4655, WithWord(Bytes(39 + 120 + 360, {{28, 1}}), 29, 20), true},
        {"ticks none", 4655, Bytes(39), false},
        {"ticks huge count", 4655, WithWord(Bytes(57), 29, 0xffff), false},
        // 4680 and the quote push 111: 99 + 20 per level.
        {"refresh 10 levels", 4680, Bytes(299, {{24, 10}}), true},
        {"refresh no levels", 4680, Bytes(99), true},
        {"refresh short", 4680, Bytes(298, {{24, 10}}), false},
        {"refresh below 35", 4680, Bytes(34), false},
        {"push 5 levels", 111, Bytes(199, {{24, 5}}), true},
        {"push short", 111, Bytes(98), false},
        {"push levels beyond", 111, Bytes(199, {{24, 10}}), false},
        {"push head only", 111, Bytes(35), false},
        // The queue push 112: 40 + 2 per order.
        {"queue empty", 112, Bytes(40), true},
        {"queue orders", 112, WithWord(WithWord(Bytes(50), 36, 3), 38, 2), true},
        {"queue longer", 112, WithWord(Bytes(60), 36, 3), true},
        {"queue counts beyond", 112, WithWord(WithWord(Bytes(49), 36, 3), 38, 2), false},
        {"queue below head", 112, Bytes(39), false},
        // Functions without a rule.
        {"other", 4671, Bytes(3), true},
        {"other empty", 4700, Bytes(0), true},
    };
    for (auto& c : cases) {
        // An empty vector's data may be null: hand a valid pointer for zero bytes.
        BYTE zero = 0;
        const BYTE* p = c.ans.empty() ? &zero : c.ans.data();
        // The request is null here, so each verdict, including the refusals, must be reached
        // without one.
        EXPECT_EQ(CheckAnsLen(nullptr, c.nFuncID, nullptr, 0, p, static_cast<int>(c.ans.size())),
                  c.bAccepted)
            << c.pszName;
    }
}

TEST(CheckAnsLen, RefusesMissingAnswersAndLogsWithAShortRequest) {
    EXPECT_FALSE(CheckAnsLen(nullptr, 4650, nullptr, 0, nullptr, 0));
    BYTE ans[96] = {};
    // The same 96 zero bytes with length 96 would be an accepted empty head, so only the negative
    // length can cause this refusal.
    EXPECT_FALSE(CheckAnsLen(nullptr, 4650, nullptr, 0, ans, -1));
    // A rejected answer names the request's security; a request too short
    // for its head is not read.
    std::vector<BYTE> req(10, 0xff);
    // 95 is one byte short of the head, which forces the rejection path, the one that looks at the
    // request. The request vector holds exactly 10 bytes, so a read past them shows under
    // AddressSanitizer.
    EXPECT_FALSE(CheckAnsLen(nullptr, 4650, req.data(), static_cast<int>(req.size()), ans, 95));
}

TEST(CombHQ, SectionOffsets) {
    // Bytes 0 to 4 each switch on one block, of 120, 80, 240, 240 and 240 bytes, and byte 5 counts
    // the 20-byte levels. With the 96-byte head that makes 1116 bytes.
    auto v = Bytes(96 + 120 + 80 + 3 * 240 + 100, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 5}});
    EXPECT_EQ(CombHQLength(v.data()), static_cast<int>(v.size()));
    // The section of byte 4 is the last of the three 240-byte ones, so it starts after two of
    // them, at 776, and ends at 1016, where the levels begin.
    EXPECT_EQ(CombHQSection240cOffset(v.data()), 96 + 120 + 80 + 480);
}

// In these cases types 1 and 3 fix the target whatever the market is. For types 0 and 2 the market
// decides: 2 and 47 give target 1, while -1, 0 and 1 give target 0.
TEST(GetRedirectTarget, ByServerTypeAndMarket) {
    struct Case {
        int nLX, nSetcode, nTarget;
    } cases[] = {{1, 0, 4}, {1, 47, 4}, {3, 0, 3},  {3, 2, 3}, {0, 0, 0},
                 {0, 1, 0}, {0, 2, 1},  {2, 47, 1}, {2, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetRedirectTarget(c.nLX, c.nSetcode), c.nTarget) << c.nLX << "," << c.nSetcode;
    }
}

TEST(MakeHQStockKey, CodeCommaMarketCutToTheBuffer) {
    char sz[32];
    MakeHQStockKey("600000", 1, sz, sizeof sz);
    EXPECT_STREQ(sz, "600000,1");
    char szSmall[5];
    // The size counts the terminating zero, so 5 bytes leave room for four characters. The comma
    // and the market are lost, and a cut key no longer tells markets apart.
    MakeHQStockKey("600000", 1, szSmall, sizeof szSmall);
    EXPECT_STREQ(szSmall, "6000");
}

}  // namespace
