/*
 * Builds the single-stock page in ViewDidLoad and afterwards passes securities to its parts and
 * rearranges them. Which frame items exist decides which children are made, so a child may be null
 * and the later methods test for that. A stock arrives as a message through OnPushVC or from the
 * main window through OnSwitchGg, and on both ways the chart and the tab pages get a copy marked
 * with the zoom flag. Zoom drops the layout rules of the middle and makes them again for the
 * columns now shown. Rules are made in the order of dependence: side columns, middle, then the
 * tabs below.
 */
#include "ui/pages/QimGgComboController.h"

#include <algorithm>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimSizeSet.h"

using platform::CValue;

namespace {

constexpr const char* kLeftItem = "ZXZJLL";
constexpr const char* kBottomItem = "GGINFO";
constexpr const char* kRightTabItem = "GGINFO4";
constexpr const char* kMiddleTabItem = "GGINFO3";
constexpr const char* kZoom = "ZSFXT_ZOOM";
constexpr const char* kHistoryZone = "bk_history";

// A one-element list of the dictionary.
CValue ListOf(const CValue& dict) {
    CValue arr = CValue::Array();
    arr.Append(dict);
    return arr;
}

// The entries of a security dictionary as notification information.
tk::CUserInfo InfoOf(const CValue& dict) {
    tk::CUserInfo info;
    if (!dict.IsDictionary()) return info;
    for (size_t i = 0; i < dict.Count(); ++i) {
        // A text is stored as std::string and every other kind as the result of AsInteger, so an
        // observer has to any_cast to the matching type.
        const CValue& v = dict.ValueAt(i);
        info[std::string(dict.KeyAt(i))] =
            v.Kind() == platform::ValueKind::kText ? std::any(v.AsText()) : std::any(v.AsInteger());
    }
    return info;
}

}  // namespace

QimGgComboController::QimGgComboController(const QimPageInit& init)
    : QimComboPage(init, "SCGrid") {}

std::string QimGgComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

bool QimGgComboController::IsDwkp() const {
    return qimitem::Text(m_item, qimitem::kItemID) == kDwkpID;
}

// The deep copy keeps the flag out of the sender's dictionary. A value that is no dictionary
// becomes one holding "ZOOMFLAG" alone, so the callers can always hand on a dictionary.
CValue QimGgComboController::WithZoomFlag(const CValue& dict) const {
    CValue copy = dict.IsDictionary() ? dict.DeepCopy() : CValue::Dictionary();
    copy.Set("ZOOMFLAG", CValue::Text(IsDwkp() ? "0" : "1"));
    return copy;
}

// ViewDidLoad makes either the information page or the "GGINFO4" tab page, so at most one of the
// two is set. The result is null in the "GGCOMBO_DWKP" variant, which makes neither.
QimMacBaseViewController* QimGgComboController::RightColumn() const {
    return m_pInfo ? m_pInfo.get() : m_pTab4.get();
}

// H - 670 is the smaller term below H = 890, where both give 220. With c = 30 the floor is 7 * 30
// + 60 = 270: H = 1000 gives min(330, 256.7), raised to 270, while H = 1300 gives min(630, 356.7)
// = 356.7.
double QimGgComboController::BottomHeight(double H, double c) {
    double h = std::min(H - 670, (H - 230) / 3);
    if (h <= 7 * c + 60) h = 7 * c + 60;
    return h;
}

// The flag and the message parent are set before View() loads the page, so that they already hold
// while it builds its content. Null when the class table makes no page; callers test for it.
tk::TRef<QimMacBaseViewController> QimGgComboController::MakeTab(const CValue& item) {
    tk::TRef<QimMacBaseViewController> p = MakePage(QimTabViewController::kClassName, item);
    if (!p) return nullptr;
    p->setM_bgggnflag(true);
    p->setVcdelegate(this);
    p->View();
    return p;
}

