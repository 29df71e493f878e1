#include "net/trading/TcParameterSet.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"
#include "data/ix/IXCommon.h"

namespace {

// Room for any float in fixed-point notation with 15 decimals: 39 digits,
// sign, point, decimals and the NUL.
constexpr int kFloatTextSize = 64;
// The largest double in fixed notation and 15 decimals.
constexpr int kDoubleTextSize = 400;

// The shortest decimal text that reads back as the value, rounded half
// away from zero at nDecimals digits in decimal, so that no binary
// neighbour of a decimal tie decides the rounding.
void TcFormatDecimal(double value, int nDecimals, char* pszBuffer, int nSize) {
    char szShortest[kDoubleTextSize];
    std::to_chars_result r = std::to_chars(szShortest, szShortest + sizeof(szShortest) - 1, value,
                                           std::chars_format::fixed);
    if (r.ec != std::errc()) {
        std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%.*f", nDecimals, value);
        return;
    }
    *r.ptr = '\0';
    const char* p = szShortest;
    bool bNegative = *p == '-';
    if (bNegative) ++p;
    if (*p < '0' || *p > '9') {  // inf, nan
        std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", szShortest);
        return;
    }
    const char* pPoint = std::strchr(p, '.');
    std::string whole = pPoint != nullptr ? std::string(p, pPoint) : std::string(p);
    std::string fraction = pPoint != nullptr ? std::string(pPoint + 1) : std::string();
    bool bUp = fraction.size() > static_cast<size_t>(nDecimals) &&
               fraction[static_cast<size_t>(nDecimals)] >= '5';
    fraction.resize(static_cast<size_t>(nDecimals), '0');
    std::string digits = whole + fraction;
    for (size_t i = digits.size(); bUp && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            bUp = false;
        }
    }
    if (bUp) digits.insert(digits.begin(), '1');
    size_t nWhole = digits.size() - static_cast<size_t>(nDecimals);
    // An amount that rounds to zero has no sign.
    if (digits.find_first_not_of('0') == std::string::npos) bNegative = false;
    std::string text(bNegative ? "-" : "");
    text.append(digits, 0, nWhole);
    if (nDecimals > 0) text.append(1, '.').append(digits, nWhole);
    std::snprintf(pszBuffer, static_cast<size_t>(nSize), "%s", text.c_str());
}

WORD LoadLe16(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

void StoreLe16(BYTE* p, WORD n) {
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
}

// Up to four data bytes as a little-endian word; shorter data is zero-extended.
DWORD LoadValue(const BYTE* pData, WORD wLength) {
    DWORD dw = 0;
    for (int i = 0; i < 4 && i < wLength; ++i)
        dw |= static_cast<DWORD>(pData[i]) << (8 * i);
    return dw;
}

}  // namespace

CTcParameterSet::CTcParameterSet()
    : m_bOverflow(0), m_abyArea(), m_dwUsedLength(kTcParamHeadSize) {}

CTcParameterSet::~CTcParameterSet() {
    if (m_bProtected != 0) clibSecureZero(m_abyArea, sizeof(m_abyArea));
}

CTcParameterSet::Item CTcParameterSet::ItemAt(DWORD dwOffset) const {
    const BYTE* p = m_abyArea + dwOffset;
    WORD wHead = LoadLe16(p);
    Item item;
    item.cType = static_cast<BYTE>(wHead);
    item.cFlag = static_cast<BYTE>(wHead >> 8 & 1);
    item.cExtra = static_cast<BYTE>(wHead >> 9);
    item.wID = LoadLe16(p + 2);
    item.wLength = LoadLe16(p + 4);
    item.pData = p + kTcParamHeadSize;
    return item;
}

DWORD CTcParameterSet::Locate(WORD wID, bool* pbFound) const {
    DWORD dwOffset = 0;
    *pbFound = false;
    // The used length always ends with the end mark, so the walk stops there.
    while (dwOffset + kTcParamHeadSize <= m_dwUsedLength) {
        Item item = ItemAt(dwOffset);
        if (item.cType == TCPARAM_END) break;
        if (item.wID == wID) {
            *pbFound = true;
            break;
        }
        dwOffset += kTcParamHeadSize + item.wLength;
    }
    return dwOffset;
}

