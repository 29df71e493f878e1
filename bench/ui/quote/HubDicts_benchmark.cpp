// The quote hub's dictionary loads and breed classification against direct
// loops doing the same work: LoadScxxDict: over a 300-zone zone file and
// LoadPzxx over 60 breeds, against libxml2 (xmlReadMemory,
// xmlXPathEvalExpression, xmlGetProp) reading the same attributes; and
// GetBreedTypeStr3:zqdm: over 1,000,000 (market, code) pairs shaped like a
// full code table, against the same prefix rules in a plain loop that reads
// the broker's index switch once.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "base/clib/GlobalDirs.h"
#include "bench/support/ScratchHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr int kZones = 300;
constexpr int kBreeds = 60;
constexpr int kPairs = 1000000;

// Builds zones zone0 to zone299. The five types take turns, giving 60 zones each, and NoToolBar
// alternates between 0 and 1. Each zone carries 17 attributes of its own, three StkInfo nodes and
// two ShowCont nodes, which is what the reference loop reads back.
std::string ZoneFile() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProfileOfSystem>\n";
    const char* kTypes[] = {"zst", "lzbk", "xgrl", "ggqq", "list"};
    for (int i = 0; i < kZones; ++i) {
        // snprintf cuts off what does not fit, so a longer record needs a larger buffer; a clipped
        // one would lose its closing tags and break the XML. The Chinese names take several bytes
        // a character.
        char sz[1024];
        std::snprintf(sz, sizeof sz,
                      " <Zone ID=\"zone%d\" type=\"%s\" showtype=\"1\" name=\"区域%d\" "
                      "ColType=\"c\" SubCode=\"s\" MoreUIID=\"m\" NoToolBar=\"%d\" blocktype=\"2\" "
                      "CloseFlag=\"0\" Domain=\"1\" HostType=\"0\" SortColID=\"14\" "
                      "SortType=\"1\" NoMoreBtn=\"0\" VertFlag=\"0\" "
                      "OtherParam=\"style:2,UseDividerLine:1\">\n"
                      "  <StkInfo><Node Code=\"000001\" Name=\"上证\" SetCode=\"1\"/>"
                      "<Node Code=\"399001\" Name=\"深成\" SetCode=\"0\"/>"
                      "<Node Code=\"HSI\" Name=\"恒指\" SetCode=\"27\"/></StkInfo>\n"
                      "  <ShowCont><Node Name=\"最新\" Width=\"80\" ColID=\"3\"/>"
                      "<Node Name=\"涨幅\" Width=\"80\" ColID=\"5\"/></ShowCont>\n </Zone>\n",
                      i, kTypes[i % 5], i, i % 2);
        xml += sz;
    }
    return xml + "</ProfileOfSystem>\n";
}

// Builds breeds B0 to B59 with twelve items each, 720 items in all.
std::string BreedFile() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nodes>\n";
    for (int i = 0; i < kBreeds; ++i) {
        char sz[256];
        std::snprintf(sz, sizeof sz,
                      " <NodesLx ID=\"B%d\" CanJy=\"1\" CanL2=\"0\" BottomTool=\"t\" "
                      "DefaultRowNum=\"6\" ColIdEx=\"1,2\">\n",
                      i);
        xml += sz;
        // The opening tag has already been appended to xml, so sz is free to be reused for the
        // items.
        for (int j = 0; j < 12; ++j) {
            std::snprintf(sz, sizeof sz,
                          "  <Item Name=\"字段%d\" ColID=\"%d\" Width=\"60\" Pos=\"%d\"/>\n", j,
                          j + 1, j);
            xml += sz;
        }
        xml += " </NodesLx>\n";
    }
    return xml + "</Nodes>\n";
}

