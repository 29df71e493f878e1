// The run command under a display server (Xvfb): scripts/run.sh with this
// build's qim, quote_peer and trading_peer (QIM_RUN_BUILD) on scratch
// folders. The trading login window comes first, equal at chosen points to
// the headless drawing of the page; the picture's digits are read against
// headless drawings of each digit, the printed demo account, its password
// and the digits typed through XTEST and "登 录" clicked: trading_peer's
// journal shows the login and the holder accounts' request, quote_peer's
// the quote start that follows (the fastest-host search, base data,
// code-table pages, file checks, then the bottom bar's 4651 requests); the
// bar on the screen equals, in its three index blocks, the cairo rendering
// of the same bar fed the 4651 answer the peer journalled; a click on the
// close button ends qim, then both peers, and run.sh with status 0.
// "独立行情" reaches the main window with nothing asked of the trading
// centre. After the demo login the trading tab lists the holdings (then asks
// for the funds), the funds page lists the funds, a header click sorts the
// holdings, and a buy and a sell typed into the order forms and confirmed
// reach the centre; the bought order is cancelled from the cancel list,
// money moved from the bank and the password changed. With stand-ins for qim: "--hosts" starts no
// market and leaves the user's folders as they are, the local market's status and signals go
// through, and no process is left behind; the demo trading centre runs
// beside the market with the folder's demo account, printed, kept for the
// owner alone, made once and read from its file (on no command line).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerOrders.h"
#include "tests/support/ScratchDir.h"
#include "tests/trade/login/gtk/LoginScreenPoints.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/config/CustomSetting.h"
#include "ui/pages/QimJyComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimMacTabBar.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimBaseViews.h"

// Last: Xlib's macros (Bool, None, Status) clash with the names above.
#include "tests/trade/login/gtk/LoginOnScreen.h"
#include "tests/ui/shell/support/RunGtk.h"

namespace {

namespace fs = std::filesystem;
using runtest::ChannelEntries;
using runtest::ChannelEntry;
using runtest::Clock;
using runtest::Count;
using runtest::HeadlessFrame;
using runtest::ScriptRun;
using runtest::TopLevels;
using runtest::U16;
using runtest::UserFolders;
using runtest::WaitFor;
using runtest::XScreen;

constexpr uint16_t kBaseData = 4623;
constexpr uint16_t kCodePage = 4682;
constexpr uint16_t kFileCheck = 4629;
constexpr uint16_t kFilePart = 4631;
constexpr uint16_t kIndexQuote = 4651;
constexpr uint16_t kDayMinutes = 4653;   // a stock page's day of minutes
constexpr uint16_t kRankingPage = 4652;  // the quotes tab's list, shown at start
constexpr size_t kIndexRequestSize = 96;

// Whether the process of the /proc folder runs with the user folder home:
// then it is one of the run's.
bool OfTheRun(const fs::path& proc, const std::string& home) {
    const std::string wanted = "HOME=" + home;
    const std::string environ = ScratchDir::Read(proc / "environ");
    size_t n = 0;
    for (size_t nEnd; n < environ.size(); n = nEnd + 1) {
        nEnd = environ.find('\0', n);
        if (nEnd == std::string::npos) nEnd = environ.size();
        if (environ.compare(n, nEnd - n, wanted) == 0) return true;
    }
    return false;
}

// The /proc folders of the processes now running.
std::vector<fs::path> Processes() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const fs::directory_entry& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename();
        if (!pid.empty() && std::all_of(pid.begin(), pid.end(), ::isdigit))
            out.push_back(proc.path());
    }
    return out;
}

