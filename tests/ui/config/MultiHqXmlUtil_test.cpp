/*
 * Checks how table layouts are read from domaincol.xml and domaincol2.xml into two separate lists,
 * and how captions, column ids and column widths are taken from them. A test writes both files
 * into the config folder before it builds a MultiHqXmlUtil, because construction loads them. The
 * answer of a service object decides which list some of the getters search. Widths also depend on
 * the main screen, which the fixture sets to 1440 by 900. The last tests read the shipped resource
 * files, so an edit to those can fail them too.
 */
#include "ui/config/MultiHqXmlUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/IConfigServices.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;

namespace {

using Ints = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// QIM_SOURCE_ROOT has to be a string literal, as the path is joined to it at compile time.
constexpr char kShippedFirst[] = QIM_SOURCE_ROOT "/resources/home/config/domaincol.xml";
constexpr char kShippedSecond[] = QIM_SOURCE_ROOT "/resources/home/config/domaincol2.xml";
constexpr char kShippedZones[] = QIM_SOURCE_ROOT "/resources/home/config/hqzoneinfo2.xml";

// A service object whose answer to every message is the one it was given
// (none: no answer).
class RowsServices : public IConfigServices {
public:
    explicit RowsServices(std::optional<CValue> answer) : m_answer(std::move(answer)) {}
    // Notes the MSGTYPE of each message before answering, so a test can check both what was asked
    // and how often.
    std::optional<CValue> GetParms(const CValue& message) override {
        m_asked.push_back(message.Get("MSGTYPE").AsText());
        return m_answer;
    }
    std::vector<std::string> m_asked;

private:
    std::optional<CValue> m_answer;
};

// Builds the reply shape the flag is read from: a dictionary with the value under ZXGRows. The
// value's type is left to the caller, so that texts and reals can be tried as well.
CValue Rows(CValue value) {
    CValue answer = CValue::Dictionary();
    answer.Set("ZXGRows", std::move(value));
    return answer;
}

// Layouts for the width rules; both files hold them.
constexpr char kWidthLayouts[] = R"(
  <NodesCol ID="THREE"><Node Width="80"/><Node Width="7"/><Node Width="9"/></NodesCol>
  <NodesCol ID="THREE_SCROLL" Scrollflag="YES">
    <Node Width="80"/><Node Width="7"/><Node Width="9"/></NodesCol>
  <NodesCol ID="FIVE"><Node Width="100"/><Node Width="50"/><Node Width="50"/>
    <Node Width="100"/><Node Width="60"/></NodesCol>
  <NodesCol ID="FIVE_SCROLL" Scrollflag="yes"><Node Width="100"/><Node Width="50"/>
    <Node Width="50"/><Node Width="100"/><Node Width="60"/></NodesCol>
  <NodesCol ID="FOUR_ZERO"><Node Width="100"/><Node Width="50"/><Node Width="50"/>
    <Node Width="0"/></NodesCol>
  <NodesCol ID="FOUR"><Node Width="100"/><Node Width="50"/><Node Width="50"/>
    <Node Width="40"/></NodesCol>
  <NodesCol ID="S_ZERO"><Node Width="100"/><Node/><Node Width="0"/><Node Width="x"/>
    <Node Width="0"/></NodesCol>
  <NodesCol ID="S_ZERO_SIGNED"><Node Width="100"/><Node Width="30"/><Node Width="-30"/>
    <Node Width="5"/><Node Width="-5"/></NodesCol>
  <NodesCol ID="HUGE"><Node Width="100"/><Node Width="2147483647"/>
    <Node Width="2147483647"/><Node Width="1"/><Node Width="1"/></NodesCol>
  <NodesCol ID="HUGE_FIRST"><Node Width="-2147483648"/><Node Width="2147483647"/>
    <Node Width="1"/><Node Width="1"/><Node Width="1"/></NodesCol>
  <NodesCol ID="ONE"><Node Width="70"/></NodesCol>
  <NodesCol ID="EMPTY"/>
)";

