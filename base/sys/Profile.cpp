// The INI profile functions over the process-wide profile cache.
#include "base/sys/Profile.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/Cp936Table.h"
#include "base/clib/HexDigit.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "base/sys/SysApi.h"

namespace {

constexpr int kSlots = 10;  // files kept parsed; older ones only while unsaved
const char kDefaultFile[] = "win.ini";
constexpr char kCtrlZ = 0x1A;
// Settings may hold passwords and account names: new files are the user's
// alone.
constexpr mode_t kNewFileMode = 0600;

// Keys and sections are single blocks: the record, then its texts. A value
// set later lives in a block of its own.
struct PROFILE_KEY {
    char* pszValue;  // NULL for a line without "="; inside the block unless bValueApart
    PROFILE_KEY* pNext;
    char* pszName;     // inside the block; the whole line for a line without "="
    bool bValueApart;  // pszValue is a block of its own
};

struct PROFILE_SECTION {
    PROFILE_KEY* pKeys;  // file order, owned
    PROFILE_SECTION* pNext;
    char* pszName;  // inside the block; "" for the nameless head section
};

// What tells two versions of a file apart. Another program's change made
// within the second of our read still differs in the nanoseconds or the size,
// and a file renamed into place in its inode.
struct FILE_STAMP {
    int64_t nSeconds;
    long nNanoseconds;
    off_t nSize;
    ino_t nInode;
    dev_t nDevice;
};

struct PROFILE_FILE {
    BOOL bChanged;               // changes not yet written
    PROFILE_SECTION* pSections;  // file order, owned
    char* pszPath;               // owned; NULL while the slot is free
    FILE_STAMP stamp;            // of the file when read or written; zero when missing
};

// White space as the C locale knows it (never a byte of a GBK character),
// and Ctrl-Z.
bool IsTrimmed(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == kCtrlZ;
}

// [p, p+n) without white space and Ctrl-Z at the ends selected.
void TrimRange(const char** pp, size_t* pn, bool bFront, bool bBack) {
    const char* p = *pp;
    size_t n = *pn;
    while (bFront && n > 0 && IsTrimmed(*p)) {
        ++p;
        --n;
    }
    while (bBack && n > 0 && IsTrimmed(p[n - 1]))
        --n;
    *pp = p;
    *pn = n;
}

// Copies n bytes (up to a zero byte among them) to pszOut and terminates;
// returns the byte behind the zero.
char* PutText(char* pszOut, const char* p, size_t n) {
    n = strnlen(p, n);
    std::memcpy(pszOut, p, n);
    pszOut[n] = '\0';
    return pszOut + n + 1;
}

char* DupRange(const char* p, size_t n) {
    char* psz = static_cast<char*>(clibMalloc(strnlen(p, n) + 1, __FILE__, __LINE__));
    if (psz != nullptr) PutText(psz, p, n);
    return psz;
}

// A caller's name without white space and Ctrl-Z at its ends.
struct GivenName {
    const char* p;
    size_t n;
    explicit GivenName(const char* psz) : p(psz), n(std::strlen(psz)) {
        TrimRange(&p, &n, true, true);
    }
    bool Matches(const char* pszStored) const {
        return strncasecmp(pszStored, p, n) == 0 && pszStored[n] == '\0';
    }
};

void FreeKey(PROFILE_KEY* pKey) {
    if (pKey->bValueApart) clibFree(pKey->pszValue, __FILE__, __LINE__);
    clibFree(pKey, __FILE__, __LINE__);
}

void FreeKeys(PROFILE_SECTION* pSection) {
    for (PROFILE_KEY* pKey = pSection->pKeys; pKey != nullptr;) {
        PROFILE_KEY* pNext = pKey->pNext;
        FreeKey(pKey);
        pKey = pNext;
    }
    pSection->pKeys = nullptr;
}

void FreeSection(PROFILE_SECTION* pSection) {
    FreeKeys(pSection);
    clibFree(pSection, __FILE__, __LINE__);
}

PROFILE_SECTION* NewSection(const char* p, size_t n) {
    PROFILE_SECTION* pSection = static_cast<PROFILE_SECTION*>(
        clibMalloc(sizeof(PROFILE_SECTION) + strnlen(p, n) + 1, __FILE__, __LINE__));
    if (pSection == nullptr) return nullptr;
    pSection->pKeys = nullptr;
    pSection->pNext = nullptr;
    pSection->pszName = reinterpret_cast<char*>(pSection + 1);
    PutText(pSection->pszName, p, n);
    return pSection;
}

// A key with a name and, unless pValue is NULL, a value.
PROFILE_KEY* NewKey(const char* pName, size_t nName, const char* pValue, size_t nValue) {
    size_t nText =
        strnlen(pName, nName) + 1 + (pValue == nullptr ? 0 : strnlen(pValue, nValue) + 1);
    PROFILE_KEY* pKey =
        static_cast<PROFILE_KEY*>(clibMalloc(sizeof(PROFILE_KEY) + nText, __FILE__, __LINE__));
    if (pKey == nullptr) return nullptr;
    pKey->pNext = nullptr;
    pKey->bValueApart = false;
    pKey->pszName = reinterpret_cast<char*>(pKey + 1);
    char* pNext = PutText(pKey->pszName, pName, nName);
    pKey->pszValue = nullptr;
    if (pValue != nullptr) {
        pKey->pszValue = pNext;
        PutText(pNext, pValue, nValue);
    }
    return pKey;
}

// Parses a whole INI text into sections; an allocation failure ends the parse
// with what was read. The nameless head section always comes first, also for
// an empty text, so that keys given to the empty section name go before the
// first header and are found there again after the file is read back.
PROFILE_SECTION* ParseText(const char* pText, size_t nText) {
    PROFILE_SECTION* pHead = NewSection("", 0);
    if (pHead == nullptr) return nullptr;
    PROFILE_SECTION* pSection = pHead;
    PROFILE_KEY** ppKeyTail = &pHead->pKeys;
    PROFILE_KEY* pLastKey = nullptr;
    const char* pEnd = pText + nText;
    for (const char* p = pText; p < pEnd;) {
        // A line ends at the next line feed, or at the next carriage return
        // when no line feed follows, or at the end of the text.
        const char* pBreak = static_cast<const char*>(std::memchr(p, '\n', pEnd - p));
        if (pBreak == nullptr) pBreak = static_cast<const char*>(std::memchr(p, '\r', pEnd - p));
        const char* pLineEnd = pBreak == nullptr ? pEnd : pBreak;
        const char* pLine = p;
        size_t nLine = static_cast<size_t>(pLineEnd - p);
        p = pBreak == nullptr ? pEnd : pBreak + 1;
        // Names and values are kept as terminated texts: a zero byte ends
        // the line's text here already, so that a write-back reads the same.
        nLine = strnlen(pLine, nLine);
        TrimRange(&pLine, &nLine, true, true);
        if (nLine == 0) continue;

        const char* pClose =
            pLine[0] == '[' ? static_cast<const char*>(memrchr(pLine, ']', nLine)) : nullptr;
        if (pClose != nullptr) {
            PROFILE_SECTION* pNew = NewSection(pLine + 1, static_cast<size_t>(pClose - pLine - 1));
            if (pNew == nullptr) break;
            pSection->pNext = pNew;
            pSection = pNew;
            ppKeyTail = &pNew->pKeys;
            pLastKey = nullptr;
            continue;
        }
        // A "[" line without "]" is kept as a key line, so that it and the
        // lines after it survive a write-back.
        const char* pEq = static_cast<const char*>(std::memchr(pLine, '=', nLine));
        PROFILE_KEY* pKey = nullptr;
        if (pEq == nullptr) {
            pKey = NewKey(pLine, nLine, nullptr, 0);
        } else {
            const char* pName = pLine;
            size_t nName = static_cast<size_t>(pEq - pLine);
            TrimRange(&pName, &nName, false, true);
            const char* pValue = pEq + 1;
            size_t nValue = static_cast<size_t>(pLine + nLine - pValue);
            TrimRange(&pValue, &nValue, true, false);
            if (nName == 0 && pLastKey != nullptr && pLastKey->pszName[0] == '\0') continue;
            pKey = NewKey(pName, nName, pValue, nValue);
        }
        if (pKey == nullptr) break;
        *ppKeyTail = pKey;
        ppKeyTail = &pKey->pNext;
        pLastKey = pKey;
    }
    return pHead;
}

// The file's text, headers and key lines ending in CR LF, into pOut; returns
// its length (with pOut NULL it only measures). Only the head section goes
// without a header: a later nameless section keeps its "[]", or its keys
// would join the section before it.
size_t FormatSections(const PROFILE_SECTION* pSections, char* pOut) {
    size_t nPos = 0;
    auto put = [&](const char* psz) {
        size_t n = std::strlen(psz);
        if (pOut != nullptr) std::memcpy(pOut + nPos, psz, n);
        nPos += n;
    };
    for (const PROFILE_SECTION* pSection = pSections; pSection != nullptr;
         pSection = pSection->pNext) {
        if (pSection != pSections || pSection->pszName[0] != '\0') {
            put("[");
            put(pSection->pszName);
            put("]\r\n");
        }
        for (const PROFILE_KEY* pKey = pSection->pKeys; pKey != nullptr; pKey = pKey->pNext) {
            put(pKey->pszName);
            if (pKey->pszValue != nullptr) {
                put("=");
                put(pKey->pszValue);
            }
            put("\r\n");
        }
    }
    return nPos;
}

FILE_STAMP StampOf(const struct stat& st) {
    return FILE_STAMP{static_cast<int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, st.st_size,
                      st.st_ino, st.st_dev};
}

bool SameStamp(const FILE_STAMP& a, const FILE_STAMP& b) {
    return a.nSeconds == b.nSeconds && a.nNanoseconds == b.nNanoseconds && a.nSize == b.nSize &&
           a.nInode == b.nInode && a.nDevice == b.nDevice;
}

// The stamp of the file a read of the path reaches (following links); zero
// when it is missing.
FILE_STAMP CurrentStamp(const char* pszPath) {
    struct stat st;
    return stat(pszPath, &st) == 0 ? StampOf(st) : FILE_STAMP{};
}

// Writes the sections whole through a temporary file in the target's folder,
// so that a crash, a full disk or a lack of memory never leaves a cut file
// (see CAtomicFile for links, read-only files and owners). False when
// anything failed: the target is then untouched. *pStamp describes the file
// written.
bool ReplaceFile(const char* pszPath, const PROFILE_SECTION* pSections, FILE_STAMP* pStamp) {
    size_t nText = FormatSections(pSections, nullptr);
    char* pText = static_cast<char*>(clibMalloc(nText + 1, __FILE__, __LINE__));
    if (pText == nullptr) return false;
    FormatSections(pSections, pText);
    CAtomicFile file;
    struct stat st;
    bool bOk = file.Create(pszPath, kNewFileMode) && file.Write(pText, nText) && file.Commit(&st);
    clibFree(pText, __FILE__, __LINE__);
    if (bOk) *pStamp = StampOf(st);
    return bOk;
}

// Reads a whole regular file; false when it cannot be opened. *ppText is
// owned by the caller (NULL for an empty file). *pStamp is taken before the
// read, so that a change during the read shows at the next look.
bool ReadWholeFile(const char* pszPath, char** ppText, size_t* pnText, FILE_STAMP* pStamp) {
    *ppText = nullptr;
    *pnText = 0;
    struct stat st;
    if (stat(pszPath, &st) == 0 && S_ISDIR(st.st_mode)) return false;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return false;
    *pStamp = fstat(fileno(fp), &st) == 0 ? StampOf(st) : FILE_STAMP{};
    long nLen = _filelength(fileno(fp));
    if (nLen > 0) {
        char* pText =
            static_cast<char*>(clibMalloc(static_cast<size_t>(nLen) + 1, __FILE__, __LINE__));
        if (pText != nullptr) {
            *pnText = std::fread(pText, 1, static_cast<size_t>(nLen), fp);
            pText[*pnText] = '\0';
            *ppText = pText;
        }
    }
    std::fclose(fp);
    return true;
}

// The process-wide cache of parsed INI files, most recently used first: the
// kSlots most recently used files, and beyond them every older file whose
// changes could not be saved yet (a full disk), until a later call saves it.
// Slot records are kept for reuse once made; a free one has no path.
class CProfileAccess {
public:
    CProfileAccess() {
        InitializeCriticalSection(&m_cs);
        m_pSlots = static_cast<PROFILE_FILE**>(
            clibMalloc(sizeof(PROFILE_FILE*) * kSlots, __FILE__, __LINE__));
        if (m_pSlots == nullptr) return;
        m_nSlots = kSlots;
        for (int i = 0; i < m_nSlots; ++i)
            m_pSlots[i] = NewRecord();
    }
    ~CProfileAccess() {
        for (int i = 0; i < m_nSlots; ++i) {
            if (m_pSlots[i] == nullptr) continue;
            ProfileFlush(m_pSlots[i]);
            Release(m_pSlots[i]);
            clibFree(m_pSlots[i], __FILE__, __LINE__);
        }
        clibFree(m_pSlots, __FILE__, __LINE__);
        m_pSlots = nullptr;
        m_nSlots = 0;
        DeleteCriticalSection(&m_cs);
    }
    CProfileAccess(const CProfileAccess&) = delete;
    CProfileAccess& operator=(const CProfileAccess&) = delete;

