// The holder of counted objects: which operations add and drop a reference,
// in which order, and that the last drop happens exactly once, for objects
// counted with and without a file and line and through an Ops type.
#include "platform/CountedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Deleted by the Release that reaches 0, as the counted objects are.
struct CCounted {
    explicit CCounted(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name)) {}
    int AddRef() {
        m_log.push_back("+" + m_name);
        return ++m_nRefs;
    }
    int Release() {
        m_log.push_back("-" + m_name);
        const int n = --m_nRefs;
        if (n == 0) {
            m_log.push_back("~" + m_name);
            delete this;
        }
        return n;
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_nRefs = 0;
};

// Counts with a file and line, as the session layer's objects do.
struct CTraced {
    long AddRef(const char*, int) { return ++nRefs; }
    long Release(const char*, int) { return --nRefs; }
    int nRefs = 1;
};

// Counted through other operations, as the engine's jobs are.
struct CJobLike {
    void Set(const char* pszKey) {
        if (std::string(pszKey) == "AddRef") ++nRefs;
    }
    void Drop() { --nRefs; }
    int nRefs = 1;
};
struct CJobLikeOps {
    static void AddRef(CJobLike* p) { p->Set("AddRef"); }
    static void Release(CJobLike* p) { p->Drop(); }
};

CCounted* Made(std::vector<std::string>& log, const char* pszName) {
    CCounted* p = new CCounted(log, pszName);
    p->AddRef();  // the maker's reference
    log.clear();
    return p;
}

using Ref = platform::TCountedRef<CCounted>;

TEST(CountedRef, AddsAndDropsEachReferenceOnce) {
    std::vector<std::string> log;
    {
        Ref adopted = Ref::Adopt(Made(log, "a"));
        EXPECT_TRUE(log.empty()) << "Adopt takes the caller's reference over";
        Ref shared = Ref::Share(adopted.Get());
        Ref copy = shared;
        Ref moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.Get(), adopted.Get());
        EXPECT_EQ((std::vector<std::string>{"+a", "+a"}), log);
        log.clear();
        moved.Reset();
        moved.Reset();
        EXPECT_EQ(std::vector<std::string>{"-a"}, log);
        log.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"-a", "-a", "~a"}), log);
}

TEST(CountedRef, AssignsTheNewObjectBeforeDroppingTheOld) {
    std::vector<std::string> log;
    Ref ref = Ref::Adopt(Made(log, "a"));
    CCounted* pB = Made(log, "b");
    ref.Assign(pB);
    pB->Release();
    EXPECT_EQ((std::vector<std::string>{"+b", "-a", "~a", "-b"}), log);
    log.clear();

    // The only reference, assigned to its own holder, survives.
    ref.Assign(ref.Get());
    const Ref same = ref;
    ref = same;
    EXPECT_EQ((std::vector<std::string>{"+b", "-b", "+b", "+b", "-b"}), log);
    EXPECT_EQ(ref->m_nRefs, 2);
    log.clear();

    ref.Assign(nullptr);
    EXPECT_EQ(std::vector<std::string>{"-b"}, log);
}

TEST(CountedRef, HandsReferencesOnWithoutDroppingThem) {
    std::vector<std::string> log;
    Ref ref = Ref::Adopt(Made(log, "a"));
    CCounted* pExtra = ref.NewRef();
    CCounted* pDetached = ref.Detach();
    EXPECT_FALSE(ref);
    EXPECT_EQ(pExtra, pDetached);
    EXPECT_EQ(std::vector<std::string>{"+a"}, log);
    EXPECT_EQ(Ref().NewRef(), nullptr);
    pExtra->Release();
    pDetached->Release();
}

TEST(CountedRef, UsesTheObjectsOwnOperations) {
    CTraced traced;
    {
        const auto ref = platform::TCountedRef<CTraced>::Share(&traced);
        EXPECT_EQ(traced.nRefs, 2);
    }
    EXPECT_EQ(traced.nRefs, 1);

    CJobLike job;
    {
        platform::TCountedRef<CJobLike, CJobLikeOps> ref;
        ref.Assign(&job);
        EXPECT_EQ(job.nRefs, 2);
    }
    EXPECT_EQ(job.nRefs, 1);
}

}  // namespace
