// The data set object: construction and teardown, the opening operations,
// the field list, line seeking, the return number and the value pipeline.
#include "data/ix/IXCommon.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/clib/Alloc.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXLog.h"

using namespace ixcommon;

namespace {

// Package options of the openers.
constexpr DWORD kNodeWriteHeaded = 0x912;
constexpr DWORD kNodeWriteDict = 0x11;
constexpr DWORD kHostAnswerHeaded = 0x520;
constexpr DWORD kStrictDropped = 0x8D0;
constexpr DWORD kRecordSetWrite = 0x830;
constexpr DWORD kHeadedRecordSetDropped = 0x4C0;
// ModifyStyle masks both of its arguments with these low six bits, so the style bits above them
// can be set only by an opening call.
constexpr DWORD kStyleBits = 0x3F;
// ModifyPkgOpt works on bits 8 to 15 alone; the lower byte of the package options stays as the
// opening left it.
constexpr DWORD kPkgOptSwitches = 0xFF00;
constexpr int kNumberText = 260;

// A dictionary whose format word says it holds no usable structures.
bool DictServesStructs(const CIXDict* pDict) {
    if (pDict == nullptr) return false;
    // The low four bits of the format word decide, and 1, 2 and 3 mean no structures. A format of
    // 0x12 gives 2 and is turned down, while 0x10 gives 0 and is accepted.
    WORD wForm = pDict->GetFormat() & 0x0F;
    return wForm < 1 || wForm > 3;
}

}  // namespace

// ClearState tests m_bOwnBuffer and frees through the matrix and buffer pointers, so those members
// need their initial values before the constructor body runs. Any new pointer freed there needs
// one too.
CIXCommon::CIXCommon(const CIXDict* pDict, CWtCache* pCache, BYTE cOption)
    : m_pDict(pDict), m_pCache(pCache), m_cOption(cOption) {
    ClearState();
}

// The cookies buffer is borrowed from the caller. ClearState does not name it among what it frees
// or zeroes.
CIXCommon::CIXCommon(const CIXDict* pDict, void* pCookiesBuf, DWORD dwCookiesCapacity,
                     DWORD dwCookiesUsed, BYTE cOption)
    : m_pDict(pDict),
      m_pCookiesBuf(static_cast<BYTE*>(pCookiesBuf)),
      m_dwCookiesCapacity(dwCookiesCapacity),
      m_dwCookiesUsed(dwCookiesUsed),
      m_cOption(cOption) {
    ClearState();
}

CIXCommon::~CIXCommon() {
    ClearState();
}

void CIXCommon::Reset() {
    ClearState();
}

// Returns the object to its state before any opening, for the constructors, Reset and the
// destructor alike. Each freed pointer is set to NULL because Reset is followed sooner or later by
// the destructor, which runs this again. The dictionary, cache and option byte are kept, so the
// object can be opened again after a Reset.
void CIXCommon::ClearState() {
    ForgetRow();
    clibFree(m_ppszMatrix, __FILE__, __LINE__);
    m_ppszMatrix = nullptr;
    m_dwMatrixRows = 0;
    m_dwMatrixCols = 0;
    m_aFieldInfos.Free();
    // A buffer that was passed in by the caller stays the caller's; only one marked as owned is
    // released here.
    if (m_bOwnBuffer) clibFree(m_pBuffer, __FILE__, __LINE__);
    m_bHoldsSecret = false;
    m_pBuffer = nullptr;
    m_dwLength = 0;
    m_dwCapacity = 0;
    m_bOwnBuffer = false;
    m_dwStyle = 0;
    m_dwPkgOpt = 0;
    std::strcpy(m_szStructName, "0");
    m_bClosed = false;
    m_bInitialized = false;
    m_bRowStarted = false;
    m_wFieldNum = 0;
    FieldsChanged();
    m_dwKeyPoolUsed = 0;
    m_dwCurLine = 0;
    m_dwFatalError = 0;
    m_dwLastError = 0;
}

// --- Failures -------------------------------------------------------------

void CIXCommon::Trace(const char* pszOp, const char* pszMessage) const {
    if (!IXGetLogSwitch()) return;
    IXTrace("CIXCommon::%s:%s\n", pszOp, pszMessage);
}

// Records a failure that does not stop later writes: it sets the last error and leaves the fatal
// error alone. It returns false so that callers can end with "return Refuse(...)".
bool CIXCommon::Refuse(const char* pszOp, const char* pszMessage, DWORD dwLastError) {
    m_dwLastError = dwLastError;
    Trace(pszOp, pszMessage);
    return false;
}

// Records a failure that sticks. CheckWrite turns down further writes as long as m_dwFatalError is
// set, and InitBuffer passes through CheckWrite as well, so it takes a new opening or a Reset to
// write again.
bool CIXCommon::Fatal(const char* pszOp, const char* pszMessage, DWORD dwFatal) {
    m_dwFatalError = dwFatal;
    Trace(pszOp, pszMessage);
    return false;
}

bool CIXCommon::CheckWrite(const char* pszOp) {
    // The fatal error is tested before the mode, and its refusal leaves m_dwLastError as it was,
    // so the first cause remains readable.
    if (m_dwFatalError != 0) {
        Trace(pszOp, kFatalSet);
        return false;
    }
    if (!IsWriteMode()) return Refuse(pszOp, kWriteForbidden, IXERR_NOT_ALLOWED);
    return true;
}

bool CIXCommon::CheckWriteKind(const char* pszOp, bool bRequest) {
    if (!CheckWrite(pszOp)) return false;
    // With bRequest the package must be a request; without it the package must be of a kind that
    // carries a summary line.
    bool bFits = bRequest ? Kind() == IXPKGTYPE_REQUEST : HasSummary();
    if (!bFits) return Refuse(pszOp, kKindUnsupported, IXERR_NOT_ALLOWED);
    return true;
}

const char* CIXCommon::GetFatalErrorText(DWORD dwFatal) {
    switch (dwFatal) {
        case IXFATAL_BUFFER_FULL:
            return kFatalBufferFull;
        case IXFATAL_ENCRYPT:
            return kFatalEncipher;
        case IXFATAL_BASE64:
            return kFatalBase64;
        case IXFATAL_ESCAPE:
            return kFatalEscape;
        case IXFATAL_STACK:
            return kFatalStack;
        case IXFATAL_TOO_LONG:
            return kFatalTooLong;
        case IXFATAL_SUMMARY:
            return kFatalSummary;
        case IXFATAL_ATTACH:
            return kFatalAttach;
        default:
            return kFatalOther;
    }
}

