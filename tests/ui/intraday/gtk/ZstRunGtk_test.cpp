// The stock tab of the running program under a display server (Xvfb):
// scripts/run.sh with this build's qim and quote_peer's generated market on
// scratch folders. A Shanghai stock opened through the keyboard genie shows
// the shipped "GGCOMBO" split page, the analysis page's intraday chart
// beside the order book; the server's pixels around the price line's last point, over the
// best bid's row and over the time axis's labels equal the headless
// rendering of the same page fed the answers the peer journalled. The
// System menu's other colour scheme recolours them all, again as the
// headless page in that scheme.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/util/QimUtil.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/ui/shell/support/RunGtk.h"

using platform::CValue;

namespace {

using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::HeadlessMasterPage;
using runtest::PixelsOf;
using runtest::ScriptRun;
using runtest::UserFolders;
using runtest::WaitFor;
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

std::string CodeAt(const std::string& body, size_t nAt) {
    if (body.size() <= nAt) return {};
    const size_t nEnd = body.find('\0', nAt);
    return body.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
}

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
        if (QimViewLayoutViewController* pSplit = Split()) pSplit->OnSwitchGg(secu);
        if (QimZstView* pZst = Container()) m_secu = pZst->m_cur_fxzst_secu.DeepCopy();
        m_secu.Set("CUSTOM_DATE", CValue::Integer(0));
    }
    const std::string& Code() const { return m_code; }
    WfAppStoreWindow* Window() { return m_page.Frame().Window(); }
    QimViewLayoutViewController* Split() const {
        return dynamic_cast<QimViewLayoutViewController*>(m_page.Page());
    }
    QimZstView* Container() const {
        QimViewLayoutViewController* pSplit = Split();
        if (pSplit == nullptr || pSplit->m_viewcontrollers().size() != 2) return nullptr;
        // The analysis page, its intraday chart shown.
        auto* pPage = dynamic_cast<QimFxZstViewController*>(pSplit->m_viewcontrollers()[0].get());
        if (pPage == nullptr) return nullptr;
        pPage->View();
        return pPage->m_ezst.get();
    }
    QimMmpViewController* Book() const {
        QimViewLayoutViewController* pSplit = Split();
        if (pSplit == nullptr || pSplit->m_viewcontrollers().size() != 2) return nullptr;
        // The book over the tick list, in a split of their own.
        auto* pPanels =
            dynamic_cast<QimViewLayoutViewController*>(pSplit->m_viewcontrollers()[1].get());
        if (pPanels == nullptr || pPanels->m_viewcontrollers().empty()) return nullptr;
        return dynamic_cast<QimMmpViewController*>(pPanels->m_viewcontrollers()[0].get());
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
        if (QimViewLayoutViewController* pSplit = Split()) pSplit->changeScheme();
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

// The whole pixels of a view: its edges may lie within a pixel it shares
// with its neighbours.
tk::CRect WholePixels(tk::CView* pView) {
    const tk::CRect edges = PixelsOf(pView, pView->Bounds());
    return tk::CRect(std::ceil(edges.MinX()), std::ceil(edges.MinY()),
                     std::floor(edges.MaxX()) - std::ceil(edges.MinX()),
                     std::floor(edges.MaxY()) - std::ceil(edges.MinY()));
}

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

// Opens a Shanghai security through the keyboard genie: "6", typed into
// the main window, opens the genie with it; Enter, where the pointer is,
// opens its first row.
bool OpenWithGenie(XScreen& x, const XScreen::Frame& win, const std::function<bool()>& fnOpened) {
    constexpr int kGenieWidth = 350, kGenieHeight = 430;
    for (int nTry = 0; nTry < 5 && !fnOpened(); ++nTry) {
        std::optional<XScreen::Frame> genie;
        XTestFakeMotionEvent(x.XDisplay(), -1, win.x + win.w / 2, win.y + win.h / 2, CurrentTime);
        XFlush(x.XDisplay());
        x.Key(XK_6);
        WaitFor(
            [&] {
                genie = runtest::TopLevelOfWidth(x, kGenieWidth);
                if (genie && genie->x + genie->w != win.x + win.w) genie.reset();
                return genie.has_value();
            },
            10);
        if (!genie) continue;
        const int nTop = genie->y + genie->h - kGenieHeight;
        XTestFakeMotionEvent(x.XDisplay(), -1, genie->x + genie->w / 2, nTop + 15, CurrentTime);
        XFlush(x.XDisplay());
        // The genie looks the code up as it is typed: Enter again until
        // its first security opens.
        for (int nPress = 0; nPress < 5 && !fnOpened(); ++nPress) {
            x.Key(XK_Return);
            WaitFor(fnOpened, 5);
        }
    }
    return fnOpened();
}

TEST(ZstRunGtk, StockTabChartAndOrderBookAsHeadlessInBothSchemes) {
    (void)g_pHubEnvironment;
    UserFolders user;
    const std::string requests = user.Requests();
    const std::string answers = user.Answers();
    ScriptRun run;
    ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
    // The quotes tab asks its ranking once the quote login is done (qim
    // under the sanitizers starts slowly).
    constexpr uint16_t kRanking = 4652;
    ASSERT_TRUE(
        WaitFor([&] { return runtest::Count(ChannelEntries(answers, true), kRanking) > 0; }, 300))
        << run.Output();
    XScreen x;
    ASSERT_TRUE(x.IsOpen());
    std::optional<XScreen::Frame> win;
    ASSERT_TRUE(WaitFor([&] { return (win = x.MainWindow()).has_value(); }, 60));
    // GTK's menu bar takes the top of the window: the headless window is
    // the rest.
    int nMenu = -1;
    {
        runtest::HeadlessFrame frame(win->w, win->h);
        nMenu =
            runtest::MenuBarHeight(x, *win, frame.Window(), int(frame.Window()->titleBarHeight()));
    }
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";
    HeadlessStock page(win->w, win->h - nMenu);
    ASSERT_NE(page.Container(), nullptr);
    ASSERT_NE(page.Book(), nullptr);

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
    ASSERT_TRUE(OpenWithGenie(x, *win, [&] { return opened(nullptr, nullptr); }))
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
    page.Show(code, nMarket);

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

    kill(run.Pid(), SIGTERM);
    const std::optional<int> status = run.Wait(120);
    ASSERT_TRUE(status.has_value()) << run.Output();
    EXPECT_FALSE(run.GroupAlive());
}

}  // namespace
