// The hub's configuration dictionaries on fixture files of the data folder:
// per-breed panel fields, industries, zones and fixed blocks; market types
// and amounts in ten-thousands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/ui/quote/hub/HubDictFixture.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/Zone.h"

using platform::CValue;

namespace {

// Writes small XML texts into the config folder, has the core load them and reads the dictionaries
// back through its getters. For breeds, industries and zones the order is file, loader, getter;
// the fixed blocks have no loader call and follow the file at query time. Tables of rows hold the
// expected values, and in the zones test the same tables also build the XML. The last test uses no
// file, since market types and amount texts are computed from the argument.
class QimCoreDictsTest : public HubDictTest {};

// AGG has a foreign element between its items, KCB comes twice with differing values, EMPTY has
// neither attributes nor items, and DEEP sits one level too low. Spelling matters for the flags:
// lower-case yes reads as true, while 0, true and Yes read as false.
constexpr char kBreedHq[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Nodes>\n"
    " <NodesLx ID=\"AGG\" CanJy=\"yes\" CanL2=\"0\" BottomTool=\"zjlx\" DefaultRowNum=\"7\"\n"
    "          ColIdEx=\"1,2\">\n"
    "  <Item Name=\"最新\" ColID=\"3\" Width=\"60\" Pos=\"1\"/>\n"
    "  <Other Name=\"skipped\"/>\n"
    "  <Item Name=\"涨幅\" ColID=\"5\"/>\n"
    " </NodesLx>\n"
    " <NodesLx ID=\"KCB\" CanJy=\"1\" CanL2=\"YES\">\n"
    "  <Item Name=\"first\" ColID=\"1\"/>\n"
    " </NodesLx>\n"
    " <NodesLx ID=\"KCB\" CanJy=\"true\" CanL2=\"Yes\" DefaultRowNum=\"x\">\n"
    "  <Item Name=\"second\" ColID=\"2\"/>\n"
    "  <Item Name=\"third\" ColID=\"9\"/>\n"
    " </NodesLx>\n"
    " <NodesLx ID=\"EMPTY\"/>\n"
    " <Other><NodesLx ID=\"DEEP\" CanJy=\"1\"/></Other>\n"
    "</Nodes>\n";

TEST_F(QimCoreDictsTest, BreedPanelFieldsFlagsAndTexts) {
    WriteHome("config/breedhq.xml", kBreedHq);
    Core().LoadPzxx();

    QimGgPzxxList agg = Core().GetGgPzxxDict("AGG");
    ASSERT_NE(agg, nullptr);
    ASSERT_EQ(agg->size(), 2u);
    EXPECT_EQ((*agg)[0]->name(), "最新");
    EXPECT_EQ((*agg)[0]->index(), 3);
    EXPECT_EQ((*agg)[0]->width(), 60);
    EXPECT_EQ((*agg)[0]->pos(), 1);
    // Missing numbers read as 0, the record's own default width included.
    EXPECT_EQ((*agg)[1]->name(), "涨幅");
    EXPECT_EQ((*agg)[1]->width(), 0);
    EXPECT_EQ((*agg)[1]->pos(), 0);

    // BottomTool feeds two texts: zjlx gives the flag text 1 and is itself kept under a second
    // key, while a node without the attribute gives 0 and an empty text. The DefaultRowNum x is no
    // number and becomes 0.
    struct Row {
        const char* pszBreed;
        size_t nItems;
        bool bCanJy;
        bool bCanL2;
        int32_t nColNum;
        const char* pszBotTool;
        const char* pszStrBotTool;
        const char* pszColIdEx;
    } rows[] = {
        {"AGG", 2, true, false, 7, "1", "zjlx", "1,2"},
        // The later node of one ID replaces every value of the earlier.
        {"KCB", 2, false, true, 0, "0", "", ""},
        {"EMPTY", 0, false, false, 0, "0", "", ""},
    };
    // The same settings in one flat dictionary, keyed by breed plus suffix, as in AGG_CanJy. They
    // must agree with the typed getters.
    const CValue& texts = Core().GgPzxxTexts();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszBreed);
        const std::string b = r.pszBreed;
        QimGgPzxxList items = Core().GetGgPzxxDict(b);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->size(), r.nItems);
        EXPECT_EQ(Core().GetGgPzxxCanJy(b), r.bCanJy);
        EXPECT_EQ(Core().GetGgPzxxCanL2(b), r.bCanL2);
        EXPECT_EQ(Core().GetGgPzxxDColNum(b), r.nColNum);
        EXPECT_EQ(texts.Get(b + "_CanJy").AsText(), r.bCanJy ? "1" : "0");
        EXPECT_EQ(texts.Get(b + "_BotTool").AsText(), r.pszBotTool);
        // Presence is checked before the value, so that the empty text of KCB and EMPTY counts as
        // a stored entry and not as an absent one.
        ASSERT_NE(texts.Find(b + "_strBotTool"), nullptr);
        EXPECT_EQ(texts.Get(b + "_strBotTool").AsText(), r.pszStrBotTool);
        EXPECT_EQ(texts.Get(b + "_DCOLNUM").AsText(), std::to_string(r.nColNum));
        EXPECT_EQ(texts.Get(b + "_COLIDEX").AsText(), r.pszColIdEx);
    }
    // Merged lists would hold three items beginning with first; the replaced one holds second and
    // third.
    EXPECT_EQ((*Core().GetGgPzxxDict("KCB"))[0]->name(), "second");
    // Only /Nodes/NodesLx counts; an unknown breed has nothing.
    EXPECT_EQ(Core().GetGgPzxxDict("DEEP"), nullptr);
    EXPECT_FALSE(Core().GetGgPzxxCanJy("DEEP"));
    EXPECT_EQ(Core().GetGgPzxxDict("NONE"), nullptr);
    EXPECT_EQ(Core().GetGgPzxxDColNum("NONE"), 0);
}

