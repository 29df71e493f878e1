// The keyboard genie: its search over a code table of a few hundred
// securities as the quote login stores it (names, initials with L/N and C/Z
// pairs, alternative initials, extended-host codes longer than six
// characters), the fast keys, the 60-row cap and the code-value order as
// tables; then the genie on the headless backend with the real bridge and
// own-stock store of a scratch home: keys, clicks, opening, the add column
// per group and the fast keys in a trading tab; and the shell's main window
// making it through the page class table when digits are typed.
#include "ui/lists/QimZXGAddView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/lists/ListsFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "trade/login/QimTradeLoginHqAnswers.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/RegisterListsClasses.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

using platform::CValue;
using Lines = std::vector<std::string>;

// Market numbers of the table's extended-host entries.
constexpr int kHk = 31;
constexpr int kUs = 74;
constexpr int kOption = 8;
constexpr int kFuture = 47;

// A code-table entry as the quote login stores it.
CValue Entry(int nSetcode, const std::string& code, const std::string& name,
             const std::string& spell, bool bSf = false) {
    StockInfoKey key;
    key.bsfflag = bSf;
    key.setcode = nSetcode;
    key.gpcode = code;
    key.gpname = name;
    key.gpspell = spell;
    return qimlogin::StockInfoKeyValue(key);
}

CValue ArrayOf(const std::vector<CValue>& entries) {
    CValue a = CValue::Array();
    for (const CValue& e : entries)
        a.Append(e);
    return a;
}

struct Tables {
    std::vector<CValue> sz, sh, sf;
    CValue hspy = CValue::Dictionary();

    QimZXGAddView::CodeTable Table() const {
        QimZXGAddView::CodeTable t;
        t.sz = ArrayOf(sz);
        t.sh = ArrayOf(sh);
        t.sf = ArrayOf(sf);
        t.nSz = static_cast<int32_t>(sz.size());
        t.nSh = static_cast<int32_t>(sh.size());
        t.nSf = static_cast<int32_t>(sf.size());
        t.hspy = hspy;
        return t;
    }
};

// The test market: named securities with the initials the cases use, among
// generated ones, a few hundred in all.
Tables Market() {
    Tables m;
    m.sz = {
        Entry(0, "000001", "平安银行", "PAYH"), Entry(0, "000002", "万科A", "WKA"),
        Entry(0, "000858", "五粮液", "WLY"),    Entry(0, "300750", "宁德时代", "NDSD"),
        Entry(0, "300600", "国瑞科技", "GRKJ"), Entry(0, "002415", "海康威视", "HKWS"),
        Entry(0, "000725", "京东方A", "JDFA"),  Entry(0, "001696", "宗申动力", "ZSDL"),
        Entry(0, "000063", "中兴通讯", "ZXTX"), Entry(0, "000612", "焦作万方", "JZWF"),
        Entry(0, "000615", "奥园美谷", "AYMG"), Entry(0, "000813", "德展健康", "DZJK"),
        Entry(0, "399001", "深证成指", "SZCZ"), Entry(0, "399006", "创业板指", "CYBZ"),
    };
    m.sh = {
        Entry(1, "600000", "浦发银行", "PFYX"), Entry(1, "600832", "东方明珠", "DFMZ"),
        Entry(1, "600519", "贵州茅台", "GZMT"), Entry(1, "600036", "招商银行", "ZSYH"),
        Entry(1, "601318", "中国平安", "ZGPA"), Entry(1, "600028", "中国石化", "ZGSH"),
        Entry(1, "603888", "南钻股份", "NZGF"), Entry(1, "601939", "建设银行", "JSYH"),
        Entry(1, "600612", "老凤祥", "LFX"),    Entry(1, "999999", "上证指数", "SZZS"),
        Entry(1, "688981", "中芯国际", "ZXGJ"),
    };
    m.sf = {
        Entry(kHk, "00700", "腾讯控股", "TXKG", true),
        Entry(kHk, "09988", "阿里巴巴-SW", "ALBB", true),
        Entry(kUs, "AAPL", "苹果", "PG", true),
        Entry(kOption, "10006002", "50ETF购6月2600", "50ETFG", true),
        Entry(kOption, "10006001", "50ETF沽6月2600", "50ETFG", true),
        Entry(kFuture, "1xa406", "甲期权", "JQY", true),
        Entry(kFuture, "Q1xa", "乙期权", "YQY", true),
    };
    // Generated securities, after the named ones: "0100xx" in Shenzhen,
    // "6050xx" in Shanghai, with initials of no case above.
    for (int i = 0; i < 150; ++i) {
        char code[8];
        std::snprintf(code, sizeof(code), "0100%02d", i % 100);
        if (i >= 100) std::snprintf(code, sizeof(code), "0101%02d", i - 100);
        m.sz.push_back(Entry(0, code, "深测" + std::to_string(i), "SC" + std::to_string(i)));
        std::snprintf(code, sizeof(code), "6050%02d", i % 100);
        if (i >= 100) std::snprintf(code, sizeof(code), "6051%02d", i - 100);
        m.sh.push_back(Entry(1, code, "沪测" + std::to_string(i), "HC" + std::to_string(i)));
    }
    // The pronunciation table's reading of a name the code table reads
    // otherwise, and one for an extended-host entry, which is not used.
    m.hspy.Set("1600000", CValue::Text("PFYH"));
    m.hspy.Set("3100700", CValue::Text("QQ"));
    return m;
}

