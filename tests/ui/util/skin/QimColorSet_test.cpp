#include "ui/util/skin/QimColorSet.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <optional>
#include <string>

#include "tests/ui/util/skin/SkinFixture.h"

namespace {

using tk::CColor;

const CColor kWhite = CColor::White(1);

CColor Rgb(int r, int g, int b, double a = 1) {
    return CColor::Rgb(r / 255.0, g / 255.0, b / 255.0, a);
}

const char kLightFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Nodes>
  <Default>
    <Node name="Up" R="255" G="0" B="0"/>
    <Node name="BackColor" R="1" G="2" B="3"/>
  </Default>
  <SCGrid>
    <Node name="BackColor" R="51" G="102" B="153" Opacity="0.5"/>
    <Node name="CodeColor" R="9" G="9" B=""/>
    <Node name="NameColor" R="10" G="20" B="30"/>
    <Node name="NameColor" R="40" G="50" B="60"/>
    <Node R="7" G="7" B="7"/>
    <Node name="Numbers" R="0x1F" G=" 12" B="+3.0"/>
  </SCGrid>
  <ZXGrid><Node name="BackColor" R="1" G="1" B="1"/></ZXGrid>
  <ZXGrid><Node name="CodeColor" R="2" G="2" B="2"/></ZXGrid>
  <Empty/>
</Nodes>)";

const char kDarkFile[] =
    R"(<Nodes><SCGrid><Node name="BackColor" R="0" G="0" B="0"/></SCGrid></Nodes>)";

class ColourSet : public SkinHome {
protected:
    void SetUp() override {
        SkinHome::SetUp();
        WriteHomeFile("skin/light/color_set.xml", kLightFile);
        WriteHomeFile("skin/dark/color_set.xml", kDarkFile);
        WriteHomeFile("skin/noroot/color_set.xml", "<Other><SCGrid/></Other>");
        WriteHomeFile("skin/broken/color_set.xml", "<Nodes><SCGrid>");
        // Scheme numbers: 0 light, 1 without a file, 2 dark, 3 and 4 unusable.
        SetSkins({"light", "missing", "dark", "noroot", "broken"});
    }
};

TEST_F(ColourSet, LooksUpWithDefaultFallbackAndWhite) {
    QimColorSet set;
    ASSERT_EQ(set.SchemeCount(), 5u);  // every skin keeps its position
    struct Case {
        const char* pszItem;
        const char* pszAttr;
        std::optional<CColor> colour;  // none: GetColor gives white
        bool bExists;
    };
    const Case cases[] = {
        {"SCGrid", "BackColor", Rgb(51, 102, 153, 0.5), true},
        {"SCGrid", "Up", Rgb(255, 0, 0), false},         // from Default
        {"SCGrid", "CodeColor", std::nullopt, false},    // empty B: not stored
        {"SCGrid", "NameColor", Rgb(40, 50, 60), true},  // the later one
        {"TOPBAR", "BackColor", std::nullopt, false},    // no item: no Default either
        {"ZXGrid", "BackColor", Rgb(1, 2, 3), false},    // the later item replaced it
        {"ZXGrid", "CodeColor", Rgb(2, 2, 2), true},
        {"Empty", "BackColor", Rgb(1, 2, 3), false},
        {"Default", "Up", Rgb(255, 0, 0), true},
        {"SCGrid", "Missing", std::nullopt, false},
        {"SCGrid", "Numbers", Rgb(0, 12, 3), true},  // decimal only, blanks and sign taken
    };
    QimUtil::SetSkinScheme(0);
    for (const Case& c : cases) {
        const std::string where = std::string(c.pszItem) + "/" + c.pszAttr;
        EXPECT_EQ(set.GetColor(c.pszItem, c.pszAttr), c.colour.value_or(kWhite)) << where;
        EXPECT_EQ(set.GetColor2(c.pszItem, c.pszAttr), c.colour) << where;
        EXPECT_EQ(set.GetColor(c.pszItem, c.pszAttr, 0), c.colour.value_or(kWhite)) << where;
        EXPECT_EQ(set.ColorExist(c.pszItem, c.pszAttr), c.bExists) << where;
        EXPECT_EQ(set.ColorExist(c.pszItem, c.pszAttr, 0), c.bExists) << where;
    }
}

TEST_F(ColourSet, SchemesKeepTheirPositionsPastASkinWithoutFile) {
    QimColorSet set;
    struct Case {
        uint64_t nScheme;
        CColor back;
        const char* pszJson;  // nullptr: not checked here
    };
    const Case cases[] = {
        {1, kWhite, "{}"},  // the skin without a file: an empty entry
        {2, Rgb(0, 0, 0), nullptr}, {3, kWhite, "{}"},
        {4, kWhite, "{}"},          {5, kWhite, ""},  // equal to the count
        {UINT64_MAX, kWhite, ""},
    };
    for (const Case& c : cases) {
        QimUtil::SetSkinScheme(c.nScheme);
        EXPECT_EQ(set.GetColor("SCGrid", "BackColor"), c.back) << c.nScheme;
        EXPECT_EQ(set.GetColor("SCGrid", "BackColor", c.nScheme), c.back) << c.nScheme;
        EXPECT_EQ(set.ColorExist("SCGrid", "BackColor"), c.nScheme == 2) << c.nScheme;
        if (c.pszJson != nullptr) {
            EXPECT_EQ(set.getColorJsonString(), c.pszJson) << c.nScheme;
        }
    }
    EXPECT_FALSE(set.GetColor2("SCGrid", "BackColor"));
}

