/*
 * Stores collections through Exchange into the "Coll" section of an XML document in memory, then
 * loads them into a second collection and compares. The same Exchange call does both, and the
 * direction of the profile behind the section decides which. Maps use the attributes KEY and
 * VALUE, lists and arrays only VALUE, and sets only KEY. The sections of a test share one
 * document, so each store must replace the items of the one before, and each load must replace
 * what the target collection held.
 */
#include "data/xml/CollExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/data/xml/XmlTestUtil.h"

using xmltest::Dump;
using xmltest::Load;

namespace {

class CollExchange : public ::testing::Test {
protected:
    // The direction is set on the profile that all these sections share, so a test asks for a new
    // section whenever it turns from storing to loading or back.
    CXMLProfileSection Section(bool bLoading) {
        m_px.SetLoading(bLoading);
        return CXMLProfileSection(&m_px, "Coll", 2);
    }
    // The section's children as "KEY=VALUE" texts, in document order.
    std::vector<std::string> Items() {
        // A missing attribute is shown as "-", which keeps it apart from an empty one: "ITEM:-=-"
        // has no VALUE, while "ITEM:-=" has an empty VALUE.
        std::vector<std::string> items;
        HXMLITEM hColl = m_xml.FindByPath("//Coll");
        for (HXMLITEM h = m_xml.Child(hColl); h != nullptr; h = m_xml.NextSibling(h)) {
            const char* k = m_xml.GetAttribute(h, "KEY");
            const char* v = m_xml.GetAttribute(h, "VALUE");
            items.push_back(std::string(m_xml.ItemName(h)) + ":" + (k ? k : "-") + "=" +
                            (v ? v : "-"));
        }
        return items;
    }

    // Must stay declared before m_px, which is given its address: members are constructed in this
    // order and destroyed in reverse. GoogleTest builds a new fixture, and so a new document, for
    // each test.
    CXML m_xml{"ROOT", 936};
    CXMLProfile m_px{&m_xml, false, 0};
};

TEST_F(CollExchange, MapsStoreOneItemPerAssociation) {
    TClibMap<DWORD, TClibStr> map(8, 0);
    map.SetAt(1, "one");
    map.SetAt(2, "two");
    map.SetAt(3, std::string(6000, 'x').c_str());
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(map, store));
    std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), 3u);
    std::map<std::string, std::string> stored;
    // The test does not rely on the order in which a map stores its items, so they are looked up
    // by key. "ITEM:1=one" is split at the first "=" into "ITEM:1" and "one".
    for (const auto& i : items)
        stored[i.substr(0, i.find('='))] = i.substr(i.find('=') + 1);
    EXPECT_EQ(stored["ITEM:1"], "one");
    EXPECT_EQ(stored["ITEM:3"], std::string(6000, 'x'));  // strings are not cut

    TClibMap<DWORD, TClibStr> back(8, 0);
    // A leftover entry. It must be gone after the load, which the count of 3 and the null for key
    // 99 confirm.
    back.SetAt(99, "stale");
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(back, load));
    EXPECT_EQ(back.GetCount(), 3);
    EXPECT_STREQ(back.GetValue(2), "two");
    EXPECT_EQ(std::string(back.GetValue(3)), std::string(6000, 'x'));
    EXPECT_EQ(back.GetValue(99), nullptr);

    // An empty map leaves no item.
    TClibMap<DWORD, TClibStr> empty(8, 0);
    // The three items stored above are still in the section, so an empty result shows that storing
    // clears it first.
    store = Section(false);
    EXPECT_TRUE(Exchange(empty, store));
    EXPECT_TRUE(Items().empty());
}