// A missing or unparsable file leaves every dictionary empty, also after
// a good load.
TEST_F(QimCoreDictsTest, MissingAndBrokenFilesLeaveEmptyDictionaries) {
    // All three dictionaries are filled first, because finding them empty after the broken files
    // then proves that the load cleared them.
    WriteHome("config/breedhq.xml", kBreedHq);
    WriteHome("config/breedconst.xml",
              "<Nodes><ConstNodes><Node ID=\"1\" Name=\"n\"/></ConstNodes></Nodes>");
    WriteHome("config/hqzoneinfo.xml", "<ProfileOfSystem><Zone ID=\"z\"/></ProfileOfSystem>");
    Core().LoadPzxx();
    Core().InitHyDict();
    Core().LoadScxxDict("hqzoneinfo.xml");
    ASSERT_NE(Core().GetGgPzxxDict("AGG"), nullptr);
    // One node makes two entries, 1 and 1_code, the second even without a BKCode attribute.
    ASSERT_EQ(Core().GetGgHyDict().Count(), 2u);
    ASSERT_NE(Core().GetZoneInfo(std::string("z")), nullptr);

    for (const char* pszText : {"", "<Nodes><NodesLx ID=\"AGG\"", "\x01\x02 not xml"}) {
        SCOPED_TRACE(pszText);
        WriteHome("config/breedhq.xml", pszText);
        WriteHome("config/breedconst.xml", pszText);
        WriteHome("config/hqzoneinfo.xml", pszText);
        Core().LoadPzxx();
        Core().InitHyDict();
        Core().LoadScxxDict("hqzoneinfo.xml");
        EXPECT_EQ(Core().GetGgPzxxDict("AGG"), nullptr);
        EXPECT_FALSE(Core().GetGgPzxxCanJy("AGG"));
        EXPECT_EQ(Core().GetGgHyDict().Count(), 0u);
        EXPECT_EQ(Core().GetZoneInfo(std::string("z")), nullptr);
    }
    // Now two files are gone altogether and the zones are asked for under a name that was never
    // written.
    RemoveHome("config/breedhq.xml");
    RemoveHome("config/breedconst.xml");
    Core().LoadPzxx();
    Core().InitHyDict();
    Core().LoadScxxDict("absent.xml");
    EXPECT_EQ(Core().GetGgPzxxDict("AGG"), nullptr);
    EXPECT_EQ(Core().GetGgHyDict().Count(), 0u);
    EXPECT_EQ(Core().GetZoneInfo(std::string("z")), nullptr);
}

