// The login form's input checks, the virtual branch number and the
// security modes of the broker.
#include <cctype>
#include <cstdlib>

#include "SessionManager/XLog.h"
#include "platform/ui/controls/Workspace.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

// Characters, not bytes: an account typed with wide characters counts each once.
size_t CharCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

void QimTradeLoginControllerV2::ShowCheckAlert(const std::string& text, EQimLoginControl eFocus) {
    ShowLoginAlert(text);
    if (eFocus != EQimLoginControl::kNone) m_eFocus = eFocus;
}

bool QimTradeLoginControllerV2::OpenAgreement(const char* pszId) {
    TK_CHECK_MAIN_THREAD(false);
    if (m_pCore) m_pCore->UpdateOperTime();
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetQSInfo(selectQsid) : nullptr;
    if (!qs) return false;
    for (const auto& d : qs->jsqsdlxys) {
        if (!d || d->strid != pszId) continue;
        if (d->xyurl.empty()) return false;
        std::string scheme = d->xyurl.substr(0, d->xyurl.find(':'));
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((scheme != "http" && scheme != "https") || d->xyurl.find(':') == std::string::npos) {
            XLOG(qim::mobile::XLOG_INFO, 0,
                 "trade login: agreement %s not opened (not a web address)", pszId);
            return false;
        }
        return tk::OpenUrlInDefaultApp(d->xyurl);
    }
    return false;
}

bool QimTradeLoginControllerV2::OnSqsLabelClick() {
    return OpenAgreement("SQS");
}

bool QimTradeLoginControllerV2::OnYhtkLabelClick() {
    return OpenAgreement("YSBHTK");
}

void QimTradeLoginControllerV2::doneButtonClick() {
    TK_CHECK_MAIN_THREAD();
    if (m_pCore) m_pCore->UpdateOperTime();
    if (!CheckInput()) return;
    toDoLogin(accountText, PasswordText());
}

bool QimTradeLoginControllerV2::CheckInput() {
    TK_CHECK_MAIN_THREAD(false);
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetQSInfo(selectQsid) : nullptr;
    const size_t nLength = CharCount(accountText);
    if (accountText.empty()) {
        ShowCheckAlert("请输入账号", EQimLoginControl::kAccount);
        return false;
    }
    if (selectQsid == 27 && nLength <= 10) {
        ShowCheckAlert("帐号不能少于11位", EQimLoginControl::kAccount);
        return false;
    }
    if (qs && qs->vyybs && (selectAccountType == 8 || selectAccountType == 9) &&
        qs->vyybs->mustaccountlen > 0 &&
        nLength != static_cast<size_t>(qs->vyybs->mustaccountlen)) {
        ShowCheckAlert("必须输入" + std::to_string(qs->vyybs->mustaccountlen) + "位帐号!",
                       EQimLoginControl::kAccount);
        return false;
    }
    if (!m_password.IsSet() || PasswordText().empty()) {
        ShowCheckAlert("请输入交易密码!", EQimLoginControl::kPassword);
        return false;
    }
    if (selectSecureType != 0) {
        if (!m_authpass.HoldsText()) {
            ShowCheckAlert(
                "请输入" + GetSecurePromptFromType(static_cast<int32_t>(selectSecureType)),
                EQimLoginControl::kAuthpass);
            return false;
        }
    } else if (m_strYz.empty()) {
        ShowCheckAlert("请输入验证码", EQimLoginControl::kYz);
        return false;
    } else if (!IsValidYzm(m_strYz)) {
        ShowCheckAlert("验证码校验错误，请重新输入验证码", EQimLoginControl::kYz);
        m_strYz.clear();
        DrawYzm();
        return false;
    }
    m_qimvirtbranchid = SetVirtualYybID();
    if (BrokerCode() == "BRKE") {
        auto nameOf = [&](const char* pszId, const char* pszDefault) {
            if (qs) {
                for (const auto& d : qs->jsqsdlxys)
                    if (d && d->strid == pszId)
                        return d->name.empty() ? std::string(pszDefault) : d->name;
            }
            return std::string(pszDefault);
        };
        auto agreement = [](const std::string& name) {
            return "请您阅读《" + name + "》，如不同意《" + name +
                   "》请退出登录界面，取消交易登录!";
        };
        if (!saveSqs) {
            ShowCheckAlert(agreement(nameOf("SQS", "授权书")), EQimLoginControl::kNone);
            return false;
        }
        if (!saveYsbhtk) {
            ShowCheckAlert(agreement(nameOf("YSBHTK", "隐私保护条款")), EQimLoginControl::kNone);
            return false;
        }
    }
    return true;
}

