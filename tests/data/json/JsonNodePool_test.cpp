#include "data/json/JsonNodePool.h"

#include <gtest/gtest.h>

#include "tests/data/json/JsonTestUtil.h"

namespace {

void Counts(int& nNodes, int& nLists, int& nArrays) {
    json_pool::GetLiveCounts(&nNodes, &nLists, &nArrays);
}

TEST(JsonNodePool, NodesAndContainersComeBackWhenReleased) {
    int nNodes, nLists, nArrays;
    Counts(nNodes, nLists, nArrays);
    JsonNode* hRoot = JsonCreateChild(nullptr, nullptr, JT_OBJECT);
    JsonNode* hShared = JsonCreateChild(hRoot, "shared", JT_ARRAY);
    JsonNode* hLeaf = JsonCreateChild(hShared, nullptr, JT_STRING);
    JsonNode* hOther = JsonCreateChild(nullptr, nullptr, JT_ARRAY);
    JsonAppendChild(hOther, hShared);
    int n, l, a;
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes + 4);
    EXPECT_EQ(l, nLists + 1);
    EXPECT_EQ(a, nArrays + 2);

    // The subtree that another tree holds stays when the first goes.
    JsonRelease(hLeaf);
    JsonRelease(hShared);
    JsonRelease(hRoot);
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes + 3);
    EXPECT_EQ(l, nLists);
    EXPECT_EQ(a, nArrays + 2);
    EXPECT_EQ(CompactText(hOther), "[[\"\"]]");
    JsonRelease(hOther);
    Counts(n, l, a);
    EXPECT_EQ(n, nNodes);
    EXPECT_EQ(a, nArrays);

    // A fresh node starts as the pool promises.
    JsonNode* h = json_pool::AllocNode();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->nRefs, 1);
    EXPECT_EQ(h->bTypeFlags, JT_NULL);
    EXPECT_EQ(h->pParent, nullptr);
    EXPECT_EQ(h->nIndex, 0);
    EXPECT_EQ(h->pChildren, nullptr);
    EXPECT_EQ(h->strName.GetLength(), 0);
    JsonRelease(h);
}

}  // namespace
