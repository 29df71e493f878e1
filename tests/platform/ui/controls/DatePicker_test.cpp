// The date picker in Asia/Shanghai: elements chosen by click and arrows,
// stepped within their own ranges, typed, clamped into the range, and
// drawn as the local calendar day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/controls/DatePicker.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using tk::CDatePicker;
using tk::CRect;

// Seconds that Shanghai's wall clock runs ahead of UTC; subtracting them turns a wall time read as
// UTC into the real moment.
constexpr double kShanghaiOffset = 8 * 3600;  // no daylight saving time

// The moment of a wall time in Shanghai, worked out without the zone data.
double Shanghai(int y, int mo, int d, int h = 12, int mi = 34, int s = 56) {
    // timegm reads the fields as UTC and never consults TZ, so the expected values don't depend on
    // the zone setting the picker is tested under. For 2026-12-05 09:00:00 it gives 09:00 UTC, and
    // taking off 28800 seconds leaves 01:00 UTC, which is 09:00 in Shanghai.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return double(timegm(&tm)) - kShanghaiOffset;
}

// Sets TZ for the scope and puts the one before back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* pZone) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // An empty optional records that TZ was not set at all.
        if (const char* p = std::getenv("TZ")) m_before = p;
        setenv("TZ", pZone, 1);
        // Makes the C library take up the new TZ; the destructor does the same after putting the
        // old one back.
        tzset();
    }
    ~TimeZoneScope() {
        if (m_before)
            setenv("TZ", m_before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, possibly while another scope is in force.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> m_before;
};

class DatePickerTest : public ::testing::Test {
protected:
    CDatePicker* Make() {
        auto* p = AddNewSubview<CDatePicker>(window->ContentView(), CRect(10, 10, 120, 24));
        // Counts user-driven changes in the fixture, so a test can also tell when a change was
        // made without an action.
        p->SetAction([this](tk::CControl*) { ++nActions; });
        return p;
    }
    // A click on an element's middle.
    void Click(CDatePicker* p, CDatePicker::EElement n) {
        // ElementRect is in the picker's own coordinates; converting to a null view gives window
        // coordinates, which the host's mouse calls take.
        tk::CPoint pt =
            p->ConvertPointToView({p->ElementRect(n).MidX(), p->ElementRect(n).MidY()}, nullptr);
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
    }
    // Arrows need only the key code. Typed digits all pass kKey0 and differ in the string alone,
    // so the character decides which digit is entered.
    void Key(uint16_t nCode, const std::string& s = std::string()) {
        window.Host().KeyDown(nCode, s);
    }

    // Declared first, so the zone is set before the loop, window and pickers exist and restored
    // only after they are destroyed.
    TimeZoneScope zone{"Asia/Shanghai"};
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 300, 100)};
    int nActions = 0;
};

TEST_F(DatePickerTest, ElementsStepWithinTheirOwnRangesAndKeepTheTimeOfDay) {
    struct Case {
        int y, m, d;
        CDatePicker::EElement nElement;
        int nDirection;
        const char* pExpected;
    };
    // Stepping wraps inside one element without carrying: 31 January plus a day is 1 January, and
    // December plus a month is January of the same year. When the new month or year lacks the day,
    // the day drops to the last one there, so 31 May plus a month is 30 June.
    const Case cases[] = {
        {2026, 1, 31, CDatePicker::kElementDay, +1, "2026-01-01"},
        {2026, 1, 1, CDatePicker::kElementDay, -1, "2026-01-31"},
        {2026, 2, 28, CDatePicker::kElementDay, +1, "2026-02-01"},
        {2024, 2, 28, CDatePicker::kElementDay, +1, "2024-02-29"},
        {2026, 12, 13, CDatePicker::kElementMonth, +1, "2026-01-13"},
        {2026, 1, 13, CDatePicker::kElementMonth, -1, "2026-12-13"},
        {2026, 1, 31, CDatePicker::kElementMonth, +1, "2026-02-28"},
        {2026, 3, 31, CDatePicker::kElementMonth, -1, "2026-02-28"},
        {2026, 5, 31, CDatePicker::kElementMonth, +1, "2026-06-30"},
        {2024, 2, 29, CDatePicker::kElementYear, +1, "2025-02-28"},
        {2026, 12, 13, CDatePicker::kElementYear, -1, "2025-12-13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " element "
                                        << int(c.nElement) << " by " << c.nDirection);
        // This picker is in no window, so StepElement is shown to work without focus or events.
        tk::TRef<CDatePicker> p = tk::MakeRef<CDatePicker>();
        int n = 0;
        p->SetAction([&](tk::CControl*) { ++n; });
        // A quarter second is exact in binary, so the equality check below can show that stepping
        // keeps even the fraction.
        p->SetDateValue(Shanghai(c.y, c.m, c.d) + 0.25);
        p->SelectElement(c.nElement);
        p->StepElement(c.nDirection);
        EXPECT_EQ(p->DateText(), c.pExpected);
        EXPECT_EQ(p->StringValue(), c.pExpected);
        int y = 0, m = 0, d = 0;
        ASSERT_EQ(std::sscanf(c.pExpected, "%d-%d-%d", &y, &m, &d), 3);
        EXPECT_EQ(p->DateValue(), Shanghai(y, m, d) + 0.25);  // 12:34:56.25 kept
        // Setting the date and selecting an element send nothing; the single action comes from the
        // step.
        EXPECT_EQ(n, 1);
    }
}

