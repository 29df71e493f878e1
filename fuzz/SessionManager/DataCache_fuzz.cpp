// The readers of "datacache.json": the host policies ("VeravSet"/"HostSet")
// from the text, and the best-host rows ("BestHost", an array of five-element
// arrays) through an in-memory JSON configuration holding the same text.
// Wrong types, short arrays and broken texts must read as defaults.
#include <cstdint>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 65536) return 0;
    std::string text(reinterpret_cast<const char*>(pData), nSize);
    std::vector<SHostSetEntry> sets;
    ReadHostSets(text.c_str(), static_cast<int>(text.size()), &sets);
    CCfgJson cfg(CfgType_MemCache, "/nonexistent/datacache.json", false, true);
    cfg.SetCfgText(text.c_str());
    std::vector<SBestHostInfo> hosts;
    ReadBestHosts(&cfg, &hosts);
    for (const SBestHostInfo& host : hosts) {
        // The name is always terminated within its field.
        size_t n = 0;
        while (n < sizeof(host.NetName) && host.NetName[n] != '\0')
            ++n;
        if (n == sizeof(host.NetName)) __builtin_trap();
    }
    return 0;
}
