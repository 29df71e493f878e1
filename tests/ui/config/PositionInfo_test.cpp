/*
 * Checks a table of layout metrics against its generated accessors, then against the values loaded
 * from two files in a scratch home's syscfg folder, size_set.xml and posinfo_6p.dict. The
 * PositionInfo constructor does the loading, so a test has to put its files in place before it
 * makes the object; FillSizeSet() repeats the size-set part on an existing one. Expected values
 * are looked up by metric name through Metric(), which reads storage by member pointer and so does
 * not depend on the getters. The last test replaces the scratch home with a link to the
 * repository's resources and checks the shipped values instead.
 */
#include "ui/config/PositionInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace {

// Numbers too large for a float are expected to stop at this bound, with their sign, instead of
// becoming infinite: "-1e40" loads as -kFloatMax.
constexpr float kFloatMax = std::numeric_limits<float>::max();

// The trailing slash matters, because fixture names are appended directly.
const std::string kPositionFixtures = std::string(QIM_SOURCE_ROOT) + "/tests/ui/config/fixtures/";

// Each metric's name with its getter and setter, made from the one table.
struct NamedAccess {
    // The stringised macro argument, so it is spelled exactly like the getter.
    const char* name;
    float (PositionInfo::*get)() const;
    // Built from the Setter argument, which can differ from the name, as with setM_nrateindex for
    // m_nrateindex.
    void (PositionInfo::*set)(float);
};

