// The login dialog's verification code: the check, the code's digits and
// its seeding by whole seconds, a click making a new code, and the drawing.
#include "ui/widgets/CustomCellBackground.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

class Yzm : public ::testing::Test {
protected:
    // Wall time 2026-01-02 03:04:05.250 UTC.
    static constexpr int64_t kWallMs = 1767323045250;

    Yzm() : wall(1000.0, kWallMs) {
        view = tk::MakeRef<CustomCellBackground>(tk::CRect(0, 0, 100, 30), &wall);
    }

    FakeMainLoop loop;
    platform::CFakeClock wall;
    tk::TRef<CustomCellBackground> view;
};

TEST_F(Yzm, CheckNeedsItSwitchedOnAndTheExactCode) {
    EXPECT_FALSE(view->bshowyzm());
    EXPECT_FALSE(view->bcoloryzm());
    EXPECT_FALSE(view->m_yzmstr().has_value());
    view->setBshowyzm(true);
    EXPECT_FALSE(view->IsValidYzm(""));  // no code yet

    view->setM_yzmstr("0703");
    struct Case {
        bool bShow;
        const char* typed;
        bool bValid;
    } cases[] = {
        {true, "0703", true},   {true, "703", false}, {true, "07030", false},
        {true, " 0703", false}, {true, "", false},    {false, "0703", false},
        {false, "703", false},
    };
    for (const Case& c : cases) {
        view->setBshowyzm(c.bShow);
        EXPECT_EQ(view->IsValidYzm(c.typed), c.bValid) << c.bShow << " \"" << c.typed << '"';
    }
}

TEST_F(Yzm, CodesOfOneSecondAreEqualAndAClickInALaterOneMakesANewCode) {
    view->GenYzm();
    ASSERT_TRUE(view->m_yzmstr().has_value());
    const std::string first = *view->m_yzmstr();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);

    wall.Advance(0.7);  // still the same whole second
    view->GenYzm();
    EXPECT_EQ(*view->m_yzmstr(), first);

    wall.Advance(1.0);
    view->MouseUp(tk::CEvent{});
    const std::string second = *view->m_yzmstr();
    EXPECT_NE(second, first);
    view->setBshowyzm(true);
    EXPECT_TRUE(view->IsValidYzm(second));
    EXPECT_FALSE(view->IsValidYzm(first));
}

TEST_F(Yzm, DrawsBackgroundFrameLineAndTheFourDigits) {
    tk::CDrawRecorder rec;
    view->DrawRect(rec, view->Bounds());  // the first drawing makes the code
    ASSERT_TRUE(view->m_yzmstr().has_value());
    const std::string code = *view->m_yzmstr();

    // Digit i at (25 + 15 i - 10, h / 2 - 18), 10 wide and as high as the
    // view, system font 16, centred, word-wrapping, black.
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back("DrawText(" + std::to_string(15 + 15 * i) +
                           ",-3,10,30,16,0,2,0,0,0,0,1,\"" + code.substr(i, 1) + "\")");
    }
    EXPECT_EQ(rec.StringsOf("DrawText"), expected);
    EXPECT_EQ(rec.StringsOf("StrokeRect"), std::vector<std::string>{"StrokeRect(0.5,0.5,99,28)"});
    EXPECT_EQ(rec.StringsOf("MoveTo"), std::vector<std::string>{"MoveTo(0.5,29.5)"});
    EXPECT_EQ(rec.StringsOf("LineTo"), std::vector<std::string>{"LineTo(99.5,29.5)"});
    ASSERT_EQ(rec.StringsOf("DrawLinearGradient").size(), 1u);

    // A second drawing keeps the code.
    rec.Clear();
    view->DrawRect(rec, view->Bounds());
    EXPECT_EQ(rec.StringsOf("DrawText"), expected);
}

TEST(YzmOffset, NothingForAZeroBoundElseNegatedWhenTheFirstIsSmaller) {
    int x = 7;
    int y = 9;
    CustomCellBackground::GetYzmOffset(&x, &y, 0, 5);
    CustomCellBackground::GetYzmOffset(&x, &y, 5, 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    for (int i = 0; i < 50; ++i) {
        CustomCellBackground::GetYzmOffset(&x, &y, 6, 4);
        EXPECT_LT(std::abs(x), 6);
        EXPECT_LT(std::abs(y), 4);
        // Negating a pair whose first is smaller makes the first the larger.
        EXPECT_GE(x, y);
        EXPECT_TRUE((x >= 0 && y >= 0) || (x <= 0 && y < 0)) << x << ',' << y;
    }
}

}  // namespace