// The command lines of the run's processes, as any local user reads them
// (the arguments joined by spaces).
std::vector<std::string> RunCommandLines(const std::string& home) {
    std::vector<std::string> out;
    for (const fs::path& proc : Processes()) {
        if (!OfTheRun(proc, home)) continue;
        std::string line = ScratchDir::Read(proc / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        out.push_back(line);
    }
    return out;
}

// Whether a process of the run whose user folder is home listens on the
// loopback port. Tests running beside this one bind ports the OS picks, so
// a port the run left may be taken again at once by a peer that is not
// ours; a listener counts only when its owner has the run's HOME.
bool RunListening(int nPort, const std::string& home) {
    std::vector<std::string> inodes;
    for (const char* pszTable : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream table(ScratchDir::Read(pszTable));
        std::string line;
        std::getline(table, line);  // the heading
        while (std::getline(table, line)) {
            std::istringstream row(line);
            std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
            row >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >>
                inode;
            const size_t nColon = local.rfind(':');
            if (state != "0A" || nColon == std::string::npos) continue;  // 0A: listening
            if (std::stoi(local.substr(nColon + 1), nullptr, 16) == nPort)
                inodes.push_back("socket:[" + inode + "]");
        }
    }
    if (inodes.empty()) return false;
    for (const fs::path& proc : Processes()) {
        bool bOwner = false;
        std::error_code ecFd;
        for (const fs::directory_entry& fd : fs::directory_iterator(proc / "fd", ecFd)) {
            std::error_code ecLink;
            const std::string target = fs::read_symlink(fd.path(), ecLink);
            if (!ecLink && std::find(inodes.begin(), inodes.end(), target) != inodes.end()) {
                bOwner = true;
                break;
            }
        }
        if (bOwner && OfTheRun(proc, home)) return true;
    }
    return false;
}

// The ports of the engine host file's hosts, in file order.
std::vector<int> HostFilePorts(const std::string& xml) {
    std::vector<int> ports;
    for (size_t n = xml.find("Port=\""); n != std::string::npos; n = xml.find("Port=\"", n + 1))
        ports.push_back(std::atoi(xml.c_str() + n + 6));
    return ports;
}

// The demo account run.sh printed: "<account> <password>" of its line.
std::string PrintedDemo(const std::string& output) {
    const std::string kAccount = "演示交易账号 ";
    const std::string kPassword = "  交易密码 ";
    const size_t nAt = output.find(kAccount);
    if (nAt == std::string::npos || output.rfind("演示证券 ", nAt) == std::string::npos) return "";
    const size_t nPass = output.find(kPassword, nAt);
    const size_t nEnd = output.find('\n', nAt);
    if (nPass == std::string::npos || nEnd == std::string::npos || nPass > nEnd) return "";
    return output.substr(nAt + kAccount.size(), nPass - nAt - kAccount.size()) + " " +
           output.substr(nPass + kPassword.size(), nEnd - nPass - kPassword.size());
}

// The demo trading centre's part of the folder: the trading stack's element
// and the broker's clusters on the centre's port, the broker's certificate
// the market's root, the account file the owner's alone and as printed.
void ExpectDemoCentre(const std::string& market, const std::string& output) {
    const std::string home = market + "/qim/home/";
    const std::string xml = ScratchDir::Read(home + "syscfg/verav.xml");
    EXPECT_NE(xml.find("<TCAPI Enable=\"1\" HomePath=\"" + home + "tc\" WorkPath=\"" + home +
                       "tcwork\"/>"),
              std::string::npos)
        << xml;
    const std::vector<int> ports = HostFilePorts(xml);
    ASSERT_EQ(ports.size(), 10u) << xml;
    // Both demo brokers' clusters on the one centre, each broker with the root.
    for (const char* pszCluster : {"700", "701", "702"})
        EXPECT_NE(xml.find("<Cluster ID=\"" + std::string(pszCluster) + "\""), std::string::npos);
    EXPECT_EQ(ports[7], ports[8]);
    EXPECT_EQ(ports[7], ports[9]);
    for (const char* pszBroker : {"999", "998"}) {
        const std::string cert =
            ScratchDir::Read(home + "tc/Certificate/" + std::string(pszBroker) + ".pfx");
        EXPECT_FALSE(cert.empty()) << pszBroker;
        EXPECT_EQ(cert, ScratchDir::Read(market + "/peer-keys/qim.pfx")) << pszBroker;
    }
    struct stat st = {};
    ASSERT_EQ(stat((market + "/trading-demo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string demo = ScratchDir::Read(market + "/trading-demo");
    ASSERT_FALSE(demo.empty());
    demo.pop_back();  // its line's end
    EXPECT_EQ(PrintedDemo(output), demo) << output;
    const size_t nSpace = demo.find(' ');
    ASSERT_NE(nSpace, std::string::npos);
    EXPECT_EQ(demo.size() - nSpace - 1, 6u) << "a six-digit password";
    for (char c : demo)
        EXPECT_TRUE(c == ' ' || (c >= '0' && c <= '9')) << demo;
    // The demo account's state, the owner's alone, of the day the tests set.
    ASSERT_EQ(stat((market + "/trading-state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string state = ScratchDir::Read(market + "/trading-state");
    EXPECT_NE(state.find("\nday 20260105\n"), std::string::npos) << state;
}

// The entries of the connection the session start ran on (that of the
// first code-table page); empty before it.
std::vector<ChannelEntry> MainConnection(const std::vector<ChannelEntry>& entries) {
    auto page = std::find_if(entries.begin(), entries.end(),
                             [](const ChannelEntry& e) { return e.nFunc == kCodePage; });
    std::vector<ChannelEntry> main;
    if (page == entries.end()) return main;
    for (const ChannelEntry& e : entries)
        if (e.nConnection == page->nConnection) main.push_back(e);
    return main;
}

// The bar's requests after the start's last file step, once all four file
// checks went out.
size_t IndexRequestsAfterStart(const std::string& path) {
    const std::vector<ChannelEntry> main = MainConnection(ChannelEntries(path, false));
    if (Count(main, kFileCheck) < 4) return 0;
    size_t n = 0;
    for (const ChannelEntry& e : main) {
        if (e.nFunc == kFileCheck || e.nFunc == kFilePart) n = 0;
        if (e.nFunc == kIndexQuote) ++n;
    }
    return n;
}

std::string Sequence(const std::vector<ChannelEntry>& entries) {
    std::string s;
    for (const ChannelEntry& e : entries)
        s += std::to_string(e.nFunc) + "@" + std::to_string(e.nConnection) + " ";
    return s;
}

// --- the screen ---------------------------------------------------------------

using shelltest::CentrePixel;
using shelltest::CWindowImage;
using shelltest::Distance;

using logintest::ClickControl;
using logintest::HeadlessLogin;
using logintest::kSameColour;
using logintest::LocateLogin;
using logintest::LoginScreen;
using logintest::WaitMainWindow;

const ::testing::Environment* const g_pHubEnvironment =
    ::testing::AddGlobalTestEnvironment(new runtest::ShippedHubEnvironment);

// The trading centre's journal: 100 for each login request, and the
// function number of each call, in order.
std::vector<int> TradingRequests(const std::string& path) {
    std::vector<int> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(path)) {
        if (e.Command() == tradingpeer::kLoginCommand) {
            out.push_back(100);
        } else if (e.Command() == tradingpeer::kFunctionCallCommand && e.option.size() >= 4) {
            out.push_back(peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2));
        }
    }
    return out;
}

std::string Numbers(const std::vector<int>& v) {
    std::string s;
    for (int n : v)
        s += std::to_string(n) + " ";
    return s;
}

// The four digits of the code's picture on the screen, each place matched
// against the headless drawings of the ten digits: the digit whose drawing
// differs in the fewest pixels of that place's columns.
std::string ReadCode(XScreen& x, const LoginScreen& at, HeadlessLogin& login) {
    tk::CView* pView = login.Form()->m_yzmview.get();
    const tk::CRect r = runtest::PixelsOf(pView, pView->Bounds());
    std::vector<std::vector<unsigned long>> digits;
    for (char c = '0'; c <= '9'; ++c)
        digits.push_back(login.CodePixels(std::string(4, c), r));
    std::unique_ptr<XScreen::Shot> shot =
        x.Grab(at.ox + int(r.X()), at.oy + int(r.Y()), int(r.Width()), int(r.Height()));
    if (!shot->IsValid()) return "";
    const int w = int(r.Width()), h = int(r.Height());
    std::string code;
    for (int nPlace = 0; nPlace < 4; ++nPlace) {
        // A digit's 10-point cell starts 15 points in, one every 15 points.
        const int nLeft = 13 + 15 * nPlace, nRight = std::min(w, 28 + 15 * nPlace);
        int nBest = -1;
        size_t nBestDiffer = 0;
        for (int d = 0; d < 10; ++d) {
            size_t nDiffer = 0;
            for (int py = 0; py < h; ++py)
                for (int px = nLeft; px < nRight; ++px)
                    nDiffer +=
                        Distance(shot->Pixel(px, py), digits[d][size_t(py * w + px)]) > kSameColour
                            ? 1
                            : 0;
            if (nBest < 0 || nDiffer < nBestDiffer) {
                nBest = d;
                nBestDiffer = nDiffer;
            }
        }
        if (nBestDiffer > 0) return "";  // no drawing matches the place exactly
        code += static_cast<char>('0' + nBest);
    }
    return code;
}

// Types a text of digits (and points) where the keyboard focus is.
void TypeDigits(XScreen& x, const std::string& text) {
    for (char c : text) {
        const char sz[2] = {c, 0};
        x.Key(c == '.' ? XK_period : XStringToKeysym(sz));
    }
    XSync(x.XDisplay(), False);
}

// run.sh started on scratch folders with the journals, until the demo
// account's line; then the login window first on the screen, equal to the
// headless drawing at the chosen points.
struct LoginRun {
    UserFolders user;
    ScriptRun run;
    XScreen x;
    std::string xml;  // the engine's host file of the run
    std::string account, password;
    LoginScreen at;

    void Start() {
        ASSERT_TRUE(user.StartJournalled(run, QIM_RUN_BUILD));
        ASSERT_TRUE(
            WaitFor([&] { return run.Output().find("交易密码 ") != std::string::npos; }, 120))
            << run.Output();
        xml = ScratchDir::Read(user.Market() + "/qim/home/syscfg/verav.xml");
        const std::string demo = PrintedDemo(run.Output());
        const size_t nSpace = demo.find(' ');
        ASSERT_NE(nSpace, std::string::npos) << run.Output();
        account = demo.substr(0, nSpace);
        password = demo.substr(nSpace + 1);

        ASSERT_TRUE(x.IsOpen());
        HeadlessLogin login;
        ASSERT_TRUE(login.IsLoaded());
        QimTradeLoginForm* form = login.Form();
        CWindowImage image(login.Window());
        // The login window is the first (and only) window at start: qim
        // under the sanitizers starts slowly.
        std::optional<LoginScreen> found = logintest::WaitLogin(x, login, 300);
        ASSERT_TRUE(found.has_value()) << "no login window on the screen\n" << run.Output();
        at = *found;
        EXPECT_LT(at.frame.w, 700) << "a window larger than the login window came first";
        {
            const int w = image.Width(), h = image.Height();
            std::unique_ptr<XScreen::Shot> shot = x.Grab(at.ox, at.oy, w, h);
            ASSERT_TRUE(shot->IsValid());
            for (const logintest::ScreenPoint& p : logintest::ScreenPoints(form)) {
                ASSERT_NE(p.pView, nullptr) << p.pszName;
                int cx = 0, cy = 0;
                logintest::CentreOf(p.pView, &cx, &cy);
                SCOPED_TRACE(std::string(p.pszName) + " " + std::to_string(cx + p.dx) + "," +
                             std::to_string(cy + p.dy));
                EXPECT_LE(
                    Distance(shot->Pixel(cx + p.dx, cy + p.dy), image.Pixel(cx + p.dx, cy + p.dy)),
                    kSameColour);
            }
        }
        ASSERT_TRUE(x.Focus(at.frame));
    }
    // The form's controls as the headless drawing places them.
    void Click(tk::CView* (*pick)(QimTradeLoginForm*)) {
        HeadlessLogin login;
        ClickControl(x, at, pick(login.Form()));
    }
    std::string Code() {
        HeadlessLogin login;
        return ReadCode(x, at, login);
    }
    // The printed account and password, and the picture's digits, typed;
    // then "登 录".
    void LogIn() {
        const std::string code = Code();
        ASSERT_EQ(code.size(), 4u) << "the picture's digits were not read";
        Click([](QimTradeLoginForm* f) -> tk::CView* { return f->account_Combobox.get(); });
        TypeDigits(x, account);
        Click([](QimTradeLoginForm* f) -> tk::CView* { return f->password_Text.get(); });
        TypeDigits(x, password);
        Click([](QimTradeLoginForm* f) -> tk::CView* { return f->yz_Text.get(); });
        TypeDigits(x, code);
        Click([](QimTradeLoginForm* f) -> tk::CView* { return f->m_loginbutton.get(); });
    }
};

// The close button of the main window: where the headless frame has it,
// below the menu bar GTK puts at the top of the window (found by the title
// bar's rows). It ends qim, the market and the trading centre, and run.sh
// exits 0 with no process or port left.
void CloseAndExpectTheEnd(XScreen& x, const XScreen::Frame& win, HeadlessFrame& frame,
                          ScriptRun& run, const std::string& xml, const UserFolders& user) {
    {
        // The window may still be drawing its first frame.
        int nMenu = -1;
        WaitFor(
            [&] {
                nMenu = runtest::MenuBarHeight(x, win, frame.Window(),
                                               int(frame.Window()->titleBarHeight()));
                return nMenu >= 0;
            },
            60);
        ASSERT_GE(nMenu, 0) << "no title bar on the screen";
        tk::CView* pClose = frame.Window()->LaidOutButton(0);
        ASSERT_NE(pClose, nullptr);
        int px = 0, py = 0;
        CentrePixel(pClose, &px, &py);
        // The button acts on release over it, after a press over it.
        x.Click(win.x + px, win.y + nMenu + py);
    }
    const std::optional<int> status = run.Wait(120);
    ASSERT_TRUE(status.has_value()) << "run.sh still runs after the close button\n" << run.Output();
    EXPECT_EQ(*status, 0) << run.Output();
    EXPECT_FALSE(run.GroupAlive()) << "qim or a peer outlived run.sh";
    EXPECT_EQ(run.Output().find("did not end"), std::string::npos) << "a peer was killed";
    for (int nPort : HostFilePorts(xml))
        EXPECT_FALSE(RunListening(nPort, user.Home())) << nPort;
}

TEST(RunScript, LoginWindowFirstTheDemoLoginThenTheMarketAndTheIndexAnswer) {
    (void)g_pHubEnvironment;
    LoginRun r;
    r.Start();
    ASSERT_FALSE(HasFatalFailure());
    UserFolders& user = r.user;
    ScriptRun& run = r.run;
    XScreen& x = r.x;
    const std::string requests = user.Requests();
    const std::string answers = user.Answers();
    const std::string trading = user.Journal() + "/trading-requests.txt";

    // One line names the market's address and folder, the next the demo
    // account.
    EXPECT_NE(run.Output().find("127.0.0.1"), std::string::npos);
    EXPECT_NE(run.Output().find(user.Market()), std::string::npos) << run.Output();
    const std::string home = user.Market() + "/qim/home/";
    const std::string& xml = r.xml;
    EXPECT_NE(xml.find("<Root Path=\"cert/\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Cluster ID=\"100\" Name=\"quote\" DefHost=\"1\" Balance=\"YES\">"),
              std::string::npos);
    ExpectDemoCentre(user.Market(), run.Output());
    for (const char* pszFile : peer::kRootCertFiles) {
        const std::string cert = ScratchDir::Read(home + "cert/" + pszFile);
        EXPECT_EQ(cert, ScratchDir::Read(user.Market() + "/peer-keys/" + pszFile)) << pszFile;
        EXPECT_FALSE(cert.empty()) << pszFile;
    }
    // Nothing asked of either peer before the login.
    EXPECT_TRUE(TradingRequests(trading).empty()) << Numbers(TradingRequests(trading));
    EXPECT_TRUE(ChannelEntries(requests, false).empty());

    ASSERT_NO_FATAL_FAILURE(r.LogIn());

    // The centre took the login and the holder accounts' request.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<int> asked = TradingRequests(trading);
            return std::find(asked.begin(), asked.end(), 1122) != asked.end();
        },
        120))
        << Numbers(TradingRequests(trading)) << "\n"
        << run.Output();
    {
        const std::vector<int> asked = TradingRequests(trading);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), 100) << Numbers(asked);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 100), 1) << Numbers(asked);
    }

    // The logged-in state: the bottom bar's requests go out after the
    // start's steps (qim under the sanitizers starts slowly).
    ASSERT_TRUE(WaitFor([&] { return IndexRequestsAfterStart(requests) >= 3; }, 300))
        << Sequence(ChannelEntries(requests, false)) << "\n"
        << run.Output();
    {
        const std::vector<ChannelEntry> asked = ChannelEntries(requests, false);
        const std::vector<ChannelEntry> told = ChannelEntries(answers, true);
        // The fastest-host search probed both hosts of cluster "100".
        std::vector<int> probed;
        for (const ChannelEntry& e : asked)
            if (e.nFunc == kBaseData) probed.push_back(e.nListener);
        EXPECT_NE(std::find(probed.begin(), probed.end(), 0), probed.end()) << Sequence(asked);
        EXPECT_NE(std::find(probed.begin(), probed.end(), 1), probed.end()) << Sequence(asked);
        // The session start on one connection: base data, the code-table
        // pages of both markets, four file checks with the parts of the
        // pinyin file. The base data opens the channel's gate, so the
        // bar's requests may come between the later steps.
        const std::vector<ChannelEntry> main = MainConnection(asked);
        ASSERT_FALSE(main.empty()) << Sequence(asked);
        const int nMain = main.front().nConnection;
        EXPECT_EQ(main.front().nFunc, kBaseData) << Sequence(main);
        const std::vector<uint16_t> order = {kBaseData, kCodePage, kFileCheck, kFilePart};
        size_t nStep = 0;
        std::vector<uint16_t> markets;
        for (const ChannelEntry& e : main) {
            if (e.nFunc == kIndexQuote) {
                EXPECT_EQ(e.body.size(), kIndexRequestSize);
                continue;
            }
            // Like the bar's, the quote list's requests may come once the
            // gate is open.
            if (e.nFunc == kRankingPage) continue;
            auto it = std::find(order.begin(), order.end(), e.nFunc);
            ASSERT_NE(it, order.end()) << Sequence(main);
            const size_t nAt = static_cast<size_t>(it - order.begin());
            // The parts of a file follow its check: the two steps interleave.
            const bool bFileSteps = std::min(nAt, nStep) == 2 && std::max(nAt, nStep) == 3;
            EXPECT_TRUE(nAt >= nStep || bFileSteps) << "out of order: " << Sequence(main);
            nStep = std::max(nStep, nAt);
            if (e.nFunc == kCodePage) markets.push_back(U16(e.body, 2));
        }
        EXPECT_EQ(Count(main, kBaseData), 1u) << Sequence(main);
        EXPECT_NE(std::find(markets.begin(), markets.end(), 0), markets.end());
        EXPECT_NE(std::find(markets.begin(), markets.end(), 1), markets.end());
        EXPECT_EQ(Count(main, kFileCheck), 4u) << Sequence(main);
        EXPECT_GE(Count(main, kFilePart), 1u) << Sequence(main);
        // Each step was answered on that connection.
        std::vector<ChannelEntry> mainTold;
        for (const ChannelEntry& e : told)
            if (e.nConnection == nMain) mainTold.push_back(e);
        EXPECT_EQ(Count(mainTold, kBaseData), 1u) << Sequence(mainTold);
        EXPECT_EQ(Count(mainTold, kCodePage), Count(main, kCodePage));
        EXPECT_EQ(Count(mainTold, kFileCheck), 4u);
    }

    // The main window on the screen, and the same frame headless at its size.
    std::optional<XScreen::Frame> win = WaitMainWindow(x);
    ASSERT_TRUE(win.has_value()) << "no main window after the login";
    HeadlessFrame frame(win->w, win->h);
    ASSERT_NE(frame.Window(), nullptr);
    ASSERT_NE(frame.Bar(), nullptr);
    const int nBarHeight = int(frame.Window()->bottomBarHeight());
    ASSERT_GT(nBarHeight, 0);
    // The index blocks: the bar's click areas (x in the window; the bar
    // spans the window's width).
    std::vector<tk::CRect> blocks;
    for (const QimNSView* pArea : frame.Bar()->ClickAreas()) {
        const tk::CRect rArea = pArea->Frame();
        if (rArea.X() < 0 || rArea.X() + rArea.Width() > win->w) continue;
        blocks.push_back(rArea);
    }
    ASSERT_EQ(blocks.size(), 3u);

    // The bar's three index blocks against the rendering of the last 4651
    // answer the peer journalled. The bar draws an answer a moment after the
    // peer journals it, and a new one comes every 2.0 s: each answer is
    // given until the next one is journalled, and a few answers in a row.
    std::string strLastDiff;
    bool bSame = false;
    int nAnswersTried = 0;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!bSame && Clock::now() < end && nAnswersTried < 10) {
        std::vector<ChannelEntry> told = ChannelEntries(answers, true);
        std::string body;
        size_t nIndexAnswers = 0;
        for (const ChannelEntry& e : told) {
            if (e.nFunc != kIndexQuote) continue;
            body = e.body;
            ++nIndexAnswers;
        }
        ASSERT_FALSE(body.empty());
        ++nAnswersTried;
        ASSERT_TRUE(frame.Feed(body));
        ASSERT_EQ(frame.Bar()->m_zshqdict().size(), 3u);
        CWindowImage image(frame.Window());
        const int nTop = image.Height() - nBarHeight;
        auto newer = [&] {
            size_t n = 0;
            for (const ChannelEntry& e : ChannelEntries(answers, true))
                n += e.nFunc == kIndexQuote ? 1 : 0;
            return n > nIndexAnswers;
        };
        WaitFor(
            [&] {
                std::unique_ptr<XScreen::Shot> shot =
                    x.Grab(win->x, win->y + win->h - nBarHeight, win->w, nBarHeight);
                if (!shot->IsValid()) return false;
                int nCompared = 0, nDiffer = 0, nInk = 0;
                const unsigned long back = image.Pixel(1, nTop + 1);
                std::string first;
                for (const tk::CRect& rBlock : blocks) {
                    for (int py = 0; py < nBarHeight; ++py)
                        for (int px = int(rBlock.X()); px < int(rBlock.X() + rBlock.Width());
                             ++px) {
                            const unsigned long want = image.Pixel(px, nTop + py);
                            ++nCompared;
                            nInk += Distance(want, back) > 32 ? 1 : 0;
                            if (Distance(shot->Pixel(px, py), want) <= 2) continue;
                            if (++nDiffer == 1)
                                first = std::to_string(px) + "," + std::to_string(py);
                        }
                }
                strLastDiff = std::to_string(nDiffer) + " of " + std::to_string(nCompared) +
                              " pixels differ, first at " + first + "; " + std::to_string(nInk) +
                              " drawn";
                bSame = nDiffer == 0 && nInk > 300;
                return bSame || newer();
            },
            30);
    }
    EXPECT_TRUE(bSame) << strLastDiff << " (" << nAnswersTried << " answers)";

    CloseAndExpectTheEnd(x, *win, frame, run, xml, user);
}

