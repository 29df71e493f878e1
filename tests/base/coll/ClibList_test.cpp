#include "base/coll/ClibList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/VerifyCapture.h"

namespace {

// Sees whether a list holds chunks; that storage is the behaviour under test.
template <class T>
class ListProbe : public TClibList<T> {
public:
    using TClibList<T>::TClibList;
    bool HasChunks() const { return this->m_pChunks != nullptr; }
};

std::vector<DWORD> Values(const TClibList<DWORD>& list) {
    std::vector<DWORD> v;
    TClibPosition pos = list.GetHeadPosition();
    while (pos != nullptr)
        v.push_back(list.GetNext(pos));
    return v;
}

std::vector<std::string> Texts(const TClibList<TClibStr>& list) {
    std::vector<std::string> v;
    TClibPosition pos = list.GetHeadPosition();
    while (pos != nullptr)
        v.emplace_back(list.GetNext(pos).Str());
    return v;
}

// Walking back from the tail must agree with walking from the head.
template <class T>
void ExpectLinksConsistent(const TClibList<T>& list) {
    int n = 0;
    TClibPosition pos = list.GetHeadPosition();
    TClibPosition prev = nullptr;
    while (pos != nullptr) {
        prev = pos;
        list.GetNext(pos);
        ++n;
    }
    EXPECT_EQ(n, list.GetCount());
    EXPECT_EQ(prev, list.GetTailPosition());
}

template <class T>
T MakeItem(int n) {
    return static_cast<T>(n);
}
template <>
void* MakeItem<void*>(int n) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n) * 8 + 8);
}
template <>
TClibStr MakeItem<TClibStr>(int n) {
    return TClibStr(STRINT, n);
}

template <class T>
class ClibListEvery : public testing::Test {};
typedef testing::Types<WORD, DWORD, void*, TClibStr> ListEveryInstantiation;
TYPED_TEST_SUITE(ClibListEvery, ListEveryInstantiation);

TYPED_TEST(ClibListEvery, AddFindRemove) {
    typedef TypeParam T;
    ListProbe<T> list(10);
    for (int i = 0; i < 25; ++i)
        list.AddTail(ElementArg<T>(MakeItem<T>(i)));
    list.AddHead(ElementArg<T>(MakeItem<T>(100)));
    EXPECT_EQ(list.GetCount(), 26);
    EXPECT_TRUE(CompareElementArg<T>(list.GetHead(), ElementArg<T>(MakeItem<T>(100))));
    TClibPosition pos = list.FindIndex(5);
    EXPECT_TRUE(CompareElementArg<T>(list.GetAt(pos), ElementArg<T>(MakeItem<T>(4))));
    EXPECT_EQ(list.Find(ElementArg<T>(MakeItem<T>(4))), pos);
    EXPECT_TRUE(list.RemoveValue(ElementArg<T>(MakeItem<T>(4))));
    EXPECT_EQ(list.Find(ElementArg<T>(MakeItem<T>(4))), nullptr);
    T head = list.RemoveHead();
    EXPECT_TRUE(CompareElementArg<T>(head, ElementArg<T>(MakeItem<T>(100))));
    T tail = list.RemoveTail();
    EXPECT_TRUE(CompareElementArg<T>(tail, ElementArg<T>(MakeItem<T>(24))));
    ExpectLinksConsistent(list);
    while (list.GetCount() > 0)
        list.RemoveHead();
    EXPECT_FALSE(list.HasChunks());
}

