// quote_peer's scenario and push commands without the process: which lines
// are refused (and where), how rules fall back, how refusals count down,
// and what the push commands put on the wire.
#include "tests/peers/quote_peer/QuotePeerScript.h"

#include <gtest/gtest.h>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/X7Push.h"
#include "tests/support/ScratchDir.h"

namespace {

using namespace quotepeer;

TEST(QuotePeerScenario, LinesAreTakenOrRefusedWithTheirReason) {
    struct Case {
        const char* pszLine;
        bool bListening;
        const char* pszError;  // null: taken
    } const cases[] = {
        {"", false, nullptr},
        {"# a comment", false, nullptr},
        {"cluster 2 hosts=3", false, nullptr},
        {"host 2.3 refuse=2 max=200 cur=5", true, nullptr},
        {"host 2.2 delay=250", true, nullptr},
        {"host 2.2 delay=60001", true, "bad word delay=60001"},
        {"host 2.1 probe=never probes=1 probedelay=100", true, nullptr},
        {"host 2.1 probe=slow", true, "bad word probe=slow"},
        {"host 2.1 probedelay=60001", true, "bad word probedelay=60001"},
        {"base sz=1", true, nullptr},
        {"page 4682 empty", true, nullptr},
        {"call ACL:checkuser error=-5 delay=100", true, nullptr},
        {"func 4650 hex=0a0B", true, nullptr},
        {"func * silent", true, nullptr},
        {"call * text=hello", true, nullptr},
        {"func 4651 delay=50", true, nullptr},  // a delayed echo
        {"cluster 3", true, "clusters are set before the peer listens"},
        {"cluster 2", false, "cluster 2 twice"},
        {"cluster 0", false, "bad cluster"},
        {"cluster 4 hosts=33", false, "bad word hosts=33"},
        {"host 2.4", true, "no host 2.4"},
        {"host 7.1", true, "no host 7.1"},
        {"host 2.1 refuse=-1", true, "bad word refuse=-1"},
        {"host 2.1 speed=3", true, "bad word speed=3"},
        {"func 70000 echo", true, "bad func"},
        {"func abc echo", true, "bad func"},
        {"call", true, "bad call"},
        {"func 1 echo silent", true, "more than one answer: silent"},
        {"func 1 hex=abc", true, "bad answer hex=abc"},
        {"func 1 error=x", true, "bad answer error=x"},
        {"func 1 delay=-4", true, "bad delay -4"},
        {"func 1 reply", true, "bad answer reply"},
        {"listen 1", true, "unknown line listen"},
    };
    Scenario scenario;
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(scenario.Apply(c.pszLine, c.bListening, &why), c.pszError == nullptr)
            << c.pszLine;
        if (c.pszError != nullptr) {
            EXPECT_EQ(why, c.pszError) << c.pszLine;
        }
    }
    // The refused lines changed nothing.
    std::vector<Host> hosts = scenario.Hosts();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[2].nRefuse, 2);
    EXPECT_EQ(hosts[2].nMax, 200u);
    EXPECT_EQ(hosts[1].nDelayMs, 250);
    EXPECT_EQ(hosts[0].nRefuse, 0);
    EXPECT_EQ(hosts[0].probe, Host::kProbeNever);
    EXPECT_EQ(hosts[0].nProbes, 1);
    EXPECT_EQ(hosts[0].nProbeDelayMs, 100);

    // A file names the line that is wrong.
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "s.txt", "cluster 1\n\nhost 1.1 cur=3\nhost 1.2\n"));
    Scenario fromFile;
    std::string why;
    EXPECT_FALSE(fromFile.LoadFile(dir / "s.txt", &why));
    EXPECT_EQ(why, "line 4: no host 1.2");
    EXPECT_FALSE(fromFile.LoadFile(dir / "missing.txt", &why));
}