BOOL CTcParameterSet::SetItem(BYTE cType, BYTE cFlag, BYTE cExtra, WORD wID, const void* pData,
                              WORD wLength) {
    if (m_bOverflow) return FALSE;
    bool bFound;
    const DWORD dwOffset = Locate(wID, &bFound);
    const long nOldSize = bFound ? kTcParamHeadSize + ItemAt(dwOffset).wLength : 0;
    const bool bRemove = cType == TCPARAM_END;
    long nChange;
    if (bRemove) {
        nChange = -nOldSize;
    } else {
        nChange = static_cast<long>(kTcParamHeadSize + wLength) - nOldSize;
    }
    if (static_cast<long>(m_dwUsedLength) + nChange >= static_cast<long>(kTcParamAreaSize)) {
        m_bOverflow = 1;
        return FALSE;
    }
    // Data taken from this set may move with the items behind the slot.
    BYTE abyCopy[kTcParamAreaSize];
    const BYTE* pBytes = static_cast<const BYTE*>(pData);
    if (pBytes != nullptr && wLength > 0 && pBytes < m_abyArea + kTcParamAreaSize &&
        pBytes + wLength > m_abyArea) {
        std::memcpy(abyCopy, pBytes, wLength);
        pBytes = abyCopy;
    }
    const DWORD dwTail = m_dwUsedLength - dwOffset - static_cast<DWORD>(nOldSize);
    std::memmove(m_abyArea + dwOffset + nOldSize + nChange, m_abyArea + dwOffset + nOldSize,
                 dwTail);
    if (nChange < 0) {
        // What moved down leaves stale bytes behind the end mark: keep them zero.
        std::memset(m_abyArea + m_dwUsedLength + nChange, 0, static_cast<size_t>(-nChange));
    }
    if (!bRemove) {
        BYTE* p = m_abyArea + dwOffset;
        StoreLe16(p, static_cast<WORD>(cType | (cFlag & 1) << 8 | (cExtra & 0x7F) << 9));
        StoreLe16(p + 2, wID);
        StoreLe16(p + 4, wLength);
        if (pBytes != nullptr && wLength > 0) {
            std::memcpy(p + kTcParamHeadSize, pBytes, wLength);
        } else {
            std::memset(p + kTcParamHeadSize, 0, wLength);
        }
    }
    m_dwUsedLength = static_cast<DWORD>(static_cast<long>(m_dwUsedLength) + nChange);
    return TRUE;
}

BOOL CTcParameterSet::SetByte(WORD wID, BYTE value) {
    return SetItem(TCPARAM_BYTE, 0, 0, wID, &value, 1);
}

BOOL CTcParameterSet::SetDword(WORD wID, DWORD value) {
    BYTE aby[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return SetItem(TCPARAM_DWORD, 0, 0, wID, aby, sizeof(aby));
}

BOOL CTcParameterSet::SetLong(WORD wID, LONG value) {
    DWORD dw = static_cast<DWORD>(value);
    BYTE aby[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8), static_cast<BYTE>(dw >> 16),
                   static_cast<BYTE>(dw >> 24)};
    return SetItem(TCPARAM_LONG, 0, 0, wID, aby, sizeof(aby));
}

BOOL CTcParameterSet::SetString(WORD wID, const char* pszText, BOOL bProtect) {
    if (pszText == nullptr) pszText = "";
    size_t nBytes = std::strlen(pszText) + 1;
    if (nBytes >= kTcParamAreaSize) {
        // Could never fit: the same outcome as any change too large.
        m_bOverflow = 1;
        return FALSE;
    }
    if (bProtect) m_bProtected = 1;
    return SetItem(TCPARAM_STRING, bProtect ? 1 : 0, 0, wID, pszText, static_cast<WORD>(nBytes));
}