std::string Describe(const CValue& row) {
    return row.Get("ZQCODE").AsText() + "/" + row.Get("ZQSETCODE").AsText() +
           (row.Get("SFFLAG").AsText() == "1" ? "/sf" : "");
}

Lines Describe(const std::vector<CValue>& rows) {
    Lines out;
    for (const CValue& row : rows)
        out.push_back(Describe(row));
    return out;
}

Lines Search(const Tables& m, const std::string& key) {
    std::vector<CValue> rows;
    QimZXGAddView::getSearchResult(m.Table(), key, &rows);
    QimZXGAddView::SortByCode(&rows);
    return Describe(rows);
}

TEST(GenieSearch, InitialsCompare) {
    struct Case {
        const char* pszKey;
        const char* pszInitials;
        int32_t nExpect;
    } cases[] = {
        {"PA", "PAYH", 1},  // begins with
        {"PA", "pay", 1},   // ... ignoring case
        {"PA", "ZGPA", 1},  // contains
        {"AY", "pay", -1},  // contains is case-sensitive
        {"ZG", "CG", 1},    // Z → C
        {"CS", "ZSYH", 1},  // C → Z
        {"NA", "LA", 1},    // N → L
        {"LD", "NDSD", 1},  // L → N
        {"LC", "NZ", -1},   // both pairs at once: no
        {"NL", "LL", 1},    // N → L, all of them
        {"WLY", "WL", -1},  // initials shorter than the key
        {"ZA", "XCA", -1},  // the swaps help only the begins-with test
        {"A", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszKey) + " / " + c.pszInitials);
        EXPECT_EQ(QimZXGAddView::CustomCompareString(c.pszKey, c.pszInitials), c.nExpect);
    }
}

