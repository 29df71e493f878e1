// The drawing context every view draws through: a graphics state (separate
// stroke and fill colours, line width, joins, caps, dash pattern, context
// alpha, anti-aliasing, shadow, transform, clip) saved and restored as a
// whole, paths with subpaths, and painting of paths, rectangles, gradients,
// images and text. Implementations: CDrawRecorder (keeps every call as data)
// and CCairoContext (paints with cairo). Main thread only.
//
// Conventions: angles are radians in user space, measured from +x towards
// +y; a clockwise arc runs towards decreasing angles. Text and images are
// always drawn upright, in flipped and unflipped user spaces alike: the top
// of a text rectangle is its visual top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Flags.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/StyledText.h"

namespace tk {

// Line joins and caps, numbered as the interface code gives them.
enum ELineJoin : int { kLineJoinMiter = 0, kLineJoinRound = 1, kLineJoinBevel = 2 };
enum ELineCap : int { kLineCapButt = 0, kLineCapRound = 1, kLineCapSquare = 2 };
enum EFillRule : int { kFillWinding = 0, kFillEvenOdd = 1 };
// What DrawPath paints; the fill-and-stroke modes fill first, then stroke.
enum EPathMode : int {
    kPathFill = 0,
    kPathEOFill = 1,
    kPathStroke = 2,
    kPathFillStroke = 3,
    kPathEOFillStroke = 4,
};
// Text alignment (0 left, 1 right, 2 centred, 3 justified, 4 natural).
enum ETextAlign : int {
    kAlignLeft = 0,
    kAlignRight = 1,
    kAlignCenter = 2,
    kAlignJustified = 3,
    kAlignNatural = 4,
};
// Line-break modes of text drawn in a rectangle.
enum ELineBreak : int {
    kBreakWordWrap = 0,
    kBreakCharWrap = 1,
    kBreakClip = 2,
    kBreakTruncateHead = 3,
    kBreakTruncateTail = 4,
    kBreakTruncateMiddle = 5,
};
// Options of DrawLinearGradient: paint beyond the first / last stop.
// How drawing combines with what lies below (cairo's operators of the same
// names; source-atop paints only where the destination is opaque).
enum EBlendMode : int {
    kBlendNormal = 0,
    kBlendScreen = 1,
    kBlendOverlay = 2,
    kBlendSourceAtop = 3
};

enum EGradientOption : uint32_t { kGradientExtendBefore = 1, kGradientExtendAfter = 2 };
TK_FLAG_ENUM(EGradientOption);

// The alignment or line-break mode that a number kept as data names (the
// numbers above). An unknown number gives the first mode, kAlignLeft or
// kBreakWordWrap, and is reported as a failed check.
ETextAlign TextAlignFromInt(int n);
ELineBreak LineBreakFromInt(int n);

struct CTextStyle {
    CFontDesc font;
    CColor color = CColor::Black();
    ETextAlign nAlign = kAlignLeft;
    ELineBreak nLineBreak = kBreakWordWrap;
};

struct CGradientStop {
    double location;  // 0 to 1
    CColor color;
};

struct CGradient {
    std::vector<CGradientStop> stops;  // in increasing location
};

class IDrawContext {
public:
    virtual ~IDrawContext() = default;

    // Graphics state. RestoreGState without a matching save does nothing.
    virtual void SaveGState() = 0;
    virtual void RestoreGState() = 0;
    virtual void SetStrokeColor(const CColor& color) = 0;
    virtual void SetFillColor(const CColor& color) = 0;
    virtual void SetLineWidth(double fWidth) = 0;
    virtual void SetLineJoin(ELineJoin nJoin) = 0;
    virtual void SetLineCap(ELineCap nCap) = 0;
    // Dash lengths alternate on and off, starting at fPhase into the pattern;
    // one length means equal on and off; a count of 0 clears the pattern, as
    // does a pattern with a negative length or no positive one.
    virtual void SetLineDash(double fPhase, const double* pLengths, int nCount) = 0;
    // Multiplies everything painted afterwards; part of the saved state.
    virtual void SetAlpha(double fAlpha) = 0;
    virtual void SetShouldAntialias(bool bAntialias) = 0;
    // Part of the graphics state (saved and restored with it).
    virtual void SetBlendMode(EBlendMode nMode) { (void)nMode; }
    // A shadow under everything painted afterwards; a clear colour removes it.
    virtual void SetShadow(CSize offset, double fBlur, const CColor& color) = 0;

