// The session start over the real main channel against a small answering
// listener on 127.0.0.1 (the channel's framing from the peers' coder): the
// code-table pages, the file checks and the parts travel as framed requests,
// byte for byte as the start builds them, and the start reaches its end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/config/CustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

// Each byte goes through uint8_t first, so a char above 0x7f does not spread its sign over the
// higher bytes; the top byte is widened before its shift to stay out of int's sign bit. Low byte
// first: 0x98 0x3a 0 0 gives 15000. The caller must know that n + 3 is inside b.
uint32_t U32(const std::string& b, size_t n) {
    return static_cast<uint8_t>(b[n]) | static_cast<uint8_t>(b[n + 1]) << 8 |
           static_cast<uint8_t>(b[n + 2]) << 16 | uint32_t{static_cast<uint8_t>(b[n + 3])} << 24;
}
// Overwrites four bytes in place and never grows the string, so the body must already have its
// full size.
void Put32(std::string& b, size_t n, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[n + i] = static_cast<char>(v >> (8 * i));
}

// Answers the start's requests from a small market: nSz and nSh securities,
// one host file (eTrade, nFileLength bytes) and none of the others.
class StartListener {
public:
    StartListener(int nSz, int nSh, size_t nFileLength) : m_nSz(nSz), m_nSh(nSh) {
        m_file.resize(nFileLength);
        // The pattern does not repeat at the part border: 30000 % 23 is 8, so the second part
        // starts with 'I' and not 'A'. Parts joined in the wrong order or place would show in the
        // file comparison.
        for (size_t i = 0; i < nFileLength; ++i)
            m_file[i] = static_cast<char>('A' + i % 23);
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t n = sizeof(a);
        // The address was bound with port 0, so the system picks a free port; it is read back here
        // for the host list the test builds.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_nPort = ntohs(a.sin_port);
        listen(m_fd, 4);
        // Started last, when the listening socket and the port are set, as Serve uses m_fd from
        // its first line.
        m_thread = std::thread([this] { Serve(); });
    }
    ~StartListener() {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        // Shutting the connection down makes a blocked read in Serve return. The descriptor itself
        // is closed after the join, so the thread never works on a number that may already belong
        // to something else.
        if (m_client >= 0) shutdown(m_client.load(), SHUT_RDWR);
        m_thread.join();
        if (m_client >= 0) close(m_client);
    }
    int Port() const { return m_nPort; }
    bool Closed() const { return m_bClosed.load(); }
    const std::string& File() const { return m_file; }
    // Hands out a copy under the lock, because Serve may still be appending on its own thread.
    std::vector<peer::ChannelRequest> Requests() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }

private:
    // Serves a single connection until reading fails or an answer cannot be sent whole. A request
    // is recorded before it is answered, so once the test sees the effect of an answer its request
    // is already in the list.
    void Serve() {
        const int fd = accept(m_fd, nullptr, nullptr);
        if (fd < 0) return;
        m_client = fd;
        peer::ChannelRequest req;
        while (peer::ReadChannelRequest(fd, &req)) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(req);
            }
            peer::ChannelAnswer ans;
            ans.nObj = req.nObj;
            ans.nReq = req.nReq;
            ans.nFunction = req.Function();
            ans.body = Body(req);
            const std::string out = peer::BuildChannelAnswer(ans);
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE could end the whole test program.
            if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
                break;
        }
        m_bClosed = true;
    }
    std::string Body(const peer::ChannelRequest& req) {
        const std::string& b = req.body;
        switch (req.Function()) {
            case 4682: {
                const int nMarket = static_cast<uint8_t>(b[2]);
                const uint32_t nOffset = U32(b, 3), nWant = U32(b, 7);
                const int nAll = nMarket == 0 ? m_nSz : m_nSh;
                // Clamps the page to what the market still has: 500 wanted at offset 1000 of 1234
                // gives 234, and an offset past the end gives 0 through the max.
                const int nCount = std::max(
                    0, std::min<int>(static_cast<int>(nWant), nAll - static_cast<int>(nOffset)));
                std::string out(8 + 35 * nCount, '\0');
                Put32(out, 4, static_cast<uint32_t>(nCount));
                for (int i = 0; i < nCount; ++i) {
                    out[8 + 35 * i] = static_cast<char>(nMarket);
                    char sz[8];
                    // Six digits and the zero fit the buffer; the zero is left out of the copy
                    // because the record's name field starts right after the code.
                    snprintf(sz, sizeof(sz), "%06d", static_cast<int>(nOffset) + i);
                    memcpy(&out[8 + 35 * i + 1], sz, 6);
                }
                return out;
            }
            case 4629: {
                // Ten zero bytes are a complete answer: the length at 4, a flag of 0 at 8 and an
                // empty digest at 9. Length 0 for any other name makes the start pass on to its
                // next file.
                std::string out(10, '\0');
                const std::string name(&b[6]);
                Put32(out, 4, name == "dngueg/QimMac_eTrade.xml" ? m_file.size() : 0);
                return out;
            }
            case 4631: {
                const uint32_t nPos = U32(b, 6), nWant = U32(b, 10);
                // substr shortens a request that runs past the end, but throws when nPos is beyond
                // the file's size; nPos equal to the size gives an empty part.
                const std::string part = m_file.substr(nPos, nWant);
                std::string out(8, '\0');
                Put32(out, 0, 1);
                Put32(out, 4, static_cast<uint32_t>(part.size()));
                return out + part;
            }
            default:
                return std::string();
        }
    }

    int m_nSz, m_nSh;
    std::string m_file;
    int m_fd = -1;
    std::atomic<int> m_client{-1};
    std::atomic<bool> m_bClosed{false};
    int m_nPort = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<peer::ChannelRequest> m_requests;
};

