// The account's own follow-up requests: the suitability check (140), the
// single-sign-on token (5010) and the binding of the trade account to the
// phone account ("PUL.jyzh_bd"). Every callback record holds the account
// weakly: an answer after the account is gone reaches nobody.
#include <utility>

#include "SessionManager/bridge/BridgeTypes.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/NotificationCenter.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimJsonDataRecv.h"
#include "ui/util/QimUtil.h"

namespace {

using qim::bridge::SessionCallParam;

// The pieces join into one string, so SDX.CHECK_AUTO_EVALUATION is a single name despite the
// break. The whole list, trailing comma included, goes out as field 1217 of the check request.
constexpr const char* kRiskChecks =
    "SDX.CHECK_RISK_ACCOUNT,SDX.CHECK_EFT_CERT,SDX.CHECK_RISK_PRODUCTCODE,SDX.CHECK_AUTO_"
    "EVALUATION,";
constexpr const char* kExpiredText =
    "尊敬的投资者，您的风险等级已经过期，为了更好的保护您的投资权益，请您尽快重新完成投资者适当性评"
    "估调查，谢谢！";

// A JSON object written member by member in the pretty form (two blanks a
// level, " : " between name and value) without its line feeds.
class JsonObject {
public:
    // nLevel is the depth of the object's own closing brace; its members stand one level deeper. A
    // nested object must be built with its parent's level plus one, or its blanks come out wrong.
    explicit JsonObject(int nLevel) : m_nLevel(nLevel) {}
    void Text(const std::string& name, const std::string& value) { Member(name, Quote(value)); }
    void Object(const std::string& name, const JsonObject& value) { Member(name, value.Str()); }
    // At level 1 a single TYPE member gives an opening brace, 4 blanks, "TYPE" : "1020", 2 blanks
    // and the closing brace. An object without members is written as {} with no blanks inside.
    std::string Str() const {
        if (m_members.empty()) return "{}";
        std::string out = "{";
        for (size_t i = 0; i < m_members.size(); ++i) {
            out += Indent(m_nLevel + 1) + m_members[i];
            if (i + 1 < m_members.size()) out += ",";
        }
        return out + Indent(m_nLevel) + "}";
    }

private:
    static std::string Indent(int nLevel) {
        return std::string(static_cast<size_t>(nLevel) * 2, ' ');
    }
    static std::string Quote(const std::string& text) {
        std::string out = "\"";
        // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative,
        // pass the test below 0x20 and be escaped one by one. As it is, multi-byte characters are
        // copied unchanged.
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20) {
                char sz[8];
                std::snprintf(sz, sizeof(sz), "\\u%04x", c);
                out += sz;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    }
    // The value must already be JSON text, since only the name is quoted here. Members keep the
    // order of the calls, and a repeated name is written twice.
    void Member(const std::string& name, const std::string& value) {
        m_members.push_back(Quote(name) + " : " + value);
    }
    int m_nLevel;
    std::vector<std::string> m_members;
};

// The two blanks after the bracket are the indent of a level 1 object, so the argument has to be
// built with JsonObject(1).
std::string Array(const JsonObject& object) {
    return "[  " + object.Str() + "]";
}

// Takes over the request and destroys it on return. The row and record ends are set before the
// text is read; a null request gives nullopt, which the callers take as nothing to send.
std::optional<std::string> RequestText(std::unique_ptr<IXCommon> ix) {
    if (!ix) return std::nullopt;
    ix->AddEOL();
    ix->SetEOR();
    return ix->GetMobIXStr();
}

// The first row of an answer whose call and data set both succeeded.
std::unique_ptr<IXCommon> AnswerRows(const platform::CValue& answer) {
    if (answer.Get("ERR_CODE").AsInteger() != 0) return nullptr;
    auto ix = std::make_unique<IXCommon>();
    ix->ReadInitHttp5XStr("0", answer.Get("KEY_DATA").AsText());
    // This second test concerns the data set itself, as ERR_CODE covers only the call. Either
    // failure gives null, and the callers then stop without reporting anything.
    if (ix->GetReturnNo() != 0) return nullptr;
    ix->MoveToFirst();
    return ix;
}

// The text is posted twice, as the notification's value and under "OBJECT" in its user info, so an
// observer can read either.
void PostPopup(const std::string& text) {
    tk::CUserInfo info;
    info["OBJECT"] = text;
    tk::CNotificationCenter::Default().Post("MSG_POPUP_INFO", nullptr, platform::CValue::Text(text),
                                            std::move(info));
}

}  // namespace