TEST(GenieSearch, PassesOverTheCodeTable) {
    const Tables m = Market();
    struct Case {
        const char* pszKey;
        Lines rows;
    } cases[] = {
        // Pass A finds the Shanghai codes, pass B adds those that contain
        // the key; in code order, the long codes last as found.
        {"600",
         {"300600/0", "600000/1", "600028/1", "600036/1", "600519/1", "600612/1", "600832/1",
          "10006002/8/sf", "10006001/8/sf"}},
        {"1000600", {"10006002/8/sf", "10006001/8/sf"}},
        // Pass B: begins with the key ignoring case, or contains it
        // (case-sensitive).
        {"1X", {"1xa406/47/sf"}},
        {"1x", {"Q1xa/47/sf", "1xa406/47/sf"}},
        // Initials, upper-cased; the pronunciation table's reading counts
        // for the main host's entries only.
        {"pa", {"000001/0", "601318/1"}},
        {"PFYH", {"600000/1"}},
        {"QQ", {}},
        {"TXKG", {"00700/31/sf"}},
        // The swaps.
        {"CGPA", {"601318/1"}},
        {"WNY", {"000858/0"}},
        {"LDSD", {"300750/0"}},
        {"LCGF", {}},
        {"NZGF", {"603888/1"}},
        // Neither a digit nor a letter first.
        {"中国", {}},
        {" 600", {}},
        {"-6", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        EXPECT_EQ(Search(m, c.pszKey), c.rows);
    }
}

TEST(GenieSearch, SixtyRowsAtMostOverAllPasses) {
    const Tables m = Market();
    // "0" begins more than 60 Shenzhen codes: the first 60 of the table,
    // nothing of the other arrays.
    std::vector<CValue> rows;
    QimZXGAddView::getSearchResult(m.Table(), "0", &rows);
    Lines first;
    for (const CValue& e : m.sz) {
        const std::string& code = e.Get("gpcode").AsText();
        if (code[0] == '0' && first.size() < 60) first.push_back(code + "/0");
    }
    EXPECT_EQ(Describe(rows), first);

    // The other passes stop at the cap as well.
    struct Case {
        const char* pszKey;
        size_t nRows;
    } cases[] = {{"6", 60}, {"5", 60}, {"S", 60}, {"HC1", 60}, {"SC14", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        rows.clear();
        QimZXGAddView::getSearchResult(m.Table(), c.pszKey, &rows);
        EXPECT_EQ(rows.size(), c.nRows);
        // Never the same security twice.
        Lines described = Describe(rows);
        std::sort(described.begin(), described.end());
        EXPECT_EQ(std::adjacent_find(described.begin(), described.end()), described.end());
    }

    // Each array is read up to its declared count.
    QimZXGAddView::CodeTable t = m.Table();
    t.nSz = 2;
    t.nSh = 0;
    t.nSf = 1000;
    rows.clear();
    QimZXGAddView::getSearchResult(t, "0", &rows);
    EXPECT_EQ(Describe(rows), (Lines{"000001/0", "000002/0", "00700/31/sf", "09988/31/sf",
                                     "10006002/8/sf", "10006001/8/sf", "1xa406/47/sf"}));
}

TEST(GenieSearch, CodeOrderPutsLongCodesLastInTheOrderFound) {
    // Several hundred rows so that the sort's unguarded paths would run:
    // short codes of few distinct values (many equal), codes that are no
    // numbers, and long codes among them.
    std::vector<CValue> rows;
    uint32_t nSeed = 7;
    for (int i = 0; i < 400; ++i) {
        nSeed = nSeed * 1103515245u + 12345u;
        const uint32_t r = nSeed >> 16;
        std::string code;
        switch (r % 5) {
            case 0:
                code = "1" + std::to_string(1000000 + r % 1000);  // eight characters
                break;
            case 1:
                code = std::vector<std::string>{"100", "1A", "20", "HSI", "00700"}[r / 5 % 5];
                break;
            default:
                code = std::to_string(r % 40);
                break;
        }
        CValue row = CValue::Dictionary();
        row.Set("ZQCODE", CValue::Text(code));
        row.Set("ZQNAME", CValue::Text(std::to_string(i)));  // the place found
        rows.push_back(row);
    }
    std::vector<CValue> sorted = rows;
    QimZXGAddView::SortByCode(&sorted);
    ASSERT_EQ(sorted.size(), rows.size());
    auto Value = [](const std::string& code) {
        int64_t n = 0;
        for (size_t i = 0; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i)
            n = n * 10 + (code[i] - '0');
        return n;
    };
    bool bLongSeen = false;
    std::vector<bool> seen(rows.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        const std::string code = sorted[i].Get("ZQCODE").AsText();
        const int nAt = std::stoi(sorted[i].Get("ZQNAME").AsText());
        ASSERT_FALSE(seen[nAt]) << "row " << nAt << " twice";
        seen[nAt] = true;
        const bool bLong = code.size() > 6;
        EXPECT_FALSE(bLongSeen && !bLong) << "short code " << code << " after a long one";
        bLongSeen = bLongSeen || bLong;
        if (i == 0) continue;
        const std::string prev = sorted[i - 1].Get("ZQCODE").AsText();
        const int nPrevAt = std::stoi(sorted[i - 1].Get("ZQNAME").AsText());
        if (bLong) {
            // Long codes as found.
            if (prev.size() > 6) {
                EXPECT_LT(nPrevAt, nAt);
            }
        } else {
            ASSERT_LE(Value(prev), Value(code)) << prev << " before " << code;
            // Equal values in list order.
            if (Value(prev) == Value(code)) {
                EXPECT_LT(nPrevAt, nAt) << prev << " " << code;
            }
        }
    }
}

TEST(GenieSearch, FastKeys) {
    struct Case {
        const char* pszKey;
        bool bTradeTab;
        Lines rows;  // code label
    } cases[] = {
        {"6", false, {"61 沪A涨幅", "63 深A涨幅", "67 沪深涨幅", "612 创业板涨幅", "615 板块涨幅"}},
        {"61", false, {"61 沪A涨幅", "612 创业板涨幅", "615 板块涨幅"}},
        {"612", false, {"612 创业板涨幅"}},
        {"615", false, {"615 板块涨幅"}},
        {"63", false, {"63 深A涨幅排名"}},
        {"67", false, {"67 沪深涨幅"}},
        {"8",
         false,
         {"81 沪A综合", "812 创业板综合", "813 科创板综合", "83 深A综合", "87 沪深综合"}},
        {"81", false, {"81 沪A综合", "812 创业板综合", "813 科创板综合"}},
        {"812", true, {"812 创业板综合"}},
        {"813", true, {"813 科创板综合"}},
        {"83", true, {"83 深A综合"}},
        {"87", true, {"87 沪深综合"}},
        {"2", false, {"21 闪电买入", "23 闪电卖出"}},
        {"21", false, {"21 闪电买入"}},
        {"23", false, {"23 闪电卖出"}},
        // The trading keys list nothing while a trading tab is selected;
        // the ranking keys stay.
        {"2", true, {}},
        {"21", true, {}},
        {"23", true, {}},
        {"6", true, {"61 沪A涨幅", "63 深A涨幅", "67 沪深涨幅", "612 创业板涨幅", "615 板块涨幅"}},
        // The whole key is compared.
        {"60", false, {}},
        {"611", false, {}},
        {"22", false, {}},
        {"a", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszKey) + (c.bTradeTab ? " trade tab" : ""));
        Lines got;
        for (const CValue& row : QimZXGAddView::FastKeyRows(c.pszKey, c.bTradeTab)) {
            EXPECT_EQ(row.Get("ZQSETCODE").AsText(), "-1");
            EXPECT_EQ(row.Get("SFFLAG").AsText(), "0");
            EXPECT_TRUE(QimZXGAddView::IsFastKey(row.Get("ZQCODE").AsText(), -1));
            got.push_back(row.Get("ZQCODE").AsText() + " " + row.Get("ZQNAME").AsText());
        }
        EXPECT_EQ(got, c.rows);
    }
    // A fast key's code in a market is a security.
    EXPECT_FALSE(QimZXGAddView::IsFastKey("61", 0));
    EXPECT_FALSE(QimZXGAddView::IsFastKey("600000", -1));
}

TEST(GenieSearch, MarketColumn) {
    struct Case {
        int64_t nSetcode;
        const char* pszText;
    } cases[] = {{0, "沪深京"}, {1, "沪深京"}, {2, "沪深京"}, {kHk, "港股"},
                 {kUs, "美股"}, {-1, ""},      {-5, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(QimZXGAddView::getMarketName(c.nSetcode), c.pszText) << c.nSetcode;
}

// --- The genie on screen ----------------------------------------------------------------------

// The shell as the genie reaches it: what it is asked to open and close, the
// trading tab and the pronunciation table the case sets.
class GenieServices : public HubServices {
public:
    using HubServices::HubServices;
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        log.push_back("SWitchGg " + code + "/" + std::to_string(nSetcode));
    }
    void CloseKeyGuy() override { log.push_back("CloseKeyGuy"); }
    bool IsJyGnTab() override { return bTradeTab; }
    CValue m_hspydict() override { return hspy; }

    Lines log;
    bool bTradeTab = false;
    CValue hspy = CValue::Dictionary();
};

// The code table placed in the user settings of the quote hub for a case,
// the earlier one back afterwards.
class CodeTableScope {
public:
    explicit CodeTableScope(const Tables& m)
        : m_custom(QimCore::sharedInstanceios(nullptr)->GetCustomSetting()),
          m_old(m_custom->szStockArray(), m_custom->shStockArray(), m_custom->sfStockArray()),
          m_nOld{m_custom->szStockNum(), m_custom->shStockNum(), m_custom->sfStockNum()} {
        const QimZXGAddView::CodeTable t = m.Table();
        m_custom->setSzStockArray(t.sz);
        m_custom->setShStockArray(t.sh);
        m_custom->setSfStockArray(t.sf);
        m_custom->setSzStockNum(t.nSz);
        m_custom->setShStockNum(t.nSh);
        m_custom->setSfStockNum(t.nSf);
    }
    ~CodeTableScope() {
        m_custom->setSzStockArray(std::get<0>(m_old));
        m_custom->setShStockArray(std::get<1>(m_old));
        m_custom->setSfStockArray(std::get<2>(m_old));
        m_custom->setSzStockNum(m_nOld[0]);
        m_custom->setShStockNum(m_nOld[1]);
        m_custom->setSfStockNum(m_nOld[2]);
    }
    CodeTableScope(const CodeTableScope&) = delete;
    CodeTableScope& operator=(const CodeTableScope&) = delete;

private:
    std::shared_ptr<CustomSetting> m_custom;
    std::tuple<CValue, CValue, CValue> m_old;
    int32_t m_nOld[3];
};

// What the genie posted: the name, then the message type, code and market
// of its user information, or its data value's entries.
class NoteLog {
public:
    NoteLog() {
        tk::CNotificationCenter::Default().AddObserver(
            this, "", nullptr, [this](const tk::CNotification& n) { Take(n); });
    }
    ~NoteLog() { tk::CNotificationCenter::Default().RemoveObserver(this); }
    NoteLog(const NoteLog&) = delete;
    NoteLog& operator=(const NoteLog&) = delete;

    Lines lines;
    const void* pTitleView = nullptr;

private:
    void Take(const tk::CNotification& n) {
        static const char* const kWatched[] = {
            "MSG_OPER_SYSTEM",  "MSG_HQ_DWKP",      "MSG_HQ_DGTL",      "ACTION_SDMR",
            "ACTION_SDMC",      "ACTION_ZFB_HA",    "ACTION_ZFB_SA",    "ACTION_ZFB_HS",
            "ACTION_ZFB_CY",    "ACTION_ZFB_BK",    "ACTION_ZHSORT_HA", "ACTION_ZHSORT_CY",
            "ACTION_ZHSORT_KC", "ACTION_ZHSORT_SA", "ACTION_ZHSORT_HS", "Notification_ZXGChange"};
        if (std::find_if(std::begin(kWatched), std::end(kWatched),
                         [&](const char* p) { return n.name == p; }) == std::end(kWatched))
            return;
        std::string line = n.name;
        for (const char* pszKey : {"MSGTYPE", "ZQCODE", "ZQSETCODE", "DWKPFLAG", "DGTLFLAG"}) {
            if (n.Has(pszKey)) line += std::string(" ") + pszKey + "=" + n.Text(pszKey);
        }
        if (n.name.rfind("ACTION_", 0) == 0 && n.data.IsDictionary()) {
            for (const auto& entry : n.data.Entries())
                line += " " + std::string(entry.Key()) + "=" + entry.Value().AsText();
        }
        if (n.Has("TITLEVIEW")) pTitleView = std::any_cast<tk::CView*>(n.userInfo.at("TITLEVIEW"));
        lines.push_back(line);
    }
};

class GenieTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        m_services = std::make_unique<GenieServices>(m_bridge, nullptr);
        StartHub();
    }
    void TearDown() override {
        if (genie && genie->IsViewLoaded()) genie->View()->RemoveFromSuperview();
        genie = nullptr;
        HubQuoteTest::TearDown();
    }

    GenieServices& Services() { return static_cast<GenieServices&>(*m_services); }
    // A genie for the group in the window, given the text.
    void Open(const std::string& text, const std::string& group = "zxg") {
        if (!genie) {
            genie = tk::MakeRef<QimZXGAddView>(tk::CRect(0, 0, 350, 430), m_services.get(), group);
            window->SetContentView(genie->View());
        }
        genie->readyinput(text);
        window.Host().Render();
    }
    Lines Rows() { return Describe(genie->array()); }
    // A row's selection as the table shows it.
    int Selected() { return genie->tableView()->SelectedRow(); }
    void Key(uint16_t nKey, const std::string& chars = "") {
        window.Host().KeyDown(nKey, chars);
        window.Host().KeyUp(nKey, chars);
    }
    void Type(const std::string& chars) {
        for (char c : chars)
            window.Host().KeyDown(tk::kKeyNone, std::string(1, c));
    }
    // A click (or double click) on a cell.
    void Click(int nColumn, int nRow, int nClicks = 1) {
        tk::CTableView* pTable = genie->tableView();
        const tk::CRect r = pTable->FrameOfCellAtColumn(nColumn, nRow);
        const tk::CPoint pt = pTable->ConvertPointToView(tk::CPoint{r.MidX(), r.MidY()}, nullptr);
        for (int n = 1; n <= nClicks; ++n) {
            window.Host().MouseDown(pt, n);
            window.Host().MouseUp(pt, n);
        }
    }
    // The action cell as shown: "+" for the add image, else the label's text
    // ("" for a fast key).
    std::string Action(int nRow) {
        tk::CView* pCell = genie->tableView()->ViewAtColumn(3, nRow, true);
        if (auto* pLabel = dynamic_cast<NSLabel*>(pCell)) return pLabel->text();
        if (pCell != nullptr && pCell->Subviews().size() == 1 &&
            dynamic_cast<QimNSImageView*>(pCell->Subviews()[0].get()) != nullptr)
            return "+";
        return "?";
    }
    CValue Op(const std::string& type, const std::string& group, const std::string& code = "",
              int nSetcode = 0) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text(type));
        req.Set("GroupName", CValue::Text(group));
        if (!code.empty()) {
            req.Set("ZQCODE", CValue::Text(code));
            req.Set("ZQSETCODE", CValue::Integer(nSetcode));
        }
        return m_services->OperateZXG(req);
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 350, 430)};
    CodeTableScope table{Market()};
    NoteLog notes;
    tk::TRef<QimZXGAddView> genie;
};

