// The mapper of the dictionary: fields under other IDs and names, structures
// in other field orders, and structures that may grow. LoadMapperFromFile
// reads an "IXMapper" document in three phases:
//   1. Compatible/NamesMapper/Mapper: a field under a new ID (and name,
//      hidden flag), copied from the field it derives from; the derivations
//      are kept for phase 2.
//   2. Compatible/OrdersMapper/Mapper: a structure's fields in the order and
//      selection of "Seq", a derived ID standing for its base.
//   3. Extensible/Struct: the field sequence and field descriptions of a
//      structure that may grow.
// A failed phase ends the load with its trace; the tables keep what the
// phases read before it.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXDictMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/TinyXmlWalk.h"
#include "data/ix/tinyxml.h"

using namespace ixdict;

namespace {

// Limit on the derivations one load can record. The load fails when a mapper element needs another
// after 512 are held.
constexpr int kMaxDerivations = 512;
// Bounds the "Seq" numbers and, separately, the "Field" elements of one extensible structure.
// ReadExtStruct sizes its stack arrays by it, and RemapMappedStructInfo refuses a longer sequence.
constexpr int kMaxExtFields = 128;

// Defaults of a field of an extensible structure.
constexpr long kExtDefaultType = QIM_DT_STRING;
constexpr long kExtDefaultAlign = QIM_DISP_RIGHT;
constexpr long kExtDefaultWidth = 32;

// Calls fn with each number of a "Seq" text (decimal numbers separated by
// commas, blanks before a number skipped) until it returns false.
template <class F>
void ForEachNumber(const char* pszSeq, F&& fn) {
    // A null text gives no calls. "12, 7" yields 12 and 7; "3,,5" yields 3, 0 and 5, because atol
    // returns 0 where no digits stand; "3," yields only 3, as the text ends after the comma. The
    // callbacks therefore have to deal with zeros themselves.
    for (const char* p = pszSeq; p != nullptr && *p != '\0';) {
        const char* pComma = std::strchr(p, ',');
        if (!fn(std::atol(p))) return;
        p = pComma != nullptr ? pComma + 1 : nullptr;
    }
}

// One "ID derives from base" link, valid for the structure wStructID, or for the common fields
// when that is 0. ReadName records it and ReadOrder uses it to find the base's place in a
// structure.
struct Derivation {
    WORD wStructID;
    WORD wFieldID;
    WORD wDeriveFromID;
};

}  // namespace

// Each record owns two heap blocks that the table does not release itself, so they are freed
// before the table drops the records that point to them.
void CIXDict::FreeRelocs() {
    for (int i = 0; i < m_aRelocs.GetCount(); ++i) {
        clibFree(m_aRelocs[i].m_Info.m_pFieldRefs, __FILE__, __LINE__);
        clibFree(m_aRelocs[i].m_pFieldIdx, __FILE__, __LINE__);
    }
    m_aRelocs.Free();
}

void CIXDict::ClearMapper() {
    m_aNames.Free();
    FreeRelocs();
}

// Stores a copy of the record. A null pointer or a full table is passed over without a failure, so
// the caller gets no sign that the entry is absent.
void CIXDict::AddMappedFieldInfo(const IXFieldInfo* pInfo) {
    if (pInfo == nullptr || m_aNames.GetCount() >= kIXMaxMapperRecords) return;
    bool bAdded = m_aNames.Append(*pInfo);
    IX_VERIFY_TEXT(ixcommon::kSource, bAdded, "pTheFieldInfo");
}

