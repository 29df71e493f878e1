// The trading idle lock on the fake clock, and the accounts used before on
// scratch folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/core/TradeCoreFixture.h"
#include "ui/config/ControllerCustomSetting.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its header is not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*pfnMalloc)(const volatile void*,
                                                                           size_t),
                                                         void (*pfnFree)(const volatile void*));
#define QIM_COUNTS_ALLOCATIONS 1
#endif

// Allocations counted while a test asks (UpdateOperTime must make none).
namespace {
std::atomic<bool> g_bCounting{false};
std::atomic<int> g_nAllocations{0};
#ifdef QIM_COUNTS_ALLOCATIONS
void CountMalloc(const volatile void*, size_t) {
    if (g_bCounting) ++g_nAllocations;
}
void CountFree(const volatile void*) {}
#endif
}  // namespace

namespace {

using tradecore_test::TradeCoreTest;

class IdleLockTest : public TradeCoreTest {
protected:
    void SetUp() override {
        m_nOldLimit = ControllerCustomSetting::sharedInstance().nJYLockTime();
        ControllerCustomSetting::sharedInstance().setNJYLockTime(5);
        core = MakeCore();
        m_nToken = tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_JY_LOCKED", nullptr, [this](const tk::CNotification&) {
                lockedAt.push_back(m_loop.Clock().Now() - m_fStart);
            });
        m_fStart = m_loop.Clock().Now();
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().Remove(m_nToken);
        ControllerCustomSetting::sharedInstance().setNJYLockTime(m_nOldLimit);
    }
    QimTC50ClientInfoPtr AddClient(int32_t nSession, int16_t nHostType, const char* pszPassword) {
        auto c = std::make_shared<QimTC50ClientInfo>();
        c->sessionid = nSession;
        c->inputsave.hostType = nHostType;
        c->inputsave.setPassword(pszPassword);
        EXPECT_TRUE(core->AddClient(c));
        return c;
    }
    // Runs the main loop until fSeconds after the start.
    void RunTo(double fSeconds) {
        while (m_loop.Clock().Now() - m_fStart < fSeconds - 1e-9) {
            m_loop.Clock().Advance(0.5);
            m_loop.Loop().RunPending();
        }
    }

    std::unique_ptr<QimJyCoreV2> core;
    std::vector<double> lockedAt;
    double m_fStart = 0;
    uint64_t m_nToken = 0;
    uint64_t m_nOldLimit = 5;
};

TEST_F(IdleLockTest, LocksAfterTheLimitAndRepeatsEveryFiveSeconds) {
    AddClient(1, 0, "right");
    RunTo(299);
    EXPECT_TRUE(lockedAt.empty());
    EXPECT_FALSE(core->IsTradeLocked());
    RunTo(305);
    ASSERT_EQ(lockedAt.size(), 1u);
    EXPECT_GE(lockedAt[0], 300);
    EXPECT_LE(lockedAt[0], 305);
    EXPECT_TRUE(core->IsTradeLocked());
    RunTo(316);
    ASSERT_EQ(lockedAt.size(), 4u);
    EXPECT_NEAR(lockedAt[1] - lockedAt[0], 5, 1e-6);

    // Activity stops the posts but does not unlock; FlushTradeLockTime
    // while locked changes nothing.
    core->FlushTradeLockTime();
    RunTo(321);
    EXPECT_EQ(lockedAt.size(), 5u);
    core->UpdateOperTime();
    RunTo(400);
    EXPECT_EQ(lockedAt.size(), 5u);
    EXPECT_TRUE(core->IsTradeLocked());

    // Unlock with the client's password: wrong, then right.
    const QimTC50ClientInfoPtr c = core->GetClientInfo(1);
    EXPECT_FALSE(core->UnLock("wrong", c.get()));
    EXPECT_TRUE(core->IsTradeLocked());
    EXPECT_TRUE(core->UnLock("right", c.get()));
    EXPECT_FALSE(core->IsTradeLocked());
    const double fUnlocked = m_loop.Clock().Now() - m_fStart;
    RunTo(fUnlocked + 299);
    EXPECT_EQ(lockedAt.size(), 5u);  // the idle time restarted
}

