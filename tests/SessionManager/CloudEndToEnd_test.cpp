// The cloud service's steps end to end against usersvc_peer's cloud store,
// nothing handed in by the test but local files and what another device
// left in the store: whole uploads and list differences (of a block list and
// of the group index) leave the store's copy equal to the local file,
// downloads by data types merge the store's items into the real list files
// on the first run and take newer versions later, and a delete removes the
// item from the store and from the state.
#include <chrono>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "SessionManager/DataService_FWCloud.h"
#include "tests/SessionManager/SelfStockFixture.h"
#include "tests/peers/common/InetFrame.h"

using qim::mobile::CCloudSvc;

namespace {

const char kUser[] = "u1001";

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

class CloudEndToEndTest : public SelfStockTest {
protected:
    void SetUp() override {
        StartAll(Syscfg());
        m_pSession = LoggedInUser(kUser);
        ASSERT_NE(m_pSession, nullptr);
        Cloud()->SetOpt("SetCurClient", ClientOf(m_pSession));
        Cloud()->SetOpt("AnonyClient", 0);
    }
    virtual std::string Syscfg() const { return "{\"Public\":{\"QSID\":\"8\"}}"; }
    CCloudSvc* Cloud() {
        return dynamic_cast<CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
    }
    void LocalFile(const std::string& name, const std::string& data) {
        ASSERT_TRUE(ScratchDir::Write(User() + name, data));
        qim::mobile::CSelfStockDS::InvalidateCaches();
    }
    std::string LocalText(const std::string& name) {
        qim::mobile::CSelfStockDS::InvalidateCaches();
        return ScratchDir::Read(User() + name);
    }
    // Queues the task and waits for its report: its return number.
    int Run(const std::string& info, unsigned nKind) {
        EXPECT_EQ(Cloud()->SetOpt("AddSyncTask", info.c_str(), nKind), 0) << info;
        return Report(info);
    }
    // The return number of the next task report.
    int Report(const std::string& info) {
        for (int i = 0; i < 20; ++i) {
            TakenMsg taken;
            if (!WaitMsg(m_pSession, qim::mobile::SMK_JobAnswer, &taken)) break;
            if (taken.strName != "Local:CloudSvc") continue;
            qim::mobile::CZxgAnswer reader;
            if (!reader.Load("Local:CloudSvc", taken.strBody.data(),
                             static_cast<int>(taken.strBody.size())))
                return -999;
            if (reader.ReturnNo() != 0) ADD_FAILURE() << info << ": " << reader.Message();
            return reader.ReturnNo();
        }
        ADD_FAILURE() << "no report for " << info;
        return -998;
    }
    // The store's item of the title: its id ("" when none), version and
    // data as the client keeps it.
    struct StoreItem {
        std::string id, version, plain;
    };
    StoreItem Stored(const std::string& title) {
        StoreItem item;
        const std::vector<std::string> ids =
            Words(m_users.Command(std::string("cloudlist ") + kUser));
        for (size_t i = 1; i < ids.size(); ++i) {
            const std::vector<std::string> w =
                Words(m_users.Command(std::string("cloudget ") + kUser + " " + ids[i]));
            if (w.size() < 5 || w[4] != peer::ToHex(title)) continue;
            item.id = ids[i];
            item.version = w[3];
            const std::vector<std::string> plain =
                Words(m_users.Command(std::string("cloudplain ") + kUser + " " + ids[i]));
            if (plain.size() == 2 && plain[0] == "ok" && plain[1] != "-")
                item.plain = peer::FromHex(plain[1]);
        }
        return item;
    }
    // An item another device left in the store: a block list, plain.
    // Changed a minute from now: later than anything of this client.
    void PutBlock(const std::string& id, const std::string& title, int nVersion,
                  const std::string& jsonData) {
        const std::string content =
            "{\"Data\":\"" + jsonData + "\",\"FileName\":\"" + title + ".blk\"}";
        ASSERT_EQ(
            m_users.Command(std::string("cloudput ") + kUser + " " + id + " 3 1 v" +
                            std::to_string(nVersion) + " " + peer::ToHex(title) + " " +
                            peer::ToHex(content) + " - " + std::to_string(time(nullptr) + 60)),
            "ok");
    }

