// The drawing context over cairo: paints on an image surface or a window's
// surface. Stroke and fill colours, the context alpha and the shadow are
// kept beside cairo's own state and saved and restored with it; the blend
// mode is cairo's operator, part of cairo's state. Calls with
// values cairo would reject (non-finite coordinates, a transform that cannot
// be inverted, a negative dash) are ignored, so a bad value never leaves the
// context in cairo's sticky error state. Main thread only.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <vector>

#include "platform/ui/DrawContext.h"

namespace tk {

class CCairoContext : public IDrawContext {
public:
    // Paints on cr (referenced while the context lives), starting from its
    // current transform and clip.
    explicit CCairoContext(cairo_t* cr);
    ~CCairoContext() override;
    CCairoContext(const CCairoContext&) = delete;
    CCairoContext& operator=(const CCairoContext&) = delete;

    cairo_t* Cairo() const { return m_cr; }

    void SaveGState() override;
    void RestoreGState() override;
    void SetStrokeColor(const CColor& color) override { m_st.stroke = color; }
    void SetFillColor(const CColor& color) override { m_st.fill = color; }
    void SetLineWidth(double fWidth) override;
    void SetLineJoin(ELineJoin nJoin) override;
    void SetLineCap(ELineCap nCap) override;
    void SetLineDash(double fPhase, const double* pLengths, int nCount) override;
    void SetAlpha(double fAlpha) override;
    void SetShouldAntialias(bool bAntialias) override;
    // An unknown mode paints as kBlendNormal.
    void SetBlendMode(EBlendMode nMode) override;
    void SetShadow(CSize offset, double fBlur, const CColor& color) override;
    void ConcatCTM(const CAffine& t) override;
    CAffine GetCTM() const override;
    void BeginPath() override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y) override;
    void AddArc(double cx, double cy, double fRadius, double fStart, double fEnd,
                bool bClockwise) override;
    void AddRect(const CRect& r) override;
    void AddEllipseInRect(const CRect& r) override;
    void ClosePath() override;
    bool IsPathEmpty() const override { return m_bPathEmpty; }
    void DrawPath(EPathMode nMode) override;
    void FillRect(const CRect& r) override;
    void StrokeRect(const CRect& r) override;
    void ClipToRect(const CRect& r) override;
    void Clip(EFillRule nRule) override;
    void DrawLinearGradient(const CGradient& g, CPoint ptStart, CPoint ptEnd,
                            TFlags<EGradientOption> options) override;
    void DrawImage(const CImage& image, const CRect& r, double fAlpha) override;
    void DrawText(const std::string& strUtf8, const CRect& r, const CTextStyle& style) override;
    void DrawTextAtPoint(const std::string& strUtf8, CPoint pt, const CFontDesc& font,
                         const CColor& color) override;
    void DrawStyledText(const CStyledText& text, const CRect& r, ETextAlign nAlign,
                        ELineBreak nLineBreak) override;
    void BeginTransparencyLayer(double fAlpha) override;
    void EndTransparencyLayer() override;
    bool PaintsPixels() const override { return true; }
    // A cairo context over an image surface on the image's pixels.
    std::unique_ptr<IDrawContext> MakeImageContext(CImage& image) override;

private:
    struct CState {
        CColor stroke = CColor::Black();
        CColor fill = CColor::Black();
        double fAlpha = 1;
        CSize shadowOffset;
        double fShadowBlur = 0;
        CColor shadow = CColor::Clear();
    };

    void SetSource(const CColor& color);
    // Runs fnPaint (which paints with the current path or source) under the
    // shadow when one is set.
    template <class F>
    void Paint(F&& fnPaint);
    void PaintShadow(cairo_pattern_t* pGroup);
    // Strokes the current path, keeping it. Without anti-aliasing a line
    // thinner than a device pixel is drawn one pixel wide, as a hairline:
    // cairo would otherwise light no pixel for one lying on a pixel border.
    void StrokeKeepingPath();
    // Runs fn with the current path set aside and restored afterwards.
    template <class F>
    void KeepingPath(F&& fn);
    PangoLayout* Layout();
    // Brings the layout's context up to the transform text is drawn under;
    // true when that transform does not scale, rotate or mirror the text.
    bool FreshenLayout(PangoLayout* pLayout);
    void ShowLayout(PangoLayout* pLayout, double x, double fTop, double fHeight,
                    const CColor& color);
    // ShowLayout for a caller that restores the cairo state itself.
    void ShowLayoutUnsaved(PangoLayout* pLayout, double x, double fTop, double fHeight,
                           const CColor& color);
    // Draws a layout whose text is set in r, aligned and broken as given,
    // clipped to r.
    void ShowInRect(PangoLayout* pLayout, const CRect& r, ETextAlign nAlign, ELineBreak nLineBreak,
                    const CColor& color);
    // Draws a text in r when it is one left-aligned line that fits (no cut
    // needed); false, having drawn nothing, otherwise.
    bool ShowFittingLine(PangoLayout* pLayout, const std::string& strUtf8, const CRect& r,
                         const CTextStyle& style);

    cairo_t* m_cr;
    PangoLayout* m_pLayout = nullptr;  // owned; made on first use
    bool m_bLayoutFresh = false;       // m_pLayout's context matches m_layoutMatrix
    cairo_matrix_t m_layoutMatrix{};   // the transform the layout was last updated for
    CState m_st;
    std::vector<CState> m_stack;       // saved states
    std::vector<size_t> m_layerBase;   // stack depth at each open transparency layer
    std::vector<double> m_layerAlpha;  // each open layer's alpha
    bool m_bPathEmpty = true;
};

}  // namespace tk
