#include "ui/pages/QimTabViewController.h"

#include <algorithm>

#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimSharedCore.h"

using platform::CValue;

namespace {

constexpr const char* kFxZstClass = "QimFxZstViewController";
constexpr const char* kGgInfoComboClass = "QimGgInfoComboController";
constexpr const char* kWebClass = "QimWebViewController";
constexpr const char* kStripItemID = "ComboJY_Query";
constexpr const char* kNestedTabID = "TAB";
constexpr const char* kF10ID = "F10";
constexpr const char* kFundFlowItem = "ZXZJLL";
constexpr const char* kBottom = "bottom";
// The ranking style's titles under the black skin.
const tk::CColor kRankingText = tk::CColor::Rgb(192 / 255.0, 192 / 255.0, 0, 1);
constexpr int32_t kNoHostType = -999;
constexpr int32_t kShanghaiConnect = 32;
constexpr int32_t kShenzhenConnect = 35;
constexpr int32_t kOrdinarySell = 1;
constexpr double kTabInset = 6;
constexpr double kIndicatorHeight = 2;

std::vector<std::string> RunTagFields(const CValue& item) {
    return SplitAtCommas(qimitem::Text(item, qimitem::kRunTag));
}

tk::CColor Or(const ColourInfo::Colour& c) {
    return c.value_or(tk::CColor::Clear());
}

// The run tag of the credit query page for the strip's label; none for
// another label.
const char* StripRunTag(const std::string& label) {
    if (label == "FZGL") return "2,235,1";
    if (label == "RZFZ") return "2,233,1";
    if (label == "RQFZ") return "2,234,1";
    return nullptr;
}

}  // namespace

QimTabViewController::QimTabViewController(const QimPageInit& init) : QimContainerPage(init) {
    const std::vector<std::string> fields = RunTagFields(m_item);
    m_bBottom = !fields.empty() && fields[0] == kBottom;
    if (fields.size() >= 2 && (qimcfg::TextInt32(fields[1]) & 0xFF) != 0) {
        m_bviewkzflag = true;
        if (fields.size() >= 3) {
            const int32_t nRows = qimcfg::TextInt32(fields[2]);
            m_fStripHeight = static_cast<float>(kStripRowHeight * (nRows > 0 ? nRows : 1));
            if (fields.size() >= 4) m_strLabel = fields[3];
        }
    }
    if (QIMCoreSDKDelegateios* pCore = QimSharedCore()) {
        m_custom = pCore->GetCustomSetting();
        m_posInfo = pCore->GetPosInfo();
        m_colorInfo = pCore->GetColorInfo();
    }
    m_pages.reserve(10);
    tk::CNotificationCenter::Default().AddObserver(
        this, kChangeZqdm, nullptr, [this](const tk::CNotification& n) { OnNotifyChangeZqdm1(n); });
}

QimTabViewController::~QimTabViewController() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

std::string QimTabViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

size_t QimTabViewController::ChildCount() const {
    return qimitem::Children(m_item).Count();
}

const CValue& QimTabViewController::ChildItem(size_t nIndex) const {
    return qimitem::Children(m_item).At(nIndex);
}

void QimTabViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    SetView(pView);
}

void QimTabViewController::ViewDidAppear() {
    QimContainerPage::ViewDidAppear();
    if (m_bloadflag) return;
    m_bloadflag = true;
    Build();
}

tk::TRef<QimMacBaseViewController> QimTabViewController::CreateMasterVC(int64_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= ChildCount()) return nullptr;
    tk::TRef<QimMacBaseViewController> pPage =
        CreateChildPage(ChildItem(static_cast<size_t>(nIndex)));
    if (!pPage) return nullptr;
    pPage->setM_bdwkpflag(m_bdwkpflag);
    pPage->setM_bzhsortflag(m_bzhsortflag);
    pPage->setM_bzixunflag(m_bzixunflag);
    return pPage;
}

