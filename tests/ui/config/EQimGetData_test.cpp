/*
 * Drives EQimGetData through real files in a scratch home and checks the colour record it builds.
 * A scheme name selects a section by style in config/colorset.xml and a folder
 * skin/<name>/color_set.xml; loading fills a tagEQIMCLRCFG, a dictionary of recorded Default
 * components and a list of keys that got no colour. Loads on one object accumulate: a field that
 * no file sets keeps its earlier value, so the order of LoadColorCfg calls matters and many tests
 * rely on it. The remaining tests set the record by hand to check the red/green swap, colour
 * conversions and flag-driven colour choice, and the last one loads the files shipped with the
 * sources.
 */
#include "ui/config/EQimGetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace fs = std::filesystem;

namespace {

using Ref = _EQIMCOLORREF;

// QIM_SOURCE_ROOT has to be defined by the build as a string, without a trailing slash, since the
// user of this constant appends "/resources/home".
const std::string kGetDataRoot = QIM_SOURCE_ROOT;

// Makes a readable component list for failure messages, since the assertions on single components
// would otherwise show just one number.
std::string Describe(const Ref& ref) {
    return "{" + std::to_string(ref.red) + ", " + std::to_string(ref.green) + ", " +
           std::to_string(ref.blue) + ", " + std::to_string(ref.alpha) + "}";
}

// Every colour reference of the record by field name (arrays as Field1..N).
std::vector<std::pair<std::string, Ref>> References(const tagEQIMCLRCFG& cfg) {
    // The table is expanded here with macros that turn each row into code. The integer, float and
    // flag macros are empty, so those rows add nothing and just colour rows reach refs, in table
    // order. A new kind of row in the table needs a macro here as well, or this function stops
    // compiling.
    std::vector<std::pair<std::string, Ref>> refs;
#define QIM_CHART_INT(Field, Node)
#define QIM_CHART_FLOAT(Field, Node)
#define QIM_CHART_FLAG(Field)
#define QIM_CHART_COLOUR(Field, Node, Key) refs.emplace_back(#Field, cfg.Field);
// Array elements are numbered from 1 in the name but from 0 in the record, so cfg.HQ_ZBCOLOR[2] is
// listed as "HQ_ZBCOLOR3".
#define QIM_CHART_COLOURS(Field, Count, Node, Key) \
    for (size_t i = 0; i < Count; ++i)             \
        refs.emplace_back(#Field + std::to_string(i + 1), cfg.Field[i]);
// A tint has two node names in the table but a single field, so it gives one entry; which node
// filled it can't be told from here.
#define QIM_CHART_TINT(Field, Node, Node7) refs.emplace_back(#Field, cfg.Field);
#include "ui/config/EQimColorTable.def"
#undef QIM_CHART_INT
#undef QIM_CHART_FLOAT
#undef QIM_CHART_FLAG
#undef QIM_CHART_COLOUR
#undef QIM_CHART_COLOURS
#undef QIM_CHART_TINT
    return refs;
}

// Looks a field up by its name as text, so that table-driven cases can name fields. The list is
// rebuilt and scanned on each call, which is cheap enough for tests.
Ref Field(const EQimGetData& data, const std::string& name) {
    for (const auto& [field, ref] : References(data.Colorcfg()))
        if (field == name) return ref;
    // A mistyped name marks the test as failed without stopping it; the zero reference returned
    // next merely lets the caller go on.
    ADD_FAILURE() << "no field " << name;
    return {};
}

// GoogleTest builds a new fixture for each test, so files written by one test are not carried into
// the next through m_home.
class EQimGetDataTest : public ::testing::Test {
protected:
    EQimGetDataTest() {
        m_home.Set("TZ", "UTC");
        // WriteChartFile does not create its directory, so it has to exist before a test body
        // runs. The skin folders are made on demand by WriteColourFile.
        fs::create_directories(QimUtil::GetHomePath() + "config");
    }

    // A chart colour file with one section per (style, nodes).
    void WriteChartFile(const std::vector<std::pair<std::string, std::string>>& sections) {
        // Styles and nodes are pasted in unescaped, so they must already be valid XML. Styles
        // stand in single quotes and can't contain one. Sections keep the order of the vector,
        // which matters when a style occurs twice.
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><colors>";
        for (const auto& [style, nodes] : sections)
            text += "<Nodes style='" + style + "'>" + nodes + "</Nodes>";
        text += "</colors></root>\n";
        // A fatal assertion in a helper returns from the helper alone; the calling test is marked
        // failed but carries on.
        ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "config/colorset.xml", text));
    }
    // The folder is the name a test later passes to LoadColorCfg. Calling this again with the same
    // folder has to replace the old file, as the case loop in ColourFileGroups does.
    void WriteColourFile(const std::string& folder, const std::string& groups) {
        const std::string dir = QimUtil::GetHomePath() + "skin/" + folder;
        fs::create_directories(dir);
        ASSERT_TRUE(ScratchDir::Write(
            dir + "/color_set.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nodes>" + groups + "</Nodes>\n"));
    }
    // Copies the whole tree of shipped resources into the scratch home. The overwrite option is
    // needed for files already there, because fs::copy otherwise reports an existing target as an
    // error, by exception in this overload.
    void CopyShippedFiles() {
        fs::copy(kGetDataRoot + "/resources/home", QimUtil::GetHomePath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // m_pdictarr lists the keys whose nodes ended up without a colour, spelled group, underscore,
    // node name, as in "GGK_PriceColor". The match is exact.
    static bool InUnsetList(const EQimGetData& data, const std::string& key) {
        const auto& list = data.m_pdictarr();
        return std::find(list.begin(), list.end(), key) != list.end();
    }

    // Constructed before the fixture's constructor body, which already uses the home path, and
    // destroyed after the test.
    ScratchHome m_home;
};

// No colour file is written here, so the values checked come from the chart file or from an
// earlier load. The style "whitish" stands before "white" to show that the style is matched as a
// whole and not as a prefix.
TEST_F(EQimGetDataTest, ChartFileSectionByStyle) {
    WriteChartFile({
        {"whitish", "<Node name='HQ_KPCOLOR' R='9' G='9' B='9'/>"},
        {"white",
         "<Node name='HQ_KPCOLOR' R='200' G='10' B='20'/>"
         "<Node name='HQ_BIGTITLECOLOR'/>"
         "<Node name='HQ_ZBCOLOR3' R='1' G='2' B='3'/>"
         "<Node name='HQ_FXTHERIALPHA' value='1'/>"
         "<Node name='nhqsegstyle' value='3'/><Node name='njybarstyle' value='-4'/>"
         "<Node name='nzxbarstyle' value='5'/><Node name='nsysbarstyle' value='6'/>"
         "<Node name='portrait_nliststyle' value='7'/>"
         "<Node name='Zx_SegTintColor' R='1' G='1' B='1'/>"
         "<Node name='Zx_SegTintColor7' R='7' G='7' B='7'/>"
         "<Node name='HQ_LABELNUMCOLOR' R='5' G='5' B='5'/>"  // no node of this file
         "<Node name='NoSuchField' R='5' G='5' B='5'/>"},
        {"white", "<Node name='HQ_KNCOLOR' R='1' G='1' B='1'/>"},  // only the first counts
        {"black",
         "<Node name='HQ_KPCOLOR' R='250' G='0' B='0'/>"
         "<Node name='HQ_FXTHERIALPHA' value='0.5'/>"},
    });

    EQimGetData data;  // white, loaded before the version is recorded
    const tagEQIMCLRCFG& cfg = data.Colorcfg();
    EXPECT_EQ(data.m_nstyle(), 0);
    EXPECT_EQ(data.m_nggqsflag(), 0);
    EXPECT_DOUBLE_EQ(data.fiosversion(), 11.0);
    // The node has no opacity, and the alpha becomes 1.
    EXPECT_EQ(cfg.HQ_KPCOLOR, (Ref{200, 10, 20, 1}));
    EXPECT_EQ(cfg.HQ_BIGTITLECOLOR, (Ref{0, 0, 0, 1}));  // no components: opaque black
    EXPECT_EQ(cfg.HQ_ZBCOLOR[2], (Ref{1, 2, 3, 1}));
    // Setting element 3 of the array leaves the other elements at zero.
    EXPECT_EQ(cfg.HQ_ZBCOLOR[0], Ref{});
    EXPECT_EQ(cfg.HQ_KNCOLOR, Ref{});
    EXPECT_EQ(cfg.HQ_LABELNUMCOLOR, Ref{});
    EXPECT_FLOAT_EQ(cfg.HQ_FXTHERIALPHA, 1.0f);
    // The record's nstyle comes from the node nhqsegstyle. It is a different value from the
    // object's m_nstyle, which stays 0 in this test.
    EXPECT_EQ(cfg.nstyle, 3);
    EXPECT_EQ(cfg.njybarstyle, -4);
    EXPECT_EQ(cfg.nzxbarstyle, 5);
    EXPECT_EQ(cfg.nsysbarstyle, 6);
    EXPECT_EQ(cfg.portrait_nliststyle, 7);
    EXPECT_EQ(cfg.Zx_SegTintColor, (Ref{1, 1, 1, 1}));  // first load: version 0

    data.LoadColorCfg("white");  // later loads: version 11.0
    EXPECT_EQ(data.Colorcfg().Zx_SegTintColor, (Ref{7, 7, 7, 1}));
    // The version is read again at each load: 11.0 took the node with suffix 7, and 6.5 goes back
    // to the plain node. The two values differ (7 and 1), so the field shows which node was used.
    data.setFiosversion(6.5);
    data.LoadColorCfg("white");
    EXPECT_EQ(data.Colorcfg().Zx_SegTintColor, (Ref{1, 1, 1, 1}));

    data.LoadColorCfg("black");  // the fields black leaves out keep white's values
    // LoadColorCfg changes the record but not the object's style; the init functions tested
    // further down choose that.
    EXPECT_EQ(data.m_nstyle(), 0);
    EXPECT_EQ(data.Colorcfg().HQ_KPCOLOR, (Ref{250, 0, 0, 1}));
    EXPECT_FLOAT_EQ(data.Colorcfg().HQ_FXTHERIALPHA, 0.0f);  // "0.5" read as an integer
    EXPECT_EQ(data.Colorcfg().nstyle, 3);
}

// One colour file and what loading it must give. An empty key means that the unset list is not
// checked for that row.
struct GroupCase {
    const char* name;
    const char* groups;
    // (field, reference, key, whether the key is in the unset list)
    std::vector<std::tuple<const char*, Ref, const char*, bool>> expected;
};

TEST_F(EQimGetDataTest, ColourFileGroups) {
    // Inheritance works through the recorded text, not the field. With Opacity 0.46 the Default
    // field keeps 0.46, the record holds "0.5", and an empty GGK node of the same name gets 1, 2,
    // 3 and 0.5. The value -998 stands for a missing component, so a Default containing it passes
    // nothing on, whereas -1 and 0 are ordinary values. PriceColor is the exception that never
    // inherits in these cases: its empty node goes to the unset list although the Default has 9,
    // 9, 9.
    const GroupCase cases[] = {
        {"an all-zero node with opacity 0 is a colour",
         "<Default><Node name='Up' R='9' G='9' B='9'/></Default>"
         "<GGK><Node name='Up' R='0' G='0' B='0' Opacity='0'/></GGK>",
         {{"HQ_KPCOLOR", Ref{0, 0, 0, 0}, "GGK_Up", false}}},
        {"-1 stays in the reference",
         "<GGK><Node name='BackColor' R='-1' G='5' B='6'/></GGK>",
         {{"HQ_BACKCOLOR", Ref{-1, 5, 6, 1}, "GGK_BackColor", false}}},
        {"inheritance takes the recorded components, alpha to one decimal",
         "<Default><Node name='UpDownColor' R='1' G='2' B='3' Opacity='0.46'/></Default>"
         "<GGK><Node name='UpDownColor'/></GGK>",
         {{"Default_UpDownColor", Ref{1, 2, 3, 0.46f}, "Default_UpDownColor", false},
          {"FULLFXT_UPDOWNCOLOR", Ref{1, 2, 3, 0.5f}, "GGK_UpDownColor", false}}},
        {"a Default field the file leaves out is recorded as it stands",
         "<GGK><Node name='CodeColor'/></GGK>",
         {{"FULLFXT_CODECOLOR", Ref{0, 0, 0, 0}, "GGK_CodeColor", false}}},
        {"a name of no Default field is unset",
         "<GGK><Node name='QK'/></GGK><CMFB><Node name='TxtColor2'/></CMFB>",
         {{"GGK_QK", Ref{}, "GGK_QK", true}, {"CMFB_TxtColor2", Ref{}, "CMFB_TxtColor2", true}}},
        {"a component of -998 in the Default is not inherited",
         "<Default><Node name='NameColor' R='-998' G='1' B='1'/></Default>"
         "<GGK><Node name='NameColor'/></GGK>",
         {{"FULLFXT_NAMECOLOR", Ref{}, "GGK_NameColor", true}}},
        {"a Default without a colour leaves later same-named nodes unset",
         "<Default><Node name='AxisColor'/></Default><GGK><Node name='AxisColor'/></GGK>",
         {{"Default_AxisColor", Ref{}, "Default_AxisColor", true},
          {"HQ_AXISCOLOR", Ref{}, "GGK_AxisColor", true}}},
        {"a price colour without a value is unset even with a default",
         "<Default><Node name='PriceColor' R='9' G='9' B='9'/></Default>"
         "<GGK><Node name='PriceColor'/></GGK>",
         {{"FULLFXT_PRICECOLOR", Ref{}, "GGK_PriceColor", true}}},
        {"keys that set several fields",
         "<GGK><Node name='Down' R='1' G='2' B='3'/><Node name='TimeColor' R='4' G='4' B='4'/>"
         "<Node name='Level' R='5' G='5' B='5'/><Node name='ZBColor6' R='6' G='6' B='6'/></GGK>"
         "<GGKLandscapeMode><Node name='BtnbackColor' R='7' G='7' B='7'/>"
         "<Node name='BtnTxtColor_Sel' R='8' G='8' B='8'/></GGKLandscapeMode>",
         {{"HQ_KNCOLOR", Ref{1, 2, 3, 1}, "GGK_Down", false},
          {"HQ_KNCOLOR2", Ref{1, 2, 3, 1}, "GGK_Down", false},
          {"HQ_KNCOLOR3", Ref{1, 2, 3, 1}, "GGK_Down", false},
          {"HQ_TIMECOLOR", Ref{4, 4, 4, 1}, "GGK_TimeColor", false},
          {"HQ_TIMECOLOR2", Ref{4, 4, 4, 1}, "GGK_TimeColor", false},
          {"HQ_LEVELCOLOR", Ref{5, 5, 5, 1}, "GGK_Level", false},
          {"HQ_LEVELCOLOR2", Ref{5, 5, 5, 1}, "GGK_Level", false},
          {"HQ_ZBCOLOR6", Ref{6, 6, 6, 1}, "GGK_ZBColor6", false},
          {"HQ_FXTZQSEG_BACKCOLOR", Ref{7, 7, 7, 1}, "", false},
          {"HQ_FXTZQSEG_BACKCOLOR2", Ref{7, 7, 7, 1}, "", false},
          {"HQ_FXTZQSEG_SELTXTCOLOR", Ref{8, 8, 8, 1}, "", false},
          {"HQ_FXTZQSEG_SELTXTCOLOR2", Ref{8, 8, 8, 1}, "", false}}},
        {"the lower-case key sets the upper-case field; the other spelling is ignored",
         "<CMFB><Node name='TxtColor3_Sel' R='1' G='1' B='1'/>"
         "<Node name='TxtColor3_sel' R='2' G='2' B='2'/></CMFB>",
         {{"CMFB_TxtColor3_Sel", Ref{2, 2, 2, 1}, "", false}}},
        {"the five groups only; the later node wins",
         "<XSKX_K1><Node name='AreaColor' R='1' G='1' B='1'/>"
         "<Node name='AreaColor' R='3' G='3' B='3'/></XSKX_K1>"
         "<SCGrid><Node name='BackColor' R='2' G='2' B='2'/></SCGrid>"
         "<GGKLandscapeMode><Node name='Up' R='4' G='4' B='4'/></GGKLandscapeMode>",
         {{"XSKX_K1_AreaColor", Ref{3, 3, 3, 1}, "", false},
          {"HQHeri_KPCOLOR", Ref{4, 4, 4, 1}, "", false}}},
    };
    for (const GroupCase& test : cases) {
        SCOPED_TRACE(test.name);
        WriteColourFile("case", test.groups);
        // A new object for each case, because fields a file leaves out would otherwise keep the
        // colours of the case before.
        EQimGetData data;
        data.LoadColorCfg("case");
        for (const auto& [pszField, ref, pszKey, bUnset] : test.expected) {
            // Components are compared one by one so that alpha gets the float tolerance; comparing
            // whole references would not give it.
            const Ref got = Field(data, pszField);
            EXPECT_EQ(got.red, ref.red) << pszField << " is " << Describe(got);
            EXPECT_EQ(got.green, ref.green) << pszField;
            EXPECT_EQ(got.blue, ref.blue) << pszField;
            EXPECT_FLOAT_EQ(got.alpha, ref.alpha) << pszField;
            if (*pszKey != '\0') {
                EXPECT_EQ(InUnsetList(data, pszKey), bUnset) << pszKey;
            }
        }
    }
}

// The dictionary has four entries for each of the 35 Default fields, with the component as a
// suffix, as in "Default_Up_a". The getters read numbers back from that text and answer -998 for a
// name that was not recorded.
TEST_F(EQimGetDataTest, DefaultsRecordAndHqTextFlag) {
    WriteColourFile("first",
                    "<Default><Node name='HqTextColor' R='1' G='2' B='3'/>"
                    "<Node name='Up' R='255' G='0' B='0' Opacity='0.25'/></Default>");
    WriteColourFile("second", "<Default><Node name='Down' R='0' G='200' B='0'/></Default>");
    EQimGetData data;
    data.LoadColorCfg("first");
    EXPECT_EQ(data.Colorcfg().bhqtextcolorflag, 1);
    EXPECT_EQ(data.Colorcfg().Default_HqTextColor, (Ref{1, 2, 3, 1}));
    // Every Default field is recorded, set by this file or not.
    EXPECT_EQ(data.m_pdefdict().size(), 35u * 4);
    // 0.25 lies exactly halfway and is exact in binary, so rounding to even gives 0.2 and not 0.3.
    // The rounded value is what GetColorValue_a returns, while the record field is not rounded.
    EXPECT_EQ(data.m_pdefdict().at("Default_Up_a"), "0.2");  // "%.1f" of 0.25
    EXPECT_EQ(data.GetColorValue_r("Default_Up"), 255);
    // The file has no CrossColor, but the field is recorded with its zeros, so the answer is 0 and
    // not -998.
    EXPECT_EQ(data.GetColorValue_g("Default_CrossColor"), 0);
    EXPECT_FLOAT_EQ(data.GetColorValue_a("Default_Up"), 0.2f);
    EXPECT_EQ(data.GetColorValue_r("Default_Levelback"), -998);
    // Nodes of other groups are not recorded, so a GGK key is unknown here.
    EXPECT_EQ(data.GetColorValue_b("GGK_Up"), -998);
    EXPECT_FLOAT_EQ(data.GetColorValue_a("nothing"), -998.0f);

    data.LoadColorCfg("second");  // lacks the text colour: flag 0, colour kept
    EXPECT_EQ(data.Colorcfg().bhqtextcolorflag, 0);
    EXPECT_EQ(data.Colorcfg().Default_HqTextColor, (Ref{1, 2, 3, 1}));
    // The dictionary is filled from the record's fields after the load, so a colour kept from the
    // first file is still there although the second one lacks it.
    EXPECT_EQ(data.GetColorValue_b("Default_HqTextColor"), 3);

    // Any name can be recorded. A red of -1 is stored as it is, and an alpha of 0.96 rounds up to
    // "1.0".
    data.SetColorValue(Ref{-1, 7, 8, 0.96f}, "own");
    EXPECT_EQ(data.GetColorValue_r("own"), -1);
    EXPECT_EQ(data.m_pdefdict().at("own_a"), "1.0");
}

// A file that can't be read must leave the colours as they were, yet the unset list and the text
// colour flag must still be reset. Each round first loads good files, so that there is something
// to keep and something to reset.
TEST_F(EQimGetDataTest, MissingAndDamagedFiles) {
    WriteChartFile({{"good", "<Node name='HQ_KPCOLOR' R='1' G='2' B='3'/>"}});
    WriteColourFile("good",
                    "<Default><Node name='HqTextColor' R='1' G='1' B='1'/>"
                    "<Node name='TxtColor'/></Default>"
                    "<GGK><Node name='Down' R='4' G='5' B='6'/></GGK>");
    const std::string home = QimUtil::GetHomePath();
    const std::string chart = home + "config/colorset.xml";
    // A null pointer means that the file does not exist and "" that it exists with no content; the
    // loop treats the two differently.
    struct Damage {
        const char* name;
        const char* chartText;  // nullptr: no file
        const char* colourText;
    };
    // The last case differs from the wanted style just in the capital of "Good", so it also checks
    // that styles are matched with case.
    const Damage cases[] = {
        {"missing", nullptr, nullptr},
        {"not well-formed", "<root><colors><Nodes style='good'>", "<Nodes><Default>"},
        {"empty", "", ""},
        {"no colors element", "<root><Nodes style='good'><Node name='HQ_KPCOLOR'/></Nodes></root>",
         "<Other/>"},
        {"no such section",
         "<colors><Nodes style='Good'><Node name='HQ_KPCOLOR'/></Nodes></colors>", "<Nodes/>"},
    };
    // Damage holds plain pointers, so this string has to outlive the loop and must not change once
    // c_str() has been taken.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<colors>";
    const Damage nested{"nested past the parser's depth limit", deep.c_str(), deep.c_str()};
    std::vector<Damage> all(std::begin(cases), std::end(cases));
    all.push_back(nested);
    for (const Damage& test : all) {
        SCOPED_TRACE(test.name);
        // The previous round left this file damaged or removed, so it is restored before the
        // baseline load.
        ASSERT_TRUE(ScratchDir::Write(chart,
                                      "<root><colors><Nodes style='good'>"
                                      "<Node name='HQ_KPCOLOR' R='1' G='2' B='3'/>"
                                      "</Nodes></colors></root>"));
        EQimGetData data;
        data.LoadColorCfg("good");
        // The one entry is Default_TxtColor, whose node has no components. Without this check an
        // empty list at the end would prove nothing.
        ASSERT_EQ(data.m_pdictarr().size(), 1u);
        ASSERT_EQ(data.Colorcfg().bhqtextcolorflag, 1);
        fs::remove(chart);
        if (test.chartText != nullptr) {
            ASSERT_TRUE(ScratchDir::Write(chart, test.chartText));
        }
        const std::string dir = home + "skin/damaged";
        // Clears the folder of the previous round, so that a case without a file really finds
        // none.
        fs::remove_all(dir);
        if (test.colourText != nullptr) {
            fs::create_directories(dir);
            ASSERT_TRUE(ScratchDir::Write(dir + "/color_set.xml", test.colourText));
        }
        // Loading "good" in between fills the list and the flag again from its colour file, so the
        // last load has to reset them a second time. The chart colour 1, 2, 3 can then come just
        // from the baseline load.
        data.LoadColorCfg("damaged");
        data.LoadColorCfg("good");  // the section is missing now; the colour file is read
        data.LoadColorCfg("damaged");
        EXPECT_EQ(data.Colorcfg().HQ_KPCOLOR, (Ref{1, 2, 3, 1}));
        EXPECT_EQ(data.Colorcfg().HQ_KNCOLOR, (Ref{4, 5, 6, 1}));
        EXPECT_TRUE(data.m_pdictarr().empty());
        EXPECT_EQ(data.m_pdefdict().size(), 35u * 4);  // from the record's Default fields
        EXPECT_EQ(data.GetColorValue_g("Default_HqTextColor"), 1);
        EXPECT_EQ(data.Colorcfg().bhqtextcolorflag, 0);
    }
}

// Each section gives GridBackColor a different red value, 1 to 4, so that one number tells which
// section was loaded.
TEST_F(EQimGetDataTest, SchemeOfBackColour) {
    WriteChartFile({{"white", "<Node name='GridBackColor' R='1' G='1' B='1'/>"},
                    {"black", "<Node name='GridBackColor' R='2' G='2' B='2'/>"},
                    {"red", "<Node name='GridBackColor' R='3' G='3' B='3'/>"},
                    {"other", "<Node name='GridBackColor' R='4' G='4' B='4'/>"}});
    struct BackCase {
        int32_t r, g, b;
        int32_t nStyle;
        int32_t nGrid;
    };
    // Exactly 255, 0, 0 picks red; 255, 0, 1 already does not. Otherwise one component of 100 is
    // enough for white, as 0, 0, 100 shows, and 99, 99, 99 gives black. Negative components count
    // as dark.
    const BackCase cases[] = {
        {100, 0, 0, 0, 1}, {99, 99, 99, 1, 2},    {255, 0, 0, 2, 3}, {255, 0, 1, 0, 1},
        {0, 0, 0, 1, 2},   {255, 255, 255, 0, 1}, {0, 0, 100, 0, 1}, {-5, -5, -5, 1, 2},
    };
    for (const BackCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.r) + "/" + std::to_string(test.g) + "/" +
                     std::to_string(test.b));
        EQimGetData data = EQimGetData::initWithBackColor(test.r, test.g, test.b);
        EXPECT_EQ(data.m_nstyle(), test.nStyle);
        EXPECT_EQ(data.Colorcfg().GridBackColor.red, test.nGrid);
        EXPECT_EQ(data.m_nggqsflag(), 0);
        EXPECT_DOUBLE_EQ(data.fiosversion(), 11.0);

        // Reinitialising an object of another scheme gives the same choice.
        EQimGetData other = EQimGetData::initWithScheme("other");
        // A value other than the initial 0 shows that reinitialising replaces the scheme but
        // leaves this flag alone.
        other.setM_nggqsflag(5);
        other.ReinitWithBackColor(test.r, test.g, test.b);
        EXPECT_EQ(other.m_nstyle(), test.nStyle);
        EXPECT_EQ(other.Colorcfg().GridBackColor.red, test.nGrid);
        EXPECT_EQ(other.m_nggqsflag(), 5);
    }
    // A name other than white, black and red still loads its own section, but the style falls back
    // to 0, the same as white.
    struct SchemeCase {
        const char* folder;
        int32_t nStyle;
        int32_t nGrid;
    };
    for (const SchemeCase& test : {SchemeCase{"white", 0, 1}, SchemeCase{"black", 1, 2},
                                   SchemeCase{"red", 2, 3}, SchemeCase{"other", 0, 4}}) {
        EQimGetData data = EQimGetData::initWithScheme(test.folder);
        EXPECT_EQ(data.m_nstyle(), test.nStyle) << test.folder;
        EXPECT_EQ(data.Colorcfg().GridBackColor.red, test.nGrid) << test.folder;
    }
    // A scheme loaded by name keeps the style.
    EQimGetData data = EQimGetData::initWithBackColor(255, 0, 0);
    data.LoadColorCfg("other");
    EXPECT_EQ(data.m_nstyle(), 2);
    EXPECT_EQ(data.Colorcfg().GridBackColor.red, 4);
}

