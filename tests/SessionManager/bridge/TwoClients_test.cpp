// Two client processes of one user against usersvc_peer, each on the real
// core with a data root of its own (TwoClients.h): what one uploads the
// other receives.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/bridge/BridgeText.h"
#include "net/engine/base/PacketKey.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/SessionManager/bridge/TwoClients.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/UsersvcPeer.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

// Collects the end codes of an own-stock synchronisation. The list stays empty until the first end
// is announced, so a non-empty list is what the "sync" command waits for.
class SelfStockEnd : public qim::bridge::IBridgeNotify {
public:
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnSelfStockDone:Param:";
    }
    void OnSelfStockDone(CValue& answer, const CValue&) override {
        codes.push_back(answer.Get("ERR_CODE").AsInteger());
    }
    std::vector<int64_t> codes;
};

// Splits a command at white space; runs of blanks count as one and a blank line gives an empty
// vector. An argument therefore cannot hold a space, which is why file contents and JSON travel as
// hexadecimal text.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Writes one answer line. The "@" sets it apart from other text on standard output, such as the
// test framework's own. The flush is needed because output to a pipe is buffered: without it the
// parent could wait for an answer still held here.
void Reply(const std::string& text) {
    std::printf("@%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace

// The client side: runs only in the process the parent starts.
class TwoClientsChild : public BridgeTest {
protected:
    // The engine configuration naming the peer as cluster 60; the peers'
    // root key in cert/.
    bool StartCore(unsigned short nPort, const std::string& keys) {
        // Only the port varies. The cluster number has to match the "60" that the login command
        // passes.
        const std::string verav =
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
            "Path=\"cert/\"/></CertRoot><ClusterGroup><Cluster ID=\"60\"><Host ID=\"1\" "
            "Name=\"usersvc\" Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(nPort) + "\"/></Cluster></ClusterGroup></TAEngine>\n";
        // The files must be in place before Init, so it comes last in the chain; the first write
        // that fails ends the chain and leaves the core unstarted.
        return ScratchDir::Write(Home() + "cert/qim.pfx", ScratchDir::Read(keys + "qim.pfx")) &&
               ScratchDir::Write(Home() + "syscfg/verav.xml", verav) &&
               ScratchDir::Write(Home() + "syscfg.json", SyscfgText()) &&
               ScratchDir::Write(Home() + "syscfg/qscfg.ini", "[Frame]\n") &&
               m_bridge->Init("7.05");
    }
    // The parent chooses the system configuration through the environment; an unset and an empty
    // variable both give an empty "Public" section.
    static std::string SyscfgText() {
        const char* psz = std::getenv(kTwoClientsSyscfgVar);
        return psz != nullptr && *psz != '\0' ? psz : "{\"Public\":{}}";
    }
    // Null when the core gives no such service or one of another type; Handle turns that into an
    // error answer.
    qim::mobile::CSelfStockDS* SelfStock() {
        return dynamic_cast<qim::mobile::CSelfStockDS*>(
            SessionMgr::Instance().AppCore().CreateService(nullptr, "SelfStockDS"));
    }
    // Runs one command and returns its one answer: "ok", "ok" with a value, or "error" with a
    // reason. The words must not be empty, since the first is read unchecked. The word count is
    // part of each match, so a known command with a missing argument ends as "unknown command".
    std::string Handle(const std::vector<std::string>& w) {
        if (w[0] == "login" && w.size() == 2) {
            auto rec = std::make_shared<Recorder>();
            // A login that has started returns its session type, 6 for the user service; anything
            // else means that no answer will be waited for.
            if (m_bridge->TPSerLoginWithDict(CValue::Dictionary(), RecordTo(rec), "60") != 6)
                return "error login not started";
            if (!RunUntil([&] { return !rec->calls.empty(); })) return "error no login answer";
            m_bridge->TPSerLoginSuccess(w[1], w[1], "8", 16);
            m_user = w[1];
            return "ok";
        }
        if (w[0] == "cloudtype" && w.size() == 2) {
            m_bridge->SetCloudSyncType(std::atoi(w[1].c_str()));
            return "ok";
        }
        // The commands from here on are reached only with the own-stock service at hand, even
        // those that do not use it; login and cloudtype are handled above and do without it.
        qim::mobile::CSelfStockDS* pService = SelfStock();
        if (pService == nullptr) return "error no own-stock service";
        if (w[0] == "write" && w.size() == 3) {
            // With an empty folder the path would shrink to the bare file name and the write would
            // land in the working directory, hence the check before it.
            const std::string folder = pService->UserFolder();
            if (folder.empty() ||
                !ScratchDir::Write(folder + w[1], w[2] == "-" ? "" : peer::FromHex(w[2])))
                return "error write";
            // The file was written past the service, so the service is told to reset its own-stock
            // data, and only after the new contents are on disk.
            pService->SetOpt("ResetZxgData");
            return "ok";
        }
        if (w[0] == "read" && w.size() == 2) {
            const std::string data = ScratchDir::Read(pService->UserFolder() + w[1]);
            // A file that is empty and one that is absent both read as "-", so the answer has a
            // value in either case.
            return "ok " + (data.empty() ? std::string("-") : peer::ToHex(data));
        }
        if (w[0] == "sync" && w.size() == 2) {
            auto end = std::make_shared<SelfStockEnd>();
            // Any word other than "up" starts the merge. The receiver is shared with the bridge
            // and polled here until its first code arrives.
            const bool bStarted =
                w[1] == "up" ? m_bridge->SelfStockDS({end, CValue()}, 6, true, true, m_user)
                             : m_bridge->StockDSMerge({end, CValue()}, 6, m_user);
            if (!bStarted) return "error not started";
            if (!RunUntil([&] { return !end->codes.empty(); })) return "error no end";
            // The end code is passed on as it is: a synchronisation that ended with an error still
            // answers "ok" followed by a non-zero code, and the caller compares the number.
            return "ok " + std::to_string(end->codes[0]);
        }
        // Request and result are both JSON in hexadecimal; a result of true comes back as "ok
        // 74727565".
        if (w[0] == "zxg" && w.size() == 2) {
            const CValue result =
                m_bridge->OperateZXG(qim::bridge::JsonTextToValue(peer::FromHex(w[1])));
            return "ok " + peer::ToHex(qim::bridge::ValueToJsonText(result));
        }
        if (w[0] == "updown" && w.size() == 4) {
            m_bridge->UpDownAllCloudFlag(w[1] == "up", std::atoll(w[2].c_str()),
                                         std::atoi(w[3].c_str()));
            return "ok";
        }
        if (w[0] == "indicator" && w.size() == 2) {
            m_bridge->AddCloudUserGS(peer::FromHex(w[1]));
            return "ok";
        }
        if (w[0] == "delgs" && w.size() == 2) {
            m_bridge->DelCloudUserGS(peer::FromHex(w[1]));
            return "ok";
        }
        // Answers the number of queued cloud tasks rather than yes or no; "ok 0" is the idle state
        // WaitIdle looks for.
        if (w[0] == "cloudidle" && w.size() == 1) {
            auto* pCloud = dynamic_cast<qim::mobile::CCloudSvc*>(
                SessionMgr::Instance().AppCore().CreateService(nullptr, "CloudSvc"));
            if (pCloud == nullptr) return "error no cloud service";
            return "ok " + std::to_string(pCloud->QueuedTasks());
        }
        // Looks up one value of an item's synchronisation state, for example "DataID" in section
        // "PriChange/Status/MA_1_0". A value not there yet answers "-", which lets a caller poll
        // for it.
        if (w[0] == "state" && w.size() == 3) {
            auto* pCloud = dynamic_cast<qim::mobile::CCloudSvc*>(
                SessionMgr::Instance().AppCore().CreateService(nullptr, "CloudSvc"));
            if (pCloud == nullptr) return "error no cloud service";
            char sz[256] = "";
            const std::string section = "PriChange/Status/" + w[1];
            pCloud->StateCfg()->GetString(section.c_str(), w[2].c_str(), sz, sizeof(sz), -1, FALSE);
            return std::string("ok ") + (sz[0] != '\0' ? sz : "-");
        }
        if (w[0] == "run" && w.size() == 2) {
            // The condition is never true, so the loop runs for the whole time asked, in seconds,
            // serving timers and network events meanwhile.
            m_loop.RunUntil([] { return false; }, m_loop.Now() + std::atof(w[1].c_str()));
            return "ok";
        }
        return "error unknown command";
    }
    // Commands from standard input until it closes; the main loop runs
    // between them.
    void Serve() {
        // Sent once the core has started, before any command is read.
        Reply("ready");
        std::string line;
        for (;;) {
            struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
            // A zero timeout keeps poll from blocking. With no input the main loop gets 20 ms
            // instead, so pushes and timers go on while the parent is silent or busy with the
            // other client.
            if (poll(&pfd, 1, 0) <= 0) {
                m_loop.RunUntil([] { return false; }, m_loop.Now() + 0.02);
                continue;
            }
            char c;
            // Reading byte by byte leaves the rest of the input in the pipe, where poll can see
            // it; a buffered reader could hold a whole command that poll no longer reports. End of
            // input returns, and the test then finishes with its normal teardown.
            if (read(STDIN_FILENO, &c, 1) != 1) return;
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::vector<std::string> w = Words(line);
            line.clear();
            // Handle reads the first word unchecked, so a blank line is answered here.
            Reply(w.empty() ? "error empty command" : Handle(w));
        }
    }

    // Set by the login command and passed to each synchronisation; empty before that.
    std::string m_user;
};

TEST_F(TwoClientsChild, Serve) {
    const char* pszPort = std::getenv(kTwoClientsPortVar);
    const char* pszKeys = std::getenv(kTwoClientsKeysVar);
    // In an ordinary run of the tests the variables are not set and this entry is skipped.
    if (pszPort == nullptr || pszKeys == nullptr) GTEST_SKIP() << "a second client's entry";
    ASSERT_TRUE(StartCore(static_cast<unsigned short>(std::atoi(pszPort)), pszKeys));
    Serve();
}

namespace {

// One user-service peer and two client processes logged in as the same user, so that both work on
// one user's stored data. The tests drive the clients through text commands and compare their
// answers.
class TwoClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        // The peer starts first, because each client's configuration needs its port, and with the
        // engine's packet key, as both ends must use the same one.
        ASSERT_TRUE(m_users.Start({std::string("--packet-key=") + szKey}));
        for (ClientProcess* p : {&m_a, &m_b}) {
            ASSERT_TRUE(p->Start(m_users.Port(), KeyedPeer::KeyFolder(), Syscfg()));
            ASSERT_EQ(p->Command("login u1"), "ok");
        }
    }
    // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
    virtual std::string Syscfg() const { return "{\"Public\":{}}"; }
    // The clients stop before the peer they are connected to.
    void TearDown() override {
        m_a.Stop();
        m_b.Stop();
        m_users.Stop();
    }

    UsersvcPeer m_users;
    ClientProcess m_a, m_b;
};

TEST_F(TwoClientsTest, OwnStocksUploadedOnOneReachTheOther) {
    // A line is the market digit followed by the six-digit code: the add below, with ZQSETCODE 1
    // and ZQCODE 600036, becomes "1600036".
    const std::string list = "1600000\r\n0000001\r\n";
    ASSERT_EQ(m_a.Command("write zxg.blk " + peer::ToHex(list)), "ok");
    // An add through the interface's own-stock operation.
    const std::string add =
        R"({"MSGTYPE":"AddZXG","GroupName":"zxg","ZQCODE":"600036","ZQSETCODE":1,)"
        R"("NOMESSAGE":true})";
    ASSERT_EQ(m_a.Command("zxg " + peer::ToHex(add)), "ok " + peer::ToHex("true"));
    ASSERT_EQ(m_a.Command("sync up"), "ok 0");
    // B starts with a stock that A lacks, so the check can tell a merge of both lists from a plain
    // overwrite.
    ASSERT_EQ(m_b.Command("write zxg.blk " + peer::ToHex("1300750\r\n")), "ok");
    ASSERT_EQ(m_b.Command("sync merge"), "ok 0");
    const std::string reply = m_b.Command("read zxg.blk");
    // A search from position 0 is a prefix test. It has to hold before the three characters of "ok
    // " are cut off below.
    ASSERT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    const std::string merged = peer::FromHex(reply.substr(3));
    // Checks that each stock is present; their order in the merged list is left open.
    for (const char* pszLine : {"1600036", "1600000", "0000001", "1300750"})
        EXPECT_NE(merged.find(pszLine), std::string::npos) << merged;
    // A's own list is as it left it: the add first, newest first.
    EXPECT_EQ(m_a.Command("read zxg.blk"), "ok " + peer::ToHex("1600036\r\n" + list));
}

}  // namespace

