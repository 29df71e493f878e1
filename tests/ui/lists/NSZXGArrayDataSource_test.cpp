// The own-stock data source on the real road: the group's securities from
// the real own-stock store of a scratch home (through the bridge), the
// quote requests in batches of 20 over both channels to quote_peer's
// listeners on 127.0.0.1 (the bodies byte for byte in the peer's journal
// against the peer-side request builder, the request index telling the
// channel), the peer's answers merged into the rows, the add record written
// to the group's side file (read back by plistlib), the throttle of cycles
// whose answers never came, and the stored order written back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteListAnswers.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/ui/config/PlistlibRun.h"
#include "tests/ui/lists/ListsFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ZQNameCache.h"
#include "ui/lists/NSZXGArrayDataSource.h"
#include "ui/lists/QimZXGManager.h"

namespace {

using platform::CValue;

constexpr int64_t kWall = 1781488800;

struct Security {
    int16_t nMarket;
    std::string code;
};

// The masks of the own-stock request's field names, by the peer's table.
void Masks(uint32_t* pn1, uint32_t* pn2) {
    peer::ListMasks(
        {"MAX",      "MIN",    "NOW",   "CLOSE",      "FLAG",    "VOL",     "XSFLAG",
         "ZSZ",      "SYL",    "LB",    "ClearPrice", "HSL",     "NOWVOL",  "ACTIVECAPITAL",
         "AMOUNT",   "ZGB",    "MGSY",  "MGJZC",      "OPEN",    "ZTPRICE", "DTPRICE",
         "DELAYMIN", "PREVOL", "YIELD", "ZANGSU",     "SPECTYPE"},
        pn1, pn2);
}

class ZxgSourceTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        m_wall.nWall = kWall;
    }
    void TearDown() override {
        source.reset();
        HubQuoteTest::TearDown();
    }

    CValue Op(const CValue& req) { return m_services->OperateZXG(req); }
    // The group's list written to the store.
    void StoreGroup(const std::string& group, const std::vector<Security>& list) {
        CValue pairs = CValue::Array();
        for (const Security& s : list) {
            CValue pair = CValue::Array();
            pair.Append(CValue::Integer(s.nMarket));
            pair.Append(CValue::Text(s.code));
            pairs.Append(pair);
        }
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("SetAllZXG"));
        req.Set("GroupName", CValue::Text(group));
        req.Set("SECUARR", pairs);
        Op(req);
    }
    std::vector<std::string> StoredCodes(const std::string& group) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("GetAllZXG"));
        req.Set("GroupName", CValue::Text(group));
        const CValue list = Op(req);
        std::vector<std::string> codes;
        for (size_t i = 0; i < list.Count(); ++i)
            codes.push_back(std::to_string(qimcfg::EntryInteger(list.At(i).At(0))) + "/" +
                            list.At(i).At(1).AsText());
        return codes;
    }
    std::string SideFile(const std::string& group = "zxg") {
        return m_services->GetZxgPath() + QimZXGManager::SideFileName(group);
    }
    void Make(const std::string& group = "zxg") {
        source = std::make_unique<NSZXGArrayDataSource>(m_services.get(), group, false);
    }
    // One refresh cycle, waited for until its block ran.
    bool Cycle() {
        const int n = nBlocks;
        source->FetchInfo([this] { ++nBlocks; });
        return RunUntil([&] { return nBlocks > n; });
    }
    std::vector<std::string> Codes(const std::vector<CValue>& rows) {
        std::vector<std::string> codes;
        for (const CValue& r : rows)
            codes.push_back(r.Get("ZQCODE").AsText());
        return codes;
    }

    std::unique_ptr<NSZXGArrayDataSource> source;
    int nBlocks = 0;
};

