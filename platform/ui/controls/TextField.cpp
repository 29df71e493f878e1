#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Utf8.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/KeyView.h"
#include "platform/ui/controls/Pasteboard.h"

namespace tk {

namespace {

constexpr double kFieldInsetX = 3;  // text inset from a frame's side
constexpr double kCaretWidth = 1;
constexpr const char* kBullet = "\xE2\x80\xA2";  // "•"

const CColor kFrameColor = CColor::White(0.68);
const CColor kFocusColor = CColor::Rgb(0.25, 0.5, 0.95, 0.8);
const CColor kSelectionColor = CColor::Rgb(0.7, 0.82, 1.0);
const CColor kPlaceholderColor = CColor::White(0.6);

bool IsShortcut(const CEvent& e) {
    return e.nFlags.HasAny(kFlagControl | kFlagCommand);
}

// A single-line field keeps one line: breaks in pasted text become blanks,
// trailing ones go.
std::string OneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

}  // namespace

CTextField::CTextField(const CRect& frame) : CControl(frame) {}

// --- configuration ---

void CTextField::SetEditable(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bEditable = b;
    if (!b) m_strMarked.clear();
    SetNeedsDisplay();
}

void CTextField::SetBordered(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bBordered = b;
    SetNeedsDisplay();
}

void CTextField::SetDrawsBackground(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bDrawsBackground = b;
    SetNeedsDisplay();
}

void CTextField::SetBackgroundColor(const CColor& color) {
    TK_CHECK_MAIN_THREAD();
    m_background = color;
    SetNeedsDisplay();
}

void CTextField::SetPlaceholderString(const std::string& str) {
    TK_CHECK_MAIN_THREAD();
    m_strPlaceholder = str;
    SetNeedsDisplay();
}

void CTextField::SetMaximumNumberOfLines(int n) {
    TK_CHECK_MAIN_THREAD();
    m_nMaxLines = std::max(0, n);
    SetNeedsDisplay();
}

void CTextField::SetStringValue(const std::string& strValue) {
    TK_CHECK_MAIN_THREAD();
    m_strMarked.clear();
    CControl::SetStringValue(strValue);
    m_nAnchor = m_nCaret = StringValue().size();
    if (m_bEditing)
        ScrollToCaret();
    else
        m_fScroll = 0;  // nothing is scrolled while not editing
    SetNeedsDisplay();
}

// --- positions ---

size_t CTextField::PrevBoundary(size_t nByte) const {
    const std::string& s = StringValue();
    nByte = std::min(nByte, s.size());
    if (nByte == 0) return 0;
    size_t i = nByte - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

size_t CTextField::NextBoundary(size_t nByte) const {
    const std::string& s = StringValue();
    if (nByte >= s.size()) return s.size();
    NextChar(s, &nByte);
    return nByte;
}

size_t CTextField::CharIndexOfByte(size_t nByte) const {
    const std::string& s = StringValue();
    size_t n = 0;
    for (size_t i = 0; i < nByte && i < s.size(); ++n)
        NextChar(s, &i);
    return n;
}

size_t CTextField::ByteOfCharIndex(size_t nChar) const {
    const std::string& s = StringValue();
    size_t i = 0;
    for (size_t n = 0; n < nChar && i < s.size(); ++n)
        NextChar(s, &i);
    return i;
}

size_t CTextField::SelectionStart() const {
    return CharIndexOfByte(std::min(m_nAnchor, m_nCaret));
}

size_t CTextField::SelectionLength() const {
    size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
    return CharIndexOfByte(b) - CharIndexOfByte(a);
}

void CTextField::SetSelectedRange(size_t nStart, size_t nLength) {
    TK_CHECK_MAIN_THREAD();
    m_nAnchor = ByteOfCharIndex(nStart);
    m_nCaret = ByteOfCharIndex(nStart + nLength);
    ScrollToCaret();
    SetNeedsDisplay();
}

std::string CTextField::SelectedText() const {
    size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
    return StringValue().substr(a, b - a);
}

void CTextField::SelectAll() {
    TK_CHECK_MAIN_THREAD();
    m_nAnchor = 0;
    m_nCaret = StringValue().size();
    ScrollToCaret();
    SetNeedsDisplay();
}

// --- editing ---

void CTextField::TextChanged() {
    if (!m_bEdited) {
        m_bEdited = true;
        if (m_pDelegate) m_pDelegate->ControlTextDidBeginEditing(this);
    }
    if (m_pDelegate) m_pDelegate->ControlTextDidChange(this);
    if (m_bActionOnChange) SendAction();
    SetNeedsDisplay();
}

bool CTextField::Replace(size_t nFrom, size_t nTo, const std::string& s, bool bValidate) {
    std::string strNew = StringValue();
    nTo = std::min(nTo, strNew.size());
    nFrom = std::min(nFrom, nTo);
    strNew.replace(nFrom, nTo - nFrom, s);
    if (bValidate && m_pFormatter && !m_pFormatter->IsPartialStringValid(strNew)) return false;
    CControl::SetStringValue(strNew);
    m_nAnchor = m_nCaret = nFrom + s.size();
    ScrollToCaret();
    TextChanged();
    return true;
}

bool CTextField::InsertTyped(const std::string& strUtf8) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_bEditable || !IsEnabled()) return false;
    m_strMarked.clear();
    m_nMarkedCursor = 0;
    std::string s = OneLine(strUtf8);
    size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
    if (s.empty() && a == b) {
        SetNeedsDisplay();  // a composition that ended with nothing
        return false;
    }
    return Replace(a, b, s, true);
}

