/*
 * Lets callers read and change the elements and attributes of an XML document without checking
 * each step. An item reference finds its element in its constructor, by key or by path, and keeps
 * the raw handle. An attribute reference also looks at once, but adds a missing attribute only
 * when a setter needs it. Typed values pass through text in both directions. A failed lookup stays
 * behind as a null handle, which later calls turn into an empty result or no action.
 */
#include "data/xml/XmlPro.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"

CXMLPro::CXMLPro(const char* pszRootName) : CXML(pszRootName, CP_GBK) {
    m_nTextCodePage = CP_GBK;
    m_nFileCodePage = CP_UTF8;
    m_fVersion = 1.0f;
}

CXMLPro::~CXMLPro() {}

// Keys.

CXMLItemKey::CXMLItemKey(const char* pszName, int nIndex, bool bCreateIfNotExist)
    : m_strName(pszName), m_nIndex(nIndex), m_bCreateIfNotExist(bCreateIfNotExist) {
    CLIB_VERIFY_TEXT(!bCreateIfNotExist || m_strName.GetLength() > 0,
                     "!bCreateIfNotExist||(*pszName)!='\\0'");
    CLIB_VERIFY_TEXT(nIndex >= 0, "nIndex>=0");
}

// Index -1 marks the name as a path, which sends Resolve to FindPath instead of GetChildByIndex.
CXMLItemKey::CXMLItemKey(const char* pszName, bool bCreateIfNotExist)
    : m_strName(pszName), m_nIndex(-1), m_bCreateIfNotExist(bCreateIfNotExist) {
    CLIB_VERIFY_TEXT(!bCreateIfNotExist || m_strName.GetLength() > 0,
                     "!bCreateIfNotExist||(*pszName)!='\\0'");
}

// Item references.

CXMLItemRef::CXMLItemRef(CXML* pXML)
    : m_pXML(pXML), m_hItem(pXML != nullptr ? pXML->GetRootItem() : nullptr) {}

CXMLItemRef::CXMLItemRef(CXML* pXML, HXMLITEM hItem) : m_pXML(pXML), m_hItem(hItem) {}

CXMLItemRef::CXMLItemRef(CXML* pXML, const CXMLItemKey& key) : m_pXML(pXML), m_hItem(nullptr) {
    if (pXML != nullptr) Resolve(pXML->GetRootItem(), key);
}

CXMLItemRef::CXMLItemRef(const CXMLItemRef& parent, const CXMLItemKey& key)
    : m_pXML(parent.m_pXML), m_hItem(nullptr) {
    Resolve(parent.m_hItem, key);
}

// Even a caller that only wants to read changes the document here, since missing elements on the
// path are created. Use the constructor with bCreateIfNotExist to look without creating.
CXMLItemRef::CXMLItemRef(CXML* pXML, const char* pszName) : m_pXML(pXML), m_hItem(nullptr) {
    HXMLITEM hRoot = pXML != nullptr ? pXML->GetRootItem() : nullptr;
    if (hRoot != nullptr) m_hItem = pXML->FindPath(hRoot, pszName, true);
}

CXMLItemRef::CXMLItemRef(CXML* pXML, HXMLITEM hParent, const char* pszName, bool bCreateIfNotExist)
    : m_pXML(pXML), m_hItem(nullptr) {
    CLIB_VERIFY_TEXT(!bCreateIfNotExist || (pszName != nullptr && *pszName != '\0'),
                     "!bCreateIfNotExist||(*pszName)!='\\0'");
    if (pXML != nullptr && hParent != nullptr) {
        m_hItem = pXML->FindPath(hParent, pszName, bCreateIfNotExist);
    }
}

CXMLItemRef::CXMLItemRef(const CXMLItemRef& other) : m_pXML(other.m_pXML), m_hItem(other.m_hItem) {}

CXMLItemRef& CXMLItemRef::operator=(const CXMLItemRef& other) {
    m_pXML = other.m_pXML;
    m_hItem = other.m_hItem;
    m_strXml = other.m_strXml;
    return *this;
}

CXMLItemRef::~CXMLItemRef() {}

// Leaves m_hItem as the constructor set it, null, when the document or parent is missing, so a
// chain of references below a missing element is invalid all the way down.
void CXMLItemRef::Resolve(HXMLITEM hParent, const CXMLItemKey& key) {
    if (m_pXML == nullptr || hParent == nullptr) return;
    if (key.m_nIndex < 0) {
        m_hItem = m_pXML->FindPath(hParent, key.m_strName.Str(), key.m_bCreateIfNotExist);
    } else {
        m_hItem = m_pXML->GetChildByIndex(hParent, key.m_strName.Str(), key.m_nIndex,
                                          key.m_bCreateIfNotExist);
    }
}

int CXMLItemRef::GetChildCount(const char* pszName) const {
    if (!IsValid()) return 0;
    int n = 0;
    for (HXMLITEM h = m_pXML->Child(m_hItem); h != nullptr; h = m_pXML->NextSibling(h)) {
        int nType = m_pXML->ItemType(h);
        if (nType == XIT_COMMENT || nType == XIT_CDATA) continue;
        const char* pszItem = m_pXML->ItemName(h);
        // Names compare without regard to case. A null pszName counts unnamed children too, while
        // a given name skips them.
        if (pszName == nullptr || (pszItem != nullptr && strcasecmp(pszItem, pszName) == 0)) ++n;
    }
    return n;
}

