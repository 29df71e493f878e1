// The indicator selection panel and the company information of the running
// program's stock tab under a display server (Xvfb): scripts/run.sh with
// this build's qim and quote_peer's generated market on scratch folders,
// the quotes-only way in, "600000" (or the market's first Shanghai stock)
// opened through the keyboard genie on the shipped "GGCOMBO" page.
//
// The bottom tab "资料" shows the company information view: the peer
// journalled a 4611 request for the security and a 4612 answer, and the
// view's chapter titles ("公司概况" first, selected) and text on the screen
// equal the headless page fed the same answers. A click on the intraday
// chart's bottom pane name ("MACD(12,26,9)") opens "选择指标" in a top-level
// window of its own, pixel for pixel the headless panel; a click on "KDJ"
// in its common list closes it and the pane's name reads "KDJ(9,3,3)", as
// on the headless page given the same choice. With QIM_PANEL_RUN_SHOT set,
// a failed comparison writes the screen's and the headless pictures to
// PNG files of that prefix, and the end the screen's to PREFIX.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "ui/indicators/EQimSelFxtZb.h"
#include "ui/indicators/QimSelFxtZbViewCell.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/stock/EUF10.h"
#include "ui/stock/QimF10ViewController.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/ui/shell/support/StockRunGtk.h"

namespace {

using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::CodeAt;
using runtest::WaitFor;
using runtest::WholePixels;
using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

constexpr uint16_t kTitles = EUF10::kTitleFunction, kText = EUF10::kTextFunction;
constexpr uint16_t kAuction = 4669;  // the call auction's points
constexpr size_t kRequestCodeAt = 4;
constexpr int32_t kShanghai = 1;

// "600000" when the generated market holds it, else its first Shanghai
// stock (the market is the same for a seed).
std::string StockCode() {
    peer::MarketDraws draws(quotepeer::MarketWalk::kDefaultSeed);
    std::optional<std::string> first;
    for (const peer::MarketSecurity& s :
         peer::GenerateMarket(draws, quotepeer::MarketWalk::kDefaultCount)) {
        if (s.nMarket != kShanghai || s.bIndex) continue;
        if (s.code == "600000") return s.code;
        if (!first) first = s.code;
    }
    return first.value_or("600000");
}

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The company information the peer journalled for the security: whether
// the title index was asked, its first answer with titles and the first
// chapter answer of the security.
struct F10Journal {
    bool bAsked = false;
    std::optional<std::string> titles, text;
};
F10Journal ReadF10(const std::string& requests, const std::string& answers,
                   const std::string& code) {
    F10Journal j;
    for (const ChannelEntry& e : ChannelEntries(requests, false))
        j.bAsked = j.bAsked || (e.nFunc == kTitles && CodeAt(e.body, kRequestCodeAt) == code);
    for (const ChannelEntry& e : ChannelEntries(answers, true)) {
        if (e.nFunc == kTitles && !j.titles) {
            std::vector<F10Title_Unit> t;
            getF10CFGAsn_ALL(Bytes(e.body), &t);
            if (!t.empty()) j.titles = e.body;
        }
        if (e.nFunc == kText && !j.text && !getF10TxtAsnEx(Bytes(e.body), code, kShanghai).empty())
            j.text = e.body;
    }
    return j;
}

// An area of a window's content (pixels, top-left origin) and the ink it
// has to show: pixels that differ from its commonest colour.
struct Area {
    std::string name;
    tk::CRect pixels;
    int nMinInk = 1;
};

// Compares areas of a top-level window on the screen with a headless
// rendering of the same content. The screen is grabbed until every area
// equals the rendering (within 2 per channel) or the time is up. The
// window's content is found anew for each grab: a window just shown may
// still be moved into its place.
class Comparison {
public:
    using Locator = std::function<std::optional<XScreen::Frame>()>;
    Comparison(XScreen& x, Locator fnContent) : m_x(x), m_fnContent(std::move(fnContent)) {}

    bool ScreenShows(const CWindowImage& image, const std::vector<Area>& areas, double fSeconds) {
        m_strDiff.clear();
        const bool bSame = WaitFor(
            [&] {
                m_strDiff.clear();
                if (!Locate()) {
                    m_strDiff = "no window";
                    return false;
                }
                bool bAll = !areas.empty();
                for (const Area& a : areas)
                    bAll = Same(image, a) && bAll;
                return bAll;
            },
            fSeconds);
        if (const char* pszShot = std::getenv("QIM_PANEL_RUN_SHOT");
            !bSame && pszShot && Locate()) {
            const std::string prefix = std::string(pszShot) + "." + areas.front().name;
            std::unique_ptr<XScreen::Shot> shot =
                m_x.Grab(m_nLeft, m_nTop, image.Width(), image.Height());
            if (shot->IsValid()) runtest::WritePng(*shot, (prefix + ".screen.png").c_str());
            runtest::WritePng(
                image.Width(), image.Height(), [&](int px, int py) { return image.Pixel(px, py); },
                (prefix + ".headless.png").c_str());
        }
        return bSame;
    }
    const std::string& Diff() const { return m_strDiff; }