// --- Opening ----------------------------------------------------------------

WORD CIXCommon::StructNumber() const {
    // Reads the leading decimal digits of the name. A name without them, such as the empty one of
    // CreateStructNaked, gives structure number 0.
    return static_cast<WORD>(std::strtol(m_szStructName, nullptr, 10));
}

// The common end of all openers. It checks the buffer, drops what the earlier text owned, resets
// the row, field and error state, reads the header on the read side and then gets the field list
// from the text or the dictionary. A refused buffer leaves the earlier text untouched; a later
// failure has already replaced it and leaves m_bInitialized false.
bool CIXCommon::CreateStructAs(const char* pszStructName, char* pBuffer, DWORD dwLength,
                               DWORD dwCapacity, DWORD dwStyle, DWORD dwPkgOpt) {
    const char* const kOp = "CreateStructAs";
    bool bGrowable = (dwStyle & IXSTYLE_GROWABLE) != 0;
    // A growable text may start with no buffer and no capacity. In any style, a length without a
    // buffer or a length beyond the capacity is refused.
    if ((!bGrowable && (pBuffer == nullptr || dwCapacity == 0)) ||
        (pBuffer == nullptr && dwLength > 0) || dwLength > dwCapacity) {
        Trace(kOp, kBufferTooSmall);
        return false;
    }

    // What belonged to the earlier text goes with it.
    bool bKeepOwned = m_bOwnBuffer && pBuffer == m_pBuffer;
    // A caller may hand back the very buffer this object owns. The pointers are compared before
    // the release so that such a buffer survives, and m_bOwnBuffer then stays set for it.
    if (m_bOwnBuffer && !bKeepOwned) clibFree(m_pBuffer, __FILE__, __LINE__);
    clibFree(m_ppszMatrix, __FILE__, __LINE__);
    m_ppszMatrix = nullptr;
    m_dwMatrixRows = 0;
    m_dwMatrixCols = 0;

    m_dwStyle = dwStyle;
    m_dwPkgOpt = dwPkgOpt;
    // A name longer than the field is cut to kIXStructNameSize - 1 bytes, which leaves room for
    // the NUL; NULL becomes the empty name.
    size_t nName = pszStructName != nullptr ? strnlen(pszStructName, kIXStructNameSize - 1) : 0;
    if (nName > 0) std::memcpy(m_szStructName, pszStructName, nName);
    m_szStructName[nName] = '\0';

    m_pBuffer = pBuffer;
    m_dwLength = dwLength;
    m_dwCapacity = dwCapacity;
    m_bOwnBuffer = bKeepOwned;
    ForgetRow();
    m_wFieldNum = 0;
    FieldsChanged();
    m_dwKeyPoolUsed = 0;
    m_aFieldInfos.SetCount(0);
    m_bInitialized = false;
    m_bRowStarted = false;
    m_dwCurLine = 0;
    m_dwFatalError = 0;
    m_dwLastError = 0;
    // A text opened for writing has no trailer to recognise until it is
    // closed; one opened for reading is closed from the start.
    m_bClosed = false;

    DWORD dwMode = dwStyle & IXSTYLE_MODEMASK;
    bool bReadSide = (dwStyle & IXSTYLE_WRITEMODES) == 0;
    if (bReadSide) {
        // A length that counts the closing NUL is shortened by one, so four bytes "abc" plus NUL
        // become length 3. The trailer and line searches then start from the real end of the text.
        if (m_dwLength > 0 && m_pBuffer[m_dwLength - 1] == '\0') --m_dwLength;
        // TrailerSize answers 0 while this flag is false, so it is set before the text is measured
        // for the header.
        m_bClosed = true;
        // The header is read before the trailer, never inside it.
        const char* pszError = IXReadHeader(m_pBuffer, SearchEnd(), &m_dwPkgOpt, m_szStructName);
        if (pszError != nullptr) {
            if (IXGetLogSwitch()) IXTrace("%s\n", pszError);
            return false;
        }
    }

    // The form decides where the fields come from. A headed text being read brings its own field
    // line, a headed text being written takes the dictionary's structure unless IXPKGOPT_NODICT is
    // set, and the dictionary form needs the dictionary in both directions.
    switch (IXForm(m_dwPkgOpt)) {
        case IXPKGVER_HEADED:
            if (dwMode == IXSTYLE_NAKED) break;
            if (bReadSide) {
                if (!ReadFieldLine()) return false;
                break;
            }
            if (dwMode != IXSTYLE_WRITE) {
                Trace(kOp, kBadOpenMode);
                return false;
            }
            // Without a dictionary the field list starts empty and is filled by the AddField calls
            // that follow.
            if (m_dwPkgOpt & IXPKGOPT_NODICT) break;
            if (!LoadStructFromDict(false, kNoDictDefined, kGetStructError, kReverseError,
                                    kInfosError)) {
                return false;
            }
            break;
        case IXPKGVER_DICT:
            if (dwMode == IXSTYLE_NAKED) break;
            if (!LoadStructFromDict(IsReadMode(), kDictFormNoDict, kMapStructFailed, kReverseFailed,
                                    kInfosFailed)) {
                return false;
            }
            break;
        default:
            Trace(kOp, kBadForm);
            return false;
    }

    // Set before the read-side steps below, because field getters such as GetFieldNum answer with
    // 0 or NULL until it is true.
    m_bInitialized = true;
    if (IsReadMode()) {
        if (m_pCache != nullptr && Kind() == IXPKGTYPE_ANSWER) SaveCookiesFields(false);
        // Places the cursor on the first row. A text without rows keeps the cursor at 0 and still
        // opens successfully, since no rows is a valid answer.
        if (!IsContentEmpty()) HardSeekTo(GetHeaderLineCount());
    }
    return true;
}

