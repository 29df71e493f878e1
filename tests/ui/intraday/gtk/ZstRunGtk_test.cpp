// The stock tab of the running program under a display server (Xvfb):
// scripts/run.sh with this build's qim and quote_peer's generated market on
// scratch folders. A Shanghai stock opened through the keyboard genie shows
// the shipped "GGCOMBO" single-stock page, the analysis page's intraday
// chart beside the order book of the stock information column; the server's pixels around the price
// line's last point, over the best bid's row and over the time axis's labels equal the headless
// rendering of the same page fed the answers the peer journalled. The
// System menu's other colour scheme recolours them all, again as the
// headless page in that scheme. A click in the chart's price pane through
// XTEST shows the cross-hair, a move of the pointer takes it and the
// figures at the cursor to the minute under it, a second plain click hides
// it: the chart on the screen (every 4th pixel, and the columns of the
// vertical line) equals the headless page given the same events. With
// QIM_CURSOR_SHOT set, the screen's picture with the cross-hair is written
// to that PNG file.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstView.h"
#include "ui/util/QimUtil.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/ui/shell/support/StockRunGtk.h"

using platform::CValue;

namespace {

using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::CodeAt;
using runtest::FocusMainWindow;
using runtest::HeadlessStock;
using runtest::PixelsOf;
using runtest::StockRun;
using runtest::WaitFor;
using runtest::WholePixels;
using runtest::WritePng;
using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

constexpr uint16_t kMinutes = runtest::kMinutesFunc, kAuction = 4669, kBook = runtest::kBookFunc;
constexpr int kBestBidTag = 1005;  // the bid click areas are 1004 + level
constexpr int32_t kOtherScheme = 1;
constexpr size_t kSystemMenu = 3;  // the program's menu, "功能", "交易", "系统"
constexpr int kSchemeItem = 5;     // "界面风格" of "系统"

// The answers of the security for the page, in the order they came: the
// minutes and call-auction points (code at 2) and the order books with
// levels (code at 10, level count at 5; the hub's own snapshots ask none).
std::vector<ChannelEntry> StockAnswers(const std::string& path, const std::string& code) {
    std::vector<ChannelEntry> out;
    for (const ChannelEntry& e : ChannelEntries(path, true)) {
        if ((e.nFunc == kMinutes || e.nFunc == kAuction) && CodeAt(e.body, 2) == code)
            out.push_back(e);
        if (e.nFunc == kBook && e.body.size() > 5 && static_cast<int8_t>(e.body[5]) > 0 &&
            CodeAt(e.body, 10) == code)
            out.push_back(e);
    }
    return out;
}

// The answer handed to the page as its channel handlers would.
void Feed(HeadlessStock& page, const ChannelEntry& e) {
    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer(0));
    answer.Set("KEY_DATA", CValue::Bytes(e.body));
    switch (e.nFunc) {
        case kMinutes:
            page.Container()->OnHQZstRecive(answer, page.Secu());
            break;
        case kAuction:
            page.Container()->OnJhjjRecive(answer, page.Secu());
            break;
        default:
            page.Book()->OnHQMmpRecive(answer, CValue());
            break;
    }
}

// An area of the window's content compared on the screen.
struct Area {
    std::string name;
    tk::CRect pixels;
    unsigned long back;  // the page's background there
    int nMinInk;         // pixels at least that differ from it
    int nBackX, nBackY;  // a pixel of that background beside the area
};

// The labels of the time axis on this page, by tag, and their texts: the
// analysis page's chart (its own mode, not the intraday page's) names both
// ends of the midday break in one label.
struct TimeLabel {
    int nTag;
    const char* text;
};
constexpr TimeLabel kTimeLabels[] = {
    {108, "09:30"}, {110, "10:30"}, {102, "11:30/13:00"}, {103, "14:00"}, {104, "15:00"}};