    static CProfileAccess& Instance() {
        static CProfileAccess s_access;
        return s_access;
    }

    CRITICAL_SECTION* Lock() { return &m_cs; }

    // The cached file of that full path in slot 0, loaded (and with bCreate
    // created) when needed; NULL when it cannot be had.
    PROFILE_FILE* GetProfile(const char* pszPath, bool bCreate);
    // Writes back and forgets the file of that full path; a file whose write
    // fails stays cached with its changes.
    void Drop(const char* pszPath);
    // Writes the file back when it has changes; false when that failed (the
    // changes are kept).
    static bool ProfileFlush(PROFILE_FILE* pFile);

private:
    static PROFILE_FILE* NewRecord();
    static void Release(PROFILE_FILE* pFile);
    void MoveToFront(int i);
    // The index of a free slot record, made when there is none; -1 when
    // memory runs out.
    int FreeSlot();
    // Saves and forgets the files after the kSlots most recently used; those
    // whose save fails stay.
    void Trim();

    CRITICAL_SECTION m_cs;
    PROFILE_FILE** m_pSlots = nullptr;  // m_nSlots records, owned; guarded by m_cs
    int m_nSlots = 0;                   // guarded by m_cs
};

bool CProfileAccess::ProfileFlush(PROFILE_FILE* pFile) {
    if (pFile == nullptr || !pFile->bChanged || pFile->pszPath == nullptr) return true;
    FILE_STAMP stamp;
    if (!ReplaceFile(pFile->pszPath, pFile->pSections, &stamp)) return false;
    pFile->bChanged = FALSE;
    pFile->stamp = stamp;
    return true;
}

PROFILE_FILE* CProfileAccess::NewRecord() {
    PROFILE_FILE* pFile =
        static_cast<PROFILE_FILE*>(clibMalloc(sizeof(PROFILE_FILE), __FILE__, __LINE__));
    if (pFile != nullptr) std::memset(pFile, 0, sizeof(PROFILE_FILE));
    return pFile;
}

void CProfileAccess::Release(PROFILE_FILE* pFile) {
    for (PROFILE_SECTION* pSection = pFile->pSections; pSection != nullptr;) {
        PROFILE_SECTION* pNext = pSection->pNext;
        FreeSection(pSection);
        pSection = pNext;
    }
    clibFree(pFile->pszPath, __FILE__, __LINE__);
    std::memset(pFile, 0, sizeof(*pFile));
}

void CProfileAccess::MoveToFront(int i) {
    PROFILE_FILE* pFile = m_pSlots[i];
    std::memmove(&m_pSlots[1], &m_pSlots[0], sizeof(m_pSlots[0]) * static_cast<size_t>(i));
    m_pSlots[0] = pFile;
}

int CProfileAccess::FreeSlot() {
    for (int i = m_nSlots - 1; i >= 0; --i) {
        if (m_pSlots[i] != nullptr && m_pSlots[i]->pszPath == nullptr) return i;
    }
    PROFILE_FILE** pSlots = static_cast<PROFILE_FILE**>(clibRealloc(
        m_pSlots, sizeof(PROFILE_FILE*) * static_cast<size_t>(m_nSlots + 1), __FILE__, __LINE__));
    if (pSlots == nullptr) return -1;
    m_pSlots = pSlots;
    PROFILE_FILE* pFile = NewRecord();
    if (pFile == nullptr) return -1;
    m_pSlots[m_nSlots] = pFile;
    return m_nSlots++;
}

void CProfileAccess::Trim() {
    int nUsed = 0;
    for (int i = 0; i < m_nSlots; ++i) {
        PROFILE_FILE* pFile = m_pSlots[i];
        if (pFile == nullptr || pFile->pszPath == nullptr || ++nUsed <= kSlots) continue;
        if (ProfileFlush(pFile)) Release(pFile);
    }
}

PROFILE_FILE* CProfileAccess::GetProfile(const char* pszPath, bool bCreate) {
    for (int i = 0; i < m_nSlots; ++i) {
        CLIB_VERIFY_TEXT(m_pSlots[i] != nullptr, "MRUProfile[i] != NULL");
        if (m_pSlots[i] == nullptr || m_pSlots[i]->pszPath == nullptr) continue;
        if (std::strcmp(m_pSlots[i]->pszPath, pszPath) != 0) continue;
        if (i > 0) {
            ProfileFlush(m_pSlots[i]);
            MoveToFront(i);
        }
        PROFILE_FILE* pFile = m_pSlots[0];
        // Changed on disk: changes of ours whose write failed go first, and
        // while they cannot be written the cached text keeps them.
        if (SameStamp(CurrentStamp(pszPath), pFile->stamp) || !ProfileFlush(pFile)) {
            Trim();
            return pFile;
        }
        Release(pFile);
        break;
    }

    char* pText = nullptr;
    size_t nText = 0;
    FILE_STAMP stamp{};
    if (!ReadWholeFile(pszPath, &pText, &nText, &stamp)) {
        if (!bCreate || !CAtomicFile::CreateNew(pszPath, kNewFileMode)) {
            Trim();
            return nullptr;
        }
        stamp = CurrentStamp(pszPath);
    }
    int nSlot = FreeSlot();
    if (nSlot < 0) {
        clibFree(pText, __FILE__, __LINE__);
        return nullptr;
    }
    MoveToFront(nSlot);
    PROFILE_FILE* pFile = m_pSlots[0];
    pFile->pszPath = DupRange(pszPath, std::strlen(pszPath));
    if (pFile->pszPath == nullptr) {
        clibFree(pText, __FILE__, __LINE__);
        return nullptr;
    }
    pFile->pSections = ParseText(pText, nText);
    pFile->stamp = stamp;
    clibFree(pText, __FILE__, __LINE__);
    Trim();
    return pFile;
}

void CProfileAccess::Drop(const char* pszPath) {
    for (int i = 0; i < m_nSlots; ++i) {
        PROFILE_FILE* pFile = m_pSlots[i];
        if (pFile != nullptr && pFile->pszPath != nullptr &&
            std::strcmp(pFile->pszPath, pszPath) == 0 && ProfileFlush(pFile)) {
            Release(pFile);
        }
    }
}

// Built before main, so that the first profile call of any thread finds it.
[[maybe_unused]] CProfileAccess& g_profileAccess = CProfileAccess::Instance();

class ProfileLock {
public:
    ProfileLock() : m_pcs(CProfileAccess::Instance().Lock()) { EnterCriticalSection(m_pcs); }
    ~ProfileLock() { LeaveCriticalSection(m_pcs); }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    CRITICAL_SECTION* m_pcs;
};

// The full path of a file argument into MAX_PATH bytes; false when it does
// not fit whole (a cut path would name another file).
bool FullPath(const char* pszFile, char* pszPath) {
    return clibMakeModulePathWhole(pszFile == nullptr ? kDefaultFile : pszFile, pszPath,
                                   MAX_PATH) != FALSE;
}

// Whether the byte c stands in the text as a character of its own, not as
// the second byte of a GBK character.
bool HasOwnByte(const char* p, size_t n, char c) {
    const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        bool bLead = q[i] >= kGbkLeadFirst && q[i] < kGbkLeadFirst + kGbkLeadCount;
        if (bLead && i + 1 < n && q[i + 1] >= kGbkTrailFirst &&
            q[i + 1] < kGbkTrailFirst + kGbkTrailCount) {
            ++i;
            continue;
        }
        if (q[i] == static_cast<unsigned char>(c)) return true;
    }
    return false;
}

