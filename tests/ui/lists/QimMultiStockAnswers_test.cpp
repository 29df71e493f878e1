// The data source's answers, handed in as the channel hands them (status,
// function number, echoed request index, body): the ranking and recently
// viewed answers through the real bridge's parser, the block ranking and
// new-share answers through the lists' own readers, with the bodies built
// here from the record tables. Garbled bodies (counts above the data,
// negative counts, records cut short, names that are no GB18030) must give
// the empty or default result without a read past the body (ASan).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/config/ZQNameCache.h"
#include "ui/lists/QimMultiStockDataSource.h"

using platform::CValue;

namespace {

// The masks of the lists' requests.
constexpr uint32_t kMask1 = 0xCCE1FCFF;
// Bits 0 to 5, 11 and 25, which in the numbering of Bit are the fields 32 to 37, 43 and 57.
// kZangsu (37) is therefore bit 5 of this mask and kWtb (57) its bit 25.
constexpr uint32_t kMask2 = 0x0200083F;
// Field bits (mask 2's from 32).
enum Bit {
    kClose = 0,
    kOpen = 1,
    kMax = 2,
    kMin = 3,
    kNow = 4,
    kVol = 5,
    kLb = 6,
    kAmount = 7,
    kZgb = 10,
    kActive = 11,
    kMgsy = 12,
    kMgjzc = 13,
    kLead = 14,
    kZsz = 15,
    kSyl = 16,
    kNowVol = 26,
    kHsl = 27,
    kFlag = 30,
    kXsflag = 31,
    kZangsu = 37,
    kSpec = 43,
    kWtb = 57,
};

// A failed conversion marks the test as failed but does not stop it, since EXPECT_TRUE carries on
// with whatever is in out.
std::string Gb(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out));
    return out;
}

// Overwrites bytes in place and never grows the string, so it must already reach nAt + 2. The
// bytes go in as the host orders them.
void Put16(std::string* p, size_t nAt, int16_t n) {
    std::memcpy(&(*p)[nAt], &n, 2);
}
// Floats pass through Bits first, so that their bit pattern is stored and not their value
// converted to an integer.
void Put32(std::string* p, size_t nAt, uint32_t n) {
    std::memcpy(&(*p)[nAt], &n, 4);
}
// Writes no terminator. A shorter text ends at the zeros the record was filled with; one as long
// as its field runs straight into the next field.
void PutText(std::string* p, size_t nAt, const std::string& bytes) {
    std::memcpy(&(*p)[nAt], bytes.data(), bytes.size());
}

// One 80-byte record of a block ranking answer.
std::string BlockRecord(int16_t nMarket, const std::string& code, const std::string& nameBytes,
                        float fNow, float fZangsu, float fClose) {
    // Market at 0, code from 2, name from 24, then price, rise speed and close as the last twelve
    // bytes. Starting from zeros is what terminates the code and the name.
    std::string r(80, '\0');
    Put16(&r, 0, nMarket);
    PutText(&r, 2, code);
    PutText(&r, 24, nameBytes);
    Put32(&r, 68, Bits(fNow));
    Put32(&r, 72, Bits(fZangsu));
    Put32(&r, 76, Bits(fClose));
    return r;
}
// nCount counts blocks, and a block takes two records, its own and its leading stock's. A count of
// 3 thus stands for six records, 480 bytes after the head. The count is not checked against the
// records, so that a test can make them disagree.
std::string BlockAnswer(int16_t nFirst, int16_t nCount, const std::string& records) {
    std::string head(4, '\0');
    Put16(&head, 0, nFirst);
    Put16(&head, 2, nCount);
    return head + records;
}

