// The shell's commands: the ones behind the menus (settings, message centre,
// system status, host speed test, data maintenance, formula management,
// colour schemes, help pages), the ones behind the notifications the shell
// observes (ranking pop-ups, rise/fall rankings, quitting trading accounts,
// the pinyin dictionary), and the pop-up pages they make once and keep.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/SavePanel.h"
#include "platform/ui/controls/Workspace.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/QimItemInfo.h"
#include "ui/config/datatool/CDataToolViewController.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/TradeSiteHq.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/MessageCenter.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppDelegateShared.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Colour schemes of the utility class.
constexpr int32_t kSchemeBlack = 0;
constexpr int32_t kSchemeWhite = 1;

// The ranking pop-up's window.
constexpr double kZhSortWidth = 1060;
constexpr double kZhSortHeight = 698;
constexpr const char* kZhSortItemID = "QJKPCOMBO";
constexpr const char* kZhSortSubtitle = "ZHSORT";

// The formula-management window.
constexpr double kFormulaWidth = 800;
constexpr double kFormulaHeight = 600;

// The host speed test's page.
constexpr const char* kServerTestItemID = "XTCSCOMBO";
constexpr const char* kServerTestTitle = "主站测速";
constexpr const char* kServerTestClass = "QimZxgComboController";

// The key of a notification's text object, as the core posts it.
constexpr const char* kObjectKey = "OBJECT";

constexpr const char* kPinyinFile = "syscfg/hspy.dat";
constexpr const char* kManualFile = "user/qimMacHelp.pdf";

void Post(const char* pszName, const platform::CValue& data = platform::CValue(),
          tk::CUserInfo info = {}) {
    tk::CNotificationCenter::Default().Post(pszName, nullptr, data, std::move(info));
}

// {"OBJECT": text}: a notification's text object.
platform::CValue TextObject(const std::string& text) {
    platform::CValue v = platform::CValue::Dictionary();
    v.Set(kObjectKey, platform::CValue::Text(text));
    return v;
}

// Host names and addresses come from the engine's host file and the core:
// they must not become markup of the message page.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// A field of the bridge's address: its text, an integer in decimal, else "".
std::string AddressField(const platform::CValue& address, const char* pszKey) {
    const platform::CValue* p = address.IsDictionary() ? address.Find(pszKey) : nullptr;
    if (p == nullptr) return std::string();
    if (p->Kind() == platform::ValueKind::kText) return p->AsText();
    if (p->Kind() == platform::ValueKind::kInteger) return std::to_string(p->AsInteger());
    return std::string();
}

// "<title>:&nbsp;&nbsp;&nbsp;&nbsp;<name>(<address>:<port>)<br>".
std::string HostLine(const std::string& title, const std::string& name, const std::string& address,
                     const std::string& port) {
    return title + ":&nbsp;&nbsp;&nbsp;&nbsp;" + EscapeHtml(name) + "(" + EscapeHtml(address) +
           ":" + EscapeHtml(port) + ")<br>";
}

// The first item, each before its children, with the ranking's ID, title and
// subtitle; null for none.
QimItemRef GetZhSortItem(const std::string& title, const QimItemList& itemarr) {
    if (!itemarr) return nullptr;
    for (const QimItemRef& pItem : *itemarr) {
        if (!pItem) continue;
        if (pItem->itemID() == kZhSortItemID && pItem->title() == title &&
            pItem->subtitle() == kZhSortSubtitle)
            return pItem;
        if (QimItemRef pFound = GetZhSortItem(title, pItem->childItems())) return pFound;
    }
    return nullptr;
}

// The integer value of a text as the dictionary's key takes it: leading
// blanks, a sign, then digits; 0 without digits; clamped to 32 bits.
int32_t IntValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), kLimit);
    if (bNegative) return static_cast<int32_t>(-n);
    return static_cast<int32_t>(std::min<int64_t>(n, kLimit - 1));
}

