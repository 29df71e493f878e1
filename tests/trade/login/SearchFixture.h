// The fastest-host search's test set-up: small probe hosts of the test's
// own on 127.0.0.1 (OS-picked ports) whose answers the test holds back and
// lets go, the real bridge on a scratch home (its host settings file and
// policies), the host table over a host file naming the probe hosts, the
// main loop on a fake clock (the search's timer steps with it), the resolver
// table and the loopback-only connect filter.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/GlobalDirs.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"

// A quote host as far as the probe sees it. Each connection reads the
// 80-byte probe, waits until the test lets it go (unless the host does not
// hold), then acts by the mode and keeps the connection until the prober
// closes it or the host stops.
class ProbeHost {
public:
    enum class EMode {
        kAnswer,      // a 16-byte header announcing 8 bytes, then the 8
        kZeroBody,    // a header announcing 0 bytes
        kNever,       // nothing; letting go closes the connection
        kCloseEarly,  // announces 100 bytes, sends 10 of them, closes
        kSendMore,    // announces 4 bytes, sends 10 in the same write
        kRefuse,      // no listener on the port
    };

    explicit ProbeHost(EMode mode, bool bHeld = false) : m_mode(mode), m_bHeld(bHeld) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(addr);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&addr), n), 0);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &n);
        m_nPort = ntohs(addr.sin_port);
        if (mode == EMode::kRefuse) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        EXPECT_EQ(listen(m_fd, 8), 0);
        m_accept = std::thread([this] { AcceptLoop(); });
    }
    ~ProbeHost() { Stop(); }
    ProbeHost(const ProbeHost&) = delete;
    ProbeHost& operator=(const ProbeHost&) = delete;

    int Port() const { return m_nPort; }
    // Whether connections made from now on wait to be let go.
    void SetHeld(bool bHeld) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bHeld = bHeld;
    }
    void Release(size_t nConn) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (nConn < m_conns.size()) m_conns[nConn]->bReleased = true;
        m_cond.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bHeld = false;
        for (auto& p : m_conns)
            p->bReleased = true;
        m_cond.notify_all();
    }
    // Connections whose whole probe has arrived.
    size_t Probes() {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (auto& p : m_conns)
            n += p->received.size() >= 80 ? 1 : 0;
        return n;
    }
    size_t Connections() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_conns.size();
    }
    std::string Received(size_t nConn) {
        std::lock_guard<std::mutex> guard(m_lock);
        return nConn < m_conns.size() ? m_conns[nConn]->received : std::string();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bStop = true;
            m_cond.notify_all();
        }
        if (m_accept.joinable()) m_accept.join();
        for (std::thread& t : m_serving)
            if (t.joinable()) t.join();
        m_serving.clear();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    struct Conn {
        int fd = -1;
        bool bReleased = false;
        std::string received;
    };

    bool Stopping() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bStop;
    }
    void AcceptLoop() {
        while (!Stopping()) {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> guard(m_lock);
            auto pConn = std::make_shared<Conn>();
            pConn->fd = fd;
            pConn->bReleased = !m_bHeld;
            m_conns.push_back(pConn);
            m_serving.emplace_back([this, pConn] { Serve(pConn); });
        }
    }
    // Reads what comes (false at the end of the connection or the stop).
    bool ReadSome(Conn& c) {
        pollfd p = {c.fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) return !Stopping();
        char buf[512];
        const ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
        if (n <= 0) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        c.received.append(buf, static_cast<size_t>(n));
        return true;
    }
    void Serve(std::shared_ptr<Conn> pConn) {
        Conn& c = *pConn;
        bool bOpen = true;
        while (bOpen && !Stopping()) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (c.received.size() >= 80) break;
            }
            bOpen = ReadSome(c);
        }
        {
            std::unique_lock<std::mutex> lk(m_lock);
            m_cond.wait(lk, [&] { return c.bReleased || m_bStop; });
            if (m_bStop) bOpen = false;
        }
        if (bOpen) {
            std::string out;
            auto header = [](uint16_t nBody) {
                std::string h(16, '\0');
                h[12] = static_cast<char>(nBody & 0xFF);
                h[13] = static_cast<char>(nBody >> 8);
                return h;
            };
            switch (m_mode) {
                case EMode::kAnswer:
                    out = header(8) + std::string(8, 'a');
                    break;
                case EMode::kZeroBody:
                    out = header(0);
                    break;
                case EMode::kCloseEarly:
                    out = header(100) + std::string(10, 'c');
                    break;
                case EMode::kSendMore:
                    out = header(4) + std::string(10, 'm');
                    break;
                default:
                    break;
            }
            if (!out.empty()) send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (m_mode == EMode::kNever || m_mode == EMode::kCloseEarly) bOpen = false;
        }
        while (bOpen && !Stopping())
            bOpen = ReadSome(c);
        close(c.fd);
    }

    EMode m_mode;
    int m_fd = -1;
    int m_nPort = 0;
    std::mutex m_lock;
    std::condition_variable m_cond;
    bool m_bHeld;                                // guarded by m_lock
    bool m_bStop = false;                        // guarded by m_lock
    std::vector<std::shared_ptr<Conn>> m_conns;  // guarded by m_lock
    std::vector<std::thread> m_serving;          // accept thread, then Stop
    std::thread m_accept;
};

