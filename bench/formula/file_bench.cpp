// Saves and loads a user formula file of 500 formulas (5 to 30 statements
// each, a tenth of them protected) through the engine interface, against
// the floor of the same bytes written whole (write, fsync, rename) and read
// back. The load is measured with its compile and without it (the reader
// alone), so that the compile's share shows. The keyless cipher of the text
// area runs against OpenSSL's BF-ECB over the same bytes, their halves
// swapped to OpenSSL's byte order beforehand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTexts.h"
#include "bench/support/DurableWrite.h"
#include "formula/FormulaFile.h"
#include "formula/FormulaProtect.h"
#include "formula/MainCalcInterface.h"
#include "tests/support/OpenSslOracle.h"

namespace {

// Only the OpenSSL side takes this key. Blowfish runs the same rounds per block whatever the key,
// so the two timings stay comparable although the ciphertexts differ.
constexpr uint8_t kBenchKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Returns an empty string when the file cannot be opened, sized or read, and cuts the buffer to
// the count that read gave.
std::string ReadWhole(const std::string& path) {
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        ssize_t n = read(fd, bytes.data(), bytes.size());
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    close(fd);
    return bytes;
}

// Built once and shared by the benchmarks of this file. bReady turns true only at the end of the
// constructor, so each early return there leaves it false and the benchmarks skip.
struct FileSetup {
    std::string dir;
    std::string path;
    std::string floorPath;
    std::unique_ptr<CMainCalcInterface> engine;
    std::string image;  // the file as the engine saved it
    std::string area;   // its text area, as stored
    bool bReady = false;

    FileSetup() {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char szTemplate[] = "/tmp/qim-bench-XXXXXX";
        if (mkdtemp(szTemplate) == nullptr) return;
        dir = szTemplate;
        path = dir + "/PriGS.dat";
        floorPath = dir + "/floor.dat";
        engine = std::make_unique<CMainCalcInterface>();
        engine->OpenFormulaFile(path.c_str());
        // The fixed seed gives the same formulas on each run, which keeps timings of separate runs
        // comparable.
        std::mt19937 rng(20240612);
        std::uniform_int_distribution<int> count(benchtexts::kMinStatements,
                                                 benchtexts::kMaxStatements);
        for (int i = 0; i < benchtexts::kFormulas; ++i) {
            std::string text = benchtexts::Formula(rng, count(rng));
            tag_INDEXINFO record{};
            std::snprintf(record.acCode, sizeof(record.acCode), "F%d", i);
            record.lpszDefTxt = text.data();
            // Of 500 formulas, i = 0, 10, ... 490 are protected, 50 in all.
            if (i % 10 == 0) {
                record.nDelStatus |= kFmlFlagProtected;
                FmlSealPassword(record.lpszPassword, "bench");
            }
            if (!engine->AddUserFormula(&record)) return;
        }
        if (!engine->SaveFormulaFile()) return;
        image = ReadWhole(path);
        uint32_t nAt = 0, nLen = 0;
        // Offset and length of the text area are two 4-byte numbers at bytes 9 to 12 and 13 to 16.
        // Byte 9 is not aligned for a uint32_t, hence memcpy instead of a cast pointer.
        std::memcpy(&nAt, image.data() + 9, 4);
        std::memcpy(&nLen, image.data() + 13, 4);
        area = image.substr(nAt, nLen);
        bReady = true;
    }
    ~FileSetup() {
        // A member would be destroyed only after this body, so the reset ends the engine before
        // its file and directory are removed.
        engine.reset();
        for (const std::string& p : {path, floorPath, path + ".tmp", floorPath + ".tmp"})
            unlink(p.c_str());
        // rmdir removes only an empty directory, so the unlinks must come first.
        rmdir(dir.c_str());
    }
};

// The static is built on the first call, which Ready makes ahead of the timed loop, so the setup
// is not part of a measurement.
FileSetup& Setup() {
    static FileSetup s_setup;
    return s_setup;
}

// SkipWithError does not leave the calling function, so every caller has to return on false.
bool Ready(benchmark::State& state) {
    if (!Setup().bReady) state.SkipWithError("the formula file could not be made");
    return Setup().bReady;
}

void BM_Save500_Ours(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        if (!Setup().engine->SaveFormulaFile()) state.SkipWithError("the save failed");
    }
    // One pass counts as the size of the whole file, here and in the reference, so the two rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Setup().image.size()));
}
// Waiting for the disk uses hardly any CPU time, so the wall clock has to be the measure for both
// saves.
BENCHMARK(BM_Save500_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save500_Ref(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        // The bytes are already in memory, so nothing is timed here but the write itself.
        if (!DurableWrite(Setup().floorPath, Setup().image.data(), Setup().image.size()))
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Setup().image.size()));
}
BENCHMARK(BM_Save500_Ref)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load500_Ours(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        // The load reads the file that the setup saved at the engine's path; a result other than 1
        // counts as a failure.
        if (Setup().engine->ReloadFormulaFile() != 1) state.SkipWithError("the load failed");
    }
    state.SetItemsProcessed(state.iterations() * benchtexts::kFormulas);
}
BENCHMARK(BM_Load500_Ours)->Unit(benchmark::kMillisecond);