void QimTabViewController::Build() {
    if (ChildCount() == 0) return;
    tk::TRef<QimTabViewController> keep(this);
    if (m_bviewkzflag) BuildStrip();
    BuildBar();
    const int64_t nSelected = FirstSelectedTab();
    std::vector<std::string> titles;
    for (size_t i = 0; i < ChildCount(); ++i) {
        const std::string& title = qimitem::Text(ChildItem(i), qimitem::kTitle);
        titles.push_back(QimUtil::F(title).value_or(title));
        m_pages.emplace_back();
    }
    m_pBar->setSelectedIndex(nSelected);
    m_pBar->setSectionTitles(titles);
    View()->AddSubview(m_pBar);
    m_pBar->SizeToFit();
    m_nTabBarHeight = static_cast<uint64_t>(kTabBarHeight);
    LayOutBar();

    tk::TRef<QimMacBaseViewController> pPage = CreateMasterVC(nSelected);
    if (!pPage) return;
    pPage->setM_bgggnflag(m_bgggnflag);
    pPage->setVcdelegate(this);
    pPage->setParentvc(this);
    ShowPage(pPage);
    m_pages[static_cast<size_t>(nSelected)] = pPage;
    m_pCur = pPage;
    if (pPage->ClassName() == kFxZstClass) UpdateQjkpFxZst(nSelected);
}

void QimTabViewController::BuildStrip() {
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text(kStripItemID));
    item.Set(qimitem::kTemplateName, CValue::Text("Custom"));
    if (const char* pszRunTag = StripRunTag(m_strLabel))
        item.Set(qimitem::kRunTag, CValue::Text(pszRunTag));
    tk::TRef<QimMacBaseViewController> pPage = CreateChildPage(item);
    if (!pPage) return;
    pPage->setM_bdwkpflag(m_bdwkpflag);
    pPage->setM_bzhsortflag(m_bzhsortflag);
    pPage->setM_bzixunflag(m_bzixunflag);
    pPage->setM_bgggnflag(m_bgggnflag);
    pPage->setVcdelegate(this);
    pPage->setParentvc(this);
    m_pStrip = pPage;
    tk::CView* pView = View();
    tk::CView* pStrip = pPage->View();
    pView->AddSubview(pStrip);
    pStrip->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pStrip->SetLayoutSize(tk::kEdgeHeight, m_fStripHeight);
    pStrip->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pStrip->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pView->Layout();
}

void QimTabViewController::BuildBar() {
    const bool bStrip = m_colorInfo && m_colorInfo->GGBAR_UnderlineColor_Alpha() == 1;
    m_pBar = tk::MakeRef<IndicatorTabBar>(std::vector<std::string>(),
                                          bStrip ? kIndicatorBottom : kIndicatorLabel);
    IndicatorTabBar& bar = *m_pBar;
    bar.m_fiosverison = m_custom ? m_custom->fiosversion() : 0.0F;
    bar.blineflag = false;
    bar.linecolor = tk::CColor::Clear();
    bar.m_fmaxwidth = kMaxTabWidth;
    if (m_posInfo) {
        bar.textfont = QimNSFont::qimFontOfSize(m_posInfo->GGBAR_Font(),
                                                static_cast<int>(m_posInfo->GGBAR_FontBold()) != 0);
    }
    ColourBar();
    bar.selectionIndicatorMode = 0;
    bar.segmentEdgeInset = CSegmentEdgeInset{0, kTabInset, 0, kTabInset};
    bar.selectionIndicatorHeight = kIndicatorHeight;
    bar.setSeltarget(this);
    const tk::TWeakRef<QimTabViewController> weak(this);
    bar.SetAction([weak](tk::CControl* pSender) {
        if (tk::TRef<QimTabViewController> p = weak.Get())
            p->segmentAction(dynamic_cast<IndicatorTabBar*>(pSender));
    });
}

