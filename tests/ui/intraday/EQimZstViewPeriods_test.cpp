// The chart's own controls, clicked through the headless backend: the
// period bar entering and leaving the five-day mode (clearing only through
// a bar with "五日"), the candlestick period of every other index with and
// without "五日" and with the underlying, the click guard shared with the
// other charts, the zoom arrows 1 → 2 → 1 remembered in the settings with
// "ZSFXT_ZOOM" carrying texts, and the candlestick button the container
// may ask for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/ui/intraday/ZstBaselineFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

// Each callback appends one text with its arguments to calls, in the order they arrive, so a test
// can compare the exact sequence and catch an extra or a missing call. Callbacks not overridden
// here leave no trace.
class PeriodContainer : public ZstTestContainer {
public:
    void Refresh() override { calls.push_back("Refresh"); }
    void switchToFxt() override { calls.push_back("fxt"); }
    void switchToFxt2(int32_t n) override { calls.push_back("fxt2 " + std::to_string(n)); }
    void switchToFxt3(int32_t n, int32_t nCount) override {
        calls.push_back("fxt3 " + std::to_string(n) + " " + std::to_string(nCount));
    }
    void switchToBdFxt() override { calls.push_back("bd"); }
    void OnExitHisZst() override { calls.push_back("exit history"); }
    void OnZstDoubleClick() override { calls.push_back("double"); }
    void dealTheDirection2(bool bLeft) override { calls.push_back(bLeft ? "left" : "right"); }
    std::vector<std::string> calls;
};

// The code and market equal those Show() is given in SetUp(), so the quote belongs to the stock on
// display. Last price and previous close differ.
EQimSinHqInfo PeriodQuote() {
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    info.closeP = 10;
    info.nowP = 10.2F;
    return info;
}

// The minute starts at 570 and wraps after 240 entries: entry 239 gets 809, entry 240 gets 570
// again. This lets one call build several days in a row.
std::vector<Minute_Unit> PeriodMinutes(size_t n) {
    std::vector<Minute_Unit> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i].minute = static_cast<int16_t>(570 + i % 240);
        v[i].now = 10;
        v[i].average = 10;
        v[i].nowvol = 100;
    }
    return v;
}

// One day of 30 minutes as the container hands a multi-day answer in.
void ShowOneDay(EQimZstView& v) {
    // ans.num has to equal the number of minutes passed along, 30 here. With recentnum 1, just the
    // first slot of the date and close arrays is filled.
    mp_5zst_ans ans;
    ans.setcode = 1;
    ans.recentnum = 1;
    ans.ldate[0] = 20261216;
    ans.fClose[0] = 10;
    ans.jyminlen = 240;
    ans.num = 30;
    const EQimSinHqInfo info = PeriodQuote();
    v.show5Minute(PeriodMinutes(30), ans, &info);
}

// The view is given the address of owner and sits in window, both members of this fixture.
// TearDown() therefore takes the view out of the window before the base cleans up.
class ZstPeriodsTest : public ZstBaselineTest {
protected:
    void SetUp() override {
        ZstBaselineTest::SetUp();
        Show(MakeView({.zqdm = "600000", .nSetcode = 1}));
    }
    void TearDown() override {
        if (view) view->RemoveFromSuperview();
        ZstBaselineTest::TearDown();
    }
    // The former view leaves the window first, so two views don't lie on top of each other and
    // compete for clicks. Bar() comes last, so that its frame and alpha stand over whatever the
    // layout in SetFrame() gave the bar.
    void Show(tk::TRef<EQimZstView> v) {
        if (view) view->RemoveFromSuperview();
        view = v;
        view->m_delegate = &owner;
        window->ContentView()->AddSubview(view);
        view->SetFrame(tk::CRect(0, 0, 1700, 500));
        Bar();
    }
    // The period bar across the top, shown, in front of the labels of the
    // title row.
    void Bar() {
        // Removing and adding again makes the bar the last subview, hence the front one. The local
        // reference holds it through the moment when it has no parent.
        tk::TRef<EFxtSegment> pBar = view->m_zqsegment;
        pBar->RemoveFromSuperview();
        view->AddSubview(pBar);
        view->m_zqsegment->SetAlpha(1);
        view->m_zqsegment->SetFrame(tk::CRect(0, 0, 1700, 30));
    }
    // The centre is converted to window coordinates (null target) and sent through the host, so
    // hit testing takes part: a view covering pView would receive the click instead.
    void ClickView(tk::CView* pView) {
        const tk::CPoint pt =
            pView->ConvertPointToView({pView->Bounds().MidX(), pView->Bounds().MidY()}, nullptr);
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
    }
    void ClickIndex(int32_t nIndex) {
        // A negative index turns into a huge size_t and fails here as well. The assertion leaves
        // just this helper; the calling test runs on.
        ASSERT_LT(static_cast<size_t>(nIndex), view->m_zqsegment->segviewarr.size());
        ClickView(view->m_zqsegment->segviewarr[static_cast<size_t>(nIndex)].get());
    }
    // Hands out what was recorded since the last call and starts afresh, so each check sees the
    // callbacks of the step before it. The clear() is needed because a moved-from vector has no
    // specified content.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls = std::move(owner.calls);
        owner.calls.clear();
        return calls;
    }

    HeadlessWindow window{tk::CRect(0, 0, 1700, 500)};
    PeriodContainer owner;
};

