/*
 * Keeps the dictionary's field and structure tables, fills them by registration, and thins, clears
 * or swaps them. Field records are identified by owner and field ID, where owner 0 marks a field
 * that structures in general may refer to. A structure is an ID plus a heap array of field
 * references that its record owns. Fields must be registered before the structures that refer to
 * them, because each reference is looked up first. Two indexes map IDs to table positions, so code
 * that moves records has to rebuild them.
 */
#include "data/ix/IXDict.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXDictMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/ixfunc.h"

using namespace ixdict;

namespace {

// From this many records on, a registration sorts instead of checking each.
constexpr int kSortedFrom = 101;
// One slot for every value a 16-bit field ID can take, so a mark array of this size can be indexed
// by the ID without a range check.
constexpr int kFieldIDs = 65536;

// A caption for messages: the record's 20 bytes, terminated whatever they hold.
struct CaptionText {
    char sz[kIXCaptionSize];
    explicit CaptionText(const IXFieldInfo& info) {
        std::memcpy(sz, info.m_szCaption, kIXCaptionSize - 1);
        sz[kIXCaptionSize - 1] = '\0';
    }
};

// A sort key of the sorted registration: owner, field ID and sequence
// number (the table position of an existing record, old count plus call
// position for a new one).
uint64_t SortKey(const IXFieldInfo& info, int nSeq) {
    // Owner fills bits 48 to 63, field ID bits 32 to 47 and sequence the low 32. Owner 5, field
    // 10, sequence 2 gives 0x0005000A00000002, so plain integer order sorts by owner, then field,
    // then age.
    return static_cast<uint64_t>(info.m_wStructID) << 48 |
           static_cast<uint64_t>(info.m_wFieldID) << 32 | static_cast<DWORD>(nSeq);
}

int SeqOf(uint64_t nKey) {
    return static_cast<int>(static_cast<DWORD>(nKey));
}
// Keeps owner and field ID together, so two keys compare equal here exactly when they name the
// same field, whatever their sequence numbers.
DWORD FieldOf(uint64_t nKey) {
    return static_cast<DWORD>(nKey >> 32);
}

}  // namespace

// Sets the header values only; the tables and indexes are not touched.
void CIXDict::InitEmpty(WORD wVersion, WORD wBuildNo) {
    m_wFormat = kIXDictFormat;
    m_wVersion = wVersion;
    m_wBuildNo = wBuildNo;
    m_dwStamp = 0;
    std::memset(m_abyExtension, 0, sizeof(m_abyExtension));
    m_nCodePage = kIXDictCodePage;
    m_nTransCodePage = kIXDictCodePage;
    m_bMapping = false;
}

CIXDict::CIXDict(int nVersion, int nBuildNo) {
    InitEmpty(static_cast<WORD>(nVersion), static_cast<WORD>(nBuildNo));
}

CIXDict::CIXDict(const char* pszDate, const char* pszTime) {
    DWORD dwDate = 0;
    DWORD dwTime = 0;
    IXParseBuildDate(pszDate, &dwDate);
    IXParseBuildTime(pszTime, &dwTime);
    auto dwStamp = static_cast<DWORD>(IXMakeLocalTime(dwDate, dwTime));
    // The 32-bit time is split over two words: 0x12345678 would give version 0x1234 and build
    // 0x5678. m_dwStamp itself stays 0.
    InitEmpty(static_cast<WORD>(dwStamp >> 16), static_cast<WORD>(dwStamp));
}

CIXDict::CIXDict(const char* pszTimeStamp) {
    auto dwStamp = static_cast<DWORD>(IXParseDateTime(pszTimeStamp));
    InitEmpty(static_cast<WORD>(dwStamp >> 16), static_cast<WORD>(dwStamp));
}

CIXDict::~CIXDict() {
    FreeStructs();
    FreeRelocs();
}

void CIXDict::FreeStructs() {
    // The records hold the pointers to their reference arrays, so the arrays go first and the
    // table after them. The index is emptied too, since its positions no longer exist.
    for (int i = 0; i < m_aStructs.GetCount(); ++i)
        clibFree(m_aStructs[i].m_pFieldRefs, __FILE__, __LINE__);
    m_aStructs.Free();
    m_StructIndex.Reset(0);
}