int64_t QimTabViewController::FirstSelectedTab() {
    if (!m_bchangeggflag) return 0;
    m_bchangeggflag = false;
    FrameConfigInfo* pFci = m_sdkdelegate != nullptr ? m_sdkdelegate->fci() : nullptr;
    QimItemRef pFlow = pFci != nullptr ? pFci->GetFrameItem(kFundFlowItem) : nullptr;
    if (!pFlow || !pFlow->childItems()) return 0;
    const std::vector<QimItemRef>& children = *pFlow->childItems();
    for (size_t i = 0; i < children.size(); ++i) {
        const QimItemRef& pChild = children[i];
        if (!pChild || pChild->type() != "HQMG" || !pChild->zones() || pChild->zones()->empty())
            continue;
        if (pChild->zones()->front() == "bk_history") {
            // Only a tab that exists can be shown.
            return i < ChildCount() ? static_cast<int64_t>(i) : 0;
        }
    }
    return 0;
}

void QimTabViewController::ColourBar() {
    if (!m_pBar) return;
    IndicatorTabBar& bar = *m_pBar;
    if (m_bzhsortflag) {
        const std::optional<QimColorCfg> skin = QimUtil::GetSkinCfg(QimUtil::GetSkinScheme());
        const bool bBlack = skin && skin->folderName() == "black";
        const tk::CColor text =
            bBlack ? kRankingText
                   : (m_colorInfo ? Or(m_colorInfo->GGBAR_BtnTxtColor()) : tk::CColor::Black());
        const tk::CColor selected =
            bBlack ? kRankingText
                   : (m_colorInfo ? Or(m_colorInfo->GGBAR_BtnTxtColor_Sel()) : tk::CColor::Black());
        bar.textColor = text;
        bar.selectLableTextColor = selected;
        bar.setBackgroundColor(tk::CColor::Clear());
        bar.selectLableBackgroundColor = tk::CColor::Clear();
        bar.selectionIndicatorColor = tk::CColor::Clear();
        bar.setUnderLineColor(tk::CColor::Clear());
        bar.setUpLineColor(tk::CColor::Clear());
    } else if (m_colorInfo) {
        const ColourInfo& c = *m_colorInfo;
        bar.textColor = Or(c.GGBAR_BtnTxtColor());
        bar.selectLableTextColor = Or(c.GGBAR_BtnTxtColor_Sel());
        bar.setBackgroundColor(Or(c.GGBAR_BtnbackColor()));
        bar.selectLableBackgroundColor = Or(c.GGBAR_BtnbackColor_Sel());
        bar.selectionIndicatorColor = Or(c.GGBAR_UnderlineColor());
        bar.setUnderLineColor(Or(c.GGBAR_UnderlineColor2()));
        bar.setUpLineColor(Or(c.GGBAR_UplineColor()));
    }
    bar.SetNeedsDisplay();
}

void QimTabViewController::LayOutBar() {
    if (!m_pBar || m_pBar->Superview() == nullptr) return;
    tk::CView* pView = View();
    IndicatorTabBar* pBar = m_pBar;
    pBar->RemoveLayoutRules();
    if (m_bBottom)
        pBar->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    else
        pBar->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, m_fStripHeight);
    pBar->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pBar->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, -m_fRightOffset);
    pBar->SetLayoutSize(tk::kEdgeHeight, static_cast<double>(m_nTabBarHeight));
    pView->Layout();
}

void QimTabViewController::LayOutPage(QimMacBaseViewController* pPage) {
    tk::CView* pView = View();
    tk::CView* pChild = pPage->View();
    pChild->RemoveLayoutRules();
    if (m_bBottom) {
        pChild->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
        pChild->AddLayoutRule(tk::kEdgeBottom, m_pBar, tk::kEdgeTop, 0);
    } else {
        pChild->AddLayoutRule(tk::kEdgeTop, m_pBar, tk::kEdgeBottom, 0);
        pChild->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    }
    pChild->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pChild->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pView->Layout();
}

void QimTabViewController::ShowPage(QimMacBaseViewController* pPage) {
    View()->AddSubview(pPage->View());
    LayOutPage(pPage);
}

