// The risk-assessment page and its window without a web engine: the page's
// call addresses handed to urlCall while the view shows the shipped page
// (or another one), the answers read back from the view's recorded
// scripts, the shared store and the home folder's files; the window's
// close rules with its sheet and the opener's modal session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/ui/Application.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/IXCommon.h"
#include "ui/util/TextCodec.h"
#include "ui/web/LoginSDXWindowController.h"
#include "ui/web/QimWebViewController_fxcp.h"

namespace {

using platform::CValue;

// The service object with a shared store.
class StoreSdk : public RecordingSdk {
public:
    // The whole shared store as one flat map, so the program's own keys and the page's entries sit
    // side by side. Tests write it directly to play the program and read it to see what a page
    // call left behind.
    std::map<std::string, QimObject> store;
    using QIMCoreSDKDelegate::CenterobjectForKey;
    // A miss returns false and leaves *p untouched; a hit copies the object out. The using line
    // above keeps the base's other overloads of this name callable, which the override alone would
    // hide.
    bool CenterobjectForKey(const std::string& key, QimObject* p) override {
        auto it = store.find(key);
        if (it == store.end()) return false;
        *p = it->second;
        return true;
    }
    void CenterSetObject(const QimObject& o, const std::string& key) override { store[key] = o; }
};

// A test stands on a page that has a container, a client with account A1 and its own store, and
// whose first load is over. Tests feed addresses to urlCall and judge the result by the recorded
// scripts, the container's calls, the store and the files under m_strHome.
class FxcpTest : public WebBridgeTest {
protected:
    void SetUp() override {
        // The base comes first because it provides the home folder written to next. The page file
        // is in place before View() is called, and the loop then runs so that the load has been
        // carried out when a test begins.
        WebBridgeTest::SetUp();
        Put(m_strHome + "webApp/app/sdx/fxcp.html", "<p>assessment</p>");
        m_store.pConfig = &m_config;
        m_client = std::make_shared<QimTC50ClientInfo>();
        m_client->inputsave.account = "A1";
        m_page = tk::MakeRef<QimWebViewController_fxcp>(QimWebViewController_fxcp::kPagePath,
                                                        m_client, &m_store);
        m_page->vcdelegate = &m_container;
        m_page->View();
        m_loop.Loop().RunPending();
    }

    // The scripts the page ran since the last call.
    std::vector<std::string> Scripts() {
        // Reading also empties the record, so a second call without a page call in between returns
        // nothing. Each check therefore sees just the scripts run since the check before it.
        std::vector<std::string> s = m_page->webView()->RecordedScripts();
        m_page->webView()->ClearRecordedScripts();
        return s;
    }
    // The answer text of the one script cb("form","func","0",'text').
    std::string AnswerText(const std::string& head = "cb(\"f1\",") {
        // The text starts after the first ,' and ends before the closing '). With the tail ,'12')
        // the script is nOpen + 6 long, so 6 - 4 = 2 characters are taken; the shortest good tail,
        // ,''), gives an empty string. The text stays escaped as in the script, and a count other
        // than one comes back as a marker that matches no expected answer.
        const std::vector<std::string> s = Scripts();
        if (s.size() != 1) return "<" + std::to_string(s.size()) + " scripts>";
        const std::string& script = s[0];
        EXPECT_EQ(script.substr(0, head.size()), head) << script;
        const size_t nOpen = script.find(",'");
        if (nOpen == std::string::npos || script.size() < nOpen + 4) return "<bad " + script + ">";
        return script.substr(nOpen + 2, script.size() - nOpen - 4);
    }

