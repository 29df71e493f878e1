#include "ui/quote/QimBytes.h"

#include <cstring>

bool getQimBytes(std::span<const uint8_t> data, void* pBuf, QimRange range) {
    if (range.length == 0) return QimRangeFits(data.size(), range);
    std::memset(pBuf, 0, range.length);
    if (!QimRangeFits(data.size(), range)) return false;
    std::memcpy(pBuf, data.data() + range.location, range.length);
    return true;
}

bool getBytes_safe(std::span<const uint8_t> data, void* pBuf, QimRange range) {
    return getQimBytes(data, pBuf, range);
}

bool qimUtil_getBytes_safe(std::span<const uint8_t> data, void* pBuf, QimRange range) {
    return getBytes_safe(data, pBuf, range);
}

bool getQimBytes2(std::span<const uint8_t> data, bool bCheck, void* pBuf, QimRange range) {
    (void)bCheck;
    return getQimBytes(data, pBuf, range);
}
