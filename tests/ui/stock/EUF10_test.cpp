// The company-information view against quote_peer's chapters: the two
// requests as the peer journals them and the channel each goes on, the
// title rows and the click mapping, the chapter text decoded and cleaned,
// the failure texts, the narrow view and the registrations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "platform/ui/controls/ScrollView.h"
#include "tests/peers/common/F10Answers.h"
#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/quote_peer/QuotePeerF10.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/EUF10.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/SkinScrollView.h"

using platform::CValue;
using quotepeer::F10Book;

namespace {

constexpr double kW = 800, kH = 500;

std::string Le16(int n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)};
}
std::string Le32(int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF),
            static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 24 & 0xFF)};
}

// The two requests byte by byte from the wire tables.
std::string TitleRequest(int nMarket, const std::string& code) {
    std::string b = Le16(4611) + Le16(nMarket) + code;
    b.resize(13, '\0');
    return b + '\1';
}
std::string TextRequest(int nMarket, const std::string& code, const peer::F10Title& t) {
    std::string b = Le16(4612) + Le16(nMarket) + code;
    b.resize(12, '\0');
    b += t.path;
    b.resize(92, '\0');
    b += Le32(t.nOffset) + Le32(t.nLength);
    b += Le16(0);
    return b + '\0' + '\1';
}

CValue Keyed(const std::string& body) {
    CValue d = CValue::Dictionary();
    d.Set("ERR_CODE", CValue::Integer(0));
    d.Set("KEY_DATA", CValue::Bytes(body));
    return d;
}

class F10Test : public StockTest {
protected:
    tk::TRef<EUF10> Make(double fW = kW, double fH = kH) {
        auto p = tk::MakeRef<EUF10>(tk::CRect(0, 0, 100, 100), &Hub());
        p->SetFrame(tk::CRect(0, 0, fW, fH));
        return p;
    }
    // Asks for the security's titles and waits for its first chapter.
    // A load asks for the titles (4611) and the first chapter (4612); the
    // peer may note a request in its journal after its answer is in, so the
    // load waits for both entries (another view's may come too) as well as
    // for the view.
    void Load(EUF10& v, int nMarket, const std::string& code, size_t nTitles) {
        const size_t nTitleReqs = peer.ChannelRequests(4611).size();
        const size_t nTextReqs = peer.ChannelRequests(4612).size();
        v.textView()->SetString("");
        v.getF10Data(code, nMarket, false);
        ASSERT_TRUE(Await([&] {
            return v.titleValue().size() == nTitles && !v.textView()->String().empty() &&
                   peer.ChannelRequests(4611).size() > nTitleReqs &&
                   peer.ChannelRequests(4612).size() > nTextReqs;
        }));
    }
    // Lets the answers in flight arrive.
    void Settle() {
        for (int i = 0; i < 10; ++i)
            Advance(0.02);
    }
    static tk::CPoint Upper(double x) { return {x, kH - 20}; }
    static tk::CPoint Lower(double x) { return {x, kH - 50}; }
};

TEST_F(F10Test, RequestsGoOnTheChannelOfTheirMarket) {
    StartPeer("f10 0 000001\nf10 -1 880001\nf10 31 00700 titles=3\n");
    tk::TRef<EUF10> v = Make();
    struct Case {
        int nMarket;
        const char* code;
        size_t nTitles;
        int nListener;  // 0 the main channel, 1 the extended one
    };
    const Case cases[] = {{0, "000001", 10, 0}, {-1, "880001", 10, 0}, {31, "00700", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t nTitleReqs = peer.ChannelRequests(4611).size();
        const size_t nTextReqs = peer.ChannelRequests(4612).size();
        Load(*v, c.nMarket, c.code, c.nTitles);
        const auto titles = peer.ChannelRequests(4611);
        const auto texts = peer.ChannelRequests(4612);
        ASSERT_EQ(titles.size(), nTitleReqs + 1);
        ASSERT_EQ(texts.size(), nTextReqs + 1);
        EXPECT_EQ(titles.back().body, TitleRequest(c.nMarket, c.code));
        EXPECT_EQ(titles.back().nListener, c.nListener);
        EXPECT_EQ(peer::ReqIndexOf(titles.back()), 4611);
        const F10Book::File f = F10Book::MakeFile(c.nMarket, c.code, int(c.nTitles));
        EXPECT_EQ(texts.back().body, TextRequest(c.nMarket, c.code, f.titles[0]));
        EXPECT_EQ(texts.back().nListener, c.nListener);
        EXPECT_EQ(peer::ReqIndexOf(texts.back()), 4612);
        EXPECT_EQ(v->titleValue()[1].sTitle, "财务分析");
        EXPECT_EQ(v->titleValue()[0].sFilePath, f.path);
    }

    // The extended channel logged out: its login is asked for, nothing goes.
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    const int nAsked = shell.nSfAsked;
    const size_t nSent = peer.ChannelRequests(4611).size();
    v->getF10Data("00700", 31, false);
    EXPECT_EQ(shell.nSfAsked, nAsked + 1);
    EXPECT_EQ(v->selectIndex(), 0);
    EXPECT_EQ(v->gpcode(), "00700");
    Settle();
    EXPECT_EQ(peer.ChannelRequests(4611).size(), nSent);
    // Logged in again: the next security given asks.
    hosts->GetsfHqHostComm2()->setM_bloginflag(true);
    v->getF10Data("00700", 31, false);
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4611).size() == nSent + 1; }));
}

