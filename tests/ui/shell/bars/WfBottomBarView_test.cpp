// The index strip against quote_peer's channel listeners: the requests in
// the peer's journal on the fake clock's 2.0 s, the answers (made by the
// peer-side record builder, values patched in) read and drawn through the
// recorder, the extended channel's batches and gate, the clicks, and the
// version line from an os-release root.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/OsRelease.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/bars/BarsFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/WfBottomBarView.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

// Bits 0, 1, 4, 7 and 31 are set, so a row under this mask carries five 4-byte values, 20 bytes in
// all. The same constant builds the answers and is compared with the mask in the journalled
// requests.
constexpr uint32_t kStripMask = 0x80000093;

// A bar that counts the answers it is handed and its drawings.
class CountingBar : public WfBottomBarView {
public:
    using WfBottomBarView::WfBottomBarView;
    int nAnswers = 0;
    int nDrawn = 0;
    void OnReceiveData(int32_t nFunc, int32_t nReq, const HqResultData& r) override {
        // Counted before the base class reads the answer, so an empty or refused one counts too.
        // NextAnswer and the wait for the first, empty answer depend on this, since the dictionary
        // does not change then.
        ++nAnswers;
        WfBottomBarView::OnReceiveData(nFunc, nReq, r);
    }
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override {
        ++nDrawn;
        WfBottomBarView::DrawRect(ctx, rDirty);
    }
};

// One row of an answer: the values of the strip's bits.
struct Row {
    int16_t nMarket;
    const char* code;
    const char* name;
    float fClose, fNow, fAmount;
    uint32_t nDecimals;
};

// A 4651 answer by the peer's builder with the rows' values in place of its
// marks: previous close (bit 0), open (1), last price (4), turnover (7),
// decimals (31) as far as the mask has them.
std::string Answer(const std::vector<Row>& rows, uint32_t nMask = kStripMask) {
    // Sized in full before the loop, because items keeps pointers to its elements; growing it row
    // by row could move them and leave the earlier pointers dangling. It also has to live until
    // FieldMaskAnswer has returned.
    std::vector<peer::SecurityData> data(rows.size());
    std::vector<peer::FieldMaskItem> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        data[i].name = rows[i].name;
        items.push_back({{rows[i].nMarket, rows[i].code}, &data[i]});
    }
    std::string body = peer::FieldMaskAnswer(nMask, 0, items);
    // The distance from one row to the next: the item head and 4 bytes for each mask bit.
    // kStripMask gives 20 bytes of values, while 0x00000093, which lacks bit 31, gives 16.
    const size_t nRow = peer::kFieldMaskItemHead + 4 * std::popcount(nMask);
    std::vector<std::pair<size_t, std::string>> patches;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The map is walked in ascending bit order, the order in which the values lie in a row.
        // Bit 1, the open, simply repeats the previous close. A mask passed to Answer may hold no
        // bit besides these five: another would widen nRow without moving nAt, and the values
        // after it in the row would land at wrong offsets.
        const std::map<int, uint32_t> values = {{0, std::bit_cast<uint32_t>(rows[i].fClose)},
                                                {1, std::bit_cast<uint32_t>(rows[i].fClose)},
                                                {4, std::bit_cast<uint32_t>(rows[i].fNow)},
                                                {7, std::bit_cast<uint32_t>(rows[i].fAmount)},
                                                {31, rows[i].nDecimals}};
        size_t nAt = peer::kFieldMaskHead + i * nRow + peer::kFieldMaskItemHead;
        for (const auto& [nBit, v] : values) {
            // A bit missing from the mask has no place in the row, so nAt stays where it is. With
            // 0x00000093 the decimals are left out and the turnover is the last value.
            if ((nMask >> nBit & 1) == 0) continue;
            // The length 4 is given explicitly because the raw bytes of a number may contain
            // zeros, which would end a plain C string early.
            patches.push_back({nAt, std::string(reinterpret_cast<const char*>(&v), 4)});
            nAt += 4;
        }
    }
    return peer::Malform(body, -1, patches);
}

