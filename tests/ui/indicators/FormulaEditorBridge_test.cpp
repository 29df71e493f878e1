// The formula editor's script bridge, headless: the address grammar of the
// pages' calls, the answers they get, and what saving and renaming do to
// the engine, its file and the indicator configuration.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/controls/Alert.h"
#include "tests/ui/indicators/IndicatorFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/indicators/EQimWebGsDetailController.h"
#include "ui/indicators/QimGsEditText.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// LeakSanitizer's interface is used in builds with AddressSanitizer. A compiler that has
// __has_feature is asked through it; for others the predefined macro below decides.
#define QIM_TEST_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QIM_TEST_LEAK_CHECK 1
#endif
#ifdef QIM_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The answers are compared byte for byte, so the punctuation counts: the first comma is an ASCII
// one in this text and a full-width one in the next.
constexpr const char* kDigitsMsg = "您新建的公式,名称为数字,不符合命名标准,请重新命名!";
constexpr const char* kTakenMsg = "您新建的公式，名称与已有的公式名称重名,请重新命名!";

// The panel's side as the editor tells it.
class ReloadRecorder : public RecordingList {
public:
    void SetReloadFlag(bool b) override { bReload = b; }
    bool GetReloadFlag() override { return bReload; }
    void Reload(bool bNew) override { reloads.push_back(bNew ? "Reload 1" : "Reload 0"); }
    bool bReload = false;
    std::vector<std::string> reloads;
};

// Builds a call as a page would send it: type, "x", function, JSON and the page function to
// answer, joined by ";;". The JSON and the function name are percent-encoded, as they may hold
// quotes and other characters an address cannot carry. The defaults make a valid call, so a test
// can spoil one part at a time.
std::string Address(const std::string& json, const std::string& fn = "cb",
                    const std::string& type = "WebCall", const std::string& func = "qimBjzb") {
    return "qim-frame:" + type + ";;x;;" + func + ";;" + qimgs::PercentEncodePath(json) + ";;" +
           qimgs::PercentEncodePath(fn);
}

// The script the editor should run as its answer: the page function gets three empty strings and
// then the text in single quotes, so Answer("a") is cb("","","",'a'). The text is escaped to stay
// within those quotes.
std::string Answer(const std::string& text, const std::string& fn = "cb") {
    return fn + "(\"\",\"\",\"\",'" + qimpage::EscapeSingleQuoted(text) + "')";
}

class FormulaEditorTest : public IndicatorTest {
protected:
    // The overview level on a formula (or -1), showing our overview page.
    tk::TRef<EQimWebGsDetailController> Editor(int32_t nFormula, bool bOverview = true) {
        auto p = tk::MakeRef<EQimWebGsDetailController>(tk::CRect(0, 0, 400, 500), ZstTestCore(),
                                                        nFormula, bOverview, true);
        p->setM_fxtdelegate(&panel);
        // The bridge answers only while one of the editor's own pages is loaded, so a new editor
        // needs this before urlCall can work.
        p->LoadHtml(bOverview ? EQimWebGsDetailController::OverviewAddress()
                              : EQimWebGsDetailController::EditAddress());
        // Drops whatever loading the page has run, so that the counts in the tests begin at zero.
        p->m_scripts.clear();
        return p;
    }
    // For codes that the editor itself saves into the engine. They may be noted before they exist,
    // so that they are removed even if the test stops early.
    void Remember(const std::string& code) { m_codes.push_back(code); }
    void TearDown() override {
        for (const std::string& code : m_codes)
            Engine()->DeleteUserFormula(0, code.c_str());
        IndicatorTest::TearDown();
    }
    ReloadRecorder panel;

private:
    std::vector<std::string> m_codes;
};