class ChannelFace : public IQimTradeLoginFace {
public:
    void SetTipsText(const std::string& s) override { tips.push_back(s); }
    void logoutsys() override { ++nLogout; }
    void OnLoginPass() override { ++nPass; }
    bool m_bmainlogin() const override { return false; }
    uint64_t selectQsid() const override { return 999; }
    std::vector<std::string> tips;
    int nPass = 0;
    int nLogout = 0;
};

class StartChannelTest : public ChannelTest {
protected:
    ScratchHome m_scratch;
};

TEST_F(StartChannelTest, PagesAndFilesTravelFramedToTheEnd) {
    StartListener listener(1234, 600, 45000);
    // The host list can be written only now, as the port is known once the listener is up.
    MakeHosts("<Cluster ID=\"100\"><Host ID=\"1\" Name=\"q\" Addr=\"127.0.0.1\" Port=\"" +
              std::to_string(listener.Port()) + "\"/></Cluster>");
    CustomSetting custom;
    ChannelFace face;
    auto hq = std::make_unique<QimTradeLoginHq>(nullptr, &face, m_hosts.get());
    hq->SetCustomSetting(&custom);
    hq->SetClientVersion("7.05");
    hq->BeginStartForTest(false);
    // The base data as it arrives: the rest of the start goes on the channel.
    std::string base(87, '\0');
    // Result 1 and version 7 / 5, which equals the client's "7.05", so the update test stays quiet
    // and the start goes on to the code tables.
    base[0] = 1;
    base[5] = 7;
    base[7] = 5;
    Put32(base, 22, 20261215);
    Put32(base, 26, 100000);
    Put32(base, 79, 1234);
    Put32(base, 83, 600);
    HqResultData r;
    r.resultStat = 1;
    r.resultData = base;
    r.receiveLen = static_cast<int32_t>(base.size());
    // The base data is handed in directly, so no 4623 request reaches the listener and the
    // recorded list begins with 4682.
    hq->OnReceiveData(4623, 1, r);
    ASSERT_TRUE(RunUntil([&] { return face.nPass == 1; }));

    struct Want {
        uint16_t nFunc, nReq;
        uint32_t a, b;  // 4682: market and offset; 4631: offset and length
        std::string name;
    };
    // 1234 securities take three pages of 500 and 600 take two; the 45000 bytes travel as 30000 +
    // 15000. Request numbers repeat between functions (2 is both the first market and the first
    // file), so a request is told by function and number together.
    const std::vector<Want> want = {
        {4682, 2, 0, 0, ""},
        {4682, 2, 0, 500, ""},
        {4682, 2, 0, 1000, ""},
        {4682, 3, 1, 0, ""},
        {4682, 3, 1, 500, ""},
        {4629, 2, 0, 0, "dngueg/QimMac_eTrade.xml"},
        {4631, 2, 0, 30000, "dngueg/QimMac_eTrade.xml"},
        {4631, 2, 30000, 15000, "dngueg/QimMac_eTrade.xml"},
        {4629, 3, 0, 0, "dngueg/QimMac_verav.xml"},
        {4629, 4, 0, 0, "dngueg/QimMac_qscfg.ini"},
        {4629, 5, 0, 0, "qimbase/hspy.dat"},
    };
    const std::vector<peer::ChannelRequest> got = listener.Requests();
    // Fatal on purpose: the loop below indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const peer::ChannelRequest& q = got[i];
        const Want& w = want[i];
        EXPECT_EQ(q.Function(), w.nFunc) << i;
        EXPECT_EQ(q.nReq, w.nReq) << i;
        EXPECT_EQ(q.nObj, hq->nwindindex()) << i;
        if (w.nFunc == 4682) {
            // 15 bytes: function 2, market 1, offset 4, count 4 and four zero bytes. The size is
            // asserted first because U32 does not check its range.
            ASSERT_EQ(q.body.size(), 15u);
            EXPECT_EQ(static_cast<uint8_t>(q.body[2]), w.a) << i;
            EXPECT_EQ(U32(q.body, 3), w.b) << i;
            EXPECT_EQ(U32(q.body, 7), 500u) << i;
            EXPECT_EQ(U32(q.body, 11), 0u) << i;
        } else if (w.nFunc == 4629) {
            ASSERT_EQ(q.body.size(), 106u);
            EXPECT_EQ(U32(q.body, 2), 0u);
            EXPECT_EQ(std::string(&q.body[6]), w.name) << i;
        } else {
            // 14 bytes ahead of a 100-byte name field; the 4629 body has 6 ahead of the same
            // field, hence 106.
            ASSERT_EQ(q.body.size(), 114u);
            EXPECT_EQ(U32(q.body, 2), 1u);
            EXPECT_EQ(U32(q.body, 6), w.a) << i;
            EXPECT_EQ(U32(q.body, 10), w.b) << i;
            EXPECT_EQ(std::string(&q.body[14]), w.name) << i;
        }
    }
    EXPECT_EQ(custom.szStockArray().Count(), 1234u);
    EXPECT_EQ(custom.shStockArray().Count(), 600u);
    EXPECT_EQ(ScratchDir::Read(QimUtil::GetHomePath() + "jycfg/eTrade.xml"), listener.File());
    EXPECT_TRUE(Main()->m_bloginflag());
    EXPECT_FALSE(hq->initHQFlag());

    // A failed answer at 08:30:30 local with the host 30 s ahead is in the
    // host's initialising window (T = 511): the channel is closed.
    EXPECT_FALSE(listener.Closed());
    // Replaces the differences computed from the base data, so that the window depends on these
    // values alone: 8 * 60 + 30 is 510, and 30 s + 30 s carries one minute to 511.
    custom.setHourDiff(0);
    custom.setMinuteDiff(0);
    custom.setSecondDiff(30);
    m_clock.SetWallMs(WallMsAt(8, 30) + 30000);
    hq->BeginStartForTest(false);
    HqResultData timeout;
    timeout.resultStat = 0;
    hq->OnReceiveData(0, 1, timeout);
    EXPECT_EQ(face.tips.back(), "行情主站正在进行初始化,请稍后再连接!");
    EXPECT_FALSE(hq->initHQFlag());
    // The listener's thread notices the closed connection some time later, so the flag is waited
    // for and not read once.
    EXPECT_TRUE(RunUntil([&] { return listener.Closed(); }));
    hq.reset();
}