// Copies the bytes instead of casting the pointer, because the fields read here start at offsets
// such as 2 and 6, which are not aligned for a 32-bit load. The caller must know that nAt + 4
// bytes exist.
uint32_t U32(const std::string& s, size_t nAt) {
    uint32_t n = 0;
    std::memcpy(&n, s.data() + nAt, 4);
    return n;
}

// Runs a CountingBar on a fake clock and main loop, with a real peer process or listener only
// where the case calls StartPeer. A case that needs channels calls StartPeer before MakeBar,
// because the bar sends its first request on creation. SetUp replaces process-wide objects (clock,
// main thread, os-release root, appearance), and TearDown gives them back.
class StripTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)g_pBarsEnvironment;
        // In the POSIX form the sign is reversed, so CST-8 means eight hours ahead of UTC. tzset
        // makes the C library take up the changed variable.
        setenv("TZ", "CST-8", 1);
        tzset();
        loop.Clock().SetWallMs(WallMsAt(10, 0));
        m_pOldClock = platform::SetCurrentClock(&loop.Clock());
        m_pOldMain = platform::SetMainThread(&mainThread);
        // The path is joined without a separator, so Path() has to end in one. The root is swapped
        // in before a case makes its bar, which is why the version line shows Debian 12 on
        // whatever system the tests run.
        const std::string etc = osRoot.Path() + "etc";
        std::filesystem::create_directories(etc);
        ScratchDir::Write(etc + "/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
        m_oldOsRoot = platform::SetOsReleaseRoot(osRoot.Path());
        tk::SetDarkAppearance(false);
    }
    // Takes things down from the user to the used: the bar and its timer first, then the shared
    // host table, then the peer. The null checks serve the cases that make no hosts and those that
    // end before a bar exists.
    void TearDown() override {
        if (bar) bar->PreDealloc();
        bar = nullptr;
        if (hosts) QimQuoteHosts::SetShared(nullptr);
        hosts.reset();
        peer.Stop();
        // Notices posted up to the peer's stop are run here, while the fake clock and the test's
        // main thread are still installed. The old ones come back only after that.
        loop.Loop().RunPending();
        tk::SetDarkAppearance(false);
        platform::SetOsReleaseRoot(m_oldOsRoot);
        platform::SetMainThread(m_pOldMain);
        platform::SetCurrentClock(m_pOldClock);
    }

    // quote_peer with a channel cluster for each channel, the host table
    // over them, the main gate open, the extended one as asked.
    void StartPeer(const std::string& lines = "", bool bSfGate = false) {
        ASSERT_TRUE(peer.Start("cluster 100 channel\ncluster 101 channel\n" + lines));
        hosts = MakePeerHosts(peer.ClusterElements(), true, bSfGate);
        // The shell hands the bar its channels from this table. Where StartPeer is not called,
        // hosts stays null and the shell answers null for both channels, so such a bar is fed by
        // direct calls.
        shell.hosts = hosts.get();
    }
    void MakeBar() { bar = tk::MakeRef<CountingBar>(tk::CRect(0, 0, 1200, 30), &shell); }
    void Peer(const std::string& line) { ASSERT_EQ(peer.Command(line), "ok") << line; }

    // Runs the posted work (the socket's notices) until the condition holds;
    // the fake clock does not move meanwhile.
    bool Await(const std::function<bool()>& cond) { return loop.RunUntil(cond); }
    std::vector<peer::JournalEntry> Journal() { return peer.Journal(); }
    bool AwaitJournal(size_t n) {
        // True as soon as n entries exist, so extra requests pass unnoticed here. A case that must
        // exclude them compares the journal's size afterwards.
        return Await([&] { return Journal().size() >= n; });
    }
    // Moves the fake clock by fSeconds and runs what became due.
    void Tick(double fSeconds) {
        loop.Clock().Advance(fSeconds);
        loop.Loop().RunPending();
    }
    // The next timer tick, and its answer handed to the bar.
    bool NextAnswer() {
        // The count is taken before the tick, so the answer cannot arrive unseen between the two.
        // The tick makes the timer send, and the peer's reply then comes in through posted work
        // without further clock movement.
        const int nBefore = bar->nAnswers;
        Tick(WfBottomBarView::kRefreshInterval);
        return Await([&] { return bar->nAnswers > nBefore; });
    }
    std::vector<DrawnText> Draw() {
        tk::CDrawRecorder rec;
        bar->DrawRect(rec, bar->Bounds());
        return DrawnTexts(rec);
    }
    // The width expected for a drawn text: its measured width plus 5. It is measured under the
    // fixture's fake measurer, so the result does not depend on the fonts installed.
    static double Width(const std::string& s) {
        const tk::CFontDesc font = QimNSFont::qimFontOfSize(12, false);
        return QimNSString::sizeWithMyFont(s, &font, 11.0f).width + 5;
    }
    // The colour for a price's direction. In the expected blocks flag 0 goes with a rise, 2 with
    // no change and 3 with a fall against the previous close.
    static tk::CColor Change(int nFlag) {
        return BarsColours()
            .GetUpDownColor("GGHQ1_PriceColor", nFlag)
            .value_or(tk::CColor::Black());
    }

    // Members are destroyed in reverse order, so the loop and its clock, declared first, go last,
    // and the bar goes before the shell whose address it was given. Keep bar below shell and shell
    // below hosts when adding members.
    FakeMainLoop loop;
    tk::CRunLoopMainThread mainThread;
    FakeMeasurerScope measurer;
    ResolverTable names;
    LoopbackOnly filter;
    ScratchDir osRoot;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    BarShell shell{QimBundleInfo{"2.15.3", 7, ""}};
    tk::TRef<CountingBar> bar;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
    std::string m_oldOsRoot;
};

