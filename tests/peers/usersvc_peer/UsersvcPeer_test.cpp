// usersvc_peer over loopback, spoken to with the peers' own frames: the
// cloud calls answered from one store shared by every connection, the
// type-105 push of a change reaching the user's other connections only,
// the version field the scenario picks, items put by command coming back
// as they were, and the faults.
#include <gtest/gtest.h>

#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/usersvc_peer/CloudStore.h"
#include "tests/peers/usersvc_peer/UsersvcRows.h"
#include "tests/support/UsersvcPeer.h"

namespace {

using peer::InetAnswer;
using peer::InetClient;
using usersvc::Get;
using usersvc::ReadAnswer;
using usersvc::Request;
using usersvc::Rows;

class UsersvcPeerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.Start()); }
    // A connection logged in as the user.
    void Login(InetClient* pClient, const std::string& user) {
        ASSERT_TRUE(pClient->Connect(m_peer.Port()));
        InetAnswer a = Call(pClient, "ACL.checkuser",
                            Request("ACL.checkuser", {{"LoginType", "2"}, {"InputZH", user}}));
        ASSERT_EQ(ReadAnswer("ACL.checkuser", a.body, {"QIMID"}).nReturn, 0);
    }
    InetAnswer Call(InetClient* pClient, const std::string& name, const std::string& body) {
        InetAnswer answer;
        const uint32_t nId = pClient->Send(peer::kCallCommand, name + std::string("\0\0", 2), body);
        EXPECT_NE(nId, 0u);
        EXPECT_TRUE(pClient->Receive(&answer));
        EXPECT_EQ(answer.header.nTransId, nId);
        return answer;
    }
    // The push body of the next packet when it is a type-105 route push.
    static bool ReceivePush(InetClient* pClient, std::string* pBody) {
        InetAnswer push;
        if (!pClient->Receive(&push) || push.header.nCommand != peer::kX7Route ||
            push.body.size() < 8)
            return false;
        const auto* p = reinterpret_cast<const uint8_t*>(push.body.data());
        if (peer::Get32(p) != 105) return false;
        *pBody = push.body.substr(8);
        return true;
    }
    std::string Upload(InetClient* pClient, const std::string& user, const std::string& title,
                       const std::string& content) {
        return Call(pClient, "SHARE:clouddata",
                    Request("SHARE:clouddata", {{"DataType", "3"},
                                                {"Title", title},
                                                {"Explain", "e"},
                                                {"QIMID", user},
                                                {"StorageType", "1"},
                                                {"DataID", ""},
                                                {"Content", content}}))
            .body;
    }

    UsersvcPeer m_peer;
};

TEST_F(UsersvcPeerTest, ChangesArePushedToTheUsersOtherConnectionsOnly) {
    InetClient a, b, other;
    Login(&a, "u1");
    Login(&b, "u1");
    Login(&other, "u2");
    const std::string content = R"({"Data":"1A\r\n1B\r\n","FileName":"AB.blk"})";
    Rows up = ReadAnswer("SHARE:clouddata", Upload(&a, "u1", "AB", content),
                         {"DataID", "Verson", "Version"});
    ASSERT_EQ(up.nReturn, 0);
    ASSERT_EQ(up.rows.size(), 1u);
    const std::string id = Get(up.rows[0], "DataID");
    EXPECT_EQ(Get(up.rows[0], "Verson"), "v1");

    std::string body;
    ASSERT_TRUE(ReceivePush(&b, &body));
    usersvc::JValue push;
    ASSERT_TRUE(usersvc::ParseJson(body, &push));
    EXPECT_EQ(push.Get("type")->Str(), "4");
    const usersvc::JValue* pContent = push.Get("content");
    ASSERT_NE(pContent, nullptr);
    EXPECT_EQ(pContent->Get("Title")->Str(), "AB");
    EXPECT_EQ(pContent->Get("DataType")->Str(), "3");
    EXPECT_EQ(pContent->Get("DataID")->Str(), id);
    EXPECT_EQ(pContent->Get("DeleteFlag")->Str(), "0");
    // Neither the uploader nor another user hears of it.
    a.SetWaitMs(300);
    other.SetWaitMs(300);
    InetAnswer none;
    EXPECT_FALSE(a.Receive(&none));
    EXPECT_FALSE(other.Receive(&none));

    // B reads the item by id: the content as uploaded.
    Rows detail = ReadAnswer(
        "SHARE:queryclouddetail",
        Call(&b, "SHARE:queryclouddetail",
             Request("SHARE:queryclouddetail",
                     {{"QIMID", "u1"}, {"DataID", id}, {"QueryType", "0"}, {"DataType", "3"}}))
            .body,
        {"DataType", "Content", "DataID", "Version", "Title", "StorageType"});
    ASSERT_EQ(detail.rows.size(), 1u);
    EXPECT_EQ(Get(detail.rows[0], "Content"), content);
    EXPECT_EQ(Get(detail.rows[0], "Version"), "v1");

    // B deletes it: A hears the delete.
    Call(&b, "SHARE:deleteclouddata",
         Request("SHARE:deleteclouddata", {{"DataID", id}, {"QIMID", "u1"}}));
    a.SetWaitMs(5000);
    ASSERT_TRUE(ReceivePush(&a, &body));
    EXPECT_NE(body.find("\"DeleteFlag\":1"), std::string::npos);
    EXPECT_EQ(m_peer.Command("cloudlist u1"), "ok");
}

