// Byte-level merges of kept quote data: a quote record into a combined-quote
// answer, and the field-mask values refreshed from the combined quote.
#include "SessionManager/HQMerge.h"

#include <gtest/gtest.h>

#include <vector>

#include "SessionManager/HQRecords.h"

using namespace qim::mobile;

namespace {

// A combined-quote answer with a snapshot, one 80-byte section, one byte-4
// 240-byte section and nLevels levels; level i's bytes are 0xA0 + i.
std::vector<BYTE> CombAnswer(int nLevels) {
    std::vector<BYTE> v(96 + 120 + 80 + 240 + 20 * nLevels);
    v[0] = 1;
    v[1] = 1;
    v[4] = 1;
    v[5] = static_cast<BYTE>(nLevels);
    BYTE* pSnap = v.data() + 96;
    HQPut<float>(pSnap, kHQSnapClose, 10.0f);
    HQPut<float>(pSnap, kHQSnapNow, 10.5f);
    HQPut<int32_t>(pSnap, kHQSnapVol, 1000);
    HQPut<int32_t>(pSnap, kHQSnapTime, 93000);
    for (int i = 0; i < nLevels; ++i) {
        std::fill_n(v.end() - 20 * (nLevels - i), 20, static_cast<BYTE>(0xA0 + i));
    }
    return v;
}

// A quote record with nLevels levels of bytes 0x50 + i.
std::vector<BYTE> Record(int nLevels, float fNow, int32_t nVol) {
    std::vector<BYTE> v(99 + 20 * nLevels);
    v[kHQRecLevels] = static_cast<BYTE>(nLevels);
    HQPut<int32_t>(v.data(), kHQRecTime, 100005);
    HQPut<int32_t>(v.data(), kHQRecItemNum, 77);
    HQPut<float>(v.data(), kHQRecClose, 10.0f);
    HQPut<float>(v.data(), kHQRecClose + 4, 10.1f);
    HQPut<float>(v.data(), kHQRecClose + 8, 11.0f);
    HQPut<float>(v.data(), kHQRecClose + 12, 9.9f);
    HQPut<float>(v.data(), kHQRecNow, fNow);
    HQPut<int32_t>(v.data(), kHQRecVol, nVol);
    HQPut<int32_t>(v.data(), kHQRecRestVol, 30);
    HQPut<float>(v.data(), kHQRecVolume, 123456.0f);
    HQPut<float>(v.data(), kHQRecPHVolume, 300.0f);
    v[kHQRecBytes] = 1;
    v[kHQRecBytes + 1] = 2;
    v[kHQRecBytes + 2] = 3;
    for (int i = 0; i < nLevels; ++i)
        std::fill_n(v.begin() + 99 + 20 * i, 20, BYTE(0x50 + i));
    return v;
}

TEST(MergePush, SnapshotFieldsAndNowKeptWhenZero) {
    for (float fNow : {10.8f, 0.0f}) {
        auto ans = CombAnswer(5);
        const auto rec = Record(5, fNow, 1200);
        MergePush(ans.data(), static_cast<int>(ans.size()), rec.data(),
                  static_cast<int>(rec.size()), false);
        const BYTE* pSnap = ans.data() + 96;
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapNow), fNow > 0 ? 10.8f : 10.5f);
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapOpen), 10.1f);
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapHigh), 11.0f);
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapLow), 9.9f);
        EXPECT_EQ(HQGetInt(pSnap, kHQSnapVol), 1200);
        EXPECT_EQ(HQGetInt(pSnap, kHQSnapRestVol), 30);
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapVolume), 123456.0f);
        EXPECT_FLOAT_EQ(HQGetFloat(pSnap, kHQSnapPHVolume), 300.0f);
        EXPECT_EQ(HQGetInt(pSnap, kHQSnapTime), 100005);
        EXPECT_EQ(HQGetInt(pSnap, kHQSnapItemNum), 77);
        EXPECT_EQ(pSnap[kHQSnapDirection], 1);
        EXPECT_EQ(pSnap[kHQSnapByte53], 2);
        EXPECT_EQ(pSnap[kHQSnapByte118], 3);
    }
}

