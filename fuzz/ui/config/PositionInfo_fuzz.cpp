// The layout metric table over an arbitrary size set or position scheme:
// the first byte picks the file (odd: "syscfg/size_set.xml", even:
// "syscfg/posinfo_6p.dict"), the rest is the file as it lies on disk; the
// other file is absent. Then every font metric is made into a font.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ui/config/PositionInfo.h"
#include "ui/util/QimUtil.h"

namespace {

// A scratch data folder for the run, removed at exit.
const std::string& SyscfgFolder() {
    static const std::string s_folder = [] {
        char szTemplate[] = "/tmp/qim-fuzz-pos-XXXXXX";
        const char* psz = mkdtemp(szTemplate);
        static std::string s_root = psz != nullptr ? psz : "/tmp/qim-fuzz-pos";
        setenv("XDG_DATA_HOME", s_root.c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(s_root, error);
        });
        const std::string folder = QimUtil::GetHomePath() + "syscfg/";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return folder;
    }();
    return s_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > (1 << 20)) return 0;
    const bool bSizeSet = (pData[0] & 1) != 0;
    const std::string folder = SyscfgFolder();
    std::remove((folder + "size_set.xml").c_str());
    std::remove((folder + "posinfo_6p.dict").c_str());
    const std::string path = folder + (bSizeSet ? "size_set.xml" : "posinfo_6p.dict");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return 0;
    std::fwrite(pData + 1, 1, nSize - 1, fp);
    std::fclose(fp);

    PositionInfo info;
    for (const PositionMetricInfo& metric : PositionMetricTable()) {
        if (metric.bold != nullptr)
            PositionFont(info.metrics().*(metric.field), info.metrics().*(metric.bold));
    }
    return 0;
}
