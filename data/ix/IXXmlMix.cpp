// The XMLMIX form of a data set: the JSONMIX content as XML attributes,
// under "Struct" (request) or "Header" (answer), "FieldSeqs",
// "FieldInfos" and "Rows". The loader turns the field descriptions and keys
// into JSON arrays for the field adders the JSONMIX loader uses.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXForms.h"
#include "data/ix/IXLog.h"
#include "data/ix/IXText.h"
#include "data/xml/XmlPro.h"
#include "data/xml/XmlProfile.h"

using namespace ixcommon;
using namespace ixforms;

namespace {

// The numbers of a field description, in their order after Seq, Key and
// Name; each is read from at most three characters.
const char* const kInfoNumbers[] = {"DataType", "DispFlag", "ExpType", "ShowFlag", "CacheFlag"};
constexpr int kSeqSize = 8;
constexpr int kNumberSize = 4;
constexpr int kXmlMixNumberText = 16;

// An attribute's whole text; "" when it or its element is missing. Texts
// are never cut: a value, a key or a message comes back as it was written.
const char* Whole(const CXMLProfileSection& section, const char* pszName) {
    const char* pszText = section.GetItem() != nullptr ? section.FindValue(pszName) : nullptr;
    return pszText != nullptr ? pszText : "";
}

bool Has(const CXMLProfileSection& section, const char* pszName) {
    return section.GetItem() != nullptr && section.FindValue(pszName) != nullptr;
}

// A number read from at most nSize - 1 characters of the attribute.
int Number(CXMLProfileSection& section, const char* pszName, int nSize) {
    char sz[kSeqSize];
    section.ReadString(pszName, sz, nSize < kSeqSize ? nSize : kSeqSize, "");
    return static_cast<int>(std::strtol(sz, nullptr, 10));
}

// The caller's reference to the child goes.
bool Attach(JsonNode* hParent, JsonNode* hChild) {
    CJsonRef child(hChild);
    return child != nullptr && JsonAppendChild(hParent, child) != FALSE;
}

// The field descriptions of "FieldInfos" as JSON arrays of eight items.
bool ReadFieldInfos(CXMLProfile& px, JsonNode* hInfos) {
    CXMLProfileSection infos(&px, "FieldInfos", 0);
    CXMLProfileEnumerator items(infos, "FieldInfo", -1);
    for (HXMLITEM pos = items.GetFirstPosition(); pos != nullptr;) {
        CXMLProfileSection item(items, pos);
        CJsonRef info(JsonCreateChild(hInfos, nullptr, JT_ARRAY));
        bool bOk = info.Get() != nullptr &&
                   Attach(info, JsonCreateInt(Number(item, "Seq", kSeqSize))) &&
                   Attach(info, JsonCreateString(Whole(item, "Key"))) &&
                   Attach(info, JsonCreateString(Whole(item, "Name")));
        for (const char* pszName : kInfoNumbers)
            bOk = bOk && Attach(info, JsonCreateInt(Number(item, pszName, kNumberSize)));
        if (!bOk) return false;
    }
    return true;
}

// Appends the attribute of every child matching the pattern to a JSON array.
bool ReadKeys(const CXMLProfileSection& parent, const char* pszPattern, const char* pszAttr,
              JsonNode* hKeys) {
    CXMLProfileEnumerator items(parent, pszPattern, -1);
    for (HXMLITEM pos = items.GetFirstPosition(); pos != nullptr;) {
        CXMLProfileSection item(items, pos);
        if (!Attach(hKeys, JsonCreateString(Whole(item, pszAttr)))) return false;
    }
    return true;
}

bool AddFields(CIXCommon& ix, JsonNode* hInfos, JsonNode* hKeys) {
    return JsonGetCount(hInfos) > 0 ? ix.AddFieldInfosFromJson(hInfos, hKeys)
                                    : ix.AddFieldKeysFromJson(hKeys);
}

// Walks the rows of "Rows": every item of each row's group goes to fn,
// then the row is ended.
template <class Fn>
bool ReadRows(CIXCommon& ix, CXMLProfile& px, const char* pszGroup, const char* pszItem,
              const char* pszItemFailure, Fn fn) {
    const char* const kOp = "LoadFromXMLMIX";
    CXMLProfileSection rows(&px, "Rows", 0);
    CXMLProfileEnumerator rowItems(rows, "Row", -1);
    for (HXMLITEM pos = rowItems.GetFirstPosition(); pos != nullptr;) {
        CXMLProfileSection row(rowItems, pos);
        CXMLProfileEnumerator items(CXMLProfileSection(row, pszGroup, 0), pszItem, -1);
        for (HXMLITEM item = items.GetFirstPosition(); item != nullptr;) {
            if (!fn(CXMLProfileSection(items, item))) return FormFail(kOp, pszItemFailure);
        }
        if (!ix.AddEOL()) return FormFail(kOp, kAddRowEndFailed);
    }
    return true;
}

bool LoadRequest(CIXCommon& ix, CXMLProfile& px, JsonNode* hInfos, JsonNode* hKeys,
                 const char* pszName) {
    const char* const kOp = "LoadFromXMLMIX";
    CXMLProfileSection structure(&px, "Struct", 0);
    const char* pszID = Whole(structure, "ID");
    if (!ix.CreateStructAs(*pszID != '\0' ? pszID : pszName, nullptr, 0, 0, kNewStyle,
                           kNewRequest)) {
        return FormFail(kOp, kCreateFailed);
    }
    if (JsonGetCount(hKeys) == 0) {
        // Without "FieldSeqs" the first row names the fields.
        CXMLProfileSection rows(&px, "Rows", 0);
        CXMLProfileEnumerator rowItems(rows, "Row", -1);
        HXMLITEM first = rowItems.GetFirstPosition();
        if (first != nullptr) {
            CXMLProfileSection row(rowItems, first);
            if (!ReadKeys(CXMLProfileSection(row, "Fields", 0), "Field", "Name", hKeys)) {
                return FormFail(kOp, kNoMemory);
            }
        }
    }
    if (!AddFields(ix, hInfos, hKeys)) return FormFail(kOp, kAddFieldDefsFailed);
    if (!ReadRows(ix, px, "Fields", "Field", kSetFieldFailed, [&](const CXMLProfileSection& item) {
            return ix.SetItemValue(Whole(item, "Name"), Whole(item, "Value"));
        })) {
        return false;
    }
    if (!ix.SetEOR()) return FormFail(kOp, kAddRequestEndFailed);
    return true;
}

bool LoadAnswer(CIXCommon& ix, CXMLProfile& px, JsonNode* hInfos, JsonNode* hKeys,
                const char* pszName) {
    const char* const kOp = "LoadFromXMLMIX";
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, kNewStyle, kNewAnswer)) {
        return FormFail(kOp, kCreateFailed);
    }
    CXMLProfileSection header(&px, "Header", 0);
    int nReturnNo = Has(header, "ErrNo")
                        ? static_cast<int>(std::strtol(Whole(header, "ErrNo"), nullptr, 10))
                        : -1;
    const char* pszMessage =
        Has(header, "ErrInfo") ? Whole(header, "ErrInfo") : DefaultMessage(nReturnNo);
    int nTotal = static_cast<int>(std::strtol(Whole(header, "RecNum"), nullptr, 10));
    const char* pszCookies = Whole(header, "Cookie");
    const char* pszNextPage = Whole(header, "PageId");
    if (!AddFields(ix, hInfos, hKeys)) return FormFail(kOp, kAddFieldDefsFailed);
    if (!ReadRows(ix, px, "FieldValues", "FieldValue", kAddFieldFailed,
                  [&](const CXMLProfileSection& item) {
                      return ix.AddItemValue(Whole(item, "Value"));
                  })) {
        return false;
    }
    // An empty identifier is no next page.
    if (!ix.SetReturn3(nReturnNo, pszMessage, nTotal, pszCookies,
                       static_cast<DWORD>(std::strlen(pszCookies)),
                       *pszNextPage != '\0' ? pszNextPage : nullptr)) {
        return FormFail(kOp, kSetRangeFailed);
    }
    return true;
}