// --- the trading tab -----------------------------------------------------------

// The data set texts of the trading centre's calls of a function, oldest
// first (the values of the request's fields, '|' apart).
std::vector<std::string> TradingCalls(const std::string& path, int nFunction) {
    std::vector<std::string> out;
    for (const peer::JournalEntry& e : peer::ReadJournal(path)) {
        if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4 ||
            e.body.size() < 4)
            continue;
        if (peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) != nFunction)
            continue;
        const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
        out.push_back(e.body.substr(4, std::min(nLength, e.body.size() - 4)));
    }
    return out;
}

// Whether one of the data set's values is the text.
bool HasValue(const std::string& set, const std::string& value) {
    return ("|" + set).find("|" + value + "|") != std::string::npos;
}

// The calls of the function with the value, oldest first.
std::vector<std::string> CallsWith(const std::string& path, int nFunction,
                                   const std::string& value) {
    std::vector<std::string> out;
    for (std::string& set : TradingCalls(path, nFunction))
        if (HasValue(set, value)) out.push_back(std::move(set));
    return out;
}

// The first value of six digits in a call's values (a security code), or
// "".
std::string SixDigitValue(const std::string& set) {
    size_t at = 0;
    while (at <= set.size()) {
        size_t end = set.find('|', at);
        if (end == std::string::npos) end = set.size();
        const std::string value = set.substr(at, end - at);
        if (value.size() == 6 && std::all_of(value.begin(), value.end(),
                                             [](unsigned char c) { return std::isdigit(c) != 0; }))
            return value;
        at = end + 1;
    }
    return {};
}

