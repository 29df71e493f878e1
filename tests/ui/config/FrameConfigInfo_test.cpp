#include "ui/config/FrameConfigInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/config/PlistlibRun.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// Every element kind the loader reads. Titles name the items for the
// look-up table.
const char kFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root><UI>
 <Nav>
  <Frame FirstItem="F2">
   <Item ID="F1" Title="f1" RunTag="rt-f1" Tool="a,,b" FeatureID="feat1" HideFlag="1"
         RunParam="a:1;b;c:2:3;d:4" Zones="z1,z2" Template="Tab" Dylib="d" Image="i"
         subTitle="s" Type="HQGG" TipInfo="tip" PreIf="pre" ColorDomain="cd" SizeDomain="sd"
         ImageRight="ir">
    <Item ID="F1A" Title="f1a" RunTag="rt-f1a">
     <Item ID="F1A1" Title="f1a1" RunTag="rt-shared">
      <Item ID="DEEP" Title="deep4" RunTag="rt-deep"/>
     </Item>
    </Item>
    <Item Title="noid" RunTag="rt-noid"/>
    <Item ID="TWICE" Title="twice-in-f1"/>
   </Item>
   <Item ID="DUP" Title="dup1" HideFlag="YES"/>
   <Item ID="DUP" Title="dup2" HideFlag="01"/>
   <Item ID="HQ" Title="hq">
    <Item ID="SC" Title="sc">
     <Item ID="SH" Title="sh" Zones="a,b" HideFlag="1" RunTag="1" FeatureID="fsh"/>
     <Item ID="SZ" Title="sz"/>
     <Item ID="BJ" Title="bj" Zones="only"/>
    </Item>
    <Item ID="OTHER" Title="other"/>
    <Item ID="SC" Title="sc2"><Item ID="HK" Title="hk"/></Item>
   </Item>
   <Item ID="F2" Title="f2">
    <Item ID="F2A" Title="f2a">
     <Item ID="GRAND" Title="grand-f2" RunTag="rt-grand"/>
     <Item ID="TWICE" Title="twice-in-f2"/>
    </Item>
   </Item>
   <Item ID="Trade" Title="trade1"><Item ID="T1" Title="t1"/></Item>
   <Item ID="TradeXY" Title="trade2"><Item ID="T2" Title="t2"/></Item>
  </Frame>
  <Frame FirstItem="ignored"/>
  <LeftSide>
   <Item ID="GrzxBottom" Title="bottom-early"/>
   <Item ID="GrzxCenter" Title="center" FeatureID="unread"><Item ID="C1" Title="c1"/></Item>
   <Item ID="GrzxHead" Title="head" Tool="x,y" RunParam="k:v"/>
   <Item ID="Other" Title="skipped"/>
  </LeftSide>
 </Nav>
 <Tool>
  <Item ID="StockTool" Title="stocktool">
   <Item ID="S1" Title="s1" Zones="q" FeatureID="unread">
    <Item ID="S1A" Title="s1a" FeatureID="f-s1a"/>
   </Item>
   <Item ID="S2" Title="s2" Zones="r,s"/>
  </Item>
  <Item ID="CreditTool" Title="credittool"><Item ID="CR1" Title="cr1"/></Item>
  <Item ID="GGMore" Title="ggmore"><Item ID="M1" Title="m1" PreIf="p" Tool="t"/></Item>
  <Item ID="XXMore" Title="xxmore"><Item ID="M2" Title="m2"/></Item>
  <Item ID="ZXMore" Title="zxmore"><Item ID="M3" Title="m3"/></Item>
  <Item ID="TWMore" Title="twmore"><Item ID="M4" Title="m4"/></Item>
  <Item ID="WebMore" Title="webmore"><Item ID="M5" Title="m5" RunTag="rt-web"/></Item>
  <Item ID="HomeTitle" Title="home" Type="LocalURL" Template="Dylib" Dylib="libx" Image="unread"/>
  <Item ID="Custom" Title="customtool" RunTag="rt-tool">
   <Item ID="TOOLCHILD" Title="toolchild" RunTag="rt-deep"/>
  </Item>
 </Tool>
 <SecViewDef>
  <Item ID="OPEN1" Title="open1" RunTag="rt-open" FeatureID="unread"><Item ID="O1A" Title="o1a"/></Item>
  <Item ID="Trade.Stock" Title="tradestock"><Item ID="TS1" Title="ts1"/></Item>
  <Item ID="Trade.Credit" Title="tradecredit"><Item ID="TC1" Title="tc1"/><Item ID="T1" Title="t1-open"/></Item>
 </SecViewDef>
 <Skin initSkin="black">
  <Item ID="white" Title="White" webcolor="w" qimcore="0"/>
  <Item ID="black" Title="Black" webcolor="b" qimcore="99999999999"/>
  <Item ID="black" Title="Black2" webcolor="b2" qimcore=" -3x"/>
 </Skin>
