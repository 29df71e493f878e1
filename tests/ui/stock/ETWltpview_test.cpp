// The risk disclosure popup with an owner that builds and runs it as order
// entry does (514 x 320, margin 10, width 494, the shared window runner):
// the button frames, the decisions reported once, the link opened only for
// web addresses (a recording opener in place of the browser) and the
// link's font never below 8 points.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/Workspace.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/stock/ETWltpview.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using Decision = std::pair<bool, int32_t>;

// The order form's side: a new popup for every disclosure, run modally in
// the shared window, which it closes after a button.
class Owner : public wltpDelegate {
public:
    explicit Owner(QimCore* hub) : m_hub(hub) {}
    ETWltpview& Build(int32_t nButtons, const std::string& name1, const std::string& name2,
                      int32_t nFlag, const std::string& link = "", const std::string& addr = "") {
        popup = tk::MakeRef<ETWltpview>(tk::CRect(0, 0, 514, 320), 10, 494, "风险揭示", m_hub);
        popup->SetButtonInfo(nButtons, name1, name2);
        popup->Setcontent("第一行<br>第二行");
        popup->setNriskflag(nFlag);
        popup->SetLinkInfo(link, addr);
        popup->setMywltpDelegate(this);
        return *popup;
    }
    void Run() {
        QimWindowController* pRunner = QimWindowController::sharedInstance();
        pRunner->SetWindowTitle("风险揭示");
        pRunner->SetWindowFrame(tk::CRect(0, 0, 514, 320));
        pRunner->setM_delegate(popup.get());
        pRunner->RunModal(popup.get());
    }
    void OnWltpAction(bool bAccepted, int32_t nRiskflag) override {
        decisions.emplace_back(bAccepted, nRiskflag);
        if (nRiskflag != -1) QimWindowController::sharedInstance()->CloseWindow();
    }

    tk::TRef<ETWltpview> popup;
    std::vector<Decision> decisions;

private:
    QimCore* m_hub;
};

class WltpTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        tk::SetDefaultAppOpener([this](const std::string& uri) {
            opened.push_back(uri);
            return true;
        });
    }
    void TearDown() override {
        tk::SetDefaultAppOpener(nullptr);
        QimWindowRunner::ResetSharedInstances();
        StockTest::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(WltpTest, ButtonFrames) {
    Owner owner(&Hub());
    const double W = 514, y = 320 - 54;
    struct Case {
        int32_t nCount;
        const char* name1;
        const char* name2;
        tk::CRect confirm;  // zero: no button
        tk::CRect cancel;
    };
    // 9 ideographs of 14 points: 126 wide, so the button is 136.
    const char* kLong = "我已阅读并同意签署";
    const Case cases[] = {
        {2, "确定", "取消", {W / 2 - 120, y, 100, 22}, {W / 2 + 20, y, 100, 22}},
        {2, kLong, "取消", {W / 2 - 136 - 20, y, 136, 22}, {W / 2 + 20, y, 100, 22}},
        {1, "确定", "", {W / 2 - 50, y, 100, 22}, {}},
        {1, kLong, "", {W / 2 - 68, y, 136, 22}, {}},
        {0, "确定", "取消", {}, {}},
        {3, "确定", "取消", {}, {}},
    };
    for (const Case& c : cases) {
        ETWltpview& p = owner.Build(c.nCount, c.name1, c.name2, 5);
        auto frame = [&](int nTag) {
            tk::CButton* b = p.ButtonWithTag(nTag);
            return b ? b->Frame() : tk::CRect();
        };
        EXPECT_EQ(frame(ETWltpview::kConfirmTag), c.confirm) << c.nCount << c.name1;
        EXPECT_EQ(frame(ETWltpview::kCancelTag), c.cancel) << c.nCount << c.name1;
        if (c.confirm.size.width > 0) {
            EXPECT_EQ(p.ButtonWithTag(ETWltpview::kConfirmTag)->Title(), c.name1);
        }
    }
    // Set again: the old buttons go, one of each tag stays.
    ETWltpview& p = owner.Build(2, "确定", "取消", 5);
    p.SetButtonInfo(1, "好", "");
    int nButtons = 0;
    for (const auto& v : p.Subviews())
        nButtons += dynamic_cast<tk::CButton*>(v.get()) ? 1 : 0;
    EXPECT_EQ(nButtons, 1);
    EXPECT_EQ(p.ButtonWithTag(ETWltpview::kCancelTag), nullptr);
}

// Confirm, cancel and the close control through the modal run: each
// decision once, a close after a button reporting nothing.
TEST_F(WltpTest, DecisionsReportedOnce) {
    struct Case {
        const char* name;
        int nTag;  // 0: the window's close control
        Decision want;
    };
    const Case cases[] = {
        {"confirm", ETWltpview::kConfirmTag, {true, 5}},
        {"cancel", ETWltpview::kCancelTag, {false, 5}},
        {"closed", 0, {false, -1}},
    };
    for (const Case& c : cases) {
        Owner owner(&Hub());
        ETWltpview& p = owner.Build(2, "确定", "取消", 5);
        loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
            if (c.nTag != 0)
                p.ButtonWithTag(c.nTag)->SendAction();
            else
                QimWindowController::sharedInstance()->myWindow()->PerformClose();
        });
        owner.Run();
        EXPECT_EQ(owner.decisions, std::vector<Decision>{c.want}) << c.name;
        EXPECT_TRUE(p.m_bclickflag) << c.name;
        // A later close notice adds nothing.
        p.OnCloseWindowController();
        EXPECT_EQ(owner.decisions.size(), 1u) << c.name;
    }
}

