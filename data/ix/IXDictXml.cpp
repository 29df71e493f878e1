// The dictionary's XML form: version words, the tables of data-type and
// display-flag names, the fields, and the structures grouped into
// request/answer sessions. Written with the XML document of the core, read
// with the module's small XML reader. ImportFromXML clears the dictionary
// and reads the form in five phases:
//   1. root/version and root/buildno: the version words.
//   2. root/types/type and root/aligns/align: the file's names of data
//      types and display flags (256 of each at most).
//   3. root/fields/field: the fields (8192 at most), their type and display
//      flag given by number or by those names; registered together.
//   4. root/sessions/session: the request and the response of each session
//      (8192 structures at most), none with the ID 0.
//   5. The items of each structure (1024 at most): field IDs, registered
//      with the structure.
// A failed phase ends the import with its trace; what the phases before it
// registered stays.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/clib/Alloc.h"
#include "base/clib/Escape.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXDictMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/TinyXmlWalk.h"
#include "data/ix/tinyxml.h"
#include "data/xml/Xml.h"

using namespace ixdict;

namespace {

constexpr int kMaxNames = 256;
constexpr int kMaxXmlFields = 8192;
constexpr int kMaxXmlStructs = 8192;
constexpr int kMaxStructItems = 1024;
constexpr UINT kXmlCodePage = 936;
constexpr int kDictXmlNumberText = 260;
constexpr int kCaptionText = 64;

// The tables every exported file carries.
struct NamedValue {
    const char* pszName;
    BYTE cValue;
};
constexpr NamedValue kTypeNames[] = {
    {"QIM_DT_CHAR", QIM_DT_CHAR},
    {"QIM_DT_SHORT", QIM_DT_SHORT},
    {"QIM_DT_LONG", QIM_DT_LONG},
    {"QIM_DT_LONGLONG", QIM_DT_LONGLONG},
    {"QIM_DT_FLOAT", QIM_DT_FLOAT},
    {"QIM_DT_DOUBLE", QIM_DT_DOUBLE},
    {"QIM_DT_LONGDOUBLE", QIM_DT_LONGDOUBLE},
    {"QIM_DT_DATE", QIM_DT_DATE},
    {"QIM_DT_TIME", QIM_DT_TIME},
    {"QIM_DT_STRING", QIM_DT_STRING},
    {"QIM_DT_MEMO", QIM_DT_MEMO},
    {"QIM_DT_BINARY", QIM_DT_BINARY},
    {"QIM_DT_RECORDSET", QIM_DT_RECORDSET},
    {"QIM_DT_PASSWORD", QIM_DT_PASSWORD},
};
constexpr NamedValue kAlignNames[] = {
    {"QIM_DISP_TOP", QIM_DISP_TOP},         {"QIM_DISP_LEFT", QIM_DISP_LEFT},
    {"QIM_DISP_CENTER", QIM_DISP_CENTER},   {"QIM_DISP_RIGHT", QIM_DISP_RIGHT},
    {"QIM_DISP_VCENTER", QIM_DISP_VCENTER}, {"QIM_DISP_BOTTOM", QIM_DISP_BOTTOM},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A file's own table of names for data types or display flags.
struct NameTable {
    int nCount = 0;
    const char* apszName[kMaxNames] = {};
    BYTE acValue[kMaxNames] = {};

    // A decimal number, or a name looked up without regard to case; 0 for
    // a missing text or an unknown name.
    long Value(const char* pszText) const {
        if (pszText == nullptr) return 0;
        if (IsDigit(*pszText)) return std::atol(pszText);
        for (int i = 0; i < nCount; ++i) {
            if (apszName[i] != nullptr && strcasecmp(apszName[i], pszText) == 0) {
                return acValue[i];
            }
        }
        return 0;
    }
};

// Reads the empty "type" or "align" elements at the path; false for more
// than 256.
bool ReadNames(const CTinyXML& xml, const char* pszPath, const char* pszName, NameTable* pTable) {
    bool bOk = true;
    IXForEachSibling(xml, pszPath, pszName, IXWALK_EMPTY, [&](const CTinyXML::Node* pNode) {
        if (pTable->nCount >= kMaxNames) {
            bOk = false;
            return false;
        }
        pTable->apszName[pTable->nCount] = xml.GetNodeAttribute(pNode, "name");
        pTable->acValue[pTable->nCount] = static_cast<BYTE>(IXAttrNumber(xml, pNode, "id", 0));
        ++pTable->nCount;
        return true;
    });
    return bOk;
}

// "major.minor" with two decimal places: 3.04 is 3 and 4, 3.4 is 3 and 40.
WORD ParseVersion(const char* pszText) {
    if (pszText == nullptr) return 0;
    auto cMajor = static_cast<BYTE>(std::atol(pszText));
    int nMinor = 0;
    const char* pPoint = std::strchr(pszText, '.');
    if (pPoint != nullptr) {
        for (int i = 1; i <= 2; ++i) {
            nMinor *= 10;
            if (IsDigit(pPoint[1])) nMinor += *++pPoint - '0';
        }
    }
    return static_cast<WORD>(cMajor | (nMinor & 0xFF) << 8);
}

// The field ID one child of a request or response names: an "item" element
// its "id", another element its name, a text its text. 0 when it names none.
WORD ItemFieldID(const CTinyXML& xml, const CTinyXML::Node* pNode) {
    const char* pszText = pNode->pszName;
    if (pNode->nKind != CTinyXML::XML_TEXT && IXIsElement(pNode, "item", IXWALK_ANY)) {
        pszText = xml.GetNodeAttribute(pNode, "id");
    }
    if (pszText == nullptr || !IsDigit(*pszText)) return 0;
    return static_cast<WORD>(std::atol(pszText));
}

}  // namespace

// One import of an XML form; a function for each phase (see the top of the
// file) and for each element a phase reads.
class CIXDict::XmlImporter {
public:
    XmlImporter(CIXDict& dict, const CTinyXML& xml) : m_dict(dict), m_xml(xml) {}

