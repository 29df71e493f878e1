/*
 * Shows the trade tabs with an account box at their top right, for credit or ordinary trading as
 * the item ID decides. The texts in m_list are both what the box shows and the key by which
 * accounts are matched, added and removed. Logins add to the list and quits take from it; a pick
 * in the box switches the core's active client and posts the login notification, which leads back
 * into OnLoginSuc. While the page is locked the tabs are out of the view tree. LoadView has to
 * come before ViewDidLoad, because it clears the list that ViewDidLoad fills.
 */
#include "ui/pages/QimJyComboController.h"

#include <algorithm>
#include <optional>

#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "ui/config/CustomSetting.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/widgets/CustonInputs.h"
#include "ui/widgets/LockScreen.h"
#include "ui/widgets/QimSharedCore.h"

using platform::CValue;

namespace {

constexpr const char* kCreditItem = "XYJYCOMBO";
// The object of a notification posted with a text object.
constexpr const char* kObjectKey = "OBJECT";
constexpr const char* kUnlockOk = "MSG_UNLOCK_OK";
constexpr const char* kUnlockQuit = "MSG_UNLOCK_QUIT";

// Takes the text from the data itself or, failing that, from its kObjectKey entry; a value of
// another kind gives an empty string.
std::string ObjectText(const tk::CNotification& n) {
    if (n.data.Kind() == platform::ValueKind::kText) return n.data.AsText();
    const CValue& v = n.data.Get(kObjectKey);
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}

}  // namespace

QimJyComboController::QimJyComboController(const QimPageInit& init)
    : QimComboPage(init, "SCGrid"),
      m_nHostType(qimitem::Text(init.item, qimitem::kItemID) == kCreditItem ? 1 : 0) {
    if (QIMCoreSDKDelegateios* pCore = QimSharedCore()) m_custom = pCore->GetCustomSetting();
    // Observed from construction on, so a change can arrive before ViewDidLoad has made the box;
    // ProcessDarkMode returns early in that case.
    tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification&) { ProcessDarkMode(); });
}

QimJyComboController::~QimJyComboController() {
    // The observers and the delayed login capture this, and the box calls back into the page as
    // its data source and delegate. All these ties are cut here, since the box may still be held
    // elsewhere after the page is gone.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
    if (m_pBox) {
        m_pBox->SetDataSource(nullptr);
        m_pBox->SetComboDelegate(nullptr);
    }
}

std::string QimJyComboController::ClassName() const {
    return ClassNameOr(kClassName);
}

std::string QimJyComboController::BrokerCode() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

// Without settings the lock counts as switched off.
bool QimJyComboController::LockFlagOn() const {
    return m_custom && m_custom->m_bjylockflag() != 0;
}

void QimJyComboController::LoadView() {
    QimComboPage::LoadView();
    m_bLocked = false;
    m_nIndex = 0;
    m_list.clear();
    m_list.reserve(20);
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    center.AddObserver(this, qimnote::kLoginOk, nullptr,
                       [this](const tk::CNotification&) { OnLoginSuc(); });
    center.AddObserver(this, qimnote::kLoginQuit, nullptr,
                       [this](const tk::CNotification& n) { OnQuitJy(ObjectText(n)); });
    center.AddObserver(this, qimnote::kJyLocked, nullptr,
                       [this](const tk::CNotification&) { OnLockJy(); });
    center.AddObserver(this, kUnlockQuit, nullptr,
                       [this](const tk::CNotification&) { OnUnlockQuit(); });
    center.AddObserver(this, kUnlockOk, nullptr,
                       [this](const tk::CNotification&) { OnHideLockView(); });
}

void QimJyComboController::PlaceTab() {
    if (!m_pTab) return;
    tk::CView* pView = View();
    tk::CView* pTab = m_pTab->View();
    // This runs again after each unlock, so the earlier rules go first; otherwise a second set
    // would pile up on the same edges.
    pTab->RemoveLayoutRules();
    pTab->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    pTab->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    pTab->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    pTab->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, kTabBelowBottom);
    pView->Layout();
}

