// The query view's layout passes (the tag's bars, table area and tip line)
// and its colour scheme.
#include <algorithm>

#include "trade/query/ETradeUserInfoView.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

// The frame of a band from fTop (distance below the view's top) down to
// the lower edge at y = fBottom, across the whole width; never negative.
tk::CRect Band(double W, double H, double fTop, double fBottom) {
    // With H 600, fTop 30 and fBottom 50 the band is 520 high. If the two margins exceed H, the
    // height becomes 0.
    return tk::CRect(0, fBottom, W, std::max(0.0, H - fTop - fBottom));
}

// The origin is at the bottom, so the bar starts at H - h. A height of 0 gives a flat frame on the
// top edge, which is how a hidden bar is placed.
tk::CRect TopBar(double W, double H, double h) {
    return tk::CRect(0, H - h, W, h);
}

}  // namespace

double ETradeUserInfoView::HeaderHeight() {
    return QimSizeSet::sharedInstance().GetSize("SCGridHead", "Height");
}

// These four tags are also refused by IsBarShown. Keep the two lists in step, or a page could be
// given a bar height without toolbar frames.
bool ETradeUserInfoView::IsViewHasBarView() const {
    return !(WTtag2 == 191 || WTtag2 == 233 || WTtag2 == 234 || WTtag2 == 235);
}

tk::CTextStyle ETradeUserInfoView::getAttributes(const std::string& fontName, double fontSize,
                                                 const tk::CColor& theColor, int32_t theAliment) {
    (void)fontName;
    return ParseRecv::getAttributes(fontSize, theColor, theAliment);
}

// Computes the first layout from the current state and changes nothing. ApplyLayout calls it under
// both rules, because the tip line's frame comes from here.
ETradeUserInfoView::QueryViewFrames ETradeUserInfoView::DealBarFrames() const {
    const double W = Bounds().size.width;
    const double H = Bounds().size.height;
    QueryViewFrames f;
    const bool bShown = IsBarShown();
    double d = kBottomReserve;
    if (WTtag2 == 151) {
        f.tip = tk::CRect(0, GetBotViewBarHeight() + kTipLift, W, kTipHeight);
        // On tag 151 the space under the table is the tip line's height and replaces the usual
        // reserve.
        d = kTipHeight;
    } else {
        f.tip = tk::CRect();
    }
    double fHeader = HeaderHeight() + kBottomReserve;
    // Clears both amounts, so a table without a bottom bar reaches the lower edge of the view.
    if (IsNoTipFlag()) fHeader = d = 0;
    // With a header of 20 and a reserve of 2, fHeader is 22 and d is 2: the table ends 24 above
    // the lower edge, or 2 above it when m_bupview is set.
    const double fPlainBottom = m_bupview ? d : fHeader + d;
    if (bShown) {
        f.bar = TopBar(W, H, kBarHeight);
        if (IsHasBotViewBar()) {
            f.botBar = tk::CRect(0, kBotBarLift, W, kBarHeight);
            // Above a bottom bar the table leaves room for the bar, its lift and d. The header
            // height is not taken off here.
            f.scroll = Band(W, H, kBarHeight, kBotBarLift + kBarHeight + d);
        } else {
            f.scroll = Band(W, H, kBarHeight, fPlainBottom);
        }
    } else {
        f.bar = TopBar(W, H, 0);
        if (IsHasBotViewBar()) f.botBar = tk::CRect(0, kBotBarLift, W, 0);
        f.scroll = Band(W, H, 0, fPlainBottom);
    }
    return f;
}

// The trade type and the tag can rule the bar out whatever toolbarShowFlag says. The flag decides
// for the remaining pages.
bool ETradeUserInfoView::IsBarShown() const {
    if (tradeType == 2 || tradeType == 3) return false;
    if (WTtag2 == 191 || (WTtag2 >= 233 && WTtag2 <= 235)) return false;
    return toolbarShowFlag;
}