TEST_F(FormulaEditorTest, AddressGrammar) {
    const std::string get = R"({"zbFunc":"getZbInfo"})";
    struct Case {
        const char* what;
        std::string url;
        // The expected result of urlCall: true lets the address load as a page. It is false for
        // the bridge's own scheme even when the call is malformed or unknown, so such an address
        // is dropped and never followed.
        bool bGo;
        size_t nAnswers;
    } cases[] = {
        {"page load", "file:///tmp/a.html", true, 0},
        {"link", "https://example.invalid/", true, 0},
        {"call", Address(get), false, 1},
        {"dotted function", Address(get, "page.on_info$"), false, 1},
        {"other call type", Address(get, "cb", "WebCallX"), false, 0},
        {"other function", Address(get, "cb", "WebCall", "qimOther"), false, 0},
        {"four components", "qim-frame:WebCall;;x;;qimBjzb;;" + qimgs::PercentEncodePath(get),
         false, 0},
        {"array", Address("[1,2]"), false, 0},
        {"empty object", Address("{}"), false, 0},
        {"no JSON", Address("getZbInfo"), false, 0},
        {"stickupZb", Address(R"({"zbFunc":"stickupZb"})"), false, 0},
        {"copyZb", Address(R"({"zbFunc":"copyZb"})"), false, 0},
        {"unknown zbFunc", Address(R"({"zbFunc":"dropAll"})"), false, 0},
        {"quote in function", Address(get, "cb');alert(1);//"), false, 0},
        {"digit first", Address(get, "1cb"), false, 0},
        {"empty part", Address(get, "a..b"), false, 0},
        {"no function", Address(get, ""), false, 0},
    };
    for (const Case& c : cases) {
        // A new editor for each case, so that m_scripts counts the answers to this address alone.
        auto p = Editor(-1);
        EXPECT_EQ(p->urlCall(c.url), c.bGo) << c.what;
        EXPECT_EQ(p->m_scripts.size(), c.nAnswers) << c.what;
        // The web view's own way in must decide the same. It comes after the count, so anything it
        // adds to m_scripts cannot disturb that check.
        EXPECT_EQ(p->DecidePolicyForNavigation(nullptr, c.url, tk::kWebNavigationOther, false),
                  c.bGo ? tk::kWebPolicyUse : tk::kWebPolicyIgnore)
            << c.what;
    }
    auto p = Editor(-1);
    p->urlCall(Address(get));
    ASSERT_EQ(p->m_scripts.size(), 1u);
    EXPECT_EQ(p->m_scripts[0], Answer(p->GetZbInfoJson()));
    // The record of a new formula: index -1, no texts, no parameters. The comparison is exact, so
    // the run of 41 blanks and the uneven spacing after the colons belong to the expected text.
    EXPECT_EQ(p->GetZbInfoJson(),
              "{\"nIndexNo\": -1,\"acCode\": \"\",\"acName\": \"\",\"lpszDefTxt\": \"\"," +
                  std::string(41, ' ') +
                  "\"lpszHelp\": \"\",\"nSet\": 0,\"nType\": 15,\"nParaNum\": 0,\"nLineNum\": "
                  "0,\"nDrawMode\": 1,\"nDelStatus\": 2,\"aPara\": []}");
}

TEST_F(FormulaEditorTest, OtherPagesCannotCall) {
    auto p = Editor(-1);
    const std::string call = Address(R"({"zbFunc":"getZbInfo"})");
    // Letting this foreign page load is enough to close the bridge. The call that gets an answer
    // in AddressGrammar is still swallowed below, but runs no script.
    EXPECT_EQ(p->DecidePolicyForNavigation(nullptr, "file:///tmp/evil.html?color=black",
                                           tk::kWebNavigationOther, true),
              tk::kWebPolicyUse);
    EXPECT_FALSE(p->urlCall(call));
    EXPECT_TRUE(p->m_scripts.empty());
    // Back on our editing page the bridge answers again.
    p->LoadHtml(EQimWebGsDetailController::EditAddress());
    EXPECT_FALSE(p->urlCall(call));
    // One script, not two: the call refused above was dropped, not kept until the editor's own
    // page came back.
    EXPECT_EQ(p->m_scripts.size(), 1u);
}

