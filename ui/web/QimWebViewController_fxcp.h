// QimWebViewController_fxcp: the risk-assessment page the trade login opens
// in its own window. It shows the home's webApp/app/sdx/fxcp.html and
// answers the page's call addresses itself, with a small call set of its
// own (the bridge's address grammar and answer conversion):
//
//   "js-frame…"                         swallowed (false)
//   "qim-frame…" of four parts or fewer loaded (true)
//   "qim-frame:CallTQL;;…"              a trading call on the account (false)
//   "qim-frame:WebCall;;…"              the names below (false, also unknown)
//   other call types, other addresses   loaded (true)
//
// WebCall names: qimOpenUrl (nothing), qimWebGetCacheData,
// qimWebSetCacheData, qimDownloadFile, qimUploadFile, qimGetFile,
// qimSaveFile, qimCloseMacDialog.
//
// Calls are taken only while the web view shows the shipped page itself;
// otherwise they are handled as unknown ones (no answer) and logged. Files
// the page names are resolved inside the home folder and names that leave
// it are refused; the page's keys in the shared store live under "web:".
// Each trading call carries its own call record with its request.
//
// Ownership: made with tk::MakeRef; the window controller owns the page;
// vcdelegate and the service object are not owned.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "platform/ui/controls/ViewController.h"
#include "platform/ui/controls/WebView.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/web/DSWebParam.h"

class IXCommon;
class QIMCoreSDKDelegate;
class QimTC50ClientInfo;
class QimWebView;

class QimWebViewController_fxcp : public tk::CViewController,
                                  public QimVCProtocol,
                                  public tk::IWebPolicyDelegate,
                                  public tk::IWebFrameLoadDelegate,
                                  public tk::IWebUIDelegate {
public:
    static constexpr const char* kPagePath = "sdx/fxcp.html";
    static constexpr double kWidth = 750;
    static constexpr double kHeight = 600;
    // The page's keys in the shared store start with this.
    static constexpr const char* kCacheKeyPrefix = "web:";
    // The core's file transfers.
    static constexpr int kFileSession = 6;

    // initWithEGetData:client: — the page below webApp/app/ and the account
    // (null: none); the delegate is the program's service object (null: the
    // running application's).
    QimWebViewController_fxcp(const std::string& url, std::shared_ptr<QimTC50ClientInfo> client,
                              QIMCoreSDKDelegate* pAppDelegate = nullptr);
    ~QimWebViewController_fxcp() override;

    void LoadView() override;
    void ViewDidLoad() override;

    // The navigation address as absolute text; true: load it.
    bool urlCall(const std::string& url);

    // The request of a trading call: the page's fields, then the standard
    // fields of the account. The page id is not used. Null without account.
    std::unique_ptr<IXCommon> Create5XForWebReq(const platform::CValue& args,
                                                const std::string& pageid) const;
    // The field conversion of one dictionary without standard fields.
    static std::unique_ptr<IXCommon> Create5XForWebReq2(const platform::CValue& dict,
                                                        const std::string& pageid);
    // The bridge's conversion of a trading answer.
    static std::string GetWebAnsAsString(const platform::CValue& answer, int32_t nFuncID);
    // The text before its first NUL.
    static std::string formatstr(const std::string& text);

    // Answers of the core bridge; the record is the call's own.
    void OnGetWebCall1(const platform::CValue& answer, const DSWebParam& param);
    // The parameter is [call record (DSWebParam::ToValue), local path,
    // remote name].
    void OnDownload(const platform::CValue& answer, const platform::CValue& option);
    void OnUpload(const platform::CValue& answer, const platform::CValue& option);

    // Whether the web view shows the shipped assessment page.
    bool ShowsOwnPage() const;

    // --- Web view callbacks ----------------------------------------------------
    tk::EWebPolicy DecidePolicyForNavigation(tk::CWebView* pView, const std::string& strUrl,
                                             tk::EWebNavigationType nType,
                                             bool bMainFrame) override;
    void DidFinishLoad(tk::CWebView* pView) override;
    void DidFailLoad(tk::CWebView* pView, const std::string& strError) override;
    void DidReceiveTitle(tk::CWebView* pView, const std::string& strTitle) override;
    bool AllowsContextMenu(tk::CWebView*) override { return false; }
    bool RunScriptAlert(tk::CWebView* pView, const std::string& strMessage) override;

    void OnPushVC(const platform::CValue&) override {}

    QimWebView* webView() const { return m_webView.get(); }
    const std::string& m_url() const { return m_strUrl; }
    const std::shared_ptr<QimTC50ClientInfo>& m_clientinfo() const { return m_client; }
    void setM_clientinfo(std::shared_ptr<QimTC50ClientInfo> p) { m_client = std::move(p); }
    const DSWebParam& m_webParam() const { return m_param; }
    uint64_t m_tradeindex = 0;
    QimVCProtocol* vcdelegate = nullptr;  // the window controller; not owned

private:
    struct CCall;
    void CallTQL(const CCall& call);
    void WebCall(const CCall& call);
    void GetCacheData(const CCall& call);
    void SetCacheData(const CCall& call);
    void Transfer(const CCall& call, bool bUpload);
    void GetFile(const CCall& call);
    void SaveFile(const CCall& call);
    // The file a page names inside the home folder; none when it leaves it.
    std::optional<std::string> LocalPath(const std::string& name, bool bCreateFolder) const;
    void RunAnswer(const DSWebParam& param, const std::string& text);

    std::string m_strUrl;
    std::shared_ptr<QimTC50ClientInfo> m_client;
    QIMCoreSDKDelegate* m_appdelegate = nullptr;  // not owned
    tk::TRef<QimWebView> m_webView;
    DSWebParam m_param;  // the latest trading call's record
};
