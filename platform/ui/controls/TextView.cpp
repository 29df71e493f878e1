/*
 * Holds the text, selection and temporary colours of a text view in one model, and either mirrors
 * them to a native host or edits and draws them itself. Callers give positions in characters;
 * Clamp cuts them to the text and ByteOf turns them into byte offsets into the UTF-8 string.
 * Setters update the model first and then push to the host, while HostTextChanged and HostSelected
 * bring the host's changes back without echoing them. Without a host, KeyDown edits through
 * ReplaceCurrent and DrawRect paints line by line. m_nChars caches the length, so it must be
 * renewed with m_strText before anything is clamped.
 */
#include "platform/ui/controls/TextView.h"

#include <algorithm>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/StyledText.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

namespace {

constexpr double kInset = 2;  // between the frame and the text

// Steps with NextChar just as ByteOf does, so lengths and offsets agree on what one character is.
size_t CountChars(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        NextChar(s, &i);
    return n;
}

}  // namespace

// Null is a valid answer: CTextView then falls back to its own drawing and key handling.
std::unique_ptr<ITextViewHost> IControlServices::CreateTextViewHost(CTextView*) {
    return nullptr;
}

// The host starts out knowing nothing of the member defaults, so the style is pushed once here.
CTextView::CTextView(const CRect& frame) : CNativeHostedView(frame) {
    if (IControlServices* p = ControlServices()) m_pHost = p->CreateTextViewHost(this);
    PushStyle();
}

// m_pHost is declared before the text and the ranges, so it would otherwise be destroyed after
// them. Dropping it first means a report made while the host goes still finds those members alive.
CTextView::~CTextView() {
    m_pHost.reset();
}

// --- text ---

size_t CTextView::ByteOf(size_t nChar) const {
    // Walks from the start, so the cost grows with the position. A position past the end gives the
    // size in bytes. In "éa", where é takes two bytes, character 1 is at byte 2.
    size_t i = 0;
    for (size_t n = 0; n < nChar && i < m_strText.size(); ++n)
        NextChar(m_strText, &i);
    return i;
}

// The length is compared with what is left after the start, not through End(), so a huge nLength
// cannot overflow the sum. With 10 characters, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
CTextRange CTextView::Clamp(CTextRange r) const {
    size_t nFrom = std::min(r.nLocation, m_nChars);
    return {nFrom, std::min(r.nLength, m_nChars - nFrom)};
}

void CTextView::SetString(const std::string& strUtf8) {
    TK_CHECK_MAIN_THREAD();
    m_strText = strUtf8;
    m_nChars = CountChars(m_strText);
    m_colors.clear();
    m_ranges = {CTextRange{m_nChars, 0}};
    // The text goes first because the selection that follows is a position in the new text.
    if (m_pHost && !m_bFromHost) {
        m_pHost->SetText(m_strText);
        m_pHost->SetTemporaryColors({});
        m_pHost->SetSelection(m_ranges.front());
    }
    SetNeedsDisplay();
    if (m_pDelegate) m_pDelegate->TextViewDidChangeSelection(this);
}

std::string CTextView::Substring(CTextRange range) const {
    CTextRange r = Clamp(range);
    size_t nFrom = ByteOf(r.nLocation);
    return m_strText.substr(nFrom, ByteOf(r.End()) - nFrom);
}

// Only the current range counts here; further selected ranges are not joined in.
std::string CTextView::SelectedText() const {
    return Substring(m_ranges.front());
}

void CTextView::SetFont(const CFontDesc& font) {
    m_font = font;
    PushStyle();
    SetNeedsDisplay();
}

void CTextView::SetTextColor(const CColor& color) {
    m_text = color;
    PushStyle();
    SetNeedsDisplay();
}

void CTextView::SetBackgroundColor(const CColor& color) {
    m_background = color;
    PushStyle();
    SetNeedsDisplay();
}

