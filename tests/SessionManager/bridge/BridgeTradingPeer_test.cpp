// Trading calls through the bridge on the trading session (type 3) against
// trading_peer: the login stage, a function call whose answer comes back
// as the text table of its result set, and the parameters in the journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerData.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

std::string Data(const CValue& answer) {
    const CValue* p = answer.Find("KEY_DATA");
    return p != nullptr ? p->AsText() : std::string();
}

size_t FunctionCalls(TradingPeer& peer) {
    size_t n = 0;
    for (const peer::JournalEntry& e : peer.Journal())
        n += e.Command() == tradingpeer::kFunctionCallCommand ? 1 : 0;
    return n;
}

int RowsOf(const std::string& table) {
    const size_t nBar = table.find('|');
    return nBar == std::string::npos ? -1 : std::atoi(table.c_str() + nBar + 1);
}

// The last function call the peer received: its function type and number
// (option bytes 1 and 2) and its data set, read with the peer's dictionary
// of that type.
struct SentCall {
    int nType = -1;
    int nFunction = -1;
    std::unique_ptr<tradingpeer::RequestSet> pSet;
};

const tradingpeer::PeerDict& PeerFixture(const char* pszName) {
    static std::map<std::string, tradingpeer::PeerDict> s_dicts;
    tradingpeer::PeerDict& dict = s_dicts[pszName];
    if (!dict.pDict) {
        EXPECT_TRUE(tradingpeer::LoadPeerDict(std::string(QIM_PEER_FIXTURES "/") + pszName, &dict));
    }
    return dict;
}

SentCall LastFunctionCall(TradingPeer& peer) {
    SentCall call;
    const std::vector<peer::JournalEntry> journal = peer.Journal();
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (it->Command() != tradingpeer::kFunctionCallCommand) continue;
        if (it->option.size() < 4 || it->body.size() < 4) break;
        const auto* pOption = reinterpret_cast<const uint8_t*>(it->option.data());
        call.nType = pOption[1];
        call.nFunction = peer::Get16(pOption + 2);
        const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(it->body.data()));
        const tradingpeer::PeerDict& dict =
            PeerFixture(call.nType == 0 ? "trading_dict.xml" : "trading_aux_dict.xml");
        call.pSet = std::make_unique<tradingpeer::RequestSet>(
            dict.pDict.get(), static_cast<WORD>(call.nFunction),
            it->body.substr(4, std::min(nLength, it->body.size() - 4)));
        break;
    }
    return call;
}

// The loop's main thread that holds what is posted to it while told to,
// and hands it on in order when let go: what an engine thread posts stays
// queued as on a main thread that has not come back to its loop.
class HoldingMainThread : public tk::CRunLoopMainThread {
public:
    void Post(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bHolding) {
                m_held.push_back(std::move(fn));
                m_cv.notify_all();
                return;
            }
        }
        tk::CRunLoopMainThread::Post(std::move(fn));
    }
    void Hold() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bHolding = true;
    }
    // Waits until more than n posts are held; false after 20 s.
    bool WaitForMoreThan(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_held.size() > n; });
    }
    size_t Held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held.size();
    }
    // The held posts handed on in order, and posts going straight on again.
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::function<void()>& fn : m_held)
            tk::CRunLoopMainThread::Post(std::move(fn));
        m_held.clear();
        m_bHolding = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHolding = false;                    // guarded by m_mutex
    std::vector<std::function<void()>> m_held;  // guarded by m_mutex
};

// A member, so that it outlives the engine threads that may post to it.
class BridgeTradingHeldTest : public BridgeTradingTest {
protected:
    HoldingMainThread m_holding;
};

