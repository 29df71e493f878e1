// trade_http_peer over loopback: the site load of "/ng/apis/SiteInfo" in the
// JSON form of a data set, per listener, on kept-alive connections; the
// non-JSON and unknown-path answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/TradeHttpPeer.h"

namespace {

struct HttpReply {
    std::string head;
    std::string body;
};

// One answer: the head through the blank line, then Content-Length bytes.
bool ReadReply(const PlainSocket& socket, HttpReply* p) {
    while (p->head.size() < 4 || p->head.compare(p->head.size() - 4, 4, "\r\n\r\n") != 0) {
        std::string c = socket.RecvExactly(1);
        if (c.empty() || p->head.size() > 4096) return false;
        p->head += c;
    }
    const size_t nPos = p->head.find("Content-Length: ");
    if (nPos == std::string::npos) return false;
    const size_t nLength = std::strtoul(p->head.c_str() + nPos + 16, nullptr, 10);
    p->body = socket.RecvExactly(nLength);
    return p->body.size() == nLength;
}

HttpReply HttpGet(const PlainSocket& socket, const std::string& path) {
    HttpReply reply;
    EXPECT_TRUE(socket.SendAll("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_TRUE(ReadReply(socket, &reply));
    return reply;
}

// "max" and "now" of the first row, or false when the body is no JSON data set.
bool ReadLoad(const std::string& body, std::string* pMax, std::string* pNow) {
    CIXCommon ix;
    if (!ix.LoadFromJSONMIX(false, "SiteInfo", body.data(), static_cast<DWORD>(body.size())) ||
        !ix.MoveToLine(1)) {
        return false;
    }
    char sz[32];
    *pMax = ix.GetItemValueFromKey("max", sz, sizeof(sz)) ? sz : "";
    *pNow = ix.GetItemValueFromKey("now", sz, sizeof(sz)) ? sz : "";
    return true;
}

TEST(TradeHttpPeer, ListenersAnswerTheirScriptedLoad) {
    struct Case {
        const char* pszScript;
        bool bJson;
        const char* pszMax;
        const char* pszNow;
    };
    const Case cases[] = {{"max=300,now=12", true, "300", "12"},
                          {"max=1,now=0", true, "1", "0"},
                          {"max=80,now=7,delay=200", true, "80", "7"},
                          {"text", false, "", ""}};
    std::vector<std::string> scripts;
    for (const Case& c : cases)
        scripts.push_back(c.pszScript);
    scripts.push_back("closed");
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start(scripts));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pszScript);
        PlainSocket socket = PlainSocket::Connect(peerProcess.Port(i));
        // Two requests on one connection: it is kept alive.
        for (int nRound = 0; nRound < 2; ++nRound) {
            HttpReply reply = HttpGet(socket, "/ng/apis/SiteInfo");
            EXPECT_EQ(reply.head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
            std::string max, now;
            ASSERT_EQ(ReadLoad(reply.body, &max, &now), c.bJson) << reply.body;
            EXPECT_EQ(max, c.pszMax);
            EXPECT_EQ(now, c.pszNow);
        }
        EXPECT_EQ(HttpGet(socket, "/other").head.rfind("HTTP/1.1 404", 0), 0u);
    }
    // Nothing listens on the closed one.
    EXPECT_FALSE(PlainSocket::Connect(peerProcess.Port(std::size(cases))).IsOpen());
    // The record: three requests per listener, in order.
    std::string record = PlainSocket::Connect(peerProcess.RecordPort()).RecvAll();
    EXPECT_NE(record.find("0 REQ GET /ng/apis/SiteInfo HTTP/1.1\n"), std::string::npos);
    EXPECT_NE(record.find("3 REQ GET /other HTTP/1.1\n"), std::string::npos);
}

// The trading endpoint refuses requests that break the family's framing
// with header byte 0 set and the reason, and closes the connection.
TEST(TradeHttpPeer, TradingEndpointChecksEveryRequest) {
    TradeHttpPeer peerProcess;
    ASSERT_TRUE(peerProcess.Start({"max=1,now=1"}, {"--des-key=any-text"}));
    const std::string host = "127.0.0.1:" + std::to_string(peerProcess.Port());
    auto request = [&](const std::string& hostLine, const std::string& connection, BYTE b1,
                       BYTE bSession) {
        std::string binary(20, '\0');
        binary[1] = static_cast<char>(b1);
        binary[3] = 1;
        binary[5] = 9;
        binary[9] = static_cast<char>(bSession);
        binary[17] = '|';
        return "POST /Trade.dll?FUNCTYPE=0&FUNCID=0 HTTP/1.1\r\nHOST:" + hostLine +
               "\r\nConnection:" + connection + "\r\nContent-Length:20\r\n\r\n" + binary;
    };
    struct Case {
        const char* pszName;
        std::string request;
        std::string text;  // behind the answer's header
        BYTE bFirst;
    } const cases[] = {
        {"good heartbeat", request(host, "Keep-Alive", 1, 0), "I|0|ok", 0},
        {"other port", request("127.0.0.1:1", "Keep-Alive", 1, 0), "peer: bad HOST line", 1},
        {"connection case", request(host, "keep-alive", 1, 0), "peer: bad Connection line", 1},
        {"header byte 1", request(host, "Keep-Alive", 0, 0), "peer: bad binary header", 1},
        {"session id", request(host, "Keep-Alive", 1, 5), "peer: bad session id", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        PlainSocket socket = PlainSocket::Connect(peerProcess.Port());
        ASSERT_TRUE(socket.SendAll(c.request));
        HttpReply reply;
        ASSERT_TRUE(ReadReply(socket, &reply));
        ASSERT_GE(reply.body.size(), 20u);
        EXPECT_EQ(static_cast<BYTE>(reply.body[0]), c.bFirst);
        EXPECT_EQ(reply.body[5], 9);  // the transaction id comes back
        EXPECT_EQ(reply.body.substr(20), c.text);
    }
}

}  // namespace