bool QimTabViewController::IsShowing(QimMacBaseViewController* pPage) const {
    if (pPage == nullptr || !pPage->IsViewLoaded()) return false;
    tk::CView* pView = pPage->View();
    return pView->AlphaValue() == 1 && pView->Superview() != nullptr;
}

void QimTabViewController::segmentAction(IndicatorTabBar* pBar) {
    if (pBar == nullptr) pBar = m_pBar;
    if (pBar == nullptr) return;
    tk::TRef<QimTabViewController> keep(this);
    const int64_t nIndex = pBar->selectedIndex();
    if (nIndex == m_nlastindex) return;
    if (m_pCur && m_pCur->IsViewLoaded()) m_pCur->View()->RemoveFromSuperview();
    m_pCur = nullptr;
    m_nlastindex = static_cast<int32_t>(nIndex);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pages.size()) return;
    const auto i = static_cast<size_t>(nIndex);

    tk::TRef<QimMacBaseViewController> pPage = m_pages[i];
    if (!pPage) {
        pPage = CreateMasterVC(nIndex);
        if (!pPage) return;
        pPage->setM_bgggnflag(m_bgggnflag);
        pPage->setVcdelegate(vcdelegate);
        pPage->setParentvc(this);
        View()->AddSubview(pPage->View());
        m_pages[i] = pPage;
        m_pCur = pPage;
        if (pPage->ClassName() == kFxZstClass) UpdateQjkpFxZst(nIndex);
        LayOutPage(pPage);
    } else {
        m_pCur = pPage;
        ShowPage(pPage);
    }
    pPage->setVcdelegate(vcdelegate);
    pPage->setParentvc(this);
    if (IsStockPage(pPage)) {
        CValue dict = CValue::Dictionary();
        dict.Set(qimmsg::kZqCode, CValue::Text(curcode));
        dict.Set(qimmsg::kZqSetCode, CValue::Integer(static_cast<int64_t>(cursetcode)));
        dict.Set("TARGET", CValue::Integer(cursetcode < 2 ? 0 : 1));
        CValue list = CValue::Array();
        list.Append(dict);
        pPage->InitWithGGInfos(list);
    }
}

void QimTabViewController::SelectIndex(int32_t nIndex) {
    if (!m_pBar || nIndex < 0) return;
    const auto& titles = m_pBar->sectionTitles();
    if (!titles || static_cast<size_t>(nIndex) >= titles->size()) return;
    tk::TRef<QimTabViewController> keep(this);
    if (nIndex != m_pBar->selectedIndex()) {
        m_pBar->setSelectedIndex(nIndex);
        segmentAction(m_pBar);
        return;
    }
    if (!m_pCur) return;
    m_pBar->setSelectedIndex(nIndex);
    if (m_pCur) m_pCur->RefreshView();
}

tk::TRef<QimMacBaseViewController> QimTabViewController::CreateSubTab(int64_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pages.size()) return nullptr;
    const auto i = static_cast<size_t>(nIndex);
    if (m_pages[i]) return m_pages[i];
    tk::TRef<QimMacBaseViewController> pPage = CreateMasterVC(nIndex);
    if (!pPage) return nullptr;
    pPage->setM_bgggnflag(m_bgggnflag);
    pPage->setVcdelegate(vcdelegate);
    pPage->setParentvc(this);
    m_pages[i] = pPage;
    return pPage;
}

void QimTabViewController::SwithViewWithZoneID(const std::string& zone) {
    SwithSubViewWithZoneID(zone, this);
}

bool QimTabViewController::SwithSubViewWithZoneID(const std::string& zone,
                                                  QimTabViewController* pTab) {
    if (pTab == nullptr) return false;
    tk::TRef<QimTabViewController> keep(pTab);
    for (size_t i = 0; i < pTab->ChildCount(); ++i) {
        const CValue& item = pTab->ChildItem(i);
        if (qimitem::Text(item, qimitem::kItemID) == kNestedTabID) {
            // Only a tab page can be searched as one; any other page is a
            // child that does not match.
            tk::TRef<QimMacBaseViewController> pSub = pTab->CreateSubTab(static_cast<int64_t>(i));
            auto* pNested = dynamic_cast<QimTabViewController*>(pSub.get());
            if (pNested != nullptr && SwithSubViewWithZoneID(zone, pNested)) return true;
            continue;
        }
        if (qimitem::HasZones(item) && qimitem::FirstZone(item) == zone) {
            pTab->SelectIndex(static_cast<int32_t>(i));
            return true;
        }
    }
    return false;
}

