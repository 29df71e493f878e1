// tfs_peer's plain listener, which the file benchmarks take as their
// reference: a stored file reads back with its digest, and what does not
// match is refused and never stored. The account check that logs the
// user-service sessions in on its family-11 listeners. (The file service
// itself is tested through the engine's file jobs.)
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/usersvc_peer/UsersvcRows.h"
#include "tests/support/TfsPeer.h"

namespace {

std::string Md5Upper(const std::string& data) {
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), ab, &n, EVP_md5(), nullptr);
    std::string hex = peer::ToHex(ab, n);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string Head(char cOp, const std::string& remote) {
    std::string head(1, cOp);
    peer::Append16(&head, static_cast<uint16_t>(remote.size()));
    return head + remote;
}

std::string Put(const std::string& remote, const std::string& digest, const std::string& data) {
    std::string request = Head('P', remote) + digest;
    peer::Append32(&request, static_cast<uint32_t>(data.size()));
    peer::Append32(&request, 0);
    return request + data;
}

class TfsPlainTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_peer.Start({}));
        ASSERT_TRUE(m_plain.Connect(m_peer.PlainPort()));
    }
    std::string Result(const std::string& request, size_t nAnswer) {
        std::string answer;
        if (!m_plain.SendBytes(request) || !m_plain.RecvBytes(nAnswer, &answer)) return "<none>";
        return answer;
    }

    TfsPeer m_peer;
    peer::InetClient m_plain;
};

TEST_F(TfsPlainTest, StoredFilesReadBackWithTheirDigest) {
    std::string data(70000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 256);
    EXPECT_EQ(Result(Put("dir|f.bin", Md5Upper(data), data), 1), std::string(1, '\0'));
    EXPECT_TRUE(ScratchDir::Read(m_peer.FilesRoot() + "dir/f.bin") == data);

    const std::string head = Result(Head('G', "dir|f.bin"), 1 + 32 + 8);
    ASSERT_EQ(head.size(), 41u);
    EXPECT_EQ(head[0], 0);
    EXPECT_EQ(head.substr(1, 32), Md5Upper(data));
    EXPECT_EQ(peer::Get32(reinterpret_cast<const uint8_t*>(head.data()) + 33), data.size());
    std::string body;
    ASSERT_TRUE(m_plain.RecvBytes(data.size(), &body));
    EXPECT_TRUE(body == data);
}

TEST_F(TfsPlainTest, WhatDoesNotMatchIsRefused) {
    const std::string data = "some bytes";
    std::string wrong = Md5Upper(data);
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    EXPECT_EQ(Result(Put("f.bin", wrong, data), 1), std::string(1, '\1'));
    EXPECT_FALSE(ScratchDir::Exists(m_peer.FilesRoot() + "f.bin"));
    std::string refused(1, '\1');
    refused.append(40, '\0');
    EXPECT_EQ(Result(Head('G', "missing.bin"), 41), refused);
    // A name that leaves the root ends the connection.
    EXPECT_TRUE(m_plain.SendBytes(Head('G', "..|x")));
    EXPECT_TRUE(m_plain.SeesEnd());
}

// Accounts, guests and single sign-on get their rows, a refused token and a
// request that is no data set get their return numbers; the connection's
// other calls go on after each.
TEST(TfsPeerAccountCheck, LogsTheUserServiceSessionsIn) {
    TfsPeer tfs;
    ASSERT_TRUE(tfs.Start({}));
    peer::InetClient client;
    ASSERT_TRUE(client.Connect(tfs.Port()));
    const std::string name = "ACL.checkuser";
    const std::string option = name + std::string("\0\0", 2);
    struct Case {
        usersvc::Fields fields;
        int nReturn;
        const char* qimid;
        const char* token;
        const char* oid;
    } cases[] = {
        {{{"LoginType", "2"}, {"InputZH", "acct"}}, 0, "acct", "tok-acct", "oid-acct"},
        {{{"LoginType", "99"}, {"InputZH", "QimMac_1"}}, 0, "QimMac_1", "", ""},
        {{{"LoginType", "99"}}, 0, "guest", "", ""},
        {{{"LoginType", "2"}, {"SSOMode", "2"}, {"Token", "tok-u9"}}, 0, "u9", "tok-u9", "oid-u9"},
        {{{"LoginType", "2"}, {"InputZH", "acct"}, {"Token", "bad-token"}}, -5, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qimid != nullptr ? c.qimid : "refused");
        ASSERT_NE(client.Send(peer::kCallCommand, option, usersvc::Request(name, c.fields)), 0u);
        peer::InetAnswer a;
        ASSERT_TRUE(client.Receive(&a));
        const usersvc::Rows rows =
            usersvc::ReadAnswer(name, a.body, {"QIMID", "Token", "OID", "YYB"});
        EXPECT_EQ(rows.nReturn, c.nReturn);
        ASSERT_EQ(rows.rows.size(), c.qimid != nullptr ? 1u : 0u);
        if (c.qimid == nullptr) continue;
        EXPECT_EQ(usersvc::Get(rows.rows[0], "QIMID"), c.qimid);
        EXPECT_EQ(usersvc::Get(rows.rows[0], "Token"), c.token);
        EXPECT_EQ(usersvc::Get(rows.rows[0], "OID"), c.oid);
        EXPECT_EQ(usersvc::Get(rows.rows[0], "YYB"), "8");
    }
    ASSERT_NE(client.Send(peer::kCallCommand, option, "not a data set"), 0u);
    peer::InetAnswer bad;
    ASSERT_TRUE(client.Receive(&bad));
    EXPECT_EQ(usersvc::ReadAnswer(name, bad.body, {}).nReturn, -1);
    ASSERT_NE(client.Send(peer::kCallCommand, std::string("echo\0\0", 6), "still here"), 0u);
    peer::InetAnswer echo;
    ASSERT_TRUE(client.Receive(&echo));
    EXPECT_EQ(echo.body, "still here");
}

}  // namespace
