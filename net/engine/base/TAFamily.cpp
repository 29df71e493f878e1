#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TABytes.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/clib/GbkScan.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "net/engine/base/TAErrors.h"

namespace {

using tabytes::Get16;
using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

// Family-11 header fields.
constexpr DWORD kAt11TransId = 1;
constexpr DWORD kAt11Option = 5;
constexpr DWORD kAt11Packed = 6;
constexpr DWORD kAt11Raw = 8;
constexpr DWORD kAt11Command = 10;
constexpr DWORD kAt11SubType = 12;
constexpr DWORD kAt11Fragment = 13;
// Family-14 request header fields (the same places as family 11 up to 12).
constexpr DWORD kAt14ReqOption = 5;
constexpr DWORD kAt14ReqPacked = 6;
constexpr DWORD kAt14ReqRaw = 8;
constexpr DWORD kAt14ReqCommand = 10;
// Family-14 answer header fields.
constexpr DWORD kAt14AnsFlags = 4;
constexpr DWORD kAt14AnsTransId = 5;
constexpr DWORD kAt14AnsCommand = 10;
constexpr DWORD kAt14AnsPacked = 12;
constexpr DWORD kAt14AnsRaw = 14;
// Error answers: code and text relative to the body.
constexpr DWORD kErr11Code = 6;
constexpr DWORD kErr11Text = 12;
constexpr DWORD kErr14Code = 16;
constexpr DWORD kErr14Text = 22;
// The binary body of family 14000.
constexpr DWORD kAtHttpCompress = 2;
constexpr DWORD kAtHttpTransId = 5;
constexpr BYTE kHttpTextFirst = 32;  // a body starting below this is binary

constexpr BYTE kKindMask = 0x0F;
constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr DWORD kHeaderEndLength = 4;

// Sums kept below the unknown-length marker.
DWORD AddLengths(DWORD a, DWORD b) {
    return a > kTAUnknownLength - b ? kTAUnknownLength : a + b;
}

void SetError(int nType, int nCode, const char* pszText, int* pnType, int* pnCode, char* pszOut,
              int nSize) {
    if (pnType != nullptr) *pnType = nType;
    if (pnCode != nullptr) *pnCode = nCode;
    if (pszOut != nullptr && nSize > 0) clibSafeSprintf(pszOut, nSize, "%s", pszText);
}

// The server's error answer: the code at nCodeAt and the text at nTextAt of a
// body of nBody bytes; what the body does not hold reads as 0 or "". A text
// longer than the buffer is cut between two characters, so that it still
// converts.
void ReadErrorAnswer(const BYTE* pBody, DWORD nBody, DWORD nCodeAt, DWORD nTextAt, int* pnCode,
                     char* pszText, int nSize) {
    int nCode = 0;
    if (nBody >= nCodeAt + 4) nCode = static_cast<int>(Get32(pBody + nCodeAt));
    if (pnCode != nullptr) *pnCode = nCode;
    if (pszText == nullptr || nSize <= 0) return;
    const char* p = "";
    size_t nText = 0;
    if (nBody > nTextAt) {
        p = reinterpret_cast<const char*>(pBody + nTextAt);
        nText = strnlen(p, nBody - nTextAt);
    }
    clib::GbkCopyText(pszText, static_cast<size_t>(nSize), p, nText);
}

std::string Trimmed(const char* p, const char* pEnd) {
    while (p < pEnd && (*p == ' ' || *p == '\t'))
        ++p;
    while (pEnd > p && (pEnd[-1] == ' ' || pEnd[-1] == '\t'))
        --pEnd;
    return std::string(p, pEnd);
}

// The body of a complete family-14000 message, or false.
bool HttpBody(const BYTE* pPacket, DWORD nLength, DWORD* pnHeaderEnd, DWORD* pnBody) {
    if (!CTAFamily::ParseHttpHeader(pPacket, nLength, pnHeaderEnd, pnBody)) return false;
    return *pnBody <= nLength - *pnHeaderEnd;
}

bool IsBinaryBody(const BYTE* pBody, DWORD nBody) {
    return nBody > 0 && pBody[0] < kHttpTextFirst;
}

}  // namespace

