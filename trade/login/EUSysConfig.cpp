#include "trade/login/EUSysConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/MainThread.h"
#include "platform/desktop/XmlDocument.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/Alert.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimKeychain.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/CustonInputs.h"

namespace {

constexpr char kMainCluster[] = "100";
constexpr char kSfCluster[] = "101";
constexpr char kSessionCluster[] = "300";
constexpr char kInfoCluster[] = "500";
// The engine configuration's element of the trading model and its two
// safety checks (as the engine reads them).
constexpr char kTcApiElement[] = "TCAPI";
constexpr char kVerifyServerKey[] = "VerifyServerKey";
constexpr char kSecureChannel[] = "RequireSecureChannel";
constexpr uint64_t kMinRefresh = 5;
constexpr uint64_t kMinLock = 1;

// The host boxes in the order of the control table.
constexpr ESysConfigTag kBoxTags[5] = {ESysConfigTag::kHqSite, ESysConfigTag::kSfhqSite,
                                       ESysConfigTag::kJySite, ESysConfigTag::kXyjySite,
                                       ESysConfigTag::kZxtpSite};

std::string Text(const char* psz) {
    return QimUtil::F(std::string(psz)).value_or("");
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

void ReplaceAll(std::string* pText, const std::string& from, const std::string& to) {
    for (size_t n = pText->find(from); n != std::string::npos; n = pText->find(from, n + to.size()))
        pText->replace(n, from.size(), to);
}

bool IsOn(const tk::CButton* p) {
    return p != nullptr && p->State() == tk::kStateOn;
}

void SetOn(tk::CButton* p, bool bOn) {
    p->SetState(bOn ? tk::kStateOn : tk::kStateOff);
}

// Whether the text is a port a socket can have (1 to 65535, digits only).
bool IsPortText(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n >= 1 && n <= 0xFFFF;
}

// A safety check is off only where the configuration says so plainly.
bool IsCheckOn(const platform::CXmlNode& element, const char* pszName) {
    std::string value;
    if (element.IsNull() || !element.GetAttribute(pszName, &value)) return true;
    const std::string upper = Upper(value);
    return upper != "0" && upper != "NO" && upper != "FALSE";
}

// The proxy password kept in the keychain; empty when there is none.
std::string KeychainPassword() {
    std::optional<platform::CValue> v = QimKeychain::valueForKey(EUSysConfig::kProxyPasswordKey);
    return v && v->Kind() == platform::ValueKind::kText ? v->AsText() : std::string();
}

}  // namespace

EUSysConfig::EUSysConfig(Services services) : m_services(std::move(services)) {
    if (m_services.pCore != nullptr) m_qsinfo = m_services.pCore->GetCurrentQSInfo();
    m_refreshFormatter.maxLength = customTextFieldFormatter::kDefaultMaxLength;
    m_lockFormatter.maxLength = customTextFieldFormatter::kDefaultMaxLength;
}

EUSysConfig::~EUSysConfig() = default;

tk::CControl::Action EUSysConfig::Bound(void (EUSysConfig::*fn)()) {
    tk::TWeakRef<EUSysConfig> self(this);
    return [self, fn](tk::CControl*) {
        if (tk::TRef<EUSysConfig> p = self.Get()) (p.get()->*fn)();
    };
}

void EUSysConfig::KeyDown(const tk::CEvent& e) {
    if (keyHandler) {
        keyHandler(e);
        return;
    }
    tk::CViewController::KeyDown(e);
}

void EUSysConfig::LoadView() {
    TK_CHECK_MAIN_THREAD();
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 500, 410));
    pView->SetFlipped(true);
    auto label = [&](double x, double y, double w, const char* psz) {
        tk::TRef<tk::CLabel> p = tk::MakeRef<tk::CLabel>(tk::CRect(x, y + 3, w, 20), Text(psz));
        pView->AddSubview(p.get());
        return p;
    };
    static const char* const kBoxLabels[5] = {"行情主站", "扩展行情主站", "交易主站",
                                              "融资融券主站", "资讯主站"};
    tk::TRef<tk::CLabel>* const kBoxLabelFields[5] = {nullptr, &sfhqlabelText, &jylabelText,
                                                      &xyjylabelText, &zxtplabelText};
    for (int i = 0; i < 5; ++i) {
        const double y = 10 + 28 * i;
        tk::TRef<tk::CLabel> pLabel = label(20, y, 110, kBoxLabels[i]);
        if (kBoxLabelFields[i] != nullptr) *kBoxLabelFields[i] = std::move(pLabel);
        m_pBoxes[i] = tk::MakeRef<CustonComboBox>(tk::CRect(140, y, 330, 24));
        m_pBoxes[i]->SetTag(static_cast<int>(kBoxTags[i]));
        m_pBoxes[i]->SetDataSource(this);
        m_pBoxes[i]->SetComboDelegate(this);
        m_pBoxes[i]->SetDelegate(this);
        pView->AddSubview(m_pBoxes[i].get());
    }
    auto check = [&](double x, double y, double w, const char* psz) {
        tk::TRef<tk::CButton> p = tk::MakeRef<tk::CButton>(tk::CRect(x, y, w, 24), Text(psz));
        p->SetButtonType(tk::kButtonSwitch);
        pView->AddSubview(p.get());
        return p;
    };
    auto field = [&](tk::TRef<tk::CTextField> p) {
        p->SetDelegate(this);
        pView->AddSubview(p.get());
        return p;
    };
    m_pFindBest = check(20, 152, 300, "自动选择最快主站");
    m_pFindBest->SetAction(Bound(&EUSysConfig::changeFindBest));
    m_pAutoRefresh = check(20, 180, 150, "自动刷新行情");
    m_pAutoRefresh->SetAction(Bound(&EUSysConfig::changeAutoRefresh));
    label(200, 180, 110, "刷新间隔(秒)");
    m_pRefresh = field(tk::MakeRef<CustonTextField>(tk::CRect(320, 180, 80, 24)));
    jylockLabel1 = label(20, 208, 170, "交易锁定时间(分钟)");
    m_pLock = field(tk::MakeRef<CustonTextField>(tk::CRect(200, 208, 80, 24)));
    m_pHttpAgent = check(20, 236, 200, "使用HTTP代理");
    m_pHttpAgent->SetAction(Bound(&EUSysConfig::changeHttpAgentFlag));
    label(20, 262, 70, "代理地址");
    m_pAddress = field(tk::MakeRef<CustonTextField>(tk::CRect(90, 262, 200, 24)));
    label(310, 262, 40, "端口");
    m_pPort = field(tk::MakeRef<CustonTextField>(tk::CRect(350, 262, 120, 24)));
    label(20, 290, 70, "用户名");
    m_pUser = field(tk::MakeRef<CustonTextField>(tk::CRect(90, 290, 200, 24)));
    label(310, 290, 40, "密码");
    m_pPassword = field(tk::MakeRef<CustomSecureTextField>(tk::CRect(350, 290, 120, 24)));
    m_pVerifyKey = check(20, 320, 300, "校验交易主站证书签名");
    m_pSecure = check(20, 348, 300, "交易登录只走加密通道");
    m_pDone = tk::MakeRef<tk::CButton>(tk::CRect(290, 378, 80, 26), Text("确 定"));
    m_pDone->SetAction(Bound(&EUSysConfig::doneButtonClick));
    m_pCancel = tk::MakeRef<tk::CButton>(tk::CRect(390, 378, 80, 26), Text("取 消"));
    m_pCancel->SetAction(Bound(&EUSysConfig::cancelButtonClick));
    pView->AddSubview(m_pDone.get());
    pView->AddSubview(m_pCancel.get());
    SetView(pView.get());
}

