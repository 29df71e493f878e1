#include "ui/lists/QimObserveViewController.h"

#include <utility>

#include "platform/ui/controls/ScrollView.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

constexpr const char* kScrollColourClass = "SCGrid";

struct CCompactLayout {
    std::string_view zoneID;
    const char* pszLayout;
};

constexpr CCompactLayout kCompactLayouts[] = {
    {"hs_gg_lbb", "AB_OB_LB"},    {"hs_gg_hslb", "AB_OB_HSL"}, {"hs_gg_5fzzsb", "AB_OB_ZS"},
    {"hs_gg_5fzdsb", "AB_OB_ZS"}, {"hs_gg_zjeb", "AB_OB_ZJE"},
};
constexpr const char* kDefaultLayout = "AB_OB";

// The scroll area's document: as wide as the area shows (the page's width),
// as high as its sections.
class CObserveDocument : public tk::CView, public tk::IScrollDocument {
public:
    explicit CObserveDocument(const tk::CRect& frame) : tk::CView(frame) {}
    bool IsFlipped() const override { return true; }
    void ClipViewDidResize(tk::CClipView* pClip) override {
        const double fWidth = pClip->Frame().Width();
        if (fWidth != Frame().Width()) SetFrame(tk::CRect(0, 0, fWidth, Frame().Height()));
    }
};

void PinEdges(tk::CView* pView, tk::CView* pTo) {
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        pView->AddLayoutRule(nEdge, pTo, nEdge, 0);
}

}  // namespace

QimObserveViewController::QimObserveViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

QimObserveViewController::~QimObserveViewController() {
    // A window may still hold the sections.
    for (const tk::TRef<QimObserveCellView>& pCell : m_cells) {
        pCell->stockView()->m_obdelegate = nullptr;
        pCell->rightButton()->SetAction(nullptr);
    }
}

std::string QimObserveViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

QimStockSectionCellPtr QimObserveViewController::getStockSectionByZone(const std::string& zoneID) {
    return QimStockSectionCell::getStockSectionByZone(zoneID);
}

std::string QimObserveViewController::CompactLayout(std::string_view zoneID) {
    for (const CCompactLayout& entry : kCompactLayouts) {
        if (entry.zoneID == zoneID) return entry.pszLayout;
    }
    return kDefaultLayout;
}

void QimObserveViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetFlipped(true);
    SetView(pView.get());
    Initsys();
}

void QimObserveViewController::Initsys() {
    m_bExtended = false;
    m_nExtendIndex = -1;
    m_sections.clear();
    const CValue& children = qimitem::Children(m_item);
    for (size_t i = 0; i < children.Count(); ++i) {
        const CValue& child = children.At(i);
        if (!qimitem::HasZones(child)) continue;
        const std::string& zoneID = qimitem::FirstZone(child);
        QimStockSectionCellPtr pSection = getStockSectionByZone(zoneID);
        // A zone the file lacks is left out as a child without zones is.
        if (!pSection) continue;
        pSection->setShowNum(kShowNum);
        pSection->setTitle(qimitem::Text(child, qimitem::kTitle));
        pSection->setName(CompactLayout(zoneID));
        m_sections.push_back(std::move(pSection));
    }
}

void QimObserveViewController::ViewDidAppear() {
    QimMacBaseViewController::ViewDidAppear();
    if (m_pScroll) return;
    tk::CView* pView = View();
    m_pScroll = SkinScrollView::initWithFrame2(tk::CRect(), kScrollColourClass);
    pView->AddSubview(m_pScroll.get());
    PinEdges(m_pScroll.get(), pView);
    pView->Layout();

    const double fHeight = kSectionHeight * static_cast<double>(m_sections.size());
    m_pDocument = tk::MakeRef<CObserveDocument>(tk::CRect(0, 0, kDocumentWidth, fHeight));
    m_pDocument->SetBackgroundColor(tk::CColor::Clear());
    // Laid out before they come on screen, so that each table first asks
    // for the rows that fit its section.
    BuildSections();
    m_pScroll->SetDocumentView(m_pDocument.get());
}