// One rise, one unchanged price and one fall, with three different decimals values. The middle
// turnover, 99999, is 9.9999万 and is expected as 10.00万: the two places fit a value below 10, and
// rounding comes after that choice, whereas 25.0万 has one place.
const std::vector<Row> kThreeIndices = {
    {1, "999999", "SHZS", 3000.0f, 3030.5f, 123456789.0f, 2},
    {0, "399001", "SZCZ", 10000.0f, 10000.0f, 99999.0f, 7},
    {0, "399006", "CYBZ", 2000.0f, 1990.0f, 250000.0f, 3},
};

TEST_F(StripTest, OneRequestOfThreeIndicesEveryTwoSeconds) {
    StartPeer();
    MakeBar();
    ASSERT_TRUE(AwaitJournal(1));
    ASSERT_TRUE(bar->m_timer());
    EXPECT_EQ(bar->m_timer()->Interval(), 2.0);
    EXPECT_TRUE(bar->m_timer()->Repeats());
    // Two steps of 1.0 s add up to one interval, so the second request is due at 2.0 s and the
    // third, after the next step, at 4.0 s.
    Tick(1.0);
    Tick(1.0);
    ASSERT_TRUE(AwaitJournal(2));
    Tick(2.0);
    ASSERT_TRUE(AwaitJournal(3));
    const std::vector<peer::JournalEntry> journal = Journal();
    for (const peer::JournalEntry& e : journal) {
        EXPECT_EQ(e.nListener, journal[0].nListener);
        EXPECT_EQ(ReqIndexOf(e), 4651);
        // A head of 24 bytes and 24 bytes for each of the three keys: 24 + 3 * 24 = 96. The keys
        // therefore start at 24, 48 and 72. The size is asserted first because the reads below use
        // fixed offsets.
        ASSERT_EQ(e.body.size(), 96u);
        // The low byte comes first: 4651 is 0x122B, sent as 2B 12. The casts keep a byte above
        // 0x7F from being sign-extended where char is signed.
        EXPECT_EQ(static_cast<uint8_t>(e.body[0]) | static_cast<uint8_t>(e.body[1]) << 8, 4651);
        EXPECT_EQ(U32(e.body, 2), kStripMask);
        EXPECT_EQ(U32(e.body, 6), 0u);
        EXPECT_EQ(e.body[22], 3);
        // The market takes two bytes, low byte first, and the code follows. The literal is split
        // so that the hex escape does not swallow the code's digits, and the length 8 keeps the
        // zero byte from ending the string.
        EXPECT_EQ(e.body.substr(24, 8), std::string("\x01\x00"
                                                    "999999",
                                                    8));
        EXPECT_EQ(e.body.substr(48, 8), std::string("\x00\x00"
                                                    "399001",
                                                    8));
        EXPECT_EQ(e.body.substr(72, 8), std::string("\x00\x00"
                                                    "399006",
                                                    8));
    }
    // Stopped: no further tick sends.
    bar->PreDealloc();
    EXPECT_FALSE(bar->m_timer());
}