// The shell's part the search reaches: the bridge, and the host choices,
// kept in the host table as the application does.
class SearchShell : public FakeSdkDelegate {
public:
    qim::bridge::SessionMgrBridge* GetSessionMgr() override { return pBridge; }
    void setM_bfindbestflag(bool b) override {
        findBest.push_back(b);
        if (pHosts) pHosts->m_bfindbestflag = b;
    }
    void setM_ncurhqsite(int32_t n) override {
        hqSites.push_back(n);
        if (pHosts) pHosts->m_ncurhqsite = n;
    }
    void setM_ncursfhqsite(int32_t n) override {
        sfSites.push_back(n);
        if (pHosts) pHosts->m_ncursfhqsite = n;
    }
    qim::bridge::SessionMgrBridge* pBridge = nullptr;
    QimQuoteHosts* pHosts = nullptr;
    std::vector<bool> findBest;
    std::vector<int32_t> hqSites, sfSites;
};

// The page as the quote half sees it, with a window; records what it is told.
class RecordingFace : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tips.push_back(s); }
    void SetTipsFrame(const tk::CRect& r, EQimTipsAlign n) override {
        tipsFrame = r;
        tipsAlign = n;
    }
    void SetTradeBoxHidden(bool b) override { bTradeBoxHidden = b; }
    bool GetWindowFrame(tk::CRect* p) override {
        *p = window;
        return true;
    }
    void SetWindowFrame(const tk::CRect& r) override { window = r; }
    void ClearSecretFields() override { ++nSecretsCleared; }
    void logoutsys() override {}
    void OnLoginPass() override {}
    bool m_bmainlogin() const override { return true; }
    uint64_t selectQsid() const override { return nQsid; }

    std::vector<std::string> tips;
    tk::CRect tipsFrame;
    EQimTipsAlign tipsAlign = kQimTipsAlignLeft;
    bool bTradeBoxHidden = false;
    tk::CRect window{100, 200, 520, 400};
    int nSecretsCleared = 0;
    uint64_t nQsid = 999;
};

// A host of a host file: the probe host's port on an address.
struct HostSpec {
    std::string id;
    std::string addr;
    int nPort;
};