bool CTextField::DeleteBackward(bool bBackward) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_bEditable || !IsEnabled()) return false;
    size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
    if (a == b) {
        if (bBackward)
            a = PrevBoundary(a);
        else
            b = NextBoundary(b);
    }
    if (a == b) return false;
    return Replace(a, b, std::string(), true);
}

bool CTextField::Copy() {
    TK_CHECK_MAIN_THREAD(false);
    if (!AllowsCopy() || m_nAnchor == m_nCaret) return false;
    CPasteboard& pb = CPasteboard::General();
    pb.DeclareTypes({kPasteboardTypeString}, this);
    return pb.SetString(SelectedText());
}

bool CTextField::Cut() {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_bEditable || !Copy()) return false;
    return DeleteBackward();
}

bool CTextField::Paste() {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_bEditable) return false;
    std::string s;
    if (!CPasteboard::General().DataForType(kPasteboardTypeString, &s)) return false;
    return InsertTyped(s);
}

// --- input method ---

bool CTextField::AcceptsTextInput() const {
    return m_bEditable && IsEnabled() && m_bEditing;
}

void CTextField::SetMarkedText(const std::string& strUtf8, int nCursor) {
    TK_CHECK_MAIN_THREAD();
    if (!m_bEditable || !IsEnabled()) return;
    if (strUtf8.empty()) {
        UnmarkText();
        return;
    }
    if (m_strMarked.empty() && m_nAnchor != m_nCaret) {
        // Composing replaces the selection, as typing would.
        size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
        if (!Replace(a, b, std::string(), true)) return;
    }
    m_strMarked = OneLine(strUtf8);
    m_nMarkedCursor = std::max(0, nCursor);
    ScrollToCaret();
    SetNeedsDisplay();
}

void CTextField::UnmarkText() {
    TK_CHECK_MAIN_THREAD();
    m_strMarked.clear();
    m_nMarkedCursor = 0;
    SetNeedsDisplay();
}

// --- geometry of the text ---

bool CTextField::Wraps() const {
    return LineBreakMode() == kBreakWordWrap || LineBreakMode() == kBreakCharWrap;
}

namespace {

// The height of n lines of the font, as the measurer sets them.
double LinesHeight(ITextMeasurer& m, const CFontDesc& font, int n) {
    std::string s = "M";
    for (int i = 1; i < n; ++i)
        s += "\nM";
    return m.MeasureText(s, font, 0).height;
}

}  // namespace

CRect CTextField::WrappedTextRect(const std::string& strShown) const {
    CRect r = TextRect();
    ITextMeasurer& m = TextMeasurer();
    double h = m.MeasureText(strShown, Font(), r.size.width).height;
    if (m_nMaxLines > 0) h = std::min(h, LinesHeight(m, Font(), m_nMaxLines));
    return CRect(r.origin.x, r.origin.y, r.size.width, std::min(h, r.size.height));
}

