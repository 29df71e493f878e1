// The candlestick chart's data callback for the snapshot kinds 102, 104,
// 105, 120 and 121, byte for byte against records laid out here from the
// kinds' tables (offset, type, value applied to a zeroed buffer), names
// converted by iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "formula/HostData.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/EQimFxtView.h"

namespace {

// Checks the records that FxtCalcDataCallback writes from the shared stock snapshot. A test
// publishes a snapshot with SetSharedSnapshot, then Call runs the callback on a buffer filled with
// a known byte, and Expected builds the wanted buffer from the same fill. Whole buffers are
// compared, so a write past the record's end fails the test just as a wrong field does. The
// snapshot has to be set before Call, with a market and code that match its arguments.
constexpr size_t kBuffer = 256;
// Not zero, so a byte the callback left alone differs from one it cleared.
constexpr uint8_t kFill = 0xC3;
using Buffer = std::array<uint8_t, kBuffer>;

std::string Gb(const std::string& utf8) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    // Four output bytes per input byte leave ample room; iconv counts nOut down, and the resize
    // below drops what it did not use.
    std::string out(utf8.size() * 4 + 4, '\0');
    char* pIn = const_cast<char*>(utf8.data());
    size_t nIn = utf8.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    out.resize(out.size() - nOut);
    return out;
}

// The expected record: zeroed over its size, the rest of the buffer as the
// caller filled it.
struct Expected {
    Buffer b;
    // With bZeroed false the size has no effect and the whole buffer keeps the fill.
    explicit Expected(size_t nSize, bool bZeroed = true) {
        b.fill(kFill);
        if (bZeroed) std::memset(b.data(), 0, nSize);
    }
    // The argument's type fixes the width, hence the int16_t{2} style at the calls. The copy also
    // works at odd offsets such as 57.
    template <class T>
    Expected& Put(size_t nAt, T v) {
        std::memcpy(b.data() + nAt, &v, sizeof(v));
        return *this;
    }
    Expected& Bytes(size_t nAt, const std::string& s) {
        std::memcpy(b.data() + nAt, s.data(), s.size());
        return *this;
    }
};

class FxtCallbackTest : public ZstContainerTest {
protected:
    // The snapshot is set through a static call and not through this fixture, so it is cleared
    // here to keep it from reaching the next test.
    void TearDown() override {
        EQimFxtView::SetSharedSnapshot(nullptr);
        ZstContainerTest::TearDown();
    }
    static std::shared_ptr<EQimSinHqInfo> Stock(int16_t nMarket = 1) {
        auto p = std::make_shared<EQimSinHqInfo>();
        p->gpcode = "600000";
        p->setcode = nMarket;
        p->gpname = "A浦发银行";
        p->closeP = 10.5F;
        p->openP = 10.6F;
        p->maxP = 11.0F;
        p->minP = 10.1F;
        p->nowP = 10.8F;
        // The fraction shows that the records' integer volume is truncated: 123456.7 becomes
        // 123456.
        p->volume = 123456.7F;
        p->nowVol = 321;
        p->amount = 9.5e7F;
        p->inside = 600;
        p->outside = 700;
        p->jjjz = 1.25F;
        p->lead = 3.5F;
        p->buyP = {"10.79", "10.78"};
        p->buyV = {"11", "12"};
        p->sellP = {"10.80", "10.81"};
        p->sellV = {"21", "22"};
        p->fjj = 0.5F;
        p->xsflag = 2;
        p->ndelaymin = 15;
        p->ActiveCapital = 1.5F;
        p->J_zgb = 2.0F;
        p->J_jzc = 3.0F;
        p->J_jly = 4.0F;
        p->J_syl = 12.5F;
        p->J_zsz = 77.0F;
        p->J_hy = 9;
        p->J_addr = 31;
        p->stocktype = 6;
        p->belonghy = 880;
        p->J_HalfYearFlag = true;
        p->hyname = "X银行业银行业银行业银行业";  // 25 bytes in GB18030
        p->hycode = "T1016";
        p->fztj = 11.88F;
        p->fdtj = 9.72F;
        return p;
    }
    static Buffer Call(int16_t nKind, int16_t nMarket = 1, const char* pszCode = "600000") {
        Buffer b;
        b.fill(kFill);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(FxtCalcDataCallback(pszCode, nMarket, nKind, b.data(), 1, 0, 0, 0, 0), 1)
            << nKind;
        return b;
    }
};