    // Declared before m_page, so it is destroyed after it: the page was given this object's
    // address and drops its reference while the store still exists.
    StoreSdk m_store;
    std::shared_ptr<QimTC50ClientInfo> m_client;
    tk::TRef<QimWebViewController_fxcp> m_page;
};

std::string PageBase64(const std::string& s) {
    // The encoder returns a buffer from the C heap that the caller owns, so it is copied into the
    // string before free().
    char* p = Base64EncodeBuf(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    std::string out = p;
    free(p);
    return out;
}

// The size checked here, 750 by 600, is also the content size the window tests expect, so a change
// to one has to be made to the other.
TEST_F(FxcpTest, LoadsTheShippedPageWithItsAgent) {
    QimWebView* pView = m_page->webView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->Url(), "file://" + m_strHome + "webApp/app/sdx/fxcp.html");
    EXPECT_EQ(pView->Frame().size.width, 750);
    EXPECT_EQ(pView->Frame().size.height, 600);
    EXPECT_NE(pView->CustomUserAgent().find(" QimIOS/1.00  QimMacOS/1.00"), std::string::npos);
    EXPECT_TRUE(m_page->ShowsOwnPage());
    EXPECT_EQ(m_page->m_tradeindex, 0u);
}

// An address has two independent results: whether the view may go on and load it, and whether the
// page answers with a script. A WebCall cut short after four fields is let through as a normal
// load, while an unknown function name in a full call is swallowed without an answer.
TEST_F(FxcpTest, Dispatch) {
    struct Case {
        std::string url;
        // What urlCall returns: true lets the view load the address, false means the page has kept
        // it for itself.
        bool bLoad;
        // Whether exactly one script is expected. A file that does not exist still gets its
        // answer, so the page's callback is not left waiting.
        bool bAnswer;
    };
    const std::vector<Case> cases = {
        {"js-frame:Get_Ret;;1;;f;;1;;{};;cb;;ids", false, false},
        {"qim-frame:WebCall;;f1;;qimGetFile;;x", true, false},
        {WebCall("qimGetFile", R"({"LocalFile":"none.txt"})"), false, true},
        {WebCall("qimNoSuchName", "{}"), false, false},
        {WebCall("qimOpenUrl", R"({"OpenUrl":"a.html"})"), false, false},
        {"qim-frame:Other;;f1;;x;;%7B%7D;;cb", true, false},
        {"qim-frame:CallTQL;;f1;;1122;;" + Encoded(R"({"SessionType":"ZXSession"})") + ";;cb",
         false, false},
        {"qim-frame:CallTQL;;f1;;1122;;not-json;;cb", false, false},
        {"file:///other.html", true, false},
        {"https://example.invalid/", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_page->urlCall(c.url), c.bLoad) << c.url;
        // Scripts() is called for the quiet rows too, which clears the record before the next row.
        EXPECT_EQ(Scripts().size(), c.bAnswer ? 1u : 0u) << c.url;
    }
    // Navigations go through the same decision.
    EXPECT_EQ(m_page->DecidePolicyForNavigation(m_page->webView(), "js-frame:x",
                                                tk::EWebNavigationType(), true),
              tk::kWebPolicyIgnore);
}

TEST_F(FxcpTest, CallsOnlyFromTheShippedPage) {
    // Three near misses: another page of the same home, the right path under http instead of file,
    // and a file whose path ends like an own page but lies elsewhere. The middle one is written as
    // std::string because the list needs one common element type.
    for (const std::string& page : {"file://" + m_strHome + "webApp/app/t/page.html",
                                    std::string("http://qim.local/webApp/app/sdx/fxcp.html"),
                                    "file://" + (m_home / "elsewhere/webApp/app/t/page.html")}) {
        m_page->webView()->LoadUrl(page);
        m_loop.Loop().RunPending();
        EXPECT_FALSE(m_page->ShowsOwnPage()) << page;
        // A refused call returns false as an accepted one does, so the return value alone proves
        // nothing. The proof is in what follows: no answer, no message to the container from
        // qimCloseMacDialog, and no entry in the store.
        EXPECT_FALSE(m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":"x"})")));
        EXPECT_FALSE(m_page->urlCall(WebCall("qimCloseMacDialog", "{}")));
        EXPECT_FALSE(m_page->urlCall(
            WebCall("qimWebSetCacheData", R"({"WebCacheKey":"k","WebCacheValue":"v"})")));
        EXPECT_TRUE(Scripts().empty()) << page;
        EXPECT_TRUE(m_sdk.calls.empty());
        EXPECT_TRUE(m_store.store.empty());
    }
    // The shipped page with a query is still itself.
    m_page->webView()->LoadUrl("file://" + m_strHome + "webApp/app/sdx/fxcp.html?x=1#a");
    m_loop.Loop().RunPending();
    EXPECT_TRUE(m_page->ShowsOwnPage());
}

