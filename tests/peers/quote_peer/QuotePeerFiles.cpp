#include "tests/peers/quote_peer/QuotePeerFiles.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/peers/common/InetFrame.h"

namespace quotepeer {

namespace {

constexpr size_t kNameField = 100;

std::string ReadFile(const std::string& path, bool* pbFound) {
    std::string data;
    FILE* fp = std::fopen(path.c_str(), "rb");
    *pbFound = fp != nullptr;
    if (fp == nullptr) return data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0)
        data.append(buf, n);
    std::fclose(fp);
    return data;
}

std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    EVP_Digest(data.data(), data.size(), digest, &nDigest, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < nDigest; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

std::string NameAt(const std::string& request, size_t nAt) {
    std::string field = request.substr(nAt, kNameField);
    return field.substr(0, field.find('\0'));
}

}  // namespace

bool FileAnswer(uint16_t nFunction, const std::string& request, const std::string& folder,
                const std::string& fault, std::string* pAnswer) {
    pAnswer->clear();
    std::string head(4, '\0');
    peer::Put16(reinterpret_cast<uint8_t*>(head.data()), nFunction);
    if (nFunction == kFileInfoFunction) {
        if (request.size() < 6 + kNameField) return false;
        bool bFound = false;
        std::string data = ReadFile(folder + NameAt(request, 6), &bFound);
        std::string md5 = Md5Hex(data);
        if (fault == "md5") md5[0] = md5[0] == '0' ? '1' : '0';
        *pAnswer = head;
        peer::Append32(pAnswer, bFound ? static_cast<uint32_t>(data.size()) : 0);
        *pAnswer += '\0';
        *pAnswer += md5;
        *pAnswer += '\0';
        return true;
    }
    if (nFunction == kFileBlockFunction) {
        if (request.size() < 14 + kNameField) return false;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(request.data());
        const uint32_t nOffset = peer::Get32(p + 6);
        const uint32_t nWant = peer::Get32(p + 10);
        bool bFound = false;
        std::string data = ReadFile(folder + NameAt(request, 14), &bFound);
        std::string block;
        if (nOffset < data.size())
            block = data.substr(nOffset, std::min<size_t>(nWant, data.size() - nOffset));
        if (fault == "flip" && nOffset == 0 && !block.empty()) block[block.size() / 2] ^= 0x20;
        if (fault == "short") {
            *pAnswer = head.substr(0, 2) + std::string(4, '\x30');
            return true;
        }
        *pAnswer = head;
        uint32_t nClaimed = static_cast<uint32_t>(block.size());
        if (fault == "overlong") nClaimed += 100;
        peer::Append32(pAnswer, nClaimed);
        *pAnswer += block;
        return true;
    }
    return false;
}

}  // namespace quotepeer
