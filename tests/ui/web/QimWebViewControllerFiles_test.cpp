// The company page: its file names by security, the code rule, the cached
// copy, the file information and the fetch in parts over the real quote
// channels to quote_peer (both channels, the malformed answers of a hostile
// host), the written cache file and its folder, and the showing with the
// style sheet's new address after a scheme change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"

using platform::CValue;

namespace {

// What quote_peer's generated files hold ('a' + i mod 26).
std::string Generated(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

uint32_t U32(const std::string& s, size_t nAt) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<uint8_t>(s[nAt + i]);
    return n;
}

// A file request as the peer journalled it.
struct Asked {
    int nListener;
    int16_t nObj;
    int16_t nReq;
    uint32_t nPos;
    uint32_t nWant;
    bool operator==(const Asked&) const = default;
};

HqResultData Answer(const std::string& body, int32_t nStat = 1) {
    HqResultData r;
    r.resultStat = nStat;
    r.receiveLen = nStat == 1 ? static_cast<int32_t>(body.size()) : 0;
    r.resultData = nStat == 1 ? body : std::string();
    return r;
}

class CompanyPageTest : public WebBridgeTest {
protected:
    void SetUp() override {
        WebBridgeTest::SetUp();
        setenv("TZ", "CST-8", 1);
        tzset();
        m_loop.Clock().SetWallMs(WallMsAt(10, 30));
        m_pOldClock = platform::SetCurrentClock(&m_loop.Clock());
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        ASSERT_NE(QimCore::sharedInstanceios(&m_sdk), nullptr);
        m_nScheme = QimUtil::GetSkinScheme();
        QimUtil::SetSkinScheme(0);
        m_cache = m_strHome + "webApp/webs/web_cache/";
        std::filesystem::remove_all(m_strHome + "webApp/webs");
    }
    void TearDown() override {
        QimUtil::SetSkinScheme(m_nScheme);
        m_sdk.pMainComm = m_sdk.pSecondComm = nullptr;
        if (m_hosts) QimQuoteHosts::SetShared(nullptr);
        m_hosts.reset();
        m_peer.Stop();
        m_loop.Loop().RunPending();
        m_pShared.reset();
        platform::SetMainThread(m_pOldMain);
        platform::SetCurrentClock(m_pOldClock);
        WebBridgeTest::TearDown();
    }

    // quote_peer with a channel cluster for each channel, both gates open.
    void StartPeer(const std::string& lines) {
        ASSERT_TRUE(m_peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines));
        m_hosts = MakePeerHosts(m_peer.ClusterElements(), true, true);
        m_sdk.pMainComm = m_hosts->GetHqHostComm();
        m_sdk.pSecondComm = m_hosts->GetsfHqHostComm2();
    }

    tk::TRef<QimWebViewController> MakePage() {
        CValue item = CValue::Dictionary();
        item.Set("type", CValue::Text("LocalURL3"));
        item.Set("runTag", CValue::Text(""));
        item.Set("itemID", CValue::Text("ggcbl"));
        auto page =
            tk::MakeRef<QimWebViewController>(QimPageInit{&m_sdk, item, CValue(), std::nullopt});
        page->setVcdelegate(&m_container);
        page->View();
        m_loop.Loop().RunPending();
        m_sdk.calls.clear();
        return page;
    }
    static void Follow(QimWebViewController& page, const std::string& code, int64_t nMarket) {
        CValue info = CValue::Dictionary();
        info.Set("ZQCODE", CValue::Text(code));
        info.Set("ZQSETCODE", CValue::Integer(nMarket));
        CValue arr = CValue::Array();
        arr.Append(info);
        page.InitWithGGInfos(arr);
    }