// Not pushed to the host, since SetStyle carries no selection colour; only DrawRect uses it.
void CTextView::SetSelectionColor(const CColor& color) {
    m_selection = color;
    SetNeedsDisplay();
}

// Without a host, KeyDown reads this flag after the arrow keys, so the caret still moves in a
// read-only view.
void CTextView::SetEditable(bool b) {
    m_bEditable = b;
    PushStyle();
}

void CTextView::PushStyle() {
    if (m_pHost) m_pHost->SetStyle(m_font, m_text, m_background, m_bEditable);
}

// --- selection ---

void CTextView::SetSelectedRanges(const std::vector<CTextRange>& ranges) {
    TK_CHECK_MAIN_THREAD();
    m_ranges.clear();
    for (const CTextRange& r : ranges)
        m_ranges.push_back(Clamp(r));
    // Restores the rule that m_ranges has a first element; SelectedRange, DrawRect and KeyDown
    // call front() without checking.
    if (m_ranges.empty()) m_ranges.push_back({m_nChars, 0});
    if (m_pHost && !m_bFromHost) m_pHost->SetSelection(m_ranges.front());
    SetNeedsDisplay();
    // Told last, when the model and the host already hold the new selection, so a delegate that
    // reads them back sees the final state.
    if (m_pDelegate) m_pDelegate->TextViewDidChangeSelection(this);
}

// --- temporary colours ---

void CTextView::SetTemporaryForegroundColor(const CColor& color, CTextRange range) {
    TK_CHECK_MAIN_THREAD();
    CTextRange r = Clamp(range);
    if (r.nLength == 0) return;
    // Clearing the range first keeps the spans disjoint, so the new colour replaces an older one
    // instead of overlapping it. The insert below goes before the first span that starts later,
    // which keeps text order.
    RemoveTemporaryForegroundColor(r);
    auto it = std::find_if(m_colors.begin(), m_colors.end(),
                           [&](const CColorSpan& s) { return s.range.nLocation > r.nLocation; });
    m_colors.insert(it, {r, color});
    PushColors();
    SetNeedsDisplay();
}

// Each span can leave a piece on either side of the hole. Removing characters 3 to 5 (end
// excluded) from a span over 1 to 8 leaves 1 to 3 and 5 to 8; a span wholly inside the hole leaves
// nothing.
void CTextView::RemoveTemporaryForegroundColor(CTextRange range) {
    CTextRange r = Clamp(range);
    if (r.nLength == 0) return;
    std::vector<CColorSpan> kept;
    for (const CColorSpan& s : m_colors) {
        // What lies before and after the removed range stays.
        if (s.range.nLocation < r.nLocation)
            kept.push_back(
                {{s.range.nLocation, std::min(s.range.End(), r.nLocation) - s.range.nLocation},
                 s.color});
        if (s.range.End() > r.End()) {
            size_t nFrom = std::max(s.range.nLocation, r.End());
            kept.push_back({{nFrom, s.range.End() - nFrom}, s.color});
        }
    }
    m_colors = std::move(kept);
    PushColors();
    SetNeedsDisplay();
}

// The end of a span is excluded, and as spans are disjoint the first hit is the only one. pColor
// may be null when only the answer matters.
bool CTextView::TemporaryForegroundColorAt(size_t n, CColor* pColor) const {
    for (const CColorSpan& s : m_colors)
        if (n >= s.range.nLocation && n < s.range.End()) {
            if (pColor) *pColor = s.color;
            return true;
        }
    return false;
}

