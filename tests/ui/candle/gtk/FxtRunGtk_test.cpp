// The candlestick chart of the running program's stock tab under a display
// server (Xvfb): scripts/run.sh with this build's qim and quote_peer's
// generated market on scratch folders, "600000" (or the market's first
// Shanghai stock) opened through the keyboard genie on the "GGCOMBO"
// single-stock page. The analysis page's "日K" shows
// the candlestick chart; its caption rows ("MA(5,10,20,60)" with four
// values, the VOL and MACD rows) on the screen equal the headless page fed
// the bar answers the peer journalled, the main row's first two values in
// the colours of the indicator palette's first two entries. Clicks through
// XTEST: "周K" marks itself and asks week bars, "不复权" turns into
// "前复权" and asks forward-adjusted bars, the right arrow hides the page's
// right-hand column (the security chosen in the page's own list first: that
// brings the arrows). With QIM_FXT_RUN_SHOT set, the screen's picture is
// written to that PNG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls/TableView.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/EQimGetData.h"
#include "ui/widgets/EFxtSegment.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/ui/shell/support/StockRunGtk.h"

using platform::CValue;

namespace {

constexpr int kSameColour = 2;
// How far per channel a glyph's pixel may lie from the blend of background
// and text colour (rounding of the blend and of the grab).
constexpr int kGlyphColour = 8;
constexpr size_t kRequestIndexAt = 3, kAnswerIndexAt = 7;    // in the channel headers
constexpr size_t kPeriodAt = 26, kStartAt = 30, kFqAt = 36;  // in a bar request
constexpr uint16_t kOlderBase = QimFxtView::kOlderBase;

// The code the genie opens: "600000" when the generated market holds it,
// else its first Shanghai stock (the market is the same for a seed).
std::string StockCode() {
    peer::MarketDraws draws(quotepeer::MarketWalk::kDefaultSeed);
    std::optional<std::string> first;
    for (const peer::MarketSecurity& s :
         peer::GenerateMarket(draws, quotepeer::MarketWalk::kDefaultCount)) {
        if (s.nMarket != 1 || s.bIndex) continue;
        if (s.code == "600000") return s.code;
        if (!first) first = s.code;
    }
    return first.value_or("600000");
}

// One bar answer of the security with what its request asked.
struct BarAnswer {
    std::string body;
    uint16_t nPeriod = 0;
    uint16_t nFq = 0;
    bool bOlder = false;
    uint32_t nStart = 0;
};

// The bar requests of the security, in the order they came.
std::vector<peer::JournalEntry> BarRequests(const std::string& path, const std::string& code) {
    std::vector<peer::JournalEntry> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(path))
        if (e.nConnection >= 0 && runtest::U16(e.body, 0) == kFxtFunc &&
            runtest::CodeAt(e.body, 4) == code)
            out.push_back(e);
    return out;
}

// The bar answers of the security, in the order they came, each with its
// request: the one of the same connection and request index (the numbers
// come round only after a thousand requests).
std::vector<BarAnswer> BarAnswers(const std::string& requests, const std::string& answers,
                                  const std::string& code) {
    std::map<std::pair<int, uint16_t>, std::string> asked;
    for (const peer::JournalEntry& e : BarRequests(requests, code))
        asked[{e.nConnection, runtest::U16(e.header, kRequestIndexAt)}] = e.body;
    std::vector<BarAnswer> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(answers)) {
        if (e.nConnection < 0 || runtest::U16(e.header, runtest::kAnswerFunctionAt) != kFxtFunc ||
            runtest::CodeAt(e.body, 2) != code)
            continue;
        const uint16_t nIndex = runtest::U16(e.header, kAnswerIndexAt);
        const auto it = asked.find({e.nConnection, nIndex});
        if (it == asked.end()) continue;
        const std::string& r = it->second;
        out.push_back(
            {e.body, runtest::U16(r, kPeriodAt), runtest::U16(r, kFqAt), nIndex >= kOlderBase,
             uint32_t(runtest::U16(r, kStartAt)) | uint32_t(runtest::U16(r, kStartAt + 2)) << 16});
    }
    return out;
}

// A named area of the window's content, with the ink it has to show.
struct Area {
    std::string name;
    tk::CRect pixels;
    int nMinInk = 1;  // pixels at least that differ from the background
};