// Parses the field line into a temporary list, copies it to the members and then lets the
// dictionary select and reorder the fields. The order matters: the keys are known by text column,
// and the reordering would lose that link if it were not saved in between.
bool CIXCommon::ReadFieldLine() {
    const char* const kOp = "CreateStructAs";
    IXLineEnd eol = LineEnd();
    int nEnd = SearchEnd();
    int nOffset = IXFindLine(m_pBuffer, nEnd, eol, IXFieldLine(m_dwPkgOpt));
    // The list lives on the heap and is released on each return path; a failed allocation is
    // reported as a failed opening instead of an exception.
    std::unique_ptr<IXFieldList> pList(new (std::nothrow) IXFieldList);
    if (pList == nullptr) {
        Trace(kOp, kAddInfoFailed);
        return false;
    }
    const char* pszError = IXReadFieldLine(m_pBuffer, nEnd, eol, nOffset, m_dwPkgOpt, pList.get());
    bool bInfos = (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) != 0;
    if (pszError == nullptr && bInfos && !m_aFieldInfos.AppendArray(pList->aInfo, pList->nCount)) {
        Trace(kOp, kAddInfoFailed);
        return false;
    }
    if (pszError != nullptr) {
        if (IXGetLogSwitch()) IXTrace("%s\n", pszError);
        return false;
    }

    m_wFieldNum = static_cast<WORD>(pList->nCount);
    FieldsChanged();
    std::memcpy(m_szKeyPool, pList->szKeyPool, static_cast<size_t>(pList->nKeyPoolUsed));
    m_dwKeyPoolUsed = static_cast<DWORD>(pList->nKeyPoolUsed);
    // At first field i sits in column i of the text. A negative key offset from the parser means
    // that the column has no key and becomes kIXNoField.
    for (int i = 0; i < pList->nCount; ++i) {
        m_aFieldRefs[i] = {0, pList->awFieldID[i], 0};
        m_awFieldIdxs[i] = static_cast<WORD>(i);
        m_awKeys[i] = pList->anKey[i] >= 0 ? static_cast<WORD>(pList->anKey[i]) : kIXNoField;
    }
    pList.reset();
    if (!InitReverseIdxs()) {
        Trace(kOp, kReverseError);
        return false;
    }
    // Without a dictionary the order of the text stands, and the tables built above are final.
    if (m_pDict == nullptr) return true;

    // The dictionary may pick and reorder the fields; each key stays with
    // its column.
    WORD awKeyByColumn[kIXMaxStructFields];
    for (int c = 0; c < kIXMaxStructFields; ++c)
        awKeyByColumn[c] = kIXNoField;
    // With keys A, B, C in columns 0, 1, 2 and a dictionary that answers with columns {2, 0}, the
    // loop after the remapping gives field 0 the key C and field 1 the key A.
    for (int i = 0; i < m_wFieldNum; ++i)
        awKeyByColumn[m_awFieldIdxs[i]] = m_awKeys[i];
    // The descriptions go along whenever the text carries them, so that they
    // stay one per field.
    IXFieldInfo* pInfos =
        bInfos && m_aFieldInfos.GetCount() == m_wFieldNum ? m_aFieldInfos.GetData() : nullptr;
    WORD wCount = m_wFieldNum;
    if (!m_pDict->RemapMappedStructInfo(StructNumber(), kIXMaxStructFields, m_aFieldRefs,
                                        m_awFieldIdxs, pInfos, &wCount) ||
        wCount > kIXMaxStructFields) {
        // The remapping works directly on the member arrays, so after a failure their content is
        // not to be used; a count of 0 hides it.
        m_wFieldNum = 0;
        FieldsChanged();
        Trace(kOp, kRemapError);
        return false;
    }
    m_wFieldNum = wCount;
    FieldsChanged();
    if (pInfos != nullptr) m_aFieldInfos.SetCount(wCount);
    for (int i = 0; i < m_wFieldNum; ++i) {
        WORD wColumn = m_awFieldIdxs[i];
        m_awKeys[i] = wColumn < kIXMaxStructFields ? awKeyByColumn[wColumn] : kIXNoField;
    }
    // The reverse table still describes the order of the text and has to be built again for the
    // dictionary's order.
    if (!InitReverseIdxs()) {
        Trace(kOp, kReverseError);
        return false;
    }
    return true;
}

// Fills the field list from the dictionary's structure with the number in m_szStructName. The
// message texts are parameters because the two forms report the same failures with different
// words.
bool CIXCommon::LoadStructFromDict(bool bUseMap, const char* pszNoDict, const char* pszGetStruct,
                                   const char* pszReverse, const char* pszInfos) {
    const char* const kOp = "CreateStructAs";
    if (!DictServesStructs(m_pDict)) {
        Trace(kOp, pszNoDict);
        return false;
    }
    WORD wCount = 0;
    FieldsChanged();
    if (!m_pDict->GetStructInfoWithMap(StructNumber(), kIXMaxStructFields, m_aFieldRefs,
                                       m_awFieldIdxs, &wCount, bUseMap) ||
        wCount > kIXMaxStructFields) {
        Trace(kOp, pszGetStruct);
        return false;
    }
    m_wFieldNum = wCount;
    // The dictionary supplies no keys, so those left by an earlier text are wiped for the
    // positions in use.
    for (int i = 0; i < m_wFieldNum; ++i)
        m_awKeys[i] = kIXNoField;
    if (!InitReverseIdxs()) {
        m_wFieldNum = 0;
        Trace(kOp, pszReverse);
        return false;
    }
    if (!InitFieldInfosFromDict()) {
        Trace(kOp, pszInfos);
        return false;
    }
    return true;
}

bool CIXCommon::OpenAs(const char* pszOp, const char* pszStructName, char* pBuffer, DWORD dwLength,
                       DWORD dwCapacity, DWORD dwMode, DWORD dwPkgOpt) {
    // Replaces the open mode and keeps the other style bits, so switches set by an earlier opening
    // or by ModifyStyle carry over to the next text.
    DWORD dwStyle = (m_dwStyle & ~IXSTYLE_MODEMASK) | dwMode;
    if (CreateStructAs(pszStructName, pBuffer, dwLength, dwCapacity, dwStyle, dwPkgOpt)) {
        return true;
    }
    Trace(pszOp, kCreateFailed);
    return false;
}

bool CIXCommon::CreateStruct(WORD wStructNo, char* pBuffer, DWORD dwLength, DWORD dwCapacity,
                             DWORD dwStyle, DWORD dwPkgOpt) {
    char szName[kIXStructNameSize];
    std::snprintf(szName, sizeof(szName), "%d", wStructNo);
    return CreateStructAs(szName, pBuffer, dwLength, dwCapacity, dwStyle, dwPkgOpt);
}

bool CIXCommon::CreateStructToNodeWrite(const char* pszStructName, char* pBuffer,
                                        DWORD dwCapacity) {
    // With usable structures in the dictionary the text can go without its own field descriptions;
    // otherwise the headed options are used.
    DWORD dwPkgOpt = DictServesStructs(m_pDict) ? kNodeWriteDict : kNodeWriteHeaded;
    return OpenAs("CreateStructToNodeWrite", pszStructName, pBuffer, 0, dwCapacity, IXSTYLE_WRITE,
                  dwPkgOpt);
}

