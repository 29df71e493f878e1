#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "data/ix/IXDict.h"
#include "data/ix/IXDictMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/TinyXmlWalk.h"
#include "data/ix/tinyxml.h"

using namespace ixdict;

namespace {

constexpr char kSource[] = "IXStdImplV2";
constexpr int kMaxMapperRecords = 65535;
constexpr int kMaxDerivations = 512;
constexpr int kMaxExtFields = 128;

// Defaults of a field of an extensible structure.
constexpr long kExtDefaultType = QIM_DT_STRING;
constexpr long kExtDefaultAlign = QIM_DISP_RIGHT;
constexpr long kExtDefaultWidth = 32;

bool Fail(const char* pszMessage) {
    IXDictTrace(0, 0, 0, "%s", pszMessage);
    return false;
}

// Calls fn with each number of a "Seq" text (decimal numbers separated by
// commas, blanks before a number skipped) until it returns false.
template <class F>
void ForEachNumber(const char* pszSeq, F&& fn) {
    for (const char* p = pszSeq; p != nullptr && *p != '\0';) {
        const char* pComma = std::strchr(p, ',');
        if (!fn(std::atol(p))) return;
        p = pComma != nullptr ? pComma + 1 : nullptr;
    }
}

struct Derivation {
    WORD wStructID;
    WORD wFieldID;
    WORD wDeriveFromID;
};

}  // namespace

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

void CIXDict::AddMappedFieldInfo(const IXFieldInfo* pInfo) {
    if (pInfo == nullptr || m_aNames.GetCount() >= kMaxMapperRecords) return;
    bool bAdded = m_aNames.Append(*pInfo);
    IX_VERIFY_TEXT(kSource, bAdded, "pTheFieldInfo");
}

void CIXDict::AddMappedStruct(WORD wStructID, const WORD* pwFieldIDs, const WORD* pwPositions,
                              int nCount) {
    if (pwFieldIDs == nullptr || pwPositions == nullptr || nCount < 0 || nCount > 0xFFFF ||
        m_aRelocs.GetCount() >= kMaxMapperRecords) {
        return;
    }
    IXStructReloc reloc{{wStructID, static_cast<WORD>(nCount), nullptr}, nullptr};
    if (nCount > 0) {
        reloc.m_Info.m_pFieldRefs = static_cast<IXFieldRef*>(
            clibMalloc(sizeof(IXFieldRef) * static_cast<size_t>(nCount), __FILE__, __LINE__));
        IX_VERIFY_TEXT(kSource, reloc.m_Info.m_pFieldRefs != nullptr, "pStructInfo->m_pFieldRefs");
        reloc.m_pFieldIdx = static_cast<WORD*>(
            clibMalloc(sizeof(WORD) * static_cast<size_t>(nCount), __FILE__, __LINE__));
        IX_VERIFY_TEXT(kSource, reloc.m_pFieldIdx != nullptr, "pStructReloc->m_pFieldIdx");
        if (reloc.m_Info.m_pFieldRefs == nullptr || reloc.m_pFieldIdx == nullptr) {
            clibFree(reloc.m_Info.m_pFieldRefs, __FILE__, __LINE__);
            clibFree(reloc.m_pFieldIdx, __FILE__, __LINE__);
            return;
        }
        for (int i = 0; i < nCount; ++i)
            reloc.m_Info.m_pFieldRefs[i] = {0, pwFieldIDs[i], 0};
        std::memcpy(reloc.m_pFieldIdx, pwPositions, sizeof(WORD) * static_cast<size_t>(nCount));
    }
    if (!m_aRelocs.Append(reloc)) {
        IX_VERIFY_TEXT(kSource, false, "pStructReloc");
        clibFree(reloc.m_Info.m_pFieldRefs, __FILE__, __LINE__);
        clibFree(reloc.m_pFieldIdx, __FILE__, __LINE__);
    }
}

