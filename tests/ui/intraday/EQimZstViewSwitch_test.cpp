// The side-panel switch icons: the states each operation stores, which
// icons exist, show and take clicks, what the settings remember (in memory
// and in the saved file), when the page is told, and where the icons sit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

// The remembered states put back, in memory and in the saved file.
class LrStateScope {
public:
    // Reads both states at once, so the scope must be built before the first write to them: SetUp
    // emplaces it ahead of Remember(1, 1).
    explicit LrStateScope(CustomSetting& c)
        : m_c(c), m_nRight(c.nzstlrflag()), m_nLeft(c.nzstlrflag2()) {}
    // The flush comes after both setters, so that one write leaves the file with the same pair as
    // memory. Without it, a fresh CustomSetting would still read the last test's values.
    ~LrStateScope() {
        m_c.setNzstlrflag(m_nRight);
        m_c.setNzstlrflag2(m_nLeft);
        m_c.flush();
    }
    // A copy would put the states back a second time when it died, over whatever had been set in
    // between.
    LrStateScope(const LrStateScope&) = delete;
    LrStateScope& operator=(const LrStateScope&) = delete;

private:
    // Held by reference, so the settings object must outlive the scope, which is reset only after
    // the base TearDown.
    CustomSetting& m_c;
    int32_t m_nRight, m_nLeft;
};

// Each test starts from states 1 and 1, in memory and on file, and from a laid-out view whose
// switch icons no operation has made yet.
class ZstSwitchTest : public ZstBaselineTest {
protected:
    void SetUp() override {
        ZstBaselineTest::SetUp();
        lrScope.emplace(Settings());
        Remember(1, 1);
        NewView();
    }
    // The scope goes last, so anything the base TearDown writes to the two states is overwritten
    // by the original values. The optional makes that moment explicit instead of leaving it to the
    // destruction of the members.
    void TearDown() override {
        ZstBaselineTest::TearDown();
        lrScope.reset();
    }
    // The settings' states in memory and in the saved file.
    void Remember(int32_t nRight, int32_t nLeft) {
        Settings().setNzstlrflag(nRight);
        Settings().setNzstlrflag2(nLeft);
        // A failed flush ends only this helper: the test is marked as failed but carries on.
        ASSERT_TRUE(Settings().flush());
    }
    // A vertical-layout chart of a page with side panels, telling `page`.
    void NewView() {
        // Replaces the view of the test before or of the table row before, so existing icons never
        // carry over. The two flags are set ahead of Frame() so that its layout pass already sees
        // them.
        view = MakeView();
        view->vcdelegate.Set(&page);
        view->m_bqimvertmode = true;
        view->m_bshowzoomflag = true;
        Frame(800, 500);
    }
    // What a new settings object reads back from the saved file.
    static std::pair<int32_t, int32_t> Saved() {
        // The object is new on every call, so a state that was set but not flushed does not show
        // up here. The right state comes first in the pair, the left one second.
        CustomSetting fresh;
        return {fresh.nzstlrflag(), fresh.nzstlrflag2()};
    }

    PageMessages page;
    std::optional<LrStateScope> lrScope;
};

struct IconState {
    bool bExists;
    float fAlpha;
    bool bClickable;
};

// A missing icon gives a state of its own, so callers can compare it without touching a null
// reference.
IconState StateOf(const tk::TRef<QimNSImageView>& icon) {
    if (!icon) return {false, 0, false};
    return {true, icon->alpha(), icon->userInteractionEnabled()};
}

// Alpha is compared exactly, which works because the expected values are only 0 and 1.
void ExpectIcon(const tk::TRef<QimNSImageView>& icon, IconState want, const char* what) {
    const IconState got = StateOf(icon);
    EXPECT_EQ(got.bExists, want.bExists) << what;
    EXPECT_EQ(got.fAlpha, want.fAlpha) << what;
    EXPECT_EQ(got.bClickable, want.bClickable) << what;
}