struct Setup {
    // The order matters: the data root and HOME are redirected first, so that the paths below
    // resolve inside the scratch folder, and the folders are created before files are written into
    // them. The files, the switch and the session manager are all in place before the hub is
    // constructed.
    Setup() {
        clibSetDataRoot(BenchScratchHome());
        // The documents folder (the user formula file) as well.
        setenv("HOME", BenchScratchHome(), 1);
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
        zones = ZoneFile();
        breeds = BreedFile();
        qimcfg::WriteFileAtomic(QimUtil::GetHomePath() + "config/hqzoneinfo.xml", zones);
        qimcfg::WriteFileAtomic(QimUtil::GetHomePath() + "config/breedhq.xml", breeds);
        // Turns the index switch on, so that the codes of markets 37 and 44 that begin with 899
        // take the index branch in the reference rules.
        QimQsCfg::sharedInstance().SetValue("HQ", "HQGGSUPGZZS", std::string("1"),
                                            platform::TextEncoding::kUtf8);
        qim::bridge::SessionMgr::CreateInstance();
        core = std::make_unique<QimCore>();
        // Codes shaped like a full table: mostly the two main markets, and
        // the two markets whose breed the switch decides.
        const char* kPrefixes0[] = {"000", "002", "300", "159", "399", "123", "131", "200"};
        const char* kPrefixes1[] = {"600", "601", "688", "510", "880", "204", "113", "000"};
        for (int i = 0; i < kPairs; ++i) {
            char sz[16];
            // The last digit of i picks the market: 0 to 4 give market 0 (half the pairs), 5 to 8
            // give market 1 (four tenths), and 9 gives 37 or 44 by the parity of i / 10. For i =
            // 19, nOther is 1 and the market is 37; for i = 29 it is 2 and the market is 44.
            const int nKind = i % 10;
            const int nOther = i / 10;
            const int16_t nMarket = nKind < 5 ? 0 : nKind < 9 ? 1 : (nOther % 2 != 0 ? 37 : 44);
            // Markets 37 and 44: mostly shares, an index code now and then.
            const char* pszOther = nOther % 50 == 0 ? "899" : nOther % 3 == 0 ? "430" : "830";
            // The prefix turns with i % 8 and the digits with i % 1000. For i = 12 the market is
            // 0, the prefix is entry 4 and the code is 399012. For i = 509, nOther is 50, the
            // market is 44 and the code is 899509.
            const char* pszPrefix = nMarket == 0   ? kPrefixes0[i % 8]
                                    : nMarket == 1 ? kPrefixes1[i % 8]
                                                   : pszOther;
            std::snprintf(sz, sizeof sz, "%s%03d", pszPrefix, i % 1000);
            pairs.push_back({nMarket, sz});
        }
    }
    std::string zones;
    std::string breeds;
    std::unique_ptr<QimCore> core;
    // Filled once and only read afterwards, so both classification loops walk the same pairs in
    // the same order.
    std::vector<std::pair<int16_t, std::string>> pairs;
};

// Built by whichever benchmark asks first and shared by the rest. Each of them calls it ahead of
// its timed loop, so writing the files and making a million pairs is not measured.
Setup& Shared() {
    static Setup setup;
    return setup;
}

// The attributes of every node of the expression, read with xmlGetProp.
size_t ReadAttributes(xmlXPathContextPtr ctx, xmlNodePtr from, const char* pszExpr,
                      std::initializer_list<const char*> names) {
    // Relative expressions such as "./StkInfo/Node" start from this node. It is set on each call
    // because one context serves all zones or breeds of a document.
    ctx->node = from;
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST pszExpr, ctx);
    size_t n = 0;
    // A failed evaluation gives a null object, and an expression that matches nothing may give a
    // null node set; both count as zero.
    if (res != nullptr && res->nodesetval != nullptr) {
        for (int i = 0; i < res->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = res->nodesetval->nodeTab[i];
            for (const char* pszName : names) {
                // xmlGetProp returns a fresh copy, or null when the attribute is absent, and the
                // copy has to be released with xmlFree. Summing the lengths gives the caller a
                // result that depends on each value read.
                xmlChar* v = xmlGetProp(node, BAD_CAST pszName);
                if (v != nullptr) {
                    n += std::strlen(reinterpret_cast<const char*>(v));
                    xmlFree(v);
                }
            }
        }
    }
    xmlXPathFreeObject(res);
    return n;
}