BOOL CTcParameterSet::SetFloat(WORD wID, int nDecimals, float value) {
    if (nDecimals < 0) nDecimals = 0;
    if (nDecimals > kTcParamMaxDecimals) nDecimals = kTcParamMaxDecimals;
    char szText[kFloatTextSize];
    std::snprintf(szText, sizeof(szText), "%.*f", nDecimals, static_cast<double>(value));
    // An amount that rounds to zero has no sign.
    if (szText[0] == '-' && std::strspn(szText + 1, "0.") == std::strlen(szText + 1))
        std::memmove(szText, szText + 1, std::strlen(szText));
    return SetString(wID, szText, FALSE);
}

BOOL CTcParameterSet::SetFloat(WORD wID, int nDecimals, double value) {
    if (nDecimals < 0) nDecimals = 0;
    if (nDecimals > kTcParamMaxDecimals) nDecimals = kTcParamMaxDecimals;
    char szText[kDoubleTextSize];
    TcFormatDecimal(value, nDecimals, szText, sizeof(szText));
    return SetString(wID, szText, FALSE);
}

BOOL CTcParameterSet::SetBinary(WORD wID, const void* pData, WORD wLength, BOOL bEncipher,
                                BYTE cExtra) {
    if (bEncipher) m_bProtected = 1;
    return SetItem(TCPARAM_BINARY, bEncipher ? 1 : 0, cExtra, wID, pData, wLength);
}

BOOL CTcParameterSet::SetRawData(const void* pData, WORD wLength) {
    return SetItem(TCPARAM_RAWDATA, 0, 0, 0, pData, wLength);
}

BOOL CTcParameterSet::SetRawBody(const void* pData, WORD wLength) {
    return SetItem(TCPARAM_RAWBODY, 0, 0, 0, pData, wLength);
}

void CTcParameterSet::Clear() {
    std::memset(m_abyArea, 0, sizeof(m_abyArea));
    m_dwUsedLength = kTcParamHeadSize;
}

void CTcParameterSet::CopyFrom(const CTcParameterSet* pOther) {
    if (pOther == this) return;
    if (pOther == nullptr) {
        Clear();
        m_bOverflow = 0;
        return;
    }
    m_bOverflow = pOther->m_bOverflow;
    m_bProtected |= pOther->m_bProtected;
    std::memcpy(m_abyArea, pOther->m_abyArea, sizeof(m_abyArea));
    m_dwUsedLength = pOther->m_dwUsedLength;
}

bool CTcParameterSet::ExportToIX(CIXCommon* pIX) const {
    CLIB_VERIFY_TEXT(!IsOverflow(), "!IsOverflow()");
    if (pIX == nullptr) return false;
    bool bAll = true;
    char szText[kTcParamAreaSize];
    for (const BYTE* pPos = GetBuffer(); pPos != nullptr;) {
        Item item = ItemAt(static_cast<DWORD>(pPos - m_abyArea));
        WORD wID;
        GetNextItem(pPos, &wID);
        bool bOk = true;
        switch (item.cType) {
            case TCPARAM_BYTE:
                bOk = pIX->SetItemFlagValue(item.wID, item.wLength > 0 ? item.pData[0] : 0);
                break;
            case TCPARAM_INT:
            case TCPARAM_DWORD:
            case TCPARAM_LONG:
                bOk = pIX->SetItemLongValue(item.wID,
                                            static_cast<int>(LoadValue(item.pData, item.wLength)));
                break;
            case TCPARAM_STRING:
                ItemText(item, szText, sizeof(szText));
                bOk = pIX->SetItemValue(item.wID, szText, item.cFlag != 0);
                break;
            case TCPARAM_BINARY:
                bOk = pIX->SetItemBinaryValue(item.wID, item.pData, item.wLength, item.cFlag != 0,
                                              (item.cExtra & 1) != 0);
                break;
            default:
                break;
        }
        bAll = bAll && bOk;
    }
    return bAll;
}

