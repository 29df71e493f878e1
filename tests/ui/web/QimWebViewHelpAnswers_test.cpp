// The answers of the bridge's session calls as the page receives them: the
// answer arrays of trading and named-service answers (the answers written
// by the data set's own writer, the expected arrays written out by hand),
// the answer entries' scripts with their escapes, the XML block request and
// answer, the quote channel's entry with its pending table, and the user
// information of a client held by a trade core.
#include <gtest/gtest.h>

#include "tests/trade/core/AnswerWriter.h"
#include "tests/ui/util/IXFixtures.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/util/IXCommon.h"

namespace {

using platform::CValue;

CValue Error(int64_t nCode, const std::string& text) {
    CValue a = CValue::Dictionary();
    a.Set("ERR_CODE", CValue::Integer(nCode));
    a.Set("ERR_INFO", CValue::Text(text));
    return a;
}

CValue Data(const CValue& data) {
    CValue a = CValue::Dictionary();
    a.Set("ERR_CODE", CValue::Integer(0));
    a.Set("KEY_DATA", data);
    return a;
}

// (The trading answers come in the compact form, which carries no data
// type: 0.)
// A named service answer: an IX text with keyed fields and UTF-8 values.
CValue NamedAnswer(const std::vector<std::vector<std::string>>& rows) {
    AnswerPlan plan;
    plan.fields = {{1, "name", "N"}, {2, "note", "T"}};
    plan.rows = rows;
    return Data(CValue::Text(WriteAnswer(plan)));
}

class WebAnswersTest : public WebBridgeTest {
protected:
    void SetUp() override {
        WebBridgeTest::SetUp();
        Show(EPage::kOwn);
    }
    void TearDown() override {
        QimJyCoreV2::SetSharedInstance(nullptr);
        WebBridgeTest::TearDown();
    }
};

TEST_F(WebAnswersTest, AnswerArrays) {
    using tradecore_test::Answer;
    const CValue trading =
        Answer({{120, "账号"}, {121, "名称"}},
               {{"A1", "x\r\ny"}, {"A2", "c\\nd"}, {"A3", "it's </script>\xe2\x80\xa8"}});
    struct Row {
        const char* pszWhat;
        CValue answer;
        bool bTrade;
        std::string array;
    } rows[] = {
        {"trading error", Error(-1, "E"), true, R"([["-1","E","0","",""],[],[]])"},
        {"named error", Error(-1, "E"), false, R"([["-1","E","0","",""],[],[]])"},
        {"error with a line break", Error(-3, "a\r\nb"), true,
         R"([["-3","a<br>b","0","",""],[],[]])"},
        // A byte that starts no character cannot break the array.
        {"error with a stray byte", Error(-1, "a\xff\xe4\xbd b"), true,
         "[[\"-1\",\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD b\",\"0\",\"\",\"\"],[],[]]"},
        // Line breaks in values become "<br>"; a backslash and "n" stay.
        {"trading rows", trading, true,
         R"([["0","","3","",""],["F120","F121"],)"
         R"([["1122","F120","账号","0","","0","0",""],["1122","F121","名称","0","","0","0",""]],)"
         R"(["A1","x<br>y"],["A2","c\\nd"],["A3","it's </script>)"
         "\xe2\x80\xa8"
         R"("]])"},
        {"no rows", Answer({{120, "账号"}}, {}), true,
         R"([["0","","0","",""],["F120"],[["1122","F120","账号","0","","0","0",""]]])"},
        {"named rows", NamedAnswer({{"a", "1\n2"}, {"b", ""}}), false,
         R"([["0","","2","",""],["name","note"],)"
         R"([["name","name","1","","0","0",""],["note","note","1","","0","0",""]],)"
         R"(["a","1<br>2"],["b",""]])"},
        {"no data set", Data(CValue::Text("")), true, R"([["-1","","0","",""],[],[]])"},
        // A total announced beyond the rows adds none.
        {"total beyond the rows", Answer({{120, "账号"}}, {{"A1"}}, 0, "", 1000000), true,
         R"([["0","","1","",""],["F120"],[["1122","F120","账号","0","","0","0",""]],["A1"]])"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        EXPECT_EQ(r.bTrade ? QimWebViewHelp::GetWebAnsAsString(r.answer, 1122)
                           : QimWebViewHelp::GetQQWebAnsAsString(r.answer),
                  r.array);
    }
}