TEST_F(EQimGetDataTest, ReversalAndRecordCopies) {
    EQimGetData data;
    tagEQIMCLRCFG cfg = data.colorcfg();
    cfg.HQ_KPCOLOR = {200, 0, 0, 1};
    cfg.HQ_KNCOLOR = {0, 200, 0, 1};
    // The three falling colours differ on purpose: 200 in the result shows that the rising colour
    // is taken from HQ_KNCOLOR and not from the second or third one.
    cfg.HQ_KNCOLOR2 = {0, 100, 0, 1};
    cfg.HQ_KNCOLOR3 = {0, 50, 0, 1};
    cfg.HQHeri_KPCOLOR = {1, 1, 1, 1};
    data.setColorcfg(cfg);
    const tagEQIMCLRCFG before = data.colorcfg();
    data.reverse_RedGreen();
    // Starting from a full copy lets the single comparison also catch a change to any other
    // compared field, such as HQHeri_KPCOLOR.
    tagEQIMCLRCFG expected = before;
    expected.HQ_KPCOLOR = {0, 200, 0, 1};
    expected.HQ_KNCOLOR = expected.HQ_KNCOLOR2 = expected.HQ_KNCOLOR3 = {200, 0, 0, 1};
    EXPECT_TRUE(data.colorcfg() == expected);
    // The copy handed out earlier is not changed.
    EXPECT_EQ(before.HQ_KPCOLOR, (Ref{200, 0, 0, 1}));
}

