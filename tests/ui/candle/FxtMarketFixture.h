// The candlestick container against quote_peer's generated market: the
// peer with its answer journal, the container on its hosts, and the bars
// of a 4654 answer read at the answer's offsets (never through the
// container's reader).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "ui/candle/QimFxtView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace fxtmarket {

template <class T>
T At(const std::string& s, size_t n) {
    T v{};
    if (n + sizeof(T) <= s.size()) std::memcpy(&v, s.data() + n, sizeof(v));
    return v;
}

// One bar of a 4654 answer as the peer sent it.
struct WireBar {
    int32_t nDate = 0, nTime = 0;
    float fOpen = 0, fClose = 0, fVolume = 0;
};
inline constexpr size_t kHead = 33, kRow = 36;
inline int16_t CountOf(const std::string& body) {
    return At<int16_t>(body, 27);
}
inline WireBar BarOf(const std::string& body, size_t i) {
    const size_t at = kHead + kRow * i;
    return {At<int32_t>(body, at), At<int32_t>(body, at + 4), At<float>(body, at + 8),
            At<float>(body, at + 20), At<float>(body, at + 28)};
}

class FxtMarketTest : public ZstContainerTest {
protected:
    void StartMarket() {
        ASSERT_TRUE(peer.Start(
            "", {"--market", "--market-clock=10:30:00", "--answers=" + peer.AnswersPath()}));
        hosts = MakePeerHosts(peer.ClusterElements(), true, true);
        shell.hosts = hosts.get();
    }
    tk::TRef<QimFxtView> MakeFxt() {
        return tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    }
    // Waits for an answer after the nth that the chart holds (nHeld bars
    // besides, for the older-bars road); an empty answer counts only when
    // bEmpty, so that a late answer of an earlier request is passed over.
    std::string AwaitAnswer(size_t nBefore, EQimFxtView& v, size_t nHeld = 0, bool bEmpty = false) {
        std::string body;
        EXPECT_TRUE(Await([&] {
            const std::vector<peer::JournalEntry> a = peer.ChannelAnswers(4654);
            if (a.size() <= nBefore) return false;
            body = a.back().body;
            const int16_t n = CountOf(body);
            if (n < 0 || (n == 0 && !bEmpty)) return false;
            return v.m_AnalyseData.size() == static_cast<size_t>(n) + nHeld &&
                   (n == 0 || v.m_AnalyseData.back().date == BarOf(body, n - 1).nDate || nHeld > 0);
        })) << "answer "
            << nBefore + 1;
        return body;
    }
};

}  // namespace fxtmarket