TEST_F(QimCoreDictsTest, IndustriesSkipNodesWithoutNameOrId) {
    WriteHome("config/breedconst.xml",
              "<Nodes><ConstNodes>"
              "<Node ID=\"880301\" Name=\"煤炭\" BKCode=\"BK0437\"/>"
              "<Node ID=\"880302\" Name=\"电力\"/>"
              "<Node ID=\"\" Name=\"no id\" BKCode=\"x\"/>"
              "<Node ID=\"880303\" BKCode=\"y\"/>"
              "<Node ID=\"880301\" Name=\"煤炭开采\" BKCode=\"BK9\"/>"
              "</ConstNodes><Node ID=\"outside\" Name=\"o\"/></Nodes>");
    Core().InitHyDict();
    const CValue dict = Core().GetGgHyDict();
    // Two usable IDs times two keys: 880301, 880301_code, 880302 and 880302_code. The repeated ID
    // overwrites its own pair, and the nodes without an ID or a Name add nothing, not even a code
    // key.
    EXPECT_EQ(dict.Count(), 4u);
    EXPECT_EQ(dict.Get("880301").AsText(), "煤炭开采");
    EXPECT_EQ(dict.Get("880301_code").AsText(), "BK9");
    EXPECT_EQ(dict.Get("880302").AsText(), "电力");
    ASSERT_NE(dict.Find("880302_code"), nullptr);
    EXPECT_EQ(dict.Get("880302_code").AsText(), "");
    EXPECT_EQ(dict.Find("880303"), nullptr);
    EXPECT_EQ(dict.Find("outside"), nullptr);
}

// Both arguments go in as they are, so the caller writes the quotes and any escapes itself.
std::string ZoneXml(const std::string& attrs, const std::string& body = "") {
    return "<Zone " + attrs + ">" + body + "</Zone>";
}

