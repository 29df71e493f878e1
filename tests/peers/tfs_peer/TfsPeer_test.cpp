// tfs_peer's plain listener, which the file benchmarks take as their
// reference: a stored file reads back with its digest, and what does not
// match is refused and never stored. (The file service itself is tested
// through the engine's file jobs.)
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetFrame.h"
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

}  // namespace