TEST_F(FxcpTest, CacheKeysLiveApartFromTheProgramsOwn) {
    // The program's entry goes straight into the map under the bare name "view". The page then
    // asks for the same name and gets an empty answer, and its own write must leave this entry as
    // it is.
    m_store.store["view"] = QimObject(CValue::Text("program"));
    EXPECT_FALSE(m_page->urlCall(WebCall("qimWebGetCacheData", R"({"WebCacheKey":"view"})")));
    EXPECT_EQ(AnswerText(), "");
    EXPECT_FALSE(m_page->urlCall(
        WebCall("qimWebSetCacheData", R"({"WebCacheKey":"view","WebCacheValue":"page's"})")));
    // Setting a value is silent. The page learns the result only by reading the key back.
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(m_store.store["view"].value().AsText(), "program");
    EXPECT_FALSE(m_page->urlCall(WebCall("qimWebGetCacheData", R"({"WebCacheKey":"view"})")));
    // The apostrophe comes back with a backslash, because the answer stands inside a single-quoted
    // script string that a bare apostrophe would end.
    EXPECT_EQ(AnswerText(), "page\\'s");
    // Numbers, objects and absent keys.
    m_page->urlCall(WebCall("qimWebSetCacheData", R"({"WebCacheKey":"n","WebCacheValue":12})"));
    m_page->urlCall(WebCall("qimWebGetCacheData", R"({"WebCacheKey":"n"})"));
    // A number is handed back as its text: 12 goes in and the answer is '12'.
    EXPECT_EQ(AnswerText(), "12");
    m_page->urlCall(
        WebCall("qimWebSetCacheData", R"({"WebCacheKey":"o","WebCacheValue":{"a":[1,"x"]}})"));
    m_page->urlCall(WebCall("qimWebGetCacheData", R"({"WebCacheKey":"o"})"));
    // An object comes back as JSON text, so it is parsed again and its second array element
    // compared, which leaves the spelling of the text open.
    EXPECT_EQ(qim::bridge::JsonTextToValue(AnswerText()).Get("a").At(1).AsText(), "x");
    m_page->urlCall(WebCall("qimWebGetCacheData", R"({"WebCacheKey":"absent"})"));
    EXPECT_EQ(AnswerText(), "");
    // Neither an empty key nor a key without a value may create an entry. The two counts below
    // look for the names such entries would have, the prefix web: followed by the page's key.
    m_page->urlCall(WebCall("qimWebSetCacheData", R"({"WebCacheKey":"","WebCacheValue":"v"})"));
    m_page->urlCall(WebCall("qimWebSetCacheData", R"({"WebCacheKey":"nv"})"));
    EXPECT_EQ(m_store.store.count("web:"), 0u);
    EXPECT_EQ(m_store.store.count("web:nv"), 0u);
}

TEST_F(FxcpTest, FilesInsideTheHomeFolder) {
    // Saved into a folder made on the way, read back as Base64.
    const std::string content = "{\"answers\":[1,2],\"level\":\"C2 稳健型\"}";
    EXPECT_FALSE(
        m_page->urlCall(WebCall("qimSaveFile", R"({"LocalFile":"user/fxcp.json","Content":")" +
                                                   PageBase64(content) + "\"}")));
    // The fixed success answer of a save: a status row with code 0, one empty column name, an
    // empty list and one empty row.
    EXPECT_EQ(AnswerText(), R"([["0","","1","","0",""],[""],[],[""]])");
    EXPECT_EQ(ScratchDir::Read(m_strHome + "user/fxcp.json"), content);
    m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":"user/fxcp.json"})"));
    // The answer is still a piece of script, with its double quotes possibly escaped, so \" is
    // turned back into " before the JSON parser reads it.
    const CValue read = qim::bridge::JsonTextToValue([&] {
        std::string t = AnswerText();
        ReplaceAll(t, "\\\"", "\"");
        return t;
    }());
    ASSERT_TRUE(read.IsArray());
    // Element 1 holds the column names and element 3 the row of values, the same layout the
    // transfer answers use. The file's Base64 is thus found at row 3, column 0.
    EXPECT_EQ(read.At(1).At(0).AsText(), "RESULT");
    EXPECT_EQ(read.At(3).At(0).AsText(), PageBase64(content));

    // Names that leave the home: an unreadable file, a save that does not
    // happen (still answered as the page expects).
    Put((m_home / "outside/secret.txt"), "secret");
    std::error_code ec;
    // A link inside the home that points out of it: the name linkout/secret.txt looks harmless as
    // text and leaves the home only once the link is followed.
    std::filesystem::create_directory_symlink(m_home / "outside", m_strHome + "linkout", ec);
    ASSERT_FALSE(ec);
    for (const std::string& name :
         {std::string("../outside/secret.txt"), (m_home / "outside/secret.txt"),
          std::string("linkout/secret.txt"), std::string("user/../../outside/secret.txt")}) {
        m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":")" + name + "\"}"));
        EXPECT_NE(AnswerText().find("(null)"), std::string::npos) << name;
        // The refused save is answered once, like a successful one, so the answer cannot serve as
        // the check; the unchanged file outside does.
        m_page->urlCall(WebCall("qimSaveFile", R"({"LocalFile":")" + name + R"(","Content":")" +
                                                   PageBase64("x") + "\"}"));
        EXPECT_EQ(Scripts().size(), 1u) << name;
        EXPECT_EQ(ScratchDir::Read((m_home / "outside/secret.txt")), "secret") << name;
    }
    // Here the target's folder does not exist yet. Creating folders before deciding where the name
    // leads would leave outside/new behind even if the file itself were then refused.
    m_page->urlCall(WebCall("qimSaveFile", R"({"LocalFile":"linkout/new/x","Content":"eA=="})"));
    EXPECT_FALSE(std::filesystem::exists(m_home / "outside/new"));
    EXPECT_EQ(Scripts().size(), 1u);
    // Empty names or content: nothing, no answer.
    m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":""})"));
    m_page->urlCall(WebCall("qimSaveFile", R"({"LocalFile":"a.txt"})"));
    EXPECT_TRUE(Scripts().empty());
}

