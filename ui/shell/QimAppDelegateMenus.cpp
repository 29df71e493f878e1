// The menu bar (the application menu, the pre-login system menu, the full
// menus and the trading menu that follows the logged-in accounts), the menu
// commands with their quit questions, and the keys no page took.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppDelegateShared.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

constexpr int kPreLoginMenuIndex = 1;
constexpr int kTradeMenuIndex = 2;

// Tags of the items whose commands open windows of their own.
constexpr int kTagSysSet = 7100;
constexpr int kTagMsgCenter = 7105;
constexpr int kTagMzsm = 7106;
constexpr int kTagFfFfWz = 7107;
constexpr int kTagMmAqts = 7108;
constexpr int kTagXtZt = 7109;
constexpr int kTagDataTool = 7111;
constexpr int kTagBlackface = 7112;
constexpr int kTagWhiteface = 7113;
constexpr int kTagZtGsGl = 7114;
constexpr int kTagFtGsGl = 7115;
constexpr int kTagHelpBook = 7117;

// The alert answer of its first button ("确定").
constexpr int kAnswerConfirm = tk::kAlertDefaultReturn;

// Key flags (where the key comes from; EProcessKeyFlag of the widgets).
constexpr int32_t kNoPageKeys = static_cast<int32_t>(EProcessKeyFlag::kNoPageKeys);
constexpr int32_t kQuoteTable = static_cast<int32_t>(EProcessKeyFlag::kQuoteTable);

constexpr const char* kQuitTradeQuestion = "你确定要退出交易系统吗？";

bool IsLetterKey(uint16_t n) {
    static constexpr uint16_t kLetters[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                                            14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46};
    return std::find(std::begin(kLetters), std::end(kLetters), n) != std::end(kLetters);
}

bool IsDigitKey(uint16_t n) {
    static constexpr uint16_t kDigits[] = {18, 19, 20, 21, 22, 23, 25, 26, 28, 29,   // main
                                           82, 83, 84, 85, 86, 87, 88, 89, 91, 92};  // keypad
    return std::find(std::begin(kDigits), std::end(kDigits), n) != std::end(kDigits);
}

// Puts the menu into pParent as the submenu of an item of its own title, at
// nIndex (the end when negative).
void InsertSubmenu(tk::CMenu* pParent, tk::CMenu* pMenu, int nIndex = -1) {
    tk::TRef<tk::CMenuItem> pItem = tk::MakeRef<tk::CMenuItem>(pMenu->Title());
    pItem->SetSubmenu(pMenu);
    pParent->InsertItem(pItem.get(), nIndex < 0 ? pParent->NumberOfItems() : nIndex);
}

void PostObject(const char* pszName, const void* pObject = nullptr, tk::CUserInfo info = {}) {
    tk::CNotificationCenter::Default().Post(pszName, pObject, std::move(info));
}

}  // namespace

void QimAppDelegate::MakeApplicationMenu() {
    if (!m_pMainMenu) m_pMainMenu = tk::MakeRef<tk::CMenu>();
    m_pMainMenu->RemoveAllItems();
    tk::TRef<tk::CMenu> pApp = tk::MakeRef<tk::CMenu>(kProgramName);
    pApp->AddItem("退出", [](tk::CMenuItem*) {
        // Quitting the program is the toolkit's termination.
        tk::CApplication::Shared().Terminate();
    });
    InsertSubmenu(m_pMainMenu.get(), pApp.get());
    tk::SetMainMenu(m_pMainMenu.get());
    tk::MainMenuChanged();
}

void QimAppDelegate::OnInitPreSysMenu() {
    if (!m_pMainMenu) MakeApplicationMenu();
    tk::TRef<tk::CMenu> pSys = tk::MakeRef<tk::CMenu>("系统");
    pSys->AddItem(
        "主站测速", [this](tk::CMenuItem*) { OnServerTest(); }, kTagServerTest);
    InsertSubmenu(m_pMainMenu.get(), pSys.get(),
                  std::min(kPreLoginMenuIndex, m_pMainMenu->NumberOfItems()));
    tk::MainMenuChanged();
}