// The whole file when it is a regular file within the limit.
bool ReadSmallFile(const std::string& path, size_t nLimit, std::string* pText) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t nSize = std::filesystem::file_size(path, ec);
    if (ec || nSize > nLimit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text(static_cast<size_t>(nSize), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that changed size meanwhile counts as unread.
    if (static_cast<size_t>(in.gcount()) != text.size() || in.peek() != EOF) return false;
    *pText = std::move(text);
    return true;
}

const QimAppDelegate::FormulaPanelMaker& FormulaMaker() {
    return GetFormulaPanelMaker();
}

}  // namespace

// --- Observers ---------------------------------------------------------------------

void QimAppDelegate::RegisterCommandObservers() {
    struct Observed {
        const char* pszName;
        void (QimAppDelegate::*fn)();
    };
    static constexpr Observed kObserved[] = {
        {qimnote::kUnlockQuit, &QimAppDelegate::OnQuitJy},
        {qimnote::kUnlockCancel, &QimAppDelegate::OnCancelUnlock},
        {qimnote::kZhSortHa, &QimAppDelegate::OnZhSort_Ha},
        {qimnote::kZhSortSa, &QimAppDelegate::OnZhSort_Sa},
        {qimnote::kZhSortKc, &QimAppDelegate::OnZhSort_Kc},
        {qimnote::kZhSortHs, &QimAppDelegate::OnZhSort_Hs},
        {qimnote::kZhSortCy, &QimAppDelegate::OnZhSort_Cy},
        {qimnote::kZhSortZx, &QimAppDelegate::OnZhSort_Zx},
        {qimnote::kZfbHa, &QimAppDelegate::OnZFB_Ha},
        {qimnote::kZfbSa, &QimAppDelegate::OnZFB_Sa},
        {qimnote::kZfbHs, &QimAppDelegate::OnZFB_Hs},
        {qimnote::kZfbZx, &QimAppDelegate::OnZFB_Zx},
        {qimnote::kZfbCy, &QimAppDelegate::OnZFB_Cy},
        {qimnote::kZfbBk, &QimAppDelegate::OnZFB_Bk},
        {qimnote::kActionF10, &QimAppDelegate::OnActionF10},
        {qimnote::kActionHqDml, &QimAppDelegate::OnFxHqDml},
    };
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (const Observed& o : kObserved) {
        auto fn = o.fn;
        center.AddObserver(this, o.pszName, nullptr,
                           [this, fn](const tk::CNotification&) { (this->*fn)(); });
    }
}

// --- Settings, message centre, system status -----------------------------------------

void QimAppDelegate::OnSysSet(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    MakeSysConfig();
    if (!sysConfigWindowsController) return;
    // The dialog comes through the seam with its own window, which stands in
    // for the shared runner until the dialog hands over its view.
    sysConfigWindowsController->SetMainViewTwFlag(true);
    sysConfigWindowsController->mainViewShowInfo();
    if (tk::CWindow* pWindow = sysConfigWindowsController->window()) {
        pWindow->SetTitle(kProgramName);
        pWindow->Center();
        pWindow->MakeKeyAndOrderFront();
    }
}

void QimAppDelegate::OnMsgCenter(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    MsgCenterShowNotify();
}

void QimAppDelegate::MsgCenterShowNotify() {
    if (m_pMsgCenter_) m_pMsgCenter_->ShowNotify();
}

void QimAppDelegate::MainWindowChangeScheme() {
    // A main window not made yet takes the scheme when it is built.
    if (m_pMainController) m_pMainController->OnChangeScheme();
}

platform::CValue QimAppDelegate::TradeCenterAddress(const QimJyClientInfo& client) {
    if (!m_pSessionMgr) return platform::CValue();
    // The core numbers its sessions; anything else names none.
    int nSession = 0;
    const std::string& id = client.sessionid;
    const auto [pEnd, ec] = std::from_chars(id.data(), id.data() + id.size(), nSession);
    if (ec != std::errc() || pEnd != id.data() + id.size()) return platform::CValue();
    return m_pSessionMgr->GetCurentConnectAddr(nSession);
}

