// The data folder's check at start-up.
//
// Current folder: the whole check (record read and parsed, four digests,
// comparison) on the shipped home against a plain loop that reads the same
// five files with read(2) and digests the four with OpenSSL's MD5, and
// against the same loop that also parses the record (a property list) with
// libxml2, as the check must to compare its versions and digests
// ("SameWork").
//
// Unpacking: a first start on a fresh folder (unpacking, four digests, the
// record written) for the shipped home.zip and for an archive of 2,000
// entries and 50 MB made with minizip, against Debian's miniunzip -o -d of
// the same archive into a fresh folder (one process per extraction, so its
// start-up is in its figure). Both sides are timed by the clock; the fresh
// folders are made outside the timing. Without miniunzip the anchors are
// skipped with a message.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/Miniunzip.h"
#include "tests/support/ScratchDir.h"
#include "ui/shell/QimDataFolder.h"

namespace {

constexpr int kEntries = 2000;
constexpr int kFolders = 20;
constexpr size_t kEntryBytes = 25 * 1024;  // 2000 x 25 KB = 50 MB unpacked

const char* const kDigested[] = {"home/syscfg/UIConfig.xml", "home/config/domaincol2.xml",
                                 "home/config/hqzoneinfo2.xml", "home/syscfg.json"};

QimBundleInfo Bundle(const std::string& archive) {
    return {"1.0.0", 1, archive};
}

// A scratch folder, the shipped home unpacked in it once, and the large
// archive made on first use.
class CFixture {
public:
    CFixture() {
        if (m_dir.Path().empty()) return;
        m_current = m_dir / "current/";
        m_bCurrent =
            QimDataFolder::Check(Bundle(QIM_HOME_ZIP), m_current) == QimDataFolderResult::kUnpacked;
    }
    bool Ready() const { return m_bCurrent; }
    const std::string& Current() const { return m_current; }
    const std::string& LargeArchive() {
        if (!m_large.empty()) return m_large;
        std::string path = m_dir / "large.zip";
        zipFile hZip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        std::string data(kEntryBytes, ' ');
        unsigned nSeed = 7;
        bool bOk = hZip != nullptr;
        for (int i = 0; i < kEntries && bOk; ++i) {
            // Text-like content: words from a small alphabet, compressing about 3:1.
            for (char& ch : data) {
                nSeed = nSeed * 1103515245u + 12345u;
                ch = "abcdefghij klmnop,.\n"[(nSeed >> 16) % 20];
            }
            char szName[64];
            std::snprintf(szName, sizeof(szName), "home/d%d/f%d.txt", i % kFolders, i);
            zip_fileinfo zi;
            std::memset(&zi, 0, sizeof(zi));
            bOk = zipOpenNewFileInZip64(hZip, szName, &zi, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, 6, 0) == ZIP_OK &&
                  zipWriteInFileInZip(hZip, data.data(), static_cast<unsigned>(data.size())) ==
                      ZIP_OK &&
                  zipCloseFileInZip(hZip) == ZIP_OK;
        }
        if (hZip != nullptr) bOk = zipClose(hZip, nullptr) == ZIP_OK && bOk;
        if (bOk) m_large = path;
        return m_large;
    }
    // An empty folder of that name, made anew.
    std::string Fresh(const char* pszName) const {
        std::string target = m_dir / pszName;
        std::error_code ec;
        std::filesystem::remove_all(target, ec);
        mkdir(target.c_str(), 0755);
        return target + "/";
    }

private:
    ScratchDir m_dir;
    std::string m_current;
    bool m_bCurrent = false;
    std::string m_large;
};

CFixture& Fixture() {
    static CFixture s_fixture;
    return s_fixture;
}

// The whole file with read(2); false when it cannot be read.
bool ReadAll(const std::string& path, std::string* pData) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    pData->clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        pData->append(buf, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

void BM_CheckCurrentFolder_Ours(benchmark::State& state) {
    CFixture& fixture = Fixture();
    if (!fixture.Ready()) {
        state.SkipWithError("the shipped home could not be unpacked");
        return;
    }
    const QimBundleInfo bundle = Bundle(QIM_HOME_ZIP);
    for (auto _ : state) {
        if (QimDataFolder::Check(bundle, fixture.Current()) != QimDataFolderResult::kCurrent) {
            state.SkipWithError("the folder is not current");
            break;
        }
    }
}

void CheckCurrentFolder_Ref(benchmark::State& state, bool bParseRecord) {
    CFixture& fixture = Fixture();
    if (!fixture.Ready()) {
        state.SkipWithError("the shipped home could not be unpacked");
        return;
    }
    const std::string root = fixture.Current();
    EVP_MD_CTX* pCtx = EVP_MD_CTX_new();
    std::string data;
    for (auto _ : state) {
        bool bOk = ReadAll(root + "home/syscfg/version.plist", &data);
        if (bOk && bParseRecord) {
            xmlDocPtr pDoc = xmlReadMemory(data.data(), static_cast<int>(data.size()), nullptr,
                                           nullptr, XML_PARSE_NONET);
            bOk = pDoc != nullptr;
            xmlFreeDoc(pDoc);
        }
        benchmark::DoNotOptimize(data.data());
        for (const char* psz : kDigested) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int nDigest = 0;
            bOk = bOk && ReadAll(root + psz, &data) &&
                  EVP_DigestInit_ex(pCtx, EVP_md5(), nullptr) == 1 &&
                  EVP_DigestUpdate(pCtx, data.data(), data.size()) == 1 &&
                  EVP_DigestFinal_ex(pCtx, digest, &nDigest) == 1;
            benchmark::DoNotOptimize(digest);
        }
        if (!bOk) {
            state.SkipWithError("a file could not be read");
            break;
        }
    }
    EVP_MD_CTX_free(pCtx);
}

void BM_CheckCurrentFolder_Ref(benchmark::State& state) {
    CheckCurrentFolder_Ref(state, false);
}

void BM_CheckCurrentFolder_RefSameWork(benchmark::State& state) {
    CheckCurrentFolder_Ref(state, true);
}

// A first start on a fresh folder.
void Unpack_Ours(benchmark::State& state, const std::string& archive) {
    CFixture& fixture = Fixture();
    if (archive.empty()) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = fixture.Fresh("ours");
        state.ResumeTiming();
        if (QimDataFolder::Check(Bundle(archive), root) != QimDataFolderResult::kUnpacked) {
            state.SkipWithError("the archive was not unpacked");
            break;
        }
    }
}

