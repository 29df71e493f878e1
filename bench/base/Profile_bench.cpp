// 100,000 INI reads spread over 5 files (all cached) and over 12 files (more
// than the ten-file cache holds, so every read of a file goes to the disk).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/Profile.h"

namespace {

constexpr int kReads = 100000;
constexpr int kSections = 20;
constexpr int kKeys = 20;

// A scratch folder of INI files with 20 sections of 20 keys each.
class IniFiles {
public:
    explicit IniFiles(int nFiles) {
        char szTemplate[] = "/tmp/qim-bench-XXXXXX";
        if (mkdtemp(szTemplate) == nullptr) return;
        m_dir = szTemplate;
        for (int f = 0; f < nFiles; ++f) {
            std::string path = m_dir + "/f" + std::to_string(f) + ".ini";
            FILE* fp = std::fopen(path.c_str(), "wb");
            if (fp == nullptr) continue;
            for (int s = 0; s < kSections; ++s) {
                std::fprintf(fp, "[Section%d]\r\n", s);
                for (int k = 0; k < kKeys; ++k)
                    std::fprintf(fp, "Key%d=Value %d.%d\r\n", k, s, k);
            }
            std::fclose(fp);
            m_files.push_back(path);
        }
    }
    ~IniFiles() {
        for (const auto& f : m_files)
            WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::string m_dir;
    std::vector<std::string> m_files;
};

void BM_ProfileReads(benchmark::State& state) {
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

BENCHMARK(BM_ProfileReads)->Arg(5)->Arg(12)->Unit(benchmark::kMillisecond);