void QimAppDelegate::OnXtZt() {
    QimReportUserActivity();
    std::string text = "系统状态:<br>";
    QimQuoteHosts* pHosts = m_pHosts ? m_pHosts.get() : QimQuoteHosts::Shared();
    if (pHosts != nullptr) {
        if (TradeSiteHqPtr pSite = pHosts->getCurHqLoginSite())
            text += HostLine("行情主站", pSite->sname, pSite->ip, std::to_string(pSite->nport));
        EComm* pSf = pHosts->GetsfHqHostComm2();
        if (pSf != nullptr && pSf->m_bloginflag()) {
            if (TradeSiteHqPtr pSite = pHosts->getCursfHqLoginSite())
                text +=
                    HostLine("扩展行情主站", pSite->sname, pSite->ip, std::to_string(pSite->nport));
        }
    }
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) {
        const std::pair<int32_t, const char*> centres[] = {{kKindOrdinary, "普通交易中心"},
                                                           {kKindCredit, "信用交易中心"}};
        for (const auto& [nKind, pszTitle] : centres) {
            const QimJyClientInfo* pActive = pCore->GetActiveClientInfo(nKind);
            if (pActive == nullptr) continue;
            const QimJyClientInfo client = *pActive;
            const platform::CValue address = TradeCenterAddress(client);
            text += HostLine(pszTitle, AddressField(address, "name"), AddressField(address, "ip"),
                             AddressField(address, "port"));
        }
    }
    // The core's form of the same notification, so the message page reads one.
    Post(qimnote::kPopupInfo, TextObject(text), {{kObjectKey, text}});
}

// --- Host speed test, data maintenance, formula management ------------------------------

void QimAppDelegate::OnServerTest() {
    QimReportUserActivity();
    if (!m_pServerTestVc) {
        QimItemRef pItem = QimItemInfo::Make();
        pItem->setItemID(kServerTestItemID);
        pItem->setTitle(kServerTestTitle);
        m_pServerTestVc = QimPageClassTable::Shared().Create(
            kServerTestClass, QimPageInit{this, qimitem::ToValue(*pItem), platform::CValue(), {}});
        if (!m_pServerTestVc) return;
        QimWindowController::sharedInstance()->setM_delegate(
            dynamic_cast<QimWndDelegate*>(m_pServerTestVc.get()));
    }
    // The speed-test form of the own-stock page, in the shared window.
    if (auto* pPage = dynamic_cast<QimZxgComboController*>(m_pServerTestVc.get())) {
        pPage->setM_window(QimWindowController::sharedInstance());
        pPage->ShowTestView();
    }
}

void QimAppDelegate::OnDataTool(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    GenDataToolVc();
    m_pDataToolVc->ShowDatatoolView();
}

void QimAppDelegate::GenDataToolVc() {
    if (m_pDataToolVc) return;
    m_pDataToolVc = tk::MakeRef<CDataToolViewController>(this);
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    m_pDataToolVc->setM_window(pRunner);
    pRunner->setM_delegate(m_pDataToolVc.get());
}

void QimAppDelegate::SetFormulaPanelMaker(FormulaPanelMaker maker) {
    ::SetFormulaPanelMaker(std::move(maker));
}

void QimAppDelegate::ShowFormulaPanel(bool bMain) {
    QimReportUserActivity();
    if (!m_selfxtzbview) {
        if (!FormulaMaker()) return;
        m_selfxtzbview = FormulaMaker()(IConfigServices::Hub());
        if (!m_selfxtzbview) return;
    }
    IFormulaPanel* pPanel = m_selfxtzbview.get();
    pPanel->setAlphaValue(1);
    pPanel->ClearSelection();
    pPanel->Reset(bMain ? 1 : 0, 0);
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    pRunner->SetWindowFrame(tk::CRect(0, 0, kFormulaWidth, kFormulaHeight));
    pRunner->SetWindowTitle(bMain ? "主图公式管理" : "副图公式管理");
    pRunner->setM_delegate(dynamic_cast<QimWndDelegate*>(pPanel));
    pRunner->RunFeModal(pPanel->view());
}

