#include "platform/HostMemory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

namespace platform {

bool GetHostVmStatistics(HostVmStatistics* pStats) {
    if (pStats == nullptr) return false;
    pStats->nFreePages = 0;
    pStats->nPageSize = 0;
    long nPageSize = sysconf(_SC_PAGESIZE);
    struct sysinfo info;
    if (nPageSize <= 0 || sysinfo(&info) != 0) return false;
    // sysinfo counts in units of mem_unit bytes; express the free memory in pages.
    uint64_t nFreeBytes = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    pStats->nPageSize = static_cast<uint64_t>(nPageSize);
    pStats->nFreePages = nFreeBytes / pStats->nPageSize;
    return true;
}

}  // namespace platform
