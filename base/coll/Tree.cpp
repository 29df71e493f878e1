/*
 * An ordered tree of text items whose records are nodes of one list, m_pItems; a handle is the
 * list position of its record, cast to HTREEITEM. Records are joined by parent, first-child and
 * next-sibling handles, so a previous sibling or last child is found by walking a chain. The root
 * has no record: top-level items start at m_hFirst and store a null parent, while callers name the
 * root TVI_ROOT. Insertion and deletion keep list, links and owned texts in step and call the
 * hooks, and the walk functions lead a visitor through the items depth first.
 */
#include "base/coll/Tree.h"

#include "base/clib/Alloc.h"

namespace {

constexpr int kItemChunk = 10;  // item-store nodes per chunk

}  // namespace

TTree::TTree() : m_hFirst(nullptr), m_pItems(new TClibList<TTREE_ITEM>(kItemChunk)) {}

TTree::~TTree() {
    // By now the derived part is gone, so OnDeleteItem reaches the empty version of this class. A
    // derived class that needs its hook for the remaining items has to delete them in its own
    // destructor.
    TTree::DeleteAllItems();
    delete m_pItems;
}

HTREEITEM TTree::GetChildItem(HTREEITEM hItem) const {
    return hItem != nullptr ? FirstOf(hItem) : nullptr;
}

HTREEITEM TTree::GetNextSiblingItem(HTREEITEM hItem) const {
    return IsReal(hItem) ? Record(hItem)->hNextSibling : nullptr;
}

HTREEITEM TTree::GetParentItem(HTREEITEM hItem) const {
    return IsReal(hItem) ? Record(hItem)->hParent : nullptr;
}

HTREEITEM TTree::GetPrevSiblingItem(HTREEITEM hItem) const {
    if (!IsReal(hItem)) return nullptr;
    HTREEITEM hParent = Record(hItem)->hParent;
    HTREEITEM hPrev = nullptr;
    // A top-level record stores null as its parent, so TVI_ROOT is put in to search the top-level
    // chain. The first item of a chain gives null.
    for (HTREEITEM h = FirstOf(hParent != nullptr ? hParent : TVI_ROOT); h != nullptr && h != hItem;
         h = Record(h)->hNextSibling)
        hPrev = h;
    return hPrev;
}

HTREEITEM TTree::GetRootItem(HTREEITEM hItem) const {
    if (!IsReal(hItem)) return nullptr;
    // Climbs to the item's own top-level ancestor, which need not be the first item of the tree.
    while (Record(hItem)->hParent != nullptr)
        hItem = Record(hItem)->hParent;
    return hItem;
}

// Takes the last sibling of each level and goes down until an item has no children; a leaf is its
// own result. On an empty tree TVI_ROOT would come back itself, hence the m_hFirst test before the
// call with the root.
HTREEITEM TTree::LastDescendant(HTREEITEM hItem) const {
    for (;;) {
        HTREEITEM hChild = FirstOf(hItem);
        if (hChild == nullptr) return hItem;
        while (Record(hChild)->hNextSibling != nullptr)
            hChild = Record(hChild)->hNextSibling;
        hItem = hChild;
    }
}

HTREEITEM TTree::GetNextItem(HTREEITEM hItem, int nCode) const {
    if (hItem == nullptr) return nullptr;
    switch (nCode) {
        case TVGN_ROOT:
            return GetRootItem(hItem);
        case TVGN_NEXT:
            return GetNextSiblingItem(hItem);
        case TVGN_PREVIOUS:
            return GetPrevSiblingItem(hItem);
        case TVGN_PARENT:
            return GetParentItem(hItem);
        case TVGN_CHILD:
            return GetChildItem(hItem);
        case TVGN_NEXTVISIBLE: {
            if (hItem == TVI_ROOT) return m_hFirst;
            // Depth-first order, with no regard to an expanded state: the first child, else the
            // next sibling of the item or of its nearest ancestor that has one. For A with
            // children A1 and A2, followed by B, the steps are A, A1, A2, B, null.
            if (Record(hItem)->hFirstChild != nullptr) return Record(hItem)->hFirstChild;
            for (HTREEITEM h = hItem; h != nullptr; h = Record(h)->hParent) {
                if (Record(h)->hNextSibling != nullptr) return Record(h)->hNextSibling;
            }
            return nullptr;
        }
        case TVGN_PREVIOUSVISIBLE: {
            if (hItem == TVI_ROOT) return m_hFirst != nullptr ? LastDescendant(TVI_ROOT) : nullptr;
            // The same order backwards: in that tree B leads to A2, A1 to A, and A to null.
            HTREEITEM hPrev = GetPrevSiblingItem(hItem);
            return hPrev != nullptr ? LastDescendant(hPrev) : Record(hItem)->hParent;
        }
        default:
            return nullptr;
    }
}

