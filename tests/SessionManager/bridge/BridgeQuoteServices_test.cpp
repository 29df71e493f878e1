// The bridge's quote services on the real core: options, subscriptions to
// the real quote maintenance service, the level-2 delegate's rules, the
// exchange rate and the answer cache's quote answers (the real "DataCache"
// on its "CacheData.db", filled by redirects through quote_peer).
#include <gtest/gtest.h>

#include <cstring>

#include "SessionManager/AppCore.h"
#include "SessionManager/CryptoService.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/OpenSslOracle.h"
#include "ui/util/BreedType.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class StreamDelegate : public qim::bridge::QimSZCloudeSDKProtocol {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector.rfind("DelegateHQStream", 0) == 0;
    }
    bool DelegateHQStreamSubscribeStock(const std::string& code, int64_t setcode, uint64_t target,
                                        int type, const SessionCallParamPtr&) override {
        calls.push_back("sub " + code + " " + std::to_string(setcode) + " " +
                        std::to_string(target) + " " + std::to_string(type));
        return true;
    }
    bool DelegateHQStreamUnSubscribeStock(const std::string& code, int64_t setcode, uint64_t target,
                                          int type, const SessionCallParamPtr&) override {
        calls.push_back("unsub " + code + " " + std::to_string(setcode) + " " +
                        std::to_string(target) + " " + std::to_string(type));
        return true;
    }
    void DelegateHQStreamSetNotify(const qim::bridge::PushNotifyParam&) override {
        calls.push_back("notify");
    }
    std::vector<std::string> calls;
};

CValue Msg(const char* pszType, const char* pszKey = nullptr, CValue value = CValue(),
           const char* pszKey2 = nullptr, CValue value2 = CValue()) {
    CValue d = CValue::Dictionary();
    d.Set("MSGTYPE", CValue::Text(pszType));
    if (pszKey != nullptr) d.Set(pszKey, std::move(value));
    if (pszKey2 != nullptr) d.Set(pszKey2, std::move(value2));
    return d;
}

std::string UpperHex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

class BridgeQuoteServicesTest : public BridgeTest {
protected:
    // The core with the quote maintenance and the answer cache in use.
    void StartCore(const std::string& scenario, const std::string& extra = "") {
        StartPeer("cluster 100\n" + scenario);
        WriteConfig("[Frame]\n",
                    "{\"Public\":{\"UseHQDataMaintain\":1,\"UserNewCache\":1" + extra + "}}");
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
    void OpenQuote() {
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
        ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
    }
    bool Kept(const std::string& key) {
        qim::mobile::IDataService* p =
            SessionMgr::Instance().AppCore().CreateService(nullptr, "HQDataMaintainSvr");
        return p != nullptr && p->GetOpt("IfSubscribeStock", key.c_str()) == 0;
    }
};

}  // namespace