// Gives each test a home with a config folder and a screen of known size. m_home is declared
// first, so it is built before the headless scope and destroyed after it, and SetUp asks for the
// home path only once it exists.
class MultiHqXmlUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_config = QimUtil::GetHomePath() + "config/";
        ASSERT_TRUE(QimUtil::CreatePath(m_config));
        m_scope.Backend().SetScreenFrame(tk::CRect(0, 0, 1440, 900));
    }
    // Call this before building a MultiHqXmlUtil, or follow it with a reload. A failed ASSERT
    // leaves only this helper and not the calling test, which then goes on and fails on its own
    // checks.
    void WriteFiles(const std::string& first, const std::string& second) {
        ASSERT_TRUE(ScratchDir::Write(m_config + "domaincol.xml", first));
        ASSERT_TRUE(ScratchDir::Write(m_config + "domaincol2.xml", second));
    }

    ScratchHome m_home;
    HeadlessScope m_scope;
    std::string m_config;
};

TEST(MultiHqXmlUtil, ThreeColumnFlagOfTheServiceObject) {
    // With no usable answer the flag is true; among these cases only a row count of 4 turns it
    // off. The text "4" and the real 4.5 both count as 4, so the value is converted to a whole
    // number and not matched by type.
    struct Case {
        const char* pszName;
        std::optional<CValue> answer;
        bool bFlag;
    } cases[] = {
        {"no answer", std::nullopt, true},
        {"no rows key", CValue::Dictionary(), true},
        {"rows 4", Rows(CValue::Integer(4)), false},
        {"rows 3", Rows(CValue::Integer(3)), true},
        {"rows text 4", Rows(CValue::Text("4")), false},
        {"rows real 4.5", Rows(CValue::Real(4.5)), false},
        {"answer not a dictionary", CValue::Integer(4), true},
    };
    EXPECT_TRUE(MultiHqXmlUtil::Is3colflag(nullptr));
    // The base class itself can stand in as a service, and its own GetParms leaves the flag true,
    // just as a null pointer does.
    IConfigServices silent;
    EXPECT_TRUE(MultiHqXmlUtil::Is3colflag(&silent));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        RowsServices sdk(c.answer);
        EXPECT_EQ(MultiHqXmlUtil::Is3colflag(&sdk), c.bFlag);
        // Exactly one message per call: a second question would make the list longer and fail
        // here.
        EXPECT_EQ(sdk.m_asked, std::vector<std::string>{"getZXGRows"});
    }
}

