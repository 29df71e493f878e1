/*
 * Keeps one moment in seconds and edits it as a local calendar day. A user's edit takes Day(),
 * alters one element, turns the result back with MomentOf() and hands it to Change(), which
 * clamps, stores, refreshes and sends the action; values set by the program go through
 * SetDateValue(), which sends none. Digits typed so far wait in m_strTyped, apart from the date,
 * and ShownText() lays them over the date text for drawing and for placing the elements. A step,
 * another element, a focus change or disabling drops them.
 */
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/BezelColors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/KeyView.h"

namespace tk {

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
constexpr double kInsetX = 4;  // the text's inset from the bezel
constexpr const char* kSeparator = "-";

const CColor kSelection = CColor::Rgb(0.7, 0.82, 1.0);

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[(m - 1) % 12];
}

// Steps n by nDirection within [nLow, nHigh], wrapping at the ends.
int Wrapped(int n, int nDirection, int nLow, int nHigh) {
    // Only the sign of nDirection counts, so a direction of 5 still moves by one.
    n += nDirection > 0 ? 1 : -1;
    if (n > nHigh) return nLow;
    if (n < nLow) return nHigh;
    return n;
}

}  // namespace

CDatePicker::CDatePicker(const CRect& frame) : CControl(frame) {
    m_fDate = double(CRunLoop::Main().Clock().WallSeconds());
    Refresh();
}

// --- the date ---

CDatePicker::CDay CDatePicker::Day() const {
    // Floor, not the cast's truncation: -0.5 lies in second -1, the last of 1969 in UTC, while
    // truncating would give second 0 and the next day.
    std::time_t t = std::time_t(std::floor(m_fDate));
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return {1970, 1, 1};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

double CDatePicker::MomentOf(const CDay& day) const {
    double fWhole = std::floor(m_fDate);
    std::time_t t = std::time_t(fWhole);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return m_fDate;
    // The same time of day on the other calendar day.
    tm.tm_year = day.nYear - 1900;
    tm.tm_mon = day.nMonth - 1;
    tm.tm_mday = day.nDay;
    // Lets mktime work out daylight saving for the new day; keeping the old day's flag could move
    // the time of day by an hour, say from January to July.
    tm.tm_isdst = -1;
    std::time_t r = std::mktime(&tm);
    if (r == std::time_t(-1)) {
        // -1 is a moment too (the last second of 1969); otherwise a failure.
        std::tm check{};
        // Converting back tells the two apart: only a real moment yields the day asked for. On
        // failure the current date is returned, so the edit changes nothing.
        if (localtime_r(&r, &check) == nullptr || check.tm_year != day.nYear - 1900 ||
            check.tm_mon != day.nMonth - 1 || check.tm_mday != day.nDay)
            return m_fDate;
    }
    // mktime works in whole seconds, so the fraction taken off by the floor goes back on: 100.25
    // keeps its 0.25.
    return double(r) + (m_fDate - fWhole);
}

double CDatePicker::Clamped(double f) const {
    // Both limits are optional and inclusive. The limit setters keep the minimum at or below the
    // maximum, so the order of the two tests does not matter.
    if (m_fMax && f > *m_fMax) f = *m_fMax;
    if (m_fMin && f < *m_fMin) f = *m_fMin;
    return f;
}

void CDatePicker::SetDateValue(double fSeconds) {
    TK_CHECK_MAIN_THREAD();
    // NaN would pass both comparisons in Clamped(), and an infinity has no calendar day; the old
    // date stays.
    if (!std::isfinite(fSeconds)) return;
    m_fDate = Clamped(fSeconds);
    Refresh();
}

void CDatePicker::SetMinDate(std::optional<double> fMin) {
    TK_CHECK_MAIN_THREAD();
    if (fMin && !std::isfinite(*fMin)) return;
    m_fMin = fMin;
    // The limit set last wins and drags the other along: a minimum of 200 with a maximum of 100
    // makes both 200. SetMaxDate mirrors this.
    if (m_fMin && m_fMax && *m_fMax < *m_fMin) m_fMax = m_fMin;
    // Setting the date to itself clamps it into the new range and sends no action.
    SetDateValue(m_fDate);
}

void CDatePicker::SetMaxDate(std::optional<double> fMax) {
    TK_CHECK_MAIN_THREAD();
    if (fMax && !std::isfinite(*fMax)) return;
    m_fMax = fMax;
    if (m_fMin && m_fMax && *m_fMax < *m_fMin) m_fMin = m_fMax;
    SetDateValue(m_fDate);
}

void CDatePicker::Change(double fDate) {
    TRef<CDatePicker> keep(this);  // the action may remove the picker
    fDate = Clamped(fDate);
    // Compared after clamping, so a step up from a date already at the maximum sends no action.
    // The refresh is still needed, as the digits on screen may have just been dropped.
    if (fDate == m_fDate) {
        Refresh();
        return;
    }
    m_fDate = fDate;
    Refresh();
    // The action goes last, when the date and its text already agree, because it may read or set
    // either.
    SendAction();
}

std::string CDatePicker::DateText() const {
    CDay d = Day();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.nYear, d.nMonth, d.nDay);
    return buf;
}