void QimTabViewController::SWitchGg_F10() {
    for (size_t i = 0; i < ChildCount(); ++i) {
        if (qimitem::Text(ChildItem(i), qimitem::kItemID) == kF10ID) {
            SelectIndex(static_cast<int32_t>(i));
            return;
        }
    }
}

void QimTabViewController::UpdateQjkpFxZst(int64_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= ChildCount()) return;
    const auto i = static_cast<size_t>(nIndex);
    const CValue& item = ChildItem(i);
    if (qimitem::Text(item, qimitem::kRunTag).empty()) return;
    QimMacBaseViewController* pPage = i < m_pages.size() ? m_pages[i].get() : nullptr;
    if (pPage == nullptr) return;
    tk::TRef<QimMacBaseViewController> keep(pPage);
    const std::vector<std::string> fields = RunTagFields(item);
    const int32_t nMarket = fields.empty() ? 0 : qimcfg::TextInt32(fields[0]);
    const std::string code = fields.size() >= 2 ? fields[1] : std::string();
    if (auto* pChart = dynamic_cast<IQimFxZstPage*>(pPage)) {
        pChart->HideFtflag(true);
        if (fields.size() < 3) {
            pChart->setM_btitleflag(false);
        } else {
            const int32_t nMode = qimcfg::TextInt32(fields[2]);
            pChart->setM_btitleflag(nMode > 0);
            if (nMode > 0) pChart->SetTitleMode(nMode);
        }
    }
    const bool bMain = m_sdkdelegate != nullptr && m_sdkdelegate->IsHsjSc(nMarket);
    CValue dict = CValue::Dictionary();
    dict.Set(qimmsg::kZqSetCode, CValue::Text(std::to_string(nMarket)));
    dict.Set(qimmsg::kZqCode, CValue::Text(code));
    dict.Set("TARGET", CValue::Text(bMain ? "0" : "1"));
    CValue list = CValue::Array();
    list.Append(dict);
    pPage->InitWithGGInfos(list);
    pPage->setM_bselfzqdmflag(true);
}

void QimTabViewController::InitWithGGInfos(const CValue& arr) {
    if (!arr.IsArray() || arr.Count() == 0) return;
    const CValue& first = arr.At(0);
    curcode = CodeOf(first);
    cursetcode = SetcodeOf(first);
    tk::TRef<QimTabViewController> keep(this);
    const std::vector<tk::TRef<QimMacBaseViewController>> pages = m_pages;
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages) {
        if (!pPage || !IsStockPage(pPage)) continue;
        const auto* pInfo = dynamic_cast<const IQimGgInfoComboPage*>(pPage.get());
        const bool bInfoMode1 =
            pPage->ClassName() == kGgInfoComboClass && pInfo != nullptr && pInfo->GetGgMode() == 1;
        if (IsShowing(pPage) || bInfoMode1) pPage->InitWithGGInfos(arr);
    }
}

void QimTabViewController::OnPushVC(const CValue& msg) {
    tk::TRef<QimTabViewController> keep(this);
    const std::string& type = qimitem::Text(msg, qimmsg::kMsgType);
    if (type == qimmsg::kResizeWeb || type == qimmsg::kZsfxtZoom) {
        if (vcdelegate != nullptr) vcdelegate->OnPushVC(msg);
        return;
    }
    if (!TakeFromAbove(msg)) return;
    const bool bGgView = IsGgView(msg);
    const CValue& param0 = msg.Get(qimmsg::kParam0);
    const bool bParam = !param0.IsNull() && !(param0.IsDictionary() && param0.Count() == 0);
    const std::vector<tk::TRef<QimMacBaseViewController>> pages = m_pages;
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages) {
        if (!pPage) continue;
        PassDown(pPage, msg, bGgView && bParam && IsShowing(pPage));
    }
}