TEST_F(StripTest, AnswersDrawnAsBlocks) {
    StartPeer("chan 4651 hex=" + Hex(Answer(kThreeIndices)) + "\n");
    MakeBar();
    ASSERT_TRUE(Await([&] { return bar->m_zshqdict().size() == 3; }));
    // Entries are keyed by the market digit followed by the code, so market 1 and 999999 give
    // "1999999".
    EXPECT_EQ(bar->m_zshqdict().at("1999999").DOMAIN, "0");
    EXPECT_EQ(bar->m_zshqdict().at("0399001").XSFLAG, "2") << "decimals 7 read as 2";

    const tk::CColor name = BarsColours().GGK_NameColor().value_or(tk::CColor::Black());
    const tk::CColor num = BarsColours().GGHQ3_NumColor().value_or(tk::CColor::Black());
    // Without these two checks a scheme with equal colours would let the block comparison pass
    // even if the direction were ignored.
    EXPECT_NE(Change(0), Change(2));
    EXPECT_NE(Change(0), Change(3));
    struct Expect {
        std::string text;
        tk::CColor color;
    };
    // For the first block 3030.5 - 3000 = 30.5, and 30.5 / 3000 is 1.0167 %, shown as 1.02%. The
    // row's decimals shape the price and the change, as in 1990.000 and -10.000, while the
    // percentage keeps two places.
    const std::vector<std::vector<Expect>> blocks = {
        {{"SHZS", name},
         {"3030.50", Change(0)},
         {"30.50", Change(0)},
         {"1.02%", Change(0)},
         {"1.23亿", num}},
        {{"SZCZ", name},
         {"10000.00", Change(2)},
         {"0.00", Change(2)},
         {"0.00%", Change(2)},
         {"10.00万", num}},
        {{"CYBZ", name},
         {"1990.000", Change(3)},
         {"-10.000", Change(3)},
         {"-0.50%", Change(3)},
         {"25.0万", num}},
    };
    const std::vector<DrawnText> texts = Draw();
    ASSERT_EQ(texts.size(), 3 * 5 + 1u);
    for (size_t b = 0; b < blocks.size(); ++b) {
        double x = 20 + 300.0 * b;
        for (size_t i = 0; i < blocks[b].size(); ++i) {
            const DrawnText& t = texts[b * 5 + i];
            SCOPED_TRACE(t.text);
            EXPECT_EQ(t.text, blocks[b][i].text);
            EXPECT_EQ(t.color, blocks[b][i].color);
            EXPECT_EQ(t.x, x);
            EXPECT_EQ(t.y, 5);
            EXPECT_EQ(t.h, 20);
            EXPECT_EQ(t.fSize, 12);
            EXPECT_EQ(t.w, Width(t.text));
            // Each text starts where the previous rectangle ends. The extra 5 after the fourth
            // one, the percentage, sets the turnover a little apart.
            x += t.w + (i == 3 ? 5 : 0);
        }
    }
    // The version line after the last block, in light grey.
    const DrawnText& os = texts.back();
    EXPECT_EQ(os.text, "(Debian GNU/Linux:12 version:2.15.3 7 )");
    EXPECT_EQ(os.x, 20 + 3 * 300);
    EXPECT_EQ(os.color, tk::CColor::White(2.0 / 3.0));
}

