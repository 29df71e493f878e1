#include "base/coll/ClibArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ReleasedBlocks.h"
#include "tests/support/VerifyCapture.h"

namespace {

// Sees the block and its slots past the size: what they hold is the
// behaviour under test (wiping).
template <class T>
class ArrayProbe : public TClibArray<T> {
public:
    using TClibArray<T>::TClibArray;
    const T* Block() const { return this->m_pData; }
    T Slot(int i) const { return this->m_pData[i]; }
};

template <class T>
std::vector<T> Values(const TClibArray<T>& a) {
    return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}

std::vector<std::string> Texts(const TClibArray<TClibStr>& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.emplace_back(a[i].Str());
    return v;
}

TEST(ClibArray, GrowthSequenceWithAutomaticStep) {
    TClibArray<BYTE> a;
    std::vector<int> capacities;
    for (int i = 0; i < 9000; ++i) {
        a.SetAtGrow(i, static_cast<BYTE>(i));
        if (capacities.empty() || capacities.back() != a.GetCapacity())
            capacities.push_back(a.GetCapacity());
    }
    std::vector<int> head(capacities.begin(), capacities.begin() + 16);
    EXPECT_EQ(head,
              (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64, 72}));
    // From a size of 8192 the step stays at 1024.
    int last = capacities[capacities.size() - 1];
    int prev = capacities[capacities.size() - 2];
    EXPECT_EQ(last - prev, 1024);
    for (int i = 0; i < 9000; ++i)
        ASSERT_EQ(a[i], static_cast<BYTE>(i));
}