TEST_F(QimCoreDictsTest, ZonesFieldsKindsAndTargets) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProfileOfSystem>";
    xml += ZoneXml(
        "ID=\"hs_full\" type=\"zst\" showtype=\"2\" name=\"沪深\" ColType=\"c\" SubCode=\"s\" "
        "MoreUIID=\"m\" NoToolBar=\"1\" blocktype=\"4\" CloseFlag=\"1\" Domain=\"3\" "
        "HostType=\"1\" SortColID=\"14\" SortType=\"2\" NoMoreBtn=\"1\" VertFlag=\"1\" "
        "OtherParam=\"style:2,UseDividerLine:1\"",
        "<StkInfo><Node Code=\"000001\" Name=\"上证\" SetCode=\"1\"/>"
        "<Node Code=\"HSI\" Name=\"恒指\" SetCode=\"27\"/>"
        "<Node Code=\"430001\" SetCode=\"2\"/><Node Code=\"x\" SetCode=\"-1\"/></StkInfo>"
        "<ShowCont><Node Name=\"最新\" Width=\"80\" ColID=\"3\"/><Node Name=\"n\"/></ShowCont>");
    // The number comes from the type and for some types from the ID as well: xgrl gives 4 under
    // hs_sj_xgrl, 5 under gg_sj_xgrl and 0 under other_xgrl, while ggqq gives 7 under qq_other but
    // 0 under qq_gg_ggqqbd. A null pszType leaves the attribute out.
    struct KindRow {
        const char* pszId;
        const char* pszType;
        int32_t nType;
    } kinds[] = {
        {"k_zst", "zst", 1},       {"k_lzbk", "lzbk", 2},       {"k_bkzs", "bkzhangsu", 9},
        {"k_hgt", "hgted", 3},     {"hs_sj_xgrl", "xgrl", 4},   {"gg_sj_xgrl", "xgrl", 5},
        {"other_xgrl", "xgrl", 0}, {"qq_gg_ggqqbd", "ggqq", 0}, {"qq_other", "ggqq", 7},
        {"k_zszdjs", "zszdjs", 8}, {"k_unknown", "list", 0},    {"k_none", nullptr, 0},
    };
    for (const KindRow& k : kinds) {
        std::string attrs = std::string("ID=\"") + k.pszId + "\"";
        if (k.pszType != nullptr) attrs += std::string(" type=\"") + k.pszType + "\"";
        xml += ZoneXml(attrs);
    }
    // OtherParam is a list of name:value pairs parted by commas. Their order is free and unknown
    // names are ignored; a missing value, a missing colon or a text such as abc reads as 0.
    struct ParamRow {
        const char* pszId;
        const char* pszParam;
        int32_t nStyle;
        int32_t nDivider;
    } params[] = {
        {"p_other", "color:3,size:9", 0, 0},
        {"p_style", "style:5", 5, 0},
        {"p_novalue", "style:,UseDividerLine", 0, 0},
        {"p_spaces", "UseDividerLine:1,style:abc", 0, 1},
    };
    for (const ParamRow& p : params)
        xml += ZoneXml(std::string("ID=\"") + p.pszId + "\" OtherParam=\"" + p.pszParam + "\"");
    // A later zone of one ID replaces the earlier.
    xml += ZoneXml("ID=\"dup\" name=\"first\"") + ZoneXml("ID=\"dup\" name=\"second\"");
    // This zone is not a direct child of the root, so its ID must stay unknown after the load.
    xml += "<Group><Zone ID=\"nested\"/></Group></ProfileOfSystem>";
    WriteHome("config/hqzoneinfo.xml", xml);
    Core().LoadScxxDict("hqzoneinfo.xml");

    std::shared_ptr<Zone> z = Core().GetZoneInfo(std::string("hs_full"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type(), "zst");
    EXPECT_EQ(z->showtype(), "2");
    EXPECT_EQ(z->name(), "沪深");
    EXPECT_EQ(z->coltype(), "c");
    EXPECT_EQ(z->subcode(), "s");
    EXPECT_EQ(z->MoreUIID(), "m");
    EXPECT_EQ(z->noToolBar(), 1);
    // The header flag is the opposite of NoToolBar: 1 there gives 0 here.
    EXPECT_EQ(z->nheadershowflag(), 0);
    EXPECT_EQ(z->nblocktype(), 4);
    EXPECT_EQ(z->CloseFlag(), 1);
    EXPECT_EQ(z->zoneID(), "hs_full");
    EXPECT_EQ(z->ndomainid(), 3);
    EXPECT_EQ(z->nhosttype(), 1);
    // No attribute in the XML sets this, so 30 is the default.
    EXPECT_EQ(z->nshownum(), 30);
    EXPECT_EQ(z->nsortcolid(), 14);
    EXPECT_EQ(z->nsorttype(), 2);
    EXPECT_EQ(z->noMoreBtn(), 1);
    EXPECT_EQ(z->VertFlag(), 1);
    EXPECT_EQ(z->style(), 2);
    EXPECT_EQ(z->busedivideline(), 1);
    EXPECT_EQ(z->ntype(), 1);
    ASSERT_EQ(z->StkInfoList()->size(), 4u);
    // The target follows the set code: 1 and 2 give 0, 27 and -1 give 1. A node without Name keeps
    // its place in the list with an empty name.
    struct StkRow {
        const char* pszCode;
        const char* pszName;
        int32_t nSetcode;
        int32_t nTarget;
    } stks[] = {
        {"000001", "上证", 1, 0}, {"HSI", "恒指", 27, 1}, {"430001", "", 2, 0}, {"x", "", -1, 1}};
    for (size_t i = 0; i < std::size(stks); ++i) {
        SCOPED_TRACE(stks[i].pszCode);
        const StkInfo& s = *(*z->StkInfoList())[i];
        EXPECT_EQ(s.code(), stks[i].pszCode);
        EXPECT_EQ(s.name(), stks[i].pszName);
        EXPECT_EQ(s.nsetcode(), stks[i].nSetcode);
        EXPECT_EQ(s.ntarget(), stks[i].nTarget);
    }
    ASSERT_EQ(z->ShowContList()->size(), 2u);
    EXPECT_EQ((*z->ShowContList())[0]->name(), "最新");
    EXPECT_EQ((*z->ShowContList())[0]->nwidth(), 80);
    EXPECT_EQ((*z->ShowContList())[0]->ncolid(), 3);
    EXPECT_EQ((*z->ShowContList())[1]->nwidth(), 0);

    for (const KindRow& k : kinds) {
        SCOPED_TRACE(k.pszId);
        std::shared_ptr<Zone> kz = Core().GetZoneInfo(std::string(k.pszId));
        ASSERT_NE(kz, nullptr);
        EXPECT_EQ(kz->ntype(), k.nType);
        // Without NoToolBar the header shows; every list starts empty.
        EXPECT_EQ(kz->nheadershowflag(), 1);
        EXPECT_EQ(kz->nshownum(), 30);
        EXPECT_TRUE(kz->StkInfoList()->empty());
        EXPECT_TRUE(kz->ShowContList()->empty());
        // The fallback text tells an unset type from an empty one: a zone without the attribute
        // must hold an empty text, so the fallback appearing here would be a failure.
        EXPECT_EQ(kz->type().value_or("<none>"), k.pszType != nullptr ? k.pszType : "");
    }
    for (const ParamRow& p : params) {
        SCOPED_TRACE(p.pszParam);
        std::shared_ptr<Zone> pz = Core().GetZoneInfo(std::string(p.pszId));
        ASSERT_NE(pz, nullptr);
        EXPECT_EQ(pz->style(), p.nStyle);
        EXPECT_EQ(pz->busedivideline(), p.nDivider);
    }
    EXPECT_EQ(Core().GetZoneInfo(std::string("dup"))->name(), "second");
    EXPECT_EQ(Core().GetZoneInfo(std::string("nested")), nullptr);

    // A second load replaces the contents.
    WriteHome("config/other.xml",
              "<ProfileOfSystem>" + ZoneXml("ID=\"only\"") + "</ProfileOfSystem>");
    Core().LoadScxxDict("other.xml");
    EXPECT_EQ(Core().GetZoneInfo(std::string("hs_full")), nullptr);
    EXPECT_NE(Core().GetZoneInfo(std::string("only")), nullptr);
}