TEST_F(StripTest, AnswerVariantsAgainstThePeer) {
    StartPeer();
    MakeBar();
    // The answer to the request made at creation (empty: no rule yet).
    ASSERT_TRUE(Await([&] { return bar->nAnswers >= 1; }));
    EXPECT_TRUE(bar->m_zshqdict().empty());
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> first;   // texts of the first block
        std::vector<std::string> second;  // of the second block
    };
    // All cases run in order on one bar, and each builds on the entries left by the one before, so
    // they cannot be reordered freely. The third expects exactly the texts of the second. With a
    // previous close of 0 the change equals the price, 12.50, and the percentage is 0.00%. The
    // turnover 9999999999.0f is stored as 10000000000, the nearest float, hence 100亿.
    const Case cases[] = {
        {"turnovers 150万 and 25.0万; previous close 0",
         Answer({{1, "999999", "SHZS", 0.0f, 12.5f, 1500000.0f, 2},
                 {0, "399001", "SZCZ", 10.0f, 11.0f, 250000.0f, 2}}),
         {"SHZS", "12.50", "12.50", "0.00%", "150万"},
         {"SZCZ", "11.00", "1.00", "10.00%", "25.0万"}},
        {"no decimals bit: two decimals",
         Answer({{1, "999999", "SHZS", 10.0f, 10.25f, 100000000.0f, 0},
                 {0, "399001", "SZCZ", 20.0f, 19.0f, 9999999999.0f, 0}},
                0x00000093),
         {"SHZS", "10.25", "0.25", "2.50%", "1.00亿"},
         {"SZCZ", "19.00", "-1.00", "-5.00%", "100亿"}},
        {"count 0: entries kept, redrawn",
         peer::Malform(Answer({}), -1, {}),
         {"SHZS", "10.25", "0.25", "2.50%", "1.00亿"},
         {"SZCZ", "19.00", "-1.00", "-5.00%", "100亿"}},
        {"a short row: the rows before it read",
         [] {
             const std::string body = Answer({{1, "999999", "SHZS", 10.0f, 11.0f, 10.0f, 1},
                                              {0, "399001", "SZCZ", 30.0f, 30.0f, 1.0f, 2}});
             // Cutting 3 bytes leaves one byte of the second row's last value, the decimals. The
             // first row is taken over, with 10.0 shown as 0.00万, and the second block still shows
             // the entry from the earlier cases.
             return body.substr(0, body.size() - 3);
         }(),
         {"SHZS", "11.0", "1.0", "10.00%", "0.00万"},
         {"SZCZ", "19.00", "-1.00", "-5.00%", "100亿"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is changed before the tick, so that the request sent by that tick is answered
        // with this case's body.
        Peer("chan 4651 hex=" + Hex(c.body));
        ASSERT_TRUE(NextAnswer());
        const std::vector<DrawnText> texts = Draw();
        ASSERT_EQ(texts.size(), 2 * 5 + 1u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(texts[i].text, c.first[i]);
            EXPECT_EQ(texts[5 + i].text, c.second[i]);
        }
        EXPECT_EQ(texts[5].x, 320) << "the second block at its place";
    }
}

TEST_F(StripTest, CountZeroRedrawsAndAnswersYes) {
    HeadlessScope headless;
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 1200, 30));
    // The bar sits in a shown window so that a redraw reaches its DrawRect, where nDrawn counts
    // it. No peer is started, so the answers come from the direct calls alone.
    window->MakeKeyAndOrderFront();
    MakeBar();
    window->ContentView()->AddSubview(bar.get());
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Text(Answer({})));
    const int nBefore = bar->nDrawn;
    EXPECT_TRUE(bar->OnReceiveHq2(answer, "0"));
    EXPECT_GT(bar->nDrawn, nBefore);
    EXPECT_TRUE(bar->m_zshqdict().empty());
    // Errors and empty answers: NO, nothing drawn.
    platform::CValue error = answer;
    // A copy of the accepted answer with nothing but the code changed, which ties the refusal to
    // ERR_CODE. The empty dictionary below has neither a code nor data.
    error.Set("ERR_CODE", platform::CValue::Integer(-1));
    const int nAfter = bar->nDrawn;
    EXPECT_FALSE(bar->OnReceiveHq2(error, "0"));
    EXPECT_FALSE(bar->OnReceiveHq2(platform::CValue::Dictionary(), "0"));
    EXPECT_EQ(bar->nDrawn, nAfter);
    window->Close();
}