CSize CTextField::FittingSizeForWidth(double fWidth) const {
    double fInset = (m_bBordered || m_bDrawsBackground) ? kFieldInsetX : 1;
    double fRoom = std::max(0.0, fWidth - 2 * fInset);
    ITextMeasurer& m = TextMeasurer();
    const std::string strShown = DisplayText(StringValue());
    // An empty text still takes a line.
    double h = strShown.empty() ? LinesHeight(m, Font(), 1)
                                : m.MeasureText(strShown, Font(), fRoom).height;
    if (m_nMaxLines > 0) h = std::min(h, LinesHeight(m, Font(), m_nMaxLines));
    return {fWidth, h};
}

CRect CTextField::TextRect() const {
    CRect b = Bounds();
    double fInset = (m_bBordered || m_bDrawsBackground) ? kFieldInsetX : 1;
    return CRect(b.origin.x + fInset, b.origin.y, std::max(0.0, b.size.width - 2 * fInset),
                 b.size.height);
}

double CTextField::XOfByte(size_t nByte) const {
    std::string strShown = DisplayText(StringValue().substr(0, nByte));
    if (!m_strMarked.empty() && nByte >= m_nCaret) {
        // The marked text stands at the caret.
        strShown = DisplayText(StringValue().substr(0, m_nCaret)) + m_strMarked +
                   DisplayText(StringValue().substr(m_nCaret, nByte - m_nCaret));
    }
    return TextMeasurer().MeasureLine(strShown, Font()).width;
}

double CTextField::AlignOffset() const {
    std::string strShown = DisplayText(StringValue());
    double w = TextMeasurer().MeasureLine(strShown, Font()).width;
    double fRoom = TextRect().size.width;
    if (m_bEditing || w >= fRoom) return 0;
    switch (Alignment()) {
        case kAlignRight:
            return fRoom - w;
        case kAlignCenter:
            return (fRoom - w) / 2;
        default:
            return 0;
    }
}

void CTextField::ScrollToCaret() {
    CRect r = TextRect();
    double x = XOfByte(m_nCaret);
    if (!m_strMarked.empty()) {
        size_t i = 0;
        for (int n = 0; n < m_nMarkedCursor && i < m_strMarked.size(); ++n)
            NextChar(m_strMarked, &i);
        x += TextMeasurer().MeasureLine(m_strMarked.substr(0, i), Font()).width;
    }
    double fTotal = XOfByte(StringValue().size());
    if (x - m_fScroll > r.size.width - kCaretWidth) m_fScroll = x - r.size.width + kCaretWidth;
    if (x - m_fScroll < 0) m_fScroll = x;
    // No blank space at the right while the text would fill it.
    m_fScroll = std::max(0.0, std::min(m_fScroll, fTotal - r.size.width + kCaretWidth));
}

size_t CTextField::ByteAtPoint(CPoint pt) const {
    double x = pt.x - TextRect().origin.x + m_fScroll - AlignOffset();
    const std::string& s = StringValue();
    size_t nBest = 0;
    double fPrev = 0;
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        NextChar(s, &j);
        double w = TextMeasurer().MeasureLine(DisplayText(s.substr(0, j)), Font()).width;
        if (x < (fPrev + w) / 2) return i;
        nBest = j;
        fPrev = w;
        i = j;
    }
    return nBest;
}

CRect CTextField::CaretRectInWindow() const {
    CRect r = TextRect();
    CFontMetrics m = TextMeasurer().Metrics(Font());
    double x = r.origin.x + XOfByte(m_nCaret) - m_fScroll + AlignOffset();
    double y = r.MidY() - m.lineHeight / 2;
    return ConvertRectToView(CRect(x, y, kCaretWidth, m.lineHeight), nullptr);
}

void CTextField::MoveCaret(size_t nByte, bool bExtend) {
    m_nCaret = std::min(nByte, StringValue().size());
    if (!bExtend) m_nAnchor = m_nCaret;
    ScrollToCaret();
    SetNeedsDisplay();
}

void CTextField::WordAt(size_t nByte, size_t* pFrom, size_t* pTo) const {
    // The run of characters around the position that are all blank or all
    // not blank.
    const std::string& s = StringValue();
    auto BlankAt = [&](size_t i) {
        size_t k = i;
        return IsBlank(NextChar(s, &k));
    };
    if (s.empty()) {
        *pFrom = *pTo = 0;
        return;
    }
    size_t at = std::min(nByte, PrevBoundary(s.size()));
    bool bBlank = BlankAt(at);
    size_t a = at, b = NextBoundary(at);
    while (a > 0 && BlankAt(PrevBoundary(a)) == bBlank)
        a = PrevBoundary(a);
    while (b < s.size() && BlankAt(b) == bBlank)
        b = NextBoundary(b);
    *pFrom = a;
    *pTo = b;
}

