// The date picker: a date as a moment in seconds since 1970, shown as the
// local calendar day ("2026-12-13": year, month and day), in a bezeled
// field that draws its background colour. A click or Left and Right
// select the year, month or day element; Up and Down step it; typed digits
// replace it. The local time zone is the process's (TZ).
//
// The stepping rule: each element steps within its own range and wraps (day
// 31 of January up gives 1 January, month 12 up gives January of the same
// year, year 9999 up gives year 1); a day beyond the month's length after a
// month or year change becomes the month's last day; the time of day stays.
// The result is then clamped into the range [MinDate, MaxDate], as is every
// value set (SetDateValue, or limits set later). The action follows every
// change the user makes (a step or a typed number that leaves the value as
// it was sends none). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/controls/Control.h"

namespace tk {

class CDatePicker : public CControl {
public:
    enum EElement : int { kElementYear = 0, kElementMonth = 1, kElementDay = 2 };

    // The date is the main loop clock's wall time now.
    explicit CDatePicker(const CRect& frame = CRect());

    bool IsFlipped() const override { return true; }

    // The date: seconds since 1970 (fractions kept).
    double DateValue() const { return m_fDate; }
    // Sets the date, clamped into the range; no action.
    void SetDateValue(double fSeconds);
    // The range ends; none (nullopt) by default. A limit makes the date
    // clamp into the new range.
    std::optional<double> MinDate() const { return m_fMin; }
    std::optional<double> MaxDate() const { return m_fMax; }
    void SetMinDate(std::optional<double> fMin);
    void SetMaxDate(std::optional<double> fMax);

    // The date as shown ("2026-12-13"); also the string value.
    std::string DateText() const;
    // Sets the calendar day from "YYYY-MM-DD" (the time of day stays);
    // other texts are ignored.
    void SetStringValue(const std::string& strValue) override;

    bool IsBezeled() const { return m_bBezeled; }
    void SetBezeled(bool b);
    bool DrawsBackground() const { return m_bDrawsBackground; }
    void SetDrawsBackground(bool b);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& color);

    // The element that steps and takes typed digits (the year at first).
    EElement SelectedElement() const { return m_nSelected; }
    void SelectElement(EElement nElement);
    // Steps the selected element up (nDirection > 0) or down by the rule
    // above and sends the action when the date changed; nothing while
    // disabled.
    void StepElement(int nDirection);
    // Where an element's text is drawn (view coordinates).
    CRect ElementRect(EElement nElement) const;

    bool AcceptsFirstResponder() const override;
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    // Makes the picker first responder and selects the element clicked.
    void MouseDown(const CEvent& e) override;
    // Left and Right select, Up and Down step, digits type, Tab moves on.
    void KeyDown(const CEvent& e) override;
    void SetEnabled(bool bEnabled) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    CSize FittingSize() const override;

private:
    struct CDay {
        int nYear, nMonth, nDay;
    };
    CDay Day() const;
    // The moment of that calendar day at the date's time of day.
    double MomentOf(const CDay& day) const;
    double Clamped(double f) const;
    // Sets the date as the user does: clamped, the action when it changed.
    void Change(double fDate);
    void TypeDigit(int nDigit);
    // The element texts as drawn (a number being typed shows as typed).
    std::string ShownText() const;
    void Refresh();

    double m_fDate = 0;
    std::optional<double> m_fMin;
    std::optional<double> m_fMax;
    EElement m_nSelected = kElementYear;
    std::string m_strTyped;  // digits typed into the selected element so far
    CColor m_background = CColor::White(1);
    bool m_bBezeled = true;
    bool m_bDrawsBackground = true;
    bool m_bFocused = false;
};

}  // namespace tk