TEST_F(BridgeQuoteServicesTest, OptionsAnswerTheirTables) {
    StartCore("", ",\"PhoneTokenCode\":\"042\"");
    struct Case {
        CValue ask;
        const char* pszKey;  // null: the answer is null
        CValue expected;
    } cases[] = {
        {Msg("GETSCJC", "PARAM0", CValue::Integer(47)), "SCJC",
         CValue::Text(GetMarketShortCode(47))},
        {Msg("GETBIGSCTYPE", "PARAM0", CValue::Text("1"), "PARAM1", CValue::Text("600000")), "TYPE",
         CValue::Integer(GetBigMarketType(1))},
        {Msg("ISSUPPORTTCAPI"), "ISSUPPORTTCAPI", CValue::Text("1")},
        {Msg("GETIFCONNECTED", "PARAM0", CValue::Integer(0)), "RESULT", CValue::Bool(false)},
        {Msg("GETIFLOGINED", "PARAM0", CValue::Integer(9)), "RESULT", CValue::Bool(false)},
        {Msg("GETIFLOGINONCE", "PARAM0", CValue::Integer(0)), "RESULT", CValue::Bool(false)},
        {Msg("GETLASTSUBSCRIBESTOCK"), nullptr, CValue()},
        {Msg("NOSUCHTYPE"), nullptr, CValue()},
        {CValue::Dictionary(), nullptr, CValue()},
    };
    for (const Case& c : cases) {
        CValue got = m_bridge->GetOption(c.ask);
        SCOPED_TRACE(c.ask.Get("MSGTYPE").AsText());
        if (c.pszKey == nullptr) {
            EXPECT_TRUE(got.IsNull());
            continue;
        }
        ASSERT_EQ(got.Count(), 1u);
        EXPECT_EQ(got.Get(c.pszKey), c.expected);
    }
    // The cluster ids of the engine configuration.
    CValue ids = m_bridge->GetOption(Msg("GETALLCLUSTERID"));
    ASSERT_EQ(ids.Get("CLUSTERID").Count(), 1u);

    // Once connected and logged in, the flags say so.
    OpenQuote();
    for (const char* psz : {"GETIFCONNECTED", "GETIFLOGINED", "GETIFLOGINONCE"})
        EXPECT_TRUE(
            m_bridge->GetOption(Msg(psz, "PARAM0", CValue::Integer(0))).Get("RESULT").AsBool())
            << psz;

    // Level-1 forcing on and off; unknown commands change nothing.
    m_bridge->SetOption(Msg("SETFORCETARGETL1"));
    EXPECT_TRUE(m_bridge->IsForceTargetL1());
    EXPECT_EQ(m_bridge->ChangeTarget(4), 0u);
    m_bridge->SetOption(Msg("NOSUCHTYPE"));
    EXPECT_TRUE(m_bridge->IsForceTargetL1());
    m_bridge->SetOption(Msg("UNSETFORCETARGETL1"));
    EXPECT_FALSE(m_bridge->IsForceTargetL1());
    EXPECT_EQ(m_bridge->ChangeTarget(4), 4u);
    m_bridge->SetOption(Msg("SETLOGLEVEL"));
    m_bridge->SetOption(Msg("CLEARCACHE"));
    m_bridge->SetOption(Msg("ZXGAUTOSYNC_CHANGE"));  // no user-service login: nothing
}

TEST_F(BridgeQuoteServicesTest, PhoneTokenIsTheBlowfishTextOfTheConfiguredClientCode) {
    ASSERT_TRUE(oracle::LoadProviders());
    for (const char* pszCode : {static_cast<const char*>(nullptr), "042"}) {
        SessionMgr::DestroyInstance();
        SessionMgr::CreateInstance();
        m_peer.Stop();
        StartCore("", pszCode != nullptr ? std::string(",\"PhoneTokenCode\":\"") + pszCode + "\""
                                         : std::string());
        const std::string code = pszCode != nullptr ? pszCode : "001";
        char szKey[260];
        const int nKey = qim::mobile::CryptoGetBlowfishKeyText(szKey, sizeof(szKey));
        const std::string text = "13800138000__" + code + "__end";
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.resize(text.size() / 8 * 8 + 8, 0);
        bforacle::Cipher::Keyed(szKey, static_cast<size_t>(nKey))
            .Encrypt(bytes.data(), bytes.size());
        CValue got =
            m_bridge->GetOption(Msg("GETTOKENBYPHONE", "PARAM0", CValue::Text("13800138000")));
        EXPECT_EQ(got.Get("TOKEN").AsText(), UpperHex(bytes)) << code;
    }
}

TEST_F(BridgeQuoteServicesTest, SubscriptionsChangeTheKeptStocksAndReachTheDelegate) {
    StartCore("");
    OpenQuote();
    auto delegate = std::make_shared<StreamDelegate>();
    m_bridge->SetSZCloudeSDKNotify(delegate);
    m_bridge->HQDataMaintainSubscribeStock("600000", 1, 0);
    EXPECT_TRUE(Kept("600000,1"));
    m_bridge->HQDataMaintainUnSubscribeStock("600000", 1);
    EXPECT_FALSE(Kept("600000,1"));
    m_bridge->HQDataMaintainSubscribeStock("", 1);  // nothing for an empty code
    EXPECT_FALSE(Kept(",1"));
    // The extended form: recorded, kept, and market 1 with server type 1
    // goes to the delegate as well.
    CValue param = CValue::Dictionary();
    param.Set("View", CValue::Text("v1"));
    m_bridge->HQDataMaintainSubscribeStockEx("000001", 0, 1, param);
    m_bridge->HQDataMaintainSubscribeStockEx("600036", 1, 2, CValue());
    m_bridge->HQDataMaintainSubscribeStockEx("600519", 1, 1, CValue());
    EXPECT_TRUE(Kept("000001,0"));
    EXPECT_TRUE(Kept("600519,1"));
    CValue last = m_bridge->GetOption(Msg("GETLASTSUBSCRIBESTOCK"));
    EXPECT_EQ(last.Get("ZQCODE").AsText(), "600519");
    EXPECT_EQ(last.Get("ZQSETCODE").AsInteger(), 1);
    // Market 1 unsubscriptions reach the delegate even with an empty code.
    m_bridge->HQDataMaintainUnSubscribeStock("", 1);
    m_bridge->HQDataMaintainUnSubscribeStock("000001", 0);
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"unsub 600000 1 4 0", "sub 600519 1 4 0", "unsub  1 4 0"}));
    EXPECT_TRUE(m_bridge->HQStreamSubscribeStock("600000", 1, 4, 0, nullptr));
    m_bridge->SetHQStreamNotify({});
    EXPECT_EQ(delegate->calls.back(), "notify");
    m_bridge->SetSZCloudeSDKNotify(nullptr);
    EXPECT_FALSE(m_bridge->HQStreamSubscribeStock("600000", 1, 4, 0, nullptr));
    EXPECT_FALSE(m_bridge->HQStreamUnSubscribeStock("600000", 1, 4, 0, nullptr));
    // The rate of a fresh service, with four decimals.
    const std::string rate = m_bridge->GetHK2RMBRate();
    EXPECT_EQ(rate.size() - rate.find('.'), 5u) << rate;
}