// The mapper is dropped on request only. Version, stamp and code pages survive in either case.
void CIXDict::Clear(bool bAlsoMapper) {
    if (bAlsoMapper) ClearMapper();
    FreeStructs();
    m_aFields.Free();
    RebuildFieldIndex();
}

// The record must already be in the table, because its key is read from there.
void CIXDict::IndexField(int nIndex) {
    const IXFieldInfo& info = m_aFields[nIndex];
    m_FieldIndex.Insert(FieldKey(info.m_wStructID, info.m_wFieldID), nIndex);
}

void CIXDict::RebuildFieldIndex() {
    m_FieldIndex.Reset(m_aFields.GetCount());
    for (int i = 0; i < m_aFields.GetCount(); ++i)
        IndexField(i);
}

void CIXDict::RebuildStructIndex() {
    m_StructIndex.Reset(m_aStructs.GetCount());
    for (int i = 0; i < m_aStructs.GetCount(); ++i)
        m_StructIndex.Insert(m_aStructs[i].m_wStructID, i);
}

// Linear search of the table itself, independent of the index; returns the first match or -1.
int CIXDict::ScanFieldIndex(WORD wStructID, WORD wFieldID) const {
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        if (m_aFields[i].m_wStructID == wStructID && m_aFields[i].m_wFieldID == wFieldID) return i;
    }
    return -1;
}

// Ignores the owner, so when several owners use the same ID the first in table order is returned.
// The pointer leads into the table: do not hold it across a registration, purge or clear.
const IXFieldInfo* CIXDict::GetFieldInfoByID(WORD wFieldID) const {
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        if (m_aFields[i].m_wFieldID == wFieldID) return &m_aFields[i];
    }
    return nullptr;
}

// Looks among owner 0 records for one with the same type, display, width, hidden and cache values
// and the same caption, ignoring case. The field ID is not compared, so the match may carry a
// different one.
int CIXDict::FindCommonFieldLike(const IXFieldInfo* pInfo) const {
    if (pInfo == nullptr) return -1;
    CaptionText caption(*pInfo);
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        const IXFieldInfo& f = m_aFields[i];
        if (f.m_wStructID != 0 || f.m_cDataType != pInfo->m_cDataType ||
            f.m_cDisplay != pInfo->m_cDisplay || f.m_wWidth != pInfo->m_wWidth ||
            f.m_cHidden != pInfo->m_cHidden || f.m_cCache != pInfo->m_cCache) {
            continue;
        }
        if (strcasecmp(CaptionText(f).sz, caption.sz) == 0) return i;
    }
    return -1;
}

int CIXDict::ScanStructIndex(WORD wStructID) const {
    for (int i = 0; i < m_aStructs.GetCount(); ++i) {
        if (m_aStructs[i].m_wStructID == wStructID) return i;
    }
    return -1;
}

bool CIXDict::RegisterFieldInfos(const IXFieldInfo* pInfos, int nCount, bool bOverride) {
    if (pInfos == nullptr || nCount < 1) return IXDictFail(kRegFieldsBadArgs);
    // Added up in 64 bits so that a large count cannot overflow int before the capacity check.
    long long nNeed = static_cast<long long>(m_aFields.GetCount()) + nCount;
    if (m_aFields.GetCapacity() < nNeed && !m_aFields.Reserve(nNeed + kIXTableGrowBy)) {
        return IXDictFail(kRegFieldsNoMemory);
    }
    if (nCount >= kSortedFrom) return AddFieldsSorted(pInfos, nCount, bOverride);

    for (int i = 0; i < nCount; ++i) {
        const IXFieldInfo& info = pInfos[i];
        // Each appended record is indexed at once, so this lookup also finds duplicates within the
        // same call. On a refusal, the records before the duplicate stay registered.
        int nFound = FindFieldIndex(info.m_wStructID, info.m_wFieldID);
        if (nFound < 0) {
            m_aFields.Append(info);  // within the capacity reserved above
            IndexField(m_aFields.GetCount() - 1);
        } else if (bOverride) {
            m_aFields[nFound] = info;
        } else {
            IXDictTrace(0, 0, 0, kRegFieldsDuplicate, i, info.m_wFieldID, CaptionText(info).sz);
            return false;
        }
    }
    return true;
}

