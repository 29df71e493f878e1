#include "ui/util/skin/QimSizeSet.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"
#include "tests/ui/util/skin/SkinFixture.h"

namespace {

using tk::CFontDesc;

const char kSizeFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Rate><IOS>
    <Font em0="2" em3="1.5"/>
    <Size em3="1.5"/>
    <ImgSize em0="1" em1="1" em2="1" em3="2" em4="1"/>
  </IOS></Rate>
  <Nodes>
    <Default>
      <Node name="Height" Ivalue="20" Ivalue5="33.5" Bold="1"/>
    </Default>
    <SCGrid>
      <Node name="Height" Ivalue3="10" Ivalue="99"/>
      <Node name="Font" Ivalue="12.7" Bold="YES"/>
      <Node name="Negative" Ivalue="-12.7"/>
      <Node name="Thin" Ivalue="14" Bold="0"/>
      <Node name="BoldNoFamily" Ivalue="9" Bold="true"/>
      <Node name="Empty" Ivalue="" Ivalue3=""/>
      <Node name="Zeros" Ivalue="5" Bold=" -007"/>
      <Node name="No" Ivalue="5" Bold="no"/>
      <Node name="Zero" Ivalue="5" Bold="+000"/>
      <Node Ivalue="77"/>
    </SCGrid>
    <ZXGrid>
      <Node name="Other" Ivalue="1"/>
    </ZXGrid>
    <OnlyNormal><Node name="Height" Ivalue="8"/></OnlyNormal>
  </Nodes>
</Root>)";

const char kBigFile[] = R"(<Root><Nodes>
  <SCGrid><Node name="Font" Ivalue="20"/></SCGrid>
  <Big><Node name="Height" Ivalue3="4"/></Big>
</Nodes></Root>)";

const char kFamilyFile[] = R"(<Root>
  <Node name="SCGrid_Thin" family="Fam A"/>
  <Node name="SCGrid_Font" family="Fam B"/>
  <Node name="SCGrid_Font_Bold" family="Fam B Bold"/>
  <Node name="SCGrid_BoldNoFamily" family="Fam A"/>
  <Node name="ZXGrid_Other" family="Not Installed"/>
  <Node name="SCGrid_Height" family=""/>
</Root>)";

class SizeSet : public SkinHome {
protected:
    void SetUp() override {
        SkinHome::SetUp();
        WriteHomeFile("syscfg/size_set.xml", kSizeFile);
        WriteHomeFile("syscfg/size_set_big.xml", kBigFile);
        WriteHomeFile("syscfg/fontfamily.xml", kFamilyFile);
        m_measurer.SetFontFamilies({"Fam A", "fam b bold"});
        tk::SetTextMeasurer(&m_measurer);
    }
    void TearDown() override {
        tk::SetTextMeasurer(nullptr);
        SkinHome::TearDown();
    }
    tk::CFakeTextMeasurer m_measurer;
};

TEST_F(SizeSet, MetricsWithFactorsDefaultsAndTruncation) {
    QimSizeSet set;
    struct Case {
        const char* pszItem;
        const char* pszAttr;
        double fSize;     // GetSize (em3 1.5)
        double fImgSize;  // GetImgSize (em3 2)
        double fHeight;   // GetSizeByHeight
    };
    const Case cases[] = {
        {"SCGrid", "Height", 15, 20, 0},  // Ivalue3 × em3, Ivalue ignored
        {"SCGrid", "Font", 12, 12, 0},    // 12.7 cut toward zero
        {"SCGrid", "Negative", -12, -12, 0},
        {"SCGrid", "Empty", 0, 0, 0},        // empty values are absent
        {"ZXGrid", "Height", 20, 20, 33.5},  // from Default
        {"ZXGrid", "Missing", 0, 0, 0},
        {"NoItem", "Height", 0, 0, 0},  // Default only for an existing item
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.pszItem) + "/" + c.pszAttr;
        EXPECT_EQ(set.GetSize(c.pszItem, c.pszAttr), c.fSize) << where;
        EXPECT_EQ(set.GetImgSize(c.pszItem, c.pszAttr), c.fImgSize) << where;
        EXPECT_EQ(set.GetSizeByHeight(c.pszItem, c.pszAttr), c.fHeight) << where;
    }
    EXPECT_EQ(set.GetFont("SCGrid", "Height"), 15);
    EXPECT_EQ(set.GetFontScale(), 2);
    EXPECT_EQ(set.GetFValue("SCGrid", "Height", 100, 100, 100, 3), 30);  // em0..em2 unused
}