// --- Controls -------------------------------------------------------------------

tk::CComboBox* EUSysConfig::hqSiteComboBox() {
    View();
    return m_pBoxes[0].get();
}
tk::CComboBox* EUSysConfig::sfhqSiteComboBox() {
    View();
    return m_pBoxes[1].get();
}
tk::CComboBox* EUSysConfig::jySiteComboBox() {
    View();
    return m_pBoxes[2].get();
}
tk::CComboBox* EUSysConfig::xyjySiteComboBox() {
    View();
    return m_pBoxes[3].get();
}
tk::CComboBox* EUSysConfig::zxtpSiteComboBox() {
    View();
    return m_pBoxes[4].get();
}
tk::CButton* EUSysConfig::autoFindbest() {
    View();
    return m_pFindBest.get();
}
tk::CButton* EUSysConfig::autoRefresh() {
    View();
    return m_pAutoRefresh.get();
}
tk::CButton* EUSysConfig::httpAgentFlag() {
    View();
    return m_pHttpAgent.get();
}
tk::CButton* EUSysConfig::verifyServerKeyFlag() {
    View();
    return m_pVerifyKey.get();
}
tk::CButton* EUSysConfig::secureChannelFlag() {
    View();
    return m_pSecure.get();
}
tk::CTextField* EUSysConfig::refreshCountText() {
    View();
    return m_pRefresh.get();
}
tk::CTextField* EUSysConfig::lockspanText() {
    View();
    return m_pLock.get();
}
tk::CTextField* EUSysConfig::agentAddressText() {
    View();
    return m_pAddress.get();
}
tk::CTextField* EUSysConfig::agentPortText() {
    View();
    return m_pPort.get();
}
tk::CTextField* EUSysConfig::agentUserText() {
    View();
    return m_pUser.get();
}
tk::CTextField* EUSysConfig::agentPasswordText() {
    View();
    return m_pPassword.get();
}
tk::CButton* EUSysConfig::doneButton() {
    View();
    return m_pDone.get();
}
tk::CButton* EUSysConfig::cancelButton() {
    View();
    return m_pCancel.get();
}

