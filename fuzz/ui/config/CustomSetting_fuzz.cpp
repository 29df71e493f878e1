// The user settings record's file readers over arbitrary bytes: the first
// byte chooses the user file, the saved file or the toolbar file; the record
// then saves what it took in, so texts read from the files reach the writer.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

// A scratch data folder for the whole run, so that nothing outside it is
// read or written.
const std::string& ScratchRoot() {
    static const std::string root = [] {
        char szTemplate[] = "/tmp/custom_setting_fuzz.XXXXXX";
        const char* pszDir = mkdtemp(szTemplate);
        if (pszDir == nullptr) abort();
        const std::string dir = std::string(pszDir) + "/";
        static std::string s_removed = dir;
        atexit([] { std::filesystem::remove_all(s_removed); });
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config/");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "user/");
        return dir;
    }();
    return root;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    ScratchRoot();
    static CustomSetting* s_pRecord = new CustomSetting();  // kept for the run
    const uint8_t nChoice = data[0] % 3;
    const std::string home = QimUtil::GetHomePath();
    switch (nChoice) {
        case 0: {
            const std::string path = home + "user/customsetting.plist";
            WriteFile(path, data + 1, size - 1);
            s_pRecord->LoadConfig2(path);
            break;
        }
        case 1: {
            const std::string path = CustomSetting::SavedFilePath();
            WriteFile(path, data + 1, size - 1);
            s_pRecord->LoadConfig3(path);
            break;
        }
        default:
            WriteFile(home + "config/zstoolbar.xml", data + 1, size - 1);
            s_pRecord->LoadToolBarInfo();
            s_pRecord->GetToolBarInfoDict("");
            break;
    }
    s_pRecord->flush();
    return 0;
}