    void ReadVersion();
    bool ReadFields();
    bool ReadStructs();

private:
    IXFieldInfo ReadField(const CTinyXML::Node* pNode, const NameTable& types,
                          const NameTable& aligns) const;
    bool CollectStructs(TIXTable<const CTinyXML::Node*>* pStructs) const;
    bool ReadStruct(const CTinyXML::Node* pStruct, IXFieldRef* pRefs);

    CIXDict& m_dict;
    const CTinyXML& m_xml;
};

bool CIXDict::ImportFromXML(const char* pszPath) {
    m_wVersion = 0;
    m_wBuildNo = 0;
    m_dwStamp = 0;
    Clear(true);

    CTinyXML xml;
    if (!xml.LoadFromFile(pszPath)) return IXDictFail(kXmlImportNoFile);
    XmlImporter importer(*this, xml);
    importer.ReadVersion();
    return importer.ReadFields() && importer.ReadStructs();
}

// Phase 1.
void CIXDict::XmlImporter::ReadVersion() {
    m_dict.m_wVersion = ParseVersion(m_xml.GetNodeText("root/version"));
    const char* pszBuildNo = m_xml.GetNodeText("root/buildno");
    m_dict.m_wBuildNo = static_cast<WORD>(pszBuildNo != nullptr ? std::atol(pszBuildNo) : 0);
}

// Phases 2 and 3: the name tables serve only while the fields are read.
bool CIXDict::XmlImporter::ReadFields() {
    std::unique_ptr<NameTable> pTypes(new (std::nothrow) NameTable);
    std::unique_ptr<NameTable> pAligns(new (std::nothrow) NameTable);
    if (pTypes == nullptr || pAligns == nullptr) return false;
    if (!ReadNames(m_xml, "root/types/type", "type", pTypes.get())) {
        return IXDictFail(kXmlImportTooManyTypes);
    }
    if (!ReadNames(m_xml, "root/aligns/align", "align", pAligns.get())) {
        return IXDictFail(kXmlImportTooManyAligns);
    }

    int nFields = 0;
    IXForEachSibling(m_xml, "root/fields/field", "field", IXWALK_EMPTY,
                     [&](const CTinyXML::Node*) { return ++nFields <= kMaxXmlFields; });
    if (nFields > kMaxXmlFields) return IXDictFail(kXmlImportTooManyFields);
    TIXTable<IXFieldInfo> fields;
    if (!fields.Reserve(nFields)) return IXDictFail(kXmlImportFieldsRefused);
    IXForEachSibling(m_xml, "root/fields/field", "field", IXWALK_EMPTY,
                     [&](const CTinyXML::Node* pNode) {
                         fields.Append(ReadField(pNode, *pTypes, *pAligns));
                         return true;
                     });
    if (fields.GetCount() > 0 &&
        !m_dict.RegisterFieldInfos(fields.GetData(), fields.GetCount(), false)) {
        return IXDictFail(kXmlImportFieldsRefused);
    }
    return true;
}

IXFieldInfo CIXDict::XmlImporter::ReadField(const CTinyXML::Node* pNode, const NameTable& types,
                                            const NameTable& aligns) const {
    IXFieldInfo info{};
    info.m_wFieldID = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "id", 0));
    info.m_cDataType = static_cast<BYTE>(types.Value(m_xml.GetNodeAttribute(pNode, "type")));
    info.m_cDisplay = static_cast<BYTE>(aligns.Value(m_xml.GetNodeAttribute(pNode, "align")));
    info.m_wWidth = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "width", 0));
    // The writer keeps markup characters as "&#N;".
    const char* pszDesc = m_xml.GetNodeAttribute(pNode, "desc");
    char szDesc[kCaptionText];
    if (pszDesc != nullptr) pszDesc = clibXmlDecode(szDesc, sizeof(szDesc), pszDesc, -1);
    IXSetCaption(info, pszDesc);
    info.m_cHidden = static_cast<BYTE>(IXAttrNumber(m_xml, pNode, "hidden", 0));
    info.m_cCache = static_cast<BYTE>(IXAttrNumber(m_xml, pNode, "cache", 0));
    info.m_wStructID = static_cast<WORD>(IXAttrNumber(m_xml, pNode, "structid", 0));
    return info;
}

