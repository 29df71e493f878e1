// QimWebViewController: the page that shows one web page inside the main
// window or a pop-up web window. It builds the page's address from its
// item (a page of the home's webApp/app, a remote page, or the default
// browser), adds the colour scheme, the broker id and the refresh time,
// follows the current security, paints the web view in the scheme, tells
// its container how tall it wants to be, and owns the page-script bridge
// that takes every navigation of the page first.
//
// Page kinds (item "type"):
//   JyURL      <home>webApp/app/<runTag><sep>color=…&qsid=…&refresh=…
//   LocalURL2  <runTag><sep>color=…&qsid=…&refresh=…
//   LocalURL3  "ggcbl": the cached company page; other ids: ""
//   NetURL     the run tag, cloud placeholder replaced (browser-like agent)
//   SafariURL  the run tag, cloud placeholder replaced, in the default
//              browser; the web view is left alone
//   others     as JyURL, with "&code=#CODE#&setcode=#SETCODE#" after the
//              colour while the page has a current security
// <sep> is "&" when the run tag holds "?", else "?". Local paths load as
// "file:" addresses.
//
// The web view stays hidden from the start of every load until the load
// ends (finished or failed), so a half-drawn page never shows.
//
// The company page ("LocalURL3" item "ggcbl") is a file of the quote host
// kept in the home's webApp/webs/web_cache/: the cached copy shows at once,
// the file information (4629) is asked on the main quote channel, and a
// file that is not current is fetched in parts (4631) on the channel the
// answer came on, written whole and shown. Only codes of 1 to 22 letters,
// digits, ".", "-" and "_" (no "..") name a page file.
//
// Registered with both quote channels' receivers for its whole life; the
// registrations go with the page.
//
// Ownership: made with tk::MakeRef (the page class table). The page owns
// its web view, scroll view and bridge; vcdelegate and the service object
// are not owned.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrProtocol.h"
#include "platform/ui/controls/WebView.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/QimHostFiles.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/widgets/NSRightClickSelTableView.h"

class ColourInfo;
class CustomSetting;
class EComm;
class QimCore;
class QimWebView;
class QimWebViewHelp;
class SkinScrollView;

enum class EWebPageKind : uint8_t {
    kJyURL,
    kLocalURL2,
    kLocalURL3,
    kNetURL,
    kSafariURL,
    kDefault,  // "LocalURL", the "WEB"/"JYWEB" items and every other type
};

EWebPageKind WebPageKind(const std::string& type);