// The price line's last point (the pixels around it), the best bid's row
// and the time axis's labels.
std::vector<Area> ChosenAreas(HeadlessStock& page, const CWindowImage& image) {
    std::vector<Area> areas;
    EQimZstView* pChart = page.Container()->m_ezst.get();
    const std::vector<Minute_Unit>& m = pChart->m_MinuteData;
    if (m.empty()) return areas;
    const float x =
        pChart->GetXFromMinuteIndex(static_cast<int32_t>(m.size() - 1), pChart->IsJhjjFlag());
    const float y = pChart->getYFromValue(m.back().now, 1);
    const tk::CRect point = PixelsOf(pChart, tk::CRect(x, y, 0, 0));
    // The left blank beside the chart's panes.
    const tk::CRect blank = PixelsOf(pChart, tk::CRect(1, pChart->GetZtZbTop() + 10, 0, 0));
    areas.push_back(
        {"last point", tk::CRect(std::floor(point.MinX()) - 1, std::floor(point.MinY()) - 1, 3, 3),
         shelltest::Rgb(EQimGetData::GetNSColor(pChart->eGetData->Colorcfg().HQ_BACKCOLOR)), 1,
         int(blank.MinX()), int(blank.MinY())});
    DataFulltickComponent* pPanel = page.Book()->m_etick.get();
    tk::CView* pRow = pPanel != nullptr ? pPanel->ViewWithTag(kBestBidTag) : nullptr;
    if (pRow == nullptr) return areas;
    const tk::CRect row = WholePixels(pRow);
    const int nBackX = int(row.MinX()) + 1, nBackY = int(row.MinY()) + 1;
    areas.push_back({"best bid", row, image.Pixel(nBackX, nBackY), 20, nBackX, nBackY});
    // The time axis's labels, every pixel of each; the background is the
    // colour most of them have.
    for (const TimeLabel& t : kTimeLabels) {
        tk::CView* pLabel = pChart->ViewWithTag(t.nTag);
        if (pLabel == nullptr || pLabel->Frame().IsEmpty()) return areas;
        const tk::CRect pixels = WholePixels(pLabel);
        struct Seen {
            int n = 0, x = 0, y = 0;  // how many, and the first
        };
        std::map<unsigned long, Seen> colours;
        for (int py = int(pixels.MinY()); py < int(pixels.MaxY()); ++py)
            for (int px = int(pixels.MinX()); px < int(pixels.MaxX()); ++px) {
                Seen& seen = colours[image.Pixel(px, py)];
                if (seen.n++ == 0) seen.x = px, seen.y = py;
            }
        if (colours.empty()) return areas;
        const auto back =
            std::max_element(colours.begin(), colours.end(),
                             [](const auto& a, const auto& b) { return a.second.n < b.second.n; });
        areas.push_back({std::string("time ") + t.text, pixels, back->first, 10, back->second.x,
                         back->second.y});
    }
    return areas;
}

// The screen against the headless page fed the answers journalled: each
// area has to equal the page's rendering after some answer. The market
// moves and the program shows an answer a little after the peer journals
// it, so the renderings of the last few answers are kept and each is
// compared with the screen until one matches.
class ScreenMatch {
public:
    ScreenMatch(XScreen& x, const XScreen::Frame& win, int nMenu, HeadlessStock& page,
                std::string answers)
        : m_x(x), m_win(win), m_nMenu(nMenu), m_page(page), m_answers(std::move(answers)) {}