// Index 1 is "五日" in the bar the view starts with, index 0 the single day. Data is dropped when
// the mode changes, not when the same index is clicked again; a Refresh follows in both cases.
TEST_F(ZstPeriodsTest, FiveDayModeEnteredAndLeft) {
    const EQimSinHqInfo info = PeriodQuote();
    view->showMinute(PeriodMinutes(10), &info);
    ASSERT_EQ(view->m_MinuteData.size(), 10u);

    // Into five days: cleared, laid out, reloaded.
    ClickIndex(1);
    EXPECT_TRUE(view->m_bduorzst);
    EXPECT_TRUE(view->m_MinuteData.empty());
    EXPECT_FALSE(view->currInfo);
    EXPECT_EQ(Calls(), std::vector<std::string>({"Refresh"}));

    // Index 1 again: nothing cleared.
    ShowOneDay(*view);
    ASSERT_EQ(view->m_MinuteData.size(), 30u);
    ClickIndex(1);
    EXPECT_EQ(view->m_MinuteData.size(), 30u);
    EXPECT_EQ(Calls(), std::vector<std::string>({"Refresh"}));

    // Back to the day: cleared.
    ClickIndex(0);
    EXPECT_FALSE(view->m_bduorzst);
    EXPECT_TRUE(view->m_MinuteData.empty());
    EXPECT_EQ(Calls(), std::vector<std::string>({"Refresh"}));

    // A bar without "五日" leaves the five-day mode without clearing.
    view->ResetZqTitle(false);
    Bar();
    // Proves that the bar really lost "五日": index 1 now holds the first minute period, whose
    // wording depends on a setting.
    ASSERT_EQ(view->m_zqsegment->GetTitle(1), view->m_custom->bminute_fen() ? "5分" : "5M");
    // Set by hand, since this bar has no item that would enter the five-day mode.
    view->m_bduorzst = true;
    ShowOneDay(*view);
    ASSERT_EQ(view->m_MinuteData.size(), 30u);
    ClickIndex(0);
    EXPECT_FALSE(view->m_bduorzst);
    EXPECT_EQ(view->m_MinuteData.size(), 30u);
    EXPECT_EQ(Calls(), std::vector<std::string>({"Refresh"}));
}

