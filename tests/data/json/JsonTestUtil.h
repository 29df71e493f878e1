// Helpers of the JSON tests: texts of nodes, and the pool's live counts to
// show that a test left no node behind.
#pragma once

#include <string>

#include "data/json/JsonNode.h"
#include "data/json/JsonNodePool.h"

inline std::string CompactText(JsonNode* h) {
    TClibStr str;
    JsonToText(h, TRUE, str);
    return std::string(str.Str(), str.GetLength());
}

inline std::string PrettyText(JsonNode* h) {
    TClibStr str;
    JsonToText(h, FALSE, str);
    return std::string(str.Str(), str.GetLength());
}

inline int LiveNodes() {
    int nNodes = 0;
    json_pool::GetLiveCounts(&nNodes, nullptr, nullptr);
    return nNodes;
}

// Fails the test when nodes made while it lived were not all given back.
class NoNodeLeft {
public:
    NoNodeLeft() : m_nBefore(LiveNodes()) {}
    ~NoNodeLeft() { EXPECT_EQ(LiveNodes(), m_nBefore) << "nodes left behind"; }

private:
    int m_nBefore;
};
