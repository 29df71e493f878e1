// Arbitrary timecfg.ini texts through the trading-session table's reader,
// then the entry search and the trading minute numbers of every entry.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SessionManager/HQTimeTable.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 18) return 0;
    // One scratch file for the whole run, removed at exit.
    struct ScratchFile {
        ScratchFile() {
            char sz[] = "/tmp/qim_timecfg_fuzz_XXXXXX";
            const int fd = mkstemp(sz);
            if (fd >= 0) close(fd);
            path = sz;
        }
        ~ScratchFile() { unlink(path.c_str()); }
        std::string path;
    };
    static ScratchFile s_file;
    const std::string& s_path = s_file.path;
    FILE* pFile = std::fopen(s_path.c_str(), "wb");
    if (pFile == nullptr) return 0;
    std::fwrite(pData, 1, nSize, pFile);
    std::fclose(pFile);
    static CHQTimeTable s_table;
    if (s_table.Read(s_path.c_str()) != 1) std::abort();
    for (int i = 0; i < kHQTimeEntries; ++i) {
        const HQTimeEntry& e = s_table.Entry(i);
        if (e.nSessions > kHQTimeSessions) std::abort();
        CountTradeMinutes(e.nOpen + 30, e.sessions, e.nSessions < 4 ? e.nSessions : 4);
    }
    s_table.FindTimeEntry(10, "IF2412");
    s_table.FindTimeEntry(38, "5_RMBHK");
    return 0;
}
