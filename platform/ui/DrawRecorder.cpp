/*
 * Logs each drawing call as a CDrawCall, an op name with a flat list of doubles and sometimes a
 * text, appended through Add. Beside the log it keeps a little live state: the transform, the
 * blend mode, a stack of saved pairs of the two and a flag for an empty path. Calls that touch
 * this state update it and are logged as well, with coordinates as the caller gave them, not
 * transformed. Text is made only on request, when Strings or StringsOf runs ToString over the log.
 */
#include "platform/ui/DrawRecorder.h"

#include <charconv>

namespace tk {

namespace {

std::string Number(double v) {
    // The shortest text that reads back the same keeps lists readable.
    char buf[32];
    // No precision is passed, so 1.0 comes out as 1 and 0.5 as 0.5. The shortest form of a double
    // needs at most 24 characters, so it fits.
    auto [pEnd, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no closing zero; the string has to be cut at pEnd.
    return ec == std::errc() ? std::string(buf, pEnd) : std::string("?");
}

std::vector<double> Rgba(const CColor& c) {
    return {c.r, c.g, c.b, c.a};
}

std::vector<double> Rect(const CRect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

}  // namespace

// MoveTo with 1 and 2.5 gives MoveTo(1,2.5); a call without arguments keeps its parentheses, as in
// ClosePath().
std::string CDrawCall::ToString() const {
    std::string s = op + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        s += Number(args[i]);
    }
    // Empty text is left out altogether, so such a call prints like one that has no text.
    if (!text.empty()) s += (args.empty() ? "\"" : ",\"") + text + "\"";
    return s + ")";
}

std::vector<std::string> CDrawRecorder::Strings() const {
    std::vector<std::string> v;
    v.reserve(m_calls.size());
    for (const CDrawCall& c : m_calls)
        v.push_back(c.ToString());
    return v;
}

std::vector<std::string> CDrawRecorder::StringsOf(const std::string& op) const {
    std::vector<std::string> v;
    for (const CDrawCall& c : m_calls)
        if (c.op == op) v.push_back(c.ToString());
    return v;
}

void CDrawRecorder::Add(const char* op, std::vector<double> args, std::string text) {
    m_calls.push_back({op, std::move(args), std::move(text)});
}

// Only the transform and the blend mode are stacked. The path flag is not, so a path begun before
// a restore still counts as open after it.
void CDrawRecorder::SaveGState() {
    m_stack.push_back({m_ctm, m_nBlend});
    Add("SaveGState", {});
}

// A restore without a matching save changes no state but is still logged, so the list shows the
// imbalance.
void CDrawRecorder::RestoreGState() {
    if (!m_stack.empty()) {
        m_ctm = m_stack.back().ctm;
        m_nBlend = m_stack.back().nBlend;
        m_stack.pop_back();
    }
    Add("RestoreGState", {});
}

void CDrawRecorder::SetStrokeColor(const CColor& color) {
    Add("SetStrokeColor", Rgba(color));
}
void CDrawRecorder::SetFillColor(const CColor& color) {
    Add("SetFillColor", Rgba(color));
}
void CDrawRecorder::SetLineWidth(double fWidth) {
    Add("SetLineWidth", {fWidth});
}
void CDrawRecorder::SetLineJoin(ELineJoin nJoin) {
    Add("SetLineJoin", {double(nJoin)});
}
void CDrawRecorder::SetLineCap(ELineCap nCap) {
    Add("SetLineCap", {double(nCap)});
}

// A null pLengths or a count of zero or less records the phase alone. Phase 0 with lengths 4 and 2
// gives SetLineDash(0,4,2).
void CDrawRecorder::SetLineDash(double fPhase, const double* pLengths, int nCount) {
    std::vector<double> args{fPhase};
    for (int i = 0; pLengths != nullptr && i < nCount; ++i)
        args.push_back(pLengths[i]);
    Add("SetLineDash", std::move(args));
}

void CDrawRecorder::SetAlpha(double fAlpha) {
    Add("SetAlpha", {fAlpha});
}
void CDrawRecorder::SetShouldAntialias(bool bAntialias) {
    Add("SetShouldAntialias", {bAntialias ? 1.0 : 0.0});
}

void CDrawRecorder::SetBlendMode(EBlendMode nMode) {
    m_nBlend = nMode;
    Add("SetBlendMode", {double(nMode)});
}

void CDrawRecorder::SetShadow(CSize offset, double fBlur, const CColor& color) {
    Add("SetShadow", {offset.width, offset.height, fBlur, color.r, color.g, color.b, color.a});
}

// The new transform goes in front of the current one, so points meet the latest call first. After
// TranslateCTM(10,0) and ScaleCTM(2,2), the point (1,1) is scaled to (2,2) and then moved to
// (12,2); the other order would give (22,2).
void CDrawRecorder::ConcatCTM(const CAffine& t) {
    m_ctm = t.Then(m_ctm);
    Add("ConcatCTM", {t.a, t.b, t.c, t.d, t.tx, t.ty});
}

void CDrawRecorder::TranslateCTM(double dx, double dy) {
    m_ctm = CAffine::Translation(dx, dy).Then(m_ctm);
    Add("TranslateCTM", {dx, dy});
}

void CDrawRecorder::ScaleCTM(double sx, double sy) {
    m_ctm = CAffine::Scale(sx, sy).Then(m_ctm);
    Add("ScaleCTM", {sx, sy});
}

void CDrawRecorder::RotateCTM(double fRadians) {
    m_ctm = CAffine::Rotation(fRadians).Then(m_ctm);
    Add("RotateCTM", {fRadians});
}

void CDrawRecorder::BeginPath() {
    m_bPathEmpty = true;
    Add("BeginPath", {});
}

void CDrawRecorder::MoveTo(double x, double y) {
    m_bPathEmpty = false;
    Add("MoveTo", {x, y});
}

void CDrawRecorder::LineTo(double x, double y) {
    m_bPathEmpty = false;
    Add("LineTo", {x, y});
}

void CDrawRecorder::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    m_bPathEmpty = false;
    Add("CurveTo", {x1, y1, x2, y2, x, y});
}

void CDrawRecorder::AddArc(double cx, double cy, double fRadius, double fStart, double fEnd,
                           bool bClockwise) {
    m_bPathEmpty = false;
    Add("AddArc", {cx, cy, fRadius, fStart, fEnd, bClockwise ? 1.0 : 0.0});
}

void CDrawRecorder::AddRect(const CRect& r) {
    m_bPathEmpty = false;
    Add("AddRect", Rect(r));
}

void CDrawRecorder::AddEllipseInRect(const CRect& r) {
    m_bPathEmpty = false;
    Add("AddEllipseInRect", Rect(r));
}

// Leaves the flag alone: closing an empty path does not make it non-empty.
void CDrawRecorder::ClosePath() {
    Add("ClosePath", {});
}

// Painting uses up the path, so IsPathEmpty is true afterwards, whatever the mode. FillRect and
// StrokeRect take their own rectangle and leave the flag as it was.
void CDrawRecorder::DrawPath(EPathMode nMode) {
    m_bPathEmpty = true;
    Add("DrawPath", {double(nMode)});
}

void CDrawRecorder::FillRect(const CRect& r) {
    Add("FillRect", Rect(r));
}
void CDrawRecorder::StrokeRect(const CRect& r) {
    Add("StrokeRect", Rect(r));
}
void CDrawRecorder::ClipToRect(const CRect& r) {
    Add("ClipToRect", Rect(r));
}

// Uses up the path as DrawPath does, unlike ClipToRect.
void CDrawRecorder::Clip(EFillRule nRule) {
    m_bPathEmpty = true;
    Add("Clip", {double(nRule)});
}

void CDrawRecorder::DrawLinearGradient(const CGradient& g, CPoint ptStart, CPoint ptEnd,
                                       TFlags<EGradientOption> options) {
    std::vector<double> args{ptStart.x, ptStart.y, ptEnd.x, ptEnd.y, double(options.ToBits())};
    // Five numbers per stop follow the five fixed ones, so two stops make 15 in all.
    for (const CGradientStop& s : g.stops)
        args.insert(args.end(), {s.location, s.color.r, s.color.g, s.color.b, s.color.a});
    Add("DrawLinearGradient", std::move(args));
}

// Of the image only its pixel size is kept, so two images of equal size drawn alike give equal
// records.
void CDrawRecorder::DrawImage(const CImage& image, const CRect& r, double fAlpha) {
    Add("DrawImage", {r.origin.x, r.origin.y, r.size.width, r.size.height, fAlpha,
                      double(image.PixelWidth()), double(image.PixelHeight())});
}

// The font enters by size and boldness; its family is not recorded, so a change of family alone
// does not show in the list.
void CDrawRecorder::DrawText(const std::string& strUtf8, const CRect& r, const CTextStyle& style) {
    const CColor& c = style.color;
    Add("DrawText",
        {r.origin.x, r.origin.y, r.size.width, r.size.height, style.font.size,
         style.font.bold ? 1.0 : 0.0, double(style.nAlign), double(style.nLineBreak), c.r, c.g, c.b,
         c.a},
        strUtf8);
}

void CDrawRecorder::DrawTextAtPoint(const std::string& strUtf8, CPoint pt, const CFontDesc& font,
                                    const CColor& color) {
    Add("DrawTextAtPoint",
        {pt.x, pt.y, font.size, font.bold ? 1.0 : 0.0, color.r, color.g, color.b, color.a},
        strUtf8);
}

void CDrawRecorder::DrawStyledText(const CStyledText& text, const CRect& r, ETextAlign nAlign,
                                   ELineBreak nLineBreak) {
    std::vector<double> args{r.origin.x,    r.origin.y,     r.size.width,
                             r.size.height, double(nAlign), double(nLineBreak)};
    // Each run adds eight numbers to the six above, so two runs make 22.
    for (const CTextRun& run : text.Runs()) {
        const CColor& c = run.color;
        args.insert(args.end(), {double(run.nStart), double(run.nLength), run.font.size,
                                 run.font.bold ? 1.0 : 0.0, c.r, c.g, c.b, c.a});
    }
    Add("DrawStyledText", std::move(args), text.Text());
}

void CDrawRecorder::BeginTransparencyLayer(double fAlpha) {
    Add("BeginTransparencyLayer", {fAlpha});
}

void CDrawRecorder::EndTransparencyLayer() {
    Add("EndTransparencyLayer", {});
}

}  // namespace tk