namespace {

// Both clients under automatic cloud synchronisation.
class TwoCloudClientsTest : public TwoClientsTest {
protected:
    void SetUp() override {
        TwoClientsTest::SetUp();
        for (ClientProcess* p : {&m_a, &m_b}) {
            ASSERT_EQ(p->Command("cloudtype 2"), "ok");
            // The store knows a connection's user from its first call.
            ASSERT_EQ(p->Command("sync merge").rfind("ok ", 0), 0u);
        }
    }
    // The client's file, as hexadecimal text ("-" for none).
    static std::string Read(ClientProcess& client, const std::string& name) {
        const std::string reply = client.Command("read " + name);
        // An error answer is returned whole. It cannot equal hexadecimal contents, so a wait fails
        // and the message shows the error.
        return reply.rfind("ok ", 0) == 0 ? reply.substr(3) : reply;
    }
    // Runs both clients until the client's file holds the text
    // (hexadecimal); false after about 20 s.
    bool WaitFile(ClientProcess& client, const std::string& name, const std::string& hex) {
        // The file is compared before the clients run, so one that already matches returns at
        // once. Both clients run in each round, since the sender may still have to upload before
        // the receiver has anything to fetch.
        for (int i = 0; i < 100; ++i) {
            if (Read(client, name) == hex) return true;
            m_a.Command("run 0.1");
            m_b.Command("run 0.1");
        }
        return false;
    }
    // Polls until the client's cloud queue is empty, for up to 100 rounds of 0.2 s. It sees queued
    // tasks only: a change the client has not yet queued does not hold it back.
    static bool WaitIdle(ClientProcess& client) {
        for (int i = 0; i < 100; ++i) {
            if (client.Command("cloudidle") == "ok 0") return true;
            client.Command("run 0.2");
        }
        return false;
    }
    void Write(ClientProcess& client, const std::string& name, const std::string& data) {
        // The write command needs exactly three words. Empty data would leave only two, so "-"
        // stands in for it and the client turns it back into an empty file.
        ASSERT_EQ(client.Command("write " + name + " " + (data.empty() ? "-" : peer::ToHex(data))),
                  "ok");
    }
};

class TwoIncrementalClientsTest : public TwoCloudClientsTest {
protected:
    // Switches both clients to incremental mode through the configuration each is started with.
    std::string Syscfg() const override { return "{\"Public\":{\"UseIncrementalSync\":1}}"; }
};

// A group index record of the name and code.
std::string IndexRecord(const std::string& name, const std::string& code) {
    // The record starts as zero bytes of the full size, and each replacement swaps as many bytes
    // as it inserts, so the size stays fixed and records can simply be joined into an index. For
    // "One" and "G1" the name lies at offset 0 and the code at kGroupNameSize; a name longer than
    // that field would be overwritten by the code.
    std::string record(qim::mobile::kGroupRecordSize, '\0');
    record.replace(0, name.size(), name);
    record.replace(qim::mobile::kGroupNameSize, code.size(), code);
    return record;
}

std::string Zxg(const std::string& json) {
    return "zxg " + peer::ToHex(json);
}

}  // namespace

