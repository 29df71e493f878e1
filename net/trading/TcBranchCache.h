// What the cache files keep of a broker's centre between runs, and the
// steps the session client shares when it reads them: the code pages the
// content was written in, the function dictionaries built from cached
// buffers, the server configuration values and texts, and the per-branch
// state restored after a login.
//
// Branch cache items: 0 and 1 the two configuration values, 2 to 4 the
// three configuration texts (with their NUL), 5 the configuration text, 6
// to 9 the dictionaries of function types 0 to 3, 224 and 225 the code
// pages. The caller holds the storage open (CTcCacheFiles) while these run.
#pragma once

#include <string>

#include "base/sys/Types.h"

class CTcCacheStorage;
class CTcDict;
class CTcSessionProfile;

constexpr int kTcFuncTypes = 6;
// Function types whose dictionaries the branch cache keeps (items 6 to 9).
constexpr int kTcCachedFuncTypes = 4;
constexpr BYTE kTcBranchConfigTextItem = 5;
constexpr BYTE kTcBranchFirstDictItem = 6;

// When the cache's code pages (items 224 and 225, nDefault when absent)
// differ from the given ones, the cache is emptied and records them;
// true when that happened.
bool TcSyncCacheCodePages(CTcCacheStorage* pCache, UINT nTextCodePage, UINT nDictCodePage,
                          UINT nDefaultCodePage);

// A new dictionary (one reference for the caller) holding the buffer's
// dictionary read with the two code pages, and in pDigest (16 bytes, may
// be NULL) the buffer's MD5, all zero without a buffer. The buffer is in
// the raw binary form a centre sends: no option word, the fields folded to
// common ones, the structures as lists of field IDs. A buffer that does not
// import leaves the dictionary empty.
CTcDict* TcCreateDict(const void* pData, DWORD dwLength, UINT nDictCodePage, UINT nModelCodePage,
                      BYTE* pDigest);

// As TcCreateDict for a buffer read back from a cache file, whose length
// *pdwLength is set to 0 when the buffer is stale: anything but one whole
// raw dictionary (such as the form with an option word). A stale buffer
// gives an empty dictionary and an all-zero digest, so that the next login
// asks the centre for the dictionary again.
CTcDict* TcCreateCachedDict(const void* pData, DWORD* pdwLength, UINT nDictCodePage,
                            UINT nModelCodePage, BYTE* pDigest);

// The dictionaries of function types 0 to 5 with their digests and sizes;
// each slot always holds a dictionary (empty at first).
struct TcFuncDicts {
    TcFuncDicts();
    ~TcFuncDicts();
    TcFuncDicts(const TcFuncDicts&) = delete;
    TcFuncDicts& operator=(const TcFuncDicts&) = delete;

    // Puts the dictionary (its reference taken over) in place of the
    // type's and releases the old one.
    void Replace(int nType, CTcDict* pDict, const BYTE* pDigest, DWORD dwSize);

    CTcDict* apDicts[kTcFuncTypes];
    BYTE amd5Dicts[kTcFuncTypes][16];
    DWORD adwSizes[kTcFuncTypes];
};

// The server configuration: two values and three texts.
struct TcServerConfig {
    int nValue1 = 0;
    int nValue2 = 0;
    std::string astrTexts[3];
};

// The three texts of a server configuration (NULL ones empty) into
// pTexts[0..2]; nothing without pszText1.
void TcSetConfigTexts(std::string* pTexts, const char* pszText1, const char* pszText2,
                      const char* pszText3);
// Items 0 to 4 when item 0 is present, else zeros and empty texts.
void TcReadServerConfig(const CTcCacheStorage* pCache, TcServerConfig* pConfig);
void TcStoreServerConfig(CTcCacheStorage* pCache, const TcServerConfig& config);
// Item 5: the configuration text ("" when absent).
std::string TcReadConfigText(const CTcCacheStorage* pCache);
void TcStoreConfigText(CTcCacheStorage* pCache, const char* pszText, int nLength);

// Restores a session's per-branch state from its branch cache: the code
// pages checked, the server configuration, the "Configs" text and digest,
// and the dictionaries of function types 0 to 3 (4 and 5 start empty; a
// stale item reads as none, TcCreateCachedDict).
void TcLoadBranchState(CTcCacheStorage* pCache, UINT nTextCodePage, UINT nDictCodePage,
                       UINT nModelCodePage, TcServerConfig* pConfig, CTcSessionProfile* pProfile,
                       TcFuncDicts* pDicts);
