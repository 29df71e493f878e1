// A drawing context that paints nothing and keeps every call as data, so a
// test can compare the draw list of a view at chosen points. It follows the
// transform (GetCTM answers as a painting context would), the blend mode
// (both saved and restored with the state) and whether a path is open;
// nothing else of the state is interpreted.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/DrawContext.h"

namespace tk {

// One recorded call: its name, its numbers in the order of the call's
// arguments (a colour as r, g, b, a; a rectangle as x, y, w, h) and its text.
struct CDrawCall {
    std::string op;
    std::vector<double> args;
    std::string text;

    // "op(a,b,...)" with numbers in the shortest form that reads back the
    // same, and a text argument last in quotes.
    std::string ToString() const;
};

class CDrawRecorder : public IDrawContext {
public:
    CDrawRecorder() = default;
    // Starts with this transform, as a window would hand it to its views.
    explicit CDrawRecorder(const CAffine& ctmBase) : m_ctm(ctmBase) {}

    const std::vector<CDrawCall>& Calls() const { return m_calls; }
    // Every call as ToString gives it.
    std::vector<std::string> Strings() const;
    // The calls named op, as strings, in order.
    std::vector<std::string> StringsOf(const std::string& op) const;
    void Clear() { m_calls.clear(); }
    // The blend mode in effect now, as painting would use it.
    EBlendMode BlendMode() const { return m_nBlend; }

    void SaveGState() override;
    void RestoreGState() override;
    void SetStrokeColor(const CColor& color) override;
    void SetFillColor(const CColor& color) override;
    void SetLineWidth(double fWidth) override;
    void SetLineJoin(ELineJoin nJoin) override;
    void SetLineCap(ELineCap nCap) override;
    void SetLineDash(double fPhase, const double* pLengths, int nCount) override;
    void SetAlpha(double fAlpha) override;
    void SetShouldAntialias(bool bAntialias) override;
    // Recorded as the mode's number.
    void SetBlendMode(EBlendMode nMode) override;
    void SetShadow(CSize offset, double fBlur, const CColor& color) override;
    void ConcatCTM(const CAffine& t) override;
    CAffine GetCTM() const override { return m_ctm; }
    void TranslateCTM(double dx, double dy) override;
    void ScaleCTM(double sx, double sy) override;
    void RotateCTM(double fRadians) override;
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
    // Recorded as the rectangle, the alignment and the line-break mode, then
    // per run its start, length, font size, boldness and colour.
    void DrawStyledText(const CStyledText& text, const CRect& r, ETextAlign nAlign,
                        ELineBreak nLineBreak) override;
    void BeginTransparencyLayer(double fAlpha) override;
    void EndTransparencyLayer() override;

private:
    void Add(const char* op, std::vector<double> args, std::string text = std::string());

    std::vector<CDrawCall> m_calls;
    struct CSaved {
        CAffine ctm;
        EBlendMode nBlend;
    };

    CAffine m_ctm;
    EBlendMode m_nBlend = kBlendNormal;
    std::vector<CSaved> m_stack;  // the interpreted part of the saved states
    bool m_bPathEmpty = true;
};

}  // namespace tk