std::string EUSysConfig::ClusterOfTag(int nTag) const {
    switch (static_cast<ESysConfigTag>(nTag)) {
        case ESysConfigTag::kHqSite:
            return kMainCluster;
        case ESysConfigTag::kSfhqSite:
            return kSfCluster;
        case ESysConfigTag::kJySite:
            return m_qsinfo.ptjysite;
        case ESysConfigTag::kXyjySite:
            return m_qsinfo.xyjysite;
        case ESysConfigTag::kZxtpSite:
            return kInfoCluster;
        default:
            return "";
    }
}

const std::vector<QuoteHostEntry>* EUSysConfig::HostsOfTag(int nTag) const {
    const std::string id = ClusterOfTag(nTag);
    if (id.empty()) return nullptr;
    auto it = m_clusters.find(id);
    return it != m_clusters.end() ? &it->second.hosts : nullptr;
}

tk::CComboBox* EUSysConfig::BoxOfTag(int nTag) {
    View();
    for (int i = 0; i < 5; ++i) {
        if (static_cast<int>(kBoxTags[i]) == nTag) return m_pBoxes[i].get();
    }
    return nullptr;
}

void EUSysConfig::EnableBoxes(bool bEnabled) {
    View();
    for (tk::TRef<tk::CComboBox>& p : m_pBoxes)
        p->SetEnabled(bEnabled);
}

void EUSysConfig::EnableProxyFields(bool bEnabled) {
    View();
    for (tk::CTextField* p : {m_pAddress.get(), m_pPort.get(), m_pUser.get(), m_pPassword.get()})
        p->SetEnabled(bEnabled);
}

void EUSysConfig::ReportActivity() {
    if (m_services.pCore != nullptr) m_services.pCore->UpdateOperTime();
}

// --- Reading --------------------------------------------------------------------