// The stock page with the program's bar answers and clicks: the headless
// page takes the answers journalled so far and the events the program
// took; the screen's areas are compared with its renderings. The market
// moves (the last bar's values change with every refresh) and the program
// shows an answer a little after the peer journals it, so the renderings of
// the last few answers are kept and each is compared with the screen.
class FxtScreen {
public:
    explicit FxtScreen(runtest::StockRun& r) : m_r(r), m_page(*r.page) {}

    QimFxZstViewController* Analysis() const { return m_page.Analysis(); }
    QimFxtView* Container() const {
        QimFxZstViewController* pPage = Analysis();
        return pPage != nullptr ? dynamic_cast<QimFxtView*>(pPage->m_efxt.get()) : nullptr;
    }
    EQimFxtView* Chart() const {
        QimFxtView* p = Container();
        return p != nullptr ? p->m_efxt.get() : nullptr;
    }

    // The bar requests the program sent so far.
    std::vector<peer::JournalEntry> Requests() const {
        return BarRequests(m_r.requests, m_page.Code());
    }

    // A click on the view, on the screen and on the headless page: at the
    // middle of the rows where the view (or one inside it) takes the click
    // (another view may lie over part of it); false when none does.
    bool Click(tk::CView* pView) {
        const std::optional<tk::CPoint> found = runtest::ClickPoint(pView);
        if (!found) return false;
        const tk::CPoint p = *found;
        tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(m_page.Window());
        tk::CView* pContent = m_page.Window()->contentView();
        FeedNew();
        m_r.x.Click(m_r.win.x + int(p.x), m_r.win.y + m_r.nMenu + int(p.y));
        const tk::CPoint at = pHost->FromTop(tk::CPoint{p.x + 0.5, p.y + 0.5});
        pHost->MouseMoved(at);
        pHost->MouseDown(at);
        pHost->MouseUp(at);
        m_page.Settle(kSettle);
        pContent->LayoutIfNeeded();
        m_renderings.clear();
        return true;
    }

