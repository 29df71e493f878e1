#include "platform/ui/RefObject.h"

#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CView;
using tk::TRef;

TEST(RefObject, TheCreatorOwnsTheFirstReference) {
    int nFreed = 0;
    TRef<CView> p = tk::MakeRef<CountedView>(&nFreed);
    EXPECT_EQ(p->RefCount(), 1);
    {
        TRef<CView> q(p.get());  // a raw pointer converts by adding a reference
        EXPECT_EQ(p->RefCount(), 2);
    }
    CView* raw = p;  // and passes as a raw pointer without one
    EXPECT_EQ(raw->RefCount(), 1);
    // A view kept through a call of its own outlives the caller's reference.
    TRef<CView> parent = tk::MakeRef<CView>();
    parent->AddSubview(p);
    p = nullptr;
    EXPECT_EQ(nFreed, 0);
    raw->RemoveFromSuperview();
    EXPECT_EQ(nFreed, 1);
}

TEST(RefObject, AWeakReferenceReadsNullOnceItsViewIsGone) {
    int nFreed = 0;
    TRef<CView> parent = tk::MakeRef<CView>();
    CView* child = AddNewSubview<CountedView>(parent, &nFreed);
    tk::TWeakRef<CView> weak(child);
    tk::TWeakRef<CView> copy = weak;
    tk::TWeakRef<CView> empty;
    EXPECT_EQ(weak.Get().get(), child);
    EXPECT_EQ(empty.Get().get(), nullptr);
    {
        // A strong reference taken from it keeps the view.
        TRef<CView> held = copy.Get();
        child->RemoveFromSuperview();
        EXPECT_EQ(nFreed, 0);
        EXPECT_EQ(weak.Get().get(), child);
    }
    EXPECT_EQ(nFreed, 1);
    EXPECT_EQ(weak.Get().get(), nullptr);
    EXPECT_EQ(copy.Get().get(), nullptr);
}

TEST(RefObjectDeathTest, AnObjectMadeOnTheStackStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the count is checked in debug builds";
#else
    EXPECT_DEATH({ CView onStack; }, "destroyed with 1 reference");
#endif
}

}  // namespace