TEST_F(StripTest, FirstIndexMissingTheSecondTakesItsPlace) {
    StartPeer("chan 4651 hex=" + Hex(Answer({kThreeIndices[1], kThreeIndices[2]})) + "\n");
    MakeBar();
    ASSERT_TRUE(Await([&] { return bar->m_zshqdict().size() == 2; }));
    const std::vector<DrawnText> texts = Draw();
    ASSERT_EQ(texts.size(), 2 * 5 + 1u);
    EXPECT_EQ(texts[0].text, "SZCZ");
    EXPECT_EQ(texts[0].x, 20);
    EXPECT_EQ(texts[5].text, "CYBZ");
    EXPECT_EQ(texts[5].x, 320);
    EXPECT_EQ(texts.back().x, 620) << "the version line after the drawn blocks";
    // The click areas stay at their places.
    ASSERT_EQ(bar->ClickAreas().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const QimNSView* p = bar->ClickAreas()[i];
        EXPECT_EQ(p->ntag, static_cast<int>(i + 1));
        // Each area is 300 wide and starts at 10 + 300 * i, so a block's text at 20 + 300 * i
        // begins 10 inside it. Tags count from 1.
        EXPECT_EQ(p->Frame(), tk::CRect(10 + 300.0 * i, 0, 300, 30));
        EXPECT_TRUE(p->userInteractionEnabled());
    }
}

TEST_F(StripTest, ExtendedKeysInBatchesOrNoneWhileTheGateIsShut) {
    StartPeer("", true);
    MakeBar();
    ASSERT_TRUE(AwaitJournal(1));  // the three indices on the main channel
    const int nMainListener = Journal()[0].nListener;
    std::vector<std::string> keys;
    // 81 keys are one more than a batch of 80 holds, which forces a second request with a single
    // key. "5%06d" gives market 5 and a six-digit code, from 5000001 to 5000081.
    for (int i = 1; i <= 81; ++i) {
        char sz[16];
        std::snprintf(sz, sizeof(sz), "5%06d", i);
        keys.push_back(sz);
    }
    bar->setM_zsarr(keys);
    // Called directly, with the clock standing still, so no timer request mixes in: one entry from
    // creation and two batches make exactly three.
    bar->OnRefZsHq();
    ASSERT_TRUE(AwaitJournal(3));
    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NE(journal[i].nListener, nMainListener);
        // The extended channel's request index is the function number plus 10000.
        EXPECT_EQ(ReqIndexOf(journal[i]), 14651);
        EXPECT_EQ(U32(journal[i].body, 2), kStripMask);
    }
    EXPECT_EQ(journal[1].body.size(), 24u + 80 * 24);
    EXPECT_EQ(journal[1].body.substr(24, 8), std::string("\x05\x00"
                                                         "000001",
                                                         8));
    EXPECT_EQ(journal[2].body.size(), 24u + 24);
    EXPECT_EQ(journal[2].body.substr(24, 8), std::string("\x05\x00"
                                                         "000081",
                                                         8));
    EXPECT_EQ(shell.nSfFetches, 0);

    // Gate shut: nothing sent, the channel fetched again.
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    bar->OnRefZsHq();
    EXPECT_EQ(shell.nSfFetches, 1);
    // One key on the main channel afterwards: it is the next request, so no
    // extended one was queued before it.
    bar->setM_zsarr({"1999999"});
    bar->OnRefZsHq();
    ASSERT_TRUE(AwaitJournal(4));
    journal = Journal();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[3].nListener, nMainListener);
    EXPECT_EQ(journal[3].body.size(), 48u);
}

