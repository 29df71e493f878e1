// QimWebViewHelp: the page-script bridge of one web page. The page's
// controller hands every navigation address to urlCall first; the bridge
// either consumes it (a call: false, the navigation is ignored) or lets the
// web view load it (true). The address forms and the answer scripts are
// QimWebCalls.h's.
//
// Calls are taken by class (EWebCallClass) from the page the web view
// shows: navigation, page messages and the size call from any page, quote
// and information data from the program's own and cached pages, accounts
// and trading from own pages only. A refused call is handled as an
// unrecognised one (its result, no answer) and logged with the page's
// address without query or fragment.
//
// "WebCall" calls, in the order they are tested (exact names):
//   qimOpenUrl                 pop-up page, or the refresh notifications  false
//   qimJymxClickItem           page message "JYMXITEMCLICK"                false
//   qimOpenPDF                 nothing                                     true
//   qimOpenNativeModule … qimCloseLoginTrade (13 ids)  nothing            false
//   qimEnumTradeAcc … qimGetTradeMarkInfo (7 ids)  the method "<id>:" on the
//                              next pass of the run loop                   false
//   qimOpenJyFunc              nothing                                     false
//   qimXgslReq                 new-share counts (with "OpenParam")         false
//   qimYhtLogin, qimYhtQuit    page message of the id                      false
//   qimSetBadgeNum             page message with the number                false
//   qimReFetchGDDM, qimWebKeyboardElves  nothing                           false
//   qimSdxCheckUp              page message with the call and arguments    false
//   qimWebSetCacheData … qimGetEncryptAcc (5 ids)  nothing                 false
//   qimGetUIConfigInfo         the interface item, answered                false
//   qimAddZXG … qimGotoAccountCenter (6 ids)  nothing                      false
//   qimSetWebviewSize          nwebheight and page message "ResizeWeb"     true
//   any other id               nothing                                     true
//
// Calls whose answers come later carry their identity (DSWebParam or
// webinfo) with the request; the bridge keeps no state for them. The bridge
// does not register with the quote channel.
//
// Ownership: reference counted (tk::MakeRef); the web view is held weakly
// (an answer for a page gone reaches nothing); vcdelegate,
// tradelogindelegate and the application delegate are not owned. The
// delayed calls hold the bridge weakly and are dropped with it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/web/DSWebParam.h"
#include "ui/web/QimWebCalls.h"
#include "ui/web/QimWebView.h"
#include "ui/web/webinfo.h"

class CustomSetting;
class EComm;
class IXCommon;
class QimTC50ClientInfo;
struct HqResultData;
class QIMCoreSDKDelegate;

// The trade login page's side of a bridge; the bridge only keeps it.
class QimWebViewHelpTradeLoginDelegate {
public:
    virtual ~QimWebViewHelpTradeLoginDelegate() = default;
};

class QimWebViewHelp : public tk::CRefObject, public QimVCProtocol {
public:
    static constexpr const char* kRefreshAll = "MSG_HQ_REFMYGZ";
    static constexpr const char* kRefreshFollowed = "MSG_HQ_REFMYGZ_GZ";
    static constexpr const char* kRefreshCancelled = "MSG_HQ_REFMYGZ_CANCEL";
    static constexpr int32_t kDefaultWebHeight = 480;

    // The delegate is the program's service object (null: the running
    // application's); the bridge observes the three refresh notifications.
    explicit QimWebViewHelp(QIMCoreSDKDelegate* pAppDelegate = nullptr);
    ~QimWebViewHelp() override;

    // The navigation address as absolute text; true: load it, false: the
    // bridge took it.
    bool urlCall(const std::string& url);

    // The page placeholders of the address replaced: "#HQIP#"/"#HQPORT#" by
    // the quote session's host (else the first configured one of cluster
    // "100"), "#AUTOSYNCFLAG#", "#HASLEVELTWO#"/"#USELEVELTWO#" ("1"/"0")
    // and "#STATUSHEIGHT#" ("20").
    static std::string modifyURL(const std::string& url, QIMCoreSDKDelegate* pDelegate);

