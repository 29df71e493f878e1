#include "ui/pages/QimViewLayoutViewController.h"

#include <algorithm>
#include <array>

#include "ui/config/ConfigValues.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

constexpr size_t kPanes = 2;

// The split view of the page: its pane limits are scales of its own
// length along the split (which is the page's), brought up to date before
// every resize so that the new size is clamped by them.
class CScaledSplitView : public tk::CSplitView {
public:
    struct CLimits {
        std::optional<double> min, max;
    };

    void SetScales(const std::array<CLimits, kPanes>& limits) { m_limits = limits; }

    void SetFrame(const tk::CRect& frame) override {
        const double fExtent = IsVertical() ? frame.Width() : frame.Height();
        for (size_t i = 0; i < kPanes; ++i) {
            const CLimits& l = m_limits[i];
            const int nPane = static_cast<int>(i);
            if (l.min) SetMinimumPaneSize(nPane, *l.min * fExtent);
            // A maximum below the minimum would let the maximum win on the
            // second pane: the minimum is kept instead.
            if (l.max) SetMaximumPaneSize(nPane, std::max(*l.max, l.min.value_or(0)) * fExtent);
        }
        tk::CSplitView::SetFrame(frame);
    }

private:
    std::array<CLimits, kPanes> m_limits;
};

std::string RunParam(const CValue& item, const char* pszKey) {
    return QimUtil::GetRunParamValue(pszKey, qimitem::Text(item, qimitem::kPreParam))
        .value_or(std::string());
}

}  // namespace

QimViewLayoutViewController::QimViewLayoutViewController(const QimPageInit& init)
    : QimContainerPage(init) {}

std::string QimViewLayoutViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

std::optional<double> QimViewLayoutViewController::PaneScale(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const double f = qimcfg::TextFloat(text);
    return f > 1 || f < 0 ? kOutOfRangeScale : f;
}

void QimViewLayoutViewController::LoadView() {
    SetView(tk::MakeRef<tk::CView>());
}

void QimViewLayoutViewController::ViewDidLoad() {
    const CValue& items = qimitem::Children(m_item);
    if (items.Count() != kPanes) return;
    const std::string vertical = RunParam(m_item, "Vertical");

    // Both pages first: a page left with one would not be a split.
    std::array<tk::TRef<QimMacBaseViewController>, kPanes> pages;
    std::array<CScaledSplitView::CLimits, kPanes> limits;
    for (size_t i = 0; i < kPanes; ++i) {
        const CValue& item = items.At(i);
        limits[i] = {PaneScale(RunParam(item, "ViewMinScale")),
                     PaneScale(RunParam(item, "ViewMaxScale"))};
        pages[i] = CreateChildPage(item);
        if (!pages[i]) return;
    }

    tk::TRef<CScaledSplitView> pSplit = tk::MakeRef<CScaledSplitView>();
    const bool bSideBySide = qimcfg::TextBool(vertical);
    pSplit->SetVertical(bSideBySide);
    // The limits bind widths for an integer value of 1 or more, else
    // heights; only a limit along the split can bind a pane.
    const bool bWidths = qimcfg::TextInteger(vertical) >= 1;
    if (bWidths == bSideBySide) pSplit->SetScales(limits);
    m_pSplit = pSplit;
    tk::CView* pView = View();
    pView->AddSubview(pSplit);
    for (const tk::TRef<QimMacBaseViewController>& pPage : pages) {
        pPage->setVcdelegate(this);
        pPage->setParentvc(this);
        m_children.push_back(pPage);
        pSplit->AddSubview(pPage->View());
    }
    pSplit->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pSplit->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pSplit->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pSplit->AddLayoutRule(tk::kEdgeHeight, pView, tk::kEdgeHeight, 0);
    pView->Layout();
}

void QimViewLayoutViewController::OnPushVC(const CValue& msg) {
    RouteToAll(msg, m_children);
}