bool CIXCommon::CreateStructToHostRead(const char* pszStructName, char* pBuffer, DWORD dwLength) {
    // The length serves as capacity too, so nothing past the given text counts as room. Only the
    // package type is given here; CreateStructAs hands the option word to the header reader, which
    // can complete it from the text.
    return OpenAs("CreateStructToHostRead", pszStructName, pBuffer, dwLength, dwLength,
                  IXSTYLE_READ, IXPKGTYPE_REQUEST);
}

bool CIXCommon::CreateStructToNodeRead(const char* pszStructName, char* pBuffer, DWORD dwLength) {
    return OpenAs("CreateStructToNodeRead", pszStructName, pBuffer, dwLength, dwLength,
                  IXSTYLE_READ, IXPKGTYPE_ANSWER);
}

bool CIXCommon::CreateStructToHostWrite(const char* pszStructName, char* pBuffer, DWORD dwCapacity,
                                        DWORD dwRequestOpt, bool bStrict) {
    // The answer keeps the options of its request apart from the type. The strict mask 0x8D0
    // shares no bit with the headed additions 0x520, so taking it away afterwards leaves those
    // additions whole.
    DWORD dwPkgOpt = dwRequestOpt & ~IXPKGOPT_TYPEMASK;
    dwPkgOpt |= (dwPkgOpt & IXPKGOPT_HEADEDFORMS) ? kHostAnswerHeaded : IXPKGTYPE_ANSWER;
    if (bStrict) dwPkgOpt &= ~kStrictDropped;
    return OpenAs("CreateStructToHostWrite", pszStructName, pBuffer, 0, dwCapacity, IXSTYLE_WRITE,
                  dwPkgOpt);
}

void CIXCommon::InheritFrom(const CIXCommon& parent) {
    // The dictionary and cache are shared with the parent by pointer, and ClearState releases
    // neither, so they have to outlive this object's use of them.
    m_pDict = parent.m_pDict;
    m_pCache = parent.m_pCache;
    SetCookiesBuffer(parent.m_pCookiesBuf, parent.m_dwCookiesCapacity, parent.m_dwCookiesUsed);
}

bool CIXCommon::CreateStructToRSWrite(const char* pszStructName, char* pBuffer, DWORD dwCapacity,
                                      bool bInherit, const CIXCommon* pParent) {
    const char* const kOp = "CreateStructToRSWrite";
    // The parent is needed even without bInherit, because the package options of the record set
    // are derived from it.
    if (pParent == nullptr) {
        Trace(kOp, kNoParent);
        return false;
    }
    if (bInherit) InheritFrom(*pParent);
    DWORD dwPkgOpt = (pParent->m_dwPkgOpt & ~(IXPKGOPT_TYPEMASK | IXPKGOPT_NODICT));
    dwPkgOpt |= kRecordSetWrite;
    // Runs after the additions, and no addition is lost by it: 0x830 and 0x4C0 have no bit in
    // common.
    if (dwPkgOpt & IXPKGOPT_HEADEDFORMS) dwPkgOpt &= ~kHeadedRecordSetDropped;
    return OpenAs(kOp, pszStructName, pBuffer, 0, dwCapacity, IXSTYLE_WRITE, dwPkgOpt);
}

bool CIXCommon::CreateStructToRSRead(const char* pszStructName, char* pBuffer, DWORD dwLength,
                                     bool bInherit, const CIXCommon* pParent) {
    const char* const kOp = "CreateStructToRSRead";
    if (pParent == nullptr) {
        Trace(kOp, kNoParent);
        return false;
    }
    if (bInherit) InheritFrom(*pParent);
    DWORD dwPkgOpt = (pParent->m_dwPkgOpt & ~IXPKGOPT_TYPEMASK) | IXPKGTYPE_RECORDSET;
    return OpenAs(kOp, pszStructName, pBuffer, dwLength, dwLength, IXSTYLE_READ, dwPkgOpt);
}

bool CIXCommon::CreateStructNaked(char* pBuffer, DWORD dwLength) {
    return OpenAs("CreateStructNaked", nullptr, pBuffer, dwLength, dwLength, IXSTYLE_NAKED,
                  IXPKGTYPE_ANSWER);
}

// The overloads by structure number name the structure "%d".
#define IX_BY_NUMBER(call)                                  \
    char szName[kIXStructNameSize];                         \
    std::snprintf(szName, sizeof(szName), "%d", wStructNo); \
    return call

bool CIXCommon::CreateStructToNodeWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity) {
    IX_BY_NUMBER(CreateStructToNodeWrite(szName, pBuffer, dwCapacity));
}
bool CIXCommon::CreateStructToHostRead(WORD wStructNo, char* pBuffer, DWORD dwLength) {
    IX_BY_NUMBER(CreateStructToHostRead(szName, pBuffer, dwLength));
}
bool CIXCommon::CreateStructToNodeRead(WORD wStructNo, char* pBuffer, DWORD dwLength) {
    IX_BY_NUMBER(CreateStructToNodeRead(szName, pBuffer, dwLength));
}
bool CIXCommon::CreateStructToHostWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity,
                                        DWORD dwRequestOpt, bool bStrict) {
    IX_BY_NUMBER(CreateStructToHostWrite(szName, pBuffer, dwCapacity, dwRequestOpt, bStrict));
}
bool CIXCommon::CreateStructToRSWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity,
                                      bool bInherit, const CIXCommon* pParent) {
    IX_BY_NUMBER(CreateStructToRSWrite(szName, pBuffer, dwCapacity, bInherit, pParent));
}
bool CIXCommon::CreateStructToRSRead(WORD wStructNo, char* pBuffer, DWORD dwLength, bool bInherit,
                                     const CIXCommon* pParent) {
    IX_BY_NUMBER(CreateStructToRSRead(szName, pBuffer, dwLength, bInherit, pParent));
}

#undef IX_BY_NUMBER

// --- Words ----------------------------------------------------------------

bool CIXCommon::ModifyStyle(DWORD dwAdd, DWORD dwRemove) {
    ForgetRow();
    // Removal comes first, so a bit named in both arguments ends up set. Style 0x05 with 0x02
    // added and 0x04 removed gives 0x03.
    m_dwStyle = (m_dwStyle & ~(dwRemove & kStyleBits)) | (dwAdd & kStyleBits);
    return true;
}