TEST_F(WebAnswersTest, AnswerEntriesAndTheirEscapes) {
    webinfo info;
    info.nfuncid = 1122;
    info.strcallbackfunc = "page.onTrade";
    info.strfmid = "f\"1";
    info.strfuncids = "ids";
    DSWebParam tql;
    tql.formId = "f1";
    tql.funcId = "WEB.echo";
    tql.callBackFun = "cb";
    auto with = [](DSWebParam p, const std::string& form, const std::string& cb = "cb") {
        p.formId = form;
        p.callBackFun = cb;
        return p;
    };
    auto trade = [](webinfo w, const std::string& form, const std::string& cb) {
        w.strfmid = form;
        w.strcallbackfunc = cb;
        return w;
    };
    const std::string kHostile = "a\\b'c\r\nd\te TapEvent \xe2\x80\xa8</script>";
    struct Row {
        const char* pszWhat;
        std::function<void()> run;
        std::string script;
    } rows[] = {
        {"trade error", [&] { m_bridge->OnReceiveTradeData(Error(-1, "E"), info); },
         R"(page.onTrade("f\"1","ids:1122","0",[["-1","E","0","",""],[],[]]))"},
        {"trade text with script breakers",
         [&] { m_bridge->OnReceiveTradeData(Error(-1, "</script>\xe2\x80\xa9"), info); },
         R"(page.onTrade("f\"1","ids:1122","0",[["-1","<\/script>\u2029","0","",""],[],[]]))"},
        {"trade percent-encoded",
         [&] { m_bridge->OnReceiveTradeData(Error(-1, "E"), trade(info, "f_UrlEncode", "cb")); },
         "cb(\"f_UrlEncode\",\"ids:1122\",\"0\",'%5B%5B%22-1%22,%22E%22,%220%22,%22%22,%22%22%"
         "5D,%5B%5D,%5B%5D%5D')"},
        {"named-service code",
         [&] { m_bridge->OnReceiveTradeQQData(Error(7, "no"), trade(info, "q", "cb")); },
         R"(cb("q","ids:1122","7",[["7","no","0","",""],[],[]]))"},
        {"trade callback not callable",
         [&] { m_bridge->OnReceiveTradeData(Error(-1, "E"), trade(info, "f", "a;alert(1)")); }, ""},
        {"TQL replacements",
         [&] { m_bridge->OnReceiveWebTQLData(Data(CValue::Text(kHostile)), tql); },
         "cb(\"f1\",\"WEB.echo\",\"0\",'a\\\\b&apos;c<br>d&nbsp;&nbsp;e click \\u2028<\\/"
         "script>')"},
        {"TQL percent-encoded",
         [&] {
             m_bridge->OnReceiveWebTQLData(Data(CValue::Text("a'b c")), with(tql, "x_UrlEncode"));
         },
         "cb(\"x_UrlEncode\",\"WEB.echo\",\"0\",'a&apos;b%20c')"},
        {"TQL Base64",
         [&] { m_bridge->OnReceiveWebTQLData(Data(CValue::Text("it's")), with(tql, "x_Base64")); },
         "cb(\"x_Base64\",\"WEB.echo\",\"0\",'aXQmYXBvcztz')"},
        {"TQL both",
         [&] {
             m_bridge->OnReceiveWebTQLData(Data(CValue::Text("a b")),
                                           with(tql, "x_UrlEncode_Base64"));
         },
         "cb(\"x_UrlEncode_Base64\",\"WEB.echo\",\"0\",'YSUyMGI=')"},
        {"TQL error text unchanged",
         [&] { m_bridge->OnReceiveWebTQLData(Error(5, "bad 'x'\tTapEvent"), tql); },
         "cb(\"f1\",\"WEB.echo\",\"5\",'bad \\'x\\'\tTapEvent')"},
        {"TQL callback not callable",
         [&] {
             m_bridge->OnReceiveWebTQLData(Data(CValue::Text("x")), with(tql, "f", "a;alert(1)"));
         },
         ""},
        {"new-share counts",
         [&] {
             CValue counts = CValue::Dictionary();
             counts.Set("SGSL", CValue::Integer(7));
             counts.Set("XGSL", CValue::Integer(3));
             counts.Set("ZQSL", CValue::Integer(21));
             m_bridge->OnReceiveWebGetXGNum(Data(counts), with(tql, "f1"));
         },
         R"(cb("f1","WEB.echo","0",'{"SGSL":7,"XGSL":3,"ZQSL":21}'))"},
        {"new-share error", [&] { m_bridge->OnReceiveWebGetXGNum(Error(-2, "gone"), tql); },
         R"(cb("f1","WEB.echo","-2",'gone'))"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        r.run();
        EXPECT_EQ(Effects(), r.script.empty() ? "" : "script " + r.script + "\n");
    }
}

