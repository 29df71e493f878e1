// The base-information panel of the stock tab in the running program under
// a display server (Xvfb): scripts/run.sh with this build's qim and
// quote_peer's generated market on scratch folders, the quotes-only way in,
// "600000" (or the market's first Shanghai stock) opened through the
// keyboard genie on the shipped "GGCOMBO" single-stock page. The panel at the top of the stock
// information column shows the price and the items of the "AGG" layout; every pixel of it on the
// screen equals the headless rendering of the same page fed the 4651 answers the peer journalled,
// the price's text in the rising or falling colour of its change. Five seconds later (the panel's
// own refresh, on the program's clock) the screen shows the peer's newer price. A STAR code opened
// the same way shows its note line with "注册制". With QIM_BASEINFO_RUN_SHOT set, the screen's
// picture of "600000" is written to that PNG file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/stock/EQimBaseInfoView.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/trade/login/gtk/LoginOnScreen.h"
#include "tests/ui/shell/support/RunGtk.h"

using platform::CValue;

namespace {

namespace fs = std::filesystem;
using runtest::CodeAt;
using runtest::HeadlessMasterPage;
using runtest::PixelsOf;
using runtest::ScriptRun;
using runtest::U16;
using runtest::UserFolders;
using runtest::WaitFor;
using runtest::WholePixels;
using runtest::XScreen;
using shelltest::CWindowImage;
using shelltest::Distance;

const ::testing::Environment* const g_pHubEnvironment =
    ::testing::AddGlobalTestEnvironment(new runtest::ShippedHubEnvironment);

constexpr uint16_t kBaseInfo = QimBaseInfoViewController::kFunction;
constexpr int16_t kPanelRequest = QimBaseInfoViewController::kReqIndex;
constexpr size_t kAnswerRequestAt = 7;  // the request index in an answer's header
constexpr size_t kAnswerCodeAt = 28, kRequestCodeAt = 26;
constexpr int32_t kShanghai = 1;

// "600000" when the generated market holds it, else the market's first
// Shanghai stock (the default market's codes start at "600004"); and its
// first STAR stock (688xxx).
struct MarketCodes {
    std::string stock, star;
};
MarketCodes Codes() {
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    MarketCodes codes;
    std::string first;
    for (const peer::MarketSecurity& s : walk.Securities()) {
        if (s.nMarket != kShanghai || s.bIndex) continue;
        if (s.code.rfind("688", 0) == 0) {
            if (codes.star.empty() || s.code < codes.star) codes.star = s.code;
        } else if (first.empty() || s.code < first) {
            first = s.code;
        }
        if (s.code == "600000") codes.stock = s.code;
    }
    if (codes.stock.empty()) codes.stock = first;
    return codes;
}

// The panel's 4651 answers for the code, in the order they came (by the
// panel's request index, so that the lists' own 4651 answers are left out).
std::vector<std::string> PanelAnswers(const std::string& path, const std::string& code) {
    std::vector<std::string> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(path))
        if (e.nConnection >= 0 && U16(e.header, runtest::kAnswerFunctionAt) == kBaseInfo &&
            static_cast<int16_t>(U16(e.header, kAnswerRequestAt)) == kPanelRequest &&
            CodeAt(e.body, kAnswerCodeAt) == code)
            out.push_back(e.body);
    return out;
}

// How many requests the panel sent for the code.
size_t PanelRequests(const std::string& path, const std::string& code) {
    size_t n = 0;
    for (const peer::JournalEntry& e : peer::ReadJournal(path))
        n += e.nConnection >= 0 && peer::ReqIndexOf(e) == kPanelRequest &&
             U16(e.body, 0) == kBaseInfo && CodeAt(e.body, kRequestCodeAt) == code;
    return n;
}

// The snapshot an answer carries, read with the page's reader.
EQimSinHqInfo Snapshot(const std::string& body) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()),
                                         body.size());
    EQimSinHqInfo info;
    ReadBaseInfoValues(bytes, ReadBaseInfoHead(bytes).nMask, &info);
    return info;
}