TEST_F(EQimGetDataTest, ColourConversions) {
    EXPECT_EQ(EQimGetData::GetNSColor(Ref{255, 0, 51, 0.5f}), tk::CColor::Rgb255(255, 0, 51, 0.5));
    EXPECT_EQ(EQimGetData::GetNSColor(Ref{}), tk::CColor::Rgb255(0, 0, 0, 0));
    // A -1 in red, green or blue alone gives the clear colour, whatever the other components and
    // alpha are.
    for (const Ref& clear : {Ref{-1, 5, 5, 1}, Ref{5, -1, 5, 1}, Ref{5, 5, -1, 0.3f}})
        EXPECT_EQ(EQimGetData::GetUIColor(clear), tk::CColor::Clear());

    // A packed value has red in the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue
    // 0x33. A nonzero top byte makes IsRgbColor false, but the conversions ignore it, so
    // 0xFF123456 still gives 0x56, 0x34, 0x12.
    struct Packed {
        uint32_t nValue;
        int r, g, b;
        bool bRgb;
    };
    for (const Packed& test :
         {Packed{255, 255, 0, 0, true}, Packed{0x00336699, 0x99, 0x66, 0x33, true},
          Packed{0xFFFFFF, 255, 255, 255, true}, Packed{0x01000000, 0, 0, 0, false},
          Packed{0xFF123456, 0x56, 0x34, 0x12, false}}) {
        EXPECT_EQ(EQimGetData::GetNSColor2(test.nValue),
                  tk::CColor::Rgb255(test.r, test.g, test.b));
        EXPECT_EQ(EQimGetData::GetUIColor2(test.nValue),
                  tk::CColor::Rgb255(test.r, test.g, test.b));
        EXPECT_EQ(EQimGetData::GetNSColor3(test.nValue, 0.25f),
                  tk::CColor::Rgb255(test.r, test.g, test.b, 0.25));
        EXPECT_EQ(EQimGetData::IsRgbColor(test.nValue), test.bRgb) << test.nValue;
    }
}