// Relies on the caller having reserved room for nCount more records. New fields are appended in
// key order, not in call order as in the one-by-one path.
bool CIXDict::AddFieldsSorted(const IXFieldInfo* pInfos, int nCount, bool bOverride) {
    int nOld = m_aFields.GetCount();
    int nTotal = nOld + nCount;
    TClibBlock<uint64_t[]> anKeys(static_cast<uint64_t*>(clibMalloc(
        sizeof(uint64_t) * (static_cast<size_t>(nTotal) + kIXTableGrowBy), __FILE__, __LINE__)));
    IX_VERIFY_TEXT(ixcommon::kSource, anKeys != nullptr,
                   "aMyFieldInfo.Expand(nOldFieldNum + nFieldNum)");
    if (anKeys == nullptr) return false;
    for (int i = 0; i < nOld; ++i)
        anKeys[i] = SortKey(m_aFields[i], i);
    for (int i = 0; i < nCount; ++i)
        anKeys[nOld + i] = SortKey(pInfos[i], nOld + i);
    // The sequence number in the low bits puts an existing record before new ones with the same
    // key, and new ones in call order, without a stable sort.
    std::sort(anKeys.get(), anKeys.get() + nTotal);

    // A new record whose (owner, field ID) follows an equal one is a
    // duplicate: refused without bOverride, else it takes that one's place.
    if (!bOverride) {
        // Runs before the table is written, so a refusal leaves it unchanged. The duplicate
        // reported is the first in key order.
        for (int i = 1; i < nTotal; ++i) {
            int nSeq = SeqOf(anKeys[i]);
            if (nSeq < nOld || FieldOf(anKeys[i]) != FieldOf(anKeys[i - 1])) continue;
            const IXFieldInfo& info = pInfos[nSeq - nOld];
            IXDictTrace(0, 0, 0, kRegFieldsDuplicate, nSeq - nOld, info.m_wFieldID,
                        CaptionText(info).sz);
            return false;
        }
    }
    IXFieldInfo* pTable = m_aFields.GetData();
    int nNext = nOld;
    int nTarget = -1;
    // Example: the table holds fields 10 and 20 of one owner, and 20, 30, 30 arrive. The new 20
    // overwrites position 1, the first 30 takes position 2, and the second 30 overwrites it,
    // leaving a count of 3.
    for (int i = 0; i < nTotal; ++i) {
        int nSeq = SeqOf(anKeys[i]);
        bool bSameKey = i > 0 && FieldOf(anKeys[i]) == FieldOf(anKeys[i - 1]);
        if (nSeq < nOld) {
            nTarget = nSeq;  // an existing record keeps its place
            continue;
        }
        if (!bSameKey) nTarget = nNext++;
        pTable[nTarget] = pInfos[nSeq - nOld];  // the later of equal keys wins
    }
    anKeys.reset();
    m_aFields.SetCount(nNext);
    m_FieldIndex.Reserve(nNext);
    // Only appended positions need indexing; an overwritten record keeps both its key and its
    // place.
    for (int i = nOld; i < nNext; ++i)
        IndexField(i);
    return true;
}

bool CIXDict::RegisterStruct(WORD wStructID, const WORD* pwFieldIDs, int nCount, bool bOverride) {
    if (pwFieldIDs == nullptr && nCount > 0) return IXDictFail(kRegStructNoIDs);
    if (nCount <= 0) return RegisterStructAndFields(wStructID, nullptr, nCount, bOverride, false);
    auto* aRefs = static_cast<IXFieldRef*>(clibMalloc(
        sizeof(IXFieldRef) * (static_cast<size_t>(nCount) + kIXTableGrowBy), __FILE__, __LINE__));
    IX_VERIFY_TEXT(ixcommon::kSource, aRefs != nullptr, "aFieldRefs.Expand(nFieldNum)");
    if (aRefs == nullptr) return false;
    // Bare IDs become references with owner 0. The array is temporary, since the registration
    // below makes its own copy.
    for (int i = 0; i < nCount; ++i)
        aRefs[i] = {0, pwFieldIDs[i], 0};
    bool bOk = RegisterStructAndFields(wStructID, aRefs, nCount, bOverride, false);
    clibFree(aRefs, __FILE__, __LINE__);
    return bOk;
}

