// The trade answer parser over answers written by the data set's own writer
// (the trading centre's form of an answer), never by the parser.
#include <gtest/gtest.h>

#include "platform/TextConv.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/core/TradeCoreFixture.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/ZjgfInfoClass.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::Column;
using tradecore_test::TradeCoreTest;
using tradecore_test::WithStatedTotal;

class ParseRecvTest : public TradeCoreTest {};

TEST_F(ParseRecvTest, ErrorForms) {
    ParseRecv p;
    platform::CValue bridgeError = platform::CValue::Dictionary();
    bridgeError.Set("ERR_CODE", platform::CValue::Integer(-1));
    bridgeError.Set("ERR_INFO", platform::CValue::Text("x"));
    EXPECT_EQ(p.parseit(bridgeError), 3);
    EXPECT_FALSE(p.bsucflag);
    EXPECT_EQ(p.psErrorSign, "S1");
    EXPECT_EQ(p.psErrorNum, "-1");
    EXPECT_EQ(p.psErrorData, "x");
    EXPECT_FALSE(p.sData);

    ParseRecv q;
    EXPECT_EQ(q.parseit(Answer({{120, "账号"}}, {{"1"}}, -5, "密码错误")), 3);
    EXPECT_EQ(q.psErrorSign, "S2");
    EXPECT_EQ(q.psErrorNum, "-5");
    EXPECT_EQ(q.psErrorData, "密码错误");

    // An error after a success keeps the table.
    ParseRecv r;
    ASSERT_EQ(r.parseit(Answer({{300, "余额"}}, {{"1"}})), 0);
    EXPECT_EQ(r.parseit(bridgeError), 3);
    EXPECT_EQ(r.nrownum, 1);
    EXPECT_EQ(r.getFieldData(0, 300), "1");

    // Time-out pairs are a page's signs; the parser never writes them.
    struct Case {
        const char* pszSign;
        const char* pszNum;
        bool bTimeOut;
        bool bTimeOut2;
    } cases[] = {{"T", "-100", true, true},   {"R", "-101", true, false},
                 {"R", "-103", true, false},  {"F", "423", true, false},
                 {"R", "-100", false, false}, {"S1", "-1", false, false}};
    for (const Case& c : cases) {
        p.psErrorSign = c.pszSign;
        p.psErrorNum = c.pszNum;
        EXPECT_EQ(p.IsTimeOut(), c.bTimeOut) << c.pszSign << c.pszNum;
        EXPECT_EQ(p.IsTimeOut2(), c.bTimeOut2) << c.pszSign << c.pszNum;
    }
    p.bsucflag = true;
    EXPECT_FALSE(p.IsTimeOut());
    p.generror();
    EXPECT_EQ(p.psErrorSign, "S");
    EXPECT_EQ(p.psErrorNum, "-104");
    EXPECT_EQ(p.psErrorData, "应答包处理失败");
    EXPECT_TRUE(p.bsucflag);
}