// In whole-file mode A uploads its index and two lists, and B, which is given no command to fetch
// them, must end up with the same bytes.
TEST_F(TwoCloudClientsTest, GroupsAndBlocksUploadedWholeOnOneArePushedToTheOther) {
    const std::string groups = IndexRecord("One", "G1") + IndexRecord("Two", "G2");
    Write(m_a, "blocknew.cfg", groups);
    Write(m_a, "G1.blk", "0600000\r\n1000001\r\n");
    Write(m_a, "G2.blk", "1600036\r\n");
    ASSERT_EQ(m_a.Command("updown up 2 1"), "ok");
    // The store is asked only after A's queue has drained; earlier, some items might still be
    // missing.
    ASSERT_TRUE(WaitIdle(m_a));
    // Three items for three files: the index and one list for each group.
    EXPECT_EQ(m_users.Command("cloudlist u1"), "ok c1 c2 c3");
    // The store pushed each change to B, which downloaded it.
    for (const char* pszName : {"blocknew.cfg", "G1.blk", "G2.blk"}) {
        SCOPED_TRACE(pszName);
        const std::string expected = Read(m_a, pszName);
        // Without this check a file missing on both sides would pass, since "-" equals "-".
        ASSERT_NE(expected, "-");
        EXPECT_TRUE(WaitFile(m_b, pszName, expected)) << Read(m_b, pszName);
    }
}