TEST_F(ZxgSourceTest, FortyFiveSecuritiesInThreeBatchesAndTheExtendedHostApart) {
    // 45 of the main host (markets 0 and 1) and 3 of the extended host.
    std::vector<Security> list;
    std::string lines;
    for (int i = 0; i < 45; ++i) {
        const Security s = i < 40 ? Security{1, std::to_string(600000 + i)}
                                  : Security{0, "00000" + std::to_string(i - 39)};
        list.push_back(s);
        // Changes of -2 % to +2.4 % in steps of 0.1.
        lines += "list " + std::to_string(s.nMarket) + " " + s.code + " name=股" +
                 std::to_string(i) + " CLOSE=10 NOW=" + std::to_string(9.8 + 0.01 * i) + "\n";
    }
    for (const char* psz : {"00700", "00005", "HSI"}) {
        list.push_back({31, psz});
        lines += std::string("list 31 ") + psz + " name=港" + psz + " CLOSE=100 NOW=101.55\n";
    }
    // One of them with 3 decimals; the add record of another already there,
    // and one whose record holds no price yet.
    lines += "list 1 600001 name=股1 CLOSE=1.4 NOW=1.5 XSFLAG=3\n";
    StartHub(lines, true, true);
    StoreGroup("zxg", list);
    CValue old = CValue::Dictionary();
    old.Set("1600002", CValue::Text("20200101|9.00"));
    old.Set("1600003", CValue::Text("2024"));
    ASSERT_TRUE(QimZXGManager::SaveSideFile(SideFile(), old));

    Make();
    ASSERT_EQ(source->originArray().size(), 48u);
    EXPECT_EQ(source->originArray()[45].Get("TARGET").AsInteger(), 1);
    EXPECT_EQ(source->originArray()[0].Get("TARGET").AsInteger(), 0);
    ASSERT_TRUE(Cycle());
    EXPECT_EQ(source->m_nzxgnum(), 0);

    uint32_t nMask1 = 0, nMask2 = 0;
    Masks(&nMask1, &nMask2);
    std::vector<std::vector<std::pair<int16_t, std::string>>> batches(4);
    for (size_t i = 0; i < list.size(); ++i)
        batches[i < 45 ? i / 20 : 3].push_back({list[i].nMarket, list[i].code});
    const std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 4u);
    std::vector<std::string> mainBodies, sfBodies;
    for (const peer::JournalEntry& e : journal) {
        if (e.nListener == kMainListener) {
            EXPECT_EQ(ReqIndexOf(e), 4651);
            EXPECT_EQ(ObjIndexOf(e), source->nwindindex());
            mainBodies.push_back(e.body);
        } else {
            EXPECT_EQ(ReqIndexOf(e), 14651);
            EXPECT_EQ(ObjIndexOf(e), source->nsfwindindex());
            sfBodies.push_back(e.body);
        }
    }
    ASSERT_EQ(mainBodies.size(), 3u);
    ASSERT_EQ(sfBodies.size(), 1u);
    for (size_t b = 0; b < 3; ++b)
        EXPECT_EQ(mainBodies[b], testbytes::FieldMaskRequest(nMask1, nMask2, batches[b]))
            << "batch " << b;
    EXPECT_EQ(sfBodies[0], testbytes::FieldMaskRequest(nMask1, nMask2, batches[3]));

    // Rows filled, in the stored order while unsorted.
    ASSERT_EQ(source->array().size(), 48u);
    EXPECT_EQ(Codes(source->array()), Codes(source->originArray()));
    EXPECT_EQ(source->getValueForeColID(1, source->array()[0]).Text, "股0");
    EXPECT_EQ(source->getValueForeColID(6, source->array()[1]).Text, "1.500");
    EXPECT_EQ(source->getValueForeColID(14, source->array()[44]).Text, "2.40");
    EXPECT_EQ(source->getValueForeColID(6, source->array()[47]).Text, "101.55");

    // The add record: new entries with today's date and the price then, the
    // old one kept, the one without a price replaced.
    const std::string today = WallDateOf(kWall);
    const std::string shown = plistlibrun::ShowTextDict(SideFile());
    EXPECT_NE(shown.find("1600000=" + today + "|9.80\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1600001=" + today + "|1.500\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1600002=20200101|9.00\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1600003=" + today + "|9.83\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("0000001=" + today + "|10.20\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("31#00700=" + today + "|101.55\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("NEWCHANGE=1\n"), std::string::npos) << shown;
    EXPECT_EQ(source->AddRecordOf(source->array()[2]), "20200101|9.00");

    // Sorted descending by the change ratio with the next answers: the
    // extended host's (+1.55 %) among the main host's, equal ones in list
    // order.
    source->setSortColID(14);
    source->setSortType(1);
    m_wall.nWall = kWall + 86400;
    ASSERT_TRUE(Cycle());
    const std::vector<std::string> sorted = Codes(source->array());
    ASSERT_EQ(sorted.size(), 48u);
    EXPECT_EQ(sorted[0], "600001");
    EXPECT_EQ(sorted[1], "000005");
    EXPECT_EQ(sorted[9], "600036");
    EXPECT_EQ(std::vector<std::string>(sorted.begin() + 10, sorted.begin() + 13),
              (std::vector<std::string>{"00700", "00005", "HSI"}));
    EXPECT_EQ(sorted[13], "600035");
    EXPECT_EQ(sorted.back(), "600000");
    // No entry added the next day: the file is as it was.
    EXPECT_EQ(plistlibrun::ShowTextDict(SideFile()), shown);
    EXPECT_EQ(source->m_zxgdatearr().Get("NEWCHANGE").AsText(), "0");

    // The stored order written back as the rows of originArray stand.
    std::vector<CValue>& rows = source->originArray();
    std::rotate(rows.begin(), rows.begin() + 45, rows.end());
    source->saveData();
    const std::vector<std::string> stored = StoredCodes("zxg");
    ASSERT_EQ(stored.size(), 48u);
    EXPECT_EQ(stored[0], "31/00700");
    EXPECT_EQ(stored[2], "31/HSI");
    EXPECT_EQ(stored[3], "1/600000");
    EXPECT_EQ(stored[47], "0/000005");
}

TEST_F(ZxgSourceTest, EmptyGroupAndChannelsNotLoggedIn) {
    StartHub("list 1 600000 name=A CLOSE=10 NOW=10\nlist 31 00700 name=B CLOSE=1 NOW=1\n", true,
             false);
    Make("none");
    // No securities: the block at once.
    ASSERT_TRUE(Cycle());
    EXPECT_EQ(source->m_nzxgnum(), 0);
    EXPECT_TRUE(Journal().empty());

    // The extended host not logged in: its batch dropped, its channel
    // fetched again (the login offer), the main batch answered.
    StoreGroup("zxg", {{1, "600000"}, {31, "00700"}});
    Make();
    const int nPrompts = m_services->nSfPrompts;
    ASSERT_TRUE(Cycle());
    EXPECT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].nListener, kMainListener);
    EXPECT_GE(m_services->nSfPrompts, nPrompts);
    EXPECT_EQ(source->array()[0].Get("ZQNAME").AsText(), "A");
    EXPECT_TRUE(source->array()[1].Get("NOW").IsNull());

    // The main host logged out too: nothing sent, the block at once.
    m_hosts->GetHqHostComm()->setM_bloginflag(false);
    ASSERT_TRUE(Cycle());
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(ZxgSourceTest, AnswersMergedByTheirRules) {
    StartHub();
    StoreGroup("zxg", {{1, "600000"}, {1, "600001"}, {1, "600002"}, {31, "00700"}});
    Make();
    source->FetchInfo([this] { ++nBlocks; });
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // CLOSE 0, OPEN 1, MAX 2, MIN 3, NOW 4, XSFLAG 31 (the peer's bits).
    const uint32_t nMask = 0x8000001F;
    auto deliver = [&](int32_t nReq, const std::vector<AnswerRow>& rows) {
        HqResultData result;
        result.resultStat = 1;
        result.resultData = MaskAnswer(nMask, 0, rows);
        result.receiveLen = static_cast<int32_t>(result.resultData.size());
        source->OnReceiveData(4651, nReq, result);
    };
    deliver(4651,
            {
                // Suspended: no trade, the close stands in.
                {1, "600000", "停", {{0, Bits(10)}, {2, Bits(10.5f)}, {3, Bits(9.5f)}, {31, 2}}},
                // No close: no change.
                {1, "600001", "", {{4, Bits(5)}, {31, 3}}},
                // A price that is no number: no add record yet.
                {1, "600002", "无", {{0, Bits(kNaN)}, {4, Bits(kNaN)}, {31, 2}}},
                // Not in the list: ignored.
                {1, "600999", "外", {{0, Bits(1)}, {4, Bits(1)}}},
            });
    // The extended host's security answered on the main channel: not its row.
    deliver(4651, {{31, "00700", "腾讯", {{0, Bits(100)}, {4, Bits(101)}}}});
    const std::vector<CValue>& rows = source->originArray();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Get("NOW").AsReal(), 10.0);
    EXPECT_EQ(rows[0].Get("ZD").AsReal(), 0.0);
    EXPECT_EQ(rows[0].Get("ZDF").AsReal(), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(rows[0].Get("ZF").AsReal()), 10.0f);
    EXPECT_EQ(rows[0].Get("ZQNAME").AsText(), "停");
    EXPECT_EQ(rows[1].Get("ZD").AsReal(), 0.0);
    EXPECT_EQ(rows[1].Get("ZF").AsReal(), 0.0);
    EXPECT_TRUE(rows[3].Get("NOW").IsNull());
    EXPECT_EQ(source->getValueForeColID(6, rows[2]).Text, "0.00");

    const std::string today = WallDateOf(kWall);
    const std::string shown = plistlibrun::ShowTextDict(SideFile());
    EXPECT_EQ(shown, "1600000=" + today + "|10.00\n1600001=" + today + "|5.000\nNEWCHANGE=1\n")
        << "the file as the last answer that added an entry left it";
    // The extended host's answer on its own channel fills its row and its
    // record, keyed with "#".
    deliver(14651, {{31, "00700", "腾讯", {{0, Bits(100)}, {4, Bits(101)}, {31, 3}}}});
    EXPECT_EQ(rows[3].Get("NOW").AsReal(), 101.0);
    EXPECT_NE(plistlibrun::ShowTextDict(SideFile()).find("31#00700=" + today + "|101.000\n"),
              std::string::npos);

    // An answer with an error: rows as they were.
    CValue failed = CValue::Dictionary();
    failed.Set("ERR_CODE", CValue::Integer(-1));
    source->OnGetCombHQ(failed, CValue::Text("0"));
    EXPECT_EQ(rows[0].Get("NOW").AsReal(), 10.0);
}

