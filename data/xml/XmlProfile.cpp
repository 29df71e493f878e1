// The exchange context, section handles with their whole-element operations,
// and the enumerator of repeated children.
#include "data/xml/XmlProfile.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/clib/Verify.h"

// The context.

CXMLProfile::CXMLProfile(CXML* pXML, bool bLoading, DWORD dwFlags)
    : m_bLoading(bLoading),
      m_dwFlags(dwFlags),
      m_pXML(pXML),
      m_bAttached(true),
      m_hRoot(pXML != nullptr ? pXML->GetRootItem() : nullptr),
      m_pDefXML(nullptr),
      m_hDefRoot(nullptr) {}

// m_hRoot is read from m_pXML, which works because the class declares m_pXML first. When the
// allocation fails both stay null, and the load and save methods return false.
CXMLProfile::CXMLProfile(const char* pszRootName, UINT nCodePage, bool bLoading, DWORD dwFlags)
    : m_bLoading(bLoading),
      m_dwFlags(dwFlags),
      m_pXML(new (std::nothrow) CXML(pszRootName, nCodePage)),
      m_bAttached(false),
      m_hRoot(m_pXML != nullptr ? m_pXML->GetRootItem() : nullptr),
      m_pDefXML(nullptr),
      m_hDefRoot(nullptr) {}

CXMLProfile::~CXMLProfile() {
    // Only a document made by the second constructor is freed; an attached one stays with the
    // caller, contents untouched.
    if (!m_bAttached && m_pXML != nullptr) {
        m_pXML->DeleteAll();
        delete m_pXML;
    }
    m_pXML = nullptr;
}

// Returns true even when the section is not found. GetDefaultRoot() is null then, and sections
// opened from this context get no defaults element.
bool CXMLProfile::SetDefaults(CXML* pDefXML, const char* pszSectionName) {
    m_pDefXML = pDefXML;
    HXMLITEM hDefRoot = pDefXML != nullptr ? pDefXML->GetRootItem() : nullptr;
    m_hDefRoot = hDefRoot != nullptr ? pDefXML->FindChild(hDefRoot, pszSectionName) : nullptr;
    return true;
}

bool CXMLProfile::LoadFromBuffer(const char* pszText, int nLength, UINT nCodePage) {
    if (m_pXML == nullptr) return false;
    m_pXML->DeleteAll();
    bool bOk = m_pXML->LoadFromBuffer(pszText, nLength, nCodePage);
    // A failed parse may leave part of the text behind, so the document is emptied again.
    if (!bOk) m_pXML->DeleteAll();
    // Emptying and loading replace the elements, so the root handle is taken anew on success and
    // on failure alike. Handles held by older sections are not updated.
    m_hRoot = m_pXML->GetRootItem();
    return bOk;
}

bool CXMLProfile::LoadFromFile(const char* pszPath, UINT nCodePage) {
    if (m_pXML == nullptr) return false;
    m_pXML->DeleteAll();
    bool bOk = m_pXML->LoadFromFile(pszPath, nullptr, nCodePage);
    if (!bOk) m_pXML->DeleteAll();
    // As in LoadFromBuffer, the old root handle must not be used after the reload.
    m_hRoot = m_pXML->GetRootItem();
    return bOk;
}

bool CXMLProfile::SaveToFile(const char* pszPath, UINT nTextCodePage, UINT nFileCodePage) {
    return m_pXML != nullptr && m_pXML->SaveToFile(pszPath, nullptr, nTextCodePage, nFileCodePage);
}

// The returned word lets a caller change the options for a few values and then put them back.
DWORD CXMLProfile::SetFlags(DWORD dwFlags) {
    DWORD dwOld = m_dwFlags;
    m_dwFlags = dwFlags;
    return dwOld;
}

DWORD CXMLProfile::ModifyFlags(DWORD dwRemove, DWORD dwAdd) {
    DWORD dwOld = m_dwFlags;
    // Bits are removed before others are added, so a bit in both words ends up set: old 1,
    // dwRemove 3, dwAdd 2 gives 2.
    m_dwFlags = (dwOld & ~dwRemove) | dwAdd;
    return dwOld;
}

// Sections.