// The demo account's newest order as the centre keeps it (run.sh's
// qim-local/trading-state, TradingPeerDemoState.h): its code, quantity and
// filled quantity, and whether it was cancelled.
struct KeptOrder {
    std::string code;
    long long nQuantity = 0, nFilled = 0;
    bool bCancelled = false;
};
std::optional<KeptOrder> LastKeptOrder(const std::string& market) {
    std::istringstream in(ScratchDir::Read(market + "/trading-state"));
    std::optional<KeptOrder> last;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() != 16 || w[0] != "order") continue;
        last = KeptOrder{w[3], std::atoll(w[10].c_str()), std::atoll(w[11].c_str()), w[12] == "1"};
    }
    return last;
}

// The demo centre's limit-up (bUp) or limit-down price of a code as
// the order form takes it; "" for a code the market lacks.
std::string LimitPrice(const std::string& code, bool bUp) {
    static const tradingpeer::DemoCentre s_centre(tradingpeer::kMarketDefaultSeed);
    const peer::MarketSecurity* s = s_centre.Find(code);
    if (s == nullptr) return "";
    using tradingpeer::DemoCentre;
    return DemoCentre::PriceText(*s, bUp ? DemoCentre::LimitUp(*s) : DemoCentre::LimitDown(*s));
}

// A point of the trading page from its top left (right of the tab column,
// under the title bar): the order forms and the query tabs are pinned
// there whatever the window's size.
struct PagePoint {
    int x, y;
};
// The trading tab's items share the width left of the account box (n + 0.5
// shares, each at most the bar's widest), so an item moves with the
// window's width and the shipped number of items. The shipped
// configuration's order: buy, sell, the two after-hours forms, the IPO
// form, the further forms "更多下单", then "撤单", "当日委托", the further
// lists "更多撤单", "修改密码", "银证转账" and the query pages.
constexpr int kTradingItems = 18;
constexpr int kBuyItem = 0, kSellItem = 1, kCancelItem = 6, kPasswordItem = 9, kBankItem = 10;
PagePoint TradingItem(int nPageWidth, int nItem) {
    const double fItem =
        std::min<double>(QimTabViewController::kMaxTabWidth,
                         (nPageWidth - QimJyComboController::kRightOffset) / (kTradingItems + 0.5));
    return PagePoint{static_cast<int>((nItem + 0.5) * fItem), 11};
}
constexpr PagePoint kCodeField{180, 65};
constexpr PagePoint kBuyQuantity{170, 195};
constexpr PagePoint kBuyButton{175, 226};
constexpr PagePoint kSellQuantity{170, 168};
constexpr PagePoint kSellButton{174, 200};
constexpr PagePoint kHoldingsTab{550, 33};
constexpr PagePoint kFundsTab{669, 34};
constexpr PagePoint kFirstHeader{550, 155};
// The rows of the holdings table (under its three summary lines and its
// header) and of the funds table (under its bar and header).
constexpr PagePoint kHoldingsRows{490, 170};
// The middle of the first position's code cell.
constexpr PagePoint kFirstPosition{560, 180};
constexpr PagePoint kFundsRows{490, 80};
constexpr int kRowsWidth = 500, kHoldingsRowsHeight = 150, kFundsRowsHeight = 45;
// A security the demo account holds and can sell.
constexpr char kOrderCode[] = "600206";
// A security whose walk stays far above its limit-down price while the test
// runs (a step is a few hundredths of its 59 yuan).
constexpr char kRestingCode[] = "600139";
// The order forms' price, the holdings page's quantity columns (they move
// with the fills, not with the prices), its renminbi funds line up to the
// available funds, and its "刷新".
constexpr PagePoint kOrderPrice{170, 118};
constexpr PagePoint kQuantityColumns{895, 170};
constexpr int kQuantityWidth = 110;
constexpr PagePoint kFundsLine{492, 51};
constexpr int kFundsLineWidth = 215, kFundsLineHeight = 16;
constexpr PagePoint kRefreshButton{515, 130};
// Reads of the same pixels in a row that make a region settled.
constexpr int kSteadyReads = 5;

// The pixels of a region, and how many of them differ from its most common
// colour (its background): the text drawn there.
struct Region {
    std::vector<unsigned long> pixels;
    int nInk = 0;
};
Region ReadRegion(XScreen& x, int nLeft, int nTop, int w, int h) {
    Region r;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(nLeft, nTop, w, h);
    if (!shot->IsValid()) return r;
    std::map<unsigned long, int> counts;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            r.pixels.push_back(shot->Pixel(px, py));
            ++counts[r.pixels.back()];
        }
    unsigned long back = 0;
    int nMost = 0;
    for (const auto& [colour, n] : counts)
        if (n > nMost) {
            back = colour;
            nMost = n;
        }
    for (unsigned long p : r.pixels)
        r.nInk += Distance(p, back) > 48 ? 1 : 0;
    return r;
}

