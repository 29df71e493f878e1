// QimZXGGroupView: the body of the own-stock page. A selector of the user's
// own-stock groups (a segment bar, or a combo box in stock-page mode) above
// a tab view with one own-stock table page per group, and a "+" button that
// adds a group. Page 0 is always the default list ("自选股", key "zxg");
// page i ≥ 1 is group record i − 1 of groupArray. The groups come from the
// core's own-stock store (OperateZXG "GetAllGroup"); creation and deletion
// go through sheets, and every bar follows "ADDZXGROUP", "ADDZXGROUP2" and
// "DELZXGROUP" so all views stay in step.
//
// The speed-test variant (MakeXtcs) shows six host kinds instead, one
// speed-test table page per kind, and the labels "开始测速" and "使用所选".
//
// The rules that keep page i and group i together:
//   - groupArray holds only the records that got a page (a store record
//     with an empty name or key, or one whose page could not be made, is
//     left out of the bar and of groupArray alike);
//   - after "DelGroup" the page and the group's side file (the escaped
//     name of QimZXGManager) go only when a fresh "GetAllGroup" no longer
//     lists the group's key; a group the store kept keeps its page.
//
// The table pages are made through the page class table under
// kTablePageClass (never included): item and parameter are the dictionary
// {"GroupName": key, "Name": name, "dwkpflag": bool, "xtcsflag": bool};
// the bar then sets setM_bgggnflag, setM_bdwkpflag and setVcdelegate. A
// speed-test page answers the labels through IQimXtcsPage.
//
// Ownership: the selector, the tab view, the button, the labels and the
// pages are held by the bar; the service object and the message delegate
// are not owned. Main thread only.
//
// clang-format off
// Selector                                        Method
// initWithDelegate:msgDelegate:ggflag:dwkpflag:   QimZXGGroupView(...)
// initWithDelegate2:msgDelegate:                  MakeXtcs
// InitZxgGroup, InitXtcsGroup, loadZXGGroups, loadXtcsGroups   same names
// changeScheme, viewDidDisappear, GetXtcsWidth, updateConstraints   same names (updateConstraints: UpdateSelectorWidth)
// segmentControlClick:index:, segmentControlRightClickIndex:   same names
// numberOfItemsInComboBox:, comboBox:objectValueForItemAtIndex:, comboBoxSelectionDidChange:   NumberOfItems, ObjectValueForItem, SelectionDidChange
// OnComboRightClick:, deleteClick                 OnComboRightClick, deleteClick
// btnAddZXGClick:, OnUseZz, OnKscs, EnableCsBut:  btnAddZXGClick, OnUseZz, OnKscs, EnableCsBut
// OnAddGroup:, OnAddGroup2:, OnDelGroup:, OnZxgImage:   same names
// OnXtcsStart:, OnXtcsResult:                     same names
// clang-format on
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TabView.h"
#include "platform/ui/controls/TextField.h"
#include "ui/lists/QimZXGSegmentControl.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/widgets/NSLabel.h"

class QIMCoreSDKDelegate;
class QimVCProtocol;

// What a speed-test table page does for the bar's labels.
class IQimXtcsPage {
public:
    virtual ~IQimXtcsPage() = default;
    // Starts a test of the page's hosts.
    virtual void OnKscs() = 0;
    // Uses the host selected in the table.
    virtual void OnUseSelZz() = 0;
};