TEST_F(DatePickerTest, ClicksAndArrowsSelectUpAndDownStep) {
    CDatePicker* p = Make();
    p->SetDateValue(Shanghai(2026, 12, 13));
    Click(p, CDatePicker::kElementMonth);
    EXPECT_EQ(window->FirstResponder(), p);
    EXPECT_EQ(p->SelectedElement(), CDatePicker::kElementMonth);
    Click(p, CDatePicker::kElementDay);
    EXPECT_EQ(p->SelectedElement(), CDatePicker::kElementDay);
    Key(tk::kKeyUpArrow);
    EXPECT_EQ(p->DateText(), "2026-12-14");
    // From the day, the first two presses reach the month and then the year.
    Key(tk::kKeyLeftArrow);
    Key(tk::kKeyLeftArrow);
    Key(tk::kKeyLeftArrow);  // stays on the first
    EXPECT_EQ(p->SelectedElement(), CDatePicker::kElementYear);
    Key(tk::kKeyDownArrow);
    EXPECT_EQ(p->DateText(), "2025-12-14");
    Key(tk::kKeyRightArrow);
    Key(tk::kKeyUpArrow);
    // December wraps to January while the year stays 2025.
    EXPECT_EQ(p->DateText(), "2025-01-14");
    Click(p, CDatePicker::kElementYear);
    EXPECT_EQ(p->SelectedElement(), CDatePicker::kElementYear);
    // One action for each of the three up or down steps; clicks and sideways arrows add none.
    EXPECT_EQ(nActions, 3);
}

TEST_F(DatePickerTest, TypedDigitsReplaceTheSelectedElement) {
    CDatePicker* p = Make();
    p->SetDateValue(Shanghai(2026, 12, 13));
    // No element is picked here, so the digits go to the year, which is selected from the start.
    window->MakeFirstResponder(p);
    // A year takes effect at its fourth digit.
    for (const char* s : {"2", "0", "2", "4"})
        Key(tk::kKey0, s);
    EXPECT_EQ(p->DateText(), "2024-12-13");
    EXPECT_EQ(nActions, 1);
    Key(tk::kKeyRightArrow);
    Key(tk::kKey0, "2");  // 2 cannot start a two-digit month: done at once
    EXPECT_EQ(p->DateText(), "2024-02-13");
    Key(tk::kKey0, "1");  // a first digit 1 may go on
    EXPECT_EQ(p->DateText(), "2024-01-13");
    // Joins the pending 1 to make 11, where the first 1 alone had already set January.
    Key(tk::kKey0, "1");
    EXPECT_EQ(p->DateText(), "2024-11-13");
    Key(tk::kKeyRightArrow);
    Key(tk::kKey0, "3");
    Key(tk::kKey0, "1");  // 31 in November: not a day of it; 1 starts anew
    EXPECT_EQ(p->DateText(), "2024-11-01");
    Key(tk::kKey0, "0");
    Key(tk::kKey0, "9");
    EXPECT_EQ(p->DateText(), "2024-11-09");
    // Typing, like stepping, leaves the time at 12:34:56.
    EXPECT_EQ(p->DateValue(), Shanghai(2024, 11, 9));
}

