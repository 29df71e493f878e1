/*
 * Gives pages built from several sub-pages their common steps: making a sub-page by class name,
 * placing it, recolouring and passing messages on. LoadView makes the flipped view and copies the
 * shell into m_appDelegate, which MakePage, FrameItem and AddInfoColumn read, so it has to run
 * before them. A page with an info column adds that column first and then hands it to
 * AddBesideColumn, which lays the main part against it.
 */
#include "ui/pages/QimComboPage.h"

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

// The page's view: flipped, as the pages place their parts from the top.
class CComboView : public tk::CView {
public:
    CComboView() { SetFlipped(true); }
};

}  // namespace

QimComboPage::QimComboPage(const QimPageInit& init, const char* pszSchemeItem)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_pszSchemeItem(pszSchemeItem) {}

void QimComboPage::LoadView() {
    tk::TRef<CComboView> pView = tk::MakeRef<CComboView>();
    pView->SetBackgroundColor(QimColorSet::sharedInstance().GetColor(m_pszSchemeItem, "BackColor"));
    m_appDelegate = m_sdkdelegate;
    SetView(pView);
}

void QimComboPage::changeScheme() {
    // A page not yet loaded can skip this, as LoadView reads the colour itself.
    if (IsViewLoaded()) {
        View()->SetBackgroundColor(
            QimColorSet::sharedInstance().GetColor(m_pszSchemeItem, "BackColor"));
    }
    // A sub-page may change the tree while it recolours.
    std::vector<tk::TRef<QimMacBaseViewController>> pages;
    // The list holds references, so a page removed by an earlier one's recolouring still lives
    // until its own turn.
    for (QimMacBaseViewController* p : SubPages())
        pages.emplace_back(p);
    for (const tk::TRef<QimMacBaseViewController>& p : pages)
        p->changeScheme();
}

// The mode is the number before the first comma: "2,5" gives 2. An empty tag gives 0.
int32_t QimComboPage::GgInfoMode(const std::string& runTag) {
    if (runTag.empty()) return 0;
    return qimcfg::TextInt32(SplitAtCommas(runTag)[0]);
}

tk::TRef<QimMacBaseViewController> QimComboPage::MakePage(const std::string& className,
                                                          const CValue& item) const {
    if (m_appDelegate == nullptr) return nullptr;
    return QimPageClassTable::Shared().Create(className,
                                              QimPageInit{m_appDelegate, item, CValue(), {}});
}

// Gives an empty value when the shell, its frame configuration or the item is missing.
CValue QimComboPage::FrameItem(const std::string& itemID) const {
    FrameConfigInfo* pFrame = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    if (pFrame == nullptr) return CValue();
    const QimItemRef pItem = pFrame->GetFrameItem(itemID);
    return pItem ? qimitem::ToValue(*pItem) : CValue();
}

// Returns null without a shell or when the class table makes no page; AddBesideColumn accepts that
// null as "no column". The mode comes from one frame item and the column's own item from another.
tk::TRef<QimMacBaseViewController> QimComboPage::AddInfoColumn() {
    if (m_appDelegate == nullptr) return nullptr;
    const int32_t nMode = GgInfoMode(qimitem::Text(FrameItem(kInfoModeItemID), qimitem::kRunTag));
    tk::TRef<QimMacBaseViewController> pColumn = QimPageClassTable::Shared().Create(
        kGgInfoClass, QimPageInit{m_appDelegate, FrameItem(kInfoItemID), CValue(), nMode});
    if (!pColumn) return nullptr;
    tk::CView* pView = View();
    tk::CView* pInfo = pColumn->View();
    pView->AddSubview(pInfo);
    pInfo->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pInfo->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pInfo->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    // With top, right and bottom pinned, the fixed width settles where the left edge falls.
    pInfo->SetLayoutSize(tk::kEdgeWidth, kInfoColumnWidth);
    pView->Layout();
    return pColumn;
}

// The page gets the width the column leaves: beside a 200 point column in a 1000 point view it is
// 800 wide, and without a column the full 1000. pPage must not be null.
void QimComboPage::AddBesideColumn(QimMacBaseViewController* pPage,
                                   QimMacBaseViewController* pColumn) {
    tk::CView* pView = View();
    tk::CView* pLeft = pPage->View();
    pView->AddSubview(pLeft);
    pLeft->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pLeft->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pLeft->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    if (pColumn != nullptr) {
        // This rule refers to the column's view, so the column must already have been added to the
        // page.
        pLeft->AddLayoutRule(tk::kEdgeRight, pColumn->View(), tk::kEdgeLeft, 0);
    } else {
        pLeft->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    }
    pView->Layout();
}

// fBelowBottom shifts the bottom rule alone; with 0 the sub-page covers the view exactly.
void QimComboPage::AddFilling(QimMacBaseViewController* pPage, double fBelowBottom) {
    tk::CView* pView = View();
    tk::CView* pFill = pPage->View();
    pView->AddSubview(pFill);
    pFill->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pFill->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pFill->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pFill->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, fBelowBottom);
    pView->Layout();
}

void QimComboPage::PassGgView(const CValue& msg, QimMacBaseViewController* pColumn) {
    if (pColumn == nullptr || qimitem::Text(msg, qimmsg::kMsgType) != qimmsg::kGgView) return;
    // Holds the column through the call, in case handling the message makes its owner let go of
    // it.
    tk::TRef<QimMacBaseViewController> keep(pColumn);
    keep->OnPushVC(msg);
}

// Drops the nulls and keeps the order, so {a, null, b} gives {a, b} and a page can list parts it
// may not have made.
std::vector<QimMacBaseViewController*> QimComboPage::Present(
    std::initializer_list<QimMacBaseViewController*> pages) {
    std::vector<QimMacBaseViewController*> present;
    for (QimMacBaseViewController* p : pages) {
        if (p != nullptr) present.push_back(p);
    }
    return present;
}

// 0 stands for a missing or unloaded column as well as for one at the left edge, so callers cannot
// tell these apart.
float QimComboPage::ColumnX(QimMacBaseViewController* pColumn) const {
    if (pColumn == nullptr || !pColumn->IsViewLoaded()) return 0;
    return static_cast<float>(pColumn->View()->Frame().MinX());
}

// pszViewFlag must not be null, as a std::string is built from it. A null pszDgtlFlag leaves the
// "DGTLFLAG" key out altogether instead of sending it empty. The sender is null, so observers
// cannot tell which page posted.
void QimComboPage::PostTitle(const std::string& name, const char* pszViewFlag,
                             const char* pszDgtlFlag) {
    tk::CUserInfo info;
    info["ZQNAME"] = name;
    info["ZQVIEWFLAG"] = std::string(pszViewFlag);
    if (pszDgtlFlag != nullptr) info["DGTLFLAG"] = std::string(pszDgtlFlag);
    tk::CNotificationCenter::Default().Post(kTitleNotification, nullptr, std::move(info));
}
