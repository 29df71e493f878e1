#include "platform/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using platform::CValue;
using platform::ValueKind;

TEST(Value, ScalarsKeepKindAndValue) {
    EXPECT_EQ(CValue().Kind(), ValueKind::kNull);
    EXPECT_TRUE(CValue::Bool(true).AsBool());
    EXPECT_EQ(CValue::Integer(-7).AsInteger(), -7);
    EXPECT_EQ(CValue::Integer(INT64_MIN).AsInteger(), INT64_MIN);
    EXPECT_DOUBLE_EQ(CValue::Real(2.5).AsReal(), 2.5);
    EXPECT_FALSE(CValue::Real(0.1).IsSingle());
    // A single keeps the float's own value, not the nearest double of 0.1.
    CValue single = CValue::Single(0.1f);
    EXPECT_TRUE(single.IsSingle());
    EXPECT_EQ(single.AsReal(), static_cast<double>(0.1f));
    EXPECT_EQ(CValue::Text("abc").AsText(), "abc");
    EXPECT_EQ(CValue::Bytes(std::string("a\0b", 3)).AsText().size(), 3u);
    // Reads of another kind give their empty value.
    EXPECT_EQ(CValue::Text("5").AsInteger(), 0);
    EXPECT_EQ(CValue::Integer(5).AsText(), "");
    EXPECT_EQ(CValue::Real(std::nan("")).AsInteger(), 0);
    EXPECT_EQ(CValue::Real(1e300).AsInteger(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CValue::Real(-1e300).AsInteger(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(CValue::Real(-2.9).AsInteger(), -2);
}

TEST(Value, ContainersAreSharedByReferenceUntilDeepCopied) {
    CValue answer = CValue::Dictionary();
    answer.Set("rows", CValue::Array());
    CValue rows = answer.Get("rows");  // the same array
    rows.Append(CValue::Text("r1"));
    EXPECT_EQ(answer.Get("rows").Count(), 1u);

    CValue copy = answer.DeepCopy();
    rows.Append(CValue::Text("r2"));
    EXPECT_EQ(answer.Get("rows").Count(), 2u);
    EXPECT_EQ(copy.Get("rows").Count(), 1u);
    EXPECT_FALSE(copy.SameContainer(answer));
    EXPECT_NE(copy, answer);

    // An entry replaced in place keeps its position.
    answer.Set("first", CValue::Integer(1));
    answer.Set("rows", CValue::Text("replaced"));
    EXPECT_EQ(answer.KeyAt(0), "rows");
    EXPECT_EQ(answer.ValueAt(0).AsText(), "replaced");
}

TEST(Value, DictionaryKeepsInsertionOrderAndTellsMissingFromNull) {
    CValue dict = CValue::Dictionary();
    for (int i = 0; i < 40; ++i)  // past the size at which an index is built
        dict.Set("k" + std::to_string(39 - i), CValue::Integer(i));
    dict.Set("null", CValue());
    EXPECT_EQ(dict.Count(), 41u);
    EXPECT_EQ(dict.KeyAt(0), "k39");
    EXPECT_EQ(dict.KeyAt(39), "k0");
    ASSERT_NE(dict.Find("null"), nullptr);
    EXPECT_TRUE(dict.Find("null")->IsNull());
    EXPECT_EQ(dict.Find("absent"), nullptr);
    EXPECT_TRUE(dict.Get("absent").IsNull());

    EXPECT_TRUE(dict.Remove("k20"));
    EXPECT_FALSE(dict.Remove("k20"));
    EXPECT_EQ(dict.Find("k20"), nullptr);
    ASSERT_NE(dict.Find("k19"), nullptr);  // positions behind it still found
    EXPECT_EQ(dict.Find("k19")->AsInteger(), 20);
    EXPECT_EQ(dict.Find("k0")->AsInteger(), 39);
    dict.Set("k20", CValue::Integer(-1));
    EXPECT_EQ(dict.KeyAt(dict.Count() - 1), "k20");
}

TEST(Value, DictionaryWithRoomGrowsPastItAndKeepsEveryEntry) {
    struct Case {
        size_t nRoom;
        size_t nFill;
    };
    // Below, at and past the room; 40 also passes the size of the key index.
    const Case kCases[] = {{1, 0}, {1, 1}, {1, 2}, {5, 4}, {5, 5}, {5, 6}, {17, 17}, {17, 40}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "room " << c.nRoom << ", fill " << c.nFill);
        CValue dict = CValue::Dictionary(c.nRoom);
        ASSERT_TRUE(dict.IsDictionary());
        // Values longer than a short string, so a lost entry shows as a leak
        // or a use after free under the sanitizers.
        auto value = [](size_t i) { return "a value of entry " + std::to_string(i) + " of them"; };
        for (size_t i = 0; i < c.nFill; ++i) {
            const std::string key = "key" + std::to_string(i);
            ASSERT_TRUE(i % 2 ? dict.AppendTextEntry(key, value(i))
                              : dict.AppendEntry(key, CValue::Text(value(i))));
        }
        ASSERT_EQ(dict.Count(), c.nFill);
        for (size_t i = 0; i < c.nFill; ++i) {
            EXPECT_EQ(dict.KeyAt(i), "key" + std::to_string(i));
            EXPECT_EQ(dict.Get("key" + std::to_string(i)).AsText(), value(i));
        }
        const CValue copy = dict.DeepCopy();
        EXPECT_EQ(copy, dict);
        if (c.nFill > 0) {
            EXPECT_TRUE(dict.Remove("key0"));
            EXPECT_TRUE(dict.Set("again", CValue::Integer(1)));
            EXPECT_TRUE(dict.Reserve(c.nFill * 2));
            EXPECT_EQ(dict.KeyAt(dict.Count() - 1), "again");
            EXPECT_EQ(dict.Find("key0"), nullptr);
            if (c.nFill > 1) {
                EXPECT_EQ(dict.Get("key" + std::to_string(c.nFill - 1)).AsText(),
                          value(c.nFill - 1));
            }
            EXPECT_EQ(copy.Get("key0").AsText(), value(0));  // the copy shares nothing
        }
    }
    EXPECT_FALSE(CValue::Text("x").AppendEntry("k", CValue()));
    EXPECT_FALSE(CValue::Array().AppendTextEntry("k", "v"));
    EXPECT_FALSE(CValue::Integer(1).Reserve(4));
    CValue array = CValue::Array();
    EXPECT_TRUE(array.Reserve(3));
    EXPECT_EQ(array.Count(), 0u);
}

TEST(Value, ArrayChangersCheckPositionsAndKinds) {
    CValue array = CValue::Array();
    EXPECT_TRUE(array.Append(CValue::Integer(1)));
    EXPECT_TRUE(array.InsertAt(0, CValue::Integer(0)));
    EXPECT_TRUE(array.InsertAt(2, CValue::Integer(2)));
    EXPECT_FALSE(array.InsertAt(4, CValue::Integer(9)));
    EXPECT_FALSE(array.SetAt(3, CValue()));
    EXPECT_TRUE(array.At(7).IsNull());
    EXPECT_TRUE(array.RemoveAt(1));
    EXPECT_EQ(array.At(1).AsInteger(), 2);
    CValue text = CValue::Text("x");
    EXPECT_FALSE(text.Append(CValue()));
    EXPECT_FALSE(text.Set("k", CValue()));
    EXPECT_EQ(text.Count(), 0u);
}

TEST(Value, EqualityIsDeep) {
    auto make = [] {
        CValue v = CValue::Dictionary();
        CValue list = CValue::Array();
        list.Append(CValue::Real(0.5));
        list.Append(CValue::Bytes("\x01\x02", 2));
        v.Set("list", list);
        v.Set("flag", CValue::Bool(false));
        return v;
    };
    EXPECT_EQ(make(), make());
    CValue other = make();
    CValue list = other.Get("list");  // shares the array
    list.SetAt(0, CValue::Single(0.5f));
    EXPECT_EQ(make(), other);  // equal by value
    list.SetAt(1, CValue::Text("\x01\x02"));
    EXPECT_NE(make(), other);  // text is not bytes
    EXPECT_NE(CValue::Integer(1), CValue::Bool(true));
}

}  // namespace