TEST_F(ParseRecvTest, ColumnsPlaceholdersAndRules) {
    ParseRecv p;
    ASSERT_EQ(p.parseit(Answer({{141, "证券名称"},
                                {140, "证券代码"},
                                {300, "余额"},
                                {130, "买卖"},
                                {125, "参数"},
                                {51, "x"}},
                               {{"平安银行", "000001", "12.5", "1", "0", "y"}})),
              0);
    EXPECT_TRUE(p.bsucflag);
    ASSERT_EQ(p.ncolnum, 6);
    const auto& cols = *p.sFieldColstr;
    EXPECT_EQ(cols[0]->m_dwFieldId, 140);  // code first, name second
    EXPECT_EQ(cols[1]->m_dwFieldId, 141);
    EXPECT_EQ(cols[1]->nvisibleindex, 1);
    EXPECT_EQ(cols[2]->m_dwFieldId, 300);
    EXPECT_EQ(cols[2]->nvisibleindex, 2);
    for (size_t j = 0; j < cols.size(); ++j)
        EXPECT_EQ(cols[j]->index, static_cast<int32_t>(j));
    // Hidden 130: kept, not shown, with its three look-ups.
    EXPECT_FALSE((*p.coldict)["130"]->m_bvisible);
    EXPECT_EQ(p.getQimIdIndex(130), 0);
    EXPECT_EQ(p.getQimIdIndex2(130), -1);
    EXPECT_EQ(p.getQimIdIndex3(130), 3);
    EXPECT_TRUE((*p.coldict)["125"]->m_bvisible);  // "参数" on 125: shown
    EXPECT_FALSE((*p.coldict)["51"]->m_bvisible);
    EXPECT_EQ(p.getQimIdIndex(999), -1);
    // Cells follow the columns.
    EXPECT_EQ(p.getFieldData(0, 140), "000001");
    EXPECT_EQ(p.getFieldData(0, 141), "平安银行");
    EXPECT_EQ(p.getFieldData(0, 300), "12.5");
    EXPECT_EQ(p.getFieldData(0, 130), "1");
    EXPECT_EQ(p.getFieldData(1, 300), "");
    EXPECT_EQ(p.getFieldData(-1, 300), "");
    EXPECT_EQ(p.getFieldData(0, 999), "");
    EXPECT_GT(cols[0]->maxwidth, 0);

    // No code or name: shown columns from 0.
    ParseRecv plain;
    ASSERT_EQ(plain.parseit(Answer({{300, "余额"}, {301, "可用"}, {1213, "r"}}, {{"1", "2", "3"}})),
              0);
    EXPECT_EQ((*plain.sFieldColstr)[0]->nvisibleindex, 0);
    EXPECT_EQ((*plain.sFieldColstr)[1]->nvisibleindex, 1);
    EXPECT_FALSE((*plain.sFieldColstr)[2]->m_bvisible);

    // The broker rules, by the settings' broker code.
    struct BrokerCase {
        const char* pszBroker;
        JyParseVariant eVariant;
        int32_t nField;
        const char* pszColumn;
        bool bShown;
        const char* pszTitle;  // after the rules
    } brokers[] = {
        {"BRKC", JyParseVariant::kVariant3, 213, "注册", true, "是否注册制"},
        {"BRKC", JyParseVariant::kVariant3, 965, "科创", false, "是否科创板"},
        {"BRKC", JyParseVariant::kDefault, 965, "科创", true, "科创"},
        {"BRKH", JyParseVariant::kVariant3, 965, "板", false, "板"},
        {"BRKH", JyParseVariant::kDefault, 1500, "委托类型", false, "委托类型"},
        {"BRKK", JyParseVariant::kDefault, 1501, "参考保本价", false, "参考保本价"},
        {"BRKE", JyParseVariant::kVariant3, 965, "板", false, "板"},
        {"BRKA", JyParseVariant::kVariant3, 965, "板", false, "板"},
        {"BRKJ", JyParseVariant::kDefault, 10000, "x", false, "x"},
        {"BRKP", JyParseVariant::kDefault, 10000, "x", false, "x"},
        {"QIM", JyParseVariant::kDefault, 10000, "x", true, "x"},
        {"QIM", JyParseVariant::kVariant6, 114, "x", false, "x"},
        {"QIM", JyParseVariant::kVariant5, 173, "x", false, "x"},
        {"QIM", JyParseVariant::kVariant4, 5899, "x", false, "x"},
        {"QIM", JyParseVariant::kVariant7, 173, "x", true, "x"},
        {"QIM", JyParseVariant::kDefault, 1600, "(参数)操作数据", false, "(参数)操作数据"},
    };
    for (const BrokerCase& b : brokers) {
        SCOPED_TRACE(std::string(b.pszBroker) + " " + std::to_string(b.nField));
        ParseRecv q;
        q.m_qsjc = b.pszBroker;
        ASSERT_EQ(q.parseitKernel(Answer({{static_cast<WORD>(b.nField), b.pszColumn}}, {{"v"}}),
                                  b.eVariant),
                  0);
        const RecvField& f = *(*q.sFieldColstr)[0];
        EXPECT_EQ(f.m_bvisible, b.bShown);
        EXPECT_EQ(f.m_sFieldName, b.pszTitle);
    }
}