bool CTAFamily::BuildRequestHeader(int nFamily, BYTE* pPacket, DWORD nCapacity, int nKind,
                                   int nCipher, DWORD nTransId, DWORD nOptionLength,
                                   WORD wCommand) {
    if (nFamily == kTAFamilyHttp) return true;
    if (pPacket == nullptr || nOptionLength > 0xFF) return false;
    if (nFamily == kTAFamilyInet) {
        if (nCapacity < kTAHeader11) return false;
        pPacket[0] = static_cast<BYTE>((nCipher << 6) | (nKind & kKindMask));
        Put32(pPacket + kAt11TransId, nTransId);
        pPacket[kAt11Option] = static_cast<BYTE>(nOptionLength);
        Put16(pPacket + kAt11Packed, 0);
        Put16(pPacket + kAt11Raw, 0);
        Put16(pPacket + kAt11Command, wCommand);
        pPacket[kAt11SubType] = 0;
        pPacket[kAt11Fragment] = kTALastFragment;
        return true;
    }
    if (nFamily == kTAFamilyTrade) {
        if (nCapacity < kTARequestHeader14) return false;
        pPacket[0] = static_cast<BYTE>((nCipher << 5) | (nKind & kKindMask));
        Put32(pPacket + 1, nTransId);
        pPacket[kAt14ReqOption] = static_cast<BYTE>(nOptionLength);
        Put16(pPacket + kAt14ReqPacked, 0);
        Put16(pPacket + kAt14ReqRaw, 0);
        Put16(pPacket + kAt14ReqCommand, wCommand);
        return true;
    }
    return false;
}

bool CTAFamily::GetRequestHeaderInfo(int nFamily, const BYTE* pPacket, DWORD nLength,
                                     TARequestInfo* pInfo) {
    if (pInfo == nullptr) return false;
    if (nFamily == kTAFamilyHttp) {
        *pInfo = TARequestInfo{};
        return true;
    }
    if (nFamily == kTAFamilyInet && pPacket != nullptr && nLength >= kTAHeader11) {
        *pInfo = {(pPacket[0] >> 4) & 3, pPacket[0] >> 6, kTAHeader11, pPacket[kAt11Option]};
        return true;
    }
    if (nFamily == kTAFamilyTrade && pPacket != nullptr && nLength >= kTARequestHeader14) {
        *pInfo = {(pPacket[0] & 0x10) != 0 ? kTACompressZlib : 0, pPacket[0] >> 5,
                  kTARequestHeader14, pPacket[kAt14ReqOption]};
        return true;
    }
    return false;
}

bool CTAFamily::SetPacketFlags(int nFamily, BYTE* pPacket, DWORD nLength, int nCompress,
                               int nCipher, DWORD nPacked, DWORD nRaw, BYTE bSubType,
                               BYTE bFragment) {
    if (nFamily == kTAFamilyHttp) return true;
    if (pPacket == nullptr || nPacked > 0xFFFF || nRaw > 0xFFFF) return false;
    if (nFamily == kTAFamilyInet && nLength >= kTAHeader11) {
        pPacket[0] = static_cast<BYTE>(((nCompress << 4) & 0x30) | (nCipher << 6) |
                                       (pPacket[0] & kKindMask));
        Put16(pPacket + kAt11Packed, nPacked);
        Put16(pPacket + kAt11Raw, nRaw);
        pPacket[kAt11SubType] = bSubType;
        pPacket[kAt11Fragment] = bFragment;
        return true;
    }
    if (nFamily == kTAFamilyTrade && nLength >= kTARequestHeader14) {
        pPacket[0] = static_cast<BYTE>((nCipher << 5) | (nCompress != 0 ? 0x10 : 0) |
                                       (pPacket[0] & kKindMask));
        Put16(pPacket + kAt14ReqPacked, nPacked);
        Put16(pPacket + kAt14ReqRaw, nRaw);
        return true;
    }
    return false;
}

DWORD CTAFamily::GetPacketLength(int nFamily, DWORD nCapacity, const BYTE* pData, DWORD nReceived) {
    if (nFamily == kTAFamilyInet) {
        if (pData == nullptr || nReceived < kTAHeader11) return kTAHeader11;
        return kTAHeader11 + pData[kAt11Option] + Get16(pData + kAt11Packed);
    }
    if (nFamily == kTAFamilyTrade) {
        if (pData == nullptr || nReceived < kTAAnswerHeader14) return kTAAnswerHeader14;
        return kTAAnswerHeader14 + Get16(pData + kAt14AnsPacked);
    }
    if (nFamily == kTAFamilyHttp) {
        DWORD nHeaderEnd = 0, nBody = 0;
        if (!ParseHttpHeader(pData, nReceived, &nHeaderEnd, &nBody)) return nCapacity;
        return AddLengths(nHeaderEnd, nBody);
    }
    return kTAUnknownLength;
}