// Records a structure's reordered view: entry i shows the ID pwFieldIDs[i] and takes its data from
// place pwPositions[i] of the registered structure. Both input arrays are copied, so the caller
// may pass stack arrays. Arguments out of range and a full table leave the tables unchanged. A
// count of 0 is accepted and stored with two null pointers.
void CIXDict::AddMappedStruct(WORD wStructID, const WORD* pwFieldIDs, const WORD* pwPositions,
                              int nCount) {
    if (pwFieldIDs == nullptr || pwPositions == nullptr || nCount < 0 ||
        nCount > kIXMaxStructRefs || m_aRelocs.GetCount() >= kIXMaxMapperRecords) {
        return;
    }
    // The table owns the two blocks once the record is in it.
    TClibBlock<IXFieldRef[]> pRefs;
    TClibBlock<WORD[]> pPositions;
    if (nCount > 0) {
        pRefs.reset(static_cast<IXFieldRef*>(
            clibMalloc(sizeof(IXFieldRef) * static_cast<size_t>(nCount), __FILE__, __LINE__)));
        IX_VERIFY_TEXT(ixcommon::kSource, pRefs != nullptr, "pStructInfo->m_pFieldRefs");
        pPositions.reset(static_cast<WORD*>(
            clibMalloc(sizeof(WORD) * static_cast<size_t>(nCount), __FILE__, __LINE__)));
        IX_VERIFY_TEXT(ixcommon::kSource, pPositions != nullptr, "pStructReloc->m_pFieldIdx");
        // Either block may have failed alone; returning here lets the holders free the one that
        // was obtained.
        if (pRefs == nullptr || pPositions == nullptr) return;
        for (int i = 0; i < nCount; ++i)
            pRefs[i] = {0, pwFieldIDs[i], 0};
        std::memcpy(pPositions.get(), pwPositions, sizeof(WORD) * static_cast<size_t>(nCount));
    }
    // The record borrows the pointers while the holders still own them. If Append fails, the
    // holders free the blocks on return; only after it succeeds do the release calls hand them to
    // the table, where FreeRelocs frees them later.
    IXStructReloc reloc{{wStructID, static_cast<WORD>(nCount), pRefs.get()}, pPositions.get()};
    if (!m_aRelocs.Append(reloc)) {
        IX_VERIFY_TEXT(ixcommon::kSource, false, "pStructReloc");
        return;
    }
    pRefs.release();
    pPositions.release();
}

// One load of a mapper file; a function for each phase (see the top of the
// file) and for each element a phase reads.
class CIXDict::MapperReader {
public:
    // Keeps references only, so the dictionary and the document must outlive the reader. One
    // reader has to serve the whole load, since the derivations of phase 1 live in it.
    MapperReader(CIXDict& dict, const CTinyXML& xml) : m_dict(dict), m_xml(xml) {}

    bool ReadNames();
    bool ReadOrders();
    bool ReadExtensible();

private:
    bool ReadName(const CTinyXML::Node* pNode);
    bool ReadOrder(const CTinyXML::Node* pNode);
    bool ReadExtStruct(const CTinyXML::Node* pNode);
    // The derivation of a field ID in a structure, else among the common
    // fields; NULL when the ID is not derived.
    const Derivation* FindDerivation(WORD wStructID, WORD wFieldID) const;

    CIXDict& m_dict;
    const CTinyXML& m_xml;
    Derivation m_aDerived[kMaxDerivations];
    int m_nDerived = 0;
};

// Earlier names and orders are dropped before the file is opened, so they are gone even when
// loading fails. A null path stops after that and counts as success.
bool CIXDict::LoadMapperFromFile(const char* pszPath, bool bEnableMapping) {
    ClearMapper();
    if (pszPath == nullptr) return true;
    CTinyXML xml;
    if (!xml.LoadFromFile(pszPath)) return IXDictFail(kLoadMapperNoFile);

    MapperReader reader(*this, xml);
    // The order matters: ReadOrders resolves derived IDs through the list that ReadNames fills.
    // The short circuit also keeps phase 2 from running on an incomplete list. A document without
    // this element simply skips both phases.
    if (xml.FindNode("/IXMapper/Compatible") != nullptr &&
        (!reader.ReadNames() || !reader.ReadOrders())) {
        return false;
    }
    if (xml.FindNode("/IXMapper/Extensible") != nullptr && !reader.ReadExtensible()) return false;
    // Set only after the phases have succeeded; a failed load leaves the flag at its former value.
    m_bMapping = bEnableMapping;
    return true;
}

// Phase 1.
bool CIXDict::MapperReader::ReadNames() {
    bool bOk = true;
    // The lambda's assignment does two jobs: it keeps the element's result for the return below
    // and hands the same value to the walker.
    IXForEachSibling(m_xml, "/IXMapper/Compatible/NamesMapper/Mapper", "Mapper", IXWALK_EMPTY,
                     [&](const CTinyXML::Node* pNode) { return bOk = ReadName(pNode); });
    return bOk;
}