bool CIXDict::LoadMapperFromFile(const char* pszPath, bool bEnableMapping) {
    ClearMapper();
    if (pszPath == nullptr) return true;
    CTinyXML xml;
    if (!xml.LoadFromFile(pszPath)) return Fail(kLoadMapperNoFile);

    if (xml.FindNode("/IXMapper/Compatible") != nullptr) {
        // Names: fields under new IDs, derived from existing ones.
        Derivation aDerived[kMaxDerivations];
        int nDerived = 0;
        bool bOk = true;
        IXForEachSibling(
            xml, "/IXMapper/Compatible/NamesMapper/Mapper", "Mapper", IXWALK_EMPTY,
            [&](const CTinyXML::Node* pNode) {
                auto wOwner = static_cast<WORD>(IXAttrNumber(xml, pNode, "StructID", 0));
                auto wID = static_cast<WORD>(IXAttrNumber(xml, pNode, "ID", 0));
                auto wBase = static_cast<WORD>(IXAttrNumber(xml, pNode, "DeriveFromID", wID));
                const IXFieldInfo* pBase = GetFieldInfo(wOwner, wBase);
                if (pBase == nullptr && wOwner != 0) pBase = GetFieldInfo(0, wBase);
                if (pBase == nullptr) return true;
                if (wBase != wID) {
                    if (nDerived >= kMaxDerivations) {
                        bOk = Fail(kLoadMapperTooManyBases);
                        return false;
                    }
                    aDerived[nDerived++] = {wOwner, wID, wBase};
                }
                IXFieldInfo info = *pBase;
                info.m_wFieldID = wID;
                info.m_wStructID = wOwner;
                const char* pszHidden = xml.GetNodeAttribute(pNode, "Hidden");
                if (pszHidden != nullptr) info.m_cHidden = static_cast<BYTE>(std::atol(pszHidden));
                const char* pszName = xml.GetNodeAttribute(pNode, "Name");
                if (pszName != nullptr) IXSetCaption(info, pszName);
                AddMappedFieldInfo(&info);
                return true;
            });
        if (!bOk) return false;

        // Orders: the fields of a structure in another order and selection.
        IXForEachSibling(
            xml, "/IXMapper/Compatible/OrdersMapper/Mapper", "Mapper", IXWALK_EMPTY,
            [&](const CTinyXML::Node* pNode) {
                auto wStructID = static_cast<WORD>(IXAttrNumber(xml, pNode, "ID", 0));
                const IXStructInfo* pStruct = GetStructInfo(wStructID);
                if (pStruct == nullptr) return true;
                if (pStruct->m_wFieldNum >= kIXMaxStructFields) {
                    bOk = Fail(kLoadMapperTooManyFields);
                    return false;
                }
                int nFields = pStruct->m_wFieldNum;
                bool abTaken[kIXMaxStructFields] = {};
                WORD awMapped[kIXMaxStructFields];
                WORD awPositions[kIXMaxStructFields];
                int nResult = 0;
                ForEachNumber(xml.GetNodeAttribute(pNode, "Seq"), [&](long nValue) {
                    auto wValue = static_cast<WORD>(nValue);
                    WORD wLook = wValue;
                    const Derivation* pFound = nullptr;
                    for (int d = 0; d < nDerived && pFound == nullptr; ++d) {
                        if (aDerived[d].wStructID == wStructID && aDerived[d].wFieldID == wValue) {
                            pFound = &aDerived[d];
                        }
                    }
                    for (int d = 0; d < nDerived && pFound == nullptr; ++d) {
                        if (aDerived[d].wStructID == 0 && aDerived[d].wFieldID == wValue) {
                            pFound = &aDerived[d];
                        }
                    }
                    if (pFound != nullptr) {
                        wLook = pFound->wDeriveFromID;
                        if (GetFieldInfo(wStructID, wLook) == nullptr &&
                            GetFieldInfo(0, wLook) == nullptr) {
                            return true;
                        }
                    }
                    if (wLook == 0) return true;
                    for (int k = 0; k < nFields; ++k) {
                        if (!abTaken[k] && pStruct->m_pFieldRefs[k].m_wFieldID == wLook) {
                            abTaken[k] = true;
                            awMapped[nResult] = wValue;
                            awPositions[nResult++] = static_cast<WORD>(k);
                            break;
                        }
                    }
                    return true;
                });
                bool bHideOthers = IXAttrNumber(xml, pNode, "HideOther", 0) != 0;
                for (int k = 0; k < nFields; ++k) {
                    if (abTaken[k]) continue;
                    WORD wFieldID = pStruct->m_pFieldRefs[k].m_wFieldID;
                    if (bHideOthers) {
                        const IXFieldInfo* pOwn = GetFieldInfo(wStructID, wFieldID);
                        if (pOwn == nullptr || pOwn->m_cHidden == 0) continue;
                    }
                    awMapped[nResult] = wFieldID;
                    awPositions[nResult++] = static_cast<WORD>(k);
                }
                AddMappedStruct(wStructID, awMapped, awPositions, nResult);
                return true;
            });
        if (!bOk) return false;
    }

    if (xml.FindNode("/IXMapper/Extensible") != nullptr) {
        bool bOk = true;
        IXForEachSibling(
            xml, "/IXMapper/Extensible/Struct", "Struct", IXWALK_ANY,
            [&](const CTinyXML::Node* pNode) {
                auto wStructID = static_cast<WORD>(IXAttrNumber(xml, pNode, "ID", 0));
                if (wStructID == 0) {
                    bOk = Fail(kLoadMapperZeroID);
                    return false;
                }
                WORD awSeq[kMaxExtFields];
                int nSeq = 0;
                bool bTooMany = false;
                ForEachNumber(xml.GetNodeAttribute(pNode, "Seq"), [&](long nValue) {
                    if (nValue == 0) return true;
                    if (nSeq >= kMaxExtFields) {
                        bTooMany = true;
                        return false;
                    }
                    awSeq[nSeq++] = static_cast<WORD>(nValue);
                    return true;
                });
                if (bTooMany) {
                    bOk = Fail(kLoadMapperTooManyItems);
                    return false;
                }
                if (nSeq == 0) {
                    bOk = Fail(kLoadMapperNoFields);
                    return false;
                }
                IXFieldInfo aFields[kMaxExtFields];
                int nFields = 0;
                for (const CTinyXML::Node* pField = xml.FirstChild(pNode); pField != nullptr;
                     pField = pField->pNextSibling) {
                    if (pField->nKind != CTinyXML::XML_EMPTY || pField->nLength != 5 ||
                        strncasecmp(pField->pszName, "Field", 5) != 0) {
                        continue;
                    }
                    IXFieldInfo info{};
                    info.m_wFieldID = static_cast<WORD>(IXAttrNumber(xml, pField, "ID", 0));
                    if (info.m_wFieldID == 0) {
                        bOk = Fail(kLoadMapperZeroID);
                        return false;
                    }
                    if (nFields >= kMaxExtFields) {
                        bOk = Fail(kLoadMapperTooManyItems);
                        return false;
                    }
                    info.m_cDataType =
                        static_cast<BYTE>(IXAttrNumber(xml, pField, "Type", kExtDefaultType));
                    info.m_cDisplay =
                        static_cast<BYTE>(IXAttrNumber(xml, pField, "Align", kExtDefaultAlign));
                    info.m_wWidth =
                        static_cast<WORD>(IXAttrNumber(xml, pField, "Width", kExtDefaultWidth));
                    IXSetCaption(info, xml.GetNodeAttribute(pField, "Desc"));
                    info.m_cHidden = static_cast<BYTE>(IXAttrNumber(xml, pField, "Hidden", 0));
                    info.m_cCache = static_cast<BYTE>(IXAttrNumber(xml, pField, "Cache", 0));
                    aFields[nFields++] = info;
                }
                IXExtStruct ext;
                ext.m_wStructID = wStructID;
                ext.m_dwSeqStart = static_cast<DWORD>(m_aExtSeq.GetCount());
                ext.m_dwSeqCount = static_cast<DWORD>(nSeq);
                ext.m_dwFieldStart = static_cast<DWORD>(m_aExtFields.GetCount());
                ext.m_dwFieldCount = static_cast<DWORD>(nFields);
                ext.m_bHideOthers = IXAttrNumber(xml, pNode, "HideOther", 0) != 0 ? 1 : 0;
                // Room first, so that the three tables change together.
                if (!m_aExtStructs.Reserve(m_aExtStructs.GetCount() + 1LL) ||
                    !m_aExtSeq.Reserve(static_cast<long long>(m_aExtSeq.GetCount()) + nSeq) ||
                    !m_aExtFields.Reserve(static_cast<long long>(m_aExtFields.GetCount()) +
                                          nFields)) {
                    bOk = Fail(kLoadMapperNoMemory);
                    return false;
                }
                m_aExtStructs.Append(ext);
                m_aExtSeq.AppendArray(awSeq, nSeq);
                m_aExtFields.AppendArray(aFields, nFields);
                return true;
            });
        if (!bOk) return false;
    }
    m_bMapping = bEnableMapping;
    return true;
}

