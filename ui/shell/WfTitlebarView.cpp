/*
 * Paints a window's title strip and decides which text stands in it and where. Stock information
 * enters at OnGgHqTitle, which picks a text by its view flag and stores flag and text together
 * through SetStockTitle; the text setter then requests a redraw. DrawRect later paints the
 * background, stretched down over the toolbar, and asks getTitleFrame for the text's place. The
 * stored flag links the two halves: zero centres the title in the bar with regard to the window
 * buttons, any other value centres it in the area right of the delegate's title x.
 */
#include "ui/shell/WfTitlebarView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Appearance.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppDelegateShared.h"
#include "ui/shell/WfAppStoreWindow.h"

namespace {

// Window button kinds as the frame lays them out.
constexpr int kCloseButton = 0;
// getTitleFrame loops from kCloseButton up to this value, so kind 1 is visited as well; the range
// must stay contiguous.
constexpr int kZoomButton = 2;
constexpr int kFullScreenButton = 7;
// Gaps of the title: after the buttons, before the full-screen button, and
// the extra width of a stock title.
constexpr double kTitlebarViewButtonGap = 8;
constexpr double kStockTitleExtra = 5;
constexpr double kTitleTopGap = 2;
constexpr double kTitlebarViewTitleFontSize = 18;

// A text value of the user information; numbers in decimal.
std::string TextOf(const platform::CValue& info, const char* pszKey) {
    const platform::CValue& v = info.Get(pszKey);
    switch (v.Kind()) {
        case platform::ValueKind::kText:
            return v.AsText();
        case platform::ValueKind::kInteger:
        case platform::ValueKind::kBool:
            return std::to_string(v.AsInteger());
        default:
            // Other kinds, real numbers included, give an empty text.
            return std::string();
    }
}

// A flag of the user information read as an integer (a text as far as it
// holds digits).
int64_t IntOf(const platform::CValue& info, const char* pszKey) {
    const platform::CValue& v = info.Get(pszKey);
    switch (v.Kind()) {
        case platform::ValueKind::kText:
            // Reading stops at the first character that is not part of the number: "12ab" gives
            // 12, and a text with no leading number gives 0.
            return std::strtoll(v.AsText().c_str(), nullptr, 10);
        case platform::ValueKind::kInteger:
        case platform::ValueKind::kBool:
            return v.AsInteger();
        case platform::ValueKind::kReal:
            // Infinity and NaN have no integer value and converting them is undefined, hence the
            // test; otherwise the fraction is dropped, so 2.9 gives 2.
            return std::isfinite(v.AsReal()) ? static_cast<int64_t>(v.AsReal()) : 0;
        default:
            return 0;
    }
}

bool StartsWith(const std::string& s, const char* pszPrefix) {
    // Starting the backward search at 0 allows a match at the first character only, so the rest of
    // the text is not scanned.
    return s.rfind(pszPrefix, 0) == 0;
}

}  // namespace

WfTitlebarView::WfTitlebarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate)
    : WfWindowBackgroundView(frame), m_appDelegate(pAppDelegate) {
    if (QIMCoreSDKDelegateios* pHub = QuoteHubFor(pAppDelegate)) m_colorInfo = pHub->GetColorInfo();
}

void WfTitlebarView::setStrtitle(const std::string& s) {
    m_strtitle = s;
    SetNeedsDisplay();
}

// Tries the hub again while no colours are held, since it may have had none at construction. The
// result can be null and belongs to m_colorInfo, so callers must not delete it.
const ColourInfo* WfTitlebarView::Colours() {
    if (!m_colorInfo) {
        if (QIMCoreSDKDelegateios* pHub = QuoteHubFor(m_appDelegate))
            m_colorInfo = pHub->GetColorInfo();
    }
    return m_colorInfo.get();
}

// --- Stock title -------------------------------------------------------------

std::string WfTitlebarView::ComposeStockTitle(const platform::CValue& info) {
    const std::string name = TextOf(info, "ZQNAME");
    const bool bKcb = IntOf(info, "KCB") != 0;
    const bool bCyb = IntOf(info, "CYB") != 0;
    const bool bRzrq = IntOf(info, "RZRQ") != 0;
    const bool bNew = IntOf(info, "FKBCXG") != 0;
    const bool bRegistered = IntOf(info, "CYBZCZ") != 0;
    // The mark is left out when the name already begins with it, which would show it twice, and
    // also when CYB is set.
    const char* pszNew = bNew && !StartsWith(name, "N") && !bCyb ? "N" : "";
    const char* pszBoard = "";
    // KCB takes precedence over CYB, so at most one board letter appears.
    if (bKcb) {
        pszBoard = "K";
    } else if (bCyb && !StartsWith(name, "C") && TextOf(info, "QSJC") != "BRKB") {
        pszBoard = "C";
    }
    const char* pszMargin = !bKcb && bRzrq && !bRegistered ? "R" : "";
    const char* pszRegistered = bRegistered ? "z" : "";
    std::string text = name + "   " + TextOf(info, "ZQCODE");
    // Each mark brings its own space even when empty. Name "ABC", code "600000" and only RZRQ set
    // give "ABC   600000   R ", with three spaces before the R and one after it.
    for (const char* pszMark : {pszNew, pszBoard, pszMargin, pszRegistered}) {
        text += ' ';
        text += pszMark;
    }
    return text;
}

