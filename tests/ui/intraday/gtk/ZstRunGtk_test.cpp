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
#include <signal.h>

#include <cairo.h>
#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/util/QimUtil.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/trade/login/gtk/LoginOnScreen.h"
#include "tests/ui/shell/support/RunGtk.h"

using platform::CValue;

namespace {

using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::CodeAt;
using runtest::HeadlessMasterPage;
using runtest::PixelsOf;
using runtest::ScriptRun;
using runtest::UserFolders;
using runtest::WaitFor;
using runtest::WholePixels;
using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

const ::testing::Environment* const g_pHubEnvironment =
    ::testing::AddGlobalTestEnvironment(new runtest::ShippedHubEnvironment);

constexpr uint16_t kMinutes = 4653, kAuction = 4669, kBook = 4650;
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

// The shipped stock tab made headless where the program places it, showing
// the security; the answers are handed to its two pages as their channel
// handlers would (there is no channel).
class HeadlessStock {
public:
    HeadlessStock(int nWidth, int nHeight) : m_page(nWidth, nHeight, "GGCOMBO") {}
    // The security shown, as the main window hands it to the page.
    void Show(const std::string& code, int32_t nMarket) {
        m_code = code;
        CValue secu = CValue::Dictionary();
        secu.Set("ZQCODE", CValue::Text(code));
        secu.Set("ZQSETCODE", CValue::Integer(nMarket));
        secu.Set("TARGET", CValue::Integer(0));
        if (QimGgComboController* pGg = Gg()) pGg->OnSwitchGg(secu);
        if (QimZstView* pZst = Container()) m_secu = pZst->m_cur_fxzst_secu.DeepCopy();
        m_secu.Set("CUSTOM_DATE", CValue::Integer(0));
    }
    const std::string& Code() const { return m_code; }
    WfAppStoreWindow* Window() { return m_page.Frame().Window(); }
    QimGgComboController* Gg() const { return dynamic_cast<QimGgComboController*>(m_page.Page()); }
    QimZstView* Container() const {
        QimGgComboController* pGg = Gg();
        // The analysis page in the middle, its intraday chart shown.
        auto* pPage =
            pGg != nullptr ? dynamic_cast<QimFxZstViewController*>(pGg->m_zsfxtvc()) : nullptr;
        if (pPage == nullptr) return nullptr;
        pPage->View();
        return pPage->m_ezst.get();
    }
    QimMmpViewController* Book() const {
        QimGgComboController* pGg = Gg();
        // The book at the top of the stock information column.
        auto* pInfo =
            pGg != nullptr ? dynamic_cast<QimGgInfoComboController*>(pGg->m_gginfovc()) : nullptr;
        return pInfo != nullptr ? dynamic_cast<QimMmpViewController*>(pInfo->m_mmpvc()) : nullptr;
    }
    void Feed(const ChannelEntry& e) {
        CValue answer = CValue::Dictionary();
        answer.Set("ERR_CODE", CValue::Integer(0));
        answer.Set("KEY_DATA", CValue::Bytes(e.body));
        switch (e.nFunc) {
            case kMinutes:
                Container()->OnHQZstRecive(answer, m_secu);
                break;
            case kAuction:
                Container()->OnJhjjRecive(answer, m_secu);
                break;
            default:
                Book()->OnHQMmpRecive(answer, CValue());
                break;
        }
    }
    // What the program does on the scheme's menu item, for this page.
    void ChangeScheme(int32_t nScheme) {
        QimUtil::SetSkinScheme(static_cast<uint64_t>(nScheme));
        QimCore::sharedInstanceios(nullptr)->ChangeScheme(nScheme);
        if (QimGgComboController* pGg = Gg()) pGg->changeScheme();
    }

private:
    HeadlessMasterPage m_page;
    std::string m_code;
    CValue m_secu;
};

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
                        m_page.Feed(told[m_nFed]);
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

// The program started on scratch folders with the peer journalling, a
// Shanghai security opened through the genie and the headless page of the
// same size showing it.
class StockRun {
public:
    StockRun() : m_nScheme(QimUtil::GetSkinScheme()) {}
    // The hub back in the scheme the program starts with, for the next case.
    ~StockRun() {
        page.reset();
        QimUtil::SetSkinScheme(m_nScheme);
        QimCore::sharedInstanceios(nullptr)->ChangeScheme(static_cast<int32_t>(m_nScheme));
    }
    StockRun(const StockRun&) = delete;
    StockRun& operator=(const StockRun&) = delete;