TEST_F(SizeSet, BoldFlagsAndSystemFonts) {
    QimSizeSet set;
    struct Case {
        const char* pszItem;
        const char* pszAttr;
        bool bBoldFlag;  // isFontBold: the item's own flag only
        CFontDesc boldFont;
    };
    const double fDefault = CFontDesc().size;
    const Case cases[] = {
        {"SCGrid", "Font", true, tk::BoldSystemFont(12)},
        {"SCGrid", "Thin", false, tk::SystemFont(14)},
        {"SCGrid", "Zeros", true, tk::BoldSystemFont(5)},  // sign and zeros skipped
        {"SCGrid", "No", false, tk::SystemFont(5)},
        {"SCGrid", "Zero", false, tk::SystemFont(5)},
        {"ZXGrid", "Height", false, tk::BoldSystemFont(20)},  // Default's flag for the font
        {"NoItem", "Font", false, tk::SystemFont(fDefault)},  // size 0: the default size
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.pszItem) + "/" + c.pszAttr;
        EXPECT_EQ(set.isFontBold(c.pszItem, c.pszAttr), c.bBoldFlag) << where;
        EXPECT_EQ(set.GetBoldFont(c.pszItem, c.pszAttr), c.boldFont) << where;
    }
    EXPECT_EQ(set.GetBoldFonttWithSize("SCGrid", "Font", 30), tk::BoldSystemFont(30));
}

TEST_F(SizeSet, FamilyFontsWhenTheFontMapHasThem) {
    QimSizeSet set;
    struct Case {
        const char* pszItem;
        const char* pszAttr;
        CFontDesc font;
    };
    const Case cases[] = {
        {"SCGrid", "Thin", CFontDesc{"Fam A", 14, false}},
        {"SCGrid", "Font", CFontDesc{"Fam B Bold", 12, false}},  // the bold family
        {"SCGrid", "BoldNoFamily", tk::BoldSystemFont(9)},       // no "_Bold" entry
        {"ZXGrid", "Other", tk::SystemFont(1)},                  // not in the font map
        {"SCGrid", "Height", tk::SystemFont(15)},                // empty family: no entry
        {"SCGrid", "Negative", tk::SystemFont(-12)},             // no family at all
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.pszItem) + "/" + c.pszAttr;
        EXPECT_EQ(set.GetFont2(c.pszItem, c.pszAttr), c.font) << where;
    }
    EXPECT_EQ(set.GetFontWithSize("SCGrid", "Thin", 30), (CFontDesc{"Fam A", 30, false}));
    EXPECT_EQ(set.GetFontWithSize("SCGrid", "BoldNoFamily", 30), tk::BoldSystemFont(30));

    // Without the bold family in the font map the bold face falls back too.
    m_measurer.SetFontFamilies({"Fam A"});
    EXPECT_EQ(set.GetFont2("SCGrid", "Font"), tk::BoldSystemFont(12));
}