// One 56-byte record of a new-share answer.
struct Share {
    // Members named by a number carry the offset at which ShareRecord writes them; fPercent goes
    // to 40.
    int16_t nMarket;
    std::string code, nameBytes;
    int32_t n24;
    float f28, f32;
    int32_t n36;
    float fPercent;
    int32_t n44;
    float f48;
    int32_t n52;
};
// The name has the 11 bytes from 13 to 23. A longer one would be overwritten by the number written
// at 24 afterwards.
std::string ShareRecord(const Share& s) {
    std::string r(56, '\0');
    Put16(&r, 0, s.nMarket);
    PutText(&r, 2, s.code);
    PutText(&r, 13, s.nameBytes);
    Put32(&r, 24, static_cast<uint32_t>(s.n24));
    Put32(&r, 28, Bits(s.f28));
    Put32(&r, 32, Bits(s.f32));
    Put32(&r, 36, static_cast<uint32_t>(s.n36));
    Put32(&r, 40, Bits(s.fPercent));
    Put32(&r, 44, static_cast<uint32_t>(s.n44));
    Put32(&r, 48, Bits(s.f48));
    Put32(&r, 52, static_cast<uint32_t>(s.n52));
    return r;
}
// The head is the count alone, two bytes, and here one record is one row. The count is taken as
// given, so it may be negative or exceed the records.
std::string ShareAnswer(int16_t nCount, const std::string& records) {
    std::string head(2, '\0');
    Put16(&head, 0, nCount);
    return head + records;
}

// Flattens a row kept as an array, numbers included, so that one comparison checks its values and
// their order together.
std::vector<std::string> Texts(const CValue& row) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < row.Count(); ++i)
        texts.push_back(row.At(i).AsText());
    return texts;
}

// Tests make a source for a zone, hand it a body with Deliver and then look at its rows, flags and
// total. nBlocks tells an answer that was handled from one that was dropped.
class AnswersTest : public ListsTest {
protected:
    // A source of the zone whose block counts its calls.
    std::unique_ptr<QimMultiStockDataSource> Counted(const std::string& zoneName) {
        // The block is registered by a fetch, which for some zones calls it at once. The count is
        // reset afterwards so that it covers only what the test delivers.
        auto source = Source(ZoneOf(zoneName));
        source->FetchInfo([this] { ++nBlocks; });
        nBlocks = 0;
        return source;
    }
    std::string Cell(QimMultiStockDataSource& source, size_t nRow, int64_t nColID) {
        // A cell without a text reads "?", which keeps it apart from one with an empty text. A row
        // past the end throws from at() instead of reading beyond the array.
        return source.getValueForeColID(nColID, source.array().at(nRow), false).Text.value_or("?");
    }
    int nBlocks = 0;
};

