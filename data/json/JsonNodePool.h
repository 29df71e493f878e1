// The process-wide pool of JSON nodes and children containers. Nodes and
// containers never go to the heap one by one: they live in the nodes of four
// lists (value nodes, object member lists, array element arrays, and a
// string list nothing fills) with 1024 list nodes per chunk, and returned
// ones are reused. The pool is made by a static initialiser and torn down at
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

// Live counts, for tests: value nodes, member lists, element arrays.
void GetLiveCounts(int* pnNodes, int* pnLists, int* pnArrays);

}  // namespace json_pool