// Rows come out in the order of the include, and MatchesTheNamingRules compares row i with table
// entry i. A font line makes two rows, first the font and then its flag, for example GGBAR_Font
// and GGBAR_FontBold. QIM_TEST_ACCESS has to stay defined until after the include, since the other
// macros expand to it only where they are used.
const NamedAccess kAccess[] = {
#define QIM_TEST_ACCESS(name, Setter) {#name, &PositionInfo::name, &PositionInfo::set##Setter},
#define QIM_POS_CONTROL(name, Setter, initial) QIM_TEST_ACCESS(name, Setter)
#define QIM_POS_SCHEME(name) QIM_TEST_ACCESS(name, name)
#define QIM_POS_SCHEME_LC(name, Setter) QIM_TEST_ACCESS(name, Setter)
#define QIM_POS_UNFILLED(name) QIM_TEST_ACCESS(name, name)
#define QIM_POS_SIZE(group, node, source, initial) QIM_TEST_ACCESS(group##_##node, group##_##node)
#define QIM_POS_IMAGE(group, node, source, initial) QIM_TEST_ACCESS(group##_##node, group##_##node)
#define QIM_POS_FONT(group, node, source)           \
    QIM_TEST_ACCESS(group##_##node, group##_##node) \
    QIM_TEST_ACCESS(group##_##node##Bold, group##_##node##Bold)
#include "ui/config/PositionMetrics.inc"
#undef QIM_TEST_ACCESS
};

// Reads the stored float through the table's member pointer. An unknown name records a failure and
// yields NaN, which is neither equal to nor greater than anything, so the caller's own check fails
// as well and no null pointer is followed.
float Metric(const PositionInfo& info, const std::string& name) {
    const PositionMetricInfo* pMetric = FindPositionMetric(name);
    EXPECT_NE(pMetric, nullptr) << name;
    return pMetric == nullptr ? std::nanf("") : info.metrics().*(pMetric->field);
}

// A scratch home folder into which each test writes the files it reads.
class PositionInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_homePath = QimUtil::GetHomePath();
        // rfind with position 0 is a "starts with" test. It stops the test before anything is
        // written if the home path is not inside the scratch folder.
        ASSERT_EQ(m_homePath.rfind(m_home.Path(), 0), 0u) << m_homePath;
        // Names are appended to the home path without a separator, so the path has to end in a
        // slash.
        std::filesystem::create_directories(m_homePath + "syscfg");
    }

    // Replaces the whole file. Binary mode keeps bytes such as a byte order mark as given, and the
    // temporary stream closes at the end of the statement, so the text is on disk before the next
    // load.
    void WriteSizeSet(const std::string& text) const {
        std::ofstream(m_homePath + "syscfg/size_set.xml", std::ios::binary) << text;
    }
    // The loader looks for one fixed file name, so each fixture is copied under it. Without
    // overwrite_existing the second copy within a test would throw.
    void CopyScheme(const std::string& fixture) const {
        std::filesystem::copy_file(kPositionFixtures + fixture,
                                   m_homePath + "syscfg/posinfo_6p.dict",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Constructed with the fixture, hence before SetUp() asks for the home path.
    ScratchHome m_home;
    std::string m_homePath;
};

// Walks the table once and derives each metric's expected kind from its group and node names, so a
// row with the wrong macro in the include fails here.
TEST(PositionMetricTable, MatchesTheNamingRules) {
    const auto table = PositionMetricTable();
    ASSERT_EQ(table.size(), 537u);
    // Has to hold before the loop, which indexes kAccess with the table's index.
    ASSERT_EQ(std::size(kAccess), 537u);

    std::map<PositionSource, int> bySource;
    // Gets one entry for each run of neighbouring size-set metrics with the same group. A group
    // split into two places would appear twice and fail the comparison with the expected order.
    std::vector<std::string> loadedGroups;
    std::set<std::string> names;
    for (size_t i = 0; i < table.size(); ++i) {
        const PositionMetricInfo& metric = table[i];
        SCOPED_TRACE(std::string(metric.name));
        ++bySource[metric.source];
        // insert() answers false in .second for a name already seen, so this is the uniqueness
        // check.
        EXPECT_TRUE(names.insert(std::string(metric.name)).second);
        // Compares addresses: the lookup has to return this very table entry, not an equal copy,
        // which is why metric is a reference.
        EXPECT_EQ(FindPositionMetric(metric.name), &metric);
        EXPECT_EQ(metric.name, kAccess[i].name);
        if (metric.source == PositionSource::kSizeSet &&
            (loadedGroups.empty() || loadedGroups.back() != metric.group))
            loadedGroups.emplace_back(metric.group);

        // The naming rules below hold for size-set metrics and for the unread ones, which have the
        // same group and node form. Metrics from the other sources are plain and end here.
        if (metric.source != PositionSource::kSizeSet && metric.source != PositionSource::kUnread) {
            EXPECT_EQ(metric.kind, PositionKind::kPlain);
            continue;
        }
        EXPECT_EQ(metric.name, std::string(metric.group) + "_" + std::string(metric.node));
        const std::string node(metric.node);
        if (metric.kind == PositionKind::kBoldFlag) {
            // Follows its font, whose name it carries with "Bold".
            ASSERT_GT(i, 0u);
            // The flag sits directly behind its font. The assertion on i comes first because i - 1
            // would wrap around at index 0.
            EXPECT_EQ(table[i - 1].kind, PositionKind::kFont);
            EXPECT_EQ(metric.name, std::string(table[i - 1].name) + "Bold");
            // Both are member pointers: the font's entry refers to the same float that the flag's
            // entry has as its own field.
            EXPECT_EQ(table[i - 1].bold, metric.field);
            continue;
        }
        // A node starting with "Font" is a font unless it also contains "Height": FontPrice is a
        // font, FontPriceHeight a size. DateFont and TitleFont do not start that way and are
        // listed by name.
        const bool bFont =
            (node.rfind("Font", 0) == 0 && node.find("Height") == std::string::npos) ||
            node == "DateFont" || node == "TitleFont";
        // GGUnitFXT is left out because its icon nodes count as ordinary sizes. With a size rate
        // of 2 and an image rate of 3, a scaled 5 becomes 10 in GGUnitFXT_IconX but 15 in
        // TOPBAR_IconX.
        const bool bImage =
            metric.group != "GGUnitFXT" &&
            (node == "IconX" || node == "IconY" || node == "IconWidth" || node == "ImgWidth");
        const PositionKind expected = bFont    ? PositionKind::kFont
                                      : bImage ? PositionKind::kImageSize
                                               : PositionKind::kSize;
        EXPECT_EQ(metric.kind, expected);
        EXPECT_EQ(metric.bold != nullptr, bFont);
    }
    // The five counts add up to the table size: 4 + 115 + 15 + 364 + 39 = 537. A new metric needs
    // its source's count and both totals above changed.
    EXPECT_EQ(bySource[PositionSource::kControl], 4);
    EXPECT_EQ(bySource[PositionSource::kPositionScheme], 115);
    EXPECT_EQ(bySource[PositionSource::kNoFile], 15);
    EXPECT_EQ(bySource[PositionSource::kSizeSet], 364);
    EXPECT_EQ(bySource[PositionSource::kUnread], 39);

    // The comparison covers order as well as content, so moving a group within the include fails
    // even when its metrics stay the same.
    const std::vector<std::string> order = {
        "Default",    "ZXZS",           "ZXGridHead", "ZXGrid",      "SCSCROLL",   "SCLABEL",
        "SCZS",       "SCZS_HGT",       "SCBK",       "SCGridHead",  "SCGrid",     "SCQQHead",
        "SCQQ",       "SCQQTHead",      "SCQQT",      "ZXXGSG",      "GGHQ1",      "GGHQ2",
        "GGHQ22",     "GGHQ3",          "GGBAR",      "GGNews",      "GGK",        "GGKPanKou",
        "TOPBAR",     "BOTTOMBAR",      "BOTTOMBAR2", "Setting",     "Setting2",   "MsgBox",
        "TradeLabel", "TradeComponent", "GGBtnBar",   "ZXXGRLTitle", "ZXXGRLHead", "ZXXGRL",
        "Search",     "Search_History", "ZXNull",     "GGKTab",      "Pop_News",   "HP",
        "GGUnitFXT",  "HQDPZSTSZ"};
    EXPECT_EQ(loadedGroups, order);
    // Lookup is exact: neither a different case nor a trailing space is forgiven.
    EXPECT_EQ(FindPositionMetric("ggbar_font"), nullptr);
    EXPECT_EQ(FindPositionMetric("GGBAR_Font "), nullptr);
}

// SetUp() makes the syscfg folder but no file in it, so the constructor has nothing to load.
TEST_F(PositionInfoTest, StartsAtTheInitialValuesWithoutFiles) {
    PositionInfo info;
    for (const PositionMetricInfo& metric : PositionMetricTable())
        EXPECT_EQ(info.metrics().*(metric.field), metric.initial) << metric.name;
    // The loop above takes its expectations from the table itself and would accept a wrong initial
    // value there. These literals pin the values that are not zero, with GGBAR_Font standing for
    // the zero ones.
    const std::pair<const char*, float> initial[] = {
        {"m_nrateindex", 3.0f},  {"Rate_Font", 1.0f},
        {"Rate_Size", 1.0f},     {"Rate_ImgSize", 1.0f},
        {"GGK_fst_xjx", 1.5f},   {"GGK_fst_jjx", 1.5f},
        {"GGK_drfst_xjx", 1.5f}, {"GGK_drfst_jjx", 1.5f},
        {"GGK_fxt_xxx", 0.75f},  {"GGKPanKou_MMPSpanLine", 0.5f},
        {"HP_Width1", 0.25f},    {"HP_Width2", 0.25f},
        {"SP_Width1", 0.33f},    {"SP_Width2", 0.33f},
        {"GGBAR_Font", 0.0f},
    };
    for (const auto& [name, fValue] : initial)
        EXPECT_EQ(Metric(info, name), fValue) << name;
    EXPECT_TRUE(info.m_pdefdict().empty());
}

// Tries each setter against all getters, so two accessors sharing one field, or a setter writing a
// neighbour's field, cannot go unnoticed.
TEST_F(PositionInfoTest, EachSetterWritesOnlyItsOwnMetric) {
    PositionInfo info;
    std::vector<float> before;
    for (const NamedAccess& access : kAccess)
        before.push_back((info.*access.get)());
    for (size_t i = 0; i < std::size(kAccess); ++i) {
        // The values 1000, 1001 and so on differ from one another and from the initial values, and
        // a float holds them exactly, so equality is a sound test.
        const float fValue = 1000.0f + static_cast<float>(i);
        (info.*kAccess[i].set)(fValue);
        // Goes through the table's member pointer, which catches a getter and setter that agree
        // with each other but use another metric's field. ASSERT is used because one mistake would
        // otherwise repeat for hundreds of pairs.
        ASSERT_EQ(Metric(info, kAccess[i].name), fValue) << kAccess[i].name;
        for (size_t j = 0; j < std::size(kAccess); ++j) {
            const float fExpected = j == i ? fValue : before[j];
            ASSERT_EQ((info.*kAccess[j].get)(), fExpected)
                << "after set " << kAccess[i].name << ", " << kAccess[j].name;
        }
        (info.*kAccess[i].set)(before[i]);
    }
    // The names whose setter is not simply "set" and the name.
    info.setSc_header_height(4.0f);
    info.setM_nrateindex(5.0f);
    EXPECT_EQ(info.sc_header_height(), 4.0f);
    EXPECT_EQ(info.m_nrateindex(), 5.0f);
}

// One size_set.xml and what a fresh object holds after loading it. A case lists just the metrics
// it is about; the others go unchecked.
struct SizeSetCase {
    // Shown in failure messages through SCOPED_TRACE.
    const char* name;
    const char* rates;  // inside <IOS>
    const char* nodes;  // inside <Nodes>
    std::vector<std::pair<const char*, float>> expected;
    // Keys and their stored texts, with two decimals. An empty list checks nothing about that
    // table.
    std::vector<std::pair<const char*, const char*>> defaults;  // of the default table
};

// An empty rates text leaves <IOS> without elements, so the rates stay at their initial 1.
std::string SizeSetText(const SizeSetCase& c) {
    return std::string("<?xml version=\"1.0\"?>\n<Root><Rate><IOS>") + c.rates +
           "</IOS></Rate><Nodes>" + c.nodes + "</Nodes></Root>\n";
}

// The rate index starts at 3, so em3 and Ivalue3 are read while em1 and Ivalue1 are passed over.
// Ivalue3 is taken as it stands; Ivalue is multiplied by the rate of the metric's kind when IFem
// is not 0, even if negative. A node with neither falls back on the text stored for the same node
// of Default, or on 0. A node that is present overwrites the initial value even with 0, as
// GGK_fst_xjx shows, whereas GGK_fxt_xxx without a node keeps 0.75.
TEST_F(PositionInfoTest, LoadsTheSizeSet) {
    // Falling back goes through text, so it rounds and can scale twice. 12.346 is stored as
    // "12.35", and ZXZS_Height gets 12.35. With rate 1.5, Default's 10 becomes 15 and is stored as
    // "15.00"; ZXZS_Height reads that and scales it again to 22.5. Likewise Default_Font is 7 * 2
    // = 14 and GGBAR_Font 14 * 2 = 28. The bold flag is not inherited: GGBAR_FontBold is 0
    // although Default_FontBold is 1.
    const SizeSetCase cases[] = {
        {"fallback is the default printed with two decimals",
         "",
         R"(<Default><Node name="Height" Ivalue="12.346"/></Default>
            <ZXZS><Node name="Height"/></ZXZS>)",
         {{"Default_Height", 12.346f}, {"ZXZS_Height", 12.35f}},
         {{"Default_Height", "12.35"}}},
        {"a scaled fallback takes the rate twice",
         R"(<Size em3="1.5"/>)",
         R"(<Default><Node name="Height" Ivalue="10" IFem="1"/></Default>
            <ZXZS><Node name="Height" IFem="1"/></ZXZS>)",
         {{"Rate_Size", 1.5f}, {"Default_Height", 15.0f}, {"ZXZS_Height", 22.5f}},
         {{"Default_Height", "15.00"}}},
        {"an override is taken unscaled",
         R"(<Size em3="1.5"/>)",
         R"(<ZXZS><Node name="Height" Ivalue="10" Ivalue3="20" IFem="1"/>
                  <Node name="Space2" Ivalue="10" IFem="1"/></ZXZS>)",
         {{"ZXZS_Height", 20.0f}, {"ZXZS_Space2", 15.0f}},
         {}},
        {"only the rate of the index counts",
         R"(<Size em1="4" em3="2"/>)",
         R"(<ZXZS><Node name="Height" Ivalue="10" Ivalue1="99" IFem="1"/></ZXZS>)",
         {{"Rate_Size", 2.0f}, {"ZXZS_Height", 20.0f}},
         {}},
        {"a node without values and without default stores 0",
         "",
         R"(<Default><Node name="Space1" Ivalue="5"/></Default>
            <ZXZS><Node name="Space1"/></ZXZS>
            <GGK><Node name="fst_xjx"/></GGK>)",
         {{"ZXZS_Space1", 0.0f}, {"GGK_fst_xjx", 0.0f}, {"GGK_fxt_xxx", 0.75f}},
         {}},
        {"a Default node without Ivalue stores 0 and 0.00",
         "",
         R"(<Default><Node name="Edge"/></Default>
            <ZXGridHead><Node name="Edge" IFem="1"/></ZXGridHead>)",
         {{"Default_Edge", 0.0f}, {"ZXGridHead_Edge", 0.0f}},
         {{"Default_Edge", "0.00"}}},
        {"bold flags come from the font's own node",
         R"(<Font em3="2"/>)",
         R"(<Default><Node name="Font" Ivalue="7" IFem="1" Bold="1"/></Default>
            <GGBAR><Node name="Font" IFem="1"/><Node name="Font2" Ivalue="9" Bold="2.5"/></GGBAR>
            <GGKTab><Node name="Font" Ivalue3="11" Bold="1"/></GGKTab>
            <ZXZS><Node name="FontName" Bold="1"/></ZXZS>)",
         {{"Default_Font", 14.0f},
          {"Default_FontBold", 1.0f},
          {"GGBAR_Font", 28.0f},
          {"GGBAR_FontBold", 0.0f},
          {"GGBAR_Font2", 9.0f},
          {"GGBAR_Font2Bold", 2.5f},
          {"GGKTab_Font", 11.0f},
          {"GGKTab_FontBold", 1.0f},
          {"ZXZS_FontName", 0.0f},
          {"ZXZS_FontNameBold", 1.0f}},
         {{"Default_Font", "14.00"}, {"Default_FontBold", "1.00"}}},
        {"bold flags of fonts not named Font",
         "",
         R"(<ZXXGRL><Node name="DateFont" Ivalue="10" Bold="1"/></ZXXGRL>
            <HQDPZSTSZ><Node name="TitleFont" Ivalue="12" Bold="1"/></HQDPZSTSZ>)",
         {{"ZXXGRL_DateFont", 10.0f},
          {"ZXXGRL_DateFontBold", 1.0f},
          {"HQDPZSTSZ_TitleFont", 12.0f},
          {"HQDPZSTSZ_TitleFontBold", 1.0f}},
         {}},
        {"the later node wins",
         "",
         R"(<ZXZS><Node name="Height" Ivalue="10"/><Node name="Height" Ivalue="11"/></ZXZS>
            <ZXZS><Node name="Space2" Ivalue="3"/></ZXZS>)",
         {{"ZXZS_Height", 11.0f}, {"ZXZS_Space2", 3.0f}},
         {}},
        {"a group's node can name a metric of a longer group",
         "",
         R"(<SCZS><Node name="HGT_Height" Ivalue="17"/></SCZS>
            <Search><Node name="History_Height1" Ivalue="18"/></Search>)",
         {{"SCZS_HGT_Height", 17.0f}, {"Search_History_Height1", 18.0f}, {"SCZS_Height", 0.0f}},
         {}},
        {"keys compare case-sensitively, bold flags are no keys",
         "",
         R"(<ZXZS><Node name="height" Ivalue="10"/><Node name="FontNameBold" Ivalue="1"/></ZXZS>
            <zxzs><Node name="Height" Ivalue="10"/></zxzs>
            <ZXZS><node name="Height" Ivalue="10"/></ZXZS>)",
         {{"ZXZS_Height", 0.0f}, {"ZXZS_FontNameBold", 0.0f}},
         {}},
        {"each kind scales with its own rate",
         R"(<Font em3="4"/><Size em3="2"/><ImgSize em3="3"/>)",
         R"(<GGUnitFXT><Node name="IconX" Ivalue="5" IFem="1"/><Node name="IconY" Ivalue="5"/></GGUnitFXT>
            <TOPBAR><Node name="IconX" Ivalue="5" IFem="1"/><Node name="Font" Ivalue="5" IFem="1"/>
                    <Node name="Height" Ivalue="5" IFem="-3"/><Node name="Space" Ivalue="5" IFem="0"/></TOPBAR>)",
         {{"GGUnitFXT_IconX", 10.0f},
          {"GGUnitFXT_IconY", 5.0f},
          {"TOPBAR_IconX", 15.0f},
          {"TOPBAR_Font", 20.0f},
          {"TOPBAR_Height", 10.0f},
          {"TOPBAR_Space", 5.0f}},
         {}},
        {"a rate element without em3 sets its rate to 0",
         R"(<Size/>)",
         R"(<ZXZS><Node name="Height" Ivalue="10" IFem="1"/><Node name="Space2" Ivalue="7"/>
                  <Node name="FontName" Ivalue="9" IFem="1"/></ZXZS>)",
         {{"Rate_Size", 0.0f},
          {"Rate_Font", 1.0f},
          {"ZXZS_Height", 0.0f},
          {"ZXZS_Space2", 7.0f},
          {"ZXZS_FontName", 9.0f}},
         {}},
        {"value texts by their leading number",
         "",
         R"(<ZXZS><Node name="Height" Ivalue=" 7.5px"/><Node name="Space1" Ivalue="abc"/>
                  <Node name="Space2" Ivalue="1e40"/><Node name="FontName" Ivalue="-1e40"/>
                  <Node Ivalue="3"/></ZXZS>)",
         {{"ZXZS_Height", 7.5f},
          {"ZXZS_Space1", 0.0f},
          {"ZXZS_Space2", kFloatMax},
          {"ZXZS_FontName", -kFloatMax}},
         {}},
        {"groups outside the loader's list are never read",
         R"(<Size em3="2"/>)",
         R"(<GGHQ><Node name="Edge" Ivalue="9"/></GGHQ><SP><Node name="Width2" Ivalue="0.9"/></SP>
            <HP><Node name="Width1" Ivalue="0.4"/></HP>)",
         {{"GGHQ_Edge", 0.0f}, {"SP_Width2", 0.33f}, {"HP_Width1", 0.4f}, {"HP_Width2", 0.25f}},
         {}},
    };
    for (const SizeSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the object is made, and the object is new for each case, so no value or
        // default text carries over from the previous case.
        WriteSizeSet(SizeSetText(c));
        PositionInfo info;
        for (const auto& [name, fValue] : c.expected)
            EXPECT_EQ(Metric(info, name), fValue) << name;
        for (const auto& [key, text] : c.defaults) {
            const auto it = info.m_pdefdict().find(key);
            // ASSERT, because the next line dereferences the iterator.
            ASSERT_NE(it, info.m_pdefdict().end()) << key;
            EXPECT_EQ(it->second, text) << key;
        }
    }
}