    // How many pixels of the area on the screen differ from its commonest
    // colour by more than 64.
    int ScreenInk(const tk::CRect& r) {
        if (!Locate()) return 0;
        std::unique_ptr<XScreen::Shot> shot = m_x.Grab(
            m_nLeft + int(r.MinX()), m_nTop + int(r.MinY()), int(r.Width()), int(r.Height()));
        if (!shot->IsValid()) return 0;
        std::map<unsigned long, int> colours;
        for (int py = 0; py < shot->Height(); ++py)
            for (int px = 0; px < shot->Width(); ++px)
                ++colours[shot->Pixel(px, py)];
        if (colours.empty()) return 0;
        const unsigned long back =
            std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        int nInk = 0;
        for (int py = 0; py < shot->Height(); ++py)
            for (int px = 0; px < shot->Width(); ++px)
                nInk += Distance(shot->Pixel(px, py), back) > 64;
        return nInk;
    }

private:
    bool Locate() {
        const std::optional<XScreen::Frame> f = m_fnContent();
        if (f) m_nLeft = f->x, m_nTop = f->y;
        return f.has_value();
    }
    bool Same(const CWindowImage& image, const Area& a) {
        const int x0 = int(a.pixels.MinX()), y0 = int(a.pixels.MinY());
        const int w = int(a.pixels.Width()), h = int(a.pixels.Height());
        std::unique_ptr<XScreen::Shot> shot = m_x.Grab(m_nLeft + x0, m_nTop + y0, w, h);
        if (w <= 0 || h <= 0 || !shot->IsValid()) {
            m_strDiff += a.name + ": no pixels; ";
            return false;
        }
        std::map<unsigned long, int> colours;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                ++colours[image.Pixel(x0 + px, y0 + py)];
        const unsigned long back =
            std::max_element(colours.begin(), colours.end(), [](const auto& l, const auto& r) {
                return l.second < r.second;
            })->first;
        int nDiffer = 0, nInk = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const unsigned long want = image.Pixel(x0 + px, y0 + py);
                nInk += Distance(want, back) > 32;
                nDiffer += Distance(shot->Pixel(px, py), want) > 2;
            }
        m_strDiff += a.name + ": " + std::to_string(nDiffer) + " of " + std::to_string(w * h) +
                     " differ, " + std::to_string(nInk) + " drawn; ";
        return nDiffer == 0 && nInk >= a.nMinInk;
    }

    XScreen& m_x;
    Locator m_fnContent;
    int m_nLeft = 0, m_nTop = 0;
    std::string m_strDiff;
};

// A top-level window shown now that is not among those (by size: a window
// just shown may still move); of that size when one is given.
std::optional<XScreen::Frame> NewTopLevel(XScreen& x, const std::vector<XScreen::Frame>& before,
                                          int nWidth = 0, int nHeight = 0) {
    for (const XScreen::Frame& f : runtest::TopLevels(x)) {
        if (nWidth > 0 && (f.w != nWidth || f.h != nHeight)) continue;
        if (std::none_of(before.begin(), before.end(),
                         [&](const XScreen::Frame& b) { return b.w == f.w && b.h == f.h; }))
            return f;
    }
    return std::nullopt;
}

// The headless stock tab's company information page (the bottom tabs'
// page made so far); null when there is none.
QimF10ViewController* F10Page(runtest::HeadlessStock& page) {
    auto* pTabs = dynamic_cast<QimTabViewController*>(page.Gg()->m_tabvc());
    if (pTabs == nullptr) return nullptr;
    for (const tk::TRef<QimMacBaseViewController>& p : pTabs->m_VCArr())
        if (auto* pF10 = dynamic_cast<QimF10ViewController*>(p.get())) return pF10;
    return nullptr;
}

void Feed(EUF10& view, uint16_t nFunction, const std::string& body) {
    HqResultData r;
    r.resultStat = 1;
    r.resultData = body;
    r.receiveLen = static_cast<int32_t>(body.size());
    view.OnReceiveData(nFunction, 0, r);
}