TEST_F(FormulaEditorTest, PageAlertsShowLaterWithLineBreaks) {
    auto p = Editor(-1);
    // A true result means the editor has taken the alert over. It is not shown within the call but
    // from a timer, hence the empty list first and the wait after it.
    ASSERT_TRUE(p->m_webview->ScriptAlert("名称不能为空<br>请重新输入<br>"));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(AlertComesAfterTheDelay());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Has(shown[0], "名称不能为空\n请重新输入\n"));
    EXPECT_TRUE(Has(shown[0], "提示"));
    EXPECT_TRUE(Has(shown[0], "确定"));
    // A page alert has nothing to choose, so it offers a single button.
    EXPECT_FALSE(Has(shown[0], "取消"));

    // An editor gone before the timer shows nothing; a view without a UI
    // delegate leaves alerts to the engine.
    p->m_webview->ScriptAlert("gone");
    p = nullptr;
    // The condition never holds, so the loop runs until the deadline and gives a timer left over
    // from the destroyed editor its chance to fire.
    loop.Loop().RunUntil([] { return false; }, loop.Clock().Now() + 1);
    EXPECT_EQ(shown.size(), 1u);
    auto bare = tk::MakeRef<tk::CWebView>(tk::CRect(0, 0, 10, 10));
    EXPECT_FALSE(bare->ScriptAlert("x"));
}

TEST_F(FormulaEditorTest, OverviewButtonsTakeTheSchemesLabelLook) {
    auto p = Editor(-1);
    const ColourInfo& colours = *ZstTestCore()->GetColorInfo();
    const PositionInfo& pos = *ZstTestCore()->GetPosInfo();
    for (NSLabel* pLabel : {p->m_gseditLabel.get(), p->m_okLabel.get()}) {
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->getBackgroundColor(), colours.GGHQ4_LabBackColor());
        EXPECT_EQ(pLabel->getTextColor(), colours.GGHQ4_LabTxtColor());
        ASSERT_TRUE(pLabel->font());
        EXPECT_EQ(pLabel->font()->size, pos.GGBAR_Font());
        // The scheme keeps the bold setting as a number, and anything but zero counts as bold.
        EXPECT_EQ(pLabel->font()->bold, pos.GGBAR_FontBold() != 0);
        EXPECT_EQ(pLabel->alpha(), 1.0F);
    }
    EXPECT_EQ(p->m_gseditLabel->text(), "公式编辑");
    // The editor is 400 wide, so the button is centred: 150 + 100 / 2 = 200.
    EXPECT_EQ(p->m_okLabel->Frame(), tk::CRect(150, 7, 100, 30));
}

// The two buttons act on a click: "公式编辑" asks the page for its formula,
// "退 出" closes the editor's window and has the panel reload its list.
TEST_F(FormulaEditorTest, OverviewButtonsActOnAClick) {
    auto p = Editor(-1);
    QimWindowController2* pRunner = QimWindowController2::sharedInstance();
    // The window must be up first, since the second button is expected to close it.
    pRunner->RunFeModal(p.get());
    ASSERT_TRUE(pRunner->myWindow() && pRunner->myWindow()->IsVisible());
    // A click acts only after kClickDelay, so the loop has to run slightly past that time before
    // the effect can be checked.
    auto click = [&](NSLabel* pLabel) {
        pLabel->MouseUp(tk::CEvent{});
        loop.Loop().RunUntil([] { return false; },
                             loop.Clock().Now() + QimClickable::kClickDelay + 0.01);
    };
    click(p->m_gseditLabel.get());
    EXPECT_EQ(p->m_scripts, std::vector<std::string>{"setParam()"});
    EXPECT_TRUE(pRunner->myWindow()->IsVisible());
    // Raised before the click, so that the editor finds a reload pending when it asks the panel
    // through GetReloadFlag.
    panel.bReload = true;
    click(p->m_okLabel.get());
    EXPECT_FALSE(pRunner->myWindow()->IsVisible());
    // A single entry also shows that the first click asked for no reload; its 0 means that no new
    // formula was added.
    EXPECT_EQ(panel.reloads, std::vector<std::string>{"Reload 0"});
}