void QimTabViewController::RefreshView() {
    if (m_pCur) m_pCur->RefreshView();
}

void QimTabViewController::RefreshView2() {
    if (m_pCur) m_pCur->RefreshView2();
}

void QimTabViewController::UpdateGgTitlex() {
    if (!m_pCur) return;
    const std::string name = m_pCur->ClassName();
    if (name == "QimZxgComboController" || name == "QimDgtlController") m_pCur->UpdateGgTitlex();
}

void QimTabViewController::ResetViewSize() {
    if (!IsViewLoaded()) return;
    for (const tk::TRef<QimMacBaseViewController>& pPage : m_pages) {
        if (!pPage || pPage->ClassName() != kWebClass || !pPage->IsViewLoaded()) continue;
        if (pPage->View()->Superview() == View()) LayOutPage(pPage);
    }
}

void QimTabViewController::changeScheme() {
    if (IsViewLoaded())
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    if (m_pStrip) m_pStrip->changeScheme();
    ColourBar();
    const std::vector<tk::TRef<QimMacBaseViewController>> pages = m_pages;
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages) {
        if (pPage) pPage->changeScheme();
    }
}

tk::CView* QimTabViewController::GetFirstTabView() {
    if (m_pages.empty() || !m_pages.front()) return nullptr;
    auto* pQuery = dynamic_cast<IQimTradeListPage*>(m_pages.front().get());
    return pQuery != nullptr ? pQuery->GetQueryView() : nullptr;
}

bool QimTabViewController::IsSameTradeQueryView(const QimMacBaseViewController* pPage) const {
    if (pPage == nullptr) return false;
    return std::any_of(
        m_pages.begin(), m_pages.end(),
        [pPage](const tk::TRef<QimMacBaseViewController>& p) { return p.get() == pPage; });
}

void QimTabViewController::OnNotifyChangeZqdm1(const tk::CNotification& n) {
    if (IsViewLoaded() && View()->AlphaValue() == 0) return;
    const CValue& info = n.data;
    const auto nHostType = static_cast<int32_t>(qimcfg::EntryInteger(info.Get("hosttype")));
    const int32_t nWanted = qimcfg::EntryInteger(info.Get("HGTFLAG")) != 0   ? kShanghaiConnect
                            : qimcfg::EntryInteger(info.Get("SGTFLAG")) != 0 ? kShenzhenConnect
                                                                             : kOrdinarySell;
    tk::TRef<QimTabViewController> keep(this);
    for (size_t i = 0; i < ChildCount(); ++i) {
        const CValue& item = ChildItem(i);
        const std::string& id = qimitem::Text(item, qimitem::kItemID);
        if (id != "ComboJY_Sell2" && id != "ComboJY_Sell3") continue;
        const std::vector<std::string> fields = RunTagFields(item);
        const int32_t nHost = fields.size() >= 3 ? qimcfg::TextInt32(fields[2]) : kNoHostType;
        if (nHost != nHostType || qimcfg::TextInt32(fields[0]) != nWanted) continue;
        if (i < m_pages.size()) {
            const bool bMade = !m_pages[i];
            SelectIndex(static_cast<int32_t>(i));
            if (bMade) tk::CNotificationCenter::Default().Post(kTabChangeZqdm, this, info);
        }
        return;
    }
}

void QimTabViewController::setM_tabbarHeight(uint64_t nHeight) {
    m_nTabBarHeight = nHeight;
    LayOutBar();
}

void QimTabViewController::setM_frightoffset(float fOffset) {
    m_fRightOffset = fOffset;
    LayOutBar();
}

void QimTabViewController::setM_VCArr(std::vector<tk::TRef<QimMacBaseViewController>> pages) {
    m_pages = std::move(pages);
}