// Reloads a filled object from bad files. Metrics and rates have to survive, while the default
// table is emptied each time.
TEST_F(PositionInfoTest, UnreadableSizeSetKeepsValuesAndEmptiesTheDefaults) {
    WriteSizeSet(R"(<Root><Rate><IOS><Size em3="2"/></IOS></Rate><Nodes>
        <Default><Node name="Height" Ivalue="10"/></Default>
        <ZXZS><Node name="Space2" Ivalue="6"/></ZXZS></Nodes></Root>)");
    PositionInfo info;
    ASSERT_EQ(info.ZXZS_Space2(), 6.0f);
    // Holds the one Default node; the ZXZS node adds nothing to this table.
    ASSERT_EQ(info.m_pdefdict().size(), 1u);

    // In turn: an empty file, unclosed elements, a control character that XML does not allow, and
    // a well-formed document whose root is not <Root>. The last one counts as unreadable too, so
    // its rate of 5 must not replace the 2 loaded before.
    const char* broken[] = {"", "<Root><Nodes>", "\xef\xbb\xbf<Root>\x01</Root>",
                            "<Rate><IOS><Size em3=\"5\"/></IOS></Rate>"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        WriteSizeSet(text);
        info.FillSizeSet("black");
        EXPECT_EQ(info.ZXZS_Space2(), 6.0f);
        EXPECT_EQ(info.Rate_Size(), 2.0f);
        EXPECT_TRUE(info.m_pdefdict().empty());
    }
    // With the file gone, a new object starts at the initial values, which shows that the values
    // kept above belong to the object and are not shared.
    std::filesystem::remove(m_homePath + "syscfg/size_set.xml");
    PositionInfo fresh;
    EXPECT_EQ(fresh.Rate_Size(), 1.0f);
    EXPECT_EQ(fresh.ZXZS_Space2(), 0.0f);
}