TEST_F(UsersvcPeerTest, IncrementalUploadsAnswerInTheJsonForm) {
    InetClient a;
    Login(&a, "u1");
    ASSERT_EQ(m_peer.Command("cloudput u1 z1 1 1 3 " + peer::ToHex("zxg") + " " +
                             peer::ToHex(R"({"Data":"1A\r\n"})")),
              "ok");
    const std::string synch =
        R"([{"DataType":1,"Title":"zxg","QIMID":"u1","DataID":"z1","StorageType":"1",)"
        R"("Content":"{\"Data\":\"{\\\"sort\\\":\\\"\\\",\\\"add\\\":\\\"1B\\\",)"
        R"(\\\"del\\\":\\\"\\\"}\",\"FileName\":\"zxg.blk\"}","AddType":"false"}])";
    // With its terminating NUL, as the client sends it.
    InetAnswer answer = Call(&a, "PData.SynchCloud", synch + std::string(1, '\0'));
    ASSERT_EQ(answer.body.rfind("[[", 0), 0u) << answer.body;
    Rows rows = ReadAnswer("PData.SynchCloud", answer.body,
                           {"DataID", "Version", "StorageType", "Content"});
    ASSERT_EQ(rows.nReturn, 0);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(Get(rows.rows[0], "DataID"), "z1");
    EXPECT_EQ(Get(rows.rows[0], "Version"), "v4");
    EXPECT_EQ(Get(rows.rows[0], "Content"), "1A\r\n1B\r\n");
    EXPECT_EQ(m_peer.Command("cloudplain u1 z1"), "ok " + peer::ToHex("1A\r\n1B\r\n"));
}

TEST_F(UsersvcPeerTest, ScenarioCommandsAndFaults) {
    InetClient a;
    Login(&a, "u1");
    // The version field of upload answers.
    ASSERT_EQ(m_peer.Command("cloudver version"), "ok");
    Rows up = ReadAnswer("SHARE:clouddata", Upload(&a, "u1", "AB", R"({"Data":""})"),
                         {"DataID", "Verson", "Version"});
    ASSERT_EQ(up.rows.size(), 1u);
    EXPECT_EQ(Get(up.rows[0], "Verson"), "");
    EXPECT_EQ(Get(up.rows[0], "Version"), "v1");
    // A 32 KB content and a title that climbs come back as they were put;
    // undecodable data is reported by the plain view.
    const std::string big = "{\"Data\":\"" + std::string(32 * 1024, 'A') + "\"}";
    const std::string title = "../x";
    ASSERT_EQ(m_peer.Command("cloudput u1 big 3 4 2 " + peer::ToHex(title) + " " +
                             peer::ToHex(big) + " - 86400"),
              "ok");
    EXPECT_EQ(m_peer.Command("cloudget u1 big"),
              "ok 3 4 v2 " + peer::ToHex(title) + " " + peer::ToHex(big));
    EXPECT_EQ(m_peer.Command("cloudplain u1 big"), "error undecodable");
    Rows detail = ReadAnswer(
        "SHARE:queryclouddetail",
        Call(&a, "SHARE:queryclouddetail",
             Request("SHARE:queryclouddetail",
                     {{"QIMID", "u1"}, {"DataID", "big"}, {"QueryType", "0"}, {"DataType", "3"}}))
            .body,
        {"Content", "Title", "CloudDate"});
    ASSERT_EQ(detail.rows.size(), 1u);
    EXPECT_EQ(Get(detail.rows[0], "Content"), big);
    EXPECT_EQ(Get(detail.rows[0], "Title"), title);
    EXPECT_EQ(Get(detail.rows[0], "CloudDate"), usersvc::DateText(86400));
    // A failure with its message; a silent call.
    ASSERT_EQ(m_peer.Command("fault SHARE:clouddata return=-7 cloud full"), "ok");
    Rows failed = ReadAnswer("SHARE:clouddata", Upload(&a, "u1", "AB", R"({"Data":""})"), {});
    EXPECT_EQ(failed.nReturn, -7);
    ASSERT_EQ(m_peer.Command("fault PData.SynchCloud silent"), "ok");
    a.SetWaitMs(300);
    ASSERT_NE(a.Send(peer::kCallCommand, std::string("PData.SynchCloud\0\0", 18), "[]"), 0u);
    InetAnswer none;
    EXPECT_FALSE(a.Receive(&none));
    // A raw push to the user's connections.
    ASSERT_EQ(m_peer.Command("cloudpush u1 " + peer::ToHex(R"({"type":3})")), "ok 1");
    std::string body;
    a.SetWaitMs(5000);
    ASSERT_TRUE(ReceivePush(&a, &body));
    EXPECT_EQ(body, R"({"type":3})");
    EXPECT_EQ(m_peer.Command("servertime 1700000000"), "ok");
    EXPECT_EQ(m_peer.Command("cloudver other"), "error bad cloud command");
}

// The trade account's binding: the head of a JSON answer table, the fault's
// code and text, an empty body on request.
TEST_F(UsersvcPeerTest, TradeAccountBinding) {
    InetClient a;
    ASSERT_TRUE(a.Connect(m_peer.Port()));
    const std::string body = R"([  {"TYPE" : "1020","OPT" : "1"}])";
    EXPECT_EQ(Call(&a, "PUL.jyzh_bd", body).body, R"([[0,"ok",0,"",0]])");
    ASSERT_EQ(m_peer.Command("fault PUL.jyzh_bd return=-3 not bound"), "ok");
    EXPECT_EQ(Call(&a, "PUL.jyzh_bd", body).body, R"([[-3,"not bound",0,"",0]])");
    ASSERT_EQ(m_peer.Command("fault PUL.jyzh_bd raw="), "ok");
    EXPECT_EQ(Call(&a, "PUL.jyzh_bd", body).body, "");
    EXPECT_EQ(m_peer.Command("count PUL.jyzh_bd"), "ok 3");
}

}  // namespace
