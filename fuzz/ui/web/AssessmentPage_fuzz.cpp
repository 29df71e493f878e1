// Arbitrary bytes as the risk-assessment page's navigations: the first
// byte chooses whether the rest is the whole address, the argument text of
// a "WebCall" call (the second byte picks the name and the callback) or of
// a "CallTQL" call (the third byte picks the function text), followed by
// a trading answer of the rest for the latest call. The third byte also
// picks the page the view shows (the shipped page, with a query, another
// own page, a remote one).
//
// Calls from any page but the shipped one change nothing and answer
// nothing; every answer calls a callable name with strings that cannot end
// early; page keys of the shared store live under "web:" and never touch
// the program's key; no file outside the home folder is made or changed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "fuzz/ui/quote/HubFuzzHome.h"
#include "fuzz/ui/web/WebFuzzScripts.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebCalls.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController_fxcp.h"

namespace {

namespace fs = std::filesystem;
using platform::CValue;

constexpr const char* kProgramKey = "view";
constexpr const char* kSecret = "secret";

// The service object: the shared store, a session bridge that was never
// started (its calls go nowhere), and the messages the page sends.
class StoreSdk : public FakeSdkDelegate {
public:
    std::map<std::string, QimObject> store;
    size_t nMessages = 0;
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();

    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    using QIMCoreSDKDelegate::CenterobjectForKey;
    bool CenterobjectForKey(const std::string& key, QimObject* p) override {
        auto it = store.find(key);
        if (it == store.end()) return false;
        *p = it->second;
        return true;
    }
    void CenterSetObject(const QimObject& o, const std::string& key) override { store[key] = o; }
};

class Window : public QimVCProtocol {
public:
    size_t* pMessages = nullptr;
    void OnPushVC(const CValue&) override { ++*pMessages; }
};

struct AssessmentScene {
    platform::CFakeClock clock;
    tk::CRunLoop* pLoop = nullptr;
    StoreSdk sdk;
    Window window;
    std::shared_ptr<QimTC50ClientInfo> client;
    tk::TRef<QimWebViewController_fxcp> page;
    std::string home;
    fs::path outside;                  // a folder beside the home, with one file
    std::set<std::string> besideHome;  // what lies beside the home at the start
    std::string shown;                 // the address the view shows
};

void Write(const fs::path& path, const std::string& data) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary) << data;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        out.insert(e.path().filename().string());
    return out;
}

AssessmentScene& TheAssessmentScene() {
    static AssessmentScene* s_pScene = [] {
        new platform::CSharedObjects();
        hubfuzz::UseScratchHome("assessment");
        auto* p = new AssessmentScene();  // lives for the run
        p->pLoop = new tk::CRunLoop(&p->clock);
        tk::CRunLoop::SetMain(p->pLoop);
        platform::SetMainThread(new tk::CRunLoopMainThread());
        p->home = QimUtil::GetHomePath();
        Write(p->home + "webApp/app/" + QimWebViewController_fxcp::kPagePath, "<p>assessment");
        Write(p->home + "webApp/app/t/page.html", "<p>own");
        Write(p->home + "user/answers.json", "{\"level\":\"C2\"}");
        const fs::path homeFolder = fs::path(p->home).parent_path();
        p->outside = homeFolder.parent_path() / "assessment-outside";
        Write(p->outside / "secret.txt", kSecret);
        std::error_code ec;
        fs::create_directory_symlink(p->outside, homeFolder / "linkout", ec);
        p->besideHome = Entries(homeFolder.parent_path());
        p->sdk.store[kProgramKey] = QimObject(CValue::Text("program"));
        p->window.pMessages = &p->sdk.nMessages;
        p->client = std::make_shared<QimTC50ClientInfo>();
        p->client->inputsave.account = "A1";
        p->page = tk::MakeRef<QimWebViewController_fxcp>(QimWebViewController_fxcp::kPagePath,
                                                         p->client, &p->sdk);
        p->page->vcdelegate = &p->window;
        p->page->View();
        p->pLoop->RunPending();
        p->shown = p->page->webView()->Url();
        return p;
    }();
    return *s_pScene;
}