TEST_F(F10Test, TitleRowsAndClickMapping) {
    StartPeer("f10 0 000020 titles=20\nf10 0 000016 titles=16\nf10 0 000003 titles=3\n");
    tk::TRef<EUF10> v = Make();
    const double cx = kW / 2;

    // Twenty titles: sixteen labels in two rows of eight.
    Load(*v, 0, "000020", 20);
    for (int i = 0; i < EUF10::kTitles; ++i) {
        const tk::CRect r = v->titleArray()[size_t(i)]->Frame();
        const double fTop = i < 8 ? 3 : 33;
        EXPECT_EQ(r, tk::CRect(cx - 279 + 70 * (i % 8), kH - fTop - 28, 68, 28)) << i;
    }
    EXPECT_EQ(v->titleArray()[15]->text(), "盈利预测");

    // Sixteen titles: either side of the centre in both rows.
    Load(*v, 0, "000016", 16);
    const F10Book::File f = F10Book::MakeFile(0, "000016", 16);
    struct Click {
        tk::CPoint pt;
        int nIndex;  // -1: ignored
    };
    const Click clicks[] = {
        {Upper(cx - 1), 3},      {Upper(cx + 1), 4},    {Lower(cx - 1), 11},
        {Lower(cx + 1), 12},     {Upper(cx - 278), 0},  {Upper(cx + 279), 7},
        {Lower(cx + 279.5), 15}, {Upper(cx - 279), -1}, {Upper(cx + 281), -1},
        {{cx, kH - 70}, -1},     {{cx, kH + 1}, -1},    {{cx + 5, kH - 34.9}, 4},
        {{cx + 5, kH - 35}, 12},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
        // From another title, its request through first.
        const int nFrom = c.nIndex == 1 ? 2 : 1;
        if (v->selectIndex() != nFrom) {
            const size_t n = peer.ChannelRequests(4612).size();
            v->dealSelectedTitleChange(nFrom);
            ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4612).size() == n + 1; }));
        }
        const int nBefore = v->selectIndex();
        const size_t nSent = peer.ChannelRequests(4612).size();
        v->ClickAt(c.pt);
        Settle();
        if (c.nIndex < 0) {
            EXPECT_EQ(v->selectIndex(), nBefore);
            EXPECT_EQ(peer.ChannelRequests(4612).size(), nSent);
            continue;
        }
        EXPECT_EQ(v->selectIndex(), c.nIndex);
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4612).size() == nSent + 1; }));
        EXPECT_EQ(peer.ChannelRequests(4612).back().body,
                  TextRequest(0, "000016", f.titles[size_t(c.nIndex)]));
        EXPECT_EQ(v->titleArray()[size_t(c.nIndex)]->getTextColor(),
                  tk::CColor::Rgb255(255, 80, 80));
        // The selected title again: nothing goes out.
        v->ClickAt(c.pt);
        Settle();
        EXPECT_EQ(peer.ChannelRequests(4612).size(), nSent + 1);
    }

    // Three titles: columns 0 to 2 of the upper row; the empty columns
    // take no click.
    Load(*v, 0, "000003", 3);
    for (int i = 0; i < EUF10::kTitles; ++i) {
        const tk::CRect r = v->titleArray()[size_t(i)]->Frame();
        if (i < 3)
            EXPECT_EQ(r, tk::CRect(cx - 279 + 70 * i, kH - 31, 68, 28)) << i;
        else
            EXPECT_EQ(r, tk::CRect()) << i;
    }
    const size_t nSent = peer.ChannelRequests(4612).size();
    v->ClickAt(Upper(cx + 10));
    v->ClickAt(Lower(cx - 270));
    Settle();
    EXPECT_EQ(v->selectIndex(), 0);
    EXPECT_EQ(peer.ChannelRequests(4612).size(), nSent);
}