bool CTAFamily::ParseAnswerHeader(int nFamily, const BYTE* pPacket, DWORD nLength,
                                  TAAnswerInfo* pInfo) {
    if (pPacket == nullptr || pInfo == nullptr) return false;
    if (nFamily == kTAFamilyInet) {
        if (nLength < kTAHeader11) return false;
        *pInfo = {(pPacket[0] >> 4) & 3,
                  pPacket[0] >> 6,
                  kTAHeader11,
                  pPacket[kAt11Option],
                  Get16(pPacket + kAt11Packed),
                  Get16(pPacket + kAt11Raw)};
        return true;
    }
    if (nFamily == kTAFamilyTrade) {
        if (nLength < kTAAnswerHeader14) return false;
        BYTE bFlags = pPacket[kAt14AnsFlags];
        *pInfo = {(bFlags & 0x10) != 0 ? kTACompressZlib : 0,
                  bFlags >> 5,
                  kTAAnswerHeader14,
                  0,
                  Get16(pPacket + kAt14AnsPacked),
                  Get16(pPacket + kAt14AnsRaw)};
        return true;
    }
    if (nFamily == kTAFamilyHttp) {
        DWORD nHeaderEnd = 0, nBody = 0;
        if (!HttpBody(pPacket, nLength, &nHeaderEnd, &nBody)) return false;
        const BYTE* pBody = pPacket + nHeaderEnd;
        *pInfo = TAAnswerInfo{};
        pInfo->nPackedLength = nHeaderEnd + nBody;
        if (!IsBinaryBody(pBody, nBody)) {
            pInfo->nRawLength = nBody;
            return true;
        }
        // A binary body shorter than its own header is not a packet: its raw
        // length would wrap and its id lie outside it.
        if (nBody < kTAHttpBinaryHeader) return false;
        pInfo->nCompress = pBody[kAtHttpCompress];
        pInfo->nRawLength = nBody - kTAHttpBinaryHeader;
        return true;
    }
    return false;
}

bool CTAFamily::SetDecodedLength(int nFamily, BYTE* pPacket, DWORD nLength, DWORD nDecoded) {
    if (nFamily == kTAFamilyHttp) return true;
    if (pPacket == nullptr || nDecoded > 0xFFFF) return false;
    if (nFamily == kTAFamilyInet && nLength >= kTAHeader11) {
        Put16(pPacket + kAt11Packed, nDecoded);
        return true;
    }
    if (nFamily == kTAFamilyTrade && nLength >= kTAAnswerHeader14) {
        Put16(pPacket + kAt14AnsPacked, nDecoded);
        return true;
    }
    return false;
}

bool CTAFamily::CheckAnswer(int nFamily, WORD wExpected, const BYTE* pPacket, DWORD nLength,
                            int* pnErrType, int* pnErrCode, char* pszText, int nTextSize) {
    if (nFamily == kTAFamilyHttp) return true;
    if (!IsKnown(nFamily)) {
        SetError(kTAErrClient, kTACodeNotAllowed, kTATextFrameTooNew, pnErrType, pnErrCode, pszText,
                 nTextSize);
        return false;
    }
    TAAnswerInfo info;
    TAAnswerClass cls;
    if (!ParseAnswerHeader(nFamily, pPacket, nLength, &info) ||
        !ClassifyAnswer(nFamily, pPacket, nLength, &cls)) {
        SetError(kTAErrClient, kTACodeMalformed, kTATextMalformed, pnErrType, pnErrCode, pszText,
                 nTextSize);
        return false;
    }
    if (cls.nTransId == 0 || cls.wCommand == wExpected) return true;
    bool bInet = nFamily == kTAFamilyInet;
    if (cls.wCommand == (bInet ? kTACommandError11 : kTACommandError14)) {
        DWORD nBodyAt = info.nHeaderLength + info.nOptionLength;
        DWORD nEnd = std::min<DWORD>(nLength, nBodyAt + info.nPackedLength);
        DWORD nBody = nEnd > nBodyAt ? nEnd - nBodyAt : 0;
        if (pnErrType != nullptr) *pnErrType = kTAErrServer;
        ReadErrorAnswer(pPacket + std::min(nBodyAt, nLength), nBody,
                        bInet ? kErr11Code : kErr14Code, bInet ? kErr11Text : kErr14Text, pnErrCode,
                        pszText, nTextSize);
        return false;
    }
    SetError(kTAErrClient, kTACodeProtocolTooNew, kTATextProtocolTooNew, pnErrType, pnErrCode,
             pszText, nTextSize);
    return false;
}