TEST_F(ZstPeriodsTest, CandlestickPeriodOfEachIndex) {
    struct Bar {
        const char* what;
        bool bUnderlying;
        bool b5zst;
        bool bReset;  // the titles reset to this bar
        // The call of index 2 on (with "五日") or 1 on (without).
        std::vector<std::string> calls;
    };
    // The calls stand in click order. In the second row the sixth entry, bar index 2 + 5 = 7, is
    // "bd", and the item after it goes on with "fxt2 5": the underlying takes a place in the bar
    // without using up a period number.
    const Bar bars[] = {
        {"with 五日",
         false,
         true,
         false,
         {"fxt2 0", "fxt2 1", "fxt2 2", "fxt2 3", "fxt2 4", "fxt2 5", "fxt2 6"}},
        {"with 五日 and the underlying",
         true,
         true,
         false,
         {"fxt2 0", "fxt2 1", "fxt2 2", "fxt2 3", "fxt2 4", "bd", "fxt2 5"}},
        {"without 五日",
         false,
         false,
         true,
         {"fxt2 0", "fxt2 1", "fxt2 2", "fxt2 3", "fxt2 4", "fxt2 5", "fxt2 6", "fxt2 10",
          "fxt2 11"}},
        {"without 五日, the underlying not consulted",
         true,
         false,
         true,
         {"fxt2 0", "fxt2 1", "fxt2 2", "fxt2 3", "fxt2 4", "fxt2 5", "fxt2 6", "fxt2 10",
          "fxt2 11"}},
        {"the underlying's bar after a reset, 标的 at 7",
         true,
         true,
         true,
         {"fxt2 0", "fxt2 1", "fxt2 2", "fxt2 3", "fxt2 4", "bd", "fxt2 5", "fxt2 6", "fxt2 10",
          "fxt2 11"}},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.what);
        Show(MakeView({.zqdm = "600000", .nSetcode = 1, .bQqbdflag = b.bUnderlying}));
        if (b.bReset) {
            // The fifth row thus passes through the bar without "五日" before it returns to the one
            // with it; the third and fourth rows are reset to the same bar twice.
            view->ResetZqTitle(false);
            view->ResetZqTitle(b.b5zst);
            Bar();
        }
        // The items before nFirst switch the minute chart itself and are covered by the five-day
        // test.
        const int32_t nFirst = b.b5zst ? 2 : 1;
        // Ties the table to the bar, so an added item can't go unchecked: 7 + 2 = 9 items in the
        // first row, 9 + 1 = 10 in the third, 10 + 2 = 12 in the last.
        ASSERT_EQ(view->m_zqsegment->segviewarr.size(), b.calls.size() + nFirst);
        std::vector<std::string> got;
        for (size_t i = 0; i < b.calls.size(); ++i) {
            ClickIndex(nFirst + static_cast<int32_t>(i));
            const std::vector<std::string> calls = Calls();
            // A click with no call or with several becomes "?", which keeps the later entries at
            // their own index and lets the comparison show which click went wrong.
            got.push_back(calls.size() == 1 ? calls[0] : "?");
        }
        EXPECT_EQ(got, b.calls);
        EXPECT_FALSE(view->m_bduorzst);
    }
}

TEST_F(ZstPeriodsTest, ClickWhileAnotherIsHandledIsDropped) {
    // The test takes the guard itself, as another chart in the middle of a click would. The click
    // that follows must then change no state and reach no callback.
    ASSERT_TRUE(Settings().EnterBusy());
    ClickIndex(1);
    EXPECT_FALSE(view->m_bduorzst);
    EXPECT_TRUE(Calls().empty());
    Settings().LeaveBusy();
    ClickIndex(1);
    EXPECT_TRUE(view->m_bduorzst);
    // The guard is free again after the click.
    ASSERT_TRUE(Settings().EnterBusy());
    // Given back, as the guard belongs to the shared settings and would block clicks after this
    // test.
    Settings().LeaveBusy();
}

// The zoom test changes a setting that is written to the saved file, so the destructor puts the
// old value back and flushes it too. Copying is deleted because a second copy would restore a
// second time.
class LrScope {
public:
    explicit LrScope(CustomSetting& c) : m_c(c), m_nRight(c.nzstlrflag()) {}
    ~LrScope() {
        m_c.setNzstlrflag(m_nRight);
        m_c.flush();
    }
    LrScope(const LrScope&) = delete;
    LrScope& operator=(const LrScope&) = delete;

private:
    CustomSetting& m_c;
    int32_t m_nRight;
};

