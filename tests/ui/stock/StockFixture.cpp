/*
 * Stages one home for the whole binary, then sets up and takes down around each case the clock,
 * main thread, shared objects and window that a stock page runs on. StartPeer or StartMarketPeer
 * builds the host table and hands it to the shell; MakePage gives the same shell to each page,
 * which is how a page reaches the peer's channels. Without a started peer the shell's channels are
 * null. TearDown releases these parts in an order that depends on who still uses whom.
 */
#include "tests/ui/stock/StockFixture.h"

#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/QimItemInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/stock/RegisterStockClasses.h"

using platform::CValue;

namespace {

constexpr uint64_t kBlackScheme = 0;

class StockEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        ASSERT_EQ(UseShippedSkins(kBlackScheme), 2u);
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<ScratchHome> m_home;
};

// Registered during static initialisation, so it is known before the tests run. GoogleTest takes
// ownership of the environment, so it is not deleted here.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new StockEnvironment);

}  // namespace

CValue Security(int64_t nMarket, const std::string& code, const std::string& name) {
    CValue d = CValue::Dictionary();
    d.Set("ZQCODE", CValue::Text(code));
    d.Set("ZQSETCODE", CValue::Integer(nMarket));
    d.Set("ZQNAME", CValue::Text(name));
    CValue a = CValue::Array();
    a.Append(d);
    return a;
}

CValue PageItem(const std::string& templateName, const std::string& type,
                const std::string& itemID) {
    QimItemInfo info;
    info.setTemplateName(templateName);
    info.setType(type);
    info.setItemID(itemID);
    return qimitem::ToValue(info);
}

// Null for an empty reference or a container of another class. The pointer is borrowed and lasts
// only as long as something holds the container.
QimFxtView* FxtChart(const tk::TRef<IQimFxtView>& p) {
    return dynamic_cast<QimFxtView*>(p.get());
}

void StockTest::SetUp() {
    (void)g_pEnvironment;
    // The previous clock and main thread are kept so that TearDown can put them back; the ones set
    // here are members and die with the case.
    m_pOldClock = platform::SetCurrentClock(&loop.Clock());
    m_pOldMain = platform::SetMainThread(&mainThread);
    headless.Backend().SetScreenFrame(tk::CRect(0, 0, 1440, 900));
    RegisterStockClasses();
    shared = std::make_unique<platform::CSharedObjects>();
    window = std::make_unique<HeadlessWindow>(tk::CRect(0, 0, 1200, 800));
}

void StockTest::TearDown() {
    window.reset();
    // Work left over once the window is gone runs while the hub and the hosts still exist.
    loop.Loop().RunPending();
    // The hub goes before the channels it joined.
    shared.reset();
    // The shared pointer and the shell's are cleared before the table is destroyed, so neither is
    // left dangling.
    if (hosts) QimQuoteHosts::SetShared(nullptr);
    shell.hosts = nullptr;
    hosts.reset();
    peer.Stop();
    loop.Loop().RunPending();
    platform::SetMainThread(m_pOldMain);
    platform::SetCurrentClock(m_pOldClock);
}

void StockTest::StartPeer(const std::string& lines) {
    // A failed assertion returns from this function only, leaving hosts null while the calling
    // case carries on.
    ASSERT_TRUE(peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines,
                           {"--answers=" + peer.AnswersPath()}));
    hosts = MakePeerHosts(peer.ClusterElements(), true, true);
    shell.hosts = hosts.get();
}

void StockTest::StartMarketPeer(const std::string& clock) {
    ASSERT_TRUE(
        peer.Start("", {"--market", "--market-clock=" + clock, "--answers=" + peer.AnswersPath()}));
    hosts = MakePeerHosts(peer.ClusterElements(), true, true);
    shell.hosts = hosts.get();
}

QimCore& StockTest::Hub() {
    return *QimCore::sharedInstanceios(&shell);
}

tk::TRef<QimMacBaseViewController> StockTest::MakePage(const std::string& className) {
    QimPageInit init;
    init.sdk = &shell;
    return QimPageClassTable::Shared().Create(className, init);
}

void StockTest::Show(QimMacBaseViewController& page, const tk::CRect& frame) {
    (*window)->ContentView()->AddSubview(page.View());
    page.View()->SetFrame(frame);
}

void StockTest::Advance(double fSeconds) {
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}