// A field under a new ID, copied from the one it derives from; an element
// whose base is unknown is passed over.
bool CIXDict::MapperReader::ReadName(const CTinyXML::Node* pNode) {
    auto wOwner = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "StructID", 0));
    auto wID = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "ID", 0));
    // Without "DeriveFromID" the field is its own base, so an element can rename or hide a field
    // under its existing ID. No derivation is recorded then.
    auto wBase = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "DeriveFromID", wID));
    // The structure's own field is preferred, then the common one with owner 0. With StructID 7,
    // ID 101 and DeriveFromID 10, the lookups are (7, 10) and then (0, 10); the new record is
    // stored as (7, 101) and the derivation as {7, 101, 10}.
    const IXFieldInfo* pBase = m_dict.GetFieldInfo(wOwner, wBase);
    if (pBase == nullptr && wOwner != 0) pBase = m_dict.GetFieldInfo(0, wBase);
    if (pBase == nullptr) return true;
    if (wBase != wID) {
        if (m_nDerived >= kMaxDerivations) return IXDictFail(kLoadMapperTooManyBases);
        m_aDerived[m_nDerived++] = {wOwner, wID, wBase};
    }
    IXFieldInfo info = *pBase;
    info.m_wFieldID = wID;
    info.m_wStructID = wOwner;
    // "Hidden" and "Name" are read as text so that a missing attribute can be told from a zero or
    // empty one: when missing, the value copied from the base stays.
    const char* pszHidden = m_xml.GetNodeAttribute(pNode, "Hidden");
    if (pszHidden != nullptr) info.m_cHidden = static_cast<BYTE>(std::atol(pszHidden));
    const char* pszName = m_xml.GetNodeAttribute(pNode, "Name");
    if (pszName != nullptr) IXSetCaption(info, pszName);
    m_dict.AddMappedFieldInfo(&info);
    return true;
}

const Derivation* CIXDict::MapperReader::FindDerivation(WORD wStructID, WORD wFieldID) const {
    // Two passes make a derivation of the structure itself win over a common one, whatever their
    // order in the document. Within a pass the first recorded match wins. Just one step is
    // resolved; the base is not looked up again as a derived ID.
    for (WORD wOwner : {wStructID, WORD{0}}) {
        for (int d = 0; d < m_nDerived; ++d) {
            if (m_aDerived[d].wStructID == wOwner && m_aDerived[d].wFieldID == wFieldID) {
                return &m_aDerived[d];
            }
        }
    }
    return nullptr;
}

// Phase 2.
bool CIXDict::MapperReader::ReadOrders() {
    bool bOk = true;
    IXForEachSibling(m_xml, "/IXMapper/Compatible/OrdersMapper/Mapper", "Mapper", IXWALK_EMPTY,
                     [&](const CTinyXML::Node* pNode) { return bOk = ReadOrder(pNode); });
    return bOk;
}