// The generated chapter as shown: rules kept, vertical bars gone; a title
// answer announcing more records than it holds, or none, and a chapter
// whose length passes its bytes or whose slice ends on a lead byte.
TEST_F(F10Test, ChapterTextsAndAnswerFaults) {
    StartPeer("f10 0 000001\nf10 0 000002 titles=0\n");
    tk::TRef<EUF10> v = Make();
    Load(*v, 0, "000001", 10);
    const F10Book::File f = F10Book::MakeFile(0, "000001", 10);
    std::string want;
    ASSERT_TRUE(platform::DecodeText(f.bytes.substr(0, size_t(f.titles[0].nLength)),
                                     platform::TextEncoding::kGb18030, &want));
    for (const char* box : {"┼", "┬", "├", "┤", "┐", "┌", "└", "┴", "┘"}) {
        ASSERT_NE(want.find(box), std::string::npos) << box;
        for (size_t at; (at = want.find(box)) != std::string::npos;)
            want.replace(at, std::strlen(box), "─");
    }
    for (const char* bar : {"｜", "│"}) {
        ASSERT_NE(want.find(bar), std::string::npos) << bar;
        for (size_t at; (at = want.find(bar)) != std::string::npos;)
            want.replace(at, std::strlen(bar), "   ");
    }
    EXPECT_EQ(v->textValue(), want);
    EXPECT_EQ(v->textView()->String(), want);

    // No titles: the labels and the text stay.
    v->getF10Data("000002", 0, false);
    // A second view's answer on the same channel comes after it.
    tk::TRef<EUF10> after = Make();
    Load(*after, 0, "000001", 10);
    EXPECT_EQ(v->titleValue().size(), 10u);
    EXPECT_EQ(v->titleArray()[0]->text(), "公司概况");
    EXPECT_EQ(v->textView()->String(), want);

    // A count beyond the body: the records there, no more.
    ASSERT_EQ(peer.Command("f10fault 4611 count=32767 times=1"), "ok");
    Load(*v, 0, "000001", 10);
    EXPECT_EQ(peer.ChannelAnswers(4611).back().body.substr(0, 2), Le16(32767));
    EXPECT_EQ(v->titleArray()[9]->text(), "公司大事");

    struct Case {
        const char* name;
        const char* fault;
        int nTitle;
        size_t nCutBytes;  // of the slice's end; npos: "暂无数据"
    };
    const Case cases[] = {
        {"another code", "code=000002", 2, std::string::npos},
        {"another market", "market=1", 3, std::string::npos},
        {"no text", "length=0", 4, std::string::npos},
        {"a negative length", "length=-5", 5, std::string::npos},
        {"a length beyond the body", "length=32767", 6, 0},
        {"a slice ending on a lead byte", "half", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(peer.Command(std::string("f10fault 4612 times=1 ") + c.fault), "ok");
        v->textView()->SetString("");
        v->dealSelectedTitleChange(c.nTitle);
        ASSERT_TRUE(Await([&] { return !v->textView()->String().empty(); }));
        if (c.nCutBytes == std::string::npos) {
            EXPECT_EQ(v->textView()->String(), "暂无数据");
            continue;
        }
        const peer::F10Title& t = f.titles[size_t(c.nTitle)];
        std::string slice = f.bytes.substr(size_t(t.nOffset), size_t(t.nLength));
        if (c.nCutBytes == 1) {
            // The peer cut the slice after a lead byte: the view drops it.
            slice.resize(F10Book::HalfCharacterCut(slice) - 1);
            ASSERT_LT(slice.size() + 1, size_t(t.nLength));
        }
        std::string text;
        ASSERT_TRUE(platform::DecodeText(slice, platform::TextEncoding::kGb18030, &text));
        ReplaceF10Boxes(&text);
        EXPECT_EQ(v->textView()->String(), text);
    }
}

// The chapter reader over hand-made answers: cleaning, the half character
// and the security check, whatever the peer does.
TEST(F10Reader, TextAnswers) {
    const std::string gb = peer::ToGb18030("│甲┼乙｜公司");
    struct Case {
        const char* name;
        std::string body;
        std::string want;
    };
    const Case cases[] = {
        {"cleaned", peer::F10TextAnswer(0, "000001", int16_t(gb.size()), gb), "   甲─乙   公司"},
        {"half character", peer::F10TextAnswer(0, "000001", int16_t(gb.size() - 1), gb),
         "   甲─乙   公"},
        {"length past the body", peer::F10TextAnswer(0, "000001", 30000, gb), "   甲─乙   公司"},
        {"another code", peer::F10TextAnswer(0, "000002", int16_t(gb.size()), gb), ""},
        {"another market", peer::F10TextAnswer(1, "000001", int16_t(gb.size()), gb), ""},
        {"length 0", peer::F10TextAnswer(0, "000001", 0, gb), ""},
        {"head cut", peer::F10TextAnswer(0, "000001", 4, gb).substr(0, 11), ""},
        {"code without a zero", std::string(2, '\0') + "00000100" + Le16(2) + "ab", ""},
    };
    for (const Case& c : cases) {
        const std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(c.body.data()),
                                         c.body.size());
        EXPECT_EQ(getF10TxtAsnEx(b, "000001", 0), c.want) << c.name;
    }
    char buf[] = {'a', char(0xB9), char(0xAB), char(0x80), 'b', char(0xC8)};
    EXPECT_TRUE(cleanHalfCharacter(buf, sizeof(buf)));
    EXPECT_EQ(std::string(buf, sizeof(buf)), std::string("a\xB9\xAB\0b\0", 6));
}