TEST_F(MultiHqXmlUtilTest, ReadsEveryLayoutAndFindsTheFirstOfAnId) {
    WriteFiles(R"(<?xml version="1.0" encoding="UTF-8"?>
<Nodes>
  <NodesCol ID="ZXG" SortColID="14" Mask="4294967297" Scrollflag="1">
    <Node Name="名称" Width="90" ColID="1"/>
    <Node Name="最新" Width="60" ColID="6"/>
    <Other Name="skipped" ColID="99"/>
    <Node Name="涨幅" Width="60" ColID="14"><Node Name="nested" ColID="98"/></Node>
  </NodesCol>
  <NodesCol ID="ZXG" SortColID="2"><Node Name="second" ColID="2"/></NodesCol>
  <Group><NodesCol ID="DEEP" Scrollflag="true"><Node Name="d" Width="5" ColID="3"/></NodesCol></Group>
  <NodesCol ID="BARE" Scrollflag="2"/>
  <NodesCol><Node/></NodesCol>
  <NodesCol ID="FILTER">
    <Node Name="a" ColID="1"/><Node Name="b" ColID="5"/><Node Name="c" ColID="1011"/>
    <Node Name="d" ColID="7"/><Node Name="e" ColID="1"/>
  </NodesCol>
</Nodes>)",
               R"(<Nodes><NodesCol ID="XTWLCS" SortColID="9993">
    <Node Name="主站名称" Width="150" ColID="9991"/><Node Name="网络延时" ColID="9993"/>
  </NodesCol><NodesCol ID="ZXG"><Node Name="two" ColID="1"/></NodesCol></Nodes>)");
    MultiHqXmlUtil util;
    // Six layouts: both ZXG entries, DEEP inside its Group, BARE, the one without an ID, and
    // FILTER. Duplicates stay in the list in file order; it is the lookup that picks the first.
    ASSERT_EQ(util.multiHqXmlArray().size(), 6u);
    ASSERT_EQ(util.multiHqXmlArray2().size(), 2u);

    const multiHqInfoPtr zxg = util.getMultiHQInfoWithID("ZXG");
    ASSERT_NE(zxg, nullptr);
    EXPECT_EQ(zxg, util.multiHqXmlArray()[0]);
    EXPECT_EQ(zxg->sortColID(), 14);
    // The mask is cut to 32 bits: 4294967297 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(zxg->ulMask(), 1u);
    EXPECT_TRUE(zxg->scrollflag());
    // Only direct Node children become columns. The Other element and the Node nested in the third
    // column are left out, so three remain.
    ASSERT_EQ(zxg->hqmxArray()->size(), 3u);
    EXPECT_EQ(zxg->hqmxArray()->at(2)->name(), std::optional<std::string>("涨幅"));
    EXPECT_EQ(zxg->hqmxArray()->at(2)->width(), 60);

    // Wherever it stands; absent attributes read as "", 0 or false.
    const multiHqInfoPtr deep = util.getMultiHQInfoWithID("DEEP");
    ASSERT_NE(deep, nullptr);
    // The word "true" does not set the scroll flag, and neither does "2" on BARE below; "1" on ZXG
    // does.
    EXPECT_FALSE(deep->scrollflag());
    EXPECT_EQ(util.getMultiHQInfoWithID("BARE")->hqmxArray()->size(), 0u);
    EXPECT_FALSE(util.getMultiHQInfoWithID("BARE")->scrollflag());
    // A layout without an ID is stored under the empty text and can be found by it, whereas a
    // search for none finds nothing. Ids are compared with case, so "zxg" does not match "ZXG".
    EXPECT_EQ(util.getMultiHQInfoWithID(""), util.multiHqXmlArray()[4]);
    EXPECT_EQ(util.multiHqXmlArray()[4]->hqmxArray()->at(0)->name(),
              std::optional<std::string>(""));
    EXPECT_EQ(util.getMultiHQInfoWithID(std::nullopt), nullptr);
    EXPECT_EQ(util.getMultiHQInfoWithID("zxg"), nullptr);

    RowsServices four(Rows(CValue::Integer(4)));
    // A null service gives a true flag and so the first list; the object answering 4 rows gives a
    // false flag and so the second. The ZXG layouts differ between the files, which makes the
    // choice visible.
    IConfigServices* first = nullptr;
    IConfigServices* second = &four;
    struct Case {
        const char* pszName;
        Texts captions;
        Ints ids;
    } cases[] = {
        {"plain first", util.getColArrayWithID("ZXG"), util.getColSortIDArrayWithID("ZXG")},
        {"chosen first", util.getColArrayWithID2("ZXG", first),
         util.getColSortIDArrayWithID2("ZXG", first)},
        {"chosen second", util.getColArrayWithID2("ZXG", second),
         util.getColSortIDArrayWithID2("ZXG", second)},
        {"second only, first chosen", util.getColArrayWithID2("XTWLCS", first),
         util.getColSortIDArrayWithID2("XTWLCS", first)},
        {"second only, plain", util.getColArrayWithID("XTWLCS"),
         util.getColSortIDArrayWithID("XTWLCS")},
        {"second only, second chosen", util.getColArrayWithID2("XTWLCS", second),
         util.getColSortIDArrayWithID2("XTWLCS", second)},
        {"no columns", util.getColArrayWithID("BARE"), util.getColSortIDArrayWithID("BARE")},
        {"unknown", util.getColArrayWithID2_1("NONE", first),
         util.getColSortIDArrayWithID2_2("NONE", first)},
        {"all columns", util.getColArrayWithID2("FILTER", first),
         util.getColSortIDArrayWithID2("FILTER", first)},
        {"_1 leaves out 1 and 1011", util.getColArrayWithID2_1("FILTER", first),
         util.getColSortIDArrayWithID2_1("FILTER", first)},
        {"_2 also last first", util.getColArrayWithID2_2("FILTER", first),
         util.getColSortIDArrayWithID2_2("FILTER", first)},
    };
    // Rows here match the cases by index. A new case needs its expected row at the same place,
    // because the loop takes its length from cases alone.
    const std::pair<Texts, Ints> expected[] = {
        {{"名称", "最新", "涨幅"}, {1, 6, 14}},
        {{"名称", "最新", "涨幅"}, {1, 6, 14}},
        {{"two"}, {1}},
        {{}, {}},
        {{}, {}},
        {{"主站名称", "网络延时"}, {9991, 9993}},
        {{}, {}},
        {{}, {}},
        {{"a", "b", "c", "d", "e"}, {1, 5, 1011, 7, 1}},
        {{"b", "d"}, {5, 7}},
        {{"d", "b"}, {7, 5}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pszName);
        EXPECT_EQ(cases[i].captions, expected[i].first);
        EXPECT_EQ(cases[i].ids, expected[i].second);
    }
    EXPECT_EQ(util.getMultiHQInfoWithID2("XTWLCS", second)->sortColID(), 9993);
    // The chosen list is the only one searched: XTWLCS stands in the second file, and with the
    // first list chosen there is no fallback to it.
    EXPECT_EQ(util.getMultiHQInfoWithID2("XTWLCS", first), nullptr);
}

