#include "base/coll/ClibSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "tests/base/coll/CollKeys.h"
#include "tests/support/VerifyCapture.h"

namespace {

// Sees the storage a set holds; the storage itself is the behaviour under test.
template <class K>
class SetProbe : public TClibSet<K> {
public:
    using TClibSet<K>::TClibSet;
    bool HasTable() const { return this->m_pHashTable != nullptr; }
    bool HasChunks() const { return this->m_pChunks != nullptr; }
    UINT TableSize() const { return this->m_nTableSize; }
    UINT Bucket(K key) const {
        UINT nBucket;
        this->FindNode(key, nBucket);
        return nBucket;
    }
};

template <class K>
std::vector<K> KeysInOrder(const TClibSet<K>& set) {
    std::vector<K> keys;
    TClibPosition pos = set.GetStartPosition();
    while (pos != nullptr) {
        K key{};
        set.GetNext(pos, key);
        keys.push_back(key);
    }
    return keys;
}

template <class K>
class ClibSetEvery : public testing::Test {};
typedef testing::Types<WORD, DWORD, void*> SetEveryInstantiation;
TYPED_TEST_SUITE(ClibSetEvery, SetEveryInstantiation);

TYPED_TEST(ClibSetEvery, AddFindIterateRemove) {
    typedef TypeParam K;
    for (int nChunk : {1, 3, 10}) {
        SetProbe<K> set(nChunk, 0);
        const int kCount = 100;
        for (int i = 0; i < kCount; ++i) {
            set.Add(Make<K>(i));
            set.Add(Make<K>(i));  // a present key changes nothing
        }
        EXPECT_EQ(set.GetCount(), kCount);
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(set.Lookup(Make<K>(i))) << i;
            EXPECT_TRUE(set.Contains(Make<K>(i))) << i;
        }
        EXPECT_FALSE(set.Lookup(Make<K>(kCount)));

        std::set<K> seen;
        UINT nLastBucket = 0;
        for (K key : KeysInOrder(set)) {
            EXPECT_GE(set.Bucket(key), nLastBucket);  // bucket order
            nLastBucket = set.Bucket(key);
            seen.insert(key);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), kCount);

        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(set.RemoveKey(Make<K>(i)));
        EXPECT_FALSE(set.RemoveKey(Make<K>(0)));
        EXPECT_EQ(set.GetCount(), 0);
        EXPECT_EQ(set.GetStartPosition(), nullptr);
        EXPECT_FALSE(set.HasTable());
        EXPECT_FALSE(set.HasChunks());
    }
}

TEST(ClibSet, RemovingTheOnlyKeyFreesStorageAndLookupAllocatesNothing) {
    SetProbe<DWORD> set(10, 0);
    set.Add(42);
    EXPECT_TRUE(set.HasTable());
    EXPECT_TRUE(set.HasChunks());
    EXPECT_TRUE(set.RemoveKey(42));
    EXPECT_FALSE(set.HasTable());
    EXPECT_FALSE(set.HasChunks());
    EXPECT_FALSE(set.Lookup(42));
    EXPECT_FALSE(set.HasTable());
    EXPECT_EQ(set.TableSize(), 17u);
}

TEST(ClibSet, OwnerMayKeepStorageWhenEmpty) {
    SetProbe<DWORD> set(4, 0);
    set.m_bFreeWhenEmpty = false;
    set.Add(1);
    set.Add(2);
    EXPECT_TRUE(set.RemoveKey(1));
    EXPECT_TRUE(set.RemoveKey(2));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(set.HasTable());
    EXPECT_TRUE(set.HasChunks());
    set.Add(3);  // reuses a node of the kept chunk
    EXPECT_TRUE(set.Lookup(3));
    EXPECT_FALSE(set.Lookup(1));
    set.RemoveAll();
    EXPECT_FALSE(set.HasTable());
    EXPECT_FALSE(set.HasChunks());
}

TEST(ClibSet, SharedBucketsIterateNewestFirst) {
    // WORD keys, shift 0: 3 and 20 are both bucket 3 of 17.
    SetProbe<WORD> words(1, 0);
    words.Add(3);
    words.Add(20);
    EXPECT_EQ(words.Bucket(3), words.Bucket(20));
    EXPECT_EQ(KeysInOrder(words), (std::vector<WORD>{20, 3}));

    // Pointer keys ignore the shift and drop the low four bits.
    SetProbe<void*> pointers(1, 7);
    void* p1 = reinterpret_cast<void*>(0x1230);
    void* p2 = reinterpret_cast<void*>(0x123F);
    pointers.Add(p1);
    pointers.Add(p2);
    EXPECT_EQ(pointers.Bucket(p1), pointers.Bucket(p2));
    EXPECT_EQ(KeysInOrder(pointers), (std::vector<void*>{p2, p1}));

    // The shift applies to number keys: 0x20000 >> 16 is 2, ahead of 5.
    TClibSet<DWORD> shifted(1, 16);
    shifted.Add(5);
    shifted.Add(0x20000);
    shifted.Add(0x10000);
    EXPECT_EQ(KeysInOrder(shifted), (std::vector<DWORD>{5, 0x10000, 0x20000}));
}

TEST(ClibSet, InitHashTableSizesAnEmptySetOnly) {
    SetProbe<DWORD> set(10, 0);
    set.InitHashTable(256, true);
    EXPECT_TRUE(set.HasTable());
    EXPECT_EQ(set.TableSize(), 256u);
    set.Add(300);
    EXPECT_EQ(set.Bucket(300), 300u % 256u);

    VerifyCapture capture;
    set.InitHashTable(64, true);  // refused: the set holds a key
    EXPECT_TRUE(capture.Saw("m_nCount == 0"));
    EXPECT_EQ(set.TableSize(), 256u);
    EXPECT_TRUE(set.Lookup(300));
}

TEST(ClibSet, WalkOfAnEmptySetIsReported) {
    TClibSet<void*> set(1, 0);
    VerifyCapture capture;
    TClibPosition pos = CLIB_BEFORE_START_POSITION;
    void* key = nullptr;
    set.GetNext(pos, key);
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(capture.Saw("pAssocRet!=NULL"));
}

}  // namespace