bool HasLineBreak(const char* p, size_t n) {
    return std::memchr(p, '\r', n) != nullptr || std::memchr(p, '\n', n) != nullptr;
}

// Texts that a write stores must come back as the same section, key and
// value when the file is read: a line break would start a line of the
// caller's choosing, a "]" end the header early, a key beginning with "["
// read as a header and a "=" in a key move the rest into the value.
bool IsWritableSection(const char* pszName) {
    size_t n = std::strlen(pszName);
    return !HasLineBreak(pszName, n) && !HasOwnByte(pszName, n, ']');
}

bool IsWritableKey(const char* pName, size_t nName) {
    TrimRange(&pName, &nName, true, true);
    return (nName == 0 || pName[0] != '[') && std::memchr(pName, '=', nName) == nullptr &&
           !HasLineBreak(pName, nName);
}

bool IsWritableValue(const char* pszValue) {
    return !HasLineBreak(pszValue, std::strlen(pszValue));
}

PROFILE_SECTION* FindSection(PROFILE_FILE* pFile, const char* pszName) {
    GivenName name(pszName);
    for (PROFILE_SECTION* p = pFile->pSections; p != nullptr; p = p->pNext) {
        if (name.Matches(p->pszName)) return p;
    }
    return nullptr;
}

PROFILE_KEY* FindKey(PROFILE_SECTION* pSection, const char* pszName) {
    GivenName name(pszName);
    for (PROFILE_KEY* p = pSection->pKeys; p != nullptr; p = p->pNext) {
        if (name.Matches(p->pszName)) return p;
    }
    return nullptr;
}

