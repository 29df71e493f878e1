// TTree: the general tree of the base library, shaped like a tree control.
// Items carry a text, a 32-bit data value and a 64-bit extra value and are
// linked as first child, next sibling and parent below an invisible root
// whose children are the top-level items. Items are handles (the address of
// the item's node in the item store, a TClibList); they never move.
//
// The store and load of a tree as nested "ITEM" elements with a "TEXT" value
// belongs with the profile classes (data/xml/TreeExchange.h); this class
// offers its hook for item data. No lock of its own: the owner guards it.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/coll/ClibList.h"

class CXMLProfileSection;

struct TTreeItemTag;
typedef TTreeItemTag* HTREEITEM;

// Special handles: the invisible root, and the insert positions.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0xFFFF0000u)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0xFFFF0001u)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0xFFFF0002u)))

// Codes of TTree::GetNextItem.
enum {
    TVGN_ROOT = 0,         // the item's topmost ancestor
    TVGN_NEXT = 1,         // next sibling
    TVGN_PREVIOUS = 2,     // previous sibling
    TVGN_PARENT = 3,       //
    TVGN_CHILD = 4,        // first child
    TVGN_NEXTVISIBLE = 5,  // next item in depth-first order
    TVGN_PREVIOUSVISIBLE = 6,
};

// Results of a walk visitor, and of a walk.
enum {
    TVWALK_DESCEND = 1,  // go on into the item's children
    TVWALK_SKIP = 2,     // leave the item's children out
    TVWALK_STOP = 3,     // end the whole walk
};

struct TTREE_ITEM {
    HTREEITEM hFirstChild;
    HTREEITEM hParent;  // NULL for a top-level item
    HTREEITEM hNextSibling;
    char* pszText;       // owned copy, or NULL
    ULONGLONG ullExtra;  // 0 when inserted; nothing here sets it
    DWORD dwData;
};

// Records are compared byte by byte over the whole record.
template <>
inline bool CompareElementArg<TTREE_ITEM>(const TTREE_ITEM& element, TTREE_ITEM arg) {
    return std::memcmp(&element, &arg, sizeof(TTREE_ITEM)) == 0;
}

class TTree;
// A visitor gets the tree, the item, the walk's context, the working param
// (which it may change for the item's children), the param and the user
// value; it answers one of the TVWALK_ results.
typedef int (*TTREEVISITOR)(TTree* pTree, HTREEITEM hItem, void* pContext, DWORD_PTR* pParam,
                            DWORD_PTR param, DWORD_PTR userValue);

class TTree {
public:
    TTree();
    virtual ~TTree();
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;

    int GetCount() const { return m_pItems->GetCount(); }

    // Queries; NULL gives NULL, FALSE or 0. TVI_ROOT stands for the root.
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetRootItem(HTREEITEM hItem) const;
    HTREEITEM GetNextItem(HTREEITEM hItem, int nCode) const;
    const char* GetItemText(HTREEITEM hItem) const;  // "" when there is none
    DWORD GetItemData(HTREEITEM hItem) const;
    ULONGLONG GetItemExtra(HTREEITEM hItem) const;
    TTREE_ITEM* GetItemRecord(HTREEITEM hItem) const;
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    int GetChildCount(HTREEITEM hItem) const;

    BOOL SetItemText(HTREEITEM hItem, const char* pszText);
    BOOL SetItemData(HTREEITEM hItem, DWORD dwData);
    // A new item below the parent (NULL or TVI_ROOT: the top level), first
    // (TVI_FIRST or NULL), last (TVI_LAST) or after a sibling; NULL when the
    // sibling is no child of the parent.
    HTREEITEM InsertItem(const char* pszText, DWORD dwData, HTREEITEM hParent,
                         HTREEITEM hInsertAfter);

    // The item and its subtree, depth-first, each through OnDeleteItem.
    virtual BOOL DeleteItem(HTREEITEM hItem);
    virtual BOOL DeleteChildren(HTREEITEM hItem);
    virtual void DeleteAllItems();

    // Depth-first walk below the item; TVWALK_STOP when stopped, else
    // TVWALK_DESCEND.
    int WalkChildren(TTREEVISITOR pfnVisitor, void* pContext, HTREEITEM hItem, DWORD_PTR param,
                     DWORD_PTR userValue = 0);
    // The item itself first, then (unless the visitor skips or stops) its
    // children with the param as the visitor left it.
    int Walk(TTREEVISITOR pfnVisitor, void* pContext, HTREEITEM hItem, DWORD_PTR param,
             DWORD_PTR userValue);

    // Hooks that do nothing here.
    virtual void OnInsertItem(HTREEITEM hItem, TTREE_ITEM* pRecord);
    virtual void OnDeleteItem(HTREEITEM hItem, TTREE_ITEM* pRecord);
    // Called for each item stored or loaded, with the item's "ITEM" section.
    virtual void ExchangeItemData(HTREEITEM hItem, CXMLProfileSection& section);

private:
    TTREE_ITEM* Record(HTREEITEM hItem) const {
        return &m_pItems->GetAt(reinterpret_cast<TClibPosition>(hItem));
    }
    static bool IsReal(HTREEITEM hItem) { return hItem != nullptr && hItem != TVI_ROOT; }
    // The first of the item's children (the top-level items for the root).
    HTREEITEM FirstOf(HTREEITEM hItem) const {
        return hItem == TVI_ROOT ? m_hFirst : Record(hItem)->hFirstChild;
    }
    HTREEITEM LastDescendant(HTREEITEM hItem) const;
    void Unlink(HTREEITEM hItem);

    HTREEITEM m_hFirst;               // the first top-level item
    TClibList<TTREE_ITEM>* m_pItems;  // owned, made with new; one node per item
};