TEST_F(GenieTest, TypingSearchesAndTheKeysMoveAndOpen) {
    Services().hspy = Market().hspy;
    Open("6");
    // The fast keys first, then 60 securities in code order.
    const Lines six = Rows();
    ASSERT_EQ(six.size(), 65u);
    EXPECT_EQ(Lines(six.begin(), six.begin() + 6),
              (Lines{"61/-1", "63/-1", "67/-1", "612/-1", "615/-1", "600000/1"}));
    EXPECT_EQ(genie->searchField()->StringValue(), "6");
    // The caret after the text, nothing selected: typing goes on.
    EXPECT_EQ(genie->searchField()->SelectionStart(), 1u);
    EXPECT_EQ(genie->searchField()->SelectionLength(), 0u);
    Type("051");
    EXPECT_EQ(genie->searchField()->StringValue(), "6051");
    ASSERT_EQ(Rows().size(), 50u);
    EXPECT_EQ(Rows()[0], "605100/1");

    // Down and Up through the search field; the ends change nothing.
    EXPECT_EQ(genie->m_nselrow(), 0);
    Key(tk::kKeyUpArrow);
    EXPECT_EQ(genie->m_nselrow(), 0);
    Key(tk::kKeyDownArrow);
    Key(tk::kKeyDownArrow);
    EXPECT_EQ(genie->m_nselrow(), 2);
    EXPECT_EQ(Selected(), 2);
    for (int i = 0; i < 60; ++i)
        Key(tk::kKeyDownArrow);
    EXPECT_EQ(genie->m_nselrow(), 49);
    Key(tk::kKeyUpArrow);
    EXPECT_EQ(genie->m_nselrow(), 48);
    EXPECT_EQ(Selected(), 48);

    // A new search keeps the position: outside the list Enter does nothing
    // and the genie stays; back inside, Enter opens the row there.
    Type("3");
    ASSERT_EQ(Rows().size(), 10u);
    Key(tk::kKeyReturn);
    EXPECT_TRUE(notes.lines.empty());
    EXPECT_TRUE(Services().log.empty());
    window.Host().KeyDown(tk::kKeyDelete, "");
    ASSERT_EQ(Rows().size(), 50u);
    Key(tk::kKeyReturn);
    EXPECT_EQ(notes.lines, Lines{"MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=605148 ZQSETCODE=1"});
    EXPECT_EQ(Services().log, (Lines{"SWitchGg 605148/1", "CloseKeyGuy"}));

    // Deleting the text empties the list; Enter on an empty list only closes.
    notes.lines.clear();
    Services().log.clear();
    genie->searchField()->SelectAll();
    window.Host().KeyDown(tk::kKeyDelete, "");
    EXPECT_TRUE(genie->array().empty());
    Key(tk::kKeyPadEnter);
    EXPECT_TRUE(notes.lines.empty());
    EXPECT_EQ(Services().log, Lines{"CloseKeyGuy"});

    // The pronunciation table's initials; Esc asks the shell to close.
    Services().log.clear();
    Open("PFYH");
    EXPECT_EQ(Rows(), Lines{"600000/1"});
    Key(tk::kKeyEscape);
    EXPECT_EQ(Services().log, Lines{"CloseKeyGuy"});
}

