// Path walks below an item, children by index or attribute, typed values by
// path and the first text, comment or CDATA child of an element.
#include <strings.h>

#include <cstring>

#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "base/str/ClibStr.h"
#include "data/xml/Xml.h"

namespace {

constexpr int kValueText = 260;
constexpr const char kDataAttr[] = "DATA";

const char* AttrNameOrData(const char* pszAttrName) {
    return pszAttrName != nullptr ? pszAttrName : kDataAttr;
}

bool IsNamed(HXMLITEM hItem) {
    return hItem->m_nType != XIT_COMMENT && hItem->m_nType != XIT_CDATA;
}

// Copies a text cut to the buffer (nSize at least 1); its length.
int CopyCut(const char* pszText, char* pszBuffer, int nSize) {
    int n = static_cast<int>(strnlen(pszText, static_cast<size_t>(nSize - 1)));
    std::memcpy(pszBuffer, pszText, static_cast<size_t>(n));
    pszBuffer[n] = '\0';
    return n;
}

}  // namespace

namespace {

// Walks the names of a path from hItem, each step given the current item and
// the name; NULL as soon as a step gives NULL, the last item otherwise.
template <class STEP>
HXMLITEM WalkPath(HXMLITEM hItem, const char* pszPath, STEP step) {
    if (pszPath == nullptr) return nullptr;
    const char* p = pszPath;
    const char* pName;
    int nLength;
    while (XmlNextPathName(p, pName, nLength)) {
        hItem = step(hItem, pName, nLength);
        if (hItem == nullptr) return nullptr;
    }
    return hItem;
}

}  // namespace

HXMLITEM CXML::FindPath(HXMLITEM hItem, const char* pszPath, bool bCreate) {
    return WalkPath(hItem, pszPath, [&](HXMLITEM hCurrent, const char* pName, int nLength) {
        HXMLITEM hFound = FindChildN(hCurrent, pName, nLength);
        if (hFound == nullptr && bCreate) {
            hFound = InsertItem(hCurrent, TClibStr(pName, nLength).Str(), XIT_ELEMENT, 2);
        }
        return hFound;
    });
}

HXMLITEM CXML::FindPath(HXMLITEM hItem, const char* pszPath) const {
    return const_cast<CXML*>(this)->FindPath(hItem, pszPath, false);
}

HXMLITEM CXML::CreatePath(HXMLITEM hItem, const char* pszPath, int nType, int nFlags) {
    return WalkPath(hItem, pszPath, [&](HXMLITEM hCurrent, const char* pName, int nLength) {
        return InsertItem(hCurrent, TClibStr(pName, nLength).Str(), nType, nFlags);
    });
}

HXMLITEM CXML::GetChildByIndex(HXMLITEM hParent, const char* pszName, int nIndex, bool bCreate) {
    if (nIndex < 0) return nullptr;
    bool bAny = pszName == nullptr || *pszName == '\0';
    int nSeen = 0;
    HXMLITEM hLastMatch = nullptr;
    for (HXMLITEM h = Child(hParent); h != nullptr; h = h->m_pNext) {
        if (!IsNamed(h) ||
            (!bAny && strcasecmp(h->m_Name.m_pStr ? h->m_Name.m_pStr : "", pszName))) {
            continue;
        }
        if (nSeen++ == nIndex) return h;
        hLastMatch = h;
    }
    if (!bCreate || bAny) return nullptr;
    int nNameLen = static_cast<int>(std::strlen(pszName));
    HXMLITEM hNew = hLastMatch;
    for (; nSeen <= nIndex; ++nSeen) {
        hNew = InsertAfter(hParent, hNew, pszName, nNameLen, XIT_ELEMENT);
        if (hNew == nullptr) return nullptr;
    }
    return hNew;
}

HXMLITEM CXML::FindChildByAttr(HXMLITEM hParent, const char* pszName, const char* pszAttrName,
                               const char* pszValue) const {
    if (pszName == nullptr || pszAttrName == nullptr || pszValue == nullptr) return nullptr;
    for (HXMLITEM h = Child(hParent); h != nullptr; h = h->m_pNext) {
        if (!IsNamed(h) || h->m_Name.m_pStr == nullptr || strcasecmp(h->m_Name.m_pStr, pszName)) {
            continue;
        }
        const char* pszAttr = GetAttribute(h, pszAttrName);
        if (pszAttr != nullptr && strcasecmp(pszAttr, pszValue) == 0) return h;
    }
    return nullptr;
}

const char* CXML::GetAttributeByPath(const char* pszPath, const char* pszAttrName) const {
    return GetAttribute(FindByPath(pszPath), pszAttrName);
}

bool CXML::SetAttributeByPath(const char* pszPath, const char* pszAttrName, const char* pszValue) {
    HXMLITEM hItem = CreateByPath(pszPath, XIT_ELEMENT, 2);
    return hItem != nullptr && SetAttribute(hItem, pszAttrName, pszValue);
}

bool CXML::ClearItem(HXMLITEM hItem) {
    // A null item would stand for the top level: that is no element to clear.
    if (hItem == nullptr) return false;
    DeleteChildren(hItem, nullptr);
    DeleteAttrs(hItem);
    return true;
}

namespace {

HXMLITEM FirstChildOfType(const CXMLCore& xml, HXMLITEM hItem, int nType) {
    if (hItem == nullptr) return nullptr;
    for (HXMLITEM h = xml.Child(hItem); h != nullptr; h = h->m_pNext) {
        if (h->m_nType == nType) return h;
    }
    return nullptr;
}

}  // namespace