namespace {

constexpr DWORD kCreateWhileLoading = 1;

// While loading, flags 2 only look an element up, but 3, 11 and 19 have bit 0 set and create it.
// While storing, the bit makes no difference to this choice.
bool ShouldCreate(const CXMLProfile* pPX, DWORD dwFlags) {
    return pPX->IsStoring() || (dwFlags & kCreateWhileLoading) != 0;
}

}  // namespace

CXMLProfileSection::CXMLProfileSection(CXMLProfile* pPX)
    : m_pPX(pPX),
      m_hItem(pPX != nullptr ? pPX->GetRoot() : nullptr),
      m_hDefItem(pPX != nullptr ? pPX->GetDefaultRoot() : nullptr) {}

CXMLProfileSection::CXMLProfileSection(CXMLProfile* pPX, HXMLITEM hItem, HXMLITEM hDefItem)
    : m_pPX(pPX), m_hItem(hItem), m_hDefItem(hDefItem) {}

CXMLProfileSection::CXMLProfileSection(CXMLProfile* pPX, const char* pszName, DWORD dwFlags)
    : m_pPX(pPX), m_hItem(nullptr), m_hDefItem(nullptr) {
    if (!CheckContext() || pPX->GetXML() == nullptr) return;
    HXMLITEM hRoot = pPX->GetRoot();
    CLIB_VERIFY_TEXT(hRoot != nullptr, "m_hRoot!=NULL");
    CXML* pXML = pPX->GetXML();
    CXML* pDefXML = pPX->GetDefaultsXML();
    bool bPath = pszName != nullptr && std::strchr(pszName, '/') != nullptr;
    // The defaults element is looked up before the checks on the root and on creation. A section
    // whose own element is missing can thus still supply values from the defaults document.
    if (pDefXML != nullptr && pPX->GetDefaultRoot() != nullptr) {
        m_hDefItem = bPath ? pDefXML->FindPath(pPX->GetDefaultRoot(), pszName)
                           : pDefXML->FindChild(pPX->GetDefaultRoot(), pszName);
    }
    // Without a root element there is nothing to open a section in.
    if (hRoot == nullptr || pszName == nullptr) return;
    // The whole flag word is passed on, including bit 0, which has already done its work in
    // ShouldCreate.
    if (ShouldCreate(pPX, dwFlags)) {
        m_hItem = bPath ? pXML->CreatePath(hRoot, pszName, XIT_ELEMENT, static_cast<int>(dwFlags))
                        : pXML->InsertItem(hRoot, pszName, XIT_ELEMENT, static_cast<int>(dwFlags));
    } else {
        m_hItem = bPath ? pXML->FindPath(hRoot, pszName) : pXML->FindChild(hRoot, pszName);
    }
}

// Works like the constructor above but starts at the parent's two elements and does not look for
// "/": the name goes whole to InsertItem or FindChild.
CXMLProfileSection::CXMLProfileSection(const CXMLProfileSection& parent, const char* pszName,
                                       DWORD dwFlags)
    : m_pPX(parent.m_pPX), m_hItem(nullptr), m_hDefItem(nullptr) {
    if (!CheckContext() || m_pPX->GetXML() == nullptr) return;
    CXML* pDefXML = m_pPX->GetDefaultsXML();
    if (pDefXML != nullptr && parent.m_hDefItem != nullptr) {
        m_hDefItem = pDefXML->FindChild(parent.m_hDefItem, pszName);
    }
    // A missing parent gives a missing child, while m_hDefItem may already be set. Nested sections
    // can therefore be opened while loading without testing each level.
    if (parent.m_hItem == nullptr || pszName == nullptr) return;
    CXML* pXML = m_pPX->GetXML();
    m_hItem = ShouldCreate(m_pPX, dwFlags) ? pXML->InsertItem(parent.m_hItem, pszName, XIT_ELEMENT,
                                                              static_cast<int>(dwFlags))
                                           : pXML->FindChild(parent.m_hItem, pszName);
}

// m_hItem takes the current position before rPosition moves on, so a loop may delete the section's
// element without losing its place. The defaults element stays null: enumerated elements have no
// counterpart in the defaults document.
CXMLProfileSection::CXMLProfileSection(const CXMLProfileEnumerator& enumerator, HXMLITEM& rPosition)
    : m_pPX(enumerator.GetProfile()), m_hItem(rPosition), m_hDefItem(nullptr) {
    if (rPosition != nullptr) rPosition = enumerator.GetNextPosition(rPosition);
}