bool CIXCommon::ModifyPkgOpt(DWORD dwAdd, DWORD dwRemove) {
    m_dwPkgOpt = (m_dwPkgOpt & ~(dwRemove & kPkgOptSwitches)) | (dwAdd & kPkgOptSwitches);
    return true;
}

// --- Fields ---------------------------------------------------------------

WORD CIXCommon::GetFieldNum() const {
    if (!m_bInitialized) {
        Trace("GetFieldNum", kNotInitialized);
        return 0;
    }
    return m_wFieldNum;
}

WORD CIXCommon::GetFieldIDAt(WORD wPos) const {
    if (!m_bInitialized) {
        Trace("GetFieldIDAt", kNotInitialized);
        return 0;
    }
    if (wPos >= m_wFieldNum) {
        Trace("GetFieldIDAt", kFieldMissing);
        return 0;
    }
    return m_aFieldRefs[wPos].m_wFieldID;
}

const char* CIXCommon::GetFieldKeyAt(WORD wPos) const {
    if (!m_bInitialized) {
        Trace("GetFieldKeyAt", kNotInitialized);
        return nullptr;
    }
    if (wPos >= m_wFieldNum) {
        Trace("GetFieldKeyAt", kFieldMissing);
        return nullptr;
    }
    // Keys are kept as offsets into one pool. The returned pointer leads into that pool, so it is
    // good only until the field list is set up anew.
    return m_awKeys[wPos] != kIXNoField ? m_szKeyPool + m_awKeys[wPos] : nullptr;
}

WORD CIXCommon::GetFieldMappedIDAt(WORD wPos) const {
    if (wPos >= m_wFieldNum) return 0;
    const IXFieldRef& ref = m_aFieldRefs[wPos];
    // A mapped ID of 0 means that no mapping was given, and the field's own ID takes its place.
    return ref.m_wMappedID != 0 ? ref.m_wMappedID : ref.m_wFieldID;
}

namespace {

static_assert((2 * kIXMaxStructFields & (2 * kIXMaxStructFields - 1)) == 0,
              "the ID index masks with its size");

// nSlots must be a power of two for the mask to work. The largest product, 65535 * 40503, still
// fits 32 unsigned bits. In a table of 256 slots ID 1 gives 40503 >> 8 = 158 and ID 2 gives 316,
// masked to 60.
int IDSlot(WORD wFieldID, int nSlots) {
    // Field IDs come in runs; the multiplier spreads a run over the table.
    return static_cast<int>((wFieldID * 40503u) >> 8) & (nSlots - 1);
}

}  // namespace

// Slots hold the position plus one, so that 0 can mean an empty slot. A taken slot sends the
// search on to the next one, wrapping at the end. The loop stops only at an empty slot or the same
// ID, so the table must have more slots than there can be fields.
void CIXCommon::IndexField(WORD wPos) const {
    const WORD wFieldID = m_aFieldRefs[wPos].m_wFieldID;
    for (int i = IDSlot(wFieldID, kIDSlots);; i = (i + 1) & (kIDSlots - 1)) {
        WORD wSlot = m_awIDSlots[i];
        if (wSlot == 0) {
            m_awIDSlots[i] = static_cast<WORD>(wPos + 1);
            return;
        }
        if (m_aFieldRefs[wSlot - 1].m_wFieldID == wFieldID) return;  // the first stays
    }
}

void CIXCommon::BuildIDIndex() const {
    // Entries are never removed one by one. Clearing the whole table keeps the probe chains
    // unbroken, which the lookup relies on when it stops at an empty slot.
    std::memset(m_awIDSlots, 0, sizeof(m_awIDSlots));
    for (WORD i = 0; i < m_wFieldNum; ++i)
        IndexField(i);
    m_bIDIndexValid = true;
}

WORD CIXCommon::FindFieldIndexByID(WORD wFieldID) const {
    // Short lists are scanned directly; longer ones use the index, built at the first lookup that
    // finds it invalid. Both ways give the first position when an ID occurs twice.
    if (m_wFieldNum < kIDIndexMinFields) {
        for (WORD i = 0; i < m_wFieldNum; ++i) {
            if (m_aFieldRefs[i].m_wFieldID == wFieldID) return i;
        }
        return kIXNoField;
    }
    if (!m_bIDIndexValid) BuildIDIndex();
    for (int i = IDSlot(wFieldID, kIDSlots);; i = (i + 1) & (kIDSlots - 1)) {
        WORD wSlot = m_awIDSlots[i];
        if (wSlot == 0) return kIXNoField;
        if (m_aFieldRefs[wSlot - 1].m_wFieldID == wFieldID) return static_cast<WORD>(wSlot - 1);
    }
}

WORD CIXCommon::FindFieldIndexByKey(const char* pszKey) const {
    if (pszKey == nullptr) return kIXNoField;
    // Keys compare without regard to case, and the first match wins. Fields without a key are
    // skipped, as their offset does not point into the pool.
    for (WORD i = 0; i < m_wFieldNum; ++i) {
        if (m_awKeys[i] != kIXNoField && strcasecmp(m_szKeyPool + m_awKeys[i], pszKey) == 0) {
            return i;
        }
    }
    return kIXNoField;
}

const IXFieldInfo* CIXCommon::GetFieldInfoAt(WORD wPos) const {
    // The descriptions may be fewer than the fields, or none at all when the package does not
    // carry them, so their count is checked separately.
    if (!m_bInitialized || wPos >= m_wFieldNum || wPos >= m_aFieldInfos.GetCount()) {
        return nullptr;
    }
    return &m_aFieldInfos[wPos];
}

const IXFieldInfo* CIXCommon::GetFieldInfoByID(WORD wFieldID) const {
    WORD wPos = FindFieldIndexByID(wFieldID);
    return wPos != kIXNoField ? GetFieldInfoAt(wPos) : nullptr;
}

// Builds the inverse of m_awFieldIdxs, from text column to field position. Columns {2, 0} give
// entry 2 the value 0 and entry 0 the value 1; the other columns hold kIXNoField, which marks them
// as not wanted.
bool CIXCommon::InitReverseIdxs() {
    for (int c = 0; c < kIXMaxStructFields; ++c)
        m_awReverseIdxs[c] = kIXNoField;
    for (WORD n = 0; n < m_wFieldNum; ++n) {
        WORD wColumn = m_awFieldIdxs[n];
        // Checked before the store, since the column is used as an index into a table of
        // kIXMaxStructFields entries.
        if (wColumn >= kIXMaxStructFields) {
            Trace("InitReverseIdxs", kTooManyFields);
            return false;
        }
        m_awReverseIdxs[wColumn] = n;
    }
    return true;
}