bool SameFrame(const XScreen::Frame& a, const XScreen::Frame& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The alert over the main window answered with Return (its default
// button): false when none came in time or it stayed. The keys go to the
// main window again after it.
bool AnswerAlert(XScreen& x, const XScreen::Frame& main, double fSeconds = 60) {
    std::optional<XScreen::Frame> alert;
    auto shown = [&] {
        for (const XScreen::Frame& f : TopLevels(x))
            if (!SameFrame(f, main)) alert = f;
        return alert.has_value();
    };
    if (!WaitFor(shown, fSeconds)) return false;
    x.Focus(*alert);
    x.Key(XK_Return);
    const bool bClosed = WaitFor(
        [&] {
            const std::vector<XScreen::Frame> tops = TopLevels(x);
            return std::none_of(tops.begin(), tops.end(),
                                [&](const XScreen::Frame& f) { return SameFrame(f, *alert); });
        },
        10);
    x.Focus(main);
    return bClosed;
}

// "独立行情": the quotes-only way in. The quote start runs and the main
// window comes; the trading centre is asked nothing. The news tab
// ("资讯", the third) shows our page in the black scheme with its index
// links, and the first of them opens the stock page of 999999, which asks
// for that index's day of minutes.
// With QIM_DOCS_IMAGES naming a folder, the main window as it stands is kept
// there as NAME.png: scripts/docs_images.sh makes the README's pictures so,
// and they show what the program shows. Nothing is written otherwise.
void KeepDocsImage(XScreen& x, const XScreen::Frame& win, const char* pszName) {
    const char* pszFolder = std::getenv("QIM_DOCS_IMAGES");
    if (pszFolder == nullptr || *pszFolder == 0) return;
    std::unique_ptr<XScreen::Shot> shot = x.Grab(win.x, win.y, win.w, win.h);
    ASSERT_TRUE(shot->IsValid());
    cairo_surface_t* pImage =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot->Width(), shot->Height());
    unsigned char* pData = cairo_image_surface_get_data(pImage);
    const int nStride = cairo_image_surface_get_stride(pImage);
    for (int py = 0; py < shot->Height(); ++py)
        for (int px = 0; px < shot->Width(); ++px) {
            const uint32_t n = static_cast<uint32_t>(shot->Pixel(px, py));
            std::memcpy(pData + py * nStride + px * 4, &n, 4);
        }
    cairo_surface_mark_dirty(pImage);
    const std::string path = std::string(pszFolder) + "/" + pszName + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(pImage, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(pImage);
}

TEST(RunScript, QuotesOnlyReachesTheMainWindowWithoutATradingRequest) {
    LoginRun r;
    r.Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string trading = r.user.Journal() + "/trading-requests.txt";
    r.Click([](QimTradeLoginForm* f) -> tk::CView* { return f->hqButton.get(); });
    ASSERT_TRUE(WaitFor([&] { return IndexRequestsAfterStart(r.user.Requests()) >= 1; }, 300))
        << Sequence(ChannelEntries(r.user.Requests(), false)) << "\n"
        << r.run.Output();
    std::optional<XScreen::Frame> win = WaitMainWindow(r.x);
    ASSERT_TRUE(win.has_value()) << "no main window after the quotes-only way in";
    EXPECT_TRUE(TradingRequests(trading).empty()) << Numbers(TradingRequests(trading));
    HeadlessFrame frame(win->w, win->h);
    ASSERT_NE(frame.Window(), nullptr);

    const int nTitle = int(frame.Window()->titleBarHeight());
    const int nMenu = runtest::WaitMenuBarHeight(r.x, *win, frame.Window(), nTitle);
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";
    if (std::getenv("QIM_DOCS_IMAGES") != nullptr) {
        // The picture once the list's rows are drawn: many pixels of the
        // rows' area differ from its background.
        const int nRowsX = win->x + 2 * int(QimMacTabBar::kItemSize), nRowsY = win->y + 150;
        auto rowsInk = [&] {
            std::unique_ptr<XScreen::Shot> shot = r.x.Grab(nRowsX, nRowsY, 600, 300);
            if (!shot->IsValid()) return 0;
            const unsigned long nBack = shot->Pixel(0, 0);
            int n = 0;
            for (int py = 0; py < shot->Height(); py += 2)
                for (int px = 0; px < shot->Width(); px += 2)
                    n += shot->Pixel(px, py) != nBack;
            return n;
        };
        EXPECT_TRUE(WaitFor([&] { return rowsInk() > 2000; }, 60)) << "no list rows to show";
        KeepDocsImage(r.x, *win, "quote-list");
    }
    constexpr size_t kNewsTab = 2;
    std::vector<int> tabs;
    ASSERT_TRUE(WaitFor(
        [&] { return (tabs = runtest::TabItems(r.x, *win, nMenu + nTitle)).size() > kNewsTab; },
        30))
        << tabs.size() << " tab items";
    const int nLeft = win->x + int(QimMacTabBar::kItemSize), nTop = win->y + nMenu + nTitle;
    const int nPageWidth = win->w - int(QimMacTabBar::kItemSize);
    const int nPageHeight = std::min(400, win->h - nMenu - nTitle - 40);
    // The page's background and link colour in the black scheme (zx/index.css).
    constexpr unsigned long kNewsBackground = 0x16171b, kLinkColour = 0x6fb2ff;
    unsigned long nBack = 0;
    std::optional<std::pair<int, int>> link;  // the first link's first pixel
    auto newsShown = [&] {
        std::unique_ptr<XScreen::Shot> shot = r.x.Grab(nLeft, nTop, nPageWidth, nPageHeight);
        if (!shot->IsValid()) return false;
        nBack = shot->Pixel(nPageWidth - 20, nPageHeight - 20);
        // The links' row is the first with the link colour; its leftmost
        // such pixel is the first link's (the index of Shanghai).
        link.reset();
        auto isLink = [&](int px, int py) {
            return shelltest::Distance(shot->Pixel(px, py), kLinkColour) <= 8;
        };
        for (int py = 0; py < nPageHeight && !link; ++py)
            for (int px = 0; px < nPageWidth / 2 && !link; ++px)
                if (isLink(px, py)) link = {px, py};
        const int nRowEnd = link ? std::min(nPageHeight, link->second + 16) : 0;
        for (int py = link ? link->second : 0; py < nRowEnd; ++py)
            for (int px = 0; px < link->first; ++px)
                if (isLink(px, py)) {
                    link->first = px;
                    break;
                }
        return shelltest::Distance(nBack, kNewsBackground) <= 2 && link.has_value();
    };
    for (int nTry = 0; nTry < 3 && !newsShown(); ++nTry) {
        r.x.Click(win->x + int(QimMacTabBar::kItemSize) / 2, win->y + tabs[kNewsTab]);
        WaitFor(newsShown, 30);
    }
    ASSERT_TRUE(newsShown()) << "background " << std::hex << nBack << ", link "
                             << (link ? "found" : "none");
    auto indexMinutes = [&] {
        size_t n = 0;
        for (const ChannelEntry& e : ChannelEntries(r.user.Requests(), false))
            n += e.nFunc == kDayMinutes && e.body.find("999999") != std::string::npos;
        return n;
    };
    const size_t nBefore = indexMinutes();
    r.x.Click(nLeft + link->first + 3, nTop + link->second + 6);
    EXPECT_TRUE(WaitFor([&] { return indexMinutes() > nBefore; }, 60))
        << Sequence(ChannelEntries(r.user.Requests(), false));

    CloseAndExpectTheEnd(r.x, *win, frame, r.run, r.xml, r.user);
    EXPECT_TRUE(TradingRequests(trading).empty()) << Numbers(TradingRequests(trading));
}

// The cancel list under its function bar and header: a row per order,
// right of the tick column.
constexpr PagePoint kCancelRows{40, 73};
constexpr int kCancelRowHeight = 20, kCancelRowsWidth = 460, kMaxCancelRows = 30;
// The tick box in the first 20 points of a row, and the function bar's
// "撤单" right of its "刷新".
constexpr int kTickX = 11;
constexpr PagePoint kCancelButton{70, 34};
// The fields of the password form, pinned below the item bar: current,
// new and confirmation one row under another.
constexpr PagePoint kCurrentPassword{210, 149};
constexpr PagePoint kPasswordRow{30, 137};  // the current password's caption and field
constexpr int kPasswordRowWidth = 240, kPasswordRowHeight = 25;
// The bank form's amount row (kind: bank to securities; the demo bank's
// transfer in asks for no password), its field, and the capital numerals
// beside it.
constexpr PagePoint kAmountRow{30, 87};
constexpr PagePoint kAmountField{250, 99};
constexpr PagePoint kAmountWords{410, 87};
constexpr int kAmountRowWidth = 370, kAmountWordsWidth = 200, kFormRowHeight = 25;

// After the demo login, the trading tab: an ordinary buy and sell typed
// into the order forms, each confirmed with Return, reach the centre with
// the code, the price the form looked up and the quantity; the holdings
// page lists the positions and asks for the funds after them, the funds
// page lists the funds answer, and a click on the first column's header
// sorts the holdings. The bought order, still open, is cancelled from the
// cancel list ("撤单"); 1000 is moved from the demo bank to the fund account
// ("银证转账") with its capital numerals beside the amount; and, last, the
// trading password is changed ("修改密码"): each request in the centre's
// journal.
TEST(RunScript, TheTradingTabOrdersABuyAndASellAndShowsTheQueries) {
    LoginRun r;
    r.Start();
    ASSERT_FALSE(HasFatalFailure());
    XScreen& x = r.x;
    const std::string trading = r.user.Journal() + "/trading-requests.txt";
    ASSERT_NO_FATAL_FAILURE(r.LogIn());
    ASSERT_TRUE(WaitFor([&] { return !TradingCalls(trading, 1122).empty(); }, 120))
        << Numbers(TradingRequests(trading)) << "\n"
        << r.run.Output();
    std::optional<XScreen::Frame> win = WaitMainWindow(x);
    ASSERT_TRUE(win.has_value()) << "no main window after the login";
    HeadlessFrame frame(win->w, win->h);
    ASSERT_NE(frame.Window(), nullptr);
    const int nTitle = int(frame.Window()->titleBarHeight());
    const int nMenu = runtest::WaitMenuBarHeight(x, *win, frame.Window(), nTitle);
    ASSERT_GE(nMenu, 0) << "no title bar on the screen";
    const int nLeft = win->x + int(QimMacTabBar::kItemSize), nTop = win->y + nMenu + nTitle;
    auto click = [&](PagePoint p) { x.Click(nLeft + p.x, nTop + p.y); };
    auto region = [&](PagePoint p, int w, int h) {
        return ReadRegion(x, nLeft + p.x, nTop + p.y, w, h);
    };

    // The tab column: "行情", "个股", "资讯", "自选", ..., "普通交易" sixth. The
    // trading page opens on the buy form with the holdings page beside it:
    // the holdings, then the funds for its summary.
    constexpr size_t kTradingTab = 5;
    auto holdingsAsked = [&] { return !CallsWith(trading, 1114, "MAC.Query.Zjgf").empty(); };
    std::vector<int> tabs;
    for (int nTry = 0; nTry < 5 && !holdingsAsked(); ++nTry) {
        WaitFor(
            [&] {
                return (tabs = runtest::TabItems(x, *win, nMenu + nTitle)).size() > kTradingTab;
            },
            10);
        if (tabs.size() <= kTradingTab) continue;
        x.Click(win->x + int(QimMacTabBar::kItemSize) / 2, win->y + tabs[kTradingTab]);
        WaitFor(holdingsAsked, 30);
    }
    ASSERT_TRUE(holdingsAsked()) << tabs.size() << " tab items\n" << r.run.Output();
    ASSERT_TRUE(WaitFor([&] { return !CallsWith(trading, 104, "MAC.Query.Zjgf").empty(); }, 60))
        << "no funds query after the holdings: " << Numbers(TradingRequests(trading));
    EXPECT_TRUE(WaitFor(
        [&] { return region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight).nInk > 1000; }, 30))
        << "no holdings on the screen";
    KeepDocsImage(x, *win, "trading-tab");

    // The funds page: its own query, then one row per currency where the
    // holdings page had its summary.
    const Region holdingsTop = region(kFundsRows, kRowsWidth, kFundsRowsHeight);
    click(kFundsTab);
    ASSERT_TRUE(WaitFor([&] { return !CallsWith(trading, 104, "MAC.Query.Zj").empty(); }, 60))
        << Numbers(TradingRequests(trading));
    EXPECT_TRUE(WaitFor(
        [&] {
            const Region funds = region(kFundsRows, kRowsWidth, kFundsRowsHeight);
            return funds.nInk > 300 && funds.pixels != holdingsTop.pixels;
        },
        30))
        << "no funds on the screen";

    // Back to the holdings: a click on the first column's header orders the
    // rows anew.
    click(kHoldingsTab);
    ASSERT_TRUE(WaitFor(
        [&] { return region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight).nInk > 1000; }, 30));
    // The rows as they stay (nothing else redraws them for a second).
    Region before;
    ASSERT_TRUE(WaitFor(
        [&] {
            const Region last = before;
            WaitFor([] { return false; }, 1);
            before = region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight);
            return before.nInk > 1000 && before.pixels == last.pixels;
        },
        30));
    // Ascending, then descending: each click orders them anew.
    for (int nClick = 0; nClick < 2; ++nClick) {
        SCOPED_TRACE(nClick);
        click(kFirstHeader);
        Region now;
        EXPECT_TRUE(WaitFor(
            [&] {
                now = region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight);
                return now.nInk > 1000 && now.pixels != before.pixels;
            },
            30))
            << "the header's click left the rows as they were";
        before = now;
    }

    // One order: the code typed and looked up (the form asks for the
    // security's information once the centre knows the code), the price
    // (a limit of the centre's for the code, when one is given) and the
    // quantity typed, the form's button, Return on the confirmation and on
    // the result. Without a code the form takes the position double-clicked
    // in the holdings beside it (the hand-over): the code it looks up is
    // ordered. The code ordered comes back.
    auto order = [&](PagePoint quantity, PagePoint button, const char* pszFeature, std::string code,
                     int nLimit) -> std::string {
        const size_t nLookups = CallsWith(trading, 1124, pszFeature).size();
        const size_t nOrders = TradingCalls(trading, 202).size();
        if (code.empty()) {
            EXPECT_TRUE(WaitFor(
                [&] { return region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight).nInk > 1000; },
                30))
                << "no holdings beside the form";
            for (int nClick = 0; nClick < 2; ++nClick) {
                x.Click(nLeft + kFirstPosition.x, nTop + kFirstPosition.y);
                usleep(60000);
            }
        } else {
            click(kCodeField);
            TypeDigits(x, code);
        }
        if (!WaitFor([&] { return CallsWith(trading, 1124, pszFeature).size() > nLookups; }, 60)) {
            ADD_FAILURE() << "the code was not looked up: " << Numbers(TradingRequests(trading));
            return "";
        }
        if (code.empty()) code = SixDigitValue(CallsWith(trading, 1124, pszFeature).back());
        EXPECT_FALSE(code.empty()) << CallsWith(trading, 1124, pszFeature).back();
        // The form's price comes with the quote a moment later; a price
        // typed replaces it.
        WaitFor([] { return false; }, 2);
        const std::string price = nLimit == 0 ? "" : LimitPrice(code, nLimit > 0);
        if (nLimit != 0) {
            EXPECT_FALSE(price.empty()) << code;
            click(kOrderPrice);
            x.Key(XK_End);
            for (int i = 0; i < 12; ++i)
                x.Key(XK_BackSpace);
            TypeDigits(x, price);
        }
        click(quantity);
        TypeDigits(x, "100");
        click(button);
        for (int nTry = 0; nTry < 5 && TradingCalls(trading, 202).size() == nOrders; ++nTry) {
            WaitFor([] { return false; }, 1);
            x.Key(XK_Return);
            WaitFor([&] { return TradingCalls(trading, 202).size() > nOrders; }, 10);
        }
        const std::vector<std::string> orders = TradingCalls(trading, 202);
        EXPECT_EQ(orders.size(), nOrders + 1) << Numbers(TradingRequests(trading));
        if (orders.size() != nOrders + 1) return "";
        EXPECT_TRUE(HasValue(orders.back(), code)) << orders.back();
        EXPECT_TRUE(HasValue(orders.back(), "100")) << orders.back();
        EXPECT_TRUE(HasValue(orders.back(), pszFeature)) << orders.back();
        if (!price.empty()) {
            EXPECT_TRUE(HasValue(orders.back(), price)) << orders.back();
        }
        // The result's message, closed.
        WaitFor([] { return false; }, 2);
        x.Key(XK_Return);
        WaitFor([] { return false; }, 2);
        EXPECT_EQ(TradingCalls(trading, 202).size(), nOrders + 1) << "an order sent twice";
        return code;
    };
    // The demo account's newest order as the centre keeps it, once it is
    // of the code and in the state asked for.
    auto kept = [&](const std::string& code, bool bFilled) {
        std::optional<KeptOrder> o;
        const bool bKept = WaitFor(
            [&] {
                o = LastKeptOrder(r.user.Market());
                return o && o->code == code && !o->bCancelled &&
                       (bFilled ? o->nFilled == o->nQuantity : o->nFilled == 0);
            },
            30);
        EXPECT_TRUE(bKept) << code << (bFilled ? " not filled: " : " not open: ")
                           << ScratchDir::Read(r.user.Market() + "/trading-state");
        return bKept;
    };
    // What the holdings page shows of the account: the quantities and
    // the renminbi funds line (neither moves with the prices), asked again
    // ("刷新") until they differ from before.
    auto account = [&] {
        return std::make_pair(region(kQuantityColumns, kQuantityWidth, kHoldingsRowsHeight),
                              region(kFundsLine, kFundsLineWidth, kFundsLineHeight));
    };
    auto steadyAccount = [&] {
        std::pair<Region, Region> last, now;
        int nSame = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                now = account();
                nSame =
                    now.first.pixels == last.first.pixels && now.second.pixels == last.second.pixels
                        ? nSame + 1
                        : 0;
                last = now;
                return nSame >= kSteadyReads && now.first.nInk > 300;
            },
            30))
            << "the holdings page did not settle";
        return now;
    };
    auto accountMoved = [&](const std::pair<Region, Region>& before, bool bQuantities,
                            const char* pszWhat) {
        int nRead = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                if (++nRead % 20 == 0) click(kRefreshButton);
                const std::pair<Region, Region> now = account();
                return now.second.pixels != before.second.pixels &&
                       (!bQuantities || now.first.pixels != before.first.pixels);
            },
            60))
            << pszWhat;
    };

    // A buy at the limit-up price: it meets the ask and fills at once; the
    // position grows and the funds fall on the holdings page beside the form.
    const std::pair<Region, Region> beforeBuy = steadyAccount();
    ASSERT_EQ(order(kBuyQuantity, kBuyButton, "MAC.Stock.Buy", kOrderCode, 1), kOrderCode);
    ASSERT_TRUE(kept(kOrderCode, true));
    accountMoved(beforeBuy, true, "the bought position or the lower funds not on the screen");
    const int nPageWidth = win->w - int(QimMacTabBar::kItemSize);

    // The sell page asks for its own holdings; the double click waits for
    // them to be shown (a reload would take the row away under it).
    auto sellPage = [&] {
        const size_t nHoldingsAsked = CallsWith(trading, 1114, "MAC.Query.Zjgf").size();
        click(TradingItem(nPageWidth, kSellItem));
        EXPECT_TRUE(WaitFor(
            [&] { return CallsWith(trading, 1114, "MAC.Query.Zjgf").size() > nHoldingsAsked; }, 60))
            << "the sell page asked for no holdings: " << Numbers(TradingRequests(trading));
        WaitFor([] { return false; }, 2);
    };
    // A position handed over and sold at the limit-down price: it meets the
    // bid and fills at once (the first position is the one bought), and
    // the funds rise.
    sellPage();
    const std::pair<Region, Region> beforeSale = steadyAccount();
    const std::string sold = order(kSellQuantity, kSellButton, "MAC.Stock.Sell", "", -1);
    ASSERT_FALSE(sold.empty());
    EXPECT_EQ(sold, kOrderCode) << "another position first on the sell page";
    ASSERT_TRUE(kept(sold, true));
    accountMoved(beforeSale, false, "the sale's funds not on the screen");

    // Back on the buy page, a buy at the limit-down price of a security far
    // above it: it rests, and its cost is taken from the available funds.
    click(TradingItem(nPageWidth, kBuyItem));
    ASSERT_TRUE(WaitFor(
        [&] { return region(kHoldingsRows, kRowsWidth, kHoldingsRowsHeight).nInk > 1000; }, 60))
        << "no holdings beside the buy form";
    const std::pair<Region, Region> beforeRest = steadyAccount();
    const std::string resting = order(kBuyQuantity, kBuyButton, "MAC.Stock.Buy", kRestingCode, -1);
    ASSERT_EQ(resting, kRestingCode);
    ASSERT_TRUE(kept(resting, false));
    accountMoved(beforeRest, false, "the held funds not on the screen");

    // The resting order is open at the demo centre, the last of the cancel
    // list: its tick, the bar's "撤单" and Return on the confirmation send
    // its cancel with its code, Return on the summary, and the list asked
    // again holds the other orders as they were. (Not a double click: under
    // the sanitizers the first click's handling outlasts the toolkit's
    // double-click time, and the second press comes as a single click.)
    auto cancelRows = [&] {
        int n = 0;
        while (n < kMaxCancelRows &&
               region({kCancelRows.x, kCancelRows.y + n * kCancelRowHeight + 4}, kCancelRowsWidth,
                      kCancelRowHeight - 8)
                       .nInk > 100)
            ++n;
        return n;
    };
    {
        const size_t nLists = TradingCalls(trading, 1100).size();
        click(TradingItem(nPageWidth, kCancelItem));
        ASSERT_TRUE(WaitFor([&] { return TradingCalls(trading, 1100).size() > nLists; }, 60))
            << "the cancel list was not asked for: " << Numbers(TradingRequests(trading));
        // A count of rows that holds for a second is the whole list: a busy
        // machine can catch a frame that shows only its first rows.
        int nRows = 0;
        int nSame = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                const int n = cancelRows();
                nSame = n > 0 && n == nRows ? nSame + 1 : 0;
                nRows = n;
                return nSame >= 20;
            },
            30))
            << "no orders in the cancel list, or no steady count: " << nRows;
        ASSERT_LT(nRows, kMaxCancelRows);
        const size_t nAfter = TradingCalls(trading, 1100).size();
        const int nOthersHeight = (nRows - 1) * kCancelRowHeight;
        const Region others = region({0, kCancelRows.y}, kCancelRowsWidth, nOthersHeight);
        const Region unticked = region({0, kCancelRows.y + (nRows - 1) * kCancelRowHeight},
                                       kCancelRows.x, kCancelRowHeight);
        click({kTickX, kCancelRows.y + (nRows - 1) * kCancelRowHeight + kCancelRowHeight / 2});
        EXPECT_TRUE(WaitFor(
            [&] {
                return region({0, kCancelRows.y + (nRows - 1) * kCancelRowHeight}, kCancelRows.x,
                              kCancelRowHeight)
                           .pixels != unticked.pixels;
            },
            30))
            << "the order's row was not ticked";
        click(kCancelButton);
        ASSERT_TRUE(AnswerAlert(x, *win)) << "no confirmation of the cancel";
        ASSERT_TRUE(WaitFor([&] { return !TradingCalls(trading, 200).empty(); }, 60))
            << Numbers(TradingRequests(trading));
        const std::vector<std::string> cancels = TradingCalls(trading, 200);
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_TRUE(HasValue(cancels.back(), resting)) << cancels.back();
        EXPECT_TRUE(AnswerAlert(x, *win)) << "no summary of the cancel";
        EXPECT_TRUE(WaitFor(
            [&] {
                const std::optional<KeptOrder> o = LastKeptOrder(r.user.Market());
                return o && o->code == resting && o->bCancelled;
            },
            30))
            << "the cancel did not reach the centre";
        ASSERT_TRUE(WaitFor([&] { return TradingCalls(trading, 1100).size() > nAfter; }, 60))
            << "the cancel list was not asked again: " << Numbers(TradingRequests(trading));
        EXPECT_TRUE(WaitFor(
            [&] {
                return cancelRows() == nRows - 1 &&
                       region({0, kCancelRows.y}, kCancelRowsWidth, nOthersHeight).pixels ==
                           others.pixels;
            },
            30))
            << nRows << " rows before, " << cancelRows() << " after";
    }

    // 1000 moved from the demo bank to the fund account: the bank form
    // asks for its bank list, the amount typed shows its capital numerals
    // beside the field, Return sends it past the confirmation, and the
    // result empties the field.
    {
        const Region before = region(kAmountRow, kAmountRowWidth, kFormRowHeight);
        const size_t nBankLists = TradingCalls(trading, 908).size();
        click(TradingItem(nPageWidth, kBankItem));
        ASSERT_TRUE(WaitFor([&] { return TradingCalls(trading, 908).size() > nBankLists; }, 60))
            << "the bank form asked for no bank list: " << Numbers(TradingRequests(trading));
        // Each look of the row is taken once it has settled: a busy machine
        // can catch a frame drawn in part, which the row never shows again.
        auto settled = [&](PagePoint p, int w, int h, auto&& wanted, Region* pOut) {
            Region last;
            int nSame = 0;
            return WaitFor(
                [&] {
                    Region now = region(p, w, h);
                    nSame = now.pixels == last.pixels ? nSame + 1 : 0;
                    last = std::move(now);
                    if (nSame < kSteadyReads || !wanted(last)) return false;
                    *pOut = last;
                    return true;
                },
                60);
        };
        Region empty;
        ASSERT_TRUE(settled(
            kAmountRow, kAmountRowWidth, kFormRowHeight,
            [&](const Region& now) { return now.pixels != before.pixels; }, &empty))
            << "no bank form on the screen";
        Region noWords;
        ASSERT_TRUE(settled(
            kAmountWords, kAmountWordsWidth, kFormRowHeight, [](const Region&) { return true; },
            &noWords));
        click(kAmountField);
        TypeDigits(x, "1000");
        EXPECT_TRUE(WaitFor(
            [&] {
                return region(kAmountWords, kAmountWordsWidth, kFormRowHeight).nInk >
                       noWords.nInk + 50;
            },
            30))
            << "no capital numerals beside the amount";
        Region typed;
        ASSERT_TRUE(settled(
            kAmountRow, kAmountRowWidth, kFormRowHeight,
            [&](const Region& now) { return now.nInk > empty.nInk; }, &typed));
        x.Key(XK_Return);
        ASSERT_TRUE(AnswerAlert(x, *win)) << "no confirmation of the transfer";
        ASSERT_TRUE(WaitFor([&] { return !TradingCalls(trading, 900).empty(); }, 60))
            << Numbers(TradingRequests(trading));
        const std::vector<std::string> transfers = TradingCalls(trading, 900);
        ASSERT_EQ(transfers.size(), 1u);
        EXPECT_TRUE(HasValue(transfers.back(), "1000")) << transfers.back();
        EXPECT_TRUE(HasValue(transfers.back(), "0101")) << transfers.back();
        EXPECT_TRUE(AnswerAlert(x, *win)) << "no result of the transfer";
        // Emptied: the row as it was before the typing, or with the caret of
        // the field still editing (whether the focus comes back to it after
        // the result's alert depends on the order its events come in): far
        // nearer the empty row's ink than the typed one's.
        EXPECT_TRUE(WaitFor(
            [&] {
                const Region now = region(kAmountRow, kAmountRowWidth, kFormRowHeight);
                return now.pixels == empty.pixels || now.nInk * 2 < empty.nInk + typed.nInk;
            },
            60))
            << "the amount stayed after the transfer";
    }

    // The trading password changed last (later requests of the session
    // would log in with the new one): the printed password and a new one
    // typed, Return from field to field and on the form's button (the
    // question comes only when the current one matches the login's and the
    // new one its confirmation), on the question and on the result.
    {
        const Region before = region(kPasswordRow, kPasswordRowWidth, kPasswordRowHeight);
        click(TradingItem(nPageWidth, kPasswordItem));
        ASSERT_TRUE(WaitFor(
            [&] {
                return region(kPasswordRow, kPasswordRowWidth, kPasswordRowHeight).pixels !=
                       before.pixels;
            },
            30))
            << "no password form on the screen";
        const std::string kNewPassword = "246813";
        click(kCurrentPassword);
        TypeDigits(x, r.password);
        x.Key(XK_Return);
        TypeDigits(x, kNewPassword);
        x.Key(XK_Return);
        TypeDigits(x, kNewPassword);
        x.Key(XK_Return);
        ASSERT_TRUE(AnswerAlert(x, *win)) << "no question before the change";
        ASSERT_TRUE(WaitFor([&] { return !TradingCalls(trading, 106).empty(); }, 60))
            << Numbers(TradingRequests(trading));
        const std::vector<std::string> changes = TradingCalls(trading, 106);
        ASSERT_EQ(changes.size(), 1u);
        // Both passwords travel enciphered (the data set's protected fields).
        EXPECT_FALSE(HasValue(changes.back(), kNewPassword)) << changes.back();
        EXPECT_FALSE(HasValue(changes.back(), r.password)) << changes.back();
        EXPECT_TRUE(AnswerAlert(x, *win)) << "no result of the change";
        EXPECT_EQ(TradingCalls(trading, 106).size(), 1u) << "the change sent twice";
    }

    CloseAndExpectTheEnd(x, *win, frame, r.run, r.xml, r.user);
}

