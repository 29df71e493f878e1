#include "platform/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::CKey;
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

// Twenty keys: past the size at which a dictionary indexes its keys.
constexpr CKey kFields[] = {CKey("f0"),  CKey("f1"),  CKey("f2"),  CKey("f3"),  CKey("f4"),
                            CKey("f5"),  CKey("f6"),  CKey("f7"),  CKey("f8"),  CKey("f9"),
                            CKey("f10"), CKey("f11"), CKey("f12"), CKey("f13"), CKey("f14"),
                            CKey("f15"), CKey("f16"), CKey("f17"), CKey("f18"), CKey("f19")};

TEST(Value, RecordBuilderFillsAsTheAppendsDo) {
    // Each field as the builder and as the dictionary's appends make it:
    // every kind, short, empty and heap texts, a container shared by
    // reference; rooms below, at and past the fill, and entries already
    // there.
    const CValue inner = CValue::Array();
    auto fill = [&](size_t i, CValue::CRecordBuilder* pBuilder, CValue& dict) {
        const CKey& key = kFields[i];
        const std::string text = i % 3 == 0 ? "" : "text " + std::string(i * 3, 'x');
        switch (i % 5) {
            case 0:
                return pBuilder ? pBuilder->AppendInteger(key, -static_cast<int64_t>(i))
                                : dict.AppendIntegerEntry(key, -static_cast<int64_t>(i));
            case 1:
                return pBuilder ? pBuilder->AppendReal(key, i + 0.5)
                                : dict.AppendRealEntry(key, i + 0.5);
            case 2:
                return pBuilder ? pBuilder->AppendBool(key, i % 2 == 0)
                                : dict.AppendBoolEntry(key, i % 2 == 0);
            case 3:
                return pBuilder ? pBuilder->AppendText(key, text) : dict.AppendTextEntry(key, text);
            default:
                return pBuilder ? pBuilder->Append(key, inner) : dict.AppendEntry(key, inner);
        }
    };
    for (size_t nRoom : {0, 1, 7, 20, 32}) {
        for (size_t nBefore : {0, 3}) {
            for (size_t nFill : {1, 7, 17}) {
                SCOPED_TRACE(testing::Message()
                             << "room " << nRoom << ", before " << nBefore << ", fill " << nFill);
                CValue built = CValue::Dictionary(nRoom);
                CValue appended = CValue::Dictionary(nRoom);
                for (size_t i = 0; i < nBefore; ++i) {
                    ASSERT_TRUE(fill(i, nullptr, built));
                    ASSERT_TRUE(fill(i, nullptr, appended));
                }
                const CValue shared = built;  // sees the builder's entries
                {
                    CValue::CRecordBuilder fields(built);
                    for (size_t i = nBefore; i < nBefore + nFill; ++i)
                        ASSERT_TRUE(fill(i, &fields, built));
                }
                for (size_t i = nBefore; i < nBefore + nFill; ++i)
                    ASSERT_TRUE(fill(i, nullptr, appended));
                ASSERT_EQ(built.Count(), nBefore + nFill);
                EXPECT_EQ(built, appended);
                EXPECT_TRUE(shared.SameContainer(built));
                for (size_t i = 0; i < nBefore + nFill; ++i) {
                    EXPECT_EQ(built.KeyAt(i), kFields[i].Text());
                    EXPECT_EQ(built.Find(kFields[i]), &built.ValueAt(i));
                    EXPECT_EQ(built.Get(kFields[i].Text()).Kind(), appended.ValueAt(i).Kind());
                }
                if (nBefore + nFill > 4) {
                    EXPECT_TRUE(built.Get(kFields[4]).SameContainer(inner));
                }
                // Built on after the builder ended, as any dictionary.
                EXPECT_TRUE(built.Set("after", CValue::Integer(1)));
                EXPECT_EQ(built.Count(), nBefore + nFill + 1);
                EXPECT_EQ(built.DeepCopy(), built);
            }
        }
    }
    // Another kind: every append refused, the value unchanged.
    for (CValue other : {CValue(), CValue::Integer(3), CValue::Text("t"), CValue::Array(4)}) {
        const CValue before = other.DeepCopy();
        {
            CValue::CRecordBuilder fields(other);
            EXPECT_FALSE(fields.AppendInteger(kFields[0], 1));
            EXPECT_FALSE(fields.AppendReal(kFields[1], 1.5));
            EXPECT_FALSE(fields.AppendBool(kFields[2], true));
            EXPECT_FALSE(fields.AppendText(kFields[3], std::string(40, 'h')));
            EXPECT_FALSE(fields.Append(kFields[4], CValue::Dictionary()));
        }
        EXPECT_EQ(other, before);
        EXPECT_EQ(other.Count(), 0u);
    }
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
    EXPECT_FALSE(text.AppendText("y"));
    EXPECT_FALSE(CValue::Dictionary(2).AppendText("y"));
    EXPECT_FALSE(text.Set("k", CValue()));
    EXPECT_EQ(text.Count(), 0u);
    EXPECT_EQ(text.AsText(), "x");
}

