// The scene of the quote hub's answer fuzz targets: a hub on a scratch data
// folder (removed at exit), a main loop to run its deliveries, no quote
// channels (requests go nowhere), and a view that takes every delivery.
#pragma once

#include <stdlib.h>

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
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace hubfuzz {

class View : public tk::CRefObject, public IQimCoreReceiver {
public:
    bool RespondsTo(std::string_view) const override { return true; }
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject&) override {
        ++nCalls;
        last = result;
        last.erase("option");
    }
    void OnHQMmpRecive2(const QimObjectDict& result, const QimObject&) override {
        ++nCalls;
        last = result;
        last.erase("destview");
        last.erase("option");
    }
    int nCalls = 0;
    QimObjectDict last;
};

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<QimCore> core;
    tk::TRef<View> view;
};

inline Scene& TheScene() {
    static Scene* s_pScene = [] {
        UseScratchHome("hub");
        clibLogFile("open:/dev/null");
        QimUtil::SetUseDocumentPath(1);
        // The shared objects the hub makes live for the run, as the scene.
        new platform::CSharedObjects();
        auto* pScene = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&pScene->loop);
        platform::SetMainThread(&pScene->mainThread);
        qim::bridge::SessionMgr::CreateInstance();
        pScene->core = std::make_unique<QimCore>();
        pScene->view = tk::MakeRef<View>();
        return pScene;
    }();
    return *s_pScene;
}

inline platform::CValue Answer(const uint8_t* pData, size_t nSize) {
    platform::CValue a = platform::CValue::Dictionary();
    a.Set("ERR_CODE", platform::CValue::Integer(0));
    a.Set("KEY_DATA", platform::CValue::Bytes(pData, nSize));
    return a;
}

}  // namespace hubfuzz
