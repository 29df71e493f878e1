// Weak references to objects that are not toolkit objects: what Get gives
// while the object lives, once it has gone and while it is going; copies of
// targets; references dropped on other threads; a read off the main thread.
#include "platform/WeakPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class CTarget : public platform::CWeakTarget {
public:
    CTarget() = default;
    explicit CTarget(std::function<void(CTarget*)> fnGoing) : m_fnGoing(std::move(fnGoing)) {}
    CTarget(const CTarget&) = default;
    virtual ~CTarget() {
        // As a channel does: the weak references end before the teardown
        // that may let a callback in.
        if (m_bExpireFirst) ExpireWeakPtrs();
        if (m_fnGoing) m_fnGoing(this);
    }
    void ExpireFirst() { m_bExpireFirst = true; }
    int nValue = 7;

private:
    std::function<void(CTarget*)> m_fnGoing;
    bool m_bExpireFirst = false;
};

class CDerived : public CTarget {};

TEST(WeakPtr, GivesTheObjectWhileItLivesAndNullAfter) {
    platform::TWeakPtr<CTarget> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(platform::TWeakPtr<CTarget>(nullptr).Get(), nullptr);

    auto p = std::make_unique<CTarget>();
    platform::TWeakPtr<CTarget> weak(p.get());
    platform::TWeakPtr<CTarget> copy = weak;
    platform::TWeakPtr<CTarget> moved = platform::TWeakPtr<CTarget>(weak);
    auto pDerived = std::make_unique<CDerived>();
    platform::TWeakPtr<CTarget> upcast = platform::TWeakPtr<CDerived>(pDerived.get());
    EXPECT_EQ(weak.Get(), p.get());
    EXPECT_EQ(copy.Get(), p.get());
    EXPECT_EQ(moved.Get(), p.get());
    EXPECT_EQ(upcast.Get(), pDerived.get());

    p.reset();
    // The references outlive the object: reading them touches only their
    // shared block (the sanitizer build sees a read of the object).
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(moved.Get(), nullptr);
    EXPECT_EQ(upcast.Get(), pDerived.get());
    platform::TWeakPtr<CTarget> late = copy;
    EXPECT_EQ(late.Get(), nullptr);
}

// A callback reached from the object's own teardown (a socket closed in its
// destructor, a receiver told) finds the object going.
TEST(WeakPtr, IsNullDuringTheDestructor) {
    struct Case {
        const char* name;
        bool bExpireFirst;
        bool bSeenInDerived;  // what a read from the derived destructor gives
    };
    const Case cases[] = {
        {"expired first by the object", true, false},
        {"left to the base class", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TWeakPtr<CTarget> weak;
        bool bSeen = true;
        auto p = std::make_unique<CTarget>([&](CTarget*) { bSeen = weak.Get() != nullptr; });
        weak = p.get();
        if (c.bExpireFirst) p->ExpireFirst();
        p.reset();
        EXPECT_EQ(bSeen, c.bSeenInDerived);
        EXPECT_EQ(weak.Get(), nullptr);
    }
}

TEST(WeakPtr, ACopyOfTheObjectIsAnotherObject) {
    auto pOriginal = std::make_unique<CTarget>();
    platform::TWeakPtr<CTarget> toOriginal(pOriginal.get());
    auto pCopy = std::make_unique<CTarget>(*pOriginal);
    platform::TWeakPtr<CTarget> toCopy(pCopy.get());
    CTarget assigned;
    assigned = *pCopy;  // keeps its own references
    platform::TWeakPtr<CTarget> toAssigned(&assigned);

    pOriginal.reset();
    EXPECT_EQ(toOriginal.Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), pCopy.get());
    EXPECT_EQ(toCopy.Get()->nValue, 7);
    pCopy.reset();
    EXPECT_EQ(toCopy.Get(), nullptr);
    EXPECT_EQ(toAssigned.Get(), &assigned);
}

// Workers copy and drop references while the object goes on the main
// thread; the block goes with the last of them (the sanitizer builds see a
// double free or a leak).
TEST(WeakPtr, ReferencesAreCopiedAndDroppedOnAnyThread) {
    auto p = std::make_unique<CTarget>();
    platform::TWeakPtr<CTarget> weak(p.get());
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([weak] {
            for (int n = 0; n < 1000; ++n) {
                platform::TWeakPtr<CTarget> copy = weak;
                platform::TWeakPtr<CTarget> other(std::move(copy));
            }
        });
    }
    p.reset();
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(weak.Get(), nullptr);
}

using WeakPtrDeathTest = ::testing::Test;

TEST_F(WeakPtrDeathTest, ReadOffTheMainThreadStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CTarget target;
    platform::TWeakPtr<CTarget> weak(&target);
    EXPECT_DEATH(
        {
            platform::SetThreadCheckAction(platform::kThreadCheckStop);
            std::thread([weak] { (void)weak.Get(); }).join();
        },
        "Get.* called on thread [0-9]+ .*not on the main thread; stopping");
}

TEST(WeakPtr, ReadOffTheMainThreadIsRefusedWhereChecksRefuse) {
    const platform::EThreadCheckAction nBefore = platform::ThreadCheckAction();
    platform::SetThreadCheckAction(platform::kThreadCheckRefuse);
    CTarget target;
    platform::TWeakPtr<CTarget> weak(&target);
    CTarget* pSeen = &target;
    std::thread([&] { pSeen = weak.Get(); }).join();
    EXPECT_EQ(pSeen, nullptr);
    EXPECT_EQ(platform::ThreadCheckReportCount(), 1);
    platform::SetThreadCheckAction(nBefore);
    EXPECT_EQ(weak.Get(), &target);
}

}  // namespace