TEST(Value, AppendTextEqualsAppendOfATextPastItsRoom) {
    // Short and long texts, an empty one and one with a zero byte, into
    // arrays with no room, too little and enough.
    const std::string texts[] = {"600000", "", std::string("a\0b", 3), std::string(40, 'z'), "1"};
    for (size_t nRoom : {0, 2, 8}) {
        CValue inPlace = CValue::Array(nRoom);
        CValue moved = CValue::Array(nRoom);
        for (const std::string& t : texts) {
            ASSERT_TRUE(inPlace.AppendText(t));
            ASSERT_TRUE(moved.Append(CValue::Text(t)));
        }
        EXPECT_EQ(inPlace, moved);
        ASSERT_EQ(inPlace.Count(), std::size(texts));
        EXPECT_EQ(inPlace.At(2).AsText(), std::string("a\0b", 3));
        EXPECT_EQ(inPlace.At(2).Kind(), ValueKind::kText);
    }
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

TEST(Value, CompileTimeKeysFindWhatTextKeysSetAndBack) {
    static constexpr CKey kCode("code");
    static constexpr CKey kPrice("price");
    static constexpr CKey kAbsent("absent");
    // Records of different shapes read through the same keys: a key's last
    // position is only a guess, so each must still find its own entry.
    CValue byKey = CValue::Dictionary(2);
    ASSERT_TRUE(byKey.AppendTextEntry(kCode, "600000"));
    ASSERT_TRUE(byKey.AppendRealEntry(kPrice, 10.5));
    CValue byText = CValue::Dictionary();
    byText.Set("price", CValue::Real(7.25));
    byText.Set("volume", CValue::Integer(3));
    byText.Set("code", CValue::Text("000001"));
    for (int nRound = 0; nRound < 2; ++nRound) {
        EXPECT_EQ(byKey.Get(kCode).AsText(), "600000");
        EXPECT_EQ(byText.Get(kCode).AsText(), "000001");
        EXPECT_DOUBLE_EQ(byKey.Get(kPrice).AsReal(), 10.5);
        EXPECT_DOUBLE_EQ(byText.Get(kPrice).AsReal(), 7.25);
        EXPECT_EQ(byText.Find(kAbsent), nullptr);
        EXPECT_EQ(byKey.Get("code").AsText(), "600000");  // a text key finds a CKey's entry
    }
    EXPECT_EQ(byKey, [] {
        CValue v = CValue::Dictionary();
        v.Set("code", CValue::Text("600000"));
        v.Set("price", CValue::Real(10.5));
        return v;
    }());
    // A CKey on the same text but another literal, and on a value of another
    // kind.
    EXPECT_EQ(byKey.Get(CKey("code")).AsText(), "600000");
    EXPECT_TRUE(CValue::Array().Get(kCode).IsNull());
    EXPECT_EQ(CValue::Text("code").Find(kCode), nullptr);
    // Appends of the other container's kind change nothing, with room or
    // without.
    for (size_t nRoom : {0, 4}) {
        CValue array = CValue::Array(nRoom);
        CValue dict = CValue::Dictionary(nRoom);
        EXPECT_FALSE(array.AppendIntegerEntry(kCode, 1));
        EXPECT_FALSE(array.AppendTextEntry(kCode, "x"));
        EXPECT_FALSE(dict.Append(CValue::Integer(1)));
        EXPECT_EQ(array.Count() + dict.Count(), 0u);
    }

    // Set through a CKey replaces in place, whichever way the key was set.
    EXPECT_TRUE(byText.Set(kCode, CValue::Integer(1)));
    EXPECT_EQ(byText.KeyAt(2), "code");
    EXPECT_EQ(byText.Get("code").AsInteger(), 1);
    EXPECT_TRUE(byText.Set(kAbsent, CValue::Bool(true)));
    EXPECT_EQ(byText.KeyAt(3), "absent");
    ASSERT_TRUE(byText.Remove("price"));
    EXPECT_EQ(byText.Find(kPrice), nullptr);
    EXPECT_EQ(byText.Get(kAbsent).AsBool(), true);
}

TEST(Value, CompileTimeKeysFindTextKeysOfEverySize) {
    // Keys set as texts around the sizes held in an entry's two words; each
    // CKey must find its own entry and not one that differs in one byte.
    static constexpr CKey kOne("a");
    static constexpr CKey kEight("abcdefgh");
    static constexpr CKey kFifteen("abcdefghijklmno");
    static constexpr CKey kSixteen("abcdefghijklmnop");
    static constexpr CKey kEightOther("abcdefgi");
    static constexpr CKey kFifteenOther("abcdefghijklmnp");
    const char* const texts[] = {"abcdefgi", "abcdefghijklmnp", "a",
                                 "abcdefgh", "abcdefghijklmno", "abcdefghijklmnop"};
    CValue dict = CValue::Dictionary();
    for (int i = 0; i < 6; ++i)
        dict.Set(texts[i], CValue::Integer(i));
    CValue other = CValue::Dictionary();  // the same keys, another order
    for (int i = 5; i >= 0; --i)
        other.Set(texts[i], CValue::Integer(i));
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (const CValue* p : {&dict, &other}) {
            EXPECT_EQ(p->Get(kOne).AsInteger(), 2);
            EXPECT_EQ(p->Get(kEight).AsInteger(), 3);
            EXPECT_EQ(p->Get(kFifteen).AsInteger(), 4);
            EXPECT_EQ(p->Get(kSixteen).AsInteger(), 5);
            EXPECT_EQ(p->Get(kEightOther).AsInteger(), 0);
            EXPECT_EQ(p->Get(kFifteenOther).AsInteger(), 1);
        }
    }
    ASSERT_TRUE(dict.Remove("abcdefgh"));
    EXPECT_EQ(dict.Find(kEight), nullptr);
    EXPECT_EQ(dict.Get(kFifteen).AsInteger(), 4);
}