void BM_Load500_Ref(benchmark::State& state) {
    if (!Ready(state)) return;
    // DoNotOptimize keeps the compiler from dropping a read whose result is not used.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWhole(Setup().path));
    state.SetItemsProcessed(state.iterations() * benchtexts::kFormulas);
}
BENCHMARK(BM_Load500_Ref)->Unit(benchmark::kMillisecond);

// The reader alone: the load without its compile.
void BM_Read500_Ours(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) {
        tag_FmlFileContents contents;
        if (FmlReadFormulaFile(Setup().path.c_str(), kFmlUserCapacity, &contents) !=
            kFmlFileLoaded) {
            state.SkipWithError("the read failed");
        }
        // Freed within the loop, after a failed read too, so memory does not pile up over the
        // iterations. The time of freeing counts as the reader's.
        FmlFreeFileContents(&contents);
    }
    state.SetItemsProcessed(state.iterations() * benchtexts::kFormulas);
}
BENCHMARK(BM_Read500_Ours)->Unit(benchmark::kMillisecond);

void BM_Read500_Ref(benchmark::State& state) {
    // The floor is the same as for the full load, since both read the same bytes; the second name
    // gives the reader a reference of its own.
    BM_Load500_Ref(state);
}
BENCHMARK(BM_Read500_Ref)->Unit(benchmark::kMillisecond);

void BM_KeylessCipher_Ours(benchmark::State& state) {
    if (!Ready(state)) return;
    // A private copy, as the cipher gets a writable pointer into it and the shared area must stay
    // as stored for the other benchmark.
    std::string area = Setup().area;
    CBlowfish keyless = CBlowfish::Keyless();
    for (auto _ : state) {
        keyless.Encrypt(area.data(), static_cast<int>(area.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * area.size()));
}
BENCHMARK(BM_KeylessCipher_Ours)->Unit(benchmark::kMicrosecond);

void BM_KeylessCipher_Ref(benchmark::State& state) {
    if (!Ready(state)) return;
    std::string area = Setup().area;
    // OpenSSL reads each half most significant byte first.
    for (size_t i = 0; i + 4 <= area.size(); i += 4) {
        // Reverses each group of four, so bytes 1 2 3 4 become 4 3 2 1. This is done before the
        // loop and so is not timed.
        std::swap(area[i], area[i + 3]);
        std::swap(area[i + 1], area[i + 2]);
    }
    // Built outside the loop, so that the key setup stays out of the measurement.
    oracle::EcbCipher cipher("BF-ECB", kBenchKey, sizeof(kBenchKey), true);
    // Some OpenSSL installations do not offer Blowfish; the case is then skipped.
    if (!cipher.Ready()) {
        state.SkipWithError("OpenSSL's Blowfish is not available");
        return;
    }
    auto* p = reinterpret_cast<uint8_t*>(area.data());
    for (auto _ : state) {
        // Input and output are the same buffer, so each pass encrypts the result of the one
        // before. The work per pass does not change.
        cipher.Run(p, area.size(), p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * area.size()));
}
BENCHMARK(BM_KeylessCipher_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