bool CTAFamily::ClassifyAnswer(int nFamily, const BYTE* pPacket, DWORD nLength,
                               TAAnswerClass* pClass) {
    if (pPacket == nullptr || pClass == nullptr) return false;
    if (nFamily == kTAFamilyInet) {
        if (nLength < kTAHeader11) return false;
        *pClass = {Get32(pPacket + kAt11TransId), Get16(pPacket + kAt11Command),
                   pPacket[kAt11SubType], pPacket[kAt11Fragment]};
        return true;
    }
    if (nFamily == kTAFamilyTrade) {
        if (nLength < kTAAnswerHeader14) return false;
        *pClass = {Get32(pPacket + kAt14AnsTransId), Get16(pPacket + kAt14AnsCommand), 0,
                   kTALastFragment};
        return true;
    }
    if (nFamily == kTAFamilyHttp) {
        DWORD nHeaderEnd = 0, nBody = 0;
        if (!HttpBody(pPacket, nLength, &nHeaderEnd, &nBody)) return false;
        const BYTE* pBody = pPacket + nHeaderEnd;
        DWORD nTransId = 0;
        if (IsBinaryBody(pBody, nBody)) {
            if (nBody < kTAHttpBinaryHeader) return false;
            nTransId = Get32(pBody + kAtHttpTransId);
        }
        *pClass = {nTransId, 0, 0, kTALastFragment};
        return true;
    }
    return false;
}

bool CTAFamily::LocateRequest(int nFamily, BYTE* pPacket, DWORD nCapacity, DWORD* pnHeader,
                              DWORD* pnOption, BYTE** ppBody) {
    DWORD nHeader = 0, nOption = 0;
    if (nFamily == kTAFamilyInet || nFamily == kTAFamilyTrade) {
        nHeader = nFamily == kTAFamilyInet ? kTAHeader11 : kTARequestHeader14;
        if (pPacket == nullptr || nCapacity < nHeader) return false;
        nOption = pPacket[kAt11Option];  // byte 5 in both families
        if (nHeader + nOption > nCapacity) return false;
    } else if (nFamily != kTAFamilyHttp) {
        CLIB_VERIFY(0);
        return false;
    }
    if (pnHeader != nullptr) *pnHeader = nHeader;
    if (pnOption != nullptr) *pnOption = nOption;
    if (ppBody != nullptr) *ppBody = pPacket + nHeader + nOption;
    return true;
}

bool CTAFamily::LocateAnswer(int nFamily, BYTE* pPacket, DWORD nLength, DWORD* pnOption,
                             DWORD* pnBody, BYTE** ppOption, BYTE** ppBody) {
    DWORD nOption = 0, nBody = 0;
    BYTE* pOption = nullptr;
    BYTE* pBody = nullptr;
    if (nFamily == kTAFamilyInet || nFamily == kTAFamilyTrade) {
        TAAnswerInfo info;
        if (!ParseAnswerHeader(nFamily, pPacket, nLength, &info)) return false;
        nOption = info.nOptionLength;
        nBody = info.nRawLength;
        if (info.nHeaderLength + nOption + nBody > nLength) return false;
        pOption = nOption > 0 ? pPacket + info.nHeaderLength : nullptr;
        pBody = pPacket + info.nHeaderLength + nOption;
    } else if (nFamily == kTAFamilyHttp) {
        if (!HttpBody(pPacket, nLength, &nOption, &nBody)) return false;
        pOption = pPacket;
        pBody = pPacket + nOption;
    } else {
        CLIB_VERIFY(0);
        return false;
    }
    if (pnOption != nullptr) *pnOption = nOption;
    if (pnBody != nullptr) *pnBody = nBody;
    if (ppOption != nullptr) *ppOption = pOption;
    if (ppBody != nullptr) *ppBody = pBody;
    return true;
}