    // The page's showings since the last look (each ends in a size report).
    int Shows() {
        int n = 0;
        for (const std::string& line : m_sdk.calls)
            n += line.find("ResizeWeb") != std::string::npos ? 1 : 0;
        return n;
    }
    // Runs the loop until the requests of the name reach nInfo and nParts
    // and the showings nShows, then a little longer for what must not come.
    void Settle(const std::string& name, size_t nInfo, size_t nParts, int nShows) {
        m_loop.RunUntil([&] {
            return Requests(4629, name).size() >= nInfo && Requests(4631, name).size() >= nParts &&
                   Shows() >= nShows;
        });
        m_loop.RunUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    std::vector<Asked> Requests(uint16_t nFunction, const std::string& name) const {
        std::vector<Asked> out;
        for (const peer::JournalEntry& e : m_peer.ChannelRequests(nFunction)) {
            const size_t nName = nFunction == 4629 ? 6 : 14;
            if (e.body.size() < nName ||
                e.body.compare(nName, std::string::npos,
                               name + std::string(100 - name.size(), '\0')) != 0)
                continue;
            out.push_back({e.nListener, peer::ObjIndexOf(e), peer::ReqIndexOf(e),
                           nFunction == 4631 ? U32(e.body, 6) : 0,
                           nFunction == 4631 ? U32(e.body, 10) : 0});
        }
        return out;
    }
    std::optional<std::string> Cached(const std::string& name) const {
        if (!std::filesystem::exists(m_cache + name)) return std::nullopt;
        return ScratchDir::Read(m_cache + name);
    }

    tk::CRunLoopMainThread m_mainThread;
    ResolverTable m_names;
    LoopbackOnly m_filter;
    QuotePeer m_peer;
    std::unique_ptr<QimQuoteHosts> m_hosts;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::string m_cache;
    uint64_t m_nScheme = 0;
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};

TEST_F(CompanyPageTest, NamesBySecurity) {
    auto page = MakePage();
    struct Row {
        const char* code;
        int64_t nMarket;
        const char* remote;
        const char* cache;
    } rows[] = {
        {"600000", 1, "rodadi/1_600000.htm", "1_600000.htm"},
        {"00700", 31, "rodadi_hk/00700.htm", "31_00700.htm"},
        {"00700", 48, "rodadi_hk/00700.htm", "48_00700.htm"},
        {"00700", 71, "rodadi_hk/00700.htm", "71_00700.htm"},
        {"999999", 1, "rodadi/1_999999.htm", "1_999999.htm"},
        {"399001", 0, "rodadi/1_999999.htm", "1_999999.htm"},
        {"399006", 0, "rodadi/1_999999.htm", "1_999999.htm"},
        {"880301", 1, "rodadi/1_999999.htm", "1_999999.htm"},
        {"000001", 0, "rodadi/0_000001.htm", "0_000001.htm"},
        {"150001", 33, "rodadi_jj/150001.htm", "33_150001.htm"},
        {"150001", 34, "rodadi_jj/150001.htm", "34_150001.htm"},
        {"AAPL", 74, "rodadi_us/74#AAPL.htm", "74_AAPL.htm"},
        {"430001", 44, "rodadi_sb/430001.htm", "44_430001.htm"},
        {"430001", 2, "rodadi/2_430001.htm", "2_430001.htm"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.code) + "/" + std::to_string(row.nMarket));
        Follow(*page, row.code, row.nMarket);
        EXPECT_EQ(page->GetCblFileName(), row.remote);
        EXPECT_EQ(page->GetCblFileName2(), row.cache);
        EXPECT_EQ(page->GetCblFileName3(), std::string("webApp/webs/web_cache/") + row.cache);
        EXPECT_EQ(page->GetCblFileName4(), std::string(row.code) + ".htm");
    }
    // The request bodies: the name in a 100-byte field after the header.
    const std::vector<uint8_t> info = QimWebViewController::getFileLenReq("rodadi/1_600000.htm");
    ASSERT_EQ(info.size(), 106u);
    EXPECT_EQ(info[0] | info[1] << 8, 4629);
    const std::vector<uint8_t> part =
        QimWebViewController::GetFileReq("rodadi/1_600000.htm", 30000, 5000);
    ASSERT_EQ(part.size(), 114u);
    const std::string s(part.begin(), part.end());
    EXPECT_EQ(U32(s, 0) & 0xFFFF, 4631u);
    EXPECT_EQ(U32(s, 2), 1u);
    EXPECT_EQ(U32(s, 6), 30000u);
    EXPECT_EQ(U32(s, 10), 5000u);
    EXPECT_EQ(s.substr(14, 20), std::string("rodadi/1_600000.htm") + '\0');
}