TEST_F(ZstPeriodsTest, ZoomArrowOneTwoOneRemembered) {
    // Created before the setting is changed, since the constructor records the value to restore.
    LrScope scope(Settings());
    Settings().setNzstlrflag(1);
    PageMessages page;
    view->vcdelegate.Set(&page);
    view->m_bqimvertmode = true;
    view->m_bshowzoomflag = true;
    view->ShowLeftRightIcon3(1, 1);
    ASSERT_TRUE(view->m_plrview);
    // Drops what was sent while the icon was set up; the checks below are about the messages of
    // the actions.
    page.messages.clear();
    // The state starts at 1, so the first action must give 2 and the second must lead back to 1.
    for (int32_t nWant : {2, 1}) {
        SCOPED_TRACE(nWant);
        // Through the icon's own action, as its click runs it.
        view->m_plrview->OnAction();
        Advance(0.05);
        EXPECT_EQ(view->m_nlrflag, nWant);
        EXPECT_EQ(CustomSetting().nzstlrflag(), nWant);  // read back from the saved file
        ASSERT_FALSE(page.messages.empty());
        // The flag must arrive as text, "2" and not the number 2. For FLAG2 just the kind is
        // checked, not its value.
        const platform::CValue& msg = page.messages.back();
        EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "ZSFXT_ZOOM");
        EXPECT_EQ(msg.Get("FLAG").Kind(), platform::ValueKind::kText);
        EXPECT_EQ(msg.Get("FLAG").AsText(), std::to_string(nWant));
        EXPECT_EQ(msg.Get("FLAG2").Kind(), platform::ValueKind::kText);
    }
}

// The counterpart to the zoom message with its texts: here ZQSETCODE has to be an integer. The
// flags and the quote put the view in the state in which OnclickJhjj() sends exactly one message.
TEST_F(ZstPeriodsTest, Level2OrderDetailsCarryTheMarketAsANumber) {
    PageMessages page;
    view->vcdelegate.Set(&page);
    Settings().setBggjjxwflag(1);
    view->m_bggl2flag = true;
    view->m_bqimvertmode = true;
    view->currInfo = PeriodQuote();
    view->OnclickJhjj();
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].Get("ZQSETCODE").Kind(), platform::ValueKind::kInteger);
}

TEST_F(ZstPeriodsTest, CandlestickButtonWhenAskedFor) {
    view->layoutButton();
    EXPECT_FALSE(view->fxtbut);
    view->m_bhasfxtbut = true;
    view->layoutButton();
    ASSERT_TRUE(view->fxtbut);
    const tk::CRect r = view->fxtbut->Frame();
    // The button is 30 wide and its right edge meets the right blank.
    EXPECT_DOUBLE_EQ(r.X(), view->viewWidth - view->m_nrightblank - 30);
    EXPECT_DOUBLE_EQ(r.Width(), 30);
    EXPECT_DOUBLE_EQ(r.Height(), view->titleHeight);
    EXPECT_EQ(view->fxtbut->AlphaValue(), 0);
    // Made once.
    tk::CButton* pFirst = view->fxtbut.get();
    view->layoutButton();
    EXPECT_EQ(view->fxtbut.get(), pFirst);
    // Its click leaves history mode for the candlestick chart.
    view->m_bhisflag = true;
    // The button was made with alpha 0, so it is made opaque before a click is sent through the
    // window.
    view->fxtbut->SetAlpha(1);
    ClickView(view->fxtbut.get());
    EXPECT_FALSE(view->m_bhisflag);
    EXPECT_EQ(Calls(), std::vector<std::string>({"fxt"}));
    // Pressed, it shows "blackcell.png" from the candlestick side's images,
    // none without a candlestick delegate.
    EXPECT_FALSE(view->fxtbut->AlternateImage());
    FxtDelegate fxt;
    // layoutButton() keeps a button that exists, so the old one is dropped to have a new one made
    // with the delegate in place.
    view->fxtbut->RemoveFromSuperview();
    view->fxtbut = nullptr;
    view->m_fxtdelegate = &fxt;
    view->layoutButton();
    // fxt is a local and ends with this test body, while the view lives until TearDown().
    view->m_fxtdelegate = nullptr;
    ASSERT_TRUE(view->fxtbut);
    const tk::TRef<tk::CImage> cell = QimNSExtendedImage::QimimageNamed("blackcell.png");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(view->fxtbut->AlternateImage());
    EXPECT_EQ(view->fxtbut->AlternateImage()->Size(), cell->Size());
}

