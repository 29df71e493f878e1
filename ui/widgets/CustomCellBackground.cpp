/*
 * Keeps a four-digit code as text, paints it over a gradient and compares typed text with it. A
 * click or the first draw without a code leads to GenYzm, which stores new digits and then redraws
 * at once, so drawing and generating can call each other. One flag, shared by all views of this
 * class, breaks that circle.
 */
#include "ui/widgets/CustomCellBackground.h"

#include <cstdlib>
#include <random>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

// Guards GenYzm against re-entry through the redraw it makes.
bool g_bGenerating = false;

constexpr double kDigitFontSize = 16;
constexpr double kDigitWidth = 10;
// Digits start at x = 15, 30, 45 and 60, each 10 wide, so the code ends at 70 whatever the view's
// width.
constexpr double kDigitLeft = 25 - 10;  // the first digit's left edge
constexpr double kDigitStep = 15;
constexpr double kDigitDrop = 18;  // below the vertical centre

}  // namespace

CustomCellBackground::CustomCellBackground(const tk::CRect& frame, const platform::IClock* pClock)
    : tk::CView(frame), m_pClock(pClock != nullptr ? pClock : &platform::CurrentClock()) {}

void CustomCellBackground::GenYzm() {
    if (g_bGenerating) return;
    g_bGenerating = true;
    std::minstd_rand gen(static_cast<std::minstd_rand::result_type>(m_pClock->WallSeconds()));
    std::string strCode;
    for (int i = 0; i < kDigits; ++i)
        strCode += static_cast<char>('0' + gen() % 10);
    // Stored before Display, so that the draw it causes finds a code and need not ask for one.
    m_strYzm = std::move(strCode);
    SetNeedsDisplay();
    Display();
    // Each path past the first test must reach this line; a return in between would stop every
    // view from making codes.
    g_bGenerating = false;
}

bool CustomCellBackground::IsValidYzm(const std::string& strTyped) const {
    // With the check off even the right code gives false, so a caller must ask bshowyzm() before
    // treating false as a wrong entry.
    return m_bShowYzm && m_strYzm.has_value() && strTyped == *m_strYzm;
}

void CustomCellBackground::MouseUp(const tk::CEvent&) {
    GenYzm();
}

void CustomCellBackground::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    const double x = rDirty.origin.x;
    const double y = rDirty.origin.y;
    const double w = rDirty.size.width;
    const double h = rDirty.size.height;

    // Unflipped: the bottom edge is y, the top edge y + h.
    FillVerticalGradient(ctx, tk::CColor::Rgb255(255, 255, 255), tk::CColor::Rgb255(128, 230, 230),
                         rDirty);

    ctx.SetLineWidth(1);
    ctx.SetStrokeColor(tk::CColor::White(1));
    // One unit shorter than the width's inset, to leave the top row free: for h = 30 the frame's
    // top edge lies at 28.5 and the grey line at 29.5.
    ctx.StrokeRect(tk::CRect(x + 0.5, y + 0.5, w - 1, h - 2));

    StrokeCrispLine(ctx, tk::CColor::Rgb255(208, 208, 208), x, y + h - 1, x + w - 1, y + h - 1);

    DrawYzm(ctx, rDirty);
}

void CustomCellBackground::DrawYzm(tk::IDrawContext& ctx, const tk::CRect& rect) {
    if (!m_strYzm) GenYzm();
    if (!m_strYzm) return;  // made by a call still running
    const std::string& strCode = *m_strYzm;
    for (int i = 0; i < kDigits && i < static_cast<int>(strCode.size()); ++i) {
        const tk::CRect rDigit(kDigitLeft + kDigitStep * i,
                               rect.origin.y + rect.size.height / 2 - kDigitDrop, kDigitWidth,
                               rect.size.height);
        DrawNumber(ctx, rDigit, strCode[i] - '0');
    }
    drawMhdot(ctx, rect);
}

void CustomCellBackground::DrawNumber(tk::IDrawContext& ctx, const tk::CRect& rect, int nNumber) {
    tk::CTextStyle style;
    style.font = tk::SystemFont(kDigitFontSize);
    style.nAlign = tk::kAlignCenter;
    style.nLineBreak = tk::kBreakWordWrap;
    ctx.DrawText(std::to_string(nNumber), rect, style);
}

void CustomCellBackground::drawMhdot(tk::IDrawContext&, const tk::CRect&) {}

void CustomCellBackground::GetYzmOffset(int* pX, int* pY, int nBoundX, int nBoundY) {
    if (pX == nullptr || pY == nullptr || nBoundX == 0 || nBoundY == 0) return;
    *pX = std::rand() % nBoundX;
    *pY = std::rand() % nBoundY;
    // Draws of 3 and 7 become -3 and -7; 7 and 3, or two equal values, stay as they are.
    if (*pX < *pY) {
        *pX = -*pX;
        *pY = -*pY;
    }
}