// A known structure's fields in the order and selection of "Seq", a derived
// ID standing for its base; the fields left out follow in their own order,
// with "HideOther" only those hidden in the structure. An unknown structure
// is passed over.
bool CIXDict::MapperReader::ReadOrder(const CTinyXML::Node* pNode) {
    // Worked example: the structure holds 10, 20, 30, ID 101 derives from 10, and "Seq" is
    // "30,101". The sequence gives IDs {30, 101} at positions {2, 0}; 20 then follows from
    // position 1, so the stored view is {30, 101, 20} with {2, 0, 1}. With "HideOther" set, 20 is
    // kept only if the structure's own description of it is hidden.
    auto wStructID = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "ID", 0));
    const IXStructInfo* pStruct = m_dict.GetStructInfo(wStructID);
    if (pStruct == nullptr) return true;
    // A count equal to the limit is refused too, so the three arrays below have room for every
    // field.
    if (pStruct->m_wFieldNum >= kIXMaxStructFields) return IXDictFail(kLoadMapperTooManyFields);
    int nFields = pStruct->m_wFieldNum;
    bool abTaken[kIXMaxStructFields] = {};
    WORD awMapped[kIXMaxStructFields];
    WORD awPositions[kIXMaxStructFields];
    int nResult = 0;
    ForEachNumber(m_xml.GetNodeAttribute(pNode, "Seq"), [&](long nValue) {
        auto wValue = static_cast<WORD>(nValue);
        WORD wLook = wValue;
        const Derivation* pFound = FindDerivation(wStructID, wValue);
        if (pFound != nullptr) {
            wLook = pFound->wDeriveFromID;
            if (m_dict.GetFieldInfo(wStructID, wLook) == nullptr &&
                m_dict.GetFieldInfo(0, wLook) == nullptr) {
                return true;
            }
        }
        if (wLook == 0) return true;
        // Takes the first free place holding the base ID. A number repeated in "Seq", or a second
        // ID derived from the same base, finds nothing unless the structure lists that field
        // again. As a place is taken once, nResult cannot pass nFields.
        for (int k = 0; k < nFields; ++k) {
            if (!abTaken[k] && pStruct->m_pFieldRefs[k].m_wFieldID == wLook) {
                abTaken[k] = true;
                // The ID as written goes into the view, not its base, so readers see the derived
                // field while the position still leads to the base's data.
                awMapped[nResult] = wValue;
                awPositions[nResult++] = static_cast<WORD>(k);
                break;
            }
        }
        return true;
    });
    bool bHideOthers = IXAttrNumber(m_xml, pNode, "HideOther", 0) != 0;
    for (int k = 0; k < nFields; ++k) {
        if (abTaken[k]) continue;
        WORD wFieldID = pStruct->m_pFieldRefs[k].m_wFieldID;
        if (bHideOthers) {
            const IXFieldInfo* pOwn = m_dict.GetFieldInfo(wStructID, wFieldID);
            if (pOwn == nullptr || pOwn->m_cHidden == 0) continue;
        }
        awMapped[nResult] = wFieldID;
        awPositions[nResult++] = static_cast<WORD>(k);
    }
    m_dict.AddMappedStruct(wStructID, awMapped, awPositions, nResult);
    return true;
}

// Phase 3.
bool CIXDict::MapperReader::ReadExtensible() {
    bool bOk = true;
    IXForEachSibling(m_xml, "/IXMapper/Extensible/Struct", "Struct", IXWALK_ANY,
                     [&](const CTinyXML::Node* pNode) { return bOk = ReadExtStruct(pNode); });
    return bOk;
}

