// Extracting a 50 MB archive of 2000 entries in 20 folders: ours (with its
// name checks, link-safe folder walk and size accounting) against minizip's
// own command-line extractor, miniunzip (one process per extraction, so its
// start-up is in its figure), and against the plain extraction loop written
// directly on minizip's unzip interface in this process. All overwrite the
// same target each time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/clib/Unzip.h"
#include "bench/support/Miniunzip.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr int kEntries = 2000;
constexpr int kFolders = 20;
constexpr size_t kEntryBytes = 25 * 1024;  // 2000 x 25 KB = 50 MB unpacked

// The scratch folder with the archive, made once and removed at exit.
class CArchiveFixture {
public:
    CArchiveFixture() {
        if (m_dir.Path().empty()) return;
        m_archive = m_dir / "bench.zip";
        zipFile hZip = zipOpen64(m_archive.c_str(), APPEND_STATUS_CREATE);
        std::string data(kEntryBytes, ' ');
        unsigned nSeed = 7;
        for (int i = 0; i < kEntries && hZip != nullptr; ++i) {
            // Text-like content: words from a small alphabet, compressing about 3:1.
            for (char& ch : data) {
                nSeed = nSeed * 1103515245u + 12345u;
                ch = "abcdefghij klmnop,.\n"[(nSeed >> 16) % 20];
            }
            char szName[64];
            std::snprintf(szName, sizeof(szName), "d%d/f%d.txt", i % kFolders, i);
            zip_fileinfo zi;
            std::memset(&zi, 0, sizeof(zi));
            zipOpenNewFileInZip64(hZip, szName, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                                  0);
            zipWriteInFileInZip(hZip, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(hZip);
        }
        if (hZip != nullptr) zipClose(hZip, nullptr);
    }
    std::string Archive() const { return m_archive; }
    std::string Target(const char* pszName) const {
        std::string target = m_dir / pszName;
        mkdir(target.c_str(), 0755);
        return target;
    }

private:
    ScratchDir m_dir;
    std::string m_archive;
};

const CArchiveFixture& Fixture() {
    static const CArchiveFixture s_fixture;
    return s_fixture;
}

// The reference: every entry written below the folder as its name says.
bool PlainUnzip(const std::string& archive, const std::string& folder) {
    unzFile hZip = unzOpen64(archive.c_str());
    if (hZip == nullptr) return false;
    char buf[8192];
    bool bOk = true;
    for (int nErr = unzGoToFirstFile(hZip); bOk && nErr == UNZ_OK; nErr = unzGoToNextFile(hZip)) {
        char szName[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(hZip, &info, szName, sizeof(szName), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return false;
        std::string path = folder + "/" + szName;
        for (size_t at = path.find('/', folder.size() + 1); at != std::string::npos;
             at = path.find('/', at + 1))
            mkdir(path.substr(0, at).c_str(), 0755);
        if (path.back() == '/') continue;
        FILE* fp = std::fopen(path.c_str(), "wb");
        if (fp == nullptr || unzOpenCurrentFile(hZip) != UNZ_OK) {
            if (fp != nullptr) std::fclose(fp);
            bOk = false;
            break;
        }
        int n;
        while ((n = unzReadCurrentFile(hZip, buf, sizeof(buf))) > 0)
            std::fwrite(buf, 1, static_cast<size_t>(n), fp);
        bOk = n == 0;
        unzCloseCurrentFile(hZip);
        std::fclose(fp);
    }
    unzClose(hZip);
    return bOk;
}

void Unzip_Ours(benchmark::State& state) {
    const CArchiveFixture& fixture = Fixture();
    std::string target = fixture.Target("ours");
    for (auto _ : state) {
        if (!clibUnzipToFolder(fixture.Archive().c_str(), target.c_str()))
            state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries * kEntryBytes));
}

void BM_Unzip50MBVsMiniunzip_Ours(benchmark::State& state) {
    Unzip_Ours(state);
}
void BM_Unzip50MBVsLoop_Ours(benchmark::State& state) {
    Unzip_Ours(state);
}

void BM_Unzip50MBVsMiniunzip_Ref(benchmark::State& state) {
    const CArchiveFixture& fixture = Fixture();
    std::string target = fixture.Target("miniunzip");
    for (auto _ : state) {
        if (!Miniunzip(fixture.Archive(), target))
            state.SkipWithError("miniunzip failed or is not installed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries * kEntryBytes));
}

void BM_Unzip50MBVsLoop_Ref(benchmark::State& state) {
    const CArchiveFixture& fixture = Fixture();
    std::string target = fixture.Target("loop");
    for (auto _ : state) {
        if (!PlainUnzip(fixture.Archive(), target)) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries * kEntryBytes));
}

}  // namespace

// The reference runs in a child process: both sides are timed by the clock.
BENCHMARK(BM_Unzip50MBVsMiniunzip_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3)
    ->UseRealTime();
BENCHMARK(BM_Unzip50MBVsMiniunzip_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3)
    ->UseRealTime();
BENCHMARK(BM_Unzip50MBVsLoop_Ours)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_Unzip50MBVsLoop_Ref)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