// Names the system refuses to look up: refused as names that leave the
// home are, nothing made on the way, the program alive.
TEST_F(FxcpTest, RefusesNamesTheSystemCannotLookUp) {
    namespace fs = std::filesystem;
    const std::string longPart(300, 'n');  // beyond a file name's limit
    // Built from one-letter folders, 2500 times "d/" for 5000 characters, so that no single part
    // is too long and only the total length is at fault.
    std::string deep;                      // beyond a path's limit, of short names
    while (deep.size() < 5000)
        deep += "d/";
    struct Case {
        // Printed on failure in place of the name, which can be thousands of characters long.
        const char* what;
        std::string name;
    } cases[] = {
        {"long name in a new folder", "made/" + longPart + "/x.txt"},
        {"long name at the top", longPart + "/x.txt"},
        {"long file name", "user/" + longPart},
        {"long path", deep + "x.txt"},
        {"through a link loop", "loop/made/x.txt"},
    };
    std::error_code ec;
    // The link names itself, so resolving any path through it ends in an error from the system
    // instead of a location.
    fs::create_directory_symlink("loop", m_strHome + "loop", ec);
    ASSERT_FALSE(ec);
    // A picture of all names under the home. Directory order is not fixed, hence the sort, and
    // errors go to ec instead of being thrown. The iterator does not follow links by default, so
    // the looping link is listed but not entered.
    auto listing = [&] {
        std::vector<std::string> names;
        for (auto it = fs::recursive_directory_iterator(m_strHome, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            names.push_back(it->path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the link is made and before the first call, so any difference later on comes
    // from the page's calls. A folder such as "made", left behind by a refused save, would show up
    // here.
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        m_page->urlCall(WebCall("qimSaveFile", R"({"LocalFile":")" + c.name + R"(","Content":")" +
                                                   PageBase64("x") + "\"}"));
        EXPECT_EQ(Scripts().size(), 1u) << c.what;
        m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":")" + c.name + "\"}"));
        EXPECT_NE(AnswerText().find("(null)"), std::string::npos) << c.what;
        // A download with a refused local name stays silent, unlike the read and the save before
        // it, which are each answered.
        m_page->urlCall(WebCall("qimDownloadFile",
                                R"({"LocalFile":")" + c.name + R"(","RemoteFile":"r/a.pdf"})"));
        EXPECT_TRUE(Scripts().empty()) << c.what;
        EXPECT_EQ(listing(), before) << c.what;
    }
}