const BYTE* CTcParameterSet::GetRawData() const {
    CLIB_VERIFY_TEXT(!IsOverflow(), "!IsOverflow()");
    for (const BYTE* pPos = GetBuffer(); pPos != nullptr;) {
        Item item = ItemAt(static_cast<DWORD>(pPos - m_abyArea));
        if (item.cType == TCPARAM_RAWDATA) return item.pData;
        WORD wID;
        GetNextItem(pPos, &wID);
    }
    return nullptr;
}

WORD CTcParameterSet::GetRawDataLength() const {
    CLIB_VERIFY_TEXT(!IsOverflow(), "!IsOverflow()");
    for (const BYTE* pPos = GetBuffer(); pPos != nullptr;) {
        Item item = ItemAt(static_cast<DWORD>(pPos - m_abyArea));
        if (item.cType == TCPARAM_RAWDATA) return item.wLength;
        WORD wID;
        GetNextItem(pPos, &wID);
    }
    return 0;
}

BOOL CTcParameterSet::GetRawBody(void* pBuffer, DWORD dwCapacity, DWORD* pdwLength) const {
    if (pdwLength != nullptr) *pdwLength = 0;
    if (pBuffer == nullptr || dwCapacity == 0) return FALSE;
    for (const BYTE* pPos = GetBuffer(); pPos != nullptr;) {
        Item item = ItemAt(static_cast<DWORD>(pPos - m_abyArea));
        if (item.cType == TCPARAM_RAWBODY) {
            if (dwCapacity < item.wLength) return FALSE;
            std::memcpy(pBuffer, item.pData, item.wLength);
            if (pdwLength != nullptr) *pdwLength = item.wLength;
            return TRUE;
        }
        WORD wID;
        GetNextItem(pPos, &wID);
    }
    return TRUE;
}

void CTcParameterSet::ItemText(const Item& item, char* pszBuffer, int nCapacity) {
    if (pszBuffer == nullptr || nCapacity <= 0) return;
    switch (item.cType) {
        case TCPARAM_BYTE:
            std::snprintf(pszBuffer, static_cast<size_t>(nCapacity), "%d",
                          item.wLength > 0 ? item.pData[0] : 0);
            return;
        case TCPARAM_INT:
        case TCPARAM_DWORD:
        case TCPARAM_LONG:
            std::snprintf(pszBuffer, static_cast<size_t>(nCapacity), "%d",
                          static_cast<int>(LoadValue(item.pData, item.wLength)));
            return;
        case TCPARAM_STRING: {
            // The stored text ends at its NUL, or at the item's end for an
            // item written without one.
            size_t nText = strnlen(reinterpret_cast<const char*>(item.pData), item.wLength);
            if (nText > static_cast<size_t>(nCapacity - 1))
                nText = static_cast<size_t>(nCapacity - 1);
            std::memcpy(pszBuffer, item.pData, nText);
            pszBuffer[nText] = '\0';
            return;
        }
        default:
            pszBuffer[0] = '\0';
            return;
    }
}

const char* CTcParameterSet::CopyDefault(const char* pszDefault, char* pszBuffer, int nCapacity) {
    if (pszBuffer != nullptr && nCapacity > 0) {
        const char* pszText = pszDefault != nullptr ? pszDefault : "";
        size_t nText = strnlen(pszText, static_cast<size_t>(nCapacity - 1));
        std::memmove(pszBuffer, pszText, nText);
        pszBuffer[nText] = '\0';
    }
    return pszDefault != nullptr ? pszDefault : pszBuffer;
}

bool CTcParameterSet::Lookup(WORD wID, Item* pItem) const {
    bool bFound;
    DWORD dwOffset = Locate(wID, &bFound);
    if (bFound) *pItem = ItemAt(dwOffset);
    return bFound;
}

const char* CTcParameterSet::GetString(WORD wID, char* pszBuffer, int nCapacity,
                                       const char* pszDefault) const {
    Item item;
    if (!Lookup(wID, &item)) return CopyDefault(pszDefault, pszBuffer, nCapacity);
    ItemText(item, pszBuffer, nCapacity);
    return pszBuffer;
}