std::string JyBindJson(int64_t nHostType, const std::string& token,
                       const std::optional<std::string>& branch, const std::string& khhAccount,
                       uint64_t nQsid, bool bBind, const std::optional<std::string>& loginAccount,
                       int64_t nAccountType, const std::string& loginBranch, bool bAccList) {
    JsonObject object(1);
    // Each host type other than 0 gives 1120, so 1 (credit) and 8 (both) share a code; the exact
    // number appears only in JYLX below.
    object.Text("TYPE", nHostType != 0 ? "1120" : "1020");
    object.Text("TOKENTYPE", "QIMSSO");
    object.Text("TOKEN", token);
    if (branch && !branch->empty()) object.Text("RYYB", *branch);
    object.Text("ACCOUNT", khhAccount);
    object.Text("QSID", std::to_string(nQsid));
    object.Text("OPT", bBind ? "1" : "0");
    // Level 2, because it sits inside the level 1 object: members get 6 blanks and the closing
    // brace 4. Without a login account it stays empty, yet LOGININFO is still written, as {}.
    JsonObject login(2);
    if (loginAccount && !loginAccount->empty()) {
        login.Text("QSID", std::to_string(nQsid));
        login.Text("DLZH", *loginAccount);
        login.Text("ZHLB", std::to_string(nAccountType));
        login.Text("JYLX", std::to_string(nHostType));
        login.Text("LOGINYYB", loginBranch);
    }
    // Object() turns the nested object into text at once, so login must be complete by now;
    // members added later would be lost.
    object.Object("LOGININFO", login);
    JsonObject accounts(2);
    if (bAccList) {
        accounts.Text("ID", khhAccount);
        accounts.Text("TYPE", "9");
    }
    object.Object("ACCLIST", accounts);
    return Array(object);
}

// Needs m_khh to be set. QIMID and YYB are left out when absent or empty, while Reserve is written
// even though it is empty. ZHLB carries the 1120/1020 code here, unlike the ZHLB inside LOGININFO,
// which holds the account type.
std::string QimTC50ClientInfo::TokenRequestJson() const {
    JsonObject object(1);
    if (m_khh->account && !m_khh->account->empty()) object.Text("QIMID", *m_khh->account);
    if (m_khh->branchId && !m_khh->branchId->empty()) object.Text("YYB", *m_khh->branchId);
    object.Text("ZHLB", inputsave.hostType != 0 ? "1120" : "1020");
    object.Text("SysSource", std::to_string(qsid));
    object.Text("SSOMode", "0");
    object.Text("Reserve", "");
    return Array(object);
}

std::string QimTC50ClientInfo::BindRequestJson(const std::string& token, bool bBind) const {
    // An absent customer number becomes an empty ACCOUNT and also leaves ACCLIST as {}, through
    // the last argument.
    const std::string khh = m_khh->account.value_or("");
    return JyBindJson(inputsave.hostType, token, m_khh->branchId, khh, qsid, bBind,
                      inputsave.account, inputsave.accoutType,
                      inputsave.virtualbranchId.value_or(""), !khh.empty());
}