const IXFieldInfo* CIXDict::GetMappedFieldInfo(WORD wStructID, WORD wFieldID) const {
    if (!m_bMapping) return nullptr;
    for (int i = 0; i < m_aNames.GetCount(); ++i) {
        const IXFieldInfo& info = m_aNames[i];
        if (info.m_wStructID == wStructID && info.m_wFieldID == wFieldID) return &info;
    }
    return nullptr;
}

const IXFieldInfo* CIXDict::GetFieldInfoWithMap(WORD wStructID, WORD wFieldID, bool bUseMap) const {
    const IXFieldInfo* pInfo = bUseMap ? GetMappedFieldInfo(wStructID, wFieldID) : nullptr;
    return pInfo != nullptr ? pInfo : GetFieldInfo(wStructID, wFieldID);
}

bool CIXDict::GetStructInfoWithMap(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                   WORD* pwCount, bool bUseMap) const {
    IX_VERIFY_TEXT(kSource, pRefs != nullptr, "pFieldRefs != NULL");
    IX_VERIFY_TEXT(kSource, pwPositions != nullptr, "pwFieldIdxs != NULL");
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    if (bUseMap && MapMappedStructInfo(wStructID, nMax, pRefs, pwPositions, pwCount)) return true;
    const IXStructInfo* pStruct = GetStructInfo(wStructID);
    if (pStruct == nullptr) return Fail(kGetStructMissing);
    *pwCount = pStruct->m_wFieldNum;
    if (pStruct->m_wFieldNum > nMax) return Fail(kGetStructTooMany);
    for (int i = 0; i < pStruct->m_wFieldNum; ++i) {
        pRefs[i] = pStruct->m_pFieldRefs[i];
        pwPositions[i] = static_cast<WORD>(i);
    }
    return true;
}