class QimWebViewController : public QimMacBaseViewController,
                             public IQimWebPage,
                             public CAsyncRecvObject,
                             public QimScrollWheelDelegate,
                             public tk::IWebPolicyDelegate,
                             public tk::IWebFrameLoadDelegate,
                             public tk::IWebUIDelegate {
public:
    static constexpr const char* kClassName = "QimWebViewController";
    // The item id of the company page shown from its cached file.
    static constexpr const char* kCompanyPageId = "ggcbl";
    static constexpr int32_t kCompanyPageHeight = 1200;
    // Kept free below the scroll view of a news page.
    static constexpr double kNewsBottomMargin = 30;
    // The broker id the pop-up windows' pages carry.
    static constexpr int32_t kPopUpBrokerId = 999;
    static constexpr const char* kCloudPlaceholder = "##qimcloudaddress_tp##";
    // The agent taken when the web view reports none.
    static constexpr const char* kFallbackAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
        "Gecko)";

    explicit QimWebViewController(const QimPageInit& init);
    ~QimWebViewController() override;

    // The page class's load step; nothing to do.
    static void ActiveController() {}
    // The agent the last page set up registered for the process ("UserAgent").
    static std::string RegisteredUserAgent();

    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // --- View life cycle ---------------------------------------------------------
    void LoadView() override;
    void ViewDidLoad() override;
    // Reports the page's wanted height to its container.
    void ViewDidAppear() override;

    // --- What the page shows -----------------------------------------------------
    // n > 0: that broker id; otherwise the logged-in main account's, else
    // the selected broker's.
    void LoadRequestWeb(int32_t n);
    void RefreshView() override { LoadRequestWeb(-1); }
    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;
    void InitWithGGInfos2(const platform::CValue& arr) override;
    void OnPushVC(const platform::CValue& msg) override;
    void ReInitItem(const platform::CValue& item) override;
    void setVcdelegate(QimVCProtocol* pDelegate) override;
    void ResetViewSize() {}
    void OnCdCheck() {}
    void OnCdCheckAll() {}

    void setM_bhoriflag(bool bFlag) override { m_bHoriFlag = bFlag; }
    bool m_bhoriflag() const override { return m_bHoriFlag; }
    const std::string& m_strlastcblfile() const { return m_strLastCblFile; }
    void setM_strlastcblfile(const std::string& s) { m_strLastCblFile = s; }

    // --- Input -------------------------------------------------------------------
    void ScrollWheel(const tk::CEvent& e) override;
    void scrollWheelIt(const tk::CEvent& e) override;

    // --- Web view callbacks ----------------------------------------------------
    tk::EWebPolicy DecidePolicyForNavigation(tk::CWebView* pView, const std::string& strUrl,
                                             tk::EWebNavigationType nType,
                                             bool bMainFrame) override;
    void DidFinishLoad(tk::CWebView* pView) override;
    void DidFailLoad(tk::CWebView* pView, const std::string& strError) override;
    bool AllowsContextMenu(tk::CWebView*) override { return false; }

    // --- Company page (cached page file over the quote channel) -------------------
    // Shows the cached copy, if any, and asks the main channel for the
    // file's information when it is logged in.
    void GetCblHtml();
    // Names for the current security: the host's file name, the cache
    // file's name, its path below the home folder, "<code>.htm".
    std::string GetCblFileName() const;
    std::string GetCblFileName2() const;
    std::string GetCblFileName3() const;
    std::string GetCblFileName4() const;
    // Whether a code may name a page file.
    static bool IsPageFileCode(const std::string& code);
    static std::vector<uint8_t> getFileLenReq(const std::string& strFile);
    static std::vector<uint8_t> GetFileReq(const std::string& strFile, uint32_t nPos,
                                           uint32_t nWant);
    // Answers of either quote channel; the request index tells which (1
    // the main one, 2 the second).
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    // Shows the local file at strPath (nothing when there is none).
    void ShowPageUrl(const std::string& strPath);

    // --- Parts, for the page's container and tests --------------------------------
    QimWebView* webView() const { return m_webView.get(); }
    SkinScrollView* scrollView() const { return m_scroll.get(); }
    QimWebViewHelp* webhelp() const { return m_webhelp.get(); }

    // --- Fields ------------------------------------------------------------------
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    QimCore* m_qimcore = nullptr;                 // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    int32_t m_nscheme = -1;  // scheme the cached page was last shown in
    // Bytes of the page file still to come, and those come so far.
    uint32_t m_nfilelen() const { return m_fetch.Left(); }
    const std::vector<uint8_t>& m_pfileData() const { return m_fetch.Data(); }
    qim::bridge::SessionMgrProtocol* m_SessionMgrPro = nullptr;  // not owned
    EComm* g_pHqComm = nullptr;                                  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;

private:
    // The address of the page's item, before encoding; none for the cached
    // company page.
    std::string PageAddress(int32_t nQsid, bool* pCompanyPage) const;
    int32_t BrokerId(int32_t n) const;
    // The page's view, web view and scroll view in the scheme's grid
    // background; bScheme: the scroll view takes the whole scheme.
    void Paint(bool bScheme);
    void LoadEnded(tk::CWebView* pView);
    void SetSecurity(const platform::CValue& info);
    void ReportSize();
    static void UpdateOperTime();
    // The local path of the current security's page file; empty when its
    // code names none.
    std::string CblLocalPath() const;
    // The next part of the fetch on the channel of nReqId; false when
    // nothing was sent.
    bool SendFilePart(int32_t nReqId);
    void FileFetched();

    bool m_bHoriFlag = false;
    std::string m_strLastCblFile;
    tk::TRef<QimWebView> m_webView;
    tk::TRef<SkinScrollView> m_scroll;
    tk::TRef<QimWebViewHelp> m_webhelp;
    // The page file being fetched: its host name and local path as they
    // stood when the fetch started.
    qimhostfile::CHostFileFetch m_fetch;
    std::string m_strFetchName;
    std::string m_strFetchPath;
};