void CDatePicker::SetStringValue(const std::string& strValue) {
    TK_CHECK_MAIN_THREAD();
    int y = 0, m = 0, d = 0;
    char cEnd = 0;
    // The trailing %c catches anything after the day: "2026-12-13" converts 3 fields,
    // "2026-12-13x" converts 4 and is refused.
    if (std::sscanf(strValue.c_str(), "%d-%d-%d%c", &y, &m, &d, &cEnd) != 3) return;
    // The month is checked before DaysInMonth() uses it.
    if (y < kFirstYear || y > kLastYear || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return;
    SetDateValue(MomentOf({y, m, d}));
}

void CDatePicker::Refresh() {
    // Calls the base version on purpose: the override would parse the text, set the date and come
    // back here without end.
    CControl::SetStringValue(DateText());
    // The base skips the redraw when the text is equal, but the typed digits may have changed.
    SetNeedsDisplay();
}

// --- elements ---

void CDatePicker::SelectElement(EElement nElement) {
    TK_CHECK_MAIN_THREAD();
    nElement = std::clamp(nElement, kElementYear, kElementDay);
    if (nElement == m_nSelected) return;
    m_nSelected = nElement;
    m_strTyped.clear();
    SetNeedsDisplay();
}

void CDatePicker::StepElement(int nDirection) {
    TK_CHECK_MAIN_THREAD();
    if (!IsEnabled() || nDirection == 0) return;
    m_strTyped.clear();
    CDay d = Day();
    switch (m_nSelected) {
        case kElementYear:
            d.nYear = Wrapped(d.nYear, nDirection, kFirstYear, kLastYear);
            break;
        case kElementMonth:
            d.nMonth = Wrapped(d.nMonth, nDirection, 1, 12);
            break;
        case kElementDay:
            d.nDay = Wrapped(d.nDay, nDirection, 1, DaysInMonth(d.nYear, d.nMonth));
            break;
    }
    // Month and year steps can leave the day too high: 31 January up gives 28 February (29 in a
    // leap year), and 29 February 2024 up gives 28 February 2025.
    d.nDay = std::min(d.nDay, DaysInMonth(d.nYear, d.nMonth));
    Change(MomentOf(d));
}

// Adds a digit to the selected element's number and applies it as soon as it makes sense. For the
// month, "1" sets January at once but stays open, since 10 to 12 may follow; a "2" then makes 12,
// while a "5" would make 15, which is too high, and so starts over as 5. A first "2" is complete
// alone, because 20 exceeds 12.
void CDatePicker::TypeDigit(int nDigit) {
    CDay d = Day();
    const int nWidth = m_nSelected == kElementYear ? 4 : 2;
    const int nHigh = m_nSelected == kElementYear    ? kLastYear
                      : m_nSelected == kElementMonth ? 12
                                                     : DaysInMonth(d.nYear, d.nMonth);
    std::string strTyped = m_strTyped + char('0' + nDigit);
    if (int(strTyped.size()) > nWidth) strTyped = std::string(1, char('0' + nDigit));
    int n = std::stoi(strTyped);
    if (n > nHigh) {  // the digit starts a new number
        strTyped = std::string(1, char('0' + nDigit));
        n = nDigit;
    }
    // Complete when it has its digits or no further digit could follow.
    bool bComplete = int(strTyped.size()) == nWidth || n * 10 > nHigh;
    // Cleared before Change() runs, so the refresh and the action see no leftover digits once the
    // number is complete.
    m_strTyped = bComplete ? std::string() : strTyped;
    // A year takes effect at its last digit; a leading 0 waits for the next.
    if ((m_nSelected == kElementYear && !bComplete) || n == 0) {
        SetNeedsDisplay();
        return;
    }
    if (m_nSelected == kElementYear) d.nYear = n;
    if (m_nSelected == kElementMonth) d.nMonth = n;
    if (m_nSelected == kElementDay) d.nDay = n;
    d.nDay = std::min(d.nDay, DaysInMonth(d.nYear, d.nMonth));
    Change(MomentOf(d));
}

std::string CDatePicker::ShownText() const {
    if (m_strTyped.empty()) return DateText();
    std::string s = DateText();
    // "YYYY-MM-DD": the element being typed shows its digits so far.
    size_t nAt = m_nSelected == kElementYear ? 0 : m_nSelected == kElementMonth ? 5 : 8;
    size_t nLen = m_nSelected == kElementYear ? 4 : 2;
    // The positions rest on the zero padding in DateText(). The result can be shorter than the
    // date: "20" typed for the year shows "20-12-13".
    return s.replace(nAt, nLen, m_strTyped);
}

CRect CDatePicker::ElementRect(EElement nElement) const {
    std::string s = ShownText();
    // The three numbers between the separators.
    size_t a = s.find(kSeparator), b = s.find(kSeparator, a + 1);
    // For "2026-12-13" the cuts are 0, 4, 7 and 10; the month runs from 4 + 1 = 5 up to 7.
    // Searching for the separators keeps this right while a shorter number is being typed.
    std::array<size_t, 4> cuts{0, a, b, s.size()};
    int i = std::clamp(int(nElement), 0, 2);
    size_t nFrom = i == 0 ? 0 : cuts[size_t(i)] + 1;
    size_t nTo = cuts[size_t(i) + 1];
    ITextMeasurer& m = TextMeasurer();
    double x0 = Bounds().MinX() + kInsetX;
    // Measures the text from its start up to each edge, so the rectangle lines up with the string
    // that DrawRect() draws in one piece.
    double xa = x0 + m.MeasureLine(s.substr(0, nFrom), Font()).width;
    double xb = x0 + m.MeasureLine(s.substr(0, nTo), Font()).width;
    double lh = m.Metrics(Font()).lineHeight;
    return CRect(xa, Bounds().MidY() - lh / 2, xb - xa, lh);
}

// --- look ---

void CDatePicker::SetBezeled(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bBezeled = b;
    SetNeedsDisplay();
}

void CDatePicker::SetDrawsBackground(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bDrawsBackground = b;
    SetNeedsDisplay();
}

void CDatePicker::SetBackgroundColor(const CColor& color) {
    TK_CHECK_MAIN_THREAD();
    m_background = color;
    SetNeedsDisplay();
}

// --- responder ---

bool CDatePicker::AcceptsFirstResponder() const {
    return IsEnabled() && !IsHiddenOrHasHiddenAncestor();
}

bool CDatePicker::BecomeFirstResponder() {
    m_bFocused = true;
    m_strTyped.clear();
    SetNeedsDisplay();
    return true;
}

bool CDatePicker::ResignFirstResponder() {
    m_bFocused = false;
    m_strTyped.clear();
    SetNeedsDisplay();
    return true;
}

void CDatePicker::MouseDown(const CEvent& e) {
    if (!IsEnabled()) return;
    TRef<CDatePicker> keep(this);
    // Focus comes first: gaining it drops typed digits, so the element rectangles below are
    // measured on the text then shown.
    if (CWindow* pWindow = Window(); pWindow && pWindow->FirstResponder() != this)
        pWindow->MakeFirstResponder(this);
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    // The boundaries lie halfway across the separators.
    CRect rMonth = ElementRect(kElementMonth);
    double fYearEnd = (ElementRect(kElementYear).MaxX() + rMonth.MinX()) / 2;
    double fMonthEnd = (rMonth.MaxX() + ElementRect(kElementDay).MinX()) / 2;
    SelectElement(pt.x < fYearEnd ? kElementYear : pt.x < fMonthEnd ? kElementMonth : kElementDay);
}

void CDatePicker::KeyDown(const CEvent& e) {
    if (!IsEnabled()) {
        CControl::KeyDown(e);
        return;
    }
    TRef<CDatePicker> keep(this);
    switch (e.nKeyCode) {
        case kKeyLeftArrow:
            SelectElement(EElement(std::max(0, int(m_nSelected) - 1)));
            return;
        case kKeyRightArrow:
            SelectElement(EElement(std::min(2, int(m_nSelected) + 1)));
            return;
        case kKeyUpArrow:
            StepElement(1);
            return;
        case kKeyDownArrow:
            StepElement(-1);
            return;
        case kKeyTab:
            // When no other view takes the focus, Tab falls through to the base class.
            if (SelectKeyViewFollowing(this, !e.nFlags.Has(kFlagShift))) return;
            break;
        default:
            // Only a single ASCII digit counts; with Control or Command held, the key goes to the
            // base class.
            if (e.strCharacters.size() == 1 && e.strCharacters[0] >= '0' &&
                e.strCharacters[0] <= '9' && !e.nFlags.HasAny(kFlagControl | kFlagCommand)) {
                TypeDigit(e.strCharacters[0] - '0');
                return;
            }
            break;
    }
    CControl::KeyDown(e);
}

void CDatePicker::SetEnabled(bool bEnabled) {
    // A number left half typed must not continue when the picker is enabled again.
    if (!bEnabled) m_strTyped.clear();
    CControl::SetEnabled(bEnabled);
}

void CDatePicker::DrawRect(IDrawContext& ctx, const CRect&) {
    CRect b = Bounds();
    if (m_bDrawsBackground) {
        ctx.SetFillColor(m_background);
        ctx.FillRect(b);
    }
    if (m_bBezeled) {
        ctx.SetStrokeColor(kBezelBorder);
        ctx.SetLineWidth(1);
        // A line of width 1 is centred on its path, so the inset of 0.5 keeps all of it inside the
        // bounds.
        ctx.StrokeRect(b.Inset(0.5, 0.5));
    }
    // Filled before the text is drawn, which would otherwise be covered.
    if (m_bFocused && IsEnabled()) {
        ctx.SetFillColor(kSelection);
        ctx.FillRect(ElementRect(m_nSelected));
    }
    double lh = TextMeasurer().Metrics(Font()).lineHeight;
    CRect r(b.MinX() + kInsetX, b.MidY() - lh / 2, std::max(0.0, b.Width() - 2 * kInsetX), lh);
    ctx.DrawText(ShownText(), r,
                 {Font(), IsEnabled() ? TextColor() : DisabledTextColor(), kAlignLeft, kBreakClip});
}

CSize CDatePicker::FittingSize() const {
    ITextMeasurer& m = TextMeasurer();
    CSize s = m.MeasureLine("0000-00-00", Font());
    return {s.width + 2 * kInsetX + 2, m.Metrics(Font()).lineHeight + 6};
}

}  // namespace tk
