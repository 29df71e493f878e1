// Arbitrary bytes as a page's navigation: the first byte chooses whether the
// rest is the whole address, the argument object of a "WebCall" call (the
// second byte picks the id and the callback) or the text after an internal
// link's head. Every answer the bridge runs must call a callable name with
// strings that cannot end early, and the bridge must keep loading every
// address that is no call.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/ui/quote/HubFuzzHome.h"
#include "fuzz/ui/web/WebFuzzScripts.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

class Container : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue&) override {}
};

struct Scene {
    platform::CFakeClock clock;
    tk::CRunLoop* pLoop = nullptr;
    Container container;
    tk::TRef<QimWebView> view;
    tk::TRef<QimWebViewHelp> bridge;
};

Scene& TheScene() {
    static Scene* s_pScene = [] {
        new platform::CSharedObjects();
        hubfuzz::UseScratchHome("web-bridge");
        auto* p = new Scene();
        p->pLoop = new tk::CRunLoop(&p->clock);
        tk::CRunLoop::SetMain(p->pLoop);
        platform::SetMainThread(new tk::CRunLoopMainThread());
        const std::string page = QimUtil::GetHomePath() + "webApp/app/p.html";
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(page).parent_path(), ec);
        std::ofstream(page) << "<p>";
        p->view = tk::MakeRef<QimWebView>();
        p->view->LoadUrl("file://" + page);
        p->bridge = tk::MakeRef<QimWebViewHelp>();
        p->bridge->webview = p->view.get();
        p->bridge->vcdelegate = &p->container;
        p->bridge->m_weburl = "file://" + page + "?c=1";
        return p;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2 || nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    static const char* const kIds[] = {
        "qimOpenUrl",     "qimJymxClickItem", "qimEnumTradeAcc",    "qimXgslReq",
        "qimSetBadgeNum", "qimSdxCheckUp",    "qimGetUIConfigInfo", "qimSetWebviewSize",
    };
    static const char* const kCallbacks[] = {"cb", "a.b", "x'y", "", "1a", "$_.z9"};
    static const char* const kHeads[] = {"breed_", "dlg", "http://", "F11"};
    const std::string rest(reinterpret_cast<const char*>(pData) + 2, nSize - 2);
    std::string url;
    switch (pData[0] % 4) {
        case 0:
            url = rest;
            break;
        case 1:
            url = std::string("qim-frame:WebCall;;f;;") + kIds[pData[1] % 8] + ";;" + rest + ";;" +
                  kCallbacks[pData[1] / 8 % 6];
            break;
        case 2:
            url = "js-frame:Get_Ret;;1;;f;;" + rest;
            break;
        default:
            url = std::string(kInternalPrefix) + kHeads[pData[1] % 4] + rest;
            break;
    }
    const bool bLoad = scene.bridge->urlCall(url);
    const EWebUrlForm eForm = WebUrlForm(url);
    if (eForm == EWebUrlForm::kOther && !bLoad) __builtin_trap();
    if ((eForm == EWebUrlForm::kLegacyCall || eForm == EWebUrlForm::kSecurityLink) && bLoad)
        __builtin_trap();
    scene.clock.Advance(0.001);
    scene.pLoop->RunPending();
    for (const std::string& s : scene.view->RecordedScripts())
        webfuzz::CheckAnswerScript(s);
    scene.view->ClearRecordedScripts();
    return 0;
}
