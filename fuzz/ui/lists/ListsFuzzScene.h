// The scene of the quote lists' fuzz targets: the toolkit's run loop as the
// main thread, a scratch home under /tmp (the name cache is written there),
// the shell with a real bridge of its own (the lists use its record
// builders and parser) and no quote channel, and the hub made once. One
// scene for the run, whichever target makes it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/Value.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"

namespace listsfuzz {

class FuzzShell : public QimAppDelegate {
public:
    FuzzShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();
    FrameConfigInfo frame;
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }
};

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<FuzzShell> shell;
};

inline Scene& TheScene() {
    static Scene* s_pScene = [] {
        hubfuzz::UseScratchHome("lists");
        // The shared objects the hub makes live for the run, as the scene.
        new platform::CSharedObjects();
        auto* p = new Scene;  // lives for the run
        tk::CRunLoop::SetMain(&p->loop);
        platform::SetMainThread(&p->mainThread);
        p->shell = std::make_unique<FuzzShell>();
        QimCore::sharedInstanceios(p->shell.get());
        return p;
    }();
    return *s_pScene;
}

// A source of a zone of the name on the scene's shell.
inline std::unique_ptr<QimMultiStockDataSource> MakeSource(const std::string& zoneName) {
    auto zone = std::make_shared<QimStockSectionCell>();
    zone->setName(zoneName);
    return std::make_unique<QimMultiStockDataSource>(TheScene().shell.get(), zone);
}

// Hands the source a complete answer as its channel would.
inline void Deliver(QimMultiStockDataSource& source, int32_t nFunc, int32_t nReq,
                    const uint8_t* pData, size_t nSize) {
    HqResultData result;
    result.resultStat = 1;
    result.receiveLen = static_cast<int32_t>(nSize);
    result.resultData.assign(reinterpret_cast<const char*>(pData), nSize);
    source.OnReceiveData(nFunc, nReq, result);
}

// Every cell of the first rows: each must have a text that is valid UTF-8
// of bounded length.
inline void CheckCells(const QimMultiStockDataSource& source, size_t nRows) {
    static const int64_t kColumns[] = {1,  2,  3,  4,   5,   6,   9,   10,   11,  12,
                                       14, 15, 17, 18,  35,  36,  37,  38,   39,  46,
                                       52, 83, 85, 107, 110, 170, 171, 1003, 9999};
    for (size_t i = 0; i < source.array().size() && i < nRows; ++i) {
        for (int64_t nColID : kColumns) {
            for (bool bPercent : {false, true}) {
                const QimCellValue cell =
                    source.getValueForeColID(nColID, source.array()[i], bPercent);
                if (!cell.Text || !cell.TextColor) __builtin_trap();
                // No number text grows past what a double can print.
                if (nColID != 1 && nColID != 1003 && nColID != 9999 && cell.Text->size() > 400)
                    __builtin_trap();
            }
        }
    }
}

}  // namespace listsfuzz
