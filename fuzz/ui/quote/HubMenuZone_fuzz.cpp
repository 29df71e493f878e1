// The quote hub's readers of the data folder's breed menu and zone files
// over arbitrary bytes: the first byte picks the file (odd: a breed menu
// file, even: "config/hqzoneinfo.xml"), the rest is the file as it lies on
// disk. Every list and zone read is walked whole.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgr.h"
#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/SharedObjects.h"
#include "ui/config/EQimSegDict.h"
#include "ui/config/Zone.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace {

// A scratch data folder for the run, removed at exit; its "config" folder.
const std::string& ConfigFolder() {
    static const std::string s_folder = [] {
        hubfuzz::UseScratchHome("menus");
        const std::string folder = QimUtil::GetHomePath() + "config/";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        qim::bridge::SessionMgr::CreateInstance();
        return folder;
    }();
    return s_folder;
}

size_t Walk(const EQimSegDict::SegList& list) {
    size_t n = 0;
    for (const EQimSegDictPtr& seg : list) {
        n += seg->name().value_or("").size() + seg->html().value_or("").size() +
             seg->stroemaction().value_or("").size();
        if (seg->psegarr()) n += Walk(*seg->psegarr());
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > (1 << 20)) return 0;
    const bool bMenus = (pData[0] & 1) != 0;
    const std::string path = ConfigFolder() + (bMenus ? "breedmenu.xml" : "hqzoneinfo.xml");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return 0;
    std::fwrite(pData + 1, 1, nSize - 1, fp);
    std::fclose(fp);

    // A hub of its own: the menu lists are cached per hub. What it makes
    // through the shared accessors goes with this input.
    platform::CSharedObjects owner;
    QimCore core;
    if (bMenus) {
        QimBreedsArr answer = core.GetBreedsArr("config/breedmenu.xml");
        size_t n = 0;
        for (const auto& list : *answer)
            n += Walk(list);
        if (answer->size() != 4) std::abort();
        (void)n;
    } else {
        core.LoadScxxDict("hqzoneinfo.xml");
        std::shared_ptr<Zone> zone = core.GetZoneInfo(std::string(""));
        if (zone) (void)zone->StkInfoList()->size();
    }
    return 0;
}