TEST_F(FxcpTest, AnswersGoOnlyToCallableNames) {
    // The callback's name becomes the start of the script, so a name that is more than a dotted
    // identifier gets no script at all. Of the two calls only the one for page.onLoaded is
    // answered, hence the count of one.
    m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":"x"})", "a;alert(1)"));
    m_page->urlCall(WebCall("qimGetFile", R"({"LocalFile":"x"})", "page.onLoaded"));
    const std::vector<std::string> s = Scripts();
    ASSERT_EQ(s.size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // beginning of the script.
    EXPECT_EQ(s[0].rfind("page.onLoaded(\"f1\",\"qimGetFile\",\"0\",'", 0), 0u) << s[0];
}

TEST_F(FxcpTest, TransferAnswersUseTheirOwnRecord) {
    DSWebParam p;
    // The quote in the form id checks that the id is escaped too: it must come out as "dl\"" in
    // the script.
    p.formId = "dl\"";
    p.funcId = "qimDownloadFile";
    p.callBackFun = "onDl";
    // The option carries everything the late answer needs: the call's record, the local file and
    // the remote file, in this order. The form and callback come from it and not from whichever
    // call the page handled last.
    CValue option = CValue::Array();
    option.Append(p.ToValue());
    option.Append(CValue::Text("/home/x/a.pdf"));
    option.Append(CValue::Text("r/a.pdf"));
    CValue ok = CValue::Dictionary();
    ok.Set("ERR_CODE", CValue::Integer(0));
    ok.Set("KEY_DATA", CValue::Text("stored as r/b"));
    // The same result is given to both methods. The download reports the remote name from the
    // option, r/a.pdf, while the upload reports the one in KEY_DATA, stored as r/b.
    m_page->OnDownload(ok, option);
    EXPECT_EQ(
        AnswerText("onDl(\"dl\\\"\","),
        R"([["0","","1","","0",""],["LOCALFILE","REMOTEFILE"],[],["/home/x/a.pdf","r/a.pdf"]])");
    m_page->OnUpload(ok, option);
    EXPECT_NE(AnswerText("onDl(").find(R"(["/home/x/a.pdf","stored as r/b"])"), std::string::npos);
    // A failure is answered with the status row alone: the code stays a number, -3, and the
    // apostrophes in the message are escaped.
    CValue bad = CValue::Dictionary();
    bad.Set("ERR_CODE", CValue::Integer(-3));
    bad.Set("ERR_INFO", CValue::Text("no 'file'"));
    m_page->OnUpload(bad, option);
    EXPECT_EQ(AnswerText("onDl("), R"([[-3,"no \'file\'",1,"",0,""]])");
    // A fourth element makes the option's shape unknown, and then nothing is answered even though
    // the result itself is good.
    option.Append(CValue::Text("extra"));
    m_page->OnDownload(ok, option);
    EXPECT_TRUE(Scripts().empty());
}

TEST_F(FxcpTest, TradingRequestFields) {
    ZHInfo khh;
    khh.wtfs = 32;
    m_client->setKhh(khh);
    ZHInfo main;
    main.account = "Z1";
    m_client->setMainzjzh(main);
    m_client->inputsave.setPassword("pw");
    // Field names count with or without the leading F, so "8" becomes F8 and its object is written
    // as JSON text. "x" is no field and is dropped. Fields are taken from both dictionaries in the
    // list.
    const CValue args = qim::bridge::JsonTextToValue(
        R"([{"F120":"page","F7":"seven","8":{"a":1},"x":"ignored"},{"F134":"p2"}])");
    // Without holder accounts: no 121, 123, 125; no 361 or 362.
    const auto Request = [&](const CValue& a) {
        std::unique_ptr<IXCommon> ix = m_page->Create5XForWebReq(a, "P1");
        if (!ix) return std::string("<none>");
        ix->AddEOL();
        ix->SetEOR();
        return ix->GetMobIXStr().value_or("");
    };
    const std::string text = Request(args);
    for (const char* absent : {"121", "123", "125", "361", "362"})
        EXPECT_EQ(text.find(std::string("&") + absent + "="), std::string::npos) << absent << text;
    // The page's fields first; the standard ones replace 120 and 134.
    EXPECT_EQ(text, "F120=A1&F7=seven&F8={\"a\":1}&F134=pw&F1235=verav&F110=32");
    // With holder accounts: the first one, its fund account or the main one.
    auto holders = std::make_shared<std::vector<GDInfoPtr>>();
    // The second holder is there to show that it is not used: only H1 reaches field 123, with its
    // zhlb of 1 in field 125.
    for (const char* code : {"H1", "H2"}) {
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = code;
        gd->zhlb = 1;
        holders->push_back(gd);
    }
    m_client->gdinfo = holders;
    m_client->curptzjzh = "Z1";
    EXPECT_EQ(Request(CValue::Array()),
              "F120=A1&F134=pw&F123=H1&F125=1&F121=Z1&F1235=verav&F110=32");
    // Without an account nothing is built.
    m_page->setM_clientinfo(nullptr);
    EXPECT_EQ(m_page->Create5XForWebReq(args, "P1"), nullptr);
}

// The window ---------------------------------------------------------------

class FxcpWindowTest : public FxcpTest {
protected:
    void SetUp() override {
        FxcpTest::SetUp();
        m_window = tk::MakeRef<LoginSDXWindowController>(m_client, &m_store);
        m_window->vcdelegate = &m_container;
        // The session is begun here, in the opener's place, and its code handed to the window.
        // Closing the window is then expected to end the session, which the tests see as
        // ModalWindow() becoming null.
        m_window->sessionCode = tk::CApplication::Shared().BeginModalSession(m_window->Window());
    }
    void TearDown() override {
        // A test may leave its window open, and it must not stay up for the next test. The window
        // is closed and released before the base dismantles what it was built on.
        if (m_window->Window()->IsVisible()) m_window->Window()->Close();
        m_window = nullptr;
        FxcpTest::TearDown();
    }
    FakeMeasurerScope m_measurer;
    tk::TRef<LoginSDXWindowController> m_window;
};

TEST_F(FxcpWindowTest, ThePageEndsTheAssessment) {
    tk::CWindow* pWindow = m_window->Window();
    EXPECT_EQ(pWindow->Title(), "风险测评");
    EXPECT_EQ(pWindow->ContentSize().width, 750);
    EXPECT_EQ(pWindow->ContentSize().height, 600);
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pWindow);
    QimWebViewController_fxcp* pPage = m_window->fxcpvc();
    ASSERT_NE(pPage, nullptr);
    EXPECT_TRUE(pPage->ShowsOwnPage());
    // One page call sets off the whole ending: the container gets the qimSDXCheckOK message, the
    // window closes without a question, the modal session ends, and the page lets go of its
    // container and client.
    EXPECT_FALSE(pPage->urlCall(WebCall("qimCloseMacDialog", "{}")));
    EXPECT_EQ(m_sdk.calls, std::vector<std::string>{"message {\"MSGTYPE\":\"qimSDXCheckOK\"}"});
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
    EXPECT_EQ(pPage->vcdelegate, nullptr);
    EXPECT_EQ(pPage->m_clientinfo(), nullptr);
}

