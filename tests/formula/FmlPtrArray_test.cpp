/*
 * Checks how the owning pointer array grows, when it deletes its objects and which indices it
 * refuses. Ownership is made visible by Tracked, whose live count rises in both constructors and
 * falls in the destructor.
 */
#include "formula/FmlPtrArray.h"

#include <gtest/gtest.h>

namespace {

// Counts live objects so that ownership can be observed.
struct Tracked {
    // Shared by all objects, so a test must set it to 0 before it starts counting.
    static int s_nLive;
    int nValue;
    explicit Tracked(int n) : nValue(n) { ++s_nLive; }
    Tracked(const Tracked& other) : nValue(other.nValue) { ++s_nLive; }
    ~Tracked() { --s_nLive; }
};
int Tracked::s_nLive = 0;

TEST(FmlPtrArray, GrowsToElevenThenDoubles) {
    TFmlPtrArray<int32_t> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    ASSERT_TRUE(array.AppendNew(0));
    EXPECT_EQ(array.GetCapacity(), 11);
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(array.AppendNew(i));
    EXPECT_EQ(array.GetCapacity(), 11);
    // Room is doubled while one slot is still free: with 10 objects in 11 slots, the next append
    // already moves to 22.
    ASSERT_TRUE(array.AppendNew(10));  // the 11th append
    EXPECT_EQ(array.GetCapacity(), 22);
    EXPECT_EQ(array.GetCount(), 11);
    EXPECT_EQ(*array.GetAt(10), 10);
    EXPECT_EQ(array.GetAt(11), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
}

TEST(FmlPtrArray, OwnsItsObjects) {
    Tracked::s_nLive = 0;
    {
        TFmlPtrArray<Tracked> array(4);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(array.AppendNew(Tracked(i)));
        EXPECT_EQ(Tracked::s_nLive, 5);
        array.RemoveLast();
        EXPECT_EQ(Tracked::s_nLive, 4);
        array.RemoveAt(1, 2);  // removes 1 and 2
        EXPECT_EQ(Tracked::s_nLive, 2);
        EXPECT_EQ(array.GetAt(1)->nValue, 3);
        // The array takes over the new object and deletes the one it replaces, so the count stays
        // at 2.
        array.SetAt(0, new Tracked(9));
        EXPECT_EQ(Tracked::s_nLive, 2);
        EXPECT_EQ(array.GetAt(0)->nValue, 9);
        array.RemoveAt(1, 100);  // clamped to the array
        EXPECT_EQ(array.GetCount(), 1);
    }
    EXPECT_EQ(Tracked::s_nLive, 0);
}

TEST(FmlPtrArray, InsertFindAndRefusedIndices) {
    TFmlPtrArray<int32_t> array;
    auto* pA = new int32_t(1);
    auto* pB = new int32_t(2);
    auto* pC = new int32_t(3);
    ASSERT_TRUE(array.InsertAt(0, pB));
    ASSERT_TRUE(array.InsertAt(0, pA));
    ASSERT_TRUE(array.InsertAt(2, pC));  // at the count: appends
    auto* pD = new int32_t(4);
    // With three objects, 3 is the last valid position. A refused insert does not take ownership,
    // which is why pD is deleted by hand below.
    EXPECT_FALSE(array.InsertAt(4, pD));
    EXPECT_FALSE(array.InsertAt(-1, pD));
    delete pD;
    EXPECT_EQ(array.Find(pA), 0);
    EXPECT_EQ(array.Find(pB), 1);
    EXPECT_EQ(array.Find(pC), 2);
    EXPECT_EQ(array.Find(nullptr), -1);
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

}  // namespace
