#include "net/transport/PlexSock.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/rsm/SysRSManager.h"
#include "net/transport/SockApi.h"
#include "tests/support/PlainSocket.h"

namespace {

class PlexSockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pModel = std::make_unique<CPlexSockModel>(&m_manager, 2);
        ASSERT_TRUE(m_pModel->Startup());
        m_listener = PlainSocket::Listen();
        ASSERT_TRUE(m_listener.IsOpen());
    }
    void TearDown() override {
        m_pModel->Shutdown();
        EXPECT_EQ(m_pModel->GetPendingCount(), 0);
    }
    // A connected socket and the server's end of it.
    std::unique_ptr<CPlexSock> Connected(PlainSocket* pServer) {
        auto pSock = std::make_unique<CPlexSock>(m_pModel.get(), 1, FALSE);
        EXPECT_EQ(pSock->Connect("127.0.0.1", m_listener.Port()), 0);
        *pServer = m_listener.Accept();
        return pSock;
    }

    CSysRSManager m_manager{nullptr};
    std::unique_ptr<CPlexSockModel> m_pModel;
    PlainSocket m_listener;
};

TEST_F(PlexSockTest, OperationsOutsideTheRunningModelFail) {
    CPlexSockModel idle(&m_manager, 1);
    CPlexSock sock(&idle, 1, FALSE);
    EXPECT_EQ(sock.Connect("127.0.0.1", m_listener.Port()), -SOCKERR_NOT_RUNNING);
    char buf[4];
    EXPECT_EQ(sock.Send("x", 1), -SOCKERR_NOT_RUNNING);
    EXPECT_EQ(sock.Recv(buf, 1, sizeof(buf)), -SOCKERR_NOT_RUNNING);
    PlainSocket server;
    std::unique_ptr<CPlexSock> pSock = Connected(&server);
    m_pModel->StopThreads();
    EXPECT_EQ(pSock->Send("x", 1), -SOCKERR_NOT_RUNNING);
}

TEST_F(PlexSockTest, ARefusedConnectGivesTheSystemError) {
    unsigned short nPort = m_listener.Port();
    m_listener.Close();
    CPlexSock sock(m_pModel.get(), 1, FALSE);
    EXPECT_EQ(sock.Connect("127.0.0.1", nPort), -ECONNREFUSED);
    EXPECT_EQ(sock.Connect("no.such.host.invalid", nPort), -SOCKERR_UNRESOLVED);
}

TEST_F(PlexSockTest, ReceivesWhatWasWantedOrWhatCameBeforeTheClose) {
    PlainSocket server;
    std::unique_ptr<CPlexSock> pSock = Connected(&server);
    char buf[200] = {};
    // Wanted beyond the size: the size is enough.
    ASSERT_TRUE(server.SendAll("abcdefgh"));
    EXPECT_EQ(pSock->Recv(buf, 100, 8), 8);
    EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    // 60 of 100, then the close.
    ASSERT_TRUE(server.SendAll(std::string(60, 's')));
    server.Close();
    EXPECT_EQ(pSock->Recv(buf, 100, sizeof(buf)), 60);
    EXPECT_EQ(std::string(buf, 60), std::string(60, 's'));
}

TEST_F(PlexSockTest, ALargeSendToASlowReaderCompletesWhole) {
    PlainSocket server;
    std::unique_ptr<CPlexSock> pSock = Connected(&server);
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    std::string received;
    std::thread reader([&] {
        while (received.size() < data.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::string part = server.RecvExactly(64 << 10);
            if (part.empty()) return;
            received += part;
        }
    });
    EXPECT_EQ(pSock->Send(data.data(), static_cast<int>(data.size())),
              static_cast<int>(data.size()));
    reader.join();
    ASSERT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
}

TEST_F(PlexSockTest, ATimedOutReceiveIsOverBeforeItReturns) {
    PlainSocket server;
    std::unique_ptr<CPlexSock> pSock = Connected(&server);
    pSock->SetRecvTimeout(1);
    char buf[64];
    std::memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(pSock->Recv(buf, 10, sizeof(buf)), -SOCKERR_DEADLINE);
    // Its completion has come: nothing may write into the buffer now.
    server.SendAll("late bytes");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::string(buf, sizeof(buf)), std::string(sizeof(buf), 'z'));
    pSock->Close();
    EXPECT_EQ(m_pModel->GetPendingCount(), 0);
}

TEST_F(PlexSockTest, AbortEndsAWaitingReceive) {
    PlainSocket server;
    std::unique_ptr<CPlexSock> pSock = Connected(&server);
    pSock->SetRecvTimeout(-1);
    char buf[16];
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pSock->Abort();
    });
    EXPECT_EQ(pSock->Recv(buf, 1, sizeof(buf)), -SOCKERR_ABORTED);
    aborter.join();
    pSock->Close();
    EXPECT_EQ(pSock->GetPendingCount(), 0);
    // A receive without a time-out waits for data.
    std::unique_ptr<CPlexSock> pOther = Connected(&server);
    pOther->SetRecvTimeout(-1);
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.SendAll("data");
    });
    EXPECT_EQ(pOther->Recv(buf, 4, sizeof(buf)), 4);
    sender.join();
}

}  // namespace
