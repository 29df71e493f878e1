// Look-ups of the interface configuration: GetUIItem and GetFrameItemByRunTag
// of the last item (in pre-order) of a 5,000-item configuration, against a
// direct recursive pre-order search over plain nodes holding std::string IDs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/config/FrameConfigInfo.h"

namespace {

// 50 frame items, each with 9 children of 10 grandchildren: 5,000 items,
// "I<n>" and "R<n>" numbered in pre-order.
constexpr int kTabs = 50;
constexpr int kChildren = 9;
constexpr int kGrandchildren = 10;

struct Node {
    std::string id;
    std::string runTag;
    std::vector<Node> children;
};

std::string ScaledConfig(std::vector<Node>* pNodes) {
    std::string xml = "<Root><UI><Nav><Frame FirstItem='I0'>\n";
    int n = 0;
    auto open = [&](std::vector<Node>* pList) {
        const std::string num = std::to_string(n++);
        std::string id("I");
        id.append(num);
        std::string tag("R");
        tag.append(num);
        xml.append("<Item ID='").append(id).append("' RunTag='").append(tag);
        xml.append("' Title='t").append(num).append("' Type='HQGG'>");
        pList->push_back({id, tag, {}});
        return &pList->back().children;
    };
    for (int t = 0; t < kTabs; ++t) {
        std::vector<Node>* pChildren = open(pNodes);
        for (int c = 0; c < kChildren; ++c) {
            std::vector<Node>* pGrand = open(pChildren);
            for (int g = 0; g < kGrandchildren; ++g) {
                open(pGrand);
                xml += "</Item>";
            }
            xml += "</Item>\n";
        }
        xml += "</Item>\n";
    }
    xml += "</Frame></Nav></UI></Root>\n";
    return xml;
}

struct Scaled {
    Scaled() {
        info.LoadXmlText(ScaledConfig(&nodes));
        const std::string last = std::to_string(kTabs * (1 + kChildren * (1 + kGrandchildren)) - 1);
        lastID = std::string("I").append(last);
        lastTag = std::string("R").append(last);
    }
    FrameConfigInfo info;
    std::vector<Node> nodes;
    std::string lastID;
    std::string lastTag;
};

const Scaled& Config() {
    static const Scaled s_config;
    return s_config;
}

const Node* Search(const std::vector<Node>& nodes, const std::string Node::*field,
                   const std::string& text) {
    for (const Node& node : nodes) {
        if (node.*field == text) return &node;
        if (const Node* pFound = Search(node.children, field, text)) return pFound;
    }
    return nullptr;
}

// One look-up case: ours asks the configuration for the last item, the
// reference searches the plain nodes' field for the same text.
using Finder = QimItemRef (FrameConfigInfo::*)(const std::string&) const;
using Wanted = const std::string Scaled::*;

template <Finder Find, Wanted Last>
void LookupOurs(benchmark::State& state) {
    const Scaled& config = Config();
    for (auto _ : state) {
        QimItemRef item = (config.info.*Find)(config.*Last);
        if (!item) state.SkipWithError("not found");
        benchmark::DoNotOptimize(item);
    }
}

template <const std::string Node::*Field, Wanted Last>
void LookupRef(benchmark::State& state) {
    const Scaled& config = Config();
    for (auto _ : state) {
        const Node* pNode = Search(config.nodes, Field, config.*Last);
        if (pNode == nullptr) state.SkipWithError("not found");
        benchmark::DoNotOptimize(pNode);
    }
}

// Named references, so that the registered names stay those of the cases.
void (&BM_LookupID_Ours)(benchmark::State&) =
    LookupOurs<&FrameConfigInfo::GetUIItem, &Scaled::lastID>;
BENCHMARK(BM_LookupID_Ours);
void (&BM_LookupID_Ref)(benchmark::State&) = LookupRef<&Node::id, &Scaled::lastID>;
BENCHMARK(BM_LookupID_Ref);
void (&BM_LookupRunTag_Ours)(benchmark::State&) =
    LookupOurs<&FrameConfigInfo::GetFrameItemByRunTag, &Scaled::lastTag>;
BENCHMARK(BM_LookupRunTag_Ours);
void (&BM_LookupRunTag_Ref)(benchmark::State&) = LookupRef<&Node::runTag, &Scaled::lastTag>;
BENCHMARK(BM_LookupRunTag_Ref);

}  // namespace