// A structure that may grow: its field sequence ("Seq", zeros left out) and
// its "Field" elements, added to the three tables together or not at all.
bool CIXDict::MapperReader::ReadExtStruct(const CTinyXML::Node* pNode) {
    // Everything is first collected in local arrays, so a bad number or element ends the load
    // before this structure has touched the dictionary's tables.
    auto wStructID = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "ID", 0));
    if (wStructID == 0) return IXDictFail(kLoadMapperZeroID);
    WORD awSeq[kMaxExtFields];
    int nSeq = 0;
    bool bTooMany = false;
    ForEachNumber(m_xml.GetNodeAttribute(pNode, "Seq"), [&](long nValue) {
        if (nValue == 0) return true;
        if (nSeq >= kMaxExtFields) {
            bTooMany = true;
            // Stopping the iteration only ends the reading of "Seq"; the flag carries the failure
            // out of the lambda to the test below.
            return false;
        }
        awSeq[nSeq++] = static_cast<WORD>(nValue);
        return true;
    });
    if (bTooMany) return IXDictFail(kLoadMapperTooManyItems);
    if (nSeq == 0) return IXDictFail(kLoadMapperNoFields);

    IXFieldInfo aFields[kMaxExtFields];
    int nFields = 0;
    for (const CTinyXML::Node* pField = m_xml.FirstChild(pNode); pField != nullptr;
         pField = pField->pNextSibling) {
        // The length test is needed because strncasecmp compares five characters only and would
        // also accept "Fields". Letter case is ignored, and elements of another kind or name are
        // skipped. Having no "Field" element at all is allowed.
        if (pField->nKind != CTinyXML::XML_EMPTY || pField->nLength != 5 ||
            strncasecmp(pField->pszName, "Field", 5) != 0) {
            continue;
        }
        IXFieldInfo info{};
        info.m_wFieldID = static_cast<WORD>(IXAttrNumber(m_xml, pField, "ID", 0));
        if (info.m_wFieldID == 0) return IXDictFail(kLoadMapperZeroID);
        if (nFields >= kMaxExtFields) return IXDictFail(kLoadMapperTooManyItems);
        info.m_cDataType = static_cast<BYTE>(IXAttrNumber(m_xml, pField, "Type", kExtDefaultType));
        info.m_cDisplay = static_cast<BYTE>(IXAttrNumber(m_xml, pField, "Align", kExtDefaultAlign));
        info.m_wWidth = static_cast<WORD>(IXAttrNumber(m_xml, pField, "Width", kExtDefaultWidth));
        IXSetCaption(info, m_xml.GetNodeAttribute(pField, "Desc"));
        info.m_cHidden = static_cast<BYTE>(IXAttrNumber(m_xml, pField, "Hidden", 0));
        info.m_cCache = static_cast<BYTE>(IXAttrNumber(m_xml, pField, "Cache", 0));
        aFields[nFields++] = info;
    }
    IXExtStruct ext;
    ext.m_wStructID = wStructID;
    // The starts are the table sizes before appending, so each structure owns one run of the
    // shared tables. If m_aExtSeq holds 5 numbers and nSeq is 3, the run is entries 5 to 7.
    // Reading the counts after the append would point past the run.
    ext.m_dwSeqStart = static_cast<DWORD>(m_dict.m_aExtSeq.GetCount());
    ext.m_dwSeqCount = static_cast<DWORD>(nSeq);
    ext.m_dwFieldStart = static_cast<DWORD>(m_dict.m_aExtFields.GetCount());
    ext.m_dwFieldCount = static_cast<DWORD>(nFields);
    ext.m_bHideOthers = IXAttrNumber(m_xml, pNode, "HideOther", 0) != 0 ? 1 : 0;
    // Room first, so that the three tables change together.
    if (!m_dict.m_aExtStructs.Reserve(m_dict.m_aExtStructs.GetCount() + 1LL) ||
        !m_dict.m_aExtSeq.Reserve(static_cast<long long>(m_dict.m_aExtSeq.GetCount()) + nSeq) ||
        !m_dict.m_aExtFields.Reserve(static_cast<long long>(m_dict.m_aExtFields.GetCount()) +
                                     nFields)) {
        return IXDictFail(kLoadMapperNoMemory);
    }
    // The results are not tested because the space was reserved above. A failure there returns
    // before any of the three tables gains an entry.
    m_dict.m_aExtStructs.Append(ext);
    m_dict.m_aExtSeq.AppendArray(awSeq, nSeq);
    m_dict.m_aExtFields.AppendArray(aFields, nFields);
    return true;
}

// A linear search for the exact owner and ID, with no fallback to the common fields; the first of
// several equal entries wins. The pointer leads into m_aNames, so it must not be used after
// ClearMapper.
const IXFieldInfo* CIXDict::GetMappedFieldInfo(WORD wStructID, WORD wFieldID) const {
    if (!m_bMapping) return nullptr;
    for (int i = 0; i < m_aNames.GetCount(); ++i) {
        const IXFieldInfo& info = m_aNames[i];
        if (info.m_wStructID == wStructID && info.m_wFieldID == wFieldID) return &info;
    }
    return nullptr;
}

// The mapped description wins; with mapping off or no entry, the registered one is returned.
const IXFieldInfo* CIXDict::GetFieldInfoWithMap(WORD wStructID, WORD wFieldID, bool bUseMap) const {
    const IXFieldInfo* pInfo = bUseMap ? GetMappedFieldInfo(wStructID, wFieldID) : nullptr;
    return pInfo != nullptr ? pInfo : GetFieldInfo(wStructID, wFieldID);
}