const char* CXML::GetTextChild(HXMLITEM hItem) const {
    return ItemName(FirstChildOfType(*this, hItem, XIT_TEXT));
}

const char* CXML::GetCommentChild(HXMLITEM hItem) const {
    return ItemName(FirstChildOfType(*this, hItem, XIT_COMMENT));
}

const char* CXML::GetCDataChild(HXMLITEM hItem) const {
    return ItemName(FirstChildOfType(*this, hItem, XIT_CDATA));
}

namespace {

bool SetChildOfType(CXMLCore& xml, HXMLITEM hItem, int nType, const char* pszText) {
    if (hItem == nullptr || pszText == nullptr) return false;
    HXMLITEM hChild = FirstChildOfType(xml, hItem, nType);
    if (hChild != nullptr) return xml.SetName(hChild, pszText);
    return xml.InsertAfter(hItem, nullptr, pszText, static_cast<int>(std::strlen(pszText)),
                           nType) != nullptr;
}

}  // namespace

bool CXML::SetTextChild(HXMLITEM hItem, const char* pszText) {
    return SetChildOfType(*this, hItem, XIT_TEXT, pszText);
}

bool CXML::SetCommentChild(HXMLITEM hItem, const char* pszText) {
    return SetChildOfType(*this, hItem, XIT_COMMENT, pszText);
}

bool CXML::SetCDataChild(HXMLITEM hItem, const char* pszText) {
    return SetChildOfType(*this, hItem, XIT_CDATA, pszText);
}

// Typed values by path.

int CXML::GetIntByPath(const char* pszPath, int nDefault) const {
    const char* pszText = ItemText(FindByPath(pszPath));
    return pszText != nullptr ? clibAtol(pszText) : nDefault;
}

const char* CXML::GetTextByPath(const char* pszPath) const {
    return ItemText(FindByPath(pszPath));
}

const char* CXML::GetTextByPath(const char* pszPath, const char* pszDefault) const {
    const char* pszText = GetTextByPath(pszPath);
    return pszText != nullptr ? pszText : pszDefault;
}

int CXML::GetTextByPath(const char* pszPath, const char* pszDefault, char* pszBuffer,
                        int nSize) const {
    if (pszBuffer == nullptr) return 0;
    const char* pszText = GetTextByPath(pszPath);
    if (pszText == nullptr) pszText = pszDefault != nullptr ? pszDefault : "";
    if (nSize < 1) return 0;
    return CopyCut(pszText, pszBuffer, nSize);
}

time_t CXML::GetTimeByPath(const char* pszPath) const {
    const char* pszText = GetTextByPath(pszPath);
    return pszText != nullptr ? clibStrToTime(pszText) : 0;
}

bool CXML::SetIntByPath(const char* pszPath, int nValue) {
    char sz[kValueText];
    clibSafeSprintf(sz, sizeof(sz), "%d", nValue);
    return SetTextByPath(pszPath, sz);
}

bool CXML::SetTextByPath(const char* pszPath, const char* pszValue) {
    HXMLITEM hItem = CreateByPath(pszPath, XIT_ELEMENT, 2);
    return hItem != nullptr && SetText(hItem, pszValue);
}

bool CXML::SetTimeByPath(const char* pszPath, time_t tmValue) {
    char sz[kValueText];
    return SetTextByPath(pszPath, clibTimeToStr(tmValue, sz, sizeof(sz)));
}

int CXML::GetIntAttrByPath(const char* pszPath, const char* pszAttrName, int nDefault) const {
    const char* pszText = GetAttributeByPath(pszPath, AttrNameOrData(pszAttrName));
    return pszText != nullptr ? clibAtol(pszText) : nDefault;
}

const char* CXML::GetAttrTextByPath(const char* pszPath, const char* pszAttrName,
                                    const char* pszDefault) const {
    const char* pszText = GetAttributeByPath(pszPath, AttrNameOrData(pszAttrName));
    return pszText != nullptr ? pszText : pszDefault;
}

int CXML::GetAttrTextByPath(const char* pszPath, const char* pszAttrName, const char*,
                            char* pszBuffer, int nSize) const {
    if (pszBuffer == nullptr) return 0;
    const char* pszText = GetAttributeByPath(pszPath, AttrNameOrData(pszAttrName));
    if (pszText == nullptr || nSize < 1) return 0;
    return CopyCut(pszText, pszBuffer, nSize);
}

time_t CXML::GetTimeAttrByPath(const char* pszPath, const char* pszAttrName) const {
    const char* pszText = GetAttributeByPath(pszPath, AttrNameOrData(pszAttrName));
    return pszText != nullptr ? clibStrToTime(pszText) : 0;
}

bool CXML::SetIntAttrByPath(const char* pszPath, const char* pszAttrName, int nValue) {
    char sz[kValueText];
    clibSafeSprintf(sz, sizeof(sz), "%d", nValue);
    return SetAttrTextByPath(pszPath, pszAttrName, sz);
}

bool CXML::SetAttrTextByPath(const char* pszPath, const char* pszAttrName, const char* pszValue) {
    return SetAttributeByPath(pszPath, AttrNameOrData(pszAttrName), pszValue);
}

bool CXML::SetTimeAttrByPath(const char* pszPath, const char* pszAttrName, time_t tmValue) {
    char sz[kValueText];
    return SetAttrTextByPath(pszPath, pszAttrName, clibTimeToStr(tmValue, sz, sizeof(sz)));
}