// A newer forced version: the alert comes 0.021 s later with the generic
// text, and "确定" leaves the login 0.1 s after it.
TEST_F(StartChannelTest, ForcedUpdateAlertLeavesTheLogin) {
    tk::CHeadlessBackend backend;
    tk::SetBackend(&backend);
    // Nothing has to answer on this port: the base data is fed by hand and the start stops at the
    // alert before it asks for a page.
    MakeHosts(
        "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"q\" Addr=\"127.0.0.1\" "
        "Port=\"1\"/></Cluster>");
    CustomSetting custom;
    ChannelFace face;
    auto hq = std::make_unique<QimTradeLoginHq>(nullptr, &face, m_hosts.get());
    hq->SetCustomSetting(&custom);
    hq->SetClientVersion("7.05");
    hq->BeginStartForTest(false);
    std::string base(87, '\0');
    base[0] = 1;
    base[5] = 7;
    // Minor 6 is newer than the client's 7.05, and the byte at 9 marks the update as forced.
    base[7] = 6;
    base[9] = 1;
    Put32(base, 79, 10);
    HqResultData r;
    r.resultStat = 1;
    r.resultData = base;
    r.receiveLen = static_cast<int32_t>(base.size());
    std::string text, button;
    bool bFlagWhileShowing = false;
    // Posts itself again every 0.02 s until a key window exists, then answers the alert with
    // Return from inside the main loop. It captures itself by reference, so it has to outlive the
    // posts; the RunUntil below keeps this frame alive meanwhile.
    std::function<void()> look = [&] {
        tk::CWindow* pKey = tk::CApplication::Shared().KeyWindow();
        if (pKey == nullptr) {
            platform::GetMainThread()->PostAfterDelay(0.02, look);
            return;
        }
        bFlagWhileShowing = hq->alertFlag_();
        tk::CHeadlessWindowHost::Of(pKey)->KeyDown(tk::kKeyReturn, "\r");
    };
    hq->OnReceiveData(4623, 1, r);
    platform::GetMainThread()->PostAfterDelay(0.05, look);
    ASSERT_TRUE(RunUntil([&] { return face.nLogout == 1; }));
    EXPECT_TRUE(bFlagWhileShowing);
    EXPECT_FALSE(hq->alertFlag_());
    EXPECT_TRUE(hq->initHQFlag());  // the start stopped; the page's cancel clears it
    hq.reset();
    // The backend lives in this stack frame and must be taken out before the frame ends, after the
    // page that used it is gone.
    tk::SetBackend(nullptr);
}

}  // namespace
