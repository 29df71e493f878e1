// The page-script bridge: every address form and every "WebCall" id with
// its result and answer, the pop-up and link rules, the origin rule of each
// call class and the answers' escaping.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/clib/Alloc.h"
#include "base/clib/LogFile.h"
#include "tests/ui/web/WebBridgeFixture.h"
#include "ui/util/Base64Buf.h"
#include "ui/widgets/NSRightClickSelTableView.h"

namespace {

// The arguments of an answer script "name(a,b,…)" whose arguments are
// quoted script strings, unescaped; none when the script is not of that
// shape (a string ending early leaves text outside the quotes).
std::optional<std::vector<std::string>> AnswerArguments(const std::string& s, std::string* pName) {
    // When there is no opening parenthesis the second test is skipped. Once one is found the
    // script cannot be empty, so s.back() is valid.
    const size_t nOpen = s.find('(');
    if (nOpen == std::string::npos || s.back() != ')') return std::nullopt;
    *pName = s.substr(0, nOpen);
    std::vector<std::string> args;
    // The loop starts behind the parenthesis and stops before the last character, the closing
    // parenthesis. For cb("f","0") it reads f, then 0. With no arguments it does not run, and the
    // result is an empty list rather than none.
    size_t i = nOpen + 1;
    while (i < s.size() - 1) {
        const char q = s[i];
        // Only quoted arguments are accepted, so a script that passes a bare array, as the trading
        // answers do, gives none here.
        if (q != '"' && q != '\'') return std::nullopt;
        std::string v;
        for (++i; i < s.size() && s[i] != q; ++i) {
            // A raw line break would end a quoted script string early. It has to arrive escaped,
            // so its presence means the escaping failed.
            if (s[i] == '\n' || s[i] == '\r') return std::nullopt;
            if (s[i] != '\\') {
                v += s[i];
                continue;
            }
            // The last character of the script is a closing parenthesis, so a backslash always has
            // a character after it and this index stays inside the text.
            const char e = s[++i];
            if (e == 'n') {
                v += '\n';
            } else if (e == 'r') {
                v += '\r';
            } else if (e == 'u' && s.compare(i + 1, 4, "2028") == 0) {
                // The escape for U+2028 becomes the three UTF-8 bytes of that character. The index
                // then sits on the u, and moving it by 4 passes the digits; the loop's own step
                // does the rest.
                v += "\xE2\x80\xA8";
                i += 4;
            } else if (e == 'u' && s.compare(i + 1, 4, "2029") == 0) {
                v += "\xE2\x80\xA9";
                i += 4;
            } else {
                // Any other escaped character stands for itself: an escaped quote, backslash or
                // slash loses just its backslash. An escaped slash is how "</" can be in the value
                // without being in the script.
                v += e;
            }
        }
        // The search for the closing quote ran off the end, so the argument was never closed. The
        // final parenthesis has been swallowed as text in that case.
        if (i >= s.size()) return std::nullopt;
        // A value may contain "</" only if the script spelled it differently. Finding it in both
        // means it went out unescaped, where it could close a script element.
        if (v.find("</") != std::string::npos && s.find("</") != std::string::npos)
            return std::nullopt;
        args.push_back(v);
        // Steps over the closing quote, then over a comma if one follows, so that the index is at
        // the next opening quote or at the final parenthesis.
        ++i;
        if (s[i] == ',') ++i;
    }
    return args;
}

// Encodes the bytes of the text as they are, so UTF-8 characters outside ASCII are covered too. A
// null result from the encoder becomes an empty string.
std::string Base64(const std::string& s) {
    char* p = Base64EncodeBuf(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    std::string out = p != nullptr ? p : "";
    // The encoder's buffer belongs to the caller. It is released only after its content has been
    // copied into the returned string.
    clibFree(p, __FILE__, __LINE__);
    return out;
}

TEST_F(WebBridgeTest, AddressFormsAndCallTable) {
    // An own page may make every class of call, so no row below can fail because of the origin
    // rule; that rule has its own test.
    Show(EPage::kOwn);
    // bLoad is the expected result of urlCall and effects the expected text of Effects(). Example:
    // "breed_31#x00700" gives market 31 from the part before the #, drops one character after it
    // and leaves the code 00700, while "breed_0399001" takes the first digit as market 0 and the
    // rest, 399001, as the code.
    struct Row {
        const char* pszName;
        std::string url;
        bool bLoad;
        std::string effects;
    } rows[] = {
        // External links go to the browser.
        {"external http", "http://qim.local/http://example.com/a?b=1", false,
         "browser http://example.com/a?b=1\n"},
        {"external https", "http://qim.local/https://example.com/", false,
         "browser https://example.com/\n"},
        // Security links.
        {"sz", "http://qim.local/breed_sz000001", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=000001 ZQSETCODE=0\nswitch 000001 0\n"},
        {"market # skip", "http://qim.local/breed_1#x600000", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=600000 ZQSETCODE=1\nswitch 600000 1\n"},
        {"sh", "http://qim.local/breed_sh600000", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=600000 ZQSETCODE=1\nswitch 600000 1\n"},
        {"leading 0", "http://qim.local/breed_0399001", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=399001 ZQSETCODE=0\nswitch 399001 0\n"},
        {"exchange code of five", "http://qim.local/breed_sz00001", false, ""},
        {"minus: no length test", "http://qim.local/breed_-ABC", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=ABC ZQSETCODE=-1\nswitch ABC -1\n"},
        {"other market", "http://qim.local/breed_31#x00700", false,
         "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=00700 ZQSETCODE=31\nswitch 00700 31\n"},
        {"no rule", "http://qim.local/breed_x", false, ""},
        {"breed without _", "http://qim.local/breedx", false, ""},
        {"# last", "http://qim.local/breed_5#", false, ""},
        {"# and one more", "http://qim.local/breed_5#x", false, ""},
        {"F11", "http://qim.local/F11", false, "note ACTION_F10\n"},
        {"F11 and more", "http://qim.local/F11x", true, ""},
        // Pop-ups.
        {"dlg title width",
         "http://qim.local/dlghttp://h/a.html?x=1&qimmyietitle=News&qimmyiewidth=800", false,
         "popup {\"UrlType\":\"Relative\",\"OpenUrl\":\"http://h/a.html?x=1\",\"OpenName\":"
         "\"News\",\"OpenType\":\"NetURL\",\"OpenWidth\":\"800\",\"OpenHeight\":\"622\","
         "\"PARAM2\":\"100\"}\n"},
        {"dlg without title", "http://qim.local/dlga%20b.html&qimmyiewidth=800&qimmyieheight=9",
         false,
         "popup {\"UrlType\":\"Relative\",\"OpenUrl\":\"a%20b.html&qimmyiewidth=800&"
         "qimmyieheight=9\",\"OpenName\":\"资讯\",\"OpenType\":\"NetURL\",\"OpenWidth\":\"800\","
         "\"OpenHeight\":\"9\",\"PARAM2\":\"100\"}\n"},
        {"dlg title first", "http://qim.local/dlg&qimmyietitle=T", false,
         "popup {\"UrlType\":\"Relative\",\"OpenUrl\":\"&qimmyietitle=T\",\"OpenName\":\"资讯\","
         "\"OpenType\":\"NetURL\",\"OpenWidth\":\"1024\",\"OpenHeight\":\"622\",\"PARAM2\":"
         "\"100\"}\n"},
        // Legacy calls are always taken.
        {"legacy uinfo", "js-frame:Get_Ret;;1;;f;;uinfo;;%7B%7D;;cb;;ids", false,
         "script cb(\"f\",\"uinfo\",\"0\",'{\"qsid\":\"0\",\"UseFT\":\"0\",\"UseZLDH\":"
         "\"0\",\"jylx\":\"0\"}')\n"},
        // Without a logged-in account nothing is sent, but the page gets its array.
        {"legacy trading", "js-frame:Get_Ret;;1;;f;;120;;%5B%7B%7D%5D;;cb;;ids", false,
         "script cb(\"f\",\"ids:120\",\"0\",[[\"-1\",\"请求未能发送\",\"0\",\"\",\"\"],[],"
         "[]])\n"},
        {"legacy block", "js-frame:onBlock;;0;;0;;公司概况;;x;;x;;x", false, ""},
        {"legacy short", "js-frame:a;;b;;c", false, ""},
        {"legacy without colon", "js-frameGet_Ret;;1;;f;;uinfo;;x;;cb;;ids", false, ""},
        // Bridge calls.
        {"four parts", "qim-frame:WebCall;;f;;qimOpenPDF;;%7B%7D", true, ""},
        {"qimOpenPDF", WebCall("qimOpenPDF", "{}"), true, ""},
        {"other call type", "qim-frame:Other;;f;;qimSetWebviewSize;;%7B%7D;;cb", true, ""},
        {"no call type", "qim-frame;;f;;qimSetWebviewSize;;%7B%7D;;cb", true, ""},
        {"CallTQL", "qim-frame:CallTQL;;f;;WEB.echo;;%7B%7D;;cb", false, ""},
        {"click item", WebCall("qimJymxClickItem", R"({"BSFlag":"B","Time":"093000"})"), false,
         "message {\"MSGTYPE\":\"JYMXITEMCLICK\",\"BSFlag\":\"B\",\"Time\":\"093000\"}\n"},
        {"click item without time", WebCall("qimJymxClickItem", R"({"BSFlag":"B"})"), false, ""},
        {"new shares without OpenParam", WebCall("qimXgslReq", "{}"), false, ""},
        {"new shares", WebCall("qimXgslReq", R"({"OpenParam":{"Target":"1"}})"), false, ""},
        {"yht login", WebCall("qimYhtLogin", "{}"), false,
         "message {\"MSGTYPE\":\"qimYhtLogin\"}\n"},
        {"yht quit", WebCall("qimYhtQuit", "x"), false, "message {\"MSGTYPE\":\"qimYhtQuit\"}\n"},
        {"badge", WebCall("qimSetBadgeNum", R"({"BadgeNum":"7x"})"), false,
         "message {\"MSGTYPE\":\"qimSetBadgeNum\",\"PARAM0\":7}\n"},
        {"check-up", WebCall("qimSdxCheckUp", R"({"a":1})"), false,
         "message {\"MSGTYPE\":\"qimSdxCheckUp\",\"PARAM0\":{\"formId\":\"f1\",\"funcId\":"
         "\"qimSdxCheckUp\",\"callBackFun\":\"cb\",\"ardName\":\"\",\"argsAsString\":\"\"},"
         "\"PARAM1\":{\"a\":1}}\n"},
        {"check-up without arguments", WebCall("qimSdxCheckUp", "[1]", "cb", "f"), false,
         "message {\"MSGTYPE\":\"qimSdxCheckUp\",\"PARAM0\":{\"formId\":\"f\",\"funcId\":"
         "\"qimSdxCheckUp\",\"callBackFun\":\"cb\",\"ardName\":\"\",\"argsAsString\":\"\"}}\n"},
        {"line breaks and tabs", WebCall("qimSdxCheckUp", "{\"t\":\"a\r\nb\nc\td\"}"), false,
         "message {\"MSGTYPE\":\"qimSdxCheckUp\",\"PARAM0\":{\"formId\":\"f1\",\"funcId\":"
         "\"qimSdxCheckUp\",\"callBackFun\":\"cb\",\"ardName\":\"\",\"argsAsString\":\"\"},"
         "\"PARAM1\":{\"t\":\"a<br>b<br>c&nbsp;&nbsp;d\"}}\n"},
        {"interface item", WebCall("qimGetUIConfigInfo", R"({"ItemID":"ZXCOMBO"})"), false,
         "script cb(\"f1\",\"qimGetUIConfigInfo\",\"0\",'{\"ID\":\"ZXCOMBO\",\"Title\":\"资讯\","
         "\"Type\":\"LocalURL\",\"RunTag\":\"zx/index.html\",\"RunParam\":\"p=1\",\"PreIf\":"
         "\"login\"}')\n"},
        {"absent interface item", WebCall("qimGetUIConfigInfo", R"({"ItemID":"NONE"})"), false,
         "script cb(\"f1\",\"qimGetUIConfigInfo\",\"0\",'{}')\n"},
        {"size", WebCall("qimSetWebviewSize", R"({"Height":600})"), true,
         "message {\"MSGTYPE\":\"ResizeWeb\",\"WEBHEIGHT\":600}\n"},
        {"size without height", WebCall("qimSetWebviewSize", "{}"), true, ""},
        {"unknown id", WebCall("qimNoSuchCall", "{}"), true, ""},
        {"ids compare exactly", WebCall("qimopenpdf", "{}"), true, ""},
        {"ordinary address", "file:///tmp/x.html", true, ""},
        {"empty address", "", true, ""},
    };
    // All rows run on the same bridge and view. Effects() empties both recordings, so a row sees
    // just its own output, but fields of the bridge carry over from row to row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        // False means the bridge took the address, true that the web view should load it. The
        // result does not tell whether something happened: the size call sends a message and still
        // returns true, and a malformed breed link returns false with no effect.
        EXPECT_EQ(m_bridge->urlCall(r.url), r.bLoad);
        // Effects() first runs a pass of the main loop, so delayed answers are included. It lists
        // the recorded calls before the scripts, whatever order they came in.
        EXPECT_EQ(Effects(), r.effects);
    }
    // Set by the "size" row. The later row without a height must neither send a message nor reset
    // the stored value.
    EXPECT_EQ(m_bridge->nwebheight, 600);
}

// These ids are recognised and swallowed: urlCall returns false with no effect. An unknown id
// differs by returning true, so dropping one of these from the bridge would make the view load its
// address.
TEST_F(WebBridgeTest, IdsThatDoNothing) {
    Show(EPage::kOwn);
    for (const char* id : {"qimOpenNativeModule", "qimLoginTrade",
                           "qimQuitTrade",        "qimGetLocation",
                           "qimCallTel",          "qimOpenPwdDialog",
                           "qimOpenDialog",       "qimChangeCurAcc",
                           "qimJumpPage",         "qimBottomBarVisibility",
                           "ReturnToSuperior",    "qimFlushJYLockTime",
                           "qimCloseLoginTrade",  "qimIsTradeLocked",
                           "qimGetRegTel",        "qimGetZxgList",
                           "qimGetPulQimID",      "qimGetYhtZhInfo",
                           "qimGetTradeMarkInfo", "qimOpenJyFunc",
                           "qimReFetchGDDM",      "qimWebKeyboardElves",
                           "qimWebSetCacheData",  "qimWebGetCacheData",
                           "qimSdxCheckUpResult", "qimSetTopbarTitle",
                           "qimGetEncryptAcc",    "qimAddZXG",
                           "qimChangeSkin",       "qimOpenSearchDialog",
                           "qimSetCustomNavIcon", "qimGotoTradeMark",
                           "qimGotoAccountCenter"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m_bridge->urlCall(WebCall(id, "{}")));
        EXPECT_EQ(Effects(), "");
    }
}

TEST_F(WebBridgeTest, EnumTradeAccAnswersOnTheNextPass) {
    Show(EPage::kOwn);
    EXPECT_FALSE(m_bridge->urlCall(WebCall("qimEnumTradeAcc", "{}", "cb", "f1")));
    // Looks at the recording directly, because Effects() would run the pass itself and hide that
    // the answer is delayed.
    EXPECT_TRUE(m_view->RecordedScripts().empty());
    NextPass();
    // Has to stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(m_view->RecordedScripts().size(), 1u);
    EXPECT_EQ(m_view->RecordedScripts()[0], "cb(\"f1\",\"qimEnumTradeAcc\",\"0\",'[]')");
    // The static method gives the bare list text; the answer above carries the same text in single
    // quotes as its fourth argument.
    EXPECT_EQ(QimWebViewHelp::enumTradeAcc(), "[]");

    // A bridge gone before the pass answers nothing.
    m_view->ClearRecordedScripts();
    EXPECT_FALSE(m_bridge->urlCall(WebCall("qimEnumTradeAcc", "{}")));
    // Drops the fixture's reference while the answer is still waiting. A pending perform that kept
    // the bridge alive, or ran without it, would show up as a script or a crash in the pass below.
    m_bridge = nullptr;
    NextPass();
    EXPECT_TRUE(m_view->RecordedScripts().empty());
}

TEST_F(WebBridgeTest, OpenUrl) {
    Show(EPage::kOwn);
    const std::string home = m_strHome;
    const std::string url8 = "http://h/页.html?a=1";
    // The page address contains a multi-byte character, so the row also shows that decoded bytes
    // reach the pop-up unchanged.
    std::string b64 = Base64(url8);
    // Position 4 lies between the first two groups of four characters. The decoder must drop the
    // blank and the star without shifting the groups after them.
    b64.insert(4, " *");  // characters outside the alphabet are skipped
    struct Row {
        const char* pszName;
        std::string weburl;
        std::string curcode;
        std::string json;
        std::string effects;
    } rows[] = {
        {"relative", "file:///x/y.html?c=1#HQIP#", "",
         R"({"OpenUrl":"a.html","OpenName":"N","OpenParam":{"UrlType":"Relative"}})",
         "popup {\"UrlType\":\"Relative\",\"OpenUrl\":\"file:///x/a.html\",\"OpenName\":\"N\","
         "\"OpenType\":\"NetURL\",\"OpenWidth\":\"1024\",\"OpenHeight\":\"622\",\"ZQSETCODE\":1,"
         "\"PARAM2\":\"0\"}\n"},
        {"relative without page address", "", "",
         R"({"OpenUrl":"a.html","OpenName":"N","OpenParam":{"UrlType":"Relative"}})", ""},
        {"relative base without slash", "nohost", "",
         R"({"OpenUrl":"a.html","OpenName":"N","OpenParam":{"UrlType":"Relative"}})", ""},
        {"absolute, native, security", "", "600000",
         R"({"OpenUrl":"b.html","OpenName":"N","OpenType":"native","OpenParam":"{\"UrlType\":\"Absolute\",\"NoEncodeURL\":\"1\"}"})",
         "popup {\"UrlType\":\"Absolute\",\"OpenUrl\":\"" + home +
             "webApp/app/b.html\",\"OpenName\":\"N\",\"OpenType\":\"LocalURL2\",\"OpenWidth\":"
             "\"1024\",\"OpenHeight\":\"622\",\"ZQCODE\":\"600000\",\"ZQSETCODE\":1,\"PARAM2\":"
             "\"100\"}\n"},
        {"remote without OpenParam", "", "", R"({"OpenUrl":"http://h/x","OpenName":"N"})",
         "popup {\"UrlType\":\"Remote\",\"OpenUrl\":\"http://h/x\",\"OpenName\":\"N\","
         "\"OpenType\":\"NetURL\",\"OpenWidth\":\"1024\",\"OpenHeight\":\"622\",\"ZQSETCODE\":1,"
         "\"PARAM2\":\"0\"}\n"},
        {"base64", "", "",
         R"({"OpenUrl":")" + b64 +
             R"(","OpenName":"N","OpenParam":{"UrlType":"Remote","EncryptType":"Base64","NoEncodeURL":"1"}})",
         "popup {\"UrlType\":\"Remote\",\"OpenUrl\":\"" + url8 +
             "\",\"OpenName\":\"N\",\"OpenType\":\"NetURL\",\"OpenWidth\":\"1024\","
             "\"OpenHeight\":\"622\",\"ZQSETCODE\":1,\"PARAM2\":\"100\"}\n"},
        {"without OpenUrl", "", "", R"({"OpenName":"N"})", ""},
        {"without OpenName", "", "", R"({"OpenUrl":"x"})", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        // Set anew for each row, as the rows share one bridge and a value left from the row before
        // would change the pop-up. The market set here is the ZQSETCODE 1 of the expected texts.
        m_bridge->m_weburl = r.weburl;
        m_bridge->curcode = r.curcode;
        m_bridge->cursetcode = 1;
        // Incomplete calls, such as those without OpenUrl or OpenName, are taken as well; they
        // differ from good ones only in having no effect.
        EXPECT_FALSE(m_bridge->urlCall(WebCall("qimOpenUrl", r.json)));
        EXPECT_EQ(Effects(), r.effects);
    }
    // None of the addresses above may raise this flag. The next test shows the address that does,
    // and what depends on it.
    EXPECT_FALSE(m_bridge->m_bxgmore_baseviewflag);
}

TEST_F(WebBridgeTest, RefreshHooksRunInPagesThatOpenedXgmore) {
    Show(EPage::kOwn);
    // Both bridges share the view, the service object and the container, so Effects() gathers the
    // output of the two together.
    tk::TRef<QimWebViewHelp> other = MakeBridge();
    EXPECT_FALSE(m_bridge->urlCall(WebCall(
        "qimOpenUrl",
        R"({"OpenUrl":"xg/xgmore.html","OpenName":"N","OpenParam":{"UrlType":"Absolute"}})")));
    EXPECT_TRUE(m_bridge->m_bxgmore_baseviewflag);
    // The flag belongs to the bridge that made the call and must not spread to others on the same
    // view.
    EXPECT_FALSE(other->m_bxgmore_baseviewflag);
    // Discards the pop-up of the opening call, which would otherwise be counted to the first row.
    Effects();
    struct Row {
        std::string json;
        std::string effects;
    } rows[] = {
        {R"({"OpenUrl":"xgmore_OnRefreshGz","OpenName":"N"})",
         "note MSG_HQ_REFMYGZ\nscript OnRefreshGz()\n"},
        {R"({"OpenUrl":"xgmore_OnRefreshGz_Gz","OpenName":"1#600000"})",
         "note MSG_HQ_REFMYGZ_GZ \"1#600000\"\nscript OnRefreshGz2('1#600000',0)\n"},
        // The name from the page goes in as a string.
        {R"({"OpenUrl":"xgmore_OnRefreshGz_Cancel","OpenName":"a');alert(1);('"})",
         "note MSG_HQ_REFMYGZ_CANCEL \"a');alert(1);('\"\nscript OnRefreshGz2('a\\');alert(1);"
         "(\\'',1)\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        // Made in the page without the flag: the flagged page refreshes.
        EXPECT_FALSE(other->urlCall(WebCall("qimOpenUrl", r.json)));
        // Exactly one script is expected per row; a second would mean that the unflagged bridge
        // refreshed as well. The last argument of OnRefreshGz2 is 0 for the _Gz form and 1 for the
        // _Cancel form. In the last row both quotes of the name come back with a backslash, so the
        // text stays one argument.
        EXPECT_EQ(Effects(), r.effects);
    }
}

// One call of each class is made from each kind of page. Except for the size call, which always
// returns true, a taken call returns false and a refused one true, hence the negated flags below.
TEST_F(WebBridgeTest, CallsAreTakenByTheOriginOfThePage) {
    const std::string sizeCall = WebCall("qimSetWebviewSize", R"({"Height":300})");
    const std::string configCall = WebCall("qimGetUIConfigInfo", R"({"ItemID":"NONE"})");
    const std::string enumCall = WebCall("qimEnumTradeAcc", "{}");
    const std::string absoluteCall = WebCall(
        "qimOpenUrl", R"({"OpenUrl":"b.html","OpenName":"N","OpenParam":{"UrlType":"Absolute"}})");
    const std::string refreshCall =
        WebCall("qimOpenUrl", R"({"OpenUrl":"xgmore_OnRefreshGz","OpenName":"N"})");
    const std::string remoteOpen =
        WebCall("qimOpenUrl", R"({"OpenUrl":"http://h/","OpenName":"N"})");
    const std::string link = "http://qim.local/breed_sz000001";
    const std::string configAnswer = "script cb(\"f1\",\"qimGetUIConfigInfo\",\"0\",'{}')\n";
    const std::string sizeMessage = "message {\"MSGTYPE\":\"ResizeWeb\",\"WEBHEIGHT\":300}\n";
    const std::string switched =
        "note MSG_OPER_SYSTEM MSGTYPE=MSG_HISTORY ZQCODE=000001 ZQSETCODE=0\nswitch 000001 0\n";
    // ZQSETCODE is 0 here because nothing in this test sets the bridge's market.
    const std::string opened =
        "popup {\"UrlType\":\"Remote\",\"OpenUrl\":\"http://h/\",\"OpenName\":\"N\",\"OpenType\":"
        "\"NetURL\",\"OpenWidth\":\"1024\",\"OpenHeight\":\"622\",\"ZQSETCODE\":0,\"PARAM2\":"
        "\"0\"}\n";
    // bQuoteData and bAccount tell which classes the page may use. A cached page has the first
    // without the second. The copy outside the home and the remote page end in the same path as
    // the own page, so matching the end of the address is not enough to qualify.
    struct Row {
        EPage ePage;
        const char* pszPage;
        bool bQuoteData;
        bool bAccount;
    } rows[] = {
        {EPage::kOwn, "own", true, true},
        {EPage::kCached, "cached", true, false},
        {EPage::kOutside, "copy outside the home", false, false},
        {EPage::kRemote, "remote", false, false},
        {EPage::kNone, "no address", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszPage);
        // The origin is that of the page in the view, so the page has to be loaded before the
        // first call of the row.
        Show(r.ePage);
        // Any page: navigation, messages, the size call.
        EXPECT_FALSE(m_bridge->urlCall(link));
        EXPECT_EQ(Effects(), switched);
        // The result is true on every page, so the message checked next is what proves that the
        // call was carried out.
        EXPECT_TRUE(m_bridge->urlCall(sizeCall));
        EXPECT_EQ(Effects(), sizeMessage);
        EXPECT_FALSE(m_bridge->urlCall(remoteOpen));
        EXPECT_EQ(Effects(), opened);
        // Quote data: own and cached pages; a refused call loads as an
        // unrecognised one.
        EXPECT_EQ(m_bridge->urlCall(configCall), !r.bQuoteData);
        EXPECT_EQ(Effects(), r.bQuoteData ? configAnswer : "");
        // Effects() is not read after the two CallTQL calls; anything they recorded would appear
        // in the comparison after the account list call.
        EXPECT_EQ(m_bridge->urlCall("qim-frame:CallTQL;;f;;WEB.echo;;%7B%7D;;cb"), !r.bQuoteData);
        // The same function with SessionType JYSession counts as an account call. On a cached page
        // the plain form above is taken and this one refused.
        EXPECT_EQ(m_bridge->urlCall("qim-frame:CallTQL;;f;;WEB.echo;;" +
                                    Encoded(R"({"SessionType":"JYSession"})") + ";;cb"),
                  !r.bAccount);
        // Accounts and trading: own pages only.
        EXPECT_EQ(m_bridge->urlCall(enumCall), !r.bAccount);
        EXPECT_EQ(Effects(),
                  r.bAccount ? "script cb(\"f1\",\"qimEnumTradeAcc\",\"0\",'[]')\n" : "");
        EXPECT_EQ(m_bridge->urlCall(absoluteCall), !r.bAccount);
        // Checks only that a pop-up was or was not made. Its full text, which contains the home
        // path, is compared in the OpenUrl test.
        EXPECT_EQ(Effects().empty(), !r.bAccount);
        EXPECT_EQ(m_bridge->urlCall(refreshCall), !r.bAccount);
        // Only the notification is expected, without a script: b.html did not raise the bridge's
        // xgmore flag, so this page has nothing to refresh.
        EXPECT_EQ(Effects(), r.bAccount ? "note MSG_HQ_REFMYGZ\n" : "");
    }
}

TEST_F(WebBridgeTest, RefusedCallsAreLoggedWithoutQuery) {
    char szLog[1024] = {};
    clibGetLogFilePath(szLog, sizeof(szLog));
    ASSERT_NE(szLog[0], '\0');
    // The log may already hold lines from other tests. Remembering its length limits the checks
    // below to what is appended from here on.
    const size_t nBefore = ScratchDir::Read(szLog).size();
    Show(EPage::kRemote);
    EXPECT_TRUE(m_bridge->urlCall(WebCall("qimEnumTradeAcc", "{}")));
    // A legacy call returns false even when it is refused, unlike the bridge call above, so the
    // log line is what shows the refusal.
    EXPECT_FALSE(m_bridge->urlCall("js-frame:Get_Ret;;1;;f;;uinfo;;%7B%7D;;cb;;ids"));
    const std::string text = ScratchDir::Read(szLog).substr(nBefore);
    // The page was loaded with "?token=SECRET#x" at the end. The logged address must stop before
    // the question mark, and the line break in the expected text proves that nothing follows it.
    EXPECT_NE(text.find("call qimEnumTradeAcc refused for page "
                        "http://qim.local/webApp/app/t/page.html\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("call Get_Ret refused"), std::string::npos) << text;
    // Searches everything appended, so it covers the line of the legacy call too.
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

TEST_F(WebBridgeTest, HostileTextsAndCallbacks) {
    Show(EPage::kOwn);
    // A callback that is no callable name gets no answer.
    for (const char* cb : {"a;alert(1)", "a(", "", "1a", "x%27", "a.b)"}) {
        SCOPED_TRACE(cb);
        // The call is still taken, so the view does not try to load the address; only the answer
        // is withheld.
        EXPECT_FALSE(m_bridge->urlCall(
            WebCall("qimGetUIConfigInfo", R"({"ItemID":"ZXCOMBO"})", Encoded(cb))));
        EXPECT_FALSE(m_bridge->urlCall(WebCall("qimEnumTradeAcc", "{}", Encoded(cb))));
        // Covers both calls at once, the immediate one and the one delayed to the next pass.
        EXPECT_EQ(Effects(), "");
    }
    // Ids and texts with quotes, line breaks, U+2028 and "</script>" arrive
    // with their value.
    const std::string form = "f\"1'</script>\\";
    // Dots are allowed in a callback name, so this path gets its answer although "a.b)" above does
    // not.
    EXPECT_FALSE(m_bridge->urlCall(
        WebCall("qimGetUIConfigInfo", R"({"ItemID":"HOSTILE"})", "app.page.got", form)));
    // No pass is needed here, since this call answers at once, unlike the account list. The loop
    // above ended each round with Effects(), so the recording holds just this script.
    ASSERT_EQ(m_view->RecordedScripts().size(), 1u);
    const std::string script = m_view->RecordedScripts()[0];
    EXPECT_EQ(script.find("</"), std::string::npos) << script;
    std::string name;
    const std::optional<std::vector<std::string>> args = AnswerArguments(script, &name);
    // Stops the test if the script does not parse, because args is dereferenced below.
    ASSERT_TRUE(args) << script;
    EXPECT_EQ(name, "app.page.got");
    ASSERT_EQ(args->size(), 4u);
    EXPECT_EQ((*args)[0], form);
    EXPECT_EQ((*args)[1], "qimGetUIConfigInfo");
    EXPECT_EQ((*args)[2], "0");
    // The fourth argument is JSON text inside a script string. AnswerArguments has removed the
    // script escapes, and this removes those of JSON.
    const platform::CValue item = qim::bridge::JsonTextToValue((*args)[3]);
    // The title ends in a backslash and the letter n, two characters. With one layer of escaping
    // too few they would turn into a line break. The literal is split after \xA8 because the d
    // would otherwise be read as another hex digit.
    EXPECT_EQ(item.Get("Title").AsText(),
              "a'b\r\nc\xE2\x80\xA8"
              "d</script>\\n");
}

TEST_F(WebBridgeTest, PagePlaceholders) {
    // The two level-two placeholders stand side by side, so "l=" is followed by one digit from
    // each: 00 or 11.
    const std::string url =
        "http://#HQIP#:#HQPORT#/p?s=#AUTOSYNCFLAG#&l=#HASLEVELTWO#"
        "#USELEVELTWO#&h=#STATUSHEIGHT#";
    // Neither a quote session nor configured addresses: the host stays.
    EXPECT_EQ(QimWebViewHelp::modifyURL(url, &m_sdk), "http://#HQIP#:#HQPORT#/p?s=0&l=00&h=20");
    m_sdk.bL2 = true;
    // Both digits follow the service object's single flag; the other values stay as they were.
    EXPECT_EQ(QimWebViewHelp::modifyURL(url, &m_sdk), "http://#HQIP#:#HQPORT#/p?s=0&l=11&h=20");
    // The flag is still set on the object, but without a service object both digits fall back to
    // 0.
    EXPECT_EQ(QimWebViewHelp::modifyURL(url, nullptr), "http://#HQIP#:#HQPORT#/p?s=0&l=00&h=20");
}

TEST_F(WebBridgeTest, AnswerForms) {
    CWebAnswer a;
    a.callback = "cb";
    a.formId = "f";
    a.funcId = "120";
    a.nFuncNo = 120;
    a.nCode = -1;
    a.text = "[[\"x</b>\xE2\x80\xA9\"]]";
    // The trade form puts the text in without quotes, as a script array, and joins two ids with a
    // colon. Even so "</" and U+2029 in the array must be escaped. value_or turns a missing script
    // into an empty string, so the test fails on the comparison instead of throwing.
    EXPECT_EQ(WebAnswerScript(EWebAnswerForm::kTrade, a).value_or(""),
              "cb(\"f\",\"120:120\",\"-1\",[[\"x<\\/b>\\u2029\"]])");
    a.text = "it's";
    // The standard form passes the text as a single-quoted string, so its apostrophe needs a
    // backslash.
    EXPECT_EQ(WebAnswerScript(EWebAnswerForm::kStandard, a).value_or(""),
              "cb(\"f\",\"120\",\"-1\",'it\\'s')");
    // The block form leaves form id, function id and code empty although the answer has them
    // filled; only the text is passed.
    EXPECT_EQ(WebAnswerScript(EWebAnswerForm::kBlock, a).value_or(""),
              "cb(\"\",\"\",\"\",'it\\'s')");
    // The empty form ignores the text too, which is still set here.
    EXPECT_EQ(WebAnswerScript(EWebAnswerForm::kEmptyBlock, a).value_or(""),
              "cb(\"\",\"\",\"\",'')");
    a.callback = "cb()";
    // A callback that is not a plain name gives no script at all, even in the form that carries no
    // data.
    EXPECT_FALSE(WebAnswerScript(EWebAnswerForm::kEmptyBlock, a));
}

}  // namespace

namespace {

// Stands in for the scroll gate and keeps the vertical delta of each wheel event in order of
// arrival.
class RecordingGate : public QimScrollWheelDelegate {
public:
    void scrollWheelIt(const tk::CEvent& e) override { deltas.push_back(e.fDeltaY); }
    std::vector<double> deltas;
};

// The wheel goes to the gate after the view, and nowhere without one.
TEST(QimWebView, WheelReachesTheScrollGate) {
    tk::TRef<QimWebView> view = tk::MakeRef<QimWebView>();
    tk::CEvent e;
    e.nType = tk::kEventScrollWheel;
    e.fDeltaY = -3;
    // Sent before a gate is set: it must do no harm and must not be passed on later.
    view->ScrollWheel(e);
    RecordingGate gate;
    view->setM_scrollgate(&gate);
    view->ScrollWheel(e);
    // The braces make a vector with the single element -3. Exactly one entry proves that the first
    // event was not kept back and that the second arrived once, with its sign.
    EXPECT_EQ(gate.deltas, std::vector<double>{-3});
}

}  // namespace
