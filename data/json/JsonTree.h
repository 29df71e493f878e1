// Steps of the value tree shared by the JSON reader and writer, beside the
// public handle functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/json/JsonNodePool.h"

// A hash of nLen bytes from the length and the first and last eight bytes,
// in a few steps whatever the length: texts that share them only cost a
// comparison where they are told apart.
inline uint64_t JsonTextHash(const char* p, int nLen) {
    uint64_t nHead = 0;
    uint64_t nTail = 0;
    if (nLen >= 8) {
        std::memcpy(&nHead, p, 8);
        std::memcpy(&nTail, p + nLen - 8, 8);
    } else if (nLen >= 4) {
        uint32_t n4;
        std::memcpy(&n4, p, 4);
        nHead = n4;
        std::memcpy(&n4, p + nLen - 4, 4);
        nTail = n4;
    } else if (nLen > 0) {
        nHead = static_cast<BYTE>(p[0]) | static_cast<BYTE>(p[nLen / 2]) << 8 |
                static_cast<uint64_t>(static_cast<BYTE>(p[nLen - 1])) << 16;
    }
    return (nHead ^ (nTail * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(nLen)) *
           0xC2B2AE3D27D4EB4Full;
}

// As JsonCreateChild(NULL, NULL, nType), the node taken from the batch.
JsonNode* JsonNewNode(json_pool::CTakeBatch& batch, int nType);

// As JsonAppendChild, but the container takes over the caller's reference
// to the child instead of adding one. FALSE, the reference still the
// caller's, when it cannot.
BOOL JsonAdoptChild(JsonNode* hContainer, JsonNode* hChild);

// The member names of one object while it is read. In a small object the
// names' hashes are kept in a row, and only a name whose hash is there
// already is searched member by member as JsonAdoptChild does; past
// kIndexFrom members the names go into a hash table, so that reading an
// object of n members takes O(n), not O(n^2). The object must change only
// through Adopt while the index lives.
class CJsonMemberIndex {
public:
    static constexpr int kIndexFrom = 16;
    // As JsonAdoptChild (which it is for anything but an object): a member
    // of the same name is replaced in its place.
    bool Adopt(JsonNode* pObject, JsonNode* pChild);

private:
    struct Slot {
        UINT nHash;
        TClibPosition pos;  // NULL: free
    };
    void Build(JsonMemberList* pList);
    void Grow(JsonMemberList* pList);
    Slot* Find(JsonMemberList* pList, const TClibStr& name, UINT nHash);
    bool AdoptSmall(JsonNode* pObject, JsonMemberList* pList, JsonNode* pChild);
    std::vector<Slot> m_slots;  // a power of two, at most half full
    size_t m_nUsed = 0;
    UINT m_anSmall[kIndexFrom];  // the hashes of the first members' names
    int m_nSmall = 0;            // -1: members not seen by Adopt, searched one by one
};

// A container's children: the member list of an object, the element array
// of an array; NULL for other nodes.
inline JsonMemberList* JsonMembersOf(const JsonNode* h) {
    return h != nullptr && (h->bTypeFlags & JT_TYPE_MASK) == JT_OBJECT
               ? static_cast<JsonMemberList*>(h->pChildren)
               : nullptr;
}
inline JsonElementArray* JsonElementsOf(const JsonNode* h) {
    return h != nullptr && (h->bTypeFlags & JT_TYPE_MASK) == JT_ARRAY
               ? static_cast<JsonElementArray*>(h->pChildren)
               : nullptr;
}