bool CIXDict::GetStructInfoWithMap(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                   WORD* pwCount, bool bUseMap) const {
    IX_VERIFY_TEXT(ixcommon::kSource, pRefs != nullptr, "pFieldRefs != NULL");
    IX_VERIFY_TEXT(ixcommon::kSource, pwPositions != nullptr, "pwFieldIdxs != NULL");
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    // Any failure of the mapped lookup, including a view larger than nMax, falls through to the
    // registered structure, which then overwrites *pwCount.
    if (bUseMap && MapMappedStructInfo(wStructID, nMax, pRefs, pwPositions, pwCount)) return true;
    const IXStructInfo* pStruct = GetStructInfo(wStructID);
    if (pStruct == nullptr) return IXDictFail(kGetStructMissing);
    *pwCount = pStruct->m_wFieldNum;
    // The count is stored before this test, so a caller whose arrays are too small learns the size
    // needed. The arrays are not written in that case.
    if (pStruct->m_wFieldNum > nMax) return IXDictFail(kGetStructTooMany);
    for (int i = 0; i < pStruct->m_wFieldNum; ++i) {
        pRefs[i] = pStruct->m_pFieldRefs[i];
        // An unmapped structure keeps its own order, so each position equals its index.
        pwPositions[i] = static_cast<WORD>(i);
    }
    return true;
}

bool CIXDict::MapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                  WORD* pwCount) const {
    if (!m_bMapping) return IXDictFail(kMapDisabled);
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    // The first record for the structure decides; a later one with the same ID is not reached. As
    // in GetStructInfoWithMap, the count is given out even when nMax is too small.
    for (int i = 0; i < m_aRelocs.GetCount(); ++i) {
        const IXStructReloc& reloc = m_aRelocs[i];
        if (reloc.m_Info.m_wStructID != wStructID) continue;
        *pwCount = reloc.m_Info.m_wFieldNum;
        if (reloc.m_Info.m_wFieldNum > nMax) return IXDictFail(kMapTooMany);
        for (int k = 0; k < reloc.m_Info.m_wFieldNum; ++k) {
            pRefs[k] = reloc.m_Info.m_pFieldRefs[k];
            pwPositions[k] = reloc.m_pFieldIdx[k];
        }
        return true;
    }
    return IXDictFail(kMapMissing);
}

// Rearranges, in place, a field list the caller already holds. *pwCount is the number of fields on
// entry and the number kept on success. pInfos may be null when no descriptions are wanted.
bool CIXDict::RemapStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                              IXFieldInfo* pInfos, WORD* pwCount) const {
    IX_VERIFY_TEXT(ixcommon::kSource, pRefs != nullptr, "pFieldRefs != NULL");
    IX_VERIFY_TEXT(ixcommon::kSource, pwPositions != nullptr, "pwFieldIdxs != NULL");
    if (pRefs == nullptr || pwPositions == nullptr) return false;
    return RemapMappedStructInfo(wStructID, nMax, pRefs, pwPositions, pInfos, pwCount);
}

