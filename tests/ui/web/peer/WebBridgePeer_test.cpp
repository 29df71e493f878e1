// The bridge's session calls end to end through the real core bridge:
// trading calls on a TC session logged in to trading_peer's demo centre
// (--market), read back from its journal with the peer's own data-set
// reader; TQL calls, new-share counts and XML blocks against quote_peer as
// the quote (cluster 100) and information (cluster 500) hosts, and the
// page placeholders naming the quote host the session stands on. The page is
// an own page of the scratch home shown in a web view without engine,
// which keeps the answer scripts it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "base/clib/LogFile.h"
#include "platform/TextConv.h"
#include "tests/SessionManager/bridge/TradingFixture.h"
#include "tests/peers/common/QuoteTableAnswers.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/peers/quote_peer/QuotePeerXmlBlocks.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/support/TfsPeer.h"
#include "tests/trade/core/peer/PeerJournal.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebViewController_fxcp.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

using platform::CValue;

// Hands the page code the session bridge the fixture sets. The pointer is not owned and stays null
// until SetUp fills it, so it has to be set before a call or a placeholder needs a session.
class SessionSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* pSession = nullptr;
    SessionMgrBridge* GetSessionMgr() override { return pSession; }
};

// Writes bytes as the lowercase hex that the peer's "func ... hex=" command takes, two digits a
// byte: 0xb9 gives 'b' (0xb9 >> 4 = 11) and '9'. The loop variable is unsigned because GB18030
// text has bytes above 0x7f, which as a signed char would give a negative index.
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Sets up both peers, three logged-in sessions (trading, quote, information), a trade core with
// one account and a bridge on an own page. Each test then calls urlCall and reads two ends: the
// script the view recorded and the request a peer journalled. Derived fixtures change only the
// quote peer's options or scenario.
class WebBridgePeerTest : public BridgeTradingTest {
protected:
    std::string ExtraClusters() override { return m_peer.ClusterElements(); }
    virtual std::vector<std::string> QuoteOptions() { return {}; }
    // One quote_peer plays both clusters. The named call WEB.fail is scripted to answer with error
    // 7, which the TQL test needs for its error case.
    virtual std::string QuoteScenario() {
        return "cluster 100\ncluster 500\ncall WEB.fail error=7\n";
    }

    void SetUp() override {
        BridgeTradingTest::SetUp();
        std::vector<std::string> options = QuoteOptions();
        options.push_back(PacketKeyOption());
        // The quote peer starts first because ExtraClusters() describes it from the running
        // m_peer, and the sessions connected further down need its addresses.
        ASSERT_TRUE(m_peer.Start(QuoteScenario(), options));
        StartTradingPeer({"--market"});
        ASSERT_TRUE(ConnectAndLogInTC(&m_nSession));
        // Type 0 is the quote session and type 9 the information session. The connect callback and
        // the login are waited for separately: the callback only reports the connection, while the
        // tests need sessions that are logged in.
        for (int nType : {0, 9}) {
            auto rec = std::make_shared<bridge_fixture::Recorder>();
            ASSERT_TRUE(m_bridge->ConnectSession(nType, bridge_fixture::RecordTo(rec)));
            ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
            qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(nType);
            ASSERT_NE(pSession, nullptr);
            ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        }
        // The core and the bridge's clients are tied by raw pointers: the core keeps m_bridge and
        // the shared instance is this core. TearDown therefore has to undo them in its own order.
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        client = std::make_shared<QimTC50ClientInfo>();
        // The client must name the session that ConnectAndLogInTC opened, since trading calls go
        // out on this id. A test that changes it has to put it back.
        client->sessionid = static_cast<int32_t>(m_nSession);
        client->qsid = 999;
        client->inputsave.account = tradingpeer::kAccount;
        client->inputsave.setPassword(tradingpeer::kPassword);
        ZHInfo khh;
        // Customer number and fund account come from the demo customer made with the default
        // market seed, so they match what the trading peer started with "--market" serves.
        khh.account = customer.number;
        khh.branchId = "7";
        client->setKhh(khh);
        ZHInfo main;
        main.account = customer.funds[0].account;
        client->setMainzjzh(main);
        client->curptzjzh = customer.funds[0].account;
        ASSERT_TRUE(core->AddClient(client));
        QimJyCoreV2::SetSharedInstance(core.get());

        // The file lies under the home's webApp/app/, which is what makes it an own page. Its
        // content does not matter, as no engine renders it.
        const std::string page = QimUtil::GetHomePath() + "webApp/app/t/page.html";
        std::error_code ec;
        std::filesystem::create_directories(QimUtil::GetHomePath() + "webApp/app/t", ec);
        ASSERT_TRUE(ScratchDir::Write(page, "<p>own</p>"));
        m_sdk.pSession = m_bridge.get();
        view = tk::MakeRef<QimWebView>();
        view->LoadUrl("file://" + page);
        bridge = tk::MakeRef<QimWebViewHelp>(&m_sdk);
        bridge->webview = view.get();
        bridge->pageid = "P1";
        // Stops here if the page does not count as own. Otherwise the bridge would drop the
        // trading calls and the tests would fail later with empty scripts.
        ASSERT_EQ(bridge->PageOrigin(), EWebPageOrigin::kOwn);
    }
    // The order matters: the shared instance is cleared before the core it points to goes, the
    // bridge goes before the view it holds by raw pointer, and the core goes before the base
    // fixture takes down the session bridge.
    void TearDown() override {
        QimJyCoreV2::SetSharedInstance(nullptr);
        bridge = nullptr;
        view = nullptr;
        client.reset();
        core.reset();
        BridgeTradingTest::TearDown();
    }