// A name a write function creates: without white space and Ctrl-Z at its
// ends, so that later lookups of the same name find it.
void CreatedName(const char* pszName, const char** pp, size_t* pn) {
    *pp = pszName;
    *pn = std::strlen(pszName);
    TrimRange(pp, pn, true, true);
}

PROFILE_SECTION* FindOrAddSection(PROFILE_FILE* pFile, const char* pszName) {
    PROFILE_SECTION* pSection = FindSection(pFile, pszName);
    if (pSection != nullptr) return pSection;
    const char* p;
    size_t n;
    CreatedName(pszName, &p, &n);
    pSection = NewSection(p, n);
    if (pSection == nullptr) return nullptr;
    PROFILE_SECTION** pp = &pFile->pSections;
    while (*pp != nullptr)
        pp = &(*pp)->pNext;
    *pp = pSection;
    pFile->bChanged = TRUE;
    return pSection;
}

bool AppendKey(PROFILE_SECTION* pSection, const char* pszName, size_t nName, const char* pszValue) {
    const char* pName = pszName;
    TrimRange(&pName, &nName, true, true);
    const char* pValue = pszValue;
    size_t nValue = std::strlen(pszValue);
    TrimRange(&pValue, &nValue, true, false);
    PROFILE_KEY* pKey = NewKey(pName, nName, pValue, nValue);
    if (pKey == nullptr) return false;
    PROFILE_KEY** pp = &pSection->pKeys;
    while (*pp != nullptr)
        pp = &(*pp)->pNext;
    *pp = pKey;
    return true;
}