// --- stand-ins for qim ----------------------------------------------------------

// A build folder whose qim is a shell script that logs its runs (the
// environment's folders and how it was started) in $QIM_STUB_LOG and does
// as QIM_STUB_MODE says, beside this build's quote_peer or a stand-in that
// leaves a mark when it starts.
constexpr char kStubQim[] = R"(#!/bin/sh
if [ "$*" = --prepare-home ]; then
  mkdir -p "$XDG_DATA_HOME/qim/home" && echo prepared >> "$QIM_STUB_LOG"
  exit 0
fi
echo "run args=$* data=$XDG_DATA_HOME config=$XDG_CONFIG_HOME cache=$XDG_CACHE_HOME home=$HOME" \
  >> "$QIM_STUB_LOG"
case "$QIM_STUB_MODE" in
  wait)
    trap 'echo ended >> "$QIM_STUB_LOG"; exit 0' TERM
    echo ready >> "$QIM_STUB_LOG"
    while :; do sleep 0.2; done ;;
  *) exit "${QIM_STUB_STATUS:-0}" ;;
esac
)";
constexpr char kStubPeer[] = R"(#!/bin/sh
touch "$QIM_STUB_LOG.peer"
exit 1
)";
constexpr char kStubTrading[] = R"(#!/bin/sh
touch "$QIM_STUB_LOG.trading"
exit 1
)";

