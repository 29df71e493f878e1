// Load answers of the site probes from arbitrary bytes, in a block of
// exactly their size: the probe record takes what the body holds and its
// texts stay terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/trading/TcJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    std::vector<BYTE> copy(data, data + size);
    TcProbeRecord record;
    TcReadLoadAnswer(copy.empty() ? nullptr : copy.data(), static_cast<DWORD>(size), &record);
    if (strnlen(record.szTunnelHost, sizeof(record.szTunnelHost)) > 32) std::abort();
    if (strnlen(record.szResult, sizeof(record.szResult)) == sizeof(record.szResult)) std::abort();
    TcProbeMetric(10, record.dwBackEndDelay, record.dwCur, record.dwMax, record.dwTunnelMode);
    return 0;
}