TEST_F(ZstSwitchTest, BothIconsStoreShowRememberAndTellThePage) {
    // kNone means that the icon view was never made. kInert means that it was made but is
    // transparent and takes no clicks.
    constexpr IconState kNone{false, 0, false};
    constexpr IconState kShown{true, 1, true};
    constexpr IconState kInert{true, 0, false};
    struct Case {
        const char* name;
        int32_t nRight, nLeft;
        bool bVert, bShowLr, bZoom, bTick;
        int32_t nWantRight, nWantLeft;
        IconState right, left;
        std::pair<int32_t, int32_t> saved;  // (1, 1): untouched
        size_t nMessages;
    };
    // In the row with the icons disabled, the call passes 2 and 2, but 1 and 1 are stored, saved
    // and sent to the page. The tick row shows and saves like the first row yet sends nothing, so
    // showing and telling depend on different flags.
    const Case cases[] = {
        {"page with side panels", 2, 1, true, true, true, false, 2, 1, kShown, kShown, {2, 1}, 1},
        {"both panels hidden", 2, 2, true, true, true, false, 2, 2, kShown, kShown, {2, 2}, 1},
        {"icons disabled: 2 stored as 1, hidden and inert",
         2,
         2,
         true,
         false,
         true,
         false,
         1,
         1,
         kInert,
         kInert,
         {1, 1},
         1},
        {"outside the vertical layout: stored only",
         2,
         2,
         false,
         true,
         true,
         false,
         2,
         2,
         kNone,
         kNone,
         {1, 1},
         0},
        {"the left state 0: the right icon alone",
         2,
         0,
         true,
         true,
         true,
         false,
         2,
         0,
         kShown,
         kNone,
         {2, 0},
         1},
        {"both 0: nothing shown or saved",
         0,
         0,
         true,
         true,
         true,
         false,
         0,
         0,
         kNone,
         kNone,
         {1, 1},
         0},
        {"tick panel with a security, no zoom: not told",
         2,
         1,
         true,
         true,
         false,
         true,
         2,
         1,
         kShown,
         kShown,
         {2, 1},
         0},
        {"neither tick panel nor zoom",
         2,
         1,
         true,
         true,
         false,
         false,
         2,
         1,
         kNone,
         kNone,
         {1, 1},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from 1 and 1 lets a row that expects {1, 1} after passing 2 or 0 prove
        // that the call left the settings alone.
        Remember(1, 1);
        Settings().setM_bshowlrflag(c.bShowLr);
        NewView();
        page.messages.clear();
        // NewView() has turned the vertical layout and the zoom on, so the row's own flags must
        // come after it.
        view->m_bqimvertmode = c.bVert;
        view->m_bshowzoomflag = c.bZoom;
        view->m_bhavetickflag = c.bTick;
        // A default quote is enough to count as the security that the tick row needs.
        if (c.bTick) view->currInfo = EQimSinHqInfo();

        view->ShowLeftRightIcon3(c.nRight, c.nLeft);
        EXPECT_EQ(view->m_nlrflag, c.nWantRight);
        EXPECT_EQ(view->m_nlrflag2, c.nWantLeft);
        ExpectIcon(view->m_plrview, c.right, "right icon");
        ExpectIcon(view->m_plrview2, c.left, "left icon");
        EXPECT_EQ(std::make_pair(Settings().nzstlrflag(), Settings().nzstlrflag2()), c.saved);
        EXPECT_EQ(Saved(), c.saved);
        // Must stop the test on a wrong count, since the next block reads the first message.
        ASSERT_EQ(page.messages.size(), c.nMessages);
        if (c.nMessages == 1) {
            const platform::CValue& msg = page.messages[0];
            EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "ZSFXT_ZOOM");
            // FLAG carries the right state and FLAG2 the left one, both as stored rather than as
            // passed.
            EXPECT_EQ(msg.Get("FLAG").AsText(), std::to_string(c.nWantRight));
            EXPECT_EQ(msg.Get("FLAG2").AsText(), std::to_string(c.nWantLeft));
        }
        // A later call that only changes the states of existing icons does
        // not tell the page again.
        if (c.right.bExists && c.left.bExists) {
            // Both icons exist by now, so this call changes states only: the settings move to 1
            // and 1 while the message count stays.
            view->ShowLeftRightIcon3(1, 1);
            EXPECT_EQ(page.messages.size(), c.nMessages);
            EXPECT_EQ(Saved(), std::make_pair(1, 1));
        }
    }
}