TEST(Value, KeysOfEveryFormReadBackWithTheirNul) {
    static constexpr CKey kLiteral("literal_key_longer_than_fifteen");
    const std::string shortKey = "short";
    const std::string longKey(40, 'k');  // shared between copies
    // A dictionary past the size at which keys are indexed, holding keys of
    // each form; the copies must find the same entries.
    CValue dict = CValue::Dictionary();
    for (int i = 0; i < 20; ++i)
        dict.AppendEntry("f" + std::to_string(i), CValue::Integer(i));
    dict.AppendEntry(shortKey, CValue::Integer(100));
    dict.AppendEntry(longKey, CValue::Text(std::string(30, 'v')));
    dict.AppendBoolEntry(kLiteral, true);
    dict.AppendEntry("", CValue::Integer(-1));
    const CValue copy = dict.DeepCopy();
    for (const CValue* p : {static_cast<const CValue*>(&dict), &copy}) {
        ASSERT_EQ(p->Count(), 24u);
        for (size_t i = 0; i < p->Count(); ++i) {
            const std::string_view key = p->KeyAt(i);
            EXPECT_EQ(key.data()[key.size()], '\0') << key;
            EXPECT_EQ(std::strlen(key.data()), key.size()) << key;
            ASSERT_NE(p->Find(key), nullptr) << key;
            EXPECT_EQ(p->Find(key), &p->ValueAt(i)) << key;
        }
        EXPECT_EQ(p->Get(longKey).AsText(), std::string(30, 'v'));
        EXPECT_TRUE(p->Get(kLiteral).AsBool());
        EXPECT_TRUE(p->Get("literal_key_longer_than_fifteen").AsBool());
        EXPECT_EQ(p->Get("").AsInteger(), -1);
        EXPECT_EQ(p->Get("f19").AsInteger(), 19);
    }
    // The long key outlives the dictionary it was copied from.
    dict = CValue();
    EXPECT_EQ(copy.KeyAt(21), longKey);
    EXPECT_TRUE(copy.KeyAt(99).empty());
    EXPECT_TRUE(CValue::Integer(1).KeyAt(0).empty());
}

