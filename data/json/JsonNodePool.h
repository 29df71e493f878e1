// The process-wide pool of JSON nodes and children containers. Nodes and
// containers never go to the heap one by one: they live in the slots of four
// lists (value nodes, object member lists, array element arrays, and a
// string list nothing fills) with 1024 slots per chunk, and returned ones
// are reused. The pool is made by a static initialiser and torn down at
// exit; before and after, allocation yields NULL and returning does nothing.
// Any thread: one plain lock, held for one operation at a time (a leaf lock).
#pragma once

#include "base/coll/ClibArray.h"
#include "base/coll/ClibList.h"
#include "data/json/JsonNode.h"

typedef TClibList<void*> JsonMemberList;     // member handles in member order
typedef TClibArray<void*> JsonElementArray;  // element handles by index

namespace json_pool {

// A node with one reference, type JT_NULL, no flags, parent, name, text or
// children, index 0; NULL when none can be had.
JsonNode* AllocNode();
// Returns a node whose fields are already released (its strings are emptied
// here); nothing when the pool is not valid.
void FreeNode(JsonNode* pNode);
// An empty member list (chunk size 10) or element array; NULL when none.
JsonMemberList* AllocMemberList();
JsonElementArray* AllocElementArray();
// Take back an emptied container.
void FreeMemberList(JsonMemberList* pList);
void FreeElementArray(JsonElementArray* pArray);

// Gathers nodes and containers to give back, and gives them back in groups
// under one hold of the lock (freeing a large tree would otherwise take the
// lock once per node). Node strings and container contents are released as
// they are added. Whatever is left goes back when the batch goes.
class CReturnBatch {
public:
    CReturnBatch() = default;
    ~CReturnBatch() { Flush(); }
    CReturnBatch(const CReturnBatch&) = delete;
    CReturnBatch& operator=(const CReturnBatch&) = delete;

    void AddNode(JsonNode* pNode);
    void AddMemberList(JsonMemberList* pList);
    void AddElementArray(JsonElementArray* pArray);
    void Flush();

private:
    static constexpr int kBatch = 64;
    JsonNode* m_nodes[kBatch];
    JsonMemberList* m_lists[kBatch];
    JsonElementArray* m_arrays[kBatch];
    int m_nNodes = 0;
    int m_nLists = 0;
    int m_nArrays = 0;
};

// Takes value nodes, member lists and element arrays for one reader in
// groups under one hold of the lock, each group twice the last (up to
// kMax), so that a small document takes few; what is not handed out goes
// back when the batch goes. One thread.
class CTakeBatch {
public:
    CTakeBatch() = default;
    ~CTakeBatch();
    CTakeBatch(const CTakeBatch&) = delete;
    CTakeBatch& operator=(const CTakeBatch&) = delete;

    // As the functions of the same names above.
    JsonNode* AllocNode();
    JsonMemberList* AllocMemberList();
    JsonElementArray* AllocElementArray();

private:
    static constexpr int kFirst = 8;
    static constexpr int kMax = 64;
    template <class T>
    struct CStash {
        T* items[kMax];
        int nNext = 0;
        int nCount = 0;
        int nWant = kFirst;
    };
    CStash<JsonNode> m_nodes;
    CStash<JsonMemberList> m_lists;
    CStash<JsonElementArray> m_arrays;
};

// Live counts, for tests: value nodes, member lists, element arrays.
void GetLiveCounts(int* pnNodes, int* pnLists, int* pnArrays);

}  // namespace json_pool