bool CIXDict::MapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                  WORD* pwCount) const {
    if (!m_bMapping) return Fail(kMapDisabled);
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    for (int i = 0; i < m_aRelocs.GetCount(); ++i) {
        const IXStructReloc& reloc = m_aRelocs[i];
        if (reloc.m_Info.m_wStructID != wStructID) continue;
        *pwCount = reloc.m_Info.m_wFieldNum;
        if (reloc.m_Info.m_wFieldNum > nMax) return Fail(kMapTooMany);
        for (int k = 0; k < reloc.m_Info.m_wFieldNum; ++k) {
            pRefs[k] = reloc.m_Info.m_pFieldRefs[k];
            pwPositions[k] = reloc.m_pFieldIdx[k];
        }
        return true;
    }
    return Fail(kMapMissing);
}

bool CIXDict::RemapStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                              IXFieldInfo* pInfos, WORD* pwCount) const {
    IX_VERIFY_TEXT(kSource, pRefs != nullptr, "pFieldRefs != NULL");
    IX_VERIFY_TEXT(kSource, pwPositions != nullptr, "pwFieldIdxs != NULL");
    if (pRefs == nullptr || pwPositions == nullptr) return false;
    return RemapMappedStructInfo(wStructID, nMax, pRefs, pwPositions, pInfos, pwCount);
}

bool CIXDict::RemapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                                    IXFieldInfo* pInfos, WORD* pwCount) const {
    if (!m_bMapping) return true;
    const IXExtStruct* pExt = nullptr;
    for (int i = 0; i < m_aExtStructs.GetCount() && pExt == nullptr; ++i) {
        if (m_aExtStructs[i].m_wStructID == wStructID) pExt = &m_aExtStructs[i];
    }
    if (pExt == nullptr) return true;
    if (pRefs == nullptr || pwPositions == nullptr || pwCount == nullptr) return false;
    if (pExt->m_dwSeqCount > static_cast<DWORD>(kMaxExtFields)) return Fail(kRemapTooMany);
    if (pExt->m_dwSeqCount == 0) return Fail(kRemapNoFields);
    if (static_cast<uint64_t>(pExt->m_dwSeqStart) + pExt->m_dwSeqCount >
            static_cast<uint64_t>(m_aExtSeq.GetCount()) ||
        static_cast<uint64_t>(pExt->m_dwFieldStart) + pExt->m_dwFieldCount >
            static_cast<uint64_t>(m_aExtFields.GetCount())) {
        return Fail(kRemapTotalTooMany);
    }

    int nIn = *pwCount;
    // One work block for the picked fields and the new lists.
    size_t nBytes = static_cast<size_t>(nIn) * (sizeof(bool) + sizeof(int) + sizeof(IXFieldRef) +
                                                sizeof(WORD) + sizeof(IXFieldInfo));
    auto* pBlock = static_cast<BYTE*>(clibMalloc(nBytes + 1, __FILE__, __LINE__));
    if (pBlock == nullptr) return Fail(kRemapTotalTooMany);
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
    for (DWORD s = 0; s < pExt->m_dwSeqCount && pszError == nullptr; ++s) {
        for (int k = 0; k < nIn; ++k) {
            if (abUsed[k] || pRefs[k].m_wFieldID != pSeq[s]) continue;
            if (nOut >= nMax) {
                pszError = kRemapTotalTooMany;
            } else {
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
        aNewInfos[j] = pInfos[pwPositions[k]];
        const IXFieldInfo* pExtra = m_aExtFields.GetData() + pExt->m_dwFieldStart;
        for (DWORD f = 0; f < pExt->m_dwFieldCount; ++f) {
            if (pExtra[f].m_wFieldID == pRefs[k].m_wFieldID) {
                aNewInfos[j] = pExtra[f];
                break;
            }
        }
    }
    if (pszError == nullptr) {
        std::memcpy(pRefs, aNewRefs, sizeof(IXFieldRef) * static_cast<size_t>(nOut));
        std::memcpy(pwPositions, awNewPositions, sizeof(WORD) * static_cast<size_t>(nOut));
        if (pInfos != nullptr) {
            std::memcpy(pInfos, aNewInfos, sizeof(IXFieldInfo) * static_cast<size_t>(nOut));
        }
        *pwCount = static_cast<WORD>(nOut);
    }
    clibFree(pBlock, __FILE__, __LINE__);
    return pszError == nullptr ? true : Fail(pszError);
}
