// The peer's quote answers read back at the offsets of the answer tables and
// checked against the tables' length rules, with the tests' own readers: a
// core test that trusts these answers must not inherit a layout fault.
#include "tests/peers/common/QuoteAnswers.h"

#include <gtest/gtest.h>

#include "tests/peers/common/TestBytes.h"

namespace {

using namespace testbytes;

// The length rules of the answer tables, as the tests read them.
bool LengthAccepted(int nFunction, const std::string& a) {
    const size_t n = a.size();
    switch (nFunction) {
        case 4650:
            // The size test comes first, so the count bytes are read only when the head is there.
            // Byte 0 counts the snapshot: with it alone the length is 96 + 120 = 216.
            return n >= 96 && n == size_t{96} + 120 * ByteAt(a, 0) + 80 * ByteAt(a, 1) +
                                       240 * (ByteAt(a, 2) + ByteAt(a, 3) + ByteAt(a, 4)) +
                                       20 * ByteAt(a, 5);
        case 4651: {
            // Both mask words must be present before their bits are counted.
            if (n < 26) return false;
            const size_t nBits = static_cast<size_t>(__builtin_popcount(U32At(a, 0)) +
                                                     __builtin_popcount(U32At(a, 4)));
            // Only a lower bound, unlike the other rules: the head of 26 and one item of 68 plus
            // its values. The item count at 24 is not used, so the exact length is for the caller
            // to check.
            return n >= 94 + 4 * nBits;
        }
        case 4653:
            // 53 is the head and one minute (35 + 18). A bare head is therefore refused even
            // though its count of 0 matches its length, while a head with an attach block (155)
            // passes.
            return n >= 53 && n == size_t{35} + 120 * ByteAt(a, 28) + 18 * U16At(a, 33);
        case 4654:
            // The flag byte is multiplied by the attach block's size, so 1 adds 120 bytes and 0
            // adds none. The minimum is the head and one bar, 33 + 36.
            return n >= 69 && n == size_t{33} + 120 * ByteAt(a, 26) + 36 * U16At(a, 27);
        case 4655:
            // The count is the one at 29, the size of the window sent; the minimum is the head and
            // one tick, 39 + 18.
            return n >= 57 && n == size_t{39} + 120 * ByteAt(a, 28) + 18 * U16At(a, 29);
        case 4680:
            // The level count sits at 24 here, so 35 bytes are enough to read it; ten levels make
            // 299.
            return n >= 35 && n == size_t{99} + 20 * ByteAt(a, 24);
        default:
            // A function without a rule is accepted at any length.
            return true;
    }
}

// Neighbouring fields get different values, so that one written at another's offset is noticed.
// Several tests count on the numbers below, such as the 20 minutes, 300 ticks and 3 bars.
peer::SecurityData FullSecurity() {
    peer::SecurityData d;
    peer::QuoteFields& q = d.quote;
    q.key = {1, "600000"};
    q.nTime = 100000;
    q.nItemNum = 321;
    q.fClose = 10.0f;
    q.fOpen = 10.1f;
    q.fHigh = 10.5f;
    q.fLow = 9.9f;
    q.fNow = 10.2f;
    q.nSnap32 = 0x32323232;
    q.nVol = 1000;
    q.nRestVol = 50;
    q.fVolume = 1020000.0f;
    q.fPHVolume = 300.0f;
    q.nSnap66 = 0x66666666;
    q.nSnap74 = 0x74747474;
    q.abSnapBytes[0] = 0x52;
    q.abSnapBytes[1] = 0x53;
    // The patch at 118 replaces this value, so reading 0x18 back would mean the patches were
    // written too early.
    q.abSnapBytes[2] = 0x18;
    for (int i = 0; i < 10; ++i)
        q.levels.push_back(peer::PatternLevel(i));
    d.name = "PF Bank";
    d.nDate = 20240105;
    d.nCJBS = 777;
    d.fAverage = 10.15f;
    // Offset 90 lies in a gap between CJBS and Average, so these four bytes disturb no field.
    d.snapshotPatches = {{90, "\x90\x91\x92\x93"}, {118, "\x77\x78\x79"}};  // cut at 120
    d.nDecimals = 3;
    d.fUnit = 100.0f;
    d.nUnitFlag = 1;
    d.nFloatVolume = 0;
    d.nByte89 = 0x89;
    d.nByte94 = 0x94;
    d.nSections80 = 1;
    // c3 stays 0, so the block of c4 must follow those of c2 directly.
    d.anSections240[0] = 2;
    d.anSections240[2] = 1;
    d.nMinutes = 20;
    // More than one byte can count, so the upper byte of the tick count is exercised too.
    d.nTicks = 300;
    d.nBars = 3;
    return d;
}

TEST(QuoteAnswers, CombinedQuoteFieldsSitAtTheirTableOffsets) {
    const peer::SecurityData d = FullSecurity();
    const std::string a = peer::CombinedQuoteAnswer(d);
    // Stops the test on a wrong length, as the reads below rely on it; the sum is 1216.
    ASSERT_EQ(a.size(), 96u + 120 + 80 + 240 * 3 + 200);
    const uint8_t anCounts[] = {1, 1, 2, 0, 1, 10};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(ByteAt(a, i), anCounts[i]) << i;
    // The fixed information starts at 8, so each offset here is its own plus 8: the name at 24 is
    // read at 32, the unit at 69 is read at 77.
    EXPECT_EQ(static_cast<int16_t>(U16At(a, 8)), 1);
    EXPECT_EQ(TextAt(a, 10, 22), "600000");
    EXPECT_EQ(ByteAt(a, 31), 0);  // the code's padding
    EXPECT_EQ(TextAt(a, 32, 44), "PF Bank");
    EXPECT_EQ(ByteAt(a, 76), 3);
    EXPECT_EQ(FloatAt(a, 77), 100.0f);
    EXPECT_EQ(ByteAt(a, 85), 1);
    EXPECT_EQ(ByteAt(a, 86), 0);
    EXPECT_EQ(ByteAt(a, 89), 0x89);
    EXPECT_EQ(ByteAt(a, 94), 0x94);
    // The snapshot from 96.
    struct Integer {
        size_t nAt;
        // The last entry is the patch at 90, whose bytes 90 91 92 93 read as 0x93929190 in
        // little-endian order.
        uint32_t n;
    } const integers[] = {{0, 20240105}, {4, 100000},     {8, 321},         {32, 0x32323232},
                          {36, 1000},    {54, 50},        {66, 0x66666666}, {74, 0x74747474},
                          {82, 777},     {90, 0x93929190}};
    for (const Integer& c : integers)
        EXPECT_EQ(U32At(a, 96 + c.nAt), c.n) << c.nAt;
    struct Real {
        size_t nAt;
        // Compared exactly: the floats are stored and read back without arithmetic, so even 10.15f
        // must return unchanged.
        float f;
    } const reals[] = {{12, 10.0f}, {16, 10.1f},   {20, 10.5f},  {24, 9.9f},
                       {28, 10.2f}, {40, 1020000}, {94, 10.15f}, {114, 300.0f}};
    for (const Real& c : reals)
        EXPECT_EQ(FloatAt(a, 96 + c.nAt), c.f) << c.nAt;
    EXPECT_EQ(ByteAt(a, 96 + 52), 0x52);
    EXPECT_EQ(ByteAt(a, 96 + 53), 0x53);
    EXPECT_EQ(ByteAt(a, 96 + 118), 0x77);  // the patch, cut at the snapshot's end
    EXPECT_EQ(ByteAt(a, 96 + 119), 0x78);
    // The sections in count order, the levels last.
    size_t nAt = 216;
    EXPECT_EQ(a.substr(nAt, 80), peer::SectionBlock(1, 0));
    nAt += 80;
    // nAt moves on with each block and ends where c4's block begins, at 216 + 80 + 480 = 776.
    for (size_t j = 0; j < 2; ++j, nAt += 240)
        EXPECT_EQ(a.substr(nAt, 240), peer::SectionBlock(2, j)) << j;
    EXPECT_EQ(a.substr(nAt, 240), peer::SectionBlock(4, 0));
    // Guards the order checks above: if the two blocks were equal, swapping them would go
    // unnoticed.
    EXPECT_NE(peer::SectionBlock(2, 1), peer::SectionBlock(4, 0));
    // Counted back from the end, so this also proves that nothing follows the levels.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.substr(a.size() - 200 + 20 * static_cast<size_t>(i), 20),
                  peer::PatternLevel(i));

