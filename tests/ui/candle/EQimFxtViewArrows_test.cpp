// The panel arrows of the vertical layout: the states each call stores (in
// the view, in memory and in the saved settings file), when the arrows exist,
// show and take clicks, their pictures and frames, the page message
// "ZSFXT_ZOOM" read back on a recording page, a state the other chart view
// stored, and a page released before the message.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/RefObject.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

class RecordingPage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg.DeepCopy()); }
    std::vector<platform::CValue> messages;
};

// A page that is a toolkit object, which the view holds weakly.
class RefPage : public tk::CRefObject, public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override {
        (void)msg;
        ++nMessages;
    }
    int nMessages = 0;
};

class FxtArrowsTest : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        saved = {custom->nzstlrflag(), custom->nzstlrflag2(), custom->m_bshowlrflag()};
        Remember(1, 1);
        view->vcdelegate.Set(&page);
        view->m_bdynaMode = view->m_bqimvertmode = view->m_bzsmode = true;
        view->m_bshowzoomflag = true;
        view->SetFrame(tk::CRect(0, 0, 800, 600));
    }
    void TearDown() override {
        custom->setNzstlrflag(saved[0]);
        custom->setNzstlrflag2(saved[1]);
        custom->setM_bshowlrflag(static_cast<int8_t>(saved[2]));
        custom->flush();
        FxtDrawTest::TearDown();
    }
    void Remember(int32_t nRight, int32_t nLeft) {
        custom->setNzstlrflag(nRight);
        custom->setNzstlrflag2(nLeft);
        ASSERT_TRUE(custom->flush());
    }
    static std::pair<int32_t, int32_t> Saved() {
        CustomSetting fresh;
        return {fresh.nzstlrflag(), fresh.nzstlrflag2()};
    }
    // The flags of the messages the page got.
    std::vector<std::pair<std::string, std::string>> Messages() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const platform::CValue& m : page.messages) {
            EXPECT_EQ(m.Get("MSGTYPE").AsText(), "ZSFXT_ZOOM");
            out.emplace_back(m.Get("FLAG").AsText(), m.Get("FLAG2").AsText());
        }
        return out;
    }
    void Click(tk::CView& v) {
        v.MouseUp(tk::CEvent{});
        Advance(QimClickable::kClickDelay + 0.0005);
        Advance(0.001);
    }

    RecordingPage page;
    std::vector<int32_t> saved;
};

using Flags = std::vector<std::pair<std::string, std::string>>;