void EUSysConfig::LoadVeRAVXml() {
    TK_CHECK_MAIN_THREAD();
    m_clusters.clear();
    m_proxy_type.clear();
    m_proxy_server.clear();
    m_proxy_port.clear();
    m_proxy_auth.clear();
    m_proxy_user.clear();
    m_proxy_pass.clear();
    m_bVerifyServerKey = true;
    m_bSecureChannel = true;
    if (m_services.pBridge == nullptr) return;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseVeravText(m_services.pBridge->GetVeravXML());
    if (!pDoc) return;
    std::vector<platform::CXmlNode> proxies = VeravEngineNodes(*pDoc, "Proxy");
    if (!proxies.empty()) {
        const platform::CXmlNode& proxy = proxies.front();
        auto attr = [&proxy](const char* pszName) {
            std::string value;
            proxy.GetAttribute(pszName, &value);
            return value;
        };
        m_proxy_type = attr("Type");
        m_proxy_server = attr("Server");
        m_proxy_port = attr("Port");
        m_proxy_auth = attr("Authorization");
        m_proxy_user = attr("Username");
        // The keychain's password wins; one still in the file (written
        // before) is taken until the next save moves it.
        const std::string kept = KeychainPassword();
        m_proxy_pass = kept.empty() ? attr("Password") : kept;
    }
    m_proxy_auth = m_proxy_user.empty() ? "NO" : "YES";
    std::vector<platform::CXmlNode> tcApi = VeravEngineNodes(*pDoc, kTcApiElement);
    const platform::CXmlNode element = tcApi.empty() ? platform::CXmlNode() : tcApi.front();
    m_bVerifyServerKey = IsCheckOn(element, kVerifyServerKey);
    m_bSecureChannel = IsCheckOn(element, kSecureChannel);
    m_clusters = ReadVeravClusters(*pDoc, m_hostSets, false);
    // A host without an id can be no default host: not listed (the file
    // keeps it).
    for (auto& [id, cluster] : m_clusters) {
        const size_t nBefore = cluster.hosts.size();
        std::erase_if(cluster.hosts, [](const QuoteHostEntry& h) { return h.ID.empty(); });
        if (cluster.hosts.size() != nBefore) {
            XLOG(qim::mobile::XLOG_WARN, 0,
                 "settings dialog: cluster %s has %zu hosts without an ID", id.c_str(),
                 nBefore - cluster.hosts.size());
        }
    }
}

void EUSysConfig::showInfo() {
    TK_CHECK_MAIN_THREAD();
    View();
    m_hostSets =
        m_services.pBridge != nullptr ? m_services.pBridge->GetVeravSetJson() : platform::CValue();
    LoadVeRAVXml();
    for (int i = 0; i < 5; ++i) {
        const int nTag = static_cast<int>(kBoxTags[i]);
        auto it = m_clusters.find(ClusterOfTag(nTag));
        if (ClusterOfTag(nTag).empty() || it == m_clusters.end() || it->second.hosts.empty())
            continue;
        const QuoteCluster& cluster = it->second;
        std::string name = cluster.hosts.front().Name;
        for (const QuoteHostEntry& host : cluster.hosts) {
            if (host.ID == cluster.DefHost) {
                name = host.Name;
                break;
            }
        }
        m_pBoxes[i]->SetStringValue(name);
    }
    auto main = m_clusters.find(kMainCluster);
    const bool bFindBest = main != m_clusters.end() && Upper(main->second.Balance) == "YES";
    SetOn(m_pFindBest.get(), bFindBest);
    EnableBoxes(!bFindBest);

    m_pRefresh->SetTag(static_cast<int>(ESysConfigTag::kRefreshCount));
    m_pRefresh->SetFormatter(&m_refreshFormatter);
    m_pLock->SetTag(static_cast<int>(ESysConfigTag::kLockSpan));
    m_pLock->SetFormatter(&m_lockFormatter);
    if (m_services.custom) {
        const bool bAuto = m_services.custom->bautoRefHq() != 0;
        SetOn(m_pAutoRefresh.get(), bAuto);
        m_pRefresh->SetEnabled(bAuto);
        m_pRefresh->SetStringValue(std::to_string(m_services.custom->nHQReflushTime()));
        m_pLock->SetStringValue(std::to_string(m_services.custom->nJYLockTime()));
    }

    m_pAddress->SetStringValue(m_proxy_server);
    m_pPort->SetStringValue(m_proxy_port);
    m_pUser->SetStringValue(m_proxy_user);
    m_pPassword->SetStringValue(m_proxy_pass);
    const bool bProxy = !m_proxy_server.empty() && !m_proxy_port.empty() && m_proxy_type == "1";
    SetOn(m_pHttpAgent.get(), bProxy);
    EnableProxyFields(bProxy);
    SetOn(m_pVerifyKey.get(), m_bVerifyServerKey);
    SetOn(m_pSecure.get(), m_bSecureChannel);
}

