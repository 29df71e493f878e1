// The protected resource store over arbitrary files: the bytes become a
// folder's "manifest.json", a packaged folder's "loadsetting.json" and a
// package (its own manifest included), and files are then asked for through
// them. Nothing may crash, and nothing outside the home folder is served.
//
// The first byte picks which files take the bytes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SessionManager/FileSecurityMag.h"
#include "fuzz/FuzzFiles.h"

using qim::mobile::CFileSecurityMag;

namespace {

const std::string& Home() {
    static const std::string s_home = [] {
        std::string home = qimfuzz::MakeScratchFolder();
        if (home.empty()) home = "/tmp/qim-fuzz-res/";
        for (const char* pszFolder : {"web", "res", "res/img"})
            mkdir((home + pszFolder).c_str(), 0755);
        return home;
    }();
    return s_home;
}

void Put(const std::string& path, const uint8_t* pData, size_t nSize, bool bWrite) {
    if (!bWrite) {
        unlink(path.c_str());
        return;
    }
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return;
    std::fwrite(pData, 1, nSize, fp);
    std::fclose(fp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    const uint8_t nPick = pData[0];
    const std::string& home = Home();
    Put(home + "web/manifest.json", pData + 1, nSize - 1, (nPick & 1) != 0);
    Put(home + "res/img/loadsetting.json", pData + 1, nSize - 1, (nPick & 2) != 0);
    Put(home + "res/img/img.zip", pData + 1, nSize - 1, (nPick & 4) != 0);
    Put(home + "web/a.js", pData + 1, nSize - 1, true);
    CFileSecurityMag store;
    store.Init(home.c_str(), "web/", "res/", "");
    static char s_buffer[1 << 16];
    for (const char* pszPath : {"web/a.js", "web/manifest.json", "res/img/x.png",
                                "res/img/manifest.json", "res/img/js/a.js", "web/../../etc/passwd"})
        store.GetFile((home + pszPath).c_str(), s_buffer, sizeof(s_buffer));
    return 0;
}