TEST_F(TwoIncrementalClientsTest, ChangesOnOneReachTheOtherAsDifferences) {
    const std::string groups = IndexRecord("One", "G1") + IndexRecord("Two", "G2");
    Write(m_a, "blocknew.cfg", groups);
    Write(m_a, "G1.blk", "0600000\r\n");
    Write(m_a, "G2.blk", "1600036\r\n");
    // The forced merge of own stocks and blocks: in incremental mode every
    // list goes up as a difference, and its answer leaves the last
    // synchronised copy that later differences start from.
    ASSERT_EQ(m_a.Command("updown down 2 1"), "ok");
    ASSERT_TRUE(WaitIdle(m_a));
    // Takes A's file as it stands now and waits for B to match it. An edit already in A's file is
    // therefore part of what B must reach, so this is called after the edit.
    auto same = [&](const char* pszName) {
        SCOPED_TRACE(pszName);
        const std::string expected = Read(m_a, pszName);
        EXPECT_TRUE(WaitFile(m_b, pszName, expected)) << Read(m_b, pszName) << " " << expected;
    };
    for (const char* pszName : {"blocknew.cfg", "G1.blk", "G2.blk"})
        same(pszName);
    // Changes within 3 s of a download are taken for the download's own
    // writes; a user's edit comes later.
    ASSERT_TRUE(WaitIdle(m_a) && WaitIdle(m_b));
    ASSERT_EQ(m_a.Command("run 3.5"), "ok");
    // An add to a group goes up as a difference once the timer sees it.
    ASSERT_EQ(m_a.Command(Zxg(R"({"MSGTYPE":"AddZXG","GroupName":"G1","ZQCODE":"000001",)"
                              R"("ZQSETCODE":0,"NOMESSAGE":true})")),
              "ok " + peer::ToHex("true"));
    same("G1.blk");
    // A group deleted: B loses exactly its file.
    ASSERT_EQ(m_a.Command("run 3.5"), "ok");
    ASSERT_EQ(m_a.Command(Zxg(R"({"MSGTYPE":"DelGroup","GroupName":"G2"})")),
              "ok " + peer::ToHex("null"));
    // A's own file is gone at once, so it is read without waiting; only B needs time.
    EXPECT_EQ(Read(m_a, "G2.blk"), "-");
    same("blocknew.cfg");
    EXPECT_TRUE(WaitFile(m_b, "G2.blk", "-"));
    // The remaining group must survive the deletion, including the stock added to it before.
    same("G1.blk");
}