// The document is well formed and has a usable rate and node ahead of 10000 nested elements.
// Neither may be taken over: the depth rejects the document as a whole, not just the part that is
// too deep.
TEST_F(PositionInfoTest, DeepSizeSetParsesToNothing) {
    std::string text =
        "<Root><Rate><IOS><Size em3=\"2\"/></IOS></Rate><Nodes><ZXZS>"
        "<Node name=\"Space2\" Ivalue=\"6\"/></ZXZS>";
    for (int i = 0; i < 10000; ++i)
        text += "<a>";
    for (int i = 0; i < 10000; ++i)
        text += "</a>";
    text += "</Nodes></Root>";
    WriteSizeSet(text);
    PositionInfo info;
    EXPECT_EQ(info.Rate_Size(), 1.0f);
    EXPECT_EQ(info.ZXZS_Space2(), 0.0f);
}

// Expects plain numbers under the metrics' own names, with ZS_H held at the same float bound as
// size-set values.
TEST_F(PositionInfoTest, ReadsThePositionScheme) {
    CopyScheme("posinfo_scheme.plist");
    PositionInfo info;
    const std::pair<const char*, float> expected[] = {
        {"LISTH_H", 30.0f},    {"sc_header_height", 0.0f}, {"GG_JY_W1", 0.5f},
        {"LIST_F", 14.0f},     {"LIST_F_BOLDFLAG", 1.0f},  {"GGQQ_HQ_LIST_F", 12.5f},
        {"BK_H", 0.0f},        {"ZS_H", kFloatMax},        {"ZX_H", 0.0f},
        {"ZXZS_Height", 0.0f}, {"LIST_H", 0.0f},           {"EDGE_W", 0.0f},
    };
    for (const auto& [name, fValue] : expected)
        EXPECT_EQ(Metric(info, name), fValue) << name;

    // The operations the loader uses, called directly.
    EXPECT_TRUE(info.addPosWithKey("EDGE_W", 3.0f));
    // The answer is true even when nothing is stored: "edge_w" differs in case, and Default_Height
    // belongs to the size set, not to the position scheme. The two checks that follow show both
    // left alone.
    EXPECT_TRUE(info.addPosWithKey("edge_w", 4.0f));
    EXPECT_TRUE(info.addPosWithKey("Default_Height", 4.0f));
    EXPECT_EQ(info.EDGE_W(), 3.0f);
    EXPECT_EQ(info.Default_Height(), 0.0f);
    // Neither a text nor an empty value is a usable scheme, so values loaded earlier stay as they
    // are.
    info.FillPosInfo(platform::CValue::Text("LISTH_H"));
    info.FillPosInfo(platform::CValue());
    EXPECT_EQ(info.LISTH_H(), 30.0f);
}

