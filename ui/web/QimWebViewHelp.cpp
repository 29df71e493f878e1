// The bridge's address forms and the "WebCall" table.
#include "ui/web/QimWebViewHelp.h"

#include <cstring>

#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/shell/sdk/QimWebAddress.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/widgets/QimSharedCore.h"

using platform::CValue;
using qimpage::SplitText;
using qimpage::ValueText;

namespace {

// The head ends in the colon, so the text after it starts right at the call name.
constexpr std::string_view kLegacyHead = "js-frame:";
constexpr std::string_view kPartSeparator = ";;";
// The least number of parts for both call grammars, which index up to part 4. A shorter legacy
// call is dropped with false, a shorter bridge call returns true.
constexpr size_t kCallParts = 5;
// Both folders are appended straight to the home path, which therefore has to end in a separator.
constexpr const char* kOwnFolder = "webApp/app/";
constexpr const char* kCachedFolder = "webApp/webs/web_cache/";
constexpr const char* kXgmorePage = "xgmore.html";
constexpr const char* kDefaultPopUpWidth = "1024";
constexpr const char* kDefaultPopUpHeight = "622";
constexpr size_t kExchangeCodeLength = 6;

CValue Text(std::string_view s) {
    return CValue::Text(s);
}

// The text after key up to the next "&" (or the end); none without the key.
std::optional<std::string> ValueAfter(const std::string& text, std::string_view key) {
    // The first occurrence of the key counts, and the key should bring its own "&" and "=". In
    // "a&qimmyiewidth=800&b" the key "&qimmyiewidth=" gives "800". With no further "&" the length
    // wraps to a huge count, which substr cuts at the end of the text. A key with nothing behind
    // it gives an empty string, not none, so a caller's value_or default covers only a missing
    // key.
    const size_t n = text.find(key);
    if (n == std::string::npos) return std::nullopt;
    const size_t nStart = n + key.size();
    return text.substr(nStart, text.find('&', nStart) - nStart);
}

// A JSON object given as an object or as its text; null otherwise.
CValue ObjectArgument(const CValue& v) {
    // Pages send such arguments either as a nested object or as a string holding JSON. Callers see
    // one form, and anything else, including text that parses to an array or a number, becomes
    // null.
    if (v.IsDictionary()) return v;
    if (v.Kind() == platform::ValueKind::kText) {
        CValue parsed = qim::bridge::JsonTextToValue(v.AsText());
        if (parsed.IsDictionary()) return parsed;
    }
    return CValue();
}

// The address without its query and fragment, which may carry tokens.
std::string LoggedAddress(const std::string& url) {
    // Without either character the search gives npos and substr keeps the whole address.
    return url.substr(0, url.find_first_of("?#"));
}

// A "CallTQL" argument object naming the trading session.
bool IsTradingSessionCall(const std::string& argText) {
    const CValue args = qim::bridge::JsonTextToValue(argText);
    return args.IsDictionary() && args.Get("SessionType").AsText() == "JYSession";
}

// Falls back to the application's second delegate slot when the first holds no object of this
// type. The result is null when neither does, which is why users of m_appDelegate test it first.
QIMCoreSDKDelegate* RunningAppDelegate() {
    tk::CApplication& app = tk::CApplication::Shared();
    auto* p = dynamic_cast<QIMCoreSDKDelegate*>(app.ApplicationDelegate());
    return p != nullptr ? p : dynamic_cast<QIMCoreSDKDelegate*>(app.Delegate());
}

}  // namespace

// One "WebCall" bridge call as the table's functions take it.
struct QimWebViewHelp::CBridgeCall {
    DSWebParam param;  // form id, function id, callback
    CValue args;       // the argument object; null when none parsed
};