    // Transform: the new transform applies before the current one.
    virtual void ConcatCTM(const CAffine& t) = 0;
    virtual CAffine GetCTM() const = 0;
    virtual void TranslateCTM(double dx, double dy) { ConcatCTM(CAffine::Translation(dx, dy)); }
    virtual void ScaleCTM(double sx, double sy) { ConcatCTM(CAffine::Scale(sx, sy)); }
    virtual void RotateCTM(double fRadians) { ConcatCTM(CAffine::Rotation(fRadians)); }

    // Path. Painting and clipping consume the current path.
    virtual void BeginPath() = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
    virtual void AddArc(double cx, double cy, double fRadius, double fStart, double fEnd,
                        bool bClockwise) = 0;
    virtual void AddRect(const CRect& r) = 0;
    virtual void AddEllipseInRect(const CRect& r) = 0;
    virtual void ClosePath() = 0;
    virtual bool IsPathEmpty() const = 0;

    // Painting.
    virtual void DrawPath(EPathMode nMode) = 0;
    void StrokePath() { DrawPath(kPathStroke); }
    void FillPath(EFillRule nRule = kFillWinding) {
        DrawPath(nRule == kFillEvenOdd ? kPathEOFill : kPathFill);
    }
    // These leave the current path alone.
    virtual void FillRect(const CRect& r) = 0;
    virtual void StrokeRect(const CRect& r) = 0;
    // Strokes the segments (p[0], p[1]), (p[2], p[3]) ...; an odd last point
    // is ignored.
    void StrokeLineSegments(const CPoint* pPoints, int nCount);

    // Clipping only ever narrows; RestoreGState widens it again.
    virtual void ClipToRect(const CRect& r) = 0;
    virtual void Clip(EFillRule nRule) = 0;  // clips to the current path

    // Fills the clip area with the gradient running from start to end.
    virtual void DrawLinearGradient(const CGradient& g, CPoint ptStart, CPoint ptEnd,
                                    TFlags<EGradientOption> options) = 0;
    // Fills r with the gradient at fAngle degrees (90: the first stop at the
    // visual bottom in an unflipped space; use -90 in a flipped one).
    void FillRectWithGradient(const CRect& r, const CGradient& g, double fAngleDegrees);
    // Draws the image scaled into r, upright, at fAlpha times the context alpha.
    virtual void DrawImage(const CImage& image, const CRect& r, double fAlpha = 1) = 0;

    // Text in a rectangle: laid out from the rectangle's top with the style's
    // alignment and line-break mode, clipped to the rectangle. Tail
    // truncation sets each line (paragraph) as TruncateTail gives it for the
    // rectangle's width, so the characters drawn are exactly its result.
    virtual void DrawText(const std::string& strUtf8, const CRect& r, const CTextStyle& style) = 0;
    // Styled text in a rectangle, laid out and clipped as DrawText lays out
    // text of one style, each run in its own font and colour; tail
    // truncation as TruncateStyledTail gives it.
    virtual void DrawStyledText(const CStyledText& text, const CRect& r, ETextAlign nAlign,
                                ELineBreak nLineBreak) = 0;
    // One line of text whose top-left (flipped) or bottom-left (unflipped)
    // corner is at pt.
    virtual void DrawTextAtPoint(const std::string& strUtf8, CPoint pt, const CFontDesc& font,
                                 const CColor& color) = 0;

    // Everything between the two calls is composited as one group at fAlpha.
    virtual void BeginTransparencyLayer(double fAlpha) = 0;
    virtual void EndTransparencyLayer() = 0;

    // Whether the context paints pixels, so that a picture painted before
    // may stand for drawing calls; the recorder (the base) keeps the calls.
    virtual bool PaintsPixels() const { return false; }
    // A context of the same kind that paints into image (one unit a pixel,
    // from its top left, y down), referencing it until the context goes;
    // the pixels are complete only then. Null (the base) when this kind
    // cannot paint into an image.
    virtual std::unique_ptr<IDrawContext> MakeImageContext(CImage& image) {
        (void)image;
        return nullptr;
    }
};

// True when y grows upwards on the device for this transform (an unflipped
// user space on a top-down surface).
inline bool IsUnflipped(const CAffine& ctm) {
    return ctm.a * ctm.d - ctm.b * ctm.c < 0;
}

// Saves the state on construction and restores it on destruction.
class CSaveGState {
public:
    explicit CSaveGState(IDrawContext& ctx) : m_ctx(ctx) { m_ctx.SaveGState(); }
    ~CSaveGState() { m_ctx.RestoreGState(); }
    CSaveGState(const CSaveGState&) = delete;
    CSaveGState& operator=(const CSaveGState&) = delete;

private:
    IDrawContext& m_ctx;
};

}  // namespace tk
