// The logged-in account's requests against trading_peer's demo trading
// centre (--market) through the real bridge: the holder query read into the
// demo holder rows by the answer parser, the suitability check 140 with
// each of the centre's answers, and the token request 5010.
#include <gtest/gtest.h>

#include <filesystem>

#include "SessionManager/bridge/SessionMgr.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/ParseRecv.h"

namespace {

using tradecore_test::LastRequest;
constexpr const char* kClientMarketDict = "trading_market_dict.xml";

// The demo login as the run command will set it: an account of its own and
// a password with "&", "=" and "%", sent escaped; the answer's rows are the
// customer number's and the three fund accounts'.
TEST_F(ClientInfoPeerTest, DemoLoginGivesTheDemoAccounts) {
    const std::string account =
        TradingPeer::AccountFileOption(m_home.DataHome() + "trading-demo", "DEMO01", "p&w=1%x");
    ASSERT_FALSE(account.empty());
    StartTradingPeer({"--market=58", account});
    auto connected = std::make_shared<bridge_fixture::Recorder>();
    const int64_t nId = m_bridge->TCJYConnectSession(bridge_fixture::RecordTo(connected), "102");
    ASSERT_NE(nId, 0);
    ASSERT_TRUE(RunUntil([&] { return !connected->calls.empty(); }));
    m_bridge->TCJYSetBranchID(tradingpeer::kBranchId, static_cast<int>(nId));
    m_bridge->TCJYSetCliType("1", static_cast<int>(nId));
    const CValue answer = Call([&](SessionCallParamPtr cb) {
        return m_bridge->TCJYCall5xHCheck(0, "F120=DEMO01&F134=p%26w%3D1%25x&F125=0",
                                          static_cast<int>(nId), std::move(cb));
    });
    ParseRecv parsed;
    ASSERT_EQ(parsed.parseit(answer), 0) << parsed.psErrorData.value_or("");
    ASSERT_EQ(parsed.nrownum, 4);
    EXPECT_EQ(parsed.getFieldData(0, 120), customer.number);
    EXPECT_EQ(parsed.getFieldData(0, 125), "9");
    EXPECT_EQ(parsed.getFieldData(0, 281), "2");
    for (int i = 1; i < 4; ++i) {
        const tradingpeer::DemoFundAccount& f = customer.funds[static_cast<size_t>(i - 1)];
        EXPECT_EQ(parsed.getFieldData(i, 120), f.account);
        EXPECT_EQ(parsed.getFieldData(i, 1224), std::to_string(f.nCurrency));
        EXPECT_EQ(parsed.getFieldData(i, 281), std::to_string(f.nCredit));
    }
}

TEST_F(ClientInfoPeerTest, HolderQueryGivesTheDemoHolders) {
    Start({});
    std::unique_ptr<IXCommon> ix = core->Create5XCommon(m_nSession, 0);
    ASSERT_TRUE(ix);
    ix->SetItemValue2(1207, std::string("P"), 0);
    const CValue answer = Send(1122, std::move(ix));
    ASSERT_EQ(answer.Get("ERR_CODE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    ParseRecv parsed;
    ASSERT_EQ(parsed.parseit(answer), 0) << parsed.psErrorData.value_or("");
    ASSERT_EQ(static_cast<size_t>(parsed.nrownum), customer.holders.size());
    for (size_t i = 0; i < customer.holders.size(); ++i) {
        SCOPED_TRACE(i);
        const tradingpeer::DemoHolder& h = customer.holders[i];
        const auto nRow = static_cast<int64_t>(i);
        EXPECT_EQ(parsed.getFieldData(nRow, 123), h.code);
        EXPECT_EQ(parsed.getFieldData(nRow, 125), std::to_string(h.nKind));
        EXPECT_EQ(parsed.getFieldData(nRow, 121), h.fund);
        EXPECT_EQ(parsed.getFieldData(nRow, 173), h.seat);
        EXPECT_EQ(parsed.getFieldData(nRow, 281), std::to_string(h.nCredit));
        EXPECT_EQ(parsed.getFieldData(nRow, 246), h.bound);
    }
}

// Each answer of the centre against the jump switch; the popup's text is the
// tip between the markers.
TEST_F(ClientInfoPeerTest, SuitabilityCheckAnswers) {
    struct Case {
        const char* pszRisk;
        bool bJump;
        int64_t nFlag;
        std::vector<std::string> posts;
    } cases[] = {
        {"0", true, 2, {"MSG_FXCP_NOEVALUATE"}},
        {"3", true, 1, {"MSG_FXCP_EXPIRED"}},
        {"1", true, 0, {}},
        {"T", false, 0, {std::string("MSG_POPUP_INFO:") + tradingpeer::kMarketRiskTip}},
        {"1", false, 0, {}},  // a short 149 without the markers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszRisk) + (c.bJump ? " jump" : ""));
        Start({std::string("--market-risk=") + c.pszRisk});
        core->isFxcpJump = c.bJump;
        client->FetchFXCPflag(*core, m_bridge.get(), 0);
        int nFunction = 0;
        ASSERT_TRUE(RunUntil([&] {
            auto set = LastRequest(m_trading, &nFunction, kClientMarketDict);
            return set && nFunction == 140;
        }));
        auto set = LastRequest(m_trading, &nFunction, kClientMarketDict);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(1217),
                  "SDX.CHECK_RISK_ACCOUNT,SDX.CHECK_EFT_CERT,SDX.CHECK_RISK_PRODUCTCODE,SDX.CHECK_"
                  "AUTO_EVALUATION,");
        EXPECT_EQ(set->Get(134, true), tradingpeer::kPassword);
        Barrier();
        EXPECT_EQ(client->fxcpflag, c.nFlag);
        EXPECT_EQ(posted, c.posts);
        Restart();
    }
}

TEST_F(ClientInfoPeerTest, TokenRequestCarriesTheAccount) {
    Start({});
    client->inputsave.hostType = 99;  // the token request only, no binding
    bool bCompleted = false;
    client->tradeAccountBindToPUL(*core, m_bridge.get(), true, [&](bool) { bCompleted = true; });
    int nFunction = 0;
    ASSERT_TRUE(RunUntil([&] {
        auto set = LastRequest(m_trading, &nFunction, kClientMarketDict);
        return set && nFunction == 5010;
    }));
    auto set = LastRequest(m_trading, &nFunction, kClientMarketDict);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Get(1202), "SSO:applysso");
    EXPECT_EQ(set->Get(1228), "2");
    EXPECT_EQ(set->Get(1227), client->TokenRequestJson());
    EXPECT_NE(set->Get(1227).find("\"QIMID\" : \"" + customer.number + "\""), std::string::npos);
    // Host type 99 binds nothing: the completion is never called.
    Barrier();
    EXPECT_FALSE(bCompleted);
}

// The machine-information switch of the system settings, as the bridge
// reads it at its start: the terminal tag in 1235 for 2 and 3, in 1292
// otherwise; the terminal information of the account's session in the
// forms of 0 and 1, the bridge's own text for 2 and 3, the tag alone for 4,
// never with the address marker left in it.
TEST_F(ClientInfoPeerTest, MachineInformationSwitch) {
    struct Case {
        int nMachInfo;
        WORD wTagField;
        const char* pszPrefix;  // of GetJY1292's text; nullptr: not checked
    } cases[] = {
        {0, 1292, "5;"},    {1, 1292, "7;"},    {2, 1235, nullptr},
        {3, 1235, nullptr}, {4, 1292, "verav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMachInfo);
        Start({}, "{\"Public\":{\"MachInfo\":" + std::to_string(c.nMachInfo) + "}}");
        ASSERT_EQ(m_bridge->GetMachFlag2(), c.nMachInfo);
        const CValue answer = Send(1297, core->Create5XCommon3(m_nSession));
        EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
        int nFunction = 0;
        auto set = LastRequest(m_trading, &nFunction, kClientMarketDict);
        ASSERT_TRUE(set);
        EXPECT_EQ(nFunction, 1297);
        EXPECT_EQ(set->Get(c.wTagField), "verav");
        EXPECT_NE(set->Get(c.wTagField == 1235 ? 1292 : 1235), "verav");

        const std::string text = core->GetJY1292(999, static_cast<uint64_t>(m_nSession));
        EXPECT_EQ(text.find("***wwipreplaceflag****"), std::string::npos) << text;
        if (c.pszPrefix != nullptr) {
            EXPECT_EQ(text.rfind(c.pszPrefix, 0), 0u) << text;
        }
        Restart();
    }
}

// The shell's side of the terminal information: the bound phone and the
// device identifier it hands out, and every "getIMEI" ask recorded.
class ImeiShell : public FakeSdkDelegate {
public:
    explicit ImeiShell(SessionMgrBridge* pBridge) : m_pBridge(pBridge) {}
    SessionMgrBridge* GetSessionMgr() override { return m_pBridge; }
    std::string GetBindPhone() override { return "13900001111"; }
    std::optional<CValue> GetParms(const CValue& message) override {
        asks.push_back(message.Get("MSGTYPE").AsText());
        CValue answer = CValue::Dictionary();
        answer.Set("PARAM0", CValue::Text(imei));
        return answer;
    }
    std::string imei;
    std::vector<std::string> asks;

private:
    SessionMgrBridge* m_pBridge;
};

// The terminal information of a login against the per-broker "UseCustomIMEI"
// setting, the new-machine flag and the machine-information switch: the
// shell is asked for its device identifier only with the flag and a setting
// above 0; the phone is the shell's with the flag and the fixed one without;
// the bridge's own text (2) comes back with every address marker replaced by
// the bridge's internet address of type 0.
TEST_F(ClientInfoPeerTest, TerminalInformationTable) {
    struct Case {
        int nMachInfo;
        const char* pszSetting;  // tradecfg.ini's UseCustomIMEI; nullptr: no file
        bool bNewMac;
        const char* pszImei;
        bool bAsked;
        const char* pszPhone;  // field 6 of the forms of 1; nullptr: not that form
    } cases[] = {
        {1, nullptr, true, "IMEI-1", false, "13900001111"},
        {1, "0", true, "IMEI-1", false, "13900001111"},
        {1, "1", true, "IMEI-1", true, "13900001111"},
        {1, "1", true, "", true, "13900001111"},
        {1, "2", false, "IMEI-1", false, "11111111111"},
        {1, "-1", true, "IMEI-1", false, "13900001111"},
        {2, "1", true, "IMEI-1", true, nullptr},
        {2, nullptr, false, "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMachInfo) + " " +
                     (c.pszSetting != nullptr ? c.pszSetting : "-") + (c.bNewMac ? " new" : ""));
        Start({}, "{\"Public\":{\"MachInfo\":" + std::to_string(c.nMachInfo) + "}}");
        if (c.pszSetting != nullptr) {
            std::filesystem::create_directories(Home() + "syscfg/qs0");
            ASSERT_TRUE(ScratchDir::Write(
                Home() + "syscfg/qs0/tradecfg.ini",
                std::string("[TradeBase]\r\nUseCustomIMEI=") + c.pszSetting + "\r\n"));
        }
        ImeiShell shell(m_bridge.get());
        shell.imei = c.pszImei;
        core->SetSysSdkDelegate(&shell);
        core->m_bnewmacflag = c.bNewMac;

        const std::string text = core->GetJY1292(999, static_cast<uint64_t>(m_nSession));
        EXPECT_EQ(shell.asks,
                  c.bAsked ? std::vector<std::string>{"getIMEI"} : std::vector<std::string>{});
        EXPECT_EQ(text.find("***wwipreplaceflag****"), std::string::npos) << text;
        if (c.pszPhone != nullptr) {
            std::vector<std::string> fields;
            for (size_t n = 0, e; (e = text.find(';', n)) != std::string::npos; n = e + 1)
                fields.push_back(text.substr(n, e - n));
            ASSERT_GE(fields.size(), 18u) << text;
            EXPECT_EQ(fields[0], "7");
            EXPECT_EQ(fields[5], c.pszPhone);
        } else {
            std::string own =
                SessionMgr::Instance().GetVeravMacInfo(static_cast<int>(m_nSession), "MachineInfo");
            const std::string marker = "***wwipreplaceflag****";
            const std::string ip = m_bridge->GetInternetIP(0);
            for (size_t n = own.find(marker); n != std::string::npos;
                 n = own.find(marker, n + ip.size()))
                own.replace(n, marker.size(), ip);
            EXPECT_EQ(text, own);
        }
        core->SetSysSdkDelegate(nullptr);
        Restart();
    }
}

}  // namespace