// BridgeCall searches this table from the top and stops at the first matching name, so names must
// be unique. The class is checked before the function runs. An entry that uses CallScheduled also
// needs a row in that function's own method list, or the call is accepted and nothing is
// scheduled.
const QimWebViewHelp::CCallEntry QimWebViewHelp::kCallTable[] = {
    // qimOpenUrl decides its class by what it opens.
    {"qimOpenUrl", EWebCallClass::kAnyPage, &QimWebViewHelp::CallOpenUrl},
    {"qimJymxClickItem", EWebCallClass::kAnyPage, &QimWebViewHelp::CallJymxClickItem},
    {"qimOpenPDF", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothingLoad},
    {"qimOpenNativeModule", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimLoginTrade", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimQuitTrade", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimGetLocation", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimCallTel", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimOpenPwdDialog", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimOpenDialog", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimChangeCurAcc", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimJumpPage", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimBottomBarVisibility", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"ReturnToSuperior", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimFlushJYLockTime", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimCloseLoginTrade", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimEnumTradeAcc", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimIsTradeLocked", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimGetRegTel", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimGetZxgList", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimGetPulQimID", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimGetYhtZhInfo", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimGetTradeMarkInfo", EWebCallClass::kAccount, &QimWebViewHelp::CallScheduled},
    {"qimOpenJyFunc", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimXgslReq", EWebCallClass::kQuoteData, &QimWebViewHelp::CallXgslReq},
    {"qimYhtLogin", EWebCallClass::kAnyPage, &QimWebViewHelp::CallYht},
    {"qimYhtQuit", EWebCallClass::kAnyPage, &QimWebViewHelp::CallYht},
    {"qimSetBadgeNum", EWebCallClass::kAnyPage, &QimWebViewHelp::CallSetBadgeNum},
    {"qimReFetchGDDM", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimWebKeyboardElves", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimSdxCheckUp", EWebCallClass::kAnyPage, &QimWebViewHelp::CallSdxCheckUp},
    {"qimWebSetCacheData", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimWebGetCacheData", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimSdxCheckUpResult", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimSetTopbarTitle", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimGetEncryptAcc", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimGetUIConfigInfo", EWebCallClass::kQuoteData, &QimWebViewHelp::CallGetUIConfigInfo},
    {"qimAddZXG", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimChangeSkin", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimOpenSearchDialog", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimSetCustomNavIcon", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimGotoTradeMark", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimGotoAccountCenter", EWebCallClass::kAnyPage, &QimWebViewHelp::CallNothing},
    {"qimSetWebviewSize", EWebCallClass::kAnyPage, &QimWebViewHelp::CallSetWebviewSize},
};

QimWebViewHelp::QimWebViewHelp(QIMCoreSDKDelegate* pAppDelegate)
    : m_appDelegate(pAppDelegate != nullptr ? pAppDelegate : RunningAppDelegate()) {
    TK_CHECK_MAIN_THREAD();
    // Without a shared core m_custom keeps its initial value.
    if (QIMCoreSDKDelegateios* pHub = QimSharedCore()) m_custom = pHub->GetCustomSetting();
    // g_pHqComm is not a copy per helper: each helper built with a delegate overwrites the value
    // left by the one before.
    if (m_appDelegate != nullptr) g_pHqComm = m_appDelegate->pHqComm();
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // The three observers capture the bare this pointer, so the destructor has to remove them
    // before the object is gone. They let a refresh asked for on one page reach the helpers of
    // other pages.
    center.AddObserver(this, kRefreshAll, nullptr,
                       [this](const tk::CNotification&) { OnRefMyGz(); });
    center.AddObserver(this, kRefreshFollowed, nullptr,
                       [this](const tk::CNotification& n) { OnRefMyGz_Gz(n); });
    center.AddObserver(this, kRefreshCancelled, nullptr,
                       [this](const tk::CNotification& n) { OnRefMyGz_Cancel(n); });
}

QimWebViewHelp::~QimWebViewHelp() {
    // Removes all three observers at once, as they were registered under this. The next line drops
    // calls that Schedule queued and that have not run yet.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
}

// Sorts the address by its form and hands it to one handler. False means the address was consumed
// here as a command; true leaves it to the caller as an ordinary address, which is also the result
// for a form not listed.
bool QimWebViewHelp::urlCall(const std::string& url) {
    TK_CHECK_MAIN_THREAD(true);
    switch (WebUrlForm(url)) {
        case EWebUrlForm::kExternalLink:
            return OpenExternalLink(url);
        case EWebUrlForm::kSecurityLink:
            return OpenSecurityLink(url);
        case EWebUrlForm::kF10:
            tk::CNotificationCenter::Default().Post("ACTION_F10");
            return false;
        case EWebUrlForm::kPopUp:
            return OpenPopUp(url);
        case EWebUrlForm::kLegacyCall:
            return LegacyCall(url);
        case EWebUrlForm::kBridgeCall:
            return BridgeCall(url);
        case EWebUrlForm::kOther:
            break;
    }
    return true;
}

EWebPageOrigin QimWebViewHelp::PageOrigin() const {
    const tk::TRef<QimWebView> view = webview.Get();
    // With no web view there is no page to judge, so the answer is the least privileged origin.
    if (!view) return EWebPageOrigin::kOther;
    std::string home = QimUtil::GetHomePath();
    // A known origin is reused only while both the page address and the home path are unchanged.
    // kOther is never served from here, so a page that was not recognised is tested again on the
    // next call.
    if (m_eKnownOrigin != EWebPageOrigin::kOther && view->Url() == m_originUrl &&
        home == m_originHome)
        return m_eKnownOrigin;
    EWebPageOrigin eOrigin = EWebPageOrigin::kOther;
    // The shipped folder is tested before the cache folder, and a page in neither stays kOther.
    if (qimpage::IsOwnPage(*view, home + kOwnFolder)) {
        eOrigin = EWebPageOrigin::kOwn;
    } else if (qimpage::IsOwnPage(*view, home + kCachedFolder)) {
        eOrigin = EWebPageOrigin::kCached;
    }
    m_eKnownOrigin = eOrigin;
    // The address and home are stored only with a recognised origin, because the shortcut above
    // ignores them for kOther.
    if (eOrigin != EWebPageOrigin::kOther) {
        m_originUrl = view->Url();
        m_originHome = std::move(home);
    }
    return eOrigin;
}

bool QimWebViewHelp::Allowed(EWebCallClass eClass, std::string_view what) const {
    // Calls open to any page pass without working out the page origin. The others depend on the
    // origin at the moment of the call, so this has to be asked before the call's work starts.
    if (eClass == EWebCallClass::kAnyPage || MayCall(eClass, PageOrigin())) return true;
    const tk::TRef<QimWebView> view = webview.Get();
    const std::string page = view ? LoggedAddress(view->Url()) : std::string("(none)");
    // The name is a string_view and need not end in NUL, so its length is passed along with it.
    clibLogFile("web bridge: call %.*s refused for page %s\n", static_cast<int>(what.size()),
                what.data(), page.c_str());
    return false;
}

bool QimWebViewHelp::OpenExternalLink(const std::string& url) {
    // Cuts by length without searching, so the address must start with the prefix; urlCall comes
    // here only for addresses classified as external links.
    QimOpenWebAddress(url.substr(kInternalPrefix.size()));
    return false;
}

// Reads market and code from the text after "breed_", trying the forms in a fixed order:
// "1#x600000" gives market 1 and code 600000, "sz000001" market 0, "sh600000" market 1, and
// "1600000" takes its first digit as the market. The "#" form goes first because its text could
// also match a later form. Every path returns false, whether or not a security was opened.
bool QimWebViewHelp::OpenSecurityLink(const std::string& url) {
    const std::string head = std::string(kInternalPrefix) + "breed_";
    const size_t nHead = url.find(head);
    if (nHead == std::string::npos) return false;
    const std::string text = url.substr(nHead + head.size());
    int32_t nMarket = 0;
    std::string code;
    size_t n;
    if ((n = text.find('#')) != std::string::npos) {
        // The character right after "#" is skipped.
        if (n + 2 > text.size()) return false;
        nMarket = qimcfg::TextInt32(std::string_view(text).substr(0, n));
        code = text.substr(n + 2);
    } else if ((n = text.find("sz")) != std::string::npos) {
        code = text.substr(n + 2);
    } else if ((n = text.find("sh")) != std::string::npos) {
        nMarket = 1;
        code = text.substr(n + 2);
    } else if (text.size() >= 2 && (text[0] == '-' || text[0] == '0' || text[0] == '1')) {
        nMarket = text[0] == '-' ? -1 : text[0] - '0';
        code = text.substr(1);
    } else {
        return false;
    }
    // Catches forms with nothing after the market, such as "sz" alone or "0#x".
    if (code.empty()) return false;
    // Without a delegate, markets 0 to 2 count as exchange markets. The unsigned cast turns -1
    // into 4294967295, so one comparison also rules out negative markets.
    const bool bExchange = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nMarket)
                                                    : static_cast<uint32_t>(nMarket) < 3;
    // Counts characters, not bytes, and applies to exchange markets only; codes of other markets
    // may have another length.
    if (bExchange && Utf8CharCount(code) != kExchangeCodeLength) return false;
    // The notification goes out even without a delegate; only the direct switch below needs one.
    tk::CNotificationCenter::Default().Post("MSG_OPER_SYSTEM", nullptr,
                                            tk::CUserInfo{{"MSGTYPE", std::string("MSG_HISTORY")},
                                                          {"ZQCODE", code},
                                                          {"ZQSETCODE", std::to_string(nMarket)}});
    if (m_appDelegate != nullptr) m_appDelegate->SWitchGg(code, nMarket);
    return false;
}

bool QimWebViewHelp::OpenPopUp(const std::string& url) {
    // The whole address is decoded before it is cut, so the keys are found even when the page sent
    // "&" and "=" percent-encoded.
    const std::string decoded = qimpage::PercentDecoded(url);
    const std::string head = std::string(kInternalPrefix) + "dlg";
    const size_t nHead = decoded.find(head);
    if (nHead == std::string::npos) return false;
    const size_t nAfter = nHead + head.size();
    constexpr std::string_view kTitleKey = "&qimmyietitle=";
    const size_t nTitle = decoded.find(kTitleKey);
    std::string target, title;
    // A title key counts only when some target text stands before it. For
    // "dlgnews.html?id=5&qimmyietitle=News&qimmyiewidth=800" the target is "news.html?id=5", the
    // title "News" and the width "800". Without the key the target runs to the end of the text.
    if (nTitle != std::string::npos && nTitle > nAfter) {
        target = decoded.substr(nAfter, nTitle - nAfter);
        title = ValueAfter(decoded, kTitleKey).value_or("");
    } else {
        target = decoded.substr(nAfter);
        title = "资讯";
    }
    CValue page = CValue::Dictionary();
    page.Set("UrlType", Text("Relative"));
    // The target was decoded above, so it is encoded again here. PARAM2 is then "100", the value
    // CallOpenUrl sends when a page asks for no encoding.
    page.Set("OpenUrl", Text(PercentEncodeQuery(target)));
    page.Set("OpenName", Text(title));
    page.Set("OpenType", Text("NetURL"));
    page.Set("OpenWidth", Text(ValueAfter(decoded, "&qimmyiewidth=").value_or(kDefaultPopUpWidth)));
    page.Set("OpenHeight",
             Text(ValueAfter(decoded, "&qimmyieheight=").value_or(kDefaultPopUpHeight)));
    page.Set("PARAM2", Text("100"));
    if (m_appDelegate != nullptr) m_appDelegate->PopDetailWebView(page);
    return false;
}

bool QimWebViewHelp::LegacyCall(const std::string& url) {
    const size_t nHead = url.find(kLegacyHead);
    if (nHead == std::string::npos) return false;
    // Splitting comes before decoding, so a ";;" that is percent-encoded inside an argument does
    // not add a part.
    const std::vector<std::string> parts =
        SplitText(std::string_view(url).substr(nHead + kLegacyHead.size()), kPartSeparator);
    if (parts.size() < kCallParts) return false;
    const std::string& name = parts[0];
    const std::string& function = parts[3];
    // The callback and the function ids are counted from the end, the other fields from the start.
    // With seven parts the arguments are part 4, the callback part 5 and the function ids part 6.
    const std::string callback = qimpage::PercentDecoded(parts[parts.size() - 2]);
    // Any name but "Get_Ret" asks for an XML block, with the block name in the function field and
    // the call name passed on as second argument. It needs only the quote data class, while
    // "Get_Ret" needs the account class.
    if (name != "Get_Ret") {
        // A web engine hands on the block name percent-encoded (an address
        // holds ASCII only); a name as it is stays unchanged.
        if (Allowed(EWebCallClass::kQuoteData, "XML block"))
            GetXmlBlock(qimpage::PercentDecoded(function), name);
        return false;
    }
    if (!Allowed(EWebCallClass::kAccount, name)) return false;
    const int32_t nCallbackId = qimcfg::TextInt32(parts[1]);
    const std::string& formId = parts[2];
    const std::string funcIds = qimpage::PercentDecoded(parts.back());
    if (function == "uinfo") {
        QimJyCoreV2* pCore = QimJyCoreV2::Installed();
        // The local pointer holds the client for the whole call, as handleCallUinfo gets only the
        // bare pointer. The web view's temporary reference likewise lasts until the end of that
        // statement.
        const QimTC50ClientInfoPtr client =
            pCore != nullptr ? pCore->GetActiveClient(hostType) : nullptr;
        handleCallUinfo(name, nCallbackId, formId, function, callback, client.get(),
                        webview.Get().get(), m_appDelegate, hostType);
        return false;
    }
    const CValue args = qim::bridge::JsonTextToValue(qimpage::PercentDecoded(parts[4]));
    // Host type 4 takes the function as text, as it was sent; the other host types take it as a
    // number.
    if (hostType == 4) {
        handleQQCall(name, nCallbackId, formId, function, args, callback, funcIds);
    } else {
        handleCall(name, nCallbackId, formId, qimcfg::TextInt32(function), args, callback, funcIds);
    }
    return false;
}

bool QimWebViewHelp::BridgeCall(const std::string& url) {
    // The expected shape is "qim-frame:WebCall;;form;;qimOpenUrl;;{...};;callback". It is split
    // while still encoded, and each field is decoded afterwards, so encoded separators inside the
    // JSON do not shift the fields. The form and function ids are used as sent.
    const std::vector<std::string> parts = SplitText(url, kPartSeparator);
    if (parts.size() < kCallParts) return true;
    const std::vector<std::string> head = SplitText(qimpage::PercentDecoded(parts[0]), ":");
    if (head.size() < 2) return true;
    const std::string& type = head[1];
    CBridgeCall call;
    call.param.formId = parts[1];
    call.param.funcId = parts[2];
    call.param.callBackFun = qimpage::PercentDecoded(parts[4]);
    // Line breaks inside JSON strings would not parse.
    std::string argText = qimpage::PercentDecoded(parts[3]);
    // The pair has to go first: after the single "\n" replacement a "\r\n" would leave a stray
    // "\r" in front of the "<br>".
    ReplaceAll(argText, "\r\n", "<br>");
    ReplaceAll(argText, "\n", "<br>");
    ReplaceAll(argText, "\t", "&nbsp;&nbsp;");
    if (type == "CallTQL") {
        // A call on the trading session reaches the customer's account.
        const EWebCallClass eClass =
            IsTradingSessionCall(argText) ? EWebCallClass::kAccount : EWebCallClass::kQuoteData;
        // A refused call returns true, the same result as an unknown call type or name.
        if (!Allowed(eClass, type)) return true;
        CallTQL(call.param, argText);
        return false;
    }
    if (type != "WebCall") return true;
    call.args = qim::bridge::JsonTextToValue(argText);
    // Handlers can count on args being either an object or null; arrays and plain values are
    // dropped here.
    if (!call.args.IsDictionary()) call.args = CValue();
    for (const CCallEntry& entry : kCallTable) {
        if (entry.id != call.param.funcId) continue;
        if (!Allowed(entry.eClass, entry.id)) return true;
        return (this->*entry.fn)(call);
    }
    return true;
}

void QimWebViewHelp::PushPageMessage(const CValue& msg) {
    // Messages for the window are lost without a vcdelegate, and the calls that send them still
    // return as usual.
    if (vcdelegate != nullptr) vcdelegate->OnPushVC(msg);
}

bool QimWebViewHelp::CallOpenUrl(const CBridgeCall& call) {
    const CValue* pUrl = call.args.Find("OpenUrl");
    const CValue* pName = call.args.Find("OpenName");
    // Pages always send both; a call without them is dropped.
    if (pUrl == nullptr || pName == nullptr) return false;
    std::string openUrl = ValueText(*pUrl);
    const std::string name = ValueText(*pName);
    // Three reserved OpenUrl values open nothing: they become notifications that reach the helpers
    // observing them, this one included. The last two carry OpenName as data, which ends up as the
    // first argument of the page's OnRefreshGz2.
    const char* pszRefresh = openUrl == "xgmore_OnRefreshGz"          ? kRefreshAll
                             : openUrl == "xgmore_OnRefreshGz_Gz"     ? kRefreshFollowed
                             : openUrl == "xgmore_OnRefreshGz_Cancel" ? kRefreshCancelled
                                                                      : nullptr;
    if (pszRefresh != nullptr) {
        if (!Allowed(EWebCallClass::kAccount, openUrl)) return true;
        // Comparing pointers is enough here, because pszRefresh was set from these same constants.
        if (pszRefresh == kRefreshAll) {
            tk::CNotificationCenter::Default().Post(pszRefresh);
        } else {
            tk::CNotificationCenter::Default().Post(pszRefresh, nullptr, Text(name));
        }
        return false;
    }
    // These defaults hold only when OpenParam is missing or is not an object. Any object replaces
    // the kind, even one without UrlType.
    std::string kind = "Remote";
    bool bNoEncode = false;
    const CValue param = ObjectArgument(call.args.Get("OpenParam"));
    if (!param.IsNull()) {
        kind = ValueText(param.Get("UrlType"));
        bNoEncode = ValueText(param.Get("NoEncodeURL")) == "1";
        if (ValueText(param.Get("EncryptType")) == "Base64") {
            // The extra byte gives the decoder a real buffer even for an empty address. A result
            // of zero or less leaves openUrl empty instead of keeping the encoded text.
            std::vector<unsigned char> bytes(openUrl.size() + 1);
            const long n = Base64DecodeInPlace(openUrl.data(), bytes.data(), bytes.size());
            openUrl.assign(reinterpret_cast<const char*>(bytes.data()),
                           n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    std::string target;
    switch (WebLinkKind(kind)) {
        case EWebLinkKind::kRelative: {
            // A relative link needs the address of the current page; without one the call is
            // dropped.
            if (m_weburl.empty()) return false;
            std::string base = modifyURL(m_weburl, m_appDelegate);
            // The query goes first because it may contain slashes that would mislead the search
            // for the last one. From "a/b.html?x=/y" and "c.html" the target becomes "a/c.html";
            // cut the other way round it would be "a/b.html?x=/c.html".
            base = base.substr(0, base.find('?'));
            const size_t nSlash = base.rfind('/');
            if (nSlash == std::string::npos) return false;
            target = base.substr(0, nSlash) + "/" + openUrl;
            break;
        }
        case EWebLinkKind::kAbsolute:
            // The class depends on the link kind, known only at this point, so the table lists
            // qimOpenUrl as open to any page and the stricter check is made here.
            if (!Allowed(EWebCallClass::kAccount, "qimOpenUrl Absolute")) return true;
            target = QimUtil::GetHomePath() + kOwnFolder + openUrl;
            // Marks this helper as belonging to the page that opened xgmore. The three refresh
            // observers run their script only in helpers with this flag.
            if (target.find(kXgmorePage) != std::string::npos) m_bxgmore_baseviewflag = true;
            break;
        case EWebLinkKind::kRemote:
            target = openUrl;
            break;
    }
    CValue page = CValue::Dictionary();
    page.Set("UrlType", Text(kind));
    page.Set("OpenUrl", Text(target));
    page.Set("OpenName", Text(name));
    page.Set("OpenType",
             Text(ValueText(call.args.Get("OpenType")) == "native" ? "LocalURL2" : "NetURL"));
    page.Set("OpenWidth", Text(kDefaultPopUpWidth));
    page.Set("OpenHeight", Text(kDefaultPopUpHeight));
    // The code is sent only when one is set, while the market number always goes along.
    if (!curcode.empty()) page.Set("ZQCODE", Text(curcode));
    page.Set("ZQSETCODE", CValue::Integer(static_cast<int64_t>(cursetcode)));
    page.Set("PARAM2", Text(bNoEncode ? "100" : "0"));
    if (m_appDelegate != nullptr) m_appDelegate->PopDetailWebView(page);
    return false;
}

bool QimWebViewHelp::CallJymxClickItem(const CBridgeCall& call) {
    const CValue* pFlag = call.args.Find("BSFlag");
    const CValue* pTime = call.args.Find("Time");
    // Both fields are required and are passed on with the value types the page used.
    if (pFlag == nullptr || pTime == nullptr) return false;
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", Text("JYMXITEMCLICK"));
    msg.Set("BSFlag", *pFlag);
    msg.Set("Time", *pTime);
    PushPageMessage(msg);
    return false;
}

bool QimWebViewHelp::CallScheduled(const CBridgeCall& call) {
    using Method = void (QimWebViewHelp::*)(const DSWebParam&);
    // Has to stay in step with the CallScheduled rows of kCallTable. An id missing here schedules
    // nothing and still returns false.
    static const std::pair<std::string_view, Method> kMethods[] = {
        {"qimEnumTradeAcc", &QimWebViewHelp::qimEnumTradeAcc},
        {"qimIsTradeLocked", &QimWebViewHelp::qimIsTradeLocked},
        {"qimGetRegTel", &QimWebViewHelp::qimGetRegTel},
        {"qimGetZxgList", &QimWebViewHelp::qimGetZxgList},
        {"qimGetPulQimID", &QimWebViewHelp::qimGetPulQimID},
        {"qimGetYhtZhInfo", &QimWebViewHelp::qimGetYhtZhInfo},
        {"qimGetTradeMarkInfo", &QimWebViewHelp::qimGetTradeMarkInfo},
    };
    for (const auto& [id, pfn] : kMethods)
        if (id == call.param.funcId) Schedule(pfn, call.param);
    return false;
}

void QimWebViewHelp::Schedule(void (QimWebViewHelp::*pfn)(const DSWebParam&),
                              const DSWebParam& param) {
    tk::TWeakRef<QimWebViewHelp> weak(this);
    // The delay of 0 moves the work to a later turn of the run loop, so urlCall returns before the
    // method runs. The closure holds its own copy of the record, since the caller's CBridgeCall is
    // gone by then. The weak reference turns the call into nothing if the helper has been
    // destroyed, and the reference taken inside keeps it alive while the method runs.
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak, pfn, param] {
        if (tk::TRef<QimWebViewHelp> p = weak.Get()) (p.get()->*pfn)(param);
    });
}

bool QimWebViewHelp::CallXgslReq(const CBridgeCall& call) {
    const CValue* pParam = call.args.Find("OpenParam");
    if (pParam == nullptr) return false;
    // OpenParam may be an object or JSON text; Target is read from either.
    GetXGNum(call.param, ValueText(ObjectArgument(*pParam).Get("Target")));
    return false;
}

bool QimWebViewHelp::CallYht(const CBridgeCall& call) {
    CValue msg = CValue::Dictionary();
    // The function id itself is the message type, so one function serves both qimYhtLogin and
    // qimYhtQuit.
    msg.Set("MSGTYPE", Text(call.param.funcId));
    PushPageMessage(msg);
    return false;
}

bool QimWebViewHelp::CallSetBadgeNum(const CBridgeCall& call) {
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", Text("qimSetBadgeNum"));
    msg.Set("PARAM0", CValue::Integer(qimcfg::EntryInt32(call.args.Get("BadgeNum"))));
    PushPageMessage(msg);
    return false;
}

bool QimWebViewHelp::CallSdxCheckUp(const CBridgeCall& call) {
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", Text("qimSdxCheckUp"));
    // The whole call record travels with the message, so the receiver has the form id, function id
    // and callback needed for an answer. PARAM1 is left out when the page's arguments were not an
    // object.
    msg.Set("PARAM0", call.param.ToValue());
    if (!call.args.IsNull()) msg.Set("PARAM1", call.args);
    PushPageMessage(msg);
    return false;
}

bool QimWebViewHelp::CallGetUIConfigInfo(const CBridgeCall& call) {
    // The item starts as an empty object and stays so without a delegate, a configuration or a
    // match. The answer is sent in any case, so the page is not left waiting.
    CValue item = CValue::Dictionary();
    FrameConfigInfo* pConfig = m_appDelegate != nullptr ? m_appDelegate->fci() : nullptr;
    const QimItemRef found =
        pConfig != nullptr ? pConfig->GetUIItem(ValueText(call.args.Get("ItemID"))) : nullptr;
    if (found) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"ID", &found->itemID()},         {"Title", &found->title()},
            {"Type", &found->type()},         {"RunTag", &found->runTag()},
            {"RunParam", &found->preParam()}, {"PreIf", &found->preIf()},
        };
        // Empty fields are left out, so the page has to treat a missing key as empty.
        for (const auto& [key, pValue] : fields)
            if (!pValue->empty()) item.Set(key, Text(*pValue));
    }
    std::string text = qim::bridge::ValueToJsonText(item);
    // Keeps the JSON on a single line for the answer script.
    ReplaceAll(text, "\n", "");
    Answer(EWebAnswerForm::kStandard,
           {call.param.callBackFun, call.param.formId, call.param.funcId, 0, 0, text});
    return false;
}