void QimTC50ClientInfo::FetchFXCPflag(QimJyCoreV2& core, SessionMgrBridge* pBridge,
                                      int32_t nHostType) {
    if (pBridge == nullptr) return;
    // The session number is sign-extended, so the initial -1 reaches the core as the largest
    // 64-bit value.
    std::unique_ptr<IXCommon> ix =
        core.Create5XCommon(static_cast<uint64_t>(static_cast<int64_t>(sessionid)), nHostType);
    if (!ix) return;
    ix->SetItemValue2(1217, std::string(kRiskChecks), 0);
    const std::optional<std::string> text = RequestText(std::move(ix));
    if (!text) return;
    // The switches as they stand when the check is sent.
    const bool bJump = core.isFxcpJump;
    // Both switches are captured by value, so the callback needs no reference to the core and a
    // later change of them does not affect this answer.
    const std::string expired = core.jyFxcpAlertExpiredString.value_or("");
    // weak_from_this() yields an empty pointer unless a shared_ptr owns the account; the lock in
    // the callback would then fail and the answer be dropped.
    std::weak_ptr<QimTC50ClientInfo> self = weak_from_this();
    auto cb = SessionCallParam::MakeCall(
        [self, bJump, expired](platform::CValue* pAnswer, platform::CValue*) {
            auto p = self.lock();
            if (!p || pAnswer == nullptr) return;
            p->HandleFxcp(*pAnswer, bJump, expired);
        });
    pBridge->TCJYCall5xHJob(140, *text, sessionid, std::move(cb));
}

// Unlike the callback of FetchFXCPflag, this entry takes the switches as they are when the answer
// is handled.
void QimTC50ClientInfo::OnFetchFXCP(QimJyCoreV2& core, const platform::CValue& answer) {
    HandleFxcp(answer, core.isFxcpJump, core.jyFxcpAlertExpiredString.value_or(""));
}

// Field 1223 selects the case. With bJump the result is kept in fxcpflag and announced to
// observers; without it a popup text is posted and fxcpflag stays as it was. A state not listed,
// or a missing one, changes nothing in either mode.
void QimTC50ClientInfo::HandleFxcp(const platform::CValue& answer, bool bJump,
                                   const std::string& expired) {
    std::unique_ptr<IXCommon> ix = AnswerRows(answer);
    if (!ix) return;
    const std::string state = ix->GetItemValue2(1223, 0, TextEncoding::kGb18030, 256).value_or("");
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    if (bJump) {
        if (state == "0") {
            fxcpflag = 2;
            center.Post("MSG_FXCP_NOEVALUATE");
        } else if (state == "3") {
            fxcpflag = 1;
            center.Post("MSG_FXCP_EXPIRED");
        }
        return;
    }
    if (state == "0" || state == "1") {
        const std::string text =
            ix->GetItemValue2(149, 0, TextEncoding::kGb18030, 1024).value_or("");
        const std::string marker = "{T}{T}{T}";
        const size_t nMarker = text.find(marker);
        // At least 31 characters (UTF-16 units as the platform counts them).
        size_t nChars = 0;
        // Counts from the UTF-8 bytes: continuation bytes add 0, lead bytes from 0xF0 add 2 (a
        // surrogate pair), others 1. So 风, three bytes, counts 1 and a four-byte character counts
        // 2. The count covers the whole text, marker included.
        for (unsigned char c : text)
            nChars += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
        if (nChars >= 31 && nMarker != std::string::npos) {
            std::string shown = text.substr(nMarker + marker.size());
            // Only the part between the marker and the next "{T" is shown:
            // "abc{T}{T}{T}hello{T}xyz" would give "hello", were it long enough. Without a further
            // "{T" the rest is shown to its end.
            const size_t nCut = shown.find("{T");
            if (nCut != std::string::npos) shown.resize(nCut);
            PostPopup(shown);
        }
    } else if (state == "3") {
        // The core's own text wins; the built-in one is used only when that is absent or empty.
        PostPopup(!expired.empty() ? expired : QimUtil::F(std::string(kExpiredText)).value_or(""));
    }
}

void QimTC50ClientInfo::tradeAccountBindToPUL(QimJyCoreV2& core, SessionMgrBridge* pBridge,
                                              bool bBind, std::function<void(bool)> fnCompletion) {
    // Stored before any request leaves, because OnBindPhone reads it from the account. A second
    // call replaces the callback of the first, even if that one is still waiting.
    completion = std::move(fnCompletion);
    if (bBind) {
        GetJYSSOToken(core, pBridge);
    } else {
        // Unbinding needs no token, so it skips the token request and sends an empty TOKEN with
        // OPT 0.
        BindPhone("", pBridge, false);
    }
}

