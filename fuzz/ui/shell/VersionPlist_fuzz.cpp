// Arbitrary bytes as the data folder's version record. A record that reads
// is written again and must read back the same, and a missing digest must
// read as "null", never as a digest of an unreadable file ("").
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ui/shell/QimDataFolder.h"

namespace {

// A folder below /tmp for this process's two files, removed at exit.
const std::string& Folder() {
    static const std::string s_folder = [] {
        char szTemplate[] = "/tmp/qim-fuzz-plist-XXXXXX";
        const char* pszDir = mkdtemp(szTemplate);
        return std::string(pszDir != nullptr ? pszDir : "/nonexistent-qim-fuzz") + "/";
    }();
    static const int s_nCleanup = atexit([] {
        unlink((s_folder + "in.plist").c_str());
        unlink((s_folder + "out.plist").c_str());
        rmdir(s_folder.c_str());
    });
    (void)s_nCleanup;
    return s_folder;
}

bool SameRecord(const QimVersionRecord& a, const QimVersionRecord& b) {
    return a.shortVersion == b.shortVersion && a.buildVersion == b.buildVersion &&
           a.md5Hqconfig == b.md5Hqconfig && a.md5Domain2 == b.md5Domain2 &&
           a.md5Hqzone2 == b.md5Hqzone2 && a.md5Syscfg == b.md5Syscfg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > QimDataFolder::kMaxRecordBytes) return 0;
    const std::string in = Folder() + "in.plist";
    FILE* fp = std::fopen(in.c_str(), "wb");
    if (fp == nullptr) return 0;
    const bool bWritten = std::fwrite(data, 1, size, fp) == size;
    if (std::fclose(fp) != 0 || !bWritten) return 0;

    QimVersionRecord record;
    if (!QimDataFolder::ReadVersionRecord(in, &record)) {
        if (record.shortVersion || record.buildVersion || record.md5Syscfg != "null")
            __builtin_trap();  // a failed read leaves a default record
        return 0;
    }
    const std::string out = Folder() + "out.plist";
    // Texts the writer cannot carry (control characters, broken UTF-8) may
    // fail to write; whatever is written reads back as it was.
    if (!QimDataFolder::WriteVersionRecord(out, record)) return 0;
    QimVersionRecord again;
    if (!QimDataFolder::ReadVersionRecord(out, &again) || !SameRecord(record, again))
        __builtin_trap();
    return 0;
}