// GetUpDownColor first asks whether the key is in the unset list. PriceColor and QK have no
// components here, so both keys are listed; UpDownColor has a value and is not.
TEST_F(EQimGetDataTest, UpDownColour) {
    WriteColourFile("case",
                    "<GGK><Node name='PriceColor'/><Node name='UpDownColor' R='9' G='9' B='9'/>"
                    "<Node name='QK'/></GGK>");
    EQimGetData data;
    data.LoadColorCfg("case");
    // Colours are replaced after the load, which leaves the unset list as the file made it.
    // FULLFXT_PRICECOLOR gets a value that no case expects, showing that a listed key ignores its
    // own field.
    tagEQIMCLRCFG cfg = data.colorcfg();
    cfg.HQ_KPCOLOR = {200, 0, 0, 1};
    cfg.HQ_KNCOLOR = {0, 200, 0, 1};
    cfg.HQ_LEVELCOLOR = {100, 100, 100, 1};
    cfg.FULLFXT_PRICECOLOR = {1, 2, 3, 1};
    data.setColorcfg(cfg);
    const tk::CColor up = tk::CColor::Rgb255(200, 0, 0);
    const tk::CColor down = tk::CColor::Rgb255(0, 200, 0);
    const tk::CColor level = tk::CColor::Rgb255(100, 100, 100);
    const tk::CColor heriUp = tk::CColor::Rgb255(7, 7, 7, 0.5);
    const tk::CColor heriDown = tk::CColor::Rgb255(8, 8, 8);
    struct Case {
        const char* key;
        int32_t nFlag;
        bool bHeri;
        tk::CColor expected;
    };
    // For listed keys, 0 and 3 mean up, 1 and 4 down, and other numbers level. Flags 3 and 4
    // prefer the HQHeri colours and fall back to the ordinary pair when those are not set. An
    // unlisted key that names no known colour gives level.
    const Case cases[] = {
        // Keys not in the unset list answer by key, whatever the flag.
        {"GGK_UpDownColor", 0, false, tk::CColor::Rgb255(9, 9, 9)},
        {"GGK_UpDownColor", 1, false, tk::CColor::Rgb255(9, 9, 9)},
        {"SCGrid_PriceColor", 0, false, level},
        {"", 1, false, level},
        // Keys in it answer by the flag.
        {"GGK_PriceColor", 0, false, up},
        {"GGK_PriceColor", 1, false, down},
        {"GGK_PriceColor", 2, false, level},
        {"GGK_PriceColor", 3, false, up},
        {"GGK_PriceColor", 4, false, down},
        {"GGK_QK", 3, true, heriUp},
        {"GGK_QK", 4, true, heriDown},
        {"GGK_QK", 5, true, level},
        {"GGK_QK", -1, true, level},
    };
    for (const Case& test : cases) {
        tagEQIMCLRCFG heri = data.colorcfg();
        // Whether an HQHeri colour is set is judged by its alpha, not its components: 7, 7, 7 with
        // alpha 0.00005 counts as not set, so flag 3 falls back to the ordinary up colour.
        heri.HQHeri_KPCOLOR = test.bHeri ? Ref{7, 7, 7, 0.5f} : Ref{7, 7, 7, 0.00005f};
        heri.HQHeri_KNCOLOR = test.bHeri ? Ref{8, 8, 8, 1} : Ref{};
        data.setColorcfg(heri);
        EXPECT_EQ(data.GetUpDownColor(test.key, test.nFlag), test.expected)
            << test.key << " " << test.nFlag;
    }
}