TEST_F(WebAnswersTest, XmlBlockRequestAndAnswers) {
    std::string expected(49, '\0');
    expected[0] = static_cast<char>(4632 & 0xFF);
    expected[1] = static_cast<char>(4632 >> 8);
    expected[2] = 1;
    expected.replace(4, 6, "600000");
    expected.replace(28, 12, "公司概况");
    EXPECT_EQ(QimWebViewHelp::XmlBlockRequest("600000", 0x10001, "公司概况"), expected);
    // Names over 20 bytes are cut, never inside a character; codes at 22.
    const std::string cut = QimWebViewHelp::XmlBlockRequest(std::string(30, 'c'), 31,
                                                            "公司概况主营业务再加");  // 30 bytes
    EXPECT_EQ(cut.size(), 49u);
    EXPECT_EQ(cut.substr(4, 22), std::string(22, 'c'));
    EXPECT_EQ(cut.substr(28, 21), std::string("公司概况主营") + std::string(3, '\0'));
    EXPECT_EQ(QimWebViewHelp::XmlBlockRequest("", 0, "x").substr(4, 22), std::string(22, '\0'));

    std::string gb;
    platform::EncodeText("上海浦东'</script>", platform::TextEncoding::kGb18030, &gb);
    DSWebParam param;
    param.callBackFun = "onBlock";
    struct Row {
        const char* pszWhat;
        std::string bytes;
        std::string script;
    } rows[] = {
        {"length 3 of 30", XmlBlockAnswer(3, "abc"), "onBlock(\"\",\"\",\"\",'abc')"},
        {"length 4 of 30", XmlBlockAnswer(4, "abc"), "onBlock(\"\",\"\",\"\",'')"},
        {"length 0", XmlBlockAnswer(0, "abc"), "onBlock(\"\",\"\",\"\",'')"},
        {"empty first text byte", XmlBlockAnswer(3, std::string("\0bc", 3)),
         "onBlock(\"\",\"\",\"\",'')"},
        {"shorter than 27", XmlBlockAnswer(3, "", 26), "onBlock(\"\",\"\",\"\",'')"},
        {"no bytes", "", "onBlock(\"\",\"\",\"\",'')"},
        {"GB18030 text", XmlBlockAnswer(static_cast<uint32_t>(gb.size()), gb, 27 + gb.size()),
         "onBlock(\"\",\"\",\"\",'上海浦东\\'<\\/script>')"},
        {"length beyond every size", XmlBlockAnswer(0xFFFFFFFF, "abc"),
         "onBlock(\"\",\"\",\"\",'')"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        m_bridge->OnHQXmlBlockRecive(Data(CValue::Bytes(r.bytes)), param);
        EXPECT_EQ(Effects(), "script " + r.script + "\n");
    }
    param.callBackFun = "x.y;z";
    m_bridge->OnHQXmlBlockRecive(Data(CValue::Bytes(XmlBlockAnswer(3, "abc"))), param);
    EXPECT_EQ(Effects(), "");
}

TEST_F(WebAnswersTest, QuoteChannelEntryAndThePendingTable) {
    auto entry = [](int64_t n, const std::string& cb) {
        DSWebParam p;
        p.callBackFun = cb;
        CValue e = CValue::Dictionary();
        e.Set("index", CValue::Integer(n));
        e.Set("PARAM", p.ToValue());
        return e;
    };
    HqResultData ok;
    ok.resultStat = 1;
    ok.resultData = XmlBlockAnswer(3, "abc");
    ok.receiveLen = static_cast<int32_t>(ok.resultData.size());
    HqResultData timedOut = ok;
    timedOut.resultStat = 0;
    struct Row {
        const char* pszWhat;
        int32_t nReq, nAssoc;
        const HqResultData* pResult;
        std::string script;
        std::vector<std::string> left;
    } rows[] = {
        {"id 20001 names 198",
         4632,
         20001,
         &ok,
         "a(\"\",\"\",\"\",'abc')",
         {"index_-4631", "index_7"}},
        {"id 10001 names -4631",
         4632,
         10001,
         &ok,
         "b(\"\",\"\",\"\",'abc')",
         {"index_198", "index_7"}},
        {"small ids form no key", 4632, 10000, &ok, "", {"index_198", "index_-4631", "index_7"}},
        {"status 0 unused", 4632, 20001, &timedOut, "", {"index_198", "index_-4631", "index_7"}},
        {"another request number: removed", 4651, 20001, &ok, "", {"index_-4631", "index_7"}},
        {"index differs: removed", 4632, 14639, &ok, "", {"index_198", "index_-4631"}},
        {"absent key", 4632, 20500, &ok, "", {"index_198", "index_-4631", "index_7"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszWhat);
        m_bridge->m_lsdatearr = CValue::Dictionary();
        m_bridge->m_lsdatearr.Set("index_198", entry(198, "a"));
        m_bridge->m_lsdatearr.Set("index_-4631", entry(-4631, "b"));
        m_bridge->m_lsdatearr.Set("index_7", entry(8, "c"));
        m_bridge->OnReceiveData(r.nReq, r.nAssoc, *r.pResult);
        EXPECT_EQ(Effects(), r.script.empty() ? "" : "script " + r.script + "\n");
        std::vector<std::string> left;
        for (size_t i = 0; i < m_bridge->m_lsdatearr.Count(); ++i)
            left.emplace_back(m_bridge->m_lsdatearr.KeyAt(i));
        std::sort(left.begin(), left.end());
        std::vector<std::string> want = r.left;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
    }
}

TEST_F(WebAnswersTest, UserInformation) {
    const std::string call = "js-frame:Get_Ret;;1;;f;;uinfo;;%7B%7D;;cb;;ids";
    // No trade core, and a core without clients: exactly four keys.
    EXPECT_FALSE(m_bridge->urlCall(call));
    EXPECT_EQ(Effects(),
              "script cb(\"f\",\"uinfo\",\"0\",'{\"qsid\":\"0\",\"UseFT\":\"0\","
              "\"UseZLDH\":\"0\",\"jylx\":\"0\"}')\n");
    ScratchDir docs;
    QimJyCoreV2 core(QimJyCoreV2::Folders{m_strHome, docs.Path()});
    QimJyCoreV2::SetSharedInstance(&core);
    m_bridge->hostType = 8;
    EXPECT_FALSE(m_bridge->urlCall(call));
    EXPECT_EQ(Effects(),
              "script cb(\"f\",\"uinfo\",\"0\",'{\"qsid\":\"0\",\"UseFT\":\"0\","
              "\"UseZLDH\":\"0\",\"jylx\":\"8\"}')\n");

    auto client = std::make_shared<QimTC50ClientInfo>();
    client->sessionid = 5;
    client->qsid = 999;
    client->inputsave.account = std::string("C1");
    ZHInfo khh;
    khh.account = "K'1";
    khh.wtfs = 32;
    khh.dffzcode = "FZ";
    khh.dfkhcode = "KD";
    client->setKhh(khh);
    ZHInfo main;
    main.account = "Z1";
    client->setMainzjzh(main);
    auto holder = [](const char* code, int kind) {
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = code;
        gd->zhlb = kind;
        return gd;
    };
    client->gdinfo->push_back(holder("A1", 0));
    client->gdinfo->push_back(holder("B2", 1));
    client->xygdinfo->push_back(holder("C3", 1));
    client->othergdinfo->push_back(holder("D4", 41));
    for (auto [kind, account] : {std::pair{30, "6222"}, std::pair{0, "Z2"}}) {
        auto z = std::make_shared<ZHInfo>();
        z->zhlb = kind;
        z->account = account;
        z->accountname = "工商银行";
        z->branchId = "b1";
        client->subzjzh->push_back(z);
    }
    ASSERT_TRUE(core.AddClient(client));
    EXPECT_FALSE(m_bridge->urlCall(call));
    EXPECT_EQ(Effects(),
              "script cb(\"f\",\"uinfo\",\"0\",'{\"gddm\":\"0-A1|1-B2|1-C3|41-D4\",\"wtfs\":\"32\","
              "\"khh\":\"K\\'1\",\"zjzh\":\"Z1\",\"qsid\":\"999\",\"fzdm\":\"FZ\",\"khdm\":\"KD\","
              "\"yhinfo\":[{"
              "\"account_id\":\"6222\",\"bank_name\":\"工商银行\",\"bank_id\":\"b1\"}],\"UseFT\":"
              "\"0\",\"UseZLDH\":\"0\",\"jylx\":\"8\"}')\n");
    // Other pages never see the accounts.
    Show(EPage::kCached);
    EXPECT_FALSE(m_bridge->urlCall(call));
    EXPECT_EQ(Effects(), "");
}

TEST_F(WebAnswersTest, TqlOnTheTradingSessionIsAnAccountCall) {
    const std::string trading =
        "qim-frame:CallTQL;;f;;WEB.echo;;" + Encoded(R"({"SessionType":"JYSession"})") + ";;cb";
    const std::string information =
        "qim-frame:CallTQL;;f;;WEB.echo;;" + Encoded(R"({"SessionType":"FWSession"})") + ";;cb";
    for (auto [ePage, bAccount, bQuote] :
         {std::tuple{EPage::kOwn, true, true}, std::tuple{EPage::kCached, false, true},
          std::tuple{EPage::kRemote, false, false}}) {
        Show(ePage);
        EXPECT_EQ(m_bridge->urlCall(trading), !bAccount);
        EXPECT_EQ(m_bridge->urlCall(information), !bQuote);
    }
}

TEST_F(WebAnswersTest, NamedServiceRequestAndArgumentTexts) {
    const CValue args = qim::bridge::JsonTextToValue(
        R"([{"name":"张三","n":12,"r":1.5,"o":{"k":[1,"a\nb"]},"":"dropped"},{"t":true,"z":null}])");
    std::unique_ptr<IXCommon> ix = QimWebViewHelp::CreateForWebQQReq(0, args);
    ASSERT_TRUE(ix);
    ix->AddEOL();
    ix->SetEOR();
    const OptText text = ix->GetIXStr(platform::TextEncoding::kUtf8);
    ASSERT_TRUE(text);
    CReopened set(*text);
    ASSERT_TRUE(set.bOpen);
    EXPECT_EQ(set.Key("name"), "张三");
    EXPECT_EQ(set.Key("n"), "12");
    EXPECT_EQ(set.Key("r"), "1.5");
    // Objects as JSON text without line breaks; a line break inside a value
    // stays escaped.
    EXPECT_EQ(set.Key("o"), R"({"k":[1,"a\u000ab"]})");
    EXPECT_EQ(set.Key("t"), "1");
    EXPECT_EQ(set.Key("z"), "");
}

}  // namespace