bool QimAppDelegate::HasActiveTradeAccount() {
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    if (pCore == nullptr) return false;
    if (pCore->GetActiveClientInfo(kKindOrdinary) != nullptr) return true;
    // Ordinary and credit accounts are shown together.
    return IsPtXYOneFlag() && pCore->GetActiveClientInfo(kKindCredit) != nullptr;
}

tk::TRef<tk::CMenu> QimAppDelegate::MakeTradeMenu(bool bQuitAccounts) {
    tk::TRef<tk::CMenu> pMenu = tk::MakeRef<tk::CMenu>("交易");
    auto click = [this](tk::CMenuItem* p) { menuClick(p); };
    if (!HasActiveTradeAccount()) {
        pMenu->AddItem("登录账户", click, kTagTradeLogin);
        return pMenu;
    }
    pMenu->AddItem("登录多账户", click, kTagTradeLogin);
    pMenu->AddItem("锁定交易", click, kTagLockTrade);
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    const std::vector<QimJyClientInfo> clients = pCore->GetAllClientInfo();
    if (bQuitAccounts && clients.size() != 1) {
        tk::TRef<tk::CMenu> pQuit = tk::MakeRef<tk::CMenu>("退出账户");
        const std::string broker = BrokerCode();
        // Ordinary accounts first, then credit ones, each group closed by a
        // separator when it has accounts.
        for (bool bCredit : {false, true}) {
            bool bAny = false;
            for (size_t i = 0; i < clients.size(); ++i) {
                if ((clients[i].mainzjzh.xyjyflag != 0) != bCredit) continue;
                bAny = true;
                const std::string title = pCore->GetFormatComboZjzh(broker, clients[i]);
                if (title.empty()) continue;
                pQuit->AddItem(
                    title, [this](tk::CMenuItem* p) { OnQuitJyZh(p); }, static_cast<int>(i));
            }
            if (bAny) pQuit->AddSeparator();
        }
        InsertSubmenu(pMenu.get(), pQuit.get());
    }
    pMenu->AddItem("退出交易", click, kTagQuitTrade);
    return pMenu;
}