    // A rate security: the code at 10, the last price at 124, the previous
    // close at 108.
    peer::SecurityData rate;
    // Everything else keeps its default: the snapshot is still sent, without sections or levels.
    // Now is read at 96 + 28 = 124 and Close at 96 + 12 = 108.
    rate.quote.key = {101, "HKDCNY"};
    rate.quote.fNow = 0.9123f;
    rate.quote.fClose = 0.91f;
    const std::string r = peer::CombinedQuoteAnswer(rate);
    EXPECT_EQ(ByteAt(r, 0), 1);
    EXPECT_EQ(TextAt(r, 10, 22), "HKDCNY");
    EXPECT_EQ(FloatAt(r, 124), 0.9123f);
    EXPECT_EQ(FloatAt(r, 108), 0.91f);
}

TEST(QuoteAnswers, EveryAnswerKeepsTheLengthRules) {
    // Not const, as the last check raises the number of minutes.
    peer::SecurityData d = FullSecurity();
    peer::SecurityData bare;
    bare.quote.key = {0, "000001"};
    peer::SecurityData floatVolume = bare;
    floatVolume.nFloatVolume = 1;
    // Five empty strings: each must still take 20 bytes, which gives 216 + 100 = 316.
    floatVolume.quote.levels.resize(5);
    struct Case {
        const char* pszName;
        int nFunction;
        std::string answer;
        // Written out by hand rather than taken from the peer's size constants, so that a wrong
        // constant fails here.
        size_t nLength;
        // False for a single case, the answer without minutes and attach block: its 35 bytes are
        // built as intended but fail the length rule.
        bool bAccepted;
    } const cases[] = {
        {"combined, all sections", 4650, peer::CombinedQuoteAnswer(d), 1216, true},
        {"combined, snapshot alone", 4650, peer::CombinedQuoteAnswer(bare), 216, true},
        {"combined, five levels", 4650, peer::CombinedQuoteAnswer(floatVolume), 316, true},
        {"field mask, all bits", 4651, peer::FieldMaskAnswer(~0u, ~0u, {{d.quote.key, &d}}), 350,
         true},
        {"field mask, ten bits", 4651, peer::FieldMaskAnswer(0x3FF, 0, {{d.quote.key, &d}}), 134,
         true},
        {"field mask, two items", 4651,
         peer::FieldMaskAnswer(0x3FF, 0, {{d.quote.key, &d}, {bare.quote.key, nullptr}}), 242,
         true},
        {"20 minutes with attach", 4653, peer::MinuteAnswer(d, 0, true), 35 + 360 + 120, true},
        {"0 minutes without attach", 4653, peer::MinuteAnswer(bare, 0, false), 35, false},
        {"0 minutes with attach", 4653, peer::MinuteAnswer(bare, 0, true), 155, true},
        {"3 bars", 4654, peer::BarAnswer(d, 4), 33 + 108 + 120, true},
        {"20 of 300 ticks", 4655, peer::TickAnswer(d, 0, 0, 20, true), 39 + 360 + 120, true},
        {"ticks without attach", 4655, peer::TickAnswer(d, 0, 0, 20, false), 39 + 360, true},
        {"refresh, 10 levels", 4680, peer::QuoteRefreshAnswer(d), 299, true},
        {"refresh, no levels", 4680, peer::QuoteRefreshAnswer(peer::SecurityData{}), 99, true},
    };
    for (const Case& c : cases) {
        // Both checks are needed: the field-mask rule accepts any length above its minimum, and
        // the exact length alone does not show that the counts in the answer agree with it.
        EXPECT_EQ(c.answer.size(), c.nLength) << c.pszName;
        EXPECT_EQ(LengthAccepted(c.nFunction, c.answer), c.bAccepted) << c.pszName;
    }
    // The table's own example: 240 minutes with the attach block.
    d.nMinutes = 240;
    // 35 + 240 x 18 + 120 = 4475.
    EXPECT_EQ(peer::MinuteAnswer(d, 0, true).size(), 4475u);
}

