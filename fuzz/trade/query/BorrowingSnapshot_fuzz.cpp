// Arbitrary bodies and counts as the borrowing form's quote snapshot
// answers (4651): the reader alone, then the form's channel entry. The
// first byte picks whether the form awaits its first answer and the code it
// shows; the rest is the body. The reader must stay within the body and
// give decimals within 0 to 5; so must the form.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/CKeXyYdrqjrView.h"

namespace {

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    platform::CSharedObjects shared;
    std::unique_ptr<QimJyCoreV2> core;
    tk::TRef<CKeXyYdrqjrView> form;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        p->core = std::make_unique<QimJyCoreV2>();
        QimJyCoreV2::SetSharedInstance(p->core.get());
        p->form = tk::MakeRef<CKeXyYdrqjrView>(nullptr);
        (void)p->form->View();
        return p;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    const uint8_t nFlags = pData[0];
    // Exactly the body's bytes, so that a read past them is seen.
    const std::unique_ptr<uint8_t[]> body(new uint8_t[nSize - 1]);
    std::copy(pData + 1, pData + nSize, body.get());
    const YdrqSnapshot s = ReadYdrqSnapshot(std::span<const uint8_t>(body.get(), nSize - 1));
    if (s.nDecimals < 0 || s.nDecimals > 5) __builtin_trap();
    if (s.code.size() > 22 * 2 || s.name.size() > 44 * 3) __builtin_trap();

    CKeXyYdrqjrView& form = *scene.form;
    form.m_strzqdm = (nFlags & 1) != 0 ? "600901" : s.code;
    form.m_bfirstqueryflag = (nFlags & 2) != 0;
    form.m_xsflag = 2;
    form.m_setcode = 0;
    HqResultData result;
    result.resultStat = (nFlags & 4) != 0 ? -1 : 1;
    result.resultData.assign(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    result.receiveLen = static_cast<int32_t>(result.resultData.size());
    form.OnReceiveData((nFlags & 4) != 0 ? CKeXyYdrqjrView::kSnapshotReq : 4651,
                       CKeXyYdrqjrView::kSnapshotReq, result);
    if (form.m_xsflag < 0 || form.m_xsflag > 5) __builtin_trap();
    form.cleanscreen();
    return 0;
}