// Turns an answer into one comparable text: nil for no block, [] for a block without items,
// otherwise set code and code of each item, as in [1:000300,27:HSI]. The shape of the entries is
// checked on the way.
std::string BlockCodes(const std::optional<CValue>& block) {
    if (!block) return "nil";
    std::string out;
    for (size_t i = 0; i < block->Count(); ++i) {
        const CValue& e = block->At(i);
        // The four keys are ZQNAME, TARGET, ZQSETCODE and ZQCODE. The target is 1 even for set
        // code 1, where a stock of a zone gets 0.
        EXPECT_EQ(e.Count(), 4u);
        EXPECT_EQ(e.Get("ZQNAME").Kind(), platform::ValueKind::kText);
        EXPECT_EQ(e.Get("ZQNAME").AsText(), "");
        EXPECT_EQ(e.Get("TARGET").Kind(), platform::ValueKind::kInteger);
        EXPECT_EQ(e.Get("TARGET").AsInteger(), 1);
        EXPECT_EQ(e.Get("ZQSETCODE").Kind(), platform::ValueKind::kInteger);
        if (!out.empty()) out += ",";
        out += std::to_string(e.Get("ZQSETCODE").AsInteger()) + ":" + e.Get("ZQCODE").AsText();
    }
    return "[" + out + "]";
}