TEST_F(TwoCloudClientsTest, GroupRenamedAndReorderedOnOneReachesTheOther) {
    // Codes as the own-stock service derives them from the names: a rename
    // finds its group by name and code.
    Write(m_a, "blocknew.cfg", IndexRecord("One", "ONE") + IndexRecord("Two", "TWO"));
    Write(m_a, "ONE.blk", "0600000\r\n");
    Write(m_a, "TWO.blk", "1600036\r\n");
    ASSERT_EQ(m_a.Command("updown up 2 1"), "ok");
    ASSERT_TRUE(WaitIdle(m_a));
    // B must hold the old files before the rename. Otherwise the later wait for ONE.blk to be gone
    // could succeed merely because it had never arrived.
    for (const char* pszName : {"blocknew.cfg", "ONE.blk", "TWO.blk"}) {
        SCOPED_TRACE(pszName);
        EXPECT_TRUE(WaitFile(m_b, pszName, Read(m_a, pszName)));
    }
    ASSERT_TRUE(WaitIdle(m_a) && WaitIdle(m_b));
    ASSERT_EQ(m_a.Command("run 3.5"), "ok");

    // The new name gives the group a new code, UNO in place of ONE, so the list also moves from
    // ONE.blk to UNO.blk.
    ASSERT_EQ(m_a.Command(Zxg(R"({"MSGTYPE":"ReNameGroup","GroupName":"One",)"
                              R"("GroupNameNew":"Uno"})")),
              "ok " + peer::ToHex("true"));
    // Swaps the two groups. It names the renamed group by its new code and so has to follow the
    // rename.
    ASSERT_EQ(
        m_a.Command(Zxg(R"({"MSGTYPE":"SetAllGroup","GroupInfos":[)"
                        R"({"Name":"Two","GroupName":"TWO"},{"Name":"Uno","GroupName":"UNO"}]})")),
        "ok " + peer::ToHex("null"));
    const std::string index = Read(m_a, "blocknew.cfg");
    // A record begins with its name, so the first three bytes of the index show which group now
    // comes first.
    ASSERT_EQ(peer::FromHex(index).substr(0, 3), "Two");
    ASSERT_EQ(Read(m_a, "ONE.blk"), "-");
    ASSERT_EQ(Read(m_a, "UNO.blk"), peer::ToHex("0600000\r\n"));
    // B: the new order and name, the list under its new code, the old file
    // gone, the other group's list untouched.
    EXPECT_TRUE(WaitFile(m_b, "blocknew.cfg", index)) << Read(m_b, "blocknew.cfg");
    EXPECT_TRUE(WaitFile(m_b, "UNO.blk", peer::ToHex("0600000\r\n")));
    EXPECT_TRUE(WaitFile(m_b, "ONE.blk", "-"));
    EXPECT_EQ(Read(m_b, "TWO.blk"), peer::ToHex("1600036\r\n"));
    // Nothing came back to A over its own change.
    EXPECT_EQ(Read(m_a, "blocknew.cfg"), index);
}

