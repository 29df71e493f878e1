// The quote channel's test set-up: quote_peer with channel listeners, the
// host table over a host file that names them, the toolkit's run loop as
// the main thread (on the system clock, so that it waits for the socket
// thread's notices) and a fake wall clock for the channel's time rules, a
// fixed time zone, a resolver table and the connect filter that keeps every
// connection on the loopback addresses.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/transport/HostAddress.h"
#include "platform/AsyncSocket.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/TestEnv.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"

// Names of the tests and what they resolve to; a text in Failing() does
// not resolve at all (also a literal, as a resolver without an answer for
// it does).
class ResolverTable {
public:
    struct Answer {
        std::string text;
        bool bIPv6;
    };
    ResolverTable() : m_pfnOld(SetHostResolver(&Resolve)) {
        std::lock_guard<std::mutex> guard(Lock());
        Table() = {{"quote.test", {{"127.0.0.1", false}}},
                   {"six.test", {{"127.0.0.1", false}, {"::1", true}}},
                   {"v6only.test", {{"::1", true}}},
                   {"127.0.0.1", {{"127.0.0.1", false}}},
                   {"::1", {{"::1", true}}}};
    }
    ~ResolverTable() { SetHostResolver(m_pfnOld); }
    ResolverTable(const ResolverTable&) = delete;
    ResolverTable& operator=(const ResolverTable&) = delete;

    static void Fail(const std::string& text) {
        std::lock_guard<std::mutex> guard(Lock());
        Table().erase(text);
    }

private:
    static std::mutex& Lock() {
        static std::mutex s_lock;
        return s_lock;
    }
    static std::map<std::string, std::vector<Answer>>& Table() {
        static std::map<std::string, std::vector<Answer>> s_table;
        return s_table;
    }
    static int Resolve(const char* pszHost, clibIPAddr* pAddrs, BYTE* pbIPv6, int nMax) {
        std::lock_guard<std::mutex> guard(Lock());
        auto it = Table().find(pszHost != nullptr ? pszHost : "");
        if (it == Table().end()) return 0;
        int n = 0;
        for (const Answer& a : it->second) {
            if (n >= nMax) break;
            pAddrs[n] = clibStrToIPAddr(a.text.c_str());
            pbIPv6[n] = a.bIPv6 ? 1 : 0;
            ++n;
        }
        return n;
    }
    PFN_HOSTRESOLVER m_pfnOld;
};

// Refuses every address but 127.0.0.0/8 and ::1; remembers what it refused.
class LoopbackOnly {
public:
    LoopbackOnly() {
        m_old = platform::CAsyncSocket::SetConnectFilter([](const sockaddr* p, socklen_t) {
            char sz[INET6_ADDRSTRLEN] = {};
            bool bAllowed = false;
            if (p->sa_family == AF_INET) {
                auto* p4 = reinterpret_cast<const sockaddr_in*>(p);
                bAllowed = (ntohl(p4->sin_addr.s_addr) >> 24) == 127;
                inet_ntop(AF_INET, &p4->sin_addr, sz, sizeof(sz));
            } else if (p->sa_family == AF_INET6) {
                auto* p6 = reinterpret_cast<const sockaddr_in6*>(p);
                bAllowed = IN6_IS_ADDR_LOOPBACK(&p6->sin6_addr);
                inet_ntop(AF_INET6, &p6->sin6_addr, sz, sizeof(sz));
            }
            if (!bAllowed) {
                std::lock_guard<std::mutex> guard(Lock());
                Refused().push_back(sz);
            }
            return !bAllowed;
        });
        std::lock_guard<std::mutex> guard(Lock());
        Refused().clear();
    }
    ~LoopbackOnly() { platform::CAsyncSocket::SetConnectFilter(m_old); }
    static std::vector<std::string> RefusedAddresses() {
        std::lock_guard<std::mutex> guard(Lock());
        return Refused();
    }

private:
    static std::mutex& Lock() {
        static std::mutex s_lock;
        return s_lock;
    }
    static std::vector<std::string>& Refused() {
        static std::vector<std::string> s_refused;
        return s_refused;
    }
    platform::ConnectFilter m_old;
};