TEST(F10Reader, TitleRecordsWithinTheBody) {
    std::vector<peer::F10Title> three(3);
    for (int i = 0; i < 3; ++i) {
        three[size_t(i)].titleGb = peer::ToGb18030(i == 0 ? "公司概况" : "财务分析");
        three[size_t(i)].path = "p" + std::to_string(i);
        three[size_t(i)].nOffset = 100 * i;
        three[size_t(i)].nLength = 50 + i;
    }
    struct Case {
        const char* name;
        std::string body;
        size_t nWant;
    };
    const std::string whole = peer::F10TitleAnswer(3, three);
    std::string noZero = whole;
    std::memset(&noZero[2], 'A', 100);  // title and path without a zero byte
    const Case cases[] = {
        {"whole", whole, 3},
        {"count beyond the body", peer::F10TitleAnswer(30000, three), 3},
        {"last record cut", whole.substr(0, whole.size() - 1), 2},
        {"count below", peer::F10TitleAnswer(2, three), 2},
        {"count 0", peer::F10TitleAnswer(0, three), 0},
        {"count negative", peer::F10TitleAnswer(-1, three), 0},
        {"one byte", whole.substr(0, 1), 0},
        {"fields without a zero", noZero, 3},
    };
    for (const Case& c : cases) {
        std::vector<F10Title_Unit> out;
        getF10CFGAsn_ALL({reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size()}, &out);
        ASSERT_EQ(out.size(), c.nWant) << c.name;
        if (c.nWant == 3 && c.body == whole) {
            EXPECT_EQ(out[0].sTitle, "公司概况");
            EXPECT_EQ(out[2].sFilePath, "p2");
            EXPECT_EQ(out[2].nOffset, 200);
            EXPECT_EQ(out[2].nLength, 52);
        }
    }
    std::vector<F10Title_Unit> out;
    getF10CFGAsn_ALL({reinterpret_cast<const uint8_t*>(noZero.data()), noZero.size()}, &out);
    EXPECT_EQ(out[0].sTitle, std::string(12, 'A'));
    EXPECT_EQ(out[0].sFilePath, std::string(80, 'A'));
}

