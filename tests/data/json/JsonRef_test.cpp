#include "data/json/JsonRef.h"

#include <gtest/gtest.h>

#include <utility>

#include "data/json/Json.h"

namespace {

LONG RefsOf(const JsonNode* h) {
    return h->nRefs;
}

// A node with one reference of the test's own, so that the holder's count
// can be read after the holder has gone.
struct Fixture {
    JsonNode* h = JsonCreateString("x");
    ~Fixture() { JsonRelease(h); }
};

TEST(JsonRef, EachWayOfTakingAndGivingKeepsTheCount) {
    Fixture node;
    ASSERT_EQ(RefsOf(node.h), 1);
    {
        JsonAddRef(node.h);
        CJsonRef adopted(node.h);  // takes the reference just added
        EXPECT_EQ(RefsOf(node.h), 2);
        CJsonRef shared = CJsonRef::Share(node.h);
        EXPECT_EQ(RefsOf(node.h), 3);
        CJsonRef copy = shared;
        EXPECT_EQ(RefsOf(node.h), 4);
        CJsonRef moved = std::move(copy);
        EXPECT_TRUE(copy == nullptr);
        EXPECT_EQ(RefsOf(node.h), 4);
        moved.Reset();
        EXPECT_EQ(RefsOf(node.h), 3);
        JsonNode* hHanded = shared.Detach();  // no longer the holder's to drop
        EXPECT_TRUE(shared == nullptr);
        EXPECT_EQ(RefsOf(node.h), 3);
        JsonRelease(hHanded);
    }
    EXPECT_EQ(RefsOf(node.h), 1);
}

TEST(JsonRef, ResetWithAHandleDropsTheOldAndAdoptsTheNew) {
    Fixture first, second;
    JsonAddRef(first.h);
    JsonAddRef(second.h);
    {
        CJsonRef ref(first.h);
        ref.Reset(second.h);
        EXPECT_EQ(RefsOf(first.h), 1);
        EXPECT_EQ(RefsOf(second.h), 2);
        EXPECT_EQ(ref.Get(), second.h);
    }
    EXPECT_EQ(RefsOf(second.h), 1);
}

TEST(JsonRef, ReadsAsItsHandleAndTellsAValueFromNull) {
    CJsonRef none;
    EXPECT_FALSE(none.HasValue());
    EXPECT_EQ(JsonGetType(none), JT_NULL);
    CJsonRef null(JsonCreateChild(nullptr, nullptr, JT_NULL));
    ASSERT_TRUE(null != nullptr);
    EXPECT_FALSE(null.HasValue());
    CJsonRef object(JsonParseText("{\"a\":1}", 936, 936));
    EXPECT_TRUE(object.HasValue());
    EXPECT_EQ(JsonAsInteger(CJsonRef(JsonGetChild(object, "a", FALSE))), 1);
    EXPECT_EQ(RefsOf(object), 1);
}

}  // namespace