bool QimWebViewHelp::CallSetWebviewSize(const CBridgeCall& call) {
    const CValue* pHeight = call.args.Find("Height");
    if (pHeight == nullptr) return true;
    // The helper stores the height as a number, while the message carries the page's own value
    // unconverted. Both exits return true, unlike the other handlers that send a message to the
    // window.
    nwebheight = qimcfg::EntryInt32(*pHeight);
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", Text("ResizeWeb"));
    msg.Set("WEBHEIGHT", *pHeight);
    PushPageMessage(msg);
    return true;
}

// Fills the placeholders in a copy of the address. Without a delegate the flags become "0" and the
// host placeholders stay as they are.
std::string QimWebViewHelp::modifyURL(const std::string& url, QIMCoreSDKDelegate* pDelegate) {
    TK_CHECK_MAIN_THREAD(url);
    std::string out = url;
    SessionMgrBridge* pSession = pDelegate != nullptr ? pDelegate->GetSessionMgr() : nullptr;
    if (pSession != nullptr) {
        const CValue addr = pSession->GetCurentConnectAddr(0);
        std::string ip = ValueText(addr.Get("ip"));
        std::string port = ValueText(addr.Get("port"));
        // If either half of the connected address is missing, both are taken from the first
        // configured host, so ip and port are never mixed from two sources. If that pair is
        // incomplete too, #HQIP# and #HQPORT# remain in the result.
        if (ip.empty() || port.empty()) {
            const CValue hosts = pSession->GetCfgAddr("100");
            const CValue first = hosts.IsArray() && hosts.Count() > 0 ? hosts.At(0) : CValue();
            ip = ValueText(first.Get("ip"));
            port = ValueText(first.Get("port"));
        }
        if (!ip.empty() && !port.empty()) {
            ReplaceAll(out, "#HQIP#", ip);
            ReplaceAll(out, "#HQPORT#", port);
        }
    }
    const ControllerCustomSetting* pSettings =
        pDelegate != nullptr ? pDelegate->GetControllerCustomSetting() : nullptr;
    ReplaceAll(out, "#AUTOSYNCFLAG#",
               pSettings != nullptr && pSettings->nCloudSyncType() == 2 ? "1" : "0");
    const char* pszL2 = pDelegate != nullptr && pDelegate->GetL2Hqflag() ? "1" : "0";
    // Both placeholders get the same flag.
    ReplaceAll(out, "#HASLEVELTWO#", pszL2);
    ReplaceAll(out, "#USELEVELTWO#", pszL2);
    ReplaceAll(out, "#STATUSHEIGHT#", "20");
    return out;
}