TEST(QuotePeerScenario, HostsAreListedInClusterOrder) {
    Scenario scenario;
    std::string why;
    ASSERT_TRUE(scenario.Apply("cluster 9 hosts=2", false, &why));
    ASSERT_TRUE(scenario.Apply("cluster 3", false, &why));
    scenario.Finish();
    EXPECT_EQ(scenario.FindHost("9.1"), 0);
    EXPECT_EQ(scenario.FindHost("9.2"), 1);
    EXPECT_EQ(scenario.FindHost("3.1"), 2);
    for (const char* pszBad : {"3.2", "3", "x.1", "3.", ".1", "3.1.1"})
        EXPECT_EQ(scenario.FindHost(pszBad), -1) << pszBad;

    Scenario empty;
    empty.Finish();  // no cluster line: host 1.1
    ASSERT_EQ(empty.Hosts().size(), 1u);
    EXPECT_EQ(empty.FindHost("1.1"), 0);
}

TEST(QuotePeerScenario, RulesFallBackFromTheirOwnToStarToBuiltIn) {
    Scenario scenario;
    std::string why;
    scenario.Finish();
    // Built in: the login calls, the account check, the echo.
    for (const char* pszLogin : kLoginCalls) {
        Rule login = scenario.CallRule(pszLogin);
        EXPECT_EQ(login.action, Rule::kBytes);
        EXPECT_EQ(login.bytes, kLoginAnswer);
    }
    Rule account = scenario.CallRule(kAccountCall);
    EXPECT_EQ(account.bytes.substr(4), kAccountAnswer);
    EXPECT_EQ(peer::Get32(reinterpret_cast<const uint8_t*>(account.bytes.data())),
              sizeof(kAccountAnswer) - 1);
    EXPECT_EQ(scenario.CallRule("acl:checkuser").action, Rule::kEcho);
    EXPECT_EQ(scenario.FunctionRule(4650).action, Rule::kEcho);

    ASSERT_TRUE(scenario.Apply("call * silent", true, &why));
    ASSERT_TRUE(scenario.Apply("call HQ:one error=-7", true, &why));
    ASSERT_TRUE(scenario.Apply("func * drop delay=10", true, &why));
    ASSERT_TRUE(scenario.Apply("func 4651 hex=00ff", true, &why));
    EXPECT_EQ(scenario.CallRule("HQ:one").action, Rule::kError);
    EXPECT_EQ(scenario.CallRule("HQ:one").nCode, -7);
    EXPECT_EQ(scenario.CallRule("HQ:two").action, Rule::kSilent);
    EXPECT_EQ(scenario.CallRule("ACL:checkuser").action, Rule::kSilent);
    EXPECT_EQ(scenario.FunctionRule(4651).bytes, std::string("\0\xff", 2));
    EXPECT_EQ(scenario.FunctionRule(4650).action, Rule::kDrop);
    EXPECT_EQ(scenario.FunctionRule(4650).nDelayMs, 10);
    // A later line replaces the earlier one.
    ASSERT_TRUE(scenario.Apply("func 4651 echo", true, &why));
    EXPECT_EQ(scenario.FunctionRule(4651).action, Rule::kEcho);
    // Lines for one target go before the function's own; zip compresses.
    ASSERT_TRUE(scenario.Apply("func 4651@4 hex=01 zip", true, &why));
    EXPECT_EQ(scenario.FunctionRule(4651, 4).bytes, "\x01");
    EXPECT_TRUE(scenario.FunctionRule(4651, 4).bZip);
    EXPECT_EQ(scenario.FunctionRule(4651, 3).action, Rule::kEcho);
    EXPECT_EQ(scenario.FunctionRule(4651).action, Rule::kEcho);
    EXPECT_TRUE(scenario.HasOwnFunctionRule(4652 - 1, 4));
    EXPECT_FALSE(scenario.HasOwnFunctionRule(4653, 4));
    ASSERT_TRUE(scenario.Apply("func 4653@0 silent", true, &why));
    EXPECT_TRUE(scenario.HasOwnFunctionRule(4653, 0));
    EXPECT_FALSE(scenario.HasOwnFunctionRule(4653, 1));
    for (const char* pszBad : {"func 4651@ echo", "func 4651@256 echo", "func x@1 echo"})
        EXPECT_FALSE(scenario.Apply(pszBad, true, &why)) << pszBad;
}

