#include "net/trading/TcBranchCache.h"

#include <cstring>

#include "base/clib/Md5.h"
#include "net/trading/TcCacheStorage.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcSessionProfile.h"

namespace {

constexpr BYTE kValue1Item = 0;
constexpr BYTE kValue2Item = 1;
constexpr BYTE kFirstTextItem = 2;

// An item as text: up to its NUL, or its whole length without one.
std::string ItemText(const CTcCacheStorage* pCache, BYTE tag) {
    int nSize = pCache->GetItemSize(tag);
    if (nSize <= 0) return std::string();
    const char* p = reinterpret_cast<const char*>(pCache->GetItemPtr(tag));
    return std::string(p, strnlen(p, static_cast<size_t>(nSize)));
}

void StoreText(CTcCacheStorage* pCache, BYTE tag, const std::string& text) {
    pCache->SetItem(tag, text.c_str(), static_cast<UINT>(text.size() + 1));
}

// Fills the empty dictionary from a raw buffer; true when the buffer was
// one whole raw dictionary. The raw form ends with an extension block that
// its reader skips, or at the buffer's end where the trailer was cut short;
// bytes that parse but end anywhere else were never one.
bool ImportRaw(CTcDict* pDict, const void* pData, DWORD dwLength, UINT nDictCodePage,
               UINT nModelCodePage) {
    if (pData == nullptr || dwLength == 0) return false;
    pDict->Dict().SetCodePages(nDictCodePage, nModelCodePage);
    DWORD dwUsed = 0;
    return pDict->Dict().ImportFromBuf(pData, dwLength, true, &dwUsed) &&
           (dwUsed == dwLength || dwUsed + kIXDictExtensionSize == dwLength);
}

// The buffer's MD5 into pDigest (may be NULL); all zero without a buffer.
void SetDigest(const void* pData, DWORD dwLength, BYTE* pDigest) {
    if (pDigest == nullptr) return;
    if (pData == nullptr || dwLength == 0) {
        std::memset(pDigest, 0, 16);
    } else {
        clibMD5OfBuffer(pData, static_cast<int>(dwLength), pDigest);
    }
}

}  // namespace

bool TcSyncCacheCodePages(CTcCacheStorage* pCache, UINT nTextCodePage, UINT nDictCodePage,
                          UINT nDefaultCodePage) {
    if (pCache == nullptr) return false;
    int nDefault = static_cast<int>(nDefaultCodePage);
    UINT nText = static_cast<UINT>(pCache->GetInt(kTcCacheTextCodePageItem, nDefault));
    UINT nDict = static_cast<UINT>(pCache->GetInt(kTcCacheDictCodePageItem, nDefault));
    if (nText == nTextCodePage && nDict == nDictCodePage) return false;
    pCache->Reset();
    pCache->SetInt(kTcCacheTextCodePageItem, static_cast<int>(nTextCodePage));
    pCache->SetInt(kTcCacheDictCodePageItem, static_cast<int>(nDictCodePage));
    return true;
}

CTcDict* TcCreateDict(const void* pData, DWORD dwLength, UINT nDictCodePage, UINT nModelCodePage,
                      BYTE* pDigest) {
    CTcDict* pDict = new CTcDict;
    ImportRaw(pDict, pData, dwLength, nDictCodePage, nModelCodePage);
    SetDigest(pData, dwLength, pDigest);
    return pDict;
}

CTcDict* TcCreateCachedDict(const void* pData, DWORD* pdwLength, UINT nDictCodePage,
                            UINT nModelCodePage, BYTE* pDigest) {
    CTcDict* pDict = new CTcDict;
    if (!ImportRaw(pDict, pData, *pdwLength, nDictCodePage, nModelCodePage)) {
        pDict->Release();
        pDict = new CTcDict;
        *pdwLength = 0;
    }
    SetDigest(pData, *pdwLength, pDigest);
    return pDict;
}

TcFuncDicts::TcFuncDicts() : amd5Dicts(), adwSizes() {
    for (CTcDict*& pDict : apDicts)
        pDict = new CTcDict;
}

