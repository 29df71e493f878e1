// CXMLCore: the node tree of every XML document of the core. Items
// (declarations and processing instructions, elements, texts, comments and
// CDATA sections) with their attributes, all records and short texts taken
// from the shared record pools (XmlPool.h).
//
// Items and attributes are passed as handles (pointers to their records); a
// null item handle stands for the top level, which is itself a sibling list.
// Names are compared without regard to ASCII case everywhere. The top level
// holds at most one element (the root element, named m_szRootName), and an
// empty top level is refilled with an empty root element at once, except
// after DeleteItem(kXmlAllItems), during a load and in the destructor.
//
// Subtrees are freed without recursion; copies and other recursive walks stop
// at kXmlMaxDepth levels. A document has no lock: one thread at a time.
#pragma once

#include <cstdint>

#include "base/sys/Types.h"
#include "data/xml/XmlPool.h"

// A name or value text. Below 16 bytes it lives in a short-text pool block
// (m_bSmall 1), otherwise in a heap block of its length + 1. Its length and
// what the writer needs to know of its bytes are kept beside it, so that
// sizing a document's text reads no text.
struct XmlStr {
    char* m_pStr;  // always terminated; NULL only in a record not yet named
    BYTE m_bSmall;
    BYTE m_nTraits;      // XST_* bits
    uint32_t m_nLength;  // bytes before the terminator
};

// Traits of a text's bytes.
enum {
    XST_REFS = 1,    // holds bytes the writer writes as character references
    XST_HIGH = 2,    // holds bytes of 0x80 and above
    XST_NONAME = 4,  // holds bytes that cannot stand in a name (see below)
};

struct XmlAttrib {
    XmlAttrib* m_pNext;  // next attribute of the same item
    XmlStr m_Name;
    XmlStr m_Value;
};

struct XmlNode {
    XmlNode* m_pParent;  // NULL for a top-level item
    XmlNode* m_pNext;    // next sibling
    XmlNode* m_pChild;   // first child
    XmlStr m_Name;       // element or instruction name; the content of texts,
                         // comments and CDATA sections
    XmlAttrib* m_pAttribs;
    int32_t m_nType;
};

typedef XmlNode* HXMLITEM;
typedef XmlAttrib* HXMLATTR;

// Item types.
enum {
    XIT_DECLARATION = 0,  // "<?name ...?>": takes attributes, never children
    XIT_EMPTY = 1,        // element read from an empty-element tag "<a/>"
    XIT_ELEMENT = 2,      // element with content, or created by name
    XIT_TEXT = 3,
    XIT_OPENING = 4,  // element whose start tag is being read; never kept
    XIT_COMMENT = 5,
    XIT_CDATA = 6,
};

// Flags of InsertItem and CreateByPath.
enum {
    XIF_FIRST = 4,   // first among the siblings
    XIF_NEW = 8,     // always a new item, even when one of that name exists
    XIF_EMPTY = 16,  // empty an existing item of children and attributes
};

// The handle value that DeleteItem takes for "the whole document".
#define kXmlAllItems (reinterpret_cast<HXMLITEM>(static_cast<uintptr_t>(0xFFFFFFFFu)))

constexpr int kXmlRootNameMax = 256;  // root name buffer, 255 characters
constexpr int kXmlMaxDepth = 256;     // nesting that loads, copies and merges accept

class CXMLCore {
public:
    // Root name NULL: "ROOT". The document starts with its empty root element.
    explicit CXMLCore(const char* pszRootName);
    virtual ~CXMLCore();
    CXMLCore(const CXMLCore&) = delete;
    CXMLCore& operator=(const CXMLCore&) = delete;

    // Reading. Null items give -1, NULL or false.
    virtual int ItemType(HXMLITEM hItem) const;
    // The element name, or the content of a text, comment or CDATA item.
    virtual const char* ItemName(HXMLITEM hItem) const;
    // The content of the first child when that child is a text item.
    virtual const char* ItemText(HXMLITEM hItem) const;
    virtual HXMLITEM Parent(HXMLITEM hItem) const;
    // The first child; for NULL the first top-level item.
    virtual HXMLITEM Child(HXMLITEM hItem) const;
    virtual HXMLITEM NextSibling(HXMLITEM hItem) const;
    // The first child (comments and CDATA sections skipped) of that name;
    // with a NULL or empty name the first such child of any kind.
    virtual HXMLITEM FindChild(HXMLITEM hParent, const char* pszName) const;

    // Building.
    // Finds or creates a child element by name (flags XIF_*); NULL below a
    // declaration or a text. At the top level the root element is renamed.
    virtual HXMLITEM InsertItem(HXMLITEM hParent, const char* pszName, int nType, int nFlags);
    // A new item named by nLength bytes of the text right after hSibling (first
    // when NULL). A top-level element is never added twice: the existing root
    // is renamed and returned instead.
    virtual HXMLITEM InsertAfter(HXMLITEM hParent, HXMLITEM hSibling, const char* pszText,
                                 int nLength, int nType);
    // Walks the path ("//" first: from the root element) creating what is
    // missing; NULL when it would create below anything but an element of
    // type 2 or the top level.
    virtual HXMLITEM CreateByPath(const char* pszPath, int nType, int nFlags);
    virtual HXMLITEM FindByPath(const char* pszPath) const;

