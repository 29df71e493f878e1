// 100,000 INI reads spread over 5 files (all cached) and over 12 files (more
// than the ten-file cache holds, so every read of a file goes to the disk).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/sys/Profile.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr int kReads = 100000;
constexpr int kSections = 20;
constexpr int kKeys = 20;

// A scratch folder of INI files with 20 sections of 20 keys each.
class IniFiles {
public:
    explicit IniFiles(int nFiles) {
        if (m_dir.Path().empty()) return;
        std::string text;
        char szLine[64];
        for (int s = 0; s < kSections; ++s) {
            std::snprintf(szLine, sizeof(szLine), "[Section%d]\r\n", s);
            text += szLine;
            for (int k = 0; k < kKeys; ++k) {
                std::snprintf(szLine, sizeof(szLine), "Key%d=Value %d.%d\r\n", k, s, k);
                text += szLine;
            }
        }
        for (int f = 0; f < nFiles; ++f) {
            std::snprintf(szLine, sizeof(szLine), "f%d.ini", f);
            std::string path = m_dir / szLine;
            if (ScratchDir::Write(path, text)) m_files.push_back(path);
        }
    }
    // The cache lets go of the files before the folder goes.
    ~IniFiles() {
        for (const auto& f : m_files)
            WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
    }
    const std::vector<std::string>& Files() const { return m_files; }

private:
    ScratchDir m_dir;
    std::vector<std::string> m_files;
};

void BM_ProfileReads_Ours(benchmark::State& state) {
    IniFiles files(static_cast<int>(state.range(0)));
    const auto& paths = files.Files();
    if (paths.empty()) {
        state.SkipWithError("no scratch files");
        return;
    }
    char szSection[32], szKey[32], szValue[64];
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            std::snprintf(szSection, sizeof(szSection), "Section%d", i % kSections);
            std::snprintf(szKey, sizeof(szKey), "Key%d", (i / kSections) % kKeys);
            GetPrivateProfileString(szSection, szKey, "", szValue, sizeof(szValue),
                                    paths[static_cast<size_t>(i) % paths.size()].c_str());
        }
        benchmark::DoNotOptimize(szValue);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

}  // namespace

BENCHMARK(BM_ProfileReads_Ours)->Arg(5)->Arg(12)->Unit(benchmark::kMillisecond);
