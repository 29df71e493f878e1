// The formula editor in a real web view (WebKitGTK under Xvfb) over the hub
// of a shipped home: our overview page fills in the formula from the
// bridge's answer, "公式编辑" asks the page for "setParam()" and the editing
// level opens in the third runner, the editing page's name check and
// compilation show their answers, a text with an apostrophe and a line
// break round-trips, and a page from elsewhere gets no answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "tests/platform/ui/support/ViewTexts.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/SkinSdkHost.h"
#include "ui/indicators/EQimWebGsDetailController.h"
#include "ui/indicators/QimGsEditText.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

using tk::CRect;

constexpr const char* kDigitsMsg = "您新建的公式,名称为数字,不符合命名标准,请重新命名!";
constexpr const char* kTakenMsg = "您新建的公式，名称与已有的公式名称重名,请重新命名!";
// A text the page must get back exactly: an apostrophe, quotes, a line
// break and a script end inside a comment.
constexpr const char* kAwkwardText = "A:CLOSE;\n{it's \"x\" </script>}\nB:OPEN;";

class FormulaEditorGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(m_scope.Open(0, &strError)) << strError;
        m_scope.OwnSharedObjects();
        pCore = QimCore::sharedInstanceios(&m_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        ASSERT_NE(Engine(), nullptr);
        ASSERT_TRUE(x.IsOpen());
    }
    void TearDown() override {
        tk::CRunLoop::Main().CancelPerforms(this);
        if (QimWindowController3* p = QimWindowController3::sharedInstance(); p && p->myWindow())
            p->CloseWindow();
        if (window) window->Close();
        editor = nullptr;
        window = nullptr;
        QimWindowRunner::ResetSharedInstances();
        for (const std::string& code : m_added)
            Engine()->DeleteUserFormula(0, code.c_str());
        pCore = nullptr;
        m_scope.Close();
    }
    CMainCalcInterface* Engine() { return pCore->GetTCalc(); }

    // The overview level on formula n in a window, our page loaded and
    // filled in from "getZbInfo".
    void ShowOverview(int32_t n) {
        window = tk::MakeRef<tk::CWindow>(CRect(100, 100, 500, 600), tk::kStyleTitled);
        editor =
            tk::MakeRef<EQimWebGsDetailController>(CRect(0, 0, 500, 600), pCore, n, true, true);
        window->SetContentView(editor.get());
        window->MakeKeyAndOrderFront();
        ASSERT_TRUE(editor->m_webview && editor->m_webview->HasEngine());
        editor->LoadHtml(EQimWebGsDetailController::OverviewAddress());
        const std::string code = Code(n);
        ASSERT_TRUE(RunUntil([&] { return Value(editor, "accode") == code; }, 60))
            << Value(editor, "accode");
    }
    // The editing level the third runner shows, once its page is filled in.
    EQimWebGsDetailController* EditLevel(const std::string& code) {
        EQimWebGsDetailController* pEdit = nullptr;
        RunUntil(
            [&] {
                tk::CWindow* w = QimWindowController3::sharedInstance()->myWindow();
                pEdit = w ? dynamic_cast<EQimWebGsDetailController*>(w->ContentView()) : nullptr;
                return pEdit != nullptr;
            },
            20);
        if (pEdit == nullptr || !pEdit->m_webview) return nullptr;
        if (!RunUntil([&] { return Value(pEdit, "accode") == code; }, 60)) return nullptr;
        return pEdit;
    }
    // Most of the web area's samples on screen in the colour.
    bool PageShows(unsigned long nColour) {
        int ox = 0, oy = 0;
        if (!x.AreaOrigin(window.get(), &ox, &oy)) return false;
        const CRect r = editor->m_webview->Frame();
        const tk::CSize size = window->ContentSize();
        return RunUntil(
            [&] {
                WaitPainted(window.get());
                XServer::Shot shot;
                const int top = oy + int(size.height - r.MaxY());
                if (!x.Grab(ox + int(r.MinX()), top, int(r.Width()), int(r.Height()), &shot))
                    return false;
                int nSamples = 0, nHits = 0;
                for (int py = 4; py < int(r.Height()) - 4; py += 16)
                    for (int px = 4; px < int(r.Width()) - 4; px += 16, ++nSamples)
                        if (shot.Pixel(px, py) == nColour) ++nHits;
                return nHits * 2 > nSamples;
            },
            20);
    }
    std::string Code(int32_t n) {
        const tag_INDEXINFO* p = Engine()->GetFormulaAt(0, n);
        return p ? qimgs::FieldText(p->acCode, sizeof p->acCode) : "";
    }
    static std::string Eval(EQimWebGsDetailController* p, const std::string& script) {
        return p->m_webview->EvaluateScriptAndWait(script, 20);
    }
    static std::string Value(EQimWebGsDetailController* p, const char* pszId) {
        return Eval(p, std::string("(function(){var e=document.getElementById('") + pszId +
                           "');return e?e.value:'';})()");
    }
    // Types a name into the page's name field, which checks it.
    static void EnterName(EQimWebGsDetailController* p, const std::string& name) {
        Eval(p, "var e=document.getElementById('accode'); e.value='" + name +
                    "'; e.dispatchEvent(new Event('change')); 1");
    }
    static std::string Text(EQimWebGsDetailController* p, const char* pszId) {
        return Eval(p, std::string("document.getElementById('") + pszId + "').textContent");
    }
    // Waits until the element's text is there (the answer is asynchronous).
    static bool TextArrives(EQimWebGsDetailController* p, const char* pszId,
                            const std::string& text) {
        return RunUntil([&] { return Text(p, pszId) == text; }, 20);
    }
    int32_t AddUser(const std::string& code, const std::string& text) {
        std::string owned = text;
        tag_INDEXINFO record{};
        qimgs::StoreField(record.acCode, sizeof record.acCode, code);
        qimgs::StoreField(record.acName, sizeof record.acName, "it's a test");
        record.lpszDefTxt = owned.data();
        const bool bAdded = Engine()->AddUserFormula(&record) == 1;
        FmlReleaseProgram(&record);
        if (!bAdded) return -1;
        m_added.push_back(code);
        const tag_INDEXINFO* p = Engine()->FindFormula(0, code.c_str());
        return p ? p->nIndexNo : -1;
    }

    // Keeps the texts of the next modal window in alertTexts and ends its
    // modal run, looking every 0.05 s.
    void AnswerAlert() {
        tk::CRunLoop::Main().PerformAfterDelay(0.05, this, [this] {
            tk::CWindow* w = tk::CApplication::Shared().ModalWindow();
            if (w == nullptr) return AnswerAlert();
            CollectTexts(w->ContentView(), alertTexts);
            tk::CApplication::Shared().StopModal();
        });
    }

    XServer x;
    std::vector<std::string> alertTexts;
    QIMCoreSDKDelegateios* pCore = nullptr;
    tk::TRef<tk::CWindow> window;
    tk::TRef<EQimWebGsDetailController> editor;