void BM_ZoneLoad_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        setup.core->LoadScxxDict("hqzoneinfo.xml");
        // Looks up one zone that the file is sure to hold, so the loaded dictionary is used within
        // the clock.
        benchmark::DoNotOptimize(setup.core->GetZoneInfo(std::string("zone1")));
    }
}
BENCHMARK(BM_ZoneLoad_Ours)->Unit(benchmark::kMillisecond);

void BM_ZoneLoad_Ref(benchmark::State& state) {
    Shared();  // the files
    for (auto _ : state) {
        // The file is read inside the loop because the hub's side is handed only a file name and
        // has to read it as well.
        const std::string text =
            qimcfg::ReadFileText(QimUtil::GetHomePath() + "config/hqzoneinfo.xml").value_or("");
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET);
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        ctx->node = xmlDocGetRootElement(doc);
        xmlXPathObjectPtr zones = xmlXPathEvalExpression(BAD_CAST "/ProfileOfSystem/Zone", ctx);
        size_t n = 0;
        for (int i = 0; i < zones->nodesetval->nodeNr; ++i) {
            xmlNodePtr zone = zones->nodesetval->nodeTab[i];
            // "." selects the zone itself. With 17 attributes, three nodes of three and two nodes
            // of three, a zone costs 17 + 9 + 6 = 32 reads, or 9,600 for the file. A new attribute
            // in ZoneFile has to be added here to be counted.
            n += ReadAttributes(ctx, zone, ".",
                                {"type", "showtype", "name", "ColType", "SubCode", "MoreUIID",
                                 "NoToolBar", "blocktype", "CloseFlag", "ID", "Domain", "HostType",
                                 "SortColID", "SortType", "NoMoreBtn", "VertFlag", "OtherParam"});
            n += ReadAttributes(ctx, zone, "./StkInfo/Node", {"Code", "Name", "SetCode"});
            n += ReadAttributes(ctx, zone, "./ShowCont/Node", {"Name", "Width", "ColID"});
        }
        // The node set points into the document's tree, so the document is freed last.
        xmlXPathFreeObject(zones);
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ZoneLoad_Ref)->Unit(benchmark::kMillisecond);

void BM_BreedPanelLoad_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        setup.core->LoadPzxx();
        // B1 is among the breeds BreedFile writes, so the look-up has an entry to find.
        benchmark::DoNotOptimize(setup.core->GetGgPzxxDict("B1"));
    }
}
BENCHMARK(BM_BreedPanelLoad_Ours)->Unit(benchmark::kMillisecond);

void BM_BreedPanelLoad_Ref(benchmark::State& state) {
    Shared();  // the files
    for (auto _ : state) {
        const std::string text =
            qimcfg::ReadFileText(QimUtil::GetHomePath() + "config/breedhq.xml").value_or("");
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET);
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        ctx->node = xmlDocGetRootElement(doc);
        xmlXPathObjectPtr nodes = xmlXPathEvalExpression(BAD_CAST "/Nodes/NodesLx", ctx);
        size_t n = 0;
        for (int i = 0; i < nodes->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = nodes->nodesetval->nodeTab[i];
            // Six attributes and twelve items of four make 54 reads a breed, 3,240 in a pass.
            n += ReadAttributes(ctx, node, ".",
                                {"ID", "CanJy", "CanL2", "BottomTool", "DefaultRowNum", "ColIdEx"});
            n += ReadAttributes(ctx, node, "./Item", {"Name", "ColID", "Width", "Pos"});
        }
        xmlXPathFreeObject(nodes);
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BreedPanelLoad_Ref)->Unit(benchmark::kMillisecond);