void Unpack_Ref(benchmark::State& state, const std::string& archive) {
    CFixture& fixture = Fixture();
    if (archive.empty()) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = fixture.Fresh("miniunzip");
        state.ResumeTiming();
        if (!Miniunzip(archive, root)) {
            state.SkipWithError("miniunzip failed or is not installed (Debian package minizip)");
            break;
        }
    }
}

void BM_UnpackShipped_Ours(benchmark::State& state) {
    Unpack_Ours(state, QIM_HOME_ZIP);
}
void BM_UnpackShipped_Ref(benchmark::State& state) {
    Unpack_Ref(state, QIM_HOME_ZIP);
}
void BM_Unpack50MB_Ours(benchmark::State& state) {
    Unpack_Ours(state, Fixture().LargeArchive());
}
void BM_Unpack50MB_Ref(benchmark::State& state) {
    Unpack_Ref(state, Fixture().LargeArchive());
}

}  // namespace

BENCHMARK(BM_CheckCurrentFolder_Ours)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_CheckCurrentFolder_Ref)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_CheckCurrentFolder_RefSameWork)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_UnpackShipped_Ours)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_UnpackShipped_Ref)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_Unpack50MB_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3)
    ->UseRealTime();
BENCHMARK(BM_Unpack50MB_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3)
    ->UseRealTime();
