#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimTabViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QimItemInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

constexpr const char* kTitleNotification = "MSG_GGHQ_TITLE";

// The page's view: flipped, and the grid placed again at every change of
// its size. It names its page weakly (the page holds the view).
class CGridView : public tk::CView {
public:
    explicit CGridView(QimQjkpComboController* pPage) : m_page(pPage) { SetFlipped(true); }

    void SetFrame(const tk::CRect& frame) override {
        const bool bResized = !(frame.size == Frame().size);
        tk::CView::SetFrame(frame);
        if (!bResized) return;
        if (tk::TRef<QimQjkpComboController> p = m_page.Get()) p->LayOutGrid(frame.size);
    }

private:
    tk::TWeakRef<QimQjkpComboController> m_page;
};

struct CRanking {
    const char* pszTitle;
    const char* pszAction;
};

constexpr CRanking kRankings[] = {
    {"上证A股", "ACTION_ZHSORT_HA"}, {"深证A股", "ACTION_ZHSORT_SA"},
    {"创业板", "ACTION_ZHSORT_CY"},  {"科创板", "ACTION_ZHSORT_KC"},
    {"沪深A股", "ACTION_ZHSORT_HS"},
};

}  // namespace

QimQjkpComboController::QimQjkpComboController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

std::string QimQjkpComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

void QimQjkpComboController::LoadView() {
    tk::TRef<CGridView> pView = tk::MakeRef<CGridView>(this);
    pView->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    m_appDelegate = m_sdkdelegate;
    m_cells.reserve(10);
    SetView(pView);
}

void QimQjkpComboController::ViewDidLoad() {
    std::vector<const CValue*> rows;
    const CValue& children = qimitem::Children(m_item);
    for (size_t i = 0; i < children.Count(); ++i) {
        if (qimitem::Text(children.At(i), qimitem::kItemID) == kRowID)
            rows.push_back(&children.At(i));
    }
    if (rows.empty() || m_sdkdelegate == nullptr) return;
    m_nrownum = static_cast<int64_t>(rows.size());

    int64_t nRow = 0;
    for (const CValue* pRow : rows) {
        const CValue& cells = qimitem::Children(*pRow);
        const size_t n = cells.Count();
        if (n == 0) continue;
        const std::vector<std::string> fields =
            SplitAtCommas(qimitem::Text(*pRow, qimitem::kRunTag));
        const double fShare = qimcfg::TextFloat(fields[0]);
        const bool bRanking = fields.size() >= 2 && qimcfg::TextInt32(fields[1]) == 1;
        for (size_t c = 0; c < n; ++c) {
            tk::TRef<QimMacBaseViewController> pPage = CreateChildPage(cells.At(c));
            if (!pPage) continue;
            m_cells.push_back(pPage);
            m_places.push_back(CCell{nRow, c, n, fShare});
            if (pPage->ClassName() == QimTabViewController::kClassName) {
                pPage->setVcdelegate(this);
                pPage->setM_bzhsortflag(bRanking);
            }
            View()->AddSubview(pPage->View());
        }
        ++nRow;
    }
    LayOutGrid(View()->Frame().size);
}

void QimQjkpComboController::LayOutGrid(const tk::CSize& size) {
    const double w = size.width, h = size.height;
    const auto nRows = static_cast<double>(m_nrownum);
    const tk::CView* pPrev = nullptr;      // the cell placed last
    const tk::CView* pUpper = nullptr;     // the first cell of the last row that had one
    const tk::CView* pRowFirst = nullptr;  // the first cell of the row being placed
    for (size_t k = 0; k < m_cells.size(); ++k) {
        const CCell& at = m_places[k];
        tk::CView* pView = m_cells[k]->View();
        if (k > 0 && m_places[k - 1].nRow != at.nRow && pRowFirst != nullptr) {
            pUpper = pRowFirst;
            pRowFirst = nullptr;
        }
        const bool bLastColumn = at.nColumn + 1 == at.nColumns;
        const double x = at.nColumn == 0 || pPrev == nullptr ? 0 : pPrev->Frame().MaxX();
        const double fWidth = bLastColumn ? w - x : w / static_cast<double>(at.nColumns);
        double y, fHeight;
        if (at.nColumn == 0 || pPrev == nullptr) {
            y = at.nRow == 0 || pUpper == nullptr ? 0 : pUpper->Frame().MaxY();
            if (at.nRow + 1 == m_nrownum) {
                fHeight = h - y;
            } else {
                // A share too large for a number of points counts as none.
                const double fShared = at.fShare * h;
                fHeight = at.fShare > 0 && std::isfinite(fShared) ? fShared : h / nRows;
            }
        } else {
            y = pPrev->Frame().MinY();
            fHeight = pPrev->Frame().Height();
        }
        pView->SetFrame(tk::CRect(x, y, std::max(0.0, fWidth), std::max(0.0, fHeight)));
        if (at.nColumn == 0) pRowFirst = pView;
        pPrev = pView;
    }
}

void QimQjkpComboController::changeScheme() {
    if (IsViewLoaded())
        View()->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    const std::vector<tk::TRef<QimMacBaseViewController>> cells = m_cells;
    for (const tk::TRef<QimMacBaseViewController>& pCell : cells)
        pCell->changeScheme();
}

void QimQjkpComboController::OnPushVC(const CValue&) {}

bool QimQjkpComboController::IsRankingPopup() const {
    return dynamic_cast<QimWindowController3*>(m_window()) != nullptr;
}

void QimQjkpComboController::UpdateGgTitlex() {
    if (m_bpopupflag && m_bzhsortflag) return;
    if (m_appDelegate != nullptr) m_appDelegate->setM_fGgtitlex(0);
}

bool QimQjkpComboController::IsRightZhSort(const std::string& action) const {
    if (qimitem::Text(m_item, qimitem::kSubtitle) != kRankingSubtitle) return false;
    const std::string& title = qimitem::Text(m_item, qimitem::kTitle);
    return std::any_of(std::begin(kRankings), std::end(kRankings), [&](const CRanking& r) {
        return title == r.pszTitle && action == r.pszAction;
    });
}

void QimQjkpComboController::ViewDidAppear() {
    QimMacBaseViewController::ViewDidAppear();
    tk::TRef<QimQjkpComboController> keep(this);
    UpdateGgTitlex();
    if (IsRankingPopup()) return;
    const std::string& title = qimitem::Text(m_item, qimitem::kTitle);
    const bool bRanking = qimitem::Text(m_item, qimitem::kSubtitle) == kRankingSubtitle;
    tk::CUserInfo info;
    info["ZQNAME"] = bRanking ? "综合排名 - " + title : title;
    info["ZQVIEWFLAG"] = std::string("0");
    info["DGTLFLAG"] = std::string("1");
    tk::CNotificationCenter::Default().Post(kTitleNotification, this, std::move(info));
}