</UI></Root>
)";

class FrameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.Set("TZ", "Asia/Shanghai");
        FrameConfigInfo::ResetSharedInstance();
    }
    void TearDown() override { FrameConfigInfo::ResetSharedInstance(); }

    static std::string Home() { return QimUtil::GetHomePath(); }
    static void WriteHomeFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(plistlibrun::WriteWithFolders(Home() + name, bytes));
    }
    static std::unique_ptr<FrameConfigInfo> Load(const std::string& xml) {
        plistlibrun::WriteWithFolders(FrameConfigInfo::UIConfigPath(), xml);
        auto pInfo = std::make_unique<FrameConfigInfo>();
        pInfo->initialize();
        return pInfo;
    }

    ScratchHome m_home;
};

std::string TitleOf(const QimItemRef& item) {
    return item ? item->title() : "<none>";
}

std::vector<std::string> Titles(const QimItemList& list) {
    std::vector<std::string> titles;
    for (const QimItemRef& item : *list)
        titles.push_back(item->title());
    return titles;
}

using Texts = std::vector<std::string>;

TEST_F(FrameConfigTest, LooksUpByIdAndRunTag) {
    auto pInfo = Load(kFixture);
    const FrameConfigInfo& info = *pInfo;
    using Op = std::function<QimItemRef(const std::string&)>;
    const Op frame = [&](const std::string& s) { return info.GetFrameItem(s); };
    const Op frameChild = [&](const std::string& s) { return info.GetFrameClildItem(s); };
    const Op open = [&](const std::string& s) { return info.GetOpenItem(s); };
    const Op tool = [&](const std::string& s) { return info.GetToolItem(s); };
    const Op ui = [&](const std::string& s) { return info.GetUIItem(s); };
    const Op trade = [&](const std::string& s) { return info.GetTradeItem(s); };
    const Op openTrade = [&](const std::string& s) { return info.GetOpenTradeItem(s); };
    const Op frameTag = [&](const std::string& s) { return info.GetFrameItemByRunTag(s); };
    const Op openTag = [&](const std::string& s) { return info.GetOpenItemByRunTag(s); };
    const Op toolTag = [&](const std::string& s) { return info.GetToolItemByRunTag(s); };
    const Op tradeTag = [&](const std::string& s) { return info.GetTradeItemByRunTag(s); };
    struct Case {
        const char* pszOp;
        const Op& op;
        const char* pszArg;
        const char* pszTitle;  // "<none>" for no item
    } cases[] = {
        {"frame", frame, "F1", "f1"},
        {"frame", frame, "DEEP", "deep4"},  // four levels down
        {"frame", frame, "", "noid"},       // the first item without ID, in pre-order
        {"frame", frame, "DUP", "dup1"},    // the earlier of two
        {"frame", frame, "GRAND", "grand-f2"},
        {"frame", frame, "TWICE", "twice-in-f1"},  // the earlier tab's hit
        {"frame", frame, "SH", "sh"},              // the HQ tree holds the markets too
        {"frame", frame, "f1", "<none>"},          // case-sensitive
        {"frame", frame, "missing", "<none>"},
        {"frame", frame, "O1A", "<none>"},
        {"frameChild", frameChild, "F1", "<none>"},  // entries are not compared
        {"frameChild", frameChild, "F1A", "f1a"},
        {"open", open, "OPEN1", "open1"},
        {"open", open, "O1A", "o1a"},
        {"tool", tool, "S1A", "s1a"},
        {"tool", tool, "Custom", "customtool"},
        {"tool", tool, "M5", "m5"},
        {"tool", tool, "GGMore", "ggmore"},
        {"ui", ui, "T1", "t1"},  // frame items before open items
        {"ui", ui, "O1A", "o1a"},
        {"ui", ui, "S1", "s1"},
        {"ui", ui, "nothing", "<none>"},
        {"trade", trade, "T1", "t1"},
        {"trade", trade, "T2", "<none>"},     // only the first Trade tab is searched
        {"trade", trade, "Trade", "<none>"},  // the tab itself is not compared
        {"openTrade", openTrade, "TC1", "tc1"},
        {"openTrade", openTrade, "T1", "t1-open"},
        {"openTrade", openTrade, "O1A", "<none>"},  // "OPEN1" is no "Trade." item
        {"openTrade", openTrade, "Trade.Stock", "<none>"},
        {"frameTag", frameTag, "rt-shared", "f1a1"},
        {"frameTag", frameTag, "rt-deep", "deep4"},
        {"frameTag", frameTag, "", "twice-in-f1"},  // the first item without a run tag
        {"frameTag", frameTag, "rt-web", "<none>"},
        {"openTag", openTag, "rt-open", "open1"},
        {"toolTag", toolTag, "rt-deep", "toolchild"},
        {"toolTag", toolTag, "rt-tool", "customtool"},
        {"toolTag", toolTag, "rt-web", "m5"},
        {"tradeTag", tradeTag, "rt-deep", "deep4"},  // frame items first
        {"tradeTag", tradeTag, "rt-tool", "customtool"},
        {"tradeTag", tradeTag, "rt-open", "open1"},  // open items last
        {"tradeTag", tradeTag, "rt-none", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszOp) + " " + c.pszArg);
        EXPECT_EQ(TitleOf(c.op(c.pszArg)), c.pszTitle);
    }
    EXPECT_TRUE(info.IsOpenTradeItem("TS1"));
    EXPECT_FALSE(info.IsOpenTradeItem("O1A"));
    EXPECT_EQ(TitleOf(FrameConfigInfo::GetChildItemRunTag(info.GetFrameItem("F2"), "rt-grand")),
              "grand-f2");
    EXPECT_EQ(TitleOf(FrameConfigInfo::GetChildItem(nullptr, "F1")), "<none>");
}