TEST(QuoteAnswers, FieldMaskValuesFollowTheMaskBits) {
    const peer::SecurityData d = FullSecurity();
    peer::SecurityKey unknown{0, "000002"};
    // Low bits 0, 4 and 5, high bit 26 (bit 58).
    const std::string a =
        peer::FieldMaskAnswer(0x31, 1u << 26, {{d.quote.key, &d}, {unknown, nullptr}});
    // Four bits are set across the two words, so each item has four values of 4 bytes behind its
    // 68-byte head.
    const size_t nItem = 68 + 16;
    ASSERT_EQ(a.size(), 26 + 2 * nItem);
    EXPECT_EQ(U32At(a, 0), 0x31u);
    EXPECT_EQ(U32At(a, 4), 1u << 26);
    EXPECT_EQ(a.substr(8, 12), std::string(12, '\0'));
    EXPECT_EQ(U32At(a, 20), 1u);
    EXPECT_EQ(U16At(a, 24), 2);
    EXPECT_EQ(U16At(a, 26), 1);
    EXPECT_EQ(TextAt(a, 28, 22), "600000");
    EXPECT_EQ(TextAt(a, 50, 44), "PF Bank");
    // The mark's low part is the bit number, so a value in the wrong slot is caught: the fourth
    // slot holds 58, not 3.
    const uint32_t anMarks[] = {0, 4, 5, 58};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(U32At(a, 94 + 4 * i), peer::kMaskValueMark | anMarks[i]) << i;
    // The unknown security: its key, no name, zero values.
    EXPECT_EQ(U16At(a, 26 + nItem), 0);
    EXPECT_EQ(TextAt(a, 28 + nItem, 22), "000002");
    // Runs from the end of the key to the end of the answer, over 44 bytes of name and 16 of
    // values.
    EXPECT_EQ(a.substr(26 + nItem + 24), std::string(44 + 16, '\0'));
}