TEST_F(CollExchange, LoadingMapsLaterKeysWinAndMissingValuesAreZero) {
    // Of the four children, the two with key "a" become one entry and the one not named ITEM is
    // passed over, which leaves "a" and "b".
    ASSERT_TRUE(Load(m_xml,
                     "<r><Coll><ITEM KEY='a' VALUE='1'/><ITEM KEY='a' VALUE='2'/>"
                     "<ITEM KEY='b'/><other KEY='c' VALUE='3'/></Coll></r>"));
    m_px.SetLoading(true);
    // This profile is put into loading mode by its constructor argument, not by SetLoading.
    CXMLProfile px(&m_xml, true, 0);
    CXMLProfileSection load(&px, "Coll", 2);
    TClibMap<TClibStr, DWORD> map(4, 0);
    EXPECT_TRUE(Exchange(map, load));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetValue("a"), 2u);
    // A start value other than 0 shows that Lookup really delivers the zero stored for "b".
    DWORD v = 7;
    EXPECT_TRUE(map.Lookup("b", v));
    EXPECT_EQ(v, 0u);
}

TEST_F(CollExchange, ListsKeepTheirOrder) {
    TClibList<WORD> list(4);
    list.AddTail(5);
    list.AddTail(7);
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(list, store));
    EXPECT_EQ(Items(), (std::vector<std::string>{"ITEM:-=5", "ITEM:-=7"}));
    HXMLITEM hColl = m_xml.FindByPath("//Coll");
    // Added behind the two stored items, so it must come back as a 0 at the end of the list.
    m_xml.InsertItem(hColl, "ITEM", XIT_ELEMENT, XIF_NEW);  // an item without VALUE

    TClibList<WORD> back(4);
    back.AddTail(1);
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(back, load));
    std::vector<WORD> values;
    for (TClibPosition pos = back.GetHeadPosition(); pos != nullptr;)
        values.push_back(back.GetNext(pos));
    EXPECT_EQ(values, (std::vector<WORD>{5, 7, 0}));

    TClibList<TClibStr> texts(4);
    texts.AddTail("a");
    // An empty string is an element like any other and must not be dropped, hence the count of 2
    // after loading.
    texts.AddTail("");
    store = Section(false);
    EXPECT_TRUE(Exchange(texts, store));
    TClibList<TClibStr> textsBack(4);
    load = Section(true);
    EXPECT_TRUE(Exchange(textsBack, load));
    // Stops the test here if the list is empty, since GetHead needs an element.
    ASSERT_EQ(textsBack.GetCount(), 2);
    EXPECT_STREQ(textsBack.GetHead().Str(), "a");
}

TEST_F(CollExchange, ArraysOfEveryInstantiation) {
    // Bytes are stored as decimal numbers, 5 as "5", and not as characters.
    TClibArray<BYTE> bytes;
    bytes.Add(5);
    bytes.Add(7);
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(bytes, store));
    EXPECT_EQ(Items(), (std::vector<std::string>{"ITEM:-=5", "ITEM:-=7"}));
    m_xml.InsertItem(m_xml.FindByPath("//Coll"), "ITEM", XIT_ELEMENT, XIF_NEW);
    TClibArray<BYTE> bytesBack;
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(bytesBack, load));
    ASSERT_EQ(bytesBack.GetSize(), 3);
    EXPECT_EQ(bytesBack[0], 5);
    EXPECT_EQ(bytesBack[1], 7);
    EXPECT_EQ(bytesBack[2], 0);

    TClibArray<DWORD> dwords;
    // All ones is written as the signed number -1 and has to come back as 0xFFFFFFFF.
    dwords.Add(0xFFFFFFFF);
    store = Section(false);
    EXPECT_TRUE(Exchange(dwords, store));
    EXPECT_EQ(Items(), (std::vector<std::string>{"ITEM:-=-1"}));
    TClibArray<DWORD> dwordsBack;
    load = Section(true);
    Exchange(dwordsBack, load);
    EXPECT_EQ(dwordsBack[0], 0xFFFFFFFFu);

    TClibArray<void*> ptrs;
    // Only the pointer's value is stored, not what it points to, so it has meaning only within
    // this run. The null behind it must keep its place in the array.
    ptrs.Add(&ptrs);
    ptrs.Add(nullptr);
    store = Section(false);
    Exchange(ptrs, store);
    TClibArray<void*> ptrsBack;
    load = Section(true);
    Exchange(ptrsBack, load);
    ASSERT_EQ(ptrsBack.GetSize(), 2);
    EXPECT_EQ(ptrsBack[0], &ptrs);
    EXPECT_EQ(ptrsBack[1], nullptr);

    TClibArray<TClibStr> strs;
    // Bytes above 0x7F in code page 936, the one the document was created with, must come back
    // unchanged.
    strs.Add("\xd6\xd0\xce\xc4");
    strs.Add("");
    store = Section(false);
    Exchange(strs, store);
    TClibArray<TClibStr> strsBack;
    load = Section(true);
    Exchange(strsBack, load);
    ASSERT_EQ(strsBack.GetSize(), 2);
    EXPECT_STREQ(strsBack[0].Str(), "\xd6\xd0\xce\xc4");
    EXPECT_STREQ(strsBack[1].Str(), "");
}