struct StubBuild {
    ScratchDir dir;
    std::string Log() const { return dir / "log.txt"; }
    std::string PeerMarker() const { return Log() + ".peer"; }
    std::string TradingMarker() const { return Log() + ".trading"; }
    // The real quote_peer with the real trading_peer or a stand-in.
    explicit StubBuild(bool bRealPeer, bool bRealTrading = true) {
        fs::create_directories(dir / "ui/shell");
        fs::create_directories(dir / "tests/peers");
        ScratchDir::Write(dir / "CMakeCache.txt", "CMAKE_PROJECT_VERSION:STATIC=1.0.3\n");
        WriteScript(dir / "ui/shell/qim", kStubQim);
        if (bRealPeer) {
            fs::create_symlink(QIM_QUOTE_PEER, dir / "tests/peers/quote_peer");
        } else {
            WriteScript(dir / "tests/peers/quote_peer", kStubPeer);
        }
        if (bRealPeer && bRealTrading) {
            fs::create_symlink(QIM_TRADING_PEER, dir / "tests/peers/trading_peer");
        } else {
            WriteScript(dir / "tests/peers/trading_peer", kStubTrading);
        }
    }
    static void WriteScript(const std::string& path, const std::string& text) {
        ScratchDir::Write(path, text);
        chmod(path.c_str(), 0755);
    }
};