bool RemoveSection(PROFILE_FILE* pFile, const char* pszName) {
    GivenName name(pszName);
    for (PROFILE_SECTION** pp = &pFile->pSections; *pp != nullptr; pp = &(*pp)->pNext) {
        if (!name.Matches((*pp)->pszName)) continue;
        PROFILE_SECTION* pSection = *pp;
        *pp = pSection->pNext;
        FreeSection(pSection);
        // An empty head section takes the place of a removed one, as it
        // would when the file is read again.
        if (pFile->pSections == nullptr || pFile->pSections->pszName[0] != '\0') {
            PROFILE_SECTION* pHead = NewSection("", 0);
            if (pHead != nullptr) {
                pHead->pNext = pFile->pSections;
                pFile->pSections = pHead;
            }
        }
        return true;
    }
    return false;
}

bool RemoveKey(PROFILE_FILE* pFile, const char* pszSection, const char* pszKey) {
    GivenName section(pszSection), key(pszKey);
    for (PROFILE_SECTION* pSection = pFile->pSections; pSection != nullptr;
         pSection = pSection->pNext) {
        if (!section.Matches(pSection->pszName)) continue;
        for (PROFILE_KEY** pp = &pSection->pKeys; *pp != nullptr; pp = &(*pp)->pNext) {
            if (!key.Matches((*pp)->pszName)) continue;
            PROFILE_KEY* pKey = *pp;
            *pp = pKey->pNext;
            FreeKey(pKey);
            return true;
        }
    }
    return false;
}

bool SetValue(PROFILE_FILE* pFile, const char* pszSection, const char* pszKey,
              const char* pszValue) {
    PROFILE_SECTION* pSection = FindOrAddSection(pFile, pszSection);
    if (pSection == nullptr) return false;
    const char* pValue = pszValue;
    size_t nValue = std::strlen(pszValue);
    TrimRange(&pValue, &nValue, true, false);
    PROFILE_KEY* pKey = FindKey(pSection, pszKey);
    if (pKey == nullptr) {
        if (!AppendKey(pSection, pszKey, std::strlen(pszKey), pValue)) return false;
        pFile->bChanged = TRUE;
        return true;
    }
    if (pKey->pszValue != nullptr && std::strcmp(pKey->pszValue, pValue) == 0) return true;
    char* pszNew = DupRange(pValue, nValue);
    if (pszNew == nullptr) return false;
    if (pKey->bValueApart) clibFree(pKey->pszValue, __FILE__, __LINE__);
    pKey->pszValue = pszNew;
    pKey->bValueApart = true;
    pFile->bChanged = TRUE;
    return true;
}