TEST_F(BridgeTradingTest, LoginStageAndFunctionCallAnswerAsTextTables) {
    StartTrading({"--paged=450,pid"});
    const std::string login = std::string("F120=") + tradingpeer::kAccount +
                              "&F134=" + tradingpeer::kPassword + "&F125=0";
    CValue answer = Call(
        [&](SessionCallParamPtr cb) { return m_bridge->Call5xHCheck(0, login, 3, std::move(cb)); });
    ASSERT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_EQ(Data(answer).rfind("0|", 0), 0u) << Data(answer);
    // Ordinary calls wait for the login to be committed, as the trading
    // login does after its stages.
    SessionMgr& mgr = SessionMgr::Instance();
    ASSERT_TRUE(mgr.CommitSessionLogin(mgr.GetSession(3), tradingpeer::kAccount, "", "7", 0));

    std::string fields;
    for (int c = 0; c < 20; ++c)
        fields += "&F" + std::to_string(2001 + c) + "=v" + std::to_string(c);
    answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->Call5xHJob(1200, fields.substr(1), 3, std::move(cb));
    });
    ASSERT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    const std::string table = Data(answer);
    // Head line with the rows written, the field line, then one line a row.
    size_t nLines = 0;
    for (size_t n = table.find("\r\n"); n != std::string::npos; n = table.find("\r\n", n + 2))
        ++nLines;
    ASSERT_GE(nLines, 2u) << table;
    const int nRows = std::atoi(table.c_str() + table.find('|') + 1);
    EXPECT_GT(nRows, 0);
    EXPECT_EQ(nLines, static_cast<size_t>(nRows) + 2) << table.substr(0, 200);
    EXPECT_EQ(table.find("\r\nF"), table.find("\r\n")) << "field line second";

    // A text holding "&F1207=" makes the paged call: the paged query's pages
    // of 200 are fetched and merged. Field 1207 leading the text (no "&"
    // before it) is an ordinary call: its first page.
    struct {
        const char* pszText;
        size_t nRequests;
        int nRows;
    } paged[] = {{"&F1207=", 4, 450}, {"F1207=", 1, 200}};
    for (const auto& c : paged) {
        SCOPED_TRACE(c.pszText);
        const size_t nBefore = FunctionCalls(m_trading);
        answer = Call([&](SessionCallParamPtr cb) {
            return m_bridge->Call5xHJob(1122, c.pszText, 3, std::move(cb));
        });
        ASSERT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
        EXPECT_EQ(FunctionCalls(m_trading) - nBefore, c.nRequests);
        EXPECT_EQ(RowsOf(Data(answer)), c.nRows);
    }
}

// What the peer receives for the parameter text: field numbers with or
// without "F", credentials always protected (flag 1),
// and the function type 1 for a function the broker lists, whose answer is
// read with the second dictionaries.
TEST_F(BridgeTradingTest, ParametersAndFunctionTypeReachThePeer) {
    StartTrading();
    const std::string login = std::string("F120=") + tradingpeer::kAccount +
                              "&F134=" + tradingpeer::kPassword + "&F125=0";
    CValue answer = Call(
        [&](SessionCallParamPtr cb) { return m_bridge->Call5xHCheck(0, login, 3, std::move(cb)); });
    ASSERT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    SessionMgr& mgr = SessionMgr::Instance();
    ASSERT_TRUE(mgr.CommitSessionLogin(mgr.GetSession(3), tradingpeer::kAccount, "", "7", 0));
    const std::string account = tradingpeer::kAccount;

    // The password change: both passwords go protected, and the peer,
    // deciphering them, accepts the old one.
    answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->Call5xHJob(
            106, "&F120=" + account + "&F134=" + tradingpeer::kPassword + "&136=new-pw", 3,
            std::move(cb));
    });
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    SentCall sent = LastFunctionCall(m_trading);
    ASSERT_TRUE(sent.pSet && sent.pSet->IsOpen());
    EXPECT_EQ(sent.nType, 0);
    EXPECT_EQ(sent.nFunction, 106);
    EXPECT_EQ(sent.pSet->Get(120), account);
    EXPECT_EQ(sent.pSet->Get(134, true), tradingpeer::kPassword);
    EXPECT_NE(sent.pSet->Get(134), tradingpeer::kPassword);  // not in the clear
    EXPECT_EQ(sent.pSet->Get(136, true), "new-pw");

    // A credential whose value holds "=" goes protected all the same.
    // (Field 134 the trading client fills with the session's own password,
    // protected, whatever the text says.)
    Call([&](SessionCallParamPtr cb) {
        return m_bridge->Call5xHJob(106, "F120=" + account + "&F134=ab==&F136=x=y=z", 3,
                                    std::move(cb));
    });
    sent = LastFunctionCall(m_trading);
    ASSERT_TRUE(sent.pSet && sent.pSet->IsOpen());
    EXPECT_EQ(sent.pSet->Get(136, true), "x=y=z");
    EXPECT_NE(sent.pSet->Get(136), "x=y=z");
    EXPECT_NE(sent.pSet->Get(134), "ab==");

    // Function 804 is listed as "0804": it goes with type 1 and is answered
    // from the dictionary of that type.
    answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->Call5xHJob(804, "F120=" + account + "&F3001=q7", 3, std::move(cb));
    });
    ASSERT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_NE(Data(answer).find("q7-price"), std::string::npos) << Data(answer);
    sent = LastFunctionCall(m_trading);
    ASSERT_TRUE(sent.pSet && sent.pSet->IsOpen());
    EXPECT_EQ(sent.nType, 1);
    EXPECT_EQ(sent.nFunction, 804);
    EXPECT_EQ(sent.pSet->Get(3001), "q7");

    // An unlisted function goes with type 0.
    answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->Call5xHJob(908, "F120=" + account, 3, std::move(cb));
    });
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    sent = LastFunctionCall(m_trading);
    EXPECT_EQ(sent.nType, 0);
    EXPECT_EQ(sent.nFunction, 908);
}

