// The quote data service on "HQSession" against quote_peer: mobile-protocol
// JSON requests out as binary records (read back from the peer's journal)
// and the binary answers back as the JSON local answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SessionManager/DataService_HQ.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/PageAllBuilder.h"

using namespace qim::mobile;

namespace {

std::string LE(uint32_t v, int n) {
    std::string s(n, '\0');
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

class HQDataServiceRoad : public CoreRoadTest {
protected:
    void StartService(const std::string& scenario) {
        StartPeer("cluster 1\n" + scenario);
        RegisterHQServices(&m_core);
        StartCore();
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("TimingReConn", 0);
        LogIn(m_pSession);
        m_pService = m_core.CreateService(ClientOf(m_pSession), "HQDataService");
        ASSERT_NE(m_pService, nullptr);
    }
    // Sends the JSON request; the local answer's body (the JSON text).
    TakenMsg Call(const std::string& json, uint64_t nJobData) {
        TakenMsg answer;
        EXPECT_EQ(m_pService->SetOpt("RedirectData", 0, json.c_str()), 0) << json;
        EXPECT_EQ(m_pService->SendRequest(nJobData, "", 0), 0);
        EXPECT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &answer));
        return answer;
    }
    std::string LastBody(int nFunc) {
        std::string body;
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.option.size() >= 2 && (static_cast<uint8_t>(e.option[0]) |
                                         static_cast<uint8_t>(e.option[1]) << 8) == nFunc)
                body = e.body;
        return body;
    }
    ISession* m_pSession = nullptr;
    IDataService* m_pService = nullptr;
};

TEST_F(HQDataServiceRoad, RequestsByteForByteAndAnswersAsJson) {
    std::string title(10 + 372, '\0');
    title.replace(0, 4, LE(3, 4));
    title.replace(8, 2, LE(1, 2));
    title.replace(10 + 12, 2, "T1");
    title[10 + 133] = static_cast<char>(-1);
    std::string cut = LE(1, 2) + std::string("000001\0\0", 8) + LE(9, 2) + "cut-text";
    std::string block = std::string(1, static_cast<char>(-5)) + std::string(1, 2) +
                        std::string("B1", 2) + std::string(19, '\0') + LE(2, 4) + "ok";
    std::string over = LE(4, 2) + std::string(100, 'a');  // claims four titles, holds one
    StartService("func 4630 hex=" + pageall::Hex(title) + "\nfunc 4612 hex=" + pageall::Hex(cut) +
                 "\nfunc 4632 hex=" + pageall::Hex(block) + "\nfunc 4611 hex=" +
                 pageall::Hex(over) + "\nfunc 4631 hex=" + pageall::Hex(LE(1, 4)) + "\n");
    struct Case {
        int nFunc;
        const char* pszJson;
        std::string expectedBody;  // the record's first bytes
        const char* pszAnswerPart;
    } cases[] = {
        {4611, "{\"req\":4611,\"setcode\":1,\"code\":\"60000012\"}",
         LE(4611, 2) + LE(1, 2) + std::string("6000001\0", 8), "\"titlenum\": 4"},
        {4612, "{\"req\":4612,\"setcode\":0,\"code\":\"000001\",\"nLength\":5}",
         LE(4612, 2) + LE(0, 2) + std::string("000001\0\0", 8), "\"buf\": \"cut-text\""},
        {4630, "{\"req\":4630,\"wantnum\":20,\"setcode\":1,\"code\":\"600000\"}",
         LE(4630, 2) + std::string(1, '\0') + LE(0, 4) + LE(20, 2) + LE(1, 2) + "600000",
         "\"delflag\": -1"},
        {4632, "{\"req\":4632,\"setcode\":0,\"code\":\"000001\",\"blockid\":\"B1\"}",
         LE(4632, 2) + LE(0, 2) + "000001", "\"blocktype\": -5"},
    };
    uint64_t nJobData = 1;
    for (const Case& c : cases) {
        TakenMsg answer = Call(c.pszJson, nJobData++);
        EXPECT_EQ(answer.strClass, "CTAJob_InetTQL");
        EXPECT_EQ(answer.nErrType, 0);
        EXPECT_NE(answer.strBody.find(c.pszAnswerPart), std::string::npos) << answer.strBody;
        std::string sent = LastBody(c.nFunc);
        EXPECT_EQ(sent.substr(0, c.expectedBody.size()), c.expectedBody) << c.nFunc;
    }
    EXPECT_EQ(LastBody(4611).size(), 14u);
    // An answer shorter than its head is an error answer of our own.
    TakenMsg shortAnswer = Call("{\"req\":4631,\"filename\":\"a.xml\"}", 9);
    EXPECT_EQ(shortAnswer.nErrType, -1);
    EXPECT_EQ(LastBody(4631).size(), 114u);
}

}  // namespace