inline std::string ClusterXml(const std::string& id, const std::string& balance,
                              const std::string& defHost, const std::vector<HostSpec>& hosts) {
    std::string s = "<Cluster ID=\"" + id + "\" Name=\"q\" DefHost=\"" + defHost + "\" Balance=\"" +
                    balance + "\">";
    for (const HostSpec& h : hosts)
        s += "<Host ID=\"" + h.id + "\" Name=\"h" + h.id + "\" Addr=\"" + h.addr + "\" Port=\"" +
             std::to_string(h.nPort) + "\"/>";
    return s + "</Cluster>";
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "CST-8", 1);
        tzset();
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home.MakeProgramHome();
        // The process-wide shared and users folders were fixed from the first
        // test's home: this test's are its own (the keychain makes them).
        m_savedShared = clibGetSharedDir();
        m_savedUsers = clibGetUsersDir();
        clibSetSharedDir((m_home.DataHome() + "qim/.shared/").c_str());
        clibSetUsersDir((m_home.DataHome() + "qim/.users/").c_str());
        // The core's own host file: cluster "100" with hosts "1" and "2"
        // (the policy checks the ids; the ports are not used).
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "syscfg/verav.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAEngine><ClusterGroup>" +
                ClusterXml("100", "YES", "1", {{"1", "127.0.0.1", 1}, {"2", "127.0.0.1", 2}}) +
                ClusterXml("101", "YES", "1", {{"1", "127.0.0.1", 1}, {"2", "127.0.0.1", 2}}) +
                "</ClusterGroup></TAEngine>\n"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", "{\"Public\":{}}"));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/qscfg.ini", "[Frame]\n"));
        qim::bridge::SessionMgr::CreateInstance();
        m_bridge = std::make_shared<qim::bridge::SessionMgrBridge>();
        ASSERT_TRUE(m_bridge->Init("7.05"));
        m_shell.pBridge = m_bridge.get();
    }
    void TearDown() override {
        m_page.reset();
        m_shell.pHosts = nullptr;
        m_hosts.reset();
        m_loop.RunPending();
        qim::bridge::SessionMgr::DestroyInstance();
        m_bridge.reset();
        platform::SetMainThread(m_pOldMain);
        tk::CRunLoop::SetMain(m_pOldLoop);
        clibSetSharedDir(m_savedShared.c_str());
        clibSetUsersDir(m_savedUsers.c_str());
    }

    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    // The host table over the clusters' elements and the page over it.
    void MakePage(const std::string& clusters) {
        m_page.reset();
        m_hosts.reset();
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine>"
            "<ClusterGroup>" +
            clusters + "</ClusterGroup></TAEngine></Optional>";
        auto pBridge = m_bridge;
        m_hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                  [pBridge] { return pBridge->GetVeravSetJson(); });
        m_hosts->MakeChannels();
        m_shell.pHosts = m_hosts.get();
        m_page = std::make_unique<QimTradeLoginHq>(&m_shell, &m_face, m_hosts.get());
        m_page->m_fnStartBegun = [this](bool bExtended, int32_t nWinner) {
            begun.push_back({bExtended, nWinner});
        };
        // The session start that follows stays off the network: these hosts
        // answer probes only, and a channel connect would count as theirs.
        m_page->SetSendObserverForTest(
            [](bool, bool, int16_t, const std::vector<uint8_t>&) { return true; });
    }

    // Runs the main loop (its clock stands still) until the condition holds;
    // false after 30 s of real time.
    bool RunUntil(const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            m_loop.RunPending();
            if (cond()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static int32_t Count(const std::shared_ptr<QimHqSearch>& p) {
        CMutexLock guard(p->lock);
        return p->_threadCount;
    }
    // Every probe of the search has ended.
    bool WaitEnded(const std::shared_ptr<QimHqSearch>& p) {
        return RunUntil([&] { return Count(p) == 0; });
    }

    struct Begun {
        bool bExtended;
        int32_t nWinner;
    };
    std::vector<Begun> begun;

    ScratchHome m_home;
    std::string m_savedShared, m_savedUsers;
    ResolverTable m_names;
    LoopbackOnly m_filter;
    platform::CFakeClock m_clock;
    tk::CRunLoop m_loop{&m_clock};
    tk::CRunLoopMainThread m_mainThread;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
    std::shared_ptr<qim::bridge::SessionMgrBridge> m_bridge;
    SearchShell m_shell;
    RecordingFace m_face;
    std::unique_ptr<QimQuoteHosts> m_hosts;
    std::unique_ptr<QimTradeLoginHq> m_page;
};
