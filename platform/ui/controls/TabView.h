// The tab view, in the one style the interface uses: no tabs and no
// border. It holds items (a view, a label and an identifier each) and shows
// the selected item's view filling it. Only that view is in the view tree;
// the others are held by their items, so that a view controller sees its
// view leave and come back with the selection.
//
// Ownership: the tab view holds its items, each item its view (reference
// counted); an item's link back to its tab view is weak. Selecting posts
// nothing. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace tk {

class CTabView;

class CTabViewItem : public CRefObject {
public:
    explicit CTabViewItem(const std::string& strIdentifier = std::string());

    const std::string& Identifier() const { return m_strIdentifier; }
    void SetIdentifier(const std::string& s) { m_strIdentifier = s; }
    // Kept for the interface code; no tab shows it.
    const std::string& Label() const { return m_strLabel; }
    void SetLabel(const std::string& s) { m_strLabel = s; }
    CView* View() const { return m_pView.get(); }
    // Replaces the item's view; shown at once when the item is selected.
    void SetView(CView* pView);
    CTabView* TabView() const { return m_pTabView; }

private:
    friend class CTabView;
    std::string m_strIdentifier;
    std::string m_strLabel;
    TRef<CView> m_pView;
    CTabView* m_pTabView = nullptr;  // not owned
};

class CTabView : public CView {
public:
    explicit CTabView(const CRect& frame = CRect());
    ~CTabView() override;

    int NumberOfTabViewItems() const { return int(m_items.size()); }
    const std::vector<TRef<CTabViewItem>>& TabViewItems() const { return m_items; }
    CTabViewItem* TabViewItemAtIndex(int n) const;
    int IndexOfTabViewItem(const CTabViewItem* pItem) const;  // -1 when absent
    int IndexOfTabViewItemWithIdentifier(const std::string& s) const;

    // Adds at the end, or at nIndex (clamped into 0 to the count). An item
    // of another tab view moves here. The first item added is selected.
    void AddTabViewItem(CTabViewItem* pItem);
    void InsertTabViewItem(CTabViewItem* pItem, int nIndex);
    // Removing the selected item selects the one that takes its place (the
    // one after it, else the one before), or none when it was the last.
    void RemoveTabViewItem(CTabViewItem* pItem);

    // -1 when none is selected.
    int IndexOfSelectedTabViewItem() const { return m_nSelected; }
    CTabViewItem* SelectedTabViewItem() const { return TabViewItemAtIndex(m_nSelected); }
    // Shows item n's view in place of the selected one; an index out of
    // range changes nothing.
    void SelectTabViewItemAtIndex(int n);
    void SelectTabViewItem(CTabViewItem* pItem) {
        SelectTabViewItemAtIndex(IndexOfTabViewItem(pItem));
    }

    // Whether the area behind the view is filled (true by default).
    bool DrawsBackground() const { return m_bDrawsBackground; }
    void SetDrawsBackground(bool b);

    void ResizeSubviewsWithOldSize(CSize oldSize) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    friend class CTabViewItem;
    void Show(CView* pView);  // puts pView in the tree in place of the shown one
    void ItemViewChanged(CTabViewItem* pItem);

    std::vector<TRef<CTabViewItem>> m_items;
    TRef<CView> m_pShown;  // the view in the tree (the selected item's)
    int m_nSelected = -1;
    bool m_bDrawsBackground = true;
};

}  // namespace tk