bool CXMLItemRef::HasChildItems() const {
    if (!IsValid()) return false;
    for (HXMLITEM h = m_pXML->Child(m_hItem); h != nullptr; h = m_pXML->NextSibling(h)) {
        int nType = m_pXML->ItemType(h);
        if (nType == XIT_DECLARATION || nType == XIT_EMPTY || nType == XIT_ELEMENT) return true;
    }
    return false;
}

bool CXMLItemRef::GetXmlText(TClibStr& strXml, UINT nCodePage) const {
    strXml.Empty();
    if (!IsValid()) return false;
    // The text is written at the size the writer asks for, whatever it is.
    int nNeeded = 0;
    // The first pass has no buffer and only measures; the second writes. For a text of 20 bytes
    // the second pass is told 21, the extra byte being for the terminator.
    if (!m_pXML->SaveItemToBuffer(m_hItem, nullptr, 0, &nNeeded, nCodePage, nCodePage) ||
        nNeeded <= 0) {
        return false;
    }
    char* pBuffer = strXml.GetBuffer(nNeeded);
    if (pBuffer == nullptr) return false;
    int nLength = 0;
    bool bOk =
        m_pXML->SaveItemToBuffer(m_hItem, pBuffer, nNeeded + 1, &nLength, nCodePage, nCodePage) &&
        nLength >= 0 && nLength <= nNeeded;
    // On failure the length is set to 0, so that a partly written text never reaches the caller.
    strXml.ReleaseBuffer(bOk ? nLength : 0);
    return bOk;
}

const char* CXMLItemRef::GetXml() {
    if (!IsValid()) return "";
    // Length 0 means not saved yet, so a save that failed is tried again on the next call.
    if (m_strXml.GetLength() == 0) GetXmlText(m_strXml, CP_UTF8);
    return m_strXml.Str();
}

const char* CXMLItemRef::GetCachedXml() const {
    return IsValid() ? m_strXml.Str() : "";
}

CXMLItemRef& CXMLItemRef::SetXml(const char* pszXml) {
    if (IsValid() && pszXml != nullptr) {
        m_pXML->MergeText(m_hItem, pszXml, static_cast<int>(std::strlen(pszXml)), CP_GBK, nullptr,
                          false, true);
    }
    return *this;
}

// Attribute references.

CXMLAttrRef::CXMLAttrRef(const CXMLItemRef& item, const char* pszName)
    : CXMLAttrRef(item.GetXML(), item.GetItem(), pszName) {}

CXMLAttrRef::CXMLAttrRef(CXML* pXML, HXMLITEM hItem, const char* pszName)
    : m_pXML(pXML), m_hItem(hItem), m_strName(pszName), m_hAttr(nullptr) {
    // Looks without creating: making a reference just to read must not add an attribute to the
    // document.
    Resolve(false);
}

CXMLAttrRef::CXMLAttrRef(const CXMLAttrRef& other)
    : m_pXML(other.m_pXML),
      m_hItem(other.m_hItem),
      m_strName(other.m_strName),
      m_hAttr(other.m_hAttr) {
    // Does nothing when the handle was copied. If the source had none, the copy looks again and
    // may find an attribute added in the meantime.
    Resolve(false);
}

CXMLAttrRef& CXMLAttrRef::operator=(const CXMLAttrRef& other) {
    m_pXML = other.m_pXML;
    m_hItem = other.m_hItem;
    m_strName = other.m_strName;
    m_hAttr = other.m_hAttr;
    return *this;
}

CXMLAttrRef::~CXMLAttrRef() {}

// A handle once found is kept and never looked up again, so repeated calls cost only the test.
void CXMLAttrRef::Resolve(bool bCreate) {
    if (m_hAttr != nullptr || !IsComplete()) return;
    m_hAttr = m_pXML->FindAttr(m_hItem, m_strName.Str());
    if (m_hAttr == nullptr && bCreate) m_hAttr = m_pXML->AddAttr(m_hItem, m_strName.Str());
}

const char* CXMLAttrRef::GetText() const {
    if (m_hAttr == nullptr) return "";
    // The handle only tells that the attribute exists; the text itself is fetched by name.
    const char* psz = m_pXML->GetAttribute(m_hItem, m_strName.Str());
    return psz != nullptr ? psz : "";
}

bool CXMLAttrRef::GetBool() const {
    return GetInt() != 0;
}

int CXMLAttrRef::GetInt() const {
    return m_hAttr != nullptr ? clibAtol(GetText()) : 0;
}

double CXMLAttrRef::GetDouble() const {
    return m_hAttr != nullptr ? std::atof(GetText()) : 0.0;
}

// The typed setters all end here, the one place that creates the attribute. On an incomplete
// reference the handle stays null and nothing is written.
CXMLAttrRef& CXMLAttrRef::SetString(const char* pszText) {
    Resolve(true);
    if (m_hAttr != nullptr) m_pXML->SetAttrValue(m_hAttr, pszText);
    return *this;
}

CXMLAttrRef& CXMLAttrRef::SetBool(bool bValue) {
    // The temporary string lives until the whole return expression is done, so its pointer is
    // still valid inside SetString.
    return SetString(TClibStr(STRPLH, "%d", bValue ? 1 : 0).Str());
}

CXMLAttrRef& CXMLAttrRef::SetInt(int nValue) {
    return SetString(TClibStr(STRPLH, "%d", nValue).Str());
}

CXMLAttrRef& CXMLAttrRef::SetDouble(double dValue) {
    // "%f" keeps six decimals: 0.1234567 is stored as "0.123457" and 0.0000001 as "0.000000".
    return SetString(TClibStr(STRPLH, "%f", dValue).Str());
}
