// Look-ups of the interface configuration: GetUIItem and GetFrameItemByRunTag
// of the last item (in pre-order) of a 5,000-item configuration, against a
// direct recursive pre-order search over plain nodes holding std::string IDs
// (nodes in place in their parents' vectors), and against the same search
// over nodes held as the configuration must hold its items ("SameWork").
#include <benchmark/benchmark.h>

#include <memory>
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

// A node as the configuration holds an item: pages keep items and child
// lists and change them in place, so each item is a shared block of its
// own (an item's size: its other fields behind the two texts and the list)
// and its children a shared list of shared references, made for every item
// as an item makes its lists.
struct SharedNode {
    std::string id;
    std::string runTag;
    std::shared_ptr<std::vector<std::shared_ptr<SharedNode>>> children =
        std::make_shared<std::vector<std::shared_ptr<SharedNode>>>();
    char rest[sizeof(QimItemInfo) - 2 * sizeof(std::string) - sizeof(QimItemList)] = {};
    std::shared_ptr<std::vector<std::string>> toolbar =
        std::make_shared<std::vector<std::string>>();
};
using SharedList = std::shared_ptr<std::vector<std::shared_ptr<SharedNode>>>;

void Share(const std::vector<Node>& nodes, const SharedList& list) {
    for (const Node& node : nodes) {
        auto pNode = std::make_shared<SharedNode>();
        pNode->id = node.id;
        pNode->runTag = node.runTag;
        Share(node.children, pNode->children);
        list->push_back(std::move(pNode));
    }
}

struct Scaled {
    Scaled() {
        info.LoadXmlText(ScaledConfig(&nodes));
        Share(nodes, shared);
        const std::string last = std::to_string(kTabs * (1 + kChildren * (1 + kGrandchildren)) - 1);
        lastID = std::string("I").append(last);
        lastTag = std::string("R").append(last);
    }
    FrameConfigInfo info;
    std::vector<Node> nodes;
    SharedList shared = std::make_shared<std::vector<std::shared_ptr<SharedNode>>>();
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

const SharedNode* SearchShared(const SharedList& list, const std::string SharedNode::*field,
                               const std::string& text) {
    for (const std::shared_ptr<SharedNode>& pNode : *list) {
        if (!pNode) continue;
        if ((*pNode).*field == text) return pNode.get();
        if (const SharedNode* pFound = SearchShared(pNode->children, field, text)) return pFound;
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

template <const std::string SharedNode::*Field, Wanted Last>
void LookupRefSameWork(benchmark::State& state) {
    const Scaled& config = Config();
    for (auto _ : state) {
        const SharedNode* pNode = SearchShared(config.shared, Field, config.*Last);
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
void (&BM_LookupID_RefSameWork)(benchmark::State&) =
    LookupRefSameWork<&SharedNode::id, &Scaled::lastID>;
BENCHMARK(BM_LookupID_RefSameWork);
void (&BM_LookupRunTag_Ours)(benchmark::State&) =
    LookupOurs<&FrameConfigInfo::GetFrameItemByRunTag, &Scaled::lastTag>;
BENCHMARK(BM_LookupRunTag_Ours);
void (&BM_LookupRunTag_Ref)(benchmark::State&) = LookupRef<&Node::runTag, &Scaled::lastTag>;
BENCHMARK(BM_LookupRunTag_Ref);
void (&BM_LookupRunTag_RefSameWork)(benchmark::State&) =
    LookupRefSameWork<&SharedNode::runTag, &Scaled::lastTag>;
BENCHMARK(BM_LookupRunTag_RefSameWork);

}  // namespace