void QimAppDelegate::OnZtGsGl() {
    ShowFormulaPanel(true);
}

void QimAppDelegate::OnFtGsGl() {
    ShowFormulaPanel(false);
}

// --- Colour schemes -------------------------------------------------------------------------

std::shared_ptr<CustomSetting> QimAppDelegate::UserSettings() {
    if (m_custom) return m_custom;
    QimCore* pHub = QuoteHub();
    return pHub != nullptr ? pHub->GetCustomSetting() : nullptr;
}

void QimAppDelegate::SwitchScheme(int32_t nScheme) {
    QimReportUserActivity();
    if (QimUtil::GetSkinScheme() == static_cast<uint64_t>(nScheme)) return;
    appMainWindowController()->CloseOtherWindow();
    QimUtil::SetSkinScheme(static_cast<uint64_t>(nScheme));
    if (QimCore* pHub = QuoteHub()) pHub->ChangeScheme(nScheme);
    MainWindowChangeScheme();
    for (QimMacBaseViewController* pPage :
         {m_zhsort_havc.get(), m_zhsort_savc.get(), m_zhsort_zxvc.get(), m_zhsort_kcvc.get(),
          m_zhsort_hsvc.get(), m_zhsort_cyvc.get()}) {
        if (pPage != nullptr) pPage->changeScheme();
    }
    if (m_selfxtzbview) m_selfxtzbview->changescheme();
    if (std::shared_ptr<CustomSetting> pSettings = UserSettings()) {
        pSettings->setM_nscheme(nScheme);
        pSettings->flush();
    }
}

void QimAppDelegate::OnSysSet_Blackface(tk::CMenuItem* pItem) {
    (void)pItem;
    SwitchScheme(kSchemeBlack);
}

void QimAppDelegate::OnSysSet_Whiteface(tk::CMenuItem* pItem) {
    (void)pItem;
    SwitchScheme(kSchemeWhite);
}

// --- Help pages -------------------------------------------------------------------------------

