/*
 * Builds and takes down the surroundings in which the tick and bid/ask pages are tested. SetUp
 * installs the fake clock and main thread, resets the shared hub and opens the window; a case that
 * needs channels then calls StartPeer before it makes and shows a page. Advance moves the clock
 * and Await waits for traffic from the peer, while Deliver hands a page an answer without any
 * channel.
 */
#include "tests/ui/intraday/TickPagesFixture.h"

#include <chrono>
#include <thread>

#include "tests/ui/intraday/ZstViewFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/RegisterIntradayClasses.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"

using platform::CValue;

CValue Security(int32_t nMarket, const std::string& code, const std::string& name) {
    CValue d = CValue::Dictionary();
    d.Set("ZQCODE", CValue::Text(code));
    d.Set("ZQSETCODE", CValue::Integer(nMarket));
    d.Set("ZQNAME", CValue::Text(name));
    CValue a = CValue::Array();
    a.Append(d);
    return a;
}

QimCore& TickPagesTest::Hub() {
    return *dynamic_cast<QimCore*>(ZstTestCore());
}

void TickPagesTest::SetUp() {
    ASSERT_NE(ZstTestCore(), nullptr);
    // POSIX counts offsets west of Greenwich as positive, so CST-8 is eight hours ahead of UTC;
    // tzset makes the C library take it up.
    setenv("TZ", "CST-8", 1);
    tzset();
    loop.Clock().SetWallMs(WallMsAt(10, 0));
    m_pOldClock = platform::SetCurrentClock(&loop.Clock());
    m_pOldMain = platform::SetMainThread(&mainThread);
    RegisterIntradayClasses();
    // The hub's flags and settings as a new user has them.
    Hub().SetGgL2Hqflag(false);
    Hub().GetCustomSetting()->setBbrkfflag(0);
    Hub().GetCustomSetting()->setBautoRefHq(1);
    Hub().GetCustomSetting()->setNGGReflushTime(5);
    Hub().GetCustomSetting()->setM_qsjc("QIM");
    Hub().GetFxtColorData()->setM_nggqsflag(0);
    // The binary's hub keeps the channels it first took, which an earlier
    // case's host table has freed; the pages and the full tick window send
    // on channels of their own, and the hub's own fetches stay home.
    Hub().setIsbackground(true);
    window = std::make_unique<HeadlessWindow>(tk::CRect(0, 0, 400, 600));
}

// The order matters: the window goes before the host table, and the shell's pointer is cleared
// before the table is freed, so its channel getters return null and not a freed channel. Work
// still posted runs while the fake clock and main thread are in place.
void TickPagesTest::TearDown() {
    Hub().setIsbackground(false);
    window.reset();
    if (hosts) QimQuoteHosts::SetShared(nullptr);
    shell.hosts = nullptr;
    hosts.reset();
    peer.Stop();
    loop.Loop().RunPending();
    platform::SetMainThread(m_pOldMain);
    platform::SetCurrentClock(m_pOldClock);
}

void TickPagesTest::StartPeer(const std::string& lines, bool bMainGate, bool bSfGate) {
    // A failed ASSERT leaves only this function: the case goes on, with hosts and the shell's
    // channels null.
    ASSERT_TRUE(peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines,
                           {"--answers=" + peer.AnswersPath()}));
    hosts = MakePeerHosts(peer.ClusterElements(), bMainGate, bSfGate);
    shell.hosts = hosts.get();
}

namespace {

// ASSERT cannot be used in a function that returns a value, so a page of the wrong class is
// reported and comes back as null, which the caller has to check.
template <class T>
tk::TRef<T> Made(PagesShell* pShell, const char* pszClass) {
    QimPageInit init;
    init.sdk = pShell;
    tk::TRef<QimMacBaseViewController> pPage = QimPageClassTable::Shared().Create(pszClass, init);
    tk::TRef<T> pOut(dynamic_cast<T*>(pPage.get()));
    EXPECT_TRUE(pOut) << pszClass;
    if (pOut) pOut->View();
    return pOut;
}

}  // namespace

tk::TRef<QimTickViewController> TickPagesTest::TickPage() {
    return Made<QimTickViewController>(&shell, QimTickViewController::kClassName);
}

tk::TRef<QimMmpViewController> TickPagesTest::MmpPage() {
    return Made<QimMmpViewController>(&shell, QimMmpViewController::kClassName);
}

void TickPagesTest::Show(QimPanelPage& page) {
    (*window)->ContentView()->AddSubview(page.View());
    page.View()->SetFrame(tk::CRect(0, 0, 300, 400));
}

bool TickPagesTest::Await(const std::function<bool()>& cond) {
    return loop.RunUntil(cond);
}

void TickPagesTest::Advance(double fSeconds) {
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}

void TickPagesTest::Deliver(QimPanelPage& page, int32_t nFunc, int32_t nStat,
                            const std::string& body) {
    // Only status 1 carries data; with any other status the page gets length 0 and empty data,
    // whatever body was passed.
    HqResultData result;
    result.resultStat = nStat;
    result.receiveLen = nStat == 1 ? static_cast<int32_t>(body.size()) : 0;
    result.resultData = nStat == 1 ? body : std::string();
    page.OnReceiveData(nFunc, nFunc, result);
}
