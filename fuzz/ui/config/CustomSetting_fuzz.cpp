// The user settings record's file readers over arbitrary bytes: the first
// byte chooses the user file, the saved file or the toolbar file; the record
// then saves what it took in, so texts read from the files reach the writer.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

// A scratch data folder for the whole run, so that nothing outside it is
// read or written.
const std::string& ScratchRoot() {
    static const std::string root = [] {
        const std::string dir = qimfuzz::MakeScratchFolder();
        if (dir.empty()) abort();
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config/");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "user/");
        return dir;
    }();
    return root;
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
            qimfuzz::WriteInput(path, data + 1, size - 1);
            s_pRecord->LoadConfig2(path);
            break;
        }
        case 1: {
            const std::string path = CustomSetting::SavedFilePath();
            qimfuzz::WriteInput(path, data + 1, size - 1);
            s_pRecord->LoadConfig3(path);
            break;
        }
        default:
            qimfuzz::WriteInput(home + "config/zstoolbar.xml", data + 1, size - 1);
            s_pRecord->LoadToolBarInfo();
            s_pRecord->GetToolBarInfoDict("");
            break;
    }
    s_pRecord->flush();
    return 0;
}