private:
    GtkShippedScope m_scope;
    SkinSdkHost m_host;
    std::vector<std::string> m_added;
};

TEST_F(FormulaEditorGtkTest, OverviewShowsTheFormulaAndOpensTheEditingLevel) {
    const tag_INDEXINFO* pMacd = Engine()->FindFormula(0, "MACD");
    ASSERT_NE(pMacd, nullptr);
    const int32_t n = pMacd->nIndexNo;
    EXPECT_NE(EQimWebGsDetailController::OverviewAddress().find("indexedit.html?color=black"),
              std::string::npos);
    ShowOverview(n);
    EXPECT_EQ(Eval(editor.get(), "document.body.className"), "black");
    // And the page shows: the web area has the dark page's background
    // (#1c1d21), not the white the view draws where no engine view lies.
    EXPECT_TRUE(PageShows(0x1c1d21));
    EXPECT_EQ(Value(editor.get(), "acname"), qimgs::FieldText(pMacd->acName, sizeof pMacd->acName));
    EXPECT_EQ(Eval(editor.get(), "String(document.getElementById('paras').rows.length)"),
              std::to_string(int{pMacd->nParaNum}));
    EXPECT_EQ(Eval(editor.get(), "document.getElementById('paras').rows[0].cells[0].textContent"),
              qimgs::FieldText(pMacd->aPara[0].acParaName, sizeof pMacd->aPara[0].acParaName));
    ASSERT_FALSE(editor->m_scripts.empty());
    EXPECT_EQ(editor->m_scripts.front().rfind("onZbInfo(", 0), 0u);

    // The name check at the overview level: another formula's name in other
    // case is taken, the formula's own name is not.
    EnterName(editor.get(), "macd");
    EXPECT_TRUE(TextArrives(editor.get(), "namemsg", kTakenMsg)) << Text(editor.get(), "namemsg");
    EnterName(editor.get(), "MACD");
    EXPECT_TRUE(TextArrives(editor.get(), "namemsg", "名称可用")) << Text(editor.get(), "namemsg");

    // "公式编辑": the page is asked for its formula, hands it over through
    // "qim-frame:" and the editing level opens in the third runner.
    editor->m_scripts.clear();
    editor->GotoGsbj();
    ASSERT_EQ(editor->m_scripts, std::vector<std::string>{"setParam()"});
    EQimWebGsDetailController* pEdit = EditLevel("MACD");
    ASSERT_NE(pEdit, nullptr);
    EXPECT_NE(pEdit, editor.get());
    EXPECT_EQ(QimWindowController3::sharedInstance()->myWindow()->Title(), "编辑公式");
    EXPECT_TRUE(QimWindowController3::sharedInstance()->myWindow()->IsVisible());
    // The text area holds line breaks as "\n" (the engine's are "\r\n").
    std::string text = qimgs::FieldText(pMacd->lpszDefTxt, std::strlen(pMacd->lpszDefTxt));
    std::erase(text, '\r');
    EXPECT_EQ(Value(pEdit, "deftxt"), text);

    // The parameters came along from the overview page (shown there as
    // text, they are inputs here).
    ASSERT_GT(int{pMacd->nParaNum}, 0);
    EXPECT_EQ(int{pEdit->gsinfo()->nParaNum}, int{pMacd->nParaNum});
    EXPECT_EQ(Eval(pEdit, "document.getElementById('paras').rows[0].cells[0].firstChild.value"),
              qimgs::FieldText(pMacd->aPara[0].acParaName, sizeof pMacd->aPara[0].acParaName));

    // The name check on digits, then the compilation of the formula.
    EnterName(pEdit, "123");
    EXPECT_TRUE(TextArrives(pEdit, "namemsg", kDigitsMsg)) << Text(pEdit, "namemsg");
    EXPECT_EQ(Eval(pEdit, "document.getElementById('namemsg').className"), "msg bad");
    EXPECT_EQ(pEdit->m_scripts.back(),
              "onCheckName(\"\",\"\",\"\",'" +
                  qimpage::EscapeSingleQuoted(qimgs::ResultText(0, kDigitsMsg)) + "')");
    // A new formula's name, so that the name does not fail the compilation.
    Eval(pEdit, "document.getElementById('accode').value='GSNEW'; gsCompile(); 1");
    EXPECT_TRUE(TextArrives(pEdit, "msg", "编译成功")) << Text(pEdit, "msg");
    EXPECT_EQ(Eval(pEdit, "document.getElementById('msg').className"), "msg good");
    EXPECT_EQ(pEdit->m_scripts.back().rfind("onCompile(\"\",\"\",\"\",'{\"result\":1,", 0), 0u)
        << pEdit->m_scripts.back();
}

