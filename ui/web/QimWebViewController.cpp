/*
 * Shows an item's web page in a scroll view and reloads it when the security or the scheme
 * changes. ViewDidLoad builds the web view, the bridge and the scroll view, then starts the first
 * load. Reloads meet in LoadRequestWeb, which picks the broker id, gets the address from
 * PageAddress, fills in the security and then loads it, opens the default browser or turns to the
 * cached company page. The current security lives in the bridge's curcode and cursetcode, so
 * callers write it there before they reload. Navigations come back through
 * DecidePolicyForNavigation to the bridge.
 */
#include "ui/web/QimWebViewController.h"

#include <cstdlib>
#include <string_view>

#include "platform/ThreadCheck.h"
#include "platform/ui/controls/Workspace.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/web/QimWebCalls.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewHelp.h"
#include "ui/widgets/SkinScrollView.h"

using platform::CValue;

namespace {

constexpr const char* kOwnFolder = "webApp/app/";
constexpr const char* kCodeMarker = "#CODE#";
constexpr const char* kSetcodeMarker = "#SETCODE#";
constexpr long kNoEncoding = 100;  // strencode: the address as it is
constexpr const char* kPageAgentForm = " QimIOS/1.00 iPhoneSimulator";
constexpr const char* kBrowserAgentForm = " Version/7.0 Safari/9537.53";
constexpr const char* kGridClass = "SCGrid";
constexpr const char* kMsgType = "MSGTYPE";
constexpr const char* kParam0 = "PARAM0";
constexpr const char* kZqCode = "ZQCODE";
constexpr const char* kZqSetcode = "ZQSETCODE";
constexpr const char* kSecurityView = "GGVIEW";
constexpr const char* kResizeWeb = "ResizeWeb";
constexpr const char* kWebHeight = "WEBHEIGHT";

std::string& UserAgentValue() {
    // One value for the process, made on first use and overwritten by each page's ViewDidLoad.
    static std::string s_agent;
    return s_agent;
}

// An integer given as a number or as its text (pages and messages send
// both); 0 for anything else.
int32_t IntValue(const CValue& v) {
    // strtol stops at the first character that is no digit, so "12abc" reads 12 and a text without
    // a leading number reads 0.
    return static_cast<int32_t>(std::strtol(qimpage::ValueText(v).c_str(), nullptr, 10));
}

tk::CColor GridColour() {
    return QimColorSet::sharedInstance().GetColor(kGridClass, "BackColor");
}

}  // namespace

EWebPageKind WebPageKind(const std::string& type) {
    if (type == "JyURL") return EWebPageKind::kJyURL;
    if (type == "LocalURL2") return EWebPageKind::kLocalURL2;
    if (type == "LocalURL3") return EWebPageKind::kLocalURL3;
    if (type == "NetURL") return EWebPageKind::kNetURL;
    if (type == "SafariURL") return EWebPageKind::kSafariURL;
    return EWebPageKind::kDefault;
}

QimWebViewController::QimWebViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param), m_appDelegate(init.sdk) {
    TK_CHECK_MAIN_THREAD();
    // Without a service object the settings and both channels stay null and nothing is registered,
    // which is why later code tests m_custom before using it.
    if (m_appDelegate == nullptr) return;
    m_qimcore = QimCore::sharedInstanceios(m_appDelegate);
    if (m_qimcore != nullptr) {
        m_custom = m_qimcore->GetCustomSetting();
        m_ColourInfo = m_qimcore->GetColorInfo();
    }
    m_SessionMgrPro = m_appDelegate->GetSessionMgr();
    g_pHqComm = m_appDelegate->GetHqHostComm();
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    g_psfHqComm = m_appDelegate->GetsfHqHostComm2();
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

// The receivers' registrations go with the receiver base.
QimWebViewController::~QimWebViewController() {
    // The web view is reference counted and may outlive the page, so its raw pointers to the page
    // are cleared. It is null when the view was never loaded.
    if (m_webView) {
        m_webView->SetPolicyDelegate(nullptr);
        m_webView->SetFrameLoadDelegate(nullptr);
        m_webView->SetUIDelegate(nullptr);
        m_webView->setM_scrollgate(nullptr);
    }
}

std::string QimWebViewController::RegisteredUserAgent() {
    TK_CHECK_MAIN_THREAD({});
    return UserAgentValue();
}

void QimWebViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetFlipped(true);
    pView->SetBackgroundColor(GridColour());
    SetView(pView);
}