TEST_F(FrameConfigTest, BuildsEachElementKindWithItsAttributes) {
    auto pInfo = Load(kFixture);
    const FrameConfigInfo& info = *pInfo;

    // Frame entries: empty IDs stay out of the dictionary, a later ID wins.
    EXPECT_EQ(Titles(info.frameItems()),
              (Texts{"f1", "dup1", "dup2", "hq", "f2", "trade1", "trade2"}));
    ASSERT_EQ(info.tabinfoArray()->size(), 7u);
    const auto& dict = *info.fciDict();
    EXPECT_EQ(dict.at("DUP")->title(), "dup2");
    EXPECT_EQ(dict.at("F1A")->title(), "f1a");  // direct sub-entries of other tabs
    EXPECT_EQ(dict.at("T2")->title(), "t2");
    for (const char* pszAbsent : {"", "F1A1", "SC", "SH", "OTHER"})
        EXPECT_EQ(dict.count(pszAbsent), 0u) << pszAbsent;
    EXPECT_EQ(*dict.at("F1")->toolDes(), (Texts{"a", "", "b"}));
    EXPECT_EQ(*dict.at("DUP")->toolDes(), (Texts{""}));
    EXPECT_EQ(dict.at("F1")->menuFeatureID(), "feat1");
    EXPECT_EQ(info.firstTabItemID(), "F2");

    // Markets: from every "SC" child of "HQ"; Zones always a list.
    EXPECT_EQ(Titles(info.marketArray()), (Texts{"sh", "sz", "bj", "hk"}));
    const auto& markets = *info.marketArray();
    EXPECT_EQ(*markets[0]->zones(), (Texts{"a", "b"}));
    EXPECT_EQ(*markets[1]->zones(), (Texts{""}));
    EXPECT_EQ(*markets[2]->zones(), (Texts{"only"}));
    EXPECT_EQ(markets[0]->ishide(), 1);
    EXPECT_EQ(markets[0]->runTag(), "1");
    EXPECT_EQ(markets[0]->menuFeatureID(), "fsh");
    EXPECT_TRUE(markets[0]->childItems()->empty());

    // The full set on a frame item.
    const QimItemRef f1 = info.GetFrameItem("F1");
    EXPECT_EQ(f1->ishide(), 1);
    EXPECT_EQ(f1->tool(), "a,,b");
    EXPECT_EQ(*f1->toolbarUnit(), (Texts{"a", "", "b"}));
    EXPECT_EQ(*f1->zones(), (Texts{"z1", "z2"}));
    EXPECT_EQ(f1->menuFeatureID(), "feat1");
    EXPECT_EQ(
        (Texts{f1->templateName(), f1->dylibname(), f1->image(), f1->subtitle(), f1->type(),
               f1->tipInfo(), f1->preIf(), f1->colorDomain(), f1->sizeDomain(), f1->imageRight()}),
        (Texts{"Tab", "d", "i", "s", "HQGG", "tip", "pre", "cd", "sd", "ir"}));
    EXPECT_EQ(FrameConfigInfo::GetRunParamsAllKeys(f1->preParam()), (Texts{"a", "d"}));
    EXPECT_EQ(FrameConfigInfo::GetRunParamsAllValues(f1->preParam()), (Texts{"1", "4"}));
    EXPECT_TRUE(FrameConfigInfo::GetRunParamsAllKeys("").empty());
    EXPECT_EQ(FrameConfigInfo::GetRunParamsAllValues("k:;x:y"), (Texts{"", "y"}));
    const QimItemRef f1a = info.GetFrameItem("F1A");
    EXPECT_EQ(*f1a->toolbarUnit(), (Texts{""}));  // no Tool: one empty unit
    EXPECT_EQ(f1a->zones(), nullptr);             // no Zones: no list at all
    EXPECT_EQ(f1a->menuFeatureID(), "");
    for (const char* pszID : {"DUP"})
        EXPECT_EQ(info.GetFrameItem(pszID)->ishide(), 0);
    EXPECT_EQ((*info.frameItems())[2]->ishide(), 0);  // "01" is no "1"

    // Left side: a centre group without "GrzxBottom" clears the earlier one.
    EXPECT_EQ(TitleOf(info.grzxGroupInfoArray()), "center");
    EXPECT_EQ(info.grzxGroupInfoArray()->menuFeatureID(), "");
    EXPECT_EQ(Titles(info.grzxGroupInfoArray()->childItems()), (Texts{"c1"}));
    EXPECT_EQ(info.grzxBottomParentItem(), nullptr);
    EXPECT_EQ(info.bSettingInGrzxCenter(), 0);
    const QimItemRef head = info.grzxHeadParentItem();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->tool(), "x,y");
    EXPECT_TRUE(head->toolbarUnit()->empty());
    EXPECT_EQ(head->preParam(), "");

    // Tool groups.
    EXPECT_EQ(Titles(info.stockTools()), (Texts{"s1", "s2"}));
    EXPECT_EQ(*(*info.stockTools())[0]->zones(), (Texts{"q"}));
    EXPECT_EQ(*(*info.stockTools())[1]->zones(), (Texts{"r", "s"}));
    EXPECT_EQ((*info.stockTools())[0]->menuFeatureID(), "");
    EXPECT_EQ((*(*info.stockTools())[0]->childItems())[0]->menuFeatureID(), "f-s1a");
    EXPECT_EQ(Titles(info.creditTool()), (Texts{"cr1"}));
    EXPECT_EQ(Titles(info.ggMoreTool()), (Texts{"m1"}));
    EXPECT_EQ((*info.ggMoreTool())[0]->preIf(), "p");
    EXPECT_EQ((*info.ggMoreTool())[0]->tool(), "");
    EXPECT_EQ(Titles(info.xxMoreTool()), (Texts{"m2"}));
    EXPECT_EQ(Titles(info.zxMoreTool()), (Texts{"m3"}));
    EXPECT_EQ(Titles(info.twMoreTool()), (Texts{"m4"}));
    EXPECT_EQ(Titles(info.webMoreTool()), (Texts{"m5"}));
    ASSERT_NE(info.hometitle(), nullptr);
    EXPECT_EQ(info.hometitle()->dylibname(), "libx");
    EXPECT_EQ(info.hometitle()->image(), "");
    EXPECT_EQ(info.toolItems()->size(), 9u);

    EXPECT_EQ(Titles(info.openItems()), (Texts{"open1", "tradestock", "tradecredit"}));
    EXPECT_EQ((*info.openItems())[0]->menuFeatureID(), "");

    // Skins: the later of two folders named by initSkin wins; qimcore
    // saturates at the 32-bit limit.
    const auto& skins = *info.skinCfgArray();
    ASSERT_EQ(skins.size(), 3u);
    EXPECT_EQ(skins[1].name(), "Black");
    EXPECT_EQ(skins[1].webColor(), "b");
    EXPECT_EQ(skins[1].qimCoreScheme(), INT32_MAX);
    EXPECT_EQ(skins[2].qimCoreScheme(), -3);
    EXPECT_EQ(info.ninitskin(), 2u);
}

