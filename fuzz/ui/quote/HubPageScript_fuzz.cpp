// The quote hub's page-script translator over arbitrary addresses, asked by
// a view that shows a page of the program's web folder (no web engine, so
// a script the hub asks for runs nowhere): the fields, the escaped JSON
// argument, the messages, the fixed block named by the page, and the local
// file command's checks of the callback and the path.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgr.h"
#include "base/clib/LogFile.h"
#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/controls/WebView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace {

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<QimCore> core;
    tk::TRef<tk::CWebView> view;
};

void Write(const std::string& path, const std::string& text) {
    if (FILE* fp = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
    }
}

// A scratch data folder with a web folder, a page, a file the page may ask
// for and a fixed block file; removed at exit.
Scene& TheScene() {
    static Scene* s_pScene = [] {
        hubfuzz::UseScratchHome("script");
        // Refusals are logged; the log of a fuzz run goes nowhere.
        clibLogFile("open:/dev/null");
        QimUtil::SetUseDocumentPath(1);
        std::error_code error;
        std::filesystem::create_directories(QimUtil::GetWebPath(), error);
        std::filesystem::create_directories(QimUtil::GetHomePath() + "config", error);
        Write(QimUtil::GetWebPath() + "/index.html", "<p>page</p>");
        Write(QimUtil::GetWebPath() + "/%5B%7B%7D%5D", "\"text\"\\");
        Write(QimUtil::GetHomePath() + "config/fixblock.xml",
              "<B><HSZS><ITEM code=\"000001\" setcode=\"1\"/></HSZS></B>");
        // The shared objects the hub makes live for the run, as the scene.
        new platform::CSharedObjects();
        auto* pScene = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&pScene->loop);
        platform::SetMainThread(&pScene->mainThread);
        qim::bridge::SessionMgr::CreateInstance();
        pScene->core = std::make_unique<QimCore>();
        pScene->view = tk::MakeRef<tk::CWebView>();
        pScene->view->LoadHtmlString("<p>page</p>",
                                     "file://" + QimUtil::GetWebPath() + "/index.html");
        return pScene;
    }();
    return *s_pScene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    Scene& scene = TheScene();
    const std::string url(reinterpret_cast<const char*>(pData), nSize);
    scene.core->webView(scene.view.get(), url);
    scene.core->webView(nullptr, url);
    scene.loop.RunPending();
    return 0;
}