void QimWebViewController::ViewDidLoad() {
    tk::CView* pView = View();
    m_webView = tk::MakeRef<QimWebView>();
    m_webView->setM_scrollgate(this);

    std::string agent = m_webView->UserAgent();
    // The suffix is appended to whatever base agent is found, so an empty one is replaced first.
    if (agent.empty()) agent = kFallbackAgent;
    const EWebPageKind eKind = WebPageKind(qimitem::Text(m_item, qimitem::kType));
    const bool bBrowserLike = eKind == EWebPageKind::kNetURL || eKind == EWebPageKind::kSafariURL;
    agent += bBrowserLike ? kBrowserAgentForm : kPageAgentForm;
    UserAgentValue() = agent;
    m_webView->SetCustomUserAgent(agent);

    m_webView->SetUIDelegate(this);
    m_webView->SetPolicyDelegate(this);
    m_webView->SetFrameLoadDelegate(this);
    m_webView->SetBackgroundColor(pView->BackgroundColor());

    m_webhelp = tk::MakeRef<QimWebViewHelp>(m_appDelegate);
    m_webhelp->webview = m_webView.get();
    // setVcdelegate may have run before the bridge existed and could not pass the delegate on
    // then, so it is copied here.
    m_webhelp->vcdelegate = vcdelegate;
    if (tk::TRef<QimMacBaseViewController> pParent = parentvc()) {
        // Taken from the parent before the load below, so the first address already carries the
        // parent's security.
        m_webhelp->curcode = pParent->curcode;
        m_webhelp->cursetcode = pParent->cursetcode;
    }

    m_webView->SetHidden(true);
    if (eKind == EWebPageKind::kLocalURL3 &&
        qimitem::Text(m_item, qimitem::kItemID) == kCompanyPageId)
        m_webhelp->nwebheight = kCompanyPageHeight;

    // The flag picks the kind of scroll view only here; setting it after the view has loaded does
    // not change the scroll view.
    m_scroll = m_bHoriFlag ? SkinScrollView::initWithFrame3(tk::CRect(), kGridClass)
                           : SkinScrollView::initWithFrame4(tk::CRect(), kGridClass);
    pView->AddSubview(m_scroll);
    m_scroll->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    m_scroll->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    m_scroll->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    m_scroll->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom,
                            m_bzixunflag ? -kNewsBottomMargin : 0);
    m_scroll->SetDocumentView(m_webView);
    tk::CView* pClip = m_scroll->ContentView();
    // Pinned on all four edges, the web view takes the size of the clip view, not the height of
    // its page.
    m_webView->AddLayoutRule(tk::kEdgeLeft, pClip, tk::kEdgeLeft, 0);
    m_webView->AddLayoutRule(tk::kEdgeRight, pClip, tk::kEdgeRight, 0);
    m_webView->AddLayoutRule(tk::kEdgeTop, pClip, tk::kEdgeTop, 0);
    m_webView->AddLayoutRule(tk::kEdgeBottom, pClip, tk::kEdgeBottom, 0);
    Paint(true);

    // Comes last because LoadRequestWeb needs both the bridge and the web view.
    LoadRequestWeb(-1);
}

void QimWebViewController::ViewDidAppear() {
    ReportSize();
}

void QimWebViewController::ReportSize() {
    if (vcdelegate == nullptr || !m_webhelp) return;
    CValue msg = CValue::Dictionary();
    msg.Set(kMsgType, CValue::Text(kResizeWeb));
    msg.Set(kWebHeight, CValue::Integer(m_webhelp->nwebheight));
    vcdelegate->OnPushVC(msg);
}

int32_t QimWebViewController::BrokerId(int32_t n) const {
    // The -1 of the ordinary reloads, like 0, means "look it up", while kPopUpBrokerId is taken as
    // it is. The result is 0 when there is no trade core, no main account and no selected broker.
    if (n > 0) return n;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (pCore == nullptr) return 0;
    if (QimTC50ClientInfoPtr pMain = pCore->GetMainClientInfo())
        return static_cast<int32_t>(pMain->qsid);
    if (JYQSInfoPtr pBroker = pCore->GetCurrentQSInfoRecord())
        return static_cast<int32_t>(pBroker->qsid);
    return 0;
}