void WfTitlebarView::SetStockTitle(const std::string& text, int32_t nFlag) {
    setM_ntitleflag(nFlag);
    setStrtitle(text);
    if (WfAppStoreWindow* pWindow = FrameWindow()) pWindow->setTitle(std::string());
}

void WfTitlebarView::OnGgHqTitle(const platform::CValue& info) {
    if (!info.IsDictionary() || info.Count() == 0) return;
    const int32_t nFlag = static_cast<int32_t>(IntOf(info, "ZQVIEWFLAG"));
    // Without a delegate the tab test is false and the title x is 0, so flags 1 and 2 change
    // nothing and the default case needs DGTLFLAG.
    const bool bTradeTab = m_appDelegate != nullptr && m_appDelegate->IsJyGnTab();
    const float fTitleX = m_appDelegate != nullptr ? m_appDelegate->m_fGgtitlex() : 0.0f;
    const bool bDgtl = IntOf(info, "DGTLFLAG") != 0;
    switch (nFlag) {
        case 2:
            // The empty text makes DrawRect stop before the title, which clears the strip.
            if (!bTradeTab && fTitleX != 0) SetStockTitle(std::string(), 2);
            break;
        case 1:
            if (!bTradeTab && fTitleX != 0 && !bDgtl) SetStockTitle(ComposeStockTitle(info), 1);
            break;
        default:
            if (bTradeTab || (fTitleX == 0 && bDgtl)) SetStockTitle(TextOf(info, "ZQNAME"), nFlag);
            break;
    }
}

// --- Geometry ----------------------------------------------------------------

tk::CTextStyle WfTitlebarView::getAttributes(const std::string& fontName, double fSize,
                                             const tk::CColor& color, tk::ETextAlign nAlign) {
    (void)fontName;
    // The font name has no effect: the "Arial" that DrawRect passes still yields the system font.
    tk::CTextStyle style;
    style.font = tk::SystemFont(fSize);
    style.color = color;
    style.nAlign = nAlign;
    style.nLineBreak = tk::kBreakTruncateTail;
    return style;
}

bool WfTitlebarView::getTitleFrame(tk::CRect* pRect, tk::CTextStyle* pAttributes,
                                   WfAppStoreWindow* pWindow) const {
    // On false neither output is written. pRect must be valid, while pAttributes may be null.
    if (pWindow == nullptr) return false;
    const bool bActive = pWindow->IsActiveForDrawing();
    tk::CTextStyle attributes;
    attributes.font = pWindow->titleFont();
    const std::optional<tk::CColor>& colour =
        bActive ? pWindow->titleTextColor : pWindow->inactiveTitleTextColor;
    attributes.color = colour.value_or(WfAppStoreWindow::defaultTitleTextColor(bActive));
    attributes.nLineBreak = tk::kBreakTruncateTail;
    const tk::CSize text = tk::TextMeasurer().MeasureText(m_strtitle, attributes.font, 0);

    const tk::CRect bounds = Bounds();
    const double fCentred = bounds.origin.x + bounds.size.width * 0.5 - text.width * 0.5;
    double x = fCentred;
    double fWidth = text.width;
    bool bButtons = false;
    double fButtonsRight = 0;
    for (int nKind = kCloseButton; nKind <= kZoomButton; ++nKind) {
        const tk::CView* pButton = pWindow->LaidOutButton(nKind);
        if (pButton == nullptr) continue;
        // Button bounds are in the button's own coordinates and must be converted before they are
        // compared with this view's.
        const tk::CRect r = ConvertRectFromView(pButton->Bounds(), pButton);
        // The first button found seeds the maximum, so the initial 0 never competes with a real
        // edge.
        fButtonsRight = bButtons ? std::max(fButtonsRight, r.MaxX()) : r.MaxX();
        bButtons = true;
    }
    // Centring gives way to the buttons: in a bar 300 wide a text of 200 would start at 50, but
    // buttons ending at 72 push it to 80.
    if (bButtons) x = std::max(fButtonsRight + kTitlebarViewButtonGap, fCentred);
    if (const tk::CView* pFull = pWindow->LaidOutButton(kFullScreenButton)) {
        const double fLimit =
            ConvertRectFromView(pFull->Bounds(), pFull).origin.x - kTitlebarViewButtonGap;
        if (x + fWidth > fLimit) fWidth = fLimit - x;
    }
    const double y = bounds.MaxY() - text.height - kTitleTopGap;

    if (m_nTitleFlag != 0) {
        // Replaces the x and width found above, button limits included. With a right edge of 1000,
        // a title x of 200 and a text of 195, the width is 200 and x is (1000 - 200 - 200) / 2 +
        // 200 = 500. The lower bound of 0 keeps the start of an overlong title inside the view.
        fWidth = text.width + kStockTitleExtra;
        const double fTitleX = m_appDelegate != nullptr ? m_appDelegate->GetGgTitlex() : 0.0;
        x = std::max(0.0, (bounds.MaxX() - fTitleX - fWidth) * 0.5 + fTitleX);
    }
    *pRect = tk::CRect(x, y, fWidth, text.height);
    if (pAttributes != nullptr) *pAttributes = attributes;
    return true;
}