TcFuncDicts::~TcFuncDicts() {
    for (CTcDict* pDict : apDicts)
        pDict->Release();
}

void TcFuncDicts::Replace(int nType, CTcDict* pDict, const BYTE* pDigest, DWORD dwSize) {
    if (nType < 0 || nType >= kTcFuncTypes || pDict == nullptr) return;
    CTcDict* pOld = apDicts[nType];
    apDicts[nType] = pDict;
    if (pDigest != nullptr) {
        std::memcpy(amd5Dicts[nType], pDigest, 16);
    } else {
        std::memset(amd5Dicts[nType], 0, 16);
    }
    adwSizes[nType] = dwSize;
    pOld->Release();
}

void TcSetConfigTexts(std::string* pTexts, const char* pszText1, const char* pszText2,
                      const char* pszText3) {
    if (pszText1 == nullptr) return;
    const char* const apszTexts[3] = {pszText1, pszText2, pszText3};
    for (int i = 0; i < 3; ++i)
        pTexts[i] = apszTexts[i] != nullptr ? apszTexts[i] : "";
}

void TcReadServerConfig(const CTcCacheStorage* pCache, TcServerConfig* pConfig) {
    *pConfig = TcServerConfig();
    if (pCache == nullptr || !pCache->HasItem(kValue1Item)) return;
    pConfig->nValue1 = pCache->GetInt(kValue1Item, 0);
    pConfig->nValue2 = pCache->GetInt(kValue2Item, 0);
    for (int i = 0; i < 3; ++i)
        pConfig->astrTexts[i] = ItemText(pCache, static_cast<BYTE>(kFirstTextItem + i));
}

void TcStoreServerConfig(CTcCacheStorage* pCache, const TcServerConfig& config) {
    if (pCache == nullptr) return;
    pCache->SetInt(kValue1Item, config.nValue1);
    pCache->SetInt(kValue2Item, config.nValue2);
    for (int i = 0; i < 3; ++i)
        StoreText(pCache, static_cast<BYTE>(kFirstTextItem + i), config.astrTexts[i]);
}

std::string TcReadConfigText(const CTcCacheStorage* pCache) {
    return pCache != nullptr ? ItemText(pCache, kTcBranchConfigTextItem) : std::string();
}

void TcStoreConfigText(CTcCacheStorage* pCache, const char* pszText, int nLength) {
    if (pCache == nullptr) return;
    std::string text = pszText != nullptr && nLength > 0
                           ? std::string(pszText, strnlen(pszText, static_cast<size_t>(nLength)))
                           : std::string();
    StoreText(pCache, kTcBranchConfigTextItem, text);
}

void TcLoadBranchState(CTcCacheStorage* pCache, UINT nTextCodePage, UINT nDictCodePage,
                       UINT nModelCodePage, TcServerConfig* pConfig, CTcSessionProfile* pProfile,
                       TcFuncDicts* pDicts) {
    TcSyncCacheCodePages(pCache, nTextCodePage, nDictCodePage, nModelCodePage);
    TcReadServerConfig(pCache, pConfig);
    if (pProfile != nullptr) {
        pProfile->ClearConfigsDigest();
        std::string config = TcReadConfigText(pCache);
        if (!config.empty()) pProfile->SetConfigs(config.c_str(), static_cast<int>(config.size()));
    }
    if (pDicts == nullptr) return;
    for (int nType = 0; nType < kTcFuncTypes; ++nType) {
        const BYTE* pData = nullptr;
        int nSize = 0;
        if (pCache != nullptr && nType < kTcCachedFuncTypes) {
            BYTE tag = static_cast<BYTE>(kTcBranchFirstDictItem + nType);
            pData = pCache->GetItemPtr(tag);
            nSize = pCache->GetItemSize(tag);
        }
        BYTE abyDigest[16];
        DWORD dwSize = pData != nullptr && nSize > 0 ? static_cast<DWORD>(nSize) : 0;
        CTcDict* pDict =
            TcCreateCachedDict(pData, &dwSize, nDictCodePage, nModelCodePage, abyDigest);
        pDicts->Replace(nType, pDict, abyDigest, dwSize);
    }
}