    // Until every area the function chooses on a rendering equals the
    // screen there (within kSameColour per channel) for one of the kept
    // renderings.
    using Chooser = std::function<std::vector<Area>()>;
    bool ScreenShows(const Chooser& fnAreas, double fSeconds) {
        std::vector<std::string> diffs;
        const bool bSame = runtest::WaitFor(
            [&] {
                const bool bNew = FeedNew();
                if (m_renderings.empty() || bNew) {
                    m_page.Window()->contentView()->LayoutIfNeeded();
                    auto pRendering = std::make_unique<Rendering>();
                    pRendering->image = std::make_unique<shelltest::CWindowImage>(m_page.Window());
                    pRendering->areas = fnAreas();
                    m_renderings.push_back(std::move(pRendering));
                    if (m_renderings.size() > kKept) m_renderings.erase(m_renderings.begin());
                }
                m_shot =
                    m_r.x.Grab(m_r.win.x, m_r.win.y + m_r.nMenu, m_r.win.w, m_r.win.h - m_r.nMenu);
                if (!m_shot->IsValid()) return false;
                diffs.clear();
                for (const auto& pRendering : m_renderings) {
                    std::string diff;
                    bool bAll = !pRendering->areas.empty();
                    for (const Area& a : pRendering->areas)
                        bAll = Same(*pRendering->image, a, &diff) && bAll;
                    diffs.push_back(diff);
                    if (bAll) return true;
                }
                return false;
            },
            fSeconds);
        m_strDiff.clear();
        for (const std::string& d : diffs)
            m_strDiff += "[" + d + "] ";
        const char* pszShot = std::getenv("QIM_FXT_RUN_SHOT");
        if (!bSame && pszShot != nullptr && m_shot && m_shot->IsValid()) {
            runtest::WritePng(*m_shot, (std::string(pszShot) + ".screen.png").c_str());
            if (!m_renderings.empty()) {
                const shelltest::CWindowImage& image = *m_renderings.back()->image;
                runtest::WritePng(
                    image.Width(), image.Height(), [&](int x, int y) { return image.Pixel(x, y); },
                    (std::string(pszShot) + ".headless.png").c_str());
            }
        }
        return bSame;
    }
    // Until the program's next bar answer is journalled, and a little past
    // it: a click right after a refresh, not in the few milliseconds of a
    // press during which the chart drops a refresh that arrives (the
    // headless page, fed from the journal, would take it); false when none
    // came within fSeconds.
    bool AfterNextAnswer(double fSeconds) {
        const size_t nBefore = BarAnswers(m_r.requests, m_r.answers, m_page.Code()).size();
        const bool bCame = runtest::WaitFor(
            [&] { return BarAnswers(m_r.requests, m_r.answers, m_page.Code()).size() > nBefore; },
            fSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return bCame;
    }
    const std::string& Diff() const { return m_strDiff; }
    const runtest::XScreen::Shot& Shot() const { return *m_shot; }

private:
    static constexpr size_t kKept = 4;
    // Past a clicked label's delay.
    static constexpr double kSettle = 0.1;
    struct Rendering {
        std::unique_ptr<shelltest::CWindowImage> image;
        std::vector<Area> areas;
    };

    // Feeds the bar answers journalled since the last; whether there were
    // any.
    bool FeedNew() {
        QimFxtView* pFxt = Container();
        if (pFxt == nullptr) return false;
        const std::vector<BarAnswer> told = BarAnswers(m_r.requests, m_r.answers, m_page.Code());
        if (told.size() <= m_nFed) return false;
        for (; m_nFed < told.size(); ++m_nFed) {
            const BarAnswer& a = told[m_nFed];
            CValue answer = CValue::Dictionary();
            answer.Set("ERR_CODE", CValue::Integer(0));
            answer.Set("KEY_DATA", CValue::Bytes(a.body));
            CValue option = CValue::Dictionary();
            option.Set("PERIOD", CValue::Text(std::to_string(a.nPeriod)));
            option.Set("FQFLAG", CValue::Text(std::to_string(a.nFq)));
            if (a.bOlder) {
                option.Set("READNUM", CValue::Text(std::to_string(a.nStart)));
                pFxt->OnHQFxtRecive1(answer, option);
            } else {
                pFxt->OnHQFxtRecive(answer, option);
            }
        }
        return true;
    }

    bool Same(const shelltest::CWindowImage& image, const Area& a, std::string* pDiff) const {
        int nCompared = 0, nDiffer = 0, nInk = 0;
        int nLeft = INT_MAX, nTop = INT_MAX, nRight = -1, nBottom = -1;  // of the differing ones
        const unsigned long back = image.Pixel(int(a.pixels.MinX()), int(a.pixels.MinY()));
        for (int py = int(a.pixels.MinY()); py < int(a.pixels.MaxY()); ++py)
            for (int px = int(a.pixels.MinX()); px < int(a.pixels.MaxX()); ++px) {
                if (px < 0 || py < 0 || px >= m_shot->Width() || py >= m_shot->Height()) continue;
                const unsigned long want = image.Pixel(px, py);
                ++nCompared;
                nInk += shelltest::Distance(want, back) > 32 ? 1 : 0;
                if (shelltest::Distance(m_shot->Pixel(px, py), want) <= kSameColour) continue;
                ++nDiffer;
                nLeft = std::min(nLeft, px);
                nTop = std::min(nTop, py);
                nRight = std::max(nRight, px);
                nBottom = std::max(nBottom, py);
            }
        *pDiff += a.name + ": " + std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                  " differ";
        if (nDiffer > 0)
            *pDiff += " (within x " + std::to_string(nLeft) + ".." + std::to_string(nRight) +
                      ", y " + std::to_string(nTop) + ".." + std::to_string(nBottom) + ")";
        *pDiff += ", " + std::to_string(nInk) + " drawn; ";
        return nCompared > 0 && nDiffer == 0 && nInk >= a.nMinInk;
    }

    runtest::StockRun& m_r;
    runtest::HeadlessStock& m_page;
    size_t m_nFed = 0;
    std::vector<std::unique_ptr<Rendering>> m_renderings;
    std::unique_ptr<runtest::XScreen::Shot> m_shot;
    std::string m_strDiff;
};

// The shown table of the page's left column (the recently viewed list);
// null when none is shown.
tk::CTableView* ShownTable(tk::CView* pView) {
    if (pView == nullptr || pView->IsHidden()) return nullptr;
    if (auto* pTable = dynamic_cast<tk::CTableView*>(pView)) return pTable;
    for (const tk::TRef<tk::CView>& p : pView->Subviews())
        if (tk::CTableView* pTable = ShownTable(p.get())) return pTable;
    return nullptr;
}

// A caption row: the name label and the value labels with text, as one
// area of whole pixels.
Area RowArea(const std::string& name, NSLabelEx* pName,
             const std::array<tk::TRef<NSLabelEx>, 16>& values) {
    tk::CRect r = runtest::WholePixels(pName);
    for (const tk::TRef<NSLabelEx>& p : values)
        if (p && !p->text().empty() && p->AlphaValue() > 0)
            r = r.Union(runtest::WholePixels(p.get()));
    return {name, r, 20};
}

// The bar's item of that title; null when it has none.
EFxtCheckView* ItemTitled(const EFxtSegment& bar, const std::string& title) {
    for (const tk::TRef<EFxtCheckView>& p : bar.segviewarr)
        if (p && p->GetTitle() == title) return p.get();
    return nullptr;
}

// Whether text in the area is drawn in the colour: its most inked pixel
// (the one farthest from the area's background, its commonest pixel) lies
// on the blend from the background to the colour, at least half way and
// within kGlyphColour per channel. Glyph edges are blends, and a text's
// stems can fall between pixels so that no pixel is the full colour: which
// ones do depends on the figures (and so on the day's bars).
bool HasColour(const runtest::XScreen::Shot& shot, const tk::CRect& r, unsigned long colour) {
    std::map<unsigned long, int> counts;
    for (int py = int(r.MinY()); py < int(r.MaxY()); ++py)
        for (int px = int(r.MinX()); px < int(r.MaxX()); ++px)
            if (px >= 0 && py >= 0 && px < shot.Width() && py < shot.Height())
                ++counts[shot.Pixel(px, py)];
    if (counts.empty()) return false;
    unsigned long back = counts.begin()->first;
    for (const auto& [pixel, n] : counts)
        if (n > counts[back]) back = pixel;
    unsigned long ink = back;
    for (const auto& [pixel, n] : counts)
        if (shelltest::Distance(pixel, back) > shelltest::Distance(ink, back)) ink = pixel;
    auto channel = [](unsigned long c, int shift) { return double((c >> shift) & 0xFF); };
    double dot = 0, norm = 0;
    for (int shift : {0, 8, 16}) {
        const double d = channel(colour, shift) - channel(back, shift);
        dot += (channel(ink, shift) - channel(back, shift)) * d;
        norm += d * d;
    }
    if (norm == 0) return false;
    const double a = std::min(1.0, dot / norm);
    if (a < 0.5) return false;
    for (int shift : {0, 8, 16}) {
        const double blend =
            channel(back, shift) + a * (channel(colour, shift) - channel(back, shift));
        if (std::abs(channel(ink, shift) - blend) > kGlyphColour) return false;
    }
    return true;
}

TEST(FxtRunGtk, StockTabCandlesCaptionPeriodAdjustmentAndPanelAsHeadless) {
    // The generated market has no "600000" for the default seed: its first
    // Shanghai stock stands in.
    const std::string code = StockCode();
    runtest::StockRun r;
    ASSERT_NO_FATAL_FAILURE(r.Open(code));
    ASSERT_EQ(r.page->Code(), code);
    FxtScreen screen(r);
    ASSERT_NE(screen.Container(), nullptr);
    EQimFxtView* pChart = screen.Chart();
    ASSERT_NE(pChart, nullptr);
    runtest::FocusMainWindow(r.x);
    auto asked = [&](uint16_t nPeriod, uint16_t nFq) {
        for (const peer::JournalEntry& e : screen.Requests())
            if (runtest::U16(e.body, kPeriodAt) == nPeriod && runtest::U16(e.body, kFqAt) == nFq)
                return true;
        return false;
    };
    constexpr auto kDay = uint16_t(EFxtPeriod::kDay), kWeek = uint16_t(EFxtPeriod::kWeek);
    constexpr auto kNone = uint16_t(EFxtAdjust::kNone), kForward = uint16_t(EFxtAdjust::kForward);

    // "日K" of the analysis page's period bar: the candlestick chart shows
    // and asks day bars.
    EFxtSegment* pPageBar = screen.Analysis()->m_fxzsSeg.get();
    ASSERT_NE(pPageBar, nullptr);
    EFxtCheckView* pDayItem = ItemTitled(*pPageBar, "日K");
    ASSERT_NE(pDayItem, nullptr);
    ASSERT_TRUE(screen.Click(pDayItem));
    ASSERT_TRUE(runtest::WaitFor([&] { return asked(kDay, kNone); }, 60)) << "no day-bar request";
    ASSERT_GT(screen.Container()->AlphaValue(), 0);

    // The caption rows above the price, volume and MACD panes.
    auto captions = [&] {
        return std::vector<Area>{RowArea("main row", pChart->mainzb.get(), pChart->mainzbs),
                                 RowArea("volume row", pChart->prevol.get(), pChart->vols),
                                 RowArea("MACD row", pChart->prezb.get(), pChart->zbs)};
    };
    ASSERT_TRUE(screen.ScreenShows(captions, 90)) << "the caption rows: " << screen.Diff();
    ASSERT_GT(pChart->m_ReadNum, 0);
    EXPECT_EQ(pChart->mainzb->text(), "MA(5,10,20,60)");
    for (size_t k = 0; k < 4; ++k)
        EXPECT_FALSE(pChart->mainzbs[k]->text().empty()) << "MA value " << k;
    EXPECT_TRUE(pChart->mainzbs[4]->text().empty());
    EXPECT_EQ(pChart->prevol->text().rfind("VOL", 0), 0u) << pChart->prevol->text();
    EXPECT_FALSE(pChart->vols[0]->text().empty());
    EXPECT_EQ(pChart->prezb->text().rfind("MACD", 0), 0u) << pChart->prezb->text();
    EXPECT_FALSE(pChart->zbs[0]->text().empty());
    // The first two lines of the main row in the palette's first two
    // colours, on the screen.
    const auto& palette = pChart->eGetData->Colorcfg().HQ_ZBCOLOR;
    ASSERT_GE(palette.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const unsigned long colour = shelltest::Rgb(EQimGetData::GetNSColor(palette[k]));
        ASSERT_TRUE(pChart->mainzbs[k]->getTextColor().has_value());
        EXPECT_EQ(shelltest::Rgb(*pChart->mainzbs[k]->getTextColor()), colour) << "mainzb" << k + 1;
        const unsigned long other = shelltest::Rgb(EQimGetData::GetNSColor(palette[1 - k]));
        const tk::CRect value = runtest::WholePixels(pChart->mainzbs[k].get());
        EXPECT_TRUE(HasColour(screen.Shot(), value, colour))
            << "mainzb" << k + 1 << " without palette entry " << k;
        EXPECT_FALSE(HasColour(screen.Shot(), value, other))
            << "mainzb" << k + 1 << " with palette entry " << 1 - k;
    }

    // The security chosen in the page's own list (recently viewed) brings
    // the panel arrows: the page hands it on with its zoom flag.
    tk::CTableView* pTable = ShownTable(r.page->Gg()->m_tabvc2()->View());
    ASSERT_NE(pTable, nullptr);
    {
        const tk::CRect row = runtest::PixelsOf(pTable, pTable->RectOfRow(0));
        const tk::CPoint p{std::floor(row.MinX() + 40), std::floor(row.MidY())};
        r.x.Click(r.win.x + int(p.x), r.win.y + r.nMenu + int(p.y));
        CValue secu = CValue::Dictionary();
        secu.Set("ZQCODE", CValue::Text(code));
        secu.Set("ZQSETCODE", CValue::Integer(1));
        CValue msg = CValue::Dictionary();
        msg.Set("MSGTYPE", CValue::Text("GGVIEW"));
        msg.Set("PARAM0", secu);
        r.page->Gg()->OnPushVC(msg);
    }
    ASSERT_TRUE(pChart->m_plrview);
    ASSERT_GT(pChart->m_plrview->AlphaValue(), 0);
    auto arrow = [&] {
        return std::vector<Area>{{"right arrow", runtest::WholePixels(pChart->m_plrview.get()), 4}};
    };
    ASSERT_TRUE(screen.ScreenShows(arrow, 60)) << "the arrows: " << screen.Diff();

    // "周K" of the chart's own period bar: marked, week bars asked.
    EFxtSegment* pBar = pChart->m_zqsegment.get();
    ASSERT_NE(pBar, nullptr);
    EFxtCheckView* pWeekItem = ItemTitled(*pBar, "周K");
    EFxtCheckView* pDayMark = ItemTitled(*pBar, "日K");
    ASSERT_NE(pWeekItem, nullptr);
    ASSERT_NE(pDayMark, nullptr);
    EXPECT_EQ(pWeekItem->getCheck(), 0);
    EXPECT_EQ(pDayMark->getCheck(), 1);
    ASSERT_TRUE(screen.Click(pWeekItem));
    EXPECT_EQ(pChart->periodIndex, int32_t(EFxtPeriod::kWeek));
    EXPECT_EQ(pWeekItem->getCheck(), 1);
    EXPECT_EQ(pDayMark->getCheck(), 0);
    ASSERT_TRUE(runtest::WaitFor([&] { return asked(kWeek, kNone); }, 60)) << "no week-bar request";
    auto weeks = [&] {
        return std::vector<Area>{{"period bar", runtest::WholePixels(pBar), 20},
                                 RowArea("main row", pChart->mainzb.get(), pChart->mainzbs)};
    };
    ASSERT_TRUE(screen.ScreenShows(weeks, 90)) << "after 周K: " << screen.Diff();

    // "不复权": forward adjustment, the bars asked again.
    NSLabelEx* pFq = pChart->m_fqlabel.get();
    ASSERT_NE(pFq, nullptr);
    ASSERT_EQ(pFq->text(), "不复权");
    ASSERT_TRUE(screen.Click(pFq));
    EXPECT_EQ(pFq->text(), "前复权");
    ASSERT_TRUE(runtest::WaitFor([&] { return asked(kWeek, kForward); }, 60))
        << "no forward-adjusted request";
    auto adjusted = [&] {
        return std::vector<Area>{{"adjustment label", runtest::WholePixels(pFq), 10},
                                 RowArea("main row", pChart->mainzb.get(), pChart->mainzbs)};
    };
    ASSERT_TRUE(screen.ScreenShows(adjusted, 90)) << "after 不复权: " << screen.Diff();

    // The right arrow hides the page's right-hand column: the chart page
    // reaches the page's right and bottom edges, drawn over the column's
    // and the bottom tabs' places.
    QimMacBaseViewController* pRight = r.page->Gg()->m_gginfovc();
    ASSERT_NE(pRight, nullptr);
    ASSERT_FALSE(pRight->View()->IsHidden());
    const tk::CRect column = runtest::WholePixels(pRight->View());
    ASSERT_NE(r.page->Gg()->m_tabvc(), nullptr);
    tk::CView* pBottom = r.page->Gg()->m_tabvc()->View();
    const tk::CRect bottom = runtest::WholePixels(pBottom);
    ASSERT_GT(bottom.Height(), 0);
    tk::CView* pMiddle = screen.Analysis()->View();
    const tk::CRect before = runtest::PixelsOf(pMiddle, pMiddle->Bounds());
    EXPECT_LE(before.MaxX(), column.MinX() + 1);
    ASSERT_TRUE(screen.AfterNextAnswer(30)) << "no refresh answer";
    ASSERT_TRUE(screen.Click(pChart->m_plrview.get()));
    EXPECT_TRUE(pRight->View()->IsHidden());
    const tk::CRect after = runtest::PixelsOf(pMiddle, pMiddle->Bounds());
    const tk::CRect page = runtest::PixelsOf(r.page->Gg()->View(), r.page->Gg()->View()->Bounds());
    EXPECT_DOUBLE_EQ(after.MaxX(), page.MaxX());
    EXPECT_DOUBLE_EQ(after.MinX(), before.MinX());
    EXPECT_DOUBLE_EQ(after.MaxY(), page.MaxY());
    // The bottom tabs under the chart shrink to nothing.
    EXPECT_EQ(pBottom->Frame().Height(), 0);
    auto wide = [&] {
        return std::vector<Area>{{"right column's place", column, 100},
                                 {"bottom tabs' place", bottom, 100},
                                 RowArea("main row", pChart->mainzb.get(), pChart->mainzbs)};
    };
    const tk::CRect arrowAt = runtest::WholePixels(pChart->m_plrview.get());
    ASSERT_TRUE(screen.ScreenShows(wide, 90))
        << "after the right arrow: " << screen.Diff() << "the column at x " << column.MinX() << ".."
        << column.MaxX() << ", y " << column.MinY() << ".." << column.MaxY()
        << "; the arrow now at x " << arrowAt.MinX() << ".." << arrowAt.MaxX() << ", y "
        << arrowAt.MinY() << ".." << arrowAt.MaxY();

    if (const char* pszShot = std::getenv("QIM_FXT_RUN_SHOT"))
        runtest::WritePng(screen.Shot(), pszShot);
    r.End();
}

}  // namespace