std::string QimWebViewController::PageAddress(int32_t nQsid, bool* pCompanyPage) const {
    *pCompanyPage = false;
    const std::string& runTag = qimitem::Text(m_item, qimitem::kRunTag);
    // Run tag "a.html?x=1", colour folder "black", broker 5 and refresh setting 3 give, for JyURL,
    // "a.html?x=1&color=black&qsid=5&refresh=3000" below the own folder. Without the "?" in the
    // tag the first separator would be "?".
    const std::string sep = runTag.find('?') != std::string::npos ? "&" : "?";
    const std::string colour = m_custom ? m_custom->skin_foldername() : std::string();
    // Unsigned: a setting out of all reason wraps instead of overflowing.
    const uint64_t nRefresh = m_custom ? m_custom->nHQReflushTime() * 1000u : 0u;
    const std::string tail =
        "qsid=" + std::to_string(nQsid) + "&refresh=" + std::to_string(nRefresh);
    const std::string own = QimUtil::GetHomePath() + kOwnFolder + runTag + sep;

    switch (WebPageKind(qimitem::Text(m_item, qimitem::kType))) {
        case EWebPageKind::kJyURL:
            return own + "color=" + colour + "&" + tail;
        case EWebPageKind::kLocalURL2:
            return runTag + sep + "color=" + colour + "&" + tail;
        case EWebPageKind::kLocalURL3:
            *pCompanyPage = qimitem::Text(m_item, qimitem::kItemID) == kCompanyPageId;
            // The flag, not the empty address, marks the company page: other LocalURL3 ids also
            // return an empty address, and LoadRequestWeb goes on with it.
            return std::string();
        case EWebPageKind::kNetURL:
        case EWebPageKind::kSafariURL: {
            // The run tag is the whole address here; colour, broker id and refresh time are not
            // added.
            std::string address = runTag;
            if (address.find(kCloudPlaceholder) != std::string::npos && m_appDelegate != nullptr)
                ReplaceAll(address, kCloudPlaceholder, m_appDelegate->m_strcloudTp());
            return address;
        }
        case EWebPageKind::kDefault:
            break;
    }
    // Relies on LoadRequestWeb having checked m_webhelp; another caller must do the same. The
    // markers stay in the address for LoadRequestWeb to fill.
    if (!m_webhelp->curcode.empty())
        return own + "color=" + colour + "&code=#CODE#&setcode=#SETCODE#&" + tail;
    return own + "color=" + colour + "&" + tail;
}

void QimWebViewController::LoadRequestWeb(int32_t n) {
    TK_CHECK_MAIN_THREAD();
    // The bridge and the web view come with the view.
    if (!m_webhelp || !m_webView) return;
    bool bCompanyPage = false;
    std::string address = PageAddress(BrokerId(n), &bCompanyPage);
    if (bCompanyPage) {
        GetCblHtml();
        return;
    }
    // Done before encoding, which would turn "#CODE#" into "%23CODE%23" and hide the marker. A run
    // tag that brings its own markers is filled here too.
    if (address.find(kCodeMarker) != std::string::npos && !m_webhelp->curcode.empty()) {
        ReplaceAll(address, kCodeMarker, m_webhelp->curcode);
        ReplaceAll(address, kSetcodeMarker,
                   std::to_string(static_cast<int32_t>(m_webhelp->cursetcode)));
    }

    const std::string& encode = qimitem::Text(m_item, "strencode");
    // A missing strencode or 100 leaves the address alone. Other values encode it, including a
    // text that is no number, since strtol reads that as 0.
    const bool bPlain = encode.empty() || std::strtol(encode.c_str(), nullptr, 10) == kNoEncoding;
    std::string url = bPlain ? address : PercentEncodeQuery(address);
    // A local path loads as a file address.
    if (!url.empty() && url[0] == '/') url = "file://" + url;

    const EWebPageKind eKind = WebPageKind(qimitem::Text(m_item, qimitem::kType));
    if (eKind == EWebPageKind::kSafariURL) {
        tk::OpenUrlInDefaultApp(url);
        return;
    }
    if (eKind == EWebPageKind::kLocalURL2)
        m_webhelp->pageurl = address;
    else
        m_webhelp->m_weburl = address;
    // LoadEnded shows the view again, after a failure as well.
    m_webView->SetHidden(true);
    m_webView->LoadUrl(url);
}

void QimWebViewController::Paint(bool bScheme) {
    const tk::CColor colour = GridColour();
    if (IsViewLoaded()) View()->SetBackgroundColor(colour);
    if (m_webView) m_webView->SetBackgroundColor(colour);
    if (!m_scroll) return;
    // The scheme also sets the knob style (dark under white).
    if (bScheme)
        m_scroll->changescheme();
    else
        m_scroll->SetBackgroundColor(colour);
}

