// The bridge on a real core, started once per fuzz process in a scratch
// home under the system's temporary folder (removed at exit). The engine's
// configuration is the text the target gives; a host of it may be at
// 127.0.0.1 only. No main thread is installed: the target calls the
// handlers itself.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"

namespace bridgefuzz {

struct Core {
    std::string root;  // the scratch folder, with its final "/"
    std::string home;  // "<data home>qim/home/"
    std::shared_ptr<qim::bridge::SessionMgrBridge> bridge;
};

inline Core*& CoreSlot() {
    static Core* s_pCore = nullptr;
    return s_pCore;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline void StopCore() {
    Core* pCore = CoreSlot();
    if (pCore == nullptr) return;
    pCore->bridge.reset();
    qim::bridge::SessionMgr::DestroyInstance();
    std::error_code error;
    std::filesystem::remove_all(pCore->root, error);
    delete pCore;
    CoreSlot() = nullptr;
}

// The started core; null when the scratch home cannot be made or the core
// does not start.
inline Core* StartCore(const std::string& veravText) {
    if (CoreSlot() != nullptr) return CoreSlot();
    char szTemplate[] = "/tmp/qim-bridge-fuzz-XXXXXX";
    if (mkdtemp(szTemplate) == nullptr) return nullptr;
    auto* pCore = new Core;
    pCore->root = std::string(szTemplate) + "/";
    CoreSlot() = pCore;
    const std::string data = pCore->root + "data/";
    setenv("HOME", (pCore->root + "home").c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pCore->root + "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pCore->root + "cache").c_str(), 1);
    pCore->home = data + "qim/home/";
    for (const std::string& dir : {data, data + "qim/", pCore->home})
        mkdir(dir.c_str(), 0700);
    for (const char* psz : {"syscfg", "cert", "log", "tmp", "user"})
        mkdir((pCore->home + psz).c_str(), 0700);
    WriteFile(pCore->home + "syscfg.json", "{\"Public\":{}}");
    WriteFile(pCore->home + "syscfg/qscfg.ini", "[Frame]\n");
    WriteFile(pCore->home + "syscfg/verav.xml", veravText);
    qim::mobile::XLogSetLevel(-1);
    qim::bridge::SessionMgr::CreateInstance();
    pCore->bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
    if (!pCore->bridge->Init("1.00")) {
        StopCore();
        return nullptr;
    }
    // Registered after the core's own statics exist, so that it runs before
    // their destructors.
    std::atexit(StopCore);
    return pCore;
}

}  // namespace bridgefuzz
