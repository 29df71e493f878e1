// QimTC50ClientInfo: one logged-in trading account (one trading session with
// a broker's trading centre): the session number, the broker, the saved
// login input, the customer-number record, the fund accounts, the holder
// accounts with their owning fund account, the per-account flags the pages
// fill, and the account's own follow-up requests (the suitability check,
// the single-sign-on token and the binding to the phone account).
//
// Records: khh and mainzjzh are the stored records (setters store copies);
// subzjzh, gdinfo, xygdinfo and othergdinfo are lists shared with callers.
//
// Threads: main thread only; the bridge answers there.
//
// clang-format off
// Selector                                       Method
// GetCurZjzh:                                    GetCurZjzh
// ChangeMainZJZH:                                ChangeMainZJZH
// GetGddm:withxyflag:                            GetGddm
// GetGddm2:withxyflag:                           GetGddm2
// GetGdInfos: (and zhlb:, ggtflag:, xsbflag:,    GetGdInfos, GetGdInfosZhlb, GetGdInfosGgt,
//   bjsflag:, szzqflag:)                           GetGdInfosXsb, GetGdInfosBjs, GetGdInfosSzzq
// IsGgtZhlb:, IsXsbZhlb:, IsbjsZhlb:             IsGgtZhlb, IsXsbZhlb, IsbjsZhlb (class)
// GetFormatComboZjzh:zhinfo:                     GetFormatComboZjzh
// FetchFXCPflag:hosttype:                        FetchFXCPflag
// tradeAccountBindToPUL:BindOption:Completion:   tradeAccountBindToPUL
// GetJYSSOToken:SessionMgrPro:                   GetJYSSOToken
// BindPhone:Token:SessionMgrPro:BindOption:      BindPhone
// OnFetchFXCP:Option:                            OnFetchFXCP
// OnGetJYSSOToken:Option:                        OnGetJYSSOToken
// OnBindPhone:Option:                            OnBindPhone
// clang-format on
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "trade/core/JYInputSave.h"
#include "trade/core/ZHInfo.h"

class QimJyCoreV2;
namespace qim::bridge {
class SessionMgrBridge;
}
using qim::bridge::SessionMgrBridge;

// The host types of a trading login.
enum class JyHostType : int32_t {
    kNormal = 0,
    kCredit = 1,
    kFutures = 2,
    kHongKong = 3,
    kOptions = 4,
    kBoth = 8,  // a login with normal and credit fund accounts; any, when asked
    kSimulated = 99,
};

// Owned by std::shared_ptr: its answers hold it by std::weak_ptr, whose lock
// keeps it through the call.
class QimTC50ClientInfo : public std::enable_shared_from_this<QimTC50ClientInfo> {
public:
    QimTC50ClientInfo();
    QimTC50ClientInfo(const QimTC50ClientInfo&) = delete;
    QimTC50ClientInfo& operator=(const QimTC50ClientInfo&) = delete;

    std::function<void(bool)> completion;
    int32_t sessionid = -1;
    uint64_t qsid = 0;
    JYInputSave inputsave;

    const ZHInfoPtr& khh() const { return m_khh; }
    void setKhh(const ZHInfo& info) { m_khh = std::make_shared<ZHInfo>(info); }
    const ZHInfoPtr& mainzjzh() const { return m_mainzjzh; }
    void setMainzjzh(const ZHInfo& info) { m_mainzjzh = std::make_shared<ZHInfo>(info); }

    ZHInfoList subzjzh;
    std::string curptzjzh;
    std::string curxyzjzh;
    GDInfoList gdinfo;
    GDInfoList xygdinfo;
    GDInfoList othergdinfo;
    int64_t fxcpflag = 0;
    bool isPopJYMMYZ = false;
    bool isMustYGMM = false;
    std::string m_strkdinfo;
    bool m_bconlogflag = false;
    std::string m_strzghstip;
    int32_t nszgzdw = 0;
    int32_t nshgzdw = 1;
    bool zczbjfsfromtc = false;
    bool breadflag1 = false;
    bool breadflag2 = false;
    std::string m_strxyhyzqinfo1;
    std::string m_strxyhyzqinfo2;