// Phases 4 and 5: every structure's ID is checked before any is registered.
bool CIXDict::XmlImporter::ReadStructs() {
    TIXTable<const CTinyXML::Node*> structs;
    if (!CollectStructs(&structs)) return IXDictFail(kXmlImportTooManyStructs);
    for (int i = 0; i < structs.GetCount(); ++i) {
        if (static_cast<WORD>(IXAttrNumber(m_xml, structs[i], "id", 0)) == 0) return false;
    }
    TClibBlock<IXFieldRef[]> pRefs(static_cast<IXFieldRef*>(
        clibMalloc(sizeof(IXFieldRef) * kMaxStructItems, __FILE__, __LINE__)));
    if (pRefs == nullptr) return IXDictFail(kXmlImportStructRefused);
    for (int i = 0; i < structs.GetCount(); ++i) {
        if (!ReadStruct(structs[i], pRefs.get())) return false;
    }
    return true;
}

// Per session the request, then the response; false for more than the
// limit of structures.
bool CIXDict::XmlImporter::CollectStructs(TIXTable<const CTinyXML::Node*>* pStructs) const {
    bool bTooMany = false;
    IXForEachSibling(m_xml, "root/sessions/session", "session", IXWALK_ELEMENT,
                     [&](const CTinyXML::Node* pSession) {
                         for (const char* pszPart : {"request", "response"}) {
                             const CTinyXML::Node* pNode = m_xml.FindChild(pSession, pszPart);
                             if (pNode == nullptr) continue;
                             if (pStructs->GetCount() >= kMaxXmlStructs) {
                                 bTooMany = true;
                                 return false;
                             }
                             if (!pStructs->Append(pNode)) return false;
                         }
                         return true;
                     });
    return !bTooMany;
}

// One structure with its items; pRefs holds kMaxStructItems references.
bool CIXDict::XmlImporter::ReadStruct(const CTinyXML::Node* pStruct, IXFieldRef* pRefs) {
    int nRefs = 0;
    for (const CTinyXML::Node* pItem = m_xml.FirstChild(pStruct); pItem != nullptr;
         pItem = m_xml.NextSibling(pItem)) {
        WORD wFieldID = ItemFieldID(m_xml, pItem);
        if (wFieldID == 0) return IXDictFail(kXmlImportBadItem);
        // More items than a structure holds: refused, not cut.
        if (nRefs >= kMaxStructItems) return IXDictFail(kXmlImportStructRefused);
        pRefs[nRefs++] = {0, wFieldID, 0};
    }
    auto wStructID = static_cast<WORD>(IXAttrNumber(m_xml, pStruct, "id", 0));
    if (!m_dict.RegisterStructAndFields(wStructID, pRefs, nRefs, false, true)) {
        return IXDictFail(kXmlImportStructRefused);
    }
    return true;
}