// An empty result means this rule does not apply to the page, and resetToolbar then leaves the
// present layout alone. The tip frame stays unset here, since ApplyLayout takes it from
// DealBarFrames.
std::optional<ETradeUserInfoView::QueryViewFrames> ETradeUserInfoView::ToolbarFrames() const {
    const double W = Bounds().size.width;
    const double H = Bounds().size.height;
    if (!IsViewHasBarView()) return std::nullopt;
    if (WTtag2 == 146 && !toolbarShowFlag) return std::nullopt;
    double fBar = kBarHeight;
    bool bAreaA = true;
    switch (WTtag2) {
        case 6:
            break;
        case 146:
            // One bar height more than the number of lines: 2 lines give a bar of three heights.
            fBar = kBarHeight * (BarZjgfLines() + 1);
            break;
        case 193:
        case 229:
            fBar = Qsjc() == "BRKF" ? kBarHeight : kBarHeight * 9;
            break;
        case 232:
            fBar = kBarHeight * 3;
            break;
        default:
            // Tags without a height of their own keep a single bar and go on to the bottom-bar and
            // tip handling below, which the tags above skip.
            bAreaA = false;
            break;
    }
    // A page whose bar is hidden keeps it at height 0 and its table at the
    // top, as the first layout placed them.
    if (!IsBarShown()) fBar = 0;
    double G = HeaderHeight() + kBottomReserve;
    QueryViewFrames f;
    f.bar = TopBar(W, H, fBar);
    if (bAreaA) {
        // G already holds one reserve and a second is added: header 20 and reserve 2 give 24, the
        // same as the plain bottom in DealBarFrames.
        f.scroll = Band(W, H, fBar, m_bupview ? kBottomReserve : G + kBottomReserve);
        return f;
    }
    double V = WTtag2 == 151 ? kTipHeight : kBottomReserve;
    if (IsHasBotViewBar()) {
        f.botBar = tk::CRect(0, kBotBarLift, W, kBarHeight);
        f.scroll = Band(W, H, fBar, kBotBarLift + kBarHeight + V);
        return f;
    }
    // Reached only by pages without a bottom bar, because the branch above has returned. Pages
    // with that bar keep V.
    if (IsNoTipFlag()) G = V = 0;
    f.scroll = Band(W, H, fBar, m_bupview ? V : G + V);
    return f;
}

void ETradeUserInfoView::dealBarView() {
    TK_CHECK_MAIN_THREAD();
    // Carries a refusal by trade type or tag over into the flag, so later reads of toolbarShowFlag
    // agree with what is laid out.
    if (!IsBarShown()) toolbarShowFlag = false;
    m_eLastLayout = ELayoutRule::kDealBar;
    ApplyLayout();
}

// Does nothing when the page has no toolbar frames. In that case m_eLastLayout also stays, so a
// later ApplyLayout repeats the earlier rule.
void ETradeUserInfoView::resetToolbar() {
    TK_CHECK_MAIN_THREAD();
    std::optional<QueryViewFrames> frames = ToolbarFrames();
    if (!frames) return;
    m_eLastLayout = ELayoutRule::kToolbar;
    ApplyLayout();
    TellBarPaging();
}

// Recomputes the frames of the last rule used from the present bounds, so it can be called again
// at a new size. Before a first layout it does nothing. If the toolbar rule no longer gives
// frames, the first layout's are used.
void ETradeUserInfoView::ApplyLayout() {
    if (m_eLastLayout == ELayoutRule::kNone) return;
    const QueryViewFrames deal = DealBarFrames();
    QueryViewFrames f = deal;
    if (m_eLastLayout == ELayoutRule::kToolbar) {
        std::optional<QueryViewFrames> toolbar = ToolbarFrames();
        if (toolbar) f = *toolbar;
    }
    // The tip line keeps the place the tag's first layout gave it.
    if (m_fzchtip) {
        m_fzchtip->SetFrame(deal.tip.value_or(tk::CRect()));
        m_fzchtip->setAlpha(WTtag2 == 151 ? 1.F : 0.F);
    }
    // A frame that is not set leaves its view where it is, which differs from a frame of height 0.
    // ToolbarFrames leaves the bottom bar unset on pages without one.
    if (f.bar) PlaceBar(barView, *f.bar);
    if (f.botBar) PlaceBar(barView_bot, *f.botBar);
    if (f.scroll && scrollView) scrollView->SetFrame(*f.scroll);
    PlaceNoDataTip();
}

// Recolours the bars, table and labels first, then clears and refreshes the page. Cells can hold
// their colour as data, as the rows of GetGdInfo do, so repainting the views alone would keep the
// old colour in them.
void ETradeUserInfoView::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    BarsChangeScheme();
    if (scrollView) scrollView->changescheme();
    if (tableHeadView) tableHeadView->m_backcolor = colors.GetColor("SCGridHead", "BackColor");
    if (m_nodatatipLabel) m_nodatatipLabel->setTextColor(colors.GetColor("Default", "Level"));
    if (FirstPanel() != nullptr) {
        PanelChangeScheme();
    } else {
        RecolourTable();
    }
    cleardsdata();
    resetToolbar();
    ReloadTable();
    refreshpage();
}

// Returns the first panel that exists, in this fixed order. Null tells changeScheme that the page
// shows the table.
tk::CResponder* ETradeUserInfoView::FirstPanel() const {
    for (tk::CResponder* p : {static_cast<tk::CResponder*>(m_kcxyzhxxVc.get()),
                              static_cast<tk::CResponder*>(m_kexyydrqjrVc.get()),
                              static_cast<tk::CResponder*>(m_kfrzfzVc.get()),
                              static_cast<tk::CResponder*>(m_kfrqfzVc.get()),
                              static_cast<tk::CResponder*>(m_kffzglVc.get())}) {
        if (p != nullptr) return p;
    }
    return nullptr;
}
