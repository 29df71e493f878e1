// The watch panel's section cell on its own: the modes it gives its table
// by row and scroll flag, the layout of title, button and table, and its
// drawing through the recorder in the colours of the scheme, before and
// after a scheme change.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimObserveCellView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

namespace {

// Builds the cell alone, without a window or the panel, and checks it in three tests: the modes
// handed to its table, its geometry at two sizes, and the colours it draws. Make supplies each
// test with a fresh cell of 300 by 160. The colour test runs a fixed order per scheme: UseScheme
// switches the global scheme, changeScheme lets the cell pick it up, and Draw reduces the recorded
// calls to a background and coloured texts that Near compares. The scheme is set through static
// calls and not through the cell, so it outlives the cell.
constexpr uint64_t kBlackScheme = 0;
constexpr uint64_t kWhiteScheme = 1;

// What one drawing of the cell shows: the colour its own area is filled
// with and the colour of each text drawn.
struct Drawn {
    // Stays empty when no fill covers exactly the cell's bounds, so a missing background differs
    // from a wrongly coloured one.
    std::optional<tk::CColor> back;
    std::vector<std::pair<std::string, tk::CColor>> texts;
};

// Replays the recorded calls in order and remembers the latest fill colour, since a FillRect call
// carries only its rectangle. The first fill equal to the cell's bounds counts as the background;
// later fills of that size are ignored. The drawing area is far larger than the 300 by 160 cell,
// so it cuts nothing off.
Drawn Draw(QimObserveCellView& cell) {
    tk::CDrawRecorder rec;
    cell.DrawHierarchy(rec, tk::CRect(-1000, -1000, 4000, 4000));
    Drawn drawn;
    std::optional<tk::CColor> fill;
    const tk::CRect bounds = cell.Bounds();
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op == "SetFillColor") fill = tk::CColor{c.args[0], c.args[1], c.args[2], c.args[3]};
        if (c.op == "FillRect" && !drawn.back &&
            tk::CRect(c.args[0], c.args[1], c.args[2], c.args[3]) == bounds)
            drawn.back = fill;
        if (c.op == "DrawText")
            drawn.texts.push_back(
                {c.text, tk::CColor{c.args[8], c.args[9], c.args[10], c.args[11]}});
    }
    return drawn;
}

// Alpha is compared too, so a colour with the right red, green and blue but another opacity does
// not match.
bool Near(const tk::CColor& a, const tk::CColor& b) {
    const double e = 1e-6;
    return std::abs(a.r - b.r) < e && std::abs(a.g - b.g) < e && std::abs(a.b - b.b) < e &&
           std::abs(a.a - b.a) < e;
}

class ObserveCellTest : public ListsTest {
protected:
    // The zone's last three values match the domain, host type and row count of the panel's
    // sections. The frame is set after construction, so the layout tests see what SetFrame
    // produces.
    tk::TRef<QimObserveCellView> Make(bool bScroll, int32_t nIndex, bool bDwkp = false) {
        auto cell = tk::MakeRef<QimObserveCellView>(shell.get(), bScroll,
                                                    ZoneOf("AB_OB", "4", "0", "6"), nIndex, bDwkp);
        cell->SetFrame(tk::CRect(0, 0, 300, 160));
        return cell;
    }
    // The hub's colour table and the colour set on the scheme.
    void UseScheme(uint64_t nScheme) {
        // Both settings must name the same scheme. A cell that already exists is not told here;
        // the caller runs its changeScheme afterwards.
        QimUtil::SetSkinScheme(nScheme);
        QimCore::sharedInstanceios(shell.get())->ChangeScheme(static_cast<int32_t>(nScheme));
    }

    // These scopes live as long as the fixture, so they outlast the cells, which are locals of the
    // test bodies.
    HeadlessScope headless;
    FakeMeasurerScope measurer;
};

TEST_F(ObserveCellTest, TableModesByRowScrollingAndMultiWindowFlag) {
    struct Case {
        bool bScroll;
        int32_t nIndex;
        bool bDwkp;
    };
    // Row 0 appears with and without scrolling, and so do later rows. Self-selection is thereby
    // tied to the row and the fixed size to the scroll flag, not one to the other.
    const Case cases[] = {{false, 0, false}, {false, 2, false}, {true, 0, true}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scroll " + std::to_string(c.bScroll) + " row " + std::to_string(c.nIndex) +
                     " dwkp " + std::to_string(c.bDwkp));
        tk::TRef<QimObserveCellView> cell = Make(c.bScroll, c.nIndex, c.bDwkp);
        QimMultiStockViewController* pTable = cell->stockView();
        EXPECT_EQ(pTable->m_bautoselflag, c.nIndex == 0) << "only row 0 selects by itself";
        EXPECT_EQ(pTable->IsFixedSize(), !c.bScroll);
        EXPECT_TRUE(pTable->m_bobservflag);
        EXPECT_EQ(pTable->tableView()->HeaderView(), nullptr) << "no header";
        EXPECT_EQ(pTable->m_bdwkpflag, c.bDwkp) << "the flag goes to the table";
        EXPECT_FALSE(cell->m_bdwkpflag()) << "not to the cell";
        EXPECT_EQ(cell->m_nindex(), c.nIndex);
        EXPECT_EQ(pTable->View()->Superview(), cell.get());
        EXPECT_EQ(cell->rightButton()->Title(), "展开");
        EXPECT_FALSE(cell->titleTextField()->IsEditable());
        EXPECT_FALSE(cell->titleTextField()->IsBordered());
    }
}