    void Open() {
        (void)g_pHubEnvironment;
        requests = user.Requests();
        answers = user.Answers();
        ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
        // The login window comes first: the quotes-only way in.
        ASSERT_TRUE(x.IsOpen());
        ASSERT_TRUE(logintest::EnterQuotesOnly(x, 300)) << run.Output();
        // The quotes tab asks its ranking once the quote login is done (qim
        // under the sanitizers starts slowly).
        constexpr uint16_t kRanking = 4652;
        ASSERT_TRUE(WaitFor(
            [&] { return runtest::Count(ChannelEntries(answers, true), kRanking) > 0; }, 300))
            << run.Output();
        ASSERT_TRUE(x.IsOpen());
        std::optional<XScreen::Frame> found;
        ASSERT_TRUE((found = logintest::WaitMainWindow(x)).has_value());
        win = *found;
        // GTK's menu bar takes the top of the window: the headless window
        // is the rest.
        {
            runtest::HeadlessFrame frame(win.w, win.h);
            nMenu = runtest::WaitMenuBarHeight(x, win, frame.Window(),
                                               int(frame.Window()->titleBarHeight()));
        }
        ASSERT_GE(nMenu, 0) << "no title bar on the screen";
        page = std::make_unique<HeadlessStock>(win.w, win.h - nMenu);
        ASSERT_NE(page->Container(), nullptr);
        ASSERT_NE(page->Book(), nullptr);

        // A security opened: the chart asks its minutes (code at 4 of the
        // request) and the order book its levels (count at 31).
        auto opened = [&](std::string* pCode, int32_t* pnMarket) {
            std::string code;
            for (const ChannelEntry& e : ChannelEntries(requests, false)) {
                if (e.nFunc == kMinutes && code.empty() && !CodeAt(e.body, 4).empty()) {
                    code = CodeAt(e.body, 4);
                    if (pnMarket != nullptr) *pnMarket = runtest::U16(e.body, 2);
                }
                if (!code.empty() && e.nFunc == kBook && e.body.size() > 31 && e.body[31] > 0 &&
                    CodeAt(e.body, 4) == code) {
                    if (pCode != nullptr) *pCode = code;
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(runtest::OpenWithGenie(x, win, "6", [&] { return opened(nullptr, nullptr); }))
            << "the stock tab asked nothing; asked: " << [&] {
                   std::set<std::string> seen;
                   for (const ChannelEntry& e : ChannelEntries(requests, false))
                       seen.insert(std::to_string(e.nFunc) + ":" + CodeAt(e.body, 4));
                   std::string out;
                   for (const std::string& t : seen)
                       out += t + " ";
                   return out;
               }();
        std::string code;
        int32_t nMarket = 0;
        ASSERT_TRUE(opened(&code, &nMarket));
        page->Show(code, nMarket);
    }
    // qim ended by SIGTERM, and all it started with it.
    void End() {
        kill(run.Pid(), SIGTERM);
        const std::optional<int> status = run.Wait(120);
        ASSERT_TRUE(status.has_value()) << run.Output();
        EXPECT_FALSE(run.GroupAlive());
    }

    UserFolders user;
    std::string requests, answers;
    ScriptRun run;
    XScreen x;
    XScreen::Frame win;
    int nMenu = -1;
    std::unique_ptr<HeadlessStock> page;

private:
    uint64_t m_nScheme;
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
    for (const TimeLabel& t : kTimeLabels) {
        auto* pLabel = dynamic_cast<NSLabelEx*>(page.Container()->m_ezst->ViewWithTag(t.nTag));
        ASSERT_NE(pLabel, nullptr) << t.text;
        EXPECT_EQ(pLabel->text(), t.text);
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

// Gives the main window the input focus, as a window manager would when the
// genie closes (there is none): the program's main window is then the key
// window again, where the chart's tracking area takes the pointer's moves.
void FocusMainWindow(XScreen& x) {
    Display* d = x.XDisplay();
    ::Window root = 0, parent = 0, *pChildren = nullptr, best = 0;
    unsigned n = 0;
    long nBest = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &pChildren, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, pChildren[i], &a) && !a.override_redirect &&
            a.map_state == IsViewable && long(a.width) * a.height > nBest) {
            nBest = long(a.width) * a.height;
            best = pChildren[i];
        }
    }
    if (pChildren) XFree(pChildren);
    if (best != 0) XSetInputFocus(d, best, RevertToParent, CurrentTime);
    XSync(d, False);
}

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
            m_page.Feed(told[m_nFed]);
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