    // The refresh hooks: scripts in this page only once it has opened
    // "xgmore.html".
    void OnRefMyGz();
    void OnRefMyGz_Gz(const tk::CNotification& n);
    void OnRefMyGz_Cancel(const tk::CNotification& n);

    // The trading accounts offered to pages: always "[]".
    static std::string enumTradeAcc();
    void qimEnumTradeAcc(const DSWebParam& param);
    void qimIsTradeLocked(const DSWebParam&) {}
    void qimGetRegTel(const DSWebParam&) {}
    void qimGetZxgList(const DSWebParam&) {}
    void qimGetPulQimID(const DSWebParam&) {}
    void qimGetYhtZhInfo(const DSWebParam&) {}
    void qimGetTradeMarkInfo(const DSWebParam&) {}

    // The bridge takes no page messages.
    void OnPushVC(const platform::CValue&) override {}
    void OnPushVCHelp(const platform::CValue&) {}

    // --- Calls carried on the sessions ---------------------------------------
    // "uinfo": the user-information object of the client (or of none),
    // answered at once in the web view. Name and id are unused.
    static void handleCallUinfo(const std::string& name, int32_t nCallbackId,
                                const std::string& frmId, const std::string& strfuncId,
                                const std::string& callbackfun, const QimTC50ClientInfo* tcclient,
                                QimWebView* webview, QIMCoreSDKDelegate* delegate,
                                uint64_t nHosttpye);
    // The user-information object itself (the delegate's settings give
    // "UseZLDH").
    static platform::CValue UserInfoObject(const QimTC50ClientInfo* tcclient, uint64_t nHosttpye,
                                           QIMCoreSDKDelegate* delegate);
    // The trading request of a page: the trade core's standard request of
    // the session, field 362 the page id when given, then every key of every
    // dictionary of args as a field number ("F120" and "120" alike). With a
    // password, every "passwordstr" inside a value is replaced by it before
    // the field is set. Null without the trade core or the session's client.
    static std::unique_ptr<IXCommon> Create5XForWebReq(uint64_t nSession,
                                                       const platform::CValue& args,
                                                       const std::string& pageid,
                                                       const std::string* pPassword = nullptr);
    static std::unique_ptr<IXCommon> Create5XForWebReqDict(uint64_t nSession,
                                                           const platform::CValue& dict,
                                                           const std::string& pageid,
                                                           const std::string* pPassword = nullptr);
    // A named service call's data set: every non-empty key as a field name.
    static std::unique_ptr<IXCommon> CreateForWebQQReq(uint64_t nSession,
                                                       const platform::CValue& args);
    // An argument value as a field's text: numbers printed, texts as they
    // are, arrays and objects as JSON text, anything else empty.
    static std::string ArgumentText(const platform::CValue& v);
    // The field number an argument key names ("F120" and "120"); none for
    // anything that names no field.
    static std::optional<int64_t> ArgumentField(std::string_view key);
    // The answer array text of a trading answer (function nFuncID) and of a
    // named service answer.
    static std::string GetWebAnsAsString(const platform::CValue& answer, int32_t nFuncID);
    static std::string GetQQWebAnsAsString(const platform::CValue& answer);

    void handleCall(const std::string& name, int32_t nCallbackId, const std::string& frmId,
                    int32_t nFuncId, const platform::CValue& args, const std::string& callbackfunc,
                    const std::string& strfuncid);
    // A named service call on the trading session; one that does not go
    // (no trading client, or a session that takes no named calls) is
    // answered at once with the not-sent error array.
    void handleQQCall(const std::string& name, int32_t nCallbackId, const std::string& frmId,
                      const std::string& funcname, const platform::CValue& args,
                      const std::string& callbackfunc, const std::string& strfuncid);
    // A "CallTQL" bridge call with its (already line-break-replaced)
    // argument text.
    void CallTQL(const DSWebParam& param, const std::string& argText);
    // qimXgslReq with the "Target" of its "OpenParam".
    void GetXGNum(const DSWebParam& param, const std::string& target);
    // The XML block of the page's security named by a legacy call.
    void GetXmlBlock(const std::string& blockName, const std::string& callback);
    // The 49-byte request of a block of the security.
    static std::string XmlBlockRequest(const std::string& code, uint64_t nSetcode,
                                       const std::string& blockName);