bool CTAFamily::BuildProbeRequest(int nFamily, BYTE* pBuffer, DWORD nCapacity, int nKind,
                                  DWORD* pnHeader, DWORD* pnOption) {
    DWORD nHeader = 0;
    if (nFamily == kTAFamilyInet) {
        nHeader = kTAHeader11;
    } else if (nFamily == kTAFamilyTrade) {
        nHeader = kTARequestHeader14;
    } else {
        return false;
    }
    if (pBuffer == nullptr || nCapacity < nHeader) return false;
    std::memset(pBuffer, 0, nHeader);
    pBuffer[0] = static_cast<BYTE>(nKind & kKindMask);
    if (nFamily == kTAFamilyInet) pBuffer[kAt11Fragment] = kTALastFragment;
    if (pnHeader != nullptr) *pnHeader = nHeader;
    if (pnOption != nullptr) *pnOption = 0;
    return true;
}

bool CTAFamily::SetProbeRequest(int nFamily, BYTE* pBuffer, DWORD nCapacity, WORD wCommand,
                                DWORD nLength) {
    DWORD nHeader = nFamily == kTAFamilyInet    ? kTAHeader11
                    : nFamily == kTAFamilyTrade ? kTARequestHeader14
                                                : 0;
    if (nHeader == 0 || pBuffer == nullptr || nCapacity < nHeader || nLength > 0xFFFF) {
        return false;
    }
    // Packed length, raw length and command lie at the same places in both.
    Put16(pBuffer + kAt11Packed, nLength);
    Put16(pBuffer + kAt11Raw, nLength);
    Put16(pBuffer + kAt11Command, wCommand);
    return true;
}

DWORD CTAFamily::ProbeAnswerLength(int nFamily, DWORD nCapacity, const BYTE* pBuffer,
                                   DWORD nReceived) {
    if (nFamily == kTAFamilyInet && nCapacity >= kTAHeader11) {
        return GetPacketLength(nFamily, nCapacity, pBuffer, nReceived);
    }
    if (nFamily == kTAFamilyTrade && nCapacity >= kTAAnswerHeader14) {
        return GetPacketLength(nFamily, nCapacity, pBuffer, nReceived);
    }
    return kTAUnknownLength;
}

bool CTAFamily::ParseProbeAnswer(int nFamily, const BYTE* pBuffer, DWORD nLength,
                                 TAAnswerInfo* pInfo) {
    if (nFamily != kTAFamilyInet && nFamily != kTAFamilyTrade) return false;
    return ParseAnswerHeader(nFamily, pBuffer, nLength, pInfo);
}

bool CTAFamily::ParseHttpHeader(const BYTE* pData, DWORD nLength, DWORD* pnHeaderEnd,
                                DWORD* pnBodyLength) {
    if (pData == nullptr) return false;
    const char* pText = reinterpret_cast<const char*>(pData);
    const char* pEnd = pText + nLength;
    const char* pHeaderEnd = std::search(pText, pEnd, kHeaderEnd, kHeaderEnd + kHeaderEndLength);
    if (pHeaderEnd == pEnd) return false;
    DWORD nBody = 0;
    // Lines of the header text (without the closing empty line).
    const char* pLines[kTAHttpMaxLines + 1];
    const char* pLineEnds[kTAHttpMaxLines + 1];
    int nLines = 0;
    for (const char* p = pText;;) {
        const char* pEol = std::search(p, pHeaderEnd, kHeaderEnd, kHeaderEnd + 2);
        if (nLines == kTAHttpMaxLines) {
            nLines = -1;  // too many lines: none of them is examined
            break;
        }
        pLines[nLines] = p;
        pLineEnds[nLines] = pEol;
        ++nLines;
        if (pEol == pHeaderEnd) break;
        p = pEol + 2;
    }
    for (int i = 0; i < nLines; ++i) {
        const char* pColon = std::find(pLines[i], pLineEnds[i], ':');
        if (pColon == pLineEnds[i] || std::find(pColon + 1, pLineEnds[i], ':') != pLineEnds[i]) {
            continue;  // not exactly two items
        }
        if (strcasecmp(Trimmed(pLines[i], pColon).c_str(), "Content-Length") != 0) continue;
        nBody = clibStrToUInt(Trimmed(pColon + 1, pLineEnds[i]).c_str());
    }
    if (pnHeaderEnd != nullptr) *pnHeaderEnd = static_cast<DWORD>(pHeaderEnd - pText) + 4;
    if (pnBodyLength != nullptr) *pnBodyLength = nBody;
    return true;
}