void QimAppDelegate::initFuncMenu() {
    if (m_f.m_bmenuflag) return;
    m_f.m_bmenuflag = true;
    if (!m_pMainMenu) MakeApplicationMenu();
    if (m_pMainMenu->NumberOfItems() > kPreLoginMenuIndex)
        m_pMainMenu->RemoveItemAtIndex(kPreLoginMenuIndex);

    auto click = [this](tk::CMenuItem* p) { menuClick(p); };
    std::vector<tk::TRef<tk::CMenu>> menus;

    tk::TRef<tk::CMenu> pFunc = tk::MakeRef<tk::CMenu>("功能");
    pFunc->AddItem("行情", click, kTagHq);
    pFunc->AddItem("自选", click, kTagZxg);
    pFunc->AddItem("个股", click, kTagGg);
    tk::TRef<tk::CMenu> pGs = tk::MakeRef<tk::CMenu>("公式管理");
    pGs->AddItem(
        "主图公式管理", [this](tk::CMenuItem*) { OnZtGsGl(); }, kTagZtGsGl);
    pGs->AddItem(
        "副图公式管理", [this](tk::CMenuItem*) { OnFtGsGl(); }, kTagFtGsGl);
    InsertSubmenu(pFunc.get(), pGs.get());
    menus.push_back(pFunc);

    menus.push_back(MakeTradeMenu(false));

    tk::TRef<tk::CMenu> pSys = tk::MakeRef<tk::CMenu>("系统");
    pSys->AddItem(
        "系统设置", [this](tk::CMenuItem* p) { OnSysSet(p); }, kTagSysSet);
    pSys->AddItem(
        "消息中心", [this](tk::CMenuItem* p) { OnMsgCenter(p); }, kTagMsgCenter);
    pSys->AddItem(
        "系统状态", [this](tk::CMenuItem*) { OnXtZt(); }, kTagXtZt);
    pSys->AddItem(
        "主站测速", [this](tk::CMenuItem*) { OnServerTest(); }, kTagServerTest);
    pSys->AddItem(
        "数据维护", [this](tk::CMenuItem* p) { OnDataTool(p); }, kTagDataTool);
    tk::TRef<tk::CMenu> pFace = tk::MakeRef<tk::CMenu>("界面风格");
    pFace->AddItem(
        "经典黑", [this](tk::CMenuItem* p) { OnSysSet_Blackface(p); }, kTagBlackface);
    pFace->AddItem(
        "圣洁白", [this](tk::CMenuItem* p) { OnSysSet_Whiteface(p); }, kTagWhiteface);
    InsertSubmenu(pSys.get(), pFace.get());
    menus.push_back(pSys);

    const std::string broker = BrokerCode();
    if (broker == "BRKF" || broker == "BRKJ") {
        tk::TRef<tk::CMenu> pHelp = tk::MakeRef<tk::CMenu>("帮助");
        if (broker == "BRKF") {
            pHelp->AddItem(
                "免责申明", [this](tk::CMenuItem*) { OnMzsm(); }, kTagMzsm);
            pHelp->AddItem(
                "防范非法网站", [this](tk::CMenuItem*) { OnFfFfWz(); }, kTagFfFfWz);
            pHelp->AddItem(
                "密码安全提示", [this](tk::CMenuItem*) { OnMmAqts(); }, kTagMmAqts);
        } else {
            pHelp->AddItem(
                "帮助说明书", [this](tk::CMenuItem*) { OnHelpBook(); }, kTagHelpBook);
        }
        menus.push_back(pHelp);
    }

    int nIndex = std::min(kPreLoginMenuIndex, m_pMainMenu->NumberOfItems());
    for (const tk::TRef<tk::CMenu>& pMenu : menus)
        InsertSubmenu(m_pMainMenu.get(), pMenu.get(), nIndex++);
    m_f.m_njymenuindex = kTradeMenuIndex;
    tk::MainMenuChanged();
}

void QimAppDelegate::dealTradeMenu() {
    if (m_f.m_njymenuindex == -1 || !m_pMainMenu) return;
    tk::CMenuItem* pItem = m_pMainMenu->ItemAtIndex(m_f.m_njymenuindex);
    if (pItem == nullptr) return;
    tk::TRef<tk::CMenu> pMenu = MakeTradeMenu(true);
    pItem->SetSubmenu(pMenu.get());
    tk::MainMenuChanged();
}

void QimAppDelegate::menuClick(tk::CMenuItem* pItem) {
    QimReportUserActivity();
    if (pItem == nullptr) return;
    switch (pItem->Tag()) {
        case kTagHq:
            appMainWindowController()->SwitchHq();
            break;
        case kTagGg:
            appMainWindowController()->SWitchGg2();
            break;
        case kTagInfo:
            appMainWindowController()->SwitchInfo();
            break;
        case kTagZxg:
            appMainWindowController()->SWitchZxg();
            break;
        case kTagTradeLogin:
            PopTradeLoginWindow2();  // login mode 0, run modally
            break;
        case kTagQuitTrade:
            AskQuit(kQuitTradeQuestion, kAlertQuitAll);
            break;
        case kTagLockTrade:
            PostObject(qimnote::kJyLocked);
            break;
        default:
            break;
    }
}

void QimAppDelegate::OnQuitJyZh(tk::CMenuItem* pItem) {
    QimReportUserActivity();
    if (pItem == nullptr) return;
    const int nTag = pItem->Tag();
    if (nTag == kAlertQuitAll) {
        AskQuit(kQuitTradeQuestion, kAlertQuitAll);
        return;
    }
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    if (pCore == nullptr || nTag < 0) return;
    const std::vector<QimJyClientInfo> clients = pCore->GetAllClientInfo();
    if (static_cast<size_t>(nTag) >= clients.size()) return;
    const std::string text = pCore->GetFormatComboZjzh(BrokerCode(), clients[nTag]);
    AskQuit("你确定要退出账户 " + text + " 吗?", kAlertQuitOne + nTag);
}