TEST_F(F10Test, FailureTexts) {
    StartPeer("f10 0 000001\n");
    hosts->GetHqHostComm()->SetTimeoutPoll(0.02);
    tk::TRef<EUF10> v = Make();
    Load(*v, 0, "000001", 10);
    struct Case {
        const char* status;
        const char* text;
    };
    const Case cases[] = {
        {"-1", "网络异常,没有收到应答"}, {"-2", "行情连接异常"}, {"0", "接收超时"}};
    int nTitle = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_EQ(peer.Command(std::string("f10fault 4612 times=1 status=") + c.status), "ok");
        const size_t nSent = peer.ChannelRequests(4612).size();
        v->dealSelectedTitleChange(nTitle++);
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4612).size() == nSent + 1; }));
        if (std::string(c.status) == "0") Advance(EComm::kJobTimeout + 1);
        ASSERT_TRUE(Await([&] { return v->textView()->String() == c.text; }));
        EXPECT_EQ(v->titleValue().size(), 10u);  // the titles are untouched
    }
    // Other negative statuses write nothing.
    HqResultData r;
    r.resultStat = -3;
    v->OnReceiveData(4612, 4612, r);
    EXPECT_EQ(v->textView()->String(), "接收超时");
    // A positive status of another function is no chapter.
    r.resultStat = 1;
    r.resultData = "xx";
    v->OnReceiveData(4650, 4650, r);
    EXPECT_EQ(v->textView()->String(), "接收超时");
}

TEST_F(F10Test, NarrowViewKeepsAWideTextAndScrollsSideways) {
    tk::TRef<EUF10> v = Make(600, 400);
    EXPECT_EQ(v->scrollView()->Frame(), tk::CRect(0, 0, 600, 330));
    EXPECT_EQ(v->textView()->Frame().size.width, 1024);
    EXPECT_EQ(v->textView()->Frame().size.height, 330);
    (*window)->ContentView()->AddSubview(v.get());
    v->scrollView()->Tile();
    v->scrollView()->ContentView()->ScrollToPoint(tk::CPoint{300, 0});
    EXPECT_GT(v->scrollView()->DocumentVisibleRect().origin.x, 0);
    // Wide: the text follows the view.
    v->SetFrame(tk::CRect(0, 0, 1300, 400));
    EXPECT_EQ(v->textView()->Frame().size.width, 1300);
    v->RemoveFromSuperview();
}

// One registration with each channel and the hub's key, all gone with the
// view; the hub's forwarded answer reaches it while the key is there.
TEST_F(F10Test, RegistrationsEndWithTheView) {
    StartPeer("f10 0 000001\n");
    EComm* pMain = hosts->GetHqHostComm();
    EComm* pSide = hosts->GetsfHqHostComm2();
    Hub();
    const size_t nMain = pMain->areceiver()->Count();
    const size_t nSide = pSide->areceiver()->Count();
    std::string key;
    {
        tk::TRef<EUF10> v = Make();
        key = v->RegistryKey();
        EXPECT_EQ(key, "QimF10View_" + std::to_string(v->lockIndex()));
        // Each view its own number.
        EXPECT_NE(Make()->RegistryKey(), key);
        EXPECT_EQ(pMain->areceiver()->Count(), nMain + 1);
        EXPECT_EQ(pSide->areceiver()->Count(), nSide + 1);
        QimObject o;
        ASSERT_TRUE(Hub().CenterobjectForKey(key, &o));
        // The hub's answer form, forwarded to the view the option names.
        v->getF10Data("000001", 0, false);
        v->OnGetF10CFG(QimObject(Keyed(peer::F10TitleAnswer(
                           1, {peer::F10Title{peer::ToGb18030("公司概况"), "a", 0, 5}}))),
                       nullptr);
        EXPECT_EQ(v->titleValue().size(), 1u);
        v->OnViewWillDisappear();
        EXPECT_FALSE(Hub().CenterobjectForKey(key, &o));
        v->OnViewWillAppear();
        EXPECT_TRUE(Hub().CenterobjectForKey(key, &o));
        // An error answer shows its text.
        CValue err = Keyed("");
        err.Set("ERR_CODE", CValue::Integer(5));
        err.Set("ERR_INFO", CValue::Text("出错"));
        v->OnGetF10Txt(err);
        EXPECT_EQ(v->textView()->String(), "暂无数据");
        Settle();
    }
    QimObject o;
    EXPECT_FALSE(Hub().CenterobjectForKey(key, &o));
    EXPECT_EQ(pMain->areceiver()->Count(), nMain);
    EXPECT_EQ(pSide->areceiver()->Count(), nSide);
    Settle();  // answers to the view that went find no receiver
}

}  // namespace
