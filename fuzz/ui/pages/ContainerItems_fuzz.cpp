// Page containers made by the real page factory from items of an arbitrary
// UIConfig.xml fragment (a fragment without a root is placed in a frame):
// every item of the tree is made into its page and shown in a window (no
// backend: nothing is painted), which reads the run tags and run parameters
// of the split, scroll, tab and panorama pages (heights, scales, strip
// fields, row shares, chart fields) and lays them out; then a security goes
// down each tree, the tab pages jump to each zone and hear a picked
// position. Nothing may crash, and every view is placed at finite numbers.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMaxPages = 64;  // items made into pages per input

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    std::unique_ptr<QimAppDelegate> shell;
    tk::TRef<tk::CWindow> window;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        // The shared objects the hub makes live for the run, as the scene.
        new platform::CSharedObjects();
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        p->shell = std::make_unique<QimAppDelegate>(QimAppDelegateConfig{});
        QimMacCore::QimMacCore_Init(p->shell.get(), platform::CValue());
        QimMacGG::QimMacGG_Init(p->shell.get(), platform::CValue());
        p->window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 640, 480));
        p->window->MakeKeyAndOrderFront();
        return p;
    }();
    return *s_pScene;
}

void Walk(const QimItemRef& item, const std::function<void(const QimItemRef&)>& fn) {
    if (!item) return;
    fn(item);
    if (!item->childItems()) return;
    for (const QimItemRef& child : *item->childItems())
        Walk(child, fn);
}

void CheckPlaced(const tk::CView* pView) {
    const tk::CRect& f = pView->Frame();
    if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
        !std::isfinite(f.size.height))
        __builtin_trap();
    for (const auto& p : pView->Subviews())
        CheckPlaced(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Scene& scene = TheScene();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("<Root") == std::string::npos)
        text = "<Root><UI><Nav><Frame>" + text + "</Frame></Nav></UI></Root>";
    FrameConfigInfo info;
    info.LoadXmlText(text);

    std::vector<QimItemRef> items;
    for (const QimItemRef& item : *info.frameItems())
        Walk(item, [&](const QimItemRef& p) {
            if (items.size() < kMaxPages) items.push_back(p);
        });
    tk::CView* pContent = scene.window->ContentView();
    for (const QimItemRef& item : items) {
        tk::TRef<tk::CViewController> pMade =
            scene.shell->CreatePage(qimitem::ToValue(*item), platform::CValue());
        auto* pPage = dynamic_cast<QimMacBaseViewController*>(pMade.get());
        if (pPage == nullptr) continue;
        pContent->AddSubview(pPage->View());
        pPage->View()->SetFrame(tk::CRect(0, 0, 640, 480));
        pPage->View()->SetFrame(tk::CRect(0, 0, 90, 33));
        CheckPlaced(pPage->View());

        platform::CValue stock = platform::CValue::Dictionary();
        stock.Set("ZQCODE", platform::CValue::Text(item->runTag()));
        stock.Set("ZQSETCODE", platform::CValue::Text(item->preParam()));
        platform::CValue msg = platform::CValue::Dictionary();
        msg.Set("MSGTYPE", platform::CValue::Text("GGVIEW"));
        msg.Set("PARAM0", stock);
        pPage->OnPushVC(msg);
        if (auto* pTab = dynamic_cast<QimTabViewController*>(pPage)) {
            for (const QimItemRef& other : items) {
                if (other->zones() && !other->zones()->empty())
                    pTab->SwithSubViewWithZoneID(other->zones()->front(), pTab);
            }
            for (size_t i = 0; i < pTab->m_VCArr().size(); ++i)
                pTab->UpdateQjkpFxZst(static_cast<int64_t>(i));
            platform::CValue position = stock.DeepCopy();
            position.Set("hosttype", platform::CValue::Text(item->title()));
            position.Set("HGTFLAG", platform::CValue::Text(item->subtitle()));
            tk::CNotificationCenter::Default().Post(QimTabViewController::kChangeZqdm, nullptr,
                                                    position);
            pTab->SWitchGg_F10();
        }
        CheckPlaced(pPage->View());
        pPage->View()->RemoveFromSuperview();
    }
    return 0;
}