void QimAppDelegate::AskQuit(const std::string& question, int nTag) {
    tk::TRef<tk::CAlert> pAlert =
        tk::CAlert::AlertWithMessage("提示", "确定", "取消", "", question);
    const int nResult = pAlert->RunModal();
    handleResult(pAlert.get(), nResult, nTag);
}

void QimAppDelegate::handleResult(tk::CAlert* pAlert, int nResult, int nTag) {
    (void)pAlert;
    if (nResult != kAnswerConfirm) return;
    if (nTag == kAlertQuitAll) {
        OnQuitJy();
    } else if (nTag >= kAlertQuitOne) {
        OnQuitJy2(nTag - kAlertQuitOne);
    }
}

void QimAppDelegate::ProcesskeyDown(const tk::CEvent& event, int32_t nFlag) {
    QimReportUserActivity();
    QimAppMainWindowController* pMain = appMainWindowController();
    const bool bGgTab = pMain->IsGgGnTab();
    const bool bFxtOnScreen = bGgTab && m_ggfxtDelegate != nullptr && m_ggfxtDelegate->IsNowFxtGn();
    const uint16_t nKey = event.nKeyCode;
    const bool bUpDown = nKey == tk::kKeyDownArrow || nKey == tk::kKeyUpArrow;
    // The last handled key time is a double: in single precision, event
    // seconds after days of uptime round to steps of more than 0.1 s. The
    // slack absorbs the rounding of the two timestamps' difference.
    constexpr double kSlack = 1e-6;
    if (event.fTimestamp - m_f.m_fLastKeyTime < kKeyInterval - kSlack && !(bFxtOnScreen && bUpDown))
        return;

    if (IsLetterKey(nKey) || (IsDigitKey(nKey) && event.strCharacters != "*")) {
        if (nFlag != kNoPageKeys) PopKeyGuy(0, "", event.strCharacters);
    } else {
        switch (nKey) {
            case tk::kKeyReturn:
            case tk::kKeyPadEnter:
                PostObject(qimnote::kHqEnter);
                break;
            case tk::kKeyEscape:
                if (bFxtOnScreen && m_ggfxtDelegate->CloseGgFxtCross()) break;
                if (bGgTab && m_ggzstDelegate != nullptr && m_ggzstDelegate->IsNowZstGn() &&
                    m_ggzstDelegate->CloseGgZstCross())
                    break;
                pMain->CloseOtherWindow();
                break;
            case tk::kKeyF10:
                pMain->CloseOtherWindow();
                if (nFlag != kQuoteTable) PostObject(qimnote::kActionF10);
                break;
            case tk::kKeyPageUp:
                if (bGgTab) {
                    PostObject(qimnote::kHqArrowUp);
                } else if (nFlag != kNoPageKeys) {
                    PostObject(qimnote::kHqPageUp);
                }
                break;
            case tk::kKeyPageDown:
                if (bGgTab) {
                    PostObject(qimnote::kHqArrowDown);
                } else if (nFlag != kNoPageKeys) {
                    PostObject(qimnote::kHqPageDown);
                }
                break;
            case tk::kKeyDownArrow:
                if (bFxtOnScreen) {
                    PostObject(qimnote::kFxtInitDown, m_ggfxtDelegate,
                               {{qimnote::kArrowKey, std::string("2")}});
                } else {
                    PostObject(qimnote::kHqArrowDown);
                }
                break;
            case tk::kKeyUpArrow:
                if (bFxtOnScreen) {
                    PostObject(qimnote::kFxtInitUp, m_ggfxtDelegate,
                               {{qimnote::kArrowKey, std::string("1")}});
                } else {
                    PostObject(qimnote::kHqArrowUp);
                }
                break;
            default:
                break;
        }
    }
    m_f.m_fLastKeyTime = event.fTimestamp;
}