TEST_F(BridgeQuoteServicesTest, CachedAnswersComeFromTheAnswerCacheOnALaterPass) {
    // Target 1 answers 40,959 bytes, target 2 40,960.
    const std::string fits(40959, 'a');
    const std::string over(40960, 'b');
    StartCore("func 4650@1 hex=" + peer::ToHex(fits) +
              " zip\nfunc 4650@2 hex=" + peer::ToHex(over) + " zip\n");
    OpenQuote();
    peer::RecordWriter w(40);
    w.U16(0, 4650);
    w.Int16(2, 1);
    w.Bytes(4, "600000");
    auto rec = std::make_shared<Recorder>();
    qim::bridge::HQCacheReqParam req;
    req.pageID = 1;
    for (int nTarget : {1, 2})
        ASSERT_EQ(m_bridge->CallRedirectJob(4650, nTarget, 0, CValue::Bytes(w.Data()), req, 0, 0,
                                            RecordTo(rec)),
                  1);
    ASSERT_TRUE(RunUntil([&] { return rec->calls.size() == 2; }));

    auto got = std::make_shared<Recorder>();
    auto ask = [&](const std::string& code, int nTarget, CValue param) {
        CValue dict = CValue::Dictionary();
        dict.Set("ZQCODE", CValue::Text(code));
        dict.Set("ZQSETCODE", CValue::Integer(1));
        dict.Set("TARGET", CValue::Integer(nTarget));
        dict.Set("FUNCID", CValue::Text("4650"));
        EXPECT_EQ(m_bridge->GetHQCacheData(dict, RecordTo(got, std::move(param))), 1);
    };
    ask("600000", 1, CValue::Text("fits"));
    ask("600000", 2, CValue::Text("over"));
    ask("600001", 1, CValue::Text("none"));
    ask(std::string(70, '6'), 1, CValue::Text("long"));
    // Never before the request has returned.
    EXPECT_TRUE(got->calls.empty());
    ASSERT_TRUE(RunUntil([&] { return got->calls.size() == 4; }));
    std::map<std::string, CValue> by;
    for (const Recorder::Call& c : got->calls)
        by[c.second.AsText()] = c.first;
    EXPECT_EQ(by["fits"].Get("ERR_CODE").AsInteger(), 0);
    EXPECT_EQ(by["fits"].Find("ERR_INFO"), nullptr);
    EXPECT_EQ(by["fits"].Get("KEY_DATA").AsText(), fits);
    for (const char* psz : {"over", "none", "long"}) {
        EXPECT_EQ(by[psz].Get("ERR_CODE").AsInteger(), 100) << psz;
        EXPECT_EQ(by[psz].Get("ERR_TYPE").AsInteger(), 100) << psz;
        EXPECT_EQ(by[psz].Get("ERR_INFO").AsText(),
                  "\xe5\x8f\x96\xe7\xbc\x93\xe5\xad\x98\xe6\x95\xb0\xe6\x8d\xae\xe5\xa4\xb1\xe8\xb4"
                  "\xa5")
            << psz;
        EXPECT_EQ(by[psz].Find("KEY_DATA"), nullptr) << psz;
    }
}
