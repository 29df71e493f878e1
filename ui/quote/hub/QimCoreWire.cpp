#include "ui/quote/hub/QimCoreWire.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/TextConv.h"
#include "ui/quote/QimBytes.h"

void HubPutU16(std::string* pRecord, size_t nAt, uint16_t nValue) {
    (*pRecord)[nAt] = static_cast<char>(nValue & 0xFF);
    (*pRecord)[nAt + 1] = static_cast<char>(nValue >> 8);
}

void HubPutU32(std::string* pRecord, size_t nAt, uint32_t nValue) {
    for (size_t i = 0; i < 4; ++i)
        (*pRecord)[nAt + i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

void HubPutCode(std::string* pRecord, size_t nAt, std::string_view code) {
    const size_t n = code.size() < kHubCodeBytes - 1 ? code.size() : kHubCodeBytes - 1;
    pRecord->replace(nAt, n, code.substr(0, n));
}

std::string HubMaskRequest(uint64_t nMask, const std::vector<HubMaskKey>& keys, size_t nFirst,
                           size_t nCount) {
    constexpr size_t kMaskAt = 2;
    constexpr size_t kCountAt = 22;
    std::string record(kHubMaskRequestHead + kHubMaskKeySize * nCount, '\0');
    HubPutU16(&record, 0, kHubMaskFunction);
    for (int i = 0; i < 8; ++i)
        record[kMaskAt + i] = static_cast<char>((nMask >> (8 * i)) & 0xFF);
    HubPutU16(&record, kCountAt, static_cast<uint16_t>(nCount));
    for (size_t i = 0; i < nCount; ++i) {
        const HubMaskKey& k = keys[nFirst + i];
        const size_t nAt = kHubMaskRequestHead + kHubMaskKeySize * i;
        HubPutU16(&record, nAt, static_cast<uint16_t>(k.nMarket < 0 ? -1 : k.nMarket));
        HubPutCode(&record, nAt + 2, k.code);
    }
    return record;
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

namespace {

constexpr uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                               100000, 1000000, 10000000, 100000000, 1000000000};

// "%.Nf" for N of 0 to 9 by integer arithmetic: the double's exact value
// m * 2^e times 10^N, rounded half to even as printf rounds. False (nothing
// written) for what does not fit 64 bits scaled, and for inf and nan.
bool AppendFixedExact(std::string* pOut, double fValue, int nDecimals) {
    if (nDecimals > 9 || !std::isfinite(fValue)) return false;
    const uint64_t nBits = std::bit_cast<uint64_t>(fValue);
    const int nExpBits = static_cast<int>(nBits >> 52 & 0x7FF);
    uint64_t nMant = nBits & ((uint64_t{1} << 52) - 1);
    int nExp = -1074;
    if (nExpBits != 0) {
        nMant |= uint64_t{1} << 52;
        nExp = nExpBits - 1075;
    }
    using U128 = unsigned __int128;
    const U128 nScaled = static_cast<U128>(nMant) * kPow10[nDecimals];  // below 2^83
    U128 nWhole = 0;
    if (nExp >= 0) {
        if (nExp > 44) return false;
        nWhole = nScaled << nExp;
    } else if (nExp > -128) {
        const int nShift = -nExp;
        nWhole = nScaled >> nShift;
        const U128 nRest = nScaled - (nWhole << nShift);
        const U128 nHalf = static_cast<U128>(1) << (nShift - 1);
        if (nRest > nHalf || (nRest == nHalf && (nWhole & 1) != 0)) ++nWhole;
    }  // else below half a unit of the last decimal: 0
    if (nWhole >> 64 != 0) return false;

    char szDigits[24];
    const char* pEnd =
        std::to_chars(szDigits, szDigits + sizeof(szDigits), static_cast<uint64_t>(nWhole)).ptr;
    const char* pBegin = szDigits;
    const size_t nDigits = static_cast<size_t>(pEnd - pBegin);
    const size_t nPlaces = static_cast<size_t>(nDecimals);
    char sz[48];
    char* p = sz;
    if (std::signbit(fValue)) *p++ = '-';
    if (nDigits <= nPlaces) {
        *p++ = '0';
        *p++ = '.';
        for (size_t i = nDigits; i < nPlaces; ++i)
            *p++ = '0';
        p = std::copy(pBegin, pEnd, p);
    } else {
        p = std::copy(pBegin, pEnd - nPlaces, p);
        if (nPlaces > 0) {
            *p++ = '.';
            p = std::copy(pEnd - nPlaces, pEnd, p);
        }
    }
    pOut->append(sz, p);
    return true;
}

}  // namespace

void HubAppendFixed(std::string* pOut, double fValue, int32_t nDecimals) {
    const int nPrecision = nDecimals < 0 ? 0 : nDecimals;
    // The column answers format thousands of values: most take the integer
    // path, the rest to_chars, which writes what "%.*f" writes.
    if (AppendFixedExact(pOut, fValue, nPrecision)) return;
    char sz[512];
    const std::to_chars_result r =
        std::to_chars(sz, sz + sizeof(sz), fValue, std::chars_format::fixed, nPrecision);
    if (r.ec == std::errc()) pOut->append(sz, r.ptr);
}

std::string HubPriceText(double fValue, int32_t nDecimals) {
    std::string text;
    HubAppendFixed(&text, fValue, nDecimals);
    return text;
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

namespace {

constexpr size_t kMmpRequestCodeAt = 4;
constexpr size_t kMmpRequestFlagAt = 26;
constexpr size_t kMmpRequestLevelsAt = 31;
constexpr size_t kMmpLevelCountAt = 5;
constexpr size_t kMmpMarketAt = 8;
constexpr size_t kMmpCodeAt = 10;
constexpr size_t kMmpNameAt = 32;
constexpr size_t kMmpDecimalsAt = 76;
constexpr size_t kMmpQuoteAt = 96;
constexpr size_t kMmpQuoteSize = 120;
constexpr size_t kMmpCloseAt = 108;
constexpr size_t kMmpNowAt = 124;
constexpr size_t kMmpBlock80Size = 80;
constexpr size_t kMmpBlock240Size = 240;
constexpr size_t kMmpFirst240 = 2;
constexpr size_t kMmpLast240 = 4;
constexpr int32_t kHongKongMarket = 71;
constexpr int32_t kHongKongL2Market = 31;
constexpr int32_t kMmpHongKongFullMarket = 43;
constexpr int32_t kMmpUsL2Market = 74;
constexpr std::string_view kMmpFullBookBroker = "BRKF";

}  // namespace

bool HubCodeFieldEnds(std::span<const uint8_t> body, size_t nAt) {
    if (nAt > body.size() || body.size() - nAt < kHubCodeBytes) return false;
    const std::span<const uint8_t> field = body.subspan(nAt, kHubCodeBytes);
    return std::find(field.begin(), field.end(), uint8_t{0}) != field.end();
}

int32_t HubSentMarket(int32_t nMarket, bool bGgL2, bool bBrkf) {
    return bGgL2 && !bBrkf && nMarket == kHongKongMarket ? kHongKongL2Market : nMarket;
}

std::string HubMmpRequest(int32_t nMarketField, std::string_view code, int32_t nLevels) {
    std::string body(kHubMmpRequestSize, '\0');
    HubPutU16(&body, 0, kHubMmpFunction);
    HubPutU16(&body, 2, static_cast<uint16_t>(nMarketField));
    HubPutCode(&body, kMmpRequestCodeAt, code);
    body[kMmpRequestFlagAt] = 1;
    body[kMmpRequestLevelsAt] = static_cast<char>(nLevels & 0xFF);
    return body;
}

HubMmpAnswer HubReadMmpAnswer(std::span<const uint8_t> body) {
    HubMmpAnswer a;
    a.bPrices = QimReadU8(body, 0) != 0;
    const size_t nFixed = a.bPrices ? kHubMmpQuoteFixedSize : kHubMmpFixedSize;
    a.bWhole = body.size() >= nFixed && HubCodeFieldEnds(body, kMmpCodeAt);
    a.nMarket = QimReadI16(body, kMmpMarketAt);
    a.code = HubFieldText(body, kMmpCodeAt, kHubCodeBytes);
    a.name = HubFieldText(body, kMmpNameAt, kHubNameBytes);
    a.nDecimals = static_cast<int8_t>(QimReadU8(body, kMmpDecimalsAt));
    if (a.bPrices) {
        a.fClose = QimReadFloat(body, kMmpCloseAt);
        a.fNow = QimReadFloat(body, kMmpNowAt);
    }
    size_t nAt = kMmpQuoteAt + (a.bPrices ? kMmpQuoteSize : 0);
    if (QimReadU8(body, 1) != 0) nAt += kMmpBlock80Size;
    for (size_t i = kMmpFirst240; i <= kMmpLast240; ++i) {
        if (QimReadU8(body, i) != 0) nAt += kMmpBlock240Size;
    }
    a.nLevelsAt = nAt;
    // Only the records the body holds whole are read.
    const int32_t nCount = static_cast<int8_t>(QimReadU8(body, kMmpLevelCountAt));
    size_t nTake = nCount > 0 ? static_cast<size_t>(nCount) : 0;
    const size_t nFit = nAt < body.size() ? (body.size() - nAt) / MmpInfo::kWireSize : 0;
    if (nTake > nFit) nTake = nFit;
    a.levels.reserve(nTake);
    for (size_t i = 0; i < nTake; ++i)
        a.levels.push_back(
            MmpInfo::FromWire(body.subspan(nAt + i * MmpInfo::kWireSize, MmpInfo::kWireSize)));
    return a;
}

bool HubMmpOneLevelOnly(std::string_view breed, int32_t nMarket, bool bGgL2, bool bL2,
                        std::string_view broker) {
    if (broker == kMmpFullBookBroker) return false;
    if (breed == "HKGG" || breed == "HKQZ") return !bGgL2 && nMarket != kMmpHongKongFullMarket;
    return breed == "MGGG" && bL2 && nMarket == kMmpUsL2Market;
}