TEST_F(FormulaEditorGtkTest, AnAwkwardTextRoundTripsThroughTheEditingPage) {
    const int32_t n = AddUser("GSQT", kAwkwardText);
    ASSERT_GE(n, 0);
    ShowOverview(n);
    EXPECT_EQ(Value(editor.get(), "acname"), "it's a test");
    // The page's own "公式编辑" button.
    EXPECT_EQ(Eval(editor.get(), "document.querySelector('.bar button').textContent"), "公式编辑");
    Eval(editor.get(), "document.querySelector('.bar button').click(); 1");
    EQimWebGsDetailController* pEdit = EditLevel("GSQT");
    ASSERT_NE(pEdit, nullptr);
    // Sent marked ("<br>", "<dyh>", "<syh>"), shown as it is.
    ASSERT_FALSE(pEdit->m_scripts.empty());
    EXPECT_NE(pEdit->m_scripts.front().find("<br>{it<dyh>s <syh>x<syh>"), std::string::npos)
        << pEdit->m_scripts.front();
    EXPECT_EQ(Value(pEdit, "deftxt"), kAwkwardText);
    EXPECT_EQ(Value(pEdit, "acname"), "it's a test");
    // Back from the page: the own record holds the text unchanged.
    Eval(pEdit, "gsExplain(); 1");
    ASSERT_TRUE(RunUntil([&] { return pEdit->m_scripts.back().rfind("onExplain(", 0) == 0; }, 20));
    // Copies: the record's fields are packed.
    const char* pszText = pEdit->gsinfo()->lpszDefTxt;
    ASSERT_NE(pszText, nullptr);
    EXPECT_STREQ(pszText, kAwkwardText);
    EXPECT_EQ(qimgs::FieldText(pEdit->gsinfo()->acName, sizeof pEdit->gsinfo()->acName),
              "it's a test");
}

