// Broker list: LoadTradeXML of a 150-broker file, against a direct libxml2
// XPath walk reading the same attributes of the same file into plain
// structs (the same parse options: no entities, no DTD, no network).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

#include "bench/trade/core/CoreBenchWorld.h"

namespace {

// Both cases load the broker list once per iteration: BM_Brokers_Ours through the core's
// LoadTradeXMLFile, BM_Brokers_Ref by reading the text, parsing it and walking it with XPath. In
// the walk, Each runs a path and calls back per node, Attr fetches one attribute, and nested Each
// calls fill one PlainBroker before it is appended. The structs hold copied strings, so nothing in
// them points into the document when it is freed.
struct PlainBranch {
    std::string hostType, id, name;
};
struct PlainMode {
    std::string accountType, prompt, hostTypes;
};
struct PlainRange {
    std::string id, prefix;
};
struct PlainBroker {
    std::string attrs[12];
    std::vector<PlainMode> modes;
    std::vector<PlainBranch> branches;
    std::string maxLen, mustLen, headLen;
    std::vector<PlainRange> ranges;
    std::vector<PlainMode> security;
    std::vector<PlainBranch> agreements;
};

// A missing attribute and an empty one both give an empty string. xmlGetProp returns an allocated
// copy, which has to be freed here.
std::string Attr(xmlNodePtr node, const char* pszName) {
    xmlChar* p = xmlGetProp(node, BAD_CAST pszName);
    if (p == nullptr) return std::string();
    std::string out(reinterpret_cast<const char*>(p));
    xmlFree(p);
    return out;
}

// A failed evaluation or an empty result means no calls of fn. The node set is complete before the
// first call, so fn may itself call Each on the same ctx.
template <class Fn>
void Each(xmlXPathContextPtr ctx, xmlNodePtr node, const char* pszPath, Fn fn) {
    xmlXPathObjectPtr found = xmlXPathNodeEval(node, BAD_CAST pszPath, ctx);
    if (found == nullptr) return;
    if (found->nodesetval != nullptr) {
        for (int i = 0; i < found->nodesetval->nodeNr; ++i)
            fn(found->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(found);
}

void BM_Brokers_Ours(benchmark::State& state) {
    // Fetched before the loop, so the work of TheWorld() is not timed.
    QimJyCoreV2& core = *corebench::TheWorld().core;
    for (auto _ : state) {
        if (!core.LoadTradeXMLFile()) state.SkipWithError("load");
        benchmark::DoNotOptimize(core.jyqsinfos().data());
    }
}
BENCHMARK(BM_Brokers_Ours);

void BM_Brokers_Ref(benchmark::State& state) {
    const std::string path = corebench::TheWorld().home + "jycfg/eTrade.xml";
    static const char* const kAttrs[12] = {
        "QsTag",    "ClassificationName", "QsId",     "JyFlag",   "QsJc",     "QsBs",
        "PtjySite", "XyjySite",           "GgjySite", "QhjySite", "QqjySite", "MnjySite"};
    for (auto _ : state) {
        // Read inside the loop, so that file access counts in the reference's time too.
        const std::string text = corebench::ReadText(path);
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        std::vector<PlainBroker> brokers;
        // The leading // searches from the document root whatever node is passed; the ./ paths
        // below start at their own node.
        Each(ctx, xmlDocGetRootElement(doc), "//Classification/ITEM", [&](xmlNodePtr item) {
            PlainBroker b;
            for (int i = 0; i < 12; ++i)
                b.attrs[i] = Attr(item, kAttrs[i]);
            Each(ctx, item, "./LoginMode/ITEM", [&](xmlNodePtr n) {
                b.modes.push_back({Attr(n, "AccountType"), Attr(n, "Prompt"), Attr(n, "HostType")});
            });
            Each(ctx, item, "./Branch/ITEM", [&](xmlNodePtr n) {
                b.branches.push_back({Attr(n, "HostType"), Attr(n, "ID"), Attr(n, "Name")});
            });
            // Were there several BranchMap elements, the last one's lengths would stay while the
            // ranges of all would add up.
            Each(ctx, item, "./BranchMap", [&](xmlNodePtr n) {
                b.maxLen = Attr(n, "MAXACCOUNTLEN");
                b.mustLen = Attr(n, "MUSTACCOUNTLEN");
                b.headLen = Attr(n, "HEADLEN");
                Each(ctx, n, "./yybs/ITEM", [&](xmlNodePtr r) {
                    b.ranges.push_back({Attr(r, "ID"), Attr(r, "Prefix")});
                });
            });
            Each(ctx, item, "./SecurityMode/ITEM", [&](xmlNodePtr n) {
                b.security.push_back({Attr(n, "SecurityType"), Attr(n, "Prompt"), ""});
            });
            Each(ctx, item, "./Dlxy/ITEM", [&](xmlNodePtr n) {
                // Reuses PlainBranch: hostType holds the date and the Url joined into one string.
                b.agreements.push_back(
                    {Attr(n, "UpdateDate") + Attr(n, "Url"), Attr(n, "ID"), Attr(n, "Name")});
            });
            brokers.push_back(std::move(b));
        });
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
        // A count other than kBrokers marks the run as failed, so a walk that missed items gives
        // no reference time.
        if (brokers.size() != static_cast<size_t>(corebench::kBrokers)) state.SkipWithError("walk");
        benchmark::DoNotOptimize(brokers.data());
    }
}
BENCHMARK(BM_Brokers_Ref);

}  // namespace