TEST_F(QimCoreDictsTest, FixedBlocksByElementName) {
    // No load step comes before the query, so each rewrite of the file below has to show in the
    // next answer.
    EXPECT_EQ(BlockCodes(Core().LoadFixBlockFromXML2("HSZS")), "nil");  // no file
    WriteHome("config/fixblock.xml", "");
    EXPECT_EQ(BlockCodes(Core().LoadFixBlockFromXML2("HSZS")), "nil");
    // HSZS stands at two depths, with a foreign element among the items of the second. The set
    // code 65563 is 65536 + 27 and comes back as 27, its low 16 bits. An ITEM without a code is
    // kept, with an empty code.
    WriteHome("config/fixblock.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Blocks>\n"
              " <HSZS><ITEM code=\"000001\" setcode=\"1\"/><ITEM code=\"399001\" "
              "setcode=\"0\"/></HSZS>\n"
              " <Group><HSZS><ITEM code=\"000300\" setcode=\"1\"/><Other code=\"x\"/>"
              "<ITEM code=\"HSI\" setcode=\"65563\"/></HSZS></Group>\n"
              " <Empty/>\n"
              " <a.b-c_d><ITEM setcode=\"-2\"/></a.b-c_d>\n"
              " <指数><ITEM code=\"1\" setcode=\"1\"/></指数>\n"
              " <x><y>text</y></x>\n"
              "</Blocks>\n");
    // The name is a std::string because the last row holds a zero byte inside: cut there, it would
    // read HSZS and find a block. Blocks answers [] since an ITEM counts only as a direct child of
    // the named element, and the root has none.
    struct Row {
        std::string name;
        const char* pszAnswer;
    } rows[] = {
        // Two elements of the name: the second one's items.
        {"HSZS", "[1:000300,27:HSI]"},
        {"Empty", "[]"},
        {"a.b-c_d", "[-2:]"},
        {"指数", "[1:1]"},
        {"Missing", "nil"},
        {"Blocks", "[]"},
        // Names that are no element name would change the query.
        {"", "nil"},
        {"*", "nil"},
        {"HSZS|//Empty", "nil"},
        {"HSZS[1]", "nil"},
        {"Group/HSZS", "nil"},
        {"x/y", "nil"},
        {"..", "nil"},
        {".", "nil"},
        {"-a", "nil"},
        {"1a", "nil"},
        {"ns:HSZS", "nil"},
        {"HSZS or 1", "nil"},
        {"node()", "nil"},
        {"@code", "nil"},
        {"HSZS\"", "nil"},
        {std::string("HSZS\0x", 6), "nil"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(BlockCodes(Core().LoadFixBlockFromXML2(r.name)), r.pszAnswer);
        EXPECT_EQ(BlockCodes(QimCore::LoadFixBlockFromXML(r.name)), r.pszAnswer);
    }
}

TEST_F(QimCoreDictsTest, MarketTypesAndAmounts) {
    // The counter is an int because an int16_t could not go past 32767 to end the loop. The whole
    // range is covered, negative codes included.
    for (int n = INT16_MIN; n <= INT16_MAX; ++n) {
        const auto m = static_cast<int16_t>(n);
        // 103 holds for every code in none of the three lists. The lists share no code, so their
        // order does not matter.
        int16_t nExpected = 103;
        for (int k : {0, 1, 4, 5, 6, 7, 8, 33, 34, 38, 44, 56, 57, 58})
            if (m == k) nExpected = 100;
        for (int k : {22, 27, 31, 32, 43, 48, 49, 71})
            if (m == k) nExpected = 101;
        for (int k : {28, 29, 30, 47})
            if (m == k) nExpected = 102;
        ASSERT_EQ(Core().getMarketTypeFromSetCode(m), nExpected) << n;
    }

    // The text computed apart: the unit, then the decimals by the value in
    // single precision.
    const auto expected = [](double x) {
        char sz[400];
        // Tested before rounding, and negative amounts all land here: 9999.6 prints as 10000
        // without a unit, and -5e8 as -500000000.
        if (x < 10000) {
            std::snprintf(sz, sizeof(sz), "%.0f", x);
            return std::string(sz);
        }
        // The unit too is picked from the unrounded amount: 99999999 is below 1e8, is divided by
        // 1e4 and prints as 10000万.
        const bool bYi = x >= 1e8;
        const float v = static_cast<float>(bYi ? x / 1e8 : x / 1e4);
        // The decimals depend on the quotient before it is rounded for print. 99999 gives 9.9999,
        // still below 10, so two decimals make 10.00万; 999900 gives 99.99 and one decimal makes
        // 100.0万; 1.234e10 gives 123.4 and prints as 123亿.
        const int nDecimals = v < 10 ? 2 : v < 100 ? 1 : 0;
        std::snprintf(sz, sizeof(sz), "%.*f%s", nDecimals, static_cast<double>(v),
                      bYi ? "亿" : "万");
        return std::string(sz);
    };
    // A null text means that the row is compared with the computed text only; for 1e300 the
    // quotient 1e292 lies beyond the range of single precision.
    struct Row {
        double fAmount;
        const char* pszText;
    } rows[] = {
        {0, "0"},
        {9999.4, "9999"},
        {9999.6, "10000"},
        {-5e8, "-500000000"},
        {10000, "1.00万"},
        {99999, "10.00万"},
        {999900, "100.0万"},
        {1000000, "100万"},
        {99999999, "10000万"},
        {1e8, "1.00亿"},
        {1.5e8, "1.50亿"},
        {1.234e10, "123亿"},
        {9.99e9, "99.9亿"},
        {1e300, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fAmount);
        const std::string text = QimCore::FormatWanYi(r.fAmount);
        if (r.pszText != nullptr) {
            EXPECT_EQ(text, r.pszText);
        }
        EXPECT_EQ(text, expected(r.fAmount));
    }
}

}  // namespace