void QimJyComboController::ViewDidLoad() {
    QimComboPage::ViewDidLoad();
    tk::CView* pView = View();
    m_pTab = MakePage(QimTabViewController::kClassName, m_item);
    if (m_pTab) {
        m_pTab->setVcdelegate(this);
        // The offset equals the width given to the account box below, which keeps the tabs clear
        // of it.
        if (auto* pTabs = dynamic_cast<QimTabViewController*>(m_pTab.get()))
            pTabs->setM_frightoffset(static_cast<float>(kRightOffset));
        pView->AddSubview(m_pTab->View());
        PlaceTab();
    }

    m_pBox = tk::MakeRef<CustonComboBox>(tk::CRect(150, 0, 150, 26));
    m_pBox->tk::CView::SetBackgroundColor(tk::CColor::Clear());
    m_pBox->SetEditable(false);
    m_pBox->SetTag(kBoxTag);
    m_pBox->SetDataSource(this);
    m_pBox->SetComboDelegate(this);
    m_pBox->SetNumberOfVisibleItems(10);
    // Called once the box exists, so that FillZhInfo can show the current account of clients that
    // logged in before this page was loaded.
    OnLoginSuc();
    pView->AddSubview(m_pBox.get());
    m_pBox->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    m_pBox->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 1);
    m_pBox->SetLayoutSize(tk::kEdgeWidth, kRightOffset);
    m_pBox->SetLayoutSize(tk::kEdgeHeight, kBoxHeight);
    pView->Layout();
    ProcessDarkMode();
}

std::vector<QimMacBaseViewController*> QimJyComboController::SubPages() const {
    return Present({m_pTab.get()});
}

void QimJyComboController::changeScheme() {
    QimComboPage::changeScheme();
    // The lock screen is a plain view and not among SubPages, so it has to be told separately.
    if (m_pLock) m_pLock->changeScheme();
}

// --- The account list ---------------------------------------------------------------

bool QimJyComboController::BelongsToPage(const QimJyZjzhInfo& account) const {
    return account.xyjyflag == m_nHostType;
}

// Lets a client through by its own type or type 8; PageTexts still filters its accounts one by one
// with BelongsToPage.
bool QimJyComboController::Considered(const QimJyClientInfo& client) const {
    return client.hostType == m_nHostType || client.hostType == 8;
}

std::string QimJyComboController::AccountText(const QimJyClientInfo& client,
                                              const QimJyZjzhInfo& account) const {
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    return pCore != nullptr ? pCore->GetFormatComboZjzh(BrokerCode(), client, account)
                            : std::string();
}

// Main account first, then the sub-accounts in order, leaving out those of the other kind and
// those without a text. For a client of type 8 whose main account has flag 0 and whose one
// sub-account has flag 1, the page with m_nHostType 1 gets only the sub-account's text.
std::vector<std::string> QimJyComboController::PageTexts(const QimJyClientInfo& client) const {
    std::vector<std::string> texts;
    auto Add = [&](const QimJyZjzhInfo& account) {
        if (!BelongsToPage(account)) return;
        std::string text = AccountText(client, account);
        if (!text.empty()) texts.push_back(std::move(text));
    };
    Add(client.mainzjzh);
    for (const QimJyZjzhInfo& sub : client.subzjzh)
        Add(sub);
    return texts;
}

// Merges the logged-in accounts into the list and selects the active client's current one. It runs
// at load, at every login notification and after a pick in the box, so it must bear repetition:
// known texts are skipped and entries keep their places. Nothing is removed here; that is left to
// OnQuitJy and EmptyList.
void QimJyComboController::OnLoginSuc() {
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    std::string current;
    std::vector<QimJyClientInfo> clients;
    if (pCore != nullptr) {
        if (const QimJyClientInfo* pActive = pCore->GetActiveClientInfo(m_nHostType)) {
            // Copied because AccountText calls into the core again while the record is still in
            // use.
            const QimJyClientInfo active = *pActive;
            // A client keeps a current account for each kind of trading; the page's kind picks
            // which one to look for.
            const std::string& wanted = m_nHostType == 1 ? active.curxyzjzh : active.curptzjzh;
            if (BelongsToPage(active.mainzjzh) && active.mainzjzh.zjzh == wanted) {
                current = AccountText(active, active.mainzjzh);
            } else {
                for (const QimJyZjzhInfo& sub : active.subzjzh) {
                    if (BelongsToPage(sub) && sub.zjzh == wanted) {
                        current = AccountText(active, sub);
                        break;
                    }
                }
            }
        }
        clients = pCore->GetAllClientInfo();
    }
    for (const QimJyClientInfo& client : clients) {
        if (!Considered(client)) continue;
        for (std::string& text : PageTexts(client))
            if (std::find(m_list.begin(), m_list.end(), text) == m_list.end())
                m_list.push_back(std::move(text));
    }
    // PageTexts yields no empty text, so an empty current is not found and the index falls back to
    // 0. With the list A, B and current B the index is 1.
    auto it = std::find(m_list.begin(), m_list.end(), current);
    m_nIndex = it == m_list.end() ? 0 : static_cast<int32_t>(it - m_list.begin());
    FillZhInfo();
}