    bool ScreenShowsLastAnswers() {
        constexpr size_t kAreas = 2 + std::size(kTimeLabels), kKept = 4;
        m_renderings.clear();
        std::vector<bool> matched(kAreas, false);
        std::vector<std::string> diffs(kAreas, "not drawn");
        size_t nTold = 0;
        const bool bAll = WaitFor(
            [&] {
                const std::vector<ChannelEntry> told = StockAnswers(m_answers, m_page.Code());
                if (m_renderings.empty() || told.size() > nTold) {
                    nTold = told.size();
                    for (; m_nFed < told.size(); ++m_nFed)
                        Feed(m_page, told[m_nFed]);
                    m_page.Window()->contentView()->LayoutIfNeeded();
                    auto pRendering = std::make_unique<Rendering>(m_page);
                    if (pRendering->areas.size() == kAreas)
                        m_renderings.push_back(std::move(pRendering));
                    if (m_renderings.size() > kKept) m_renderings.erase(m_renderings.begin());
                }
                std::unique_ptr<XScreen::Shot> shot =
                    m_x.Grab(m_win.x, m_win.y + m_nMenu, m_win.w, m_win.h - m_nMenu);
                if (!shot->IsValid()) return false;
                for (size_t i = 0; i < kAreas; ++i)
                    for (const auto& r : m_renderings)
                        if (!matched[i]) matched[i] = Same(*shot, *r, r->areas[i], &diffs[i]);
                return std::all_of(matched.begin(), matched.end(), [](bool b) { return b; });
            },
            90);
        m_strDiff.clear();
        for (size_t i = 0; i < kAreas; ++i)
            m_strDiff += diffs[i] + "; ";
        return bAll;
    }
    // The areas of the last rendering.
    const std::vector<Area>& Areas() const { return m_renderings.back()->areas; }
    const std::string& Diff() const { return m_strDiff; }
    // How many of the journalled answers the headless page was fed.
    size_t Fed() const { return m_nFed; }
    // The screen's pixel of the window content's.
    unsigned long ScreenPixel(int px, int py) {
        std::unique_ptr<XScreen::Shot> shot = m_x.Grab(m_win.x + px, m_win.y + m_nMenu + py, 1, 1);
        return shot->IsValid() ? shot->Pixel(0, 0) : 0;
    }

private:
    struct Rendering {
        explicit Rendering(HeadlessStock& page)
            : image(page.Window()), areas(ChosenAreas(page, image)) {}
        CWindowImage image;
        std::vector<Area> areas;
    };

    static bool Same(const XScreen::Shot& shot, const Rendering& r, const Area& a,
                     std::string* pDiff) {
        int nCompared = 0, nDiffer = 0, nInk = 0;
        for (int py = int(a.pixels.MinY()); py < int(a.pixels.MaxY()); ++py)
            for (int px = int(a.pixels.MinX()); px < int(a.pixels.MaxX()); ++px) {
                if (px < 0 || py < 0 || px >= shot.Width() || py >= shot.Height()) continue;
                const unsigned long want = r.image.Pixel(px, py);
                ++nCompared;
                nInk += Distance(want, a.back) > 32 ? 1 : 0;
                nDiffer += Distance(shot.Pixel(px, py), want) > 2 ? 1 : 0;
            }
        *pDiff = a.name + ": " + std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                 " pixels differ, " + std::to_string(nInk) + " drawn";
        return nCompared > 0 && nDiffer == 0 && nInk >= a.nMinInk;
    }

    XScreen& m_x;
    XScreen::Frame m_win;
    int m_nMenu;
    HeadlessStock& m_page;
    std::string m_answers;
    size_t m_nFed = 0;
    std::vector<std::unique_ptr<Rendering>> m_renderings;
    std::string m_strDiff;
};