// Builds a double-zero list in a buffer of nSize bytes (at least 1).
class ZeroList {
public:
    ZeroList(char* pszBuffer, DWORD nSize) : m_psz(pszBuffer), m_nSize(nSize) {}
    // Adds one text made of up to three parts; false once the list was cut.
    bool Add(const char* psz1, const char* psz2 = "", const char* psz3 = "") {
        if (m_bCut) return false;
        const char* parts[3] = {psz1, psz2, psz3};
        size_t nTotal = 0;
        for (const char* p : parts)
            nTotal += std::strlen(p);
        // The text, its zero and the list's final zero must fit.
        m_bCut = m_nPos + nTotal + 1 >= m_nSize;
        size_t nRoom = m_bCut ? (m_nSize >= 2 + m_nPos ? m_nSize - 2 - m_nPos : 0) : nTotal;
        for (const char* p : parts) {
            size_t n = std::strlen(p);
            if (n > nRoom) n = nRoom;
            std::memcpy(m_psz + m_nPos, p, n);
            m_nPos += n;
            nRoom -= n;
        }
        if (m_bCut) {
            // What fitted of the text, then two zeros in the last two bytes.
            if (m_nSize >= 2) {
                m_psz[m_nSize - 2] = '\0';
                m_psz[m_nSize - 1] = '\0';
            } else {
                m_psz[0] = '\0';
            }
            return false;
        }
        m_psz[m_nPos++] = '\0';
        return true;
    }
    // Ends the list; returns the bytes before its final zero.
    DWORD Finish() {
        if (m_bCut) return m_nSize >= 2 ? static_cast<DWORD>(m_nSize - 2) : 0;
        m_psz[m_nPos] = '\0';
        if (m_nPos == 0 && m_nSize >= 2) m_psz[1] = '\0';
        return static_cast<DWORD>(m_nPos);
    }
    bool Empty() const { return m_nPos == 0 && !m_bCut; }

private:
    char* m_psz;
    size_t m_nSize;
    size_t m_nPos = 0;
    bool m_bCut = false;
};

bool IsListedKey(const PROFILE_KEY* pKey) {
    return pKey->pszName[0] != '\0' && pKey->pszName[0] != ';';
}

DWORD SectionNames(PROFILE_FILE* pFile, char* pszBuffer, DWORD nSize) {
    ZeroList list(pszBuffer, nSize);
    for (PROFILE_SECTION* p = pFile->pSections; p != nullptr; p = p->pNext) {
        if (p->pszName[0] != '\0' && !list.Add(p->pszName)) break;
    }
    return list.Finish();
}

// Copies n bytes of a value without its enclosing quotes.
DWORD ProfileCopyValue(const char* pszValue, size_t n, char* pszBuffer, DWORD nSize) {
    if (n >= 2 && (pszValue[0] == '"' || pszValue[0] == '\'') && pszValue[n - 1] == pszValue[0]) {
        ++pszValue;
        n -= 2;
    }
    if (n > nSize - 1) n = nSize - 1;
    std::memcpy(pszBuffer, pszValue, n);
    pszBuffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// The cached file of that name (made full as the profile functions do), or
// NULL; see CProfileAccess::GetProfile.
PROFILE_FILE* CachedProfile(const char* pszFile, bool bCreate) {
    char szPath[MAX_PATH];
    if (!FullPath(pszFile, szPath)) return nullptr;
    return CProfileAccess::Instance().GetProfile(szPath, bCreate);
}

// The section and every "name=value" text of a double-zero list (texts
// without "=" are skipped by the write).
bool IsWritableSectionList(const char* pszSection, const char* pszList) {
    if (!IsWritableSection(pszSection)) return false;
    for (const char* p = pszList; *p; p += std::strlen(p) + 1) {
        const char* pEq = std::strchr(p, '=');
        if (pEq != nullptr &&
            (!IsWritableKey(p, static_cast<size_t>(pEq - p)) || !IsWritableValue(pEq + 1))) {
            return false;
        }
    }
    return true;
}

bool DropRequested(const char* p1, const char* p2, const void* p3, const char* pszFile) {
    if (p1 != nullptr || p2 != nullptr || p3 != nullptr) return false;
    char szPath[MAX_PATH];
    if (FullPath(pszFile, szPath)) CProfileAccess::Instance().Drop(szPath);
    return true;
}

}  // namespace