TEST_F(AnswersTest, RankingAnswerBecomesRowsWithTheValueRules) {
    auto source = Counted("HQ_RANK");
    const std::string body = MaskAnswer(
        kMask1, kMask2,
        {{1,
          "600000",
          "浦发银行",
          {{kClose, Bits(10.0f)},
           {kOpen, Bits(10.1f)},
           {kMax, Bits(10.5f)},
           {kMin, Bits(9.8f)},
           {kNow, Bits(10.2f)},
           {kVol, 123456789},
           {kAmount, Bits(1.5e6f)},
           {kActive, Bits(1000.0f)},
           {kMgjzc, Bits(5.0f)},
           {kLead, Bits(1.25f)},
           {kNowVol, 300},
           {kFlag, 0x2},
           {kXsflag, 2},
           {kZangsu, Bits(0.3f)},
           {kWtb, Bits(-0.5f)}}},
         // No trade yet: the close stands in for the price.
         {0,
          "000002",
          "万科A",
          {{kClose, Bits(8.0f)}, {kMgjzc, Bits(4.0f)}, {kActive, Bits(10.0f)}, {kXsflag, 3}}},
         // Nothing at all.
         {0, "000003", "", {}}});
    Deliver(*source, 4652, 4652, body);
    EXPECT_EQ(nBlocks, 1);
    EXPECT_TRUE(source->m_bsysfetchedflag());
    EXPECT_FALSE(source->m_btailflag());
    EXPECT_EQ(source->totalNum(), 3);
    ASSERT_EQ(source->array().size(), 3u);

    const CValue& a = source->array()[0];
    EXPECT_EQ(a.Get("ZQCODE").AsText(), "600000");
    EXPECT_EQ(a.Get("ZQSETCODE").AsInteger(), 1);
    // A float would round this volume to 123456792, so the exact figure shows that it never passed
    // through one.
    EXPECT_EQ(a.Get("VOL").AsReal(), 123456789.0) << "the volume kept whole";
    const struct {
        int64_t nColID;
        const char* pszText;
    } kFirst[] = {
        {1, "浦发银行 R"}, {6, "10.20"},     {12, "0.20"},     {14, "2.00"},  {15, "7.00"},
        {9, "1亿"},        {10, "150.0万"},  {11, "300"},      {110, "2.04"}, {38, "1.02亿"},
        {37, "1000万"},    {170, "1.2500"},  {171, "10.2000"}, {46, "0.30"},  {18, "-0.50"},
        {3, "10.10"},      {9999, "600000"},
    };
    // Worked from the record: 10.2 - 10 = 0.20 is the change, 0.2 / 10 gives 2.00, the range (10.5
    // - 9.8) / 10 gives 7.00, and 10.2 / 5 gives 2.04. kActive counts in units of 10,000, so 1000
    // shows as 1000万 and, times 10.2, as 1.02亿.
    for (const auto& c : kFirst)
        EXPECT_EQ(Cell(*source, 0, c.nColID), c.pszText) << "column " << c.nColID;

    const CValue& b = source->array()[1];
    // The price field is in the mask but zero, so the close of 8 replaces it and both change
    // figures come out as 0 instead of a fall of 100 percent.
    EXPECT_EQ(b.Get("NOW").AsReal(), 8.0);
    EXPECT_EQ(b.Get("ZD").AsReal(), 0.0);
    EXPECT_EQ(b.Get("ZDF").AsReal(), 0.0);
    EXPECT_EQ(b.Get("NHSY").AsReal(), 0.0) << "the fund figure takes the price as sent";
    // The decimals follow the record's kXsflag: 3 here, hence 8.000, where the first row with 2
    // shows 10.20.
    EXPECT_EQ(Cell(*source, 1, 6), "8.000");
    EXPECT_EQ(Cell(*source, 1, 110), "2.00") << "price to book on the close";
    // 10 units of 10,000 at the close of 8 make 800,000, which is 0.008亿 and rounds to 0.01亿.
    EXPECT_EQ(Cell(*source, 1, 38), "0.01亿");

    const CValue& c = source->array()[2];
    EXPECT_TRUE(c.Get("ZQNAME").IsNull()) << "an empty name is not stored";
    EXPECT_EQ(c.Get("SJING").AsReal(), 0.0);
    // With no name stored, the name column shows the code.
    EXPECT_EQ(Cell(*source, 2, 1), "000003");
}

// Covers absence in two forms: a field whose mask bit is off, and a row that ends before the
// header does. Mask 0x11 has bits 0 and 4 only, kClose and kNow.
TEST_F(AnswersTest, FieldsTheAnswerLacksTakeTheirDefaults) {
    auto source = Counted("HQ_RANK");
    // Only the close and the price: no decimals (2), no flag word (0).
    Deliver(
        *source, 4652, 4652,
        MaskAnswer(0x11, 0, {{1, "600000", "X", {{kClose, Bits(10.0f)}, {kNow, Bits(10.256f)}}}}));
    ASSERT_EQ(source->array().size(), 1u);
    EXPECT_EQ(source->array()[0].Get("XSFLAG").AsInteger(), 2);
    EXPECT_EQ(source->array()[0].Get("ZQFLAG").AsInteger(), 0);
    EXPECT_EQ(Cell(*source, 0, 6), "10.26");

    // A security element shorter than the header: the fields past its end
    // are absent, never read beyond it.
    CValue header = CValue::Array();
    // The first element names the fields and the values of later elements are matched to it by
    // position. A row of four values therefore ends at CLOSE and has no NOW, XSFLAG or FLAG.
    for (const char* psz : {"ZQSETCODE", "ZQCODE", "ZQNAME", "CLOSE", "NOW", "XSFLAG", "FLAG"})
        header.Append(T(psz));
    CValue shortOne = CValue::Array();
    for (const CValue& v : {I(1), T("600001"), T("Y"), CValue::Single(10.0f)})
        shortOne.Append(v);
    CValue justCode = CValue::Array();
    justCode.Append(I(0));
    CValue data = CValue::Array();
    data.Append(header);
    data.Append(shortOne);
    data.Append(justCode);
    data.Append(T("not a security"));
    // Hands over the parsed form directly, without a body or the bridge's parser.
    source->OnGetMultiHQ(Dict({{"ERR_CODE", I(0)}, {"KEY_DATA", data}}), CValue());
    // Elements after the header are counted whatever they hold: the one with only a market and
    // even the plain text take a row.
    ASSERT_EQ(source->array().size(), 3u);
    const CValue& row = source->array()[0];
    EXPECT_EQ(row.Get("ZQCODE").AsText(), "600001");
    EXPECT_EQ(row.Get("NOW").AsReal(), 10.0) << "no price: the close";
    EXPECT_EQ(row.Get("XSFLAG").AsInteger(), 2);
    EXPECT_EQ(row.Get("ZQFLAG").AsInteger(), 0);
    EXPECT_EQ(source->array()[1].Get("ZQCODE").AsText(), "");
    EXPECT_EQ(source->array()[1].Get("ZQSETCODE").AsInteger(), 0);
    EXPECT_EQ(source->totalNum(), 3);
}

