// The bridge started the way the application starts it: a scratch home (the
// data home's "qim/home/") with "syscfg.json", the broker configuration
// "syscfg/qscfg.ini", the engine's "syscfg/verav.xml" naming quote_peer's
// hosts and the root key in "cert/"; the toolkit's run loop on the system
// clock as the main thread; a fresh SessionMgr per case. Callbacks record
// what they are given, on the main thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"

using qim::bridge::CValue;
using qim::bridge::SessionCallParam;
using qim::bridge::SessionCallParamPtr;
using qim::bridge::SessionMgr;
using qim::bridge::SessionMgrBridge;

// The fixture's own names, apart from the channel fixture's (a test may
// include both).
namespace bridge_fixture {

// Records every call it gets: connect results and answers.
class Recorder {
public:
    struct Call {
        bool bNil = false;  // the first object was nil
        CValue first;
        CValue second;
    };
    void OnCall(CValue* pFirst, CValue* pSecond) {
        Call c;
        c.bNil = pFirst == nullptr;
        if (pFirst != nullptr) c.first = pFirst->DeepCopy();
        if (pSecond != nullptr) c.second = pSecond->DeepCopy();
        calls.push_back(c);
    }
    std::vector<Call> calls;
};

inline SessionCallParamPtr RecordTo(const std::shared_ptr<Recorder>& rec, CValue param = CValue()) {
    return SessionCallParam::Make(rec, &Recorder::OnCall, std::move(param));
}

}  // namespace bridge_fixture

// The system's monotonic time (the core's timers run) with a wall time the
// test sets.
class WallClock : public platform::CSystemClock {
public:
    std::atomic<int64_t> nWall{0};
    int64_t WallSeconds() const override { return nWall.load(); }
    int64_t WallMs() const override { return nWall.load() * 1000; }
};

// Wall time that runs ten times as fast as the system's from its making:
// the session's half-minute windows of reconnection pass in seconds.
class FastWallClock : public platform::CSystemClock {
public:
    FastWallClock() : m_fStart(Now()), m_nStartMs(CSystemClock::WallMs()) {}
    int64_t WallSeconds() const override { return WallMs() / 1000; }
    int64_t WallMs() const override {
        return m_nStartMs + static_cast<int64_t>((Now() - m_fStart) * 10000.0);
    }

private:
    double m_fStart;
    int64_t m_nStartMs;
};

struct ClockGuard {
    explicit ClockGuard(platform::IClock* p) : pOld(platform::SetCurrentClock(p)) {}
    ~ClockGuard() { platform::SetCurrentClock(pOld); }
    platform::IClock* pOld;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_home.MakeProgramHome();
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
    }
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_bridge.reset();
        m_peer.Stop();
        platform::SetMainThread(m_pOldMain);
        tk::CRunLoop::SetMain(m_pOldLoop);
    }

    std::string Home() const { return m_home.DataHome() + "qim/home/"; }

    // The option of the engine's packet key, which every peer starts with.
    static std::string PacketKeyOption() {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        return std::string("--packet-key=") + szKey;
    }
    // The peers' root key in cert/ and the engine's verav.xml with the
    // "Cluster" elements (and other engine elements before them).
    void WriteHosts(const std::string& clusters, const std::string& engine = "") {
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "syscfg/verav.xml",
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot>"
            "<Root Path=\"cert/\"/></CertRoot>" +
                engine + "<ClusterGroup>" + clusters + "</ClusterGroup></TAEngine>\n"));
    }
    // One "Cluster" element with one host on 127.0.0.1.
    static std::string ClusterXml(const std::string& strId, unsigned short nPort) {
        return "<Cluster ID=\"" + strId + "\"><Host ID=\"1\" Name=\"host-" + strId +
               "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(nPort) + "\"/></Cluster>";
    }

    // quote_peer with the scenario (and further options of its main file),
    // its hosts named in verav.xml; the root's certificates in cert/.
    void StartPeer(const std::string& scenario, std::vector<std::string> options = {}) {
        options.push_back(PacketKeyOption());
        ASSERT_TRUE(m_peer.Start(scenario, options));
        WriteHosts(m_peer.ClusterElements());
    }
    void WriteConfig(const std::string& qscfg, const std::string& syscfg = "{\"Public\":{}}") {
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg.json", syscfg));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/qscfg.ini", qscfg));
    }
    // Peer, configuration and Init: in one.
    void Start(const std::string& scenario, const std::string& qscfg = "[Frame]\n",
               const std::vector<std::string>& options = {}) {
        StartPeer(scenario, options);
        WriteConfig(qscfg);
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }

    // Runs the main loop until the condition holds; false after 20 s.
    template <class Cond>
    bool RunUntil(Cond cond) {
        return m_loop.RunUntil(cond, m_loop.Now() + 20.0);
    }

    ScratchHome m_home;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_mainThread;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
    QuotePeer m_peer;
    std::shared_ptr<SessionMgrBridge> m_bridge;
};