void QimWebViewController::changeScheme() {
    // A view not yet loaded needs nothing, since ViewDidLoad paints and loads with the scheme then
    // in force. Otherwise a repaint is not enough: the scheme's folder name is part of the
    // address, so the page must load again.
    if (!IsViewLoaded()) return;
    Paint(true);
    LoadRequestWeb(-1);
}

void QimWebViewController::LoadEnded(tk::CWebView* pView) {
    if (pView == nullptr) return;
    // Callbacks may name a web view other than the page's own; that one gets only the background,
    // without touching the scroll view.
    if (pView == m_webView.get())
        Paint(false);
    else
        pView->SetBackgroundColor(GridColour());
    pView->SetHidden(false);
}

void QimWebViewController::DidFinishLoad(tk::CWebView* pView) {
    LoadEnded(pView);
}

// A failed load shows whatever the view has, as a finished one.
void QimWebViewController::DidFailLoad(tk::CWebView* pView, const std::string&) {
    LoadEnded(pView);
}

tk::EWebPolicy QimWebViewController::DecidePolicyForNavigation(tk::CWebView*,
                                                               const std::string& strUrl,
                                                               tk::EWebNavigationType, bool) {
    // Until the bridge exists navigations go ahead. After that urlCall decides: true lets the web
    // view load the address, false drops the navigation. Loads started by LoadRequestWeb pass
    // through here as well.
    if (!m_webhelp) return tk::kWebPolicyUse;
    return m_webhelp->urlCall(strUrl) ? tk::kWebPolicyUse : tk::kWebPolicyIgnore;
}

void QimWebViewController::SetSecurity(const CValue& info) {
    // Callers check m_webhelp first. A negative set code such as -1 is sign-extended to 64 bits
    // below, and the cast to int32_t in LoadRequestWeb turns it back into -1.
    m_webhelp->curcode = qimpage::ValueText(info.Get(kZqCode));
    m_webhelp->cursetcode =
        static_cast<uint64_t>(static_cast<int64_t>(IntValue(info.Get(kZqSetcode))));
}

void QimWebViewController::InitWithGGInfos(const CValue& arr) {
    if (!m_webhelp || !arr.IsArray() || arr.Count() == 0) return;
    const CValue& first = arr.At(0);
    const std::string code = qimpage::ValueText(first.Get(kZqCode));
    // Converted exactly as in SetSecurity, or a negative set code would never compare equal and
    // the page would reload on every call.
    const auto nSetcode =
        static_cast<uint64_t>(static_cast<int64_t>(IntValue(first.Get(kZqSetcode))));
    if (code == m_webhelp->curcode && nSetcode == m_webhelp->cursetcode) return;
    SetSecurity(first);
    LoadRequestWeb(-1);
}

void QimWebViewController::InitWithGGInfos2(const CValue& arr) {
    if (!m_webhelp || !arr.IsArray() || arr.Count() == 0) return;
    // No comparison with the current security here: each call with a non-empty array reloads, with
    // the pop-up broker id.
    SetSecurity(arr.At(0));
    LoadRequestWeb(kPopUpBrokerId);
}

void QimWebViewController::OnPushVC(const CValue& msg) {
    if (!m_webhelp || !msg.IsDictionary()) return;
    // Any dictionary message replaces the security, but only GGVIEW reloads at once; after the
    // others the new security shows with the next load.
    SetSecurity(msg.Get(kParam0));
    if (qimpage::ValueText(msg.Get(kMsgType)) == kSecurityView) LoadRequestWeb(-1);
}

void QimWebViewController::ReInitItem(const CValue& item) {
    // Only stores the item, and the next load uses it. The user agent and the company page's
    // height were chosen in ViewDidLoad from the earlier item and stay.
    m_item = item;
}

void QimWebViewController::setVcdelegate(QimVCProtocol* pDelegate) {
    vcdelegate = pDelegate;
    // The bridge keeps its own copy of the pointer, so both must change together or it would go on
    // using the old container.
    if (m_webhelp) m_webhelp->vcdelegate = pDelegate;
}

void QimWebViewController::UpdateOperTime() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

void QimWebViewController::ScrollWheel(const tk::CEvent& e) {
    UpdateOperTime();
    QimMacBaseViewController::ScrollWheel(e);
}

void QimWebViewController::scrollWheelIt(const tk::CEvent& e) {
    UpdateOperTime();
    // Wheel events over the web page arrive here through the scroll gate, after the page has
    // scrolled. Calling the base directly, not this class's ScrollWheel, updates the operation
    // time once per event.
    QimMacBaseViewController::ScrollWheel(e);
}