TEST_F(AnswersTest, HeaderOnlyAnswerKeepsThePreviousPage) {
    auto source = Counted("HQ_RANK");
    Deliver(*source, 4652, 4652,
            MaskAnswer(kMask1, kMask2, {{1, "600000", "A", {}}, {1, "600001", "B", {}}}));
    ASSERT_EQ(source->array().size(), 2u);
    Deliver(*source, 4652, 4652, MaskAnswer(kMask1, kMask2, {}));
    EXPECT_EQ(nBlocks, 2);
    EXPECT_TRUE(source->m_btailflag());
    // The total follows the latest answer while the rows do not, so the two can differ: 0 against
    // 2 here.
    EXPECT_EQ(source->totalNum(), 0);
    ASSERT_EQ(source->array().size(), 2u) << "the rows of the previous page stay";
    EXPECT_EQ(source->array()[1].Get("ZQCODE").AsText(), "600001");
    // The next page with rows clears the flag.
    Deliver(*source, 4652, 4652, MaskAnswer(kMask1, kMask2, {{0, "000001", "C", {}}}));
    EXPECT_FALSE(source->m_btailflag());
    EXPECT_EQ(source->array().size(), 1u);
}

TEST_F(AnswersTest, FailedAndUnknownAnswersAreDroppedWithoutTheBlock) {
    auto source = Counted("HQ_RANK");
    Deliver(*source, 4652, 4652, MaskAnswer(kMask1, kMask2, {{1, "600000", "A", {}}}));
    ASSERT_EQ(nBlocks, 1);
    // A new fetch clears the answer flag set by the first delivery. Only then can the check below
    // show that a dropped answer leaves it off.
    source->FetchInfo([this] { ++nBlocks; });
    // A status of 0 counts as a failure too, not only the negative ones.
    for (int32_t nStat : {0, -1, -2}) {
        HqResultData result;
        result.resultStat = nStat;
        source->OnReceiveData(4652, 4652, result);
    }
    Deliver(*source, 4650, 4650, MaskAnswer(kMask1, kMask2, {}));
    // The request index is a known one but the function number is not, and that is enough to drop
    // the answer.
    Deliver(*source, 9999, 4652, MaskAnswer(kMask1, kMask2, {}));
    EXPECT_EQ(nBlocks, 1);
    EXPECT_FALSE(source->m_bsysfetchedflag());
    EXPECT_EQ(source->array().size(), 1u);

    // An error code keeps the rows and calls the block.
    source->OnGetMultiHQ(Dict({{"ERR_CODE", I(-3)}, {"KEY_DATA", CValue::Array()}}), CValue());
    EXPECT_EQ(nBlocks, 2);
    EXPECT_EQ(source->array().size(), 1u);
    // The two unknown answers above were header-only bodies, which set this flag when they are
    // handled.
    EXPECT_FALSE(source->m_btailflag());

    // Nothing is handled while the program ends.
    shell->bWillExit = true;
    Deliver(*source, 4652, 4652, MaskAnswer(kMask1, kMask2, {{1, "600009", "Z", {}}}));
    EXPECT_EQ(nBlocks, 2);
    EXPECT_EQ(source->array()[0].Get("ZQCODE").AsText(), "600000");
}

