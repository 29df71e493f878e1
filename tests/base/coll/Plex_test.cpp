#include "base/coll/Plex.h"

#include <gtest/gtest.h>

namespace {

TEST(ClibBuffer, AllocSizeZeroAndFree) {
    TClibBuffer buf;
    EXPECT_TRUE(buf.Alloc(0));
    EXPECT_EQ(buf.m_pBytes, nullptr);
    EXPECT_EQ(buf.m_nBytes, 0u);
    buf.Free();  // empty stays empty
    EXPECT_EQ(buf.m_pBytes, nullptr);

    ASSERT_TRUE(buf.Alloc(32));
    EXPECT_NE(buf.m_pBytes, nullptr);
    EXPECT_EQ(buf.m_nBytes, 32u);
    buf.m_pBytes[0] = 7;
    ASSERT_TRUE(buf.Realloc(64));
    EXPECT_EQ(buf.m_pBytes[0], 7);
    EXPECT_EQ(buf.m_nBytes, 64u);
    buf.Free();
    EXPECT_EQ(buf.m_nBytes, 0u);
}

TEST(ClibPlex, ChainLinksNewestFirst) {
    TClibPlex* pHead = nullptr;
    TClibPlex* p1 = TClibPlex::Create(pHead, 4, 16);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->pNext, nullptr);
    EXPECT_EQ(pHead, p1);
    TClibPlex* p2 = TClibPlex::Create(pHead, 4, 16);
    EXPECT_EQ(p2->pNext, p1);
    EXPECT_EQ(pHead, p2);
    EXPECT_EQ(static_cast<char*>(p2->data()) - reinterpret_cast<char*>(p2), 8);
    TClibPlex::FreeDataChain(pHead);
    TClibPlex::FreeDataChain(nullptr);
}

TEST(ClibPlex, WrappingSizeIsRefused) {
    TClibPlex* pHead = nullptr;
    EXPECT_EQ(TClibPlex::Create(pHead, 0x10000, 0x10000), nullptr);
    EXPECT_EQ(pHead, nullptr);
}

struct Node {
    Node* pNext;
    int value;
};

TEST(ClibPlex, RefillHandsOutFirstNodeFirstAndReusesFreed) {
    TClibPlex* pChunks = nullptr;
    Node* pFree = nullptr;
    ASSERT_TRUE(clibRefillFreeList(pChunks, pFree, 3));
    Node* base = static_cast<Node*>(pChunks->data());
    auto take = [&]() {
        Node* n = pFree;
        pFree = n->pNext;
        return n;
    };
    Node* n0 = take();
    EXPECT_EQ(n0, base + 0);
    // A node given back before node 1 is taken is handed out next.
    n0->pNext = pFree;
    pFree = n0;
    EXPECT_EQ(take(), base + 0);
    EXPECT_EQ(take(), base + 1);
    EXPECT_EQ(take(), base + 2);
    EXPECT_EQ(pFree, nullptr);
    TClibPlex::FreeDataChain(pChunks);
}

}  // namespace