// Each fixture goes to a new object, so a value wrongly taken from one cannot hide in the next.
TEST_F(PositionInfoTest, UnusablePositionSchemesLeaveZeros) {
    const char* fixtures[] = {"posinfo_binary.plist", "posinfo_no_array.plist",
                              "posinfo_empty_array.plist", "posinfo_first_not_dict.plist",
                              "posinfo_root_array.plist"};
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        CopyScheme(fixture);
        PositionInfo info;
        for (const PositionMetricInfo& metric : PositionMetricTable()) {
            // Other sources are skipped because some of their metrics start above zero, such as
            // m_nrateindex at 3.
            if (metric.source == PositionSource::kPositionScheme) {
                EXPECT_EQ(info.metrics().*(metric.field), 0.0f) << metric.name;
            }
        }
    }
}

// Both files naming the unread groups, the unfilled metrics, the control
// fields and size-set names in the wrong file.
TEST_F(PositionInfoTest, NoFileFillsTheUnreadGroupsOrTheUnfilledMetrics) {
    CopyScheme("posinfo_never_filled.plist");
    // Built from the table, so a metric later marked as unread is covered without a change here.
    // The 7s and the bold 1 would show up as values if the loader took them.
    std::string nodes;
    for (const PositionMetricInfo& metric : PositionMetricTable()) {
        if (metric.source != PositionSource::kUnread) continue;
        nodes += "<" + std::string(metric.group) + "><Node name=\"" + std::string(metric.node) +
                 "\" Ivalue=\"7\" Ivalue3=\"7\" Bold=\"1\"/></" + std::string(metric.group) + ">";
    }
    // These names are placed in a group that is read. Group and node are joined to form the key,
    // giving ZXZS_ZX_H, which must not be mistaken for ZX_H.
    for (const char* name : {"ZX_H", "ZX_F11_BOLDFLAG", "ZX_DYNASIZE"})
        nodes += std::string("<ZXZS><Node name=\"") + name + "\" Ivalue=\"7\"/></ZXZS>";
    WriteSizeSet("<Root><Nodes>" + nodes + "</Nodes></Root>");

    PositionInfo info;
    for (const PositionMetricInfo& metric : PositionMetricTable()) {
        if (metric.source == PositionSource::kUnread || metric.source == PositionSource::kNoFile ||
            metric.source == PositionSource::kControl) {
            // Compared with the initial value and not with 0, since some of these metrics start
            // elsewhere, SP_Width2 at 0.33 for one.
            EXPECT_EQ(info.metrics().*(metric.field), metric.initial) << metric.name;
        }
    }
    EXPECT_EQ(info.SP_Width2(), 0.33f);
    EXPECT_EQ(info.ZXGrid_Height(), 0.0f);
    EXPECT_EQ(info.HP_Width1(), 0.25f);
}