    // The next answer script the page gets ("" after 20 s).
    std::string NextScript() {
        // Takes the first recorded script and then clears the whole record, so a second script
        // that came in the same wait is lost. Tests that expect several answers read
        // RecordedScripts() themselves.
        if (!RunUntil([&] { return !view->RecordedScripts().empty(); })) return "";
        const std::string s = view->RecordedScripts().front();
        view->ClearRecordedScripts();
        return s;
    }
    // The array of a trade answer script with the head given.
    CValue TradeArray(const std::string& script, const std::string& head) {
        // Cuts off the head and the closing parenthesis and parses what lies between. With the
        // 23-character head cb("f1","ids:1122","0", a script of n characters leaves n - 24 of
        // JSON. A script with nothing after the head gives an empty value, so the callers'
        // IsArray() assertion stops the test. A wrong head is reported but does not stop the
        // parsing.
        EXPECT_EQ(script.substr(0, head.size()), head);
        if (script.size() < head.size() + 1) return CValue();
        return qim::bridge::JsonTextToValue(
            script.substr(head.size(), script.size() - head.size() - 1));
    }
    // Builds a trading call with ";;" between its parts. The form picks how the answer is written,
    // "cb" is the function the answer calls, and "ids" comes back joined to the function number,
    // as in "ids:1122".
    std::string Trading(int nFunction, const std::string& args, const std::string& form = "f1") {
        return "js-frame:Get_Ret;;7;;" + form + ";;" + std::to_string(nFunction) + ";;" +
               Encoded(args) + ";;cb;;ids";
    }
    // Reads the newest function call from the trading peer's journal. Call it after the answer has
    // arrived, when the request is certain to be there, and check the result for null and IsOpen()
    // before use.
    std::unique_ptr<tradingpeer::RequestSet> LastTradingRequest(int* pnFunction) {
        return tradecore_test::LastRequest(m_trading, pnFunction, "trading_market_dict.xml");
    }
    // The redirects of a quote function the peer received.
    std::vector<peer::JournalEntry> Redirects(uint16_t nFunction) {
        // The function number is the first two bytes of a redirect's option, so the length is
        // checked before Get16 reads them. Entries keep the journal's order, which makes back()
        // the newest request.
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if ((e.Command() == 9908 || e.Command() == 9918) && e.option.size() >= 2 &&
                peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data())) == nFunction)
                out.push_back(e);
        }
        return out;
    }
    // Taken before and after a call to show that nothing was sent, or exactly how many requests
    // were.
    size_t FunctionCalls() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal())
            if (e.Command() == tradingpeer::kFunctionCallCommand) ++n;
        return n;
    }
    // The condition is never true, so the loop runs for the full time. This gives a late answer or
    // an unwanted request the chance to show up before a test claims there was none.
    void RunFor(double fSeconds) {
        m_loop.RunUntil([] { return false; }, m_loop.Now() + fSeconds);
    }
    // The option starts with the call's name, ended by a zero byte. Without a zero byte find()
    // gives npos and the whole option is compared.
    size_t NamedCalls(const std::string& name) {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.Command() == 9803 && e.option.substr(0, e.option.find('\0')) == name) ++n;
        return n;
    }

    const tradingpeer::DemoCustomer customer =
        tradingpeer::MakeDemoCustomer(tradingpeer::kMarketDefaultSeed);
    int64_t m_nSession = 0;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
    SessionSdk m_sdk;
    tk::TRef<QimWebView> view;
    tk::TRef<QimWebViewHelp> bridge;
};

