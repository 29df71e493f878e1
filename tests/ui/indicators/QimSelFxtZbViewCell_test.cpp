// The list cell: its layout on a 600-point row with the skin's 16-point
// icons, the icons each tab shows, and the action of a click at each place
// on each tab.
#include <gtest/gtest.h>

#include "tests/ui/indicators/IndicatorFixture.h"

namespace {

class CellTest : public IndicatorTest {
protected:
    static constexpr double kH = 24;
    // A content cell 600 wide with two or three entries, on a tab and in a
    // section.
    tk::TRef<QimSelFxtZbViewCell> Make(int nEntries, int32_t nTab, int32_t nSection) {
        auto c = tk::MakeRef<QimSelFxtZbViewCell>(tk::CRect(0, 0, 600, 30), ZstTestCore(),
                                                  &container, false);
        c->SetFrame(tk::CRect(0, 0, 600, kH));
        const char* names[] = {"AAA", "BBB", "CCC"};
        for (int i = 0; i < nEntries; ++i)
            c->SetInfo(names[i], i, 200 + i);
        c->setM_delegate(&list);
        c->SetImageInfo(nTab, nSection);
        return c;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out = container.calls;
        out.insert(out.end(), list.calls.begin(), list.calls.end());
        container.calls.clear();
        list.calls.clear();
        return out;
    }
    static double Mid(const tk::CRect& r) { return r.origin.x + r.size.width / 2; }

    RecordingList list;
};

TEST_F(CellTest, LayoutOfSixHundredPoints) {
    tk::TRef<QimSelFxtZbViewCell> c = Make(3, 1, 1);
    for (const tk::CSize& s : c->m_isize)
        EXPECT_EQ(s, (tk::CSize{16, 16}));
    // c = 190: slot 1 from 200; its delete icon at 210, its edit icon at
    // 2c - 16 = 364, both centred in the row.
    EXPECT_EQ(c->LeftIcon(1)->Frame(), tk::CRect(210, (kH - 16) / 2, 16, 16));
    EXPECT_EQ(c->RightIcon(1)->Frame(), tk::CRect(364, (kH - 16) / 2, 16, 16));
    EXPECT_EQ(c->LeftIcon(0)->Frame().origin.x, 10);
    EXPECT_EQ(c->RightIcon(0)->Frame().origin.x, 190 - 16 - 10);
    EXPECT_EQ(c->LeftIcon(2)->Frame().origin.x, 410);
    EXPECT_EQ(c->RightIcon(2)->Frame().origin.x, 3 * 190 + 10 - 16);
    EXPECT_EQ(c->zone[1]->Frame(), tk::CRect(200, 0, 95, kH));
    // Names after the left icon on tabs 1 and 2: lead 26, width 133.
    EXPECT_EQ(c->label[1]->Frame(), tk::CRect(200 + 28, 0, 133, kH));
    // Tab 0 has no left icon: lead 0, the right icon's room kept twice.
    c->SetImageInfo(0, 1);
    EXPECT_EQ(c->label[1]->Frame(), tk::CRect(202, 0, 190 - 16 - 5 - 16 - 10, kH));
}

// The icons each tab shows: the delete icon and zone on tab 1 only; the
// right icons with the tab's image, on slots 1 and 2 only beside slot 0's.
TEST_F(CellTest, IconsOfEachTab) {
    struct Case {
        int32_t nTab, nSection;
        int nRightImage;  // m_image index
        bool bLeft;
    };
    const Case cases[] = {{0, 1, 0, false}, {1, 1, 1, true}, {2, 0, 3, false}, {2, 4, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.nTab) + "/" + std::to_string(k.nSection));
        tk::TRef<QimSelFxtZbViewCell> c = Make(2, k.nTab, k.nSection);
        for (int i = 0; i < 3; ++i) {
            const bool bName = i < 2;
            EXPECT_EQ(c->LeftIcon(i)->AlphaValue(), k.bLeft && bName ? 1 : 0) << i;
            EXPECT_EQ(c->zone[i]->AlphaValue(), k.bLeft && bName ? 1 : 0) << i;
            EXPECT_EQ(c->RightIcon(i)->AlphaValue(), bName ? 1 : 0) << i;
            if (bName) {
                EXPECT_EQ(c->RightIcon(i)->Image(), c->m_image[k.nRightImage].get()) << i;
            }
        }
    }
    // Without a name in slot 0 no right icon shows.
    auto c = tk::MakeRef<QimSelFxtZbViewCell>(tk::CRect(0, 0, 600, kH), ZstTestCore(), &container,
                                              false);
    c->SetInfo("BBB", 1, 201);
    c->SetImageInfo(0, 1);
    EXPECT_EQ(c->RightIcon(1)->AlphaValue(), 0);
}