// The shipped stock tab made headless where the program places it; the
// panel's answers are handed to it as its channel would.
class HeadlessBase {
public:
    HeadlessBase(int nWidth, int nHeight) : m_page(nWidth, nHeight, "GGCOMBO") {}
    void Show(const std::string& code) {
        m_code = code;
        m_nFed = 0;
        CValue secu = CValue::Dictionary();
        secu.Set("ZQCODE", CValue::Text(code));
        secu.Set("ZQSETCODE", CValue::Integer(kShanghai));
        secu.Set("TARGET", CValue::Integer(0));
        if (auto* pGg = dynamic_cast<QimGgComboController*>(m_page.Page())) pGg->OnSwitchGg(secu);
    }
    WfAppStoreWindow* Window() { return m_page.Frame().Window(); }
    QimBaseInfoViewController* Page() const {
        auto* pGg = dynamic_cast<QimGgComboController*>(m_page.Page());
        // The panel at the top of the stock information column.
        auto* pInfo =
            pGg != nullptr ? dynamic_cast<QimGgInfoComboController*>(pGg->m_gginfovc()) : nullptr;
        return pInfo != nullptr ? dynamic_cast<QimBaseInfoViewController*>(pInfo->m_baseinfo())
                                : nullptr;
    }
    EQimBaseInfoView* Panel() const { return Page() ? Page()->m_ebaseInfo.get() : nullptr; }
    const std::string& Code() const { return m_code; }
    // Feeds the answers journalled since the last; whether there were any.
    bool FeedNew(const std::string& answers) {
        const std::vector<std::string> told = PanelAnswers(answers, m_code);
        if (told.size() <= m_nFed) return false;
        for (; m_nFed < told.size(); ++m_nFed) {
            HqResultData r;
            r.resultStat = 1;
            r.resultData = told[m_nFed];
            r.receiveLen = static_cast<int32_t>(told[m_nFed].size());
            Page()->OnReceiveData(kBaseInfo, kPanelRequest, r);
        }
        Window()->contentView()->LayoutIfNeeded();
        return true;
    }
    size_t Fed() const { return m_nFed; }

private:
    HeadlessMasterPage m_page;
    std::string m_code;
    size_t m_nFed = 0;
};

// One rendering of the headless page: after how many answers, and what its
// panel showed.
struct Rendering {
    explicit Rendering(HeadlessBase& page)
        : image(page.Window()),
          nFed(page.Fed()),
          panel(WholePixels(page.Panel())),
          price(WholePixels(page.Panel()->LabelWithTag(EQimBaseInfoView::kTagPrice))),
          priceText(page.Panel()->LabelWithTag(EQimBaseInfoView::kTagPrice)->text()),
          noteText(page.Panel()->pyslabel ? page.Panel()->pyslabel->text() : std::string()) {
        for (int nTag :
             {EQimBaseInfoView::kTagMarkA, EQimBaseInfoView::kTagMarkB, EQimBaseInfoView::kTagMarkC,
              EQimBaseInfoView::kTagMarkD, EQimBaseInfoView::kTagMarkE})
            if (tk::CView* pMark = page.Panel()->ViewWithTag(nTag); pMark && pMark->Alpha() > 0)
                marks.push_back(PixelsOf(pMark, pMark->Bounds()));
    }
    CWindowImage image;
    size_t nFed;
    tk::CRect panel, price;
    std::string priceText, noteText;
    std::vector<tk::CRect> marks;  // the status marks shown (pictures of their own)
};

// The screen's panel against the headless page fed the answers journalled:
// the program shows an answer a little after the peer journals it, so the
// renderings of the last few answers are kept, and the screen has to equal
// one of them pixel for pixel.
class PanelMatch {
public:
    PanelMatch(XScreen& x, const XScreen::Frame& win, int nMenu, HeadlessBase& page,
               std::string answers)
        : m_x(x), m_win(win), m_nMenu(nMenu), m_page(page), m_answers(std::move(answers)) {}

    // Until the screen equals a rendering after at least nLeast answers.
    bool ScreenShows(size_t nLeast, double fSeconds) {
        m_strDiff = "no answer";
        m_pMatched.reset();
        const bool bSame = WaitFor(
            [&] {
                if (m_page.FeedNew(m_answers) || m_renderings.empty()) {
                    if (m_page.Fed() < std::max<size_t>(nLeast, 1)) return false;
                    m_renderings.push_back(std::make_shared<Rendering>(m_page));
                    if (m_renderings.size() > kKept) m_renderings.erase(m_renderings.begin());
                }
                m_shot = m_x.Grab(m_win.x, m_win.y + m_nMenu, m_win.w, m_win.h - m_nMenu);
                if (!m_shot->IsValid()) return false;
                for (const auto& r : m_renderings)
                    if (r->nFed >= nLeast && Same(*r)) {
                        m_pMatched = r;
                        return true;
                    }
                return false;
            },
            fSeconds);
        return bSame;
    }
    // Another security shown: the renderings of the one before are no
    // longer the screen's.
    void Reset() { m_renderings.clear(); }
    const Rendering& Matched() const { return *m_pMatched; }
    const XScreen::Shot& Shot() const { return *m_shot; }
    const std::string& Diff() const { return m_strDiff; }

private:
    static constexpr size_t kKept = 4;

