#include "platform/ui/controls/TabView.h"

#include <algorithm>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {
const CColor kBackground = CColor::White(0.93);
}  // namespace

CTabViewItem::CTabViewItem(const std::string& strIdentifier) : m_strIdentifier(strIdentifier) {}

void CTabViewItem::SetView(CView* pView) {
    TK_CHECK_MAIN_THREAD();
    if (pView == m_pView.get()) return;
    m_pView = pView;
    if (m_pTabView) m_pTabView->ItemViewChanged(this);
}

CTabView::CTabView(const CRect& frame) : CView(frame) {}

CTabView::~CTabView() {
    for (auto& p : m_items)
        p->m_pTabView = nullptr;
}

CTabViewItem* CTabView::TabViewItemAtIndex(int n) const {
    return n >= 0 && n < int(m_items.size()) ? m_items[size_t(n)].get() : nullptr;
}

int CTabView::IndexOfTabViewItem(const CTabViewItem* pItem) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == pItem) return int(i);
    return -1;
}

int CTabView::IndexOfTabViewItemWithIdentifier(const std::string& s) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Identifier() == s) return int(i);
    return -1;
}

void CTabView::AddTabViewItem(CTabViewItem* pItem) {
    InsertTabViewItem(pItem, NumberOfTabViewItems());
}

void CTabView::InsertTabViewItem(CTabViewItem* pItem, int nIndex) {
    TK_CHECK_MAIN_THREAD();
    if (pItem == nullptr || pItem->m_pTabView == this) return;
    TRef<CTabViewItem> keep(pItem);
    if (pItem->m_pTabView) pItem->m_pTabView->RemoveTabViewItem(pItem);
    nIndex = std::clamp(nIndex, 0, NumberOfTabViewItems());
    m_items.insert(m_items.begin() + nIndex, keep);
    pItem->m_pTabView = this;
    if (m_nSelected < 0)
        SelectTabViewItemAtIndex(nIndex);
    else if (nIndex <= m_nSelected)
        ++m_nSelected;  // the same item stays selected
}

void CTabView::RemoveTabViewItem(CTabViewItem* pItem) {
    TK_CHECK_MAIN_THREAD();
    int n = IndexOfTabViewItem(pItem);
    if (n < 0) return;
    TRef<CTabViewItem> keep(pItem);
    m_items.erase(m_items.begin() + n);
    pItem->m_pTabView = nullptr;
    if (n < m_nSelected) {
        --m_nSelected;
    } else if (n == m_nSelected) {
        m_nSelected = -1;
        int nNext = std::min(n, NumberOfTabViewItems() - 1);
        if (nNext >= 0)
            SelectTabViewItemAtIndex(nNext);
        else
            Show(nullptr);
    }
}

void CTabView::SelectTabViewItemAtIndex(int n) {
    TK_CHECK_MAIN_THREAD();
    if (n < 0 || n >= NumberOfTabViewItems()) return;
    m_nSelected = n;
    Show(m_items[size_t(n)]->View());
}

void CTabView::ItemViewChanged(CTabViewItem* pItem) {
    if (IndexOfTabViewItem(pItem) == m_nSelected) Show(pItem->View());
}

void CTabView::Show(CView* pView) {
    if (pView == m_pShown.get() && (!pView || pView->Superview() == this)) return;
    TRef<CTabView> keep(this);
    TRef<CView> pOld = m_pShown;
    m_pShown = pView;
    if (pOld && pOld->Superview() == this) pOld->RemoveFromSuperview();
    if (pView) {
        pView->SetFrame(Bounds());
        AddSubview(pView);
    }
    SetNeedsDisplay();
}

void CTabView::ResizeSubviewsWithOldSize(CSize oldSize) {
    CView::ResizeSubviewsWithOldSize(oldSize);
    // The shown view fills the tab view whatever its own mask says.
    if (m_pShown && m_pShown->Superview() == this) m_pShown->SetFrame(Bounds());
}

void CTabView::SetDrawsBackground(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bDrawsBackground = b;
    SetNeedsDisplay();
}

void CTabView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    if (!m_bDrawsBackground) return;
    ctx.SetFillColor(kBackground);
    ctx.FillRect(rDirty.Intersection(Bounds()));
}

}  // namespace tk