void CTextView::ShiftColors(size_t nAt, size_t nRemoved, size_t nInserted) {
    std::vector<CColorSpan> kept;
    for (CColorSpan s : m_colors) {
        // Characters removed lose their colour; those after move along;
        // inserted text takes none.
        size_t nFrom = s.range.nLocation, nTo = s.range.End();
        auto Map = [&](size_t n) {
            if (n <= nAt) return n;
            if (n <= nAt + nRemoved) return nAt;
            return n - nRemoved + nInserted;
        };
        size_t a = Map(nFrom), b = Map(nTo);
        // Example: a span over 2 to 8, with two characters at 4 replaced by three. The part 2 to 4
        // stays, and the two characters left after the edit move to 7 to 9, so the span splits in
        // two around the new text.
        if (nFrom < nAt && nTo > nAt) {  // the edit falls inside: keep the part before
            kept.push_back({{nFrom, nAt - nFrom}, s.color});
            if (nTo > nAt + nRemoved)
                kept.push_back({{nAt + nInserted, nTo - nAt - nRemoved}, s.color});
            continue;
        }
        if (b > a) kept.push_back({{a, b - a}, s.color});
    }
    m_colors = std::move(kept);
}

// Sends the whole list each time, because the host's call replaces its colours rather than adding
// to them.
void CTextView::PushColors() {
    if (!m_pHost) return;
    std::vector<ITextViewHost::CColoredRange> v;
    v.reserve(m_colors.size());
    for (const CColorSpan& s : m_colors)
        v.push_back({s.range, s.color});
    m_pHost->SetTemporaryColors(v);
}

// --- editing without a native view ---

void CTextView::ReplaceCurrent(const std::string& s) {
    // The range is within the text, as SetSelectedRanges and HostTextChanged clamp it, so the
    // subtraction from m_nChars below cannot wrap.
    CTextRange r = m_ranges.front();
    size_t nFrom = ByteOf(r.nLocation), nTo = ByteOf(r.End());
    m_strText.replace(nFrom, nTo - nFrom, s);
    size_t nInserted = CountChars(s);
    m_nChars = m_nChars - r.nLength + nInserted;
    // Text, count and colours must all be in their new state before SetSelectedRanges, which
    // clamps against m_nChars and calls the delegate. That call also reduces several selected
    // ranges to one caret after the inserted text.
    ShiftColors(r.nLocation, r.nLength, nInserted);
    SetSelectedRanges({{r.nLocation + nInserted, 0}});
    if (m_pDelegate) m_pDelegate->TextDidChange(this);
}

bool CTextView::BecomeFirstResponder() {
    if (m_pHost) m_pHost->Focus();
    return true;
}

void CTextView::KeyDown(const CEvent& e) {
    if (m_pHost) return;  // the native view edits
    CTextRange r = m_ranges.front();
    bool bShift = e.nFlags.Has(kFlagShift);
    switch (e.nKeyCode) {
        // With the range {3, 2}, plain Left puts the caret at 3 and plain Right at 5, the two ends
        // of the selection. Shift grows the range instead, to {2, 3} or {3, 3}. The comparisons
        // add or subtract 0 at the ends of the text, so the unsigned position cannot wrap below 0.
        case kKeyLeftArrow:
            if (bShift && r.nLocation > 0)
                SetSelectedRange({r.nLocation - 1, r.nLength + 1});
            else if (!bShift)
                SetSelectedRange({r.nLength ? r.nLocation : r.nLocation - (r.nLocation > 0), 0});
            return;
        case kKeyRightArrow:
            if (bShift)
                SetSelectedRange({r.nLocation, r.nLength + (r.End() < m_nChars)});
            else
                SetSelectedRange({r.nLength ? r.End() : std::min(r.End() + 1, m_nChars), 0});
            return;
        default:
            break;
    }
    if (!m_bEditable) return;
    if (e.nKeyCode == kKeyDelete || e.nKeyCode == kKeyForwardDelete) {
        if (r.nLength == 0) {
            bool bBack = e.nKeyCode == kKeyDelete;
            if (bBack ? r.nLocation == 0 : r.nLocation >= m_nChars) return;
            // With nothing selected, the neighbouring character becomes the current range, and the
            // one replacing step then serves both cases. It is written directly, so the delegate
            // hears only of the caret's final place.
            m_ranges.front() = bBack ? CTextRange{r.nLocation - 1, 1} : CTextRange{r.nLocation, 1};
        }
        ReplaceCurrent("");
        return;
    }
    if (e.nKeyCode == kKeyReturn || e.nKeyCode == kKeyPadEnter) {
        ReplaceCurrent("\n");
        return;
    }
    const std::string& s = e.strCharacters;
    // Control characters (Esc, Tab, the function keys' private ones) type
    // nothing here.
    if (s.empty() || static_cast<unsigned char>(s[0]) < 0x20 || s[0] == 0x7f) return;
    // A letter pressed with Control or Command is a command, not typing, and must not replace the
    // selection.
    if (e.nFlags.Has(kFlagControl) || e.nFlags.Has(kFlagCommand)) return;
    ReplaceCurrent(s);
}