extern "C" DWORD GetPrivateProfileString(const char* lpAppName, const char* lpKeyName,
                                         const char* lpDefault, char* lpReturnedString, DWORD nSize,
                                         const char* lpFileName) {
    // The default loses its trailing blanks; its first character stays.
    const char* pszDefault = lpDefault == nullptr ? "" : lpDefault;
    size_t nDefault = std::strlen(pszDefault);
    while (nDefault > 1 && pszDefault[nDefault - 1] == ' ')
        --nDefault;

    ProfileLock lock;
    PROFILE_FILE* pFile = CachedProfile(lpFileName, false);
    if (pFile == nullptr) {
        // No file: the default as it is, quotes and all.
        if (lpDefault == nullptr || lpReturnedString == nullptr || nSize == 0) return 0;
        size_t n = nDefault < nSize - 1 ? nDefault : nSize - 1;
        std::memcpy(lpReturnedString, pszDefault, n);
        lpReturnedString[n] = '\0';
        return static_cast<DWORD>(n);
    }
    if (lpReturnedString == nullptr || nSize == 0) return 0;
    if (lpAppName == nullptr) return SectionNames(pFile, lpReturnedString, nSize);
    PROFILE_SECTION* pSection = FindSection(pFile, lpAppName);
    if (lpKeyName != nullptr) {
        PROFILE_KEY* pKey =
            pSection == nullptr || lpKeyName[0] == '\0' ? nullptr : FindKey(pSection, lpKeyName);
        if (pKey == nullptr || pKey->pszValue == nullptr) {
            return ProfileCopyValue(pszDefault, nDefault, lpReturnedString, nSize);
        }
        return ProfileCopyValue(pKey->pszValue, std::strlen(pKey->pszValue), lpReturnedString,
                                nSize);
    }
    if (lpAppName[0] == '\0') {
        lpReturnedString[0] = '\0';
        return 0;
    }
    ZeroList list(lpReturnedString, nSize);
    if (pSection != nullptr) {
        for (PROFILE_KEY* pKey = pSection->pKeys; pKey != nullptr; pKey = pKey->pNext) {
            if (pKey->pszValue != nullptr && IsListedKey(pKey) && !list.Add(pKey->pszName)) break;
        }
    }
    if (list.Empty()) return ProfileCopyValue(pszDefault, nDefault, lpReturnedString, nSize);
    return list.Finish();
}