// Rows an edit moved between the send and the answer still get their own
// values; a name new to the name cache is stored and the cache written
// once, a name it holds already writes nothing.
TEST_F(ZxgSourceTest, RowsMovedMeanwhileAndNamesWrittenOnlyWhenNew) {
    StartHub();
    StoreGroup("zxg", {{1, "600010"}, {1, "600011"}, {0, "000010"}});
    Make();
    source->FetchInfo([this] { ++nBlocks; });
    std::vector<CValue>& rows = source->originArray();
    ASSERT_EQ(rows.size(), 3u);
    std::swap(rows[0], rows[2]);
    ZQNameCache& names = ZQNameCache::sharedInstance();
    names.UpdateZQInfo("600011", 1, "旧名");
    const std::string path = ZQNameCache::FilePath();
    std::remove(path.c_str());
    auto deliver = [&](float fBase) {
        HqResultData result;
        result.resultStat = 1;
        // NOW (bit 4) only.
        result.resultData = MaskAnswer(0x10, 0,
                                       {{1, "600010", "甲", {{4, Bits(fBase + 1)}}},
                                        {1, "600011", "乙", {{4, Bits(fBase + 2)}}},
                                        {0, "000010", "丙", {{4, Bits(fBase + 3)}}}});
        result.receiveLen = static_cast<int32_t>(result.resultData.size());
        source->OnReceiveData(4651, 4651, result);
    };
    deliver(0);
    EXPECT_EQ(rows[0].Get("ZQCODE").AsText(), "000010");
    EXPECT_EQ(rows[0].Get("NOW").AsReal(), 3.0);
    EXPECT_EQ(rows[1].Get("NOW").AsReal(), 2.0);
    EXPECT_EQ(rows[2].Get("NOW").AsReal(), 1.0);
    EXPECT_EQ(rows[1].Get("ZQNAME").AsText(), "乙");
    ZQNameCache written;
    written.load();
    EXPECT_EQ(written.GetZQName("600011", 1), "乙");
    EXPECT_EQ(written.GetZQName("000010", 0), "丙");

    // The same names again: values merged, the cache's file left alone.
    std::remove(path.c_str());
    deliver(10);
    EXPECT_EQ(rows[2].Get("NOW").AsReal(), 11.0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(names.GetZQName("600010", 1), "甲");
}

TEST_F(ZxgSourceTest, ThrottleWritesOffLostBatches) {
    // 45 securities: three batches that are never answered.
    std::vector<Security> list;
    for (int i = 0; i < 45; ++i)
        list.push_back({1, std::to_string(600000 + i)});
    StartHub("chan 4651 silent\n");
    StoreGroup("zxg", list);
    Make();
    // The channel holds one request in flight: the cycle's later batches
    // wait behind the first, which is never answered.
    source->FetchInfo([this] { ++nBlocks; });
    ASSERT_TRUE(WaitJournal(1));
    ASSERT_EQ(source->m_nzxgnum(), 3);
    ASSERT_EQ(source->m_nlastsendtime(), kWall);

    // Each step starts at the time of the last send; a new cycle sends at
    // the tick's time.
    struct Step {
        const char* pszWhat;
        int64_t nAnswerAfter;  // an empty answer this many seconds after; -1 none
        int64_t nTickAfter;    // the refresh tick this many seconds after
        bool bNewCycle;
        int32_t nOutstanding;  // batches outstanding after the tick
    };
    const Step steps[] = {
        {"no answer at all: one written off, skipped", -1, 5, false, 2},
        {"again: written off, skipped while 2 were outstanding", -1, 5, false, 1},
        {"the last written off: a new cycle", -1, 5, true, 3},
        {"an answer 1 s after the send, a tick 2 s after: a new cycle at once", 1, 2, true, 3},
        {"an answer 1 s after the send, a tick 10 s after: a new cycle", 1, 10, true, 3},
        {"an answer 1 s after the send, a tick 11 s after: written off, skipped", 1, 11, false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pszWhat);
        const int64_t nSent = source->m_nlastsendtime();
        if (s.nAnswerAfter >= 0) {
            m_wall.nWall = nSent + s.nAnswerAfter;
            CValue answer = CValue::Dictionary();
            answer.Set("ERR_CODE", CValue::Integer(0));
            answer.Set("KEY_DATA", CValue::Array());
            source->OnGetCombHQ(answer, CValue::Text("0"));
        }
        m_wall.nWall = nSent + s.nTickAfter;
        source->FetchInfo([this] { ++nBlocks; });
        EXPECT_EQ(source->m_nlastsendtime(), s.bNewCycle ? m_wall.nWall.load() : nSent);
        EXPECT_EQ(source->m_nzxgnum(), s.nOutstanding);
    }
    EXPECT_EQ(nBlocks, 0);
}

}  // namespace