// --- Live reactions ---------------------------------------------------------------

void EUSysConfig::changeAutoRefresh() {
    TK_CHECK_MAIN_THREAD();
    View();
    const bool bOn = IsOn(m_pAutoRefresh.get());
    if (m_services.custom) m_services.custom->setBautoRefHq(bOn ? 1 : 0);
    m_pRefresh->SetEnabled(bOn);
    if (bOn && m_services.custom)
        m_pRefresh->SetStringValue(std::to_string(m_services.custom->nHQReflushTime()));
}

void EUSysConfig::changeFindBest() {
    View();
    EnableBoxes(!IsOn(m_pFindBest.get()));
}

void EUSysConfig::changeHttpAgentFlag() {
    View();
    EnableProxyFields(IsOn(m_pHttpAgent.get()));
}

void EUSysConfig::ControlTextDidChange(tk::CTextField* pField) {
    (void)pField;
    ReportActivity();
}

void EUSysConfig::SelectionDidChange(tk::CComboBox* pBox) {
    (void)pBox;
    ReportActivity();
}

void EUSysConfig::ControlTextDidEndEditing(tk::CTextField* pField) {
    TakeOverField(pField);
}

void EUSysConfig::TakeOverField(tk::CTextField* pField) {
    if (pField == nullptr || !m_services.custom || pField->StringValue().empty()) return;
    // The formatter lets only digits in; a value too long for a number
    // saturates instead of wrapping.
    const char* psz = pField->StringValue().c_str();
    char* pEnd = nullptr;
    long long n = std::strtoll(psz, &pEnd, 10);
    if (pEnd == psz) return;
    if (pField->Tag() == static_cast<int>(ESysConfigTag::kRefreshCount)) {
        if (n < static_cast<long long>(kMinRefresh)) {
            m_services.custom->setNHQReflushTime(kMinRefresh);
            pField->SetStringValue(std::to_string(kMinRefresh));
        } else {
            m_services.custom->setNHQReflushTime(static_cast<uint64_t>(n));
        }
    } else if (pField->Tag() == static_cast<int>(ESysConfigTag::kLockSpan)) {
        if (n <= 0) {
            m_services.custom->setNJYLockTime(kMinLock);
            pField->SetStringValue(std::to_string(kMinLock));
        } else {
            m_services.custom->setNJYLockTime(static_cast<uint64_t>(n));
        }
    }
}

int EUSysConfig::NumberOfItems(tk::CComboBox* pBox) {
    const std::vector<QuoteHostEntry>* pHosts = pBox != nullptr ? HostsOfTag(pBox->Tag()) : nullptr;
    return pHosts != nullptr ? static_cast<int>(pHosts->size()) : 0;
}

std::string EUSysConfig::ObjectValueForItem(tk::CComboBox* pBox, int nIndex) {
    const std::vector<QuoteHostEntry>* pHosts = pBox != nullptr ? HostsOfTag(pBox->Tag()) : nullptr;
    if (pHosts == nullptr || nIndex < 0 || static_cast<size_t>(nIndex) >= pHosts->size()) return "";
    return (*pHosts)[static_cast<size_t>(nIndex)].Name;
}