    bool Same(const Rendering& r) {
        int nCompared = 0, nDiffer = 0, nFirstX = -1, nFirstY = -1;
        for (int py = int(r.panel.MinY()); py < int(r.panel.MaxY()); ++py)
            for (int px = int(r.panel.MinX()); px < int(r.panel.MaxX()); ++px) {
                if (px < 0 || py < 0 || px >= m_shot->Width() || py >= m_shot->Height()) continue;
                ++nCompared;
                if (Distance(m_shot->Pixel(px, py), r.image.Pixel(px, py)) <= 2) continue;
                if (nDiffer++ == 0) nFirstX = px, nFirstY = py;
            }
        m_strDiff = "after " + std::to_string(r.nFed) + " answers (price " + r.priceText +
                    "): " + std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                    " pixels differ, the first at " + std::to_string(nFirstX) + "," +
                    std::to_string(nFirstY);
        return nCompared > 0 && nDiffer == 0;
    }

    XScreen& m_x;
    XScreen::Frame m_win;
    int m_nMenu;
    HeadlessBase& m_page;
    std::string m_answers;
    std::vector<std::shared_ptr<Rendering>> m_renderings;
    std::shared_ptr<Rendering> m_pMatched;
    std::unique_ptr<XScreen::Shot> m_shot;
    std::string m_strDiff;
};

// The price label's pixels on the screen (the status marks beside the
// price left out): how many are the colour (within the screen's rounding)
// and how many are nearer the other colour than the background and it.
struct Ink {
    int nWant = 0, nOther = 0;
};
Ink PriceInk(const XScreen::Shot& shot, const Rendering& r, unsigned long want, unsigned long other,
             unsigned long back) {
    Ink ink;
    const tk::CRect& price = r.price;
    for (int py = int(price.MinY()); py < int(price.MaxY()); ++py)
        for (int px = int(price.MinX()); px < int(price.MaxX()); ++px) {
            if (std::any_of(r.marks.begin(), r.marks.end(), [&](const tk::CRect& m) {
                    return px + 1 > m.MinX() && px < m.MaxX() && py + 1 > m.MinY() && py < m.MaxY();
                }))
                continue;
            const unsigned long p = shot.Pixel(px, py);
            ink.nWant += Distance(p, want) <= 2;
            ink.nOther +=
                Distance(p, other) < Distance(p, back) && Distance(p, other) < Distance(p, want);
        }
    return ink;
}

// The registration note of STAR stocks is shown with the client's "HQGGCDR"
// setting on (the shipped settings leave it off): the user's settings file
// of the run's home, and the headless one's.
constexpr const char* kCdrSection = "HQ";
constexpr const char* kCdrKey = "HQGGCDR";