namespace {

bool SetNumber(CXML& doc, HXMLITEM hItem, const char* pszName, int nValue) {
    char sz[kDictXmlNumberText];
    return doc.SetAttribute(hItem, pszName, clibIntToStr(nValue, sz, sizeof(sz), FALSE));
}

template <size_t N>
bool AddNames(CXML& doc, const char* pszPath, const char* pszName, const NamedValue (&table)[N]) {
    HXMLITEM hTable = doc.CreateByPath(pszPath, XIT_ELEMENT, 0);
    bool bOk = hTable != nullptr;
    for (const NamedValue& entry : table) {
        HXMLITEM hItem = bOk ? doc.InsertItem(hTable, pszName, XIT_EMPTY, XIF_NEW) : nullptr;
        bOk = hItem != nullptr && SetNumber(doc, hItem, "id", entry.cValue) &&
              doc.SetAttribute(hItem, "name", entry.pszName);
    }
    return bOk;
}

bool AddField(CXML& doc, HXMLITEM hFields, const IXFieldInfo& info) {
    HXMLITEM hItem = doc.InsertItem(hFields, "field", XIT_EMPTY, XIF_NEW);
    char szCaption[kIXCaptionSize];
    std::memcpy(szCaption, info.m_szCaption, kIXCaptionSize - 1);
    szCaption[kIXCaptionSize - 1] = '\0';
    return hItem != nullptr && SetNumber(doc, hItem, "id", info.m_wFieldID) &&
           doc.SetAttribute(hItem, "name", "") && doc.SetAttribute(hItem, "desc", szCaption) &&
           SetNumber(doc, hItem, "type", info.m_cDataType) &&
           SetNumber(doc, hItem, "align", info.m_cDisplay) &&
           SetNumber(doc, hItem, "width", info.m_wWidth) &&
           SetNumber(doc, hItem, "hidden", info.m_cHidden) &&
           SetNumber(doc, hItem, "cache", info.m_cCache) &&
           SetNumber(doc, hItem, "structid", info.m_wStructID);
}

// A request or response: its ID, an empty name and one item per reference.
bool AddStruct(CXML& doc, HXMLITEM hSession, const char* pszTag, const IXStructInfo& info) {
    HXMLITEM hStruct = doc.InsertItem(hSession, pszTag, XIT_ELEMENT, XIF_NEW);
    bool bOk = hStruct != nullptr && SetNumber(doc, hStruct, "id", info.m_wStructID) &&
               doc.SetAttribute(hStruct, "name", "");
    for (int i = 0; i < info.m_wFieldNum && bOk; ++i) {
        HXMLITEM hItem = doc.InsertItem(hStruct, "item", XIT_EMPTY, XIF_NEW);
        bOk = hItem != nullptr && SetNumber(doc, hItem, "id", info.m_pFieldRefs[i].m_wFieldID);
    }
    return bOk;
}

}  // namespace

bool CIXDict::ExportToXML(const char* pszPath) const {
    static constexpr char kEmptyRoot[] = "<root></root>";
    CXML doc("root", kXmlCodePage);
    if (!doc.LoadFromBuffer(kEmptyRoot, sizeof(kEmptyRoot) - 1, kXmlCodePage)) {
        return IXDictFail(kXmlExportNoDocument);
    }
    char sz[kDictXmlNumberText];
    clibSafeSprintf(sz, sizeof(sz), "%d.%02d", m_wVersion & 0xFF, m_wVersion >> 8);
    bool bOk = doc.SetTextByPath("root/version", sz) &&
               doc.SetTextByPath("root/buildno", clibIntToStr(m_wBuildNo, sz, sizeof(sz), FALSE)) &&
               AddNames(doc, "root/types", "type", kTypeNames) &&
               AddNames(doc, "root/aligns", "align", kAlignNames);

    HXMLITEM hFields = bOk ? doc.CreateByPath("root/fields", XIT_ELEMENT, 0) : nullptr;
    bOk = hFields != nullptr;
    for (int i = 0; i < m_aFields.GetCount() && bOk; ++i)
        bOk = AddField(doc, hFields, m_aFields[i]);

    // A session per pair of IDs that differ in the lowest bit, in the order
    // of the first of them in the table; the even one is the request.
    HXMLITEM hSessions = bOk ? doc.CreateByPath("root/sessions", XIT_ELEMENT, 0) : nullptr;
    bOk = hSessions != nullptr;
    // One bit per pair of structure IDs.
    constexpr int kDoneBytes = 0x10000 / 2 / 8;
    auto* pabyDone = static_cast<BYTE*>(clibAllocBlock(kDoneBytes));
    bOk = bOk && pabyDone != nullptr;
    if (pabyDone != nullptr) std::memset(pabyDone, 0, kDoneBytes);
    for (int i = 0; i < m_aStructs.GetCount() && bOk; ++i) {
        WORD wEven = m_aStructs[i].m_wStructID & ~1;
        BYTE& cDone = pabyDone[wEven >> 4];
        BYTE cBit = static_cast<BYTE>(1 << ((wEven >> 1) & 7));
        if (cDone & cBit) continue;
        cDone |= cBit;
        const IXStructInfo* pRequest = GetStructInfo(wEven);
        const IXStructInfo* pResponse = GetStructInfo(static_cast<WORD>(wEven | 1));
        HXMLITEM hSession = doc.InsertItem(hSessions, "session", XIT_ELEMENT, XIF_NEW);
        bOk = hSession != nullptr &&
              (pRequest == nullptr || AddStruct(doc, hSession, "request", *pRequest)) &&
              (pResponse == nullptr || AddStruct(doc, hSession, "response", *pResponse));
    }
    clibFreeBlock(pabyDone);
    if (!bOk || !doc.SaveToFile(pszPath, nullptr, kXmlCodePage, kXmlCodePage)) {
        return IXDictFail(kXmlExportNotSaved);
    }
    return true;
}
