#include "ui/pages/QimScrollViewController.h"

#include "ui/config/ConfigValues.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// The scroll view of the page: its column follows the visible area's width
// and keeps the height of its pages. The column is sized here, not by edge
// relations, as those would follow the clip view's scrolled bounds.
class CColumnScrollView : public tk::CScrollView {
public:
    void SetColumnHeight(double fHeight) {
        m_fColumnHeight = fHeight;
        Tile();
    }

    void Tile() override {
        tk::CScrollView::Tile();
        tk::CView* pColumn = DocumentView();
        if (pColumn == nullptr) return;
        const tk::CSize size{ContentView()->Frame().Width(), m_fColumnHeight};
        if (!(pColumn->Frame().size == size)) {
            pColumn->SetFrame(tk::CRect(0, 0, size.width, size.height));
            tk::CScrollView::Tile();
        }
    }

private:
    double m_fColumnHeight = 0;
};

}  // namespace

QimScrollViewController::QimScrollViewController(const QimPageInit& init)
    : QimContainerPage(init) {}

std::string QimScrollViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

double QimScrollViewController::ChildHeight(const CValue& item) {
    const std::string text =
        QimUtil::GetRunParamValue("Height", qimitem::Text(item, qimitem::kPreParam))
            .value_or(std::string());
    const int32_t nHeight = qimcfg::TextInt32(text);
    return nHeight > 0 ? nHeight : kDefaultHeight;
}

void QimScrollViewController::LoadView() {
    SetView(tk::MakeRef<tk::CView>());
}

void QimScrollViewController::ViewDidLoad() {
    tk::CView* pView = View();
    tk::TRef<CColumnScrollView> pScroll = tk::MakeRef<CColumnScrollView>();
    pScroll->SetHasVerticalScroller(true);
    pScroll->SetHasHorizontalScroller(false);
    // Below a column shorter than the page the page's own background shows,
    // not the clip view's default white.
    pScroll->SetDrawsBackground(false);
    m_pScroll = pScroll;
    pView->AddSubview(pScroll);
    pScroll->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pScroll->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pScroll->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pScroll->AddLayoutRule(tk::kEdgeHeight, pView, tk::kEdgeHeight, 0);

    m_pDocument = tk::MakeRef<tk::CView>();
    m_pDocument->SetFlipped(true);
    pScroll->SetDocumentView(m_pDocument);

    double fTop = 0;
    const CValue& items = qimitem::Children(m_item);
    for (size_t i = 0; i < items.Count(); ++i) {
        const CValue& item = items.At(i);
        tk::TRef<QimMacBaseViewController> pPage = CreateChildPage(item);
        if (!pPage) continue;
        const double fHeight = ChildHeight(item);
        pPage->setVcdelegate(this);
        pPage->setParentvc(this);
        m_children.push_back(pPage);
        tk::CView* pChild = pPage->View();
        m_pDocument->AddSubview(pChild);
        pChild->AddLayoutRule(tk::kEdgeTop, m_pDocument, tk::kEdgeTop, fTop);
        pChild->AddLayoutRule(tk::kEdgeLeft, m_pDocument, tk::kEdgeLeft, 0);
        pChild->AddLayoutRule(tk::kEdgeRight, m_pDocument, tk::kEdgeRight, 0);
        pChild->SetLayoutSize(tk::kEdgeHeight, fHeight);
        fTop += fHeight;
    }
    pScroll->SetColumnHeight(fTop);
    pView->Layout();
    m_pDocument->Layout();
}

void QimScrollViewController::OnPushVC(const CValue& msg) {
    RouteToAll(msg, m_children);
}