TEST_F(ColourSet, JsonTextHoldsTheColourTextsAsRead) {
    QimColorSet set;
    QimUtil::SetSkinScheme(0);
    const std::string text = set.getColorJsonString();
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    ASSERT_TRUE(doc.IsObject());
    const rapidjson::Value& back = doc["SCGrid"]["BackColor"];
    EXPECT_STREQ(back["R"].GetString(), "51");
    EXPECT_STREQ(back["B"].GetString(), "153");
    EXPECT_STREQ(back["Opacity"].GetString(), "0.5");
    EXPECT_STREQ(doc["Default"]["Up"]["Opacity"].GetString(), "1");  // none in the file
    EXPECT_STREQ(doc["SCGrid"]["NameColor"]["R"].GetString(), "40");
    EXPECT_FALSE(doc["SCGrid"].HasMember("CodeColor"));
    EXPECT_TRUE(doc["Empty"].IsObject() && doc["Empty"].ObjectEmpty());
    EXPECT_FALSE(doc["ZXGrid"].HasMember("BackColor"));
}

TEST_F(ColourSet, EmptyWithoutSkinList) {
    SetSkins({});
    QimColorSet set;
    EXPECT_EQ(set.SchemeCount(), 0u);
    QimUtil::SetSkinScheme(0);
    EXPECT_EQ(set.GetColor("SCGrid", "BackColor"), kWhite);
    EXPECT_EQ(set.getColorJsonString(), "");
}

// The interface asks these of every skin the program ships.
TEST_F(ColourSet, ShippedSkinsHoldWhatTheInterfaceAsks) {
    const std::string shipped = QIM_SHIPPED_HOME;
    for (const char* pszSkin : {"white", "black"}) {
        WriteHomeFile(std::string("skin/") + pszSkin + "/color_set.xml",
                      ScratchDir::Read(shipped + "/skin/" + pszSkin + "/color_set.xml"));
    }
    SetSkins({"white", "black"});
    QimColorSet set;
    const std::pair<const char*, const char*> asked[] = {
        {"Default", "Up"},
        {"Default", "Down"},
        {"Default", "Level"},
        {"SCGrid", "BackColor"},
        {"SCGrid", "BackColor_Sel"},
        {"SCGrid", "CodeColor"},
        {"SCGrid", "DivideColor"},
        {"SCGrid", "GGDivideColor"},
        {"SCGrid", "NameColor"},
        {"SCGrid", "OtherColor"},
        {"SCGrid", "ScrollBarColor"},
        {"SCGrid", "VolumeColor"},
        {"SCGrid", "ZxgInScNameColor"},
        {"SCGridHead", "ArrowColor"},
        {"SCGridHead", "BackColor"},
        {"SCGridHead", "CtrlTxtColor"},
        {"SCGridHead", "DownLineColor"},
        {"ZXGrid", "BackColor"},
        {"ZXGrid", "BackColor_GroupSel"},
        {"ZXGrid", "BackColor_Sel"},
        {"ZXGrid", "CodeColor"},
        {"ZXGrid", "DivideColor"},
        {"ZXGrid", "NameColor"},
        {"ZXGrid", "OtherColor"},
        {"ZXGridHead", "ArrowColor"},
        {"ZXGridHead", "BackColor"},
        {"ZXGridHead", "CtrlTxtColor"},
        {"ZXGridHead", "DownLineColor"},
        {"BOTTOMBAR", "BtnbackColor"},
        {"BOTTOMBAR", "BtnbackColor_Sel"},
        {"BOTTOMBAR", "BtnTxtColor"},
        {"BOTTOMBAR", "BtnTxtColor_Sel"},
        {"GGBAR", "BtnTxtColor"},
        {"GGBAR", "BtnbackColor_Sel"},
        {"GGHQ3", "NameColor"},
        {"GGHQ4", "LabBackColor"},
        {"GGHQ4", "LabTxtColor"},
        {"GGHQ4", "LabTxtColorSel"},
        {"GGKLandscapeMode", "BackColor"},
        {"TOPBAR", "BackColor"},
        {"TOPBAR", "TxtColor"},
        {"TradeBar", "BackColor"},
        {"TradeBar", "WtcdSelColor"},
        {"TradeBar", "SellTxtColor"},
        {"TradeList", "NoteTxtColor"},
    };
    for (uint64_t nScheme : {0, 1}) {
        for (const auto& [pszItem, pszAttr] : asked)
            EXPECT_TRUE(set.ColorExist(pszItem, pszAttr, nScheme))
                << nScheme << " " << pszItem << "/" << pszAttr;
    }
    EXPECT_NE(set.GetColor("SCGrid", "BackColor", 0), set.GetColor("SCGrid", "BackColor", 1));
}

}  // namespace
