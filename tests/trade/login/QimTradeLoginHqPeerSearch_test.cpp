// The fastest-host search against quote_peer's channel hosts answering the
// probe their own way: late, never, short, too long or with an empty body.
// The first probe to end decides; the probe reaches the peer byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/peers/common/QuoteLoginAnswers.h"
#include "tests/support/QuotePeer.h"
#include "tests/trade/login/SearchFixture.h"

namespace {

constexpr double kFailed = 9999999999.0;

class PeerSearchTest : public SearchTest {
protected:
    QuotePeer m_peer;
};

TEST_F(PeerSearchTest, ProbeBehavioursAsOneTable) {
    ASSERT_TRUE(m_peer.Start("cluster 100 hosts=2 channel\nbase major=7 minor=5\n"));
    enum class EEnd { kComplete, kFailed, kRunning };
    struct Case {
        const char* pszFirst;   // host 100.1's probe words
        const char* pszSecond;  // host 100.2's
        int32_t nWinner;
        EEnd end;  // how host 100.1's probe ends (not waited for when running)
    } const cases[] = {
        {"probe=answer probedelay=0", "probe=answer probedelay=3000", 0, EEnd::kComplete},
        {"probe=answer probedelay=3000", "probe=answer probedelay=0", 1, EEnd::kRunning},
        {"probe=never probedelay=0", "probe=answer probedelay=100", 1, EEnd::kRunning},
        {"probe=short probedelay=0", "probe=answer probedelay=3000", -1, EEnd::kFailed},
        {"probe=long probedelay=0", "probe=answer probedelay=3000", -1, EEnd::kFailed},
        {"probe=zero probedelay=0", "probe=answer probedelay=3000", 0, EEnd::kComplete},
    };
    const std::string probe = peer::ProbeRequestBytes(
        "999", QimTradeLoginHq::ClientVersionNumber(QimTradeLoginHq::ClientVersionText()));
    size_t nProbes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszFirst) + " / " + c.pszSecond);
        begun.clear();
        ASSERT_EQ(m_peer.Command(std::string("host 100.1 ") + c.pszFirst), "ok");
        ASSERT_EQ(m_peer.Command(std::string("host 100.2 ") + c.pszSecond), "ok");
        MakePage(ClusterXml(
            "100", "YES", "1",
            {{"1", "127.0.0.1", m_peer.Port("100.1")}, {"2", "127.0.0.1", m_peer.Port("100.2")}}));
        m_page->initHQPara();
        ASSERT_TRUE(RunUntil([&] { return !begun.empty(); }));
        EXPECT_EQ(begun[0].nWinner, c.nWinner);
        EXPECT_EQ(m_hosts->m_ncurhqsite, c.nWinner);
        std::shared_ptr<QimHqSearch> pSearch = m_page->CurrentSearch(false);
        if (c.end != EEnd::kRunning) {
            ASSERT_TRUE(RunUntil([&] {
                const std::vector<TradeSiteHq> s = pSearch->Snapshot();
                return s.size() == 2 && s[0].stime >= 0;
            }));
            const TradeSiteHq first = pSearch->Snapshot()[0];
            if (c.end == EEnd::kFailed) {
                EXPECT_EQ(first.stime, kFailed);
            } else {
                EXPECT_LT(first.stime, 10.0);
            }
        }
        // Both probes reached the peer as the 80 bytes of the probe.
        nProbes += 2;
        ASSERT_TRUE(RunUntil([&] { return m_peer.Journal().size() >= nProbes; }));
        for (const peer::JournalEntry& e : m_peer.Journal())
            EXPECT_EQ(e.header + e.body, probe);
        m_page.reset();
    }
}

}  // namespace
