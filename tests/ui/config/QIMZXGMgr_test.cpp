#include "ui/config/QIMZXGMgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationPost.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/IZxgBridge.h"

using platform::CValue;

namespace {

// Takes the market as a CValue so that a test can store it as text; the overload below covers the
// usual integer.
CValue Entry(const std::string& code, CValue setcode, int nTarget = 0) {
    CValue e = CValue::Dictionary();
    e.Set("ZQCODE", CValue::Text(code));
    e.Set("ZQSETCODE", std::move(setcode));
    e.Set("TARGET", CValue::Integer(nTarget));
    return e;
}
CValue Entry(const std::string& code, int nSetcode, int nTarget = 0) {
    return Entry(code, CValue::Integer(nSetcode), nTarget);
}

// Codes run upwards from 600000 + nFirst, so the entries of one list are all different.
CValue ZxgList(int n, int nFirst = 0) {
    CValue list = CValue::Array();
    for (int i = 0; i < n; ++i)
        list.Append(Entry(std::to_string(600000 + nFirst + i), 1));
    return list;
}

// Records the length of each list it is told about. With bAnswers false it declines the callback,
// and its record should stay empty.
struct Listener : QIMZXGChangeProtocol {
    explicit Listener(bool bAnswers = true) : bAnswers(bAnswers) {}
    bool RespondsToZxgChange() const override { return bAnswers; }
    void zxgChange(const CValue& list) override { counts.push_back(list.Count()); }
    bool bAnswers;
    std::vector<size_t> counts;
};

class ZxgFolders : public ::testing::Test {
protected:
    std::string Unzip() const { return m_dir / "cache/"; }
    std::string Home() const { return m_dir / "home/"; }
    std::string Local() const { return Unzip() + "zxg_local.plist"; }
    // Reads the file afresh, independently of the manager. A missing or unreadable file gives an
    // empty CValue, which differs from an empty array.
    CValue Stored() const {
        auto list = qimcfg::ReadPlistFile(Local(), platform::ValueKind::kArray);
        return list ? *list : CValue();
    }
    void SetUp() override {
        ASSERT_EQ(mkdir(Unzip().c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Home().c_str(), 0700), 0);
        ASSERT_EQ(mkdir((Home() + "user").c_str(), 0700), 0);
    }
    // A manager over a local list of the given entries.
    std::unique_ptr<QIMZXGMgr> With(const CValue& list) {
        // The file has to exist first, because the manager picks its list when it is created.
        EXPECT_TRUE(qimcfg::WritePlistFile(Local(), list));
        return std::make_unique<QIMZXGMgr>(Unzip(), Home());
    }
    ScratchDir m_dir;
};

// The blocks build on each other: the file stored by the first is the local list that the second
// one finds.
TEST_F(ZxgFolders, CreationTakesTheLocalListThenTheShippedOneThenTheTwoIndices) {
    {  // neither file: the two indices, stored
        QIMZXGMgr mgr(Unzip(), Home());
        const CValue list = mgr.GetAllZXG();
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_EQ(list.At(0).Get("ZQCODE").AsText(), "999999");
        EXPECT_EQ(list.At(0).Get("ZQSETCODE").AsInteger(), 1);
        EXPECT_EQ(list.At(1).Get("ZQCODE").AsText(), "399001");
        EXPECT_EQ(list.At(1).Get("ZQNAME").AsText(), "深证成指");
        EXPECT_EQ(Stored(), list);
    }
    {  // the local file wins over the shipped one and is not rewritten
        ASSERT_TRUE(qimcfg::WritePlistFile(Home() + "user/zxg.plist", ZxgList(3)));
        QIMZXGMgr mgr(Unzip(), Home());
        // Still the two indices, not the three shipped entries.
        EXPECT_EQ(mgr.GetAllZXG().Count(), 2u);
    }
    // Without this the local file would win again and the shipped list would never be looked at.
    std::remove(Local().c_str());
    {  // the shipped list seeds the local file
        QIMZXGMgr mgr(Unzip(), Home());
        EXPECT_EQ(mgr.GetAllZXG().Count(), 3u);
        EXPECT_EQ(Stored().Count(), 3u);
    }
    std::remove(Local().c_str());
    ASSERT_TRUE(qimcfg::WritePlistFile(Home() + "user/zxg.plist", CValue::Array()));
    {  // an empty shipped list: empty, and no file
        QIMZXGMgr mgr(Unzip(), Home());
        EXPECT_EQ(mgr.GetAllZXG().Count(), 0u);
        EXPECT_FALSE(ScratchDir::Exists(Local()));
    }
}

TEST_F(ZxgFolders, AddAndReplaceStopAtSevenHundred) {
    struct Case {
        int nBefore;
        bool bAdded;
    } const adds[] = {{699, true}, {700, false}};
    for (const Case& c : adds) {
        // Numbering from 1 gives 600001 upwards, so 600001 is present for the duplicate check and
        // 000001 is new.
        auto mgr = With(ZxgList(c.nBefore, 1));
        EXPECT_EQ(mgr->AddZXG(Entry("000001", 0)), c.bAdded) << c.nBefore;
        EXPECT_EQ(mgr->GetAllZXG().Count(), 700u);
        EXPECT_EQ(Stored().Count(), 700u);
        // Already present: refused at the limit too.
        EXPECT_FALSE(mgr->AddZXG(Entry("600001", 1)));
    }
    auto mgr = With(ZxgList(0));
    auto listener = std::make_shared<Listener>();
    mgr->SetNotify(listener);
    EXPECT_TRUE(mgr->ReplaceZXG(ZxgList(700)));
    // A list that is too long is refused whole, not cut to 700: the stored count stays, and the
    // listener's record has no entry for it.
    EXPECT_FALSE(mgr->ReplaceZXG(ZxgList(701)));
    EXPECT_EQ(Stored().Count(), 700u);
    EXPECT_TRUE(mgr->ReplaceZXG(CValue::Array()));
    EXPECT_EQ(Stored(), CValue::Array());
    EXPECT_EQ(listener->counts, (std::vector<size_t>{700, 0}));
}

TEST_F(ZxgFolders, SameSecurityByIntegerValuesAndCodesCutAtNul) {
    CValue stored = CValue::Array();
    // The market is stored as text here to show that it is compared by its integer value.
    stored.Append(Entry("600000", CValue::Text("1")));
    auto mgr = With(stored);
    EXPECT_FALSE(mgr->AddZXG(Entry("600000", 1)));  // "1" against 1
    EXPECT_TRUE(mgr->IsInZXG(Entry("600000", 1)));
    EXPECT_FALSE(mgr->IsInZXG(Entry("600000", 1, 1)));  // another TARGET
    // The explicit length of 10 keeps the NUL and the three characters after it in the string. The
    // code is cut at the NUL, and the new entry goes to the front of the list.
    EXPECT_TRUE(mgr->AddZXG(Entry(std::string("000002\0xyz", 10), 0)));
    EXPECT_EQ(mgr->GetAllZXG().At(0).Get("ZQCODE").AsText(), "000002");
    EXPECT_FALSE(mgr->AddZXG(Entry(std::string("000002\0abc", 10), 0)));  // same once cut

    // Codes of 100 bytes, missing codes and arguments change nothing.
    const size_t nBefore = mgr->GetAllZXG().Count();
    CValue noCode = Entry("x", 0);
    noCode.Remove("ZQCODE");
    // 99 bytes is the longest code accepted; 100 is refused. This is the single change counted by
    // nBefore + 1 below.
    EXPECT_TRUE(mgr->AddZXG(Entry(std::string(99, '7'), 0)));
    EXPECT_FALSE(mgr->AddZXG(Entry(std::string(100, '8'), 0)));
    EXPECT_FALSE(mgr->AddZXG(noCode));
    EXPECT_FALSE(mgr->AddZXG(CValue()));
    EXPECT_FALSE(mgr->DelZXG(CValue()));
    EXPECT_FALSE(mgr->ReplaceZXG(CValue()));
    EXPECT_EQ(mgr->GetAllZXG().Count(), nBefore + 1);
    EXPECT_FALSE(mgr->IsInZXG2(std::string(100, '8'), -1));

    // A market of -1 matches any market, while 0 is a real one and does not match the stored 1.
    // Codes have to match in full, so "60000" does not find 600000.
    struct Look {
        std::string code;
        int nSetcode;
        bool bFound;
    } const looks[] = {{"600000", -1, true}, {"600000", 1, true},  {"600000", 0, false},
                       {"", -1, false},      {"60000", -1, false}, {"000002", 0, true}};
    for (const Look& l : looks)
        EXPECT_EQ(mgr->IsInZXG2(l.code, l.nSetcode), l.bFound) << l.code << " " << l.nSetcode;
}

// AddZXG() refuses duplicates, so the pair has to come from the file. The name on the first one
// tells which of the two was removed.
TEST_F(ZxgFolders, DeleteRemovesTheFirstOfTwoAndTellsTheListenerAfterAStore) {
    CValue stored = CValue::Array();
    CValue first = Entry("600000", 1);
    first.Set("ZQNAME", CValue::Text("first"));
    stored.Append(first);
    stored.Append(Entry("600000", 1));
    auto mgr = With(stored);
    auto listener = std::make_shared<Listener>();
    mgr->SetNotify(listener);
    EXPECT_TRUE(mgr->DelZXG(Entry("600000", 1)));
    ASSERT_EQ(Stored().Count(), 1u);
    EXPECT_EQ(Stored().At(0).Find("ZQNAME"), nullptr);
    EXPECT_FALSE(mgr->DelZXG(Entry("000001", 0)));
    // One call, with the length after the removal; the delete that found nothing told no one.
    EXPECT_EQ(listener->counts, std::vector<size_t>{1});

    // A listener that does not answer is skipped; Replace then answers NO
    // although it stored the list, as does Replace without a listener.
    mgr->SetNotify(std::make_shared<Listener>(false));
    EXPECT_TRUE(mgr->AddZXG(Entry("000001", 0)));
    EXPECT_FALSE(mgr->ReplaceZXG(ZxgList(3)));
    EXPECT_EQ(Stored().Count(), 3u);
    mgr->SetNotify(nullptr);
    EXPECT_FALSE(mgr->ReplaceZXG(ZxgList(4)));
    EXPECT_EQ(Stored().Count(), 4u);
}

TEST_F(ZxgFolders, AFailedWriteAnswersNoAndKeepsTheChangeInMemory) {
    auto mgr = With(ZxgList(2));
    auto listener = std::make_shared<Listener>();
    mgr->SetNotify(listener);
    const std::string before = ScratchDir::Read(Local());
    {
        // A write of more than 16 bytes fails under this limit, and the block confines it to the
        // three calls.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(mgr->AddZXG(Entry("000001", 0)));
        EXPECT_FALSE(mgr->DelZXG(Entry("600000", 1)));
        EXPECT_FALSE(mgr->ReplaceZXG(ZxgList(5)));
    }
    // In memory the list went from 2 to 3, back to 2, then to 5, while the file keeps its old
    // bytes and the listener hears nothing.
    EXPECT_EQ(mgr->GetAllZXG().Count(), 5u);
    EXPECT_TRUE(listener->counts.empty());
    EXPECT_EQ(ScratchDir::Read(Local()), before);
}

// The service object as the shell makes it, answering from a group table
// in place of the bridge's files (the bridge's own tests cover those).
class GroupServices : public IConfigServices, public IZxgBridge {
public:
    // Answers true for any request, so the tests see what the manager sends, not how a bridge
    // would judge it.
    CValue OperateZXG(const CValue& req) override {
        requests.push_back(req.DeepCopy());
        return CValue::Bool(true);
    }
    std::string GetZxgPath() override { return ""; }
    bool isInZXG(const std::string& code, int32_t nSetcode, const std::string& group) override {
        // Written as group, colon, market and code, so "zxg:1000001" is market 1 with code 000001.
        asked.push_back(group + ":" + std::to_string(nSetcode) + code);
        return code == "600000";
    }
    std::vector<CValue> requests;
    std::vector<std::string> asked;
};

struct ZxgPosts : platform::INotificationPoster {
    void PostNotification(const std::string& name, const CValue& info) override {
        posts.emplace_back(name, info.DeepCopy());
    }
    std::vector<std::pair<std::string, CValue>> posts;
};

TEST_F(ZxgFolders, GroupCallsGoToTheBridgeWithTheDefaultGroup) {
    QIMZXGMgr mgr(Unzip(), Home());
    GroupServices sdk;
    ZxgPosts posts;
    // The recorder is a local, so the old poster has to be restored before the function ends. Up
    // to that point the test uses EXPECT alone, since a failing ASSERT would return early and
    // leave the global pointer dangling.
    platform::INotificationPoster* pOld = platform::SetNotificationPoster(&posts);
    CValue args = Entry("600000", CValue::Text("1"));
    args.Set("Name", CValue::Text("浦发银行"));
    args.Set("GroupName", CValue::Text(""));
    EXPECT_TRUE(mgr.AddZXG3(args, &sdk));
    args.Set("GroupName", CValue::Text("abc"));
    EXPECT_TRUE(mgr.DelZXG3(args, &sdk));
    EXPECT_TRUE(mgr.IsInZXG3(args, &sdk));
    // A missing group name is treated like an empty one: the query goes to "zxg".
    args.Remove("GroupName");
    args.Set("ZQCODE", CValue::Text("000001"));
    EXPECT_FALSE(mgr.IsInZXG3(args, &sdk));

    // Missing keys, service object or bridge: nothing sent.
    CValue noName = args.DeepCopy();
    noName.Remove("Name");
    // A service object that does not implement IZxgBridge, so the manager has to notice the
    // missing bridge and answer false.
    IConfigServices plain;
    EXPECT_FALSE(mgr.AddZXG3(noName, &sdk));
    EXPECT_FALSE(mgr.AddZXG3(args, nullptr));
    EXPECT_FALSE(mgr.AddZXG3(args, &plain));
    EXPECT_FALSE(mgr.DelZXG3(CValue::Dictionary(), &sdk));
    EXPECT_FALSE(mgr.IsInZXG3(args, nullptr));
    platform::SetNotificationPoster(pOld);

    ASSERT_EQ(sdk.requests.size(), 2u);
    EXPECT_EQ(sdk.requests[0].Get("MSGTYPE").AsText(), "AddZXG");
    EXPECT_EQ(sdk.requests[0].Get("GroupName").AsText(), "zxg");
    EXPECT_EQ(sdk.requests[0].Get("Name").AsText(), "浦发银行");
    EXPECT_EQ(sdk.requests[1].Get("MSGTYPE").AsText(), "DelZXG");
    EXPECT_EQ(sdk.requests[1].Get("GroupName").AsText(), "abc");
    // args did hold a Name, but the delete request leaves it out.
    EXPECT_EQ(sdk.requests[1].Find("Name"), nullptr);
    EXPECT_EQ(sdk.asked, (std::vector<std::string>{"abc:1600000", "zxg:1000001"}));
    // Three calls reached the service object, yet the add alone made the manager post a change.
    ASSERT_EQ(posts.posts.size(), 1u);
    EXPECT_EQ(posts.posts[0].first, "Notification_ZXGChange");
    EXPECT_EQ(posts.posts[0].second.Get("groupName").AsText(), "zxg");
    EXPECT_EQ(posts.posts[0].second.Get("data").Get("ZQCODE").AsText(), "600000");
    // The local list is not touched by the group calls.
    EXPECT_EQ(mgr.GetAllZXG().Count(), 2u);
}

}  // namespace