void Show(AssessmentScene& scene, const std::string& url) {
    if (scene.shown == url) return;
    scene.page->webView()->LoadUrl(url);
    scene.pLoop->RunPending();
    scene.shown = url;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 3 || nSize > (1 << 16)) return 0;
    AssessmentScene& scene = TheAssessmentScene();
    static const char* const kNames[] = {
        "qimOpenUrl",    "qimWebGetCacheData", "qimWebSetCacheData", "qimDownloadFile",
        "qimUploadFile", "qimGetFile",         "qimSaveFile",        "qimCloseMacDialog",
    };
    static const char* const kCallbacks[] = {"cb", "a.b", "x'y", "", "1a", "$_.z9", "a%3Bb"};
    static const char* const kFunctions[] = {"1122",       "12345",      "1e3",  "",
                                             "1&FuncID=2", "9999999999", "0012", "-1"};
    const std::string own = "file://" + scene.home + "webApp/app/";
    const std::string pages[] = {
        own + QimWebViewController_fxcp::kPagePath,
        own + QimWebViewController_fxcp::kPagePath + "?a=1#x",
        own + "t/page.html",
        std::string(kInternalPrefix) + "webApp/app/" + QimWebViewController_fxcp::kPagePath,
    };
    Show(scene, pages[pData[2] >> 6]);
    const bool bOwn = scene.page->ShowsOwnPage();
    if (bOwn != (pData[2] >> 6 < 2)) __builtin_trap();

    const std::string rest(reinterpret_cast<const char*>(pData) + 3, nSize - 3);
    std::string url;
    switch (pData[0] % 3) {
        case 0:
            url = rest;
            break;
        case 1:
            url = std::string("qim-frame:WebCall;;f;;") + kNames[pData[1] % 8] + ";;" + rest +
                  ";;" + kCallbacks[pData[1] / 8 % 7];
            break;
        default:
            url = std::string("qim-frame:CallTQL;;f_UrlEncode;;") + kFunctions[pData[2] % 8] +
                  ";;" + rest + ";;" + kCallbacks[pData[1] % 7];
            break;
    }
    const size_t nStore = scene.sdk.store.size();
    const size_t nMessages = scene.sdk.nMessages;
    const bool bLoad = scene.page->urlCall(url);
    if (url.compare(0, 8, "js-frame") == 0 && bLoad) __builtin_trap();
    if (url.compare(0, 9, "qim-frame") != 0 && url.compare(0, 8, "js-frame") != 0 && !bLoad)
        __builtin_trap();
    scene.clock.Advance(0.001);
    scene.pLoop->RunPending();
    QimWebView& view = *scene.page->webView();
    if (!bOwn && (!view.RecordedScripts().empty() || scene.sdk.store.size() != nStore ||
                  scene.sdk.nMessages != nMessages))
        __builtin_trap();

    // The latest trading call's answer, as the session would bring it.
    if (pData[0] % 3 == 2) {
        CValue answer = CValue::Dictionary();
        answer.Set("ERR_CODE", CValue::Integer(pData[1] & 1 ? -static_cast<int>(pData[1]) : 0));
        answer.Set("ERR_INFO", CValue::Text(rest));
        answer.Set("KEY_DATA", CValue::Text(rest));
        scene.page->OnGetWebCall1(answer, scene.page->m_webParam());
    }

    for (const std::string& s : view.RecordedScripts())
        webfuzz::CheckAnswerScript(s);
    view.ClearRecordedScripts();
    for (const auto& [key, object] : scene.sdk.store) {
        if (key == kProgramKey) {
            if (object.value().AsText() != "program") __builtin_trap();
        } else if (key.compare(0, 4, QimWebViewController_fxcp::kCacheKeyPrefix) != 0) {
            __builtin_trap();
        }
    }
    const fs::path homeFolder = fs::path(scene.home).parent_path();
    if (Entries(homeFolder.parent_path()) != scene.besideHome ||
        Entries(scene.outside) != std::set<std::string>{"secret.txt"} ||
        Read(scene.outside / "secret.txt") != kSecret)
        __builtin_trap();
    return 0;
}
