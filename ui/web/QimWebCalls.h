// The grammar of the pages' call addresses and of the answers that go back
// into a page, shared by the page-script bridges.
//
// A page calls the program by navigating to an address of one of these
// forms (tested in this order):
//   kExternalLink  prefix "http://…" or "https://…": the rest opens in the
//                  default browser
//   kSecurityLink  prefix "breed…": switch the main window to a security
//   kF10           exactly prefix "F11": the company information
//   kPopUp         prefix "dlg…": a pop-up web window
//   kLegacyCall    "js-frame…": part0;;id;;form;;function;;args;;…;;cb;;ids
//   kBridgeCall    "qim-frame…": qim-frame:type;;form;;function;;args;;cb
//   kOther         anything else: the page loads it
// where prefix is kInternalPrefix, a host no real server uses.
//
// Answers run as one script call in the page. The callback must be a
// callable name or no answer is made; ids go in as escaped double-quoted
// strings, texts as escaped single-quoted ones, so the page receives every
// text exactly.
//
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kInternalPrefix = "http://qim.local/";

enum class EWebUrlForm : uint8_t {
    kExternalLink,
    kSecurityLink,
    kF10,
    kPopUp,
    kLegacyCall,
    kBridgeCall,
    kOther,
};

// How a page names the page it opens ("UrlType" of qimOpenUrl).
enum class EWebLinkKind : uint8_t {
    kRelative,  // beside the page's own address
    kAbsolute,  // in the home's webApp/app/
    kRemote,    // as given (also any unknown kind)
};

// Where the page that makes a call comes from.
enum class EWebPageOrigin : uint8_t {
    kOwn,     // the home's webApp/app/
    kCached,  // the home's webApp/webs/web_cache/
    kOther,   // anything else: remote pages, other files, no address
};

// Which pages may make a call.
enum class EWebCallClass : uint8_t {
    kAnyPage,    // navigation, page messages and the size call
    kQuoteData,  // quote and information data: own and cached pages
    kAccount,    // accounts and trading: own pages only
};

enum class EWebAnswerForm : uint8_t {
    kStandard,    // cb("form","function","code",'text')
    kTrade,       // cb("form","ids:number","code",array)
    kBlock,       // cb("","","",'text')
    kEmptyBlock,  // cb("","","",'')
};

EWebUrlForm WebUrlForm(std::string_view url);
// "Relative", "Absolute"; everything else is kRemote.
EWebLinkKind WebLinkKind(std::string_view text);
bool MayCall(EWebCallClass eClass, EWebPageOrigin eOrigin);

// One answer's parts; the form picks the ones it uses.
struct CWebAnswer {
    std::string callback;
    std::string formId;
    std::string funcId;   // the function id; for kTrade the function-id text
    int32_t nFuncNo = 0;  // kTrade only
    int64_t nCode = 0;    // kStandard, kTrade
    std::string text;     // kStandard, kBlock; for kTrade the JSON array text
};
// The script of the answer; none when the callback is no callable name.
std::optional<std::string> WebAnswerScript(EWebAnswerForm eForm, const CWebAnswer& answer);

// --- Texts of the call addresses ---------------------------------------------
// Every byte outside the characters a URL query may hold written "%XX".
std::string PercentEncodeQuery(std::string_view text);
