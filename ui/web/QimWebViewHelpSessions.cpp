// The bridge's calls carried on the trading, information and quote
// sessions, and the texts their answers become in the page.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Alloc.h"
#include "base/clib/WipeText.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/web/QimWebViewHelp.h"

using platform::CValue;
using qim::bridge::SessionCallParam;
using qim::bridge::SessionCallParamPtr;

namespace {

constexpr const char* kPasswordPlaceholder = "passwordstr";
constexpr int kInformationSession = 9;
constexpr uint64_t kXmlBlockFunction = 4632;
constexpr size_t kXmlBlockRequestSize = 49;
constexpr size_t kXmlCodeBytes = 22;
constexpr size_t kXmlNameBytes = 20;
constexpr size_t kXmlLengthAt = 23;
constexpr size_t kXmlTextAt = 27;
constexpr int32_t kBankAccountKind = 30;

CValue Text(std::string_view s) {
    return CValue::Text(s);
}

std::string Decimal(int64_t n) {
    return std::to_string(n);
}

QimJyCoreV2* TradeCore() {
    return QimJyCoreV2::Installed();
}

// The text with every byte that starts no UTF-8 character as U+FFFD: the
// JSON writer needs UTF-8, and a stray byte in an error text must not
// break the page's array.
std::string ValidUtf8(std::string text) {
    if (platform::IsValidUtf8(text)) return text;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80                ? 1
                         : c >= 0xC2 && c < 0xE0 ? 2
                         : c >= 0xE0 && c < 0xF0 ? 3
                         : c >= 0xF0 && c < 0xF5 ? 4
                                                 : 0;
        if (n > 0 && i + n <= text.size() &&
            platform::IsValidUtf8(std::string_view(text).substr(i, n))) {
            out.append(text, i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Line breaks inside a value as the pages show them; done before the value
// is written as JSON, so that the written text needs no editing.
std::string BreaksAsHtml(std::string text) {
    text = ValidUtf8(std::move(text));
    // Most values hold no line break: no pass of the replacements.
    if (text.find_first_of("\r\n") == std::string::npos) return text;
    ReplaceAll(text, "\r\n", "<br>");
    ReplaceAll(text, "\r", "<br>");
    ReplaceAll(text, "\n", "<br>");
    return text;
}

// The bytes up to n, not splitting a UTF-8 character.
std::string_view Utf8Cut(std::string_view text, size_t n) {
    if (text.size() <= n) return text;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

std::string WithPassword(std::string value, const std::string* pPassword) {
    if (pPassword != nullptr) ReplaceAll(value, kPasswordPlaceholder, *pPassword);
    return value;
}

void SetFields(IXCommon& ix, const CValue& dict, const std::string* pPassword) {
    if (!dict.IsDictionary()) return;
    for (size_t i = 0; i < dict.Count(); ++i) {
        const std::optional<int64_t> nField = QimWebViewHelp::ArgumentField(dict.KeyAt(i));
        if (!nField) continue;
        ix.SetItemValue2(*nField,
                         WithPassword(QimWebViewHelp::ArgumentText(dict.ValueAt(i)), pPassword), 0);
    }
}

// The answer array of a trading or named service answer: status row, field
// ids, field descriptions, rows.
std::string AnswerArray(const CValue& answer, bool bTrade, int32_t nFuncID) {
    int64_t nCode = answer.Get("ERR_CODE").AsInteger();
    std::string error;
    CValue ids = CValue::Array();
    CValue descriptions = CValue::Array();
    CValue rows = CValue::Array();
    if (nCode != 0) {
        error = answer.Get("ERR_INFO").AsText();
    } else {
        const platform::TextEncoding eEncoding =
            bTrade ? platform::TextEncoding::kGb18030 : platform::TextEncoding::kUtf8;
        IXCommon ix;
        const std::string& data = answer.Get("KEY_DATA").AsText();
        if (bTrade) {
            ix.ReadInitHttp5XStr("0", data);
        } else {
            ix.ReadInitIXStr("0", data);
        }
        nCode = ix.GetReturnNo();
        if (nCode == 0) {
            const int64_t nFields = ix.GetFieldNum();
            for (int64_t i = 0; i < nFields; ++i) {
                const std::optional<CValue> info = ix.GetFieldInfoAt(i, eEncoding);
                if (!info || info->Count() == 0) continue;
                std::string id;
                if (bTrade) {
                    id = "F";
                    id += Decimal(info->Get("FieldID").AsInteger());
                } else {
                    id = ix.GetFieldKeyAt(i, eEncoding).value_or("");
                }
                CValue d = CValue::Array();
                if (bTrade) {
                    d.Append(Text(Decimal(nFuncID)));
                    d.Append(Text(id));
                    d.Append(Text(BreaksAsHtml(info->Get("FieldName").AsText())));
                } else {
                    d.Append(Text(BreaksAsHtml(id)));
                    d.Append(Text(BreaksAsHtml(id)));
                }
                d.Append(Text(Decimal(info->Get("DataType").AsInteger())));
                d.Append(Text(""));
                d.Append(Text("0"));
                d.Append(Text(Decimal(info->Get("Showflag").AsInteger())));
                d.Append(Text(""));
                ids.Append(Text(BreaksAsHtml(id)));
                descriptions.Append(std::move(d));
            }
            // Rows while the set has lines: an announced total beyond them
            // adds none.
            const int64_t nTotal = ix.GetTotalReturn();
            for (int64_t r = 0; r < nTotal && (r == 0 ? ix.MoveToFirst() : ix.MoveNext()) != 0;
                 ++r) {
                CValue row = CValue::Array(static_cast<size_t>(std::max<int64_t>(nFields, 0)));
                for (int64_t i = 0; i < nFields; ++i)
                    row.Append(
                        Text(BreaksAsHtml(ix.GetItemValue3_st(i, 0, eEncoding).value_or(""))));
                rows.Append(std::move(row));
            }
        }
        error = ix.GetErrInfo(eEncoding).value_or("");
    }
    error = BreaksAsHtml(error);
    const bool bRows = rows.Count() > 0;
    CValue status = CValue::Array();
    status.Append(Text(Decimal(nCode)));
    status.Append(Text(bRows ? "" : error));
    status.Append(Text(Decimal(static_cast<int64_t>(rows.Count()))));
    status.Append(Text(""));
    status.Append(Text(bRows ? error : ""));
    CValue all = CValue::Array();
    all.Append(std::move(status));
    all.Append(std::move(ids));
    all.Append(std::move(descriptions));
    for (const CValue& row : rows.Elements())
        all.Append(row);
    return qim::bridge::ValueToJsonText(all);
}

// The trade answer's argument: the array, or with "_UrlEncode" its
// percent-encoded text as a quoted script string.
std::string TradeAnswerValue(const std::string& array, const std::string& formId) {
    if (formId.find("_UrlEncode") == std::string::npos) return array;
    std::string quoted = "'";
    quoted += qimpage::EscapeSingleQuoted(PercentEncodeQuery(array));
    quoted += '\'';
    return quoted;
}

// The answer of a request that was not sent.
CValue NotSent() {
    CValue a = CValue::Dictionary();
    a.Set("ERR_CODE", CValue::Integer(-1));
    a.Set("ERR_INFO", Text("请求未能发送"));
    return a;
}

std::string Base64Text(const std::string& bytes) {
    char* psz = Base64EncodeBuf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string out = psz != nullptr ? psz : "";
    clibFree(psz, __FILE__, __LINE__);
    return out;
}

}  // namespace

// --- User information -----------------------------------------------------

CValue QimWebViewHelp::UserInfoObject(const QimTC50ClientInfo* tcclient, uint64_t nHosttpye,
                                      QIMCoreSDKDelegate* delegate) {
    CValue o = CValue::Dictionary();
    if (tcclient != nullptr) {
        std::vector<const GDInfo*> holders;
        for (const GDInfoList* pList :
             {&tcclient->gdinfo, &tcclient->xygdinfo, &tcclient->othergdinfo}) {
            if (*pList)
                for (const GDInfoPtr& gd : **pList)
                    if (gd) holders.push_back(gd.get());
        }
        std::string gddm;
        for (size_t i = 0; i < holders.size(); ++i) {
            gddm += Decimal(holders[i]->zhlb) + "-" + holders[i]->gddm.value_or("");
            if (i + 1 < holders.size()) gddm += "|";
        }
        const ZHInfoPtr& khh = tcclient->khh();
        const ZHInfoPtr& main = tcclient->mainzjzh();
        o.Set("gddm", Text(gddm));
        o.Set("wtfs", Text(Decimal(khh ? khh->wtfs : 0)));
        o.Set("khh", Text(khh ? khh->account.value_or("") : ""));
        o.Set("zjzh", Text(main ? main->account.value_or("") : ""));
        o.Set("qsid", Text(Decimal(static_cast<int64_t>(tcclient->qsid))));
        if (khh && !khh->dffzcode.value_or("").empty()) o.Set("fzdm", Text(*khh->dffzcode));
        if (khh && !khh->dfkhcode.value_or("").empty()) o.Set("khdm", Text(*khh->dfkhcode));
        CValue banks = CValue::Array();
        if (tcclient->subzjzh) {
            for (const ZHInfoPtr& z : *tcclient->subzjzh) {
                if (!z || z->zhlb != kBankAccountKind) continue;
                CValue b = CValue::Dictionary();
                b.Set("account_id", Text(z->account.value_or("")));
                b.Set("bank_name", Text(z->accountname.value_or("")));
                b.Set("bank_id", Text(z->branchId.value_or("")));
                banks.Append(std::move(b));
            }
        }
        if (banks.Count() > 0) o.Set("yhinfo", std::move(banks));
    } else {
        QimJyCoreV2* pCore = TradeCore();
        const JYQSInfoPtr broker = pCore != nullptr ? pCore->GetCurrentQSInfoRecord() : nullptr;
        o.Set("qsid", Text(Decimal(broker ? static_cast<int64_t>(broker->qsid) : 0)));
    }
    o.Set("UseFT", Text(QimUtil::GetFTFlag() != 0 ? "1" : "0"));
    const ControllerCustomSetting* pSettings =
        delegate != nullptr ? delegate->GetControllerCustomSetting() : nullptr;
    const bool bReverse = pSettings != nullptr && pSettings->reverseRedGreen() != 0;
    o.Set("UseZLDH", Text(bReverse ? "1" : "0"));
    o.Set("jylx", Text(Decimal(static_cast<int64_t>(nHosttpye))));
    return o;
}

void QimWebViewHelp::handleCallUinfo(const std::string&, int32_t, const std::string& frmId,
                                     const std::string& strfuncId, const std::string& callbackfun,
                                     const QimTC50ClientInfo* tcclient, QimWebView* webview,
                                     QIMCoreSDKDelegate* delegate, uint64_t nHosttpye) {
    TK_CHECK_MAIN_THREAD();
    if (webview == nullptr) return;
    std::string text = qim::bridge::ValueToJsonText(UserInfoObject(tcclient, nHosttpye, delegate));
    ReplaceAll(text, "\n", "");
    if (std::optional<std::string> script =
            WebAnswerScript(EWebAnswerForm::kStandard, {callbackfun, frmId, strfuncId, 0, 0, text}))
        webview->RunScript(*script);
}

// --- Request data sets ------------------------------------------------------

std::optional<int64_t> QimWebViewHelp::ArgumentField(std::string_view key) {
    if (!key.empty() && key[0] == 'F') key.remove_prefix(1);
    int64_t n = 0;
    const auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (ec != std::errc() || p != key.data() + key.size() || n <= 0 || n > 0xFFFF)
        return std::nullopt;
    return n;
}

std::string QimWebViewHelp::ArgumentText(const CValue& v) {
    switch (v.Kind()) {
        case platform::ValueKind::kBool:
            return v.AsBool() ? "1" : "0";
        case platform::ValueKind::kInteger:
            return Decimal(v.AsInteger());
        case platform::ValueKind::kReal: {
            char sz[64];
            const auto [p, ec] = std::to_chars(sz, sz + sizeof(sz), v.AsReal());
            return ec == std::errc() ? std::string(sz, p) : std::string();
        }
        case platform::ValueKind::kText:
            return v.AsText();
        case platform::ValueKind::kArray:
        case platform::ValueKind::kDictionary:
            // The compact writer puts no line break between members.
            return qim::bridge::ValueToJsonText(v);
        default:
            return std::string();
    }
}

std::unique_ptr<IXCommon> QimWebViewHelp::Create5XForWebReqDict(uint64_t nSession,
                                                                const CValue& dict,
                                                                const std::string& pageid,
                                                                const std::string* pPassword) {
    return Create5XForWebReq(
        nSession,
        [&] {
            CValue list = CValue::Array();
            list.Append(dict);
            return list;
        }(),
        pageid, pPassword);
}

std::unique_ptr<IXCommon> QimWebViewHelp::Create5XForWebReq(uint64_t nSession, const CValue& args,
                                                            const std::string& pageid,
                                                            const std::string* pPassword) {
    QimJyCoreV2* pCore = TradeCore();
    if (pCore == nullptr) return nullptr;
    std::unique_ptr<IXCommon> ix = pCore->Create5XCommon4(nSession);
    if (!ix) return nullptr;
    if (!pageid.empty()) ix->SetItemValue2(362, pageid, 0);
    if (args.IsArray()) {
        for (const CValue& dict : args.Elements())
            SetFields(*ix, dict, pPassword);
    } else {
        SetFields(*ix, args, pPassword);
    }
    return ix;
}

std::unique_ptr<IXCommon> QimWebViewHelp::CreateForWebQQReq(uint64_t, const CValue& args) {
    auto ix = std::make_unique<IXCommon>();
    ix->WriteInit("0", 4096);
    const auto put = [&](const CValue& dict) {
        if (!dict.IsDictionary()) return;
        for (size_t i = 0; i < dict.Count(); ++i) {
            const std::string_view key = dict.KeyAt(i);
            if (!key.empty()) ix->SetItemValue(std::string(key), ArgumentText(dict.ValueAt(i)), 0);
        }
    };
    if (args.IsArray()) {
        for (const CValue& dict : args.Elements())
            put(dict);
    } else {
        put(args);
    }
    return ix;
}

std::string QimWebViewHelp::GetWebAnsAsString(const CValue& answer, int32_t nFuncID) {
    return AnswerArray(answer, true, nFuncID);
}

std::string QimWebViewHelp::GetQQWebAnsAsString(const CValue& answer) {
    return AnswerArray(answer, false, 0);
}

// --- Trading and named service calls ----------------------------------------

void QimWebViewHelp::handleCall(const std::string& name, int32_t nCallbackId,
                                const std::string& frmId, int32_t nFuncId, const CValue& args,
                                const std::string& callbackfunc, const std::string& strfuncid) {
    TK_CHECK_MAIN_THREAD();
    if (name != "Get_Ret") return;
    webinfo info;
    info.nfuncid = nFuncId;
    info.ncallbackid = nCallbackId;
    info.strcallbackfunc = callbackfunc;
    info.strfmid = frmId;
    info.strfuncids = strfuncid;
    // Without a trading core, session or logged-in account, or with arguments
    // that make no request, nothing can go: the page still gets its array.
    QimJyCoreV2* pCore = TradeCore();
    SessionMgrBridge* pSession =
        m_appDelegate != nullptr ? m_appDelegate->GetSessionMgr() : nullptr;
    const QimTC50ClientInfoPtr client =
        pCore != nullptr && pSession != nullptr ? pCore->GetActiveClient(hostType) : nullptr;
    if (!client) {
        OnReceiveTradeData(NotSent(), info);
        return;
    }
    const uint64_t nSession = static_cast<uint64_t>(client->sessionid);
    std::optional<std::string> password;
    if (client->isPopJYMMYZ) {
        const std::optional<std::string> key = pCore->GetJYSessionKey(nSession);
        if (key && !key->empty()) password = pSession->GetPassword(*key, false);
        if (password && password->empty()) password.reset();
    }
    std::unique_ptr<IXCommon> ix =
        Create5XForWebReq(nSession, args, pageid, password ? &*password : nullptr);
    clibWipe(password);
    if (!ix) {
        OnReceiveTradeData(NotSent(), info);
        return;
    }
    ix->AddEOL();
    ix->SetEOR();
    const std::string text = ix->GetMobIXStr().value_or("");
    tk::TRef<QimWebViewHelp> self(this);
    const long nSent = pSession->TCJYCall5xHJob(
        static_cast<uint64_t>(nFuncId), text, client->sessionid,
        SessionCallParam::MakeCall([self, info](CValue* pAnswer, CValue*) {
            self->OnReceiveTradeData(pAnswer != nullptr ? *pAnswer : CValue(), info);
        }));
    // A request the session does not take is answered as a failed one: the
    // page always gets its array.
    if (nSent <= 0) OnReceiveTradeData(NotSent(), info);
}

void QimWebViewHelp::handleQQCall(const std::string& name, int32_t nCallbackId,
                                  const std::string& frmId, const std::string& funcname,
                                  const CValue& args, const std::string& callbackfunc,
                                  const std::string& strfuncid) {
    TK_CHECK_MAIN_THREAD();
    if (name != "Get_Ret") return;
    webinfo info;
    info.ncallbackid = nCallbackId;
    info.strcallbackfunc = callbackfunc;
    info.strfmid = frmId;
    info.strfuncids = strfuncid;
    QimJyCoreV2* pCore = TradeCore();
    SessionMgrBridge* pSession =
        m_appDelegate != nullptr ? m_appDelegate->GetSessionMgr() : nullptr;
    const QimTC50ClientInfoPtr client =
        pCore != nullptr ? pCore->GetActiveClient(hostType) : QimTC50ClientInfoPtr();
    if (pSession == nullptr || !client) {
        OnReceiveTradeQQData(NotSent(), info);
        return;
    }
    std::unique_ptr<IXCommon> ix =
        CreateForWebQQReq(static_cast<uint64_t>(client->sessionid), args);
    ix->AddEOL();
    ix->SetEOR();
    const std::string text = ix->GetIXStr(platform::TextEncoding::kUtf8).value_or("");
    std::string service = funcname;
    const JYQSInfoPtr broker = pCore->GetCurrentQSInfoRecord();
    std::string code = broker ? broker->qsjc : std::string();
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ReplaceAll(service, "qimqq", code);
    tk::TRef<QimWebViewHelp> self(this);
    const long nSent = pSession->CallTQL(
        service, text, client->sessionid,
        SessionCallParam::MakeCall([self, info](CValue* pAnswer, CValue*) {
            self->OnReceiveTradeQQData(pAnswer != nullptr ? *pAnswer : CValue(), info);
        }));
    if (nSent <= 0) OnReceiveTradeQQData(NotSent(), info);
}

void QimWebViewHelp::OnReceiveTradeData(const CValue& answer, const webinfo& info) {
    TK_CHECK_MAIN_THREAD();
    Answer(EWebAnswerForm::kTrade,
           {info.strcallbackfunc, info.strfmid, info.strfuncids, info.nfuncid, 0,
            TradeAnswerValue(GetWebAnsAsString(answer, info.nfuncid), info.strfmid)});
}

void QimWebViewHelp::OnReceiveTradeQQData(const CValue& answer, const webinfo& info) {
    TK_CHECK_MAIN_THREAD();
    Answer(EWebAnswerForm::kTrade, {info.strcallbackfunc, info.strfmid, info.strfuncids,
                                    info.nfuncid, answer.Get("ERR_CODE").AsInteger(),
                                    TradeAnswerValue(GetQQWebAnsAsString(answer), info.strfmid)});
}

// --- Information and quote calls --------------------------------------------

void QimWebViewHelp::CallTQL(const DSWebParam& param, const std::string& argText) {
    TK_CHECK_MAIN_THREAD();
    const CValue args = qim::bridge::JsonTextToValue(argText);
    if (!args.IsDictionary()) return;
    if (args.Get("SessionType").AsText() == "JYSession") return;
    SessionMgrBridge* pSession =
        m_appDelegate != nullptr ? m_appDelegate->GetSessionMgr() : nullptr;
    if (pSession == nullptr) return;
    const CValue& option = args.Get("TQLParam");
    const std::string text = option.Kind() == platform::ValueKind::kText
                                 ? option.AsText()
                                 : qim::bridge::ValueToJsonText(option);
    tk::TRef<QimWebViewHelp> self(this);
    pSession->CallTQLGBK(param.funcId, text, kInformationSession,
                         SessionCallParam::MakeCall([self, param](CValue* pAnswer, CValue*) {
                             self->OnReceiveWebTQLData(pAnswer != nullptr ? *pAnswer : CValue(),
                                                       param);
                         }));
}

void QimWebViewHelp::OnReceiveWebTQLData(const CValue& answer, const DSWebParam& param) {
    TK_CHECK_MAIN_THREAD();
    const int64_t nCode = answer.Get("ERR_CODE").AsInteger();
    std::string text;
    if (nCode != 0) {
        text = answer.Get("ERR_INFO").AsText();
    } else {
        text = answer.Get("KEY_DATA").AsText();
        ReplaceAll(text, "\r\n", "<br>");
        ReplaceAll(text, "\n", "<br>");
        ReplaceAll(text, "'", "&apos;");
        ReplaceAll(text, "\t", "&nbsp;&nbsp;");
        ReplaceAll(text, "TapEvent", "click");
        if (param.formId.find("_UrlEncode") != std::string::npos) text = PercentEncodeQuery(text);
        if (param.formId.find("_Base64") != std::string::npos) text = Base64Text(text);
    }
    Answer(EWebAnswerForm::kStandard,
           {param.callBackFun, param.formId, param.funcId, 0, nCode, text});
}

void QimWebViewHelp::GetXGNum(const DSWebParam& param, const std::string& target) {
    TK_CHECK_MAIN_THREAD();
    SessionMgrBridge* pSession =
        m_appDelegate != nullptr ? m_appDelegate->GetSessionMgr() : nullptr;
    if (pSession == nullptr) return;
    CValue request = CValue::Dictionary();
    if (!target.empty()) request.Set("GetGG", Text(target));
    tk::TRef<QimWebViewHelp> self(this);
    pSession->GetXGNum(
        request, 0, 0, 0, SessionCallParam::MakeCall([self, param](CValue* pAnswer, CValue*) {
            self->OnReceiveWebGetXGNum(pAnswer != nullptr ? *pAnswer : CValue(), param);
        }));
}

void QimWebViewHelp::OnReceiveWebGetXGNum(const CValue& answer, const DSWebParam& param) {
    TK_CHECK_MAIN_THREAD();
    const int64_t nCode = answer.Get("ERR_CODE").AsInteger();
    std::string text;
    if (nCode != 0) {
        text = answer.Get("ERR_INFO").AsText();
    } else {
        text = qim::bridge::ValueToJsonText(answer.Get("KEY_DATA"));
        ReplaceAll(text, "\n", "");
    }
    Answer(EWebAnswerForm::kStandard,
           {param.callBackFun, param.formId, param.funcId, 0, nCode, text});
}

std::string QimWebViewHelp::XmlBlockRequest(const std::string& code, uint64_t nSetcode,
                                            const std::string& blockName) {
    std::string body(kXmlBlockRequestSize, '\0');
    const auto put16 = [&](size_t at, uint16_t v) {
        body[at] = static_cast<char>(v & 0xFF);
        body[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0, static_cast<uint16_t>(kXmlBlockFunction));
    put16(2, static_cast<uint16_t>(nSetcode & 0xFFFF));
    const std::string_view c = Utf8Cut(code, kXmlCodeBytes);
    std::memcpy(body.data() + 4, c.data(), c.size());
    // Bytes 26 and 27: block type and style, both 0.
    const std::string_view n = Utf8Cut(blockName, kXmlNameBytes);
    std::memcpy(body.data() + 28, n.data(), n.size());
    return body;
}

void QimWebViewHelp::GetXmlBlock(const std::string& blockName, const std::string& callback) {
    TK_CHECK_MAIN_THREAD();
    SessionMgrBridge* pSession =
        m_appDelegate != nullptr ? m_appDelegate->GetSessionMgr() : nullptr;
    if (pSession == nullptr) return;
    DSWebParam param;
    param.callBackFun = callback;
    tk::TRef<QimWebViewHelp> self(this);
    pSession->CallRedirectJob(
        kXmlBlockFunction, 0, 0, CValue::Bytes(XmlBlockRequest(curcode, cursetcode, blockName)),
        kInformationSession, SessionCallParam::MakeCall([self, param](CValue* pAnswer, CValue*) {
            self->OnHQXmlBlockRecive(pAnswer != nullptr ? *pAnswer : CValue(), param);
        }));
}

void QimWebViewHelp::OnHQXmlBlockRecive(const CValue& answer, const DSWebParam& param) {
    TK_CHECK_MAIN_THREAD();
    const std::string& bytes = answer.Get("KEY_DATA").AsText();
    std::string text;
    if (bytes.size() >= kXmlTextAt) {
        uint32_t nLength = 0;
        for (int i = 3; i >= 0; --i)
            nLength = nLength << 8 | static_cast<unsigned char>(bytes[kXmlLengthAt + i]);
        if (nLength != 0 && bytes.size() > kXmlTextAt && bytes[kXmlTextAt] != '\0' &&
            nLength <= bytes.size() - kXmlTextAt) {
            std::string decoded;
            if (platform::DecodeText(std::string_view(bytes).substr(kXmlTextAt, nLength),
                                     platform::TextEncoding::kGb18030, &decoded))
                text = std::move(decoded);
        }
    }
    if (text.empty()) {
        Answer(EWebAnswerForm::kEmptyBlock, {param.callBackFun, "", "", 0, 0, ""});
    } else {
        Answer(EWebAnswerForm::kBlock, {param.callBackFun, "", "", 0, 0, text});
    }
}

void QimWebViewHelp::OnReceiveData(int32_t nReqNo, int32_t nAssocId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0) return;
    std::optional<int32_t> nIndex;
    if (nAssocId >= 20001) {
        nIndex = nAssocId - 19803;
    } else if (nAssocId >= 10001) {
        nIndex = nAssocId - 14632;
    }
    if (!nIndex) return;
    const std::string key = "index_" + Decimal(*nIndex);
    const CValue* pEntry = m_lsdatearr.Find(key);
    if (pEntry != nullptr && pEntry->Get("index").AsInteger() == *nIndex &&
        nReqNo == static_cast<int32_t>(kXmlBlockFunction)) {
        CValue answer = CValue::Dictionary();
        answer.Set("ERR_CODE", CValue::Integer(0));
        answer.Set("KEY_DATA", CValue::Bytes(result.resultData));
        const DSWebParam param = DSWebParam::FromValue(pEntry->Get("PARAM"));
        OnHQXmlBlockRecive(answer, param);
    }
    m_lsdatearr.Remove(key);
}