extern "C" int GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault,
                                    const char* lpFileName) {
    char szValue[30];
    GetPrivateProfileString(lpAppName, lpKeyName, "", szValue, sizeof(szValue), lpFileName);
    if (szValue[0] == '\0') return nDefault;
    long n = std::strtol(szValue, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

extern "C" DWORD GetPrivateProfileSection(const char* lpAppName, char* lpReturnedString,
                                          DWORD nSize, const char* lpFileName) {
    if (lpAppName == nullptr || lpReturnedString == nullptr || nSize == 0) return 0;
    ProfileLock lock;
    PROFILE_FILE* pFile = CachedProfile(lpFileName, false);
    if (pFile == nullptr) return 0;
    ZeroList list(lpReturnedString, nSize);
    PROFILE_SECTION* pSection = FindSection(pFile, lpAppName);
    for (PROFILE_KEY* pKey = pSection == nullptr ? nullptr : pSection->pKeys; pKey != nullptr;
         pKey = pKey->pNext) {
        if (!IsListedKey(pKey)) continue;
        bool bAdded = pKey->pszValue == nullptr ? list.Add(pKey->pszName)
                                                : list.Add(pKey->pszName, "=", pKey->pszValue);
        if (!bAdded) break;
    }
    return list.Finish();
}

extern "C" DWORD GetPrivateProfileSectionNames(char* lpszReturnBuffer, DWORD nSize,
                                               const char* lpFileName) {
    if (lpszReturnBuffer == nullptr || nSize == 0) return 0;
    ProfileLock lock;
    PROFILE_FILE* pFile = CachedProfile(lpFileName, false);
    if (pFile == nullptr) return 0;
    return SectionNames(pFile, lpszReturnBuffer, nSize);
}

extern "C" BOOL GetPrivateProfileStruct(const char* lpszSection, const char* lpszKey,
                                        void* lpStruct, UINT uSizeStruct, const char* lpszFile) {
    if (lpszSection == nullptr || lpszKey == nullptr) return FALSE;
    ProfileLock lock;
    PROFILE_FILE* pFile = CachedProfile(lpszFile, false);
    if (pFile == nullptr) return FALSE;
    PROFILE_SECTION* pSection = FindSection(pFile, lpszSection);
    PROFILE_KEY* pKey = pSection == nullptr ? nullptr : FindKey(pSection, lpszKey);
    if (pKey == nullptr || pKey->pszValue == nullptr) return FALSE;
    const char* pszValue = pKey->pszValue;
    size_t nLen = std::strlen(pszValue);
    if (nLen < 2 || (nLen - 2) / 2 != uSizeStruct) return FALSE;
    for (size_t i = 0; i < nLen; ++i) {
        if (!clib::IsHexDigit(pszValue[i])) return FALSE;
    }
    if (uSizeStruct > 0 && lpStruct == nullptr) return FALSE;
    BYTE* pOut = static_cast<BYTE*>(lpStruct);
    unsigned nSum = 0;
    for (UINT i = 0; i < uSizeStruct; ++i) {
        pOut[i] = clib::HexPairValue(pszValue + 2 * i);
        nSum += pOut[i];
    }
    return clib::HexPairValue(pszValue + nLen - 2) == (nSum & 0xFF);
}

extern "C" BOOL WritePrivateProfileString(const char* lpAppName, const char* lpKeyName,
                                          const char* lpString, const char* lpFileName) {
    ProfileLock lock;
    if (DropRequested(lpAppName, lpKeyName, lpString, lpFileName)) return FALSE;
    if (lpAppName == nullptr) return FALSE;
    if (lpKeyName != nullptr && lpString != nullptr &&
        (!IsWritableSection(lpAppName) || !IsWritableKey(lpKeyName, std::strlen(lpKeyName)) ||
         !IsWritableValue(lpString))) {
        return FALSE;
    }
    PROFILE_FILE* pFile = CachedProfile(lpFileName, true);
    if (pFile == nullptr) return FALSE;
    bool bOk = true;
    if (lpKeyName == nullptr) {
        if (RemoveSection(pFile, lpAppName)) pFile->bChanged = TRUE;
    } else if (lpString == nullptr) {
        if (RemoveKey(pFile, lpAppName, lpKeyName)) pFile->bChanged = TRUE;
    } else {
        bOk = SetValue(pFile, lpAppName, lpKeyName, lpString);
    }
    // A failed write-back keeps the changes for the next one and says so.
    return CProfileAccess::ProfileFlush(pFile) && bOk;
}

extern "C" BOOL WritePrivateProfileSection(const char* lpAppName, const char* lpString,
                                           const char* lpFileName) {
    ProfileLock lock;
    if (DropRequested(lpAppName, nullptr, lpString, lpFileName)) return FALSE;
    if (lpAppName == nullptr) return FALSE;
    if (lpString != nullptr && !IsWritableSectionList(lpAppName, lpString)) return FALSE;
    PROFILE_FILE* pFile = CachedProfile(lpFileName, true);
    if (pFile == nullptr) return FALSE;
    bool bOk = true;
    if (lpString == nullptr) {
        if (RemoveSection(pFile, lpAppName)) pFile->bChanged = TRUE;
    } else {
        GivenName name(lpAppName);
        for (PROFILE_SECTION* p = pFile->pSections; p != nullptr; p = p->pNext) {
            if (name.Matches(p->pszName)) FreeKeys(p);
        }
        PROFILE_SECTION* pSection = FindOrAddSection(pFile, lpAppName);
        bOk = pSection != nullptr;
        for (const char* p = lpString; bOk && *p; p += std::strlen(p) + 1) {
            const char* pEq = std::strchr(p, '=');
            if (pEq == nullptr) continue;
            bOk = AppendKey(pSection, p, static_cast<size_t>(pEq - p), pEq + 1);
        }
        pFile->bChanged = TRUE;
    }
    return CProfileAccess::ProfileFlush(pFile) && bOk;
}

extern "C" BOOL WritePrivateProfileStruct(const char* lpszSection, const char* lpszKey,
                                          const void* lpStruct, UINT uSizeStruct,
                                          const char* lpszFile) {
    if (lpszSection == nullptr && lpszKey == nullptr && lpStruct == nullptr) {
        return WritePrivateProfileString(nullptr, nullptr, nullptr, lpszFile);
    }
    if (lpszSection == nullptr || lpszKey == nullptr) return FALSE;
    if (lpStruct == nullptr && uSizeStruct > 0) return FALSE;
    size_t nText = static_cast<size_t>(uSizeStruct) * 2 + 3;
    char* pszText = static_cast<char*>(clibMalloc(nText, __FILE__, __LINE__));
    if (pszText == nullptr) return FALSE;
    const BYTE* p = static_cast<const BYTE*>(lpStruct);
    unsigned nSum = 0;
    char* q = pszText;
    for (UINT i = 0; i < uSizeStruct; ++i) {
        *q++ = clib::kUpperHex[p[i] >> 4];
        *q++ = clib::kUpperHex[p[i] & 0x0F];
        nSum += p[i];
    }
    *q++ = clib::kUpperHex[(nSum >> 4) & 0x0F];
    *q++ = clib::kUpperHex[nSum & 0x0F];
    *q = '\0';
    BOOL bResult = WritePrivateProfileString(lpszSection, lpszKey, pszText, lpszFile);
    clibFree(pszText, __FILE__, __LINE__);
    return bResult;
}

extern "C" DWORD GetProfileString(const char* lpAppName, const char* lpKeyName,
                                  const char* lpDefault, char* lpReturnedString, DWORD nSize) {
    return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                   kDefaultFile);
}

extern "C" int GetProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault) {
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, kDefaultFile);
}

extern "C" DWORD GetProfileSection(const char* lpAppName, char* lpReturnedString, DWORD nSize) {
    return GetPrivateProfileSection(lpAppName, lpReturnedString, nSize, kDefaultFile);
}

extern "C" BOOL WriteProfileString(const char* lpAppName, const char* lpKeyName,
                                   const char* lpString) {
    return WritePrivateProfileString(lpAppName, lpKeyName, lpString, kDefaultFile);
}

extern "C" BOOL WriteProfileSection(const char* lpAppName, const char* lpString) {
    return WritePrivateProfileSection(lpAppName, lpString, kDefaultFile);
}

extern "C" BOOL WritePrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nValue,
                                       const char* lpFileName) {
    char szValue[32];
    clibSafeSprintf(szValue, sizeof(szValue), "%d", nValue);
    return WritePrivateProfileString(lpAppName, lpKeyName, szValue, lpFileName);
}
