// ASCII case changes and the double-byte character step.
#include "base/sys/SysApi.h"

namespace {

// Lead bytes of two-byte characters start here (not at 0x81).
constexpr unsigned char kLeadByteMin = 0xA0;
constexpr char kCaseBit = 'a' - 'A';

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

extern "C" int clibLCMapString(DWORD, DWORD, const char*, int, char*, int) {
    return 0;
}

extern "C" char* _strupr(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p != '\0'; p++) {
        if (IsLower(*p)) *p = static_cast<char>(*p - kCaseBit);
    }
    return psz;
}

extern "C" char* _strlwr(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p != '\0'; p++) {
        if (IsUpper(*p)) *p = static_cast<char>(*p + kCaseBit);
    }
    return psz;
}

extern "C" char* clibStrSwapCase(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p != '\0'; p++) {
        if (IsLower(*p)) {
            *p = static_cast<char>(*p - kCaseBit);
        } else if (IsUpper(*p)) {
            *p = static_cast<char>(*p + kCaseBit);
        }
    }
    return psz;
}

extern "C" const char* clibCharNext(const char* psz) {
    if (psz == nullptr) return nullptr;
    if (static_cast<unsigned char>(psz[0]) >= kLeadByteMin && psz[1] != '\0') return psz + 2;
    return psz + 1;
}