// --- responder ---

bool CTextField::AcceptsFirstResponder() const {
    return IsEnabled() && IsSelectable() && !IsHiddenOrHasHiddenAncestor();
}

bool CTextField::BecomeFirstResponder() {
    m_bEditing = true;
    m_bEdited = false;
    if (m_pFocusDelegate) m_pFocusDelegate->GetFocus(Tag());
    SelectAll();
    return true;
}

bool CTextField::ResignFirstResponder() {
    // Told once the window has let the field go (DidResignFirstResponder).
    m_bEndPending = m_bEditing && m_bEditable;
    m_bEditing = false;
    m_strMarked.clear();
    m_nAnchor = m_nCaret;
    m_fScroll = 0;
    SetNeedsDisplay();
    return true;
}

void CTextField::DidResignFirstResponder() {
    if (!m_bEndPending) return;
    m_bEndPending = false;
    EndEditing();
}

void CTextField::EndEditing() {
    m_bEdited = false;  // a change after this begins a new session
    if (m_pDelegate) m_pDelegate->ControlTextDidEndEditing(this);
}

void CTextField::MouseDown(const CEvent& e) {
    if (!IsEnabled() || !IsSelectable()) {
        CControl::MouseDown(e);
        return;
    }
    if (CWindow* pWindow = Window(); pWindow && pWindow->FirstResponder() != this)
        pWindow->MakeFirstResponder(this);
    size_t at = ByteAtPoint(ConvertPointFromView(e.ptWindow, nullptr));
    if (e.nClickCount >= 3) {
        SelectAll();
    } else if (e.nClickCount == 2) {
        size_t a, b;
        WordAt(at, &a, &b);
        m_nAnchor = a;
        MoveCaret(b, true);
    } else {
        MoveCaret(at, e.nFlags.Has(kFlagShift));
    }
}

void CTextField::MouseDragged(const CEvent& e) {
    if (!IsEnabled() || !IsSelectable()) {
        CControl::MouseDragged(e);  // a label: its container may track the drag
        return;
    }
    if (!m_bEditing) return;
    MoveCaret(ByteAtPoint(ConvertPointFromView(e.ptWindow, nullptr)), true);
}

void CTextField::MouseUp(const CEvent& e) {
    if (!IsEnabled() || !IsSelectable()) CControl::MouseUp(e);
}

void CTextField::KeyDown(const CEvent& e) {
    if (!m_bEditing) {
        CControl::KeyDown(e);
        return;
    }
    const bool bShift = e.nFlags.Has(kFlagShift);
    const uint16_t k = e.nKeyCode;
    if (IsShortcut(e)) {
        switch (k) {
            case kKeyC:
                Copy();
                return;
            case kKeyX:
                Cut();
                return;
            case kKeyV:
                Paste();
                return;
            case kKeyA:
                SelectAll();
                return;
            default:
                CControl::KeyDown(e);
                return;
        }
    }
    switch (k) {
        case kKeyReturn:
        case kKeyPadEnter:
            if (m_pDelegate && m_pDelegate->DoCommand(this, k)) return;
            if (m_bEditable) EndEditing();
            SelectAll();
            if (!SendAction()) CControl::KeyDown(e);
            return;
        case kKeyEscape:
        case kKeyTab:
            if (m_pDelegate && m_pDelegate->DoCommand(this, k)) return;
            if (k == kKeyTab && SelectKeyViewFollowing(this, !bShift)) return;
            CControl::KeyDown(e);
            return;
        case kKeyUpArrow:
        case kKeyDownArrow:
            if (m_pDelegate && m_pDelegate->DoCommand(this, k)) return;
            MoveCaret(k == kKeyUpArrow ? 0 : StringValue().size(), bShift);
            return;
        case kKeyLeftArrow:
        case kKeyRightArrow: {
            size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
            if (!bShift && a != b)
                MoveCaret(k == kKeyLeftArrow ? a : b, false);
            else
                MoveCaret(k == kKeyLeftArrow ? PrevBoundary(m_nCaret) : NextBoundary(m_nCaret),
                          bShift);
            return;
        }
        case kKeyHome:
            MoveCaret(0, bShift);
            return;
        case kKeyEnd:
            MoveCaret(StringValue().size(), bShift);
            return;
        case kKeyDelete:
            DeleteBackward(true);
            return;
        case kKeyForwardDelete:
            DeleteBackward(false);
            return;
        default:
            break;
    }
    // Typed characters; control characters and keys without text go on.
    const std::string& s = e.strCharacters;
    bool bText = !s.empty() && static_cast<unsigned char>(s[0]) >= 0x20 && s[0] != 0x7F;
    if (bText && m_bEditable)
        InsertTyped(s);
    else if (!bText)
        CControl::KeyDown(e);
}