// Guards the shipped data against the colour table: a field added to the table without a node in
// the files fails here, by name.
TEST_F(EQimGetDataTest, ShippedFilesGiveEveryField) {
    CopyShippedFiles();
    // Fields with no source in either file.
    const std::vector<std::string> unsourced = {"HQ_FQHIGHTXTCOLOR", "HQHeri_LEVELCOLOR"};
    std::vector<tagEQIMCLRCFG> records;
    for (const char* pszScheme : {"white", "black"}) {
        SCOPED_TRACE(pszScheme);
        EQimGetData data = EQimGetData::initWithScheme(pszScheme);
        data.LoadColorCfg(pszScheme);  // the later load takes the newer tint
        const tagEQIMCLRCFG& cfg = data.Colorcfg();
        for (const auto& [field, ref] : References(cfg)) {
            // The two unsourced fields must stay zero, so giving one of them a node also means
            // taking it off the list above.
            const bool bSourced =
                std::find(unsourced.begin(), unsourced.end(), field) == unsourced.end();
            if (bSourced) {
                EXPECT_FLOAT_EQ(ref.alpha, 1.0f) << field;
                EXPECT_TRUE(ref.red >= 0 && ref.red <= 255) << field;
            } else {
                EXPECT_EQ(ref, Ref{}) << field;
            }
        }
        EXPECT_TRUE(data.m_pdictarr().empty());
        EXPECT_EQ(cfg.bhqtextcolorflag, 1);
        EXPECT_FLOAT_EQ(cfg.HQ_FXTHERIALPHA, 1.0f);
        // Rises red, falls green.
        for (const Ref& upRef : {cfg.HQ_KPCOLOR, cfg.Grid_Up_Color, cfg.HQHeri_KPCOLOR})
            EXPECT_GT(upRef.red, upRef.green + 80) << Describe(upRef);
        for (const Ref& downRef : {cfg.HQ_KNCOLOR, cfg.HQ_KNCOLOR3, cfg.Grid_Down_Color})
            EXPECT_GT(downRef.green, downRef.red + 80) << Describe(downRef);

        // The chart colour file alone agrees with the colour file where both
        // give a field.
        EQimGetData chartOnly = data;
        // Clearing the record first makes alpha 0 the mark of a field the chart file did not set;
        // otherwise values from the full load would remain and agree trivially.
        tagEQIMCLRCFG cleared;
        chartOnly.setColorcfg(cleared);
        chartOnly.LoadColorCfg1(pszScheme);
        for (const auto& [field, ref] : References(chartOnly.Colorcfg()))
            if (ref.alpha != 0) {
                // data still holds the result of both files, since the clearing was done on a
                // copy.
                EXPECT_EQ(ref, Field(data, field)) << field;
            }
        records.push_back(cfg);
    }
    // These come from the chart file's nhqsegstyle node, so they check its content and not the
    // style chosen by initWithScheme.
    EXPECT_EQ(records[0].nstyle, 0);
    EXPECT_EQ(records[1].nstyle, 1);
    EXPECT_GT(records[0].HQ_BACKCOLOR.red, 200);  // a light and a dark chart
    EXPECT_LT(records[1].HQ_BACKCOLOR.red, 60);
}

}  // namespace
