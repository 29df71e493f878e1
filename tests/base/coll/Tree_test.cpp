#include "base/coll/Tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts of the items below an item, in sibling order.
std::string Children(const TTree& tree, HTREEITEM hItem) {
    std::string s;
    for (HTREEITEM h = tree.GetChildItem(hItem); h != nullptr; h = tree.GetNextSiblingItem(h))
        s += tree.GetItemText(h);
    return s;
}

// A tree counting its hooks.
class CountingTree : public TTree {
public:
    ~CountingTree() override { DeleteAllItems(); }
    void OnInsertItem(HTREEITEM, TTREE_ITEM*) override { ++m_nInserted; }
    void OnDeleteItem(HTREEITEM, TTREE_ITEM* pRecord) override {
        m_deleted += pRecord->pszText != nullptr ? pRecord->pszText : "-";
    }
    int m_nInserted = 0;
    std::string m_deleted;
};

TEST(TTree, InsertPositions) {
    TTree tree;
    HTREEITEM hA = tree.InsertItem("A", 1, TVI_ROOT, TVI_LAST);
    HTREEITEM hB = tree.InsertItem("B", 2, nullptr, TVI_LAST);
    tree.InsertItem("C", 3, TVI_ROOT, TVI_LAST);
    tree.InsertItem("D", 4, TVI_ROOT, TVI_FIRST);
    EXPECT_EQ(Children(tree, TVI_ROOT), "DABC");
    tree.InsertItem("E", 5, TVI_ROOT, hB);
    EXPECT_EQ(Children(tree, TVI_ROOT), "DABEC");
    HTREEITEM hA1 = tree.InsertItem("a1", 0, hA, TVI_LAST);
    // After an item of another parent: nothing.
    EXPECT_EQ(tree.InsertItem("X", 0, TVI_ROOT, hA1), nullptr);
    EXPECT_EQ(tree.InsertItem("X", 0, hA, hB), nullptr);
    tree.InsertItem("a0", 0, hA, nullptr);  // NULL: first
    EXPECT_EQ(Children(tree, hA), "a0a1");
    EXPECT_EQ(tree.GetCount(), 7);
    EXPECT_EQ(tree.GetChildCount(TVI_ROOT), 5);
    EXPECT_EQ(tree.GetItemData(hB), 2u);
    EXPECT_EQ(tree.GetItemExtra(hB), 0u);
    EXPECT_EQ(tree.GetParentItem(hA1), hA);
    EXPECT_EQ(tree.GetParentItem(hA), nullptr);
    EXPECT_EQ(tree.GetRootItem(hA1), hA);
    EXPECT_TRUE(tree.ItemHasChildren(hA));
    EXPECT_FALSE(tree.ItemHasChildren(hB));
    EXPECT_TRUE(tree.ItemHasChildren(TVI_ROOT));
    EXPECT_EQ(tree.GetItemRecord(TVI_ROOT), nullptr);
    EXPECT_STREQ(tree.GetItemRecord(hB)->pszText, "B");
    EXPECT_STREQ(tree.GetItemText(nullptr), "");
}

