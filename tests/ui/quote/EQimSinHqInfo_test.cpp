#include "ui/quote/EQimSinHqInfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <vector>

namespace {

// A record with every field away from its default.
EQimSinHqInfo Filled() {
    EQimSinHqInfo r;
    r.zsflag = true;
    r.J_HalfYearFlag = true;
    r.J_addr = 3;
    r.J_hy = 4;
    r.stocktype = 5;
    r.setcode = 1;
    r.closeP = 10.5f;
    r.openP = 10.6f;
    r.maxP = 11.f;
    r.minP = 10.f;
    r.volume = 1234.f;
    r.nowVol = 12;
    r.amount = 5e6f;
    r.inside = 600;
    r.outside = 634;
    r.zaf = 1.5f;
    r.dataPreMac = 3;
    r.nowP = 10.8f;
    r.zad = 0.3f;
    r.clearPrice = 10.7f;
    r.hsl = 2.5f;
    r.jjjz = 1.01f;
    r.lead = 0.2f;
    r.faverage = 10.65f;
    r.J_zgb = 1e9f;
    r.ActiveCapital = 5e8f;
    r.J_jly = 1e7f;
    r.J_jzc = 2e8f;
    r.J_zsz = 3e9f;
    r.J_syl = 15.f;
    r.zef = 0.1f;
    r.exchange = 0.2f;
    r.liangbi = 1.2f;
    r.hqtime = 93000;
    r.hqdate = 20261215;
    r.preVolInstock = 77;
    r.volInstock = 78;
    r.xsflag = 3;
    r.hyzaf = -0.5f;
    r.zqflag = 1 << 12;
    r.belonghy = 881;
    r.fztj = 11.88f;
    r.fdtj = 9.72f;
    r.zkts = 7;
    r.ghjg = 0.4f;
    r.fzangs = 0.05f;
    r.fjj = 1.02f;
    r.fiopv = 1.03f;
    r.zssetcode_fxt = 1;
    r.J_syl_sta = 14.f;
    r.J_syl_tim = 16.f;
    r.zssetcode_zst = 0;
    r.dspectype = 9;
    r.dspecstatus = 10;
    r.qq_xqj = 3.5f;
    r.qq_expiredate = 20270101;
    r.qq_bddm = 510050;
    r.zs_sjl_ttm = 1.9f;
    r.wb = 12.5f;
    r.ksszt = 2;
    r.fphvol = 300.f;
    r.gpcode = "600000";
    r.gpname = "\xE6\xB5\xA6\xE5\x8F\x91";
    r.buyP = {"10.790000", "10.780000"};
    r.buyV = {"100", "200"};
    r.sellP = {"10.800000", "10.810000", "10.820000"};
    r.sellV = {"300", "400", "500"};
    r.ndelaymin = 15;
    r.nmsgs = 42;
    r.hyname = "bank";
    r.hycode = "881155";
    r.zscode_fxt = "000001";
    r.zsname_fxt = "sh index";
    r.zscode_zst = "399001";
    r.zsname_zst = "sz index";
    return r;
}

TEST(EQimSinHqInfo, NewRecordHasTheDefaults) {
    EQimSinHqInfo r;
    EXPECT_EQ(r.setcode, -1);
    EXPECT_EQ(r.zssetcode_fxt, -1);
    EXPECT_EQ(r.zssetcode_zst, -1);
    EXPECT_EQ(r.xsflag, 2);
    EXPECT_EQ(r.nmsgs, 100);
    EXPECT_EQ(r.zkts, 5.f);
    EXPECT_EQ(r.dataPreMac, 0);
    EXPECT_EQ(r.closeP, 0.f);
    EXPECT_FALSE(r.gpcode.has_value());
    EXPECT_FALSE(r.zsname_zst.has_value());
    EXPECT_TRUE(r.buyP.empty() && r.buyV.empty() && r.sellP.empty() && r.sellV.empty());
}

TEST(EQimSinHqInfo, DeepCopyIsIndependent) {
    EQimSinHqInfo source = Filled();
    EQimSinHqInfo copy = source.deepCopy();
    EXPECT_EQ(copy, source);
    copy.buyP.push_back("10.770000");
    copy.sellV[0] = "1";
    EXPECT_EQ(source.buyP.size(), 2u);
    EXPECT_EQ(source.sellV[0], "300");
}

struct LevelCase {
    const char* pszName;
    std::vector<std::string> receiver;
    std::vector<std::string> source;
    std::vector<std::string> want;
};

// The level lists keep the receiver's length; a shorter source leaves the
// receiver's further entries as they were.
TEST(EQimSinHqInfo, DataCopyKeepsTheReceiversLevels) {
    const LevelCase cases[] = {
        {"empty receiver stays empty", {}, {"1", "2"}, {}},
        {"same length", {"a", "b"}, {"1", "2"}, {"1", "2"}},
        {"longer source", {"a"}, {"1", "2", "3"}, {"1"}},
        {"shorter source", {"a", "b", "c"}, {"1"}, {"1", "b", "c"}},
        {"empty source", {"a", "b"}, {}, {"a", "b"}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        EQimSinHqInfo source = Filled();
        source.buyP = source.buyV = source.sellP = source.sellV = c.source;
        EQimSinHqInfo receiver;
        receiver.buyP = receiver.buyV = receiver.sellP = receiver.sellV = c.receiver;
        receiver.dataCopy(source);
        EXPECT_EQ(receiver.buyP, c.want);
        EXPECT_EQ(receiver.buyV, c.want);
        EXPECT_EQ(receiver.sellP, c.want);
        EXPECT_EQ(receiver.sellV, c.want);
        // Every other field is the source's.
        receiver.buyP = receiver.buyV = receiver.sellP = receiver.sellV = c.source;
        EXPECT_EQ(receiver, source);
    }
}

TEST(EQimSinHqInfo, InitWithInfoCopiesItsSubsetOverZeros) {
    EQimSinHqInfo source = Filled();
    EQimSinHqInfo r = EQimSinHqInfo::initWithInfo(source);
    // The subset.
    EXPECT_EQ(r.zssetcode_fxt, 1);
    EXPECT_EQ(r.zscode_fxt, source.zscode_fxt);
    EXPECT_EQ(r.zsname_fxt, source.zsname_fxt);
    EXPECT_EQ(r.zssetcode_zst, 0);
    EXPECT_EQ(r.zscode_zst, source.zscode_zst);
    EXPECT_EQ(r.zsname_zst, source.zsname_zst);
    EXPECT_EQ(r.setcode, 1);
    EXPECT_EQ(r.gpname, source.gpname);
    EXPECT_EQ(r.hycode, source.hycode);
    EXPECT_EQ(r.nowP, source.nowP);
    EXPECT_EQ(r.volume, source.volume);
    EXPECT_EQ(r.ndelaymin, 15);
    EXPECT_EQ(r.nmsgs, 42);
    EXPECT_EQ(r.zkts, 7.f);
    EXPECT_EQ(r.ghjg, source.ghjg);
    EXPECT_EQ(r.fphvol, source.fphvol);
    EXPECT_EQ(r.zaf, source.zaf);
    EXPECT_TRUE(r.zsflag);
    EXPECT_EQ(r.dataPreMac, 3);
    EXPECT_EQ(r.xsflag, 3);
    EXPECT_EQ(r.stocktype, 5);
    EXPECT_EQ(r.faverage, source.faverage);
    EXPECT_EQ(r.sellV, source.sellV);
    // Everything else is 0, not the defaults.
    EXPECT_FALSE(r.J_HalfYearFlag);
    EXPECT_EQ(r.J_addr, 0);
    EXPECT_EQ(r.J_hy, 0);
    EXPECT_EQ(r.zad, 0.f);
    for (float f : {r.J_zgb, r.ActiveCapital, r.J_jly, r.J_jzc, r.J_zsz, r.J_syl, r.zef, r.exchange,
                    r.liangbi, r.J_syl_sta, r.J_syl_tim})
        EXPECT_EQ(f, 0.f);
    EXPECT_EQ(r.hqtime, 0);
    EXPECT_EQ(r.hqdate, 0);
    EXPECT_EQ(r.preVolInstock, 0);
    EXPECT_EQ(r.volInstock, 0u);

    // The defaults of a source travel as its values.
    EQimSinHqInfo fresh = EQimSinHqInfo::initWithInfo(EQimSinHqInfo());
    EXPECT_EQ(fresh.setcode, -1);  // copied from the source's default
}

// --- The field mask --------------------------------------------------------

// A row's values written from the mask table of the field-mask quote: one
// 4-byte little-endian value for each set bit, in ascending bit order.
class RowBuilder {
public:
    RowBuilder& Float(int nBit, float f) { return Raw(nBit, std::bit_cast<uint32_t>(f)); }
    RowBuilder& Count(int nBit, uint32_t n) { return Raw(nBit, n); }
    RowBuilder& Raw(int nBit, uint32_t n) {
        m_values[nBit] = n;
        return *this;
    }
    uint64_t Mask() const {
        uint64_t nMask = 0;
        for (const auto& [nBit, n] : m_values)
            nMask |= uint64_t{1} << nBit;
        return nMask;
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        for (const auto& [nBit, n] : m_values)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
        return bytes;
    }

private:
    std::map<int, uint32_t> m_values;  // ordered by bit
};

TEST(HqMask, TableMatchesTheWidestRequest) {
    for (int nBit = 0; nBit < 64; ++nBit) {
        SCOPED_TRACE(nBit);
        const HqMaskField& field = kHqMaskTable[nBit];
        bool bRequested = (kHqWidestMask >> nBit & 1) != 0;
        EXPECT_EQ(field.eWire != HqMaskWire::kNone, bRequested);
        EXPECT_EQ(field.pfnStore != nullptr, field.pszField != nullptr);
    }
    int nZeroWhenClear = 0;
    for (int nBit : {43, 44, 46, 51, 52}) {
        EXPECT_TRUE(kHqMaskTable[nBit].bZeroWhenClear) << nBit;
        ++nZeroWhenClear;
    }
    for (const HqMaskField& field : kHqMaskTable)
        nZeroWhenClear -= field.bZeroWhenClear;
    EXPECT_EQ(nZeroWhenClear, 0);
}

TEST(HqMask, ReadsEveryFieldOfTheWidestRow) {
    RowBuilder row;
    row.Float(0, 10.5f).Float(1, 10.6f).Float(2, 11.f).Float(3, 10.f).Float(4, 10.8f);
    row.Count(5, 123456).Float(6, 1.2f).Float(7, 5e6f).Count(8, 600).Count(9, 634);
    row.Float(10, 1e9f).Float(11, 5e8f).Float(12, 1e7f).Float(13, 2e8f).Float(14, 1.01f);
    row.Float(15, 3e9f).Float(16, 15.f).Float(17, 10.79f).Float(18, 10.8f);
    row.Count(19, 20261215).Count(20, 93000).Count(21, 77).Count(22, 78).Float(23, 10.7f);
    row.Count(24, 3000000000u).Count(25, 400).Count(26, 12).Float(27, 2.5f).Count(28, 881);
    row.Float(29, -0.5f).Count(30, 1 << 13).Count(31, 4).Float(32, 11.88f).Float(33, 9.72f);
    row.Count(34, 15).Count(35, 42).Float(36, 7.f).Float(37, 0.05f).Float(38, 1.02f);
    row.Float(39, 1.03f).Count(43, 9).Count(44, 10).Float(46, 300.f).Float(48, 14.f);
    row.Float(49, 16.f).Float(50, 3.5f).Count(51, 20270101).Count(52, 510050);
    row.Raw(53, 0xDEADBEEF).Raw(54, 0xDEADBEEF).Float(55, 1.9f).Raw(56, 0xDEADBEEF);
    row.Float(57, 12.5f).Count(58, 2);
    ASSERT_EQ(row.Mask(), kHqWidestMask);

    EQimSinHqInfo r;
    r.buyP = {"1", "2", "3"};
    std::vector<uint8_t> bytes = row.Bytes();
    ASSERT_TRUE(ReadHqMaskValues(row.Mask(), bytes, &r, HqClearRule::kZeroMarked));
    EXPECT_EQ(r.closeP, 10.5f);
    EXPECT_EQ(r.nowP, 10.8f);
    EXPECT_EQ(r.volume, 123456.f);  // a count, not the float of its bytes
    EXPECT_EQ(r.inside, 600u);
    EXPECT_EQ(r.J_syl, 15.f);
    EXPECT_EQ(r.buyP, std::vector<std::string>{"10.790000"});
    EXPECT_EQ(r.sellP, std::vector<std::string>{"10.800000"});
    EXPECT_EQ(r.hqdate, 20261215);
    EXPECT_EQ(r.hqtime, 93000);
    EXPECT_EQ(r.volInstock, 78u);
    EXPECT_EQ(r.clearPrice, 10.7f);
    EXPECT_EQ(r.buyV, std::vector<std::string>{"3000000000"});
    EXPECT_EQ(r.sellV, std::vector<std::string>{"400"});
    EXPECT_EQ(r.nowVol, 12u);
    EXPECT_EQ(r.belonghy, 881);
    EXPECT_EQ(r.zqflag, 1 << 13);
    EXPECT_EQ(r.xsflag, 4);
    EXPECT_EQ(r.dataPreMac, 4);
    EXPECT_EQ(r.ndelaymin, 15);
    EXPECT_EQ(r.nmsgs, 42);
    EXPECT_EQ(r.fiopv, 1.03f);
    EXPECT_EQ(r.dspectype, 9u);
    EXPECT_EQ(r.fphvol, 300.f);
    EXPECT_EQ(r.J_syl_tim, 16.f);
    EXPECT_EQ(r.qq_bddm, 510050u);
    EXPECT_EQ(r.zs_sjl_ttm, 1.9f);  // after two skipped values
    EXPECT_EQ(r.wb, 12.5f);         // after a third
    EXPECT_EQ(r.ksszt, 2);
}

struct MaskCase {
    const char* pszName;
    RowBuilder row;
    HqClearRule eRule;
    void (*pfnCheck)(const EQimSinHqInfo&);
};

TEST(HqMask, ReaderCases) {
    auto Preset = [] {
        EQimSinHqInfo r;
        r.dspectype = 1;
        r.dspecstatus = 2;
        r.fphvol = 3;
        r.qq_expiredate = 4;
        r.qq_bddm = 5;
        r.closeP = 6;
        return r;
    };
    const MaskCase cases[] = {
        {"xsflag above 5 reads as 2", RowBuilder().Count(31, 7), HqClearRule::kKeep,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.xsflag, 2);
             EXPECT_EQ(r.dataPreMac, 2);
         }},
        {"xsflag 0 stays", RowBuilder().Count(31, 0), HqClearRule::kKeep,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.xsflag, 0);
             EXPECT_EQ(r.dataPreMac, 0);
         }},
        {"clear bits zero the five marked fields", RowBuilder().Float(0, 1.f),
         HqClearRule::kZeroMarked,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.dspectype, 0u);
             EXPECT_EQ(r.dspecstatus, 0u);
             EXPECT_EQ(r.fphvol, 0.f);
             EXPECT_EQ(r.qq_expiredate, 0u);
             EXPECT_EQ(r.qq_bddm, 0u);
             EXPECT_EQ(r.closeP, 1.f);
         }},
        {"other readers keep them", RowBuilder().Float(0, 1.f), HqClearRule::kKeep,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.dspectype, 1u);
             EXPECT_EQ(r.fphvol, 3.f);
             EXPECT_EQ(r.qq_bddm, 5u);
         }},
        {"a set bit sets the marked field", RowBuilder().Count(43, 8), HqClearRule::kZeroMarked,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.dspectype, 8u);
             EXPECT_EQ(r.dspecstatus, 0u);
         }},
        // Bits no field stands for still carry 4 bytes each, in both words.
        {"unknown bits are skipped",
         RowBuilder()
             .Raw(19, 20261215)
             .Raw(40, 0xFFFFFFFF)
             .Raw(47, 0xFFFFFFFF)
             .Float(48, 9.5f)
             .Raw(59, 0xFFFFFFFF)
             .Raw(63, 0xFFFFFFFF),
         HqClearRule::kKeep,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.hqdate, 20261215);
             EXPECT_EQ(r.J_syl_sta, 9.5f);
             EXPECT_EQ(r.closeP, 6.f);
         }},
        {"high word alone", RowBuilder().Count(35, 7).Float(39, 2.5f), HqClearRule::kKeep,
         [](const EQimSinHqInfo& r) {
             EXPECT_EQ(r.nmsgs, 7);
             EXPECT_EQ(r.fiopv, 2.5f);
         }},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        EQimSinHqInfo r = Preset();
        std::vector<uint8_t> bytes = c.row.Bytes();
        EXPECT_EQ(HqMaskValueBytes(c.row.Mask()), bytes.size());
        // Bytes behind the row are the next row's: left unread.
        bytes.insert(bytes.end(), {0x11, 0x22, 0x33, 0x44});
        ASSERT_TRUE(ReadHqMaskValues(c.row.Mask(), bytes, &r, c.eRule));
        c.pfnCheck(r);
    }
}

TEST(HqMask, ShortRowChangesNothing) {
    RowBuilder row;
    row.Float(0, 1.f).Float(4, 2.f).Count(63, 3);
    std::vector<uint8_t> bytes = row.Bytes();
    for (size_t n : {size_t{0}, size_t{4}, bytes.size() - 1}) {
        EQimSinHqInfo r;
        EXPECT_FALSE(
            ReadHqMaskValues(row.Mask(), std::span(bytes.data(), n), &r, HqClearRule::kZeroMarked));
        EXPECT_EQ(r, EQimSinHqInfo());
    }
    EQimSinHqInfo r;
    EXPECT_TRUE(ReadHqMaskValues(0, {}, &r, HqClearRule::kKeep));
    EXPECT_EQ(r, EQimSinHqInfo());
}

}  // namespace
