#include "data/lang/MLangMngr.h"

#include <atomic>
#include <cstring>
#include <new>

#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "base/sys/Profile.h"
#include "base/sys/SysApi.h"

namespace {

constexpr char kNoName[] = "noname";
constexpr char kResSuffix[] = ".res";
constexpr int kCacheBuckets = 256;
constexpr int kCacheBlockSize = 2;  // cache nodes taken two at a time
constexpr int kMinTextBuffer = 2048;
constexpr int kSpareBytes = 2;  // a cached text's zero and one spare byte
constexpr UINT kPrimaryLanguageMask = 0x3FF;
constexpr UINT kPrimaryEnglish = 9;
constexpr UINT kPrimaryChinese = 4;

// The lock of all look-ups, made before main and gone at exit; a manager
// used after that answers "".
class CLangLock {
public:
    CLangLock() {
        clibInitCriticalSection(TRUE, &m_cs);
        m_bValid.store(true);
    }
    ~CLangLock() {
        m_bValid.store(false);
        DeleteCriticalSection(&m_cs);
    }
    bool IsValid() const { return m_bValid.load(); }
    LPCRITICAL_SECTION Get() { return &m_cs; }

private:
    CRITICAL_SECTION m_cs;
    std::atomic<bool> m_bValid{false};
};

CLangLock g_langLock;
CMLangMngr* g_pCurrent = nullptr;

void CopyText(char* pszTarget, const char* pszSource) {
    clibSafeSprintf(pszTarget, MAX_PATH, "%s", pszSource != nullptr ? pszSource : "");
}

CMLangMngr* Pick(CMLangMngr* pMngr) {
    return pMngr != nullptr ? pMngr : g_pCurrent;
}

}  // namespace

CMLangMngr::CMLangMngr()
    : m_hModule(nullptr),
      m_hCurModule(nullptr),
      m_pCache(nullptr),
      m_pTextBuf(nullptr),
      m_nTextBufSize(0),
      m_nTextBufUsed(0) {
    CopyText(m_szModule, kNoName);
    m_szResFile[0] = 0;
}

CMLangMngr::~CMLangMngr() {
    FreeCache();
}

void CMLangMngr::FreeCache() {
    delete m_pCache;
    m_pCache = nullptr;
    delete[] m_pTextBuf;
    m_pTextBuf = nullptr;
    m_nTextBufUsed = 0;
}

void CMLangMngr::ClearCache() {
    if (m_pCache != nullptr) m_pCache->RemoveAll();
    if (m_pTextBuf != nullptr && m_nTextBufSize > 0)
        std::memset(m_pTextBuf, 0, static_cast<size_t>(m_nTextBufSize));
    m_nTextBufUsed = 0;
}

void CMLangMngr::Init(HMODULE hModule, const char* pszSection, int nBufferSize) {
    FreeCache();
    m_hModule = m_hCurModule = hModule;
    CopyText(m_szModule, pszSection);
    m_szResFile[0] = 0;
    m_pCache = new (std::nothrow) TClibMap<WORD, void*>(kCacheBlockSize, 0);
    if (m_pCache != nullptr) m_pCache->InitHashTable(kCacheBuckets, true);
    int nAlloc = nBufferSize > kMinTextBuffer ? nBufferSize : kMinTextBuffer;
    m_pTextBuf = new (std::nothrow) BYTE[nAlloc]();
    m_nTextBufSize = nBufferSize;
    m_nTextBufUsed = 0;
}

void CMLangMngr::SetModule(HMODULE hModule) {
    m_hCurModule = hModule != nullptr ? hModule : m_hModule;
    ClearCache();
}

void CMLangMngr::SetResFile(const char* pszPath) {
    CopyText(m_szResFile, pszPath);
    ClearCache();
}

void CMLangMngr::ForgetResFile() {
    SetResFile(nullptr);
}

void CMLangMngr::GetFilePath(char* pszPath) const {
    if (m_szResFile[0] != 0) {
        CopyText(pszPath, m_szResFile);
        return;
    }
    // The executable's path with as much of ".res" as fits in 259 characters.
    GetModuleFileName(nullptr, pszPath, MAX_PATH);
    size_t nLen = std::strlen(pszPath);
    for (size_t i = 0; kResSuffix[i] != 0 && nLen < MAX_PATH - 1; ++i)
        pszPath[nLen++] = kResSuffix[i];
    pszPath[nLen] = 0;
}

