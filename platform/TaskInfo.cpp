/*
 * Multiplies the resident page count in /proc/self/statm by the page size: 2500 pages of 4096
 * bytes give 10240000.
 */
#include "platform/TaskInfo.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

bool GetTaskResidentSize(uint64_t* pnBytes) {
    if (pnBytes == nullptr) return false;
    *pnBytes = 0;
    long nPageSize = sysconf(_SC_PAGESIZE);
    if (nPageSize <= 0) return false;
    // /proc/self/statm: total program size, then resident pages.
    FILE* fp = std::fopen("/proc/self/statm", "r");
    if (fp == nullptr) return false;
    unsigned long long nTotal = 0, nResident = 0;
    int nFields = std::fscanf(fp, "%llu %llu", &nTotal, &nResident);
    std::fclose(fp);
    // The resident count is the second field, so one number alone is a failure and the 0 stored
    // above stands.
    if (nFields != 2) return false;
    *pnBytes = static_cast<uint64_t>(nResident) * static_cast<uint64_t>(nPageSize);
    return true;
}

}  // namespace platform