int32_t QimTradeLoginControllerV2::SetVirtualYybID() {
    TK_CHECK_MAIN_THREAD(0);
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetQSInfo(selectQsid) : nullptr;
    const bool bRanges = qs && qs->vyybs;
    const size_t nRanges = bRanges && qs->vyybs->yybrange ? qs->vyybs->yybrange->size() : 0;
    std::shared_ptr<JYQSBranch> branch;
    if (qs) {
        for (const auto& b : qs->jsqsbranchs) {
            if (b && b->branchid == selectBranchID && b->hosttype == selectHostType) {
                branch = b;
                break;
            }
        }
    }
    const bool bOrdinary = selectQsid == 18 && branch && branch->name == "普通交易";
    if (selectQsid == 4 && CharCount(accountText) <= 7 && branch && selectAccountType == 8) {
        accountText = branch->branchid + std::string(8 - CharCount(accountText), '0') + accountText;
    }
    if (bRanges && nRanges > 0 && (!branch || bOrdinary)) {
        const Vyyb& v = *qs->vyybs;
        std::string acct = accountText;
        if (selectQsid == 18 && CharCount(acct) == 7) {
            acct = "0" + acct;
            accountText = acct;
        }
        int32_t nPrefix = 0;
        if (v.headlen >= 1 && acct.size() > static_cast<size_t>(v.headlen))
            nPrefix = static_cast<int32_t>(
                std::atol(acct.substr(0, static_cast<size_t>(v.headlen)).c_str()));
        if (selectQsid == 18 && CharCount(acct) < static_cast<size_t>(std::max(v.maxaccountlen, 0)))
            return static_cast<int32_t>(nRanges) + 1;
        for (const auto& r : *v.yybrange) {
            if (!r) continue;
            for (int32_t i = 0; i < r->nRealNum; ++i) {
                if (r->GetStartRange(i) <= nPrefix && nPrefix <= r->GetEndRange(i))
                    return r->ids != 0 ? r->ids : 1;
            }
        }
        return 1;
    }
    if (branch) {
        const int32_t n = static_cast<int32_t>(std::atol(branch->branchid.c_str()));
        return n != 0 || BrokerCode() == "BRKK" ? n : 1;
    }
    return BrokerCode() == "QIM" ? 0 : 1;
}

std::shared_ptr<JYQSLoginMode> QimTradeLoginControllerV2::getQSLoginMode(uint64_t nAccountType,
                                                                         uint64_t nHostType) const {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetQSInfo(selectQsid) : nullptr;
    if (!qs) return nullptr;
    for (const auto& m : qs->jsqsloginmodes) {
        if (!m || m->accounttype != nAccountType) continue;
        for (const std::string& h : m->hosttypes)
            if (static_cast<uint64_t>(std::atoll(h.c_str())) == nHostType) return m;
    }
    return nullptr;
}

std::shared_ptr<JYQSBranch> QimTradeLoginControllerV2::getBranchID(int32_t nIndex,
                                                                   uint64_t nHostType) const {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetQSInfo(selectQsid) : nullptr;
    if (!qs || nIndex < 0) return nullptr;
    int32_t n = 0;
    for (const auto& b : qs->jsqsbranchs) {
        if (!b || b->hosttype != nHostType) continue;
        if (n++ == nIndex) return b;
    }
    return nullptr;
}

int32_t QimTradeLoginControllerV2::GetSecureTypeCount() const {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    return qs ? static_cast<int32_t>(qs->jsqssecuremodes.size()) : 0;
}

std::shared_ptr<NewSecureMode> QimTradeLoginControllerV2::GetSecureMode(int32_t nIndex) const {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    if (!qs || nIndex < 0 || static_cast<size_t>(nIndex) >= qs->jsqssecuremodes.size())
        return nullptr;
    return qs->jsqssecuremodes[static_cast<size_t>(nIndex)];
}

int32_t QimTradeLoginControllerV2::GetSecureType(int32_t nIndex) const {
    std::shared_ptr<NewSecureMode> m = GetSecureMode(nIndex);
    return m ? static_cast<int32_t>(m->securetype) : 0;
}

std::string QimTradeLoginControllerV2::GetSecurePrompt(int32_t nIndex) const {
    std::shared_ptr<NewSecureMode> m = GetSecureMode(nIndex);
    return m ? m->prompt : std::string();
}

std::shared_ptr<NewSecureMode> QimTradeLoginControllerV2::GetSecureModeFromType(
    int32_t nType) const {
    JYQSInfoPtr qs = m_pCore ? m_pCore->GetCurrentQSInfoRecord() : nullptr;
    if (!qs) return nullptr;
    for (const auto& m : qs->jsqssecuremodes)
        if (m && static_cast<int64_t>(m->securetype) == nType) return m;
    return nullptr;
}

std::string QimTradeLoginControllerV2::GetSecurePromptFromType(int32_t nType) const {
    std::shared_ptr<NewSecureMode> m = GetSecureModeFromType(nType);
    return m ? m->prompt : std::string();
}

void QimTradeLoginControllerV2::AutoChangeSecure(int32_t nType) {
    TK_CHECK_MAIN_THREAD();
    if (GetSecureTypeCount() < 2) return;
    std::shared_ptr<NewSecureMode> m = GetSecureModeFromType(nType);
    if (!m) return;
    selectSecureType = static_cast<uint64_t>(nType);
    m_strSecurePrompt = m->prompt;
    // The field put back is emptied and takes the focus; the code view
    // keeps its code.
    m_bAuthpassShown = nType != 0;
    if (m_bAuthpassShown) {
        m_authpass.Set(std::nullopt);
        m_eFocus = EQimLoginControl::kAuthpass;
    } else {
        m_strYz.clear();
        m_eFocus = EQimLoginControl::kYz;
    }
}
