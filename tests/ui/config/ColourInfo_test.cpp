/*
 * Checks how a colour table is filled from two sources: a scheme list (a .dict file in the
 * resource folder) and a colour file (color_set.xml in a folder under skin/). The fixture sets up
 * scratch folders, a test writes or copies its input there, and a ColourInfo reads it through
 * fillScehme and FillColorSet. Results are read back by property name, along with the keys left
 * unset and the defaults found. Filling is cumulative: a colour the new input leaves out stays, so
 * cases that expect no colour start from a new table. The list is read first and the file second,
 * because the later source stands where both give the same property.
 */
#include "ui/config/ColourInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace fs = std::filesystem;

namespace {

using Colour = ColourInfo::Colour;

const std::string kSourceRoot = QIM_SOURCE_ROOT;
// Built from kSourceRoot, so it has to stay below it: objects at namespace scope are initialised
// in the order they are declared.
const std::string kListFixtures = kSourceRoot + "/tests/ui/config/fixtures/colour/";

// Components are given on the 0 to 255 scale, as in the colour files, while the opacity is a
// fraction; without one the colour is opaque.
tk::CColor Rgb(int r, int g, int b, double a = 1) {
    return tk::CColor::Rgb255(r, g, b, a);
}

// An unknown name and a known property without a colour both give nullopt. An expectation of "no
// colour" therefore does not show that the property exists; SCGrid_AlsoNone below is expected that
// way.
Colour Property(const ColourInfo& info, const std::string& name) {
    const std::optional<ColourInfo::ColourId> nId = ColourInfo::FindProperty(name);
    return nId ? info.GetColour(*nId) : std::nullopt;
}

// Turns the stored fractions back to the 0 to 255 scale so that a failure reads like the input:
// Rgb(0, 128, 255, 0.5) shows as about (0, 128, 255, 0.5).
std::string Describe(const Colour& colour) {
    if (!colour) return "none";
    return "(" + std::to_string(colour->r * 255) + ", " + std::to_string(colour->g * 255) + ", " +
           std::to_string(colour->b * 255) + ", " + std::to_string(colour->a) + ")";
}

// Each test gets its own home and resource folder (a scratch copy).
class ColourInfoTest : public ::testing::Test {
protected:
    // The resource folder has to be set before a test body makes its first ColourInfo, because the
    // constructor of that class already reads the white scheme when its files are there. The skin
    // folder is made up front so that the shipped skins can be copied into it.
    ColourInfoTest() {
        m_home.Set("TZ", "UTC");
        m_resources = m_home / "resources/";
        fs::create_directories(m_resources);
        m_home.Set("QIM_RESOURCE_DIR", m_resources);
        fs::create_directories(QimUtil::GetHomePath() + "skin");
    }