TEST(TTree, DepthFirstOrderBothWays) {
    TTree tree;
    HTREEITEM hA = tree.InsertItem("A", 0, TVI_ROOT, TVI_LAST);
    HTREEITEM hB = tree.InsertItem("B", 0, TVI_ROOT, TVI_LAST);
    HTREEITEM hA1 = tree.InsertItem("a1", 0, hA, TVI_LAST);
    tree.InsertItem("x", 0, hA1, TVI_LAST);
    tree.InsertItem("a2", 0, hA, TVI_LAST);
    std::string forward;
    for (HTREEITEM h = tree.GetNextItem(TVI_ROOT, TVGN_NEXTVISIBLE); h != nullptr;
         h = tree.GetNextItem(h, TVGN_NEXTVISIBLE))
        forward += std::string(tree.GetItemText(h)) + " ";
    EXPECT_EQ(forward, "A a1 x a2 B ");
    std::string backward;
    for (HTREEITEM h = tree.GetNextItem(TVI_ROOT, TVGN_PREVIOUSVISIBLE); h != nullptr;
         h = tree.GetNextItem(h, TVGN_PREVIOUSVISIBLE))
        backward += std::string(tree.GetItemText(h)) + " ";
    EXPECT_EQ(backward, "B a2 x a1 A ");
    EXPECT_STREQ(tree.GetItemText(tree.GetNextItem(hB, TVGN_PREVIOUSVISIBLE)), "a2");
    EXPECT_EQ(tree.GetNextItem(hB, TVGN_PREVIOUS), hA);
    EXPECT_EQ(tree.GetNextItem(hA, TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(tree.GetNextItem(hA, TVGN_CHILD), hA1);
    EXPECT_EQ(tree.GetNextItem(hA1, TVGN_PARENT), hA);
    EXPECT_EQ(tree.GetNextItem(hA1, TVGN_ROOT), hA);
    EXPECT_EQ(tree.GetNextItem(hA, 9), nullptr);
}

TEST(TTree, DeletingTakesTheSubtreeThroughTheHook) {
    CountingTree tree;
    HTREEITEM hA = tree.InsertItem("A", 0, TVI_ROOT, TVI_LAST);
    HTREEITEM hA1 = tree.InsertItem("1", 0, hA, TVI_LAST);
    tree.InsertItem("x", 0, hA1, TVI_LAST);
    tree.InsertItem("2", 0, hA, TVI_LAST);
    tree.InsertItem("B", 0, TVI_ROOT, TVI_LAST);
    EXPECT_EQ(tree.m_nInserted, 5);
    EXPECT_TRUE(tree.DeleteItem(hA));
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_EQ(tree.m_deleted, "A1x2");
    EXPECT_EQ(Children(tree, TVI_ROOT), "B");
    EXPECT_FALSE(tree.DeleteItem(TVI_ROOT));
    EXPECT_FALSE(tree.DeleteItem(nullptr));
    EXPECT_TRUE(tree.DeleteChildren(TVI_ROOT));
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.m_deleted, "A1x2B");
    HTREEITEM h = tree.InsertItem(nullptr, 0, TVI_ROOT, TVI_LAST);
    EXPECT_STREQ(tree.GetItemText(h), "");
    EXPECT_TRUE(tree.SetItemText(h, "named"));
    EXPECT_TRUE(tree.SetItemData(h, 9));
    EXPECT_FALSE(tree.SetItemText(TVI_ROOT, "x"));
    EXPECT_STREQ(tree.GetItemText(h), "named");
}

int CollectVisitor(TTree* pTree, HTREEITEM hItem, void* pContext, DWORD_PTR* pParam, DWORD_PTR,
                   DWORD_PTR) {
    auto* pTexts = static_cast<std::vector<std::string>*>(pContext);
    std::string text = pTree->GetItemText(hItem);
    pTexts->push_back(text + "@" + std::to_string(*pParam));
    *pParam += 1;  // the children see the depth
    if (text == "skip") return TVWALK_SKIP;
    if (text == "stop") return TVWALK_STOP;
    return TVWALK_DESCEND;
}

TEST(TTree, WalksSkipAndStop) {
    TTree tree;
    HTREEITEM hA = tree.InsertItem("A", 0, TVI_ROOT, TVI_LAST);
    tree.InsertItem("a1", 0, hA, TVI_LAST);
    HTREEITEM hSkip = tree.InsertItem("skip", 0, TVI_ROOT, TVI_LAST);
    tree.InsertItem("hidden", 0, hSkip, TVI_LAST);
    tree.InsertItem("C", 0, TVI_ROOT, TVI_LAST);
    std::vector<std::string> texts;
    EXPECT_EQ(tree.WalkChildren(CollectVisitor, &texts, TVI_ROOT, 0), TVWALK_DESCEND);
    EXPECT_EQ(texts, (std::vector<std::string>{"A@0", "a1@1", "skip@0", "C@0"}));

    tree.InsertItem("stop", 0, hA, TVI_FIRST);
    texts.clear();
    EXPECT_EQ(tree.Walk(CollectVisitor, &texts, hA, 5, 0), TVWALK_STOP);
    EXPECT_EQ(texts, (std::vector<std::string>{"A@5", "stop@6"}));
    texts.clear();
    EXPECT_EQ(tree.Walk(CollectVisitor, &texts, hSkip, 0, 0), TVWALK_SKIP);
    EXPECT_EQ(texts, (std::vector<std::string>{"skip@0"}));
}

}  // namespace