void CTextField::KeyUp(const CEvent& e) {
    if (m_pFocusDelegate == nullptr) {
        CControl::KeyUp(e);
        return;
    }
    switch (e.nKeyCode) {
        case kKeyReturn:
        case kKeyPadEnter:
        case kKeyDownArrow:
            m_pFocusDelegate->GetEnter(Tag());
            break;
        case kKeyUpArrow:
            m_pFocusDelegate->GetPrev(Tag());
            break;
        case kKeyEscape:
            if (ReportsEscape()) m_pFocusDelegate->GetEsc(Tag());
            break;
        default:
            break;
    }
}

// --- drawing ---

void CTextField::DrawFrame(IDrawContext& ctx) {
    CRect b = Bounds();
    if (m_bDrawsBackground) {
        ctx.SetFillColor(m_background);
        ctx.FillRect(b);
    }
    if (m_bBordered) {
        ctx.SetStrokeColor(kFrameColor);
        ctx.SetLineWidth(1);
        ctx.StrokeRect(b.Inset(0.5, 0.5));
    }
    if (m_bEditing && m_bFocusRing && m_bEditable) {
        ctx.SetStrokeColor(kFocusColor);
        ctx.SetLineWidth(2);
        ctx.StrokeRect(b.Inset(1, 1));
    }
}

void CTextField::DrawRect(IDrawContext& ctx, const CRect&) {
    DrawFrame(ctx);
    CRect r = TextRect();
    if (r.IsEmpty()) return;
    ITextMeasurer& m = TextMeasurer();
    CFontMetrics fm = m.Metrics(Font());
    double y = r.MidY() - fm.lineHeight / 2;
    CSaveGState save(ctx);
    ctx.ClipToRect(r);
    const std::string& strText = StringValue();
    if (strText.empty() && m_strMarked.empty()) {
        if (!m_strPlaceholder.empty() && !(m_bEditing && m_bEditable))
            ctx.DrawText(m_strPlaceholder, CRect(r.origin.x, y, r.size.width, fm.lineHeight),
                         {Font(), kPlaceholderColor, Alignment(), kBreakTruncateTail});
    }
    CColor color = IsEnabled() ? TextColor() : DisabledTextColor();
    // Not editing: laid out in its rectangle with its alignment, on one
    // line centred vertically, or wrapped from the top.
    auto DrawLaidOut = [&](const std::string& strShown) {
        CRect rText =
            Wraps() ? WrappedTextRect(strShown) : CRect(r.origin.x, y, r.size.width, fm.lineHeight);
        ctx.DrawText(strShown, rText, {Font(), color, Alignment(), LineBreakMode()});
    };
    if (!m_bEditing && !m_bEditable && m_strMarked.empty()) {
        // A label: cut as its mode says.
        if (!strText.empty()) DrawLaidOut(DisplayText(strText));
        return;
    }
    double x0 = r.origin.x - m_fScroll + AlignOffset();
    if (m_bEditing && m_nAnchor != m_nCaret) {
        size_t a = std::min(m_nAnchor, m_nCaret), b = std::max(m_nAnchor, m_nCaret);
        double xa = XOfByte(a), xb = XOfByte(b);
        ctx.SetFillColor(kSelectionColor);
        ctx.FillRect(CRect(x0 + xa, y, xb - xa, fm.lineHeight));
    }
    std::string strShown = DisplayText(strText);
    if (!m_strMarked.empty())
        strShown = DisplayText(strText.substr(0, m_nCaret)) + m_strMarked +
                   DisplayText(strText.substr(m_nCaret));
    if (!m_bEditing) {
        DrawLaidOut(strShown);
        return;
    }
    if (!strShown.empty()) ctx.DrawTextAtPoint(strShown, CPoint{x0, y}, Font(), color);
    if (!m_strMarked.empty()) {
        // The composition is underlined.
        double xa = XOfByte(m_nCaret);
        double w = m.MeasureLine(m_strMarked, Font()).width;
        ctx.SetFillColor(color);
        ctx.FillRect(CRect(x0 + xa, y + fm.ascent + 1.5, w, 1));
    }
    if (m_bEditing && m_bEditable && m_nAnchor == m_nCaret) {
        double xc = XOfByte(m_nCaret);
        if (!m_strMarked.empty()) {
            size_t i = 0;
            for (int n = 0; n < m_nMarkedCursor && i < m_strMarked.size(); ++n)
                NextChar(m_strMarked, &i);
            xc = XOfByte(m_nCaret) + m.MeasureLine(m_strMarked.substr(0, i), Font()).width;
        }
        ctx.SetFillColor(color);
        ctx.FillRect(CRect(x0 + xc, y, kCaretWidth, fm.lineHeight));
    }
}