// The fixture's own names, apart from the bridge fixture's (a test may
// include both).
namespace channel_fixture {

// A receiver that keeps what it is given.
class Recorder : public CAsyncRecvObject {
public:
    struct Delivery {
        int32_t nFirst;
        int32_t nSecond;
        int32_t nStat;
        int32_t nLength;
        std::string data;
        bool bMainThread;
    };
    void OnReceiveData(int32_t nReqId, int32_t nFuncId, const HqResultData& result) override {
        platform::IMainThread* pMain = platform::GetMainThread();
        got.push_back({nReqId, nFuncId, result.resultStat, result.receiveLen, result.resultData,
                       pMain != nullptr && pMain->IsMainThread()});
    }
    std::vector<Delivery> got;
};

}  // namespace channel_fixture

// A 4650 request body: function number, market, code, zero padding to 42
// bytes.
inline std::string Body4650(const std::string& code = "600000") {
    std::string body(42, '\0');
    body[0] = static_cast<char>(4650 & 0xFF);
    body[1] = static_cast<char>(4650 >> 8);
    body[2] = 1;
    std::memcpy(&body[4], code.data(), code.size());
    return body;
}

inline std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// The wall time of 2026-06-15 at hh:mm local time (UTC-8 fixed).
inline int64_t WallMsAt(int nHour, int nMinute) {
    struct tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = nHour;
    t.tm_min = nMinute;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t)) * 1000;
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "CST-8", 1);
        tzset();
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        m_clock.SetWallMs(WallMsAt(10, 0));
    }
    void TearDown() override {
        m_hosts.reset();
        m_peer.Stop();
        // Notices still posted reach channels that are gone: run them off.
        m_loop.RunPending();
        platform::SetCurrentClock(m_pOldClock);
        platform::SetMainThread(m_pOldMain);
        tk::CRunLoop::SetMain(m_pOldLoop);
    }

    // quote_peer with the scenario; cluster 100 is expected to be a
    // channel cluster of it.
    void StartPeer(const std::string& scenario) { ASSERT_TRUE(m_peer.Start(scenario)); }

    // The host file of the peer's clusters (or the text given) and the host
    // table with its two channels over it.
    void MakeHosts(const std::string& clusters = std::string()) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><Optional><TAEngine>"
            "<ClusterGroup>" +
            (clusters.empty() ? m_peer.ClusterElements() : clusters) +
            "</ClusterGroup></TAEngine></Optional>";
        m_hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                  [this] { return m_hostSets.DeepCopy(); });
        QimQuoteHosts::SetShared(m_hosts.get());
        m_hosts->LoadVeRAVXml();
        m_hosts->MakeChannels();
        for (EComm* p : {m_hosts->GetHqHostComm(), m_hosts->GetsfHqHostComm2()})
            p->SetTimeoutPoll(0.02);
    }
    EComm* Main() { return m_hosts->GetHqHostComm(); }

    // Runs the main loop until the condition holds; false after fSeconds.
    // Looks again every few milliseconds: a peer's journal posts nothing.
    template <class Cond>
    bool RunUntil(Cond cond, double fSeconds = 20.0) {
        const double fEnd = m_loop.Now() + fSeconds;
        while (!cond()) {
            if (m_loop.Now() >= fEnd) return false;
            m_loop.RunUntil(cond, m_loop.Now() + 0.01);
        }
        return true;
    }
    // Runs the loop for a while (for what must not happen).
    void RunFor(double fSeconds) {
        RunUntil([] { return false; }, fSeconds);
    }
    std::vector<peer::JournalEntry> Journal() { return m_peer.Journal(); }
    bool WaitJournal(size_t nCount) {
        return RunUntil([&] { return Journal().size() >= nCount; });
    }
    // Moves the wall clock on and waits for the channel's time-out thread
    // to tell the receiver.
    bool TimeOut(channel_fixture::Recorder& r, size_t nBefore) {
        m_clock.Advance(EComm::kJobTimeout + 1);
        return RunUntil([&] { return r.got.size() > nBefore; });
    }

    ResolverTable m_names;
    LoopbackOnly m_filter;
    tk::CRunLoop m_loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread m_mainThread;
    platform::CFakeClock m_clock;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
    platform::IClock* m_pOldClock = nullptr;
    QuotePeer m_peer;
    platform::CValue m_hostSets;
    std::unique_ptr<QimQuoteHosts> m_hosts;
};