// Rows of the further periods: the fixed four and the user's own by their
// action key.
TEST_F(ZstPeriodsTest, FurtherPeriodRows) {
    // The three lists are parallel: title, action key and value of a row share one index, so they
    // are extended together.
    view->m_fzarr.push_back("7分");
    view->m_fzhtmlarr.push_back("LAB_FXT_CUSTOM_MINUTE");
    view->m_fzvaluearr.push_back("7");
    view->m_fzarr.push_back("3日");
    view->m_fzhtmlarr.push_back("LAB_FXT_CUSTOM_DAY");
    view->m_fzvaluearr.push_back("3");
    view->m_fzarr.push_back("?");
    view->m_fzhtmlarr.push_back("LAB_OTHER");
    view->m_fzvaluearr.push_back("9");
    // Counted back from the end, so the test doesn't depend on how many rows the view brought
    // along. With four at the start, the added rows are 4, 5 and 6, and row 7 lies past the end.
    const int32_t nOwn = static_cast<int32_t>(view->m_fzarr.size()) - 3;
    // A custom minute row calls fxt3 with 8 and its value, a custom day row with 9 and its value.
    // An unknown key, a row past the end and -1 must call nothing.
    const std::vector<std::pair<int32_t, std::string>> rows = {
        {0, "fxt2 7"},      {1, "fxt3 8 120"},  {2, "fxt2 10"},
        {3, "fxt2 11"},     {nOwn, "fxt3 8 7"}, {nOwn + 1, "fxt3 9 3"},
        {nOwn + 2, "none"}, {nOwn + 3, "none"}, {-1, "none"},
    };
    for (const auto& [nRow, want] : rows) {
        SCOPED_TRACE(nRow);
        view->OnSelFz(nRow);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(calls.empty() ? "none" : calls[0], want);
        EXPECT_LE(calls.size(), 1u);
    }
}

TEST_F(ZstPeriodsTest, CloseButtonAndVerticalArrows) {
    ASSERT_TRUE(view->closeButton);
    struct Case {
        const char* what;
        bool bHis, bVertHis;
        std::string call;
    };
    // The vertical history flag wins over the plain one: both are set in the last case, and the
    // result is "exit history", not "fxt2 4".
    const Case cases[] = {
        {"live chart", false, false, "double"},
        {"history day", true, false, "fxt2 4"},
        {"vertical history", true, true, "exit history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_bhisflag = c.bHis;
        view->m_bqimvertmode_hisflag = c.bVertHis;
        // Runs the button's action directly, so its place and visibility don't matter here.
        view->closeButton->PerformClick();
        EXPECT_EQ(Calls(), std::vector<std::string>({c.call}));
    }
    view->m_bhisflag = false;
    view->m_bqimvertmode_hisflag = false;

    // Outside the vertical layout the arrows do nothing.
    view->OnKLeft();
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(view->m_klrtimer);
    view->m_bqimvertmode = true;
    for (bool bLeft : {true, false}) {
        SCOPED_TRACE(bLeft ? "left" : "right");
        bLeft ? view->OnKLeft() : view->OnKRight();
        EXPECT_EQ(Calls(), std::vector<std::string>({bLeft ? "left" : "right"}));
        ASSERT_TRUE(view->m_klrtimer);
        // The stacking order is restored 0.5 s after a left click, 0.021 s
        // after a right one.
        Advance(0.015);
        // The steps add up to 0.015, then 0.415 or 0.025, then 0.615 or 0.225 s. At the second
        // check the left timer (0.5) still waits and the right one (0.021) has fired; at the third
        // both are done.
        EXPECT_TRUE(view->m_klrtimer->IsValid());
        Advance(bLeft ? 0.4 : 0.01);
        EXPECT_EQ(view->m_klrtimer->IsValid(), bLeft);
        Advance(0.2);
        EXPECT_FALSE(view->m_klrtimer->IsValid());
    }
}

}  // namespace