void QimGgComboController::ViewDidLoad() {
    QimComboPage::ViewDidLoad();
    // Without the delegate no child is made and the page stays an empty view.
    if (m_appDelegate == nullptr) return;
    const bool bDwkp = IsDwkp();
    tk::CView* pView = View();
    const CValue leftItem = FrameItem(kLeftItem);

    // The left column.
    m_pLeft = MakePage(QimTabViewController::kClassName, leftItem);
    tk::CView* pLeft = nullptr;
    if (m_pLeft) {
        // These settings come before View() in line with MakeTab, as the first call of View()
        // loads the page.
        m_pLeft->setM_bchangeggflag(m_bchangeggflag);
        m_pLeft->setM_bgggnflag(true);
        m_pLeft->setVcdelegate(this);
        m_pLeft->setM_bdwkpflag(bDwkp);
        pLeft = m_pLeft->View();
        pView->AddSubview(pLeft);
        pLeft->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
        pLeft->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
        pLeft->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
        pLeft->SetLayoutSize(tk::kEdgeWidth, kLeftWidth);
    }
    // Ties a view's left edge to the left column, or to the page's own left edge when that column
    // could not be made.
    auto LeftOf = [&](tk::CView* p) {
        if (pLeft != nullptr)
            p->AddLayoutRule(tk::kEdgeLeft, pLeft, tk::kEdgeRight, 0);
        else
            p->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    };

    if (bDwkp) {
        m_pChart = MakePage(kFxZstClassName, leftItem);
        if (m_pChart) {
            // The page is made by class name and known only by its base type; the cast finds the
            // chart interface, and a page without it is still placed but gets neither flag.
            if (auto* pFx = dynamic_cast<IQimFxZstPage*>(m_pChart.get())) {
                pFx->setM_btitleflag(true);
                pFx->UpdateDwkpflag(true);
            }
            m_pChart->setVcdelegate(this);
            tk::CView* pChart = m_pChart->View();
            pView->AddSubview(pChart);
            pChart->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
            pChart->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
            pChart->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
            LeftOf(pChart);
        }
        // The variant ends here: no right column and no tab page exist, so RightColumn() and
        // m_pTab stay null for the later methods.
        pView->Layout();
        return;
    }

    const CValue bottomItem = FrameItem(kBottomItem);
    const double c = QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight");
    // h is the strip kept free at the bottom for the "GGINFO" tabs. Without that item it is 0 and
    // the columns reach the page's bottom.
    const double h = bottomItem.IsNull() ? 0 : BottomHeight(m_appDelegate->GetMainViewHeight(), c);

    // The right column.
    const CValue rightTab = FrameItem(kRightTabItem);
    if (!rightTab.IsNull()) {
        m_pTab4 = MakeTab(rightTab);
    } else {
        // The page is created through the class table directly, because MakePage passes no mode
        // and the information page needs mode 1 here. The mode also makes it listen for quick
        // orders.
        m_pInfo = QimPageClassTable::Shared().Create(
            kGgInfoClass, QimPageInit{m_appDelegate, leftItem, CValue(), 1});
    }
    tk::CView* pRight = RightColumn() != nullptr ? RightColumn()->View() : nullptr;
    if (pRight != nullptr) {
        pView->AddSubview(pRight);
        pRight->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
        pRight->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
        // A negative distance lifts the edge: the column ends h points above the page's bottom.
        pRight->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, -h);
        pRight->SetLayoutSize(tk::kEdgeWidth, kInfoColumnWidth);
    }
    // The middle reaches the right column, or the page's edges without one.
    auto Middle = [&](tk::CView* p) {
        p->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
        LeftOf(p);
        if (pRight != nullptr) {
            p->AddLayoutRule(tk::kEdgeRight, pRight, tk::kEdgeLeft, 0);
            // The middle's bottom follows the right column's, so h enters the layout in one place
            // when that column exists.
            p->AddLayoutRule(tk::kEdgeBottom, pRight, tk::kEdgeBottom, 0);
        } else {
            p->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
            p->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, -h);
        }
    };

    // The chart is made only along with the bottom tabs. Without "GGINFO" the middle is the
    // "GGINFO3" tab page, or stays empty when that item is missing too.
    if (!bottomItem.IsNull()) {
        m_pChart = MakePage(kFxZstClassName, leftItem);
        if (m_pChart) {
            m_pChart->setM_bgggnflag(true);
            m_pChart->setVcdelegate(this);
            tk::CView* pChart = m_pChart->View();
            pView->AddSubview(pChart);
            Middle(pChart);
        }
        m_pTab = MakeTab(bottomItem);
        if (m_pTab) {
            tk::CView* pTab = m_pTab->View();
            pView->AddSubview(pTab);
            if (m_pChart) {
                // The tabs hang on the chart's left and bottom edges and run to the page's right
                // edge, thus passing under the right column as well. When Zoom moves the chart
                // they move with it.
                pTab->AddLayoutRule(tk::kEdgeLeft, m_pChart->View(), tk::kEdgeLeft, 0);
                pTab->AddLayoutRule(tk::kEdgeTop, m_pChart->View(), tk::kEdgeBottom, 0);
            } else {
                LeftOf(pTab);
                pTab->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, -h);
            }
            pTab->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
            pTab->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
        }
    } else {
        const CValue middleTab = FrameItem(kMiddleTabItem);
        if (!middleTab.IsNull()) {
            m_pTab = MakeTab(middleTab);
            if (m_pTab) {
                pView->AddSubview(m_pTab->View());
                Middle(m_pTab->View());
            }
        }
    }
    pView->Layout();
}