TEST_F(StripTest, ClickOnTheSecondAreaOpensItsIndex) {
    MakeBar();
    std::vector<std::string> posted;
    // The observer is registered under this and captures the local posted by reference, so it has
    // to be removed before the test returns.
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_OPER_SYSTEM", nullptr, [&](const tk::CNotification& n) {
            posted.push_back(n.Text("MSGTYPE") + " " + n.Text("ZQCODE") + " " +
                             n.Text("ZQSETCODE") + (n.object == nullptr ? "" : " object"));
        });
    tk::CEvent up;
    up.nType = tk::kEventLeftMouseUp;
    up.nClickCount = 1;
    bar->ClickAreas()[1]->MouseUp(up);

    loop.Loop().RunPending();
    EXPECT_TRUE(posted.empty()) << "the action comes shortly after the mouse-up";
    const double fStart = loop.Clock().Now();
    // This wait, unlike Await, lets the fake clock move, which the delayed action needs. The
    // deadline of one second ends it if nothing is posted.
    ASSERT_TRUE(loop.Loop().RunUntil([&] { return !posted.empty(); }, fStart + 1.0));
    EXPECT_GE(loop.Clock().Now() - fStart, QimClickable::kClickDelay);
    tk::CNotificationCenter::Default().RemoveObserver(this);
    // The second area has tag 2 and stands for the second key, 0399001, which splits into market 0
    // and code 399001. The word "object" would follow if the notification carried one.
    EXPECT_EQ(posted, std::vector<std::string>{"MSG_HISTORY 399001 0"});
    ASSERT_EQ(shell.switched.size(), 1u);
    EXPECT_EQ(shell.switched[0], (std::pair<std::string, int32_t>("399001", 0)));

    // Tags outside the keys do nothing.
    tk::TRef<QimNSView> stray = tk::MakeRef<QimNSView>();
    for (int nTag : {0, 4, -1}) {
        stray->ntag = nTag;
        bar->OnClickView(stray.get());
    }
    EXPECT_EQ(shell.switched.size(), 1u);
}

// A press on the bar outside the areas restarts the trading idle clock and
// focuses the bar's superview.
TEST_F(StripTest, PressReportsActivityAndFocusesTheContainer) {
    struct Core : IQimJyCoreV2 {
        int nActivity = 0;
        void UpdateOperTime() override { ++nActivity; }
    } core;
    // The registered core is a local object, so it is unregistered at the end of the test, before
    // it goes out of scope.
    SetQimJyCoreV2(&core);
    HeadlessScope headless;
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 1200, 30));
    window->MakeKeyAndOrderFront();
    struct Container : tk::CView {
        using tk::CView::CView;
        bool AcceptsFirstResponder() const override { return true; }
    };
    tk::TRef<Container> container = tk::MakeRef<Container>(tk::CRect(0, 0, 1200, 30));
    window->ContentView()->AddSubview(container.get());
    MakeBar();
    container->AddSubview(bar.get());
    tk::CEvent down;
    down.nType = tk::kEventLeftMouseDown;
    down.nClickCount = 1;
    bar->MouseDown(down);
    EXPECT_EQ(core.nActivity, 1);
    EXPECT_EQ(window->FirstResponder(), static_cast<tk::CResponder*>(container.get()));
    SetQimJyCoreV2(nullptr);
    window->Close();
}

