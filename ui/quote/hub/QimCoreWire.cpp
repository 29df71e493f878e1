#include "ui/quote/hub/QimCoreWire.h"

#include <charconv>
#include <vector>

#include "platform/TextConv.h"
#include "ui/quote/QimBytes.h"

void HubPutU16(std::string* pRecord, size_t nAt, uint16_t nValue) {
    (*pRecord)[nAt] = static_cast<char>(nValue & 0xFF);
    (*pRecord)[nAt + 1] = static_cast<char>(nValue >> 8);
}

void HubPutCode(std::string* pRecord, size_t nAt, std::string_view code) {
    const size_t n = code.size() < kHubCodeBytes - 1 ? code.size() : kHubCodeBytes - 1;
    pRecord->replace(nAt, n, code.substr(0, n));
}

std::string HubFieldText(std::span<const uint8_t> body, size_t nAt, size_t nWidth) {
    // The answers' fields are 22 and 44 bytes: no heap buffer for them.
    char szSmall[64];
    std::vector<char> large(nWidth > sizeof(szSmall) ? nWidth : 0);
    char* field = nWidth > sizeof(szSmall) ? large.data() : szSmall;
    if (!getQimBytes(body, field, {nAt, nWidth})) return "";
    size_t nLength = 0;
    while (nLength < nWidth && field[nLength] != 0)
        ++nLength;
    // ASCII is the same in both encodings (codes always, names often).
    bool bAscii = true;
    for (size_t i = 0; i < nLength && bAscii; ++i)
        bAscii = static_cast<unsigned char>(field[i]) < 0x80;
    if (bAscii) return std::string(field, nLength);
    // A GB18030 character is at most four bytes: a field cut inside one
    // keeps the characters before it.
    std::string text;
    for (size_t nDrop = 0; nDrop < 4 && nDrop <= nLength; ++nDrop) {
        if (platform::DecodeText(std::string_view(field, nLength - nDrop),
                                 platform::TextEncoding::kGb18030, &text))
            return text;
    }
    return "";
}

std::string HubPriceText(double fValue, int32_t nDecimals) {
    // to_chars writes what "%.*f" writes, without the format machinery:
    // the column answers format thousands of values.
    char sz[512];
    const int nPrecision = nDecimals < 0 ? 0 : nDecimals;
    const std::to_chars_result r =
        std::to_chars(sz, sz + sizeof(sz), fValue, std::chars_format::fixed, nPrecision);
    if (r.ec != std::errc()) return "";
    return std::string(sz, r.ptr);
}

void HubAppendJsonString(std::string* pOut, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    pOut->push_back('"');
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            pOut->push_back('\\');
            pOut->push_back(c);
        } else if (u < 0x20) {
            pOut->append("\\u00");
            pOut->push_back(kHex[u >> 4]);
            pOut->push_back(kHex[u & 15]);
        } else {
            pOut->push_back(c);
        }
    }
    pOut->push_back('"');
}