TEST(QuotePeerScenario, RefusalsCountDownPerHost) {
    Scenario scenario;
    std::string why;
    ASSERT_TRUE(scenario.Apply("cluster 1 hosts=2", false, &why));
    ASSERT_TRUE(scenario.Apply("host 1.2 refuse=2 delay=40", false, &why));
    scenario.Finish();
    int nDelayMs = -1;
    auto admit = [&](size_t nListener) { return scenario.Admit(nListener, &nDelayMs); };
    EXPECT_TRUE(admit(0));
    EXPECT_EQ(nDelayMs, 0);
    EXPECT_FALSE(admit(1));
    EXPECT_FALSE(admit(1));
    EXPECT_TRUE(admit(1));
    EXPECT_EQ(nDelayMs, 40);
    EXPECT_TRUE(admit(1));
    EXPECT_FALSE(admit(2));  // no such listener
    ASSERT_TRUE(scenario.Apply("host 1.2 refuse=1", true, &why));
    EXPECT_FALSE(admit(1));
    EXPECT_TRUE(admit(1));
    const Host h = scenario.Hosts()[1];
    EXPECT_EQ(h.nAccepted, 6);
    EXPECT_EQ(h.nRefused, 3);
}

TEST(QuotePeerPush, CommandsBuildRoutePushesWithoutHeader) {
    peer::QuoteFields quote;
    quote.key = {1, "600036"};
    quote.fNow = 12.5f;
    quote.fClose = 12.0f;
    quote.nVol = 900;
    for (int i = 0; i < 5; ++i)
        quote.levels.push_back(peer::PatternLevel(i));
    peer::QueueFields queue;
    queue.key = {0, "000001"};
    queue.fBid = 9.5f;
    queue.bidOrders = {100, 200};
    queue.askOrders = {300};
    std::string kick = "0003002A";
    kick.push_back('\0');
    kick.append(12, '\0');
    kick.append("\x7f\0\0\x01", 4);              // ::127.0.0.1
    kick += "\x88\x77\x66\x55\x44\x33\x22\x11";  // the value, low word first
    struct Case {
        std::string command;
        uint32_t nType;
        std::string body;
    } const cases[] = {
        {"quote market=1 code=600036 now=12.5 close=12 vol=900 levels=5", 111,
         peer::QuotePushBody(peer::QuoteRecord(quote))},
        {"queue market=0 code=000001 bid=9.5 bids=100,200 asks=300", 112,
         peer::QuotePushBody(peer::QueueRecord(queue))},
        {"kick ap=0003002A", 102, kick},
        {"quote type=112 raw=0102", 112, "\x01\x02"},
        {"x7 type=103 body=msg", 103, std::string(peer::kPushMsg) + '\0'},
    };
    for (const Case& c : cases) {
        uint16_t nCommand = 0;
        std::string data, why;
        ASSERT_TRUE(BuildPushCommand(c.command, &nCommand, &data, &why)) << c.command << why;
        EXPECT_EQ(nCommand, peer::kX7Route) << c.command;
        ASSERT_GE(data.size(), 8u) << c.command;
        EXPECT_EQ(peer::Get32(reinterpret_cast<const uint8_t*>(data.data())), c.nType);
        EXPECT_EQ(peer::Get32(reinterpret_cast<const uint8_t*>(data.data()) + 4),
                  peer::kPushOption);
        EXPECT_EQ(peer::ToHex(data.substr(8)), peer::ToHex(c.body)) << c.command;
    }
    uint16_t nCommand = 0;
    std::string data, why;
    ASSERT_TRUE(BuildPushCommand("quote cmd=roam header=yes", &nCommand, &data, &why)) << why;
    EXPECT_EQ(nCommand, peer::kX7Roam);
    for (const char* pszBad :
         {"", "tick", "quote now=x", "quote bids=1", "queue bids=1,70000", "queue levels=2",
          "quote levels=256", "quote code=12345678901234567890123", "kick now=1", "x7 cmd=fly",
          "quote market=40000"}) {
        EXPECT_FALSE(BuildPushCommand(pszBad, &nCommand, &data, &why)) << pszBad;
        EXPECT_FALSE(why.empty()) << pszBad;
    }
}

}  // namespace