TEST(MergePush, LevelsBothHoldAreReplaced) {
    struct Case {
        int nKept, nPushed;
        bool bFloatVolume;
        int nReplaced;
    } cases[] = {{10, 5, false, 5}, {5, 10, false, 5}, {5, 5, false, 5},
                 {5, 5, true, 0},   {5, 0, false, 0},  {0, 5, false, 0}};
    for (const auto& c : cases) {
        auto ans = CombAnswer(c.nKept);
        const auto rec = Record(c.nPushed, 10.8f, 1200);
        MergePush(ans.data(), static_cast<int>(ans.size()), rec.data(),
                  static_cast<int>(rec.size()), c.bFloatVolume);
        const BYTE* pLevels = ans.data() + ans.size() - 20 * c.nKept;
        for (int i = 0; i < c.nKept; ++i) {
            const BYTE b = i < c.nReplaced ? BYTE(0x50 + i) : BYTE(0xA0 + i);
            EXPECT_EQ(pLevels[20 * i], b) << c.nKept << "<-" << c.nPushed << " level " << i;
            EXPECT_EQ(pLevels[20 * i + 19], b) << c.nKept << "<-" << c.nPushed << " level " << i;
        }
        // The bytes in front of the levels stay.
        EXPECT_EQ(ans[96 + 120 + 80 + 239], 0);
    }
}

std::vector<BYTE> MaskAnswer(uint32_t nLow, uint32_t nHigh, int nValues) {
    std::vector<BYTE> v(94 + 4 * nValues, 0xEE);
    HQPut(v.data(), 0, nLow);
    HQPut(v.data(), 4, nHigh);
    return v;
}

TEST(RefreshCombHQ, ValuesRewrittenBySource) {
    auto comb = CombAnswer(5);
    comb[kHQCombByte94] = 0x7F;
    const int n240 = CombHQSection240cOffset(comb.data());
    HQPut<int32_t>(comb.data(), n240 + 28, 4242);
    HQPut<int32_t>(comb.data(), 96 + 120 + 32, 8080);  // first 80-byte section
    const BYTE* pSnap = comb.data() + 96;

    // Low bits 0, 4 and 5: Close, Now and Vol at 94, 98 and 102.
    auto mask = MaskAnswer((1u << 0) | (1u << 4) | (1u << 5), 0, 3);
    RefreshCombHQ(mask.data(), static_cast<int>(mask.size()), pSnap, comb.data(),
                  static_cast<int>(comb.size()));
    EXPECT_FLOAT_EQ(HQGetFloat(mask.data(), 94), 10.0f);
    EXPECT_FLOAT_EQ(HQGetFloat(mask.data(), 98), 10.5f);
    EXPECT_EQ(HQGetInt(mask.data(), 102), 1000);

    // Low 10 (no source) keeps its value; low 16 from the 80-byte section,
    // low 17 from the first level, high 5 from the 240-byte section, high 26
    // the answer's byte 94.
    auto mixed = MaskAnswer((1u << 10) | (1u << 16) | (1u << 17), (1u << 5) | (1u << 26), 5);
    RefreshCombHQ(mixed.data(), static_cast<int>(mixed.size()), pSnap, comb.data(),
                  static_cast<int>(comb.size()));
    EXPECT_EQ(HQGetDword(mixed.data(), 94), 0xEEEEEEEEu);
    EXPECT_EQ(HQGetInt(mixed.data(), 98), 8080);
    EXPECT_EQ(HQGetDword(mixed.data(), 102), 0xA0A0A0A0u);
    EXPECT_EQ(HQGetInt(mixed.data(), 106), 4242);
    EXPECT_EQ(HQGetDword(mixed.data(), 110), 0x7Fu);

    // Without the sections and levels those values stay; a short mask
    // answer is written no further than its length.
    std::vector<BYTE> bare(96 + 120);
    bare[0] = 1;
    auto kept = MaskAnswer((1u << 16) | (1u << 17), 1u << 5, 3);
    RefreshCombHQ(kept.data(), static_cast<int>(kept.size()), pSnap, bare.data(),
                  static_cast<int>(bare.size()));
    EXPECT_EQ(kept, MaskAnswer((1u << 16) | (1u << 17), 1u << 5, 3));
    auto shortMask = MaskAnswer(0xffffffffu, 0, 2);
    RefreshCombHQ(shortMask.data(), static_cast<int>(shortMask.size()), pSnap, comb.data(),
                  static_cast<int>(comb.size()));
    EXPECT_FLOAT_EQ(HQGetFloat(shortMask.data(), 94), 10.0f);
}

}  // namespace
