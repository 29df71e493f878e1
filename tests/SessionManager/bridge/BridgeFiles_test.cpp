// File transfers through the bridge on the information session (type 2)
// against tfs_peer, the file server: the answer comes back to the callback
// with the server's path, and the bytes arrive whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/engine/base/PacketKey.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/TfsPeer.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

class BridgeFilesTest : public BridgeTest {
protected:
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_tfs.Stop();
        BridgeTest::TearDown();
    }
    // tfs_peer on the cluster of session type 2.
    void StartFiles() {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_tfs.Start({std::string("--packet-key=") + szKey, "--file-block=1000"}));
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "syscfg/verav.xml",
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
            "Path=\"cert/\"/></CertRoot><ClusterGroup><Cluster ID=\"101\"><Host ID=\"1\" "
            "Name=\"files\" Addr=\"127.0.0.1\" Port=\"" +
                std::to_string(m_tfs.Port()) + "\"/></Cluster></ClusterGroup></TAEngine>\n"));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(2, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        ASSERT_TRUE(rec->calls[0].bNil) << rec->calls[0].first.AsText();
        // The session takes ordinary jobs once a login is committed, as the
        // information login does after its call.
        SessionMgr& mgr = SessionMgr::Instance();
        ASSERT_TRUE(mgr.CommitSessionLogin(mgr.GetSession(2), "user", "user", "Branch", 0));
    }
    CValue Transfer(bool bUpload, const std::string& local, const std::string& remote) {
        auto rec = std::make_shared<Recorder>();
        const long nSent = bUpload ? m_bridge->UpLoadFile(local, remote, 1, 2, RecordTo(rec))
                                   : m_bridge->DownLoadFile(local, remote, 2, RecordTo(rec));
        EXPECT_EQ(nSent, 1);
        EXPECT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        return rec->calls.empty() ? CValue() : rec->calls[0].first;
    }

    TfsPeer m_tfs;
    ScratchDir m_local;
};

TEST_F(BridgeFilesTest, DownloadAndUploadThroughTheBridge) {
    StartFiles();
    std::string data(2501, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(ScratchDir::Write(m_tfs.FilesRoot() + "f.bin", data));

    CValue answer = Transfer(false, m_local / "f.bin", "f.bin");
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_TRUE(ScratchDir::Read(m_local / "f.bin") == data);

    ASSERT_TRUE(ScratchDir::Write(m_local / "up.bin", data + "tail"));
    answer = Transfer(true, m_local / "up.bin", "up.bin");
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_TRUE(ScratchDir::Read(m_tfs.FilesRoot() + "up.bin") == data + "tail");

    // Local names out of ASCII, as the interface hands them (UTF-8), are the
    // files' names on the disk; a name that is not UTF-8 sends nothing.
    const std::string name = m_local / "\xe6\x96\x87\xe4\xbb\xb6.bin";  // 文件.bin
    answer = Transfer(false, name, "f.bin");
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_TRUE(ScratchDir::Read(name) == data);
    answer = Transfer(true, name, "up2.bin");
    EXPECT_EQ(answer.Get("ERR_TYPE").AsInteger(), 0) << answer.Get("ERR_INFO").AsText();
    EXPECT_TRUE(ScratchDir::Read(m_tfs.FilesRoot() + "up2.bin") == data);
    auto none = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->DownLoadFile(m_local / "\xff.bin", "f.bin", 2, RecordTo(none)), 0);

    // A file the server lacks: the callback gets the error.
    answer = Transfer(false, m_local / "none.bin", "none.bin");
    EXPECT_NE(answer.Get("ERR_TYPE").AsInteger(), 0);
    EXPECT_FALSE(answer.Get("ERR_INFO").AsText().empty());
}

}  // namespace