TEST_F(FormulaEditorGtkTest, APageAlertShowsInOurAlertAndThePageGoesOn) {
    const tag_INDEXINFO* pKdj = Engine()->FindFormula(0, "KDJ");
    ASSERT_NE(pKdj, nullptr);
    ShowOverview(pKdj->nIndexNo);
    // Answered wherever it shows: the alert may come up while the script
    // call below still waits for its result.
    AnswerAlert();
    // The engine's own dialog would hold the script until answered.
    EXPECT_EQ(Eval(editor.get(), "alert('名称不能为空<br>请重新输入'); window.went = 1; 'done'"),
              "done");
    EXPECT_EQ(Eval(editor.get(), "String(window.went)"), "1");
    ASSERT_TRUE(RunUntil([&] { return !alertTexts.empty(); }, 20));
    EXPECT_TRUE(Has(alertTexts, "名称不能为空\n请重新输入"));
    EXPECT_TRUE(Has(alertTexts, "确定"));
}

TEST_F(FormulaEditorGtkTest, APageFromElsewhereGetsNoAnswer) {
    const tag_INDEXINFO* pKdj = Engine()->FindFormula(0, "KDJ");
    ASSERT_NE(pKdj, nullptr);
    ShowOverview(pKdj->nIndexNo);
    // A page beside ours and one inside our folder that is none of the two
    // editor pages: each asks for the formula as our pages do.
    const std::string strCall =
        "<script>window.got=0;function onZbInfo(){window.got=1;}"
        "var f=document.createElement('iframe');f.style.display='none';"
        "f.src='qim-frame:WebCall;;gs;;qimBjzb;;' + "
        "encodeURIComponent('{\"zbFunc\":\"getZbInfo\"}')"
        " + ';;onZbInfo';document.documentElement.appendChild(f);window.sent=1;</script>";
    const std::string home = QimUtil::GetHomePath();
    const std::string paths[] = {home + "webApp/app/mainhtml/other.html",
                                 home + EQimWebGsDetailController::kPageFolder + "copy.html"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(ScratchDir::Write(path, "<html><body>" + strCall + "</body></html>"));
        const size_t nScripts = editor->m_scripts.size();
        Eval(editor.get(), "location.href='file://" + path + "'; 1");
        ASSERT_TRUE(RunUntil([&] { return Eval(editor.get(), "String(window.sent)") == "1"; }, 30));
        // Time for an answer that must not come.
        RunUntil([] { return false; }, 1.5);
        EXPECT_EQ(Eval(editor.get(), "String(window.got)"), "0");
        EXPECT_EQ(editor->m_scripts.size(), nScripts);
    }
    // Our page again: the bridge answers it.
    Eval(editor.get(), "location.href='" + EQimWebGsDetailController::OverviewAddress() + "'; 1");
    EXPECT_TRUE(RunUntil([&] { return Value(editor.get(), "accode") == "KDJ"; }, 30));
}

}  // namespace
