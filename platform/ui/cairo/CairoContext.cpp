#include "platform/ui/cairo/CairoContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/TextMeasurer.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/cairo/PangoTextMeasurer.h"

namespace tk {

namespace {

bool Finite(double a) {
    return std::isfinite(a);
}
template <class... T>
bool Finite(double a, T... rest) {
    return std::isfinite(a) && Finite(rest...);
}

bool FiniteRect(const CRect& r) {
    return Finite(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// Blurs an 8-bit alpha image in place with repeated box blurs (close to a
// Gaussian of the radius).
void BlurAlpha(unsigned char* pData, int nWidth, int nHeight, int nStride, int nRadius) {
    std::vector<unsigned char> line(std::max(nWidth, nHeight));
    auto Pass = [&](int nCount, int nStep, unsigned char* p) {
        // One box pass over nCount samples nStep apart.
        int nWindow = 2 * nRadius + 1;
        int nSum = 0;
        for (int i = -nRadius; i <= nRadius; ++i)
            nSum += (i >= 0 && i < nCount) ? p[i * nStep] : 0;
        for (int i = 0; i < nCount; ++i) {
            line[i] = static_cast<unsigned char>(nSum / nWindow);
            int nOut = i - nRadius, nIn = i + nRadius + 1;
            nSum -= (nOut >= 0) ? p[nOut * nStep] : 0;
            nSum += (nIn < nCount) ? p[nIn * nStep] : 0;
        }
        for (int i = 0; i < nCount; ++i)
            p[i * nStep] = line[i];
    };
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (int y = 0; y < nHeight; ++y)
            Pass(nWidth, 1, pData + y * nStride);
        for (int x = 0; x < nWidth; ++x)
            Pass(nHeight, nStride, pData + x);
    }
}

}  // namespace

CCairoContext::CCairoContext(cairo_t* cr) : m_cr(cairo_reference(cr)) {
    cairo_new_path(m_cr);
}

CCairoContext::~CCairoContext() {
    while (!m_layerBase.empty())
        EndTransparencyLayer();
    if (m_pLayout) g_object_unref(m_pLayout);
    cairo_destroy(m_cr);
}

void CCairoContext::SaveGState() {
    m_stack.push_back(m_st);
    cairo_save(m_cr);
}

void CCairoContext::RestoreGState() {
    size_t nFloor = m_layerBase.empty() ? 0 : m_layerBase.back();
    if (m_stack.size() <= nFloor) return;  // unmatched: cairo would enter its error state
    cairo_restore(m_cr);                   // the path is not part of the state, in cairo as here
    m_st = m_stack.back();
    m_stack.pop_back();
}

void CCairoContext::SetLineWidth(double fWidth) {
    if (Finite(fWidth) && fWidth >= 0) cairo_set_line_width(m_cr, fWidth);
}

void CCairoContext::SetLineJoin(ELineJoin nJoin) {
    cairo_set_line_join(m_cr, nJoin == kLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                              : nJoin == kLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
}

void CCairoContext::SetLineCap(ELineCap nCap) {
    cairo_set_line_cap(m_cr, nCap == kLineCapRound    ? CAIRO_LINE_CAP_ROUND
                             : nCap == kLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void CCairoContext::SetLineDash(double fPhase, const double* pLengths, int nCount) {
    bool bValid = pLengths != nullptr && nCount > 0 && Finite(fPhase);
    bool bAnyPositive = false;
    for (int i = 0; bValid && i < nCount; ++i) {
        if (!Finite(pLengths[i]) || pLengths[i] < 0) bValid = false;
        if (pLengths[i] > 0) bAnyPositive = true;
    }
    if (bValid && bAnyPositive)
        cairo_set_dash(m_cr, pLengths, nCount, fPhase);
    else
        cairo_set_dash(m_cr, nullptr, 0, 0);
}

void CCairoContext::SetAlpha(double fAlpha) {
    if (Finite(fAlpha)) m_st.fAlpha = std::clamp(fAlpha, 0.0, 1.0);
}

void CCairoContext::SetShouldAntialias(bool bAntialias) {
    cairo_set_antialias(m_cr, bAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CCairoContext::SetBlendMode(EBlendMode nMode) {
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    switch (nMode) {
        case kBlendScreen:
            op = CAIRO_OPERATOR_SCREEN;
            break;
        case kBlendOverlay:
            op = CAIRO_OPERATOR_OVERLAY;
            break;
        case kBlendSourceAtop:
            op = CAIRO_OPERATOR_ATOP;
            break;
        case kBlendNormal:
            break;
    }
    cairo_set_operator(m_cr, op);
}

void CCairoContext::SetShadow(CSize offset, double fBlur, const CColor& color) {
    if (!Finite(offset.width, offset.height, fBlur)) return;
    m_st.shadowOffset = offset;
    m_st.fShadowBlur = std::clamp(fBlur, 0.0, 100.0);
    m_st.shadow = color;
}

void CCairoContext::ConcatCTM(const CAffine& t) {
    if (!t.IsInvertible() || !Finite(t.a, t.b, t.c, t.d)) return;
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(m_cr, &m);
}

CAffine CCairoContext::GetCTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// --- path ---

void CCairoContext::BeginPath() {
    cairo_new_path(m_cr);
    m_bPathEmpty = true;
}

void CCairoContext::MoveTo(double x, double y) {
    if (!Finite(x, y)) return;
    cairo_move_to(m_cr, x, y);
    m_bPathEmpty = false;
}

void CCairoContext::LineTo(double x, double y) {
    if (!Finite(x, y)) return;
    cairo_line_to(m_cr, x, y);
    m_bPathEmpty = false;
}

void CCairoContext::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    if (!Finite(x1, y1, x2, y2, x, y)) return;
    cairo_curve_to(m_cr, x1, y1, x2, y2, x, y);
    m_bPathEmpty = false;
}

void CCairoContext::AddArc(double cx, double cy, double fRadius, double fStart, double fEnd,
                           bool bClockwise) {
    if (!Finite(cx, cy, fRadius, fStart, fEnd) || fRadius < 0) return;
    if (bClockwise)
        cairo_arc_negative(m_cr, cx, cy, fRadius, fStart, fEnd);
    else
        cairo_arc(m_cr, cx, cy, fRadius, fStart, fEnd);
    m_bPathEmpty = false;
}

void CCairoContext::AddRect(const CRect& r) {
    if (!FiniteRect(r)) return;
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    m_bPathEmpty = false;
}

void CCairoContext::AddEllipseInRect(const CRect& rc) {
    CRect r = rc.Standardized();
    if (!FiniteRect(r) || r.IsEmpty()) return;
    cairo_new_sub_path(m_cr);
    cairo_save(m_cr);  // the scale shapes the arc only; the path keeps device coordinates
    cairo_translate(m_cr, r.MidX(), r.MidY());
    cairo_scale(m_cr, r.Width() / 2, r.Height() / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(m_cr);
    cairo_restore(m_cr);
    m_bPathEmpty = false;
}

void CCairoContext::ClosePath() {
    if (!m_bPathEmpty) cairo_close_path(m_cr);
}

// --- painting ---

void CCairoContext::SetSource(const CColor& c) {
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a * m_st.fAlpha);
}

template <class F>
void CCairoContext::Paint(F&& fnPaint) {
    if (m_st.shadow.a <= 0 || m_st.fAlpha <= 0) {
        fnPaint();
        return;
    }
    // The shape and its shadow are made over a clear group and meet what
    // lies below only when the group is painted, under the blend mode.
    cairo_push_group(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    fnPaint();
    cairo_pattern_t* pGroup = cairo_pop_group(m_cr);
    PaintShadow(pGroup);
    cairo_set_source(m_cr, pGroup);
    cairo_paint(m_cr);
    cairo_pattern_destroy(pGroup);
}

void CCairoContext::PaintShadow(cairo_pattern_t* pGroup) {
    // The group carries the context alpha already: the shadow's colour
    // takes it through the group's coverage, not a second time.
    const CColor& c = m_st.shadow;
    // The offset runs along the device axes, its height upwards.
    double dx = m_st.shadowOffset.width, dy = -m_st.shadowOffset.height;
    if (m_st.fShadowBlur <= 0) {
        cairo_save(m_cr);
        double ux = dx, uy = dy;
        cairo_device_to_user_distance(m_cr, &ux, &uy);
        cairo_translate(m_cr, ux, uy);
        cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
        cairo_mask(m_cr, pGroup);
        cairo_restore(m_cr);
        return;
    }
    // Render the group's coverage into an alpha image over the clip area (in
    // device pixels), blur it and paint the shadow colour through it.
    int nRadius = std::max(1, int(std::lround(m_st.fShadowBlur / 2)));
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    CAffine ctm = GetCTM();
    CRect dev = ctm.ApplyToRect(CRect(x1, y1, x2 - x1, y2 - y1)).Inset(-nRadius, -nRadius);
    int x0 = int(std::floor(dev.MinX() - dx)), y0 = int(std::floor(dev.MinY() - dy));
    int nWidth = int(std::ceil(dev.Width())) + 2, nHeight = int(std::ceil(dev.Height())) + 2;
    constexpr int kMaxShadowSide = 8192;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxShadowSide || nHeight > kMaxShadowSide) return;
    cairo_surface_t* pMask = cairo_image_surface_create(CAIRO_FORMAT_A8, nWidth, nHeight);
    cairo_t* cm = cairo_create(pMask);
    cairo_matrix_t m{ctm.a, ctm.b, ctm.c, ctm.d, ctm.tx - x0, ctm.ty - y0};
    cairo_set_matrix(cm, &m);
    cairo_set_source(cm, pGroup);
    cairo_paint(cm);
    cairo_destroy(cm);
    cairo_surface_flush(pMask);
    BlurAlpha(cairo_image_surface_get_data(pMask), nWidth, nHeight,
              cairo_image_surface_get_stride(pMask), nRadius);
    cairo_surface_mark_dirty(pMask);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a);
    cairo_mask_surface(m_cr, pMask, x0 + dx, y0 + dy);
    cairo_restore(m_cr);
    cairo_surface_destroy(pMask);
}

template <class F>
void CCairoContext::KeepingPath(F&& fn) {
    cairo_path_t* pPath = m_bPathEmpty ? nullptr : cairo_copy_path(m_cr);
    cairo_new_path(m_cr);
    fn();
    cairo_new_path(m_cr);
    if (pPath) {
        cairo_append_path(m_cr, pPath);
        cairo_path_destroy(pPath);
    }
}

void CCairoContext::DrawPath(EPathMode nMode) {
    if (m_bPathEmpty) return;
    bool bFill = nMode != kPathStroke;
    bool bStroke = nMode == kPathStroke || nMode == kPathFillStroke || nMode == kPathEOFillStroke;
    bool bEvenOdd = nMode == kPathEOFill || nMode == kPathEOFillStroke;
    Paint([&] {
        if (bFill) {
            cairo_set_fill_rule(m_cr,
                                bEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            SetSource(m_st.fill);
            cairo_fill_preserve(m_cr);
        }
        if (bStroke) {
            SetSource(m_st.stroke);
            StrokeKeepingPath();
        }
    });
    BeginPath();
}

void CCairoContext::FillRect(const CRect& r) {
    if (!FiniteRect(r)) return;
    KeepingPath([&] {
        cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        SetSource(m_st.fill);
        Paint([&] { cairo_fill_preserve(m_cr); });
    });
}

void CCairoContext::StrokeRect(const CRect& r) {
    if (!FiniteRect(r)) return;
    KeepingPath([&] {
        cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        SetSource(m_st.stroke);
        Paint([&] { StrokeKeepingPath(); });
    });
}

void CCairoContext::StrokeKeepingPath() {
    const double fWidth = cairo_get_line_width(m_cr);
    if (cairo_get_antialias(m_cr) != CAIRO_ANTIALIAS_NONE) {
        cairo_stroke_preserve(m_cr);
        return;
    }
    double dx = fWidth, dy = fWidth;
    cairo_user_to_device_distance(m_cr, &dx, &dy);
    if (std::fabs(dx) >= 1 && std::fabs(dy) >= 1) {
        cairo_stroke_preserve(m_cr);
        return;
    }
    // One device pixel in user units along the axis that needs most.
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_device_to_user_distance(m_cr, &ux, &uy);
    cairo_device_to_user_distance(m_cr, &vx, &vy);
    const double fPixel = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
    cairo_set_line_width(m_cr, std::max(fWidth, fPixel));
    cairo_stroke_preserve(m_cr);
    cairo_set_line_width(m_cr, fWidth);
}

void CCairoContext::ClipToRect(const CRect& r) {
    if (!FiniteRect(r)) return;
    KeepingPath([&] {
        cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(m_cr);
    });
}

void CCairoContext::Clip(EFillRule nRule) {
    if (m_bPathEmpty) {
        // Clipping to an empty path leaves nothing to paint.
        cairo_rectangle(m_cr, 0, 0, 0, 0);
    }
    cairo_set_fill_rule(m_cr,
                        nRule == kFillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_cr);
    m_bPathEmpty = true;
}

void CCairoContext::DrawLinearGradient(const CGradient& g, CPoint ptStart, CPoint ptEnd,
                                       TFlags<EGradientOption> options) {
    if (g.stops.empty() || !Finite(ptStart.x, ptStart.y, ptEnd.x, ptEnd.y)) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    for (const CGradientStop& s : g.stops) {
        if (!Finite(s.location)) continue;
        const CColor& c = s.color;
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.location, 0.0, 1.0), c.r, c.g, c.b,
                                          c.a * m_st.fAlpha);
    }
    // cairo extends both ends or neither; one end alone extends both.
    cairo_pattern_set_extend(p, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    KeepingPath([&] {
        cairo_set_source(m_cr, p);
        Paint([&] { cairo_paint(m_cr); });
    });
    cairo_pattern_destroy(p);
}

void CCairoContext::DrawImage(const CImage& image, const CRect& rc, double fAlpha) {
    CRect r = rc.Standardized();
    if (image.IsEmpty() || r.IsEmpty() || !FiniteRect(r) || !Finite(fAlpha)) return;
    // The pixels are only read: cairo takes a mutable pointer for any surface.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels()));
    cairo_surface_t* pSurface = cairo_image_surface_create_for_data(
        pData, CAIRO_FORMAT_ARGB32, image.PixelWidth(), image.PixelHeight(), image.Stride());
    KeepingPath([&] {
        cairo_save(m_cr);
        bool bUnflipped = IsUnflipped(GetCTM());
        cairo_translate(m_cr, r.MinX(), bUnflipped ? r.MaxY() : r.MinY());
        cairo_scale(m_cr, r.Width() / image.PixelWidth(),
                    (bUnflipped ? -r.Height() : r.Height()) / image.PixelHeight());
        cairo_set_source_surface(m_cr, pSurface, 0, 0);
        // Scaled edges keep their colour instead of fading into the clear
        // outside (the clip below ends the image at its rectangle).
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
        double a = std::clamp(fAlpha, 0.0, 1.0) * m_st.fAlpha;
        Paint([&] {
            cairo_rectangle(m_cr, 0, 0, image.PixelWidth(), image.PixelHeight());
            cairo_clip(m_cr);
            cairo_paint_with_alpha(m_cr, a);
        });
        cairo_restore(m_cr);
    });
    cairo_surface_destroy(pSurface);
}

// --- text ---

PangoLayout* CCairoContext::Layout() {
    if (m_pLayout == nullptr) {
        m_pLayout = pango_cairo_create_layout(m_cr);
        ApplyTextOptions(pango_layout_get_context(m_pLayout));
    }
    return m_pLayout;
}

bool CCairoContext::FreshenLayout(PangoLayout* pLayout) {
    // The layout's context follows the transform only for its linear part
    // (a translation changes no glyph), and an update makes Pango shape the
    // text again, so it is updated only when that part changed.
    cairo_save(m_cr);
    if (IsUnflipped(GetCTM())) cairo_scale(m_cr, 1, -1);  // as ShowLayout turns the text
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    if (!m_bLayoutFresh || m.xx != m_layoutMatrix.xx || m.yx != m_layoutMatrix.yx ||
        m.xy != m_layoutMatrix.xy || m.yy != m_layoutMatrix.yy) {
        pango_cairo_update_layout(m_cr, pLayout);
        m_layoutMatrix = m;
        m_bLayoutFresh = true;
    }
    cairo_restore(m_cr);
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1;
}

void CCairoContext::ShowLayout(PangoLayout* pLayout, double x, double fTop, double fHeight,
                               const CColor& color) {
    cairo_save(m_cr);
    ShowLayoutUnsaved(pLayout, x, fTop, fHeight, color);
    cairo_restore(m_cr);
}

void CCairoContext::ShowLayoutUnsaved(PangoLayout* pLayout, double x, double fTop, double fHeight,
                                      const CColor& color) {
    FreshenLayout(pLayout);
    // Text stands upright whichever way y grows: in an unflipped space the
    // layout is drawn from the visual top (the larger y) downwards.
    if (IsUnflipped(GetCTM())) {
        cairo_translate(m_cr, x, fTop + fHeight);
        cairo_scale(m_cr, 1, -1);
    } else {
        cairo_translate(m_cr, x, fTop);
    }
    cairo_move_to(m_cr, 0, 0);
    SetSource(color);
    Paint([&] { pango_cairo_show_layout(m_cr, pLayout); });
}

namespace {

// The measurer tail truncation uses: Pango's, as the text is drawn with it.
// Lives for the process (main thread only, as every context).
CPangoTextMeasurer& TruncationMeasurer() {
    static CPangoTextMeasurer* s_pMeasurer = new CPangoTextMeasurer();
    return *s_pMeasurer;
}

// Each line of the text (a paragraph) as TruncateTail gives it.
std::string TailTruncatedLines(const std::string& str, const CFontDesc& font, double fWidth) {
    std::string out;
    for (size_t nStart = 0;;) {
        size_t nNewline = str.find('\n', nStart);
        size_t nEnd = nNewline == std::string::npos ? str.size() : nNewline;
        out += TruncateTail(TruncationMeasurer(), str.substr(nStart, nEnd - nStart), font, fWidth);
        if (nNewline == std::string::npos) break;
        out += '\n';
        nStart = nNewline + 1;
    }
    return out;
}

CStyledText TailTruncatedLines(const CStyledText& text, double fWidth) {
    const std::string& str = text.Text();
    CStyledText out;
    for (size_t nStart = 0;;) {
        size_t nNewline = str.find('\n', nStart);
        size_t nEnd = nNewline == std::string::npos ? str.size() : nNewline;
        CStyledText line =
            TruncateStyledTail(TruncationMeasurer(), text.Substring(nStart, nEnd - nStart), fWidth);
        for (const CTextRun& r : line.Runs())
            out.Append(line.Text().substr(r.nStart, r.nLength), r.font, r.color);
        if (nNewline == std::string::npos) break;
        const CTextRun* pRun = text.RunAt(nNewline);
        out.Append("\n", pRun->font, pRun->color);
        nStart = nNewline + 1;
    }
    return out;
}

}  // namespace

void CCairoContext::ShowInRect(PangoLayout* pLayout, const CRect& r, ETextAlign nAlignIn,
                               ELineBreak nLineBreak, const CColor& color) {
    PangoAlignment nAlign = nAlignIn == kAlignRight    ? PANGO_ALIGN_RIGHT
                            : nAlignIn == kAlignCenter ? PANGO_ALIGN_CENTER
                                                       : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(pLayout, nAlign);
    pango_layout_set_justify(pLayout, nAlignIn == kAlignJustified);
    double fShift = 0;
    switch (nLineBreak) {
        case kBreakCharWrap:
            pango_layout_set_wrap(pLayout, PANGO_WRAP_CHAR);
            break;
        case kBreakClip: {
            // No wrapping: each line runs on and is clipped; alignment is
            // applied by hand, as Pango aligns only within a wrap width.
            pango_layout_set_width(pLayout, -1);
            PangoRectangle logical;
            pango_layout_get_extents(pLayout, nullptr, &logical);
            double w = double(logical.width) / PANGO_SCALE;
            if (nAlign == PANGO_ALIGN_RIGHT) fShift = r.Width() - w;
            if (nAlign == PANGO_ALIGN_CENTER) fShift = (r.Width() - w) / 2;
            break;
        }
        case kBreakTruncateTail:
            // The lines were cut to the width already; a unit of room more
            // keeps a line measured at exactly the width from wrapping.
            pango_layout_set_width(pLayout, int(std::ceil(r.Width() * PANGO_SCALE)) + 1);
            break;
        case kBreakTruncateHead:
        case kBreakTruncateMiddle:
            // One line per paragraph, cut with an ellipsis.
            pango_layout_set_ellipsize(pLayout, nLineBreak == kBreakTruncateHead
                                                    ? PANGO_ELLIPSIZE_START
                                                    : PANGO_ELLIPSIZE_MIDDLE);
            pango_layout_set_height(pLayout, -1);
            break;
        default:
            break;
    }
    KeepingPath([&] {
        cairo_save(m_cr);
        cairo_rectangle(m_cr, r.MinX(), r.MinY(), r.Width(), r.Height());
        cairo_clip(m_cr);
        cairo_new_path(m_cr);
        ShowLayoutUnsaved(pLayout, r.MinX() + fShift, r.MinY(), r.Height(), color);
        cairo_restore(m_cr);
    });
}

bool CCairoContext::ShowFittingLine(PangoLayout* pLayout, const std::string& strUtf8,
                                    const CRect& r, const CTextStyle& style) {
    if (style.nAlign == kAlignRight || style.nAlign == kAlignCenter ||
        style.nAlign == kAlignJustified || strUtf8.find('\n') != std::string::npos)
        return false;
    SetUpLayout(pLayout, strUtf8.data(), int(strUtf8.size()), style.font, 0);
    // Under a scaling transform the layout's sizes may differ from the
    // measurer's, which decides where a line is cut.
    if (!FreshenLayout(pLayout)) return false;
    PangoRectangle logical;
    pango_layout_get_extents(pLayout, nullptr, &logical);
    if (double(logical.width) / PANGO_SCALE > r.Width() ||
        pango_layout_get_line_count(pLayout) != 1)
        return false;
    // A right-to-left line would stand at the right end of a wrap width.
    if (pango_layout_get_line_readonly(pLayout, 0)->resolved_dir != PANGO_DIRECTION_LTR)
        return false;
    ShowInRect(pLayout, r, style.nAlign, kBreakClip, style.color);
    return true;
}

void CCairoContext::DrawText(const std::string& strUtf8, const CRect& rc, const CTextStyle& style) {
    CRect r = rc.Standardized();
    if (strUtf8.empty() || r.IsEmpty() || !FiniteRect(r)) return;
    PangoLayout* pLayout = Layout();
    // Most cut-at-the-tail texts fit: one line, left-aligned, measured by
    // the layout that draws it (shaped once, not again by the measurer) and
    // drawn without a wrap width (which costs Pango a line-breaking pass),
    // as the general path would lay it out.
    if (style.nLineBreak == kBreakTruncateTail && ShowFittingLine(pLayout, strUtf8, r, style))
        return;
    if (style.nLineBreak == kBreakTruncateTail) {
        std::string s = TailTruncatedLines(strUtf8, style.font, r.Width());
        SetUpLayout(pLayout, s.data(), int(s.size()), style.font, r.Width());
    } else {
        SetUpLayout(pLayout, strUtf8.data(), int(strUtf8.size()), style.font, r.Width());
    }
    ShowInRect(pLayout, r, style.nAlign, style.nLineBreak, style.color);
}

void CCairoContext::DrawStyledText(const CStyledText& text, const CRect& rc, ETextAlign nAlign,
                                   ELineBreak nLineBreak) {
    CRect r = rc.Standardized();
    if (text.IsEmpty() || r.IsEmpty() || !FiniteRect(r)) return;
    PangoLayout* pLayout = Layout();
    if (nLineBreak == kBreakTruncateTail)
        SetUpStyledLayout(pLayout, TailTruncatedLines(text, r.Width()), r.Width(), m_st.fAlpha);
    else
        SetUpStyledLayout(pLayout, text, r.Width(), m_st.fAlpha);
    // Every run carries its colour; the source only stands behind them.
    ShowInRect(pLayout, r, nAlign, nLineBreak, text.Runs().front().color);
}

void CCairoContext::DrawTextAtPoint(const std::string& strUtf8, CPoint pt, const CFontDesc& font,
                                    const CColor& color) {
    if (strUtf8.empty() || !Finite(pt.x, pt.y)) return;
    PangoLayout* pLayout = Layout();
    SetUpLayout(pLayout, strUtf8.data(), int(strUtf8.size()), font, 0);
    PangoRectangle logical;
    pango_layout_get_extents(pLayout, nullptr, &logical);
    double fHeight = double(logical.height) / PANGO_SCALE;
    KeepingPath([&] { ShowLayout(pLayout, pt.x, pt.y, fHeight, color); });
}

// --- transparency layers ---

void CCairoContext::BeginTransparencyLayer(double fAlpha) {
    SaveGState();
    m_layerBase.push_back(m_stack.size());
    m_layerAlpha.push_back(Finite(fAlpha) ? std::clamp(fAlpha, 0.0, 1.0) : 1.0);
    cairo_push_group(m_cr);
    // Inside the layer everything paints at full alpha without shadow and
    // in the normal blend mode; the layer as a whole gets them when it is
    // composited (the group's end restores cairo's operator).
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    m_st.fAlpha = 1;
    m_st.shadow = CColor::Clear();
}

void CCairoContext::EndTransparencyLayer() {
    if (m_layerBase.empty()) return;
    // Unwind saves made inside the layer and not restored.
    while (m_stack.size() > m_layerBase.back())
        RestoreGState();
    double fLayerAlpha = m_layerAlpha.back();
    m_layerBase.pop_back();
    m_layerAlpha.pop_back();
    cairo_pattern_t* pGroup = cairo_pop_group(m_cr);
    // Back to the state saved at the start: its alpha and shadow apply.
    m_st = m_stack.back();
    cairo_set_source(m_cr, pGroup);
    double a = fLayerAlpha * m_st.fAlpha;
    Paint([&] { cairo_paint_with_alpha(m_cr, a); });
    cairo_pattern_destroy(pGroup);
    RestoreGState();
}

std::unique_ptr<IDrawContext> CCairoContext::MakeImageContext(CImage& image) {
    if (image.IsEmpty()) return nullptr;
    cairo_surface_t* pSurface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.Pixels()), CAIRO_FORMAT_ARGB32, image.PixelWidth(),
        image.PixelHeight(), image.Stride());
    cairo_t* cr = cairo_create(pSurface);
    cairo_surface_destroy(pSurface);  // cr holds it
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    auto p = std::make_unique<CCairoContext>(cr);
    cairo_destroy(cr);  // the context holds it
    return p;
}

}  // namespace tk