TEST(ZstRunGtk, StockTabChartAndOrderBookAsHeadlessInBothSchemes) {
    StockRun r;
    ASSERT_NO_FATAL_FAILURE(r.Open());
    XScreen& x = r.x;
    const XScreen::Frame* win = &r.win;
    const int nMenu = r.nMenu;
    HeadlessStock& page = *r.page;
    const std::string& answers = r.answers;

    ScreenMatch match(x, *win, nMenu, page, answers);
    ASSERT_TRUE(match.ScreenShowsLastAnswers()) << match.Diff();
    // The stock tab shows the panel arrows, and the last label gives way to
    // the right one.
    for (const TimeLabel& t : kTimeLabels) {
        auto* pLabel = dynamic_cast<NSLabelEx*>(page.Container()->m_ezst->ViewWithTag(t.nTag));
        ASSERT_NE(pLabel, nullptr) << t.text;
        EXPECT_EQ(pLabel->text(), t.nTag == 104 ? std::string() : std::string(t.text));
    }
    // The colours before the scheme changes: the page's background by each
    // area.
    std::vector<unsigned long> before;
    for (const Area& a : match.Areas())
        before.push_back(a.back);

    // "系统" > "界面风格" > "圣洁白": the program's other scheme.
    std::string strSeen;
    auto switched = [&] {
        for (size_t i = 0; i < match.Areas().size(); ++i) {
            const Area& a = match.Areas()[i];
            if (Distance(match.ScreenPixel(a.nBackX, a.nBackY), before[i]) <= 2) return false;
        }
        return true;
    };
    ASSERT_TRUE(runtest::PressSubmenuItem(x, *win, nMenu, kSystemMenu, kSchemeItem, kOtherScheme,
                                          switched, &strSeen))
        << "the scheme did not change: " << strSeen;
    page.ChangeScheme(kOtherScheme);
    ASSERT_TRUE(match.ScreenShowsLastAnswers()) << "in the other scheme: " << match.Diff();
    for (size_t i = 0; i < match.Areas().size(); ++i)
        EXPECT_GT(Distance(match.Areas()[i].back, before[i]), 32) << match.Areas()[i].name;

    r.End();
}

// --- the cursor -----------------------------------------------------------------

// The chart's area on the screen against the headless page in the same
// cursor state: every 4th pixel of the chart, and every pixel of the two
// columns the cross-hair's vertical line (1 or 0.5 wide, centred on a pixel
// edge) shares. The headless page takes the journalled answers as they come
// and the cursor's events where the program took them; the renderings of
// the last few answers since the last event are kept, as the market moves
// (a minute the pointer is over no longer changes, the last one does).
class CursorMatch {
public:
    CursorMatch(XScreen& x, const XScreen::Frame& win, int nMenu, HeadlessStock& page,
                std::string answers, size_t nFed)
        : m_x(x),
          m_win(win),
          m_nMenu(nMenu),
          m_page(page),
          m_answers(std::move(answers)),
          m_nFed(nFed),
          m_pChart(page.Container()->m_ezst.get()),
          m_chart(WholePixels(m_pChart)) {}

    EQimZstView& Chart() { return *m_pChart; }
    // A point of the price pane at a share of its width, in whole pixels
    // of the window's content.
    tk::CPoint InPrice(double fShare) const {
        const tk::CRect r0 = PixelsOf(m_pChart, m_pChart->GetZbRect(0));
        return tk::CPoint{std::floor(r0.MinX() + r0.Width() * fShare),
                          std::floor(r0.MinY() + r0.Height() / 2)};
    }
    // The chart's x of a content pixel.
    float ChartX(tk::CPoint p) const {
        const double fHeight = m_pChart->Window()->ContentSize().height;
        return float(m_pChart->ConvertPointFromView(tk::CPoint{p.x, fHeight - p.y}, nullptr).x);
    }
    // The screen point of a content pixel.
    int ScreenX(tk::CPoint p) const { return m_win.x + int(p.x); }
    int ScreenY(tk::CPoint p) const { return m_win.y + m_nMenu + int(p.y); }

    // The headless page takes the event the program took (content pixels),
    // after the answers journalled so far.
    enum class EEvent { kClick, kMove };
    void Inject(EEvent nEvent, tk::CPoint p) {
        FeedNew();
        // The program's main window is key (FocusMainWindow): moves reach
        // the chart's tracking area there only.
        EXPECT_TRUE(m_page.Window()->IsKeyWindow());
        tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(m_page.Window());
        const tk::CPoint at = pHost->FromTop(p);
        if (nEvent == EEvent::kClick) {
            pHost->MouseDown(at);
            pHost->MouseUp(at);
        } else {
            pHost->MouseMoved(at);
        }
        m_nLineX = int(p.x);
        m_renderings.clear();
    }