TEST_F(FrameConfigTest, TreesHoldTheirParentsAndShareChildLists) {
    auto pInfo = Load(kFixture);
    std::function<void(const QimItemRef&)> check = [&](const QimItemRef& item) {
        for (const QimItemRef& child : *item->childItems()) {
            EXPECT_EQ(child->parentItem(), item) << child->title();
            check(child);
        }
    };
    for (const QimItemList* pList :
         {&pInfo->frameItems(), &pInfo->openItems(), &pInfo->toolItems(), &pInfo->stockTools()}) {
        for (const QimItemRef& item : **pList) {
            EXPECT_EQ(item->parentItem(), nullptr) << item->title();
            check(item);
        }
    }
    // A change through a child taken from the parent's list is what every
    // holder sees; an addition to the list likewise.
    const QimItemRef f1 = pInfo->GetFrameItem("F1");
    (*f1->childItems())[0]->setTitle("changed");
    EXPECT_EQ(pInfo->GetFrameItem("F1A")->title(), "changed");
    QimItemRef added = QimItemInfo::Make();
    added->setItemID("ADDED");
    f1->childItems()->push_back(added);
    EXPECT_EQ(pInfo->GetFrameItem("ADDED"), added);
    QimTextList zones = NewTextList();
    f1->setZones(zones);
    zones->push_back("late");
    EXPECT_EQ(*pInfo->GetFrameItem("F1")->zones(), (Texts{"late"}));
}