TEST_F(IdleLockTest, NoClientNoLockAndExemptUnlocks) {
    RunTo(1000);
    EXPECT_TRUE(lockedAt.empty());
    EXPECT_FALSE(core->IsTradeLocked());

    auto simulated = AddClient(2, 99, "sim");
    core->LockTrade();
    EXPECT_TRUE(core->UnLock("anything", simulated.get()));
    core->LockTrade();
    EXPECT_TRUE(core->UnLock("anything", nullptr));
    core->LockTrade();
    tk::CNotificationCenter::Default().Post("MSG_UNLOCK_OK");
    EXPECT_FALSE(core->IsTradeLocked());
    core->LockTrade();
    tk::CNotificationCenter::Default().Post("MSG_UNLOCK_QUIT");
    EXPECT_FALSE(core->IsTradeLocked());

    // A limit of 0 locks at the first run after a client logs in.
    ControllerCustomSetting::sharedInstance().setNJYLockTime(0);
    const size_t nBefore = lockedAt.size();
    RunTo(1006);
    EXPECT_GT(lockedAt.size(), nBefore);
    // The last client leaving clears the lock.
    core->QuitClientRecord(simulated, false);
    EXPECT_FALSE(core->IsTradeLocked());
}

TEST_F(IdleLockTest, WallClockSetBackDoesNotDelayTheLock) {
    AddClient(1, 0, "p");
    RunTo(100);
    // The system clock goes back an hour: the idle time is unchanged.
    m_loop.Clock().SetWallMs(m_loop.Clock().WallMs() - 3600 * 1000);
    RunTo(306);
    ASSERT_FALSE(lockedAt.empty());
    EXPECT_LE(lockedAt[0], 305);
}

TEST_F(IdleLockTest, UpdateOperTimeOnlyStores) {
#ifndef QIM_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
#else
    __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree);
#endif
    AddClient(1, 0, "p");
    // The counter sees an allocation.
    g_bCounting = true;
    auto pProbe = std::make_unique<std::string>(64, 'x');
    g_bCounting = false;
    EXPECT_GT(g_nAllocations, 0);
    g_nAllocations = 0;
    g_bCounting = true;
    for (int i = 0; i < 100; ++i)
        core->UpdateOperTime();
    g_bCounting = false;
    EXPECT_EQ(g_nAllocations, 0);
    EXPECT_EQ(core->m_lastTradeOperationTime(), m_loop.Clock().WallSeconds());
}

class HistAccountsTest : public TradeCoreTest {
protected:
    QimTC50ClientInfoPtr Client(const char* pszAccount, int16_t nHost, int16_t nType,
                                int16_t nSecure) {
        auto c = std::make_shared<QimTC50ClientInfo>();
        c->qsid = 999;
        c->inputsave.account = pszAccount;
        c->inputsave.hostType = nHost;
        c->inputsave.accoutType = nType;
        c->inputsave.secureType = nSecure;
        c->inputsave.virtualbranchId = "7";
        ZHInfo khh;
        khh.account = std::string("K") + pszAccount;
        khh.branchId = "7";
        c->setKhh(khh);
        return c;
    }
    std::vector<std::string> Accounts(const QimJyCoreV2& core, const char* pszHost) {
        std::vector<std::string> out;
        const platform::CValue& list = core.histAccountInfo().Get(pszHost);
        for (size_t i = 0; i < list.Count(); ++i)
            out.push_back(list.At(i).Get("account").AsText() + "/" +
                          list.At(i).Get("accouttype").AsText());
        return out;
    }
};