void QimGgComboController::ViewWillAppear() {
    QimComboPage::ViewWillAppear();
    PostTitle("", "0");
}

void QimGgComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    tk::TRef<QimGgComboController> keep(this);
    // The title position is set before the notification goes out, so an observer that reads it
    // then finds the new value.
    UpdateGgTitlex();
    PostTitle("", "2", "0");
}

void QimGgComboController::ViewDidDisappear() {
    QimComboPage::ViewDidDisappear();
}

std::vector<QimMacBaseViewController*> QimGgComboController::SubPages() const {
    return Present({m_pLeft.get(), m_pChart.get(), m_pTab.get(), m_pInfo.get(), m_pTab4.get()});
}

// The left page and the information page are left out: the first holds lists rather than one
// stock, and the second gets the original message from OnPushVC. Each page is retained during its
// call, since taking a stock may change the tree.
void QimGgComboController::InitAll(const CValue& arr) {
    tk::TRef<QimGgComboController> keep(this);
    for (QimMacBaseViewController* p : Present({m_pChart.get(), m_pTab.get(), m_pTab4.get()})) {
        tk::TRef<QimMacBaseViewController> page(p);
        page->InitWithGGInfos(arr);
    }
}

void QimGgComboController::OnPushVC(const CValue& msg) {
    const std::string& type = qimitem::Text(msg, qimmsg::kMsgType);
    if (type == qimmsg::kGgView) {
        CValue dict = WithZoomFlag(msg.Get(qimmsg::kParam0));
        // m_dict keeps the marked copy, so m_ggdict() returns the stock with its "ZOOMFLAG".
        m_dict = dict;
        InitAll(ListOf(dict));
        PassGgView(msg, m_pInfo.get());
    }
    if (type == kZoom) Zoom(msg);
}