TEST(BaseInfoRunGtk, PanelShowsThePeersPriceInItsColourFollowsItAndTheStarNote) {
    (void)g_pHubEnvironment;
    const MarketCodes codes = Codes();
    ASSERT_FALSE(codes.stock.empty());
    ASSERT_FALSE(codes.star.empty());

    UserFolders user;
    // The home made current as run.sh would, then the setting written: the
    // data folder's check keeps a settings file it does not record.
    {
        const std::string command =
            "env XDG_DATA_HOME='" + user.Market() + "' XDG_CONFIG_HOME='" + user.Market() +
            "/config" + "' XDG_CACHE_HOME='" + user.Market() + "/cache' '" + QIM_RUN_BUILD +
            "/ui/shell/qim' --prepare-home > '" + (user.dir / "prepare.txt") + "' 2>&1";
        fs::create_directories(user.Market());
        ASSERT_EQ(std::system(command.c_str()), 0) << ScratchDir::Read(user.dir / "prepare.txt");
        const std::string ini = user.Market() + "/qim/home/syscfg/qscfg.ini";
        ASSERT_TRUE(fs::exists(ini)) << ini;
        ASSERT_TRUE(QimQsCfg::sharedInstance().SetValue(ini, kCdrSection, kCdrKey, "1",
                                                        platform::TextEncoding::kUtf8));
        ASSERT_TRUE(QimQsCfg::sharedInstance().SetValue(kCdrSection, kCdrKey, "1",
                                                        platform::TextEncoding::kUtf8));
    }
    ScriptRun run;
    ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
    const std::string requests = user.Requests(), answers = user.Answers();
    XScreen x;
    ASSERT_TRUE(x.IsOpen());
    ASSERT_TRUE(logintest::EnterQuotesOnly(x, 300)) << run.Output();
    // The quotes tab asks its ranking once the quote login is done.
    constexpr uint16_t kRanking = 4652;
    ASSERT_TRUE(WaitFor(
        [&] { return runtest::Count(runtest::ChannelEntries(answers, true), kRanking) > 0; }, 300))
        << run.Output();
    std::optional<XScreen::Frame> found = logintest::WaitMainWindow(x);
    ASSERT_TRUE(found.has_value());
    const XScreen::Frame win = *found;
    int nMenu = -1;
    {
        runtest::HeadlessFrame frame(win.w, win.h);
        nMenu = runtest::WaitMenuBarHeight(x, win, frame.Window(),
                                           int(frame.Window()->titleBarHeight()));
    }
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";
    HeadlessBase page(win.w, win.h - nMenu);
    ASSERT_NE(page.Page(), nullptr);

    // --- the stock: its price, the layout's items and the price's colour ---------
    ASSERT_TRUE(runtest::OpenWithGenie(x, win, codes.stock,
                                       [&] { return PanelRequests(requests, codes.stock) > 0; }))
        << "the panel asked nothing for " << codes.stock;
    page.Show(codes.stock);
    EQimBaseInfoView* pPanel = page.Panel();
    ASSERT_NE(pPanel, nullptr);
    PanelMatch match(x, win, nMenu, page, answers);
    ASSERT_TRUE(match.ScreenShows(1, 90)) << match.Diff();
    const std::string firstPrice = match.Matched().priceText;
    const size_t nFirst = match.Matched().nFed;

    EXPECT_EQ(pPanel->m_gglb, "AGG");
    const std::vector<std::string> told = PanelAnswers(answers, codes.stock);
    ASSERT_GE(told.size(), nFirst);
    const EQimSinHqInfo shown = Snapshot(told[nFirst - 1]);
    ASSERT_GT(shown.nowP, 0);
    EXPECT_NEAR(std::strtod(firstPrice.c_str(), nullptr), shown.nowP, 0.005) << firstPrice;
    // Every item of the layout on the grid: its caption, and a value.
    ASSERT_FALSE(pPanel->pzxxdict.empty());
    int nItems = 0;
    for (const auto& [nPos, pItem] : pPanel->pzxxdict) {
        if (nPos < 7 || !pItem->name()) continue;
        ++nItems;
        EXPECT_EQ(pPanel->LabelWithTag(2 * nPos - 3)->text(), *pItem->name()) << nPos;
        EXPECT_FALSE(pPanel->LabelWithTag(2 * nPos - 2)->text().empty()) << nPos;
    }
    EXPECT_GT(nItems, 6);
    // The price's text on the screen in the colour file's price colour of
    // its change (rising: flag 0, level: 2, falling: 3), none of the
    // opposite direction's.
    const float fChange = shown.nowP - shown.closeP;
    ASSERT_TRUE(pPanel->m_ColourInfo);
    const ColourInfo& colours = *pPanel->m_ColourInfo;
    constexpr const char* kPriceColour = "GGHQ1_PriceColor";
    const int32_t nFlag = fChange > 0 ? 0 : fChange < 0 ? 3 : 2;
    const ColourInfo::Colour want = colours.GetUpDownColor(kPriceColour, nFlag);
    const ColourInfo::Colour other = colours.GetUpDownColor(kPriceColour, fChange > 0 ? 3 : 0);
    ASSERT_TRUE(want && other && colours.GGKPanKou_BackColor());
    const unsigned long back = shelltest::Rgb(*colours.GGKPanKou_BackColor());
    if (fChange != 0) {
        EXPECT_GT(Distance(shelltest::Rgb(*want), shelltest::Rgb(*other)), 64);
    }
    const Ink ink = PriceInk(match.Shot(), match.Matched(), shelltest::Rgb(*want),
                             shelltest::Rgb(*other), back);
    EXPECT_GE(ink.nWant, 20) << (fChange > 0 ? "rising" : "falling or level");
    EXPECT_EQ(ink.nOther, 0);

    // --- five seconds later: the peer's newer price on the screen -------------
    // The panel asks again on its refresh timer; the times its requests
    // reach the peer show the period. The market moves every second, but a
    // price may take a step of nothing: the answers are waited for until
    // one has a price of its own.
    const double fPeriod = static_cast<double>(
        QimCore::sharedInstanceios(nullptr)->GetCustomSetting()->nGGReflushTime());
    size_t nMoved = 0;
    // Each new request reached the peer between two looks at the journal:
    // the look before it and the one that saw it (a look may lag on a busy
    // machine, so its time alone would shorten or stretch the gaps).
    struct Seen {
        runtest::Clock::time_point after, by;
    };
    std::vector<Seen> asked;
    size_t nAsked = PanelRequests(requests, codes.stock);
    runtest::Clock::time_point lastLook = runtest::Clock::now();
    ASSERT_TRUE(WaitFor(
        [&] {
            const runtest::Clock::time_point look = runtest::Clock::now();
            const size_t n = PanelRequests(requests, codes.stock);
            for (size_t k = nAsked; k < n; ++k)
                asked.push_back({lastLook, look});
            nAsked = n;
            lastLook = look;
            const std::vector<std::string> now = PanelAnswers(answers, codes.stock);
            for (size_t i = nFirst; i < now.size() && nMoved == 0; ++i)
                if (std::abs(Snapshot(now[i]).nowP - shown.nowP) >= 0.005f) nMoved = i + 1;
            // Two gaps between requests seen at least.
            return nMoved > 0 && asked.size() >= 3;
        },
        90))
        << "the price stayed at " << firstPrice;
    ASSERT_TRUE(match.ScreenShows(nMoved, 60)) << match.Diff();
    const std::vector<std::string> later = PanelAnswers(answers, codes.stock);
    const EQimSinHqInfo newer = Snapshot(later[match.Matched().nFed - 1]);
    // The screen shows an answer from the moved one on (ScreenShows); its
    // price may since have walked back to the first one's.
    EXPECT_NEAR(std::strtod(match.Matched().priceText.c_str(), nullptr), newer.nowP, 0.005)
        << match.Matched().priceText;
    auto seconds = [](runtest::Clock::duration d) {
        return std::chrono::duration<double>(d).count();
    };
    // Each gap lies between two bounds. The timer never lets a gap run
    // past the period, and its period shows in at least one gap (a request
    // of another cause may fall between two of the timer's).
    bool bPeriodSeen = false;
    for (size_t i = 1; i < asked.size(); ++i) {
        const double fLeast = std::max(0.0, seconds(asked[i].after - asked[i - 1].by));
        const double fMost = seconds(asked[i].by - asked[i - 1].after);
        EXPECT_LE(fLeast, fPeriod + 1.5)
            << "between the panel's requests " << i << " and " << i + 1;
        bPeriodSeen = bPeriodSeen || (fMost >= fPeriod - 1.5 && fLeast <= fPeriod + 1.5);
    }
    EXPECT_TRUE(bPeriodSeen) << asked.size() << " requests, none " << fPeriod << " s apart";
    if (const char* pszShot = std::getenv("QIM_BASEINFO_RUN_SHOT"))
        runtest::WritePng(match.Shot(), pszShot);

    // --- a STAR stock: the note line ---------------------------------------------
    ASSERT_TRUE(runtest::OpenWithGenie(x, win, codes.star,
                                       [&] { return PanelRequests(requests, codes.star) > 0; }))
        << "the panel asked nothing for " << codes.star;
    page.Show(codes.star);
    match.Reset();
    ASSERT_TRUE(match.ScreenShows(1, 90)) << match.Diff();
    EXPECT_EQ(pPanel->m_gglb, "KCB");
    EXPECT_NE(match.Matched().noteText.find("注册制"), std::string::npos)
        << match.Matched().noteText;
    EXPECT_EQ(pPanel->pyslabel->Alpha(), 1.0f);

    kill(run.Pid(), SIGTERM);
    ASSERT_TRUE(run.Wait(120).has_value()) << run.Output();
    EXPECT_FALSE(run.GroupAlive());
}

}  // namespace
