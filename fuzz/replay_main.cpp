// Replays committed corpora where libFuzzer is not available, so that they
// still run under the sanitizers. One program serves every target of a fuzz
// folder: each target's entry is compiled under a name of its own and
// registered (fuzz/ReplayRegistry.h); the first argument picks the target,
// the others are its inputs, a folder standing for all the regular files in it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/ReplayRegistry.h"

namespace {

std::map<std::string, QimFuzzEntry>& Entries() {
    static std::map<std::string, QimFuzzEntry> entries;
    return entries;
}

bool RunFile(QimFuzzEntry fn, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A copy of exact size lets AddressSanitizer see reads past the input.
    auto* data = new uint8_t[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), data);
    fn(data, bytes.size());
    delete[] data;
    return true;
}

void Usage(const char* argv0) {
    std::fprintf(stderr, "usage: %s <target> <input or folder>...\ntargets:", argv0);
    for (const auto& [name, fn] : Entries())
        std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
}

}  // namespace

bool QimFuzzRegister(const char* name, QimFuzzEntry fn) {
    return Entries().emplace(name, fn).second;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(argv[0]);
        return 2;
    }
    auto it = Entries().find(argv[1]);
    if (it == Entries().end()) {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        Usage(argv[0]);
        return 2;
    }
    QimFuzzEntry fn = it->second;
    int runs = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                ok = RunFile(fn, f) && ok;
                ++runs;
            }
        } else {
            ok = RunFile(fn, arg) && ok;
            ++runs;
        }
    }
    std::printf("%s: replayed %d inputs\n", argv[1], runs);
    if (runs == 0) {
        std::fprintf(stderr, "no inputs given\n");
        return 1;
    }
    return ok ? 0 : 1;
}