    FakeClockScope m_clock;
    qim::mobile::ISession* m_pSession = nullptr;
};

TEST_F(CloudEndToEndTest, WholeAndDifferenceUploadsLeaveTheStoreEqualToTheList) {
    LocalFile("blocknew.cfg", GroupRecord("ab", "AB"));
    LocalFile("AB.blk", "0600001\r\n0600002\r\n0600003\r\n");
    ASSERT_EQ(Run(R"({"Title":"AB","DataType":3,"FileName":"AB.blk"})", 0), 0);
    StoreItem stored = Stored("AB");
    ASSERT_FALSE(stored.id.empty());
    EXPECT_EQ(stored.plain, "0600001\r\n0600002\r\n0600003\r\n");
    EXPECT_EQ(State("AB_3", "DataID"), stored.id);
    EXPECT_EQ(State("AB_3", "Sync"), "1");
    const std::string firstVersion = State("AB_3", "serverver");
    EXPECT_FALSE(firstVersion.empty());

    // As differences: an item removed and one added at the end, then the
    // survivors reordered. Each answer writes the store's list back into the
    // file and its last synchronised copy.
    struct Step {
        const char* pszName;
        std::string list;
        std::vector<std::string> sent, unsent;  // items the request carries, and not
    };
    const Step kSteps[] = {
        {"remove one, add one",
         "0600002\r\n0600003\r\n1600004\r\n",
         {"0600001", "1600004"},
         {"0600002", "0600003"}},
        {"reorder", "1600004\r\n0600003\r\n0600002\r\n", {"1600004", "0600003", "0600002"}, {}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.pszName);
        m_clock.Advance(4);  // past the echo rule of the last write-back
        LocalFile("AB.blk", step.list);
        ASSERT_EQ(
            Run(R"({"Title":"AB","DataType":3,"FileName":"AB.blk","UseIncrementalSync":true})", 0),
            0);
        std::string request;
        for (const peer::JournalEntry& e : m_users.Journal())
            if (e.body.find("PData.SynchCloud") != std::string::npos ||
                e.option.find("PData.SynchCloud") != std::string::npos)
                request = e.body;
        ASSERT_FALSE(request.empty());
        for (const std::string& item : step.sent)
            EXPECT_NE(request.find(item), std::string::npos) << item << " not in " << request;
        for (const std::string& item : step.unsent)
            EXPECT_EQ(request.find(item), std::string::npos) << item << " in " << request;
        stored = Stored("AB");
        EXPECT_EQ(stored.plain, step.list);
        EXPECT_EQ(LocalText("AB.blk"), step.list);
        EXPECT_EQ(LocalText("LastSync/AB.blk"), step.list);
        EXPECT_EQ(State("AB_3", "DataID"), stored.id);
        EXPECT_NE(State("AB_3", "serverver"), firstVersion);
    }

    // The delete: gone from the store and from the state.
    m_clock.Advance(4);  // past the rule that takes a delete for the echo of an own upload
    ASSERT_EQ(Run(R"({"Title":"AB","DataType":3})", 3), 0);
    EXPECT_TRUE(Stored("AB").id.empty());
    EXPECT_EQ(State("AB_3", "DataID"), "");
    EXPECT_EQ(LocalText("AB.blk"), kSteps[1].list);
}

// The group index the same way: whole, then a group removed as a
// difference, which the store's answer leaves removed.
TEST_F(CloudEndToEndTest, GroupIndexGoesUpWholeThenAsDifferences) {
    const std::string ab = GroupRecord("ab", "AB"), cd = GroupRecord("cd", "CD"),
                      ef = GroupRecord("ef", "EF");
    LocalFile("blocknew.cfg", ab + cd + ef);
    ASSERT_EQ(Run(R"({"Title":"blocknew.cfg","DataType":2})", 0), 0);
    EXPECT_EQ(Stored("blocknew.cfg").plain, ab + cd + ef);
    m_clock.Advance(4);
    LocalFile("blocknew.cfg", ab + ef);
    ASSERT_EQ(Run(R"({"Title":"blocknew.cfg","DataType":2,"UseIncrementalSync":true})", 0), 0);
    EXPECT_EQ(Stored("blocknew.cfg").plain, ab + ef);
    EXPECT_EQ(LocalText("blocknew.cfg"), ab + ef);
    EXPECT_EQ(LocalText("LastSync/blocknew.cfg"), ab + ef);
}

TEST_F(CloudEndToEndTest, DownloadsMergeOnTheFirstRunThenTakeNewerVersions) {
    LocalFile("blocknew.cfg", GroupRecord("cd", "CD") + GroupRecord("ef", "EF"));
    LocalFile("CD.blk", "0000001\r\n");
    LocalFile("EF.blk", "0600009\r\n");
    PutBlock("c-cd", "CD", 2, R"(1600000\r\n0000002\r\n)");

    // First run: both sides' lines, the merged list marked to go up; EF,
    // unknown to the store, is left as it is.
    ASSERT_EQ(Run(R"({"DataTypes":"3,"})", 2), 0);
    const std::string merged = "0000001\r\n1600000\r\n0000002\r\n";
    EXPECT_EQ(LocalText("CD.blk"), merged);
    EXPECT_EQ(LocalText("EF.blk"), "0600009\r\n");
    EXPECT_EQ(State("CD_3", "Change"), "1");
    EXPECT_EQ(State("CD_3", "DataID"), "c-cd");
    EXPECT_EQ(Cloud()->StateCfg()->GetInt("Public", "FistRun", -1, TRUE), 1);

    // The merged list goes up under the store's id.
    m_clock.Advance(4);
    ASSERT_EQ(Run(R"({"Title":"CD","DataType":3,"FileName":"CD.blk"})", 0), 0);
    StoreItem stored = Stored("CD");
    EXPECT_EQ(stored.id, "c-cd");
    EXPECT_EQ(stored.plain, merged);

    // Another device replaces the list: the next download takes it whole.
    m_clock.Advance(4);
    PutBlock("c-cd", "CD", 9, R"(0000009\r\n)");
    ASSERT_EQ(Run(R"({"DataTypes":"3,"})", 2), 0);
    EXPECT_EQ(LocalText("CD.blk"), "0000009\r\n");
    EXPECT_EQ(State("CD_3", "serverver"), Stored("CD").version);
    EXPECT_EQ(State("CD_3", "Change"), "0");
    EXPECT_EQ(State("CD_3", "Sync"), "1");
}

// Just after an answer wrote a list, a change notice that finds the file as
// written is that write's echo; the user's own edit in the same seconds
// changed the file and must reach the store.
TEST_F(CloudEndToEndTest, AnEditJustAfterADownloadGoesUpWhileTheWritesEchoDoesNot) {
    LocalFile("blocknew.cfg", GroupRecord("ab", "AB"));
    PutBlock("c-ab", "AB", 2, R"(0600001\r\n)");
    const std::string exchange =
        R"({"Title":"AB","DataType":3,"FileName":"AB.blk","UseIncrementalSync":true})";
    ASSERT_EQ(Run(exchange, 0), 0);
    ASSERT_EQ(LocalText("AB.blk"), "0600001\r\n");
    EXPECT_EQ(State("AB_3", "Change"), "0");

    m_clock.Advance(2);
    Cloud()->SetOpt("SetPriInfo", "AB", 1, 0, "AB.blk");
    EXPECT_EQ(State("AB_3", "Change"), "0");
    ASSERT_EQ(Service()->SetOpt("AddZXG", "AB", "000001", 0), 0);
    EXPECT_EQ(State("AB_3", "Change"), "1");
    EXPECT_EQ(State("AB_3", "Sync"), "0");

    // The timer takes the edit up once it is old enough.
    m_clock.Advance(3);
    ASSERT_EQ(Cloud()->RescanItemStates(), 1);
    ASSERT_EQ(Report("the timer's upload"), 0);
    EXPECT_EQ(Stored("AB").plain, "0000001\r\n0600001\r\n");
    EXPECT_EQ(State("AB_3", "Change"), "0");
}

// A new installation downloads the pushed group index, then the pushed
// block queued behind it. The first download marks the group's block for
// upload (it has no state yet); the block's own download then leaves it in
// step: that mark, made by the running download itself, must not keep the
// item changed and send the store's own list back as a new version.
TEST_F(CloudEndToEndTest, BlocksMarkedByTheFirstDownloadEndInStepOnceTheyAreDownloaded) {
    LocalFile("blocknew.cfg", GroupRecord("ab", "AB"));
    LocalFile("AB.blk", "0600001\r\n");
    ASSERT_EQ(Run(R"({"Title":"blocknew.cfg","DataType":2})", 0), 0);
    ASSERT_EQ(Run(R"({"Title":"AB","DataType":3,"FileName":"AB.blk"})", 0), 0);
    const StoreItem index = Stored("blocknew.cfg"), block = Stored("AB");
    ASSERT_FALSE(index.id.empty());
    ASSERT_FALSE(block.id.empty());

    LocalFile("blocknew.cfg", "");
    LocalFile("AB.blk", "");
    Cloud()->RemoveItemState("blocknew.cfg_2");
    Cloud()->RemoveItemState("AB_3");
    Cloud()->StateCfg()->SetInt("Public", "FistRun", 0, -1, TRUE);
    m_clock.Advance(4);
    for (const auto& [title, id, type] :
         {std::tuple<std::string, std::string, int>{"blocknew.cfg", index.id, 2},
          {"AB", block.id, 3}})
        ASSERT_EQ(Cloud()->SetOpt("AddSyncTask",
                                  ("{\"DataID\":\"" + id + "\",\"Title\":\"" + title +
                                   "\",\"DataType\":" + std::to_string(type) + "}")
                                      .c_str(),
                                  1u),
                  0);
    for (int i = 0; i < 750 && Cloud()->QueuedTasks() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Cloud()->QueuedTasks(), 0u);
    EXPECT_EQ(LocalText("blocknew.cfg"), GroupRecord("ab", "AB"));
    EXPECT_EQ(LocalText("AB.blk"), "0600001\r\n");
    EXPECT_EQ(State("AB_3", "Change"), "0");
    EXPECT_EQ(State("AB_3", "Sync"), "1");
    m_clock.Advance(4);
    EXPECT_EQ(Cloud()->RescanItemStates(), 0);
}

// A client that takes up pushes by itself and keeps its lists in step by
// differences.
class CloudPushEndToEndTest : public CloudEndToEndTest {
protected:
    std::string Syscfg() const override {
        return R"({"Public":{"QSID":"8","AutoSyncPriData":1,"UseIncrementalSync":1}})";
    }
    // The store's push of the item as it now stands.
    int Push(const std::string& title) {
        const StoreItem item = Stored(title);
        const std::string body = R"({"type":4,"content":{"DataType":3,"Title":")" + title +
                                 R"(","GroupName":")" + title + R"(","DataID":")" + item.id +
                                 R"(","Version":")" + item.version + R"(","DeleteFlag":0}})";
        return Cloud()->OnCloudPush(body.c_str(), static_cast<int>(body.size()));
    }
};