    // The credit flag of the client: that of its main fund account.
    int32_t CreditFlag() const { return m_mainzjzh->xyjyflag; }

    // --- Account look-ups ----------------------------------------------------
    std::string GetCurZjzh(int32_t nKind) const;
    bool ChangeMainZJZH(uint64_t nIndex);
    GDInfoPtr GetGddm(const std::string& gddm, bool bCredit) const;
    GDInfoPtr GetGddm2(int32_t nZhlb, bool bCredit) const;
    // Null when no holder account of the current fund account passes; the
    // live list when all of the list pass; otherwise a new list of copies.
    GDInfoList GetGdInfos(int32_t nCredit) const;
    GDInfoList GetGdInfosZhlb(int32_t nCredit, int32_t nZhlb) const;
    GDInfoList GetGdInfosGgt(int32_t nCredit, bool bFlag) const;
    GDInfoList GetGdInfosXsb(int32_t nCredit, bool bFlag) const;
    GDInfoList GetGdInfosBjs(int32_t nCredit, bool bFlag) const;
    GDInfoList GetGdInfosSzzq(int32_t nCredit, bool bFlag) const;
    static bool IsGgtZhlb(int32_t nZhlb) { return nZhlb == 40 || nZhlb == 41; }
    static bool IsXsbZhlb(int32_t nZhlb) {
        return nZhlb == 12 || nZhlb == 13 || nZhlb == 14 || nZhlb == 38 || nZhlb == 39;
    }
    static bool IsbjsZhlb(int32_t nZhlb) { return nZhlb == 12 || nZhlb == 38; }
    std::string GetFormatComboZjzh(const std::string& qsjc, const ZHInfo& info) const;

    // --- The account's own requests ----------------------------------------
    // The core builds the requests; the bridge sends them (none: nothing).
    void FetchFXCPflag(QimJyCoreV2& core, SessionMgrBridge* pBridge, int32_t nHostType);
    void tradeAccountBindToPUL(QimJyCoreV2& core, SessionMgrBridge* pBridge, bool bBind,
                               std::function<void(bool)> fnCompletion);
    void GetJYSSOToken(QimJyCoreV2& core, SessionMgrBridge* pBridge);
    void BindPhone(const std::string& token, SessionMgrBridge* pBridge, bool bBind);
    void OnFetchFXCP(QimJyCoreV2& core, const platform::CValue& answer);
    void OnGetJYSSOToken(const platform::CValue& answer, SessionMgrBridge* pBridge);
    void OnBindPhone(const platform::CValue& answer);

    // The JSON texts of the token and the binding requests (pretty-printed,
    // line feeds removed).
    std::string TokenRequestJson() const;
    std::string BindRequestJson(const std::string& token, bool bBind) const;

private:
    void HandleFxcp(const platform::CValue& answer, bool bJump, const std::string& expired);
    GDInfoList FilterGdInfos(int32_t nCredit, const std::function<bool(const GDInfo&)>& fn) const;

    ZHInfoPtr m_khh;
    ZHInfoPtr m_mainzjzh;
};

using QimTC50ClientInfoPtr = std::shared_ptr<QimTC50ClientInfo>;

// The binding JSON of the core's own form and of the account's: shared.
// bAccList fills "ACCLIST" with the customer number.
std::string JyBindJson(int64_t nHostType, const std::string& token,
                       const std::optional<std::string>& branch, const std::string& khhAccount,
                       uint64_t nQsid, bool bBind, const std::optional<std::string>& loginAccount,
                       int64_t nAccountType, const std::string& loginBranch, bool bAccList);
// Whether a binding answer reports the service's acceptance.
bool JyBindAnswerAccepted(const platform::CValue& answer);