TEST_F(WltpTest, LinkOpenedOnlyForWebAddresses) {
    struct Case {
        const char* link;
        const char* addr;
        bool bOpened;
    };
    const Case cases[] = {
        {"风险揭示书", "https://broker.example/risk.pdf", true},
        {"风险揭示书", "HTTP://broker.example/risk.pdf", true},
        {"风险揭示书", "file:///etc/passwd", false},
        {"风险揭示书", "javascript:alert(1)", false},
        {"风险揭示书", "", false},
        {"", "https://broker.example/risk.pdf", false},
    };
    Owner owner(&Hub());
    for (const Case& c : cases) {
        opened.clear();
        ETWltpview& p = owner.Build(2, "确定", "取消", 5, c.link, c.addr);
        p.reloadData();
        tk::CView* pRow0 = p.table().ViewAtColumn(0, 0, true);
        ASSERT_EQ(pRow0, &p.linkLabel());
        EXPECT_EQ(p.linkLabel().Text().Text(), c.link);
        EXPECT_FALSE(p.table().Delegate()->ShouldSelectRow(&p.table(), 0));
        p.OnLinkClick();
        EXPECT_EQ(opened, c.bOpened ? std::vector<std::string>{c.addr} : std::vector<std::string>{})
            << c.addr;
    }
    // The text row: a blank line, then the text with its line breaks.
    ETWltpview& p = owner.Build(2, "确定", "取消", 5, "风险揭示书", "https://a.example/");
    p.reloadData();
    ASSERT_EQ(p.table().ViewAtColumn(0, 1, true), &p.contentLabel());
    EXPECT_EQ(p.contentLabel().Text().Text(), "\n第一行\n第二行");
    EXPECT_TRUE(p.linkLabel().Underlined());
    EXPECT_EQ(p.linkLabel().Text().Runs().front().color, (tk::CColor{0, 0, 1, 1}));
    EXPECT_EQ(p.linkLabel().Text().Runs().front().font.family, "Arial");
}

// The fake measurer's narrow characters advance half the font size; the
// limit is 514 - 20 = 494.
TEST_F(WltpTest, LinkFontNeverBelowEight) {
    Owner owner(&Hub());
    ETWltpview& p = owner.Build(2, "确定", "取消", 5);
    const struct {
        size_t nChars;
        double fSize;
    } cases[] = {{40, 23}, {50, 19}, {100, 9}, {124, 8}, {1000, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(p.LinkFontSize(std::string(c.nChars, 'a')), c.fSize) << c.nChars;
    owner.Build(2, "确定", "取消", 5, std::string(1000, 'a'), "https://a.example/");
    owner.popup->reloadData();
    owner.popup->table().ViewAtColumn(0, 0, true);
    EXPECT_EQ(owner.popup->linkLabel().Text().Runs().front().font.size, 8);
}

}  // namespace
