/*
 * Exercises the string-to-integer hash table: the hash value itself, the bucket count, the basic
 * operations and the order of nodes within one chain. The chain test needs two keys in one bucket,
 * which CollidingKeys finds by trial.
 */
#include "formula/FmlStrHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two keys that fall into the same of 16 buckets.
std::pair<std::string, std::string> CollidingKeys() {
    // The 16 must match the bucket count of the table under test. As 33 % 16 is 1, the bucket
    // depends only on the sum of the characters: K79 is the first match, since 7 + 9 adds 16, and
    // both keys land in bucket 11.
    for (int i = 1;; ++i) {
        std::string strKey = "K" + std::to_string(i);
        if (CFmlStrHash::Hash(strKey.c_str()) % 16 == CFmlStrHash::Hash("K0") % 16) {
            return {"K0", strKey};
        }
    }
}

TEST(FmlStrHash, HashesFromTheLastCharacterWithSignedBytes) {
    EXPECT_EQ(CFmlStrHash::Hash(""), 0u);
    EXPECT_EQ(CFmlStrHash::Hash("A"), 65u);
    EXPECT_EQ(CFmlStrHash::Hash("AB"), 66u * 33u + 65u);
    EXPECT_EQ(CFmlStrHash::Hash("\xff"), 0xFFFFFFFFu);  // the byte counts as -1
}

TEST(FmlStrHash, BucketCountIsAtLeastSixteen) {
    CFmlStrHash hash(10);
    EXPECT_EQ(hash.GetBucketCount(), 16);
    CFmlStrHash large(83);
    EXPECT_EQ(large.GetBucketCount(), 83);
}

TEST(FmlStrHash, InsertFindSetRemove) {
    CFmlStrHash hash(16);
    // 0 stands for "not found", so a stored 0 could not be told from a missing key.
    EXPECT_EQ(hash.Find("missing"), 0);
    EXPECT_TRUE(hash.Insert("alpha", 5));
    EXPECT_FALSE(hash.Insert("alpha", 6));  // present
    EXPECT_EQ(hash.Find("alpha"), 5);
    // Set returns the value it replaces, here still 5 because the second Insert changed nothing.
    EXPECT_EQ(hash.Set("alpha", 7), 5);
    EXPECT_EQ(hash.Set("beta", 9), 0);  // inserted
    EXPECT_EQ(hash.GetCount(), 2);
    EXPECT_EQ(hash.Find("beta"), 9);
    EXPECT_TRUE(hash.Remove("alpha"));
    EXPECT_FALSE(hash.Remove("alpha"));
    EXPECT_EQ(hash.GetCount(), 1);
    EXPECT_EQ(hash.Find("alpha"), 0);
    EXPECT_STREQ(hash.GetKeyAt(0), "beta");
    EXPECT_EQ(hash.GetKeyAt(1), nullptr);
    hash.Destroy(40);
    EXPECT_EQ(hash.GetCount(), 0);
    EXPECT_EQ(hash.GetBucketCount(), 40);
    hash.Destroy();
    EXPECT_FALSE(hash.Insert("x", 1));  // no buckets
}

TEST(FmlStrHash, FindWithMoveToFrontReordersTheChain) {
    auto [strFirst, strSecond] = CollidingKeys();
    CFmlStrHash hash(16);
    ASSERT_TRUE(hash.Insert(strFirst.c_str(), 1));
    ASSERT_TRUE(hash.Insert(strSecond.c_str(), 2));  // new nodes head the chain
    EXPECT_EQ(std::string(hash.GetKeyAt(0)), strSecond);
    EXPECT_EQ(hash.Find(strFirst.c_str(), true), 1);
    // The second call covers a node that is already at the head of its chain.
    EXPECT_EQ(hash.Find(strFirst.c_str(), true), 1);
    EXPECT_EQ(std::string(hash.GetKeyAt(0)), strFirst);
    EXPECT_EQ(std::string(hash.GetKeyAt(1)), strSecond);
    // Removing the head and the tail of a chain keeps it sound.
    EXPECT_TRUE(hash.Remove(strSecond.c_str()));
    EXPECT_EQ(hash.Find(strFirst.c_str()), 1);
    EXPECT_TRUE(hash.Remove(strFirst.c_str()));
    EXPECT_EQ(hash.GetKeyAt(0), nullptr);
}

}  // namespace