// First step of binding: the answer leads through OnGetJYSSOToken to BindPhone. The request is
// created with host type 0 for all accounts; the account's real type shows only in the ZHLB of the
// JSON.
void QimTC50ClientInfo::GetJYSSOToken(QimJyCoreV2& core, SessionMgrBridge* pBridge) {
    if (pBridge == nullptr) return;
    std::unique_ptr<IXCommon> ix =
        core.Create5XCommon(static_cast<uint64_t>(static_cast<int64_t>(sessionid)), 0);
    if (!ix) return;
    ix->SetItemValue2(1202, std::string("SSO:applysso"), 0);
    ix->SetItemValue2(1228, std::string("2"), 0);
    ix->SetItemValue2(1227, TokenRequestJson(), 0);
    const std::optional<std::string> text = RequestText(std::move(ix));
    if (!text) return;
    std::weak_ptr<QimTC50ClientInfo> self = weak_from_this();
    // The bridge is captured as a plain pointer because the next request goes out through it, so
    // it must still exist when the answer arrives.
    auto cb =
        SessionCallParam::MakeCall([self, pBridge](platform::CValue* pAnswer, platform::CValue*) {
            auto p = self.lock();
            if (!p || pAnswer == nullptr) return;
            p->OnGetJYSSOToken(*pAnswer, pBridge);
        });
    pBridge->TCJYCall5xHJob(5010, *text, sessionid, std::move(cb));
}

void QimTC50ClientInfo::OnGetJYSSOToken(const platform::CValue& answer, SessionMgrBridge* pBridge) {
    std::unique_ptr<IXCommon> ix = AnswerRows(answer);
    if (!ix) return;
    const std::string json = ix->GetItemValue2(1227, 0, TextEncoding::kGb18030, 8192).value_or("");
    std::unique_ptr<QimJsonDataRecv> table = QimJsonDataRecv::unpackJsonDataRecvArray(json);
    if (!table) return;
    // Only the first entry of the array counts. A missing or empty token ends the chain here, and
    // no binding request is sent.
    const std::optional<platform::CValue> token = table->getValue(0, "Token");
    if (!token || token->AsText().empty()) return;
    BindPhone(token->AsText(), pBridge, true);
}

void QimTC50ClientInfo::BindPhone(const std::string& token, SessionMgrBridge* pBridge, bool bBind) {
    // Host type 99 is a simulated login: neither binding nor unbinding is sent for it.
    if (inputsave.hostType == 99 || pBridge == nullptr) return;
    std::weak_ptr<QimTC50ClientInfo> self = weak_from_this();
    auto cb = SessionCallParam::MakeCall([self](platform::CValue* pAnswer, platform::CValue*) {
        auto p = self.lock();
        if (!p || pAnswer == nullptr) return;
        p->OnBindPhone(*pAnswer);
    });
    pBridge->CallTQL("PUL.jyzh_bd", BindRequestJson(token, bBind), 6, std::move(cb));
}

bool JyBindAnswerAccepted(const platform::CValue& answer) {
    if (answer.Get("ERR_CODE").AsInteger() != 0) return false;
    const std::string data = answer.Get("KEY_DATA").AsText();
    // Empty data counts as a refusal, whereas text that cannot be unpacked is accepted below; the
    // order of these tests keeps the two apart.
    if (data.empty()) return false;
    std::unique_ptr<QimJsonDataRecv> table = QimJsonDataRecv::unpackJsonDataRecv(data);
    // A text that yields no table reads as error code 0.
    return !table || table->headInfo().errorCode() == 0;
}

void QimTC50ClientInfo::OnBindPhone(const platform::CValue& answer) {
    // The callback stays stored after the call, so a further answer runs it again.
    if (completion) completion(JyBindAnswerAccepted(answer));
}