// "FLAG" rules the right column and "FLAG2" the left one: 1 shows, 2 hides. For example FLAG 2
// with FLAG2 1 hides the right column and lets the middle run from the left column to the page's
// right edge.
void QimGgComboController::Zoom(const CValue& msg) {
    const int32_t f1 = qimcfg::TextInt32(qimitem::Text(msg, "FLAG"));
    int32_t f2 = qimcfg::TextInt32(qimitem::Text(msg, "FLAG2"));
    // A "FLAG2" that reads as 0 counts as 1, so a message about the right column alone shows the
    // left one.
    if (f2 == 0) f2 = 1;
    QimMacBaseViewController* pRightPage = RightColumn();
    tk::CView* pRight = pRightPage != nullptr ? pRightPage->View() : nullptr;
    if (f1 != 1 && f1 != 2) return;
    if (pRight != nullptr) pRight->SetHidden(f1 == 2);
    if (f2 != 1 && f2 != 2) return;
    tk::CView* pLeft = m_pLeft ? m_pLeft->View() : nullptr;
    if (pLeft != nullptr) pLeft->SetHidden(f2 == 2);
    // The chart is the middle when there is one; otherwise the "GGINFO3" tab page stands there and
    // is rearranged in its place.
    QimMacBaseViewController* pMiddlePage = m_pChart ? m_pChart.get() : m_pTab.get();
    if (pMiddlePage == nullptr) return;
    tk::CView* pView = View();
    tk::CView* pMiddle = pMiddlePage->View();
    // The old rules have to go first, or the edges would stay tied to a column that is now hidden.
    pMiddle->RemoveLayoutRules();
    pMiddle->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    if (f2 == 1 && pLeft != nullptr)
        pMiddle->AddLayoutRule(tk::kEdgeLeft, pLeft, tk::kEdgeRight, 0);
    else
        pMiddle->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    if (f1 == 1 && pRight != nullptr) {
        pMiddle->AddLayoutRule(tk::kEdgeRight, pRight, tk::kEdgeLeft, 0);
        pMiddle->AddLayoutRule(tk::kEdgeBottom, pRight, tk::kEdgeBottom, 0);
    } else {
        pMiddle->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
        // With no right column shown the middle goes down to the page's bottom. The bottom tabs
        // start at the middle's lower edge and so are left with no height; showing the column
        // again gives it back.
        pMiddle->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    }
    // A pass places the children in the order their rules were made: the
    // bottom tabs' rules are made again after the chart's, so that they
    // follow its new edges in this pass and not in the next.
    if (m_pChart && m_pTab) {
        tk::CView* pTab = m_pTab->View();
        pTab->RemoveLayoutRules();
        pTab->AddLayoutRule(tk::kEdgeLeft, pMiddle, tk::kEdgeLeft, 0);
        pTab->AddLayoutRule(tk::kEdgeTop, pMiddle, tk::kEdgeBottom, 0);
        pTab->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
        pTab->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    }
    pView->Layout();
}

void QimGgComboController::OnSwitchGg(const CValue& dict) {
    if (!dict.IsDictionary()) return;
    const CValue leftItem = FrameItem(kLeftItem);
    const CValue& children = qimitem::Children(leftItem);
    // Looks for the tab of the left page that lists the viewed securities: a child with zones, of
    // type "HQMG", whose first zone is "bk_history". When the item has no such child the call does
    // nothing at all, and the chart keeps its stock.
    for (size_t i = 0; i < children.Count(); ++i) {
        const CValue& child = children.At(i);
        if (!qimitem::HasZones(child) || qimitem::Text(child, qimitem::kType) != "HQMG" ||
            qimitem::FirstZone(child) != kHistoryZone)
            continue;
        tk::TRef<QimGgComboController> keep(this);
        tk::CNotificationCenter::Default().Post("MSG_HQ_GGZJLLINFO", nullptr, InfoOf(dict));
        if (auto* pTabs = dynamic_cast<QimTabViewController*>(m_pLeft.get()))
            pTabs->SelectIndex(static_cast<int32_t>(i));
        // The chart shows its panel arrows as for a security of "GGVIEW".
        const CValue arr = ListOf(WithZoomFlag(dict));
        for (QimMacBaseViewController* p :
             Present({m_pChart.get(), m_pInfo.get(), m_pTab.get(), m_pTab4.get()})) {
            tk::TRef<QimMacBaseViewController> page(p);
            page->InitWithGGInfos(arr);
        }
        return;
    }
}

// Without a right column, as in "GGCOMBO_DWKP", ColumnX gives 0 and the delegate is told 0.
void QimGgComboController::UpdateGgTitlex() {
    if (m_appDelegate == nullptr) return;
    m_appDelegate->setM_fGgtitlex(ColumnX(RightColumn()));
}

// Passed on only when a tab page stands without a chart, as in the "GGINFO3" arrangement; with a
// chart the call has no effect.
void QimGgComboController::SWitchGg_F10() {
    if (m_pChart || !m_pTab) return;
    if (auto* pTabs = dynamic_cast<QimTabViewController*>(m_pTab.get())) pTabs->SWitchGg_F10();
}