TEST(PanelRunGtk, F10ChaptersAndTheIntradayPaneChoosesKdjInThePanel) {
    const std::string code = StockCode();
    runtest::StockRun r;
    ASSERT_NO_FATAL_FAILURE(r.Open(code));
    ASSERT_EQ(r.page->Code(), code);
    runtest::FocusMainWindow(r.x);
    Comparison main(r.x, [&]() -> std::optional<XScreen::Frame> {
        return XScreen::Frame{r.win.x, r.win.y + r.nMenu, r.win.w, r.win.h - r.nMenu};
    });
    WfAppStoreWindow* pWindow = r.page->Window();

    // --- "资料": the company information of the security ----------------------
    F10Journal journal;
    ASSERT_TRUE(WaitFor(
        [&] {
            journal = ReadF10(r.requests, r.answers, code);
            return journal.bAsked && journal.titles && journal.text;
        },
        120))
        << "asked " << journal.bAsked << ", titles " << journal.titles.has_value() << ", text "
        << journal.text.has_value();
    QimF10ViewController* pF10Page = F10Page(*r.page);
    ASSERT_NE(pF10Page, nullptr) << "the bottom tabs show no company information";
    ASSERT_TRUE(pF10Page->m_f10);
    EUF10& f10 = *pF10Page->m_f10;
    Feed(f10, kTitles, *journal.titles);
    Feed(f10, kText, *journal.text);
    pWindow->contentView()->LayoutIfNeeded();
    ASSERT_FALSE(f10.titleValue().empty());
    EXPECT_EQ(f10.titleValue().front().sTitle.value_or(""), "公司概况");
    EXPECT_EQ(f10.selectIndex(), 0);
    ASSERT_FALSE(f10.titleArray().empty());
    EXPECT_EQ(f10.titleArray().front()->text(), "公司概况");
    EXPECT_FALSE(f10.textValue().empty());
    {
        const tk::CRect view = WholePixels(&f10);
        ASSERT_GT(view.Height(), EUF10::kTitleBand) << "the view is not on the screen";
        const tk::CRect titles(view.MinX(), view.MinY(), view.Width(), EUF10::kTitleBand);
        const tk::CRect text(view.MinX(), view.MinY() + EUF10::kTitleBand, view.Width(),
                             view.Height() - EUF10::kTitleBand);
        CWindowImage image(pWindow);
        EXPECT_TRUE(main.ScreenShows(image, {{"f10 titles", titles, 100}}, 90)) << main.Diff();
        // The text lies a pixel or two apart on the screen and headless (the
        // headless view shows a scroller besides), so only its ink counts:
        // the text area is one colour without it.
        int nInk = 0;
        EXPECT_TRUE(WaitFor([&] { return (nInk = main.ScreenInk(text)) > 1000; }, 30))
            << "the text on the screen: " << nInk << " pixels";
    }

    // --- the bottom pane's name opens the panel -------------------------------
    QimZstView* pContainer = r.page->Container();
    ASSERT_NE(pContainer, nullptr);
    EQimZstView* pChart = pContainer->m_ezst.get();
    ASSERT_NE(pChart, nullptr);
    NSLabelEx* pName = pChart->m_zblabel.get();
    ASSERT_NE(pName, nullptr);
    // The name's place comes with the minutes' indicator values: the
    // headless chart is fed the minutes the peer journalled.
    for (const ChannelEntry& e : ChannelEntries(r.answers, true)) {
        if ((e.nFunc != runtest::kMinutesFunc && e.nFunc != kAuction) || CodeAt(e.body, 2) != code)
            continue;
        platform::CValue answer = platform::CValue::Dictionary();
        answer.Set("ERR_CODE", platform::CValue::Integer(0));
        answer.Set("KEY_DATA", platform::CValue::Bytes(e.body));
        if (e.nFunc == kAuction)
            pContainer->OnJhjjRecive(answer, r.page->Secu());
        else
            pContainer->OnHQZstRecive(answer, r.page->Secu());
    }
    pWindow->contentView()->LayoutIfNeeded();
    EXPECT_EQ(pName->text().rfind("MACD(12,26,9)", 0), 0u) << pName->text();
    {
        CWindowImage image(pWindow);
        ASSERT_TRUE(main.ScreenShows(image, {{"MACD name", WholePixels(pName), 20}}, 90))
            << main.Diff();
    }
    const std::optional<tk::CPoint> at = runtest::ClickPoint(pName);
    ASSERT_TRUE(at.has_value()) << "the name takes no click";
    const std::vector<XScreen::Frame> before = runtest::TopLevels(r.x);
    std::optional<XScreen::Frame> shown;
    for (int nTry = 0; nTry < 5 && !shown; ++nTry) {
        r.x.Click(r.win.x + int(at->x), r.win.y + r.nMenu + int(at->y));
        WaitFor([&] { return (shown = NewTopLevel(r.x, before)).has_value(); }, 15);
    }
    ASSERT_TRUE(shown.has_value()) << "no window for the panel";

    // The same choice on the headless page: the panel in the shared window.
    pChart->OnSelZb();
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    tk::CWindow* pPanelWindow = pRunner->myWindow();
    ASSERT_NE(pPanelWindow, nullptr);
    EXPECT_EQ(pPanelWindow->Title(), "选择指标");
    auto* pPanel = dynamic_cast<EQimSelFxtZb*>(pContainer->m_selfxtzbview->view());
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->Window(), pPanelWindow);
    EXPECT_TRUE(pPanel->m_bzstflag);
    EXPECT_FALSE(pPanel->m_bmainzbflag);
    pPanelWindow->ContentView()->LayoutIfNeeded();
    const tk::CSize size = pPanelWindow->ContentSize();
    EXPECT_EQ(shown->w, int(size.width));
    EXPECT_EQ(shown->h, int(size.height));

    // "KDJ" in the common list (section 0).
    int nRow = -1;
    size_t nSlot = 0;
    for (int row = 0; row < pPanel->NumberOfRows(pPanel->m_table.get()) && nRow < 0; ++row) {
        if (pPanel->GetSectionIndex(row) >= 0 || pPanel->GetSectionFromRow(row) != 0) continue;
        const std::vector<QimZbEntry> entries = pPanel->RowEntries(row);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "KDJ") nRow = row, nSlot = i;
    }
    ASSERT_GE(nRow, 0) << "no KDJ in the common list";
    QimSelFxtZbViewCell* pCell = pPanel->CellOfRow(nRow);
    ASSERT_NE(pCell, nullptr);
    NSLabel* pKdj = pCell->label[nSlot].get();
    ASSERT_NE(pKdj, nullptr);
    const tk::CRect kdj = WholePixels(pKdj);
    // Out of the panel's way (the screen's bottom-left corner, below the
    // centred window): a pointer over a row may mark it.
    XTestFakeMotionEvent(r.x.XDisplay(), -1, 1,
                         DisplayHeight(r.x.XDisplay(), DefaultScreen(r.x.XDisplay())) - 2,
                         CurrentTime);
    XFlush(r.x.XDisplay());
    auto panelFrame = [&] { return NewTopLevel(r.x, before, shown->w, shown->h); };
    Comparison panel(r.x, panelFrame);
    {
        CWindowImage image(pPanelWindow);
        ASSERT_TRUE(panel.ScreenShows(image,
                                      {{"KDJ cell", WholePixels(pCell), 20},
                                       {"tabs", WholePixels(pPanel->m_zbseg.get()), 20}},
                                      60))
            << panel.Diff();
    }

    // A click on "KDJ": the window goes, the pane shows KDJ.
    bool bClosed = false;
    for (int nTry = 0; nTry < 5 && !bClosed; ++nTry) {
        const std::optional<XScreen::Frame> now = panelFrame();
        if (!now) break;
        r.x.Click(now->x + int(std::floor(kdj.MidX())), now->y + int(std::floor(kdj.MidY())));
        bClosed = WaitFor([&] { return !panelFrame().has_value(); }, 15);
    }
    ASSERT_TRUE(bClosed) << "the panel stayed";
    const tk::CRect f = pKdj->Frame();
    pPanel->ClickRow(nRow, tk::CPoint(f.origin.x + f.size.width / 2, 5));
    r.page->Settle(0.1);
    EXPECT_EQ(pPanel->Window(), nullptr);
    EXPECT_EQ(pName->textgs, "KDJ");
    EXPECT_EQ(pName->text().rfind("KDJ(9,3,3)", 0), 0u) << pName->text();
    pWindow->contentView()->LayoutIfNeeded();
    {
        CWindowImage image(pWindow);
        EXPECT_TRUE(main.ScreenShows(image, {{"KDJ name", WholePixels(pName), 20}}, 90))
            << main.Diff();
    }

    if (const char* pszShot = std::getenv("QIM_PANEL_RUN_SHOT")) {
        std::unique_ptr<XScreen::Shot> shot = r.x.Grab(r.win.x, r.win.y, r.win.w, r.win.h);
        if (shot->IsValid()) runtest::WritePng(*shot, (std::string(pszShot) + ".png").c_str());
    }
    if (pRunner->myWindow() != nullptr) pRunner->CloseWindow();
    r.End();
}

}  // namespace