// Parameter values go out as printf's "%.0f" writes them, the fast path
// for whole values included (minus zero, halves rounded to even, values
// beyond 32 bits).
TEST_F(FormulaEditorTest, ParameterValuesAreWrittenAsPrintfWholeNumbers) {
    auto p = Editor(-1);
    tag_INDEXINFO* r = p->gsinfo();
    // Chosen for the edges of "%.0f": -0.0 prints as -0, 2.5 as 2 but 3.5 as 4, 1.9 as 2, and
    // 4294967296 is the first value that no longer fits 32 bits.
    const float values[] = {0.0F, -0.0F, 2.5F, 3.5F, -7.0F, 1.9F, 4294967296.0F, -1e16F, 1e30F};
    constexpr int kPer = 4;
    // Rounds up so that the last, partly filled parameter counts too: nine values, four to a
    // parameter, give (9 + 3) / 4 = 3. The third then has just its nMin set.
    r->nParaNum = static_cast<int16_t>((std::size(values) + kPer - 1) / kPer);
    for (size_t i = 0; i < std::size(values); ++i) {
        tag_ParaInfo& a = r->aPara[i / kPer];
        // Packed fields: set by name, never through a pointer.
        switch (i % kPer) {
            case 0:
                a.nMin = values[i];
                break;
            case 1:
                a.nMax = values[i];
                break;
            case 2:
                a.nStep = values[i];
                break;
            default:
                a.nDefault = values[i];
                break;
        }
    }
    for (int n = 0; n < r->nParaNum; ++n) {
        const tag_ParaInfo& a = r->aPara[n];
        char sz[256];
        // The expected text comes from printf itself. Its closing brace pins the end, so a default
        // value with extra digits would not match. The braces around the fields copy them out of
        // the packed record and widen them to double.
        std::snprintf(sz, sizeof sz,
                      "\"nMin\":%.0f,\"nMax\":%.0f,\"nStep\":%.0f,\"nDefault\":%.0f}",
                      double{a.nMin}, double{a.nMax}, double{a.nStep}, double{a.nDefault});
        SCOPED_TRACE(sz);
        EXPECT_NE(p->GetZbInfoJson().find(sz), std::string::npos) << p->GetZbInfoJson();
    }
}

TEST_F(FormulaEditorTest, NameChecks) {
    ASSERT_GE(AddUser("GSEDOWN"), 0);
    const int32_t nOwn = IndexOf("GSEDOWN");
    // Both refusals have a second case. An empty name gets the same answer as one made of digits,
    // and a name is taken whatever its letter case, so "macd" meets MACD. The overview level
    // accepts GSEDOWN because that is the formula being edited, while the editing level treats the
    // same name as taken.
    struct Case {
        const char* name;
        bool bOverview;
        std::string answer;
    } cases[] = {
        {"123", true, qimgs::ResultText(0, kDigitsMsg)},
        {"", false, qimgs::ResultText(0, kDigitsMsg)},
        {"macd", false, qimgs::ResultText(0, kTakenMsg)},
        {"gsedown", false, qimgs::ResultText(0, kTakenMsg)},
        {"GSEDOWN", false, qimgs::ResultText(0, kTakenMsg)},
        {"GSEDOWN", true, "{\"result\":1, \"msg\":\"\"}"},
        {"GSEDFREE", false, "{\"result\":1, \"msg\":\"\"}"},
    };
    for (const Case& c : cases) {
        auto p = Editor(nOwn, c.bOverview);
        p->urlCall(Address(std::string(R"({"zbFunc":"checkAcCode","acCode":")") + c.name + "\"}"));
        ASSERT_EQ(p->m_scripts.size(), 1u) << c.name;
        EXPECT_EQ(p->m_scripts[0], Answer(c.answer)) << c.name;
    }
}