// Brings the box and the core into line with m_nIndex. An index that no longer fits, as after
// removals, returns to the first entry.
void QimJyComboController::FillZhInfo() {
    if (m_nIndex < 0 || static_cast<size_t>(m_nIndex) >= m_list.size()) m_nIndex = 0;
    const std::string text = m_list.empty() ? std::string() : m_list[m_nIndex];
    if (m_pBox) m_pBox->SetStringValue(text);
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->ResetClientInfo_Curzjzh(text, BrokerCode());
}

void QimJyComboController::comboBoxSelectionDidChange(tk::CComboBox* pBox) {
    if (pBox == nullptr) return;
    const int nSelected = pBox->IndexOfSelectedItem();
    // A cleared selection names no entry to switch to.
    if (nSelected < 0 || static_cast<size_t>(nSelected) >= m_list.size()) return;
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    if (pCore == nullptr) return;
    pCore->UpdateOperTime();
    m_nIndex = nSelected;
    // Held by value, as the notification posted below makes OnLoginSuc add to m_list, which may
    // move its strings.
    const std::string chosen = m_list[static_cast<size_t>(nSelected)];
    if (pBox->Tag() != kBoxTag) return;

    // The box gives only a text, so the owning client is found by forming each client's texts
    // again; the first client with an equal text wins.
    std::optional<QimJyClientInfo> match;
    for (const QimJyClientInfo& client : pCore->GetAllClientInfo()) {
        if (!Considered(client)) continue;
        const std::vector<std::string> texts = PageTexts(client);
        if (std::find(texts.begin(), texts.end(), chosen) != texts.end()) {
            match = client;
            break;
        }
    }
    if (!match) return;

    // The chosen account becomes its client's current one in the core (the
    // records here are copies), then the client the active one.
    pCore->ResetClientInfo_Curzjzh(chosen, BrokerCode());
    pCore->SetActiveClientInfo(match->qsid, match->account, static_cast<uint64_t>(m_nHostType),
                               static_cast<uint64_t>(match->accoutType), match->virtualbranchId,
                               false);

    // Numbers travel as decimal text, and KHH, Name, ZJZH and BranchID are left out when empty, so
    // a reader has to allow for missing keys. ZJZH lists the main account and all sub-accounts
    // with a number, not just those of this page's kind.
    tk::CUserInfo info;
    if (!match->khh.empty()) info["KHH"] = match->khh;
    if (!match->khhname.empty()) info["Name"] = match->khhname;
    std::vector<std::string> accounts;
    if (!match->mainzjzh.zjzh.empty()) accounts.push_back(match->mainzjzh.zjzh);
    for (const QimJyZjzhInfo& sub : match->subzjzh)
        if (!sub.zjzh.empty()) accounts.push_back(sub.zjzh);
    if (!accounts.empty()) info["ZJZH"] = accounts;
    info["HostType"] = std::to_string(match->hostType);
    info["SessionID"] = match->sessionid;
    info["QSID"] = std::to_string(match->qsid);
    info["AccontType"] = std::to_string(match->accoutType);
    if (!match->virtualbranchId.empty()) info["BranchID"] = match->virtualbranchId;
    // This page observes the notification too, and OnLoginSuc reads the active client back from
    // the core, so the core must be switched before the post. The reference keeps the page alive
    // through the handlers and the menu call.
    tk::TRef<QimJyComboController> keep(this);
    tk::CNotificationCenter::Default().Post(qimnote::kLoginOk, nullptr, std::move(info));
    if (auto* pMenu = dynamic_cast<IQimTradeMenu*>(m_appDelegate)) pMenu->dealTradeMenu();
}

// Unlike FillZhInfo, this changes only the page and tells the core nothing.
void QimJyComboController::EmptyList() {
    m_list.clear();
    m_nIndex = 0;
    if (m_pBox) m_pBox->SetStringValue("");
}

void QimJyComboController::OnQuitJy(const std::string& text) {
    if (text == qimnote::kQuitAllAccountsText) {
        EmptyList();
        return;
    }
    IQimJyCoreV2* pCore = GetQimJyCoreV2();
    if (pCore == nullptr) return;
    const std::optional<QimJyClientInfo> client = pCore->GetClientInfo2(text, BrokerCode());
    if (!client) return;
    // One quit removes all the client's texts on this page, not only the one named in the
    // notification.
    for (const std::string& gone : PageTexts(*client))
        m_list.erase(std::remove(m_list.begin(), m_list.end(), gone), m_list.end());
    const std::string title = m_pBox ? m_pBox->StringValue() : std::string();
    if (title == text) {
        // The index still points at the old place, so the entry that moved up is shown, or the
        // first one if the last was removed: with A, B, C and C gone, index 2 no longer fits and A
        // is shown.
        FillZhInfo();
        return;
    }
    // The shown account stays and only its place is found again: with A, B, C showing C, removing
    // A moves the index from 2 to 1.
    auto it = std::find(m_list.begin(), m_list.end(), title);
    m_nIndex = it == m_list.end() ? 0 : static_cast<int32_t>(it - m_list.begin());
}