void BM_BreedClassify_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        // Adding up the lengths makes the loop depend on each returned breed; the reference sums
        // the same way.
        size_t n = 0;
        for (const auto& [nMarket, code] : setup.pairs)
            n += setup.core->GetBreedTypeStr3(nMarket, code).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BreedClassify_Ours)->Unit(benchmark::kMillisecond);

// compare clips the range to the length of s, so a code shorter than the prefix is simply unequal:
// "60" does not begin with "688".
bool Begins(const std::string& s, const char* p) {
    return s.compare(0, std::strlen(p), p) == 0;
}

// The same rules written out once, with the switch read before the loop.
const char* DirectBreed(int16_t nMarket, const std::string& c, bool bSwitch) {
    if (c.empty()) return "NONE";
    // Missing characters read as 0, which matches none of the digit tests, so short codes fall
    // through without reading past the end.
    const char c0 = c[0], c1 = c.size() > 1 ? c[1] : 0, c2 = c.size() > 2 ? c[2] : 0,
               c3 = c.size() > 3 ? c[3] : 0;
    if (nMarket == 0) {
        // No two tests for market 0 overlap, so their order does not affect the result. 159xxx
        // gives JYSJJ, 399xxx JYSZS, 131xxx ZQHG, 123xxx ABOTHER and 300xxx CYB.
        if (c0 == '1' && c1 >= '5' && c1 <= '8') return "JYSJJ";
        if (c0 == '3' && c1 == '9') return "JYSZS";
        if (Begins(c, "131")) return "ZQHG";
        if (Begins(c, "12")) return "ABOTHER";
        if (Begins(c, "30")) return "CYB";
        if (Begins(c, "00")) return "AGG";
        if (Begins(c, "20")) return "BGG";
        return "ABOTHER";
    }
    if (nMarket == 1) {
        if (c0 == '5') return "JYSJJ";
        // Codes under 880 split on the fourth digit: 880300 gives HYBKZS and 880012 gives BKZS.
        if (c0 == '8' && c1 == '8' && c2 == '0') return c3 == '3' || c3 == '4' ? "HYBKZS" : "BKZS";
        if (c0 == '8' && c1 == '8' && c2 == '1') return "HYBKZS";
        if (Begins(c, "204")) return "ZQHG";
        if (Begins(c, "11") || Begins(c, "132")) return "ABOTHER";
        // Base 10 keeps leading zeros from meaning octal: 000012 is 12, below 1000, so JYSZS. Text
        // that starts with no number converts to 0 and lands there too.
        const long n = std::strtol(c.c_str(), nullptr, 10);
        if (n < 1000 || n > 989999) return "JYSZS";
        if (Begins(c, "688") || Begins(c, "689") || Begins(c, "787") || Begins(c, "789") ||
            Begins(c, "795") || Begins(c, "796") || Begins(c, "785") || Begins(c, "706"))
            return "KCB";
        // Has to follow the list above, or 688 and 689 would be taken as AGG.
        if (c0 == '6') return "AGG";
        if (Begins(c, "900")) return "BGG";
        return "ABOTHER";
    }
    if (nMarket == 37 || nMarket == 44) {
        // With the switch off, an 899 or NQ code gets the plain answer of its market.
        if (bSwitch && (Begins(c, "899") || Begins(c, "NQ"))) return "SBZS";
        return nMarket == 37 ? "SIMPLE" : "SBGG";
    }
    return "NONE";
}

void BM_BreedClassify_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        const std::optional<std::string> value =
            QimQsCfg::sharedInstance().GetValue("HQ", "HQGGSUPGZZS", platform::TextEncoding::kUtf8);
        // A missing value, or one that atoi reads as zero or less, means off. The read is inside
        // the clock but happens once for a million pairs.
        const bool bSwitch = value && std::atoi(value->c_str()) > 0;
        size_t n = 0;
        for (const auto& [nMarket, code] : setup.pairs)
            n += std::strlen(DirectBreed(nMarket, code, bSwitch));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BreedClassify_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