TEST_F(TwoCloudClientsTest, IndicatorSavedOnOneReachesTheOther) {
    const std::string indicator =
        "{\"acCode\":\"MA\",\"nSet\":1,\"lpszHelp\":\"ma\",\"nType\":2,\"nDrawMode\":1,"
        "\"Formula\":\"X:=C;\"}";
    ASSERT_EQ(m_a.Command("indicator " + peer::ToHex(indicator)), "ok");
    std::string id = "-";
    // The item's identifier is "-" until A's state holds one; the loop gives it up to 100 rounds
    // of 0.1 s, and substr drops the leading "ok ".
    for (int i = 0; i < 100 && id == "-"; ++i) {
        m_a.Command("run 0.1");
        id = m_a.Command("state MA_1_0 DataID").substr(3);
    }
    // Needed before the comparison with B: with "-" here, B's own missing state would match at
    // once.
    ASSERT_NE(id, "-");
    // The store pushed it to B, which downloaded the one item: B's state
    // names the same item and version.
    bool bSame = false;
    for (int i = 0; i < 100 && !bSame; ++i) {
        m_a.Command("run 0.1");
        m_b.Command("run 0.1");
        bSame = m_b.Command("state MA_1_0 DataID") == "ok " + id;
    }
    EXPECT_TRUE(bSame) << m_b.Command("state MA_1_0 DataID");
    EXPECT_EQ(m_b.Command("state MA_1_0 serverver"), m_a.Command("state MA_1_0 serverver"));
    // The identifier from A's state also finds the item in the store, whose answer is searched for
    // the formula in hexadecimal form.
    const std::string stored = m_users.Command("cloudget u1 " + id);
    EXPECT_NE(stored.find(peer::ToHex("X:=C;")), std::string::npos) << stored;
}