TEST(Value, ContainersGrowPastTheirRoomAndKeepOrder) {
    static constexpr CKey kN("n");
    struct Case {
        size_t nRoom;
        size_t nFill;
    };
    const Case kCases[] = {{0, 0}, {0, 5}, {3, 3}, {3, 4}, {100, 100}, {5000, 10}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "room " << c.nRoom << ", fill " << c.nFill);
        CValue array = CValue::Array(c.nRoom);
        for (size_t i = 0; i < c.nFill; ++i) {
            CValue record = CValue::Dictionary(1);
            ASSERT_TRUE(record.AppendIntegerEntry(kN, static_cast<int64_t>(i)));
            // A text past the short form, so a lost element shows as a leak.
            ASSERT_TRUE(record.AppendTextEntry("text", std::string(20, 'a' + i % 26)));
            ASSERT_TRUE(array.Append(record));
        }
        ASSERT_EQ(array.Count(), c.nFill);
        if (c.nFill > 1) {
            ASSERT_TRUE(array.InsertAt(1, CValue::Text("inserted")));
            ASSERT_TRUE(array.RemoveAt(0));
            EXPECT_EQ(array.At(0).AsText(), "inserted");
            EXPECT_EQ(array.At(1).Get(kN).AsInteger(), 1);
        }
        for (size_t i = 2; i < c.nFill; ++i)
            EXPECT_EQ(array.At(i).Get(kN).AsInteger(), static_cast<int64_t>(i));
        const CValue copy = array.DeepCopy();
        EXPECT_EQ(copy, array);
        if (c.nFill > 2) {
            EXPECT_FALSE(copy.At(2).SameContainer(array.At(2)));
        }
    }
}

TEST(Value, AssigningAPartOfAValueToItKeepsThePart) {
    CValue tree = CValue::Dictionary();
    CValue child = CValue::Array();
    child.Append(CValue::Text(std::string(32, 'x')));
    tree.Set("child", child);
    child = CValue();
    // The only holder of the child is the tree being replaced.
    tree = tree.Get("child");
    ASSERT_TRUE(tree.IsArray());
    EXPECT_EQ(tree.At(0).AsText(), std::string(32, 'x'));
    // The same by moving out of an entry.
    CValue outer = CValue::Dictionary();
    outer.Set("inner", tree);
    tree = CValue();
    outer = std::move(*outer.Find("inner"));
    ASSERT_TRUE(outer.IsArray());
    EXPECT_EQ(outer.At(0).AsText(), std::string(32, 'x'));
}

TEST(Value, TreesMayBeFreedOnAnotherThread) {
    // Built on one thread and freed on another, including after the
    // building thread ended; and one freed after its thread's own block
    // cache (a thread-local made before it).
    std::vector<CValue> built;
    std::thread([&built] {
        for (int n = 0; n < 50; ++n) {
            CValue row = CValue::Dictionary(3);
            row.AppendEntry("k", CValue::Text(std::string(24, 'r')));
            CValue table = CValue::Array(2);
            table.Append(row);
            table.Append(row.DeepCopy());
            built.push_back(table);
        }
    }).join();
    std::thread([&built] { built.resize(25); }).join();
    built.clear();
    std::thread([] {
        thread_local CValue t_kept;
        CValue* pKept = &t_kept;  // made, and so ended, before the cache
        *pKept = CValue::Array();
        CValue row = CValue::Dictionary(1);
        row.AppendEntry("k", CValue::Integer(1));
        pKept->Append(row);
    }).join();
}

}  // namespace