// run.sh's environment on the user's folders with the stand-ins' build.
std::vector<std::string> StubEnv(const UserFolders& user, const StubBuild& build) {
    std::vector<std::string> env = user.Env(build.dir.Path());
    env.push_back("QIM_STUB_LOG=" + build.Log());
    return env;
}

// "--hosts": qim started once, without arguments, on the user's own
// folders; no market, no folder of the local market.
TEST(RunScript, HostsRunsQimOnTheUsersFoldersWithoutAMarket) {
    UserFolders user;
    StubBuild build(false);
    std::vector<std::string> env = StubEnv(user, build);
    env.push_back("QIM_STUB_STATUS=4");
    ScriptRun run;
    ASSERT_TRUE(run.Start({"--hosts"}, env, {}, user.dir / "run.txt"));
    const std::optional<int> status = run.Wait(60);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 4) << "qim's status: " << run.Output();
    EXPECT_EQ(ScratchDir::Read(build.Log()),
              "run args= data=" + user.DataHome() + " config=" + (user.dir / "config") +
                  " cache=" + (user.dir / "cache") + " home=" + user.Home() + "\n");
    EXPECT_FALSE(ScratchDir::Exists(build.PeerMarker())) << "a market was started";
    EXPECT_FALSE(ScratchDir::Exists(build.TradingMarker())) << "a trading centre was started";
    EXPECT_FALSE(ScratchDir::Exists(user.Market()));
    EXPECT_FALSE(run.GroupAlive());

    // Anything else is refused before anything runs.
    ScriptRun bad;
    ASSERT_TRUE(bad.Start({"--market"}, env, {}, user.dir / "bad.txt"));
    EXPECT_EQ(bad.Wait(60), std::optional<int>(2));
    EXPECT_NE(bad.Output().find("usage: scripts/run.sh [--hosts]"), std::string::npos);
}

// A market that ends before printing its ports ends the run before qim
// runs, with a message and status 1.
TEST(RunScript, AMarketThatDoesNotStartEndsTheRunBeforeQim) {
    UserFolders user;
    StubBuild build(false);
    ScriptRun run;
    ASSERT_TRUE(run.Start({}, StubEnv(user, build), {}, user.dir / "run.txt"));
    const std::optional<int> status = run.Wait(60);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(run.Output().find("quote_peer did not start"), std::string::npos) << run.Output();
    EXPECT_TRUE(ScratchDir::Exists(build.PeerMarker()));
    EXPECT_FALSE(ScratchDir::Exists(build.TradingMarker()));
    EXPECT_EQ(ScratchDir::Read(build.Log()), "prepared\n") << "qim ran";
    EXPECT_FALSE(run.GroupAlive());
}

// A trading centre that ends before printing its port ends the run before
// qim runs, and the market with it.
TEST(RunScript, ATradingCentreThatDoesNotStartEndsTheRunBeforeQim) {
    UserFolders user;
    StubBuild build(true, false);
    ScriptRun run;
    ASSERT_TRUE(run.Start({}, StubEnv(user, build), {}, user.dir / "run.txt"));
    const std::optional<int> status = run.Wait(120);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(run.Output().find("trading_peer did not start"), std::string::npos) << run.Output();
    EXPECT_TRUE(ScratchDir::Exists(build.TradingMarker()));
    EXPECT_EQ(ScratchDir::Read(build.Log()), "prepared\n") << "qim ran";
    EXPECT_EQ(run.Output().find("did not end"), std::string::npos) << run.Output();
    EXPECT_FALSE(run.GroupAlive());
}

// The demo account is made once per folder: a second run prints the same,
// and its centre finds the account's day as the first left it (the same
// orders, numbered as they were, not a second fresh day).
TEST(RunScript, TheDemoAccountIsKeptBetweenRuns) {
    UserFolders user;
    StubBuild build(true);
    std::string first, state;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ScriptRun run;
        ASSERT_TRUE(run.Start({}, StubEnv(user, build), {}, user.dir / "run.txt"));
        ASSERT_EQ(run.Wait(120), std::optional<int>(0)) << run.Output();
        ExpectDemoCentre(user.Market(), run.Output());
        if (i == 0) first = PrintedDemo(run.Output());
        EXPECT_EQ(PrintedDemo(run.Output()), first);
        if (i == 0) state = ScratchDir::Read(user.Market() + "/trading-state");
        EXPECT_EQ(ScratchDir::Read(user.Market() + "/trading-state"), state);
        EXPECT_FALSE(run.GroupAlive());
    }
    EXPECT_FALSE(first.empty());
    EXPECT_NE(state.find("\norder 4 "), std::string::npos) << state;
    EXPECT_EQ(state.find("\norder 5 "), std::string::npos) << state;
}

// The local market with a qim that ends by itself with a status, or runs
// until run.sh gets SIGTERM or SIGINT: the market's input closed, run.sh's
// status qim's, no process left, the market's ports closed, qim's folders
// all below the market's folder; while it runs the demo password is on no
// command line.
TEST(RunScript, LocalMarketEndsWithQimsStatusAndOnSignals) {
    struct Case {
        const char* name;
        int nSignal;  // 0: qim ends by itself
        int nQimStatus;
        int nWant;
    };
    const Case cases[] = {
        {"qim ends", 0, 3, 3}, {"SIGTERM", SIGTERM, 0, 0}, {"SIGINT", SIGINT, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolders user;
        StubBuild build(true);
        std::vector<std::string> env = StubEnv(user, build);
        env.push_back(std::string("QIM_STUB_MODE=") + (c.nSignal != 0 ? "wait" : "exit"));
        env.push_back("QIM_STUB_STATUS=" + std::to_string(c.nQimStatus));
        ScriptRun run;
        ASSERT_TRUE(run.Start({}, env, {}, user.dir / "run.txt"));
        if (c.nSignal != 0) {
            ASSERT_TRUE(WaitFor(
                [&] { return ScratchDir::Read(build.Log()).find("ready") != std::string::npos; },
                120))
                << run.Output();
            const std::string xml = ScratchDir::Read(user.Market() + "/qim/home/syscfg/verav.xml");
            ASSERT_EQ(HostFilePorts(xml).size(), 10u) << xml;
            EXPECT_TRUE(RunListening(HostFilePorts(xml)[0], user.Home()))
                << "the market runs beside qim";
            EXPECT_TRUE(RunListening(HostFilePorts(xml)[7], user.Home()))
                << "the trading centre runs beside qim";
            // Every local user reads command lines: the demo password is on
            // none of the run's, the centre names the account file instead.
            const std::string demo = PrintedDemo(run.Output());
            const std::string password = demo.substr(demo.find(' ') + 1);
            ASSERT_EQ(password.size(), 6u) << run.Output();
            bool bAccountFile = false;
            for (const std::string& line : RunCommandLines(user.Home())) {
                EXPECT_EQ(line.find(password), std::string::npos) << line;
                if (line.find("--account-file=" + user.Market() + "/trading-demo") !=
                    std::string::npos)
                    bAccountFile = true;
            }
            EXPECT_TRUE(bAccountFile) << "no trading centre reading the account file";
            kill(run.Pid(), c.nSignal);
        }
        const std::optional<int> status = run.Wait(120);
        ASSERT_TRUE(status.has_value()) << run.Output();
        EXPECT_EQ(*status, c.nWant) << run.Output();
        EXPECT_FALSE(run.GroupAlive());
        // The market ended when its input closed, not by a signal.
        EXPECT_EQ(run.Output().find("did not end"), std::string::npos) << run.Output();
        const std::string xml = ScratchDir::Read(user.Market() + "/qim/home/syscfg/verav.xml");
        ASSERT_EQ(HostFilePorts(xml).size(), 10u) << xml;
        ExpectDemoCentre(user.Market(), run.Output());
        for (int nPort : HostFilePorts(xml))
            EXPECT_FALSE(RunListening(nPort, user.Home())) << nPort;
        const std::string log = ScratchDir::Read(build.Log());
        EXPECT_EQ(log.rfind("prepared\n", 0), 0u) << log;
        EXPECT_NE(log.find("run args= data=" + user.Market() + " config=" + user.Market() +
                           "/config cache=" + user.Market() + "/cache home=" + user.Home() + "\n"),
                  std::string::npos)
            << log;
        if (c.nSignal != 0) {
            EXPECT_NE(log.find("ended"), std::string::npos) << log;
        }
        EXPECT_EQ(ScratchDir::Read(user.Market() + "/config/user-dirs.dirs"),
                  "XDG_DOCUMENTS_DIR=\"" + user.Market() + "/documents\"\n");
        // Nothing of qim's in the user's own folders.
        EXPECT_TRUE(fs::is_empty(user.Home()));
        EXPECT_FALSE(fs::exists(user.dir / "config"));
        EXPECT_FALSE(fs::exists(user.dir / "cache"));
    }
}

}  // namespace