    // Until the screen's chart equals one of the kept renderings.
    bool ScreenShowsCursor(double fSeconds) {
        std::string diff = "nothing compared";
        const bool bSame = WaitFor(
            [&] {
                if (m_renderings.empty() || FeedNew()) {
                    m_page.Window()->contentView()->LayoutIfNeeded();
                    m_renderings.push_back(std::make_unique<CWindowImage>(m_page.Window()));
                    if (m_renderings.size() > kKept) m_renderings.erase(m_renderings.begin());
                }
                m_shot = m_x.Grab(m_win.x, m_win.y + m_nMenu, m_win.w, m_win.h - m_nMenu);
                if (!m_shot->IsValid()) return false;
                for (const auto& pImage : m_renderings)
                    if (Same(*pImage, &diff)) return true;
                return false;
            },
            fSeconds);
        m_strDiff = diff;
        // With QIM_CURSOR_SHOT set a failed comparison leaves both pictures
        // beside the shot's file.
        const char* pszShot = std::getenv("QIM_CURSOR_SHOT");
        if (!bSame && pszShot != nullptr && m_shot->IsValid()) {
            runtest::WritePng(*m_shot, (std::string(pszShot) + ".screen.png").c_str());
            const CWindowImage& image = *m_renderings.back();
            runtest::WritePng(
                image.Width(), image.Height(), [&](int x, int y) { return image.Pixel(x, y); },
                (std::string(pszShot) + ".headless.png").c_str());
        }
        return bSame;
    }
    const std::string& Diff() const { return m_strDiff; }
    // The last screen grabbed and the rendering it was compared with last.
    const XScreen::Shot& Shot() const { return *m_shot; }
    const CWindowImage& Rendering() const { return *m_renderings.back(); }
    const tk::CRect& ChartPixels() const { return m_chart; }

private:
    static constexpr size_t kKept = 4;
    static constexpr int kStep = 4;

    // Feeds the answers journalled since the last; whether there were any.
    bool FeedNew() {
        const std::vector<ChannelEntry> told = StockAnswers(m_answers, m_page.Code());
        if (told.size() <= m_nFed) return false;
        for (; m_nFed < told.size(); ++m_nFed)
            Feed(m_page, told[m_nFed]);
        return true;
    }

    bool Same(const CWindowImage& image, std::string* pDiff) const {
        int nCompared = 0, nDiffer = 0, nFirstX = -1, nFirstY = -1;
        auto compare = [&](int px, int py) {
            if (px < 0 || py < 0 || px >= m_shot->Width() || py >= m_shot->Height()) return;
            ++nCompared;
            if (Distance(m_shot->Pixel(px, py), image.Pixel(px, py)) <= 2) return;
            if (nDiffer++ == 0) nFirstX = px, nFirstY = py;
        };
        const int x0 = int(m_chart.MinX()), x1 = int(m_chart.MaxX());
        const int y0 = int(m_chart.MinY()), y1 = int(m_chart.MaxY());
        for (int py = y0; py < y1; ++py) {
            if ((py - y0) % kStep == 0)
                for (int px = x0; px < x1; px += kStep)
                    compare(px, py);
            if (m_nLineX >= 0) {
                compare(m_nLineX - 1, py);
                compare(m_nLineX, py);
            }
        }
        *pDiff = std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                 " pixels differ, the first at " + std::to_string(nFirstX) + "," +
                 std::to_string(nFirstY);
        return nCompared > 0 && nDiffer == 0;
    }

    XScreen& m_x;
    XScreen::Frame m_win;
    int m_nMenu;
    HeadlessStock& m_page;
    std::string m_answers;
    size_t m_nFed;
    EQimZstView* m_pChart;  // the page's
    tk::CRect m_chart;      // its whole pixels in the content
    int m_nLineX = -1;      // the last event's x
    std::vector<std::unique_ptr<CWindowImage>> m_renderings;
    std::unique_ptr<XScreen::Shot> m_shot;
    std::string m_strDiff;
};