// The box reads m_list directly, so its item indexes are list indexes; comboBoxSelectionDidChange
// relies on this.
int QimJyComboController::NumberOfItems(tk::CComboBox* pBox) {
    return pBox != nullptr && pBox->Tag() == kBoxTag ? static_cast<int>(m_list.size()) : 0;
}

std::string QimJyComboController::ObjectValueForItem(tk::CComboBox* pBox, int nIndex) {
    if (pBox == nullptr || pBox->Tag() != kBoxTag) return {};
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_list.size()) return {};
    return m_list[static_cast<size_t>(nIndex)];
}

// --- Locking --------------------------------------------------------------------------

void QimJyComboController::OnLockJy() {
    // With no account listed there is nothing to lock, and a second lock notification changes
    // nothing.
    if (m_bLocked || m_list.empty()) return;
    m_bLocked = true;
    tk::CView* pView = View();
    // Made at the first lock and kept for later ones, so its frame and rules are set afresh each
    // time.
    if (!m_pLock) m_pLock = tk::MakeRef<LockScreen>(pView->Frame(), m_appDelegate, m_nHostType);
    pView->BringSubviewToFront(m_pLock.get());
    m_pLock->SetFrame(pView->Bounds());
    m_pLock->RemoveLayoutRules();
    m_pLock->AddLayoutRule(tk::kEdgeLeft, pView, tk::kEdgeLeft, 0);
    m_pLock->AddLayoutRule(tk::kEdgeRight, pView, tk::kEdgeRight, 0);
    m_pLock->AddLayoutRule(tk::kEdgeTop, pView, tk::kEdgeTop, 0);
    m_pLock->AddLayoutRule(tk::kEdgeBottom, pView, tk::kEdgeBottom, 0);
    // Raised after the lock screen, so the account box stays above it.
    if (m_pBox) pView->BringSubviewToFront(m_pBox.get());
    // The tabs leave the view tree rather than being merely covered; OnHideLockView puts them
    // back.
    if (m_pTab) m_pTab->View()->RemoveFromSuperview();
    pView->Layout();
}

void QimJyComboController::OnHideLockView() {
    m_bLocked = false;
    if (m_pLock) m_pLock->RemoveFromSuperview();
    tk::CView* pView = View();
    // The tabs come back first and the box is raised over them. PlaceTab follows last, because its
    // rules tie the tabs to the page's view.
    if (m_pTab) pView->BringSubviewToFront(m_pTab->View());
    if (m_pBox) pView->BringSubviewToFront(m_pBox.get());
    PlaceTab();
}

void QimJyComboController::OnUnlockQuit() {
    // The tabs are restored before the list is emptied; from then on OnLockJy does nothing until a
    // login fills the list again.
    OnHideLockView();
    EmptyList();
}

// --- Appearance -----------------------------------------------------------------------

void QimJyComboController::ViewWillAppear() {
    QimComboPage::ViewWillAppear();
    if (m_appDelegate != nullptr) m_appDelegate->setM_fGgtitlex(0);
    tk::TRef<QimJyComboController> keep(this);
    PostTitle(m_nHostType == 1 ? "信用交易" : "普通交易", "0");
    if (m_pBox) View()->BringSubviewToFront(m_pBox.get());
    // Locking happens before the page is on screen, so the tabs do not show first.
    if (!m_bLocked && LockFlagOn()) OnLockJy();
}

void QimJyComboController::ViewDidAppear() {
    QimComboPage::ViewDidAppear();
    if (m_bLocked || LockFlagOn()) return;
    // The destructor cancels this by the same owner, so the callback cannot reach a page that is
    // gone.
    tk::CRunLoop::Main().PerformAfterDelay(kLoginDelay, this, [this] { OnPopTradeLogin(); });
}

void QimJyComboController::OnPopTradeLogin() {
    if (m_appDelegate == nullptr) return;
    // The list is read when the delay has run out, so an account that logged in meanwhile counts.
    if (!m_list.empty())
        m_appDelegate->PopTradeLoginWindow();
    else
        m_appDelegate->PopTradeLoginWindow2();
}

void QimJyComboController::ProcessDarkMode() {
    if (!m_pBox) return;
    // The desktop's dark appearance stands for the system setting.
    m_pBox->tk::CView::SetBackgroundColor(tk::IsDarkAppearance() ? tk::CColor::White(0.5)
                                                                 : tk::CColor::Clear());
}