TEST_F(ParseRecvTest, RowsMarkersNullAndPaging) {
    ParseRecv p;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({"a<vyo&br1>b<vyo%br2>c", "(null)", i == 3 ? "25" : "", i == 5 ? "P5" : ""});
    ASSERT_EQ(p.parseit(Answer({{300, "x"}, {301, "y"}, {1289, "total"}, {1286, "pos"}}, rows)), 0);
    EXPECT_EQ(p.nrownum, 10);
    EXPECT_EQ(p.ntotalnum, 25);
    EXPECT_EQ(p.strpos, "P5");
    EXPECT_EQ(p.getFieldData(0, 300), "a\rb\nc");
    EXPECT_EQ(p.getFieldData(0, 301), "");
    EXPECT_EQ(p.sData->size(), 10u);
}

// The rows are the records the data set holds, at most the stated total;
// the stated total stays the paging figure whatever came.
TEST_F(ParseRecvTest, StatedTotalBuildsOnlyTheRecordsThere) {
    struct Case {
        int nRows;
        int nStated;
        int nBuilt;
    } cases[] = {{2, 5, 2}, {3, 2, 2}, {0, 4, 0}, {1, 1, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nRows) + " rows stated as " + std::to_string(c.nStated));
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < c.nRows; ++i)
            rows.push_back({std::to_string(i + 1)});
        ParseRecv p;
        ASSERT_EQ(p.parseit(WithStatedTotal(Answer({{300, "余额"}}, rows), c.nStated)), 0);
        EXPECT_EQ(p.nrownum, c.nBuilt);
        ASSERT_EQ(p.sData->size(), static_cast<size_t>(c.nBuilt));
        EXPECT_EQ(p.ntotalnum, c.nStated);
        for (int i = 0; i < c.nBuilt; ++i)
            EXPECT_EQ(p.getFieldData(i, 300), std::to_string(i + 1));
    }
    // 31 bytes stating 2,147,483,647 records build none and end at once.
    platform::CValue tiny = platform::CValue::Dictionary();
    tiny.Set("ERR_CODE", platform::CValue::Integer(0));
    tiny.Set("KEY_DATA", platform::CValue::Text("0|18888888888888888888885=100|F"));
    ParseRecv p;
    EXPECT_EQ(p.parseit(tiny), 0);
    EXPECT_EQ(p.ntotalnum, 2147483647);
    EXPECT_EQ(p.nrownum, 0);
}

