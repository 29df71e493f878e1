// Arbitrary bytes as the body of a field-mask answer (function 4651) handed
// to the bottom bar's parser, then the strip drawn into a recorder: the
// parse must answer YES, keep no more entries than rows the body holds
// whole, and every entry must draw (names, prices of any value, turnovers).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/shell/WfBottomBarView.h"

namespace {

constexpr size_t kAnswerHead = 26;
constexpr size_t kRowHead = 68;

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    tk::TRef<WfBottomBarView> bar;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        // No service hub: no channel, no timer; only the parser and drawing.
        p->bar = tk::MakeRef<WfBottomBarView>(tk::CRect(0, 0, 1200, 30), nullptr);
        return p;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    // Keys of the rows: a fresh bar's worth each time, so that the count
    // below is of this body's rows.
    scene.bar = tk::MakeRef<WfBottomBarView>(tk::CRect(0, 0, 1200, 30), nullptr);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(pData, nSize));
    if (!scene.bar->OnReceiveHq2(answer, "0")) __builtin_trap();
    const size_t nFit = nSize > kAnswerHead ? (nSize - kAnswerHead) / kRowHead : 0;
    if (scene.bar->m_zshqdict().size() > nFit) __builtin_trap();
    // Every entry drawn: the keys of the strip are those of the entries.
    std::vector<std::string> keys;
    for (const auto& [key, entry] : scene.bar->m_zshqdict())
        keys.push_back(key);
    scene.bar->setM_zsarr(keys);
    tk::CDrawRecorder rec;
    scene.bar->DrawRect(rec, scene.bar->Bounds());
    return 0;
}