TEST_F(FormulaEditorTest, CompileAndExplain) {
    auto p = Editor(-1, false);
    // The page marks line breaks as <br>. They must be real line breaks in the record before the
    // text is compiled, as the comparison with gsinfo() shows.
    p->urlCall(Address(
        R"({"zbFunc":"compileZb","zbInfo":{"acCode":"GSEDC","lpszDefTxt":"A:CLOSE;<br>B:MA(CLOSE,5);"}})"));
    ASSERT_EQ(p->m_scripts.size(), 1u);
    EXPECT_EQ(p->m_scripts[0], Answer("{\"result\":1, \"msg\":\"编译成功\"}"));
    EXPECT_STREQ(p->gsinfo()->lpszDefTxt, "A:CLOSE;\nB:MA(CLOSE,5);");

    p->urlCall(
        Address(R"({"zbFunc":"compileZb","zbInfo":{"acCode":"GSEDC","lpszDefTxt":"A:CLOSE+;"}})"));
    ASSERT_EQ(p->m_scripts.size(), 2u);
    // The message itself is the engine's wording, so the test only asks that the script begins
    // with a failed result; rfind from position 0 finds nothing but a prefix.
    EXPECT_EQ(p->m_scripts[1].rfind("cb(\"\",\"\",\"\",'{\"result\":0, \"msg\":\"", 0), 0u)
        << p->m_scripts[1];
    // A raw line break inside the quoted string would make the whole answer a script error, and
    // the page would learn nothing.
    EXPECT_EQ(p->m_scripts[1].find('\n'), std::string::npos);

    p->urlCall(
        Address(R"({"zbFunc":"explainZb","zbInfo":{"acCode":"GSEDC","lpszDefTxt":"A:CLOSE;"}})"));
    ASSERT_EQ(p->m_scripts.size(), 3u);
    EXPECT_EQ(p->m_scripts[2].rfind("cb(\"\",\"\",\"\",'{\"result\":1, \"msg\":\"", 0), 0u);
}

TEST_F(FormulaEditorTest, SaveAddsTheFormulaAndWritesTheFile) {
    Remember("GSEDNEW");
    // The scratch home has no documents folder until something is saved.
    std::filesystem::create_directories(
        std::filesystem::path(Engine()->GetFormulaFilePath()).parent_path());
    auto p = Editor(-1, false);
    EXPECT_FALSE(p->urlCall(Address(
        R"({"zbFunc":"saveZb","zbInfo":{"acCode":"GSEDNEW","acName":"新的","lpszDefTxt":"A:CLOSE;","nParaNum":1,"aPara":[{"acParaName":"N","nMin":1,"nMax":99,"nStep":1,"nDefault":5}]}})")));
    // Saving sends the page no answer. Success shows in the engine, in the panel's reload and in
    // the file.
    EXPECT_TRUE(p->m_scripts.empty());
    const tag_INDEXINFO* pNew = Engine()->FindFormula(0, "GSEDNEW");
    ASSERT_NE(pNew, nullptr);
    // The call carried no nDelStatus, so the save itself must have marked the formula as the
    // user's.
    EXPECT_NE(pNew->nDelStatus & kFmlFlagUserMade, 0u);
    // The braces copy the value out. The record is packed, and the macro takes its arguments by
    // reference, which a packed field does not allow.
    EXPECT_EQ(float{pNew->aPara[0].nDefault}, 5.0F);
    EXPECT_EQ(panel.reloads, std::vector<std::string>{"Reload 1"});
    // A second engine reads the file back, which proves that the formula was written to disk and
    // not just added in memory.
    CMainCalcInterface second;
    ASSERT_TRUE(second.OpenFormulaFile(Engine()->GetFormulaFilePath()));
    EXPECT_NE(second.FindFormula(0, "GSEDNEW"), nullptr);
}

