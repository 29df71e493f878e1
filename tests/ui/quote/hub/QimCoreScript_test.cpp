// The page-script translator without a web engine: addresses of pages
// turned into page messages, and the addresses that answer nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clib/LogFile.h"
#include "platform/ui/controls/WebView.h"
#include "tests/ui/quote/hub/HubDictFixture.h"
#include "ui/config/QIMLastedReviewImp.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// Passes page addresses to the hub's webView and compares the message it returns, flattened to one
// line of text, with the expected line. Address builds an address the way a page does and Describe
// flattens the result, so a table row is just an address and a text. The block file and the
// recently viewed list must be in place before the rows run, since some messages carry items from
// them. The second test checks refused commands by what they add to the log.
class QimCoreScriptTest : public HubDictTest {};

// The address of a page command with its JSON argument percent-escaped
// (every byte but letters and digits, as pages escape it).
std::string Address(const std::string& command, const std::string& json,
                    const std::string& callback = "cb") {
    // Escapes byte by byte, so "[" becomes %5B and the three UTF-8 bytes of "最" become %E6%9C%80.
    // The loop variable is unsigned because bytes from 0x80 up would be negative in a signed char,
    // and the shift would then index outside this table.
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : json) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    // After the scheme come five fields separated by ";;": callback, two fillers, command and
    // argument. The row with four fields shows that one fewer gives no message.
    return "js-frame:" + callback + ";;x;;y;;" + command + ";;" + escaped;
}

// The message as "KEY=value" lines in key order; values as JSON-like text.
std::string Describe(const std::optional<QimObjectDict>& msg) {
    // Keeps "no message" apart from a message without keys, which would give an empty text.
    if (!msg) return "nil";
    std::string out;
    for (const auto& [key, object] : *msg) {
        const CValue& v = object.value();
        out += key + "=";
        switch (v.Kind()) {
            case platform::ValueKind::kText:
                out += "'" + v.AsText() + "'";
                break;
            case platform::ValueKind::kInteger:
                out += std::to_string(v.AsInteger());
                break;
            case platform::ValueKind::kArray:
                // Only the number of items is shown, so "array2" says nothing about what the two
                // items hold.
                out += "array" + std::to_string(v.Count());
                break;
            default:
                // No row expects a "?", so a value of another kind makes its row fail.
                out += "?";
        }
        out += ";";
    }
    return out;
}