// A delegate consumes the event: it does not travel on to the base class.
void CTextView::KeyUp(const CEvent& e) {
    if (m_pDelegate) {
        m_pDelegate->TextViewKeyUp(this, e);
        return;
    }
    CView::KeyUp(e);
}

// --- drawing and placement ---

CRect CTextView::TextRect() const {
    return Bounds().Inset(kInset, kInset);
}

void CTextView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    ctx.SetFillColor(m_background);
    ctx.FillRect(rDirty);
    if (m_pHost) {
        // The native view shows the text. A draw follows every change of the
        // window's layout: the native view follows from the loop, never
        // inside a paint.
        TRef<CTextView> keep(this);
        // The task holds a strong reference, so the view is still alive when the loop gets to it.
        CRunLoop::Main().Post([keep] { keep->UpdatePlacement(); });
        return;
    }
    ITextMeasurer& m = TextMeasurer();
    CRect rText = TextRect();
    // At least 1, because with a zero height y would never pass the bottom edge and the loop would
    // lay out the entire text on one spot.
    double fLine = std::max(1.0, m.MeasureLine("Ag", m_font).height);
    CTextRange sel = m_ranges.front();
    size_t nLineStart = 0;  // in characters
    size_t nPos = 0;        // in bytes
    // The comparison includes the size itself, so an empty text, or one ending in a newline, still
    // gets its last empty line.
    for (int nLine = 0; nPos <= m_strText.size(); ++nLine) {
        size_t nEnd = m_strText.find('\n', nPos);
        if (nEnd == std::string::npos) nEnd = m_strText.size();
        std::string strLine = m_strText.substr(nPos, nEnd - nPos);
        size_t nLineChars = CountChars(strLine);
        double y = rText.MinY() + nLine * fLine;
        if (y > rText.MaxY()) break;
        // The current range's part of this line, highlighted.
        size_t a = std::max(sel.nLocation, nLineStart);
        size_t b = std::min(sel.End(), nLineStart + nLineChars);
        if (sel.nLength > 0 && a < b) {
            auto XOf = [&](size_t nChar) {
                size_t i = 0;
                for (size_t n = 0; n < nChar; ++n)
                    NextChar(strLine, &i);
                return m.MeasureLine(strLine.substr(0, i), m_font).width;
            };
            double x0 = XOf(a - nLineStart), x1 = XOf(b - nLineStart);
            ctx.SetFillColor(m_selection);
            ctx.FillRect(CRect(rText.MinX() + x0, y, x1 - x0, fLine));
        }
        if (!strLine.empty()) {
            CStyledText text(strLine, m_font, m_text);
            // Byte offsets of the line's characters for the colour runs.
            for (const CColorSpan& s : m_colors) {
                size_t ca = std::max(s.range.nLocation, nLineStart);
                size_t cb = std::min(s.range.End(), nLineStart + nLineChars);
                if (ca >= cb) continue;
                size_t ba = 0, bb = 0;
                // Walks characters (n) and bytes (i) together. The step at i equal to the size is
                // needed for a run that reaches the line's end. In "éa", a span over character 1
                // gives ba = 2 and bb = 3.
                for (size_t n = 0, i = 0; i <= strLine.size(); ++n) {
                    if (n == ca - nLineStart) ba = i;
                    if (n == cb - nLineStart) {
                        bb = i;
                        break;
                    }
                    if (i == strLine.size()) break;
                    NextChar(strLine, &i);
                }
                text.SetColor(ba, bb - ba, s.color);
            }
            ctx.DrawStyledText(text, CRect(rText.MinX(), y, rText.Width(), fLine), kAlignLeft,
                               kBreakClip);
        }
        // The extra one stands for the newline, which strLine leaves out but which counts as a
        // character of the text.
        nLineStart += nLineChars + 1;
        nPos = nEnd + 1;
    }
}