TEST_F(FormulaEditorTest, RenameReachesListsAndDefaults) {
    ASSERT_GE(AddUser("GSEDAAA"), 0);
    Remember("GSEDBBB");
    // The old name stands twice with another between, so replacing just the first one would show.
    // The second list lacks the name and must come through unchanged.
    Zbxx()->SetFxtZtCyZb("GSEDAAA,CCC,GSEDAAA", "111");
    Zbxx()->SetFxtFtCyZb("CCC", "111");
    // The defaults belong to the configuration, not to this test, so the old values are kept here
    // and put back at the end.
    const std::string keptHk = Zbxx()->GetFxtFt2Zb_Def("BREED_HK").value_or("");
    const std::string keptQh = Zbxx()->GetZstFt5Zb_Def("BREED_QH").value_or("");
    Zbxx()->SetFxtFt2Zb_Def("GSEDAAA", "BREED_HK");
    Zbxx()->SetZstFt5Zb_Def("GSEDAAA", "BREED_QH");

    auto p = Editor(IndexOf("GSEDAAA"));
    // A fragment, not a whole object: its brace closes zbInfo, and the caller adds the outer one.
    const std::string info =
        R"("zbInfo":{"acCode":"GSEDAAA","lpszDefTxt":"A:CLOSE;","nDelStatus":2,"nType":15})";
    p->urlCall(Address(R"({"zbFunc":"resetAcCode","newAcCode":"GSEDBBB",)" + info + "}"));
    // Between the two calls the editor holds both names, the old one in m_straccode and the new
    // one in the record. The save needs the pair to know which formula to replace and which name
    // to change in the lists and defaults.
    EXPECT_EQ(p->m_straccode, "GSEDAAA");
    EXPECT_STREQ(p->gsinfo()->acCode, "GSEDBBB");
    p->urlCall(Address(
        R"({"zbFunc":"saveZb","zbInfo":{"acCode":"GSEDBBB","lpszDefTxt":"A:CLOSE;","nType":15}})"));

    EXPECT_EQ(Engine()->FindFormula(0, "GSEDAAA"), nullptr);
    EXPECT_NE(Engine()->FindFormula(0, "GSEDBBB"), nullptr);
    EXPECT_EQ(Zbxx()->GetFxtZtCyZb("111").value_or(""), "GSEDBBB,CCC,GSEDBBB");
    EXPECT_EQ(Zbxx()->GetFxtFtCyZb("111").value_or(""), "CCC");
    EXPECT_EQ(Zbxx()->GetFxtFt2Zb_Def("BREED_HK").value_or(""), "GSEDBBB");
    EXPECT_EQ(Zbxx()->GetZstFt5Zb_Def("BREED_QH").value_or(""), "GSEDBBB");
    // A renamed formula reloads the panel with 0, where the newly added one in the test above
    // gives 1.
    EXPECT_EQ(panel.reloads, std::vector<std::string>{"Reload 0"});
    Zbxx()->SetFxtFt2Zb_Def(keptHk, "BREED_HK");
    Zbxx()->SetZstFt5Zb_Def(keptQh, "BREED_QH");
}