TEST_F(GenieTest, LayoutCellsAndColourScheme) {
    Open("600");
    EXPECT_EQ(genie->searchField()->Frame(), tk::CRect(0, 0, 350, 30));
    EXPECT_EQ(genie->scrollView()->Frame(), tk::CRect(0, 30, 350, 400));
    std::vector<double> widths;
    for (const auto& pColumn : genie->tableView()->TableColumns())
        widths.push_back(pColumn->Width());
    EXPECT_EQ(widths, (std::vector<double>{110, 70, 40, 60}));
    EXPECT_EQ(genie->tableView()->RectOfRow(1).Height(), 25);
    EXPECT_EQ(genie->tableView()->HeaderView(), nullptr);
    Lines texts;
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        auto* pLabel = dynamic_cast<NSLabel*>(genie->tableView()->ViewAtColumn(nColumn, 1, true));
        ASSERT_NE(pLabel, nullptr);
        texts.push_back(pLabel->text());
    }
    EXPECT_EQ(texts, (Lines{"浦发银行", "600000", "沪深京"}));

    // A scheme change re-applies the colour set's colours.
    genie->tableView()->SetBackgroundColor(tk::CColor::White(1));
    genie->changeschme();
    const QimColorSet& colours = QimColorSet::sharedInstance();
    EXPECT_EQ(genie->tableView()->BackgroundColor(), colours.GetColor("SCGrid", "BackColor"));
    EXPECT_EQ(genie->tableView()->GridColor(), colours.GetColor("SCGrid", "DivideColor"));
    EXPECT_EQ(Rows().size(), 9u);

    // With the table in focus, its own arrows move the current row and
    // Return reaches the genie's key handling.
    Click(0, 2);
    EXPECT_EQ(genie->m_nselrow(), 2);
    Key(tk::kKeyDownArrow);
    EXPECT_EQ(genie->m_nselrow(), 3);
    Key(tk::kKeyReturn);
    EXPECT_EQ(Services().log, (Lines{"SWitchGg 600036/1", "CloseKeyGuy"}));
    Key(tk::kKeyEscape);
    EXPECT_EQ(Services().log.back(), "CloseKeyGuy");
    EXPECT_EQ(Services().log.size(), 3u);
}