bool CIXCommon::InitFieldInfosFromDict() {
    if (m_pDict == nullptr) {
        Trace("InitFieldInfosFromDict", kNoDictSet);
        return false;
    }
    m_aFieldInfos.SetCount(0);
    // The mapper's redefinitions count only for texts being read.
    bool bUseMap = IsReadMode();
    for (WORD n = 0; n < m_wFieldNum; ++n) {
        WORD wScope = m_aFieldRefs[n].m_wStructID;
        WORD wFieldID = m_aFieldRefs[n].m_wFieldID;
        const IXFieldInfo* pInfo = m_pDict->GetFieldInfoWithMap(wScope, wFieldID, bUseMap);
        // The description belonging to the field's own structure takes precedence; scope 0 is the
        // fallback for fields that the structure does not describe itself.
        if (pInfo == nullptr) pInfo = m_pDict->GetFieldInfoWithMap(0, wFieldID, bUseMap);
        if (pInfo == nullptr) {
            Trace("InitFieldInfosFromDict", kFieldMissing);
            return false;
        }
        int nCount = m_aFieldInfos.GetCount();
        // Grows by doubling, so that long lists are not moved for each field: 4 full entries ask
        // for 9 plus the grow-by value. The sum is formed in 64 bits and cannot overflow there.
        if (nCount >= m_aFieldInfos.GetCapacity() &&
            !m_aFieldInfos.Reserve(2LL * nCount + 1 + m_dwFieldInfoGrowBy)) {
            Trace("InitFieldInfosFromDict", kAddInfoFailed);
            return false;
        }
        m_aFieldInfos.Append(*pInfo);
    }
    return true;
}

// The pool bytes a key will take, its NUL included: "ab" needs 3. NULL, or a package without keys,
// needs none, which lets AddFieldDynamic use the result in its room check without further cases.
int CIXCommon::KeyLength(const char* pszKey) const {
    return pszKey != nullptr && (m_dwPkgOpt & IXPKGOPT_FIELDKEYS)
               ? static_cast<int>(std::strlen(pszKey)) + 1
               : 0;
}

bool CIXCommon::StoreKey(WORD wPos, const char* pszKey) {
    if (!(m_dwPkgOpt & IXPKGOPT_FIELDKEYS)) return true;
    if (pszKey == nullptr) {
        m_awKeys[wPos] = kIXNoField;
        return true;
    }
    // Keys are appended and never overwritten in place. Giving a field a new key leaves the old
    // text in the pool, so repeated changes use up room until the pool is reset.
    int nBytes = KeyLength(pszKey);
    if (m_dwKeyPoolUsed + nBytes > static_cast<DWORD>(kIXKeyPoolSize)) return false;
    std::memcpy(m_szKeyPool + m_dwKeyPoolUsed, pszKey, static_cast<size_t>(nBytes));
    m_awKeys[wPos] = static_cast<WORD>(m_dwKeyPoolUsed);
    m_dwKeyPoolUsed += nBytes;
    return true;
}

WORD CIXCommon::AppendField(WORD wFieldID) {
    // The limit is not tested here; the caller must have made sure that m_wFieldNum is below
    // kIXMaxStructFields. An appended field takes the column equal to its position.
    WORD wPos = m_wFieldNum++;
    m_aFieldRefs[wPos] = {0, wFieldID, 0};
    // The field's ID is already stored at this point, as IndexField reads it from there. An index
    // not yet built is left for the next lookup to build.
    if (m_bIDIndexValid) IndexField(wPos);
    m_awKeys[wPos] = kIXNoField;
    m_awFieldIdxs[wPos] = wPos;
    m_awReverseIdxs[wPos] = wPos;
    return wPos;
}

// Appends a field or, when the ID is already present, redefines it at its old position. The other
// adding methods all end here. A package with descriptions needs a matching one for each call,
// because the descriptions must stay parallel to the fields.
bool CIXCommon::AddFieldDynamic(WORD wFieldID, const IXFieldInfo* pInfo, const char* pszKey,
                                WORD wMappedID) {
    const char* const kOp = "AddFieldDynamic";
    if (!CheckWrite(kOp)) return false;
    bool bInfos = (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) != 0;
    if (bInfos) {
        if (pInfo == nullptr) {
            Trace(kOp, kInfoMissing);
            return false;
        }
        if (pInfo->m_wFieldID != wFieldID) {
            Trace(kOp, kInfoIDConflict);
            return false;
        }
        if (m_aFieldInfos.GetCount() != m_wFieldNum) {
            Trace(kOp, kInfoCountConflict);
            return false;
        }
    }
    if (!m_bInitialized) {
        Trace(kOp, kStructNotInit);
        return false;
    }

    WORD wPos = FindFieldIndexByID(wFieldID);
    bool bNew = wPos == kIXNoField;
    if (bNew && m_wFieldNum >= kIXMaxStructFields) {
        Trace(kOp, kFieldCountTooMany);
        return false;
    }
    // Everything that can fail is checked before the field changes.
    if (m_dwKeyPoolUsed + KeyLength(pszKey) > static_cast<DWORD>(kIXKeyPoolSize)) {
        Trace(kOp, kKeysTooLong);
        return false;
    }
    IXFieldInfo info{};
    if (bInfos) {
        info = *pInfo;  // the record may lie in this data set's own table
        if (bNew &&
            !m_aFieldInfos.Reserve(static_cast<long long>(m_wFieldNum) + 1 + m_dwFieldInfoGrowBy)) {
            Trace(kOp, kAddInfoFailed);
            return false;
        }
    }

    // From here on nothing can fail: the field count, the key room and the place for the
    // description were secured above. That is why the result of StoreKey is not looked at.
    if (bNew) wPos = AppendField(wFieldID);
    m_aFieldRefs[wPos].m_wMappedID = wMappedID;
    StoreKey(wPos, pszKey);
    if (bInfos) {
        if (bNew) {
            m_aFieldInfos.Append(info);
        } else {
            m_aFieldInfos[wPos] = info;
        }
    }
    return true;
}