TEST_F(ParseRecvTest, CellFormattersAndColours) {
    const tk::CColor kRed = ParseRecv::Red();
    const tk::CColor kDown = ParseRecv::FallingColor();
    const tk::CColor kNeutral = ParseRecv::NeutralColor();
    struct MmbzCase {
        const char* pszFlag;
        tk::CColor colour;
    } mmbz[] = {{"A", kDown},  {"V", kRed},     {"1", kDown}, {"103", kDown},   {"0", kRed},
                {"102", kRed}, {"2", kNeutral}, {"B", kRed},  {"-1", kNeutral}, {"9", kNeutral}};
    for (const MmbzCase& m : mmbz) {
        // "B" reads as the integer 0: red.
        EXPECT_EQ(ParseRecv::GetUIColorFromMmbz(m.pszFlag), m.colour) << m.pszFlag;
    }
    EXPECT_EQ(ParseRecv::GetUIColorFromfdyk(1.5f), kRed);
    EXPECT_EQ(ParseRecv::GetUIColorFromfdyk(-0.1f), kDown);
    EXPECT_EQ(ParseRecv::GetUIColorFromfdyk(0), kNeutral);
    EXPECT_EQ(ParseRecv::GetUIColorFromJjbs(1), kRed);
    EXPECT_EQ(ParseRecv::GetUIColorFromJjbs(2), kNeutral);
    EXPECT_EQ(ParseRecv::GetUIColorFromBZ(0), kRed);
    EXPECT_EQ(ParseRecv::GetUIColorFromBZ(1), kDown);
    EXPECT_EQ(ParseRecv::GetUIColorFromBZ(2), kNeutral);
    EXPECT_EQ(ParseRecv::GetUIColorFromDisplayColor(7), kRed);
    EXPECT_EQ(ParseRecv::GetBzStr(1), "美元");
    EXPECT_EQ(ParseRecv::GetBzStr(2), "港币");
    EXPECT_EQ(ParseRecv::GetBzStr(3), "人民币");
    const tk::CTextStyle style = ParseRecv::getAttributes(13, kRed, 2);
    EXPECT_EQ(style.font, tk::SystemFont(13));
    EXPECT_EQ(style.color, kRed);
    EXPECT_EQ(style.nAlign, tk::kAlignCenter);
    EXPECT_EQ(style.nLineBreak, tk::kBreakTruncateTail);

    ParseRecv p;
    ASSERT_EQ(p.parseit(Answer({{100, "a"},
                                {130, "b"},
                                {204, "c"},
                                {132, "d"},
                                {300, "e"},
                                {301, "f"},
                                {205, "g"},
                                {310, "h"},
                                {234, "i"},
                                {400, "j"},
                                {411, "k"},
                                {1227, "l"},
                                {333, "m"},
                                {265, "n"},
                                {1165, "o"},
                                {1231, "p"},
                                {5528, "q"}},
                               {{"T100", "1", "-3", "1", "10", "9", "1", "20", "X", "0", "1", "txt",
                                 "Y", "0", "2", "", "5"}})),
              0);
    using Items = std::vector<JyCellItem>;
    struct TagCase {
        int32_t nTag;
        Items items;
    } tags[] = {
        {6, {std::string("T100"), kDown}},
        {7, {std::string("T100"), std::string("1"), kDown}},
        {10,
         {std::string("美元"), std::string("10"), std::string("9"), std::string("1"),
          std::string("20"), std::string("-3"), kDown}},
        {12, {std::string("T100"), std::string("1"), std::string("X"), kDown}},
        {17, {kDown}},
        {18, {kRed}},
        {19, {kRed}},
        {27, {std::string("0"), kRed}},
        {31, {kDown}},
        {36, {kRed}},
        {58, {std::string("1"), kDown}},
        {60, {kRed}},  // 265 is 0: 1165's 2, positive
        {61, {kRed}},
        {124, {std::string("txt"), kRed}},
        {143, {kDown}},
        {151, {kNeutral, kNeutral}},
        {187, {std::string("T100"), kDown, std::string("1"), std::string("0"), std::string("60")}},
        {199, {std::string("1"), std::string("Y"), kDown}},
        {999, {kNeutral}},
    };
    for (const TagCase& t : tags) {
        Items items;
        p.getItemData(items, 0, t.nTag);
        EXPECT_EQ(items, t.items) << t.nTag;
    }
    Items items;
    bool bFlag = false;
    p.getItemData1(items, 0, 5, &bFlag);
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(items, (Items{kNeutral}));
    items.clear();
    p.getItemData1(items, 0, 27, &bFlag);  // field 142 is not today
    EXPECT_FALSE(bFlag);
    EXPECT_TRUE(items.empty());
}