// The channel option by request index, and the deliveries that are not
// complete 4651 answers.
TEST_F(StripTest, AnswerIntakeByFunctionStatusAndRequestIndex) {
    MakeBar();
    const std::string body = Answer({kThreeIndices[0]});
    struct Case {
        int32_t nFunc, nReq, nStat;
        const char* domain;  // nullptr: not taken
    };
    // The request index decides the channel option: up to 10000 it is "0", from 10001 to 20000
    // "1", and from 20001 "2". Both sides of each limit are listed.
    const Case cases[] = {
        {4651, 4651, 1, "0"},      {4651, 10000, 1, "0"},     {4651, 10001, 1, "1"},
        {4651, 14651, 1, "1"},     {4651, 20000, 1, "1"},     {4651, 20001, 1, "2"},
        {4651, 24651, 1, "2"},     {4650, 4651, 1, nullptr},  {4651, 4651, 0, nullptr},
        {4651, 4651, -1, nullptr}, {4651, 4651, -2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFunc) + " " + std::to_string(c.nReq) + " " +
                     std::to_string(c.nStat));
        // A new bar for each case starts with an empty dictionary; otherwise an entry accepted
        // earlier would hide that a later delivery was refused.
        bar = tk::MakeRef<CountingBar>(tk::CRect(0, 0, 1200, 30), &shell);
        HqResultData r;
        r.resultStat = c.nStat;
        r.resultData = body;
        r.receiveLen = static_cast<int32_t>(body.size());
        bar->OnReceiveData(c.nFunc, c.nReq, r);
        if (c.domain == nullptr) {
            EXPECT_TRUE(bar->m_zshqdict().empty());
            continue;
        }
        ASSERT_EQ(bar->m_zshqdict().size(), 1u);
        EXPECT_EQ(bar->m_zshqdict().at("1999999").DOMAIN, c.domain);
    }
}

// Level 2 by breed: only the Hong Kong breeds follow the hub's flag; the
// parameter queries answer nothing here, so every other breed is off.
TEST_F(StripTest, LevelTwoFollowsTheHongKongFlagOnly) {
    MakeBar();
    struct Case {
        const char* code;
        int32_t nMarket;
        bool bFlagOn;
        bool bL2;
    };
    const Case cases[] = {
        {"00700", 71, true, true},  {"00700", 71, false, false}, {"600000", 1, true, false},
        {"300001", 0, true, false}, {"AAPL", 74, true, false},   {"000001", 5, true, false},
    };
    // The hub is shared by the whole binary, so its flag is saved here and put back after the
    // loop.
    const bool bBefore = BarsHub().m_bGgl2hqflag();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.nMarket));
        BarsHub().setM_bGgl2hqflag(c.bFlagOn);
        EXPECT_EQ(bar->ResetL2flag(c.code, c.nMarket), c.bL2);
    }
    BarsHub().setM_bGgl2hqflag(bBefore);
}

TEST_F(StripTest, VersionLineMarksDarkAppearanceOnly) {
    MakeBar();
    EXPECT_EQ(bar->m_strosinfo_pre(), "(Debian GNU/Linux:12 version:2.15.3 7");
    EXPECT_EQ(bar->m_strosinfo(), "(Debian GNU/Linux:12 version:2.15.3 7 )");
    tk::SetDarkAppearance(true);
    bar->ProcessDarkMode();
    EXPECT_EQ(bar->m_strosinfo(), "(Debian GNU/Linux:12 version:2.15.3 7 b)");
    // A system older than 10.14 never marks dark.
    CustomSetting& settings = *BarsHub().GetCustomSetting();
    const float fVersion = settings.fiosversion();
    settings.setFiosversion(10.13f);
    // The appearance is still dark here, so the missing b comes from the version 10.13 alone. The
    // settings belong to the shared hub, hence the restore below.
    bar->ProcessDarkMode();
    EXPECT_EQ(bar->m_strosinfo(), "(Debian GNU/Linux:12 version:2.15.3 7 )");
    settings.setFiosversion(fVersion);
    tk::SetDarkAppearance(false);
    bar->ProcessDarkMode();
    EXPECT_EQ(bar->m_strosinfo(), "(Debian GNU/Linux:12 version:2.15.3 7 )");
}

}  // namespace