TEST_F(HistAccountsTest, AddsRemovesAndWritesWhole) {
    auto core = MakeCore();
    core->LoadHistAccountInfo();
    EXPECT_TRUE(core->histAccountInfo().IsNull());
    core->DelAllHistAccountInfo();  // none: nothing written
    EXPECT_FALSE(std::filesystem::exists(Docs() + "tradehisacc.plist"));

    core->AddHistAccountInfo(*Client("A", 0, 8, 0));
    core->AddHistAccountInfo(*Client("B", 0, 8, 2));
    core->AddHistAccountInfo(*Client("A", 0, 8, 0));  // re-add: to the front
    core->AddHistAccountInfo(*Client("A", 0, 9, 0));  // account type only: beside
    core->AddHistAccountInfo(*Client("C", 1, 8, 0));  // other host type
    core->AddHistAccountInfo(*Client("", 0, 8, 0));   // empty account: ignored
    auto noBranch = Client("D", 0, 8, 0);
    ZHInfo khh;
    khh.account = "KD";
    noBranch->setKhh(khh);
    core->AddHistAccountInfo(*noBranch);
    core->AddHistAccountInfo(999, "E", 1, 8, "7", "");  // long form: no customer number
    core->AddHistAccountInfo(999, "F", 1, 8, "7", "KF");
    EXPECT_EQ(Accounts(*core, "0"), (std::vector<std::string>{"A/9", "A/8", "B/8"}));
    EXPECT_EQ(Accounts(*core, "1"), (std::vector<std::string>{"F/8", "C/8"}));
    EXPECT_EQ(core->histAccountInfo().Get("0").At(2).Get("securetype").AsText(), "2");
    EXPECT_EQ(core->histAccountInfo().Get("1").At(0).Find("securetype"), nullptr);

    // A second core reads the file back; it is the user's alone.
    struct stat st {};
    ASSERT_EQ(stat((Docs() + "tradehisacc.plist").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto second = MakeCore();
    second->LoadHistAccountInfo();
    EXPECT_EQ(Accounts(*second, "0"), (std::vector<std::string>{"A/9", "A/8", "B/8"}));
    EXPECT_EQ(second->histAccountInfo().Get("0").At(0).Get("khh").AsText(), "KA");

    EXPECT_FALSE(core->DelHistAccountInfo(999, "A", 0, 8, "6"));  // branch differs
    EXPECT_FALSE(core->DelHistAccountInfo(999, "A", 3, 8, "7"));
    EXPECT_TRUE(core->DelHistAccountInfo(999, "A", 0, 8, "7"));
    EXPECT_EQ(Accounts(*core, "0"), (std::vector<std::string>{"A/9", "B/8"}));
    core->DelAllHistAccountInfo();
    auto third = MakeCore();
    third->LoadHistAccountInfo();
    EXPECT_TRUE(third->histAccountInfo().IsDictionary());
    EXPECT_EQ(third->histAccountInfo().Count(), 0u);
}

// Ids and account types are unsigned: one above the signed range is found
// again to be re-added in front and deleted, from memory and from the file.
TEST_F(HistAccountsTest, IdsAboveTheSignedRangeMatch) {
    constexpr uint64_t kBig = (uint64_t{1} << 63) + 5;
    auto core = MakeCore();
    core->AddHistAccountInfo(kBig, "G", 0, kBig, "7", "KG");
    core->AddHistAccountInfo(999, "H", 0, 8, "7", "KH");
    core->AddHistAccountInfo(kBig, "G", 0, kBig, "7", "KG");  // re-add: to the front
    ASSERT_EQ(core->histAccountInfo().Get("0").Count(), 2u);
    EXPECT_EQ(core->histAccountInfo().Get("0").At(0).Get("account").AsText(), "G");
    auto second = MakeCore();
    second->LoadHistAccountInfo();
    EXPECT_TRUE(second->DelHistAccountInfo(kBig, "G", 0, kBig, "7"));
    ASSERT_EQ(second->histAccountInfo().Get("0").Count(), 1u);
    EXPECT_EQ(second->histAccountInfo().Get("0").At(0).Get("account").AsText(), "H");
}

TEST_F(HistAccountsTest, FailedWriteKeepsTheChangeInMemory) {
    // A folder where the file belongs: every write fails, even for root.
    std::filesystem::create_directories(Docs() + "tradehisacc.plist/x");
    auto core = MakeCore();
    core->AddHistAccountInfo(*Client("A", 0, 8, 0));
    EXPECT_EQ(Accounts(*core, "0"), (std::vector<std::string>{"A/8"}));
    EXPECT_TRUE(std::filesystem::is_directory(Docs() + "tradehisacc.plist"));
    EXPECT_FALSE(core->DelHistAccountInfo(999, "A", 0, 8, "7"));  // removed, write failed
    EXPECT_TRUE(core->histAccountInfo().Get("0").IsArray());
    EXPECT_EQ(core->histAccountInfo().Get("0").Count(), 0u);
}

}  // namespace