TEST_F(DatePickerTest, TheRangeClampsSetStepAndTypedDates) {
    CDatePicker* p = Make();
    double fToday = Shanghai(2026, 12, 5, 9, 0, 0);
    EXPECT_FALSE(p->MaxDate());
    EXPECT_FALSE(p->MinDate());
    p->SetDateValue(Shanghai(2026, 12, 20));
    p->SetMaxDate(fToday);  // a limit set later clamps the date
    EXPECT_EQ(p->DateValue(), fToday);
    p->SetDateValue(Shanghai(2027, 1, 1));
    EXPECT_EQ(p->DateValue(), fToday);
    EXPECT_EQ(nActions, 0);  // set in code: no action

    window->MakeFirstResponder(p);
    p->SelectElement(CDatePicker::kElementDay);
    // The step would give 09:00 on the 6th, a day beyond the limit of 09:00 on the 5th.
    Key(tk::kKeyUpArrow);  // the 6th lies past the maximum: nothing changes
    EXPECT_EQ(p->DateValue(), fToday);
    EXPECT_EQ(nActions, 0);
    Key(tk::kKey0, "8");  // a later typed day
    EXPECT_EQ(p->DateValue(), fToday);
    EXPECT_EQ(nActions, 0);
    Key(tk::kKeyDownArrow);
    EXPECT_EQ(p->DateText(), "2026-12-04");
    EXPECT_EQ(nActions, 1);

    p->SetMinDate(Shanghai(2026, 12, 1, 0, 0, 0));
    // Too early a date is raised to the minimum, midnight on 1 December.
    p->SetDateValue(Shanghai(2020, 1, 1));
    EXPECT_EQ(p->DateText(), "2026-12-01");
    // No maximum: any later date stands.
    p->SetMaxDate(std::nullopt);
    p->SetDateValue(Shanghai(2099, 5, 6));
    EXPECT_EQ(p->DateText(), "2099-05-06");
}

TEST_F(DatePickerTest, DisabledTakesNoClicksOrKeys) {
    CDatePicker* p = Make();
    p->SetDateValue(Shanghai(2026, 12, 13));
    p->SetEnabled(false);
    EXPECT_FALSE(p->AcceptsFirstResponder());
    Click(p, CDatePicker::kElementDay);
    EXPECT_NE(window->FirstResponder(), p);
    // The year is the initial selection, so the click on the day moved nothing.
    EXPECT_EQ(p->SelectedElement(), CDatePicker::kElementYear);
    // Disabling also blocks a step called directly, not just one that comes from a key.
    p->StepElement(1);
    EXPECT_EQ(p->DateText(), "2026-12-13");
    EXPECT_EQ(nActions, 0);
}

TEST_F(DatePickerTest, DrawsTheDayOnItsBackgroundInABezel) {
    CDatePicker* p = Make();
    p->SetDateValue(Shanghai(2026, 12, 13, 23, 59, 59));
    p->SetBackgroundColor(tk::CColor::Rgb(1, 1, 0.8));
    tk::CDrawRecorder rec;
    p->DrawRect(rec, p->Bounds());
    auto texts = rec.StringsOf("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"2026-12-13\""), std::string::npos) << texts[0];
    // The background must be the first thing drawn, or it would cover the text and bezel.
    EXPECT_EQ(rec.Strings().at(0), "SetFillColor(1,1,0.8,1)");
    EXPECT_EQ(rec.Strings().at(1), "FillRect(0,0,120,24)");
    EXPECT_EQ(rec.StringsOf("StrokeRect").size(), 1u);
    // The next second is the next day in Shanghai.
    p->SetDateValue(Shanghai(2026, 12, 13, 23, 59, 59) + 1);
    // 23:59:59 in Shanghai is 15:59:59 UTC, so one second later it is still the 13th in UTC. Only
    // a picker that works in local time shows the 14th.
    EXPECT_EQ(p->DateText(), "2026-12-14");
    p->SetBezeled(false);
    p->SetDrawsBackground(false);
    rec.Clear();
    p->DrawRect(rec, p->Bounds());
    EXPECT_TRUE(rec.StringsOf("FillRect").empty());
    EXPECT_TRUE(rec.StringsOf("StrokeRect").empty());
}

}  // namespace