void QimAppDelegate::OpenHelpPage(int nIndex) {
    QimReportUserActivity();
    const std::optional<platform::CValue> value =
        ControllerCustomSetting::getObjectForKey(kHelpUrlKeys[nIndex]);
    if (!value || value->Kind() != platform::ValueKind::kText) return;
    const std::string& url = value->AsText();
    // Web pages only: the edition file must not open programs or files.
    auto startsWith = [&url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            const char ch =
                url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 32) : url[i];
            if (ch != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return;
    tk::OpenUrlInDefaultApp(url);
}

void QimAppDelegate::OnMzsm() {
    OpenHelpPage(0);
}

void QimAppDelegate::OnFfFfWz() {
    OpenHelpPage(1);
}

void QimAppDelegate::OnMmAqts() {
    OpenHelpPage(2);
}

void QimAppDelegate::OnHelpBook() {
    QimReportUserActivity();
    const std::string path = QimUtil::GetHomePath() + kManualFile;
    std::error_code ec;
    if (QimUtil::GetHomePath().empty() || !std::filesystem::is_regular_file(path, ec)) return;
    tk::OpenFileInDefaultApp(path);
}

// --- Ranking pop-ups and rise/fall rankings ---------------------------------------------------

void QimAppDelegate::PopZhSort(int nMarket) {
    struct Ranking {
        const char* pszTitle;
        const char* pszWindowTitle;
        tk::TRef<QimMacBaseViewController> QimAppDelegate::*pPage;
    };
    static const Ranking kRankings[] = {
        {"上证A股", "综合排名 - 上证A股", &QimAppDelegate::m_zhsort_havc},
        {"深证A股", "综合排名 - 深证A股", &QimAppDelegate::m_zhsort_savc},
        {"科创板", "综合排名 - 科创板", &QimAppDelegate::m_zhsort_kcvc},
        {"沪深A股", "综合排名 - 沪深A股", &QimAppDelegate::m_zhsort_hsvc},
        {"创业板", "综合排名 - 创业板", &QimAppDelegate::m_zhsort_cyvc},
    };
    QimReportUserActivity();
    const Ranking& r = kRankings[nMarket];
    tk::TRef<QimMacBaseViewController>& pPage = this->*r.pPage;
    if (!pPage) {
        const FrameConfigInfo& fci =
            m_pFci != nullptr ? *m_pFci : FrameConfigInfo::sharedInstance();
        QimItemRef pItem = GetZhSortItem(r.pszTitle, fci.frameItems());
        if (!pItem) return;
        tk::TRef<tk::CViewController> pMade =
            CreatePage(qimitem::ToValue(*pItem), platform::CValue());
        auto* pBase = dynamic_cast<QimMacBaseViewController*>(pMade.get());
        if (pBase == nullptr) return;
        pPage = pBase;
        pBase->setM_bdwkpflag(false);
        pBase->setM_bzhsortflag(true);
        pBase->setM_bgggnflag(false);
        pBase->setVcdelegate(nullptr);
        pBase->setParentvc(nullptr);
        pBase->setM_bpopupflag(true);
    }
    QimWindowController3* pRunner = QimWindowController3::sharedInstance();
    pRunner->SetWindowTitle(r.pszWindowTitle);
    const tk::CRect rArea = GetMainViewFrame();
    double fY = rArea.Y();
    if (tk::CWindow* pWindow = pRunner->myWindow()) fY = std::max(fY, pWindow->ContentRect().Y());
    pRunner->SetWindowFrame(
        tk::CRect(rArea.MaxX() - kZhSortWidth, fY, kZhSortWidth, kZhSortHeight));
    pRunner->setM_delegate(dynamic_cast<QimWndDelegate*>(pPage.get()));
    if (auto* pPanorama = dynamic_cast<QimQjkpComboController*>(pPage.get()))
        pPanorama->setM_window(pRunner);
    pRunner->RunFeModal_NoCenter(pPage->View());
}

void QimAppDelegate::OnZhSort_Ha() {
    PopZhSort(0);
}
void QimAppDelegate::OnZhSort_Sa() {
    PopZhSort(1);
}
void QimAppDelegate::OnZhSort_Kc() {
    PopZhSort(2);
}
void QimAppDelegate::OnZhSort_Hs() {
    PopZhSort(3);
}
void QimAppDelegate::OnZhSort_Cy() {
    PopZhSort(4);
}
void QimAppDelegate::OnZhSort_Zx() {}

void QimAppDelegate::OnZFB_Ha() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("sha_gg_zfb");
}
void QimAppDelegate::OnZFB_Sa() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("sza_gg_zfb");
}
void QimAppDelegate::OnZFB_Hs() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("hs_gg_zfb");
}
void QimAppDelegate::OnZFB_Zx() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("zxb_gg_zfb");
}
void QimAppDelegate::OnZFB_Cy() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("cyb_gg_zfb");
}
void QimAppDelegate::OnZFB_Bk() {
    QimReportUserActivity();
    appMainWindowController()->SwitchHq_Zfb("bk_bk_hybk");
}

// The key or the lock screen that posted these reported the activity.
void QimAppDelegate::OnCancelUnlock() {
    appMainWindowController()->SwitchHq();
}

void QimAppDelegate::OnActionF10() {
    appMainWindowController()->SWitchGg_F10();
}

// --- Trading accounts -------------------------------------------------------------------------

void QimAppDelegate::OnQuitJy() {
    QimReportUserActivity();
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->QuitAllClient();
    if (IQimTradeLoginWindowController* pLogin = GetQimTradeLoginWindowController())
        pLogin->ResetLoginflag();
    Post(qimnote::kLoginQuit, TextObject(qimnote::kQuitAllAccountsText));
    dealTradeMenu();
    appMainWindowController()->SwitchHq();
}