// The fraction is dropped before the test for zero: 0.5 becomes 0 and stays regular, while 2 and
// -1 are bold. NaN has to give the regular font, and needs care because converting NaN to an
// integer is undefined in C++.
TEST(PositionFont, BoldByTheFlagsIntegerPart) {
    const struct {
        float fSize;
        float fBold;
        bool bBold;
    } cases[] = {
        {13.0f, 0.0f, false}, {13.0f, 1.0f, true},  {12.5f, 2.0f, true},
        {13.0f, 0.5f, false}, {13.0f, -1.0f, true}, {13.0f, std::nanf(""), false},
    };
    for (const auto& c : cases) {
        const tk::CFontDesc font = PositionFont(c.fSize, c.fBold);
        EXPECT_EQ(font, c.bBold ? tk::BoldSystemFont(c.fSize) : tk::SystemFont(c.fSize))
            << c.fSize << " " << c.fBold;
    }
}

// The metrics some view reads (fonts with their bold flags).
const char* const kReadMetrics[] = {
    "ZXGridHead_Font",
    "ZXGridHead_FontBold",
    "ZXGrid_Font",
    "ZXGrid_FontBold",
    "SCLABEL_Height",
    "SCLABEL_Edge",
    "SCLABEL_Font",
    "SCLABEL_FontBold",
    "SCGridHead_Font",
    "SCGridHead_FontBold",
    "SCGrid_Font",
    "SCGrid_FontBold",
    "GGHQ1_Edge",
    "GGHQ1_SpaceTop",
    "GGHQ1_FontPriceHeight",
    "GGHQ1_FontUpDownHeight",
    "GGHQ1_Space",
    "GGHQ1_WidthMax",
    "GGHQ1_FontPrice",
    "GGHQ1_FontUpDown",
    "GGHQ1_FontPriceBold",
    "GGHQ1_FontUpDownBold",
    "GGHQ2_Edge",
    "GGHQ2_SpaceTop",
    "GGHQ2_FontNameHeight",
    "GGHQ2_FontNumHeight",
    "GGHQ2_Space1",
    "GGHQ2_Space2",
    "GGHQ2_FontName",
    "GGHQ2_FontNum",
    "GGHQ2_FontNameBold",
    "GGHQ2_FontNumBold",
    "GGHQ22_FontNameHeight",
    "GGHQ22_FontUpDownHeight",
    "GGHQ22_SpaceIndustry",
    "GGHQ22_ImgWidth",
    "GGHQ22_FontName",
    "GGHQ22_FontUpDown",
    "GGHQ22_FontNameBold",
    "GGHQ22_FontUpDownBold",
    "GGHQ3_Edge",
    "GGHQ3_SpaceTop",
    "GGHQ3_FontNameHeight",
    "GGHQ3_Space1",
    "GGHQ3_Space2",
    "GGHQ3_FontName",
    "GGHQ3_FontNum",
    "GGHQ3_FontNameBold",
    "GGHQ3_FontNumBold",
    "GGBAR_Height",
    "GGBAR_Font",
    "GGBAR_FontBold",
    "GGK_fst_xjx",
    "GGK_fst_jjx",
    "GGK_drfst_xjx",
    "GGK_drfst_jjx",
    "GGK_fxt_xxx",
    "GGKPanKou_Edge",
    "GGKPanKou_MMPSpanLine",
    "GGKPanKou_Font",
    "GGKPanKou_FontBold",
    "GGKPanKou_Font2",
    "GGKPanKou_Font2Bold",
    "GGKTab_Height",
    "Pop_News_Height",
    "HP_Width1",
    "HP_Width2",
    "GGUnitFXT_IconX",
    "GGUnitFXT_IconY",
    "HQDPZSTSZ_ChartHeight",
    "HQDPZSTSZ_IndexHeight",
    "HQDPZSTSZ_Span1",
    "HQDPZSTSZ_Span2",
    "HQDPZSTSZ_TimeHeight",
    "HQDPZSTSZ_TitleFont",
    "HQDPZSTSZ_TitleFontBold",
    "SP_Width2",
};