TEST_F(SizeSet, ReloadsTheLargeLayoutKeepingFactorsItLacks) {
    QimSizeSet set;
    set.ReLoad(true);
    EXPECT_EQ(set.GetSize("SCGrid", "Font"), 20);
    EXPECT_EQ(set.GetSize("SCGrid", "Height"), 0);  // only in the normal file
    EXPECT_EQ(set.GetSize("OnlyNormal", "Height"), 0);
    EXPECT_EQ(set.GetSize("Big", "Height"), 6);                     // 4 × the earlier em3 1.5
    EXPECT_EQ(set.GetFont2("SCGrid", "Font"), tk::SystemFont(20));  // families reread
    set.ReLoad(false);
    EXPECT_EQ(set.GetSize("SCGrid", "Height"), 15);

    // On a first load a missing rate leaves the factors 0.
    WriteHomeFile("syscfg/size_set.xml", kBigFile);
    QimSizeSet fresh;
    EXPECT_EQ(fresh.GetSize("Big", "Height"), 0);
    EXPECT_EQ(fresh.GetSize("SCGrid", "Font"), 20);
}

TEST_F(SizeSet, MissingFilesGiveZerosAndTheDefaultFont) {
    unlink((QimUtil::GetHomePath() + "syscfg/size_set.xml").c_str());
    unlink((QimUtil::GetHomePath() + "syscfg/fontfamily.xml").c_str());
    QimSizeSet set;
    EXPECT_EQ(set.GetSize("SCGrid", "Height"), 0);
    EXPECT_EQ(set.GetFontScale(), 0);
    EXPECT_EQ(set.GetFont2("SCGrid", "Thin"), tk::SystemFont(CFontDesc().size));
    EXPECT_EQ(set.getSizeJsonString(), "{}");

    WriteHomeFile("syscfg/size_set.xml", "<Root><Nodes>");  // unparsable
    set.ReLoad(false);
    EXPECT_EQ(set.GetSize("SCGrid", "Height"), 0);
}

TEST_F(SizeSet, JsonTextHoldsTheValuesAsRead) {
    QimSizeSet set;
    const std::string text = set.getSizeJsonString();
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << text;
    const rapidjson::Value& height = doc["SCGrid"]["Height"];
    EXPECT_STREQ(height["Ivalue3"].GetString(), "10");
    EXPECT_STREQ(height["Ivalue"].GetString(), "99");
    EXPECT_FALSE(height.HasMember("Bold"));
    EXPECT_STREQ(doc["SCGrid"]["Zeros"]["Bold"].GetString(), " -007");
    EXPECT_TRUE(doc["SCGrid"]["Empty"].ObjectEmpty());
    EXPECT_EQ(doc["Default"]["Height"].MemberCount(), 3u);
}

// The metrics the interface asks, in both shipped layouts, and fonts of the
// shipped families through the real font map.
TEST_F(SizeSet, ShippedLayoutsAndFamilies) {
    const std::string shipped = QIM_SHIPPED_HOME;
    for (const char* pszFile :
         {"syscfg/size_set.xml", "syscfg/size_set_big.xml", "syscfg/fontfamily.xml"})
        WriteHomeFile(pszFile, ScratchDir::Read(shipped + "/" + pszFile));
    tk::CPangoTextMeasurer pango;
    tk::SetTextMeasurer(&pango);
    QimSizeSet set;
    const std::pair<const char*, const char*> asked[] = {
        {"SCGrid", "Height"},
        {"SCGridHead", "Height"},
        {"ZXGrid", "Height"},
        {"ZXGridHead", "Height"},
        {"TradeComponent", "ConfirmHeight"},
        {"GGBAR", "Font"},
        {"BOTTOMBAR", "Font"},
    };
    std::vector<double> normal;
    for (const auto& [pszItem, pszAttr] : asked) {
        normal.push_back(set.GetSize(pszItem, pszAttr));
        EXPECT_GT(normal.back(), 0) << pszItem << "/" << pszAttr;
    }
    EXPECT_EQ(set.GetFont2("GGBAR", "Font").family, "Noto Sans CJK SC");
    set.ReLoad(true);
    for (size_t i = 0; i < std::size(asked); ++i)
        EXPECT_GT(set.GetSize(asked[i].first, asked[i].second), normal[i]) << asked[i].first;
    tk::SetTextMeasurer(&m_measurer);
}

}  // namespace
