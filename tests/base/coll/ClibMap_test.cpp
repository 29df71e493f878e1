#include "base/coll/ClibMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/base/coll/CollKeys.h"
#include "tests/support/VerifyCapture.h"

namespace {

// Sees the storage a map holds; the storage itself is the behaviour under test.
template <class K, class V>
class MapProbe : public TClibMap<K, V> {
public:
    using TClibMap<K, V>::TClibMap;
    bool HasTable() const { return this->m_pHashTable != nullptr; }
    bool HasChunks() const { return this->m_pChunks != nullptr; }
    UINT TableSize() const { return this->m_nTableSize; }
    UINT Bucket(typename TClibMap<K, V>::ARG_KEY key) const {
        UINT nBucket;
        this->FindNode(key, nBucket);
        return nBucket;
    }
};

template <class T>
typename TClibArgType<T>::type Arg(const T& t) {
    return ElementArg<T>(t);
}

template <class T>
bool Same(const T& a, const T& b) {
    return CompareElements<T>(&a, &b);
}

template <class Pair>
class ClibMapEvery : public testing::Test {};

template <class K, class V>
struct KV {
    typedef K Key;
    typedef V Value;
};
typedef testing::Types<KV<WORD, DWORD>, KV<WORD, void*>, KV<DWORD, DWORD>, KV<DWORD, void*>,
                       KV<DWORD_PTR, DWORD>, KV<DWORD_PTR, void*>, KV<void*, void*>,
                       KV<void*, DWORD>, KV<TClibStr, DWORD>, KV<TClibStr, void*>,
                       KV<TClibStr, TClibStr>>
    MapEveryInstantiation;
TYPED_TEST_SUITE(ClibMapEvery, MapEveryInstantiation);

TYPED_TEST(ClibMapEvery, InsertFindIterateRemove) {
    typedef typename TypeParam::Key K;
    typedef typename TypeParam::Value V;
    for (int nChunk : {1, 2, 10}) {
        MapProbe<K, V> map(nChunk, 0);
        const int kCount = 100;
        for (int i = 0; i < kCount; ++i) {
            K key = Make<K>(i);
            EXPECT_FALSE(map.SetAt(Arg(key), Arg(Make<V>(i + 1000))));
        }
        EXPECT_EQ(map.GetCount(), kCount);
        for (int i = 0; i < kCount; ++i) {
            V value{};
            ASSERT_TRUE(map.Lookup(Arg(Make<K>(i)), value)) << i;
            EXPECT_TRUE(Same(value, Make<V>(i + 1000)));
        }
        std::set<int> seen;
        TClibPosition pos = map.GetStartPosition();
        UINT nLastBucket = 0;
        while (pos != nullptr) {
            K key{};
            V value{};
            map.GetNextAssoc(pos, key, value);
            UINT nBucket = map.Bucket(Arg(key));
            EXPECT_GE(nBucket, nLastBucket);  // bucket order
            nLastBucket = nBucket;
            for (int i = 0; i < kCount; ++i) {
                if (Same(key, Make<K>(i))) seen.insert(i);
            }
        }
        EXPECT_EQ(static_cast<int>(seen.size()), kCount);
        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(map.RemoveKey(Arg(Make<K>(i))));
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_FALSE(map.HasTable());
        EXPECT_FALSE(map.HasChunks());
    }
}

TEST(ClibMap, NewMapHoldsNothing) {
    MapProbe<DWORD, DWORD> numbers(1, 0);
    DWORD dw = 77;
    EXPECT_FALSE(numbers.Lookup(5, dw));
    EXPECT_EQ(dw, 77u);
    EXPECT_EQ(numbers.GetValue(5), 0u);
    EXPECT_EQ(numbers.GetStartPosition(), nullptr);
    EXPECT_FALSE(numbers.RemoveKey(5));
    EXPECT_FALSE(numbers.HasTable());
    EXPECT_FALSE(numbers.HasChunks());
    EXPECT_EQ(numbers.TableSize(), 17u);

    MapProbe<TClibStr, TClibStr> texts(1, 0);
    TClibStr value("untouched");
    EXPECT_FALSE(texts.Lookup("k", value));
    EXPECT_STREQ(value.Str(), "untouched");
    EXPECT_EQ(texts.GetValue("k"), nullptr);
    EXPECT_FALSE(texts.HasTable());
    EXPECT_FALSE(texts.HasChunks());

    VerifyCapture capture;
    TClibPosition pos = CLIB_BEFORE_START_POSITION;
    TClibStr key;
    texts.GetNextAssoc(pos, key, value);  // an empty map has no first association
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(capture.Saw("pAssocRet!=NULL"));
}

TEST(ClibMap, SetAtReplacesAndGetOrAddInserts) {
    TClibMap<DWORD, DWORD> map(1, 0);
    EXPECT_FALSE(map.SetAt(7, 70));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.SetAt(7, 71));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetValue(7), 71u);
    EXPECT_EQ(map.GetOrAdd(7), 71u);
    EXPECT_EQ(map.GetOrAdd(8), 0u);
    EXPECT_EQ(map.GetCount(), 2);

    TClibMap<TClibStr, TClibStr> texts(2, 0);
    const char* pszAdded = texts.GetOrAdd("new");
    ASSERT_NE(pszAdded, nullptr);
    EXPECT_STREQ(pszAdded, "");
    EXPECT_EQ(texts.GetCount(), 1);
    EXPECT_EQ(texts.GetValue("absent"), nullptr);
    EXPECT_EQ(texts.GetCount(), 1);
    EXPECT_TRUE(texts.SetAt("new", "value"));
    EXPECT_STREQ(texts.GetOrAdd("new"), "value");
    EXPECT_TRUE(texts.SetAt("new", nullptr));  // a NULL value text is the empty text
    EXPECT_STREQ(texts.GetValue("new"), "");

    TClibMap<TClibStr, void*> pointers(1, 0);
    EXPECT_EQ(pointers.GetOrAdd("p"), nullptr);
    EXPECT_EQ(pointers.GetCount(), 1);
}

