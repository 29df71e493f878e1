// The host's virtual-memory statistics (in place of the platform's host
// statistics query): the free page count and the page size.
#pragma once

#include <cstdint>

namespace platform {

struct HostVmStatistics {
    uint64_t nFreePages;
    uint64_t nPageSize;  // bytes
};

// False when the statistics cannot be read (the record is then zeroed).
bool GetHostVmStatistics(HostVmStatistics* pStats);

}  // namespace platform
