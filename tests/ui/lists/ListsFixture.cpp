/*
 * Builds what the quote-list tests run on, in two layers. A global environment makes the home
 * folder, shared objects and quote hub once per process, and each case then gets its own shell,
 * fake clock and main thread, plus a peer and host table if it calls StartPeer. The free functions
 * make inputs: zone records, temporary home files and binary answers that Deliver passes straight
 * to a data source. Teardown in both layers follows the pointers between these objects, so its
 * order matters.
 */
#include "tests/ui/lists/ListsFixture.h"

#include <bit>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

class ListsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        ASSERT_EQ(UseShippedSkins(0), 2u);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pOwner = std::make_unique<ListShell>();
        QimCore::sharedInstanceios(m_pOwner.get())->ChangeScheme(0);
        // The data sources reach this hub by its shared instance; the
        // process's configured hub stays none, which the own-stock helper's
        // cases set as each needs.
        IConfigServices::SetHub(nullptr);
        QimColorSet::sharedInstance();
    }
    void TearDown() override {
        // The hub goes with its service object, before the home.
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<ListShell> m_pOwner;
};

// Registered during static initialisation, before the tests run. Googletest takes ownership of the
// object, so nothing here deletes it.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new ListsEnvironment);

}  // namespace

QimStockSectionCellPtr ZoneOf(const std::string& name, const std::string& domain,
                              const std::string& hostType, const std::string& showNum) {
    auto zone = std::make_shared<QimStockSectionCell>();
    zone->setName(name);
    zone->setDomain(domain);
    zone->setHostType(hostType);
    zone->setShowNum(showNum);
    return zone;
}

CValue Dict(std::initializer_list<std::pair<const char*, CValue>> entries) {
    CValue d = CValue::Dictionary();
    for (const auto& [key, value] : entries)
        d.Set(key, value);
    return d;
}

// m_old depends on m_path being initialised first, which the member order in the class ensures.
// The old text is read before the write replaces it.
HomeFile::HomeFile(const std::string& relative, const std::string& text)
    : m_path(QimUtil::GetHomePath() + relative), m_old(qimcfg::ReadFileText(m_path)) {
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path());
    ScratchDir::Write(m_path, text);
}

// Two objects on the same path must end in reverse order of creation, or the older text is lost.
// Folders the constructor created stay.
HomeFile::~HomeFile() {
    if (m_old) {
        ScratchDir::Write(m_path, *m_old);
    } else {
        std::filesystem::remove(m_path);
    }
}

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

std::string MaskAnswer(uint32_t nLow, uint32_t nHigh, const std::vector<AnswerRow>& rows) {
    // Sized once up front because items keeps pointers to these elements; growing the vector later
    // would leave them dangling.
    std::vector<peer::SecurityData> data(rows.size());
    std::vector<peer::FieldMaskItem> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Names go out in GB18030, as the quote hosts send them.
        EXPECT_TRUE(
            platform::EncodeText(rows[i].name, platform::TextEncoding::kGb18030, &data[i].name));
        items.push_back({{rows[i].nMarket, rows[i].code}, &data[i]});
    }
    const std::string body = peer::FieldMaskAnswer(nLow, nHigh, items);
    // Each set mask bit adds one 4-byte value to a row: nLow 5 and nHigh 2 select bits 0, 2 and
    // 33, so a row is its head plus 12 bytes.
    const size_t nRow = peer::kFieldMaskItemHead + 4 * (std::popcount(nLow) + std::popcount(nHigh));
    // Every value of every row written: the given ones, 0 for the rest.
    std::vector<std::pair<size_t, std::string>> patches;
    for (size_t i = 0; i < rows.size(); ++i) {
        // If a bit is given twice the first value wins, and a bit outside the masks is never
        // looked up.
        const std::map<int, uint32_t> given(rows[i].values.begin(), rows[i].values.end());
        size_t nAt = peer::kFieldMaskHead + i * nRow + peer::kFieldMaskItemHead;
        for (int nBit = 0; nBit < 64; ++nBit) {
            const uint32_t nWord = nBit < 32 ? nLow : nHigh;
            if ((nWord >> (nBit % 32) & 1) == 0) continue;
            auto it = given.find(nBit);
            const uint32_t v = it != given.end() ? it->second : 0;
            patches.push_back({nAt, std::string(reinterpret_cast<const char*>(&v), 4)});
            nAt += 4;
        }
    }
    return peer::Malform(body, -1, patches);
}

void ListsTest::SetUp() {
    (void)g_pEnvironment;
    // POSIX offsets count westward, so CST-8 means eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);
    tzset();
    QimUtil::SetSkinScheme(0);
    loop.Clock().SetWallMs(WallMsAt(10, 0));
    m_pOldClock = platform::SetCurrentClock(&loop.Clock());
    m_pOldMain = platform::SetMainThread(&mainThread);
    shell = std::make_unique<ListShell>();
}

// The shell goes first since it holds a bare pointer to the host table. Pending work runs while
// the fake clock and main thread are still installed; only then do the previous ones return.
void ListsTest::TearDown() {
    shell.reset();
    if (hosts) QimQuoteHosts::SetShared(nullptr);
    hosts.reset();
    peer.Stop();
    loop.Loop().RunPending();
    platform::SetMainThread(m_pOldMain);
    platform::SetCurrentClock(m_pOldClock);
}

// A failed start returns from this function only, leaving hosts empty; the calling test goes on
// unless it checks for the fatal failure.
void ListsTest::StartPeer(const std::string& lines, bool bMainGate, bool bSfGate) {
    ASSERT_TRUE(peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines));
    hosts = MakePeerHosts(peer.ClusterElements(), bMainGate, bSfGate);
    shell->hosts = hosts.get();
}

std::unique_ptr<QimMultiStockDataSource> ListsTest::Source(QimStockSectionCellPtr zone) {
    return std::make_unique<QimMultiStockDataSource>(shell.get(), std::move(zone));
}

bool ListsTest::Await(const std::function<bool()>& cond) {
    return loop.RunUntil(cond);
}

bool ListsTest::AwaitJournal(size_t n) {
    return Await([&] { return Journal().size() >= n; });
}

void ListsTest::Tick(double fSeconds) {
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}

void ListsTest::Deliver(QimMultiStockDataSource& source, int32_t nFunc, int32_t nReq,
                        const std::string& body) {
    HqResultData result;
    result.resultStat = 1;
    result.receiveLen = static_cast<int32_t>(body.size());
    result.resultData = body;
    source.OnReceiveData(nFunc, nReq, result);
}