void QimObserveViewController::BuildSections() {
    tk::TWeakRef<QimObserveViewController> weak(this);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const QimStockSectionCellPtr& pSection = m_sections[i];
        auto pCell = tk::MakeRef<QimObserveCellView>(m_sdkdelegate, false, pSection,
                                                     static_cast<int32_t>(i), m_bdwkpflag);
        pCell->titleTextField()->SetStringValue(pSection->title());
        QimFlatButton* pButton = pCell->rightButton();
        pButton->SetAction([weak](tk::CControl* pSender) {
            if (tk::TRef<QimObserveViewController> pPage = weak.Get())
                pPage->btnExtendClick(pSender);
        });
        pButton->SetTag(static_cast<int>(i));
        pButton->SetTitle(QimObserveCellView::kExpandTitle);
        QimMultiStockViewController* pTable = pCell->stockView();
        pTable->vcdelegate = vcdelegate;
        pTable->setM_bautoselflag(i == 0);
        pTable->m_obdelegate = this;
        m_pDocument->AddSubview(pCell.get());
        PinFolded(pCell.get(), i);
        m_cells.push_back(pCell);
    }
    m_pDocument->Layout();
}

void QimObserveViewController::PinFolded(QimObserveCellView* pCell, size_t k) {
    pCell->RemoveLayoutRules();
    pCell->AddLayoutRule(tk::kEdgeLeft, m_pDocument.get(), tk::kEdgeLeft, 0);
    pCell->AddLayoutRule(tk::kEdgeRight, m_pDocument.get(), tk::kEdgeRight, 0);
    pCell->AddLayoutRule(tk::kEdgeTop, m_pDocument.get(), tk::kEdgeTop,
                         kSectionHeight * static_cast<double>(k));
    pCell->SetLayoutSize(tk::kEdgeHeight, kSectionHeight);
}

void QimObserveViewController::btnExtendClick(tk::CControl* pButton) {
    bool bOurs = false;
    for (const tk::TRef<QimObserveCellView>& pCell : m_cells)
        bOurs = bOurs || pCell->rightButton() == pButton;
    if (!bOurs) return;
    tk::TRef<QimObserveViewController> keep(this);
    m_bExtended = !m_bExtended;
    m_nExtendIndex = m_bExtended ? pButton->Tag() : -1;
    if (m_bExtended) {
        Expand(pButton);
    } else {
        Fold();
    }
    m_pDocument->Layout();
    m_pScroll->ContentView()->ScrollToPoint(tk::CPoint());
}

void QimObserveViewController::Expand(const tk::CControl* pButton) {
    for (const tk::TRef<QimObserveCellView>& pCell : m_cells) {
        QimMultiStockViewController* pTable = pCell->stockView();
        if (pCell->rightButton() == pButton) {
            pCell->rightButton()->SetTitle(QimObserveCellView::kFoldTitle);
            pCell->RemoveLayoutRules();
            PinEdges(pCell.get(), m_pDocument.get());
            pCell->SetAlpha(1);
            pTable->setM_bautoselflag(true);
            pTable->ExpandIt();
        } else {
            pTable->setM_bautoselflag(false);
            pCell->SetAlpha(0);
            pCell->RemoveFromSuperview();
        }
    }
}

void QimObserveViewController::Fold() {
    for (size_t k = 0; k < m_cells.size(); ++k) {
        QimObserveCellView* pCell = m_cells[k].get();
        // Back in its former place among the sections.
        if (pCell->Superview() == nullptr) {
            if (k == 0) {
                m_pDocument->AddSubview(pCell, tk::kPlaceBelow, nullptr);
            } else {
                m_pDocument->AddSubview(pCell, tk::kPlaceAbove, m_cells[k - 1].get());
            }
        }
        PinFolded(pCell, k);
        pCell->SetAlpha(1);
        pCell->rightButton()->SetTitle(QimObserveCellView::kExpandTitle);
        pCell->stockView()->FolderIt();
    }
}

void QimObserveViewController::OnClickObserve(QimMultiStockViewController* pPage) {
    for (const tk::TRef<QimObserveCellView>& pCell : m_cells) {
        QimMultiStockViewController* pTable = pCell->stockView();
        if (pTable == pPage) continue;
        const bool bWas = pTable->m_bautoselflag;
        pTable->OnMouseDown(false);
        pTable->setM_bautoselflag(false);
        if (bWas) pTable->RefreshView();
    }
}

void QimObserveViewController::changeScheme() {
    if (m_pScroll) m_pScroll->changescheme();
    for (const tk::TRef<QimObserveCellView>& pCell : m_cells)
        pCell->changeScheme();
}