TEST_F(MultiHqXmlUtilTest, WidthsFitTheMainScreen) {
    const std::string file = std::string("<Nodes>") + kWidthLayouts + "</Nodes>";
    WriteFiles(file, file);
    MultiHqXmlUtil util;
    // Four rows make the flag false, so ID2 with this object shares the space in proportion. ID4
    // gets the split from the same object, thus acts as if the flag were true, and ID3 takes the
    // flag as an argument. Both files hold the same text, so the list chosen does not affect the
    // widths.
    RowsServices four(Rows(CValue::Integer(4)));
    // A stands for the plain getter, whose first column is 120 whatever the design says, unless a
    // scrolling layout keeps its design. The split halves the rest and moves 5 points across: 1440
    // - 120 = 1320, half is 660, giving 655 and 665. Otherwise a column gets its design width *
    // (screen - first design width) / S, rounded down for positive values, where S sums the design
    // widths after the first. For FIVE, S = 260 and the width 100 gives 100 * 1340 / 260 = 515.
    const Ints split4A = {120, 655, 665, 0};
    // B stands for the getters that take a service. Their first column is the design width plus
    // 20, and a further 12 comes off the space: 1440 - 120 - 12 = 1308, half is 654, giving 649
    // and 659. The same 1308 is shared out in proportion, so in FIVE the width 60 gives 60 * 1308
    // / 260 = 301.
    const Ints split4B = {120, 649, 659, 0};
    // In HUGE the widths after the first add up to 4294967296, which wraps to 0 in 32 bits and
    // would pass for S = 0; a wider sum gives 2147483647 * 1340 / 4294967296 = 669. In HUGE_FIRST
    // the quotient is about 2147485085, beyond int32_t, and the expected width stops at
    // 2147483647. B's first column there is -2147483648 + 20.
    struct Case {
        const char* pszName;
        Ints widths;
        Ints expected;
    } cases[] = {
        // The worked values at a 1440-point screen.
        {"A three", util.getColWidthArrayWithID("THREE"), {120, 655, 665}},
        {"A five", util.getColWidthArrayWithID("FIVE"), {120, 257, 257, 515, 309}},
        {"B five", util.getColWidthArrayWithID4("FIVE", nullptr), {120, 251, 251, 503, 301}},
        {"B three", util.getColWidthArrayWithID4("THREE", nullptr), {100, 659, 669}},
        // A three-column layout ignores its scroll flag and design widths.
        {"A three scroll", util.getColWidthArrayWithID("THREE_SCROLL"), {120, 655, 665}},
        {"B three scroll", util.getColWidthArrayWithID2("THREE_SCROLL", nullptr), {100, 659, 669}},
        {"A scroll keeps design",
         util.getColWidthArrayWithID("FIVE_SCROLL"),
         {100, 50, 50, 100, 60}},
        {"B scroll keeps design",
         util.getColWidthArrayWithID3("FIVE_SCROLL", nullptr, false),
         {100, 50, 50, 100, 60}},
        // Four columns: a zero fourth width (or B's flag) gives the split.
        {"A four zero", util.getColWidthArrayWithID("FOUR_ZERO"), split4A},
        {"B four zero", util.getColWidthArrayWithID3("FOUR_ZERO", nullptr, false), split4B},
        {"A four", util.getColWidthArrayWithID("FOUR"), {120, 478, 478, 382}},
        {"B four, flag false", util.getColWidthArrayWithID2("FOUR", &four), {120, 467, 467, 373}},
        {"B four, flag true", util.getColWidthArrayWithID4("FOUR", &four), split4B},
        // S = 0: the design widths, no division.
        {"A S zero", util.getColWidthArrayWithID("S_ZERO"), {120, 0, 0, 0, 0}},
        {"B S zero", util.getColWidthArrayWithID4("S_ZERO", nullptr), {120, 0, 0, 0, 0}},
        {"A S zero, signed", util.getColWidthArrayWithID("S_ZERO_SIGNED"), {120, 30, -30, 5, -5}},
        {"B S zero, signed",
         util.getColWidthArrayWithID4("S_ZERO_SIGNED", nullptr),
         {120, 30, -30, 5, -5}},
        // Design widths at the 32-bit limits.
        {"A huge", util.getColWidthArrayWithID("HUGE"), {120, 669, 669, 0, 0}},
        {"A huge first", util.getColWidthArrayWithID("HUGE_FIRST"), {120, 2147483647, 1, 1, 1}},
        {"B huge first",
         util.getColWidthArrayWithID4("HUGE_FIRST", nullptr),
         {-2147483628, 2147483647, 1, 1, 1}},
        {"A one", util.getColWidthArrayWithID("ONE"), {120}},
        {"B one", util.getColWidthArrayWithID4("ONE", nullptr), {90}},
        {"A empty", util.getColWidthArrayWithID("EMPTY"), {}},
        {"B unknown", util.getColWidthArrayWithID4("NONE", nullptr), {}},
        {"A no id", util.getColWidthArrayWithID(std::nullopt), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.widths, c.expected);
    }

    // The screen is read on every call.
    m_scope.Backend().SetScreenFrame(tk::CRect(0, 0, 1000, 800));
    // The same object must follow the new frame without a reload: 1000 - 120 = 880, half is 440,
    // giving 435 and 445.
    EXPECT_EQ(util.getColWidthArrayWithID("THREE"), (Ints{120, 435, 445}));
}

