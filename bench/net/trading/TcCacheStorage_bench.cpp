// Cache files: a host cache of 100 site records and a 200 KB dictionary
// item opened, loaded, changed in one record and saved, against reading and
// writing the same bytes with stdio. The cache replaces its file whole
// through a temporary file and a rename, which stdio does not.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/trading/TcCacheStorage.h"

namespace {

constexpr int kSites = 100;
constexpr int kSiteRecordSize = 48;
constexpr BYTE kFirstSiteItem = 10;
constexpr BYTE kDictItem = 6;
constexpr size_t kDictSize = 200 * 1024;
constexpr char kName[] = "HOST-trade.example(7708)-2.TCS";

// The scratch folder, removed with its files at exit (plain arrays: they
// must outlive the exit handler).
char g_szFolder[64];
char g_szFile[160];

void RemoveFolder() {
    std::remove(g_szFile);
    rmdir(g_szFolder);
}

std::string Folder() {
    static const bool s_bMade = [] {
        char szTemplate[] = "/tmp/qim-cache-bench-XXXXXX";
        if (mkdtemp(szTemplate) == nullptr) return false;
        std::snprintf(g_szFolder, sizeof(g_szFolder), "%s/", szTemplate);
        std::snprintf(g_szFile, sizeof(g_szFile), "%s%s", g_szFolder, kName);
        std::atexit(RemoveFolder);
        return true;
    }();
    return s_bMade ? g_szFolder : "";
}

std::string Path() {
    return Folder() + kName;
}

// Writes the cache file once through the storage itself.
void MakeCacheFile() {
    CTcCacheStorage storage(Folder().c_str(), kName, true, false);
    storage.Load();
    std::vector<BYTE> record(kSiteRecordSize);
    for (int i = 0; i < kSites; ++i) {
        std::memset(record.data(), 'a' + i % 26, record.size());
        storage.SetItem(static_cast<BYTE>(kFirstSiteItem + i), record.data(), kSiteRecordSize);
    }
    std::vector<BYTE> dict(kDictSize);
    for (size_t i = 0; i < dict.size(); ++i)
        dict[i] = static_cast<BYTE>(i * 131);
    storage.SetItem(kDictItem, dict.data(), static_cast<UINT>(dict.size()));
    storage.SetInt(224, 936);
    storage.SetInt(225, 936);
    storage.Save();
}

void BM_CacheFile_Ours(benchmark::State& state) {
    MakeCacheFile();
    int nRound = 0;
    for (auto _ : state) {
        CTcCacheStorage storage(Folder().c_str(), kName, true, false);
        storage.Load();
        BYTE abyRecord[kSiteRecordSize];
        std::memset(abyRecord, '0' + nRound++ % 10, sizeof(abyRecord));
        storage.SetItem(kFirstSiteItem + 7, abyRecord, sizeof(abyRecord));
        if (!storage.Save()) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(storage.GetItemPtr(kDictItem));
    }
}

// Reads the whole file with stdio, changes the same bytes, writes it back.
bool StdioRound(const std::string& path, std::vector<char>& buffer, int nRound) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return false;
    std::fseek(fp, 0, SEEK_END);
    long nSize = std::ftell(fp);
    std::fseek(fp, 0, SEEK_SET);
    buffer.resize(static_cast<size_t>(nSize));
    bool bOk = std::fread(buffer.data(), 1, buffer.size(), fp) == buffer.size();
    std::fclose(fp);
    // The eighth site record: the first data behind the table.
    if (buffer.empty()) return false;
    size_t nSlots = (static_cast<BYTE>(buffer[0]) + 3) / 4 * 4;
    size_t nAt = 1 + 5 * nSlots + 7 * kSiteRecordSize;
    if (nAt + kSiteRecordSize > buffer.size()) return false;
    std::memset(buffer.data() + nAt, '0' + nRound % 10, kSiteRecordSize);
    fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    bOk = std::fwrite(buffer.data(), 1, buffer.size(), fp) == buffer.size() && bOk;
    return std::fclose(fp) == 0 && bOk;
}

void BM_CacheFile_RefStdio(benchmark::State& state) {
    MakeCacheFile();
    std::vector<char> buffer;
    int nRound = 0;
    for (auto _ : state) {
        if (!StdioRound(Path(), buffer, nRound++)) state.SkipWithError("stdio failed");
    }
}

}  // namespace

// Real time: what the kernel does for a save is part of its cost.
BENCHMARK(BM_CacheFile_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CacheFile_RefStdio)->Unit(benchmark::kMicrosecond)->UseRealTime();