bool CIXDict::RemapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                    IXFieldInfo* pInfos, WORD* pwCount) const {
    // With mapping off, or for a structure without an extensible entry, the lists stay as they are
    // and the call succeeds.
    if (!m_bMapping) return true;
    const IXExtStruct* pExt = nullptr;
    for (int i = 0; i < m_aExtStructs.GetCount() && pExt == nullptr; ++i) {
        if (m_aExtStructs[i].m_wStructID == wStructID) pExt = &m_aExtStructs[i];
    }
    if (pExt == nullptr) return true;
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    if (pExt->m_dwSeqCount > static_cast<DWORD>(kMaxExtFields)) return IXDictFail(kRemapTooMany);
    if (pExt->m_dwSeqCount == 0) return IXDictFail(kRemapNoFields);
    // The sums are made in 64 bits because a start near the top of a DWORD plus a count could wrap
    // to a small number and pass the test.
    if (static_cast<uint64_t>(pExt->m_dwSeqStart) + pExt->m_dwSeqCount >
            static_cast<uint64_t>(m_aExtSeq.GetCount()) ||
        static_cast<uint64_t>(pExt->m_dwFieldStart) + pExt->m_dwFieldCount >
            static_cast<uint64_t>(m_aExtFields.GetCount())) {
        return IXDictFail(kRemapTotalTooMany);
    }

    int nIn = *pwCount;
    // One work block for the picked fields and the new lists.
    size_t nBytes = static_cast<size_t>(nIn) * (sizeof(bool) + sizeof(int) + sizeof(IXFieldRef) +
                                                sizeof(WORD) + sizeof(IXFieldInfo));
    // The extra byte keeps the request above zero when nIn is 0; malloc-style functions may return
    // null for an empty request, which would look like a lack of memory.
    auto* pBlock = static_cast<BYTE*>(clibMalloc(nBytes + 1, __FILE__, __LINE__));
    if (pBlock == nullptr) return IXDictFail(kRemapTotalTooMany);
    // Aligned parts first; the packed records need no alignment.
    auto* anPicked = reinterpret_cast<int*>(pBlock);
    auto* awNewPositions = reinterpret_cast<WORD*>(anPicked + nIn);
    auto* aNewInfos = reinterpret_cast<IXFieldInfo*>(awNewPositions + nIn);
    auto* aNewRefs = reinterpret_cast<IXFieldRef*>(aNewInfos + nIn);
    auto* abUsed = reinterpret_cast<bool*>(aNewRefs + nIn);
    std::memset(abUsed, 0, static_cast<size_t>(nIn));

    const char* pszError = nullptr;
    int nOut = 0;
    const WORD* pSeq = m_aExtSeq.GetData() + pExt->m_dwSeqStart;
    // Each number of the sequence picks the first unused input field with that ID; numbers the
    // caller's list lacks are passed over. For IDs {10, 20, 30} at positions {2, 0, 1} and the
    // sequence 30, 10, the picks are 2 and 0. Without m_bHideOthers pick 1 follows, giving {30,
    // 10, 20} at {1, 2, 0}.
    for (DWORD s = 0; s < pExt->m_dwSeqCount && pszError == nullptr; ++s) {
        for (int k = 0; k < nIn; ++k) {
            if (abUsed[k] || pRefs[k].m_wFieldID != pSeq[s]) continue;
            if (nOut >= nMax) {
                pszError = kRemapTotalTooMany;
            } else {
                // Marking a field used keeps the second loop from adding it again and holds nOut
                // within nIn, the size of the work arrays.
                abUsed[k] = true;
                anPicked[nOut++] = k;
            }
            break;
        }
    }
    for (int k = 0; k < nIn && pszError == nullptr && !pExt->m_bHideOthers; ++k) {
        if (abUsed[k]) continue;
        if (nOut >= nMax) {
            pszError = kRemapTotalTooMany;
        } else {
            anPicked[nOut++] = k;
        }
    }
    // Reached when the caller's list was empty, or when no sequence number matched and the other
    // fields are hidden. This is the one failure that also changes the caller's count.
    if (pszError == nullptr && nOut == 0) {
        *pwCount = 0;
        pszError = kRemapNoFields;
    }
    for (int j = 0; j < nOut && pszError == nullptr; ++j) {
        int k = anPicked[j];
        aNewRefs[j] = pRefs[k];
        awNewPositions[j] = pwPositions[k];
        if (pInfos == nullptr) continue;
        // Positions index the caller's records, one per field given.
        if (pwPositions[k] >= nIn) {
            pszError = kRemapTotalTooMany;
            break;
        }
        // The description is fetched by position, not by place in the list. After success pInfos
        // therefore runs parallel to pRefs, while pwPositions still refers to the former order of
        // the records.
        aNewInfos[j] = pInfos[pwPositions[k]];
        const IXFieldInfo* pExtra = m_aExtFields.GetData() + pExt->m_dwFieldStart;
        for (DWORD f = 0; f < pExt->m_dwFieldCount; ++f) {
            // A "Field" description of the extensible structure replaces the caller's whole record
            // for that ID; the first match wins.
            if (pExtra[f].m_wFieldID == pRefs[k].m_wFieldID) {
                aNewInfos[j] = pExtra[f];
                break;
            }
        }
    }
    // The inputs are read until the last pick is resolved, so the new lists are built aside and
    // copied back only now. On an error the three arrays keep their contents.
    if (pszError == nullptr) {
        std::memcpy(pRefs, aNewRefs, sizeof(IXFieldRef) * static_cast<size_t>(nOut));
        std::memcpy(pwPositions, awNewPositions, sizeof(WORD) * static_cast<size_t>(nOut));
        if (pInfos != nullptr) {
            std::memcpy(pInfos, aNewInfos, sizeof(IXFieldInfo) * static_cast<size_t>(nOut));
        }
        *pwCount = static_cast<WORD>(nOut);
    }
    // Errors after the allocation are gathered in pszError instead of returning at once, so that
    // this single free covers each path.
    clibFree(pBlock, __FILE__, __LINE__);
    return pszError == nullptr ? true : IXDictFail(pszError);
}