TEST_F(FxtCallbackTest, SnapshotKindsByteForByte) {
    const std::shared_ptr<EQimSinHqInfo> stock = Stock();
    EQimFxtView::SetSharedSnapshot(stock);

    Expected e102(161);
    e102.Put(4, 10.5F).Put(8, 10.6F).Put(12, 11.0F).Put(16, 10.1F).Put(20, 10.8F);
    e102.Put(28, int32_t{123456}).Put(32, int32_t{321}).Put(36, 9.5e7F);
    e102.Put(40, int32_t{600}).Put(44, int32_t{700}).Put(57, 1.25F);
    // The snapshot holds book prices as text, the record as floats. Each group spans 20 bytes,
    // room for five levels, and the three levels without data must stay zero.
    e102.Put(61, 10.79F).Put(65, 10.78F).Put(81, uint32_t{11}).Put(85, uint32_t{12});
    e102.Put(101, 10.80F).Put(105, 10.81F).Put(121, uint32_t{21}).Put(125, uint32_t{22});
    e102.Put(149, 0.5F).Put(153, int16_t{2});
    EXPECT_EQ(Call(kFmlHostQuoteStats), e102.b) << "102, a stock with two levels";

    Expected e104(103);
    e104.Put(2, 10.5F).Put(6, 10.6F).Put(10, 11.0F).Put(14, 10.1F).Put(18, 10.8F);
    e104.Put(22, int32_t{123456}).Put(26, int32_t{321}).Put(30, 9.5e7F);
    e104.Put(34, int32_t{600}).Put(38, int32_t{700});
    // The first buy and sell prices stand here on their own and again at the head of the level
    // groups, which have room for three levels each in this kind.
    e104.Put(47, 10.79F).Put(51, 10.80F);
    e104.Put(55, 10.79F).Put(59, 10.78F).Put(67, uint32_t{11}).Put(71, uint32_t{12});
    e104.Put(79, 10.80F).Put(83, 10.81F).Put(91, uint32_t{21}).Put(95, uint32_t{22});
    EXPECT_EQ(Call(kFmlHostQuote), e104.b) << "104, a stock";

    // 105: the name cut at 8 bytes on a whole character; market 1's
    // session bounds.
    const std::string name = Gb("A浦发银行");
    ASSERT_EQ(name.size(), 9u);
    Expected e105(201);
    // Eight bytes would split the fourth Chinese character: one byte for the A and three pairs
    // make 7, and the eighth stays zero.
    e105.Bytes(0, name.substr(0, 7));
    const int16_t anBounds[8] = {570, 690, 780, 900, 900, 900, 900, 900};
    for (size_t i = 0; i < 8; ++i)
        e105.Put(15 + 2 * i, anBounds[i]);
    // Capital figures are scaled by 10000 here, so 1.5 becomes 15000 and 3.0 becomes 30000.
    e105.Put(35, int16_t{15}).Put(49, 15000.0F).Put(59, int16_t{880});
    e105.Put(61, 20000.0F).Put(121, 30000.0F).Put(165, 40000.0F);
    EXPECT_EQ(Call(kFmlHostSecurityInfo), e105.b) << "105, market 1";

    Expected e120(200);
    e120.Bytes(8, Gb("A浦发银行")).Put(29, int16_t{1}).Put(31, int16_t{2}).Put(33, uint8_t{0});
    e120.Put(34, int16_t{9}).Put(46, int16_t{31}).Put(58, int16_t{6});
    // Unlike in 105, the 3.0 and 4.0 go in unscaled, while the two capitals beside them are still
    // multiplied by 10000.
    e120.Put(60, 12.5F).Put(64, 3.0F).Put(68, 20000.0F).Put(72, 15000.0F).Put(76, 4.0F);
    e120.Put(80, uint8_t{1}).Bytes(81, Gb("X银行业银行业银行业").substr(0, 19));
    // The float at 147 is ActiveCapital times the latest price without the 10000: 1.5 * 10.8 =
    // 16.2.
    e120.Put(143, 77.0F).Put(147, 1.5F * 10.8F).Put(151, int32_t{16});
    EXPECT_EQ(Call(kFmlHostExtInfo), e120.b) << "120: names cut at 20 bytes on a character";

    // 121 keeps its first four bytes.
    Expected e121(12, false);
    // Offsets 0 to 3 are expected to hold the caller's fill, not zeros.
    e121.Put(4, 11.88F).Put(8, 9.72F);
    EXPECT_EQ(Call(121), e121.b) << "121";

    // An index: 102 with its lead and first volumes, 104 with its prices.
    auto index = Stock();
    index->gpcode = "999999";
    index->zsflag = true;
    index->buyP = {"1.5", "1.6", "1.7"};
    index->buyV = {"41"};
    index->sellP = {"2.5", "2.6"};
    index->sellV = {"51"};
    EQimFxtView::SetSharedSnapshot(index);
    Expected i102(161);
    i102.Put(4, 10.5F).Put(8, 10.6F).Put(12, 11.0F).Put(16, 10.1F).Put(20, 10.8F);
    i102.Put(28, int32_t{123456}).Put(32, int32_t{321}).Put(36, 9.5e7F);
    i102.Put(40, int32_t{600}).Put(44, int32_t{700}).Put(57, 1.25F);
    // The lead takes the place of a stock's first buy price, and the snapshot's book prices do not
    // appear in this record.
    i102.Put(61, 3.5F).Put(69, uint32_t{41}).Put(73, uint32_t{51});
    i102.Put(149, 0.5F).Put(153, int16_t{2});
    EXPECT_EQ(Call(kFmlHostQuoteStats, 1, "999999"), i102.b) << "102, an index";
    Expected i104(103);
    i104.Put(2, 10.5F).Put(6, 10.6F).Put(10, 11.0F).Put(14, 10.1F).Put(18, 10.8F);
    i104.Put(22, int32_t{123456}).Put(26, int32_t{321}).Put(30, 9.5e7F);
    i104.Put(34, int32_t{600}).Put(38, int32_t{700});
    // From 47 on the layout differs from a stock's: offset 55 holds an integer volume where a
    // stock has a float price, so the bytes can only be read knowing which of the two it is.
    i104.Put(47, 3.5F).Put(55, uint32_t{41}).Put(59, uint32_t{51});
    i104.Put(63, 1.5F).Put(67, 1.6F).Put(71, 1.7F).Put(75, 2.5F).Put(79, 2.6F);
    EXPECT_EQ(Call(kFmlHostQuote, 1, "999999"), i104.b) << "104, an index";

    // 105 for market 5: no session bounds.
    auto other = Stock(5);
    EQimFxtView::SetSharedSnapshot(other);
    // Starts from market 1's record, so all but the bounds cleared below must come out the same.
    Expected e105m5 = e105;
    for (size_t i = 0; i < 8; ++i)
        e105m5.Put(15 + 2 * i, int16_t{0});
    EXPECT_EQ(Call(kFmlHostSecurityInfo, 5), e105m5.b) << "105, market 5";
}

}  // namespace