bool CIXDict::RegisterStruct(WORD wStructID, const IXFieldRef* pRefs, int nCount, bool bOverride) {
    return RegisterStructAndFields(wStructID, pRefs, nCount, bOverride, false);
}

// Returns the message for the refusal, or nullptr if the reference is good. For structure 7,
// owners 0 and 7 pass and owner 8 does not; the field must also be registered under that owner.
const char* CIXDict::CheckRef(WORD wStructID, const IXFieldRef& ref, bool bFromImport) const {
    if (ref.m_wStructID != 0 && ref.m_wStructID != wStructID) {
        return bFromImport ? kImportBadOwner : kRegStructBadOwner;
    }
    if (FindFieldIndex(ref.m_wStructID, ref.m_wFieldID) < 0) {
        return bFromImport ? kImportUndefined : kRegStructUndefined;
    }
    return nullptr;
}

bool CIXDict::RegisterStructAndFields(WORD wStructID, const IXFieldRef* pRefs, int nCount,
                                      bool bOverride, bool bAllowEmpty) {
    constexpr WORD kFirstStructID = 3;
    if (wStructID < kFirstStructID) {
        IXDictTrace(0, 0, 0, kRegStructBadID, wStructID);
        return false;
    }
    if (nCount < 0) nCount = 0;
    if (!bAllowEmpty && (pRefs == nullptr || nCount < 1)) return IXDictFail(kRegStructBadArgs);
    if ((pRefs == nullptr && nCount > 0) || nCount > kIXMaxStructRefs)
        return IXDictFail(kRegStructBadArgs);

    int nFound = FindStructIndex(wStructID);
    if (nFound >= 0 && !bOverride) {
        IXDictTrace(0, 0, 0, kRegStructDuplicate, wStructID);
        return false;
    }
    // Every reference is checked before anything changes, so that a
    // structure that fails is never left half-registered.
    for (int i = 0; i < nCount; ++i) {
        const char* pszReason = CheckRef(wStructID, pRefs[i], false);
        if (pszReason != nullptr) {
            IXDictTrace(0, 0, 0, pszReason, wStructID, pRefs[i].m_wFieldID, pRefs[i].m_wStructID);
            return false;
        }
    }
    // The copy is made before the old array is freed, so a failed allocation leaves an overridden
    // structure as it was.
    TClibBlock<IXFieldRef[]> pNewRefs;
    if (nCount > 0) {
        pNewRefs.reset(static_cast<IXFieldRef*>(
            clibMalloc(sizeof(IXFieldRef) * static_cast<size_t>(nCount), __FILE__, __LINE__)));
        IX_VERIFY_TEXT(ixcommon::kSource, pNewRefs != nullptr, "pStructInfo->m_pFieldRefs != NULL");
        if (pNewRefs == nullptr) return false;
        std::memcpy(pNewRefs.get(), pRefs, sizeof(IXFieldRef) * static_cast<size_t>(nCount));
    }
    if (nFound < 0) {
        if (!m_aStructs.Append({wStructID, 0, nullptr})) return IXDictFail(kRegStructNoMemory);
        nFound = m_aStructs.GetCount() - 1;
        m_StructIndex.Insert(wStructID, nFound);
    } else {
        // An overridden structure keeps its ID and position, so its index entry remains valid.
        clibFree(m_aStructs[nFound].m_pFieldRefs, __FILE__, __LINE__);
    }
    m_aStructs[nFound].m_wFieldNum = static_cast<WORD>(nCount);
    // Ownership passes to the table record here; an override, a purge or FreeStructs frees the
    // array later.
    m_aStructs[nFound].m_pFieldRefs = pNewRefs.release();
    return true;
}