bool CTextView::PlaceNative(const CRect& rWindow, bool bShow) {
    if (!m_pHost) return false;
    m_pHost->Place(rWindow, bShow);
    return true;
}

void CTextView::ViewDidMoveToWindow() {
    UpdatePlacement();
}

void CTextView::SetFrame(const CRect& frame) {
    CView::SetFrame(frame);
    UpdatePlacement();
}

// --- from the host ---

void CTextView::HostTextChanged(const std::string& strUtf8) {
    // The host keeps its tags on the characters as they move; the model's
    // spans follow by the change's place (the longest common prefix and
    // suffix of the old and new text).
    size_t nPrefix = 0, nOldLen = m_strText.size(), nNewLen = strUtf8.size();
    while (nPrefix < nOldLen && nPrefix < nNewLen && m_strText[nPrefix] == strUtf8[nPrefix])
        ++nPrefix;
    size_t nSuffix = 0;
    // Bounded by what the prefix left over, so the two never overlap. From "aa" to "aaa" the
    // prefix takes 2 and the suffix 0, which gives one character inserted at 2.
    while (nSuffix < nOldLen - nPrefix && nSuffix < nNewLen - nPrefix &&
           m_strText[nOldLen - 1 - nSuffix] == strUtf8[nNewLen - 1 - nSuffix])
        ++nSuffix;
    // Back to character boundaries.
    auto IsCont = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // Different characters can share bytes: é (C3 A9) and è (C3 A8) agree in the first, so nPrefix
    // stops at 1, inside the character. Stepping back to 0 makes it one character removed and one
    // inserted.
    while (nPrefix > 0 && nPrefix < nOldLen && IsCont(m_strText[nPrefix]))
        --nPrefix;
    while (nSuffix > 0 && IsCont(m_strText[nOldLen - nSuffix]))
        --nSuffix;
    size_t nAt = CountChars(m_strText.substr(0, nPrefix));
    size_t nRemoved = CountChars(m_strText.substr(nPrefix, nOldLen - nPrefix - nSuffix));
    size_t nInserted = CountChars(strUtf8.substr(nPrefix, nNewLen - nPrefix - nSuffix));
    // Replaced only now, since the counts above are taken from the old text.
    m_strText = strUtf8;
    m_nChars = CountChars(m_strText);
    ShiftColors(nAt, nRemoved, nInserted);
    // Keeps the ranges valid for the shorter text until the host reports its own selection.
    for (CTextRange& r : m_ranges)
        r = Clamp(r);
    SetNeedsDisplay();
    if (m_pDelegate) m_pDelegate->TextDidChange(this);
}

void CTextView::HostSelected(CTextRange range) {
    // Stops a report that changes nothing from reaching the delegate.
    if (range == m_ranges.front() && m_ranges.size() == 1) return;
    m_bFromHost = true;
    // The delegate runs inside SetSelectedRanges and may drop the last other reference; the flag
    // is still written afterwards.
    TRef<CTextView> keep(this);
    SetSelectedRanges({range});
    m_bFromHost = false;
}

}  // namespace tk