template <class K>
std::vector<K> KeysInOrder(const TClibMap<K, DWORD>& map) {
    std::vector<K> keys;
    TClibPosition pos = map.GetStartPosition();
    while (pos != nullptr) {
        K key{};
        DWORD value;
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

TEST(ClibMap, IteratesInBucketOrderNewestFirst) {
    struct Case {
        int nShift;
        std::vector<DWORD> inserted;
        std::vector<DWORD> want;
    } cases[] = {
        {0, {1, 18}, {18, 1}},
        {0, {18, 1}, {1, 18}},
        {0, {1, 18, 0, 17}, {17, 0, 18, 1}},                 // bucket 0 before bucket 1
        {0, {16, 33, 2}, {2, 33, 16}},                       // 33 is bucket 16, after 2
        {16, {0x20000, 0x10000, 5}, {5, 0x10000, 0x20000}},  // hashes 2, 1, 0
    };
    for (const auto& c : cases) {
        TClibMap<DWORD, DWORD> map(1, c.nShift);
        for (DWORD key : c.inserted)
            map.SetAt(key, key);
        EXPECT_EQ(KeysInOrder(map), c.want);
    }
}

TEST(ClibMap, KeyHashing) {
    EXPECT_EQ(HashKey<WORD>(0xFFFF, 4), 0x0FFFu);
    EXPECT_EQ(HashKey<DWORD>(0x80000000u, 31), 1u);
    EXPECT_EQ(HashKey<DWORD_PTR>(0x100000005ull, 0), 5u);  // low 32 bits
    EXPECT_EQ(HashKey<DWORD_PTR>(0x300000000ull, 32), 3u);
    EXPECT_EQ(HashKey<void*>(reinterpret_cast<void*>(0x1234), 16), 0x123u);

    for (int nShift : {0, 4, 16}) {
        MapProbe<void*, DWORD> map(1, nShift);
        void* a = reinterpret_cast<void*>(0x1000);
        void* b = reinterpret_cast<void*>(0x100F);
        EXPECT_EQ(map.Bucket(a), map.Bucket(b)) << nShift;
        EXPECT_EQ(map.Bucket(a), (0x1000u >> 4) % 17) << nShift;
    }
    MapProbe<DWORD_PTR, DWORD> wide(1, 0);
    EXPECT_EQ(wide.Bucket(0x100000000ull + 18), 1u);
    MapProbe<TClibStr, DWORD> texts(1, 0);
    EXPECT_EQ(texts.Bucket("ab"), 3299u % 17);
    EXPECT_EQ(texts.Bucket("\xB0"), static_cast<UINT>(-80) % 17);
    MapProbe<WORD, DWORD> words(1, 0);
    EXPECT_EQ(words.Bucket(0xFFFF), 0xFFFFu % 17);
}

TEST(ClibMap, StringKeys) {
    TClibMap<TClibStr, DWORD> map(1, 0);
    map.SetAt("Key", 1);
    map.SetAt("key", 2);  // letter case matters
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetValue("KEY"), 0u);

    EXPECT_FALSE(map.SetAt(nullptr, 3));  // a NULL key is the empty text
    DWORD dw = 0;
    EXPECT_TRUE(map.Lookup("", dw));
    EXPECT_EQ(dw, 3u);
    EXPECT_TRUE(map.SetAt("", 4));
    EXPECT_EQ(map.GetValue(nullptr), 4u);
    EXPECT_TRUE(map.RemoveKey(nullptr));
    EXPECT_EQ(map.GetCount(), 2);

    map.SetAt("\xD6\xD0\xCE\xC4", 5);  // GBK bytes hash as signed bytes
    EXPECT_EQ(map.GetValue("\xD6\xD0\xCE\xC4"), 5u);

    TClibMap<TClibStr, TClibStr> texts(1, 0);
    TClibStr big('v', 600);
    texts.SetAt("a", big.Str());
    TClibStr out;
    ASSERT_TRUE(texts.Lookup("a", out));
    EXPECT_EQ(out.GetData()->nRefs, 2);  // shares the stored text
    TClibPosition pos = texts.GetStartPosition();
    TClibStr key;
    TClibStr value;
    texts.GetNextAssoc(pos, key, value);
    EXPECT_EQ(value.Str(), out.Str());
    EXPECT_STREQ(key.Str(), "a");
}

TEST(ClibMap, EmptiedMapFreesItsStorage) {
    MapProbe<DWORD, DWORD> map(2, 0);
    map.SetAt(1, 1);
    EXPECT_TRUE(map.HasTable());
    EXPECT_TRUE(map.HasChunks());
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_FALSE(map.HasTable());
    EXPECT_FALSE(map.HasChunks());
    map.SetAt(2, 2);
    EXPECT_TRUE(map.HasTable());
    EXPECT_TRUE(map.HasChunks());
    map.RemoveAll();
    EXPECT_FALSE(map.HasTable());

    MapProbe<DWORD, DWORD> kept(1, 0);
    kept.m_bFreeWhenEmpty = false;
    kept.SetAt(1, 1);
    kept.RemoveKey(1);
    EXPECT_TRUE(kept.HasTable());
    EXPECT_TRUE(kept.HasChunks());
    kept.SetAt(3, 3);  // reuses the spare node
    EXPECT_EQ(kept.GetValue(3), 3u);

    MapProbe<DWORD, DWORD> large(1, 0);
    large.InitHashTable(1024, true);
    EXPECT_TRUE(large.HasTable());
    large.SetAt(1, 1);
    large.RemoveKey(1);
    EXPECT_FALSE(large.HasTable());
    EXPECT_EQ(large.TableSize(), 1024u);  // the next table has the same size
    large.SetAt(1030, 1);
    EXPECT_EQ(large.Bucket(1030), 6u);

    MapProbe<DWORD, DWORD> lazy(1, 0);
    lazy.InitHashTable(256, false);
    EXPECT_FALSE(lazy.HasTable());
    lazy.SetAt(300, 1);
    EXPECT_EQ(lazy.Bucket(300), 44u);
}

TEST(ClibMap, InitHashTableOnlyOnAnEmptyMap) {
    MapProbe<DWORD, DWORD> map(1, 0);
    map.SetAt(20, 1);
    VerifyCapture capture;
    map.InitHashTable(64, true);  // would strand the association
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(map.TableSize(), 17u);
    EXPECT_EQ(map.GetValue(20), 1u);
    map.RemoveAll();
    map.InitHashTable(0, true);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(map.TableSize(), 17u);
}

TEST(ClibMap, ChunkOfNoNodesInsertsNothing) {
    TClibMap<DWORD, DWORD> map(0, 0);
    VerifyCapture capture;
    EXPECT_FALSE(map.SetAt(1, 1));
    EXPECT_EQ(map.GetOrAdd(2), 0u);
    EXPECT_TRUE(capture.Saw("m_pAssocFree!=NULL"));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(ClibMap, RemovingDuringAWalk) {
    TClibMap<DWORD, DWORD> map(2, 0);
    EXPECT_FALSE(map.RemoveKey(99));
    for (DWORD i = 0; i < 60; ++i)
        map.SetAt(i, i * 2);
    EXPECT_FALSE(map.RemoveKey(99));
    EXPECT_EQ(map.GetCount(), 60);

    std::set<DWORD> seen;
    TClibPosition pos = map.GetStartPosition();
    while (pos != nullptr) {
        DWORD key = 0;
        DWORD value = 0;
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(value, key * 2);
        seen.insert(key);
        EXPECT_TRUE(map.RemoveKey(key));  // the association just returned
    }
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_EQ(map.GetCount(), 0);
}

}  // namespace
