#include "trade/order/QimComboBuyController3.h"

#include "trade/order/QimTradeController.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

constexpr const char* kComboFeatureIdKey = "menuFeatureID";

bool IsComboKind(const CWtRunTag& tag, int32_t nKind) {
    return tag.ntag == nKind && tag.tradeTypes == nKind && tag.hostType == 1;
}

// The block-trade and confirmation-trade tags of the NEEQ and Beijing
// exchanges, whose forms are wide.
bool IsComboWideTag(int32_t ntag) {
    switch (ntag) {
        case 39:
        case 44:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
            return true;
        default:
            return false;
    }
}

}  // namespace

QimComboBuyController3::QimComboBuyController3(const QimPageInit& init) : QimComboBuyPage(init) {}

QimComboBuyController3::~QimComboBuyController3() = default;

std::string QimComboBuyController3::BrokerCode() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

void QimComboBuyController3::OrderSizeFor(const CWtRunTag& tag, const std::string& qsjc,
                                          float* pfWidth, float* pfHeight) {
    const float fBase = BaseHeight();
    *pfHeight = fBase;
    *pfWidth = kOrderWidth;
    if (IsComboWideTag(tag.ntag)) {
        *pfWidth = kWideWidth;
    } else if (tag.ntag == wtkind::kTagXgsg) {
        if (tag.zqsgflag >= 2 || qsjc == "BRKA") *pfWidth = kWideWidth;
    } else if (tag.ntag == wtkind::kTagMqhk && qsjc == "BRKC") {
        *pfHeight = fBase + kMqhkExtraHeight;
    }
}

void QimComboBuyController3::OrderSize(const CWtRunTag& tag, float* pfWidth,
                                       float* pfHeight) const {
    OrderSizeFor(tag, BrokerCode(), pfWidth, pfHeight);
}

CValue QimComboBuyController3::FeaturedTabItem(const std::string& name) const {
    FrameConfigInfo* pFrame = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    if (pFrame == nullptr) return CValue();
    const QimItemRef pItem = pFrame->GetFrameItem(name);
    if (!pItem) return CValue();
    const std::string& feature = qimitem::Text(m_item, kComboFeatureIdKey);
    if (!feature.empty() && pItem->childItems()) {
        for (const QimItemRef& pChild : *pItem->childItems()) {
            if (pChild && pChild->menuFeatureID().empty()) pChild->setMenuFeatureID(feature);
        }
    }
    return qimitem::ToValue(*pItem);
}

void QimComboBuyController3::ViewDidLoad() {
    // The broker code decides the order page's size.
    if (m_appDelegate != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(m_appDelegate)) {
            m_custom = pHub->GetCustomSetting();
        }
    }
    QimComboBuyPage::ViewDidLoad();
}

void QimComboBuyController3::BuildPanes(const CWtRunTag& tag) {
    tk::CView* pPage = View();
    tk::CView* pOrder = m_pBuy->View();
    if (IsComboKind(tag, wtkind::kTypeXjhk)) return;
    const std::string upName = TabName(3, "UPQUERY", "UPQUERY_XY");
    if (IsComboKind(tag, wtkind::kTypeHyzq)) {
        m_pUpTab = MakeTabs(FeaturedTabItem(upName));
        tk::CView* pTabs = m_pUpTab->View();
        pTabs->AddLayoutRule(tk::kEdgeLeft, pOrder, tk::kEdgeRight, 0);
        pTabs->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
        pTabs->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
        pTabs->AddLayoutRule(tk::kEdgeHeight, pPage, tk::kEdgeHeight, 0);
        return;
    }
    const bool bTabsOnly = IsComboKind(tag, wtkind::kTypeHkrqfy) ||
                           (tag.ntag == wtkind::kTagXgsg && tag.tradeTypes == wtkind::kTypeXgsg);
    if (!bTabsOnly) {
        m_pGgInfo = tk::MakeRef<QimGgInfoComboController>(
            QimPageInit{m_appDelegate, m_item, CValue(), kGgInfoMode});
        m_pGgInfo->setVcdelegate(this);
        tk::CView* pInfo = m_pGgInfo->View();
        pPage->AddSubview(pInfo);
        pInfo->AddLayoutRule(tk::kEdgeTop, pPage, tk::kEdgeTop, 0);
        pInfo->AddLayoutRule(tk::kEdgeLeft, pOrder, tk::kEdgeRight, 0);
        pInfo->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
        pInfo->AddLayoutRule(tk::kEdgeHeight, pOrder, tk::kEdgeHeight, 0);
    }
    m_pUpTab = MakeTabs(FeaturedTabItem(upName));
    tk::CView* pTabs = m_pUpTab->View();
    pTabs->AddLayoutRule(tk::kEdgeLeft, pPage, tk::kEdgeLeft, 0);
    pTabs->AddLayoutRule(tk::kEdgeRight, pPage, tk::kEdgeRight, 0);
    pTabs->AddLayoutRule(tk::kEdgeTop, pOrder, tk::kEdgeBottom, 0);
    pTabs->AddLayoutRule(tk::kEdgeBottom, pPage, tk::kEdgeBottom, 0);
}

void QimComboBuyController3::ShowSecurity(const CValue& arr) {
    if (m_pGgInfo) m_pGgInfo->InitWithGGInfos(arr);
}

void QimComboBuyController3::UpdateZdxPrice(const CValue& dict) {
    if (m_pGgInfo) m_pGgInfo->UpdateZdxPrice(dict);
}

void QimComboBuyController3::CleanPanes() {
    if (m_pGgInfo) m_pGgInfo->cleanscreen();
}

std::vector<QimMacBaseViewController*> QimComboBuyController3::MarketPanes() const {
    if (!m_pGgInfo) return {};
    return {m_pGgInfo.get()};
}
