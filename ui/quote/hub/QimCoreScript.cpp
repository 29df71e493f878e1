// The page-script bridge: a "js-frame:" address a page navigates to becomes
// a page message of the shell, or (for "LoadLocalFile") a file of the web
// folder handed back to the page's script.
//
// An address holds fields separated by ";;": 0 the page's callback, 3 the
// command, 4 a percent-escaped JSON array whose first object carries the
// command's arguments.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "base/clib/LogFile.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "platform/ui/controls/WebView.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QIMLastedReviewProtocol.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

constexpr std::string_view kScheme = "js-frame";
constexpr std::string_view kSchemeColon = "js-frame:";
constexpr std::string_view kFieldSeparator = ";;";
constexpr size_t kFieldCount = 5;
constexpr size_t kCallbackField = 0;
constexpr size_t kCommandField = 3;
constexpr size_t kArgumentField = 4;
constexpr char kLoadLocalFile[] = "LoadLocalFile";

// The fields after the first "js-frame:"; empty when there is none.
std::vector<std::string> SplitFields(const std::string& url) {
    const size_t nStart = url.find(kSchemeColon);
    if (nStart == std::string::npos) return {};
    return qimpage::SplitText(std::string_view(url).substr(nStart + kSchemeColon.size()),
                              kFieldSeparator);
}

// The first object of the JSON array of the argument field; null when the
// field holds anything else.
CValue ArgumentObject(const std::string& field) {
    const CValue parsed = qim::bridge::JsonTextToValue(qimpage::PercentDecoded(field));
    if (!parsed.IsArray() || parsed.Count() == 0 || !parsed.At(0).IsDictionary()) return CValue();
    return parsed.At(0);
}

std::string ArgText(const CValue& args, std::string_view key) {
    return qimpage::ValueText(args.Get(key));
}

int64_t ArgInt(const CValue& args, std::string_view key) {
    return qimcfg::EntryInt32(args.Get(key));
}

// --- LoadLocalFile ---------------------------------------------------------

std::string FileTextOrEmpty(const std::string& path) {
    const std::optional<std::string> bytes = qimcfg::ReadFileText(path);
    std::string text;
    if (!bytes || !platform::DecodeText(*bytes, platform::TextEncoding::kGb18030, &text))
        return std::string();
    return text;
}

// Logs the page without its query and fragment, which may carry a
// session's tokens.
void Refuse(const char* pszReason, const tk::CWebView* pView) {
    const std::string page =
        pView != nullptr ? pView->Url().substr(0, pView->Url().find_first_of("?#")) : "(none)";
    clibLogFile("LoadLocalFile refused (%s) for page %s\n", pszReason, page.c_str());
}

// Hands the file's text to the page's callback, for pages of the web folder
// only; the path and the text go in as string literals.
void LoadLocalFile(tk::CWebView* pView, const std::string& callback, const std::string& path) {
    if (pView == nullptr) return Refuse("no view", pView);
    const std::optional<std::string> root = qimpage::Canonical(QimUtil::GetWebPath());
    if (!root) return Refuse("no web folder", pView);
    if (!qimpage::IsOwnPage(*pView, *root)) return Refuse("page outside the web folder", pView);
    if (!qimpage::IsCallableName(callback)) return Refuse("callback is no function name", pView);
    const std::optional<std::string> file = qimpage::ResolveInFolder(*root, path);
    if (!file) return Refuse("path outside the web folder", pView);
    std::string script = callback + "(\"";
    qimpage::AppendQuoted(script, path, true);
    script += "\",\"\",\"\",\"";
    qimpage::AppendQuoted(script, FileTextOrEmpty(*file), true);
    script += "\")";
    pView->EvaluateScript(script, nullptr);
}

}  // namespace

std::optional<QimObjectDict> QimCore::webView(tk::CWebView* pView, const std::string& url) {
    TK_CHECK_MAIN_THREAD({});
    if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    const std::vector<std::string> fields = SplitFields(url);
    if (fields.size() < kFieldCount) return std::nullopt;
    const CValue args = ArgumentObject(fields[kArgumentField]);
    if (!args.IsDictionary()) return std::nullopt;
    if (fields[kCommandField] == kLoadLocalFile) {
        LoadLocalFile(pView, fields[kCallbackField], fields[kArgumentField]);
        return std::nullopt;
    }
    const int64_t nType = ArgInt(args, "gntype");
    const std::string param1 = ArgText(args, "param1");
    const std::string param3 = ArgText(args, "param3");
    const std::string gnname = ArgText(args, "gnname");
    const std::string gnid = ArgText(args, "gnid");
    QimObjectDict msg;
    const auto text = [](const std::string& s) { return QimObject(CValue::Text(s)); };
    const auto number = [](int64_t n) { return QimObject(CValue::Integer(n)); };
    // The quote-list page of a market: title, list type, block, sort, then
    // three fixed numbers of the page.
    const auto multiHq = [&](const std::string& title, int64_t nType2, const std::string& block,
                             int64_t nSort) {
        msg["MSGTYPE"] = text("MULTIHQVIEW");
        msg["PARAM0"] = text(title);
        msg["PARAM1"] = number(nType2);
        msg["PARAM2"] = text(block);
        msg["PARAM3"] = number(nSort);
        msg["PARAM4"] = number(14);
        msg["PARAM5"] = number(1);
        msg["PARAM6"] = number(1);
    };
    switch (nType) {
        case 0:
            if (gnid == "FGN_HQPZ") {
                msg["MSGTYPE"] = text("FGN_HQPZ");
            } else if (gnid == "HOME_ZJLL") {
                msg["MSGTYPE"] = text("COMBHQVIEW");
                std::shared_ptr<QIMLastedReviewProtocol> reviews = GetLastReviewProtocol();
                CValue list = reviews ? reviews->GetReviews() : CValue();
                if (!list.IsNull()) msg["PARAM0"] = QimObject(std::move(list));
                msg["PARAM1"] = text(gnname);
                msg["PARAM2"] = text("HK");
            } else if (gnid == "HOME_DPZS") {
                multiHq(QimUtil::F(std::string("沪深指数")).value_or(""), 11004, "QimHsZS", 0);
            } else {
                return std::nullopt;
            }
            break;
        case 1:
            if (param3 == "QQTX") {
                msg["MSGTYPE"] = text("FGN_" + param3);
            } else {
                multiHq(gnname, ArgInt(args, "param1"), param3, ArgInt(args, "param2"));
            }
            break;
        case 5: {
            msg["MSGTYPE"] = text("COMBHQVIEW");
            std::optional<CValue> block = LoadFixBlockFromXML2(param1);
            if (block) msg["PARAM0"] = QimObject(std::move(*block));
            msg["PARAM1"] = text(gnname);
            msg["PARAM2"] = text(param3);
            break;
        }
        case 21:
            multiHq(gnname, ArgInt(args, "param2"), param3, 1);
            msg["PARMA7"] = text(param1);
            break;
        default:
            return std::nullopt;
    }
    return msg;
}
