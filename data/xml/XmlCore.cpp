/*
 * Holds an XML document as linked records: every node has a parent, a first child and a next
 * sibling, and carries its own list of attributes. A null parent stands for the top level, whose
 * list starts at m_pItems. Records and short texts come from pools through caches kept per
 * document, longer texts from the heap. Insertions end in NewItem or NewAttr, which link the
 * record and let PlaceText copy its text; removals take an item out of its list before FreeSubtree
 * releases it. The stored root name is shared state: top-level insertions update it, "//" paths
 * look it up, and RefillRoot uses it to rebuild an emptied document.
 */
#include "data/xml/XmlCore.h"

#include <strings.h>

#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/Verify.h"

namespace {

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Comments and CDATA sections are passed over by name lookups.
bool IsNamed(const XmlNode* pNode) {
    return pNode->m_nType != XIT_COMMENT && pNode->m_nType != XIT_CDATA;
}

bool IsRootType(int nType) {
    return nType != XIT_DECLARATION && nType != XIT_COMMENT && nType != XIT_CDATA;
}

const char* TextOf(const XmlStr& str) {
    return str.m_pStr;
}

// A name for comparisons: a text that could not be placed reads as empty.
const char* NameOf(const XmlNode* pNode) {
    return pNode->m_Name.m_pStr != nullptr ? pNode->m_Name.m_pStr : "";
}

// A null on either side never matches, not even another null, so items whose text could not be
// placed are passed over.
bool EqualsNoCase(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

}  // namespace

namespace {

// The bytes the writer replaces by references: 1 to 31, "&", "<", ">" and
// the double quote. A name holds none of them (names are written as they
// are, so that what the reader reads back is the same name), no blank and
// none of the bytes that end a name or a tag.
struct CTraitTable {
    BYTE nTraits[256];
    constexpr CTraitTable() : nTraits() {
        // Entry 0 keeps no traits, as a stored text ends at its first zero byte. Examples: "&"
        // gets XST_REFS and XST_NONAME, "/" gets XST_NONAME alone, and byte 0xC4 gets XST_HIGH
        // alone.
        for (int c = 1; c < 256; ++c) {
            bool bRef = c <= 31 || c == '&' || c == '<' || c == '>' || c == '"';
            bool bNoName = bRef || c == ' ' || c == '\'' || c == '/' || c == '?' || c == '=';
            nTraits[c] = static_cast<BYTE>((bRef ? XST_REFS : 0) | (c >= 0x80 ? XST_HIGH : 0) |
                                           (bNoName ? XST_NONAME : 0));
        }
    }
};
constexpr CTraitTable kTraits;

}  // namespace

// The result is the union over all bytes: it tells which kinds occur somewhere in the text, not
// where or how often. An empty text gives 0.
BYTE XmlTextTraits(const char* pText, size_t nLength) {
    BYTE nTraits = 0;
    // Read as unsigned, since where char is signed a byte from 0x80 up would be a negative index
    // into the table.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    for (size_t i = 0; i < nLength; ++i)
        nTraits |= kTraits.nTraits[p[i]];
    return nTraits;
}

// pName is a slice of a longer text without a terminator, so the length bounds the comparison. The
// final test rejects mere prefixes: "items" against the first 4 bytes of "item/x" agrees on 4
// characters, but pszName[4] is "s", so the result is false.
bool XmlNameEquals(const char* pszName, const char* pName, int nLength) {
    return pszName != nullptr && strncasecmp(pszName, pName, static_cast<size_t>(nLength)) == 0 &&
           pszName[nLength] == '\0';
}

// Cuts the next name out of a path and leaves p at the slash or end behind it, ready for the next
// call. Empty steps vanish, so "a//b" gives "a" and "b". Blanks inside a name stay while those
// around it go: " a b /c" gives "a b" with length 3, then "c". When the result is true the length
// is at least 1.
bool XmlNextPathName(const char*& p, const char*& pName, int& nLength) {
    while (*p == ' ' || *p == '\t' || *p == '/')
        ++p;
    if (*p == '\0') return false;
    pName = p;
    while (*p != '\0' && *p != '/')
        ++p;
    const char* pEnd = p;
    while (pEnd > pName && IsBlankOrTab(pEnd[-1]))
        --pEnd;
    nLength = static_cast<int>(pEnd - pName);
    return true;
}

// Construction and destruction.

CXMLCore::CXMLCore(const char* pszRootName)
    : m_pheapXmlNodes(nullptr),
      m_pheapXmlAttribs(nullptr),
      m_pheapXmlSmallStrs(nullptr),
      m_pItems(nullptr),
      m_szRootName(),
      m_bOwnPools(false) {
    CXmlPools pools;
    // The shared pools are preferred; a document that cannot get them makes its own, and
    // m_bOwnPools tells the destructor which pools it has to destroy.
    if (!XmlGetSharedPools(pools)) {
        m_bOwnPools = pools.CreateOwn();
        CLIB_VERIFY_TEXT(m_bOwnPools, "pNode");
    }
    m_pheapXmlNodes = pools.pNodes;
    m_pheapXmlAttribs = pools.pAttribs;
    m_pheapXmlSmallStrs = pools.pSmallStrs;
    // The caches must be attached before InsertItem below, which already draws a node and a text
    // from them.
    m_cacheNodes.Attach(m_pheapXmlNodes);
    m_cacheAttribs.Attach(m_pheapXmlAttribs);
    m_cacheSmallStrs.Attach(m_pheapXmlSmallStrs);
    if (pszRootName == nullptr) pszRootName = "ROOT";
    SetRootName(pszRootName, static_cast<int>(strnlen(pszRootName, kXmlRootNameMax)));
    // InsertItem gets the stored name itself, already cut to size, so a new document starts with
    // its root element in place.
    InsertItem(nullptr, m_szRootName, XIT_ELEMENT, 2);
}

CXMLCore::~CXMLCore() {
    // Records of shared pools that the exit handler already tore down are
    // gone with them; nothing is left to walk.
    bool bPoolsAlive = m_bOwnPools || XmlSharedPoolsReady();
    if (bPoolsAlive) {
        while (m_pItems != nullptr) {
            HXMLITEM hItem = m_pItems;
            m_pItems = hItem->m_pNext;
            hItem->m_pNext = nullptr;
            FreeSubtree(hItem);
        }
        // The caches are flushed after the last record has been freed into them and before any
        // pool of the document's own is destroyed.
        m_cacheNodes.Flush();
        m_cacheAttribs.Flush();
        m_cacheSmallStrs.Flush();
    } else {
        m_cacheNodes.Abandon();
        m_cacheAttribs.Abandon();
        m_cacheSmallStrs.Abandon();
    }
    if (m_bOwnPools) {
        CXmlRecordPool::Destroy(m_pheapXmlNodes);
        CXmlRecordPool::Destroy(m_pheapXmlAttribs);
        CXmlRecordPool::Destroy(m_pheapXmlSmallStrs);
    }
    m_pheapXmlNodes = m_pheapXmlAttribs = m_pheapXmlSmallStrs = nullptr;
}

// Texts and records.

void CXMLCore::PlaceText(XmlStr& rStr, const char* pszText, int nLength) {
    // A text ends at its first zero byte, whatever length it was given with.
    nLength = pszText == nullptr || nLength < 0
                  ? 0
                  : static_cast<int>(strnlen(pszText, static_cast<size_t>(nLength)));
    // The limit is strict to leave room for the terminator: a text of kXmlSmallStrBytes - 1 bytes
    // fills kXmlSmallStrBytes with its zero. m_bSmall records the source, because ReleaseText must
    // return the memory to the same place.
    char* p;
    if (nLength < kXmlSmallStrBytes) {
        p = static_cast<char*>(m_cacheSmallStrs.Alloc());
        CLIB_VERIFY_TEXT(p != nullptr, "XmlStr.m_pStr");
        rStr.m_bSmall = 1;
    } else {
        p = static_cast<char*>(clibMalloc(static_cast<size_t>(nLength) + 1, __FILE__, __LINE__));
        rStr.m_bSmall = 0;
    }
    rStr.m_pStr = p;
    // Length and traits are zeroed before the null test, so a failed allocation leaves a
    // consistent empty record with a null pointer.
    rStr.m_nTraits = 0;
    rStr.m_nLength = 0;
    if (p == nullptr) return;
    if (nLength > 0) std::memcpy(p, pszText, static_cast<size_t>(nLength));
    p[nLength] = '\0';
    rStr.m_nLength = static_cast<uint32_t>(nLength);
    // Traits and length are computed once, here. Changing bytes through m_pStr would leave them
    // stale, so texts are changed by ReplaceText.
    rStr.m_nTraits = XmlTextTraits(p, static_cast<size_t>(nLength));
}

// Clearing the pointer makes a second release do nothing, and lets ReplaceText work on a record
// that never had a text.
void CXMLCore::ReleaseText(XmlStr& rStr) {
    if (rStr.m_pStr != nullptr) {
        if (rStr.m_bSmall) {
            m_cacheSmallStrs.Free(rStr.m_pStr);
        } else {
            clibFree(rStr.m_pStr, __FILE__, __LINE__);
        }
    }
    rStr.m_pStr = nullptr;
    rStr.m_nTraits = 0;
    rStr.m_nLength = 0;
}

void CXMLCore::ReplaceText(XmlStr& rStr, const char* pszText) {
    // The new text may be the old one itself.
    XmlStr old = rStr;
    // The copy in old keeps the former pointer, so the new text is copied while the old bytes are
    // still valid; releasing first would break a call that passes the current text.
    PlaceText(rStr, pszText, pszText != nullptr ? static_cast<int>(std::strlen(pszText)) : 0);
    ReleaseText(old);
}

HXMLITEM CXMLCore::NewItem(HXMLITEM hParent, HXMLITEM hAfter, const char* pszText, int nLength,
                           int nType) {
    // The child and attribute links are not set below but are later read as null, so this relies
    // on the cache handing out zeroed records.
    XmlNode* pNode = static_cast<XmlNode*>(m_cacheNodes.Alloc());
    CLIB_VERIFY_TEXT(pNode != nullptr, "pNode");
    if (pNode == nullptr) return nullptr;
    pNode->m_pParent = hParent;
    // A given sibling decides the position: the item goes right behind it. Without one it becomes
    // the first child of the parent, or the first top-level item. hAfter must be a child of
    // hParent; this is not checked.
    if (hAfter != nullptr) {
        pNode->m_pNext = hAfter->m_pNext;
        hAfter->m_pNext = pNode;
    } else if (hParent != nullptr) {
        pNode->m_pNext = hParent->m_pChild;
        hParent->m_pChild = pNode;
    } else {
        pNode->m_pNext = m_pItems;
        m_pItems = pNode;
    }
    if (m_pItems == nullptr) {
        // Only a stale parent or sibling gets here: the item is not made
        // reachable twice.
        CLIB_VERIFY_TEXT(hParent == nullptr, "pParentNode==NULL");
        if (hParent == nullptr) m_pItems = pNode;
    }
    // The item is already linked at this point. If its text cannot be placed it stays in the tree
    // with a null name, which NameOf and the comparisons allow for.
    PlaceText(pNode->m_Name, pszText, nLength);
    pNode->m_nType = nType;
    return pNode;
}

HXMLATTR CXMLCore::NewAttr(HXMLITEM hItem, HXMLATTR hAfter, const char* pszName, int nNameLen,
                           const char* pszValue, int nValueLen) {
    XmlAttrib* pAttrib = static_cast<XmlAttrib*>(m_cacheAttribs.Alloc());
    CLIB_VERIFY_TEXT(pAttrib != nullptr, "pAttrib");
    if (pAttrib == nullptr) return nullptr;
    // Without a given predecessor the attribute goes to the end, which costs a walk over the list;
    // a caller adding many can pass the last one as hAfter. hItem must not be null.
    if (hAfter == nullptr && hItem->m_pAttribs != nullptr) {
        hAfter = hItem->m_pAttribs;
        while (hAfter->m_pNext != nullptr)
            hAfter = hAfter->m_pNext;
    }
    if (hAfter != nullptr) {
        pAttrib->m_pNext = hAfter->m_pNext;
        hAfter->m_pNext = pAttrib;
    } else {
        hItem->m_pAttribs = pAttrib;
    }
    // A null name or value is left unplaced; AddAttr and AllocAttr use this and have the text
    // filled in later.
    if (pszName != nullptr) PlaceText(pAttrib->m_Name, pszName, nNameLen);
    if (pszValue != nullptr) PlaceText(pAttrib->m_Value, pszValue, nValueLen);
    return pAttrib;
}

// Frees the whole chain from the given attribute on, so a caller that wants just one freed must
// cut its m_pNext first.
void CXMLCore::FreeAttrs(XmlAttrib* pAttrib) {
    while (pAttrib != nullptr) {
        XmlAttrib* pNext = pAttrib->m_pNext;
        ReleaseText(pAttrib->m_Name);
        ReleaseText(pAttrib->m_Value);
        m_cacheAttribs.Free(pAttrib);
        pAttrib = pNext;
    }
}

// The root of the subtree is not taken out of its parent's list here; callers do that first, or
// the list would keep a link to a freed record.
void CXMLCore::FreeSubtree(HXMLITEM hRoot) {
    if (hRoot == nullptr) return;
    // Post-order without a stack: descend through first children, detaching
    // each on the way down, and free every item once it has none left.
    XmlNode* pNode = hRoot;
    for (;;) {
        XmlNode* pChild = pNode->m_pChild;
        if (pChild != nullptr) {
            pNode->m_pChild = pChild->m_pNext;
            pNode = pChild;
            continue;
        }
        // For A with children B and C: B is detached and freed, the walk climbs back to A, does
        // the same with C, and then frees A. The climb needs correct parent links, and the test
        // against hRoot keeps it from entering the tree that remains.
        XmlNode* pUp = pNode == hRoot ? nullptr : pNode->m_pParent;
        FreeAttrs(pNode->m_pAttribs);
        ReleaseText(pNode->m_Name);
        m_cacheNodes.Free(pNode);
        if (pUp == nullptr) break;
        pNode = pUp;
    }
}

// ppLink points at the link that leads to the item, so the first item and later ones are handled
// alike. An item not found leaves the list as it is.
void CXMLCore::Unlink(HXMLITEM hItem) {
    HXMLITEM* ppLink = hItem->m_pParent != nullptr ? &hItem->m_pParent->m_pChild : &m_pItems;
    while (*ppLink != nullptr && *ppLink != hItem)
        ppLink = &(*ppLink)->m_pNext;
    if (*ppLink == hItem) *ppLink = hItem->m_pNext;
    hItem->m_pNext = nullptr;
}

void CXMLCore::SetRootName(const char* pszName, int nLength) {
    if (pszName == nullptr || nLength < 0) nLength = 0;
    // One byte is kept for the terminator; longer names are cut without notice.
    if (nLength > kXmlRootNameMax - 1) nLength = kXmlRootNameMax - 1;
    // The source may be the stored name itself, in which case just the terminator is written;
    // memmove also copes with a partial overlap.
    if (pszName != m_szRootName) std::memmove(m_szRootName, pszName, static_cast<size_t>(nLength));
    m_szRootName[nLength] = '\0';
}

// Acts only on a completely empty top level. A remaining declaration or comment prevents the
// refill, so RootElement can still return null.
void CXMLCore::RefillRoot() {
    if (m_pItems == nullptr)
        NewItem(nullptr, nullptr, m_szRootName, static_cast<int>(std::strlen(m_szRootName)),
                XIT_ELEMENT);
}

HXMLITEM CXMLCore::LastChild(HXMLITEM hFirst) {
    if (hFirst == nullptr) return nullptr;
    while (hFirst->m_pNext != nullptr)
        hFirst = hFirst->m_pNext;
    return hFirst;
}

HXMLITEM CXMLCore::RootElement() const {
    for (HXMLITEM h = m_pItems; h != nullptr; h = h->m_pNext) {
        if (IsRootType(h->m_nType)) return h;
    }
    return nullptr;
}

// Reading.

int CXMLCore::ItemType(HXMLITEM hItem) const {
    return hItem != nullptr ? hItem->m_nType : -1;
}

const char* CXMLCore::ItemName(HXMLITEM hItem) const {
    return hItem != nullptr ? TextOf(hItem->m_Name) : nullptr;
}

// Looks at the first child alone: text that follows a nested element or a comment is not found.
// The pointer is the stored text and becomes invalid once that text is replaced or the item
// deleted.
const char* CXMLCore::ItemText(HXMLITEM hItem) const {
    if (hItem == nullptr || hItem->m_pChild == nullptr || hItem->m_pChild->m_nType != XIT_TEXT) {
        return nullptr;
    }
    return TextOf(hItem->m_pChild->m_Name);
}

HXMLITEM CXMLCore::Parent(HXMLITEM hItem) const {
    return hItem != nullptr ? hItem->m_pParent : nullptr;
}

HXMLITEM CXMLCore::Child(HXMLITEM hItem) const {
    return FirstOf(hItem);
}

HXMLITEM CXMLCore::NextSibling(HXMLITEM hItem) const {
    return hItem != nullptr ? hItem->m_pNext : nullptr;
}

// A null or empty name matches the first child that is neither comment nor CDATA, which can also
// be a text or a declaration.
HXMLITEM CXMLCore::FindChild(HXMLITEM hParent, const char* pszName) const {
    bool bAny = pszName == nullptr || *pszName == '\0';
    for (HXMLITEM h = FirstOf(hParent); h != nullptr; h = h->m_pNext) {
        if (!IsNamed(h)) continue;
        if (bAny || EqualsNoCase(h->m_Name.m_pStr, pszName)) return h;
    }
    return nullptr;
}

HXMLITEM CXMLCore::FindChildN(HXMLITEM hParent, const char* pName, int nLength) const {
    for (HXMLITEM h = FirstOf(hParent); h != nullptr; h = h->m_pNext) {
        if (IsNamed(h) && XmlNameEquals(h->m_Name.m_pStr, pName, nLength)) return h;
    }
    return nullptr;
}

// The start of a path walk: blanks and tabs skipped; "//" starts at the root
// element, anything else at the top level.
void CXMLCore::PathStart(const char*& p, HXMLITEM& hStart) const {
    while (IsBlankOrTab(*p))
        ++p;
    hStart = nullptr;
    if (p[0] == '/' && p[1] == '/') {
        // "//a" thus looks for "a" below the root, whereas "/ROOT/a" has to name the root itself.
        // If no item bears the stored name, hStart stays null, which means the top level.
        hStart = FindChild(nullptr, m_szRootName);
        p += 2;
    }
}

HXMLITEM CXMLCore::FindByPath(const char* pszPath) const {
    if (pszPath == nullptr) return nullptr;
    const char* p = pszPath;
    HXMLITEM hCurrent;
    PathStart(p, hCurrent);
    bool bFromRoot = hCurrent != nullptr;
    const char* pName;
    int nLength;
    // Each step takes the first match and never goes back: with two "a" items of which just the
    // second has a "b", "a/b" is not found. A path without names returns the start, so "" gives
    // null and "//" the root.
    while (XmlNextPathName(p, pName, nLength)) {
        if (bFromRoot && hCurrent == nullptr) return nullptr;
        HXMLITEM hFound = FindChildN(hCurrent, pName, nLength);
        if (hFound == nullptr) return nullptr;
        hCurrent = hFound;
    }
    return hCurrent;
}

// Building.

HXMLITEM CXMLCore::InsertItem(HXMLITEM hParent, const char* pszName, int nType, int nFlags) {
    if (pszName == nullptr) return nullptr;
    // Declarations and texts take no children.
    if (hParent != nullptr &&
        (hParent->m_nType == XIT_DECLARATION || hParent->m_nType == XIT_TEXT)) {
        return nullptr;
    }
    // The top level has one root element. The new name is remembered and given to an existing
    // root, and XIF_NEW is dropped so that the search below can return that root instead of adding
    // another.
    if (hParent == nullptr && nType != XIT_DECLARATION) {
        SetRootName(pszName, static_cast<int>(strnlen(pszName, kXmlRootNameMax)));
        nFlags &= ~XIF_NEW;
        HXMLITEM hRoot = RootElement();
        if (hRoot != nullptr && std::strcmp(NameOf(hRoot), m_szRootName) != 0) {
            ReplaceText(hRoot->m_Name, m_szRootName);
        }
    }
    // An item found by name, regardless of case, is returned as it is: nType has no effect on it,
    // and its content goes only with XIF_EMPTY.
    if (!(nFlags & XIF_NEW)) {
        for (HXMLITEM h = FirstOf(hParent); h != nullptr; h = h->m_pNext) {
            if (IsNamed(h) && EqualsNoCase(h->m_Name.m_pStr, pszName)) {
                if (nFlags & XIF_EMPTY) {
                    DeleteChildren(h, nullptr);
                    DeleteAttrs(h);
                }
                return h;
            }
        }
    }
    // A null predecessor means first place, which is also right for a parent without children.
    HXMLITEM hAfter = (nFlags & XIF_FIRST) ? nullptr : LastChild(FirstOf(hParent));
    HXMLITEM hItem =
        InsertAfter(hParent, hAfter, pszName, static_cast<int>(std::strlen(pszName)), nType);
    // A parent typed as empty now has content and must become an ordinary element.
    if (hItem != nullptr && hParent != nullptr && hParent->m_nType == XIT_EMPTY) {
        hParent->m_nType = XIT_ELEMENT;
    }
    return hItem;
}

HXMLITEM CXMLCore::InsertAfter(HXMLITEM hParent, HXMLITEM hSibling, const char* pszText,
                               int nLength, int nType) {
    // Keeps the single root for callers that do not come through InsertItem: an existing root is
    // renamed if need be and returned, and hSibling is then ignored. A name cut to the root name
    // limit also ends up here.
    if (hParent == nullptr && IsRootType(nType) && nLength >= 0) {
        SetRootName(pszText, pszText != nullptr ? nLength : 0);
        HXMLITEM hRoot = RootElement();
        if (hRoot != nullptr) {
            if (std::strcmp(NameOf(hRoot), m_szRootName) != 0) {
                ReplaceText(hRoot->m_Name, m_szRootName);
            }
            return hRoot;
        }
    }
    return NewItem(hParent, hSibling, pszText, nLength, nType);
}

HXMLITEM CXMLCore::CreateByPath(const char* pszPath, int nType, int nFlags) {
    if (pszPath == nullptr) return nullptr;
    const char* p = pszPath;
    HXMLITEM hCurrent;
    PathStart(p, hCurrent);
    const char* pName;
    int nLength;
    bool bCreating = false;
    while (XmlNextPathName(p, pName, nLength)) {
        if (!bCreating) {
            // Existing items are followed as far as they go; after the first miss all further
            // names are created without searching.
            HXMLITEM hFound = FindChildN(hCurrent, pName, nLength);
            if (hFound != nullptr) {
                hCurrent = hFound;
                continue;
            }
            // Creation starts below an element with content or at the top level.
            if (hCurrent != nullptr && hCurrent->m_nType != XIT_ELEMENT) return nullptr;
            bCreating = true;
        } else {
            // The item made in the previous step gets a child now. With "a/b" and type XIT_EMPTY,
            // "a" is created empty and turned into an element here, while "b" stays empty.
            hCurrent->m_nType = XIT_ELEMENT;
        }
        HXMLITEM hAfter = nullptr;
        HXMLITEM hFirst = FirstOf(hCurrent);
        if (nFlags & XIF_FIRST) {
            hAfter = nullptr;
        } else if (nType == XIT_DECLARATION) {
            // A new declaration goes behind the leading declarations, hence ahead of the root
            // element; with none there, hAfter stays null and it comes first.
            for (HXMLITEM h = hFirst; h != nullptr && h->m_nType == XIT_DECLARATION; h = h->m_pNext)
                hAfter = h;
        } else {
            hAfter = LastChild(hFirst);
        }
        // At the top level this can rename instead of create: in a document whose root is "ROOT",
        // the path "x/y" turns "ROOT" into "x" and puts "y" at the end of its children.
        HXMLITEM hNew = InsertAfter(hCurrent, hAfter, pName, nLength, nType);
        if (hNew == nullptr) return nullptr;
        hCurrent = hNew;
    }
    return hCurrent;
}

// Works on the first child alone: it is created when the item has none and replaced when it is a
// text. Any other first child makes the call fail, leaving the content as it was. An empty string
// still makes a text child.
bool CXMLCore::SetText(HXMLITEM hItem, const char* pszText) {
    if (hItem == nullptr || pszText == nullptr) return false;
    if (hItem->m_nType == XIT_EMPTY) hItem->m_nType = XIT_ELEMENT;
    HXMLITEM hChild = hItem->m_pChild;
    if (hChild == nullptr) {
        return NewItem(hItem, nullptr, pszText, static_cast<int>(std::strlen(pszText)), XIT_TEXT) !=
               nullptr;
    }
    if (hChild->m_nType != XIT_TEXT) return false;
    ReplaceText(hChild->m_Name, pszText);
    return true;
}

bool CXMLCore::SetType(HXMLITEM hItem, int nType) {
    if (hItem == nullptr) return false;
    hItem->m_nType = nType;
    return true;
}

bool CXMLCore::SetName(HXMLITEM hItem, const char* pszText) {
    if (hItem == nullptr || pszText == nullptr) return false;
    ReplaceText(hItem->m_Name, pszText);
    return true;
}

// Removing.

bool CXMLCore::DeleteItem(HXMLITEM hItem) {
    if (hItem == nullptr) return false;
    // kXmlAllItems is a marker, not a record, so it must be caught before anything reads through
    // the handle.
    if (hItem == kXmlAllItems) {
        DeleteChildren(nullptr, nullptr);
        // The root element that the refill made goes as well.
        while (m_pItems != nullptr) {
            HXMLITEM h = m_pItems;
            Unlink(h);
            FreeSubtree(h);
        }
        return true;
    }
    Unlink(hItem);
    FreeSubtree(hItem);
    // Deleting the last top-level item brings back an empty root under the stored name; the marker
    // case above is the one that leaves the document without items.
    RefillRoot();
    return true;
}

void CXMLCore::DeleteChildrenWhere(HXMLITEM hParent, const char* pszName, const char* pszAttrName,
                                   const char* pszAttrValue, bool bByAttr) {
    HXMLITEM* ppLink = hParent != nullptr ? &hParent->m_pChild : &m_pItems;
    while (*ppLink != nullptr) {
        HXMLITEM h = *ppLink;
        // A null name matches every child, comments and CDATA included. An empty name matches just
        // items with an empty text, unlike in FindChild.
        bool bDelete = pszName == nullptr || EqualsNoCase(h->m_Name.m_pStr, pszName);
        if (bDelete && bByAttr) {
            const char* pszValue = GetAttribute(h, pszAttrName);
            // The attribute must be present; a null pszAttrValue accepts whatever value it has.
            bDelete = pszValue != nullptr &&
                      (pszAttrValue == nullptr || strcasecmp(pszValue, pszAttrValue) == 0);
        }
        if (!bDelete) {
            // The link moves on only past an item that is kept. After a deletion it already points
            // at the next candidate: removing "b" from a, b, c leaves it at the link in "a", which
            // now leads to "c".
            ppLink = &h->m_pNext;
            continue;
        }
        *ppLink = h->m_pNext;
        h->m_pNext = nullptr;
        FreeSubtree(h);
    }
    RefillRoot();
}

bool CXMLCore::DeleteChildren(HXMLITEM hParent, const char* pszName) {
    DeleteChildrenWhere(hParent, pszName, nullptr, nullptr, false);
    return true;
}

// Without an attribute name nothing is deleted, rather than everything, and the result is still
// true.
bool CXMLCore::DeleteChildrenByAttr(HXMLITEM hParent, const char* pszName, const char* pszAttrName,
                                    const char* pszAttrValue) {
    if (pszAttrName != nullptr)
        DeleteChildrenWhere(hParent, pszName, pszAttrName, pszAttrValue, true);
    return true;
}

// Top-level items are refused, as their children would have no parent. An item without children is
// simply deleted.
bool CXMLCore::ReplaceByChildren(HXMLITEM hItem) {
    if (hItem == nullptr || hItem->m_pParent == nullptr) return false;
    HXMLITEM hFirst = hItem->m_pChild;
    if (hFirst != nullptr) {
        HXMLITEM hLast = hFirst;
        for (HXMLITEM h = hFirst; h != nullptr; h = h->m_pNext) {
            // The new parent must be set on each child, because Unlink and FreeSubtree go by
            // m_pParent.
            h->m_pParent = hItem->m_pParent;
            hLast = h;
        }
        // With X(a, b) followed by Y, the list becomes X, a, b, Y. Clearing X's child link keeps
        // DeleteItem from freeing a and b, and unlinking X then leaves a, b, Y.
        hLast->m_pNext = hItem->m_pNext;
        hItem->m_pNext = hFirst;
        hItem->m_pChild = nullptr;
    }
    return DeleteItem(hItem);
}

// Attributes.

const char* CXMLCore::AttrName(HXMLATTR hAttr) const {
    return hAttr != nullptr ? TextOf(hAttr->m_Name) : nullptr;
}

const char* CXMLCore::AttrValue(HXMLATTR hAttr) const {
    return hAttr != nullptr ? TextOf(hAttr->m_Value) : nullptr;
}

HXMLATTR CXMLCore::FirstAttr(HXMLITEM hItem) const {
    return hItem != nullptr ? hItem->m_pAttribs : nullptr;
}

HXMLATTR CXMLCore::NextAttr(HXMLATTR hAttr) const {
    return hAttr != nullptr ? hAttr->m_pNext : nullptr;
}

HXMLATTR CXMLCore::FindAttr(HXMLITEM hItem, const char* pszName) const {
    if (hItem == nullptr || pszName == nullptr) return nullptr;
    for (HXMLATTR h = hItem->m_pAttribs; h != nullptr; h = h->m_pNext) {
        if (EqualsNoCase(h->m_Name.m_pStr, pszName)) return h;
    }
    return nullptr;
}

const char* CXMLCore::GetAttribute(HXMLITEM hItem, const char* pszName) const {
    HXMLATTR hAttr = FindAttr(hItem, pszName);
    return hAttr != nullptr ? TextOf(hAttr->m_Value) : nullptr;
}

// The result always has an empty value: an attribute that already exists is kept in its place, but
// its value is cleared.
HXMLATTR CXMLCore::AddAttr(HXMLITEM hItem, const char* pszName) {
    if (hItem == nullptr || pszName == nullptr) return nullptr;
    HXMLATTR hAttr = FindAttr(hItem, pszName);
    if (hAttr == nullptr) {
        hAttr =
            NewAttr(hItem, nullptr, pszName, static_cast<int>(std::strlen(pszName)), nullptr, 0);
        if (hAttr == nullptr) return nullptr;
    }
    ReplaceText(hAttr->m_Value, "");
    return hAttr;
}

// Adds a blank attribute without looking for duplicates; its name and value stay null until they
// are set, for instance by SetAttrNameValue.
HXMLATTR CXMLCore::AllocAttr(HXMLITEM hItem, HXMLATTR hAfter) {
    if (hItem == nullptr) return nullptr;
    return NewAttr(hItem, hAfter, nullptr, 0, nullptr, 0);
}

// A null argument leaves that part unchanged, so the name or the value can be set alone.
bool CXMLCore::SetAttrNameValue(HXMLATTR hAttr, const char* pszName, const char* pszValue) {
    if (hAttr == nullptr) return false;
    if (pszName != nullptr) ReplaceText(hAttr->m_Name, pszName);
    if (pszValue != nullptr) ReplaceText(hAttr->m_Value, pszValue);
    return true;
}

bool CXMLCore::SetAttribute(HXMLITEM hItem, const char* pszName, const char* pszValue) {
    if (hItem == nullptr || pszName == nullptr || pszValue == nullptr) return false;
    HXMLATTR hAttr = FindAttr(hItem, pszName);
    if (hAttr == nullptr) {
        return NewAttr(hItem, nullptr, pszName, static_cast<int>(std::strlen(pszName)), pszValue,
                       static_cast<int>(std::strlen(pszValue))) != nullptr;
    }
    // An existing attribute keeps its position and the spelling of its name, even if pszName
    // differs in case.
    ReplaceText(hAttr->m_Value, pszValue);
    return true;
}

// Removes every attribute of that name, not just the first, and returns true even when there was
// none.
bool CXMLCore::DeleteAttribute(HXMLITEM hItem, const char* pszName) {
    if (hItem == nullptr || pszName == nullptr) return false;
    HXMLATTR* ppLink = &hItem->m_pAttribs;
    while (*ppLink != nullptr) {
        HXMLATTR h = *ppLink;
        if (EqualsNoCase(h->m_Name.m_pStr, pszName)) {
            *ppLink = h->m_pNext;
            // Cut off first, since FreeAttrs would otherwise free the attributes behind it too.
            h->m_pNext = nullptr;
            FreeAttrs(h);
        } else {
            ppLink = &h->m_pNext;
        }
    }
    return true;
}

bool CXMLCore::DeleteAttrs(HXMLITEM hItem) {
    if (hItem == nullptr) return false;
    FreeAttrs(hItem->m_pAttribs);
    // The head must be cleared, or the item would keep pointing at freed attributes.
    hItem->m_pAttribs = nullptr;
    return true;
}

bool CXMLCore::SetAttrName(HXMLATTR hAttr, const char* pszText) {
    if (hAttr == nullptr || pszText == nullptr) return false;
    ReplaceText(hAttr->m_Name, pszText);
    return true;
}

bool CXMLCore::SetAttrValue(HXMLATTR hAttr, const char* pszText) {
    if (hAttr == nullptr || pszText == nullptr) return false;
    ReplaceText(hAttr->m_Value, pszText);
    return true;
}