// --- Done, cancel, saving -----------------------------------------------------------

void EUSysConfig::doneButtonClick() {
    TK_CHECK_MAIN_THREAD();
    View();
    // A port the engine could not use: said at once, nothing saved, the
    // dialog stays with what was typed.
    if (IsOn(m_pHttpAgent.get()) && !m_pPort->StringValue().empty() &&
        !IsPortText(m_pPort->StringValue())) {
        ShowAlert("代理端口无效，请输入1到65535之间的端口号");
        if (tk::CWindow* pWindow = m_pPort->Window()) pWindow->MakeFirstResponder(m_pPort.get());
        return;
    }
    TakeOverField(m_pRefresh.get());
    TakeOverField(m_pLock.get());
    if (!IsOn(m_pFindBest.get())) {
        for (int i = 0; i < 5; ++i) {
            const int nTag = static_cast<int>(kBoxTags[i]);
            if (kBoxTags[i] == ESysConfigTag::kSfhqSite) {
                // The extended-market prompt may come again at once.
                if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared()) pHosts->m_lastPopsfTime = 0;
            }
            auto it = m_clusters.find(ClusterOfTag(nTag));
            if (ClusterOfTag(nTag).empty() || it == m_clusters.end()) continue;
            for (const QuoteHostEntry& host : it->second.hosts) {
                if (host.Name == m_pBoxes[i]->StringValue()) {
                    it->second.DefHost = host.ID;
                    break;
                }
            }
        }
    }
    saveRefreshPara();
    Close();
}

void EUSysConfig::ShowAlert(const std::string& text) {
    const std::string shown = QimUtil::F(text).value_or(text);
    m_alerts.push_back(shown);
    tk::CWindow* pWindow = IsViewLoaded() ? View()->Window() : nullptr;
    if (pWindow == nullptr) return;
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    alert->SetMessageText(Text("qim"));
    alert->SetInformativeText(shown);
    alert->SetAlertStyle(tk::kAlertStyleCritical);
    alert->AddButton(Text("确定"));
    alert->BeginSheetModalForWindow(pWindow, [](int) {});
}

void EUSysConfig::cancelButtonClick() {
    Close();
}

void EUSysConfig::Close() {
    if (m_btwflag) {
        if (m_services.closeWindow) m_services.closeWindow();
    } else if (m_services.closeSysConfig) {
        m_services.closeSysConfig();
    }
}

void EUSysConfig::saveRefreshPara() {
    TK_CHECK_MAIN_THREAD();
    View();
    if (m_services.custom && !m_services.custom->flush())
        XLOG(qim::mobile::XLOG_WARN, 0, "settings dialog: the settings were not saved");
    const bool bBalance = IsOn(m_pFindBest.get());
    for (const std::string& id : {std::string(kMainCluster), std::string(kSfCluster),
                                  m_qsinfo.ptjysite, m_qsinfo.xyjysite}) {
        auto it = m_clusters.find(id);
        if (id.empty() || it == m_clusters.end()) continue;
        it->second.Balance = bBalance ? "YES" : "NO";
        if (m_services.pBridge != nullptr)
            m_services.pBridge->SetSessionPolicy(it->second.ID, bBalance, it->second.DefHost);
    }

    const std::string oldTexts[6] = {m_proxy_type, m_proxy_server, m_proxy_port,
                                     m_proxy_auth, m_proxy_user,   m_proxy_pass};
    m_proxy_server = m_pAddress->StringValue();
    m_proxy_port = m_pPort->StringValue();
    m_proxy_user = m_pUser->StringValue();
    m_proxy_pass = m_pPassword->StringValue();
    if (IsOn(m_pHttpAgent.get()) && !m_proxy_server.empty() && !m_proxy_port.empty()) {
        m_proxy_type = "1";
        m_proxy_auth = m_proxy_user.empty() ? "NO" : "YES";
    } else {
        m_proxy_type = "0";
        m_proxy_auth = "NO";
    }
    const std::string newTexts[6] = {m_proxy_type, m_proxy_server, m_proxy_port,
                                     m_proxy_auth, m_proxy_user,   m_proxy_pass};
    if (!std::equal(std::begin(oldTexts), std::end(oldTexts), std::begin(newTexts)))
        SaveVeRAVXml_Proxy();

    const bool bVerify = IsOn(m_pVerifyKey.get());
    const bool bSecure = IsOn(m_pSecure.get());
    if (bVerify != m_bVerifyServerKey || bSecure != m_bSecureChannel) {
        m_bVerifyServerKey = bVerify;
        m_bSecureChannel = bSecure;
        SaveVeRAVXml_TcApi();
    }
}