tk::CRect WfTitlebarView::windowBorderAccentLineFrameForRect(const tk::CRect& rect) const {
    return tk::CRect(0, rect.MaxY() - 1, rect.size.width, 1);
}

// --- Drawing -----------------------------------------------------------------

void WfTitlebarView::drawBackgroundGradientInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                                  EWfEdge nEdge) {
    WfWindowBackgroundView::drawBackgroundGradientInRect(ctx, rect, nEdge);
    // Must follow the base gradient, because the line blends with the pixels already there.
    drawWindowBorderAccentLineInRect(ctx, windowBorderAccentLineFrameForRect(rect));
}

void WfTitlebarView::drawWindowBorderAccentLineInRect(tk::IDrawContext& ctx,
                                                      const tk::CRect& rect) {
    // Restores the graphics state on leaving, so the screen blend does not affect later drawing.
    tk::CSaveGState saver(ctx);
    ctx.SetBlendMode(tk::kBlendScreen);
    ctx.SetFillColor(tk::CColor::White(1, 0.4));
    ctx.FillRect(rect);
}

void WfTitlebarView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    WfAppStoreWindow* pWindow = FrameWindow();
    const ColourInfo* pColours = Colours();
    const bool bFullScreen = pWindow != nullptr && pWindow->IsFullScreen();
    if (bFullScreen && pColours != nullptr && pColours->SCGrid_BackColor()) {
        ctx.SetFillColor(*pColours->SCGrid_BackColor());
        ctx.FillRect(Bounds());
    }
    const double fToolbar = pWindow != nullptr ? pWindow->toolbarHeight() : 0;
    tk::CRect drawing = Bounds();
    // Lowers the bottom edge and keeps the top one: bounds from 0 to 30 with a toolbar of 40
    // become -40 to 30, so one background runs through both.
    drawing.origin.y -= fToolbar;
    drawing.size.height += fToolbar;
    const WfClippingPath clip{drawing, kTopCornerRadius};
    drawWindowBackgroundLayersInRect(
        ctx, drawing, kWfEdgeTop, pWindow != nullptr && pWindow->showsBaselineSeparator(), &clip);
    if (pWindow == nullptr) return;
    // Runs over the background and under the text, even when no title is shown. The clip is a
    // local passed by address, so the block must not keep the pointer after it returns.
    if (pWindow->titleBarDrawingBlock)
        pWindow->titleBarDrawingBlock(ctx, true, drawing, kWfEdgeTop, &clip);

    if (!pWindow->showsTitle() || m_strtitle.empty()) return;
    if (bFullScreen && !pWindow->showsTitleInFullscreen()) return;
    tk::CRect title;
    tk::CTextStyle measured;
    if (!getTitleFrame(&title, &measured, pWindow)) return;
    if (pWindow->verticallyCenterTitle())
        title.origin.y =
            std::floor(drawing.origin.y + drawing.size.height * 0.5 - title.size.height * 0.5 + 1);
    tk::CColor colour = tk::CColor::Black();
    if (pColours != nullptr && pColours->GGK_NameColor()) colour = *pColours->GGK_NameColor();
    ctx.DrawText(m_strtitle, title,
                 getAttributes("Arial", kTitlebarViewTitleFontSize, colour, tk::kAlignLeft));
}

void WfTitlebarView::MouseUp(const tk::CEvent& e) {
    // Only the minimise setting is acted on here; the base class receives the event in every case.
    if (e.nClickCount == 2 && tk::TitleBarDoubleClickAction() == tk::kTitleBarDoubleClickMinimize) {
        if (tk::CWindow* pWindow = Window()) pWindow->Miniaturize();
    }
    WfWindowBackgroundView::MouseUp(e);
}