TEST_F(WebBridgePeerTest, TradingCallsReachTheCentreAndTheirAnswersThePage) {
    // The page's fields on top of the standard ones, 362 the page id. (The
    // trading stack fills 120, 121 and the next-page field 1207 from the
    // session itself.)
    EXPECT_FALSE(bridge->urlCall(Trading(1122, R"([{"F122":"123","1226":5},{"F1207":"P"}])")));
    const std::string first = NextScript();
    int nFunction = 0;
    std::unique_ptr<tradingpeer::RequestSet> set = LastTradingRequest(&nFunction);
    ASSERT_TRUE(set && set->IsOpen());
    EXPECT_EQ(nFunction, 1122);
    // The page may write a field id with or without the leading "F": "F122" and "1226" both arrive
    // under their bare numbers, and the separate objects of the array end up in one request.
    EXPECT_EQ(set->Get(122), "123");
    EXPECT_EQ(set->Get(1226), "5");
    EXPECT_EQ(set->Get(362), "P1");
    EXPECT_EQ(set->Get(361), "1,KCB,GZ,CYBXG,BJS,#0300000100#,");
    // The page passed no 134, yet the centre receives the account's password in it.
    EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
    const CValue firstArray = TradeArray(first, "cb(\"f1\",\"ids:1122\",\"0\",");
    ASSERT_TRUE(firstArray.IsArray()) << first;
    EXPECT_EQ(firstArray.At(0).Count(), 5u);

    // The holder rows of the account: status row, "F" ids, eight-entry
    // descriptions, one row per holder account with every field.
    EXPECT_FALSE(bridge->urlCall(Trading(1122, R"([{"F1207":"P"}])")));
    const CValue array = TradeArray(NextScript(), "cb(\"f1\",\"ids:1122\",\"0\",");
    ASSERT_TRUE(array.IsArray());
    ASSERT_GE(array.Count(), 3u);
    const CValue& status = array.At(0);
    ASSERT_EQ(status.Count(), 5u);
    EXPECT_EQ(status.At(0).AsText(), "0");
    // The first three elements are the status row, the ids and the descriptions, so an array of
    // five holds two data rows. The status row's third cell has to give the same count.
    const size_t nRows = array.Count() - 3;
    EXPECT_EQ(status.At(2).AsText(), std::to_string(nRows));
    // Only a loose lower bound; the loop over customer.holders further down demands each holder's
    // code.
    EXPECT_GE(nRows, customer.holders.size() - 1);
    const CValue& ids = array.At(1);
    ASSERT_EQ(array.At(2).Count(), ids.Count());
    // The column of field 123 is looked up by id and not by a fixed position. It stays -1 if the
    // answer lacks the field, and the assertion after the loop stops the test before -1 is cast to
    // a huge index.
    int nCodeColumn = -1;
    for (size_t i = 0; i < ids.Count(); ++i) {
        EXPECT_EQ(ids.At(i).AsText()[0], 'F');
        const CValue& d = array.At(2).At(i);
        ASSERT_EQ(d.Count(), 8u);
        EXPECT_EQ(d.At(0).AsText(), "1122");
        EXPECT_EQ(d.At(1).AsText(), ids.At(i).AsText());
        if (ids.At(i).AsText() == "F123") nCodeColumn = static_cast<int>(i);
    }
    ASSERT_GE(nCodeColumn, 0);
    // A set, because several rows may carry the same code and only presence is checked.
    std::set<std::string> codes;
    for (size_t r = 3; r < array.Count(); ++r) {
        EXPECT_EQ(array.At(r).Count(), ids.Count());
        codes.insert(array.At(r).At(static_cast<size_t>(nCodeColumn)).AsText());
    }
    for (const tradingpeer::DemoHolder& h : customer.holders)
        EXPECT_TRUE(codes.count(h.code)) << h.code;

    // Percent-encoded on request, as a quoted script string.
    EXPECT_FALSE(bridge->urlCall(Trading(1122, R"([{"F1207":"P"}])", "f_UrlEncode")));
    const std::string encoded = NextScript();
    // The 36 characters are the 32 up to and including the third comma, the opening quote and
    // "%5B", the encoded "[" that starts the array.
    EXPECT_EQ(encoded.substr(0, 36), "cb(\"f_UrlEncode\",\"ids:1122\",\"0\",'%5B");

    // A function the centre does not know: the error array.
    EXPECT_FALSE(bridge->urlCall(Trading(4321, R"([{"F122":"1"}])")));
    // The call's head still says "0" for a failed function. The failure shows only in the status
    // row: a first cell other than "0", an error text and a row count of "0", with ids and
    // descriptions empty.
    const CValue failed = TradeArray(NextScript(), "cb(\"f1\",\"ids:4321\",\"0\",");
    ASSERT_TRUE(failed.IsArray());
    ASSERT_EQ(failed.Count(), 3u);
    EXPECT_NE(failed.At(0).At(0).AsText(), "0");
    EXPECT_NE(failed.At(0).At(1).AsText(), "");
    EXPECT_EQ(failed.At(0).At(2).AsText(), "0");
    EXPECT_EQ(failed.At(1).Count(), 0u);
    EXPECT_EQ(failed.At(2).Count(), 0u);

    // A session the stack does not have takes nothing: the error array at
    // once.
    client->sessionid = 9999;
    EXPECT_FALSE(bridge->urlCall(Trading(1122, R"([{"F1207":"P"}])")));
    // The bridge looks at the client's session id on each call, so the changed id takes effect at
    // once. The head keeps "0" here too, and "-1" stands in the status row.
    const CValue unsent = TradeArray(NextScript(), "cb(\"f1\",\"ids:1122\",\"0\",");
    ASSERT_TRUE(unsent.IsArray());
    EXPECT_EQ(unsent.At(0).At(0).AsText(), "-1");
    EXPECT_EQ(unsent.At(0).At(1).AsText(), "请求未能发送");
    // The valid session is restored so that the silence in the next step can only come from the
    // page's origin.
    client->sessionid = static_cast<int32_t>(m_nSession);

    // Other pages send nothing.
    const size_t nBefore = FunctionCalls();
    // The path is the same as the own page's and only the scheme and host differ, so a bridge that
    // judged by path alone would fail here.
    view->LoadUrl("http://qim.local/webApp/app/t/page.html");
    EXPECT_FALSE(bridge->urlCall(Trading(1122, R"([{"F1207":"P"}])")));
    RunFor(0.5);
    EXPECT_TRUE(view->RecordedScripts().empty());
    EXPECT_EQ(FunctionCalls(), nBefore);
}