TEST_F(FrameConfigTest, LeftSideAndSkinEdges) {
    struct Case {
        const char* pszName;
        const char* pszBody;
        const char* pszBottom;
        uint8_t bSettingInCenter;
        uint64_t nInitSkin;
    } cases[] = {
        {"bottom in the centre, then a separate one",
         "<Nav><LeftSide><Item ID='GrzxCenter'><Item><Item ID='GrzxBottom' Title='inner'/></Item>"
         "</Item><Item ID='GrzxBottom' Title='late'/></LeftSide></Nav>",
         "late", 1, 0},
        {"bottom found in the centre",
         "<Nav><LeftSide><Item ID='GrzxCenter'><Item ID='GrzxBottom' "
         "Title='inner'/></Item></LeftSide></Nav>",
         "inner", 1, 0},
        {"no initSkin", "<Skin><Item ID='a'/><Item ID='b'/></Skin>", "<none>", 0, 0},
        {"initSkin names no skin", "<Skin initSkin='c'><Item ID='a'/><Item ID='b'/></Skin>",
         "<none>", 0, 0},
        {"initSkin of the first Skin only",
         "<Skin initSkin='b'><Item ID='a'/></Skin><Skin initSkin='a'><Item ID='b'/></Skin>",
         "<none>", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto pInfo = Load(std::string("<Root><UI>") + c.pszBody + "</UI></Root>");
        EXPECT_EQ(TitleOf(pInfo->grzxBottomParentItem()), c.pszBottom);
        EXPECT_EQ(pInfo->bSettingInGrzxCenter(), c.bSettingInCenter);
        EXPECT_EQ(pInfo->ninitskin(), c.nInitSkin);
    }
}

// A file the loader cannot use leaves every list empty; nesting past the XML
// layer's depth limit parses to nothing instead of recursing.
TEST_F(FrameConfigTest, UnusableFilesLeaveEveryListEmpty) {
    const std::string skins =
        "<Skin initSkin='b'><Item ID='a'/><Item ID='b'/></Skin>"
        "<Nav><Frame FirstItem='X'><Item ID='X' Title='";
    iconvoracle::CIconv toGbk("GBK", "UTF-8");
    std::string gbkTitle;
    ASSERT_TRUE(toGbk.Convert("\xE8\xA1\x8C\xE6\x83\x85", 6, gbkTitle));
    std::string deep = "<Root><UI>" + skins + "x'>";
    for (int i = 0; i < 10000; ++i)
        deep += "<Item>";
    for (int i = 0; i < 10000; ++i)
        deep += "</Item>";
    deep += "</Item></Frame></Nav></UI></Root>";
    struct Case {
        const char* pszName;
        std::optional<std::string> bytes;  // none: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"GBK", "<?xml version='1.0' encoding='GBK'?><Root><UI>" + skins + gbkTitle +
                    "'/></Frame></Nav></UI></Root>"},
        {"unparsable", "<Root><UI>" + skins + "x'/></Frame></Nav></UI>"},
        {"10000 levels", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::remove(FrameConfigInfo::UIConfigPath().c_str());
        if (c.bytes) WriteHomeFile("syscfg/UIConfig.xml", *c.bytes);
        FrameConfigInfo info;
        info.setFirstTabItemID("kept");
        info.initialize();
        for (const QimItemList* pList :
             {&info.frameItems(), &info.marketArray(), &info.openItems(), &info.stockTools(),
              &info.creditTool(), &info.ggMoreTool(), &info.xxMoreTool(), &info.zxMoreTool(),
              &info.twMoreTool(), &info.webMoreTool(), &info.toolItems()}) {
            EXPECT_TRUE((*pList)->empty());
        }
        EXPECT_TRUE(info.fciDict()->empty());
        EXPECT_TRUE(info.tabinfoArray()->empty());
        EXPECT_TRUE(info.skinCfgArray()->empty());
        EXPECT_EQ(info.ninitskin(), 0u);
        EXPECT_EQ(info.firstTabItemID(), "kept");
        EXPECT_FALSE(info.ReloadHQConfig(0));
    }

    // Depth itself is no fault: 200 levels load whole.
    std::string nested = "<Root><UI><Nav><Frame><Item ID='L0'>";
    for (int i = 1; i <= 200; ++i)
        nested += "<Item ID='L" + std::to_string(i) + "'>";
    for (int i = 0; i <= 200; ++i)
        nested += "</Item>";
    nested += "</Frame></Nav></UI></Root>";
    auto pInfo = Load(nested);
    const QimItemRef deepest = pInfo->GetFrameItem("L200");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->parentItem()->itemID(), "L199");
}