// Right after this client's own exchange of a list, a push of the version it
// holds is that exchange's echo; another client's newer version pushed in
// those seconds must still arrive once they pass.
TEST_F(CloudPushEndToEndTest, AnotherClientsChangePushedRightAfterAnOwnExchangeArrivesLater) {
    LocalFile("blocknew.cfg", GroupRecord("ab", "AB"));
    PutBlock("c-ab", "AB", 2, R"(0600001\r\n)");
    ASSERT_EQ(
        Run(R"({"Title":"AB","DataType":3,"FileName":"AB.blk","UseIncrementalSync":true})", 0), 0);
    ASSERT_EQ(LocalText("AB.blk"), "0600001\r\n");
    EXPECT_EQ(Push("AB"), 4);
    EXPECT_EQ(Cloud()->RetryDeferredPushes(), 0);

    m_clock.Advance(1);
    PutBlock("c-ab", "AB", 3, R"(0000001\r\n0600001\r\n)");
    EXPECT_EQ(Push("AB"), 4);
    EXPECT_EQ(Cloud()->QueuedTasks(), 0u);
    m_clock.Advance(2);  // still within the seconds after the download
    EXPECT_EQ(Cloud()->RetryDeferredPushes(), 1);
    EXPECT_EQ(Cloud()->QueuedTasks(), 0u);
    m_clock.Advance(2);
    EXPECT_EQ(Cloud()->RetryDeferredPushes(), 1);
    ASSERT_EQ(Report("the pushed change"), 0);
    EXPECT_EQ(LocalText("AB.blk"), "0000001\r\n0600001\r\n");
    EXPECT_EQ(Cloud()->RetryDeferredPushes(), 0);
}

}  // namespace
