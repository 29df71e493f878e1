// A cache file from arbitrary bytes: loaded from disk, every item read,
// one item replaced and one added, saved, and loaded again. A refused file
// must load as the empty cache; what is saved must be the image in memory
// and load again byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/trading/TcCacheStorage.h"

namespace {

// One scratch folder for the whole run, removed at exit (a plain array:
// it must outlive the exit handler).
char g_szFolder[64];
char g_szFile[80];

void RemoveFolder() {
    std::remove(g_szFile);
    rmdir(g_szFolder);
}

const char* Folder() {
    static const bool s_bMade = [] {
        char szTemplate[] = "/tmp/qim-tcs-fuzz-XXXXXX";
        if (mkdtemp(szTemplate) == nullptr) return false;
        std::snprintf(g_szFolder, sizeof(g_szFolder), "%s/", szTemplate);
        std::snprintf(g_szFile, sizeof(g_szFile), "%sf.TCS", g_szFolder);
        std::atexit(RemoveFolder);
        return true;
    }();
    return s_bMade ? g_szFolder : "";
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    bool bOk = size == 0 || std::fwrite(data, 1, size, fp) == size;
    return std::fclose(fp) == 0 && bOk;
}

std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0)
        out.append(buf, n);
    std::fclose(fp);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Folder()[0] == '\0' || !WriteFile(g_szFile, data, size)) return 0;
    CTcCacheStorage storage(Folder(), "f.TCS", true, false);
    storage.Load();
    unsigned long long nSum = 0;
    for (int tag = 0; tag < 256; ++tag) {
        int nSize = storage.GetItemSize(static_cast<BYTE>(tag));
        const BYTE* p = storage.GetItemPtr(static_cast<BYTE>(tag));
        if (nSize < 0) {
            if (p != nullptr) std::abort();
            continue;
        }
        for (int i = 0; i < nSize; ++i)
            nSum += p[i];
        nSum += static_cast<unsigned>(storage.GetInt(static_cast<BYTE>(tag), 0));
    }
    const bool bTaken = !storage.IsDirty();
    if (!bTaken && storage.GetImageSize() != 21) std::abort();
    storage.SetItem(224, "cp", 2);
    storage.SetInt(static_cast<BYTE>(size & 0xFF), static_cast<int>(nSum));
    if (!storage.Save()) return 0;
    const std::string written = ReadFile(g_szFile);
    if (written.size() != storage.GetImageSize() ||
        std::memcmp(written.data(), storage.GetImage(), written.size()) != 0) {
        std::abort();
    }
    // What was saved loads again as it is.
    CTcCacheStorage again(Folder(), "f.TCS", true, false);
    again.Load();
    if (again.IsDirty() || again.GetImageSize() != storage.GetImageSize() ||
        std::memcmp(again.GetImage(), storage.GetImage(), storage.GetImageSize()) != 0) {
        std::abort();
    }
    return 0;
}
