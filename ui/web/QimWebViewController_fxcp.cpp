// The risk-assessment page and its own call set.
#include "ui/web/QimWebViewController_fxcp.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/LogFile.h"
#include "base/clib/WipeText.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/web/QimWebCalls.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewHelp.h"

using platform::CValue;

namespace {

constexpr std::string_view kBridgeHead = "qim-frame";
constexpr std::string_view kLegacyHead = "js-frame";
// A call address reads like "qim-frame:WebCall;;form;;function;;arguments;;callback". Five parts
// are the least it needs; further ones are ignored.
constexpr std::string_view kPartSeparator = ";;";
constexpr size_t kCallParts = 5;
constexpr const char* kOwnFolder = "webApp/app/";
constexpr const char* kUploadPlaceholder = "BRKBSDXFILE";
// The name the placeholder becomes: the login account and the local time.
constexpr char kUploadNameFormat[] = "BRKB|SDX|%s_%s.html";
// Nine digits reach 999999999 at most, which fits an int32_t, so the narrowing cast in
// OnGetWebCall1 loses nothing.
constexpr size_t kMaxFunctionDigits = 9;

CValue Text(std::string_view s) {
    return CValue::Text(s);
}

// A path the system can take whole: folders for one it refuses part way
// would be made in vain.
bool FitsTheSystem(const std::filesystem::path& path) {
    // The two limits count differently: PATH_MAX includes the closing null character, so a path of
    // exactly that length is too long, while NAME_MAX leaves it out, so a name of exactly that
    // length still fits.
    if (path.native().size() >= PATH_MAX) return false;
    for (const std::filesystem::path& part : path) {
        if (part.native().size() > NAME_MAX) return false;
    }
    return true;
}

// A value as a field's or an answer's text: numbers printed, texts whole,
// arrays and objects as JSON without line breaks, anything else empty.
std::string ValueAsText(const CValue& v) {
    std::string text = QimWebViewHelp::ArgumentText(v);
    if (v.IsArray() || v.IsDictionary()) {
        // The pair goes first; otherwise removing "\n" alone would leave a stray "\r" behind.
        ReplaceAll(text, "\r\n", "");
        ReplaceAll(text, "\n", "");
    }
    return text;
}

// A function text the request may carry: a decimal number of at most nine
// digits (anything else could add fields to the request text).
std::optional<int64_t> FunctionNumber(const std::string& text) {
    if (text.empty() || text.size() > kMaxFunctionDigits) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

// Adds the entries of one dictionary as request fields. A key that ArgumentField cannot turn into
// a field number is skipped, and a value that is no dictionary adds nothing.
void PutFields(IXCommon& ix, const CValue& dict) {
    if (!dict.IsDictionary()) return;
    for (size_t i = 0; i < dict.Count(); ++i)
        if (const std::optional<int64_t> nField = QimWebViewHelp::ArgumentField(dict.KeyAt(i)))
            ix.SetItemValue2(*nField, ValueAsText(dict.ValueAt(i)), 0);
}

bool NonEmpty(const std::optional<std::string>& s) {
    return s && !s->empty();
}

// The own answers: status row, field names, an empty description row and
// one value row.
std::string OwnAnswer(const std::vector<std::string>& names,
                      const std::vector<std::string>& values) {
    CValue status = CValue::Array();
    for (const char* s : {"0", "", "1", "", "0", ""})
        status.Append(Text(s));
    CValue ids = CValue::Array();
    for (const std::string& s : names)
        ids.Append(Text(s));
    CValue row = CValue::Array();
    for (const std::string& s : values)
        row.Append(Text(s));
    CValue all = CValue::Array();
    all.Append(std::move(status));
    all.Append(std::move(ids));
    all.Append(CValue::Array());
    all.Append(std::move(row));
    return qim::bridge::ValueToJsonText(all);
}

// A failure has the status row alone, without names or values, and its numbers are integers where
// OwnAnswer has texts. Code -5 with the text "x" gives [[-5,"x",1,"",0,""]].
std::string FailureAnswer(const CValue& answer) {
    CValue row = CValue::Array();
    row.Append(CValue::Integer(answer.Get("ERR_CODE").AsInteger()));
    row.Append(Text(answer.Get("ERR_INFO").AsText()));
    row.Append(CValue::Integer(1));
    row.Append(Text(""));
    row.Append(CValue::Integer(0));
    row.Append(Text(""));
    CValue all = CValue::Array();
    all.Append(std::move(row));
    return qim::bridge::ValueToJsonText(all);
}

std::string UploadName(const std::string& account, const std::string& stamp) {
    return QimUtil::FormatText(kUploadNameFormat, account.c_str(), stamp.c_str());
}

// Fourteen digits, year first, so with the closing null character 15 of the 16 bytes are used.
std::string LocalTimeStamp() {
    const auto now = static_cast<std::time_t>(platform::CurrentClock().WallSeconds());
    std::tm tm{};
    localtime_r(&now, &tm);
    char sz[16];
    std::strftime(sz, sizeof(sz), "%Y%m%d%H%M%S", &tm);
    return sz;
}

// Null without a delegate, so callers have one pointer to test before using the session.
SessionMgrBridge* Bridge(QIMCoreSDKDelegate* p) {
    return p != nullptr ? p->GetSessionMgr() : nullptr;
}

}  // namespace

// One call of the page, taken apart by urlCall and living only as long as that method runs.
// Handlers get it by reference, so whatever an asynchronous answer needs has to be copied out of
// it.
struct QimWebViewController_fxcp::CCall {
    std::string type;
    DSWebParam param;
    std::string argText;
    CValue args;  // the argument object; null when the text was none
};

QimWebViewController_fxcp::QimWebViewController_fxcp(const std::string& url,
                                                     std::shared_ptr<QimTC50ClientInfo> client,
                                                     QIMCoreSDKDelegate* pAppDelegate)
    : m_strUrl(url), m_client(std::move(client)), m_appdelegate(pAppDelegate) {}

// The web view is reference counted and also held by the view tree, so it may outlive this
// controller. Detaching the delegates keeps it from calling back into a destroyed object.
QimWebViewController_fxcp::~QimWebViewController_fxcp() {
    if (m_webView) {
        m_webView->SetPolicyDelegate(nullptr);
        m_webView->SetFrameLoadDelegate(nullptr);
        m_webView->SetUIDelegate(nullptr);
    }
}

void QimWebViewController_fxcp::LoadView() {
    clibLogFile("loadview\n");
    SetView(tk::MakeRef<tk::CView>());
}

// The delegates are set before LoadUrl so that the first navigation already passes through
// DecidePolicyForNavigation. The custom agent extends the engine's own text instead of replacing
// it.
void QimWebViewController_fxcp::ViewDidLoad() {
    TK_CHECK_MAIN_THREAD();
    m_webView = tk::MakeRef<QimWebView>(tk::CRect(0, 0, kWidth, kHeight));
    const std::string agent = m_webView->UserAgent() + " QimIOS/1.00  QimMacOS/1.00";
    m_webView->SetUIDelegate(this);
    m_webView->SetPolicyDelegate(this);
    m_webView->SetFrameLoadDelegate(this);
    m_webView->SetCustomUserAgent(agent);
    m_webView->LoadUrl("file://" + QimUtil::GetHomePath() + kOwnFolder + m_strUrl);
    View()->AddSubview(m_webView.get());
    m_tradeindex = 0;
}

// True only while the web view shows the page at kPagePath; another page from the same folder is
// not enough. urlCall asks this for each call it would carry out, because the view may have
// navigated since it was loaded.
bool QimWebViewController_fxcp::ShowsOwnPage() const {
    if (!m_webView) return false;
    const std::string folder = QimUtil::GetHomePath() + kOwnFolder;
    if (!qimpage::IsOwnPage(*m_webView, folder)) return false;
    std::string_view url = m_webView->Url();
    // Removed without a check of its own, so the IsOwnPage test has to stay above this line.
    url.remove_prefix(std::string_view("file://").size());
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    // The query is cut before decoding, so an encoded "%3F" inside a file name stays part of the
    // name.
    url = url.substr(0, url.find_first_of("?#"));
    // Both sides are made canonical so that two spellings of one file compare equal. If either
    // cannot be resolved, the answer is false.
    const std::optional<std::string> shown = qimpage::Canonical(qimpage::PercentDecoded(url));
    const std::optional<std::string> own = qimpage::Canonical(folder + kPagePath);
    return shown && own && *shown == *own;
}

// Decides about each address the page navigates to. True lets the navigation go on; false stops
// it, either because the address was a call and has been handled here or because it was refused.
// An address with the bridge head but too few parts or an unknown type is treated as an ordinary
// one.
bool QimWebViewController_fxcp::urlCall(const std::string& url) {
    TK_CHECK_MAIN_THREAD(true);
    // These addresses are stopped without any action.
    if (url.compare(0, kLegacyHead.size(), kLegacyHead) == 0) return false;
    if (url.compare(0, kBridgeHead.size(), kBridgeHead) != 0) return true;
    // Split before decoding, so an encoded "%3B%3B" inside the arguments does not start a new
    // part. The form and function parts are used as they come, without decoding.
    const std::vector<std::string> parts = qimpage::SplitText(url, kPartSeparator);
    if (parts.size() < kCallParts) return true;
    // "qim-frame:WebCall" splits into "qim-frame" and "WebCall"; without a colon the type is empty
    // and the call is not recognised.
    const std::vector<std::string> head =
        qimpage::SplitText(qimpage::PercentDecoded(parts[0]), ":");
    CCall call;
    call.type = head.size() >= 2 ? head[1] : std::string();
    if (call.type != "CallTQL" && call.type != "WebCall") return true;
    if (!ShowsOwnPage()) {
        // Only the address up to its query goes into the log.
        const std::string page = m_webView ? m_webView->Url() : std::string();
        clibLogFile("assessment page: call %s refused for page %s\n", parts[2].c_str(),
                    page.substr(0, page.find_first_of("?#")).c_str());
        return false;
    }
    call.param.formId = parts[1];
    call.param.funcId = parts[2];
    call.param.callBackFun = qimpage::PercentDecoded(parts[4]);
    call.argText = qimpage::PercentDecoded(parts[3]);
    // Done before parsing because JSON allows no raw line breaks or tabs inside a string. The pair
    // is replaced first so that it gives one "<br>" and leaves no "\r".
    ReplaceAll(call.argText, "\r\n", "<br>");
    ReplaceAll(call.argText, "\n", "<br>");
    ReplaceAll(call.argText, "\t", "&nbsp;&nbsp;");
    call.args = qim::bridge::JsonTextToValue(call.argText);
    // Anything but an object becomes null, the one state the handlers test for.
    if (!call.args.IsDictionary()) call.args = CValue();
    if (call.type == "CallTQL") {
        CallTQL(call);
    } else {
        WebCall(call);
    }
    return false;
}

// --- Trading calls -------------------------------------------------------------

std::unique_ptr<IXCommon> QimWebViewController_fxcp::Create5XForWebReq(const CValue& args,
                                                                       const std::string&) const {
    if (!m_client) return nullptr;
    const QimTC50ClientInfo& client = *m_client;
    auto ix = std::make_unique<IXCommon>();
    ix->WriteInit("0", 4096);
    if (args.IsArray()) {
        for (const CValue& dict : args.Elements())
            PutFields(*ix, dict);
    }
    ix->SetItemValue2(120, client.inputsave.account, 0);
    {
        // The block keeps the local password only as long as the field needs it and wipes it
        // before its memory is given back.
        std::optional<std::string> password = client.inputsave.password();
        ix->SetItemValue2(134, password, 0);
        clibWipe(password);
    }
    const ZHInfoPtr& main = client.mainzjzh();
    // Without a main account the list is asked for with flag 0. Only the first holder is used;
    // with no holder, fields 123, 125 and 121 are not set here.
    const GDInfoList holders = client.GetGdInfos(main ? main->xyjyflag : 0);
    if (holders && !holders->empty() && holders->front()) {
        const GDInfo& gd = *holders->front();
        ix->SetItemValue2(123, gd.gddm, 0);
        ix->SetItemValue2(125, std::to_string(gd.zhlb), 0);
        // The holder's own account wins over the main one. If both are empty, field 121 is left as
        // it was.
        if (NonEmpty(gd.zjzh)) {
            ix->SetItemValue2(121, gd.zjzh, 0);
        } else if (main && NonEmpty(main->account)) {
            ix->SetItemValue2(121, main->account, 0);
        }
    }
    SessionMgrBridge* pBridge = Bridge(m_appdelegate);
    // A missing bridge counts as 3 and so selects field 1235, as 2 does; other values select 1292.
    const int32_t nMach = pBridge != nullptr ? pBridge->GetMachFlag2() : 3;
    ix->SetItemValue2(nMach == 2 || nMach == 3 ? 1235 : 1292, std::string("verav"), 0);
    const ZHInfoPtr& khh = client.khh();
    ix->SetItemValue2(110, std::to_string(khh ? khh->wtfs : 0), 0);
    return ix;
}

// Takes one dictionary instead of an array and adds nothing from the client, so the request holds
// only the page's own fields.
std::unique_ptr<IXCommon> QimWebViewController_fxcp::Create5XForWebReq2(const CValue& dict,
                                                                        const std::string&) {
    auto ix = std::make_unique<IXCommon>();
    ix->WriteInit("0", 4096);
    PutFields(*ix, dict);
    return ix;
}

std::string QimWebViewController_fxcp::GetWebAnsAsString(const CValue& answer, int32_t nFuncID) {
    return QimWebViewHelp::GetWebAnsAsString(answer, nFuncID);
}

// Cuts the text at its first null character; without one, find gives npos and the whole text is
// returned.
std::string QimWebViewController_fxcp::formatstr(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// Sends a trading request for the page and answers later through OnGetWebCall1. A call with the
// wrong session type, an unusable function number, or no client or bridge ends here without an
// answer to the page.
void QimWebViewController_fxcp::CallTQL(const CCall& call) {
    if (call.args.IsNull()) return;
    m_param = call.param;
    if (call.args.Get("SessionType").AsText() != "JYSession") return;
    const std::optional<int64_t> nFunc = FunctionNumber(call.param.funcId);
    SessionMgrBridge* pBridge = Bridge(m_appdelegate);
    if (!nFunc || !m_client || pBridge == nullptr) return;
    std::unique_ptr<IXCommon> ix = Create5XForWebReq(call.args.Get("JYParam"), std::string());
    if (!ix) return;
    // The end marks follow the last field, and the text is taken only after them.
    ix->AddEOL();
    ix->SetEOR();
    // The trading stack takes the fields alone: the function goes with the
    // call and the branch with the session (it refuses the named head
    // "FUNCTYPE=0&BranchID=…&FuncID=…&" as unknown fields).
    const std::string text = ix->GetMobIXStr().value_or("");
    // The reference keeps this controller alive until the answer arrives. The parameters are
    // copied because the call object is gone by then.
    tk::TRef<QimWebViewController_fxcp> self(this);
    const DSWebParam param = call.param;
    pBridge->TCJYCall5xHJob(
        static_cast<uint64_t>(*nFunc), text, m_client->sessionid,
        qim::bridge::SessionCallParam::MakeCall([self, param](CValue* pAnswer, CValue*) {
            self->OnGetWebCall1(pAnswer != nullptr ? *pAnswer : CValue(), param);
        }));
}

// Works from the parameters copied with the request, not from m_param, which a later call may have
// overwritten; each answer so reaches its own callback. A form id containing "_UrlEncode" asks for
// the text percent-encoded.
void QimWebViewController_fxcp::OnGetWebCall1(const CValue& answer, const DSWebParam& param) {
    TK_CHECK_MAIN_THREAD();
    const std::optional<int64_t> nFunc = FunctionNumber(param.funcId);
    std::string text = GetWebAnsAsString(answer, static_cast<int32_t>(nFunc.value_or(0)));
    if (param.formId.find("_UrlEncode") != std::string::npos) text = PercentEncodeQuery(text);
    RunAnswer(param, text);
}

// The way back to the page for trading and web calls alike: the text is wrapped in a script that
// names the page's callback, form and function. Without a web view, or when no script can be
// built, nothing is sent.
void QimWebViewController_fxcp::RunAnswer(const DSWebParam& param, const std::string& text) {
    if (!m_webView) return;
    if (std::optional<std::string> script = WebAnswerScript(
            EWebAnswerForm::kStandard, {param.callBackFun, param.formId, param.funcId, 0, 0, text}))
        m_webView->RunScript(*script);
}

// --- WebCall names ------------------------------------------------------------

void QimWebViewController_fxcp::WebCall(const CCall& call) {
    const std::string& name = call.param.funcId;
    if (name == "qimWebGetCacheData") {
        GetCacheData(call);
    } else if (name == "qimWebSetCacheData") {
        SetCacheData(call);
    } else if (name == "qimDownloadFile") {
        Transfer(call, false);
    } else if (name == "qimUploadFile") {
        Transfer(call, true);
    } else if (name == "qimGetFile") {
        GetFile(call);
    } else if (name == "qimSaveFile") {
        SaveFile(call);
    } else if (name == "qimCloseMacDialog") {
        // Only the delegate is told; the page gets no answer to this call.
        if (vcdelegate != nullptr) {
            CValue msg = CValue::Dictionary();
            msg.Set("MSGTYPE", Text("qimSDXCheckOK"));
            vcdelegate->OnPushVC(msg);
        }
    }
    // qimOpenUrl and every other name: nothing.
}

// A missing entry is answered with an empty text, so the page's callback runs whether or not the
// key was found.
void QimWebViewController_fxcp::GetCacheData(const CCall& call) {
    if (call.args.IsNull()) return;
    const std::string key = qimpage::ValueText(call.args.Get("WebCacheKey"));
    std::string text;
    QIMCoreSDKDelegate* pStore = m_appdelegate;
    QimObject object;
    // The prefix keeps the page's keys apart from the other entries of the shared store, and
    // SetCacheData must use the same one. An entry that holds an object or a service counts as not
    // found, since neither can be given as text.
    if (pStore != nullptr && pStore->CenterobjectForKey(kCacheKeyPrefix + key, &object) &&
        !object.object() && object.service() == nullptr) {
        const CValue& v = object.value();
        switch (v.Kind()) {
            case platform::ValueKind::kInteger:
            case platform::ValueKind::kReal:
            case platform::ValueKind::kText:
            case platform::ValueKind::kArray:
            case platform::ValueKind::kDictionary:
                text = ValueAsText(v);
                break;
            default:
                break;
        }
    }
    RunAnswer(call.param, text);
}

// Sends no answer. A null value or an empty key stores nothing, so an existing entry cannot be
// cleared by passing null.
void QimWebViewController_fxcp::SetCacheData(const CCall& call) {
    const CValue* pKey = call.args.Find("WebCacheKey");
    const CValue* pValue = call.args.Find("WebCacheValue");
    if (pKey == nullptr || pValue == nullptr || pValue->IsNull()) return;
    const std::string key = qimpage::ValueText(*pKey);
    QIMCoreSDKDelegate* pStore = m_appdelegate;
    if (key.empty() || pStore == nullptr) return;
    pStore->CenterSetObject(QimObject(*pValue), kCacheKeyPrefix + key);
}

// Turns a name from the page into a path inside the home, or nothing if it leads elsewhere. With
// bCreateFolder a second attempt follows: find the nearest existing folder, check that it lies
// inside the home, make the missing ones and resolve the name again.
std::optional<std::string> QimWebViewController_fxcp::LocalPath(const std::string& name,
                                                                bool bCreateFolder) const {
    const std::optional<std::string> root = qimpage::Canonical(QimUtil::GetHomePath());
    if (!root || name.empty()) return std::nullopt;
    std::optional<std::string> path = qimpage::ResolveInFolder(*root, name);
    if (path || !bCreateFolder || name[0] == '/') return path;
    // A save into a folder not made yet: make it only when its nearest
    // existing folder lies inside the home (so no link leads it out).
    namespace fs = std::filesystem;
    const fs::path full = fs::path(*root) / name;
    if (!FitsTheSystem(full)) {
        clibLogFile("assessment page: file name %s refused: too long\n", name.c_str());
        return std::nullopt;
    }
    fs::path existing = full.parent_path();
    std::error_code ec;
    // Climbs from the wanted folder to the first one that exists. For a/b/c.txt with only "a"
    // present it stops at "a". A folder that is merely missing leaves ec clear; other failures set
    // it and end the search.
    while (!existing.empty() && !fs::exists(existing, ec)) {
        // A name the system cannot look up (a link loop, a folder it may not read).
        if (ec) {
            clibLogFile("assessment page: file name %s refused: %s\n", name.c_str(),
                        ec.message().c_str());
            return std::nullopt;
        }
        existing = existing.parent_path();
    }
    const std::optional<std::string> at = qimpage::Canonical(existing.string());
    // The slash is part of the comparison, so with the home /home/u the folder /home/u2 does not
    // pass as lying inside it.
    if (!at || (*at != *root && at->compare(0, root->size() + 1, *root + "/") != 0))
        return std::nullopt;
    // Refused before anything is made, as the folders still missing cannot be resolved yet. This
    // also turns down a harmless name such as "a..b".
    if (name.find("..") != std::string::npos) return std::nullopt;
    // The error is not looked at, because resolving the name again shows whether the folder is
    // there now.
    fs::create_directories(full.parent_path(), ec);
    return qimpage::ResolveInFolder(*root, name);
}

// Starts an upload or a download between a file in the home and the host. The result comes later
// in OnUpload or OnDownload; a call with a missing name or a refused path ends without an answer.
void QimWebViewController_fxcp::Transfer(const CCall& call, bool bUpload) {
    if (call.args.IsNull()) return;
    std::string remote = qimpage::ValueText(call.args.Get("RemoteFile"));
    const std::string name = qimpage::ValueText(call.args.Get("LocalFile"));
    if (bUpload) {
        if (remote == kUploadPlaceholder) {
            // Without a client or an account the name is still built, with nothing between the
            // last bar and the underscore.
            const std::string account =
                m_client ? m_client->inputsave.account.value_or("") : std::string();
            remote = UploadName(account, LocalTimeStamp());
        }
        clibLogFile("qimUploadFile remotefile = %s localfile=%s\n", remote.c_str(), name.c_str());
    }
    if (remote.empty() || name.empty()) return;
    // Only a download may make folders, since the file of an upload has to exist already.
    const std::optional<std::string> local = LocalPath(name, !bUpload);
    SessionMgrBridge* pBridge = Bridge(m_appdelegate);
    if (!local || pBridge == nullptr) return;
    // Carries the context of the call to its answer. OnDownload and OnUpload read it by position:
    // parameters, local path, remote name. A change in this order or count needs the same change
    // in both.
    CValue option = CValue::Array();
    option.Append(call.param.ToValue());
    option.Append(Text(*local));
    option.Append(Text(remote));
    tk::TRef<QimWebViewController_fxcp> self(this);
    auto cb =
        qim::bridge::SessionCallParam::MakeCall([self, option, bUpload](CValue* pAnswer, CValue*) {
            const CValue answer = pAnswer != nullptr ? *pAnswer : CValue();
            if (bUpload) {
                self->OnUpload(answer, option);
            } else {
                self->OnDownload(answer, option);
            }
        });
    if (bUpload) {
        pBridge->UpLoadFile(*local, remote, 1, kFileSession, std::move(cb));
    } else {
        pBridge->DownLoadFile(*local, remote, kFileSession, std::move(cb));
    }
}

// A non-zero ERR_CODE is passed on to the page as a failure row. Otherwise the page gets back the
// full local path and the remote name that were used for the call.
void QimWebViewController_fxcp::OnDownload(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    if (!option.IsArray() || option.Count() != 3) return;
    const DSWebParam param = DSWebParam::FromValue(option.At(0));
    if (answer.Get("ERR_CODE").AsInteger() != 0) {
        RunAnswer(param, FailureAnswer(answer));
        return;
    }
    RunAnswer(param, OwnAnswer({"LOCALFILE", "REMOTEFILE"},
                               {option.At(1).AsText(), option.At(2).AsText()}));
}

void QimWebViewController_fxcp::OnUpload(const CValue& answer, const CValue& option) {
    TK_CHECK_MAIN_THREAD();
    if (!option.IsArray() || option.Count() != 3) return;
    const DSWebParam param = DSWebParam::FromValue(option.At(0));
    if (answer.Get("ERR_CODE").AsInteger() != 0) {
        RunAnswer(param, FailureAnswer(answer));
        return;
    }
    // The second value is the host's KEY_DATA, not the remote name that was asked for, so this
    // differs from the download's answer.
    RunAnswer(param, OwnAnswer({"LOCALFILE", "REMOTEFILE"},
                               {option.At(1).AsText(), ValueAsText(answer.Get("KEY_DATA"))}));
}

// Answers with the whole file as Base64 text, read into memory at once.
void QimWebViewController_fxcp::GetFile(const CCall& call) {
    if (call.args.IsNull()) return;
    const std::string name = qimpage::ValueText(call.args.Get("LocalFile"));
    if (name.empty()) return;
    // An unreadable file (or a name that leaves the home) reads as the
    // formatter's text for a missing object.
    std::string result = "(null)";
    // No folder is made for a read.
    if (const std::optional<std::string> path = LocalPath(name, false)) {
        std::ifstream in(*path, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            const std::string data = bytes.str();
            char* psz =
                Base64EncodeBuf(reinterpret_cast<const unsigned char*>(data.data()), data.size());
            // The text is copied into result before the buffer is freed in the next line.
            result = psz != nullptr ? psz : "";
            clibFree(psz, __FILE__, __LINE__);
        }
    }
    RunAnswer(call.param, OwnAnswer({"RESULT"}, {result}));
}

// Writes Base64 content from the page into a file in the home, making missing folders. With an
// empty name or empty content it returns at once, without an answer.
void QimWebViewController_fxcp::SaveFile(const CCall& call) {
    if (call.args.IsNull()) return;
    const std::string name = qimpage::ValueText(call.args.Get("LocalFile"));
    std::string content = qimpage::ValueText(call.args.Get("Content"));
    if (name.empty() || content.empty()) return;
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text holds
    // the decoded content with room to spare.
    std::vector<unsigned char> bytes(content.size() + 1);
    const long n = Base64DecodeInPlace(content.data(), bytes.data(), bytes.size());
    const std::optional<std::string> path = LocalPath(name, true);
    bool bSaved = false;
    if (path && n >= 0) {
        CAtomicFile file;
        // Only the n decoded bytes are written, not the whole buffer. The file counts as saved
        // once Commit has succeeded too.
        bSaved = file.Create(path->c_str(), 0644) &&
                 file.Write(bytes.data(), static_cast<size_t>(n)) && file.Commit();
    }
    if (!bSaved) clibLogFile("assessment page: file %s not saved\n", name.c_str());
    // The page is told of success either way, as it expects.
    RunAnswer(call.param, OwnAnswer({""}, {""}));
}

// --- Web view callbacks -------------------------------------------------------

tk::EWebPolicy QimWebViewController_fxcp::DecidePolicyForNavigation(tk::CWebView*,
                                                                    const std::string& strUrl,
                                                                    tk::EWebNavigationType, bool) {
    return urlCall(strUrl) ? tk::kWebPolicyUse : tk::kWebPolicyIgnore;
}

void QimWebViewController_fxcp::DidFinishLoad(tk::CWebView*) {
    clibLogFile("~~~~~加载完成~~~~~\n");
}

void QimWebViewController_fxcp::DidFailLoad(tk::CWebView*, const std::string&) {
    clibLogFile("~~~~~加载失败~~~~~\n");
}

void QimWebViewController_fxcp::DidReceiveTitle(tk::CWebView*, const std::string& strTitle) {
    clibLogFile("title ===== %s\n", strTitle.c_str());
}

// The message goes only to the log, and true is returned at once.
bool QimWebViewController_fxcp::RunScriptAlert(tk::CWebView*, const std::string& strMessage) {
    clibLogFile("message '%s'\n", strMessage.c_str());
    return true;
}