TEST_F(FrameConfigTest, ReplacesTheFrameItemFromItsOwnFile) {
    WriteHomeFile("syscfg/UIConfigHQ.xml",
                  "<HQ><Item ID='HQ' Title='hq-file'><Item ID='NEWSC' Title='child'/></Item>"
                  "<Item ID='HQ' Title='second'/></HQ>");
    WriteHomeFile("syscfg/UIConfigHQ2.xml", "<HQ><Item ID='HQ2' Title='hq-2'/></HQ>");
    WriteHomeFile("syscfg/UIConfigHQ4.xml", "<HQ><Other/></HQ>");
    WriteHomeFile("syscfg/UIConfigHQ5.xml", "");
    WriteHomeFile("syscfg/UIConfigHQ6.xml", "<Trade><Item ID='HQ' Title='wrong-root'/></Trade>");
    WriteHomeFile("syscfg/qs7/UIConfigTrade.xml", "<Trade><Item ID='T' Title='trade-7'/></Trade>");
    struct Case {
        const char* pszName;
        bool bTrade;
        uint64_t n;
        bool bReplaced;
        const char* pszTitle;  // of the replaced position afterwards
    } cases[] = {
        {"variant 0", false, 0, true, "hq-file"},
        {"variant 1", false, 1, true, "hq-file"},
        {"variant 2", false, 2, true, "hq-2"},
        {"missing file", false, 3, false, "hq"},
        {"no Item", false, 4, false, "hq"},
        {"empty file", false, 5, false, "hq"},
        {"other root", false, 6, false, "hq"},
        {"broker 7", true, 7, true, "trade-7"},
        {"broker 8 missing", true, 8, false, "trade1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto pInfo = Load(kFixture);
        const QimItemRef oldHQ = (*pInfo->frameItems())[3];
        const bool bReplaced =
            c.bTrade ? pInfo->ReloadTradeConfig(c.n) : pInfo->ReloadHQConfig(c.n);
        EXPECT_EQ(bReplaced, c.bReplaced);
        const size_t nAt = c.bTrade ? 5 : 3;  // in place
        EXPECT_EQ((*pInfo->frameItems())[nAt]->title(), c.pszTitle);
        EXPECT_EQ(pInfo->frameItems()->size(), 7u);
        // The dictionaries and markets stay as loaded.
        EXPECT_EQ(pInfo->fciDict()->at("HQ")->title(), "hq");
        EXPECT_EQ(pInfo->marketArray()->size(), 4u);
    }
    auto pInfo = Load(kFixture);
    ASSERT_TRUE(pInfo->ReloadHQConfig(0));
    const QimItemRef hq = (*pInfo->frameItems())[3];
    EXPECT_EQ(hq->parentItem(), nullptr);
    EXPECT_EQ((*hq->childItems())[0]->parentItem(), hq);

    // Without a frame item "HQ" nothing changes.
    auto pNoHQ = Load("<Root><UI><Nav><Frame><Item ID='A' Title='a'/></Frame></Nav></UI></Root>");
    EXPECT_FALSE(pNoHQ->ReloadHQConfig(0));
    EXPECT_EQ(Titles(pNoHQ->frameItems()), (Texts{"a"}));
}

CValue HistoryList(int nCount) {
    CValue list = CValue::Array();
    for (int i = 0; i < nCount; ++i) {
        CValue entry = CValue::Dictionary();
        entry.Set("ZQCODE", CValue::Text(std::to_string(600000 + i)));
        entry.Set("ZQSETCODE", CValue::Text(i % 2 == 0 ? "1" : "0"));
        list.Append(entry);
    }
    return list;
}

TEST_F(FrameConfigTest, TabValuesSurviveARestart) {
    auto pInfo = Load(kFixture);
    ASSERT_TRUE(pInfo->tabPersistents().IsDictionary());  // no file: an empty dictionary
    EXPECT_TRUE(pInfo->getTabPersistents(FrameConfigInfo::kHistoryStockKey).IsNull());
    const CValue history = HistoryList(40);
    pInfo->setTabPersistents(FrameConfigInfo::kHistoryStockKey, history);
    // An empty list, an empty key and a value that is no collection are ignored.
    pInfo->setTabPersistents(FrameConfigInfo::kHistoryStockKey, CValue::Array());
    pInfo->setTabPersistents("", HistoryList(1));
    pInfo->setTabPersistents("text", CValue::Text("x"));
    EXPECT_EQ(pInfo->tabPersistents().Count(), 1u);
    ASSERT_TRUE(pInfo->flushPersistents());

    FrameConfigInfo again;
    again.initialize();
    EXPECT_EQ(again.getTabPersistents(FrameConfigInfo::kHistoryStockKey), history);
    EXPECT_EQ(plistlibrun::Show(FrameConfigInfo::TabPersistentPath(),
                                "h = value['QIM_HISTORY_STOCK']\n"
                                "print(sorted(value), len(h), h[0], h[39])\n"),
              "['QIM_HISTORY_STOCK'] 40 {'ZQCODE': '600000', 'ZQSETCODE': '1'} "
              "{'ZQCODE': '600039', 'ZQSETCODE': '0'}\n");
}

TEST_F(FrameConfigTest, DamagedTabFileIsReplacedByTheNextFlush) {
    for (const char* pszDamage : {"not a property list", "<plist><array/></plist>"}) {
        SCOPED_TRACE(pszDamage);
        WriteHomeFile("user/tabPersistent.plist", pszDamage);
        auto pInfo = Load(kFixture);
        EXPECT_TRUE(pInfo->tabPersistents().IsNull());
        EXPECT_TRUE(pInfo->getTabPersistents("anything").IsNull());
        EXPECT_FALSE(pInfo->flushPersistents());  // nothing to write yet
        pInfo->setTabPersistents("k", HistoryList(2));
        ASSERT_TRUE(pInfo->flushPersistents());
        FrameConfigInfo again;
        again.initialize();
        EXPECT_EQ(again.getTabPersistents("k"), HistoryList(2));
    }
}

// A write that fails (a full disk) leaves the old file byte for byte and the
// values in memory; the next write that succeeds saves them.
TEST_F(FrameConfigTest, FailedTabWriteKeepsOldFileAndMemory) {
    auto pInfo = Load(kFixture);
    pInfo->setTabPersistents("k", HistoryList(1));
    ASSERT_TRUE(pInfo->flushPersistents());
    const std::string before = ScratchDir::Read(FrameConfigInfo::TabPersistentPath());
    pInfo->setTabPersistents("k", HistoryList(40));
    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(pInfo->flushPersistents());
    }
    EXPECT_EQ(ScratchDir::Read(FrameConfigInfo::TabPersistentPath()), before);
    EXPECT_EQ(pInfo->getTabPersistents("k"), HistoryList(40));
    ASSERT_TRUE(pInfo->flushPersistents());
    FrameConfigInfo again;
    again.initialize();
    EXPECT_EQ(again.getTabPersistents("k"), HistoryList(40));
}