TEST_F(FormulaEditorTest, ChangeReplacesOnlyUserFormulas) {
    ASSERT_GE(AddUser("GSEDCHG"), 0);
    const int32_t nUser = IndexOf("GSEDCHG");
    auto p = Editor(nUser, false);
    // The index 3 and the cleared nDelStatus are wrong on purpose. The engine must keep the
    // formula's real index and its user mark, whatever the page sends.
    p->urlCall(Address(
        R"({"zbFunc":"changeZb","zbInfo":{"acCode":"GSEDCHG","acName":"改","lpszDefTxt":"B:OPEN;","nIndexNo":3,"nDelStatus":0}})"));
    const tag_INDEXINFO* pUser = Engine()->GetFormulaAt(0, nUser);
    ASSERT_NE(pUser, nullptr);
    EXPECT_STREQ(pUser->acCode, "GSEDCHG");
    EXPECT_STREQ(pUser->lpszDefTxt, "B:OPEN;");
    EXPECT_EQ(int32_t{pUser->nIndexNo}, nUser);
    EXPECT_NE(pUser->nDelStatus & kFmlFlagUserMade, 0u);

    // A built-in formula's name is refused as a failed save.
    const int32_t nMacd = IndexOf("MACD");
    ASSERT_GE(nMacd, 0);
    // Copied into a string, because a pointer into the engine's record would show the new text if
    // the record were changed, and the comparison would prove nothing.
    const std::string before = Engine()->GetFormulaAt(0, nMacd)->lpszDefTxt;
    const int nCount = Engine()->GetFormulaCount(0);
    auto q = Editor(-1, false);
    q->urlCall(Address(
        R"({"zbFunc":"changeZb","zbInfo":{"acCode":"MACD","lpszDefTxt":"A:CLOSE;","nIndexNo":0}})"));
    EXPECT_EQ(std::string(Engine()->GetFormulaAt(0, nMacd)->lpszDefTxt), before);
    EXPECT_EQ(int32_t{Engine()->GetFormulaAt(0, nMacd)->nIndexNo}, nMacd);
    // An unchanged count shows that the refused formula was not added beside the built-in one
    // either.
    EXPECT_EQ(Engine()->GetFormulaCount(0), nCount);
    EXPECT_TRUE(q->m_scripts.empty());
}

TEST_F(FormulaEditorTest, TextsRoundTripThroughThePage) {
    auto p = Editor(-1, false);
    // As the page sends it: its fields' apostrophes and line breaks marked.
    p->urlCall(Address(
        R"({"zbFunc":"setParam","result":0,"zbInfo":{"acCode":"A\"B","acName":"it's </script>","lpszDefTxt":"A:CLOSE;<br>{it's \"x\"}","lpszHelp":"a\\b"}})"));
    p->urlCall(Address(
        R"({"zbFunc":"explainZb","zbInfo":{"acCode":"A\"B","acName":"it's </script>","lpszDefTxt":"A:CLOSE;<br>{it's \"x\"}","lpszHelp":"a\\b"}})"));
    // The record holds plain text: the page's <br> has become a line break, and the quotes are
    // ordinary characters.
    EXPECT_STREQ(p->gsinfo()->lpszDefTxt, "A:CLOSE;\n{it's \"x\"}");
    p->m_scripts.clear();
    p->urlCall(Address(R"({"zbFunc":"getZbInfo"})"));
    ASSERT_EQ(p->m_scripts.size(), 1u);
    const std::string json = p->GetZbInfoJson();
    // On the way out the formula text gets the page's own marks: <br> for a line break, <dyh> for
    // an apostrophe and <syh> for a double quote. The code and the help text checked below use the
    // usual JSON backslashes instead.
    EXPECT_NE(json.find(R"("lpszDefTxt": "A:CLOSE;<br>{it<dyh>s <syh>x<syh>}")"), std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("acCode": "A\"B")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("lpszHelp": "a\\b")"), std::string::npos) << json;
    // The script string holds no raw apostrophe, line break or script end.
    const std::string& s = p->m_scripts[0];
    // Cuts out the quoted text alone. The opening cb("","","",' is 3 + 3 + 3 + 3 + 1 = 13
    // characters long and the closing ') is 2, together 15.
    const std::string inner = s.substr(13, s.size() - 15);
    // The name contains </script>, which would end the page's script element if it went out
    // unchanged.
    EXPECT_EQ(inner.find("</"), std::string::npos);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\'') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(inner[i - 1], '\\');
        }
    }
    EXPECT_EQ(s.find('\n'), std::string::npos);
}