CSize CTextField::FittingSize() const {
    CSize s = TextMeasurer().MeasureLine(DisplayText(StringValue()), Font());
    double fInset = (m_bBordered || m_bDrawsBackground) ? kFieldInsetX : 1;
    return {s.width + 2 * fInset + kCaretWidth, s.height + 4};
}

// --- label ---

CLabel::CLabel(const CRect& frame, const std::string& strText) : CTextField(frame) {
    SetEditable(false);
    SetSelectable(false);
    SetBordered(false);
    SetDrawsBackground(false);
    SetLineBreakMode(kBreakTruncateTail);
    CTextField::SetStringValue(strText);
}

// --- secure field ---

CSecureTextField::~CSecureTextField() {
    // Overwrite the secret before the string's memory goes back.
    std::string& s = const_cast<std::string&>(StringValue());
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
}

std::string CSecureTextField::DisplayText(const std::string& strText) const {
    std::string s;
    for (size_t i = 0; i < strText.size();) {
        NextChar(strText, &i);
        s += kBullet;
    }
    return s;
}

// --- search field ---

namespace {
constexpr double kSearchIcon = 18;  // room for the magnifier and the clear button
}

CSearchField::CSearchField(const CRect& frame) : CTextField(frame) {
    SetSendsActionOnChange(true);
}

CRect CSearchField::TextRect() const {
    CRect r = CTextField::TextRect();
    return CRect(r.origin.x + kSearchIcon, r.origin.y,
                 std::max(0.0, r.size.width - 2 * kSearchIcon), r.size.height);
}

CRect CSearchField::ClearButtonRect() const {
    CRect b = Bounds();
    return CRect(b.MaxX() - kSearchIcon - 2, b.MidY() - kSearchIcon / 2, kSearchIcon, kSearchIcon);
}

void CSearchField::MouseDown(const CEvent& e) {
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    if (IsEnabled() && !StringValue().empty() && ClearButtonRect().Contains(pt)) {
        SetStringValue(std::string());
        TextChanged();
        return;
    }
    CTextField::MouseDown(e);
}

void CSearchField::DrawFrame(IDrawContext& ctx) {
    CTextField::DrawFrame(ctx);
    CRect b = Bounds();
    ctx.SetStrokeColor(CColor::White(0.45));
    ctx.SetLineWidth(1.5);
    // The magnifier: a ring and a handle.
    double cx = b.origin.x + 10, cy = b.MidY() - 1;
    ctx.BeginPath();
    ctx.AddArc(cx, cy, 4.5, 0, 6.283185307179586, false);
    ctx.StrokePath();
    ctx.BeginPath();
    ctx.MoveTo(cx + 3.3, cy + 3.3);
    ctx.LineTo(cx + 6.5, cy + 6.5);
    ctx.StrokePath();
    if (!StringValue().empty()) {
        CRect c = ClearButtonRect().Inset(5, 5);
        ctx.BeginPath();
        ctx.MoveTo(c.MinX(), c.MinY());
        ctx.LineTo(c.MaxX(), c.MaxY());
        ctx.MoveTo(c.MaxX(), c.MinY());
        ctx.LineTo(c.MinX(), c.MaxY());
        ctx.StrokePath();
    }
}

}  // namespace tk