TEST_F(ZstSwitchTest, EachIconShowsTheArrowOfItsState) {
    view->ShowLeftRightIcon3(1, 1);
    ASSERT_TRUE(view->m_plrview && view->m_plrview2);
    // With either image null, the comparisons below could match null with null and prove nothing.
    ASSERT_TRUE(view->m_leftimage && view->m_rightimage);
    struct Case {
        int32_t nRight, nLeft;
        bool bRightArrowOnRight, bRightArrowOnLeft;
    };
    // The icons mirror each other: state 1 is the right arrow on the right icon but the left arrow
    // on the left icon. So 1/2 gives two right arrows and 2/1 two left ones.
    for (const Case& c : {Case{1, 1, true, false}, Case{2, 2, false, true}, Case{1, 2, true, true},
                          Case{2, 1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.nRight) + "/" + std::to_string(c.nLeft));
        view->ShowLeftRightIcon3(c.nRight, c.nLeft);
        EXPECT_EQ(view->m_plrview->Image(),
                  c.bRightArrowOnRight ? view->m_rightimage : view->m_leftimage);
        EXPECT_EQ(view->m_plrview2->Image(),
                  c.bRightArrowOnLeft ? view->m_rightimage : view->m_leftimage);
    }
}

// The single operations store their own state only, and keep it: the
// placing that follows adopts the settings' state, so they must already
// hold the new one.
TEST_F(ZstSwitchTest, SingleIconsAndTheResetKeepTheirStates) {
    view->ShowLeftRightIcon(2);
    EXPECT_EQ(view->m_nlrflag, 2);
    EXPECT_EQ(view->m_plrview->Image(), view->m_leftimage);
    EXPECT_FALSE(view->m_plrview2);
    // Only the right state moved from the remembered 1/1; the left one is still 1 and its icon has
    // not been made.
    EXPECT_EQ(Saved(), std::make_pair(2, 1));
    ASSERT_EQ(page.messages.size(), 1u);

    view->ShowLeftRightIcon2(2);
    EXPECT_EQ(view->m_nlrflag2, 2);
    ExpectIcon(view->m_plrview2, {true, 1, true}, "left icon");
    EXPECT_EQ(Saved(), std::make_pair(2, 2));
    EXPECT_EQ(page.messages.size(), 2u);

    // One argument sets both states. They are saved, but the page is not told, so the count stays
    // at the two messages of the icons' creation.
    view->ResetLrflag(1);
    EXPECT_EQ(view->m_nlrflag, 1);
    EXPECT_EQ(view->m_nlrflag2, 1);
    EXPECT_EQ(Saved(), std::make_pair(1, 1));
    EXPECT_EQ(page.messages.size(), 2u);

    // An icon that does not apply is hidden and nothing is saved.
    view->ShowLeftRightIcon(0);
    // The icon was made earlier, so state 0 hides it and blocks its clicks. On a view without
    // icons, state 0 makes none at all.
    ExpectIcon(view->m_plrview, {true, 0, false}, "right icon");
    EXPECT_EQ(Saved(), std::make_pair(1, 1));
}