TEST_F(ParseRecvTest, FundsRowsRoundAndAddIntoTheSummary) {
    using Items = std::vector<JyCellItem>;
    const std::vector<Column> columns = {
        {132, "币种"}, {300, "余额"}, {301, "可用"},   {302, "可取"},         {205, "市值"},
        {161, "冻结"}, {280, "在途"}, {310, "总资产"}, {350, "港股通总资产"}, {1197, "融券余额"}};
    ParseRecv p;
    ASSERT_EQ(
        p.parseit(Answer(columns, {{"0", "2.675", "1.005", "1", "10", "1", "2", "99", "77", "3"},
                                   {"1", "1.0005", "0.125", "1", "", "0", "0", "5", "6", ""},
                                   {"3", "1", "1", "1", "1", "1", "1", "1", "1", ""}})),
        0);
    ZjgfInfoClass summary;
    Items items;
    p.getItemData2(items, 0, 10, false, &summary, 1, false);
    // Balance 2.675 prints 2.68, available 1.005 prints 1.01; total
    // 1.005 + 10 + 1 + 2 sums in double to 14.004999...: 14.00.
    const tk::CColor kNeutral = ParseRecv::NeutralColor();
    EXPECT_EQ(items,
              (Items{std::string("人民币"), std::string("2.68"), std::string("1.01"),
                     std::string("10.00"), std::string("14.00"), std::string("0.00"), kNeutral}));
    st_zjgfinfo s = summary.stzjgf();
    EXPECT_EQ(s.bzflag[0], 1);
    EXPECT_DOUBLE_EQ(s.gtzzc[0], 99);
    // US dollars: three places.
    items.clear();
    p.getItemData2(items, 1, 10, false, &summary, 1, false);
    EXPECT_EQ(std::get<std::string>(items[1]), "1.001");
    EXPECT_EQ(std::get<std::string>(items[2]), "0.125");
    // The centre's own total for BRKB; broker 53 leaves the funds in transit out.
    ParseRecv b;
    b.m_qsjc = "BRKB";
    ASSERT_EQ(b.parseit(Answer(columns, {{"0", "1", "1", "1", "1", "1", "1", "99", "77", ""}})), 0);
    items.clear();
    b.getItemData2(items, 0, 10, false, nullptr, 1, false);
    EXPECT_EQ(std::get<std::string>(items[4]), "99.00");
    items.clear();
    b.getItemData2(items, 0, 10, false, nullptr, 1, true);  // HK connect: field 350
    EXPECT_EQ(std::get<std::string>(items[4]), "77.00");
    ParseRecv d;
    d.m_qsjc = "BRKD";
    ASSERT_EQ(d.parseit(Answer(columns, {{"0", "1", "1", "1", "1", "1", "1", "99", "77", ""}})), 0);
    items.clear();
    d.getItemData2(items, 0, 10, true, nullptr, 53, false);  // credit: the sum, without transit
    EXPECT_EQ(std::get<std::string>(items[4]), "3.00");
    items.clear();
    d.getItemData2(items, 0, 10, false, nullptr, 1, false);
    EXPECT_EQ(std::get<std::string>(items[4]), "99.00");
    // Currency 3 adds nothing; a nil summary stores nothing; other tags white.
    items.clear();
    p.getItemData2(items, 2, 10, false, &summary, 1, false);
    EXPECT_TRUE(items.empty());
    items.clear();
    p.getItemData2(items, 0, 5, false, &summary, 1, false);
    EXPECT_EQ(items, (Items{ParseRecv::WhiteColor()}));

    // Tag 81: "－" in 310 shows the computed wealth-management total.
    ParseRecv w;
    ASSERT_EQ(w.parseit(Answer(columns, {{"0", "5", "2.675", "1", "", "1", "1", "－", "", ""},
                                         {"0", "5", "1", "1", "", "0", "0", "123.4", "", ""}})),
              0);
    ZjgfInfoClass lc;
    items.clear();
    w.getItemData2(items, 0, 81, false, &lc, 1, false);
    EXPECT_EQ(std::get<std::string>(items[4]), "4.68");  // 2.675 + 1 + 1
    EXPECT_DOUBLE_EQ(lc.stzjgf().lczzc[0], 4.675);
    items.clear();
    w.getItemData2(items, 1, 69, false, &lc, 1, false);
    EXPECT_EQ(std::get<std::string>(items[4]), "123.4");
}

TEST(ParseRecvBytes, HalfCharactersThroughTheBridgeFunction) {
    char sz[] = {'a', static_cast<char>(0xB0), static_cast<char>(0xA1), static_cast<char>(0xB0),
                 'b', static_cast<char>(0x81)};
    EXPECT_TRUE(ParseRecv::cleanHalfCharacter(sz, sizeof(sz)));
    EXPECT_EQ(sz[1], static_cast<char>(0xB0));
    EXPECT_EQ(sz[2], static_cast<char>(0xA1));
    EXPECT_EQ(sz[5], 0);
}

}  // namespace