TEST_F(MultiHqXmlUtilTest, MissingOrDamagedFilesGiveEmptyLists) {
    const std::string good = R"(<Nodes><NodesCol ID="A"><Node Name="x"/></NodesCol></Nodes>)";
    // In the first two texts the bytes after 0xC3 are not valid continuation bytes. One bad
    // sequence in a name or an id discards the whole file, not just the layout that holds it.
    struct Case {
        const char* pszName;
        std::string text;
    } cases[] = {
        {"not UTF-8", "<Nodes><NodesCol ID=\"A\"><Node Name=\"\xc3\x28\"/></NodesCol></Nodes>"},
        {"GBK bytes", "<Nodes><NodesCol ID=\"\xc3\xfb\"/></Nodes>"},
        {"does not parse", "<Nodes><NodesCol ID=\"A\">"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        WriteFiles(c.text, good);
        MultiHqXmlUtil util;
        // Only the first file is damaged, so the second list still loads its one layout. The plain
        // getters return nothing for "A" although the second list has it.
        EXPECT_TRUE(util.multiHqXmlArray().empty());
        EXPECT_EQ(util.multiHqXmlArray2().size(), 1u);
        EXPECT_TRUE(util.getColArrayWithID("A").empty());
        EXPECT_TRUE(util.getColWidthArrayWithID("A").empty());
    }

    // A reload replaces the list by what the file holds now.
    WriteFiles(good, good);
    MultiHqXmlUtil util;
    EXPECT_EQ(util.multiHqXmlArray().size(), 1u);
    ASSERT_EQ(::remove((m_config + "domaincol.xml").c_str()), 0);
    // A failed load clears the list instead of keeping the layouts read earlier.
    EXPECT_FALSE(util.loadMutihqInfoXml());
    EXPECT_TRUE(util.multiHqXmlArray().empty());
    // The second loader returns false here although its file is present and its layout is in the
    // list, so a false result alone does not mean that nothing was read.
    EXPECT_FALSE(util.loadMutihqInfoXml2());
    EXPECT_EQ(util.multiHqXmlArray2().size(), 1u);
}

// The shipped layouts hold the quote lists' table ids, each with columns.
TEST(MultiHqXmlUtil, ShippedLayoutsHoldTheQuoteListIds) {
    for (const char* pszPath : {kShippedFirst, kShippedSecond}) {
        SCOPED_TRACE(pszPath);
        const std::string text = ScratchDir::Read(pszPath);
        const MultiHqXmlUtil::LayoutList layouts = MultiHqXmlUtil::ParseLayouts(text);
        ASSERT_FALSE(layouts.empty());
        for (const multiHqInfoPtr& p : layouts) {
            ASSERT_TRUE(p->nodeName().has_value());
            EXPECT_FALSE(p->hqmxArray()->empty()) << *p->nodeName();
        }
    }
    // The ids are required of the second file only; the loop above asks of both files just that
    // each layout has an id and at least one column.
    const MultiHqXmlUtil::LayoutList second =
        MultiHqXmlUtil::ParseLayouts(ScratchDir::Read(kShippedSecond));
    for (const char* pszId : {"ZXG", "ZXGGG", "XTWLCS", "QimBKZS", "QimBKZS2", "QIM_HISTORY_STOCK",
                              "QIM_XGSG_STOCK", "AB_OB"}) {
        bool bFound = false;
        for (const multiHqInfoPtr& p : second)
            bFound = bFound || p->nodeName() == pszId;
        EXPECT_TRUE(bFound) << pszId;
    }
}

// The shipped zone file read as the zone records read it (the elements at
// /ProfileOfSystem/Zone, their attributes by name) gives the zones of the
// quotes tab and the watch panel, and every zone names a layout of the
// shipped second layout file, read through the layouts' own reader from the
// home, that holds the zone's sort column.
TEST_F(MultiHqXmlUtilTest, ShippedZonesNameShippedLayoutsWithTheirSortColumns) {
    // The shipped files are copied into the home so that they pass through the same loading code
    // as at run time, and not only through ParseLayouts.
    WriteFiles(ScratchDir::Read(kShippedFirst), ScratchDir::Read(kShippedSecond));
    ASSERT_TRUE(ScratchDir::Write(m_config + "hqzoneinfo2.xml", ScratchDir::Read(kShippedZones)));
    // One row per zone, in the order of the shipped file, since the loop compares by index. The
    // values are texts because the attributes are compared as written.
    struct Zone {
        const char* pszId;
        const char* pszColType;
        const char* pszDomain;
        const char* pszSortColID;
        const char* pszSortType;
        const char* pszShowNum;
        const char* pszBlockType;
    } const expected[] = {
        {"hs_sha", "AB", "1", "14", "0", "30", ""},
        {"hs_sza", "AB", "2", "14", "0", "30", ""},
        {"hs_cyb", "AB", "3", "14", "0", "30", ""},
        {"hs_hybk", "QimBKZS", "-1", "14", "1", "30", "2"},
        {"hs_xgsg", "QIM_XGSG_STOCK", "-1", "0", "0", "30", ""},
        {"hs_history", "QIM_HISTORY_STOCK", "-1", "0", "0", "30", ""},
        {"bk_history", "QIM_HISTORY_STOCK", "-1", "0", "0", "30", ""},
        {"hs_gg_zfb", "AB_OB", "4", "14", "1", "6", ""},
        {"hs_gg_dfb", "AB_OB", "4", "14", "2", "6", ""},
        {"hs_gg_lbb", "AB_OB_LB", "4", "35", "1", "6", ""},
        {"hs_gg_hslb", "AB_OB_HSL", "4", "36", "1", "6", ""},
        {"hs_gg_5fzzsb", "AB_OB_ZS", "4", "46", "1", "6", ""},
        {"hs_gg_5fzdsb", "AB_OB_ZS", "4", "46", "2", "6", ""},
        {"hs_gg_zjeb", "AB_OB_ZJE", "4", "10", "1", "6", ""},
    };
    const std::unique_ptr<platform::CXmlDocument> doc =
        ParseUtf8XmlFile(m_config + "hqzoneinfo2.xml");
    ASSERT_NE(doc, nullptr);
    const std::vector<platform::CXmlNode> zones =
        doc->RootElement().NodesForXPath("/ProfileOfSystem/Zone");
    // This has to be an ASSERT: the loop runs over the zones and indexes expected, so the counts
    // must agree before it starts.
    ASSERT_EQ(zones.size(), std::size(expected));
    MultiHqXmlUtil util;
    for (size_t i = 0; i < zones.size(); ++i) {
        const Zone& z = expected[i];
        SCOPED_TRACE(z.pszId);
        const platform::CXmlNode& node = zones[i];
        EXPECT_EQ(GetAttributeStringValue(node, "ID"), z.pszId);
        const std::string colType = GetAttributeStringValue(node, "ColType");
        EXPECT_EQ(colType, z.pszColType);
        EXPECT_EQ(GetAttributeStringValue(node, "Domain"), z.pszDomain);
        EXPECT_EQ(GetAttributeStringValue(node, "SubCode"), "");
        EXPECT_EQ(GetAttributeStringValue(node, "HostType"), "0");
        EXPECT_EQ(GetAttributeStringValue(node, "SortColID"), z.pszSortColID);
        EXPECT_EQ(GetAttributeStringValue(node, "SortType"), z.pszSortType);
        EXPECT_EQ(GetAttributeStringValue(node, "shownum"), z.pszShowNum);
        EXPECT_EQ(GetAttributeStringValue(node, "blocktype"), z.pszBlockType);

        // The first layout of the id in the second list, as the lists take it.
        multiHqInfoPtr layout;
        for (const multiHqInfoPtr& p : util.multiHqXmlArray2()) {
            // The !layout test keeps the first match when an id occurs twice, which is the one an
            // id lookup would return.
            if (!layout && p->nodeName() == colType) layout = p;
        }
        ASSERT_NE(layout, nullptr);
        std::vector<int64_t> ids;
        for (const multiHqmxPtr& col : *layout->hqmxArray())
            ids.push_back(col->colID());
        ASSERT_FALSE(ids.empty());
        const int64_t nSort = GetAttrbuteIntValue(node, "SortColID");
        // A sort column of 0, as in hs_xgsg and the two history zones, is not looked up among the
        // columns.
        if (nSort != 0) {
            EXPECT_NE(std::find(ids.begin(), ids.end(), nSort), ids.end()) << nSort;
        }
        // The block ranking asks for rise speeds: its layout has them.
        if (colType == "QimBKZS") {
            EXPECT_NE(std::find(ids.begin(), ids.end(), 46), ids.end());
        }
    }
    // The watch panel's compact layouts by zone id are the ones the zones name.
    const std::pair<const char*, const char*> compact[] = {
        {"hs_gg_lbb", "AB_OB_LB"},    {"hs_gg_hslb", "AB_OB_HSL"}, {"hs_gg_5fzzsb", "AB_OB_ZS"},
        {"hs_gg_5fzdsb", "AB_OB_ZS"}, {"hs_gg_zjeb", "AB_OB_ZJE"}, {"hs_gg_zfb", "AB_OB"}};
    // Several zones may share a layout, as hs_gg_5fzzsb and hs_gg_5fzdsb do, so the search goes by
    // zone id. bFound makes a zone that is absent fail instead of passing without a comparison.
    for (const auto& [pszId, pszLayout] : compact) {
        bool bFound = false;
        for (const platform::CXmlNode& node : zones) {
            if (GetAttributeStringValue(node, "ID") != pszId) continue;
            bFound = true;
            EXPECT_EQ(GetAttributeStringValue(node, "ColType"), pszLayout) << pszId;
        }
        EXPECT_TRUE(bFound) << pszId;
    }
}

}  // namespace