// A refused login stage aborts the session's login before the callback runs;
// the callback still gets the error.
struct LoginProbe {
    void OnCall(CValue* pFirst, CValue*) {
        bCalled = true;
        bLoginOKInCallback = SessionMgr::Instance().GetSession(3)->IsLoginOK();
        if (pFirst != nullptr) nErrType = pFirst->Get("ERR_TYPE").AsInteger();
    }
    bool bCalled = false;
    bool bLoginOKInCallback = true;
    int64_t nErrType = 0;
};

TEST_F(BridgeTradingTest, RefusedLoginStageAbortsTheLoginFirst) {
    StartTrading();
    qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(3);
    ASSERT_NE(pSession, nullptr);
    // A login committed before (a second login on the same session).
    ASSERT_TRUE(
        SessionMgr::Instance().CommitSessionLogin(pSession, tradingpeer::kAccount, "", "7", 0));
    ASSERT_TRUE(pSession->IsLoginOK());
    auto probe = std::make_shared<LoginProbe>();
    const std::string login = std::string("F120=") + tradingpeer::kAccount + "&F134=wrong&F125=0";
    ASSERT_EQ(m_bridge->Call5xHCheck(0, login, 3,
                                     SessionCallParam::Make(probe, &LoginProbe::OnCall, CValue())),
              1);
    ASSERT_TRUE(RunUntil([&] { return probe->bCalled; }));
    EXPECT_NE(probe->nErrType, 0);
    EXPECT_FALSE(probe->bLoginOKInCallback);
}

// A TC multi session on the trading cluster: the connect callback with the
// id, the login stage, the recorded login and a trading call by the id.
TEST_F(BridgeTradingTest, TCSessionLogsInAndCallsByItsId) {
    StartTrading();
    int64_t nId = 0;
    ASSERT_TRUE(ConnectAndLogInTC(&nId));
    ASSERT_EQ(nId, 2000);
    CValue answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->TCJYCall5xHJob(1200, "F2001=v0", 2000, std::move(cb));
    });
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_GT(RowsOf(Data(answer)), 0);
    m_bridge->TCJYSessionQuit(2000);
    EXPECT_FALSE(SessionMgr::Instance().HasSession(2000));
    auto none = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->TCJYCall5xHJob(1200, "F2001=v0", 2000, RecordTo(none)), 0);
}

// A notification the quit session's listener posted, still queued when the
// manager is made again, is dropped: run, it would drain the next session
// of the type into the old bridge, and the new session's connect callback
// would never come.
TEST_F(BridgeTradingHeldTest, PostOfAQuitSessionLeavesTheNextSessionOfItsType) {
    StartTradingPeer();
    int64_t nId = 0;
    ASSERT_TRUE(ConnectAndLogInTC(&nId));
    ASSERT_EQ(nId, 2000);
    platform::SetMainThread(&m_holding);
    m_holding.Hold();
    auto answer = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TCJYCall5xHJob(1200, "F2001=v0", 2000, RecordTo(answer)), 1);
    ASSERT_TRUE(m_holding.WaitForMoreThan(0));

    SessionMgr::DestroyInstance();
    SessionMgr::CreateInstance();
    const std::shared_ptr<SessionMgrBridge> pOld = m_bridge;
    m_bridge = std::make_shared<SessionMgrBridge>();
    ASSERT_TRUE(m_bridge->Init("7.05"));
    const size_t nHeld = m_holding.Held();
    auto second = std::make_shared<Recorder>();
    ASSERT_EQ(m_bridge->TCJYConnectSession(RecordTo(second), "102"), 2000);
    // The new session's connection queued, behind the old post.
    ASSERT_TRUE(m_holding.WaitForMoreThan(nHeld));
    platform::SetMainThread(&m_mainThread);
    m_holding.Release();
    ASSERT_TRUE(RunUntil([&] { return !second->calls.empty(); }));
    EXPECT_TRUE(second->calls[0].bNil);
    EXPECT_EQ(second->calls[0].second.AsInteger(), 2000);
}

}  // namespace