TEST(ZstRunGtk, CrossHairFollowsThePointerAndShowsItsMinuteAsHeadless) {
    StockRun r;
    ASSERT_NO_FATAL_FAILURE(r.Open());
    HeadlessStock& page = *r.page;
    {
        ScreenMatch match(r.x, r.win, r.nMenu, page, r.answers);
        ASSERT_TRUE(match.ScreenShowsLastAnswers()) << match.Diff();
        CursorMatch cursor(r.x, r.win, r.nMenu, page, r.answers, match.Fed());
        EQimZstView& chart = cursor.Chart();
        ASSERT_FALSE(chart.IsZstCrossflag());

        FocusMainWindow(r.x);
        // A click in the price pane shows the cross-hair at the pointer.
        const tk::CPoint p = cursor.InPrice(0.3);
        r.x.Click(cursor.ScreenX(p), cursor.ScreenY(p));
        cursor.Inject(CursorMatch::EEvent::kClick, p);
        ASSERT_TRUE(chart.IsZstCrossflag());
        EXPECT_EQ(chart.zstCross->m_strtime, chart.GetMinuteFromXpos(cursor.ChartX(p)));
        ASSERT_TRUE(cursor.ScreenShowsCursor(60)) << "after the click: " << cursor.Diff();

        // The pointer moves: the cross-hair and the figures follow.
        const tk::CPoint q = cursor.InPrice(0.6);
        XTestFakeMotionEvent(r.x.XDisplay(), -1, cursor.ScreenX(q), cursor.ScreenY(q), CurrentTime);
        XFlush(r.x.XDisplay());
        cursor.Inject(CursorMatch::EEvent::kMove, q);
        ASSERT_TRUE(chart.IsZstCrossflag());
        EXPECT_EQ(chart.zstCross->m_strtime, chart.GetMinuteFromXpos(cursor.ChartX(q)));
        EXPECT_NE(chart.zstCross->m_strtime, chart.GetMinuteFromXpos(cursor.ChartX(p)));
        ASSERT_TRUE(cursor.ScreenShowsCursor(60)) << "after the move: " << cursor.Diff();
        if (const char* pszShot = std::getenv("QIM_CURSOR_SHOT"))
            runtest::WritePng(cursor.Shot(), pszShot);

        // The vertical line at the pointer's x in the price pane, in the
        // cross colour (blended into the background by its width).
        const tk::CRect r0 = PixelsOf(&chart, chart.GetZbRect(0));
        ASSERT_TRUE(chart.zstCross->m_ColourInfo && chart.zstCross->m_ColourInfo->GGK_CrossColor());
        const unsigned long cross = shelltest::Rgb(*chart.zstCross->m_ColourInfo->GGK_CrossColor());
        const unsigned long back =
            shelltest::Rgb(EQimGetData::GetNSColor(chart.eGetData->Colorcfg().HQ_BACKCOLOR));
        int nRows = 0, nTinted = 0;
        for (int py = int(r0.MinY()) + 2; py < int(r0.MaxY()) - 2; py += 3) {
            ++nRows;
            const unsigned long a = cursor.Shot().Pixel(int(q.x) - 1, py);
            const unsigned long b = cursor.Shot().Pixel(int(q.x), py);
            if (Distance(back, a) > 8 && Distance(back, b) > 8 &&
                Distance(a, cross) < Distance(back, cross) &&
                Distance(b, cross) < Distance(back, cross))
                ++nTinted;
        }
        EXPECT_GE(nTinted * 10, nRows * 9) << nTinted << " of " << nRows << " rows";

        // A second plain click hides it: the chart as without the cursor.
        r.x.Click(cursor.ScreenX(q), cursor.ScreenY(q));
        cursor.Inject(CursorMatch::EEvent::kClick, q);
        ASSERT_FALSE(chart.IsZstCrossflag());
        ASSERT_TRUE(cursor.ScreenShowsCursor(60)) << "after the second click: " << cursor.Diff();
    }
    r.End();
}

}  // namespace
