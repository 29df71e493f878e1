// The data maintenance dialog's own-stock backup and restore on the headless
// backend, with an own-stock folder of 200 group files (about 2 MB):
// OnZxgBackUp against a direct loop writing the same entries with minizip's
// zip functions at the same level (and, as a second reference, the same loop
// made durable like ours: a temporary file synced and renamed over the
// target); OnZxgRestore of that archive against a direct loop extracting it
// with minizip's unzip functions into a folder emptied first, as the restore
// drops the lists the archive lacks. Timed in real time, since part of it is
// waiting for the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clib/FolderTree.h"
#include "bench/support/ScratchHome.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/datatool/CDataToolViewController.h"
#include "ui/widgets/QimWindowController.h"

namespace {

constexpr int kGroups = 199;          // "*.blk" files beside "blocknew.cfg"
constexpr int kLinesPerGroup = 1150;  // about 10 KB each

class Services : public IConfigServices, public IZxgBridge {
public:
    platform::CValue OperateZXG(const platform::CValue&) override { return {}; }
    std::string GetZxgPath() override { return folder; }
    std::string folder;
};

bool WriteFile(const std::string& path, const std::string& text) {
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bOk = std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
    return std::fclose(pFile) == 0 && bOk;
}

// The group files: the index, then lines of market and code, as the core
// writes them.
std::vector<std::string> MakeGroups(const std::string& folder) {
    clibCreatePrivateDirectories(folder.c_str());
    std::vector<std::string> names;
    std::string index;
    unsigned nSeed = 12345;
    for (int g = 0; g < kGroups; ++g) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "G%03d.blk", g);
        names.push_back(szName);
        index += std::string(szName, 4) + "\r\n";
        std::string text;
        for (int i = 0; i < kLinesPerGroup; ++i) {
            nSeed = nSeed * 1103515245u + 12345u;
            char szLine[16];
            const unsigned nCode = (nSeed >> 8) % 1000000;
            std::snprintf(szLine, sizeof szLine, "%u%06u\r\n", nCode >= 600000 ? 1 : 0, nCode);
            text += szLine;
        }
        if (!WriteFile(folder + "/" + szName, text)) std::abort();
    }
    if (!WriteFile(folder + "/blocknew.cfg", index)) std::abort();
    names.push_back("blocknew.cfg");
    return names;
}

// The dialog in its runner's window on the headless backend, the group
// folder, and an archive of it made by the dialog.
struct Setup {
    Setup() {
        tk::SetBackend(&backend);
        const std::string root = BenchScratchHome();
        services.folder = root + "zxg";
        names = MakeGroups(services.folder);
        archive = root + "backup.zip";
        dialog.setM_window(runner.get());
        dialog.ShowDatatoolView();
        dialog.m_zxg_backupPath_ctl()->SetStringValue(archive);
        dialog.OnZxgBackUp();
        struct stat st {};
        if (stat(archive.c_str(), &st) != 0) std::abort();
    }
    tk::CHeadlessBackend backend;
    Services services;
    std::vector<std::string> names;
    std::string archive;
    tk::TRef<QimWindowController> runner = tk::MakeRef<QimWindowController>(nullptr);
    CDataToolViewController dialog{&services};
};

// Not freed: the process ends right after the benchmarks.
Setup& Shared() {
    static Setup* s_pSetup = new Setup();
    return *s_pSetup;
}

void BM_OwnStockBackup_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string target = std::string(BenchScratchHome()) + "ours.zip";
    for (auto _ : state) {
        setup.dialog.m_zxg_backupPath_ctl()->SetStringValue(target);
        setup.dialog.OnZxgBackUp();
        if (!setup.dialog.m_zxg_backupPath_ctl()->StringValue().empty())
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_OwnStockBackup_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);

// Writes the group files into the archive at path with minizip's zip
// functions, deflated at the default level.
bool ZipLoop(const Setup& setup, const std::string& path) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zf == nullptr) return false;
    bool bOk = true;
    static char s_buf[65536];
    for (const std::string& name : setup.names) {
        const int fd = open((setup.services.folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        zip_fileinfo info{};
        bOk = fd >= 0 &&
              zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        for (ssize_t n; bOk && (n = read(fd, s_buf, sizeof s_buf)) > 0;)
            bOk = zipWriteInFileInZip(zf, s_buf, static_cast<unsigned>(n)) == ZIP_OK;
        if (fd >= 0) close(fd);
        bOk = zipCloseFileInZip(zf) == ZIP_OK && bOk;
        if (!bOk) break;
    }
    return zipClose(zf, nullptr) == ZIP_OK && bOk;
}

void BM_OwnStockBackup_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string target = std::string(BenchScratchHome()) + "ref.zip";
    for (auto _ : state) {
        if (!ZipLoop(setup, target)) state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_OwnStockBackup_Ref)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OwnStockBackup_RefDurable(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string target = std::string(BenchScratchHome()) + "ref.zip";
    const std::string temp = target + ".tmp";
    for (auto _ : state) {
        bool bOk = ZipLoop(setup, temp);
        const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        bOk = bOk && fd >= 0 && fsync(fd) == 0;
        if (fd >= 0) close(fd);
        if (!bOk || std::rename(temp.c_str(), target.c_str()) != 0)
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_OwnStockBackup_RefDurable)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OwnStockRestore_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        setup.dialog.m_zxg_restorePath_ctl()->SetStringValue(setup.archive);
        setup.dialog.OnZxgRestore();
        if (!setup.dialog.m_zxg_restorePath_ctl()->StringValue().empty())
            state.SkipWithError("restore failed");
    }
}
BENCHMARK(BM_OwnStockRestore_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OwnStockRestore_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string folder = std::string(BenchScratchHome()) + "restored";
    static char s_buf[65536];
    for (auto _ : state) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        bool bOk = mkdir(folder.c_str(), 0700) == 0;
        unzFile uf = unzOpen64(setup.archive.c_str());
        bOk = bOk && uf != nullptr;
        for (int nErr = bOk ? unzGoToFirstFile(uf) : UNZ_END_OF_LIST_OF_FILE; nErr == UNZ_OK;
             nErr = unzGoToNextFile(uf)) {
            char szName[256];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(uf, &info, szName, sizeof szName, nullptr, 0, nullptr, 0) !=
                    UNZ_OK ||
                unzOpenCurrentFile(uf) != UNZ_OK) {
                bOk = false;
                break;
            }
            const int fd = open((folder + "/" + szName).c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            int n = 0;
            while (fd >= 0 && (n = unzReadCurrentFile(uf, s_buf, sizeof s_buf)) > 0)
                if (write(fd, s_buf, static_cast<size_t>(n)) != n) break;
            bOk = fd >= 0 && n == 0 && close(fd) == 0 && unzCloseCurrentFile(uf) == UNZ_OK;
            if (!bOk) break;
        }
        if (uf != nullptr) unzClose(uf);
        if (!bOk) state.SkipWithError("restore failed");
    }
}
BENCHMARK(BM_OwnStockRestore_Ref)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
