// Operating-system statistics sampled by the resource manager.
#include <sys/statvfs.h>

#include "base/sys/SysApi.h"
#include "platform/HostMemory.h"
#include "platform/TaskInfo.h"

namespace {

constexpr double kBytesPerMB = 1024.0 * 1024.0;
constexpr int kMBShift = 20;

struct DiskSpace {
    uint64_t nTotal;
    uint64_t nAvailable;  // to unprivileged users
};

bool QueryDisk(const char* lpszPath, DiskSpace* pSpace) {
    pSpace->nTotal = 0;
    pSpace->nAvailable = 0;
    if (lpszPath == nullptr) return false;
    struct statvfs st;
    if (statvfs(lpszPath, &st) != 0) return false;
    pSpace->nTotal = static_cast<uint64_t>(st.f_frsize) * st.f_blocks;
    pSpace->nAvailable = static_cast<uint64_t>(st.f_frsize) * st.f_bavail;
    return true;
}

}  // namespace

extern "C" int clibGetProcessorLoad() {
    return 0;
}

extern "C" int clibGetPhysicalMemoryKB() {
    return 0;
}

extern "C" int clibGetAvailableMemory() {
    platform::HostVmStatistics stats;
    platform::GetHostVmStatistics(&stats);
    return 0;
}

extern "C" int clibGetMemoryLoad() {
    platform::HostVmStatistics stats;
    platform::GetHostVmStatistics(&stats);
    return 0;
}

extern "C" int clibGetFreeMemoryMB() {
    platform::HostVmStatistics stats;
    if (!platform::GetHostVmStatistics(&stats)) return 0;
    return static_cast<int>(static_cast<double>(stats.nFreePages) *
                            static_cast<double>(stats.nPageSize) / kBytesPerMB);
}

extern "C" int clibGetProcessMemoryMB() {
    uint64_t nResident = 0;
    if (!platform::GetTaskResidentSize(&nResident)) return 0;
    return static_cast<int>(static_cast<double>(nResident) / kBytesPerMB);
}

extern "C" int64_t clibGetDiskTotalMB(const char* lpszPath) {
    DiskSpace space;
    QueryDisk(lpszPath, &space);
    return static_cast<int64_t>(space.nTotal >> kMBShift);
}

extern "C" int64_t clibGetDiskUsedMB(const char* lpszPath) {
    DiskSpace space;
    QueryDisk(lpszPath, &space);
    uint64_t nUsed = space.nTotal > space.nAvailable ? space.nTotal - space.nAvailable : 0;
    return static_cast<int64_t>(nUsed >> kMBShift);
}