void QimAppDelegate::OnQuitJy2(int nIndex) {
    QimReportUserActivity();
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    if (pCore == nullptr || nIndex < 0) return;
    const std::vector<QimJyClientInfo> clients = pCore->GetAllClientInfo();
    if (static_cast<size_t>(nIndex) >= clients.size()) return;
    const QimJyClientInfo client = clients[static_cast<size_t>(nIndex)];
    // Any credit flag counts as the credit kind.
    const int32_t nKind = client.mainzjzh.xyjyflag != 0 ? kKindCredit : kKindOrdinary;
    const QimJyClientInfo* pActive = pCore->GetActiveClientInfo(nKind);
    // Compared before the quit, while the core's answer is valid.
    const bool bActive = pActive != nullptr && pActive->sessionid == client.sessionid &&
                         pActive->mainzjzh.zjzh == client.mainzjzh.zjzh;
    Post(qimnote::kLoginQuit, TextObject(pCore->GetFormatComboZjzh(BrokerCode(), client)),
         {{qimnote::kCurFlag, std::string(bActive ? "1" : "0")}});
    pCore->QuitClient(client);
    // The trade pages take the next account.
    if (bActive) Post(qimnote::kLoginOk);
    dealTradeMenu();
}

// --- Pinyin dictionary ------------------------------------------------------------------------

platform::CValue QimAppDelegate::ReadHsPyDict(std::string_view text) {
    if (!platform::IsValidUtf8(text)) return platform::CValue();
    platform::CValue dict = platform::CValue::Dictionary();
    constexpr std::string_view kLineEnd = "\r\n";
    size_t nStart = 0;
    while (nStart <= text.size()) {
        size_t nEnd = text.find(kLineEnd, nStart);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        const std::string_view line = text.substr(nStart, nEnd - nStart);
        nStart = nEnd + kLineEnd.size();
        // Only the first three fields count.
        std::string_view fields[3];
        size_t nFields = 0;
        size_t nPos = 0;
        while (nFields < 3) {
            const size_t nBar = line.find('|', nPos);
            fields[nFields++] =
                line.substr(nPos, nBar == std::string_view::npos ? line.npos : nBar - nPos);
            if (nBar == std::string_view::npos) break;
            nPos = nBar + 1;
        }
        if (nFields < 3) continue;
        const std::string key = std::to_string(IntValue(fields[0])) + std::string(fields[1]);
        dict.Set(key, platform::CValue::Text(fields[2]));
    }
    return dict;
}

void QimAppDelegate::OnFxHqDml() {
    if (!m_f.m_bdmlflag) return;
    m_f.m_bdmlflag = false;
    m_hspydict_ = platform::CValue::Dictionary();
    const std::string home = QimUtil::GetHomePath();
    std::string text;
    if (home.empty() || !ReadSmallFile(home + kPinyinFile, kMaxHsPyBytes, &text)) return;
    platform::CValue dict = ReadHsPyDict(text);
    if (dict.IsDictionary()) m_hspydict_ = std::move(dict);
}

// --- Actions without a caller in the program --------------------------------------------------

void QimAppDelegate::popAlertInfo(const std::string& text) {
    if (text.empty()) return;
    // The notice window comes with the message page.
}

void QimAppDelegate::OnJyLogin(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    PopTradeLoginWindow2();
}

void QimAppDelegate::OnShag(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    appMainWindowController()->SwitchHq();
}

void QimAppDelegate::OnViewHome(tk::CMenuItem* pItem) {
    (void)pItem;
    QimReportUserActivity();
    tk::TRef<tk::COpenPanel> pPanel = tk::MakeRef<tk::COpenPanel>();
    pPanel->SetMessage("请设置测试日志保存路径");
    pPanel->SetPrompt("确 定");
    pPanel->SetCanChooseDirectories(true);
    pPanel->SetCanChooseFiles(true);
    pPanel->SetCanCreateDirectories(true);
    pPanel->SetResolvesAliases(true);
    if (pPanel->RunModal() != tk::kFilePanelOK || pPanel->Path().empty()) return;
    if (std::shared_ptr<CustomSetting> pSettings = UserSettings())
        pSettings->setM_sellogpath(pPanel->Path());
}