const char* CTcParameterSet::GetStringAt(int nIndex, char* pszBuffer, int nCapacity,
                                         const char* pszDefault) const {
    if (nIndex < 0) return CopyDefault(pszDefault, pszBuffer, nCapacity);
    const BYTE* pPos = GetBuffer();
    for (int i = 0; i < nIndex && pPos != nullptr; ++i) {
        WORD wID;
        GetNextItem(pPos, &wID);
    }
    if (pPos == nullptr) return CopyDefault(pszDefault, pszBuffer, nCapacity);
    ItemText(ItemAt(static_cast<DWORD>(pPos - m_abyArea)), pszBuffer, nCapacity);
    return pszBuffer;
}

BYTE CTcParameterSet::GetByte(WORD wID, BYTE defValue) const {
    Item item;
    if (!Lookup(wID, &item)) return defValue;
    switch (item.cType) {
        case TCPARAM_BYTE:
        case TCPARAM_INT:
        case TCPARAM_DWORD:
        case TCPARAM_LONG:
            return item.wLength > 0 ? item.pData[0] : 0;
        case TCPARAM_STRING:
            return static_cast<BYTE>(GetLong(wID, 0));
        default:
            return 0;
    }
}

LONG CTcParameterSet::GetLong(WORD wID, LONG defValue) const {
    Item item;
    if (!Lookup(wID, &item)) return defValue;
    switch (item.cType) {
        case TCPARAM_BYTE:
            return item.wLength > 0 ? item.pData[0] : 0;
        case TCPARAM_INT:
        case TCPARAM_DWORD:
        case TCPARAM_LONG:
            return static_cast<LONG>(static_cast<int>(LoadValue(item.pData, item.wLength)));
        case TCPARAM_STRING: {
            char szText[kTcParamAreaSize];
            ItemText(item, szText, sizeof(szText));
            return static_cast<LONG>(static_cast<int>(std::strtol(szText, nullptr, 10)));
        }
        default:
            return 0;
    }
}

double CTcParameterSet::GetDouble(WORD wID, double defValue) const {
    Item item;
    if (!Lookup(wID, &item)) return defValue;
    switch (item.cType) {
        case TCPARAM_BYTE:
            return item.wLength > 0 ? item.pData[0] : 0;
        case TCPARAM_INT:
        case TCPARAM_LONG:
            return static_cast<int>(LoadValue(item.pData, item.wLength));
        case TCPARAM_DWORD:
            return LoadValue(item.pData, item.wLength);
        case TCPARAM_STRING: {
            char szText[kTcParamAreaSize];
            ItemText(item, szText, sizeof(szText));
            return std::strtod(szText, nullptr);
        }
        default:
            return 0;
    }
}

BOOL CTcParameterSet::GetChar(WORD wID, BYTE* pValue) const {
    Item item;
    if (!Lookup(wID, &item)) return FALSE;
    if (pValue != nullptr) *pValue = GetByte(wID, 0);
    return TRUE;
}

const BYTE* CTcParameterSet::FindItem(WORD wID, const BYTE** ppData) const {
    bool bFound;
    DWORD dwOffset = Locate(wID, &bFound);
    if (!bFound) {
        if (ppData != nullptr) *ppData = nullptr;
        return nullptr;
    }
    if (ppData != nullptr) *ppData = m_abyArea + dwOffset + kTcParamHeadSize;
    return m_abyArea + dwOffset;
}

BOOL CTcParameterSet::GetNextItem(const BYTE*& pPosition, WORD* pwID) const {
    if (pPosition == nullptr || pPosition < m_abyArea ||
        pPosition + kTcParamHeadSize > m_abyArea + m_dwUsedLength) {
        return FALSE;
    }
    DWORD dwOffset = static_cast<DWORD>(pPosition - m_abyArea);
    Item item = ItemAt(dwOffset);
    if (item.cType == TCPARAM_END) return FALSE;
    if (pwID != nullptr) *pwID = item.wID;
    DWORD dwNext = dwOffset + kTcParamHeadSize + item.wLength;
    pPosition = ItemAt(dwNext).cType == TCPARAM_END ? nullptr : m_abyArea + dwNext;
    return TRUE;
}
