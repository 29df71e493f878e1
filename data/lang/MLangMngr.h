// Language packs: the texts of the core's messages live in an INI file with
// one section per module and keys that are decimal text ids. A CMLangMngr
// reads the texts of one module on demand and caches them in a text buffer
// sized once at initialisation; one manager is the process-wide current one,
// reached through the MLang functions by code that has no manager of its own.
//
// No text is ever an error: a missing file, section or key gives "", which
// is cached like any other text. Once the buffer is full, ids not cached
// read as "" until the cache is cleared.
//
// Threads: GetString may be called from any thread; one process-wide
// recursive lock serialises the look-ups and cache fills of all managers.
// Init, SetModule, SetResFile, LoadString and the functions that change the
// current manager take no lock: they run while a component starts or stops.
#pragma once

#include "base/coll/ClibMap.h"
#include "base/sys/Types.h"

// Language ids and their short names.
#define MLANG_ID_CHS 2052  // Simplified Chinese, "chs"
#define MLANG_ID_CHT 1028  // Traditional Chinese, "cht"
#define MLANG_ID_ENU 1033  // English, "enu"

class CMLangMngr {
public:
    // Section "noname", the default file, no cache and no buffer.
    CMLangMngr();
    virtual ~CMLangMngr();
    CMLangMngr(const CMLangMngr&) = delete;
    CMLangMngr& operator=(const CMLangMngr&) = delete;

    // Drops any earlier cache; the module, the section (empty for NULL, at
    // most 259 characters) and the default file; an empty cache of 256
    // buckets and a zeroed buffer of which nBufferSize bytes are used (the
    // block itself has at least 2048).
    void Init(HMODULE hModule, const char* pszSection, int nBufferSize);
    // The module in use (NULL: the one given to Init); clears the cache.
    void SetModule(HMODULE hModule);
    // The language-pack file (NULL or "": the default file, the executable's
    // path with ".res"); clears the cache.
    void SetResFile(const char* pszPath);
    HMODULE GetModule() const { return m_hCurModule; }

    // The text of the id, read from the file the first time; it points into
    // the manager's buffer and stays valid until the cache is cleared. ""
    // when it cannot be cached (the manager never initialised included).
    const char* GetString(WORD nTextId);
    // The text read straight into the caller's buffer ("" for a missing key);
    // no cache, no lock. Returns the buffer.
    char* LoadString(WORD nTextId, char* pszBuffer, int nSize);

    // Forgets the chosen file (back to the default) and clears the cache.
    void ForgetResFile();

private:
    // Frees all cache entries and zeroes the used part of the buffer.
    void ClearCache();
    void FreeCache();
    // The file texts are read from: the chosen one or the default one.
    void GetFilePath(char* pszPath) const;

    HMODULE m_hModule;
    char m_szModule[MAX_PATH];  // the INI section of this manager's texts
    HMODULE m_hCurModule;
    char m_szResFile[MAX_PATH];       // empty: the default file
    TClibMap<WORD, void*>* m_pCache;  // id to text in m_pTextBuf; owned
    BYTE* m_pTextBuf;  // owned; the cached texts, each with its zero and a spare byte
    int m_nTextBufSize;
    int m_nTextBufUsed;
};

// Each function taking a manager uses the given one or, for NULL, the
// current one; with neither it does nothing.

// Makes the manager current (NULL: none), initialised for the module and
// section (NULL or "": "noname"). The manager that was current forgets its
// chosen file and its cache.
void MLangSetCurrent(CMLangMngr* pMngr, HMODULE hModule, const char* pszSection, int nBufferSize);
// As MLangSetCurrent with pOld in place of the current manager, which stays.
void MLangSwitch(CMLangMngr* pOld, CMLangMngr* pNew, HMODULE hModule, const char* pszSection,
                 int nBufferSize);
CMLangMngr* MLangGetCurrent();
void MLangSetModule(CMLangMngr* pMngr, HMODULE hModule);
void MLangSetResFile(CMLangMngr* pMngr, const char* pszPath);
HMODULE MLangGetModule(CMLangMngr* pMngr);
const char* MLangGetString(CMLangMngr* pMngr, WORD nTextId);
// Empties the buffer first, then CMLangMngr::LoadString.
char* MLangLoadString(CMLangMngr* pMngr, WORD nTextId, char* pszBuffer, int nSize);

// "chs", "cht", "enu", or the id in decimal, cut to the buffer; nothing for
// a NULL buffer or a size of 0 or less. Returns the buffer.
char* MLangGetLangName(UINT nLangId, char* pszBuffer, int nSize);
// 1252 for English (primary language 9), 936 for 2052, 950 for other
// Chinese ids (primary language 4), 936 otherwise.
UINT MLangGetCodePage(UINT nLangId);
// 1033 for English, 2052 for 2052, 1028 for other Chinese ids, else 2052.
UINT MLangGetLangId(UINT nLangId);