TEST_F(GenieTest, DoubleClickOpensTheRowAndFastKeysPostTheirAction) {
    Open("2");
    ASSERT_EQ(Rows().size(), 2u + 60u);
    Click(0, 4, 2);
    EXPECT_EQ(genie->m_nselrow(), 4);
    const CValue& row = genie->array()[4];
    const std::string code = row.Get("ZQCODE").AsText();
    const std::string market = row.Get("ZQSETCODE").AsText();
    EXPECT_EQ(notes.lines,
              Lines{"MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=" + code + " ZQSETCODE=" + market});
    EXPECT_EQ(Services().log, (Lines{"SWitchGg " + code + "/" + market, "CloseKeyGuy"}));

    struct Case {
        const char* pszKey;
        int nRow;
        const char* pszNote;
    } cases[] = {
        {"2", 0, "ACTION_SDMR HOSTFLAG=-1 PRICE=-1"},
        {"23", 0, "ACTION_SDMC HOSTFLAG=-1 PRICE=-1"},
        {"6", 0, "ACTION_ZFB_HA"},
        {"6", 1, "ACTION_ZFB_SA"},
        {"6", 2, "ACTION_ZFB_HS"},
        {"6", 3, "ACTION_ZFB_CY"},
        {"6", 4, "ACTION_ZFB_BK"},
        {"8", 0, "ACTION_ZHSORT_HA"},
        {"8", 1, "ACTION_ZHSORT_CY"},
        {"8", 2, "ACTION_ZHSORT_KC"},
        {"8", 3, "ACTION_ZHSORT_SA"},
        {"8", 4, "ACTION_ZHSORT_HS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszKey) + " row " + std::to_string(c.nRow));
        notes.lines.clear();
        Services().log.clear();
        Open(c.pszKey);
        Click(1, c.nRow, 2);
        // No history, no stock page; closed.
        EXPECT_EQ(notes.lines, Lines{c.pszNote});
        EXPECT_EQ(Services().log, Lines{"CloseKeyGuy"});
    }
}

TEST_F(GenieTest, AddColumnAddsToTheGenieGroup) {
    ASSERT_TRUE(Op("CreateGroup", "mine").AsBool());
    const std::string mine = Op("GetAllGroup", "").At(0).Get("GroupName").AsText();
    ASSERT_FALSE(mine.empty());
    struct Case {
        std::string group;  // the genie's
        std::string other;  // a group that must stay as it was
    } cases[] = {{"zxg", mine}, {mine, "zxg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        genie = nullptr;
        Open("600", c.group);
        ASSERT_EQ(Rows().size(), 9u);
        ASSERT_EQ(Rows()[1], "600000/1");
        ASSERT_EQ(Rows()[7], "10006002/8/sf");
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Action(i), "+") << i;
        const size_t nOther = Op("GetAllZXG", c.other).Count();
        notes.lines.clear();
        // A click elsewhere in the row adds nothing.
        Click(1, 1);
        EXPECT_EQ(Op("ExistZXG", c.group, "600000", 1).AsInteger(), 0);
        Click(3, 1);
        EXPECT_EQ(Op("ExistZXG", c.group, "600000", 1).AsInteger(), 1);
        EXPECT_EQ(notes.lines, Lines{"Notification_ZXGChange"});
        EXPECT_EQ(Action(1), "已添加");
        EXPECT_EQ(Action(0), "+");
        // Again: nothing more.
        Click(3, 1);
        EXPECT_EQ(notes.lines.size(), 1u);
        // The extended host's row with its own market.
        Click(3, 7);
        EXPECT_EQ(Op("ExistZXG", c.group, "10006002", kOption).AsInteger(), 1);
        EXPECT_EQ(Action(7), "已添加");
        EXPECT_EQ(Op("GetAllZXG", c.other).Count(), nOther);
    }
    // Out of range: nothing.
    const size_t nBefore = notes.lines.size();
    genie->btnAddZXGClick(-1);
    genie->btnAddZXGClick(9);
    EXPECT_EQ(notes.lines.size(), nBefore);
}

TEST_F(GenieTest, FastKeysAddNothingAlsoInATradingTab) {
    const size_t nBefore = Op("GetAllZXG", "zxg").Count();
    for (bool bTradeTab : {false, true}) {
        SCOPED_TRACE(bTradeTab ? "trade tab" : "quote tab");
        Services().bTradeTab = bTradeTab;
        Services().log.clear();
        notes.lines.clear();
        Open("61");
        const Lines rows = Rows();
        ASSERT_GE(rows.size(), 3u);
        ASSERT_EQ(Lines(rows.begin(), rows.begin() + 3), (Lines{"61/-1", "612/-1", "615/-1"}));
        EXPECT_EQ(Action(0), "");
        Click(3, 0);
        genie->btnAddZXGClick(1);
        EXPECT_EQ(Op("GetAllZXG", "zxg").Count(), nBefore);
        EXPECT_TRUE(notes.lines.empty());
        // Still opens its page.
        Click(3, 0, 2);
        EXPECT_EQ(notes.lines, Lines{"ACTION_ZFB_HA"});
        EXPECT_EQ(Services().log, Lines{"CloseKeyGuy"});
    }
}

TEST_F(GenieTest, EmbeddedGenieSendsTheRowToItsPage) {
    struct Case {
        bool bDwkp;
        const char* pszOpen;
        const char* pszEmpty;
    } cases[] = {
        {true, "MSG_HQ_DWKP MSGTYPE=MSG_DWKP ZQCODE=600519 ZQSETCODE=1 DWKPFLAG=1",
         "MSG_HQ_DWKP MSGTYPE=MSG_DWKP ZQCODE= ZQSETCODE=0 DWKPFLAG=1"},
        {false, "MSG_HQ_DGTL MSGTYPE=MSG_DGTL ZQCODE=600519 ZQSETCODE=1 DGTLFLAG=1",
         "MSG_HQ_DGTL MSGTYPE=MSG_DGTL ZQCODE= ZQSETCODE=0 DGTLFLAG=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bDwkp ? "multi-window" : "side by side");
        auto bar = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 400, 330));
        window->ContentView()->AddSubview(bar.get());
        genie = tk::MakeRef<QimZXGAddView>(tk::CRect(0, 5, 350, 300), m_services.get(), "");
        (c.bDwkp ? genie->m_bdwkpflag : genie->m_bdgtlflag) = true;
        bar->AddSubview(genie->View());
        notes.lines.clear();
        Services().log.clear();
        genie->readyinput("GZMT");
        Key(tk::kKeyReturn);
        EXPECT_EQ(
            notes.lines,
            (Lines{"MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=600519 ZQSETCODE=1", c.pszOpen}));
        EXPECT_EQ(notes.pTitleView, bar.get());
        // Taken off its bar, not closed by the shell.
        EXPECT_EQ(genie->View()->Superview(), nullptr);
        EXPECT_EQ(genie->View()->Alpha(), 0);
        EXPECT_TRUE(Services().log.empty());

        // An empty list still tells the page, then goes.
        bar->AddSubview(genie->View());
        genie->View()->SetAlpha(1);
        notes.lines.clear();
        genie->readyinput("");
        genie->OnSelRow();
        EXPECT_EQ(notes.lines, Lines{c.pszEmpty});
        EXPECT_EQ(genie->View()->Superview(), nullptr);
        // Esc asks the shell, and leaves the embedded view where it is.
        bar->AddSubview(genie->View());
        genie->OnEscKey();
        EXPECT_EQ(Services().log, Lines{"CloseKeyGuy"});
        EXPECT_EQ(genie->View()->Superview(), bar.get());
        genie->View()->RemoveFromSuperview();
        bar->RemoveFromSuperview();
    }
}

