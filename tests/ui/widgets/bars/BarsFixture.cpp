/*
 * Keeps one skin home and one quote hub alive for the whole test binary, because the scheme and
 * the hub are process-wide state. A gtest environment registered during static initialisation
 * builds them before the first test and frees them after the last. Each test then starts and ends
 * on the black scheme, so a switch made in one case does not reach the next.
 */
#include "tests/ui/widgets/bars/BarsFixture.h"

#include "platform/SharedObjects.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace {

// The hub's host: the skin's images from the home folder.
class SkinHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
};

QimCore* g_pCore = nullptr;

class BarsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        // A failed assertion returns from SetUp here, leaving g_pCore null.
        ASSERT_EQ(UseShippedSkins(kBlackScheme), 2u);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pHost = std::make_unique<SkinHost>();
        g_pCore = QimCore::sharedInstanceios(m_pHost.get());
        g_pCore->ChangeScheme(static_cast<int32_t>(kBlackScheme));
        QimColorSet::sharedInstance();
    }
    void TearDown() override {
        // The hub goes with its service object, before the home.
        g_pCore = nullptr;
        m_pShared.reset();
        // The hub was given a raw pointer to this host, so the host goes after the shared objects.
        m_pHost.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<SkinHost> m_pHost;
};

// gtest takes ownership of the environment and deletes it; this pointer only refers to it.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new BarsEnvironment);

}  // namespace

QIMCoreSDKDelegateios* TestCore() {
    return g_pCore;
}

void SetScheme(uint64_t nScheme) {
    QimUtil::SetSkinScheme(nScheme);
    if (g_pCore != nullptr) g_pCore->ChangeScheme(static_cast<int32_t>(nScheme));
}

tk::CColor Numbered(int n, int32_t nStyle) {
    return tk::CColor::Rgb255(n, 100 + nStyle, 0);
}

std::shared_ptr<EQimGetData> NumberedColours(int32_t nStyle) {
    auto pData = std::make_shared<EQimGetData>();
    // A local copy: the writes below reach the record only through setColorcfg.
    tagEQIMCLRCFG cfg = pData->colorcfg();
    int n = 0;
    // The order fixes the numbers the tests expect: HQ_FXTZQSEG_LINECOLOR is fifth, so style 1
    // gives it (5, 101, 0), equal to Numbered(5, 1).
    for (_EQIMCOLORREF* p :
         {&cfg.HQ_FXTZQSEG_BACKCOLOR, &cfg.HQ_FXTZQSEG_BACKCOLOR_SEL, &cfg.HQ_FXTZQSEG_TXTCOLOR,
          &cfg.HQ_FXTZQSEG_SELTXTCOLOR, &cfg.HQ_FXTZQSEG_LINECOLOR, &cfg.HQ_FXTZQSEG_BACKCOLOR2,
          &cfg.HQ_FXTZQSEG_BACKCOLOR_SEL2, &cfg.HQ_FXTZQSEG_TXTCOLOR2,
          &cfg.HQ_FXTZQSEG_SELTXTCOLOR2, &cfg.CMFB_BackColor, &cfg.CMFB_TxtColor,
          &cfg.CMFB_TxtColor3_Sel}) {
        *p = _EQIMCOLORREF{++n, 100 + nStyle, 0, 1.0F};
    }
    pData->setColorcfg(cfg);
    pData->setM_nstyle(nStyle);
    return pData;
}

void BarsTest::SetUp() {
    (void)g_pEnvironment;
    SetScheme(kBlackScheme);
}

void BarsTest::TearDown() {
    SetScheme(kBlackScheme);
}

void BarsTest::Advance(double fSeconds) {
    // The clock moves first, so that work due within the interval counts as pending.
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}