// What a click at each place asks, by tab: on tab 1 the left half of a
// slot deletes (x 205) and the rest opens the formula (x 300, the edit
// icon); on tab 0 everything selects but the parameter icon; on tab 2 the
// common list's section removes and the others add.
TEST_F(CellTest, ClickDispatch) {
    struct Case {
        int32_t nTab, nSection;
        double x;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 1, 205, {"OnDelYhzb 201"}},
        {1, 1, 218, {"OnDelYhzb 201"}},  // the delete icon
        {1, 1, 300, {"SetReloadFlag 1", "OnModifyGs 201"}},
        {1, 1, 372, {"SetReloadFlag 1", "OnModifyGs 201"}},  // the edit icon
        {1, 1, 5, {"OnDelYhzb 200"}},
        {0, 1, 205, {"OnSelFxtZb 201"}},
        {0, 1, 300, {"OnSelFxtZb 201"}},
        {0, 1, 372, {"OnClickGsParam 201"}},
        {0, 1, 572, {"OnClickGsParam 202"}},
        {2, 0, 300, {"OnClickFxtZb 201 4"}},
        {2, 0, 372, {"OnClickFxtZb 201 4"}},
        {2, 3, 205, {"OnClickFxtZb 201 3"}},
        {2, 3, 100, {"OnClickFxtZb 200 3"}},
        {0, 1, 197, {}},  // the gap between slots
        {0, 1, 599, {}},  // right of the last slot
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.nTab) + " at " + std::to_string(k.x));
        tk::TRef<QimSelFxtZbViewCell> c = Make(3, k.nTab, k.nSection);
        c->OnClick(tk::CPoint{k.x, kH / 2});
        EXPECT_EQ(Calls(), k.calls);
    }
}

// A blank third slot does nothing on any tab (on tab 1 its left half asks
// to delete -1, which the panel ignores); a header cell ignores every
// click.
TEST_F(CellTest, BlankSlotsAndHeaders) {
    tk::TRef<EQimSelFxtZb> panel = MakePanel(false, false);
    for (int32_t nTab = 0; nTab < 3; ++nTab) {
        tk::TRef<QimSelFxtZbViewCell> c = Make(2, nTab, 1);
        for (double x : {405.0, 418.0, 480.0, 500.0, 574.0, 585.0}) {
            c->OnClick(tk::CPoint{x, kH / 2});
            const std::vector<std::string> calls = Calls();
            if (nTab == 1 && x < 496) {
                EXPECT_EQ(calls, std::vector<std::string>{"OnDelYhzb -1"}) << x;
            } else {
                EXPECT_TRUE(calls.empty()) << nTab << " " << x;
            }
        }
    }
    panel->OnDelYhzb(-1);
    EXPECT_TRUE(panel->m_editorSeam.empty());

    auto header = QimSelFxtZbViewCell::initWithFrame3(tk::CRect(0, 0, 600, kH), "zb_header",
                                                      ZstTestCore(), &container);
    EXPECT_EQ(header->Identifier(), "zb_header");
    header->SetInfo("常用指标", 0, 0);
    header->setM_delegate(&list);
    for (int32_t nTab = 0; nTab < 3; ++nTab) {
        header->SetImageInfo(nTab, 0);
        for (double x = 0; x <= 600; x += 7)
            header->OnClick(tk::CPoint{x, kH / 2});
        header->OnLabel(0);
        header->OnLeft(0);
        header->OnRight(0);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(header->m_isize[4], tk::CSize());
}

}  // namespace
