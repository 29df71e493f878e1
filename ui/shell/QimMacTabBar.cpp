#include "ui/shell/QimMacTabBar.h"

#include <optional>

#include "platform/ui/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextField.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr const char* kBarGroup = "BOTTOMBAR";

// The title font: the size table's BOTTOMBAR/Font, system face.
tk::CFontDesc TitleFont() {
    return tk::SystemFont(QimSizeSet::sharedInstance().GetFont(kBarGroup, "Font"));
}

std::string Converted(const std::string& text) {
    return QimUtil::F(text).value_or(std::string());
}

}  // namespace

// --- QimMacTabBarItem ---------------------------------------------------------------

QimMacTabBarItem::QimMacTabBarItem(const tk::CRect& frame, QIMCoreSDKDelegate* pServices)
    : QimFlatButton(frame, std::string()), m_pServices(pServices) {
    m_itemImageView = tk::MakeRef<tk::CImageView>(tk::CRect());
    m_itemImageView->SetImageScaling(tk::kScaleProportionallyUpOrDown);
    m_itemTitleLabel = tk::MakeRef<tk::CLabel>(tk::CRect());
    m_itemTitleLabel->SetFont(TitleFont());
    m_itemTitleLabel->SetBordered(false);
    m_itemTitleLabel->SetEditable(false);
    m_itemTitleLabel->SetSelectable(false);
    m_itemTitleLabel->SetAlignment(tk::kAlignCenter);
    m_itemTitleLabel->SetDrawsBackground(false);
    AddSubview(m_itemImageView.get());
    AddSubview(m_itemTitleLabel.get());
    layoutSubviews();
}

void QimMacTabBarItem::setItemImageName(const std::string& s) {
    m_itemImageName = s;
    layoutSubviews();
}

void QimMacTabBarItem::layoutSubviews() {
    const tk::CRect b = Bounds();
    // Only one of the two shows; the other keeps an empty frame.
    if (!m_itemImageName.empty()) {
        m_itemImageView->SetFrame(
            tk::CRect((b.Width() - kIconSize) / 2, kTopMargin, kIconSize, kIconSize));
        m_itemTitleLabel->SetFrame(tk::CRect());
    } else {
        m_itemTitleLabel->SetFrame(tk::CRect((b.Width() - QimMacTabBar::kItemSize) / 2, kTopMargin,
                                             QimMacTabBar::kItemSize, kTitleHeight));
        m_itemImageView->SetFrame(tk::CRect());
    }
}

void QimMacTabBarItem::updata() {
    if (m_itemImageName.empty()) m_itemTitleLabel->SetStringValue(m_itemTitle);
    const std::string name = m_bSelected ? m_itemImageName + kSelectedSuffix : m_itemImageName;
    tk::TRef<tk::CImage> pIcon;
    if (m_pServices != nullptr && !m_itemImageName.empty())
        pIcon = m_pServices->GetQimSkinImg2(kResourceGroup, name);
    m_itemImageView->SetImage(pIcon.get());
    m_itemTitleLabel->SetTextColor(m_bSelected ? m_itemTitleColorSel : m_itemTitleColor);
    SetBackgroundColor(m_bSelected ? m_bkgroundColorSel : m_bkgroundColor);
    SetNeedsDisplay();
}

tk::CView* QimMacTabBarItem::HitTest(tk::CPoint pt) {
    return QimFlatButton::HitTest(pt) != nullptr ? this : nullptr;
}

// --- QimMacTabBar ---------------------------------------------------------------------

QimMacTabBar::QimMacTabBar(const tk::CRect& frame, QimAppDelegate* pAppDelegate)
    : tk::CView(frame), m_appDelegate(pAppDelegate) {
    createSubViews();
}

void QimMacTabBar::LoadColors(QimMacTabBarItem* pItem) const {
    const QimColorSet& colors = QimColorSet::sharedInstance();
    pItem->setBkgroundColor(colors.GetColor(kBarGroup, "BtnbackColor"));
    pItem->setBkgroundColorSel(colors.GetColor(kBarGroup, "BtnbackColor_Sel"));
    pItem->setItemTitleColor(colors.GetColor(kBarGroup, "BtnTxtColor"));
    pItem->setItemTitleColorSel(colors.GetColor(kBarGroup, "BtnTxtColor_Sel"));
}

void QimMacTabBar::createSubViews() {
    FrameConfigInfo* pFci = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    if (pFci == nullptr || !pFci->frameItems()) return;
    const std::vector<QimItemRef>& frameItems = *pFci->frameItems();
    for (size_t i = 0; i < frameItems.size(); ++i) {
        const QimItemRef& item = frameItems[i];
        const double fTop = kItemSize * static_cast<double>(i);
        auto pButton =
            tk::MakeRef<QimMacTabBarItem>(tk::CRect(0, fTop, kItemSize, kItemSize), m_appDelegate);
        AddSubview(pButton.get());
        pButton->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, fTop);
        pButton->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
        pButton->SetLayoutSize(tk::kEdgeWidth, kItemSize);
        pButton->SetLayoutSize(tk::kEdgeHeight, kItemSize);
        pButton->SetTag(kTagBase + static_cast<int>(i));
        QimMacTabBarItem* pRaw = pButton.get();
        pButton->SetAction([this, pRaw](tk::CControl*) { tabbarItemClick(pRaw); });
        if (item) {
            pButton->setItemImageName(item->image());
            pButton->setItemTitle(Converted(item->title()));
            pButton->setItemSubTitle(Converted(item->subtitle()));
        }
        LoadColors(pButton.get());
        pButton->setSelected(i == m_nSelecteIndex);
        pButton->updata();
        m_itemArr.push_back(pButton);
    }
}

void QimMacTabBar::tabbarItemClick(QimMacTabBarItem* pItem) {
    if (pItem == nullptr || pItem->Tag() < kTagBase) return;
    const uint64_t nIndex = static_cast<uint64_t>(pItem->Tag() - kTagBase);
    QimQuoteHosts* pHosts = m_appDelegate != nullptr ? m_appDelegate->HostTable() : nullptr;
    if (pHosts == nullptr) pHosts = QimQuoteHosts::Shared();
    if (pHosts != nullptr) pHosts->m_lastPopsfTime = 0;
    setSelecteIndex(nIndex);
}

void QimMacTabBar::setSelecteIndex(uint64_t nIndex) {
    if (nIndex == m_nSelecteIndex) {
        if (m_pDelegate != nullptr) m_pDelegate->OnTabTouchSelectTabAtIndex(this, nIndex);
        return;
    }
    m_nSelecteIndex = nIndex;
    updateItemState();
    if (m_pDelegate != nullptr) m_pDelegate->OnTabChanged(this, nIndex);
}

void QimMacTabBar::updateItemState() {
    for (size_t i = 0; i < m_itemArr.size(); ++i) {
        m_itemArr[i]->setSelected(i == m_nSelecteIndex);
        m_itemArr[i]->updata();
    }
}

void QimMacTabBar::OnChangeScheme() {
    for (const tk::TRef<QimMacTabBarItem>& pItem : m_itemArr) {
        LoadColors(pItem.get());
        pItem->updata();
    }
}

void QimMacTabBar::KeyDown(const tk::CEvent& e) {
    if (m_appDelegate != nullptr) m_appDelegate->ProcesskeyDown(e, 0);
}
