// The readers of the small caches and of the tab values over an arbitrary
// file: the name cache, the close-state cache and tabPersistent.plist read
// the input as their file, then answer and store as the interface does.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "base/clib/FolderTree.h"
#include "fuzz/FuzzFiles.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/HQUnitViewCloseStatuCache.h"
#include "ui/config/ZQNameCache.h"

namespace {

// A scratch data and documents folder for the whole run.
bool PointFoldersAtScratch() {
    const std::string root = qimfuzz::MakeScratchFolder();
    if (root.empty()) return false;
    setenv("HOME", (root + "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    FILE* fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool bOk = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && bOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bReady = PointFoldersAtScratch();
    if (!bReady || size > (1 << 18)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    if (WriteFile(ZQNameCache::FilePath(), bytes)) {
        ZQNameCache names;
        names.initialize();
        names.GetZQName("600000", 1);
        names.UpdateZQInfo("600000", 1, "A");
        names.GetZQName("600000", 1);
    }
    if (WriteFile(HQUnitViewCloseStatuCache::FilePath(), bytes)) {
        HQUnitViewCloseStatuCache states;
        states.initialize();
        states.isClose("view", 1);
    }
    if (WriteFile(FrameConfigInfo::TabPersistentPath(), bytes)) {
        FrameConfigInfo frame;
        frame.loadtabPersistents();
        frame.getTabPersistents(FrameConfigInfo::kHistoryStockKey);
    }
    return 0;
}
