/*
 * Three readers of a leading number that skip blanks, take one optional sign and stop at the first
 * character that is not a digit, so "12abc" reads as 12. They differ only in what becomes of a
 * number too large for the result.
 */
#include "ui/util/NumberText.h"

int64_t ReadLeadingDecimal64(const char* psz) {
    if (psz == nullptr) return 0;
    while (*psz == ' ' || *psz == '\t' || *psz == '\n' || *psz == '\r')
        ++psz;
    bool bNegative = false;
    if (*psz == '+' || *psz == '-') {
        bNegative = *psz == '-';
        ++psz;
    }
    // Unsigned arithmetic wraps instead of overflowing.
    uint64_t nValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz)
        nValue = nValue * 10 + static_cast<uint64_t>(*psz - '0');
    // Negated while still unsigned, so the lowest 64-bit value needs no signed negation that would
    // overflow.
    if (bNegative) nValue = 0 - nValue;
    return static_cast<int64_t>(nValue);
}

int32_t ReadLeadingDecimal32(const char* psz) {
    return static_cast<int32_t>(static_cast<uint32_t>(ReadLeadingDecimal64(psz)));
}

int32_t ReadLeadingDecimal32Saturated(const char* psz) {
    if (psz == nullptr) return 0;
    while (*psz == ' ' || *psz == '\t' || *psz == '\n' || *psz == '\r')
        ++psz;
    bool bNegative = false;
    if (*psz == '+' || *psz == '-') {
        bNegative = *psz == '-';
        ++psz;
    }
    // Once past the 32-bit range the value only needs to stay past it.
    constexpr int64_t kPastRange = int64_t{1} << 32;
    int64_t nValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz) {
        // Further digits are skipped; nValue stays below ten times 2^32 plus 10, far inside 64
        // bits.
        if (nValue < kPastRange) nValue = nValue * 10 + (*psz - '0');
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT32_MAX) return INT32_MAX;
    if (nValue < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(nValue);
}