bool CIXCommon::AddField(const char* pszFieldID) {
    if (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) {
        return Refuse("AddField", kInfosSupported, IXERR_NOT_ALLOWED);
    }
    // Text that starts with a number from 1 to 65534 supplies the ID, so "17" gives field 17.
    // Other text, such as "price" or "70000", gets the field count plus one. Either way the text
    // itself is passed on as the key.
    long nID = pszFieldID != nullptr ? std::strtol(pszFieldID, nullptr, 10) : 0;
    WORD wFieldID =
        nID >= 1 && nID <= 65534 ? static_cast<WORD>(nID) : static_cast<WORD>(GetFieldNum() + 1);
    if (!AddFieldDynamic(wFieldID, nullptr, pszFieldID, 0)) {
        Trace("AddField", kAddFieldFailed);
        return false;
    }
    return true;
}

bool CIXCommon::AddFieldAsKey(int nNumber) {
    if (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) {
        return Refuse("AddFieldAsKey", kInfosSupported, IXERR_NOT_ALLOWED);
    }
    char szKey[kNumberText];
    std::snprintf(szKey, sizeof(szKey), "%d", nNumber);
    // The number becomes the key and not the ID: with three fields present, 40 is added as field 4
    // with the key "40".
    if (!AddFieldDynamic(static_cast<WORD>(GetFieldNum() + 1), nullptr, szKey, 0)) {
        Trace("AddFieldAsKey", kAddFieldFailed);
        return false;
    }
    return true;
}

bool CIXCommon::AddField(WORD wFieldID, const char* pszKey, WORD wMappedID) {
    if (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) {
        return Refuse("AddField", kInfosSupported, IXERR_NOT_ALLOWED);
    }
    if (!AddFieldDynamic(wFieldID, nullptr, pszKey, wMappedID)) {
        Trace("AddField", kAddFieldFailed);
        return false;
    }
    return true;
}

bool CIXCommon::AddField(const IXFieldInfo* pInfo, const char* pszKey, WORD wMappedID) {
    // The reverse of the other overloads: this one is refused when the package has no
    // descriptions, as the record would have nowhere to go.
    if (!(m_dwPkgOpt & IXPKGOPT_FIELDINFOS)) {
        return Refuse("AddField", kInfosUnsupported, IXERR_NOT_ALLOWED);
    }
    if (pInfo == nullptr) {
        Trace("AddField", kInfoMissing);
        return false;
    }
    if (!AddFieldDynamic(pInfo->m_wFieldID, pInfo, pszKey, wMappedID)) {
        Trace("AddField", kAddFieldFailed);
        return false;
    }
    return true;
}

// --- Lines ----------------------------------------------------------------

DWORD CIXCommon::TrailerSize() const {
    // A text still being written has no trailer yet, and bytes that merely look like one must not
    // be cut off.
    if (!m_bClosed || m_pBuffer == nullptr) return 0;
    int nLength = static_cast<int>(m_dwLength);
    // The trailer is what remains after the text proper: 100 bytes with a text length of 90 give
    // 10.
    return static_cast<DWORD>(nLength - IXTextLength(m_pBuffer, nLength, nullptr, nullptr));
}

int CIXCommon::LineStart(DWORD dwLine) const {
    // The line search counts in int, so a larger line number is answered with -1, the same as a
    // line that does not exist.
    if (m_pBuffer == nullptr || dwLine > 0x7FFFFFFF) return -1;
    return IXFindLine(m_pBuffer, SearchEnd(), LineEnd(), static_cast<int>(dwLine));
}

bool CIXCommon::InitBuffer() {
    const char* const kOp = "InitBuffer";
    if (!CheckWrite(kOp)) return false;
    // Empties the text for a new filling without an opening. Capacity, style, package options and,
    // in most cases, the field list are kept.
    m_dwLength = 0;
    if (m_pBuffer != nullptr && m_dwCapacity > 0) m_pBuffer[0] = '\0';
    // A request written without dictionary names its fields again row by row.
    ForgetRow();
    if (IsHeaded() && Kind() == IXPKGTYPE_REQUEST && (m_dwPkgOpt & IXPKGOPT_NODICT)) {
        m_wFieldNum = 0;
        FieldsChanged();
        m_dwKeyPoolUsed = 0;
        m_aFieldInfos.SetCount(0);
    }
    m_bRowStarted = false;
    m_dwCurLine = 0;
    m_dwLastError = 0;
    return true;
}

bool CIXCommon::AddEOLTag() {
    const char* const kOp = "AddEOLTag";
    if (!CheckWrite(kOp)) return false;
    IXLineEnd eol = LineEnd();
    // The extra byte is for the NUL, which m_dwLength does not count. With length 10 and a
    // two-byte line end, 13 bytes are needed and the new length is 12.
    if (!EnsureBuffer(m_dwLength + eol.nLength + 1)) {
        return Fatal(kOp, kBufferShort, IXFATAL_BUFFER_FULL);
    }
    ForgetRow();
    std::memcpy(m_pBuffer + m_dwLength, eol.psz, static_cast<size_t>(eol.nLength));
    m_dwLength += eol.nLength;
    m_pBuffer[m_dwLength] = '\0';
    m_bRowStarted = false;
    return true;
}

bool CIXCommon::AddEOL() {
    const char* const kOp = "AddEOL";
    if (!CheckWrite(kOp)) return false;
    if (!AddEOLTag()) {
        Trace(kOp, kAddEOLTagFailed);
        return false;
    }
    // Writing the tag does not move the cursor, so it is stepped over the finished line here. On a
    // text not yet closed the step succeeds even when it lands on the very end, where the next row
    // will begin.
    if (!HardSeekToNext()) {
        Trace(kOp, kMoveNextFailed);
        return false;
    }
    return true;
}

bool CIXCommon::HardSeekTo(DWORD dwLine) {
    if (m_pBuffer == nullptr) {
        Trace("HardSeekTo", kBufferEmpty);
        return false;
    }
    if (dwLine == 0) {
        m_dwCurLine = 0;
        return true;
    }
    int nOffset = LineStart(dwLine);
    if (nOffset < 0) {
        Trace("HardSeekTo", kAtEnd);
        return false;
    }
    // The cursor is a byte offset, not a line number. In a closed text it moves even when it lands
    // on the end; the false result then says that no row is there.
    m_dwCurLine = static_cast<DWORD>(nOffset);
    return !m_bClosed || m_dwCurLine < GetTextLength();
}

