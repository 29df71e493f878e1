/*
 * Gives each case a fake wall clock at 10:30 and its own main thread, and on request a running
 * peer whose channels the shell hands out. StartPeer comes before any use of those channels, since
 * the shell answers null until it has a host table. Await and Settle run the posted work from the
 * test's own thread.
 */
#include "tests/ui/intraday/ZstContainerFixture.h"

#include <chrono>
#include <thread>

#include "tests/ui/quote/PeerHosts.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

using platform::CValue;

CValue Secu(int64_t nMarket, const std::string& code, const std::string& name) {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(nMarket));
    d.Set("ZQCODE", CValue::Text(code));
    d.Set("ZQNAME", CValue::Text(name));
    return d;
}

CValue ListOf(const CValue& secu) {
    CValue a = CValue::Array();
    a.Append(secu);
    return a;
}

void ZstContainerTest::SetUp() {
    ZstViewTest::SetUp();
    // POSIX counts offsets westward, so CST-8 is eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);
    tzset();
    loop.Clock().SetWallMs(WallMsAt(10, 30));
    m_pOldClock = platform::SetCurrentClock(&loop.Clock());
    m_pOldMain = platform::SetMainThread(&mainThread);
}

void ZstContainerTest::TearDown() {
    // Cleared before the table is destroyed, so the shared pointer never refers to a dead one.
    if (hosts) QimQuoteHosts::SetShared(nullptr);
    hosts.reset();
    peer.Stop();
    // Leftover work runs while this case's clock and main thread are still installed.
    loop.Loop().RunPending();
    platform::SetMainThread(m_pOldMain);
    platform::SetCurrentClock(m_pOldClock);
    ZstViewTest::TearDown();
}

void ZstContainerTest::StartPeer(const std::string& lines, const std::vector<std::string>& options,
                                 bool bSfGate) {
    std::vector<std::string> all = options;
    all.push_back("--answers=" + peer.AnswersPath());
    // A failed start leaves only this function, with hosts still null.
    ASSERT_TRUE(peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines, all));
    hosts = MakePeerHosts(peer.ClusterElements(), true, bSfGate);
    shell.hosts = hosts.get();
}

tk::TRef<QimZstView> ZstContainerTest::MakeContainer(double fWidth, double fHeight) {
    return tk::MakeRef<QimZstView>(tk::CRect(0, 0, fWidth, fHeight), ZstTestCore(), &shell, false);
}

bool ZstContainerTest::Await(const std::function<bool()>& cond) {
    return loop.RunUntil(cond);
}

void ZstContainerTest::Settle(int nMilliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (std::chrono::steady_clock::now() < end) {
        loop.Loop().RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