bool EUSysConfig::SaveVeRAVXml_Proxy() {
    TK_CHECK_MAIN_THREAD(false);
    if (m_services.pBridge == nullptr) return false;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseVeravText(m_services.pBridge->GetVeravXML());
    if (!pDoc) {
        XLOG(qim::mobile::XLOG_WARN, 0,
             "settings dialog: the engine configuration does not parse; proxy not saved");
        return false;
    }
    std::vector<platform::CXmlNode> proxies = VeravEngineNodes(*pDoc, "Proxy");
    if (proxies.empty()) return false;
    // The password goes to the keychain first: without it the file keeps
    // what it had rather than a password in clear text.
    const bool bKept =
        m_proxy_pass.empty()
            ? (QimKeychain::deleteValueForKey(kProxyPasswordKey), true)
            : QimKeychain::setValue(platform::CValue::Text(m_proxy_pass), kProxyPasswordKey) == 1;
    if (!bKept) {
        XLOG(qim::mobile::XLOG_WARN, 0,
             "settings dialog: the keychain did not take the proxy password; proxy not saved");
        return false;
    }
    platform::CXmlNode& proxy = proxies.front();
    proxy.SetAttribute("Type", m_proxy_type);
    proxy.SetAttribute("Server", m_proxy_server);
    proxy.SetAttribute("Port", m_proxy_port);
    proxy.SetAttribute("Authorization", m_proxy_auth);
    proxy.SetAttribute("Username", m_proxy_user);
    proxy.SetAttribute("Password", "");
    return WriteVerav(*pDoc);
}

bool EUSysConfig::SaveVeRAVXml_TcApi() {
    TK_CHECK_MAIN_THREAD(false);
    if (m_services.pBridge == nullptr) return false;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseVeravText(m_services.pBridge->GetVeravXML());
    if (!pDoc) {
        XLOG(qim::mobile::XLOG_WARN, 0,
             "settings dialog: the engine configuration does not parse; trading checks not "
             "saved");
        return false;
    }
    std::vector<platform::CXmlNode> found = VeravEngineNodes(*pDoc, kTcApiElement);
    platform::CXmlNode element;
    if (!found.empty()) {
        element = found.front();
    } else if (std::vector<platform::CXmlNode> engine = VeravEngineNodes(*pDoc, ".");
               !engine.empty()) {
        element = engine.front().AddChild(kTcApiElement);
    }
    if (element.IsNull() ||
        !element.SetAttribute(kVerifyServerKey, m_bVerifyServerKey ? "1" : "0") ||
        !element.SetAttribute(kSecureChannel, m_bSecureChannel ? "1" : "0")) {
        return false;
    }
    if (!m_bVerifyServerKey || !m_bSecureChannel) {
        XLOG(qim::mobile::XLOG_WARN, 0, "settings dialog: trading checks %s=%d %s=%d",
             kVerifyServerKey, m_bVerifyServerKey ? 1 : 0, kSecureChannel,
             m_bSecureChannel ? 1 : 0);
    }
    return WriteVerav(*pDoc);
}

bool EUSysConfig::WriteVerav(const platform::CXmlDocument& doc) {
    std::string text = doc.ToText();
    if (text.empty()) return false;
    ReplaceAll(&text, ">", ">\n");
    m_services.pBridge->SetVeravXML2(text);
    return true;
}