const char* CMLangMngr::GetString(WORD nTextId) {
    if (!g_langLock.IsValid()) return "";
    CAutoLock lock(g_langLock.Get());
    void* pText = nullptr;
    if (m_pCache != nullptr && m_pCache->Lookup(nTextId, pText))
        return pText != nullptr ? static_cast<const char*>(pText) : "";
    int nFree = m_nTextBufSize - m_nTextBufUsed;
    if (m_pCache == nullptr || m_pTextBuf == nullptr || nFree < kSpareBytes) return "";

    char szFile[MAX_PATH];
    GetFilePath(szFile);
    char szKey[16];
    clibSafeSprintf(szKey, sizeof(szKey), "%d", static_cast<int>(nTextId));
    char* pszText = reinterpret_cast<char*>(m_pTextBuf + m_nTextBufUsed);
    GetPrivateProfileString(m_szModule, szKey, "", pszText, static_cast<DWORD>(nFree), szFile);
    m_pCache->SetAt(nTextId, pszText);
    m_nTextBufUsed += static_cast<int>(std::strlen(pszText)) + kSpareBytes;
    return pszText;
}

char* CMLangMngr::LoadString(WORD nTextId, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    char szFile[MAX_PATH];
    GetFilePath(szFile);
    char szKey[16];
    clibSafeSprintf(szKey, sizeof(szKey), "%d", static_cast<int>(nTextId));
    GetPrivateProfileString(m_szModule, szKey, "", pszBuffer, static_cast<DWORD>(nSize), szFile);
    return pszBuffer;
}

void MLangSwitch(CMLangMngr* pOld, CMLangMngr* pNew, HMODULE hModule, const char* pszSection,
                 int nBufferSize) {
    if (pszSection == nullptr || *pszSection == 0) pszSection = kNoName;
    if (pOld != nullptr) pOld->ForgetResFile();
    if (pNew != nullptr) pNew->Init(hModule, pszSection, nBufferSize);
}

void MLangSetCurrent(CMLangMngr* pMngr, HMODULE hModule, const char* pszSection, int nBufferSize) {
    MLangSwitch(g_pCurrent, pMngr, hModule, pszSection, nBufferSize);
    g_pCurrent = pMngr;
}

CMLangMngr* MLangGetCurrent() {
    return g_pCurrent;
}

void MLangSetModule(CMLangMngr* pMngr, HMODULE hModule) {
    if (CMLangMngr* p = Pick(pMngr)) p->SetModule(hModule);
}

void MLangSetResFile(CMLangMngr* pMngr, const char* pszPath) {
    if (CMLangMngr* p = Pick(pMngr)) p->SetResFile(pszPath);
}

HMODULE MLangGetModule(CMLangMngr* pMngr) {
    CMLangMngr* p = Pick(pMngr);
    return p != nullptr ? p->GetModule() : nullptr;
}

const char* MLangGetString(CMLangMngr* pMngr, WORD nTextId) {
    CMLangMngr* p = Pick(pMngr);
    return p != nullptr ? p->GetString(nTextId) : "";
}

char* MLangLoadString(CMLangMngr* pMngr, WORD nTextId, char* pszBuffer, int nSize) {
    if (pszBuffer != nullptr && nSize > 0) pszBuffer[0] = 0;
    CMLangMngr* p = Pick(pMngr);
    return p != nullptr ? p->LoadString(nTextId, pszBuffer, nSize) : pszBuffer;
}

char* MLangGetLangName(UINT nLangId, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    WORD wId = static_cast<WORD>(nLangId);
    const char* pszName = wId == MLANG_ID_CHS   ? "chs"
                          : wId == MLANG_ID_CHT ? "cht"
                          : wId == MLANG_ID_ENU ? "enu"
                                                : nullptr;
    if (pszName != nullptr) {
        clibSafeSprintf(pszBuffer, nSize, "%s", pszName);
    } else {
        clibSafeSprintf(pszBuffer, nSize, "%d", static_cast<int>(wId));
    }
    return pszBuffer;
}

UINT MLangGetCodePage(UINT nLangId) {
    UINT nPrimary = nLangId & kPrimaryLanguageMask;
    if (nPrimary == kPrimaryEnglish) return CP_LATIN1;
    if (nLangId == MLANG_ID_CHS) return CP_GBK;
    return nPrimary == kPrimaryChinese ? CP_BIG5 : CP_GBK;
}

UINT MLangGetLangId(UINT nLangId) {
    UINT nPrimary = nLangId & kPrimaryLanguageMask;
    if (nPrimary == kPrimaryEnglish) return MLANG_ID_ENU;
    if (nLangId == MLANG_ID_CHS) return MLANG_ID_CHS;
    return nPrimary == kPrimaryChinese ? MLANG_ID_CHT : MLANG_ID_CHS;
}