TEST_F(ObserveCellTest, TitleButtonAndTableLayout) {
    tk::TRef<QimObserveCellView> cell = Make(false, 0);
    EXPECT_TRUE(cell->IsFlipped());
    // The title ends at half the width: 2 + 148 = 150 of 300, and after the resize below 2 + 248 =
    // 250 of 500.
    EXPECT_EQ(cell->titleTextField()->Frame(), tk::CRect(2, 2, 148, 20)) << "the left half";
    const tk::CRect button = cell->rightButton()->Frame();
    // The right edge keeps 15 from the cell's edge: 300 - 15 = 285, later 500 - 15 = 485. The
    // width depends on text measuring, so it is only checked to be positive.
    EXPECT_EQ(button.MaxX(), 285);
    EXPECT_EQ(button.Y(), 0);
    EXPECT_EQ(button.Height(), 20);
    EXPECT_GT(button.Width(), 0) << "as wide as its title";
    // 2 below the title down to 2 past the cell's bottom.
    EXPECT_EQ(cell->stockView()->View()->Frame(), tk::CRect(0, 24, 300, 138));
    // The same cell is resized, which shows that a new frame alone lays out all three views again.
    // The table still starts at 24 and reaches 480 + 2 = 482, hence the height of 458.
    cell->SetFrame(tk::CRect(0, 0, 500, 480));
    EXPECT_EQ(cell->titleTextField()->Frame(), tk::CRect(2, 2, 248, 20));
    EXPECT_EQ(cell->rightButton()->Frame().MaxX(), 485);
    EXPECT_EQ(cell->stockView()->View()->Frame(), tk::CRect(0, 24, 500, 458));
}

TEST_F(ObserveCellTest, DrawsInTheSchemeColoursAndFollowsAChange) {
    tk::TRef<QimObserveCellView> cell = Make(false, 1);
    // Draw's texts are told apart by their content, so the title needs a string other than the
    // button's.
    cell->titleTextField()->SetStringValue("涨幅榜");
    struct Scheme {
        uint64_t nScheme;
        tk::CColor back, title, button;  // SCGridHead's BackColor, TxtColor, CtrlTxtColor
    };
    // Black comes twice so that the way back from white is checked as well as the way there.
    const Scheme schemes[] = {
        {kBlackScheme, tk::CColor::Rgb255(18, 20, 24), tk::CColor::Rgb255(222, 222, 222),
         tk::CColor::Rgb255(80, 150, 255)},
        {kWhiteScheme, tk::CColor::Rgb255(255, 255, 255), tk::CColor::Rgb255(34, 34, 34),
         tk::CColor::Rgb255(40, 100, 210)},
        {kBlackScheme, tk::CColor::Rgb255(18, 20, 24), tk::CColor::Rgb255(222, 222, 222),
         tk::CColor::Rgb255(80, 150, 255)},
    };
    // Taken once before the first change, so every round is compared with the same starting
    // layout.
    const tk::CRect titleFrame = cell->titleTextField()->Frame();
    for (const Scheme& s : schemes) {
        SCOPED_TRACE("scheme " + std::to_string(s.nScheme));
        UseScheme(s.nScheme);
        cell->changeScheme();
        EXPECT_TRUE(Near(cell->m_backcolor(), s.back));
        const Drawn drawn = Draw(*cell);
        // No early return: the scheme goes back to black below.
        EXPECT_TRUE(drawn.back && Near(*drawn.back, s.back));
        // Both flags start false, so a text that is never drawn fails just like one in the wrong
        // colour.
        bool bTitle = false, bButton = false;
        for (const auto& [text, colour] : drawn.texts) {
            if (text == "涨幅榜") bTitle = Near(colour, s.title);
            if (text == "展开") bButton = Near(colour, s.button);
        }
        EXPECT_TRUE(bTitle) << "the title in TxtColor";
        EXPECT_TRUE(bButton) << "the button's title in CtrlTxtColor";
        EXPECT_EQ(cell->titleTextField()->Frame(), titleFrame) << "no new layout";
    }
    // The scheme is global to the process, and tests that run later would otherwise start with
    // whatever was set here.
    UseScheme(kBlackScheme);
}

}  // namespace