TEST_F(CollExchange, SetsStoreTheirKeys) {
    TClibSet<DWORD> empty(4, 0);
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(empty, store));
    EXPECT_TRUE(Items().empty());

    TClibSet<DWORD> set(4, 0);
    set.Add(3);
    set.Add(0xFFFFFFFF);
    store = Section(false);
    EXPECT_TRUE(Exchange(set, store));
    std::vector<std::string> items = Items();
    // Sorted because the test does not rely on the order of a set's keys. "-" sorts before "3",
    // which puts the item for -1 first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"ITEM:-1=-", "ITEM:3=-"}));
    // This item and the next bring the section to four: -1, 3, one without KEY, and 3 again.
    m_xml.InsertItem(m_xml.FindByPath("//Coll"), "ITEM", XIT_ELEMENT, XIF_NEW);
    m_xml.SetAttribute(m_xml.InsertItem(m_xml.FindByPath("//Coll"), "ITEM", XIT_ELEMENT, XIF_NEW),
                       "KEY", "3");

    TClibSet<DWORD> back(4, 0);
    // Must disappear on loading, as the last check on this set confirms.
    back.Add(77);
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(back, load));
    EXPECT_EQ(back.GetCount(), 3);  // 3 twice, all ones, and 0 for the item without KEY
    EXPECT_TRUE(back.Contains(3));
    EXPECT_TRUE(back.Contains(0xFFFFFFFF));
    EXPECT_TRUE(back.Contains(0));
    EXPECT_FALSE(back.Contains(77));

    TClibSet<void*> ptrs(4, 0);
    ptrs.Add(&ptrs);
    store = Section(false);
    Exchange(ptrs, store);
    TClibSet<void*> ptrsBack(4, 0);
    load = Section(true);
    Exchange(ptrsBack, load);
    EXPECT_TRUE(ptrsBack.Contains(&ptrs));
}

TEST_F(CollExchange, ElementExchanges) {
    CXMLProfileSection store = Section(false);
    WORD w = 65535;
    // Needs more than 32 bits, so a store or load that went through a DWORD would lose it.
    DWORD_PTR dp = 1ull << 40;
    BYTE b = 200;
    // With a null name the value goes into the attribute VALUE, as the dump below shows.
    EXPECT_TRUE(ExchangeElement(&w, store, nullptr));
    EXPECT_TRUE(ExchangeElement(&dp, store, "big"));
    EXPECT_TRUE(ExchangeElement(&b, store, "b"));
    TClibStr s("text");
    EXPECT_TRUE(ExchangeElement(s, store, "s"));
    HXMLITEM hColl = m_xml.FindByPath("//Coll");
    EXPECT_EQ(Dump(m_xml, hColl), "L:Coll{VALUE=65535,big=1099511627776,b=200,s=text}");
    CXMLProfileSection load = Section(true);
    // Cleared so that the checks after loading can pass only with values read from the document.
    w = 0;
    dp = 0;
    s = "";
    ExchangeElement(&w, load, nullptr);
    ExchangeElement(&dp, load, "big");
    ExchangeElement(s, load, "s");
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(dp, 1ull << 40);
    EXPECT_STREQ(s.Str(), "text");
    // Loading an attribute that does not exist empties the string. It does not leave the earlier
    // "text" in place.
    ExchangeElement(s, load, "none");
    EXPECT_STREQ(s.Str(), "");
}

}  // namespace
