// The trading page (made for "PTJYCOMBO", "XYJYCOMBO" and "GGTJYCOMBO"): a
// tab page of its own item holding the trading forms (made through the page
// class table by class name), the account box at its top right listing the
// logged-in fund accounts of its kind, and the lock screen covering the
// page while trading is locked. The page's kind (m_nhosttype) is 1 for
// "XYJYCOMBO" (credit), else 0 (ordinary).
//
// The accounts come from the trade core's seam (IQimJyCoreV2; without an
// installed core the box stays empty). An account belongs to the page when
// its credit flag is the page's kind; a client counts when its login host
// type is the page's kind or 8 (any). The page follows "MSG_LOGIN_OK" (the
// list rebuilt), "MSG_LOGIN_QUIT" (object text "退出所有账户" or the quitting
// client's main account text), "MSG_JY_LOCKED", "MSG_UNLOCK_OK" and
// "MSG_UNLOCK_QUIT". A user's switch in the box makes the chosen account
// current and its client active in the core and posts "MSG_LOGIN_OK" with
// the client's keys ("KHH", "Name", "ZJZH", "HostType", "SessionID",
// "QSID", "AccontType", "BranchID"), which stay inside the process.
// Page messages (OnPushVC) are ignored.
//
// Ownership: the page owns its tab page, the account box and the lock
// screen (made at the first lock and kept). m_appDelegate is not owned.
// The notification registrations last as long as the page. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "ui/pages/QimComboPage.h"

class CustomSetting;
class CustonComboBox;
class LockScreen;
struct QimJyClientInfo;
struct QimJyZjzhInfo;

class QimJyComboController : public QimComboPage,
                             public tk::IComboBoxDataSource,
                             public tk::IComboBoxDelegate {
public:
    static constexpr const char* kClassName = "QimJyComboController";
    static constexpr int kBoxTag = 191;
    static constexpr double kRightOffset = 250;
    static constexpr double kBoxHeight = 19;
    static constexpr double kTabBelowBottom = 40;
    static constexpr double kLoginDelay = 0.5;

    explicit QimJyComboController(const QimPageInit& init);
    ~QimJyComboController() override;

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override { (void)msg; }
    void changeScheme() override;

    // The account list.
    void OnLoginSuc();
    void FillZhInfo();
    void comboBoxSelectionDidChange(tk::CComboBox* pBox);
    // The notification's object text.
    void OnQuitJy(const std::string& text);
    // Locking.
    void OnLockJy();
    void OnHideLockView();
    void OnUnlockQuit();
    void OnPopTradeLogin();
    void ProcessDarkMode();

    // tk::IComboBoxDataSource and tk::IComboBoxDelegate.
    int NumberOfItems(tk::CComboBox* pBox) override;
    std::string ObjectValueForItem(tk::CComboBox* pBox, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pBox) override { comboBoxSelectionDidChange(pBox); }

    int32_t m_nhosttype() const { return m_nHostType; }
    QimMacBaseViewController* m_tabvc() const { return m_pTab.get(); }
    CustonComboBox* m_loginzhCombo() const { return m_pBox.get(); }
    const std::vector<std::string>& m_loginzharr() const { return m_list; }
    int32_t m_nzhindex() const { return m_nIndex; }
    bool m_blockflag() const { return m_bLocked; }
    LockScreen* m_lockview() const { return m_pLock.get(); }

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewWillAppear() override;
    void ViewDidAppear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    std::string BrokerCode() const;
    bool BelongsToPage(const QimJyZjzhInfo& account) const;
    bool Considered(const QimJyClientInfo& client) const;
    // The display texts of the client's accounts of the page's kind, the
    // main account first, empty ones left out.
    std::vector<std::string> PageTexts(const QimJyClientInfo& client) const;
    std::string AccountText(const QimJyClientInfo& client, const QimJyZjzhInfo& account) const;
    void PlaceTab();
    void EmptyList();
    bool LockFlagOn() const;

    int32_t m_nHostType = 0;
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<QimMacBaseViewController> m_pTab;
    tk::TRef<CustonComboBox> m_pBox;
    tk::TRef<LockScreen> m_pLock;
    std::vector<std::string> m_list;
    int32_t m_nIndex = 0;
    bool m_bLocked = false;
};
