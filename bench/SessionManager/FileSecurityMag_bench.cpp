// A 200 KB entry of a 5,000-entry package served by the protected resource
// store: the first lookup (a new store, which opens the package, looks for
// its manifest and finds the entry) and repeat lookups (the name index),
// against minizip's unzLocateFile and unzReadCurrentFile on an archive that
// is already open (which walks the directory on every lookup).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unzip.h>

#include <string>
#include <vector>

#include "SessionManager/FileSecurityMag.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ZipMaker.h"

namespace {

using qim::mobile::CFileSecurityMag;

constexpr int kEntries = 5000;
constexpr size_t kTargetBytes = 200 * 1024;
const char kTarget[] = "big/target.bin";

class CPackageFixture {
public:
    CPackageFixture() {
        if (m_dir.Path().empty()) return;
        m_home = m_dir / "home/";
        for (const char* psz : {"home", "home/res", "home/res/pkg"})
            mkdir((m_dir / psz).c_str(), 0755);
        std::vector<zipmaker::Entry> entries;
        for (int i = 0; i < kEntries - 10; ++i)
            entries.push_back(
                {"f/" + std::to_string(i) + ".txt", std::string(64, 'a' + i % 26), 6});
        // The entry lies near the end, where a directory walk meets it last.
        std::string text(kTargetBytes, ' ');
        unsigned nSeed = 11;
        for (char& ch : text) {
            nSeed = nSeed * 1103515245u + 12345u;
            ch = "abcdefghij klmnop,.\n"[(nSeed >> 16) % 20];
        }
        entries.push_back({kTarget, text, 6});
        for (int i = 0; i < 9; ++i)
            entries.push_back({"z/" + std::to_string(i), "tail", 6});
        zipmaker::Make(Package(), entries);
    }
    std::string Home() const { return m_home; }
    std::string Package() const { return m_home + "res/pkg/pkg.zip"; }
    std::string Path() const { return m_home + "res/pkg/" + kTarget; }

private:
    ScratchDir m_dir;
    std::string m_home;
};

const CPackageFixture& Fixture() {
    static CPackageFixture s_fixture;
    return s_fixture;
}

void ServeOurs(CFileSecurityMag& store, std::vector<char>& buf, benchmark::State& state) {
    int n = store.GetFile(Fixture().Path().c_str(), buf.data(), static_cast<int>(buf.size()));
    if (n != static_cast<int>(kTargetBytes)) state.SkipWithError("not served");
    benchmark::DoNotOptimize(buf.data());
}

void ReadRef(unzFile h, std::vector<char>& buf, benchmark::State& state) {
    int n = -1;
    if (unzLocateFile(h, kTarget, 1) == UNZ_OK && unzOpenCurrentFile(h) == UNZ_OK) {
        n = unzReadCurrentFile(h, buf.data(), static_cast<unsigned>(buf.size()));
        unzCloseCurrentFile(h);
    }
    if (n != static_cast<int>(kTargetBytes)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(buf.data());
}

void BM_FirstLookup_Ours(benchmark::State& state) {
    std::vector<char> buf(kTargetBytes + 1024);
    for (auto _ : state) {
        state.PauseTiming();
        auto pStore = std::make_unique<CFileSecurityMag>();
        pStore->Init(Fixture().Home().c_str(), "", "res/", "k");
        state.ResumeTiming();
        ServeOurs(*pStore, buf, state);
        state.PauseTiming();
        pStore.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLookup_Ours);

void BM_FirstLookup_Ref(benchmark::State& state) {
    std::vector<char> buf(kTargetBytes + 1024);
    unzFile h = unzOpen64(Fixture().Package().c_str());
    for (auto _ : state) {
        ReadRef(h, buf, state);
    }
    if (h != nullptr) unzClose(h);
}
BENCHMARK(BM_FirstLookup_Ref);

void BM_RepeatLookup_Ours(benchmark::State& state) {
    std::vector<char> buf(kTargetBytes + 1024);
    CFileSecurityMag store;
    store.Init(Fixture().Home().c_str(), "", "res/", "k");
    ServeOurs(store, buf, state);  // opens the package and fills the index
    for (auto _ : state) {
        ServeOurs(store, buf, state);
    }
}
BENCHMARK(BM_RepeatLookup_Ours);

void BM_RepeatLookup_Ref(benchmark::State& state) {
    BM_FirstLookup_Ref(state);
}
BENCHMARK(BM_RepeatLookup_Ref);

}  // namespace