TEST_F(AnswersTest, BlockRowsNeedNamesAndCodesAndTheCountStands) {
    // The layout needs the column with ID 46, since without it the rise speed is not taken from
    // the answer; BlockRiseSpeedOnlyWithItsColumn checks that side.
    const HomeFile layouts("config/domaincol2.xml",
                           "<Nodes><NodesCol ID=\"QimBKZS\"><Node Name=\"板块\" Width=\"90\" "
                           "ColID=\"1\"/><Node Name=\"涨速\" Width=\"60\" ColID=\"46\"/>"
                           "</NodesCol></Nodes>");
    auto source = Counted("QimBKZS");
    const std::string bank = Gb("银行");
    const std::string lead = Gb("招商银行");
    const std::string records = BlockRecord(1, "880471", bank, 10.5f, 0.25f, 10.0f) +
                                BlockRecord(1, "600036", lead, 30, 0, 29) +
                                // The leading stock has no name: no row.
                                BlockRecord(1, "880472", Gb("保险"), 10, 0, 10) +
                                BlockRecord(1, "601318", "", 40, 0, 40) +
                                // No price: no change.
                                BlockRecord(1, "880473", Gb("券商"), 0, -0.5f, 10) +
                                BlockRecord(1, "600030", Gb("中信证券"), 20, 0, 20);
    Deliver(*source, 4657, 4657, BlockAnswer(1, 3, records));
    EXPECT_EQ(nBlocks, 1);
    // The total is the count from the head, although one of the three blocks gives no row. Code
    // that walks the rows must go by the size of the array.
    EXPECT_EQ(source->totalNum(), 3);
    ASSERT_EQ(source->array().size(), 2u);
    const CValue& first = source->array()[0];
    EXPECT_EQ(first.Get("ZQNAME").AsText(), "银行");
    EXPECT_EQ(first.Get("ZQCODE").AsText(), "880471");
    EXPECT_EQ(first.Get("ZQSETCODE").AsInteger(), 1);
    // The row keeps the change as a fraction, (10.5 - 10) / 10 = 0.05, and the cell multiplies it
    // by 100 to show 5.00.
    EXPECT_NEAR(first.Get("ZDF").AsReal(), 0.05, 1e-6);
    EXPECT_NEAR(first.Get("ZANGSU").AsReal(), 0.25, 1e-6);
    EXPECT_EQ(first.Get("LINGZHANGGU").AsText(), "招商银行");
    EXPECT_EQ(Cell(*source, 0, 1003), "招商银行");
    EXPECT_EQ(Cell(*source, 0, 14), "5.00");
    EXPECT_EQ(source->array()[1].Get("ZQNAME").AsText(), "券商");
    // Computed from a price of 0 the change would be -1, a fall of 100 percent.
    EXPECT_EQ(source->array()[1].Get("ZDF").AsReal(), 0.0);

    // A shorter answer replaces the rows, and one cut inside its second
    // block gives the first only.
    const std::string cut = BlockRecord(1, "880474", Gb("煤炭"), 5, 0, 5) +
                            BlockRecord(1, "601088", Gb("中国神华"), 30, 0, 30) +
                            BlockRecord(1, "880475", Gb("钢铁"), 3, 0, 3).substr(0, 50);
    // The count of 2 calls for 320 bytes of records but only 210 follow the head, so the second
    // pair is incomplete and skipped. The total still becomes 2.
    Deliver(*source, 4657, 4657, BlockAnswer(1, 2, cut));
    EXPECT_EQ(source->totalNum(), 2);
    ASSERT_EQ(source->array().size(), 1u);
    EXPECT_EQ(source->array()[0].Get("ZQNAME").AsText(), "煤炭");
    EXPECT_EQ(nBlocks, 2);
}