TEST_F(FormulaEditorTest, StoredFieldsAndCounts) {
    auto p = Editor(-1, false);
    tag_INDEXINFO* r = p->gsinfo();
    // Filled in beforehand because the call below announces three parameters but sends two. The
    // third must keep what the record already held.
    std::strcpy(r->aPara[2].acParaName, "KEEP");
    r->aPara[2].nDefault = 7;
    p->urlCall(Address(
        R"({"zbFunc":"compileZb","zbInfo":{"acCode":"一二三四五六七八","acName":"x","lpszDefTxt":"A:CLOSE;","nParaNum":3,"aPara":[{"acParaName":"一二三四五六七八九","nMin":1.9,"nMax":2,"nStep":1,"nDefault":2},{"acParaName":"M","nMin":0,"nMax":9,"nStep":1,"nDefault":3}]}})"));
    EXPECT_EQ(std::strlen(r->acCode), 12u);  // six characters of two bytes, then the zero
    // Nine characters would take 18 bytes. The name is cut to seven whole ones, 14 bytes, so no
    // character is split in half.
    EXPECT_EQ(std::strlen(r->aPara[0].acParaName), 14u);
    // An incoming 1.9 loses its fraction, unlike the output, where "%.0f" would round it to 2.
    EXPECT_EQ(float{r->aPara[0].nMin}, 1.0F);
    EXPECT_STREQ(r->aPara[1].acParaName, "M");
    EXPECT_STREQ(r->aPara[2].acParaName, "KEEP");
    EXPECT_EQ(float{r->aPara[2].nDefault}, 7.0F);
    // The count is the one the page states, not the number of entries it sent.
    EXPECT_EQ(int{r->nParaNum}, 3);
    // A count beyond the record's sixteen parameters is held to them.
    p->urlCall(
        Address(R"({"zbFunc":"explainZb","zbInfo":{"acCode":"X","nParaNum":255,"aPara":[]}})"));
    EXPECT_EQ(int{r->nParaNum}, 16);
    EXPECT_NE(p->GetZbInfoJson().find("\"nParaNum\": 16,"), std::string::npos);
}

// The record's texts and program, held by the editor across calls, are seen
// as held by the leak checker (the record is packed: its pointers lie off
// the aligned words the checker reads unless the record is placed for it).
TEST_F(FormulaEditorTest, HeldTextsAndProgramAreNotLeaks) {
#ifndef QIM_TEST_LEAK_CHECK
    GTEST_SKIP() << "needs LeakSanitizer";
#else
    auto p = Editor(-1, false);
    p->urlCall(Address(
        R"({"zbFunc":"compileZb","zbInfo":{"acCode":"HELD","lpszDefTxt":"A:CLOSE;","lpszHelp":"some help"}})"));
    // A parameter call without a record, as the fuzzer's run sent it.
    p->urlCall(Address(R"({"zbFunc":"setParam","result":5,"zbInfo":[1]})"));
    ASSERT_NE(p->gsinfo()->lpszDefTxt, nullptr);
    ASSERT_NE(p->gsinfo()->lpszHelp, nullptr);
    ASSERT_NE(p->gsinfo()->pProgram, nullptr);
    // The checks above come first, because with nothing held a clean result would mean nothing.
    // This form of the check returns 0 when it finds no leak and lets the process go on either
    // way.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// Names are compared as whole list items, so AAA is not found inside AAAA. A list without the name
// gives no value at all, not an unchanged copy.
TEST(GsEditText, RenamesInList) {
    EXPECT_EQ(qimgs::RenameInList("AAA,CCC,AAA", "AAA", "BBB").value_or(""), "BBB,CCC,BBB");
    EXPECT_FALSE(qimgs::RenameInList("AAAA,CCC", "AAA", "BBB"));
}

}  // namespace