TEST(QuoteAnswers, MinutesTicksAndBarsFollowTheirFormulas) {
    const peer::SecurityData d = FullSecurity();
    const std::string m = peer::MinuteAnswer(d, 20240105, true);
    EXPECT_EQ(U16At(m, 0), 1);
    EXPECT_EQ(TextAt(m, 2, 22), "600000");
    EXPECT_EQ(U32At(m, 24), 20240105u);
    EXPECT_EQ(ByteAt(m, 28), 1);
    EXPECT_EQ(FloatAt(m, 29), 10.0f);
    // The loop below reads 20 minutes, so a smaller count must end the test here.
    ASSERT_EQ(U16At(m, 33), 20);
    for (size_t i = 0; i < 20; ++i) {
        const size_t nAt = 35 + 18 * i;
        // The same float steps as in GeneratedMinute, in the same order; only then does an exact
        // comparison hold.
        const float fStep = static_cast<float>(i + 1);
        EXPECT_EQ(U16At(m, nAt), 570 + i);
        EXPECT_EQ(FloatAt(m, nAt + 2), 10.0f + 0.01f * fStep);
        EXPECT_EQ(FloatAt(m, nAt + 6), 10.0f + 0.005f * fStep);
        EXPECT_EQ(U32At(m, nAt + 10), 100 + i);
        EXPECT_EQ(U32At(m, nAt + 14), 1000 + i);
    }
    // The attach block after the minutes, from the snapshot.
    const std::string b = m.substr(35 + 360);
    ASSERT_EQ(b.size(), 120u);
    EXPECT_EQ(TextAt(b, 0, 44), "PF Bank");
    EXPECT_EQ(ByteAt(b, 44), 3);
    EXPECT_EQ(ByteAt(b, 45), 0);
    // The gap between the float-volume flag and the byte at 55 must stay zero.
    EXPECT_EQ(b.substr(46, 9), std::string(9, '\0'));
    // The patched byte, not the 0x18 of the fields: the block is cut from the snapshot after
    // patching.
    EXPECT_EQ(ByteAt(b, 55), 0x77);
    EXPECT_EQ(U32At(b, 56), 20240105u);
    EXPECT_EQ(U32At(b, 60), 100000u);
    EXPECT_EQ(FloatAt(b, 64), 10.0f);
    // From here the places follow from the copied ranges: Low is 64 + (24 - 12) = 76, Now 64 + (28
    // - 12) = 80, and the value at 74 goes to 96 + (74 - 70) = 100.
    EXPECT_EQ(FloatAt(b, 76), 9.9f);
    EXPECT_EQ(FloatAt(b, 80), 10.2f);
    EXPECT_EQ(U32At(b, 84), 0x32323232u);
    EXPECT_EQ(U32At(b, 88), 1000u);
    EXPECT_EQ(FloatAt(b, 92), 1020000.0f);
    EXPECT_EQ(U32At(b, 100), 0x74747474u);
    EXPECT_EQ(U32At(b, 108), 0x93929190u);
    EXPECT_EQ(FloatAt(b, 112), 10.15f);

    // Ticks: the wanted number before the start's newest ones.
    struct Case {
        uint32_t nStart;
        uint16_t nWanted;
        size_t nFirst;  // the first tick's number
        // The cases cover a window cut at the oldest tick (290 leaves 10 of 300), a start past all
        // ticks and a wanted number of 0; the last two give an answer with no ticks.
        size_t nCount;
    } const cases[] = {{0, 20, 280, 20}, {10, 20, 270, 20}, {0, 500, 0, 300},
                       {290, 20, 0, 10}, {400, 20, 0, 0},   {0, 0, 0, 0}};
    for (const Case& c : cases) {
        // Names the case in a failure: start 10 and 20 wanted show as 10020.
        SCOPED_TRACE(c.nStart * 1000 + c.nWanted);
        const std::string t = peer::TickAnswer(d, 0, c.nStart, c.nWanted, false);
        ASSERT_EQ(t.size(), 39 + 18 * c.nCount);
        EXPECT_EQ(U16At(t, 29), c.nCount);
        // The start is echoed as requested, even when it is past the last tick, as with 400.
        EXPECT_EQ(U32At(t, 31), c.nStart);
        EXPECT_EQ(U32At(t, 35), c.nCount);
        for (size_t i = 0; i < c.nCount; ++i) {
            // nTick is the tick's number among all 300, on which the formulas depend, and not its
            // place in the answer.
            const size_t nAt = 39 + 18 * i, nTick = c.nFirst + i;
            EXPECT_EQ(U32At(t, nAt), 34200 + 3 * nTick);
            EXPECT_EQ(FloatAt(t, nAt + 4), 10.0f + 0.01f * static_cast<float>(nTick % 10));
            EXPECT_EQ(U32At(t, nAt + 8), 10 + nTick);
            EXPECT_EQ(U32At(t, nAt + 12), 0u);
            EXPECT_EQ(U16At(t, nAt + 16), nTick % 2);
        }
    }

    const std::string bars = peer::BarAnswer(d, 4);
    EXPECT_EQ(U16At(bars, 24), 4);
    EXPECT_EQ(ByteAt(bars, 26), 1);
    // Ends the test before the loop reads bars that are not there.
    ASSERT_EQ(U16At(bars, 27), 3);
    for (size_t i = 0; i < 3; ++i) {
        const size_t nAt = 33 + 36 * i;
        const float fOpen = 10.0f + 0.1f * static_cast<float>(i);
        EXPECT_EQ(U32At(bars, nAt), i + 1);
        EXPECT_EQ(FloatAt(bars, nAt + 8), fOpen);
        EXPECT_EQ(FloatAt(bars, nAt + 12), fOpen + 0.2f);
        EXPECT_EQ(FloatAt(bars, nAt + 16), fOpen - 0.2f);
        EXPECT_EQ(FloatAt(bars, nAt + 20), fOpen + 0.1f);
        EXPECT_EQ(U32At(bars, nAt + 28), 1000 * (i + 1));
    }
    // Compares everything behind the bars with AttachBlock, whose own layout is checked field by
    // field after the minutes above.
    EXPECT_EQ(bars.substr(33 + 108), peer::AttachBlock(d));
}