void SetNumber(CXML& doc, HXMLITEM hItem, const char* pszName, long nValue) {
    char sz[kXmlMixNumberText];
    std::snprintf(sz, sizeof(sz), "%ld", nValue);
    doc.SetAttribute(hItem, pszName, sz);
}

}  // namespace

bool CIXCommon::LoadFromXMLMIX(bool bRequest, const char* pszName, const char* pText,
                               DWORD dwLength) {
    const char* const kOp = "LoadFromXMLMIX";
    Reset();
    CXMLPro doc("XMLPro");
    if (pText == nullptr || dwLength > INT_MAX ||
        !doc.LoadFromBuffer(pText, static_cast<int>(dwLength), CP_GBK)) {
        Trace(kOp, kSourceUnreadable);
        return false;
    }
    CXMLProfile px(&doc, true, 0);
    CJsonRef infos(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef keys(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    if (infos.Get() == nullptr || keys.Get() == nullptr || !ReadFieldInfos(px, infos) ||
        !ReadKeys(CXMLProfileSection(&px, "FieldSeqs", 0), "FieldSeq", "Key", keys)) {
        Trace(kOp, kNoMemory);
        return false;
    }
    bool bLoaded = bRequest ? LoadRequest(*this, px, infos, keys, pszName)
                            : LoadAnswer(*this, px, infos, keys, pszName);
    if (!bLoaded) return false;
    EnterReadMode();
    return true;
}

bool CIXCommon::SaveToXMLMIX(bool bRequest, const char* /*pszName*/, char* pBuffer,
                             DWORD* pdwSize) {
    const char* const kOp = "SaveToXMLMIX";
    if (pdwSize == nullptr) {
        Trace(kOp, kBufferShort);
        return false;
    }
    DWORD dwRows = GetRowCount();
    bool bInfos = (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) != 0;
    if (bInfos && m_wFieldNum != m_aFieldInfos.GetCount()) {
        IXVerifyFailed(kSource, __LINE__, kInfoCountCheck);
    }
    CXML doc("Root", CP_GBK);
    HXMLITEM hRoot = doc.GetRootItem();
    CIXText text;
    if (bRequest) {
        doc.SetAttribute(doc.InsertItem(hRoot, "Struct", XIT_ELEMENT, 0), "ID", m_szStructName);
    } else {
        int nReturnNo = GetReturnNo();
        CIXText cookies;
        CIXText nextPage;
        if (!ReadSummaryTexts(kOp, &text, &cookies, &nextPage)) {
            Trace(kOp, kReadFieldFailed);
            return false;
        }
        if (text.HoldsZero() || cookies.HoldsZero() || nextPage.HoldsZero()) {
            Trace(kOp, kEncodeFailed);
            return false;
        }
        if (nReturnNo < 0 && text.Length() == 0) text.Append(kDefaultErrorMessage);
        HXMLITEM hHeader = doc.InsertItem(hRoot, "Header", XIT_ELEMENT, 0);
        SetNumber(doc, hHeader, "ErrNo", nReturnNo);
        doc.SetAttribute(hHeader, "ErrInfo", text.Str());
        SetNumber(doc, hHeader, "RecNum", static_cast<long>(dwRows));
        doc.SetAttribute(hHeader, "Cookie", cookies.Str());
        doc.SetAttribute(hHeader, "PageId", WithoutPageMark(nextPage.Str()));
    }

    HXMLITEM hSeqs = doc.InsertItem(hRoot, "FieldSeqs", XIT_ELEMENT, 0);
    HXMLITEM hInfos = bInfos ? doc.InsertItem(hRoot, "FieldInfos", XIT_ELEMENT, 0) : nullptr;
    // A field without key goes by its number, so that the reader can set it.
    CIXText key;
    for (WORD i = 0; i < m_wFieldNum; ++i) {
        FormKey(i, &key);
        const char* pszKey = key.Str();
        HXMLITEM hSeq = doc.InsertItem(hSeqs, "FieldSeq", XIT_ELEMENT, XIF_NEW);
        doc.SetAttribute(hSeq, "Key", pszKey);
        if (!bInfos) continue;
        const IXFieldInfo* pInfo = i < m_aFieldInfos.GetCount() ? &m_aFieldInfos[i] : nullptr;
        static const BYTE kNoReserved[sizeof(pInfo->m_abyReserved)] = {};
        if (pInfo == nullptr ||
            std::memcmp(pInfo->m_abyReserved, kNoReserved, sizeof(kNoReserved)) != 0) {
            IXVerifyFailed(kSource, __LINE__, "pFieldInfo != NULL && pFieldInfo->unused3 == 0");
        }
        // A field without its description is written with zeros.
        IXFieldInfo info{};
        if (pInfo != nullptr) {
            info = *pInfo;
        } else {
            info.m_wFieldID = m_aFieldRefs[i].m_wFieldID;
        }
        char szCaption[sizeof(info.m_szCaption) + 1] = {};
        std::memcpy(szCaption, info.m_szCaption, sizeof(info.m_szCaption));
        HXMLITEM hInfo = doc.InsertItem(hInfos, "FieldInfo", XIT_ELEMENT, XIF_NEW);
        SetNumber(doc, hInfo, "Seq", info.m_wFieldID);
        doc.SetAttribute(hInfo, "Key", pszKey);
        doc.SetAttribute(hInfo, "Name", szCaption);
        SetNumber(doc, hInfo, "DataType", info.m_cDataType);
        SetNumber(doc, hInfo, "DispFlag", info.m_cDisplay);
        SetNumber(doc, hInfo, "ExpType", info.m_wWidth);
        SetNumber(doc, hInfo, "ShowFlag", info.m_cHidden);
        SetNumber(doc, hInfo, "CacheFlag", info.m_cCache);
    }

    HXMLITEM hRows = dwRows > 0 ? doc.InsertItem(hRoot, "Rows", XIT_ELEMENT, 0) : nullptr;
    for (DWORD r = 0; r < dwRows; ++r) {
        if (!HardSeekTo(GetHeaderLineCount() + r)) break;
        HXMLITEM hRow =
            hRows != nullptr ? doc.InsertItem(hRows, "Row", XIT_ELEMENT, XIF_NEW) : nullptr;
        IX_VERIFY_TEXT(kSource, hRow != nullptr, "hRow != NULL");
        // A missing parent would stand for the top level.
        HXMLITEM hFields =
            hRow != nullptr
                ? doc.InsertItem(hRow, bRequest ? "Fields" : "FieldValues", XIT_ELEMENT, 0)
                : nullptr;
        if (hFields == nullptr) {
            Trace(kOp, kNoMemory);
            return false;
        }
        for (WORD i = 0; i < m_wFieldNum; ++i) {
            // By position: a field whose key is not unique has its value too.
            if (!ReadWholeValue(kOp, i, false, &text)) {
                Trace(kOp, kReadFieldFailed);
                return false;
            }
            // An attribute ends at a zero byte, which XML cannot carry.
            if (text.HoldsZero()) {
                Trace(kOp, kEncodeFailed);
                return false;
            }
            HXMLITEM hField =
                doc.InsertItem(hFields, bRequest ? "Field" : "FieldValue", XIT_ELEMENT, XIF_NEW);
            if (bRequest) {
                FormKey(i, &key);
                doc.SetAttribute(hField, "Name", key.Str());
            }
            doc.SetAttribute(hField, "Value", text.Str());
        }
    }

    int nNeeded = 0;
    int nLength = 0;
    int nSize = *pdwSize < INT_MAX ? static_cast<int>(*pdwSize) : INT_MAX;
    // The measure holds the terminating NUL, which the text gets as well.
    if (!doc.SaveToBuffer(nullptr, 0, &nNeeded, CP_GBK, CP_GBK) || pBuffer == nullptr ||
        nNeeded > nSize || !doc.SaveToBuffer(pBuffer, nSize, &nLength, CP_GBK, CP_GBK)) {
        Trace(kOp, kBufferShort);
        return false;
    }
    *pdwSize = static_cast<DWORD>(nLength);
    return true;
}