const char* TTree::GetItemText(HTREEITEM hItem) const {
    if (!IsReal(hItem)) return "";
    // This is the record's own string, not a copy; it lasts until the text is set again or the
    // item is deleted.
    const char* psz = Record(hItem)->pszText;
    return psz != nullptr ? psz : "";
}

DWORD TTree::GetItemData(HTREEITEM hItem) const {
    return IsReal(hItem) ? Record(hItem)->dwData : 0;
}

ULONGLONG TTree::GetItemExtra(HTREEITEM hItem) const {
    return IsReal(hItem) ? Record(hItem)->ullExtra : 0;
}

TTREE_ITEM* TTree::GetItemRecord(HTREEITEM hItem) const {
    return IsReal(hItem) ? Record(hItem) : nullptr;
}

BOOL TTree::ItemHasChildren(HTREEITEM hItem) const {
    return hItem != nullptr && FirstOf(hItem) != nullptr;
}

int TTree::GetChildCount(HTREEITEM hItem) const {
    if (hItem == nullptr) return 0;
    int n = 0;
    for (HTREEITEM h = FirstOf(hItem); h != nullptr; h = Record(h)->hNextSibling)
        ++n;
    return n;
}

BOOL TTree::SetItemText(HTREEITEM hItem, const char* pszText) {
    if (!IsReal(hItem)) return FALSE;
    TTREE_ITEM* pRecord = Record(hItem);
    clibFreeBlock(pRecord->pszText);
    pRecord->pszText = pszText != nullptr ? clibStrClone(pszText) : nullptr;
    return TRUE;
}

BOOL TTree::SetItemData(HTREEITEM hItem, DWORD dwData) {
    if (!IsReal(hItem)) return FALSE;
    Record(hItem)->dwData = dwData;
    return TRUE;
}

HTREEITEM TTree::InsertItem(const char* pszText, DWORD dwData, HTREEITEM hParent,
                            HTREEITEM hInsertAfter) {
    if (hParent == TVI_ROOT) hParent = nullptr;
    // The root has two forms here: null is what the record stores, TVI_ROOT is what the chain
    // lookup takes.
    HTREEITEM hChain = hParent != nullptr ? hParent : TVI_ROOT;
    HTREEITEM hAfter = nullptr;  // the sibling the new item follows; NULL: first
    if (hInsertAfter == TVI_LAST) {
        for (HTREEITEM h = FirstOf(hChain); h != nullptr; h = Record(h)->hNextSibling)
            hAfter = h;
    } else if (hInsertAfter != TVI_FIRST && hInsertAfter != nullptr) {
        HTREEITEM h = FirstOf(hChain);
        while (h != nullptr && h != hInsertAfter)
            h = Record(h)->hNextSibling;
        // The item to insert after has to be a child of this same parent; otherwise the call ends
        // before anything is allocated.
        if (h == nullptr) return nullptr;
        hAfter = h;
    }

    TTREE_ITEM record = {};
    record.hParent = hParent;
    // The new record takes over the successor first, and existing links change only after AddTail
    // has succeeded, so a failure leaves the chains as they were. Inserting X after A in A, B sets
    // X's next to B, then A's next to X.
    record.hNextSibling = hAfter != nullptr ? Record(hAfter)->hNextSibling : FirstOf(hChain);
    record.pszText = pszText != nullptr ? clibStrClone(pszText) : nullptr;
    record.dwData = dwData;
    TClibPosition pos = m_pItems->AddTail(record);
    if (pos == nullptr) {
        clibFreeBlock(record.pszText);
        return nullptr;
    }
    HTREEITEM hNew = reinterpret_cast<HTREEITEM>(pos);
    if (hAfter != nullptr) {
        Record(hAfter)->hNextSibling = hNew;
    } else if (hParent != nullptr) {
        Record(hParent)->hFirstChild = hNew;
    } else {
        m_hFirst = hNew;
    }
    OnInsertItem(hNew, Record(hNew));
    return hNew;
}

