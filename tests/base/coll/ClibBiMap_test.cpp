#include "base/coll/ClibBiMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

typedef TClibBiMap<DWORD, DWORD> CBiMap;

std::vector<DWORD> KeysOf(const CBiMap& map, DWORD value) {
    std::vector<DWORD> keys;
    for (TClibPosition pos = map.FindValue(value); pos != nullptr;) {
        DWORD key;
        map.GetNextKey(pos, key);
        keys.push_back(key);
    }
    return keys;
}

TEST(ClibBiMap, SetAtReportsWhetherTheKeyExisted) {
    CBiMap map(10, 0, 0);
    EXPECT_FALSE(map.SetAt(5, 7));
    EXPECT_EQ(KeysOf(map, 7), std::vector<DWORD>{5});
    EXPECT_TRUE(map.SetAt(5, 7));
    EXPECT_EQ(KeysOf(map, 7), std::vector<DWORD>{5});
    EXPECT_EQ(map.GetCount(), 1);
    DWORD value = 0;
    EXPECT_TRUE(map.Lookup(5, value));
    EXPECT_EQ(value, 7u);
    EXPECT_FALSE(map.Lookup(6, value));
    EXPECT_EQ(map.FindValue(8), nullptr);
}

TEST(ClibBiMap, KeysOfOneValueFirstThenNewestFirst) {
    CBiMap map(10, 0, 0);
    for (DWORD key : {1u, 2u, 3u})
        map.SetAt(key, 9);
    EXPECT_EQ(KeysOf(map, 9), (std::vector<DWORD>{1, 3, 2}));

    // Moving a key to another value.
    EXPECT_TRUE(map.SetAt(2, 8));
    EXPECT_EQ(KeysOf(map, 9), (std::vector<DWORD>{1, 3}));
    EXPECT_EQ(KeysOf(map, 8), (std::vector<DWORD>{2}));

    // Removing the head hands its role to the next key of the chain.
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_EQ(KeysOf(map, 9), (std::vector<DWORD>{3}));
    EXPECT_FALSE(map.RemoveKey(1));

    map.SetAt(1, 9);
    map.SetAt(4, 9);
    EXPECT_EQ(KeysOf(map, 9), (std::vector<DWORD>{3, 4, 1}));
    EXPECT_TRUE(map.RemoveKey(3));
    EXPECT_EQ(KeysOf(map, 9), (std::vector<DWORD>{4, 1}));
}

TEST(ClibBiMap, RemovingTheLastKeyFreesEverything) {
    CBiMap map(4, 0, 0);
    map.SetAt(1, 1);
    map.SetAt(2, 1);
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_TRUE(map.RemoveKey(2));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    // Usable again afterwards.
    EXPECT_FALSE(map.SetAt(3, 4));
    EXPECT_EQ(KeysOf(map, 4), std::vector<DWORD>{3});
}

// Many keys with few values and shifts: against a plain model.
TEST(ClibBiMap, AgreesWithAModelUnderRandomChanges) {
    CBiMap map(7, 2, 1);
    map.InitHashTable(31, false);
    std::map<DWORD, DWORD> model;
    std::mt19937 rng(42);
    for (int step = 0; step < 20000; ++step) {
        DWORD key = rng() % 200;
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.RemoveKey(key), model.erase(key) == 1);
        } else {
            DWORD value = rng() % 16;
            EXPECT_EQ(map.SetAt(key, value), model.count(key) == 1);
            model[key] = value;
        }
    }
    ASSERT_EQ(map.GetCount(), static_cast<int>(model.size()));
    std::map<DWORD, DWORD> walked;
    for (TClibPosition pos = map.GetStartPosition(); pos != nullptr;) {
        DWORD key, value;
        map.GetNextAssoc(pos, key, value);
        walked[key] = value;
    }
    EXPECT_EQ(walked, model);
    for (DWORD value = 0; value < 16; ++value) {
        std::vector<DWORD> keys = KeysOf(map, value);
        std::sort(keys.begin(), keys.end());
        std::vector<DWORD> expected;
        for (const auto& [k, v] : model)
            if (v == value) expected.push_back(k);
        EXPECT_EQ(keys, expected) << value;
    }
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.FindValue(3), nullptr);
}

}  // namespace