TEST_F(FxtArrowsTest, StatesStoredShownAndToldByTheSettings) {
    struct Case {
        const char* what;
        int32_t nRight, nLeft;
        bool bVert, bShowLr, bZoom;
        int32_t nWantRight, nWantLeft;
        bool bRightMade, bLeftMade;
        float fAlpha;
        std::pair<int32_t, int32_t> saved;
        Flags messages;
    };
    const Case cases[] = {
        {"a page with both panels",
         2,
         1,
         true,
         true,
         true,
         2,
         1,
         true,
         true,
         1,
         {2, 1},
         {{"2", "1"}}},
        {"arrows disabled: 2 taken as 1, invisible and inert",
         2,
         1,
         true,
         false,
         true,
         1,
         1,
         true,
         true,
         0,
         {1, 1},
         {{"1", "1"}}},
        {"the right arrow alone",
         2,
         0,
         true,
         true,
         true,
         2,
         0,
         true,
         false,
         1,
         {2, 0},
         {{"2", "0"}}},
        {"outside the vertical layout: stored in the view only",
         2,
         2,
         false,
         true,
         true,
         2,
         2,
         false,
         false,
         0,
         {1, 1},
         {}},
        {"a page that wants no arrows", 2, 1, true, true, false, 2, 1, false, false, 0, {1, 1}, {}},
        {"no arrows asked", 0, 0, true, true, true, 0, 0, false, false, 0, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Remember(1, 1);
        for (auto* p : {&view->m_plrview, &view->m_plrview2}) {
            if (*p) (*p)->RemoveFromSuperview();
            *p = nullptr;
        }
        page.messages.clear();
        view->m_bqimvertmode = c.bVert;
        view->m_bshowzoomflag = c.bZoom;
        custom->setM_bshowlrflag(c.bShowLr ? 1 : 0);
        view->ShowLeftRightIcon3(c.nRight, c.nLeft);
        EXPECT_EQ(view->m_nlrflag, c.nWantRight);
        EXPECT_EQ(view->m_nlrflag2, c.nWantLeft);
        EXPECT_EQ(static_cast<bool>(view->m_plrview), c.bRightMade);
        EXPECT_EQ(static_cast<bool>(view->m_plrview2), c.bLeftMade);
        for (const auto* p : {&view->m_plrview, &view->m_plrview2}) {
            if (!*p) continue;
            EXPECT_EQ((*p)->alpha(), c.fAlpha);
            EXPECT_EQ((*p)->userInteractionEnabled(), c.fAlpha == 1);
        }
        EXPECT_EQ(Saved(), c.saved);
        EXPECT_EQ(Messages(), c.messages);
        // Made once: a second call tells the page nothing new.
        page.messages.clear();
        view->ShowLeftRightIcon3(c.nRight, c.nLeft);
        EXPECT_TRUE(page.messages.empty());
    }
}

TEST_F(FxtArrowsTest, PicturesFramesAndClicks) {
    custom->setM_bshowlrflag(1);
    view->ShowLeftRightIcon3(2, 1);
    ASSERT_TRUE(view->m_plrview && view->m_plrview2);
    // The right arrow of a hidden panel points left, the left arrow of a
    // shown panel too.
    EXPECT_TRUE(SameImage(view->m_plrview->Image().get(), "zstleft"));
    EXPECT_TRUE(SameImage(view->m_plrview2->Image().get(), "zstleft"));
    const tk::CSize img = ZstTestCore()->GetQimSkinImg2("QimCore", "zstleft")->Size();
    const float w = 31 * static_cast<float>(img.width / img.height);
    // Along the price pane's bottom edge, inside it: clear of the period
    // bar below.
    const float y = static_cast<float>(view->kLineRect.origin.y + view->kLineRect.size.height) - 31;
    EXPECT_EQ(view->m_plrview->Frame(),
              tk::CRect(view->viewWidth - view->m_nrightblank - w + 0.5F, y, w, 31));
    EXPECT_EQ(view->m_plrview2->Frame(), tk::CRect(view->m_nleftblank, y, w, 31));
    ASSERT_TRUE(view->m_zqsegment);
    for (const QimNSImageView* p : {view->m_plrview.get(), view->m_plrview2.get()})
        EXPECT_FALSE(p->Frame().Intersects(view->m_zqsegment->Frame()));

    // A click on the right arrow in state 2: state 1, its picture, the
    // message and the saved state.
    page.messages.clear();
    Click(*view->m_plrview);
    EXPECT_EQ(view->m_nlrflag, 1);
    EXPECT_TRUE(SameImage(view->m_plrview->Image().get(), "zstright"));
    EXPECT_EQ(Messages(), (Flags{{"1", "1"}}));
    EXPECT_EQ(Saved(), std::make_pair(1, 1));
    Click(*view->m_plrview2);
    EXPECT_EQ(view->m_nlrflag2, 2);
    EXPECT_TRUE(SameImage(view->m_plrview2->Image().get(), "zstright"));
    EXPECT_EQ(Messages(), (Flags{{"1", "1"}, {"1", "2"}}));
    EXPECT_EQ(Saved(), std::make_pair(1, 2));

    // The intraday chart stored another state: the next placing takes it.
    custom->setNzstlrflag(2);
    view->UpdateLrFrame();
    EXPECT_EQ(view->m_nlrflag, 2);
    EXPECT_TRUE(SameImage(view->m_plrview->Image().get(), "zstleft"));

    // Disabled arrows do not react; without the page's wish no message.
    custom->setM_bshowlrflag(0);
    page.messages.clear();
    view->OnLeftRightFxt();
    EXPECT_EQ(view->m_nlrflag, 2);
    custom->setM_bshowlrflag(1);
    view->m_bshowzoomflag = false;
    view->OnLeftRightFxt();
    EXPECT_EQ(view->m_nlrflag, 1);
    EXPECT_TRUE(page.messages.empty());
}

TEST_F(FxtArrowsTest, APageReleasedBeforeTheMessageGetsNothing) {
    auto pPage = tk::MakeRef<RefPage>();
    view->vcdelegate.Set(pPage.get());
    view->PushLrMsg();
    EXPECT_EQ(pPage->nMessages, 1);
    pPage = nullptr;
    view->PushLrMsg();  // no page any more: nothing is called
    SUCCEED();
}

TEST_F(FxtArrowsTest, TheContainerShowsTheArrowsWithTheRememberedStates) {
    custom->setM_bshowlrflag(1);
    auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    p->setVcdelegate(&page);
    p->SetFxtMode(1);
    EQimFxtView& v = *p->m_efxt;
    struct Row {
        bool bShow;
        std::pair<int32_t, int32_t> remembered, want;
    };
    for (const Row& r :
         {Row{true, {0, 0}, {2, 1}}, Row{true, {1, 2}, {1, 2}}, Row{false, {1, 2}, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << r.bShow << " " << r.remembered.first);
        Remember(r.remembered.first, r.remembered.second);
        p->ShowZoomFlag(r.bShow);
        EXPECT_EQ(v.m_bshowzoomflag, r.bShow);
        EXPECT_EQ(std::make_pair(v.m_nlrflag, v.m_nlrflag2), r.want);
    }
}

}  // namespace