// Keeps request and answer pairs and the fields they use. An answer has an odd ID and its request
// the ID just below: 101 with at least one field keeps both 100 and 101, provided 100 exists.
void CIXDict::PurgeUnused() {
    int nStructs = m_aStructs.GetCount();
    TClibBlock<bool[]> abKeep(
        static_cast<bool*>(clibMalloc(static_cast<size_t>(nStructs) + 1, __FILE__, __LINE__)));
    TClibBlock<bool[]> abMarked(static_cast<bool*>(clibMalloc(kFieldIDs, __FILE__, __LINE__)));
    // Without both work arrays nothing is purged and the dictionary stays whole.
    if (abKeep == nullptr || abMarked == nullptr) return;
    std::memset(abKeep.get(), 0, static_cast<size_t>(nStructs) + 1);
    std::memset(abMarked.get(), 0, kFieldIDs);
    auto Mark = [&](const IXStructInfo& s) {
        // Marks go by field ID alone, so a record with a marked ID is kept whoever owns it.
        for (int k = 0; k < s.m_wFieldNum; ++k)
            abMarked[s.m_pFieldRefs[k].m_wFieldID] = true;
    };
    for (int i = 0; i < nStructs; ++i) {
        const IXStructInfo& answer = m_aStructs[i];
        if ((answer.m_wStructID & 1) == 0 || answer.m_wFieldNum == 0) continue;
        int nRequest = FindStructIndex(static_cast<WORD>(answer.m_wStructID - 1));
        if (nRequest < 0) continue;
        abKeep[i] = abKeep[nRequest] = true;
        Mark(answer);
        Mark(m_aStructs[nRequest]);
    }

    int nKept = 0;
    for (int i = 0; i < nStructs; ++i) {
        if (abKeep[i]) {
            // Compacts in place: nKept never passes i, so no unread record is overwritten. With
            // keep flags 0, 1, 1, records 1 and 2 move to 0 and 1, taking their reference arrays
            // along.
            m_aStructs[nKept++] = m_aStructs[i];
        } else {
            clibFree(m_aStructs[i].m_pFieldRefs, __FILE__, __LINE__);
        }
    }
    m_aStructs.SetCount(nKept);
    int nFields = 0;
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        const IXFieldInfo& info = m_aFields[i];
        if (info.m_wFieldID != 0 && abMarked[info.m_wFieldID]) m_aFields[nFields++] = info;
    }
    m_aFields.SetCount(nFields);
    abKeep.reset();
    abMarked.reset();
    // Records have moved, so the positions in both indexes are stale until rebuilt.
    RebuildStructIndex();
    RebuildFieldIndex();
}

void CIXDict::SwapMapper(CIXDict& other) {
    m_aNames.Swap(other.m_aNames);
    m_aRelocs.Swap(other.m_aRelocs);
    m_aExtStructs.Swap(other.m_aExtStructs);
    m_aExtSeq.Swap(other.m_aExtSeq);
    m_aExtFields.Swap(other.m_aExtFields);
}

// Indexes hold positions, so they must change sides together with their tables. A member added to
// the class needs a line here, or it stays behind with the wrong contents.
void CIXDict::SwapContents(CIXDict& other) {
    m_aFields.Swap(other.m_aFields);
    m_aStructs.Swap(other.m_aStructs);
    std::swap(m_wFormat, other.m_wFormat);
    std::swap(m_wVersion, other.m_wVersion);
    std::swap(m_wBuildNo, other.m_wBuildNo);
    std::swap(m_dwStamp, other.m_dwStamp);
    std::swap(m_abyExtension, other.m_abyExtension);
    std::swap(m_nCodePage, other.m_nCodePage);
    std::swap(m_nTransCodePage, other.m_nTransCodePage);
    std::swap(m_bMapping, other.m_bMapping);
    SwapMapper(other);
    m_FieldIndex.Swap(other.m_FieldIndex);
    m_StructIndex.Swap(other.m_StructIndex);
}
