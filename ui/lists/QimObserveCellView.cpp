/*
 * Builds one titled section of the watch panel and keeps its colours in step with the scheme. The
 * constructor lays out a title, a button and an embedded quote table page, then colours the first
 * two. Every head colour comes through one lookup, which tries the hub's colour table before the
 * shared colour set. The background is cached as a member that drawing reads, so a scheme change
 * must refresh it before redrawing.
 */
#include "ui/lists/QimObserveCellView.h"

#include <optional>
#include <string>
#include <utility>

#include "ui/config/ColourInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kHeadItem = "SCGridHead";

}  // namespace

QimObserveCellView::QimObserveCellView(QIMCoreSDKDelegate* pDelegate, bool bScrollEnable,
                                       QimStockSectionCellPtr stockType, int32_t nIndex, bool bDwkp)
    : m_nIndex(nIndex) {
    // Must precede the first HeadColour call. Without a core the pointer stays null and colours
    // come from the colour set.
    if (QimCore* pCore = QimCore::sharedInstanceios(pDelegate)) m_colorInfo = pCore->GetColorInfo();
    m_backColour = HeadColour("BackColor");

    m_pTitle = tk::MakeRef<tk::CTextField>();
    m_pTitle->SetBackgroundColor(tk::CColor::Clear());
    m_pTitle->SetDrawsBackground(false);
    m_pTitle->SetEditable(false);
    m_pTitle->SetAlignment(tk::kAlignLeft);
    m_pTitle->SetBordered(false);
    AddSubview(m_pTitle.get());
    m_pTitle->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, kInset);
    m_pTitle->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, kInset);
    m_pTitle->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeCenterX, 0);
    m_pTitle->SetLayoutSize(tk::kEdgeHeight, kTitleHeight);

    m_pButton = tk::MakeRef<QimFlatButton>(tk::CRect(), kExpandTitle);
    m_pButton->SetBackgroundColor(tk::CColor::Clear());
    AddSubview(m_pButton.get());
    m_pButton->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
    m_pButton->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, -kButtonRightInset);
    m_pButton->SetLayoutSize(tk::kEdgeHeight, kTitleHeight);
    // Both titles the panel gives are two characters: one width serves.
    m_pButton->SetLayoutSize(tk::kEdgeWidth, m_pButton->FittingSize().width);

    m_pTable = tk::MakeRef<QimMultiStockViewController>(pDelegate, std::move(stockType));
    if (!bScrollEnable) m_pTable->disableScroll();
    m_pTable->setM_bobservflag(true);
    // With the watch-panel flag on, false here also makes the page's IsHighlightHidden true: index
    // 0 shows its selection colour, index 3 holds it back.
    m_pTable->setM_bautoselflag(nIndex == 0);
    m_pTable->hideHeader();
    tk::CView* pTable = m_pTable->View();
    AddSubview(pTable);
    m_pTable->setM_bdwkpflag(bDwkp);
    pTable->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    pTable->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, 0);
    // The table starts 24 points down: inset 2, title 20, inset 2.
    pTable->AddLayoutRule(tk::kEdgeTop, m_pTitle.get(), tk::kEdgeBottom, kInset);
    pTable->AddLayoutRule(tk::kEdgeBottom, this, tk::kEdgeBottom, kInset);

    ApplyColours();
}

// "BackColor" is looked up as "SCGridHead_BackColor"; an unknown name or an id without a colour
// both fall through to the colour set.
tk::CColor QimObserveCellView::HeadColour(const char* pszName) const {
    if (m_colorInfo) {
        const std::optional<ColourInfo::ColourId> nId =
            ColourInfo::FindProperty(std::string(kHeadItem) + "_" + pszName);
        if (nId && m_colorInfo->GetColour(*nId)) return *m_colorInfo->GetColour(*nId);
    }
    return QimColorSet::sharedInstance().GetColor(kHeadItem, pszName);
}

void QimObserveCellView::ApplyColours() {
    m_pTitle->SetTextColor(HeadColour("TxtColor"));
    // The toolkit's button draws its title in one colour, pressed or not.
    m_pButton->SetTextColor(HeadColour("CtrlTxtColor"));
}

// The colour given lasts until the next changeScheme, which overwrites it.
void QimObserveCellView::setM_backcolor(const tk::CColor& c) {
    m_backColour = c;
    SetNeedsDisplay();
}

void QimObserveCellView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CView::DrawRect(ctx, rDirty);
    // Filled after the inherited drawing, so an opaque colour covers it within the dirty
    // rectangle.
    ctx.SetFillColor(m_backColour);
    ctx.FillRect(rDirty);
}

void QimObserveCellView::changeScheme() {
    m_backColour = HeadColour("BackColor");
    ApplyColours();
    m_pTable->changeScheme();
    Display();
}