TEST(ClibArray, SetSizeCases) {
    TClibArray<DWORD> a;
    a.SetSize(0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.SetSize(10);
    EXPECT_EQ(a.GetCapacity(), 10);
    a.SetSize(11);
    EXPECT_EQ(a.GetCapacity(), 14);

    TClibArray<DWORD> b(16);
    b.SetSize(3);
    EXPECT_EQ(b.GetCapacity(), 16);
    EXPECT_EQ(Values(b), (std::vector<DWORD>{0, 0, 0}));
    b.SetSize(5, 2);
    EXPECT_EQ(b.GetGrowBy(), 2);
    b.SetSize(0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(ClibArray, ShrinkingKeepsCapacityAndWipesTheTail) {
    ArrayProbe<DWORD> a;
    for (DWORD i = 1; i <= 8; ++i)
        a.Add(i);
    int nCapacity = a.GetCapacity();
    a.SetSize(2);
    EXPECT_EQ(a.GetCapacity(), nCapacity);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(a.Slot(i), 0u) << i;
    a.SetSize(8);
    EXPECT_EQ(Values(a), (std::vector<DWORD>{1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST(ClibArray, RemoveAtMovesDownAndWipesVacatedSlots) {
    ArrayProbe<BYTE> a;
    const BYTE secret[] = {1, 2, 3, 4};
    a.Append(secret, 4);
    a.RemoveAt(1, 2);
    EXPECT_EQ(Values(a), (std::vector<BYTE>{1, 4}));
    EXPECT_EQ(a.Slot(2), 0);
    EXPECT_EQ(a.Slot(3), 0);
}

TEST(ClibArray, BlocksThatHeldElementsAreWipedBeforeRelease) {
    if (!ReleasedBlockWatch::Available()) GTEST_SKIP() << "needs the sanitizer's release hook";
    using Array = TClibArray<BYTE>;
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<Array>&)> release;
    } cases[] = {
        {"growth", [](std::unique_ptr<Array>& a) { a->SetSize(9); }},
        {"FreeExtra", [](std::unique_ptr<Array>& a) { a->FreeExtra(); }},
        {"SetSize(0)", [](std::unique_ptr<Array>& a) { a->SetSize(0); }},
        {"RemoveAll", [](std::unique_ptr<Array>& a) { a->RemoveAll(); }},
        {"Copy of nothing", [](std::unique_ptr<Array>& a) { a->Copy(nullptr, 0); }},
        {"destructor", [](std::unique_ptr<Array>& a) { a.reset(); }},
    };
    for (const auto& c : cases) {
        auto a = std::make_unique<Array>();
        a->SetSize(6, 8);  // six key bytes in a block of eight
        for (int i = 0; i < 6; ++i)
            (*a)[i] = static_cast<BYTE>(0xA5 + i);
        ReleasedBlockWatch::Watch(a->GetData(), static_cast<size_t>(a->GetCapacity()));
        c.release(a);
        EXPECT_EQ(ReleasedBlockWatch::Result(), ReleasedBlockWatch::kReleasedWiped) << c.name;
    }
}

TEST(ClibArray, InsertAtCases) {
    TClibArray<DWORD> a;
    a.Add(1);
    a.Add(2);
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(Values(a), (std::vector<DWORD>{1, 9, 9, 2}));

    TClibArray<DWORD> b;
    b.Add(1);
    b.Add(2);
    b.InsertAt(5, 9, 1);
    EXPECT_EQ(Values(b), (std::vector<DWORD>{1, 2, 0, 0, 0, 9}));

    TClibArray<DWORD> other;
    other.Add(7);
    other.Add(8);
    b.InsertAt(0, &other);
    EXPECT_EQ(Values(b), (std::vector<DWORD>{7, 8, 1, 2, 0, 0, 0, 9}));
    TClibArray<DWORD> empty;
    b.InsertAt(0, &empty);
    EXPECT_EQ(b.GetSize(), 8);
}

TEST(ClibArray, FindAppendAndCopy) {
    TClibArray<WORD> a;
    a.Add(2);
    a.Add(3);
    a.Add(2);
    EXPECT_EQ(a.Find(2, 1), 2);
    EXPECT_EQ(a.Find(2, -1), 0);
    EXPECT_EQ(a.Find(4), -1);

    TClibArray<WORD> b;
    b.Add(9);
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(Values(b), (std::vector<WORD>{9, 2, 3, 2}));
    TClibArray<WORD> empty;
    EXPECT_EQ(b.Append(empty), 4);
    EXPECT_EQ(b.GetSize(), 4);

    TClibArray<WORD> c;
    c.Copy(b);
    EXPECT_EQ(Values(c), Values(b));
    c.Copy(nullptr, 0);
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_EQ(c.GetData(), nullptr);
}

TEST(ClibArray, FreeExtraFitsTheBlockToTheSize) {
    TClibArray<void*> a;
    a.SetSize(3, 32);
    EXPECT_EQ(a.GetCapacity(), 32);
    a[2] = &a;
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 3);
    EXPECT_EQ(a[2], &a);
    a.SetSize(0);
    a.FreeExtra();
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ClibArray, OutOfRangeCallsAreReportedAndIgnored) {
    VerifyCapture capture;
    TClibArray<BYTE> a;
    a.Add(1);
    a.RemoveAt(0, 2);
    a.RemoveAt(-1, 1);
    a.SetAtGrow(-1, 5);
    EXPECT_EQ(Values(a), (std::vector<BYTE>{1}));
    EXPECT_GE(capture.Count(), 3u);
    a.Append(a);
    EXPECT_EQ(a.GetSize(), 1);
}

TEST(ClibArray, StringElements) {
    TClibArray<TClibStr> a;
    a.SetAtGrow(2, "x");
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"", "", "x"}));

    TClibStr shared("shared text longer than nothing");
    a.SetAt(0, shared.Str());
    a.InsertAt(1, "y", 2);
    EXPECT_EQ(Texts(a),
              (std::vector<std::string>{"shared text longer than nothing", "y", "y", "", "x"}));
    EXPECT_EQ(a.Find("x"), 4);
    EXPECT_EQ(a.Find(nullptr), 3);  // NULL is the empty text
    a.RemoveAt(0, 3);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"", "x"}));
    // Growing many times moves the strings without losing or leaking any.
    for (int i = 0; i < 200; ++i)
        a.Add(TClibStr(STRINT, i).Str());
    EXPECT_EQ(a.GetSize(), 202);
    EXPECT_STREQ(a[201].Str(), "199");
    TClibArray<TClibStr> b;
    b.Copy(a);
    b.InsertAt(1, &a);
    EXPECT_EQ(b.GetSize(), 404);
    EXPECT_STREQ(b[2].Str(), "x");
    a.FreeExtra();
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

}  // namespace