TEST_F(PositionInfoTest, ShippedFilesGiveEveryReadMetric) {
    // SetUp() has already made a real folder here, and a link cannot be created over an existing
    // path.
    std::filesystem::remove_all(m_homePath);
    // The link's own name must not end in a slash, so the last character is cut off. From here on,
    // anything written below m_homePath would land in the repository's resources.
    std::filesystem::create_directory_symlink(std::string(QIM_SOURCE_ROOT) + "/resources/home",
                                              m_homePath.substr(0, m_homePath.size() - 1));
    PositionInfo info;
    for (const char* name : kReadMetrics)
        EXPECT_GT(Metric(info, name), 0.0f) << name;
    // Every size and font of the groups the loader reads, and every
    // position-scheme value that is no bold flag, has a value of its own.
    for (const PositionMetricInfo& metric : PositionMetricTable()) {
        const std::string name(metric.name);
        // Bold flags of the position scheme are of the plain kind in the table, so they are
        // recognised by name. Flags are exempt from the check because 0 is a proper value for
        // them.
        const bool bBoldFlag =
            metric.kind == PositionKind::kBoldFlag || name.find("_BOLDFLAG") != std::string::npos;
        if ((metric.source == PositionSource::kSizeSet ||
             metric.source == PositionSource::kPositionScheme) &&
            !bBoldFlag) {
            EXPECT_GT(info.metrics().*(metric.field), 0.0f) << name;
        }
    }
    // The shipped files leave the font rate at 1, and SP belongs to the unread groups, so
    // SP_Width2 keeps its initial value.
    EXPECT_EQ(info.Rate_Font(), 1.0f);
    EXPECT_EQ(info.SP_Width2(), 0.33f);
    EXPECT_EQ(PositionFont(info.SCGridHead_Font(), info.SCGridHead_FontBold()),
              tk::BoldSystemFont(info.SCGridHead_Font()));
}

}  // namespace