void EUSysConfig::AutoSaveDef() {
    TK_CHECK_MAIN_THREAD();
    auto main = m_clusters.find(kMainCluster);
    // An empty table (the dialog made at start-up) sets no policy.
    if (main == m_clusters.end()) return;
    const std::string balance = main->second.Balance;
    const bool bBalance = Upper(balance) == "YES";
    auto apply = [this](const QuoteCluster& cluster, bool b) {
        if (m_services.pBridge != nullptr && !cluster.ID.empty())
            m_services.pBridge->SetSessionPolicy(cluster.ID, b, cluster.DefHost);
    };
    apply(main->second, bBalance);
    auto session = m_clusters.find(kSessionCluster);
    if (session != m_clusters.end()) {
        session->second.Balance = "YES";
        apply(session->second, true);
    }
    for (const std::string& id : {std::string(kSfCluster), m_qsinfo.ptjysite, m_qsinfo.xyjysite}) {
        auto it = m_clusters.find(id);
        if (id.empty() || it == m_clusters.end()) continue;
        it->second.Balance = balance;
        apply(it->second, bBalance);
    }
}

// --- The window controller ------------------------------------------------------

SysConfigWindowController::SysConfigWindowController(ServicesOf servicesOf)
    : m_servicesOf(std::move(servicesOf)) {}

SysConfigWindowController::~SysConfigWindowController() = default;

void SysConfigWindowController::initWithMyWindow(tk::CWindow* pWindow, QIMCoreSDKDelegate* pSdk) {
    m_pWindow = pWindow;
    m_pSdk = pSdk;
    initPara();
}

void SysConfigWindowController::initPara() {
    EUSysConfig::Services services;
    if (m_servicesOf) {
        services = m_servicesOf(m_pSdk);
    } else if (m_pSdk != nullptr) {
        services.pBridge = m_pSdk->sessionmgrPro();
        services.pCore = GetQimJyCoreV2();
        if (QimCore* pHub = QimCore::sharedInstanceios(m_pSdk))
            services.custom = pHub->GetCustomSetting();
        QIMCoreSDKDelegate* pSdk = m_pSdk;
        services.closeSysConfig = [pSdk] { pSdk->closeSysConfig(); };
    }
    if (!services.closeWindow) services.closeWindow = [this] { CloseWindow(); };
    m_pMainView = tk::MakeRef<EUSysConfig>(std::move(services));
    m_pMainView->keyHandler = [this](const tk::CEvent& e) { keyDown(e); };
    m_pMainView->AutoSaveDef();
    initPara2();
}

void SysConfigWindowController::initPara2() {
    if (m_pWindow != nullptr && m_pMainView) m_pWindow->SetContentView(m_pMainView->View());
}

void SysConfigWindowController::SetMainViewTwFlag(bool bFlag) {
    if (m_pMainView) m_pMainView->m_btwflag = bFlag;
}

bool SysConfigWindowController::MainViewTwFlag() const {
    return m_pMainView && m_pMainView->m_btwflag;
}

void SysConfigWindowController::mainViewShowInfo() {
    if (m_pMainView) m_pMainView->showInfo();
}

void SysConfigWindowController::keyDown(const tk::CEvent& event) {
    if (event.nKeyCode == tk::kKeyEscape) {
        CloseWindow();
        return;
    }
    if (m_pSdk != nullptr) m_pSdk->ProcesskeyDown(event, 0);
}

void SysConfigWindowController::CloseWindow() {
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->UpdateOperTime();
    if (m_pWindow != nullptr) m_pWindow->Close();
}

std::string QimProxyPasswordFromKeychain() {
    return KeychainPassword();
}

void QimInstallSysConfigWindowController() {
    SetSysConfigWindowControllerFactory(
        [] { return std::make_unique<SysConfigWindowController>(); });
    qim::bridge::SessionMgrBridge::SetProxyPasswordProvider(&QimProxyPasswordFromKeychain);
}
