#include "trade/order/QimComboBuyController2.h"

#include "trade/order/QimTradeController.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstViewController.h"
#include "ui/pages/QimTabViewController.h"

using platform::CValue;

namespace {

bool IsComboHyzq(const CWtRunTag& tag) {
    return tag.ntag == wtkind::kTypeHyzq && tag.tradeTypes == wtkind::kTypeHyzq &&
           tag.hostType == 1;
}

bool IsComboXjhk(const CWtRunTag& tag) {
    return tag.ntag == wtkind::kTypeXjhk && tag.tradeTypes == wtkind::kTypeXjhk &&
           tag.hostType == 1;
}

}  // namespace

QimComboBuyController2::QimComboBuyController2(const QimPageInit& init) : QimComboBuyPage(init) {}

QimComboBuyController2::~QimComboBuyController2() = default;

void QimComboBuyController2::OrderSize(const CWtRunTag& tag, float* pfWidth,
                                       float* pfHeight) const {
    *pfWidth = IsComboHyzq(tag) ? kHyzqWidth : kOrderWidth;
    *pfHeight = BaseHeight();
}

void QimComboBuyController2::BuildPanes(const CWtRunTag& tag) {
    tk::CView* pPage = View();
    tk::CView* pOrder = m_pBuy->View();
    if (tag.ntag == wtkind::kTagXgsg || IsComboHyzq(tag)) {
        m_pUpTab = MakeTabs(TabItem(TabName(3, "UPQUERY", "UPQUERY_XY")));
        tk::CView* pTabs = m_pUpTab->View();
        pTabs->AddLayoutRule(tk::kEdgeLeft, pOrder, tk::kEdgeRight, 0);
        pTabs->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
        pTabs->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
        pTabs->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
        return;
    }
    if (IsComboXjhk(tag)) return;

    const CValue noParam;
    m_pMmp = tk::MakeRef<QimMmpViewController>(m_appDelegate, m_item, noParam);
    m_pMmp->setVcdelegate(this);
    m_pMmp->SetTickFlag(99);
    tk::CView* pMmp = m_pMmp->View();
    pPage->AddSubview(pMmp);
    pMmp->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    pMmp->AddLayoutRule(tk::kEdgeLeft, pOrder, tk::kEdgeRight, 0);
    pMmp->SetLayoutSize(tk::kEdgeWidth, kMmpWidth);
    pMmp->AddLayoutRule(tk::kEdgeHeight, pOrder, tk::kEdgeHeight, 0);
    m_pMmp->ResetMenu(2);

    m_pZst = tk::MakeRef<QimZstViewController>(QimPageInit{m_appDelegate, m_item, noParam, {}});
    m_pZst->setVcdelegate(this);
    tk::CView* pZst = m_pZst->View();
    pPage->AddSubview(pZst);
    pZst->AddLayoutRule(tk::kEdgeTop, pOrder, tk::kEdgeBottom, 0);
    pZst->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    pZst->AddLayoutRule(tk::kEdgeRight, pMmp, tk::kEdgeRight, 0);
    pZst->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);

    m_pUpTab = MakeTabs(TabItem(TabName(3, "UPQUERY", "UPQUERY_XY")));
    m_pDownTab = MakeTabs(TabItem(TabName(4, "DOWNQUERY", "DOWNQUERY_XY")));
    WillLayOut(pPage->Bounds());
}

// The tabs' halves follow the page's height: their rules are made again
// before each layout pass, the upper's first.
void QimComboBuyController2::WillLayOut(const tk::CRect& bounds) {
    if (!m_pMmp || !m_pUpTab || !m_pDownTab) return;
    tk::CView* pPage = View();
    tk::CView* pMmp = m_pMmp->View();
    tk::CView* pUp = m_pUpTab->View();
    tk::CView* pDown = m_pDownTab->View();
    pUp->RemoveLayoutRules();
    pDown->RemoveLayoutRules();
    pUp->AddLayoutRule(tk::kEdgeLeft, pMmp, tk::kEdgeRight, 0);
    pUp->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
    pUp->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
    pUp->SetLayoutSize(tk::kEdgeHeight, bounds.Height() / 2);
    pDown->AddLayoutRule(tk::kEdgeLeft, pMmp, tk::kEdgeRight, 0);
    pDown->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
    pDown->AddLayoutRule(tk::kEdgeTop, pUp, tk::kEdgeBottom, 0);
    pDown->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
}

void QimComboBuyController2::ShowSecurity(const CValue& arr) {
    if (m_pMmp) m_pMmp->InitWithGGInfos(arr);
    if (m_pZst) m_pZst->InitWithGGInfos(arr);
}

void QimComboBuyController2::UpdateZdxPrice(const CValue& dict) {
    if (m_pMmp) m_pMmp->UpdateZdxPrice(dict);
}

void QimComboBuyController2::CleanPanes() {
    if (m_pMmp) m_pMmp->cleanscreen();
    if (m_pZst) m_pZst->cleanscreen();
}

std::vector<QimMacBaseViewController*> QimComboBuyController2::MarketPanes() const {
    std::vector<QimMacBaseViewController*> panes;
    if (m_pMmp) panes.push_back(m_pMmp.get());
    if (m_pZst) panes.push_back(m_pZst.get());
    return panes;
}