void QimWebViewHelp::OnRefMyGz() {
    TK_CHECK_MAIN_THREAD();
    if (m_bxgmore_baseviewflag) RunScript("OnRefreshGz()");
}

void QimWebViewHelp::OnRefMyGz_Gz(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (m_bxgmore_baseviewflag)
        RunScript("OnRefreshGz2('" + qimpage::EscapeSingleQuoted(ValueText(n.data)) + "',0)");
}

void QimWebViewHelp::OnRefMyGz_Cancel(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (m_bxgmore_baseviewflag)
        RunScript("OnRefreshGz2('" + qimpage::EscapeSingleQuoted(ValueText(n.data)) + "',1)");
}

std::string QimWebViewHelp::enumTradeAcc() {
    // An empty JSON array, so qimEnumTradeAcc answers the page with a list of no accounts.
    return "[]";
}

void QimWebViewHelp::qimEnumTradeAcc(const DSWebParam& param) {
    Answer(EWebAnswerForm::kStandard,
           {param.callBackFun, param.formId, param.funcId, 0, 0, enumTradeAcc()});
}

void QimWebViewHelp::Answer(EWebAnswerForm eForm, const CWebAnswer& answer) {
    // When no script can be formed for the answer, nothing is run.
    if (std::optional<std::string> script = WebAnswerScript(eForm, answer)) RunScript(*script);
}

void QimWebViewHelp::RunScript(const std::string& script) {
    // The web view may already be gone, in which case the script is dropped. The reference taken
    // here keeps the view alive while the script is handed over.
    if (tk::TRef<QimWebView> view = webview.Get()) view->RunScript(script);
}