TEST_F(FrameConfigTest, SharedInstanceLoadsOnceUntilReset) {
    WriteHomeFile("syscfg/UIConfig.xml", kFixture);
    FrameConfigInfo& first = FrameConfigInfo::sharedInstance();
    EXPECT_EQ(&FrameConfigInfo::sharedInstance(), &first);
    EXPECT_EQ(first.frameItems()->size(), 7u);
    WriteHomeFile("syscfg/UIConfig.xml",
                  "<Root><UI><Nav><Frame><Item ID='A'/></Frame></Nav></UI></Root>");
    EXPECT_EQ(FrameConfigInfo::sharedInstance().frameItems()->size(), 7u);
    FrameConfigInfo::ResetSharedInstance();
    EXPECT_EQ(FrameConfigInfo::sharedInstance().frameItems()->size(), 1u);
}

TEST_F(FrameConfigTest, SettingsPages) {
    for (const char* pszID : {"GRZL", "XXZX_NEW", "GJXX", "FXTZQ"})
        EXPECT_TRUE(FrameConfigInfo::IsSettingController(pszID)) << pszID;
    for (const char* pszID : {"", "grzl", "GRZL ", "HQ"})
        EXPECT_FALSE(FrameConfigInfo::IsSettingController(pszID)) << pszID;
}