// The forwarding methods below call this first, so without a context they return false, 0 or null
// instead of using the null pointer.
bool CXMLProfileSection::CheckContext() const {
    CLIB_VERIFY_TEXT(m_pPX != nullptr, "m_pPX!=NULL");
    return m_pPX != nullptr;
}

bool CXMLProfileSection::IsLoading() const {
    return CheckContext() && m_pPX->IsLoading();
}

bool CXMLProfileSection::IsStoring() const {
    return CheckContext() && m_pPX->IsStoring();
}

bool CXMLProfileSection::HasDefaultMode() const {
    return CheckContext() && m_pPX->HasDefaultMode();
}

DWORD CXMLProfileSection::GetFlags() const {
    return CheckContext() ? m_pPX->GetFlags() : 0;
}

DWORD CXMLProfileSection::SetFlags(DWORD dwFlags) {
    return CheckContext() ? m_pPX->SetFlags(dwFlags) : 0;
}

DWORD CXMLProfileSection::ModifyFlags(DWORD dwRemove, DWORD dwAdd) {
    return CheckContext() ? m_pPX->ModifyFlags(dwRemove, dwAdd) : 0;
}

CXML* CXMLProfileSection::GetXML() const {
    return CheckContext() ? m_pPX->GetXML() : nullptr;
}

CXML* CXMLProfileSection::GetDefaultsXML() const {
    return CheckContext() ? m_pPX->GetDefaultsXML() : nullptr;
}

const char* CXMLProfileSection::GetName() const {
    CXML* pXML = GetXML();
    return pXML != nullptr ? pXML->ItemName(m_hItem) : nullptr;
}

// A null element would stand for the whole top level in the document's
// operations: whole-element operations need an element.
bool CXMLProfileSection::Clear() {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr && pXML->ClearItem(m_hItem);
}

bool CXMLProfileSection::DeleteChildren() {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr && pXML->DeleteAllChildren(m_hItem);
}

bool CXMLProfileSection::IncludeFile(const char* pszPath, const char* pszKey, UINT nCodePage,
                                     const char* pszSrcPath, bool bAsChild) {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr &&
           pXML->IncludeFile(m_hItem, pszPath, pszKey, nCodePage, pszSrcPath, bAsChild);
}

bool CXMLProfileSection::MergeText(const char* pszText, int nLength, UINT nCodePage,
                                   const char* pszSrcPath, bool bAsChild) {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr &&
           pXML->MergeText(m_hItem, pszText, nLength, nCodePage, pszSrcPath, bAsChild, false);
}

bool CXMLProfileSection::MergeDocument(CXML* pSource, const char* pszSrcPath, bool bAsChild) {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr &&
           pXML->MergeDocument(m_hItem, pSource, pszSrcPath, bAsChild, false);
}

bool CXMLProfileSection::ImportIniFile(const char* pszPath, UINT nCodePage) {
    CXML* pXML = GetXML();
    return pXML != nullptr && pXML->ImportIniFile(m_hItem, pszPath, nCodePage);
}

bool CXMLProfileSection::ImportIniText(const char* pszText, int nLength, UINT nCodePage) {
    CXML* pXML = GetXML();
    return pXML != nullptr && pXML->ImportIniText(m_hItem, pszText, nLength, nCodePage);
}

// Returns the caller's buffer so that the call can stand as an argument. Index 7 gives "F7"; the
// longest int, -2147483648, needs 13 bytes with "F" and terminator, within the 16 of
// kFieldNameSize.
const char* CXMLProfileSection::FieldName(int nIndex, char* pszBuffer) {
    clibSafeSprintf(pszBuffer, kFieldNameSize, "F%d", nIndex);
    return pszBuffer;
}

// The enumerator.

CXMLProfileEnumerator::CXMLProfileEnumerator(const CXMLProfileSection& section,
                                             const char* pszPattern, int nCreate) {
    Init(section.GetProfile(), section.GetItem(), pszPattern, nCreate);
}

