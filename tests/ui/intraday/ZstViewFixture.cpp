/*
 * Builds the state the chart view's tests share once per run, through a global environment, and
 * gives each case views wired to it. The environment fills a home folder first, since the skins,
 * the time table and the hub all read from it, and takes everything down with the home last. Cases
 * reach the hub and table through the accessor functions below.
 */
#include "tests/ui/intraday/ZstViewFixture.h"

#include "platform/SharedObjects.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/timecfgInfo.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace {

constexpr uint64_t kBlackScheme = 0;

// The hub's host: the skin's images from the home folder, and the markets
// of the main quote host.
class ZstHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        // Noted before the load, so a lookup that finds no image is listed too.
        ZstSkinLookups().push_back(folder + "|" + name);
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

// Null until SetUp gets as far as making the hub. A failed assertion there returns early and
// leaves it null, which ZstViewTest::SetUp then reports.
QimCore* g_pCore = nullptr;
std::shared_ptr<timecfgInfo> g_pTimes;

class ZstEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        ASSERT_EQ(UseShippedSkins(kBlackScheme), 2u);
        QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
        const std::string bytes = ScratchDir::Read(std::string(QIM_SOURCE_ROOT) +
                                                   "/tests/ui/intraday/fixtures/timecfg.ini");
        ASSERT_FALSE(bytes.empty());
        // The table must be on disk before loadTimeCfgFromFile runs below.
        ASSERT_TRUE(ScratchDir::Write(timecfgInfo::TimeCfgPath(), bytes));
        g_pTimes = std::make_shared<timecfgInfo>();
        g_pTimes->loadTimeCfgFromFile();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pHost = std::make_unique<ZstHost>();
        // The hub gets a plain pointer to the host, so m_pHost has to outlive it; TearDown resets
        // m_pShared first for that reason.
        g_pCore = QimCore::sharedInstanceios(m_pHost.get());
        g_pCore->ChangeScheme(static_cast<int32_t>(kBlackScheme));
        QimColorSet::sharedInstance();
    }
    void TearDown() override {
        // The hub goes with its service object, before the home.
        g_pCore = nullptr;
        g_pTimes.reset();
        m_pShared.reset();
        m_pHost.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<ZstHost> m_pHost;
};

// Initialising this global registers the environment before main runs the tests. GoogleTest owns
// and deletes the object, so it must not be deleted here.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new ZstEnvironment);

}  // namespace

std::vector<std::string>& ZstSkinLookups() {
    // Entries pile up across cases until one clears the list.
    static std::vector<std::string> s_lookups;
    return s_lookups;
}

QIMCoreSDKDelegateios* ZstTestCore() {
    return g_pCore;
}

std::shared_ptr<const timecfgInfo> ZstTestTimeTable() {
    return g_pTimes;
}

void ZstViewTest::SetUp() {
    (void)g_pEnvironment;
    ASSERT_NE(g_pCore, nullptr);
}

void ZstViewTest::TearDown() {
    // Whatever a case left scheduled runs on this case's clock only.
    loop.Loop().RunPending();
}

// The delegate is set after construction, so nothing the constructor does can reach the container
// through it.
tk::TRef<EQimZstView> ZstViewTest::MakeView(const ZstViewParams& p) {
    auto pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, p.fWidth, p.fHeight), 15.0F, 12.0F, 12.0F,
                                          g_pCore->GetFxtColorData(), g_pCore, p.zqdm, p.nSetcode,
                                          p.bHeriflag, p.bQqbdflag, p.bGgflag);
    pView->m_delegate = &container;
    return pView;
}

// The clock moves the whole step before the loop runs, so work due midway sees the end time.
void ZstViewTest::Advance(double fSeconds) {
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}