// Redirects the one chain link that leads to the item: in the previous sibling, the parent or
// m_hFirst. The record stays in the list with its children and text, which the caller must
// release.
void TTree::Unlink(HTREEITEM hItem) {
    TTREE_ITEM* pRecord = Record(hItem);
    HTREEITEM hPrev = GetPrevSiblingItem(hItem);
    if (hPrev != nullptr) {
        Record(hPrev)->hNextSibling = pRecord->hNextSibling;
    } else if (pRecord->hParent != nullptr) {
        Record(pRecord->hParent)->hFirstChild = pRecord->hNextSibling;
    } else {
        m_hFirst = pRecord->hNextSibling;
    }
}

BOOL TTree::DeleteItem(HTREEITEM hItem) {
    if (!IsReal(hItem)) return FALSE;
    // The hook runs while text, links and children are intact, so a parent is reported before its
    // children. Each recursive call unlinks a child and thereby moves hFirstChild on, which ends
    // the loop.
    OnDeleteItem(hItem, Record(hItem));
    while (Record(hItem)->hFirstChild != nullptr)
        DeleteItem(Record(hItem)->hFirstChild);
    Unlink(hItem);
    clibFreeBlock(Record(hItem)->pszText);
    m_pItems->RemoveAt(reinterpret_cast<TClibPosition>(hItem));
    return TRUE;
}

BOOL TTree::DeleteChildren(HTREEITEM hItem) {
    if (hItem == nullptr) return FALSE;
    if (hItem == TVI_ROOT) {
        DeleteAllItems();
        return TRUE;
    }
    while (Record(hItem)->hFirstChild != nullptr)
        DeleteItem(Record(hItem)->hFirstChild);
    return TRUE;
}

void TTree::DeleteAllItems() {
    // Follows the list, not the links, so no unlinking is needed. InsertItem appends at the tail,
    // so the hook sees items in insertion order, parents before their children; texts of items
    // already reported are released by then.
    for (TClibPosition pos = m_pItems->GetHeadPosition(); pos != nullptr;) {
        HTREEITEM hItem = reinterpret_cast<HTREEITEM>(pos);
        TTREE_ITEM& record = m_pItems->GetNext(pos);
        OnDeleteItem(hItem, &record);
        record.pszText = static_cast<char*>(clibFreeBlock(record.pszText));
    }
    m_pItems->RemoveAll();
    m_hFirst = nullptr;
}

int TTree::WalkChildren(TTREEVISITOR pfnVisitor, void* pContext, HTREEITEM hItem, DWORD_PTR param,
                        DWORD_PTR userValue) {
    if (hItem == nullptr || pfnVisitor == nullptr) return TVWALK_DESCEND;
    for (HTREEITEM hChild = FirstOf(hItem); hChild != nullptr;) {
        // The visitor may change the tree: the sibling is taken first.
        HTREEITEM hNext = Record(hChild)->hNextSibling;
        // Each child starts from param again; what the visitor writes to work becomes param for
        // that child's children only. A visitor that stores param + 1 counts depth: from 0,
        // children see 0 and grandchildren 1.
        DWORD_PTR work = param;
        // A visitor that deletes hChild must not return TVWALK_DESCEND, because the descent reads
        // that item again.
        int nResult = pfnVisitor(this, hChild, pContext, &work, param, userValue);
        if (nResult == TVWALK_STOP) return TVWALK_STOP;
        if (nResult == TVWALK_DESCEND &&
            WalkChildren(pfnVisitor, pContext, hChild, work, userValue) == TVWALK_STOP)
            return TVWALK_STOP;
        hChild = hNext;
    }
    return TVWALK_DESCEND;
}

int TTree::Walk(TTREEVISITOR pfnVisitor, void* pContext, HTREEITEM hItem, DWORD_PTR param,
                DWORD_PTR userValue) {
    DWORD_PTR work = param;
    if (hItem != nullptr && pfnVisitor != nullptr) {
        // The start item is visited too, even TVI_ROOT, so a visitor has to cope with a handle
        // that has no record.
        int nResult = pfnVisitor(this, hItem, pContext, &work, param, userValue);
        if (nResult == TVWALK_STOP || nResult == TVWALK_SKIP) return nResult;
    }
    return WalkChildren(pfnVisitor, pContext, hItem, work, userValue);
}

// The tree's own bookkeeping does not depend on these hooks, so an override need not call them.
void TTree::OnInsertItem(HTREEITEM, TTREE_ITEM*) {}
void TTree::OnDeleteItem(HTREEITEM, TTREE_ITEM*) {}
void TTree::ExchangeItemData(HTREEITEM, CXMLProfileSection&) {}
