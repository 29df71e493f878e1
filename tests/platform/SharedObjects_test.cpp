// Owners of the process-wide shared objects: one object per accessor while
// its owner is open, released when the owner closes (newest first), a fresh
// one under the next owner; owners nested; releases that reach accessors.
// The binary's main keeps an owner open for the run (tests/support).
#include "platform/SharedObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> s_journal;
    return s_journal;
}

// A shared object that notes its end; fnGoing runs in its destructor.
struct Noted {
    explicit Noted(std::string n) : name(std::move(n)) { Journal().push_back("made " + name); }
    ~Noted() {
        Journal().push_back("released " + name);
        if (fnGoing) fnGoing();
    }
    std::string name;
    std::function<void()> fnGoing;
};

Noted& First() {
    static platform::TSharedSlot<Noted> s_slot;
    return s_slot.Get([] { return std::make_unique<Noted>("first"); });
}

Noted& Second() {
    static platform::TSharedSlot<Noted> s_slot;
    return s_slot.Get([] { return std::make_unique<Noted>("second"); });
}

// Made by asking for First: an object whose making reaches another accessor.
Noted& Third() {
    static platform::TSharedSlot<Noted> s_slot;
    return s_slot.Get([] {
        First();
        return std::make_unique<Noted>("third");
    });
}

class SharedObjects : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
};

TEST_F(SharedObjects, OneObjectWhileTheOwnerIsOpenAndAFreshOneAfter) {
    const Noted* pBefore = nullptr;
    {
        platform::CSharedObjects owner;
        EXPECT_EQ(platform::CSharedObjects::Current(), &owner);
        pBefore = &First();
        EXPECT_EQ(&First(), pBefore);
        EXPECT_EQ(&Second(), &Second());
        EXPECT_EQ(Journal(), (std::vector<std::string>{"made first", "made second"}));
    }
    // The newest goes first.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"made first", "made second", "released second",
                                                   "released first"}));
    Journal().clear();
    {
        platform::CSharedObjects owner;
        First();
        EXPECT_EQ(Journal(), std::vector<std::string>{"made first"});
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"made first", "released first"}));
}

TEST_F(SharedObjects, AnObjectBelongsToTheInnermostOwnerOpenWhenItIsMade) {
    platform::CSharedObjects outer;
    First();
    {
        platform::CSharedObjects inner;
        EXPECT_EQ(platform::CSharedObjects::Current(), &inner);
        First();  // the outer owner's, already made
        Second();
    }
    EXPECT_EQ(platform::CSharedObjects::Current(), &outer);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"made first", "made second", "released second"}));
    Journal().clear();
    First();
    EXPECT_TRUE(Journal().empty()) << "the outer owner's object went with the inner owner";
}

// Third's making asks for First, which is made first and so released last.
TEST_F(SharedObjects, AMakingThatReachesAnotherAccessor) {
    {
        platform::CSharedObjects owner;
        Third();
    }
    EXPECT_EQ(Journal(), (std::vector<std::string>{"made first", "made third", "released third",
                                                   "released first"}));
}

TEST_F(SharedObjects, AReleaseThatAsksForObjects) {
    std::vector<const Noted*> seen;
    {
        platform::CSharedObjects owner;
        First();
        Noted& second = Second();
        // Its own object is the one going; one already released is made
        // again and goes with the same owner.
        second.fnGoing = [&seen] { seen.push_back(&Second()); };
        Noted& first = First();
        first.fnGoing = [&seen] { seen.push_back(&Second()); };
        seen.clear();
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"made first", "made second", "released second",
                                        "released first", "made second", "released second"}));
}

using SharedObjectsDeathTest = SharedObjects;

// Owners close innermost first: closing an outer one before an inner one is
// a fault that stops where failed checks stop.
TEST_F(SharedObjectsDeathTest, AnOuterOwnerClosedFirstStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::SetThreadCheckAction(platform::kThreadCheckStop);
            auto pOuter = std::make_unique<platform::CSharedObjects>();
            platform::CSharedObjects inner;
            pOuter.reset();
        },
        "CSharedObjects.* for an owner of shared objects that is not the innermost; stopping");
}

// Where checks refuse, the owner closes all the same and leaves the chain
// whole: the inner owner stays the innermost and closes after it.
TEST_F(SharedObjects, AnOuterOwnerClosedFirstIsUnlinkedWhereChecksRefuse) {
    const platform::EThreadCheckAction nBefore = platform::ThreadCheckAction();
    platform::SetThreadCheckAction(platform::kThreadCheckRefuse);
    platform::CSharedObjects* pMain = platform::CSharedObjects::Current();
    {
        auto pOuter = std::make_unique<platform::CSharedObjects>();
        First();
        platform::CSharedObjects inner;
        Second();
        pOuter.reset();
        EXPECT_EQ(platform::ThreadCheckReportCount(), 1);
        EXPECT_EQ(platform::CSharedObjects::Current(), &inner);
        EXPECT_EQ(Journal(),
                  (std::vector<std::string>{"made first", "made second", "released first"}));
    }
    EXPECT_EQ(platform::CSharedObjects::Current(), pMain);
    platform::SetThreadCheckAction(nBefore);
}

}  // namespace