TEST_F(AnswersTest, BlockRiseSpeedOnlyWithItsColumn) {
    const HomeFile layouts("config/domaincol2.xml",
                           "<Nodes><NodesCol ID=\"QimBKZS2\"><Node Name=\"板块\" Width=\"90\" "
                           "ColID=\"1\"/></NodesCol></Nodes>");
    auto source = Counted("QimBKZS2");
    Deliver(*source, 4657, 4657,
            BlockAnswer(1, 1,
                        BlockRecord(1, "880471", Gb("银行"), 10, 0.25f, 10) +
                            BlockRecord(1, "600036", Gb("招商银行"), 30, 0, 29)));
    ASSERT_EQ(source->array().size(), 1u);
    // The record carries 0.25, yet the row holds 0 because this layout has no column 46.
    EXPECT_EQ(source->array()[0].Get("ZANGSU").AsReal(), 0.0);
}

TEST_F(AnswersTest, BlockAnswersThatAreDropped) {
    auto source = Counted("QimBKZS");
    // A total and rows that are there beforehand show whether a dropped answer touches them.
    source->setTotalNum(2);
    const std::string one = BlockRecord(1, "880471", Gb("银行"), 10, 0, 10) +
                            BlockRecord(1, "600036", Gb("招商银行"), 30, 0, 29);
    // The value at 0 or the count below 1: dropped, no block.
    for (const std::string& body :
         {BlockAnswer(0, 1, one), BlockAnswer(-1, 1, one), BlockAnswer(1, 0, one),
          BlockAnswer(1, -7, one), std::string("\x01", 1), std::string("\x01\x00\x01", 3)}) {
        // The last two bodies have 1 and 3 bytes, less than the 4-byte head. Their lengths are
        // spelled out because the zero inside a literal would otherwise end the string.
        Deliver(*source, 4657, 4657, body);
    }
    EXPECT_EQ(nBlocks, 0);
    EXPECT_EQ(source->totalNum(), 2);
    EXPECT_EQ(source->array().size(), 2u);
    // An error or no data: the block alone.
    source->OnReciveGgBk(Dict({{"ERR_CODE", I(0)}, {"KEY_DATA", CValue::Bytes("")}}), CValue());
    // The error code decides before the data is looked at: these bytes hold a block and its
    // leading stock, and still no row changes.
    source->OnReciveGgBk(Dict({{"ERR_CODE", I(1)}, {"KEY_DATA", CValue::Bytes(one)}}), CValue());
    EXPECT_EQ(nBlocks, 2);
    EXPECT_EQ(source->array().size(), 2u);
}

// The last record becomes row 0, so the checks below run from row 2 back to row 0.
TEST_F(AnswersTest, NewSharesInReverseOrderWithTheirTexts) {
    auto source = Counted("QIM_XGSG_STOCK");
    const std::string records =
        ShareRecord(
            {1, "732001", Gb("新股甲"), 20260615, 12.5f, 30.0f, 5000, 0.25f, 1000, 22.98f, 7}) +
        ShareRecord({0, "301001", Gb("新股乙"), 20260616, 8, 9, 6000, 0, 2000, 15.5f, 8}) +
        ShareRecord({0, "001001", "ABCDEFGHIJK", -1, -1.5f, 0, -6, -3, 0, 0, -9});
    Deliver(*source, 4658, 4658, ShareAnswer(3, records));
    EXPECT_EQ(nBlocks, 1);
    EXPECT_TRUE(source->m_bsysfetchedflag());
    ASSERT_EQ(source->array().size(), 3u);
    // The row's order is not the record's: n24, code, name, n44, f28, f32, n36, f48, fPercent,
    // n52, market. The percentage is printed as sent, 0.25 as 0.2500%, without multiplying by 100.
    EXPECT_EQ(Texts(source->array()[2]),
              (std::vector<std::string>{"20260615", "732001", "新股甲", "1000", "12.50", "30.00",
                                        "5000", "22.98", "0.2500%", "7", "1"}));
    // A percentage of exactly 0 gives an empty text, not 0.0000%.
    EXPECT_EQ(Texts(source->array()[1]),
              (std::vector<std::string>{"20260616", "301001", "新股乙", "2000", "8.00", "9.00",
                                        "6000", "15.50", "", "8", "0"}));
    // A name filling its field ends at the field's end; a negative
    // percentage shows nothing.
    EXPECT_EQ(Texts(source->array()[0]),
              (std::vector<std::string>{"-1", "001001", "ABCDEFGHIJK", "0", "-1.50", "0.00", "-6",
                                        "0.00", "", "-9", "0"}));
}