    // Removing.
    // kXmlAllItems empties the document completely (no root element).
    virtual bool DeleteItem(HXMLITEM hItem);
    // Every child of that name (every child for NULL).
    virtual bool DeleteChildren(HXMLITEM hParent, const char* pszName);
    // Every child of that name (any for NULL) that has the attribute, and
    // when pszAttrValue is given an equal value.
    virtual bool DeleteChildrenByAttr(HXMLITEM hParent, const char* pszName,
                                      const char* pszAttrName, const char* pszAttrValue);

    // False when the element's first child exists and is no text item.
    virtual bool SetText(HXMLITEM hItem, const char* pszText);
    virtual bool SetType(HXMLITEM hItem, int nType);

    // Attributes.
    virtual const char* AttrName(HXMLATTR hAttr) const;
    virtual const char* AttrValue(HXMLATTR hAttr) const;
    virtual const char* GetAttribute(HXMLITEM hItem, const char* pszName) const;
    virtual HXMLATTR FirstAttr(HXMLITEM hItem) const;
    virtual HXMLATTR NextAttr(HXMLATTR hAttr) const;
    virtual HXMLATTR FindAttr(HXMLITEM hItem, const char* pszName) const;
    // Finds or appends the attribute and empties its value.
    virtual HXMLATTR AddAttr(HXMLITEM hItem, const char* pszName);
    // A record with empty texts behind hAfter (the last attribute when NULL).
    virtual HXMLATTR AllocAttr(HXMLITEM hItem, HXMLATTR hAfter);
    // Names a record fresh from AllocAttr (NULL texts are left alone).
    virtual bool SetAttrNameValue(HXMLATTR hAttr, const char* pszName, const char* pszValue);
    virtual bool SetAttribute(HXMLITEM hItem, const char* pszName, const char* pszValue);
    virtual bool DeleteAttribute(HXMLITEM hItem, const char* pszName);
    virtual bool DeleteAttrs(HXMLITEM hItem);
    // The element's children take its place; false for a top-level item.
    virtual bool ReplaceByChildren(HXMLITEM hItem);
    virtual bool SetName(HXMLITEM hItem, const char* pszText);
    virtual bool SetAttrName(HXMLATTR hAttr, const char* pszText);
    virtual bool SetAttrValue(HXMLATTR hAttr, const char* pszText);

    const char* GetRootName() const { return m_szRootName; }
    // The first top-level item that is neither declaration, comment nor CDATA.
    HXMLITEM RootElement() const;

protected:
    // Record handling for the operations and the reader and writer.
    // A new item named by nLength bytes (NULL text or nLength <= 0: empty),
    // linked after hAfter or first under hParent; NULL when a pool is out.
    HXMLITEM NewItem(HXMLITEM hParent, HXMLITEM hAfter, const char* pszText, int nLength,
                     int nType);
    // A named attribute behind hAfter (appended when NULL).
    HXMLATTR NewAttr(HXMLITEM hItem, HXMLATTR hAfter, const char* pszName, int nNameLen,
                     const char* pszValue, int nValueLen);
    // Places nLength bytes as the text of rStr (the old text must be released).
    void PlaceText(XmlStr& rStr, const char* pszText, int nLength);
    void ReleaseText(XmlStr& rStr);
    void ReplaceText(XmlStr& rStr, const char* pszText);
    // Unlinks an item from its siblings (the top level for a top-level item).
    void Unlink(HXMLITEM hItem);
    // Frees an unlinked item with its whole subtree, attributes and texts.
    void FreeSubtree(HXMLITEM hItem);
    void FreeAttrs(XmlAttrib* pAttrib);
    // Refills an empty top level with the root element.
    void RefillRoot();
    void SetRootName(const char* pszName, int nLength);
    static HXMLITEM LastChild(HXMLITEM hFirst);
    // The first item of the list that the path walk starts from.
    HXMLITEM FirstOf(HXMLITEM hParent) const { return hParent ? hParent->m_pChild : m_pItems; }
    void PathStart(const char*& p, HXMLITEM& hStart) const;
    // FindChild for a name of nLength bytes (not terminated).
    HXMLITEM FindChildN(HXMLITEM hParent, const char* pName, int nLength) const;

    CXmlRecordPool* m_pheapXmlNodes;
    CXmlRecordPool* m_pheapXmlAttribs;
    CXmlRecordPool* m_pheapXmlSmallStrs;
    HXMLITEM m_pItems;  // first top-level item
    char m_szRootName[kXmlRootNameMax];

private:
    void DeleteChildrenWhere(HXMLITEM hParent, const char* pszName, const char* pszAttrName,
                             const char* pszAttrValue, bool bByAttr);

    bool m_bOwnPools;  // the three pools were made for this document
    CXmlRecordCache m_cacheNodes;
    CXmlRecordCache m_cacheAttribs;
    CXmlRecordCache m_cacheSmallStrs;
};

// The XST_* traits of nLength bytes.
BYTE XmlTextTraits(const char* pText, size_t nLength);
// Whether the bytes form a name that is written as it is and read back the
// same: not empty, and no byte of XST_NONAME.
inline bool XmlIsName(const char* pName, size_t nLength) {
    return nLength > 0 && !(XmlTextTraits(pName, nLength) & XST_NONAME);
}

// Splits the next name off a path: skips blanks, tabs and "/", then the name
// runs to the next "/" with blanks and tabs at its end dropped. False when no
// name is left. The path walks of the documents share this rule.
bool XmlNextPathName(const char*& p, const char*& pName, int& nLength);
// Equality of nLength bytes with a terminated name, without regard to case.
bool XmlNameEquals(const char* pszName, const char* pName, int nLength);