TEST_F(FxcpWindowTest, ClosingAsksFirst) {
    tk::CWindow* pWindow = m_window->Window();
    // Closing by the user only raises the question. The window stays visible and modal until the
    // question is answered.
    pWindow->PerformClose();
    EXPECT_TRUE(pWindow->IsVisible());
    tk::CAlert* pAlert = m_window->closeQuestion();
    ASSERT_NE(pAlert, nullptr);
    EXPECT_EQ(pAlert->MessageText(), "提示");
    EXPECT_EQ(pAlert->InformativeText(), "是否关闭适当性评测窗口？");
    ASSERT_EQ(pAlert->Buttons().size(), 2u);
    EXPECT_EQ(pAlert->AlertStyle(), tk::kAlertStyleInformational);
    pAlert->Finish(tk::kAlertFirstButtonReturn);  // 继续评测
    // The answer is given a turn of the loop before its effects are checked.
    m_loop.Loop().RunPending();
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_TRUE(m_sdk.calls.empty());
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pWindow);

    // The second round shows that declining leaves the window able to ask again. Only the second
    // button closes it, and the container then gets qimSDXCheckErr where the page's own ending
    // sends qimSDXCheckOK.
    pWindow->PerformClose();
    ASSERT_NE(m_window->closeQuestion(), nullptr);
    m_window->closeQuestion()->Finish(tk::kAlertSecondButtonReturn);  // 关闭
    m_loop.Loop().RunPending();
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_EQ(m_sdk.calls, std::vector<std::string>{"message {\"MSGTYPE\":\"qimSDXCheckErr\"}"});
    EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);
}

}  // namespace