// The rows are the smaller of the count and the whole records present, and none for a negative
// count. Unlike a block ranking answer with a bad count, each of these still calls the block.
TEST_F(AnswersTest, HostileNewShareAnswersReadOnlyWhatTheBodyHolds) {
    const std::string one = ShareRecord({1, "732001", Gb("新股甲"), 1, 1, 1, 1, 1, 1, 1, 1});
    const struct {
        const char* pszWhat;
        std::string body;
        size_t nRows;
    } kCases[] = {
        {"count far above the data", ShareAnswer(32767, one + one), 2},
        {"count one above", ShareAnswer(3, one + one + one.substr(0, 55)), 2},
        {"negative count", ShareAnswer(-1, one + one), 0},
        {"most negative count", ShareAnswer(-32768, one), 0},
        {"count without records", ShareAnswer(5, ""), 0},
        {"count alone, cut", std::string("\x05", 1), 0},
        {"count below the records", ShareAnswer(1, one + one), 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        // A new source for each case, so that rows of the previous one cannot pass for its result;
        // Counted also sets nBlocks back to 0.
        auto source = Counted("QIM_XGSG_STOCK");
        Deliver(*source, 4658, 4658, c.body);
        EXPECT_EQ(source->array().size(), c.nRows);
        EXPECT_EQ(nBlocks, 1);
    }
}

TEST_F(AnswersTest, NamesThatAreNoGb18030ReadEmptyOrCutAtACharacter) {
    auto source = Counted("QIM_XGSG_STOCK");
    // 11 bytes: five two-byte characters and the first byte of a sixth.
    const std::string five = Gb("一二三四五");
    const std::string cut = five + Gb("六").substr(0, 1);
    Deliver(
        *source, 4658, 4658,
        ShareAnswer(2, ShareRecord({0, "000001", cut, 0, 0, 0, 0, 0, 0, 0, 0}) +
                           ShareRecord({0, "000002", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
                                        0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_EQ(source->array().size(), 2u);
    // The first record sits in row 1 because of the reversed order. Its lone eleventh byte is
    // dropped and the five whole characters stay.
    EXPECT_EQ(source->array()[1].At(2).AsText(), "一二三四五");
    // 0xFF starts no GB18030 character. The check asks only for valid UTF-8, not for a particular
    // text.
    EXPECT_TRUE(platform::IsValidUtf8(source->array()[0].At(2).AsText()));
}

// Rows come from the saved list and answers only fill them in. Code and market must both match,
// and the answer must come from the row's own host, as the same code may be saved for two markets.
TEST_F(AnswersTest, RecentlyViewedAnswerFillsTheRowOfItsCodeMarketAndHost) {
    CValue saved = CValue::Array();
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", T("1")}}));
    saved.Append(Dict({{"ZQCODE", T("00700")}, {"ZQSETCODE", I(31)}}));
    saved.Append(Dict({{"ZQCODE", T("600000")}, {"ZQSETCODE", I(31)}}));
    // The saved code ends in a zero byte, seven bytes in all, and must still match 000651 in the
    // answer and in the name cache. The first entry likewise has its market as text, not as a
    // number.
    saved.Append(Dict({{"ZQCODE", CValue::Text(std::string("000651\0", 7))}, {"ZQSETCODE", I(0)}}));
    shell->frame.setTabPersistents("QIM_HISTORY_STOCK", saved);
    ZQNameCache::sharedInstance().UpdateZQInfo("000651", 0, "格力电器");

    // Made with Source and not Counted, because the block call of the fetch itself is checked
    // here.
    auto source = Source(ZoneOf("QIM_HISTORY_STOCK"));
    source->FetchInfo([this] { ++nBlocks; });
    // No channel: nothing outstanding, the block at once.
    EXPECT_EQ(nBlocks, 1);
    EXPECT_EQ(source->m_nhisnum(), 0);
    EXPECT_EQ(source->totalNum(), 4);
    ASSERT_EQ(source->array().size(), 4u);
    // TARGET names the host a row belongs to: 0 for the main one, 1 for the extended one, which
    // serves market 31.
    EXPECT_EQ(source->array()[0].Get("TARGET").AsInteger(), 0);
    EXPECT_EQ(source->array()[1].Get("TARGET").AsInteger(), 1);
    EXPECT_EQ(source->array()[3].Get("TARGET").AsInteger(), 0);

    // The main host's answer: 600000 of market 1 and 000651 (no name: the
    // cached one); 600000 of market 31 is the other host's.
    Deliver(*source, 4651, 4651,
            MaskAnswer(kMask1, kMask2 & ~0x02000000u,
                       {{1, "600000", "浦发银行", {{kClose, Bits(10.0f)}, {kNow, Bits(10.5f)}}},
                        {0, "000651", "", {{kClose, Bits(40.0f)}, {kNow, Bits(39.0f)}}},
                        {31, "600000", "?", {{kNow, Bits(1.0f)}}},
                        {0, "999999", "无此行", {}}}));
    const CValue& a = source->array()[0];
    EXPECT_EQ(a.Get("ZQNAME").AsText(), "浦发银行");
    EXPECT_EQ(a.Get("TARGET").AsInteger(), 0) << "filled in place";
    EXPECT_NEAR(a.Get("ZDF").AsReal(), 0.05, 1e-6);
    EXPECT_EQ(source->array()[3].Get("ZQNAME").AsText(), "格力电器");
    // The main host's answer did hold a record for 600000 of market 31, but this row waits for the
    // other host, so its price stays unset.
    EXPECT_TRUE(source->array()[2].Get("NOW").IsNull());
    // The record for 999999 matches no saved entry and adds no row.
    EXPECT_EQ(source->array().size(), 4u);
    // A name that arrives with an answer is also put into the shared cache, under its code and
    // market.
    EXPECT_EQ(ZQNameCache::sharedInstance().GetZQName("600000", 1), "浦发银行");

    // The extended host's answer (index 14651) fills its rows.
    Deliver(*source, 4651, 14651,
            MaskAnswer(kMask1, kMask2 & ~0x02000000u,
                       {{31, "600000", "另一只", {{kNow, Bits(2.0f)}}},
                        {31, "00700", "腾讯控股", {{kNow, Bits(300.0f)}}}}));
    // The answer lists its two records in the opposite order to the rows, so filling by position
    // would swap these names.
    EXPECT_EQ(source->array()[2].Get("ZQNAME").AsText(), "另一只");
    EXPECT_EQ(source->array()[1].Get("ZQNAME").AsText(), "腾讯控股");
    EXPECT_EQ(source->array()[0].Get("ZQNAME").AsText(), "浦发银行");
    // One call from the fetch and one for each of the two answers.
    EXPECT_EQ(nBlocks, 3);
}

TEST_F(AnswersTest, EmptyRecentlyViewedListCallsTheBlockAtOnce) {
    auto source = Source(ZoneOf("QIM_HISTORY_STOCK"));
    // A leftover total, which the fetch has to bring back to 0 when nothing is saved.
    source->setTotalNum(2);
    source->FetchInfo([this] { ++nBlocks; });
    EXPECT_EQ(nBlocks, 1);
    EXPECT_EQ(source->totalNum(), 0);
    EXPECT_TRUE(source->array().empty());
}

}  // namespace
