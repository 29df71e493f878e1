// EQimWebGsDetailController: the formula editor, a web page over a private
// copy of one formula record. The overview level ("indexedit.html", in the
// second shared window runner) shows a formula and opens the editing level
// ("gsedit.html", in the third runner), where the page edits, checks,
// compiles and saves the formula through "qim-frame:" addresses that
// urlCall carries out on the own record and the engine, answering with a
// script call into the page.
//
// Pages are trusted only while the view shows one of the two editor pages
// of the home's webApp/app/mainhtml/qimgsedit/: a "qim-frame" address from
// any other page is ignored. The answer function must be a script
// identifier, and the answer goes into the page as an escaped string.
//
// Ownership: the view owns its record (with its texts and program) and its
// web view; the panel and the overview level are not owned. Main thread
// only (the engine requires it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "platform/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/WebView.h"
#include "ui/indicators/QimFxtZbDelegate.h"
#include "ui/indicators/QimGsEditDelegate.h"
#include "ui/widgets/QimWndDelegate.h"

class CMainCalcInterface;
class NSLabel;
class QIMCoreSDKDelegateios;
struct JsonNode;

class EQimWebGsDetailController : public tk::CView,
                                  public tk::IWebPolicyDelegate,
                                  public tk::IWebUIDelegate,
                                  public tk::IWebFrameLoadDelegate,
                                  public QimWndDelegate,
                                  public QimGsEditDelegate {
public:
    static constexpr const char* kPageFolder = "webApp/app/mainhtml/qimgsedit/";
    static constexpr const char* kOverviewPage = "indexedit.html";
    static constexpr const char* kEditPage = "gsedit.html";
    static constexpr double kBarHeight = 44;
    static constexpr double kDelay = 0.021;

    // The overview level: index -1 for a new formula, else the formula's
    // position in the engine's group 0.
    EQimWebGsDetailController(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk, int32_t nGsindex,
                              bool gseditflag, bool mainzbflag);
    // The editing level over a copy of pGsinfo (may be null).
    EQimWebGsDetailController(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                              const tag_INDEXINFO* pGsinfo, const std::string& oldgsname);
    ~EQimWebGsDetailController() override;

    bool IsFlipped() const override { return false; }
    void SetFrame(const tk::CRect& frame) override;

    // The page addresses ("file:" URLs with "?color=" and the skin folder).
    static std::string OverviewAddress();
    static std::string EditAddress();
    void LoadHtml(const std::string& strUrl);

    // The page's call; false for every "qim-frame" address (the navigation
    // is ignored), true for every other one.
    bool urlCall(const std::string& strUrl);
    // Stores the argument object's "zbInfo" into the own record.
    void UpdateGsInfo(JsonNode* hArgs);
    static void UpdateGsInfo2(const tag_INDEXINFO* pSrc, tag_INDEXINFO* pDst);
    // The formula JSON that "getZbInfo" answers.
    std::string GetZbInfoJson() const;
    static platform::CValue GetGsDicts(const tag_INDEXINFO* pInfo);

    void ProcessAfterSave();
    void UpdateNewZbName(const std::string& newname, const std::string& oldname);
    bool ResetCyZbFlag(const std::string& oldname, const std::string& newname);
    bool ResetDefZbFlag(const std::string& lbname, const std::string& oldname,
                        const std::string& newname);

    void GotoGsbj();
    void GotoGsbj2();
    void GotoGsbj3();
    void OnOkGs();

    // The page's alert(): shown kDelay later in a modal alert ("提示",
    // "确定"), "<br>" as line breaks; the page goes on at once.
    bool RunScriptAlert(tk::CWebView*, const std::string& strMessage) override;
    void ShowScriptAlert(const std::string& strMessage);

    void OnCloseWindowController() override {}
    tk::EWebPolicy DecidePolicyForNavigation(tk::CWebView*, const std::string& strUrl,
                                             tk::EWebNavigationType nType,
                                             bool bMainFrame) override;

    tag_INDEXINFO* gsinfo() { return &m_gsinfo; }
    QimFxtZbDelegate* m_fxtdelegate() const { return m_pFxtDelegate; }
    void setM_fxtdelegate(QimFxtZbDelegate* p) { m_pFxtDelegate = p; }
    // The panel is going: neither level tells it anything any more.
    void DropFxtDelegate();
    QimGsEditDelegate* m_gsdelegate() const { return m_pGsDelegate; }
    void setM_gsdelegate(QimGsEditDelegate* p) { m_pGsDelegate = p; }

    std::string m_straccode;
    std::string m_html;
    std::string m_title;
    std::string m_zqcode;
    int32_t m_nzbindex = -1;
    bool m_bgseditflag = false;
    tk::TRef<tk::CWebView> m_webview;
    tk::TRef<NSLabel> m_gseditLabel;
    tk::TRef<NSLabel> m_okLabel;
    // The scripts run in the page, in order (also kept without a web engine).
    std::vector<std::string> m_scripts;

private:
    void BuildView();
    void Answer(const std::string& strFunction, const std::string& strText);
    bool ShowsEditorPage();
    void FreeRecord();

    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;
    CMainCalcInterface* m_tcalc = nullptr;
    // The packed record's pointers lie 4 bytes past the 8-byte words counted
    // from its start, and the leak checker reads only aligned words: begun 4
    // bytes into a word, the record has its texts and program seen as held.
    struct alignas(8) HeldRecord {
        uint32_t nPlacement = 0;
        tag_INDEXINFO record{};
    };
    static_assert((offsetof(HeldRecord, record) + offsetof(tag_INDEXINFO, lpszDefTxt)) %
                      alignof(char*) ==
                  0);
    HeldRecord m_held;
    tag_INDEXINFO& m_gsinfo = m_held.record;  // owns its texts and program
    tk::CRect m_rect;
    QimFxtZbDelegate* m_pFxtDelegate = nullptr;  // not owned
    QimGsEditDelegate* m_pGsDelegate = nullptr;  // not owned
    // The editing level this overview opened (its runner holds it).
    tk::TWeakRef<EQimWebGsDetailController> m_editLevel;
    std::string m_strShown;  // the address the view shows
    std::string m_strPages;  // the editor pages' folder as a URL
};