    // The groups are put between the Nodes tags as they stand, so they must be well-formed XML
    // themselves. Writing to a folder name again replaces its file. The assertion leaves only this
    // helper when it fails; the calling test goes on.
    void WriteColourFile(const std::string& folder, const std::string& groups) {
        const std::string dir = QimUtil::GetHomePath() + "skin/" + folder;
        fs::create_directories(dir);
        ASSERT_TRUE(ScratchDir::Write(
            dir + "/color_set.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nodes>" + groups + "</Nodes>\n"));
    }
    // The first copy has no overwrite option, so it throws when a file of the same name is already
    // in the resource folder. Call this before CopyListFixture, as the refill test does.
    void CopyShippedFiles() {
        fs::copy(kSourceRoot + "/resources/bundle", m_resources, fs::copy_options::recursive);
        fs::copy(kSourceRoot + "/resources/home/skin", QimUtil::GetHomePath() + "skin",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The file keeps its name, so the name given here is also the one to pass to fillScehme.
    void CopyListFixture(const std::string& name) {
        fs::copy_file(kListFixtures + name + ".dict", m_resources + name + ".dict",
                      fs::copy_options::overwrite_existing);
    }
    // Keys have the colour file's form, group and node name joined by an underscore, and are
    // compared exactly. The list can also hold keys that belong to no property.
    static bool InUnsetList(const ColourInfo& info, const std::string& key) {
        for (const std::string& unset : info.m_pdictarr())
            if (unset == key) return true;
        return false;
    }

    ScratchHome m_home;
    // Ends in a slash; file names are appended to it directly.
    std::string m_resources;
};

// A new table already holds the white scheme, so the black one is checked as laid over white. The
// empty unset list adds that no node of the colour file was left without a value or a default to
// inherit.
TEST_F(ColourInfoTest, ShippedSchemesSetEveryColour) {
    CopyShippedFiles();
    struct Scheme {
        const char* pszList;
        const char* pszFolder;
    };
    // Filled in the order of the loop: index 0 is the white scheme, index 1 the black one.
    std::vector<Colour> backs;
    for (const Scheme& scheme :
         {Scheme{"colourInfo", "white"}, Scheme{"colourInfo_black", "black"}}) {
        SCOPED_TRACE(scheme.pszFolder);
        ColourInfo info;  // white first, as the hub makes it
        // List before file, the order in which the file's node wins for a property that both can
        // set, such as Zxg_InPmColor.
        info.fillScehme(scheme.pszList);
        info.FillColorSet(scheme.pszFolder);
        std::vector<std::string> missing;
        for (int i = 0; i < ColourInfo::kColourCount; ++i)
            if (!info.GetColour(static_cast<ColourInfo::ColourId>(i)))
                missing.emplace_back(
                    ColourInfo::PropertyName(static_cast<ColourInfo::ColourId>(i)));
        // The message is only evaluated when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(missing.empty()) << missing.size() << " unset, first " << missing.front();
        EXPECT_TRUE(info.m_pdictarr().empty());
        EXPECT_EQ(info.breverse_redgreen(), 0);
        // Rises red, falls green, in both the file's and the list's part.
        for (const Colour& up : {info.Default_Up(), info.hq_up_Color()})
            EXPECT_GT(up->r, up->g + 0.3) << Describe(up);
        // Components are fractions here: the margin of 0.3 is about 77 steps of 255, enough to
        // tell a clear red or green from a greyish tone.
        for (const Colour& down : {info.Default_Down(), info.hq_down_Color()})
            EXPECT_GT(down->g, down->r + 0.3) << Describe(down);
        backs.push_back(info.SCGrid_BackColor());
    }
    // The light scheme has a light background, the dark scheme a dark one.
    EXPECT_GT(backs[0]->r, 0.8);
    // As steps of 255, the limits are 204 for the light background and 51 for the dark one.
    EXPECT_LT(backs[1]->r, 0.2);

    // A new table is the white scheme on its own.
    ColourInfo white;
    // No fill call is made on this table: the constructor alone reads the shipped white files,
    // which CopyShippedFiles put in place above.
    EXPECT_EQ(white.SCGrid_BackColor(), backs[0]);
    EXPECT_TRUE(white.m_pdictarr().empty());
}

// One colour file and what it must lead to. A property name in the expected rows serves as the
// unset-list key too, so it is written as group, underscore, node name.
struct FileCase {
    const char* name;
    const char* groups;
    // (property, colour, whether the key is in the unset list)
    std::vector<std::tuple<const char*, Colour, bool>> expected;
};

TEST_F(ColourInfoTest, ColourFileRules) {
    // Inheritance goes by the bare node name: UpDownColor in SCGrid looks for UpDownColor in
    // Default and takes its 1, 2, 3. A node asks for the default when it has no components, or
    // when they are all zero with an opacity text of exactly "0"; "00" is the same number but
    // another text, so that node gives black at opacity 0. PriceColor is the exception and does
    // not inherit. Numbers are read from the start of the text: " 12px" gives 12, "+3" gives 3 and
    // "x" gives 0.
    const FileCase cases[] = {
        {"all-zero node with opacity 0 inherits the default",
         "<Default><Node name='UpDownColor' R='1' G='2' B='3'/></Default>"
         "<SCGrid><Node name='UpDownColor' R='0' G='0' B='0' Opacity='0'/></SCGrid>",
         {{"SCGrid_UpDownColor", Rgb(1, 2, 3), false}}},
        {"all-zero node with opacity 0 and no default is unset",
         "<SCGrid><Node name='UpDownColor' R='0' G='0' B='0' Opacity='0'/></SCGrid>",
         {{"SCGrid_UpDownColor", std::nullopt, true}}},
        {"a two-character opacity of zero is a colour",
         "<SCGrid><Node name='UpDownColor' R='0' G='0' B='0' Opacity='00'/></SCGrid>",
         {{"SCGrid_UpDownColor", Rgb(0, 0, 0, 0), false}}},
        {"-1 gives the clear colour, which counts as set",
         "<SCGrid><Node name='BackColor' R='-1' G='10' B='10'/>"
         "<Node name='NameColor' R='5' G='-1'/></SCGrid>",
         {{"SCGrid_BackColor", tk::CColor::Clear(), false},
          {"SCGrid_NameColor", tk::CColor::Clear(), false}}},
        {"one component given, the others read 0; opacity as a fraction",
         "<GGK><Node name='Up' R='200'/><Node name='Down' G='7' B='8' Opacity='0.25'/></GGK>",
         {{"GGK_Up", Rgb(200, 0, 0), false}, {"GGK_Down", Rgb(0, 7, 8, 0.25), false}}},
        {"a price colour without a value is unset even with a default",
         "<Default><Node name='PriceColor' R='9' G='9' B='9'/></Default>"
         "<SCGrid><Node name='PriceColor'/></SCGrid>",
         {{"Default_PriceColor", Rgb(9, 9, 9), false}, {"SCGrid_PriceColor", std::nullopt, true}}},
        {"a default without a colour leaves later same-named nodes unset",
         "<Default><Node name='NameColor'/><Node name='CodeColor' R='4' G='5' B='6'/></Default>"
         "<ZXGrid><Node name='NameColor'/><Node name='CodeColor'/></ZXGrid>"
         "<SCGrid><Node name='NameColor' R='1' G='1' B='1'/></SCGrid>",
         {{"Default_NameColor", std::nullopt, true},
          {"ZXGrid_NameColor", std::nullopt, true},
          {"ZXGrid_CodeColor", Rgb(4, 5, 6), false},
          {"SCGrid_NameColor", Rgb(1, 1, 1), false}}},
        {"the later node of a key wins; a repeated group is read too",
         "<SCGrid><Node name='BackColor' R='1' G='1' B='1'/></SCGrid>"
         "<SCGrid><Node name='BackColor' R='2' G='2' B='2'/></SCGrid>",
         {{"SCGrid_BackColor", Rgb(2, 2, 2), false}}},
        {"the shared node fills Zxg_InPmColor",
         "<SCGrid><Node name='ZxgInScNameColor' R='11' G='12' B='13'/></SCGrid>",
         {{"Zxg_InPmColor", Rgb(11, 12, 13), false}}},
        {"groups the reader does not ask for and nodes of no colour change nothing",
         "<Other><Node name='BackColor' R='1' G='1' B='1'/></Other>"
         "<SCGrid><Node name='NoSuchColor' R='3' G='3' B='3'/><Node name='AlsoNone'/></SCGrid>",
         {{"SCGrid_BackColor", std::nullopt, false}, {"SCGrid_AlsoNone", std::nullopt, true}}},
        {"texts holding numbers and more",
         "<TOPBAR><Node name='BackColor' R=' 12px' G='+3' B='x'/></TOPBAR>",
         {{"TOPBAR_BackColor", Rgb(12, 3, 0), false}}},
    };
    for (const FileCase& test : cases) {
        SCOPED_TRACE(test.name);
        WriteColourFile("case", test.groups);
        // A table per case, since a refill would carry colours over from the case before. The
        // scratch folders hold no shipped scheme here, so the constructor leaves the properties
        // unset and nullopt can be expected.
        ColourInfo info;
        info.FillColorSet("case");
        for (const auto& [pszProperty, colour, bUnset] : test.expected) {
            EXPECT_EQ(Property(info, pszProperty), colour)
                << pszProperty << " is " << Describe(Property(info, pszProperty));
            EXPECT_EQ(InUnsetList(info, pszProperty), bUnset) << pszProperty;
            // True means only that the key is not in the unset list. SCGrid_BackColor in the case
            // of the unread group has no colour and still counts as configured, because no node of
            // that key was read.
            EXPECT_EQ(info.IsConfigColor(pszProperty), !bUnset) << pszProperty;
        }
    }
}

// The opacity of an underline is kept as a float beside the colour. These groups show that it
// follows the node even when the colour is clear, and that it is 1 when the node gives none.
TEST_F(ColourInfoTest, UnderlineOpacities) {
    WriteColourFile("case",
                    "<GGHQ4><Node name='UnderlineColor' R='1' G='1' B='1' Opacity='0.5'/></GGHQ4>"
                    "<GGBAR><Node name='UnderlineColor' R='-1' G='1' B='1' Opacity='0.25'/></GGBAR>"
                    "<GGBARSEC><Node name='UnderlineColor' R='1' G='1' B='1' Opacity='0.75'/>"
                    "</GGBARSEC><GGKTab><Node name='UnderlineColor' R='1' G='1' B='1'/></GGKTab>");
    ColourInfo info;
    // A value other than 0 beforehand, so that the 0 expected below can only come from the fill.
    info.setGGBARSEC_UnderlineColor_Alpha(0.6f);
    info.FillColorSet("case");
    EXPECT_FLOAT_EQ(info.GGHQ4_UnderlineColor_Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(info.GGBAR_UnderlineColor_Alpha(), 0.25f);  // kept with the clear colour
    EXPECT_EQ(info.GGBAR_UnderlineColor(), tk::CColor::Clear());
    // GGBARSEC differs from the other groups: its separate opacity is reset to 0, while the node's
    // 0.75 is found in the colour itself.
    EXPECT_FLOAT_EQ(info.GGBARSEC_UnderlineColor_Alpha(), 0.0f);
    EXPECT_EQ(info.GGBARSEC_UnderlineColor(), Rgb(1, 1, 1, 0.75));
    EXPECT_FLOAT_EQ(info.GGKTab_UnderlineColor_Alpha(), 1.0f);

    // An opacity past the float range stops at its limit.
    WriteColourFile("huge", "<GGHQ4><Node name='UnderlineColor' R='1' Opacity='1e300'/></GGHQ4>");
    info.FillColorSet("huge");
    // 1e300 is a valid double but far above the largest float, about 3.4e38. Converting it
    // unchecked would be undefined behaviour in C++, hence the limit.
    EXPECT_EQ(info.GGHQ4_UnderlineColor_Alpha(), std::numeric_limits<float>::max());
}

// A failed read still clears the unset list and the defaults, so they never describe an earlier
// file, but the colours already in the table stay.
TEST_F(ColourInfoTest, UnreadableColourFileKeepsColoursAndEmptiesLists) {
    WriteColourFile("good",
                    "<Default><Node name='BackColor' R='1' G='2' B='3'/>"
                    "<Node name='TxtColor'/></Default>");
    const std::string skin = QimUtil::GetHomePath() + "skin/";
    fs::create_directories(skin + "broken");
    ASSERT_TRUE(ScratchDir::Write(skin + "broken/color_set.xml", "<Nodes><Default>"));
    fs::create_directories(skin + "empty");
    ASSERT_TRUE(ScratchDir::Write(skin + "empty/color_set.xml", ""));
    // Ten thousand open elements, none of them closed: malformed like the "broken" file, but also
    // deep enough to strain a parser that recurses once per level.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    fs::create_directories(skin + "deep");
    ASSERT_TRUE(ScratchDir::Write(skin + "deep/color_set.xml", "<Nodes>" + deep));

    // "missing" and "../nowhere" have no file at all, the latter pointing out of the skin folder;
    // the other names have a file that cannot be parsed.
    for (const char* pszFolder : {"missing", "broken", "empty", "deep", "../nowhere"}) {
        SCOPED_TRACE(pszFolder);
        ColourInfo info;
        info.FillColorSet("good");
        // BackColor gives the one default and TxtColor, without a value, the one unset key. Both
        // lists must hold something first, or finding them empty after the failed read would show
        // nothing.
        ASSERT_EQ(info.m_pdictarr().size(), 1u);
        ASSERT_EQ(info.m_pdefdict().size(), 1u);
        info.FillColorSet(pszFolder);
        EXPECT_TRUE(info.m_pdictarr().empty());
        EXPECT_TRUE(info.m_pdefdict().empty());
        EXPECT_EQ(info.Default_BackColor(), Rgb(1, 2, 3));
    }
}

// A colour text has three digits per component, so 000128255050 would read as 0, 128, 255 and an
// opacity of 50 hundredths. The comments beside the expected rows say which form of the text each
// property stands for.
TEST_F(ColourInfoTest, SchemeListRules) {
    CopyListFixture("edges");
    ColourInfo info;
    info.fillScehme("edges");
    const std::vector<std::pair<const char*, Colour>> expected = {
        {"hq_up_Color", Rgb(255, 0, 0)},           // nine digits; later array elements unread
        {"hq_down_Color", Rgb(0, 128, 255, 0.5)},  // twelve digits, alpha in hundredths
        {"hq_level_Color", tk::CColor::Black()},   // any other length
        {"hq_non_Color", tk::CColor::Clear()},     // empty text
        {"hq_zb1_LineColor", Rgb(10, 20, 30)},     // "zb1", not the property's own name
        {"Zxg_InPmColor", Rgb(1, 2, 3)},
        {"table_BackColor", Rgb(0, 0, 1)},  // digits up to the first letter: 1
        {"seg_back", Rgb(999, 999, 999)},   // not clipped
        {"title_BackColor", std::nullopt},  // a number is no colour text
        {"hq_down_Color2", std::nullopt},
    };
    for (const auto& [pszProperty, colour] : expected)
        EXPECT_EQ(Property(info, pszProperty), colour)
            << pszProperty << " is " << Describe(Property(info, pszProperty));
    // The list does not ask for reversal, so the flag stays 0.
    EXPECT_EQ(info.breverse_redgreen(), 0);

    // addColorWithKey takes the keys of the scheme list and returns whether it knows the key.
    // "zb2" is the key of hq_zb2_LineColor; the property's own name, a colour file key and a key
    // in other letter case are refused.
    EXPECT_TRUE(info.addColorWithKey("zb2", Rgb(1, 1, 1)));
    EXPECT_EQ(info.hq_zb2_LineColor(), Rgb(1, 1, 1));
    EXPECT_FALSE(info.addColorWithKey("hq_zb2_LineColor", Rgb(2, 2, 2)));
    EXPECT_FALSE(info.addColorWithKey("SCGrid_BackColor", Rgb(2, 2, 2)));
    EXPECT_FALSE(info.addColorWithKey("ZB1", Rgb(2, 2, 2)));
    // The refused calls passed 2, 2, 2; finding 1, 1, 1 shows that they changed nothing.
    EXPECT_EQ(info.hq_zb2_LineColor(), Rgb(1, 1, 1));
    EXPECT_FALSE(info.SCGrid_BackColor().has_value());
    info.addColorWithKey2("SCGrid_ZxgInScNameColor", Rgb(3, 3, 3));
    info.addColorWithKey2("Zxg_InPmColor", Rgb(4, 4, 4));  // a list key, not a file key
    // addColorWithKey2 takes the colour file's keys instead. The shared node's key replaced the 1,
    // 2, 3 from the list, and the call with the property's own name was ignored, so 3, 3, 3
    // remains.
    EXPECT_EQ(info.Zxg_InPmColor(), Rgb(3, 3, 3));
}

// A list holds the normal colours and the fill swaps them when the list asks for reversal:
// hq_up_Color comes as 200, 0, 0 and ends as 0, 200, 0. The pairs are numbered 200 to 203, so a
// colour swapped with the wrong pair would show. SC_BklzgZfColor goes along with the rising colour
// and hq_down_Color2 with the falling one.
TEST_F(ColourInfoTest, ReversalFromTheList) {
    for (const char* pszList : {"reversed", "reversed_flag_number"}) {
        SCOPED_TRACE(pszList);
        CopyListFixture(pszList);
        ColourInfo info;
        info.fillScehme(pszList);
        EXPECT_EQ(info.breverse_redgreen(), 1);
        EXPECT_EQ(info.hq_up_Color(), Rgb(0, 200, 0));
        EXPECT_EQ(info.SC_BklzgZfColor(), Rgb(0, 200, 0));
        EXPECT_EQ(info.hq_down_Color(), Rgb(200, 0, 0));
        EXPECT_EQ(info.hq_down_Color2(), Rgb(200, 0, 0));
        EXPECT_EQ(info.Ggbaseinfo_textColor_hyup(), Rgb(0, 201, 0));
        EXPECT_EQ(info.Ggbaseinfo_textColor_hydown(), Rgb(201, 0, 0));
        EXPECT_EQ(info.Ggbaseinfo_backColor_up(), Rgb(0, 202, 0));
        EXPECT_EQ(info.Ggbaseinfo_backColor_down(), Rgb(202, 0, 0));
        EXPECT_EQ(info.Ggbaseinfo_textColor_up(), Rgb(0, 203, 0));
        EXPECT_EQ(info.Ggbaseinfo_textColor_down(), Rgb(203, 0, 0));

        // The same list again shows the same colours: it always holds the
        // normal ones.
        info.fillScehme(pszList);
        // If the fill swapped what the table already held instead of the list's colours, a second
        // run would turn them back to normal.
        EXPECT_EQ(info.hq_up_Color(), Rgb(0, 200, 0));
        EXPECT_EQ(info.hq_down_Color(), Rgb(200, 0, 0));

        // Lists that give nothing change nothing, the reversal included.
        for (const char* pszEmpty : {"empty_array", "no_colour_array", "first_not_dictionary",
                                     "binary", "array_root", "absent"}) {
            SCOPED_TRACE(pszEmpty);
            // "absent" has no fixture on purpose: it stands for a list whose file does not exist.
            if (std::string(pszEmpty) != "absent") CopyListFixture(pszEmpty);
            info.fillScehme(pszEmpty);
            EXPECT_EQ(info.hq_up_Color(), Rgb(0, 200, 0));
            EXPECT_EQ(info.hq_down_Color(), Rgb(200, 0, 0));
            EXPECT_EQ(info.breverse_redgreen(), 1);
        }

        // reverse_redgreen swaps back and leaves the flag alone.
        info.reverse_redgreen();
        // This call swaps the stored colours themselves, so the table now shows the list's normal
        // ones.
        EXPECT_EQ(info.hq_up_Color(), Rgb(200, 0, 0));
        EXPECT_EQ(info.SC_BklzgZfColor(), Rgb(200, 0, 0));
        EXPECT_EQ(info.hq_down_Color(), Rgb(0, 200, 0));
        EXPECT_EQ(info.hq_down_Color2(), Rgb(0, 200, 0));
        EXPECT_EQ(info.Ggbaseinfo_textColor_up(), Rgb(203, 0, 0));
        // The flag still says reversed although the colours are normal again, so after a direct
        // call it does not tell which way the colours stand.
        EXPECT_EQ(info.breverse_redgreen(), 1);
    }
}

// The answer depends on three things: whether the key has a usable colour of its own, the flag,
// and the reversal. Flag 0 asks for the rising colour, 1 for the falling one, 2 for unchanged and
// 3 for GGHQ1_Down; other flags give Default_Level.
TEST_F(ColourInfoTest, UpDownColourByKeyFlagAndReversal) {
    // The colours differ only in their red component, 1 to 9, so an answer shows at once which
    // property it came from. GGHQ1_PriceColor is 9, a value that none of the expected answers
    // holds.
    WriteColourFile(
        "case",
        "<Default><Node name='Up' R='1' G='0' B='0'/><Node name='Down' R='2' G='0' B='0'/>"
        "<Node name='Level' R='3' G='0' B='0'/><Node name='Levelback' R='4' G='0' B='0'/>"
        "</Default>"
        "<ZXGrid><Node name='PriceColor'/><Node name='UpDownColor' R='5' G='0' B='0'/>"
        "</ZXGrid>"
        "<SCGrid><Node name='PriceColor' R='6' G='0' B='0'/>"
        "<Node name='UpDownColor' R='0' G='0' B='0' Opacity='0'/></SCGrid>"
        "<GGHQ1><Node name='Down' R='7' G='0' B='0'/><Node name='Level' R='8' G='0' B='0'/>"
        "<Node name='PriceColor' R='9' G='0' B='0'/></GGHQ1>");
    ColourInfo info;
    info.FillColorSet("case");
    const Colour kUp = Rgb(1, 0, 0), kDown = Rgb(2, 0, 0), kLevel = Rgb(3, 0, 0),
                 kLevelback = Rgb(4, 0, 0), kGGHQ1Down = Rgb(7, 0, 0), kGGHQ1Level = Rgb(8, 0, 0);

    // Keys that take the flag's colour: their answer for flags -1 to 7,
    // normal and reversed.
    struct FlagRow {
        const char* pszKey;
        Colour aNormal[9];
        Colour aReversed[9];
    };
    // Columns run from flag -1 to 7. Reversal swaps flags 0 and 1, and flag 3 then gives
    // Default_Up instead of GGHQ1_Down. Keys of the GGHQ1 group take that group's Level for flag
    // 2, in both directions.
    const FlagRow rows[] = {
        {"AnyKey",
         {kLevel, kUp, kDown, kLevel, kGGHQ1Down, kLevel, kLevel, kLevel, kLevel},
         {kLevel, kDown, kUp, kLevel, kUp, kLevel, kLevel, kLevel, kLevel}},
        // Unset by the file (a price colour without a value).
        {"ZXGrid_PriceColor",
         {kLevel, kUp, kDown, kLevel, kGGHQ1Down, kLevel, kLevel, kLevel, kLevel},
         {kLevel, kDown, kUp, kLevel, kUp, kLevel, kLevel, kLevel, kLevel}},
        // Unset by the all-zero node; one of the keys with an own colour.
        {"SCGrid_UpDownColor",
         {kLevel, kUp, kDown, kLevel, kGGHQ1Down, kLevel, kLevel, kLevel, kLevel},
         {kLevel, kDown, kUp, kLevel, kUp, kLevel, kLevel, kLevel, kLevel}},
        // Not one of the twelve, so its own colour is never answered.
        {"GGHQ1_PriceColor",
         {kLevel, kUp, kDown, kGGHQ1Level, kGGHQ1Down, kLevel, kLevel, kLevel, kLevel},
         {kLevel, kDown, kUp, kGGHQ1Level, kUp, kLevel, kLevel, kLevel, kLevel}},
        // One of the twelve that the file never named: the flag decides.
        {"GGHQ1_UpDownColor",
         {kLevel, kUp, kDown, kGGHQ1Level, kGGHQ1Down, kLevel, kLevel, kLevel, kLevel},
         {kLevel, kDown, kUp, kGGHQ1Level, kUp, kLevel, kLevel, kLevel, kLevel}},
    };
    for (int64_t nReverse : {0, 1}) {
        // Setting the flag is enough for the reversed answers; the colour file is not read again.
        info.setBreverse_redgreen(nReverse);
        for (const FlagRow& row : rows) {
            for (int32_t nFlag = -1; nFlag <= 7; ++nFlag) {
                // The + 1 brings flag -1 to index 0, so flag 3 reads index 4.
                const Colour& expected =
                    nReverse != 0 ? row.aReversed[nFlag + 1] : row.aNormal[nFlag + 1];
                EXPECT_EQ(info.GetUpDownColor(row.pszKey, nFlag), expected)
                    << row.pszKey << " flag " << nFlag << " reversed " << nReverse << ": "
                    << Describe(info.GetUpDownColor(row.pszKey, nFlag));
            }
        }
        // Keys answered with their own colour whatever the flag.
        for (int32_t nFlag = -1; nFlag <= 7; ++nFlag) {
            EXPECT_EQ(info.GetUpDownColor("SCGrid_PriceColor", nFlag), Rgb(6, 0, 0)) << nFlag;
            EXPECT_EQ(info.GetUpDownColor("ZXGrid_UpDownColor", nFlag), Rgb(5, 0, 0)) << nFlag;
        }
    }
    // Without a colour of its own, ZXGrid_UpDownColor answers by the flag,
    // Default_Levelback when unchanged.
    info.setBreverse_redgreen(0);
    // Emptied through the setter, not by the file. For flag 2 it now answers 4, 0, 0 from
    // Default_Levelback, where SCGrid_UpDownColor, unset by its node, answered 3, 0, 0 from
    // Default_Level.
    info.setZXGrid_UpDownColor(std::nullopt);
    EXPECT_EQ(info.GetUpDownColor("ZXGrid_UpDownColor", 2), kLevelback);
    EXPECT_EQ(info.GetUpDownColor("ZXGrid_UpDownColor", 0), kUp);
    // The reversal counts any value not 0.
    info.setBreverse_redgreen(-3);
    EXPECT_EQ(info.GetUpDownColor("AnyKey", 0), kDown);
}

// Switching schemes refills the same table, so this goes from white through a sparse scheme and
// back to complete ones, checking what stays, what is replaced and that nothing is left over at
// the end.
TEST_F(ColourInfoTest, RefillKeepsColoursTheNewFilesLeaveOut) {
    CopyShippedFiles();
    CopyListFixture("edges");
    ColourInfo info;
    info.fillScehme("colourInfo");
    info.FillColorSet("white");
    const Colour whiteGrid = info.SCGrid_BackColor();
    const Colour whiteTrade = info.GgJy_BackColor();
    const Colour whiteInPm = info.Zxg_InPmColor();
    // Without this check, two empty colours would compare equal below and seem to have been kept.
    ASSERT_TRUE(whiteGrid && whiteTrade && whiteInPm);

    // A scheme whose files give only a few colours.
    WriteColourFile("sparse",
                    "<Default><Node name='BackColor' R='1' G='2' B='3'/></Default>"
                    "<ZXGrid><Node name='BackColor'/></ZXGrid>");
    info.fillScehme("edges");
    info.FillColorSet("sparse");
    EXPECT_EQ(info.hq_up_Color(), Rgb(255, 0, 0));
    EXPECT_EQ(info.Default_BackColor(), Rgb(1, 2, 3));
    EXPECT_EQ(info.ZXGrid_BackColor(), Rgb(1, 2, 3));  // inherited from this file's default
    EXPECT_EQ(info.SCGrid_BackColor(), whiteGrid);
    EXPECT_EQ(info.GgJy_BackColor(), whiteTrade);
    // The list's value stands, since this file has no node for it.
    EXPECT_EQ(info.Zxg_InPmColor(), Rgb(1, 2, 3));
    EXPECT_TRUE(info.m_pdictarr().empty());
    // Only this file's BackColor: the defaults of the white file were dropped, so a node cannot
    // inherit from the scheme read before.
    EXPECT_EQ(info.m_pdefdict().size(), 1u);
    // The file is read second, so its node wins over the list's key.
    info.FillColorSet("white");
    EXPECT_EQ(info.Zxg_InPmColor(), whiteInPm);

    // Back to the black scheme: everything is the black scheme's again.
    info.fillScehme("colourInfo_black");
    info.FillColorSet("black");
    // The reference table takes the direct way to black. Comparing it property by property finds a
    // colour that survived in the other table from the white, edges or sparse input.
    ColourInfo black;
    black.fillScehme("colourInfo_black");
    black.FillColorSet("black");
    for (int i = 0; i < ColourInfo::kColourCount; ++i) {
        const auto nId = static_cast<ColourInfo::ColourId>(i);
        EXPECT_EQ(info.GetColour(nId), black.GetColour(nId)) << ColourInfo::PropertyName(nId);
    }
}

TEST(ColourInfoNames, TableAnswersEveryNameOnce) {
    // Setter names put the first letter in upper case.
    ColourInfo::Colour colour = tk::CColor::Rgb255(1, 2, 3);
    // This test does without the fixture, so it sets its own resource folder, one that is not
    // created. It must be in place before the ColourInfo below is made, which reads that folder in
    // its constructor.
    struct Scratch {
        ScratchHome home;
        Scratch() { home.Set("QIM_RESOURCE_DIR", home / "none/"); }
    } scratch;
    ColourInfo info;
    info.setTable_BackColor(colour);
    info.setSCGrid_BackColor(colour);
    info.setStateBar_Color(colour);
    EXPECT_EQ(info.table_BackColor(), colour);
    EXPECT_EQ(info.SCGrid_BackColor(), colour);
    EXPECT_EQ(info.stateBar_Color(), colour);
    // A key of the colour file, accepted by addColorWithKey2 above, but not a property name: that
    // node's colour is kept as Zxg_InPmColor.
    EXPECT_FALSE(ColourInfo::FindProperty("SCGrid_ZxgInScNameColor").has_value());
    // Property names are matched with their letter case.
    EXPECT_FALSE(ColourInfo::FindProperty("scgrid_backcolor").has_value());
    for (int i = 0; i < ColourInfo::kColourCount; ++i) {
        const auto nId = static_cast<ColourInfo::ColourId>(i);
        // Going from id to name and back must give the same id. Were two ids to share a name, the
        // lookup could return only one of them and the other would fail here.
        EXPECT_EQ(ColourInfo::FindProperty(ColourInfo::PropertyName(nId)), nId);
    }
}

}  // namespace