TEST(ClibList, EmptyListFindsNothing) {
    TClibList<DWORD> list(10);
    EXPECT_EQ(list.FindIndex(0), nullptr);
    EXPECT_EQ(list.Find(1), nullptr);
    EXPECT_FALSE(list.RemoveValue(1));
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(ClibList, MisuseIsReportedAndTouchesNothing) {
    struct Case {
        const char* what;
        void (*call)(TClibList<DWORD>&);
        std::vector<std::string> reports;
    } cases[] = {
        {"RemoveHead on an empty list",
         [](TClibList<DWORD>& l) { EXPECT_EQ(l.RemoveHead(), 0u); },
         {"m_pNodeHead!=NULL", "clibIsValidAddress(m_pNodeHead,size_of(CNode))"}},
        {"RemoveTail on an empty list",
         [](TClibList<DWORD>& l) { EXPECT_EQ(l.RemoveTail(), 0u); },
         {"m_pNodeTail!=NULL", "clibIsValidAddress(m_pNodeTail,size_of(CNode))"}},
        {"RemoveAt of NULL",
         [](TClibList<DWORD>& l) { l.RemoveAt(nullptr); },
         {"clibIsValidAddress(pOldNode,size_of(CNode))"}},
        {"GetHead on an empty list",
         [](TClibList<DWORD>& l) { EXPECT_EQ(l.GetHead(), 0u); },
         {"m_pNodeHead!=NULL"}},
        {"GetNext of NULL",
         [](TClibList<DWORD>& l) {
             TClibPosition pos = nullptr;
             EXPECT_EQ(l.GetNext(pos), 0u);
         },
         {"clibIsValidAddress(pNode,size_of(CNode))"}},
        {"GetAt of NULL",
         [](TClibList<DWORD>& l) { EXPECT_EQ(l.GetAt(nullptr), 0u); },
         {"clibIsValidAddress(pNode,size_of(CNode))"}},
        {"a list added to itself", [](TClibList<DWORD>& l) { l.AddTail(&l); }, {"pNewList"}},
    };
    for (const auto& c : cases) {
        TClibList<DWORD> list(10);
        VerifyCapture capture;
        c.call(list);
        EXPECT_EQ(capture.Count(), c.reports.size()) << c.what;
        for (const auto& r : c.reports)
            EXPECT_TRUE(capture.Saw(r)) << c.what << ": " << r;
        EXPECT_EQ(list.GetCount(), 0) << c.what;
    }
}

TEST(ClibList, ChunkOfNoNodesGivesNoNode) {
    TClibList<DWORD> list(0);
    VerifyCapture capture;
    EXPECT_EQ(list.AddTail(1), nullptr);
    EXPECT_TRUE(capture.Saw("m_pNodeFree!=NULL"));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(ClibList, FindIndexAndFind) {
    TClibList<DWORD> list(10);
    TClibPosition pos1 = list.AddTail(1);
    list.AddTail(2);
    TClibPosition pos3 = list.AddTail(3);
    struct Case {
        int nIndex;
        TClibPosition want;
    } cases[] = {{0, pos1}, {2, pos3}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(list.FindIndex(c.nIndex), c.want) << c.nIndex;

    TClibList<DWORD> twos(10);
    TClibPosition first = twos.AddTail(2);
    twos.AddTail(1);
    TClibPosition second = twos.AddTail(2);
    EXPECT_EQ(twos.Find(2), first);
    EXPECT_EQ(twos.Find(2, first), second);
    EXPECT_EQ(twos.Find(2, second), nullptr);
}

TEST(ClibList, Insertion) {
    TClibList<DWORD> list(10);
    list.InsertBefore(nullptr, 2);  // as AddHead
    list.InsertAfter(nullptr, 4);   // as AddTail
    list.InsertBefore(nullptr, 1);
    TClibPosition pos4 = list.Find(4);
    list.InsertBefore(pos4, 3);
    list.InsertAfter(pos4, 5);
    list.InsertAfter(list.Find(1), 15);
    list.InsertBefore(list.Find(1), 0);
    EXPECT_EQ(Values(list), (std::vector<DWORD>{0, 1, 15, 2, 3, 4, 5}));
    ExpectLinksConsistent(list);
    list.RemoveAt(list.Find(15));
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(Values(list), (std::vector<DWORD>{1, 2, 3, 4}));
    ExpectLinksConsistent(list);
}

TEST(ClibList, AddsWholeLists) {
    TClibList<TClibStr> abc(10);
    abc.AddTail("A");
    abc.AddTail("B");
    abc.AddTail("C");
    TClibList<TClibStr> front(10);
    front.AddTail("X");
    front.AddHead(&abc);
    EXPECT_EQ(Texts(front), (std::vector<std::string>{"A", "B", "C", "X"}));
    TClibList<TClibStr> back(10);
    back.AddTail("X");
    back.AddTail(&abc);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"X", "A", "B", "C"}));
    EXPECT_EQ(back.GetAt(back.FindIndex(1)).Str(), abc.GetHead().Str());  // shared texts
    ExpectLinksConsistent(front);
    ExpectLinksConsistent(back);
}

TEST(ClibList, EmptiedListFreesItsChunks) {
    ListProbe<DWORD> list(10);
    list.AddTail(1);
    EXPECT_TRUE(list.HasChunks());
    list.RemoveHead();
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    EXPECT_FALSE(list.HasChunks());
    list.AddTail(2);
    EXPECT_TRUE(list.HasChunks());
    list.RemoveAll();
    EXPECT_FALSE(list.HasChunks());
    EXPECT_EQ(list.GetCount(), 0);

    ListProbe<DWORD> kept(1024);
    kept.m_bFreeWhenEmpty = false;
    kept.AddTail(1);
    kept.RemoveTail();
    EXPECT_TRUE(kept.HasChunks());
}

TEST(ClibList, NextInsertionReusesTheFreedNode) {
    TClibList<DWORD> list(10);
    list.AddTail(1);
    TClibPosition pos2 = list.AddTail(2);
    list.AddTail(3);
    list.RemoveAt(pos2);
    EXPECT_EQ(list.AddHead(9), pos2);
    EXPECT_EQ(Values(list), (std::vector<DWORD>{9, 1, 3}));

    // A chunk of one node: every node is its own allocation.
    TClibList<DWORD> single(1);
    for (DWORD i = 0; i < 5; ++i)
        single.AddTail(i);
    EXPECT_EQ(Values(single), (std::vector<DWORD>{0, 1, 2, 3, 4}));
}

TEST(ClibList, RemoveElement) {
    TClibList<void*> list(10);
    int a, b, c;
    list.AddTail(&a);
    TClibPosition posB = list.AddTail(&b);
    list.AddTail(&c);
    list.RemoveElement(nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveElement(&list.GetAt(posB));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(&b), nullptr);
    EXPECT_TRUE(list.RemoveValue(&a));
    EXPECT_EQ(list.GetHead(), &c);
}

TEST(ClibList, StringElements) {
    TClibList<TClibStr> list(10);
    TClibStr shared('s', 600);
    list.AddTail(shared);  // the element form shares the text
    EXPECT_EQ(shared.GetData()->nRefs, 2);
    list.AddTail(static_cast<const char*>(nullptr));  // the empty string
    list.AddTail("Text");
    EXPECT_EQ(list.Find("text"), nullptr);  // compared by strcmp
    EXPECT_NE(list.Find("Text"), nullptr);
    EXPECT_EQ(list.Find(nullptr), list.FindIndex(1));
    EXPECT_TRUE(list.RemoveValue(""));
    TClibStr head = list.RemoveHead();
    EXPECT_EQ(head.Str(), shared.Str());
    EXPECT_EQ(shared.GetData()->nRefs, 2);
    list.InsertBefore(list.GetHeadPosition(), "first");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "Text"}));
    list.RemoveAll();  // releases the texts (a leak would show in the sanitizer run)
    list.AddTail(shared);
}

}  // namespace