// --- In the program: the main window makes the genie --------------------------------------------

// The shell of the program with what it opens recorded; its own-stock calls
// reach the started bridge through the hub, as in the program.
class RecordingShell : public ListShell {
public:
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        opened.push_back(code + "/" + std::to_string(nSetcode));
        ListShell::SWitchGg(code, nSetcode);
    }
    Lines opened;
};

class GenieInShellTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        peer::SecurityData d;
        d.quote.key = {1, "600519"};
        d.quote.fClose = 1500.0f;
        d.quote.fNow = 1510.0f;
        StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
        IConfigServices::SetHub(m_hub.get());
        RegisterListsClasses();
        // The skins as the build renders them.
        std::filesystem::copy(std::string(QIM_STAGED_HOME) + "/skin",
                              QimUtil::GetHomePath() + "skin",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        shell.reset();
        if (IConfigServices::Hub() == m_hub.get()) IConfigServices::SetHub(nullptr);
        HubQuoteTest::TearDown();
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    CodeTableScope table{Market()};
    NoteLog notes;
    std::unique_ptr<RecordingShell> shell = std::make_unique<RecordingShell>();
};

TEST_F(GenieInShellTest, DigitsTypedInTheMainWindowOpenTheGenie) {
    ASSERT_TRUE(QimPageClassTable::Shared().HasClass(IQimKeyGuyView::kClassName));
    // A key a page leaves goes to the shell's key handling.
    auto page = tk::MakeRef<QimMacBaseViewController>(shell.get(), CValue(), CValue());
    tk::CEvent key;
    key.nType = tk::kEventKeyDown;
    key.nKeyCode = tk::kKey6;
    key.strCharacters = "6";
    key.fTimestamp = 1000;
    page->KeyDown(key);

    QimAppMainWindowController* pMain = shell->appMainWindowController();
    auto* pGenie = dynamic_cast<QimZXGAddView*>(pMain->keyguy());
    ASSERT_NE(pGenie, nullptr);
    tk::CWindow* pWindow = pMain->webWindow();
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_EQ(pWindow->ContentView(), pGenie->View());
    EXPECT_EQ(pGenie->groupName(),
              QimCore::sharedInstanceios(nullptr)->GetCustomSetting()->m_zxgGroupName());
    tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(pWindow);
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(pGenie->array().size(), 65u);

    // Typing goes on in the genie's field.
    pHost->KeyDown(tk::kKeyNone, "0");
    pHost->KeyDown(tk::kKeyNone, "0");
    pHost->KeyDown(tk::kKeyNone, "5");
    pHost->KeyDown(tk::kKeyNone, "1");
    ASSERT_EQ(Describe(pGenie->array()), Lines{"600519/1"});
    pHost->Render();
    // The add column's image from the skin, at its size.
    tk::CView* pCell = pGenie->tableView()->ViewAtColumn(3, 0, true);
    ASSERT_NE(pCell, nullptr);
    ASSERT_EQ(pCell->Subviews().size(), 1u);
    auto* pImage = dynamic_cast<QimNSImageView*>(pCell->Subviews()[0].get());
    ASSERT_NE(pImage, nullptr);
    ASSERT_TRUE(pImage->Image());
    EXPECT_EQ(pImage->Frame(), tk::CRect(27, 2, 16, 16));
    // The other skin has it too.
    QimUtil::SetSkinScheme(1);
    tk::TRef<tk::CImage> pWhite = shell->GetQimSkinImg2("QimController_Resource", "zxg_add");
    QimUtil::SetSkinScheme(0);
    ASSERT_TRUE(pWhite);
    EXPECT_EQ(pWhite->Size(), (tk::CSize{16, 16}));

    // The add column adds it to the group through the own-stock helper.
    const tk::CRect r = pGenie->tableView()->FrameOfCellAtColumn(3, 0);
    const tk::CPoint pt =
        pGenie->tableView()->ConvertPointToView(tk::CPoint{r.MidX(), r.MidY()}, nullptr);
    pHost->MouseDown(pt, 1);
    pHost->MouseUp(pt, 1);
    ASSERT_TRUE(RunUntil([&] {
        return std::count(notes.lines.begin(), notes.lines.end(), "Notification_ZXGChange") > 0;
    }));
    EXPECT_TRUE(QimZXGManager::isInZXG(shell.get(), "600519", 1, pGenie->groupName()));
    auto* pAdded = dynamic_cast<NSLabel*>(pGenie->tableView()->ViewAtColumn(3, 0, true));
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ(pAdded->text(), "已添加");

    // Enter opens the security and closes the genie's window; the shell
    // keeps it in its recent list.
    notes.lines.clear();
    pHost->KeyDown(tk::kKeyReturn, "\r");
    pHost->KeyUp(tk::kKeyReturn, "\r");
    EXPECT_EQ(shell->opened, Lines{"600519/1"});
    EXPECT_EQ(notes.lines, Lines{"MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=600519 ZQSETCODE=1"});
    EXPECT_FALSE(pWindow->IsVisible());
    const CValue history = shell->frame.getTabPersistents(FrameConfigInfo::kHistoryStockKey);
    ASSERT_GE(history.Count(), 1u);
    EXPECT_EQ(history.At(0).Get("ZQCODE").AsText(), "600519");

    // Initials typed later open the same genie again.
    key.nKeyCode = tk::kKeyP;
    key.strCharacters = "p";
    key.fTimestamp = 1001;
    page->KeyDown(key);
    EXPECT_EQ(pMain->keyguy(), pGenie);
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_EQ(pGenie->searchField()->StringValue(), "p");
    EXPECT_EQ(Describe(pGenie->array()), (Lines{"AAPL/74/sf", "000001/0", "600000/1", "601318/1"}));
    pMain->CloseKeyGuy();
}

}  // namespace