TEST_F(FrameConfigTest, ShippedFileHoldsTheFrameItemsAndSkins) {
    const std::string shipped =
        ScratchDir::Read(std::string(QIM_SOURCE_ROOT) + "/resources/home/syscfg/UIConfig.xml");
    ASSERT_FALSE(shipped.empty());
    auto pInfo = Load(shipped);
    for (const char* pszID :
         {"HQCOMBO", "GGCOMBO", "ZXCOMBO", "ZXG", "TAB", "PTJYCOMBO", "XYJYCOMBO"}) {
        const QimItemRef item = pInfo->GetFrameItem(pszID);
        ASSERT_NE(item, nullptr) << pszID;
        EXPECT_FALSE(item->title().empty()) << pszID;
        EXPECT_EQ(pInfo->fciDict()->count(pszID), 1u) << pszID;
    }
    // The scheme number is the place in the list: the commands give 0 to
    // the classic black scheme and 1 to the white one.
    std::vector<std::string> folders;
    for (const QimColorCfg& skin : *pInfo->skinCfgArray())
        folders.push_back(skin.folderName());
    EXPECT_EQ(folders, (std::vector<std::string>{"black", "white"}));
    EXPECT_EQ((*pInfo->skinCfgArray())[pInfo->ninitskin()].folderName(), "black");
    EXPECT_FALSE(pInfo->firstTabItemID().empty());
}

}  // namespace
