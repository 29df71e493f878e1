// The order form fuzz targets' scene: the main loop on the system clock,
// the main thread, the fake measurer, the shared objects in a scratch home,
// the quote hub on a fake service object, and a trade core with one
// ordinary session and its two holders; made once and kept for the run.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/quote/hub/QimCore.h"

namespace orderfuzz {

inline constexpr int32_t kSession = 7;

class Sdk : public FakeSdkDelegate {
public:
    bool IsHsjSc(int32_t n) override { return n == 0 || n == 1 || n == 2; }
    bool IsHsSBSc(int32_t n) override { return n == 0 || n == 1 || n == 44; }
};

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    std::unique_ptr<platform::CSharedObjects> pShared;
    Sdk sdk;
    std::unique_ptr<QimJyCoreV2> pCore;
    QimTC50ClientInfoPtr client;
};

inline Scene& TheScene() {
    static Scene* s_pScene = [] {
        // A scratch home for whatever the hub and the core write.
        char szDir[] = "/tmp/qim_order_fuzz_XXXXXX";
        const char* pszDir = mkdtemp(szDir);
        static std::string s_dir = pszDir != nullptr ? std::string(pszDir) + "/" : "/tmp/";
        if (pszDir != nullptr) std::atexit([] { std::filesystem::remove_all(s_dir); });
        const std::string& dir = s_dir;
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        tk::SetTextMeasurer(&p->measurer);
        p->pShared = std::make_unique<platform::CSharedObjects>();
        QimCore::sharedInstanceios(&p->sdk);
        p->pCore = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{dir, dir});
        p->client = std::make_shared<QimTC50ClientInfo>();
        p->client->sessionid = kSession;
        p->client->qsid = 999;
        for (int32_t nKind : {0, 1}) {
            auto gd = std::make_shared<GDInfo>();
            gd->gddm = nKind == 0 ? "0123456789" : "A123456789";
            gd->zhlb = nKind;
            gd->zjzh = "A1";
            gd->xwdm = "Z1";
            p->client->gdinfo->push_back(gd);
        }
        p->pCore->AddClient(p->client);
        QimJyCoreV2::SetSharedInstance(p->pCore.get());
        return p;
    }();
    return *s_pScene;
}

}  // namespace orderfuzz