TEST_F(CompanyPageTest, CodeRule) {
    struct Row {
        std::string code;
        bool bOk;
    } rows[] = {
        {"600000", true},
        {"A.b-c_1", true},
        {std::string(22, '7'), true},
        {"../x", false},
        {"a/b", false},
        {"", false},
        {"a..b", false},
        {std::string(23, '7'), false},
        {"中文", false},
        {"x y", false},
        {"..", false},
        {"a\\b", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(QimWebViewController::IsPageFileCode(row.code), row.bOk);
    }

    // A refused code shows nothing and asks nothing, whatever is cached
    // where its name would lead; an answer for it changes nothing.
    StartPeer("file rodadi/1_../x.htm size=10\nfile rodadi/1_600000.htm size=10\n");
    WebBridgeTest::Put(m_strHome + "webApp/webs/x.htm", "<p>outside</p>");
    auto page = MakePage();
    Follow(*page, "../x", 1);
    page->OnReceiveData(4629, 1, Answer(peer::BuildFileLenAnswer(10, 0, "")));
    // A code that passes goes out on the same channel after it.
    Follow(*page, "600000", 1);
    Settle("rodadi/1_600000.htm", 1, 1, 1);
    EXPECT_TRUE(Requests(4629, "rodadi/1_../x.htm").empty());
    EXPECT_TRUE(Requests(4631, "rodadi/1_../x.htm").empty());
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(page->webView()->Url(), "file://" + m_cache + "1_600000.htm");
    EXPECT_EQ(ScratchDir::Read(m_strHome + "webApp/webs/x.htm"), "<p>outside</p>");
}

// One security per row, all against one peer: the cached copy before, the
// host's file line, the requests, the cache file after and the showings.
TEST_F(CompanyPageTest, FetchOverTheMainChannel) {
    const std::string old = "<p>old</p>";
    const std::string xs(100, 'x');
    using Parts = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Row {
        const char* what;
        std::string code;
        std::string file;  // the words after the name; empty: the host has none
        std::optional<std::string> cached;
        Parts parts;
        std::optional<std::string> after;
        int nShows;
    } rows[] = {
        {"new page in three parts",
         "600001",
         "size=65000",
         std::nullopt,
         {{0, 30000}, {30000, 30000}, {60000, 5000}},
         Generated(65000),
         1},
        {"current copy", "600002", "size=65000", Generated(65000), {}, Generated(65000), 2},
        {"right size, other digest", "600003", "size=100", xs, {{0, 100}}, Generated(100), 2},
        {"no digest: the size decides", "600004", "size=100 digest=none", xs, {}, xs, 2},
        {"flag without a text", "600005", "size=100 digest=none flag=1", xs, {}, xs, 2},
        {"digest flag 0", "600006", "size=100 flag=0", xs, {}, xs, 2},
        {"length 0", "600007", "", old, {}, old, 2},
        {"length 0, nothing cached", "600008", "", std::nullopt, {}, std::nullopt, 0},
        {"failed part",
         "600009",
         "size=65000 parterror=2",
         old,
         {{0, 30000}, {30000, 30000}},
         old,
         2},
        {"failed part, nothing cached",
         "600010",
         "size=100 parterror=1",
         std::nullopt,
         {{0, 100}},
         std::nullopt,
         0},
        {"part longer than its body", "600011", "size=100 partlen=+100", old, {{0, 100}}, old, 2},
        {"part longer than due", "600012", "size=100 length=10 partover=5", old, {{0, 10}}, old, 2},
        {"negative total", "600013", "size=100 length=-5", old, {}, old, 2},
        {"total of 2^31 - 1", "600014", "size=100 length=2147483647", old, {}, old, 2},
        {"total above 64 MiB", "600015", "size=100 length=67108865", old, {}, old, 2},
    };
    std::string lines;
    for (const Row& row : rows) {
        if (!row.file.empty()) lines += "file rodadi/1_" + row.code + ".htm " + row.file + "\n";
    }
    StartPeer(lines);
    auto page = MakePage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name = "1_" + row.code + ".htm";
        if (row.cached) WebBridgeTest::Put(m_cache + name, *row.cached);
        m_sdk.calls.clear();
        Follow(*page, row.code, 1);
        Settle("rodadi/" + name, 1, row.parts.size(), row.nShows);
        const std::vector<Asked> info = Requests(4629, "rodadi/" + name);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0], (Asked{0, static_cast<int16_t>(page->nwindindex), 1, 0, 0}));
        std::vector<Asked> want;
        for (const auto& [nPos, nWant] : row.parts)
            want.push_back({0, static_cast<int16_t>(page->nwindindex), 1, nPos, nWant});
        EXPECT_EQ(Requests(4631, "rodadi/" + name), want);
        EXPECT_EQ(Cached(name), row.after);
        EXPECT_EQ(Shows(), row.nShows);
        if (row.nShows > 0) {
            EXPECT_EQ(page->webView()->Url(), "file://" + m_cache + name);
        }
        EXPECT_EQ(page->m_nfilelen(), 0u);
    }
    // The folder the first write made is the user's alone, the file too.
    struct stat st {};
    ASSERT_EQ(stat(m_cache.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((m_strHome + "webApp/webs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((m_cache + "1_600001.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An information answer that came on the second channel sends every part
// there; another request index sends nothing; failed deliveries do nothing.
TEST_F(CompanyPageTest, RequestIndexChoosesTheChannel) {
    StartPeer("file rodadi/1_600001.htm size=65000\n");
    // The main gate shut: the page's own information request stays back.
    m_sdk.pMainComm->setM_bloginflag(false);
    auto page = MakePage();
    Follow(*page, "600001", 1);
    const std::string info = peer::BuildFileLenAnswer(65000, 0, "");
    for (int32_t nStat : {0, -1, -2})
        page->OnReceiveData(4629, 2, Answer(info, nStat));
    page->OnReceiveData(4629, 3, Answer(info));
    page->OnReceiveData(4629, 0, Answer(info));
    m_loop.RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(m_peer.ChannelRequests(4631).empty());

    page->OnReceiveData(4629, 2, Answer(info));
    Settle("rodadi/1_600001.htm", 0, 3, 1);
    const auto nObj = static_cast<int16_t>(page->nsfwindindex);
    EXPECT_EQ(Requests(4631, "rodadi/1_600001.htm"),
              (std::vector<Asked>{
                  {1, nObj, 2, 0, 30000}, {1, nObj, 2, 30000, 30000}, {1, nObj, 2, 60000, 5000}}));
    EXPECT_TRUE(m_peer.ChannelRequests(4629).empty());
    EXPECT_EQ(Cached("1_600001.htm"), Generated(65000));
    EXPECT_EQ(Shows(), 1);
}

// Malformed parts of a hostile host handed straight to the page while a
// fetch waits for its part (the peer never answers one): each ends the
// fetch, drops what it had and shows the cached copy, which stays as it
// was. A part outside a fetch is dropped.
TEST_F(CompanyPageTest, MalformedPartsEndTheFetch) {
    StartPeer("file rodadi/1_600001.htm size=100\nchan 4631 silent\n");
    WebBridgeTest::Put(m_cache + "1_600001.htm", "<p>old</p>");
    auto page = MakePage();
    page->OnReceiveData(4631, 1, Answer(peer::BuildFilePartAnswer(1, "abc")));
    EXPECT_EQ(Shows(), 0);
    Follow(*page, "600001", 1);
    Settle("rodadi/1_600001.htm", 1, 1, 1);
    struct Row {
        const char* what;
        std::string body;
    } rows[] = {
        {"empty", ""},
        {"shorter than its head", std::string(5, '\1')},
        {"length beyond the body", peer::BuildFilePartAnswer(1, "abc", 4)},
        {"negative length", peer::BuildFilePartAnswer(1, "abc", -1)},
        {"more than due", peer::BuildFilePartAnswer(1, std::string(101, 'z'))},
        {"nothing while some is due", peer::BuildFilePartAnswer(1, "")},
        {"status 2", peer::BuildFilePartAnswer(2, "abc")},
        {"status 0", peer::BuildFilePartAnswer(0, "abc")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(page->m_nfilelen(), 100u);
        m_sdk.calls.clear();
        page->OnReceiveData(4631, 1, Answer(row.body));
        EXPECT_EQ(page->m_nfilelen(), 0u);
        EXPECT_TRUE(page->m_pfileData().empty());
        EXPECT_EQ(Shows(), 1);
        EXPECT_EQ(ScratchDir::Read(m_cache + "1_600001.htm"), "<p>old</p>");
        // The next information answer starts the fetch again (its part
        // waits in the channel's queue behind the unanswered one).
        page->OnReceiveData(4629, 1, Answer(peer::BuildFileLenAnswer(100, 0, "")));
    }
}

TEST_F(CompanyPageTest, ShowingAfterASchemeChange) {
    const std::string text = "<link href=\"glweb.css\"><link href=\"sub/glweb.css\"><p>公司</p>";
    auto page = MakePage();
    Follow(*page, "600000", 1);
    const std::string path = m_cache + "1_600000.htm";
    WebBridgeTest::Put(path, text);
    QimWebView& view = *page->webView();
    for (int i = 0; i < 2; ++i) {
        page->ShowPageUrl(path);
        EXPECT_EQ(view.Url(), "file://" + path);
        EXPECT_TRUE(view.IsHidden());
        EXPECT_EQ(page->webhelp()->pageurl, path);
    }
    EXPECT_TRUE(view.RecordedPageTexts().empty());
    EXPECT_EQ(Shows(), 2);
    EXPECT_NE(m_sdk.calls.back().find("\"WEBHEIGHT\":1200"), std::string::npos)
        << m_sdk.calls.back();

    QimUtil::SetSkinScheme(1);
    m_loop.Clock().SetWallMs(WallMsAt(9, 5) + 7000);
    page->ShowPageUrl(path);
    ASSERT_EQ(view.RecordedPageTexts().size(), 1u);
    EXPECT_EQ(view.RecordedPageTexts()[0],
              "<link href=\"glweb.css?090507\"><link href=\"sub/glweb.css?090507\"><p>公司</p>");
    EXPECT_EQ(view.Url(), "file://" + path);
    // Shown again in that scheme: by address.
    page->ShowPageUrl(path);
    EXPECT_EQ(view.RecordedPageTexts().size(), 1u);

    // A file that is not UTF-8 gives an empty page; a missing one nothing.
    QimUtil::SetSkinScheme(0);
    WebBridgeTest::Put(path, "\xff\xfe glweb.css");
    page->ShowPageUrl(path);
    ASSERT_EQ(view.RecordedPageTexts().size(), 2u);
    EXPECT_EQ(view.RecordedPageTexts()[1], "");
    m_sdk.calls.clear();
    page->ShowPageUrl(m_cache + "absent.htm");
    page->ShowPageUrl(m_cache);
    EXPECT_EQ(Shows(), 0);
}

}  // namespace