CXMLProfileEnumerator::CXMLProfileEnumerator(CXMLProfile* pPX, const char* pszPattern,
                                             int nCreate) {
    Init(pPX, pPX != nullptr ? pPX->GetRoot() : nullptr, pszPattern, nCreate);
}

CXMLProfileEnumerator::CXMLProfileEnumerator(CXMLProfile* pPX, HXMLITEM hParent,
                                             const char* pszPattern, int nCreate) {
    Init(pPX, hParent, pszPattern, nCreate);
}

// Shared by the three constructors. Creation comes before counting, so m_nCount includes the new
// elements. Without a context or document the count stays 0.
void CXMLProfileEnumerator::Init(CXMLProfile* pPX, HXMLITEM hParent, const char* pszPattern,
                                 int nCreate) {
    m_pPX = pPX;
    m_hParent = hParent;
    // The pattern is copied, so the caller's string need not outlive the constructor.
    clibSafeSprintf(m_szPattern, sizeof(m_szPattern), "%s", pszPattern ? pszPattern : "");
    m_bLikeCompare = std::strpbrk(m_szPattern, "*?") != nullptr;
    m_nCount = 0;
    CLIB_VERIFY_TEXT(pPX != nullptr, "m_pPX!=NULL");
    CXML* pXML = pPX != nullptr ? pPX->GetXML() : nullptr;
    if (pXML == nullptr) return;
    if (pPX->IsStoring()) {
        CLIB_VERIFY_TEXT(!m_bLikeCompare, "m_pPX->IsLoading()||!m_bLikeCompare");
        // Storing never writes wildcard matches: the pattern is a name then.
        m_bLikeCompare = false;
        // A missing parent would stand for the top level.
        if (nCreate >= 0 && m_hParent != nullptr) {
            // Old children go first, so the result has exactly the requested number: with five
            // present and nCreate 3, three empty ones remain. An nCreate of 0 just removes them,
            // and -1 leaves them in place to be walked.
            pXML->DeleteChildren(m_hParent, m_szPattern);
            for (int i = 0; i < nCreate; ++i)
                pXML->InsertItem(m_hParent, m_szPattern, XIT_ELEMENT, 10);
        }
    }
    // Keeps Child from being asked with a null element, which would count the top level instead.
    if (m_hParent == nullptr) return;
    for (HXMLITEM h = pXML->Child(m_hParent); h != nullptr; h = pXML->NextSibling(h)) {
        if (Matches(h)) ++m_nCount;
    }
}

// The one test behind counting and walking, so GetCount() agrees with the positions as long as the
// children do not change. Comments and CDATA sections are refused first, even for an empty
// pattern. An unnamed child is compared as "".
bool CXMLProfileEnumerator::Matches(HXMLITEM hItem) const {
    int nType = hItem->m_nType;
    if (nType == XIT_COMMENT || nType == XIT_CDATA) return false;
    if (m_szPattern[0] == '\0') return true;
    const char* pszName = hItem->m_Name.m_pStr != nullptr ? hItem->m_Name.m_pStr : "";
    // Case matters only here: "Item?" matches "Item1" but not "item1", while the plain name "item"
    // matches "ITEM" below.
    if (m_bLikeCompare) return clibMatchWildcard(pszName, m_szPattern) != FALSE;
    return strcasecmp(pszName, m_szPattern) == 0;
}

// A position is the element's own handle, with no state kept in the enumerator, so several walks
// can run over one enumerator at once.
HXMLITEM CXMLProfileEnumerator::GetFirstPosition() const {
    if (m_hParent == nullptr) return nullptr;
    for (HXMLITEM h = m_hParent->m_pChild; h != nullptr; h = h->m_pNext) {
        if (Matches(h)) return h;
    }
    return nullptr;
}

// Follows the sibling link of hPosition, which must therefore still be in the document. Null in
// gives null out, so calling again at the end is harmless.
HXMLITEM CXMLProfileEnumerator::GetNextPosition(HXMLITEM hPosition) const {
    for (HXMLITEM h = hPosition != nullptr ? hPosition->m_pNext : nullptr; h != nullptr;
         h = h->m_pNext) {
        if (Matches(h)) return h;
    }
    return nullptr;
}