bool CIXCommon::HardSeekToNext() {
    if (m_pBuffer == nullptr) {
        Trace("HardSeekToNext", kBufferEmpty);
        return false;
    }
    int nEnd = SearchEnd();
    if (m_dwCurLine >= static_cast<DWORD>(nEnd)) return false;
    IXLineEnd eol = LineEnd();
    bool bEnded = false;
    int nLine = IXLineLength(m_pBuffer, nEnd, eol, static_cast<int>(m_dwCurLine), &bEnded);
    // A last line without its line end has no successor, and the cursor stays where it is.
    if (!bEnded) {
        Trace("HardSeekTo", kAtEnd);
        return false;
    }
    // From offset 20, a line of 7 bytes with a two-byte line end leads to 29.
    m_dwCurLine += nLine + eol.nLength;
    return !m_bClosed || m_dwCurLine < GetTextLength();
}

DWORD CIXCommon::GetLineOffset(DWORD dwLine) const {
    if (dwLine == 0) return 0;
    int nOffset = LineStart(dwLine);
    return nOffset < 0 ? kIXNoOffset : static_cast<DWORD>(nOffset);
}

const char* CIXCommon::GetLinePtr(DWORD dwLine) const {
    if (m_pBuffer == nullptr) return nullptr;
    DWORD dwOffset = GetLineOffset(dwLine);
    return dwOffset == kIXNoOffset ? nullptr : m_pBuffer + dwOffset;
}

DWORD CIXCommon::GetLineLength(DWORD dwLine) const {
    if (m_pBuffer == nullptr) return kIXNoOffset;
    DWORD dwOffset = GetLineOffset(dwLine);
    if (dwOffset == kIXNoOffset) return kIXNoOffset;
    bool bEnded = false;
    int nLine =
        IXLineLength(m_pBuffer, SearchEnd(), LineEnd(), static_cast<int>(dwOffset), &bEnded);
    // A line without its line end counts as unfinished and gives 0, as an empty line does; a line
    // that does not exist gives kIXNoOffset instead.
    return bEnded ? static_cast<DWORD>(nLine) : 0;
}

DWORD CIXCommon::GetHeaderLineCount() const {
    return static_cast<DWORD>(IXFirstRowLine(m_dwPkgOpt));
}

DWORD CIXCommon::GetFieldLineNo() const {
    int nLine = IXFieldLine(m_dwPkgOpt);
    return nLine < 0 ? kIXNoOffset : static_cast<DWORD>(nLine);
}

DWORD CIXCommon::GetSummaryLineNo() const {
    int nLine = IXSummaryLine(m_dwPkgOpt);
    return nLine < 0 ? kIXNoOffset : static_cast<DWORD>(nLine);
}

bool CIXCommon::IsContentEmpty() const {
    int nOffset = LineStart(GetHeaderLineCount());
    // A missing first row line and one that starts at the end of the text both mean that there are
    // no rows.
    return nOffset < 0 || static_cast<DWORD>(nOffset) >= GetTextLength();
}

DWORD CIXCommon::SummaryOffset() const {
    if (m_pBuffer == nullptr) return kIXNoOffset;
    // The summary follows the header line in a headed text and is the very first line otherwise.
    int nOffset = LineStart(IsHeaded() ? 1 : 0);
    return nOffset < 0 ? kIXNoOffset : static_cast<DWORD>(nOffset);
}

int CIXCommon::GetReturnNo() const {
    if (!HasSummary()) return -1;
    char szNumber[kNumberText];
    WORD wLength = 0;
    // The first item of the summary line holds the number as decimal text. At most 259 bytes are
    // read, so the NUL always has its place. A result of -1 also stands for a package without a
    // summary or an unreadable item.
    if (!GetItemRawBinaryValueByPhyIndex(0, sizeof(szNumber) - 1, szNumber, &wLength, false, false,
                                         SummaryOffset(), false)) {
        Trace("GetReturnNo", kReturnMissing);
        return -1;
    }
    szNumber[wLength] = '\0';
    return static_cast<int>(std::strtol(szNumber, nullptr, 10));
}

// --- The value pipeline ---------------------------------------------------

IXCodecOptions CIXCommon::CodecOptions() const {
    IXCodecOptions opt;
    // The options are gathered anew for each value, so a ModifyStyle call takes effect from the
    // next one. Without a dictionary both code pages stay 0 and no conversion takes place.
    opt.bHexValues = (m_dwStyle & IXSTYLE_HEXVALUES) != 0;
    if (m_pDict != nullptr) {
        opt.nCodePage = m_pDict->GetCodePage();
        opt.nTransCodePage = m_pDict->GetTransCodePage();
    }
    return opt;
}

// Changes nothing in the object. Failures are reported through the out parameters, so a caller can
// read *pnNeeded, provide a larger output and try again.
bool CIXCommon::IXTryEncode(const void* pValue, WORD wLength, bool bEncipher, bool bBase64,
                            bool bConvert, char* pszOut, int nCapacity, int* pnWritten,
                            int* pnNeeded, DWORD* pdwFatal) const {
    return IXTryEncodeValue(CodecOptions(), pValue, wLength, bEncipher, bBase64, bConvert, pszOut,
                            nCapacity, pnWritten, pnNeeded, pdwFatal);
}

bool CIXCommon::IXEncode(const void* pValue, WORD wLength, bool bEncipher, bool bBase64,
                         bool bConvert, char* pszOut, int nCapacity, int* pnWritten) {
    DWORD dwFatal = 0;
    // No needed size is asked for: here an output that is too small is final, and the code of the
    // failed step becomes the data set's fatal error.
    if (IXTryEncode(pValue, wLength, bEncipher, bBase64, bConvert, pszOut, nCapacity, pnWritten,
                    nullptr, &dwFatal)) {
        return true;
    }
    return Fatal("IXEncode", kIXEncodeFailed, dwFatal);
}

bool CIXCommon::IXDecode(const char* pEncoded, int nLength, bool bDecipher, bool bBase64,
                         bool bConvert, void* pOut, WORD wCapacity, WORD* pwWritten) const {
    // A value that cannot be decoded gives false but sets neither the last nor the fatal error, so
    // one bad value does not block the data set.
    return IXDecodeValue(CodecOptions(), pEncoded, nLength, bDecipher, bBase64, bConvert, pOut,
                         wCapacity, pwWritten);
}

int CIXCommon::ConvertChineseCodePage(char* pszText, int nLength, int nCapacity,
                                      int nDirection) const {
    return IXConvertChineseCodePage(CodecOptions(), pszText, nLength, nCapacity, nDirection);
}