TEST(QuoteAnswers, PushesMoveTheDataAndMalformedRecordsAreCut) {
    peer::SecurityData d = FullSecurity();
    peer::QuoteFields pushed = d.quote;
    pushed.nVol = 998;  // below the kept volume: taken as it is
    pushed.fNow = 0.0f;
    // Two levels against ten kept ones: the first two are replaced and the other eight stay.
    pushed.levels = {peer::PatternLevel(7), peer::PatternLevel(8)};
    peer::MergeQuote(pushed, &d);
    EXPECT_EQ(d.quote.nVol, 998u);
    EXPECT_EQ(d.quote.fNow, 10.2f);  // a Now of 0 keeps the kept one
    // Checked before the levels are indexed, and shows that a shorter push does not shrink the
    // list.
    ASSERT_EQ(d.quote.levels.size(), 10u);
    EXPECT_EQ(d.quote.levels[0], peer::PatternLevel(7));
    EXPECT_EQ(d.quote.levels[1], peer::PatternLevel(8));
    EXPECT_EQ(d.quote.levels[2], peer::PatternLevel(2));
    pushed.fNow = 10.3f;
    pushed.key.code = "other";  // the key never changes
    peer::MergeQuote(pushed, &d);
    EXPECT_EQ(d.quote.fNow, 10.3f);
    EXPECT_EQ(d.quote.key.code, "600000");

    const std::string record = peer::QuoteRecord(d.quote);
    EXPECT_EQ(peer::Malform(record, -1, {}), record);
    EXPECT_EQ(peer::Malform(record, 120, {}), record.substr(0, 120));
    // The expected string is given its length, as a plain literal would end at the first NUL.
    EXPECT_EQ(peer::Malform("ab", 4, {}), std::string("ab\0\0", 4));
    // Patches past the end are dropped, across it cut.
    EXPECT_EQ(peer::Malform("abcd", -1, {{1, "XY"}, {3, "ZZZ"}, {9, "Q"}}), "aXYZ");
}

}  // namespace

