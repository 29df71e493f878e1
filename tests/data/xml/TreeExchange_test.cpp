/*
 * Sends trees, lists, two-way maps and single values through a profile section into an XML
 * document, then loads them back and compares. The fixture owns one document and one profile, and
 * Section() sets the profile's direction before it builds a section on the "Tree" node. A test
 * therefore stores first and loads second, since the loading half reads what the storing half left
 * in the shared document.
 */
#include "data/xml/TreeExchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/data/xml/XmlTestUtil.h"

using xmltest::Dump;

namespace {

// A tree that keeps its data values through the exchange hook.
class DataTree : public TTree {
public:
    void ExchangeItemData(HTREEITEM hItem, CXMLProfileSection& section) override {
        // One body serves both directions. Storing writes the value just read and sets the same
        // value again; loading replaces dwData with the stored value, which SetItemData then puts
        // on the item.
        DWORD dwData = GetItemData(hItem);
        section.ExchangeULong("DATA", &dwData, 0);
        SetItemData(hItem, dwData);
    }
};

class TreeExchange : public ::testing::Test {
protected:
    CXMLProfileSection Section(bool bLoading) {
        m_px.SetLoading(bLoading);
        return CXMLProfileSection(&m_px, "Tree", 2);
    }
    std::string Stored() { return Dump(m_xml, m_xml.FindByPath("//Tree")); }

    // Must stay declared before m_px, which takes its address: members are built in this order and
    // destroyed in reverse.
    CXML m_xml{"ROOT", 936};
    CXMLProfile m_px{&m_xml, false, 0};
};

TEST_F(TreeExchange, TreesStoreAsNestedItemsAndLoadBack) {
    TTree tree;
    HTREEITEM hA = tree.InsertItem("A", 7, TVI_ROOT, TVI_LAST);
    tree.InsertItem("a1", 8, hA, TVI_LAST);
    tree.InsertItem(nullptr, 9, TVI_ROOT, TVI_LAST);
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(tree, TVI_ROOT, store));
    EXPECT_EQ(Stored(), "L:Tree(L:ITEM{TEXT=A}(L:ITEM{TEXT=a1}),L:ITEM{TEXT=})");

    TTree back;
    // This item has to vanish on loading; a count of 4 instead of 3 would mean that the load had
    // appended.
    back.InsertItem("stale", 0, TVI_ROOT, TVI_LAST);
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(back, TVI_ROOT, load));
    EXPECT_EQ(back.GetCount(), 3);
    HTREEITEM hFirst = back.GetChildItem(TVI_ROOT);
    EXPECT_STREQ(back.GetItemText(hFirst), "A");
    // The item was stored with data 7. A plain TTree writes the text alone, so the data comes back
    // as 0.
    EXPECT_EQ(back.GetItemData(hFirst), 0u);
    EXPECT_STREQ(back.GetItemText(back.GetChildItem(hFirst)), "a1");
    EXPECT_STREQ(back.GetItemText(back.GetNextSiblingItem(hFirst)), "");
}

TEST_F(TreeExchange, TheHookCarriesItemData) {
    DataTree tree;
    HTREEITEM hA = tree.InsertItem("A", 7, TVI_ROOT, TVI_LAST);
    tree.InsertItem("a1", 8, hA, TVI_LAST);
    CXMLProfileSection store = Section(false);
    Exchange(tree, TVI_ROOT, store);
    DataTree back;
    CXMLProfileSection load = Section(true);
    Exchange(back, TVI_ROOT, load);
    HTREEITEM hFirst = back.GetChildItem(TVI_ROOT);
    EXPECT_EQ(back.GetItemData(hFirst), 7u);
    EXPECT_EQ(back.GetItemData(back.GetChildItem(hFirst)), 8u);
}

TEST_F(TreeExchange, ItemRecordsHaveNoStoredForm) {
    TClibList<TTREE_ITEM> store(10);
    TTREE_ITEM record = {};
    record.dwData = 5;
    record.ullExtra = 6;
    store.AddTail(record);
    store.AddTail(record);
    CXMLProfileSection out = Section(false);
    EXPECT_TRUE(Exchange(store, out));
    EXPECT_EQ(Stored(), "L:Tree(L:ITEM{VALUE=NotSupport},L:ITEM{VALUE=NotSupport})");

    TClibList<TTREE_ITEM> back(10);
    // The list starts with one filled record and must end with two zeroed ones, so loading drops
    // the old content and adds one blank record for each stored ITEM.
    back.AddTail(record);
    CXMLProfileSection in = Section(true);
    EXPECT_TRUE(Exchange(back, in));
    ASSERT_EQ(back.GetCount(), 2);
    const TTREE_ITEM zero = {};
    for (TClibPosition pos = back.GetHeadPosition(); pos != nullptr;) {
        const TTREE_ITEM& loaded = back.GetNext(pos);
        EXPECT_EQ(std::memcmp(&loaded, &zero, sizeof(zero)), 0);
    }
}

TEST_F(TreeExchange, TwoWayMapsAndFurtherElementTypes) {
    TClibBiMap<DWORD, DWORD> map(4, 0, 0);
    map.SetAt(1, 9);
    // Keys 1 and 2 share the value 9, and both pairs must survive the round trip.
    map.SetAt(2, 9);
    map.SetAt(3, 4);
    CXMLProfileSection store = Section(false);
    EXPECT_TRUE(Exchange(map, store));
    TClibBiMap<DWORD, DWORD> back(4, 0, 0);
    back.SetAt(77, 77);
    CXMLProfileSection load = Section(true);
    EXPECT_TRUE(Exchange(back, load));
    EXPECT_EQ(back.GetCount(), 3);
    DWORD dwValue = 0;
    EXPECT_TRUE(back.Lookup(2, dwValue));
    EXPECT_EQ(dwValue, 9u);
    EXPECT_FALSE(back.Lookup(77, dwValue));

    char ch = -5;
    short sh = -300;
    LONG l = -70000;
    // Needs more than 32 bits, just as -70000 needs more than 16 and -300 more than 8, so a value
    // passed through a narrower type would come back changed.
    LONGLONG ll = -(1LL << 40);
    store = Section(false);
    ExchangeElement(&ch, store, "C");
    // Stored without a name, so the load below has to pass nullptr as well.
    ExchangeElement(&sh, store, nullptr);
    ExchangeElement(&l, store, "L");
    ExchangeElement(&ll, store, "LL");
    char ch2 = 0;
    short sh2 = 0;
    LONG l2 = 0;
    LONGLONG ll2 = 0;
    load = Section(true);
    ExchangeElement(&ch2, load, "C");
    ExchangeElement(&sh2, load, nullptr);
    ExchangeElement(&l2, load, "L");
    ExchangeElement(&ll2, load, "LL");
    EXPECT_EQ(ch2, -5);
    EXPECT_EQ(sh2, -300);
    EXPECT_EQ(l2, -70000);
    EXPECT_EQ(ll2, -(1LL << 40));
}

}  // namespace