TEST_F(ZstSwitchTest, ClicksToggleTellAndRemember) {
    view->ShowLeftRightIcon3(1, 1);
    // Drops the message sent when the icons were made, so the counts below are those of the
    // clicks.
    page.messages.clear();
    // Through the icon's own action, as a click runs it.
    view->m_plrview->OnAction();
    Advance(0.05);
    EXPECT_EQ(view->m_nlrflag, 2);
    EXPECT_EQ(view->m_plrview->Image(), view->m_leftimage);
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].Get("FLAG").AsText(), "2");
    EXPECT_EQ(Saved(), std::make_pair(2, 1));

    view->OnLeftRightZst2();
    EXPECT_EQ(view->m_nlrflag2, 2);
    EXPECT_EQ(view->m_plrview2->Image(), view->m_rightimage);
    EXPECT_EQ(page.messages.back().Get("FLAG2").AsText(), "2");
    EXPECT_EQ(Saved(), std::make_pair(2, 2));

    // A state other than 1 becomes 1.
    view->m_nlrflag = 0;
    view->OnLeftRightZst();
    EXPECT_EQ(view->m_nlrflag, 1);

    // With the icons disabled a click does nothing.
    Settings().setM_bshowlrflag(0);
    // Taken after the earlier clicks, this count must hold through both remaining steps: the
    // disabled icons and the missing page.
    const size_t n = page.messages.size();
    view->OnLeftRightZst();
    EXPECT_EQ(view->m_nlrflag, 1);
    EXPECT_EQ(page.messages.size(), n);

    // A page that has gone is not told.
    Settings().setM_bshowlrflag(1);
    view->vcdelegate.Set(nullptr);
    view->OnLeftRightZst();
    EXPECT_EQ(page.messages.size(), n);
}

TEST_F(ZstSwitchTest, FramesOnThePricePane) {
    for (bool bBrkf : {false, true}) {
        SCOPED_TRACE(bBrkf ? "broker edition" : "standard");
        // Set before NewView() so that the first layout already uses the edition's measures.
        Settings().setBbrkfflag(bBrkf);
        NewView();
        view->ShowLeftRightIcon3(1, 1);
        const tk::CSize img = view->m_leftimage->Size();
        const double h = bBrkf ? 30 : 31;
        // The standard icon is 31 high and keeps the image's proportions: an image half as wide as
        // high gives 15.5. The broker edition uses a fixed 8 by 30.
        const double w = bBrkf ? 8 : 31 * img.width / img.height;
        const double T = view->GetZtZbTop(), B = view->GetZtZbBottom();
        // The broker icon is centred on the pane: with a top of 100 and a height of 200 it starts
        // at 185. The standard one starts at the pane's bottom.
        const double y = bBrkf ? T + view->GetZtZbHeight() / 2 - h / 2 : B;
        const tk::CRect right = view->m_plrview->Frame();
        const tk::CRect left = view->m_plrview2->Frame();
        // The right icon reaches half a point into the right blank: 800 wide with a blank of 5 and
        // an icon of 8 gives 787.5 to 795.5.
        EXPECT_NEAR(right.X(), view->viewWidth - view->m_nrightblank - w + 0.5, 1e-4);
        EXPECT_NEAR(left.X(), view->m_nleftblank, 1e-4);
        for (const tk::CRect& r : {right, left}) {
            EXPECT_NEAR(r.Y(), y, 1e-4);
            EXPECT_NEAR(r.Width(), w, 1e-4);
            EXPECT_NEAR(r.Height(), h, 1e-4);
        }
    }
}

// Another chart view writing the remembered state: the next layout pass
// takes it over with its arrow.
TEST_F(ZstSwitchTest, ALayoutPassAdoptsRememberedStates) {
    view->ShowLeftRightIcon3(1, 1);
    Settings().setNzstlrflag(2);
    Settings().setNzstlrflag2(2);
    // The size is the same as before, so the changed settings are the only thing this pass can
    // pick up.
    Frame(800, 500);
    EXPECT_EQ(view->m_nlrflag, 2);
    EXPECT_EQ(view->m_nlrflag2, 2);
    EXPECT_EQ(view->m_plrview->Image(), view->m_leftimage);
    EXPECT_EQ(view->m_plrview2->Image(), view->m_rightimage);
}

}  // namespace