// A broker trading session takes no named calls (its answers would never
// reach the bridge): the page gets the not-sent array at once, in either
// answer form, and nothing reaches the centre.
TEST_F(WebBridgePeerTest, NamedCallsOnTheTradingSessionAnswerAtOnce) {
    client->mainzjzh()->xyjyflag = 4;
    bridge->hostType = 4;
    // The whole journal is counted, not just function calls, so a message of any kind to the
    // centre would be noticed.
    const size_t nJournal = m_trading.Journal().size();
    const auto named = [](const std::string& form) {
        return "js-frame:Get_Ret;;7;;" + form + ";;qimqq.query;;" + Encoded(R"([{"k":"v"}])") +
               ";;cb;;ids";
    };
    EXPECT_FALSE(bridge->urlCall(named("f1")));
    // Checked straight after urlCall, without running the loop, which proves that the answer is
    // given inside the call.
    ASSERT_EQ(view->RecordedScripts().size(), 1u);
    // A name is no function number, so the head carries "ids:0", and here the head itself has
    // "-1", unlike an unsent numbered function.
    const CValue array = TradeArray(view->RecordedScripts().front(), "cb(\"f1\",\"ids:0\",\"-1\",");
    ASSERT_TRUE(array.IsArray());
    ASSERT_EQ(array.Count(), 3u);
    const std::vector<std::string> status = {"-1", "请求未能发送", "0", "", ""};
    ASSERT_EQ(array.At(0).Count(), status.size());
    for (size_t i = 0; i < status.size(); ++i)
        EXPECT_EQ(array.At(0).At(i).AsText(), status[i]) << i;
    EXPECT_EQ(array.At(1).Count(), 0u);
    EXPECT_EQ(array.At(2).Count(), 0u);
    view->ClearRecordedScripts();

    EXPECT_FALSE(bridge->urlCall(named("f_UrlEncode")));
    ASSERT_EQ(view->RecordedScripts().size(), 1u);
    const std::string encoded = view->RecordedScripts().front();
    // The encoded text starts with the same array: %5B%5B%22-1%22 is [["-1" in plain form.
    EXPECT_EQ(encoded.rfind("cb(\"f_UrlEncode\",\"ids:0\",\"-1\",'%5B%5B%22-1%22", 0), 0u)
        << encoded;
    view->ClearRecordedScripts();

    // Each call answers once.
    RunFor(0.5);
    // A second answer delivered later through the loop would show up here.
    EXPECT_TRUE(view->RecordedScripts().empty());
    EXPECT_EQ(m_trading.Journal().size(), nJournal);
}

// The word "passwordstr" inside a page's field values is replaced by the stored trading password,
// but only if the client has isPopJYMMYZ set and a password is stored under its key. Otherwise the
// word goes to the centre unchanged.
TEST_F(WebBridgePeerTest, TheStoredPasswordGoesInAsOneTypedValue) {
    char szLog[1024] = {};
    clibGetLogFilePath(szLog, sizeof(szLog));
    // The password contains "&" and "=" and looks like a further field 120. If it were put into an
    // already joined request text it would split into extra fields; it has to arrive whole within
    // field 122 and, between "x " and " y", within 1226.
    const std::string kPassword = "p&w=1&F120=evil";
    const std::string args = R"([{"F122":"passwordstr","1226":"x passwordstr y"}])";
    struct Row {
        const char* pszWhat;
        bool bPop, bStored;
        std::string f122, f1226;
    } rows[] = {
        {"asked and stored", true, true, kPassword, "x " + kPassword + " y"},
        {"not asked", false, true, "passwordstr", "x passwordstr y"},
        {"nothing stored", true, false, "passwordstr", "x passwordstr y"},
    };
    // The key is read while the client still has broker id 999, and the password is saved under it
    // once for all rows. The rows then choose by broker id whether it is found.
    const std::optional<std::string> key = core->GetJYSessionKey(m_nSession);
    ASSERT_TRUE(key);
    m_bridge->SavePassword(*key, kPassword);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        client->isPopJYMMYZ = r.bPop;
        // Another broker id names another store key, under which nothing is.
        client->qsid = r.bStored ? 999 : 998;
        EXPECT_FALSE(bridge->urlCall(Trading(1122, args)));
        // The answer is awaited first, so that the journal's last request belongs to this row and
        // not to the one before.
        const std::string script = NextScript();
        int nFunction = 0;
        std::unique_ptr<tradingpeer::RequestSet> set = LastTradingRequest(&nFunction);
        ASSERT_TRUE(set && set->IsOpen());
        EXPECT_EQ(set->Get(122), r.f122);
        EXPECT_EQ(set->Get(1226), r.f1226);
        EXPECT_NE(set->Get(120), "evil");
        // The password goes to the centre only; the script handed to the page must not contain it.
        EXPECT_EQ(script.find(kPassword), std::string::npos);
    }
    if (szLog[0] != '\0') {
        // The request must not leave the password in the log either. The check is left out if
        // there is no log path.
        EXPECT_EQ(ScratchDir::Read(szLog).find(kPassword), std::string::npos);
    }
}

