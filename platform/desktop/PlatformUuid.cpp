#include "platform/desktop/PlatformUuid.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "crypto/symmetric/Sha2.h"

namespace platform {

namespace {

constexpr char kProductUuid[] = "sys/class/dmi/id/product_uuid";
constexpr const char* kMachineIdFiles[] = {"etc/machine-id", "var/lib/dbus/machine-id"};
constexpr size_t kUuidLength = 36;
constexpr size_t kIdBytes = 16;
constexpr size_t kBlockSize = 64;  // SHA-256's block

// The first line of a small file, without its line end; empty when it
// cannot be read.
std::string FirstLine(const std::string& path) {
    FILE* fp = std::fopen(path.c_str(), "re");
    if (fp == nullptr) return std::string();
    char szLine[128] = {};
    bool bRead = std::fgets(szLine, sizeof(szLine), fp) != nullptr;
    std::fclose(fp);
    if (!bRead) return std::string();
    std::string line = szLine;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUuidText(const std::string& text) {
    if (text.size() != kUuidLength) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
        if (bDash ? text[i] != '-' : HexValue(text[i]) < 0) return false;
    }
    return true;
}

std::string FormatUuid(const uint8_t* pBytes) {
    char szText[kUuidLength + 1];
    std::snprintf(szText, sizeof(szText),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", pBytes[0],
                  pBytes[1], pBytes[2], pBytes[3], pBytes[4], pBytes[5], pBytes[6], pBytes[7],
                  pBytes[8], pBytes[9], pBytes[10], pBytes[11], pBytes[12], pBytes[13], pBytes[14],
                  pBytes[15]);
    return szText;
}

// HMAC-SHA-256 (RFC 2104) with a key shorter than the block.
void HmacSha256(const uint8_t* pKey, size_t nKey, const uint8_t* pData, size_t nData,
                uint8_t* pMac) {
    uint8_t pad[kBlockSize];
    uint8_t inner[kSha256DigestSize];
    Sha256Context context;
    std::memset(pad, 0x36, sizeof(pad));
    for (size_t i = 0; i < nKey; ++i)
        pad[i] ^= pKey[i];
    Sha256Init(&context, false);
    Sha256Update(&context, pad, sizeof(pad));
    Sha256Update(&context, pData, nData);
    Sha256Final(&context, inner, false);
    std::memset(pad, 0x5C, sizeof(pad));
    for (size_t i = 0; i < nKey; ++i)
        pad[i] ^= pKey[i];
    Sha256Init(&context, false);
    Sha256Update(&context, pad, sizeof(pad));
    Sha256Update(&context, inner, sizeof(inner));
    Sha256Final(&context, pMac, false);
}

// The 16 bytes of a machine id text, false when it is none.
bool MachineIdBytes(const std::string& text, uint8_t* pBytes) {
    if (text.size() != 2 * kIdBytes) return false;
    for (size_t i = 0; i < kIdBytes; ++i) {
        int nHigh = HexValue(text[2 * i]);
        int nLow = HexValue(text[2 * i + 1]);
        if (nHigh < 0 || nLow < 0) return false;
        pBytes[i] = static_cast<uint8_t>(nHigh << 4 | nLow);
    }
    // An all-zero id is a placeholder, not an identity.
    for (size_t i = 0; i < kIdBytes; ++i) {
        if (pBytes[i] != 0) return true;
    }
    return false;
}

}  // namespace

std::string GetPlatformUuid(const std::string& root) {
    std::string base = root.empty() ? "/" : root;
    if (base.back() != '/') base += '/';

    std::string product = FirstLine(base + kProductUuid);
    // Firmware without an identity answers zeros.
    if (IsUuidText(product) && product.find_first_not_of("0-") != std::string::npos) {
        for (char& c : product)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return product;
    }
    for (const char* pszFile : kMachineIdFiles) {
        uint8_t id[kIdBytes];
        if (!MachineIdBytes(FirstLine(base + pszFile), id)) continue;
        uint8_t mac[kSha256DigestSize];
        HmacSha256(id, sizeof(id), kPlatformUuidAppId, sizeof(kPlatformUuidAppId), mac);
        mac[6] = static_cast<uint8_t>((mac[6] & 0x0F) | 0x40);  // version 4
        mac[8] = static_cast<uint8_t>((mac[8] & 0x3F) | 0x80);  // RFC 4122 variant
        return FormatUuid(mac);
    }
    return std::string();
}

}  // namespace platform
