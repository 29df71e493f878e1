// Arbitrary bodies as the order form's quote snapshot answers (4651), handed
// to the form's channel entry: the first byte picks the request index, the
// direction, the pending first answer, the settled decimals and market; the
// rest is the body. The form must keep decimals within 0 to 5, a protection
// mark of 0, 1 or 2 and a bound that is 0 or positive.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"

namespace {

constexpr int32_t kSession = 7;

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    platform::CSharedObjects shared;
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    tk::TRef<ETradeWTView> buy, sell;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        p->core = std::make_unique<QimJyCoreV2>();
        p->client = std::make_shared<QimTC50ClientInfo>();
        p->client->sessionid = kSession;
        p->core->AddClient(p->client);
        QimJyCoreV2::SetSharedInstance(p->core.get());
        p->buy = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), nullptr, 0, 0, 0, "", 0);
        p->sell = tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, 310, 400), nullptr, 1, 1, 0, "", 0);
        return p;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    const uint8_t nFlags = pData[0];
    ETradeWTView& form = (nFlags & 2) != 0 ? *scene.sell : *scene.buy;
    form.setM_pclient(scene.client);
    form.setM_strzqdm("600901");
    form.gppriceText->SetStringValue("");
    form.m_bfirstqueryflag = (nFlags & 4) != 0;
    form.m_bsurexsflag = (nFlags & 8) != 0;
    form.m_nsuresetcode = (nFlags & 16) != 0 ? 1 : -1;
    form.m_setcode = 1;
    form.m_xsflag = 2;
    form.m_bOnlyRunOne = (nFlags & 32) != 0;
    form.bbjagflag = (nFlags & 64) != 0;
    form.m_strtip_jglz_tip = (nFlags & 128) != 0 ? "cage" : "";

    HqResultData result;
    result.resultStat = 1;
    result.resultData.assign(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    result.receiveLen = static_cast<int32_t>(result.resultData.size());
    form.OnReceiveData(
        4651, (nFlags & 1) != 0 ? ETradeWTView::kRefreshReq : ETradeWTView::kSnapshotReq, result);

    if (form.m_xsflag < 0 || form.m_xsflag > 5) __builtin_trap();
    if (form.m_nkcbxjflag < 0 || form.m_nkcbxjflag > 2) __builtin_trap();
    if (!std::isfinite(form.fkcbxj) || form.fkcbxj < 0) __builtin_trap();
    if (!std::isfinite(form.fztjg) || !std::isfinite(form.fdtjg)) __builtin_trap();
    // The trading-centre fall-back is not run here; drop it.
    scene.loop.CancelPerforms(&form);
    return 0;
}