// WEB.echo returns its option, so each script shows both how the argument was sent and how the
// answer was escaped. Text that names no session, or "HQSession", travels on the information
// session like "FWSession".
TEST_F(WebBridgePeerTest, TqlCallsOnTheInformationSession) {
    auto tql = [](const std::string& args, const std::string& form = "f1",
                  const std::string& name = "WEB.echo") {
        return "qim-frame:CallTQL;;" + form + ";;" + name + ";;" + Encoded(args) + ";;cb";
    };
    // In the plain form an apostrophe becomes &apos;, CR LF one <br>, a tab two &nbsp;, "TapEvent"
    // becomes "click", a backslash is doubled and "</" becomes "<\/" so that the answer cannot end
    // the page's script block. Escaping comes before Base64: aXQmYXBvcztz decodes to it&apos;s,
    // not to it's. Line breaks and tabs typed raw into the JSON are accepted and give the same
    // result as escaped ones.
    struct Row {
        const char* pszWhat;
        std::string url;
        std::string script;
    } rows[] = {
        {"text option, HQSession still type 9",
         tql(R"({"SessionType":"HQSession","TQLParam":"it's\r\nA\tTapEvent\\q"})"),
         "cb(\"f1\",\"WEB.echo\",\"0\",'it&apos;s<br>A&nbsp;&nbsp;click\\\\q')"},
        {"typed line breaks and tabs", tql("{\"TQLParam\":\"a\r\nb\tc\"}"),
         "cb(\"f1\",\"WEB.echo\",\"0\",'a<br>b&nbsp;&nbsp;c')"},
        {"object option as compact JSON",
         tql(R"({"SessionType":"FWSession","TQLParam":{"k":"v'w","n":[1,2]}})"),
         "cb(\"f1\",\"WEB.echo\",\"0\",'{\"k\":\"v&apos;w\",\"n\":[1,2]}')"},
        {"percent-encoded", tql(R"({"TQLParam":"a b"})", "x_UrlEncode"),
         "cb(\"x_UrlEncode\",\"WEB.echo\",\"0\",'a%20b')"},
        {"Base64", tql(R"({"TQLParam":"it's"})", "x_Base64"),
         "cb(\"x_Base64\",\"WEB.echo\",\"0\",'aXQmYXBvcztz')"},
        {"script breakers", tql("{\"TQLParam\":\"</script>\"}"),
         "cb(\"f1\",\"WEB.echo\",\"0\",'<\\/script>')"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        EXPECT_FALSE(bridge->urlCall(r.url));
        EXPECT_EQ(NextScript(), r.script);
    }
    // An error keeps its text.
    EXPECT_FALSE(bridge->urlCall(tql(R"({"TQLParam":"x'"})", "f1", "WEB.fail")));
    const std::string error = NextScript();
    // The first 20 characters end just after the quote that opens the error code, so the two
    // characters at offset 20 would be 0" if the call had succeeded.
    EXPECT_EQ(error.substr(0, 20), "cb(\"f1\",\"WEB.fail\",\"");
    EXPECT_EQ(error.find("&apos;"), std::string::npos);
    EXPECT_NE(error.substr(20, 2), "0\"");

    // The trading session and unreadable arguments send nothing; the echo
    // after them is the next answer.
    const size_t nEchoes = NamedCalls("WEB.echo");
    // Neither this call nor the unreadable one reports anything to the page. If one had been sent,
    // its answer would come before "after" or the count of echoes would rise by more than one.
    EXPECT_FALSE(bridge->urlCall(tql(R"({"SessionType":"JYSession","TQLParam":"no"})")));
    EXPECT_FALSE(bridge->urlCall(tql("not json")));
    EXPECT_FALSE(bridge->urlCall(tql(R"({"TQLParam":"after"})")));
    EXPECT_EQ(NextScript(), "cb(\"f1\",\"WEB.echo\",\"0\",'after')");
    EXPECT_EQ(NamedCalls("WEB.echo"), nEchoes + 1);
}

TEST_F(WebBridgePeerTest, NewShareCounts) {
    std::vector<peer::CombRow> one(1);
    // The three counts share one number, three decimal digits to each: 7003021 is 7 | 003 | 021,
    // which the page gets as SGSL 7, XGSL 3 and ZQSL 21.
    one[0] = {1, "999999", "", {7003021}};
    ASSERT_EQ(m_peer.Command("func 4651 hex=" + Hex(peer::CombAnswer(0x400000, 0, 1, one))), "ok");
    EXPECT_FALSE(bridge->urlCall("qim-frame:WebCall;;f1;;qimXgslReq;;" +
                                 Encoded(R"({"OpenParam":{"Target":"0"}})") + ";;cb"));
    EXPECT_EQ(NextScript(),
              "cb(\"f1\",\"qimXgslReq\",\"0\",'{\"SGSL\":7,\"XGSL\":3,\"ZQSL\":21}')");
    const std::vector<peer::JournalEntry> sent = Redirects(4651);
    ASSERT_FALSE(sent.empty());
    // The request asks for code 999999, which stands at offset 26 of the body, although the page
    // named no security.
    EXPECT_EQ(sent.back().body.substr(26, 6), "999999");
}

TEST_F(WebBridgePeerTest, XmlBlocksOfTheCurrentSecurity) {
    // The page's call names only the block; the security comes from these two fields of the
    // bridge.
    bridge->curcode = "600000";
    bridge->cursetcode = 1;
    std::string gb;
    platform::EncodeText("浦发银行成立于1992年。", platform::TextEncoding::kGb18030, &gb);
    // The text starts at byte 27 of the answer and its stated length must fit in what follows:
    // with 30 bytes, 27 + 3 fits and gives "abc", while length 4 would need 31 and gives an empty
    // text. The length counts GB18030 bytes, not characters. Zero length, a zero first byte and an
    // answer shorter than 27 bytes also give an empty text, and the page's function is still
    // called.
    struct Row {
        const char* pszWhat;
        std::string answer;
        std::string script;
    } rows[] = {
        {"text", XmlBlockAnswer(static_cast<uint32_t>(gb.size()), gb, 27 + gb.size()),
         "onBlock(\"\",\"\",\"\",'浦发银行成立于1992年。')"},
        {"30 bytes, length 3", XmlBlockAnswer(3, "abc", 30), "onBlock(\"\",\"\",\"\",'abc')"},
        {"30 bytes, length 4", XmlBlockAnswer(4, "abc", 30), "onBlock(\"\",\"\",\"\",'')"},
        {"length 0", XmlBlockAnswer(0, "abc", 30), "onBlock(\"\",\"\",\"\",'')"},
        {"empty first text byte", XmlBlockAnswer(3, std::string("\0bc", 3), 30),
         "onBlock(\"\",\"\",\"\",'')"},
        {"shorter than 27", XmlBlockAnswer(3, "", 26), "onBlock(\"\",\"\",\"\",'')"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        // Replaces the answer scripted for the previous row, so it has to be sent before the call.
        ASSERT_EQ(m_peer.Command("func 4632 hex=" + Hex(r.answer)), "ok");
        EXPECT_FALSE(bridge->urlCall("js-frame:onBlock;;0;;0;;公司概况;;x;;x;;x"));
        EXPECT_EQ(NextScript(), r.script);
        const std::vector<peer::JournalEntry> sent = Redirects(4632);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().body, QimWebViewHelp::XmlBlockRequest("600000", 1, "公司概况"));
        // The line above compares with the same helper that could have changed along with the
        // bridge; the fixed 49 bytes would still catch a change in the request's size.
        EXPECT_EQ(sent.back().body.size(), 49u);
    }
}

// The quote cluster's first host reports itself nearly full, so the quote
// session stands on its second: the page's host placeholders name the host
// the session is connected to, not the first one configured.
class WebBridgeSecondHostPeerTest : public WebBridgePeerTest {
protected:
    // Host 100.1 reports 99 of 100 places taken, which makes the session choose 100.2.
    std::string QuoteScenario() override {
        return "cluster 100 hosts=2\nhost 100.1 max=100 cur=99\ncluster 500\n";
    }
};

TEST_F(WebBridgeSecondHostPeerTest, PlaceholdersNameTheConnectedQuoteHost) {
    const unsigned short nPort = m_peer.Port("100.2");
    ASSERT_NE(nPort, 0);
    // With equal ports the test could not tell which host the placeholder named.
    ASSERT_NE(m_peer.Port("100.1"), nPort);
    EXPECT_EQ(QimWebViewHelp::modifyURL("http://#HQIP#:#HQPORT#/a?h=#STATUSHEIGHT#", &m_sdk),
              "http://127.0.0.1:" + std::to_string(nPort) + "/a?h=20");
}

// quote_peer's market mode answers the blocks of its generated securities.
class WebBridgeMarketPeerTest : public WebBridgePeerTest {
protected:
    std::vector<std::string> QuoteOptions() override { return {"--market"}; }
};

TEST_F(WebBridgeMarketPeerTest, XmlBlocksOfTheGeneratedMarket) {
    // Built with the default seed and count, so that the test works out the same securities as the
    // peer's market mode.
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    const peer::MarketSecurity& index = walk.Securities().front();
    const peer::MarketSecurity* pStock = nullptr;
    // Picks the first security of market 1 that is no index; once pStock is set, later matches
    // keep it. It points into walk's list, so walk has to stay alive.
    for (const peer::MarketSecurity& s : walk.Securities())
        if (!s.bIndex && s.nMarket == 1) pStock = pStock != nullptr ? pStock : &s;
    ASSERT_NE(pStock, nullptr);
    auto block = [](const std::string& text) { return "onBlock(\"\",\"\",\"\",'" + text + "')"; };
    // A block name the peer does not know, and 主营业务 for an index, still call the page's function,
    // with an empty text.
    struct Row {
        const peer::MarketSecurity* pSecurity;
        const char* pszBlock;
        std::string script;
    } rows[] = {
        {pStock, "公司概况", block(quotepeer::XmlBlocks::Text(*pStock, "公司概况"))},
        {pStock, "主营业务", block(quotepeer::XmlBlocks::Text(*pStock, "主营业务"))},
        // A web engine hands the name on percent-encoded.
        {pStock, "%E5%85%AC%E5%8F%B8%E6%A6%82%E5%86%B5",
         block(quotepeer::XmlBlocks::Text(*pStock, "公司概况"))},
        {pStock, "其他", block("")},
        {&index, "公司概况", block(quotepeer::XmlBlocks::Text(index, "公司概况"))},
        {&index, "主营业务", block("")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pSecurity->code + " " + r.pszBlock);
        bridge->curcode = r.pSecurity->code;
        bridge->cursetcode = static_cast<uint64_t>(r.pSecurity->nMarket);
        EXPECT_FALSE(
            bridge->urlCall(std::string("js-frame:onBlock;;0;;0;;") + r.pszBlock + ";;x;;x;;x"));
        EXPECT_EQ(NextScript(), r.script);
    }
    // Makes sure that the expected text is not itself empty, since the first row would then also
    // pass on an empty answer.
    EXPECT_NE(quotepeer::XmlBlocks::Text(*pStock, "公司概况"), "");
}

}  // namespace

// The assessment page's trading calls on the account's session: the page's
// fields before the standard ones (120 the login account, no 361 or 362),
// each answer to its own call's callback, and function texts that are no
// short decimal number sending nothing.
TEST_F(WebBridgePeerTest, AssessmentPageTradingCalls) {
    const std::string folder = QimUtil::GetHomePath() + "webApp/app/sdx";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ASSERT_TRUE(ScratchDir::Write(folder + "/fxcp.html", "<p>ours</p>"));
    // The file is written before the page is made, because ShowsOwnPage() has to find the home's
    // own fxcp.html shown.
    tk::TRef<QimWebViewController_fxcp> page = tk::MakeRef<QimWebViewController_fxcp>(
        QimWebViewController_fxcp::kPagePath, client, &m_sdk);
    page->View();
    ASSERT_TRUE(page->ShowsOwnPage());
    QimWebView* pView = page->webView();
    const auto call = [](const std::string& func, const std::string& args, const std::string& cb) {
        return "qim-frame:CallTQL;;f1;;" + func + ";;" + Encoded(args) + ";;" + cb;
    };
    const std::string args =
        R"({"SessionType":"JYSession","JYParam":[{"F120":"page","F122":"x1"},{"F1207":"P"}]})";
    const size_t nBefore = FunctionCalls();
    // Both calls go out before the loop runs. m_webParam then holds only "second", so each answer
    // has to bring its own callback along; taking it from m_webParam would call "second" twice.
    EXPECT_FALSE(page->urlCall(call("1122", args, "first")));
    EXPECT_FALSE(page->urlCall(call("1122", args, "second")));
    ASSERT_TRUE(RunUntil([&] { return pView->RecordedScripts().size() >= 2; }));
    std::vector<std::string> scripts = pView->RecordedScripts();
    pView->ClearRecordedScripts();
    // The two answers may come in either order. Sorting puts "first" before "second", so the
    // checks do not depend on it.
    std::sort(scripts.begin(), scripts.end());
    // The array arrives as a quoted string here, unlike the bare array in the bridge's plain form.
    EXPECT_EQ(scripts[0].rfind("first(\"f1\",\"1122\",\"0\",'[[\"0\"", 0), 0u) << scripts[0];
    EXPECT_EQ(scripts[1].rfind("second(\"f1\",\"1122\",\"0\",'[[\"0\"", 0), 0u) << scripts[1];
    EXPECT_EQ(page->m_webParam().callBackFun, "second");
    int nFunction = 0;
    std::unique_ptr<tradingpeer::RequestSet> set = LastTradingRequest(&nFunction);
    ASSERT_TRUE(set && set->IsOpen());
    EXPECT_EQ(nFunction, 1122);
    // (120 is the session's own in the trading stack, as for the bridge.)
    EXPECT_EQ(set->Get(122), "x1");
    EXPECT_EQ(set->Get(361), "");
    EXPECT_EQ(set->Get(362), "");
    EXPECT_EQ(FunctionCalls(), nBefore + 2);
    // Function texts that could add fields, or too long: nothing is sent.
    for (const char* func : {"1122&120=x", "1234567890", "", "-5"})
        EXPECT_FALSE(page->urlCall(call(func, args, "cb"))) << func;
    // A session type other than the trading one sends no function call either, even with a valid
    // function number.
    EXPECT_FALSE(page->urlCall(call("1122", R"({"SessionType":"ZXSession"})", "cb")));
    RunFor(0.5);
    EXPECT_EQ(FunctionCalls(), nBefore + 2);
    EXPECT_TRUE(pView->RecordedScripts().empty());
}

// The assessment page's upload to the user-service file session (type 6)
// logged in to tfs_peer: the name "BRKBSDXFILE" becomes the account and the
// wall time's stamp under "BRKB|SDX|", and the file arrives whole.
class FxcpFilesPeerTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        ASSERT_TRUE(m_tfs.Start({PacketKeyOption(), "--file-block=1000"}));
        // The peer's port is known only once it runs, and the host list and settings have to be
        // written before Init.
        WriteHosts(ClusterXml("60", m_tfs.Port()));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        CValue dict = CValue::Dictionary();
        dict.Set("TOKEN", CValue::Text("tok-acct"));
        auto rec = std::make_shared<bridge_fixture::Recorder>();
        // The login returns the session type it used. It must be kFileSession, the one the page
        // uploads on, and "60" must match the cluster id in the host list.
        ASSERT_EQ(m_bridge->TPSerLoginWithDict(dict, bridge_fixture::RecordTo(rec), "60"),
                  QimWebViewController_fxcp::kFileSession);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        qim::mobile::ISession* pSession =
            SessionMgr::Instance().GetSession(QimWebViewController_fxcp::kFileSession);
        ASSERT_NE(pSession, nullptr);
        ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        m_sdk.pSession = m_bridge.get();
    }
    void TearDown() override {
        // The sessions are closed while the file peer is still running, and only then is the peer
        // stopped.
        SessionMgr::DestroyInstance();
        m_tfs.Stop();
        BridgeTest::TearDown();
    }

    TfsPeer m_tfs;
    SessionSdk m_sdk;
};

TEST_F(FxcpFilesPeerTest, UploadNamesTheAccountAndTheClocksTime) {
    WallClock clock;
    clock.nWall = 1767317400;  // 2026-01-02 01:30:00 UTC
    // Declared after the clock so that it is destroyed first; the replaced time source is gone
    // before the clock it points to.
    ClockGuard guard(&clock);
    // The stamp is local time, in whatever zone the test runs.
    const auto wall = static_cast<time_t>(clock.nWall.load());
    std::tm local{};
    localtime_r(&wall, &local);
    // Fourteen digits and the closing zero need 15 bytes. In UTC the stamp would read
    // 20260102013000.
    char szStamp[16];
    std::strftime(szStamp, sizeof(szStamp), "%Y%m%d%H%M%S", &local);
    const std::string home = QimUtil::GetHomePath();
    std::error_code ec;
    std::filesystem::create_directories(home + "webApp/app/sdx", ec);
    std::filesystem::create_directories(home + "user", ec);
    ASSERT_TRUE(ScratchDir::Write(home + "webApp/app/sdx/fxcp.html", "<p>ours</p>"));
    const std::string answers = R"({"level":3,"answers":[1,2,3]})";
    ASSERT_TRUE(ScratchDir::Write(home + "user/fxcp.json", answers));
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->inputsave.account = std::string("8800123");
    tk::TRef<QimWebViewController_fxcp> page = tk::MakeRef<QimWebViewController_fxcp>(
        QimWebViewController_fxcp::kPagePath, client, &m_sdk);
    page->View();
    ASSERT_TRUE(page->ShowsOwnPage());
    QimWebView* pView = page->webView();
    // LocalFile is relative to the home. The page gives only the fixed remote name; the account
    // and the time are added on this side.
    EXPECT_FALSE(page->urlCall(
        "qim-frame:WebCall;;f1;;qimUploadFile;;" +
        Encoded(R"({"RemoteFile":"BRKBSDXFILE","LocalFile":"user/fxcp.json"})") + ";;cb"));
    ASSERT_TRUE(RunUntil([&] { return !pView->RecordedScripts().empty(); }));
    const std::string script = pView->RecordedScripts().front();
    EXPECT_EQ(script.rfind("cb(\"f1\",\"qimUploadFile\",\"0\",", 0), 0u) << script;
    EXPECT_NE(script.find("LOCALFILE"), std::string::npos) << script;
    // The "|" parts of the remote name become folders at the peer, so in UTC the file is
    // BRKB/SDX/8800123_20260102013000.html. It ends in .html although it holds the JSON unchanged.
    EXPECT_TRUE(ScratchDir::Read(m_tfs.FilesRoot() + "BRKB/SDX/8800123_" + szStamp + ".html") ==
                answers);
    // The answer also carries the generated name, which the page could not know beforehand.
    EXPECT_NE(script.find(std::string("8800123_") + szStamp), std::string::npos) << script;
}