// Covers malformed addresses, the kinds of page command chosen by gntype, and values of unexpected
// types. A missing gntype acts like 0: FGN_HQPZ gives the same message with and without it.
TEST_F(QimCoreScriptTest, AddressesAndTheirMessages) {
    // Two items under HSZS, which the fixed block row gets back as array2.
    WriteHome("config/fixblock.xml",
              "<Blocks><HSZS><ITEM code=\"000001\" setcode=\"1\"/><ITEM code=\"399001\" "
              "setcode=\"0\"/></HSZS></Blocks>");
    // One reviewed security, so the recently viewed row expects array1.
    auto reviews = std::make_shared<QIMLastedReviewImp>(Home());
    CValue entry = CValue::Dictionary();
    entry.Set("ZQCODE", CValue::Text("600000"));
    entry.Set("ZQSETCODE", CValue::Integer(1));
    reviews->Review(entry);
    Core().setLastedReview(reviews);
    tk::TRef<tk::CWebView> view = tk::MakeRef<tk::CWebView>();

    // The expected title goes through the same conversion function instead of being a literal, so
    // the row follows whatever text F gives.
    const std::string hsTitle = QimUtil::F(std::string("沪深指数")).value_or("");
    // In the market list, param2 and param3 change places: "3" arrives as the integer PARAM3 and
    // "CYB" as the text PARAM2. Types are converted on the way, so 2.9 becomes 2 and the number 5
    // becomes '5'. Objects after the first in the array are ignored. A block that is not found
    // leaves PARAM0 out instead of sending an empty array. The substr(9) in the first row cuts off
    // "js-frame:", which is nine characters long.
    struct Row {
        const char* pszName;
        std::string url;
        std::string expected;
    } rows[] = {
        {"other scheme", "http://x/" + Address("Open", "[{\"gntype\":1}]").substr(9), "nil"},
        {"scheme without colon", "js-frameOpen;;a;;b;;c;;%5B%7B%7D%5D", "nil"},
        {"four fields", "js-frame:a;;b;;c;;%5B%7B%22gntype%22%3A1%7D%5D", "nil"},
        {"empty array", Address("Open", "[]"), "nil"},
        {"array of a number", Address("Open", "[1]"), "nil"},
        {"object, no array", Address("Open", "{\"gntype\":1}"), "nil"},
        {"plain path", "js-frame:cb;;x;;y;;LoadLocalFile;;data/file.txt", "nil"},
        {"broken JSON", Address("Open", "[{\"gntype\":"), "nil"},
        {"hq settings", Address("Open", "[{\"gntype\":0,\"gnid\":\"FGN_HQPZ\"}]"),
         "MSGTYPE='FGN_HQPZ';"},
        {"recently viewed",
         Address("Open", "[{\"gntype\":0,\"gnid\":\"HOME_ZJLL\",\"gnname\":\"最近\"}]"),
         "MSGTYPE='COMBHQVIEW';PARAM0=array1;PARAM1='最近';PARAM2='HK';"},
        {"index list", Address("Open", "[{\"gntype\":0,\"gnid\":\"HOME_DPZS\"}]"),
         "MSGTYPE='MULTIHQVIEW';PARAM0='" + hsTitle +
             "';PARAM1=11004;PARAM2='QimHsZS';PARAM3=0;PARAM4=14;PARAM5=1;PARAM6=1;"},
        {"other id", Address("Open", "[{\"gntype\":0,\"gnid\":\"HOME_X\"}]"), "nil"},
        {"option prompt", Address("Open", "[{\"gntype\":1,\"param3\":\"QQTX\"}]"),
         "MSGTYPE='FGN_QQTX';"},
        {"market list",
         Address("Open",
                 "[{\"gntype\":1,\"gnname\":\"创业板\",\"param1\":\"14\",\"param2\":\"3\","
                 "\"param3\":\"CYB\"},{\"gntype\":0}]"),
         "MSGTYPE='MULTIHQVIEW';PARAM0='创业板';PARAM1=14;PARAM2='CYB';PARAM3=3;PARAM4=14;"
         "PARAM5=1;PARAM6=1;"},
        {"numbers for texts",
         Address("Open", "[{\"gntype\":\"1\",\"param1\":7,\"param2\":2.9,\"param3\":5}]"),
         "MSGTYPE='MULTIHQVIEW';PARAM0='';PARAM1=7;PARAM2='5';PARAM3=2;PARAM4=14;PARAM5=1;"
         "PARAM6=1;"},
        {"gntype 2", Address("Open", "[{\"gntype\":2}]"), "nil"},
        {"gntype 3", Address("Open", "[{\"gntype\":3}]"), "nil"},
        {"gntype 4", Address("Open", "[{\"gntype\":4}]"), "nil"},
        {"gntype 6", Address("Open", "[{\"gntype\":6}]"), "nil"},
        {"no gntype", Address("Open", "[{\"gnid\":\"FGN_HQPZ\"}]"), "MSGTYPE='FGN_HQPZ';"},
        {"fixed block",
         Address("Open", "[{\"gntype\":5,\"param1\":\"HSZS\",\"gnname\":\"n\",\"param3\":\"p\"}]"),
         "MSGTYPE='COMBHQVIEW';PARAM0=array2;PARAM1='n';PARAM2='p';"},
        {"no such block",
         Address("Open", "[{\"gntype\":5,\"param1\":\"NONE\",\"gnname\":\"n\",\"param3\":\"p\"}]"),
         "MSGTYPE='COMBHQVIEW';PARAM1='n';PARAM2='p';"},
        {"block name that is a query",
         Address("Open", "[{\"gntype\":5,\"param1\":\"HSZS|//*\",\"gnname\":\"n\"}]"),
         "MSGTYPE='COMBHQVIEW';PARAM1='n';PARAM2='';"},
        {"gntype 21",
         Address("Open",
                 "[{\"gntype\":21,\"gnname\":\"g\",\"param1\":\"blk\",\"param2\":\"12\","
                 "\"param3\":\"p3\"}]"),
         "MSGTYPE='MULTIHQVIEW';PARAM0='g';PARAM1=12;PARAM2='p3';PARAM3=1;PARAM4=14;PARAM5=1;"
         "PARAM6=1;PARMA7='blk';"},
        // A local file for a page that is no page of the web folder: nothing.
        {"local file", Address("LoadLocalFile", "[{}]"), "nil"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        // Comparing the whole text also catches a parameter too many, not just a wrong or missing
        // one.
        EXPECT_EQ(Describe(Core().webView(view.get(), r.url)), r.expected);
    }

    // The recently viewed list is answered without it when there is none.
    Core().setLastedReview(nullptr);
    // PARAM0 is absent, not array0, and the missing gnname gives an empty PARAM1.
    EXPECT_EQ(Describe(Core().webView(view.get(),
                                      Address("Open", "[{\"gntype\":0,\"gnid\":\"HOME_ZJLL\"}]"))),
              "MSGTYPE='COMBHQVIEW';PARAM1='';PARAM2='HK';");
}

// A refused local-file command runs nothing and leaves a line in the log.
TEST_F(QimCoreScriptTest, RefusedLocalFileIsLogged) {
    char szLog[1024] = {};
    clibGetLogFilePath(szLog, sizeof(szLog));
    // Without a path the reads below would have no log to look at, so the test stops here.
    ASSERT_NE(szLog[0], '\0');
    // The log may already hold lines from earlier work. Its size is kept so that the checks look
    // just at what this test adds.
    const size_t nBefore = ScratchDir::Read(szLog).size();
    tk::TRef<tk::CWebView> view = tk::MakeRef<tk::CWebView>();
    // The page gets an http address with a query and a fragment, so it is no page of the web
    // folder and its address has parts whose logging can be checked.
    view->LoadHtmlString("<p>x</p>", "http://127.0.0.1:1/page.html?token=SECRET#part");
    EXPECT_FALSE(Core().webView(view.get(), Address("LoadLocalFile", "[{}]")).has_value());
    // The second way to be refused: with no view there is no page to judge, and the log gives a
    // reason of its own.
    EXPECT_FALSE(Core().webView(nullptr, Address("LoadLocalFile", "[{}]")).has_value());
    const std::string text = ScratchDir::Read(szLog).substr(nBefore);
    EXPECT_NE(text.find("LoadLocalFile refused (page outside the web folder) for page "
                        "http://127.0.0.1:1/page.html"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("LoadLocalFile refused (no view)"), std::string::npos) << text;
    // The page is logged by its address up to the path. The query may carry a page's private
    // values and must not appear anywhere in the new lines.
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

}  // namespace
