// The set-up of the hub's quote fetches: quote_peer with a channel cluster
// for each of the two channels ("100" main, "101" extended), the bridge,
// host table and hub of HubTest over it, a wall clock the case moves (the
// channels' time-outs), and a view that records what the hub calls on it.
// Answers are generated in the case with the peer-side record builder and
// given to the peer as "chan" rules.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/RefObject.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/quote/EComm.h"

// A view: answers RespondsTo for the selectors it is given and records
// every call.
class HubTestView : public tk::CRefObject, public IQimCoreReceiver {
public:
    struct Call {
        std::string selector;
        // The bid/ask and column callbacks' result, without its entries that
        // hold the view ("destview", "option"): kept, they would keep the
        // view alive through its own record.
        QimObjectDict result;
        std::set<std::string> heldKeys;    // those entries, where present
        QimObject option;                  // the callbacks' option
        QimObject data;                    // the forwarded callbacks' data
        bool bOption = false;              // a forwarded callback got an option
        std::set<std::string> optionKeys;  // ... with these keys
    };
    explicit HubTestView(std::set<std::string> selectors = {"OnHQMmpRecive:Option:",
                                                            "OnHQMmpRecive2:Option:"})
        : m_selectors(std::move(selectors)) {}

    bool RespondsTo(std::string_view selector) const override {
        return m_selectors.count(std::string(selector)) != 0;
    }
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override {
        Answered("OnHQMmpRecive:Option:", result, option);
    }
    void OnHQMmpRecive2(const QimObjectDict& result, const QimObject& option) override {
        Answered("OnHQMmpRecive2:Option:", result, option);
    }
    void OnHQFxtRecive1(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnHQFxtRecive1:Option:", data, p);
    }
    void OnHQFxtRecive(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnHQFxtRecive:Option:", data, p);
    }
    void OnHQTickRecive(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnHQTickRecive:Option:", data, p);
    }
    void OnGbbqReceive(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnGbbqReceive:Option:", data, p);
    }
    void OnGetF10Txt(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnGetF10Txt:Option:", data, p);
    }
    void OnGetF10CFG(const QimObject& data, const QimObjectDict* p) override {
        Forwarded("OnGetF10CFG:Option:", data, p);
    }

    std::vector<Call> calls;

private:
    void Answered(const char* pszSelector, const QimObjectDict& result, const QimObject& option) {
        Call c{pszSelector, result, {}, option, {}, false, {}};
        for (const char* pszKey : {"destview", "option"}) {
            if (c.result.erase(pszKey) != 0) c.heldKeys.insert(pszKey);
        }
        calls.push_back(c);
    }
    void Forwarded(const char* pszSelector, const QimObject& data, const QimObjectDict* p) {
        Call c{pszSelector, {}, {}, {}, data, p != nullptr, {}};
        if (p != nullptr) {
            for (const auto& entry : *p)
                c.optionKeys.insert(entry.first);
        }
        calls.push_back(c);
    }
    std::set<std::string> m_selectors;
};

// A text entry of a result dictionary ("" when it is missing).
inline std::string ResultText(const QimObjectDict& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second.value().AsText();
}

// A kit's answer: the error code and the body.
inline platform::CValue Answer(const std::string& body, int64_t nErr = 0) {
    platform::CValue a = platform::CValue::Dictionary();
    a.Set("ERR_CODE", platform::CValue::Integer(nErr));
    a.Set("KEY_DATA", platform::CValue::Bytes(body));
    return a;
}

inline std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// The local date (YYYYMMDD) of a wall time, as a reader other than ours
// gives it.
inline std::string WallDateOf(int64_t nWall) {
    const auto t = static_cast<time_t>(nWall);
    struct tm local {};
    localtime_r(&t, &local);
    char sz[16];
    std::strftime(sz, sizeof(sz), "%Y%m%d", &local);
    return sz;
}

class HubQuoteTest : public HubTest {
protected:
    static constexpr int kMainListener = 0;
    static constexpr int kSfListener = 1;

    void SetUp() override {
        HubTest::SetUp();
        // A wall time the cases move for the channels' time-outs.
        m_wall.nWall = 1781488800;
        m_pClock = std::make_unique<ClockGuard>(&m_wall);
    }
    void TearDown() override {
        QimQuoteHosts::SetSfLoginPrompt({});
        m_view = nullptr;
        HubTest::TearDown();
        m_pClock.reset();
    }

    // quote_peer with the two channel clusters and the lines given, the
    // bridge, the host table and a hub; the gates as asked.
    void StartHub(const std::string& lines = "", bool bMainGate = true, bool bSfGate = false) {
        Start("cluster 100 channel\ncluster 101 channel\n" + lines);
        MakeHosts();
        for (EComm* p : {m_hosts->GetHqHostComm(), m_hosts->GetsfHqHostComm2()})
            p->SetTimeoutPoll(0.02);
        m_hosts->GetHqHostComm()->setM_bloginflag(bMainGate);
        m_hosts->GetsfHqHostComm2()->setM_bloginflag(bSfGate);
        MakeHub();
        m_view = tk::MakeRef<HubTestView>();
    }
    // A peer command ("chan ..."), which must be taken.
    void Peer(const std::string& line) { ASSERT_EQ(m_peer.Command(line), "ok") << line; }

    std::vector<peer::JournalEntry> Journal() { return m_peer.Journal(); }
    bool WaitJournal(size_t n) {
        return RunUntil([&] { return Journal().size() >= n; });
    }
    bool WaitCalls(size_t n) {
        return RunUntil([&] { return m_view->calls.size() >= n; });
    }
    // Runs the loop for a while (for what must not happen).
    void RunFor(double fSeconds) {
        m_loop.RunUntil([] { return false; }, m_loop.Now() + fSeconds);
    }

    WallClock m_wall;
    std::unique_ptr<ClockGuard> m_pClock;
    tk::TRef<HubTestView> m_view;
};