namespace {

TEST(QuoteAnswers, AfterHoursTradesForStarAndChiNextCodesOnly) {
    for (const char* pszCode : {"688001", "300750"}) {
        SCOPED_TRACE(pszCode);
        peer::SecurityData d;
        // The market follows the code's first digit, 1 for 688001 and 0 for 300750.
        d.quote.key = {pszCode[0] == '6' ? int16_t{1} : int16_t{0}, pszCode};
        d.quote.fClose = 50.5f;
        const std::string a = peer::AfterHoursAnswer(d);
        const size_t n = testbytes::U16At(a, 36);
        ASSERT_EQ(a.size(), 38 + 18 * n);
        EXPECT_EQ(a.substr(2, 6), pszCode);
        // One to three a minute over 26 minutes, the last at 15:30:00 alone.
        EXPECT_GE(n, 26u);
        // 25 minutes of at most three trades and one at the end: 25 x 3 + 1 = 76.
        EXPECT_LE(n, 76u);
        EXPECT_EQ(testbytes::U32At(a, 38), 15u * 3600 + 5 * 60);
        // The last record is found from the count, so a count that does not match the trades fails
        // here as well.
        EXPECT_EQ(testbytes::U32At(a, 38 + 18 * (n - 1)), 15u * 3600 + 30 * 60);
        uint32_t nPrev = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t s = testbytes::U32At(a, 38 + 18 * i);
            // Times must not go backwards, though equal ones would pass.
            EXPECT_GE(s, nPrev);
            nPrev = s;
            EXPECT_GT(testbytes::U32At(a, 38 + 18 * i + 8), 0u);
        }
        // The same code, the same trades.
        EXPECT_EQ(peer::AfterHoursAnswer(d), a);
    }
    peer::SecurityData other;
    other.quote.key = {1, "600000"};
    const std::string a = peer::AfterHoursAnswer(other);
    // The head alone: a code with another prefix gets a valid answer with a count of 0, not an
    // empty string.
    EXPECT_EQ(a.size(), 38u);
    EXPECT_EQ(testbytes::U16At(a, 36), 0u);
}

}  // namespace