    // The answer entries (main thread), each with the call's own record.
    void OnReceiveTradeData(const platform::CValue& answer, const webinfo& info);
    void OnReceiveTradeQQData(const platform::CValue& answer, const webinfo& info);
    void OnReceiveWebTQLData(const platform::CValue& answer, const DSWebParam& param);
    void OnReceiveWebGetXGNum(const platform::CValue& answer, const DSWebParam& param);
    void OnHQXmlBlockRecive(const platform::CValue& answer, const DSWebParam& param);
    // The quote channel's answer entry. Nothing registers the bridge with
    // the channel and nothing fills m_lsdatearr; it is kept for callers
    // that do.
    void OnReceiveData(int32_t nReqNo, int32_t nAssocId, const HqResultData& result);
    // Pending quote-channel calls: "index_<n>" → {"index": n, "PARAM": record
    // as DSWebParam::ToValue}.
    platform::CValue m_lsdatearr = platform::CValue::Dictionary();

    // Runs the answer in the page; nothing when the callback is no
    // callable name or the page has gone.
    void Answer(EWebAnswerForm eForm, const CWebAnswer& answer);
    // Where the page the web view shows comes from.
    EWebPageOrigin PageOrigin() const;

    // --- Properties ----------------------------------------------------------
    int32_t nwebheight = kDefaultWebHeight;  // the page height last asked for
    QimVCProtocol* vcdelegate = nullptr;     // the page's container; not owned
    QimWebViewHelpTradeLoginDelegate* tradelogindelegate = nullptr;  // not owned
    tk::TWeakRef<QimWebView> webview;
    std::string pageurl;
    std::string pageid;     // field 362 of trading requests
    uint64_t hostType = 0;  // host type of the active trading client
    std::string curcode;    // the page's current security
    uint64_t cursetcode = 0;
    std::string m_weburl;  // the page's address, base of relative links

    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    EComm* g_pHqComm = nullptr;  // not owned
    // No registration with the channel's receiver is made.
    int32_t nwindindex = -1;
    // Once true for good: the page opened "xgmore.html".
    bool m_bxgmore_baseviewflag = false;

private:
    // The last own or cached origin found, with the page address and home it
    // was found for. Finding it resolves the page and the folder on the disk,
    // which costs many times the call itself; where a file of a given address
    // lies changes only with a change inside the home, which could as well
    // put a page there. Other origins are found anew every time.
    mutable std::string m_originUrl;
    mutable std::string m_originHome;
    mutable EWebPageOrigin m_eKnownOrigin = EWebPageOrigin::kOther;

    struct CBridgeCall;
    using CallFn = bool (QimWebViewHelp::*)(const CBridgeCall&);
    struct CCallEntry {
        std::string_view id;
        EWebCallClass eClass;
        CallFn fn;
    };
    static const CCallEntry kCallTable[];

    bool OpenExternalLink(const std::string& url);
    bool OpenSecurityLink(const std::string& url);
    bool OpenPopUp(const std::string& url);
    bool LegacyCall(const std::string& url);
    bool BridgeCall(const std::string& url);
    // Whether the page may make a call of the class; logs a refusal.
    bool Allowed(EWebCallClass eClass, std::string_view what) const;
    void PushPageMessage(const platform::CValue& msg);
    // The method "<id>:" with the call's record on the next pass.
    void Schedule(void (QimWebViewHelp::*pfn)(const DSWebParam&), const DSWebParam& param);
    void RunScript(const std::string& script);

    bool CallNothing(const CBridgeCall&) { return false; }
    bool CallNothingLoad(const CBridgeCall&) { return true; }
    bool CallOpenUrl(const CBridgeCall& call);
    bool CallJymxClickItem(const CBridgeCall& call);
    bool CallScheduled(const CBridgeCall& call);
    bool CallXgslReq(const CBridgeCall& call);
    bool CallYht(const CBridgeCall& call);
    bool CallSetBadgeNum(const CBridgeCall& call);
    bool CallSdxCheckUp(const CBridgeCall& call);
    bool CallGetUIConfigInfo(const CBridgeCall& call);
    bool CallSetWebviewSize(const CBridgeCall& call);
};