class QimZXGGroupView : public tk::CView,
                        public QimZXGSegmentCtrDelegate,
                        public tk::IComboBoxDataSource,
                        public tk::IComboBoxDelegate {
public:
    static constexpr const char* kTablePageClass = "QimZXGTableViewController";
    static constexpr const char* kDefaultName = "自选股";
    static constexpr const char* kDefaultKey = "zxg";
    static constexpr int kMaxGroups = 8;
    static constexpr int kComboTag = 997;
    static constexpr int kOkResult = 1000;
    static constexpr double kXtcsExtra = 190;  // GetXtcsWidth beyond the groups

    // initWithDelegate:msgDelegate:ggflag:dwkpflag: (the own-stock variant).
    // pAppDelegate and pMsgDelegate are not owned and outlive the bar.
    QimZXGGroupView(QIMCoreSDKDelegate* pAppDelegate, QimVCProtocol* pMsgDelegate, bool bGgFlag,
                    bool bDwkpFlag);
    // initWithDelegate2:msgDelegate: (the speed-test variant).
    static tk::TRef<QimZXGGroupView> MakeXtcs(QIMCoreSDKDelegate* pAppDelegate,
                                              QimVCProtocol* pMsgDelegate);
    ~QimZXGGroupView() override;

    // Top-down: the selector at y 0, the pages below it.
    bool IsFlipped() const override { return true; }

    // A new bar of the same kind and delegates in this bar's place (its
    // superview and frame), this one taken out: what the own-stock page
    // does on "RESTOREZXG". The old bar follows no notification afterwards.
    tk::TRef<QimZXGGroupView> Remake();

    void InitZxgGroup();
    void InitXtcsGroup();
    // The store's group records, as the store lists them (array).
    platform::CValue loadZXGGroups() const;
    static platform::CValue loadXtcsGroups();

    void changeScheme();
    void viewDidDisappear();
    float GetXtcsWidth() const { return m_fxtcswidth + static_cast<float>(kXtcsExtra); }
    // The segment bar's width: 100 × (groups + 1), and the add button's image
    // again (own-stock segment form only).
    void UpdateSelectorWidth();

    // QimZXGSegmentCtrDelegate
    void segmentControlClick(QimFlatButton* pButton, int64_t nIndex) override;
    void segmentControlRightClickIndex(int64_t nIndex) override;
    // tk::IComboBoxDataSource, tk::IComboBoxDelegate
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pCombo) override;
    void OnComboRightClick(const tk::CEvent& e);
    void deleteClick();

    void btnAddZXGClick();
    void OnUseZz();
    void OnKscs();
    void EnableCsBut(bool bFlag);

    void OnAddGroup(const std::string& name);
    void OnAddGroup2(const std::string& name);
    void OnDelGroup(const platform::CValue& object);
    void OnZxgImage();
    void OnXtcsStart(const void* pPage);
    void OnXtcsResult(const void* pPage);

    // --- state ---
    // The records {"Name", "GroupName"} that have a page, in page order
    // (page i + 1 in the own-stock variant, page i in the speed test).
    const std::vector<platform::CValue>& groupArray() const { return m_groupArray; }
    const std::vector<tk::TRef<QimMacBaseViewController>>& vcArray() const { return m_vcArray; }
    tk::CTabView* tabView() const { return m_pTabView.get(); }
    QimZXGSegmentControl* segmentControl() const { return m_pSegment.get(); }
    tk::CComboBox* comboCtrl() const { return m_comboCtrl.get(); }
    tk::CButton* buttonAddZXG() const { return m_pAddButton.get(); }
    NSLabel* kscsLabel() const { return m_kscsLabel.get(); }
    NSLabel* usezzLabel() const { return m_usezzLabel.get(); }
    int32_t m_ncurSelIndex() const { return m_nCurSelIndex; }
    bool m_bxtcsflag() const { return m_bXtcs; }
    bool m_bgggnflag() const { return m_bGg; }
    // The sheet shown now and the name field of the add sheet (null when
    // none).
    tk::CAlert* alertSheet() const { return m_pAlert.get(); }
    tk::CTextField* groupNameField() const { return m_pNameField.get(); }
    // The combo's last context menu (stock-page mode).
    tk::CMenu* comboMenu() const { return m_pComboMenu.get(); }

    // The speed-test variant's constructor (MakeXtcs).
    struct XtcsTag {};
    QimZXGGroupView(QIMCoreSDKDelegate* pAppDelegate, QimVCProtocol* pMsgDelegate, XtcsTag);

private:
    void SetUp();
    void Observe();
    // The page of a group; null when the class table makes none.
    tk::TRef<QimMacBaseViewController> MakePage(const std::string& key, const std::string& name);
    void AppendPage(QimMacBaseViewController* pPage);
    void BuildSelector(const std::vector<std::string>& names, int64_t nSelected);
    void BuildTabView();
    void AddGroupPage(const std::string& name, bool bShow);
    void ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> fnDone, tk::CView* pAccessory = nullptr);
    void OnGroupNameEntered(int nResult);
    void AddButtonImage();
    bool GroupListed(const std::string& key) const;
    size_t PageCount() const { return m_vcArray.size(); }

    QIMCoreSDKDelegate* m_appDelegate;  // not owned
    QimVCProtocol* m_vcdelegate;        // not owned
    // One group button's width and the selector's height.
    double itemWidth = 100;
    double itemHeight = 25;
    bool m_bGg = false;
    bool m_bDwkp = false;
    bool m_bXtcs = false;
    tk::TRef<tk::CTabView> m_pTabView;
    tk::TRef<QimZXGSegmentControl> m_pSegment;
    tk::TRef<tk::CComboBox> m_comboCtrl;
    tk::TRef<tk::CButton> m_pAddButton;
    tk::TRef<NSLabel> m_kscsLabel, m_usezzLabel;
    std::vector<platform::CValue> m_groupArray;
    std::vector<tk::TRef<QimMacBaseViewController>> m_vcArray;
    int32_t m_nCurSelIndex = 0;
    float m_fxtcswidth = 0;
    tk::TRef<tk::CAlert> m_pAlert;
    tk::TRef<tk::CTextField> m_pNameField;
    tk::TRef<tk::CMenu> m_pComboMenu;
};
