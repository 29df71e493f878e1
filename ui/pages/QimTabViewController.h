// The tab page (made for items whose Template is "Tab" and for "Custom"
// items whose ID is "TAB"): a row of tabs (IndicatorTabBar), one per child
// item, and the page of the selected tab below it (above it with the run
// tag "bottom"). A child page is made the first time its tab is selected
// and kept; only the selected page's view is inside the tab page. The tabs,
// an optional strip for a credit query page and the first page are built
// on the first appearance.
//
// Run tag of the page's item, fields separated by ",": 1 "bottom" puts the
// bar at the bottom; 2 a credit query strip when its integer's low byte is
// not 0; 3 (with the strip) its rows, 25 points each (one row for 0 or
// less), height 0 without the field; 4 (with field 3) the query's label
// "FZGL", "RZFZ" or "RQFZ". A child whose page is the combined chart page
// takes market, code and title mode from its own run tag.
//
// Routing: as every container (QimContainerPage.h), with "ResizeWeb" and
// "ZSFXT_ZOOM" handed straight to the message parent; on the way down the
// tabs not made yet are skipped, and a "GGVIEW" reaches a stock page as
// InitWithGGInfos only while its view shows (opacity 1, inside a view) and
// PARAM0 is not empty, else through DeliverMsg. The strip's page hears only
// changeScheme. A page made on the first appearance has the tab page as its
// message parent; a page shown by a tab selection gets the tab page's own
// parent.
//
// Jump by zone: the child items are searched in order; a child whose ID is
// "TAB" is searched as a nested tab page when the page made for it is a
// QimTabViewController (any other page, or none, is a child that does not
// match); any other child matches when its first zone is the zone ID; the
// page holding the match selects that tab.
//
// "NOTIFY_ZJGF_ZQDM_CHANGE" (the trading module's pick of a position, its
// dictionary in the notification's data) selects the first sell tab
// ("ComboJY_Sell2", "ComboJY_Sell3") whose run tag's third field is the
// host type and whose first is 32 for a Shanghai connect security, 35 for
// a Shenzhen one, else 1; when the selection made that page the
// notification "NOTIFY_ZJGF_TAB_ZQDM_CHANGE" is posted with the same data.
// Nothing happens while the page's view is fully transparent.
//
// The pages of later kinds are asked what only they answer through the
// interfaces below; a page without them (an empty page) is not asked.
//
// Ownership: the page owns its child pages, the strip's page and the bar
// (through its view); the bar holds the page only weakly as its target.
// The notification registration lasts as long as the page. Main thread.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimTabViewController(init)
// loadView, viewDidAppear                   LoadView, ViewDidAppear
// CreateMasterVC:, CreateSubTab:            CreateMasterVC, CreateSubTab
// segmentAction:, SelectIndex:              segmentAction, SelectIndex
// SwithViewWithZoneID:                      SwithViewWithZoneID
// SwithSubViewWithZoneID:tabvc:             SwithSubViewWithZoneID
// SWitchGg_F10, UpdateQjkpFxZst:            SWitchGg_F10, UpdateQjkpFxZst
// InitWithGGInfos:, OnPushVC:               InitWithGGInfos, OnPushVC
// RefreshView, RefreshView2, UpdateGgTitlex the same
// ResetViewSize, changeScheme               ResetViewSize, changeScheme
// GetFirstTabView, IsSameTradeQueryView:    GetFirstTabView, IsSameTradeQueryView
// OnNotifyChangeZqdm1:                      OnNotifyChangeZqdm1
// ActiveController                          ActiveController
// m_tabbarHeight, m_frightoffset, m_VCArr, m_bbottomflag, m_strkzlb,
// m_kzviewheight and their setters          the same
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/pages/QimContainerPage.h"
#include "ui/shell/sdk/QimTradeListPage.h"
#include "ui/widgets/IndicatorTabBar.h"

class ColourInfo;
class CustomSetting;
class PositionInfo;

// What the tab page asks of the combined chart page (QimFxZstViewController).
class IQimFxZstPage {
public:
    virtual ~IQimFxZstPage() = default;
    virtual void HideFtflag(bool bHide) = 0;
    // Allows a title row.
    virtual void setM_btitleflag(bool bFlag) = 0;
    virtual void SetTitleMode(int32_t nMode) = 0;
    // The chart page of the "GGCOMBO_DWKP" page.
    virtual void UpdateDwkpflag(bool bFlag) { (void)bFlag; }
    // What the stock information page sets. The period bar's titles, the
    // period number of each title (else its position), the bar's fill-last
    // flag and the intraday chart's dock flag are taken when the view is
    // made, so they are set before; the containers' modes load the view.
    virtual void setM_segstrarr(std::vector<std::string> titles) { (void)titles; }
    virtual void setM_segindexarr(std::vector<int32_t> periods) { (void)periods; }
    virtual void setM_bsegfillresetflag(bool bFlag) { (void)bFlag; }
    virtual void SetZstDckFlag(bool bFlag) { (void)bFlag; }
    virtual void SetZstMode(int32_t nMode) { (void)nMode; }
    virtual void SetFxtMode(int32_t nMode) { (void)nMode; }
};

class QimTabViewController : public QimContainerPage {
public:
    static constexpr const char* kClassName = "QimTabViewController";
    static constexpr double kTabBarHeight = 22;
    static constexpr double kStripRowHeight = 25;
    static constexpr float kRightOffset = 10;
    static constexpr float kMaxTabWidth = 120;
    static constexpr const char* kChangeZqdm = "NOTIFY_ZJGF_ZQDM_CHANGE";
    static constexpr const char* kTabChangeZqdm = "NOTIFY_ZJGF_TAB_ZQDM_CHANGE";

    explicit QimTabViewController(const QimPageInit& init);
    ~QimTabViewController() override;

    static void ActiveController() {}
    std::string ClassName() const override;

    // A new page for child item nIndex, with the page's m_bdwkpflag,
    // m_bzhsortflag and m_bzixunflag; neither shown nor stored. Null for an
    // index past the children or when the factory makes none.
    tk::TRef<QimMacBaseViewController> CreateMasterVC(int64_t nIndex);
    // The bar's action (the bar sends itself): shows the selected tab's page.
    void segmentAction(IndicatorTabBar* pBar);
    void SelectIndex(int32_t nIndex);
    // The tab's page, made and stored when it was not; null outside the list
    // or when none can be made.
    tk::TRef<QimMacBaseViewController> CreateSubTab(int64_t nIndex);
    void SwithViewWithZoneID(const std::string& zone) override;
    bool SwithSubViewWithZoneID(const std::string& zone, QimTabViewController* pTab);
    void SWitchGg_F10() override;
    void UpdateQjkpFxZst(int64_t nIndex);

    void InitWithGGInfos(const platform::CValue& arr) override;
    void OnPushVC(const platform::CValue& msg) override;
    void RefreshView() override;
    void RefreshView2() override;
    void UpdateGgTitlex() override;
    void ResetViewSize();
    void changeScheme() override;
    tk::CView* GetFirstTabView();
    bool IsSameTradeQueryView(const QimMacBaseViewController* pPage) const;
    void OnNotifyChangeZqdm1(const tk::CNotification& n);

    // Properties.
    uint64_t m_tabbarHeight() const { return m_nTabBarHeight; }
    void setM_tabbarHeight(uint64_t nHeight);
    float m_frightoffset() const { return m_fRightOffset; }
    void setM_frightoffset(float fOffset);
    const std::vector<tk::TRef<QimMacBaseViewController>>& m_VCArr() const { return m_pages; }
    void setM_VCArr(std::vector<tk::TRef<QimMacBaseViewController>> pages);
    bool m_bbottomflag() const { return m_bBottom; }
    void setM_bbottomflag(bool bBottom) { m_bBottom = bBottom; }
    const std::string& m_strkzlb() const { return m_strLabel; }
    void setM_strkzlb(const std::string& label) { m_strLabel = label; }
    float m_kzviewheight() const { return m_fStripHeight; }
    void setM_kzviewheight(float fHeight) { m_fStripHeight = fHeight; }

    // Fields the owner and tests read.
    bool m_bviewkzflag = false;
    bool m_bloadflag = false;
    int32_t m_nlastindex = -1;
    IndicatorTabBar* m_segment() const { return m_pBar.get(); }
    QimMacBaseViewController* m_curVC() const { return m_pCur.get(); }
    QimMacBaseViewController* m_kzvc() const { return m_pStrip.get(); }

protected:
    void LoadView() override;
    void ViewDidAppear() override;

private:
    // The strip, the bar and the first page (the first appearance).
    void Build();
    void BuildStrip();
    void BuildBar();
    int64_t FirstSelectedTab();
    // The bar's colours of the scheme (ranking style with m_bzhsortflag).
    void ColourBar();
    void LayOutBar();
    void LayOutPage(QimMacBaseViewController* pPage);
    // Adds the page's view and lays it out.
    void ShowPage(QimMacBaseViewController* pPage);
    size_t ChildCount() const;
    const platform::CValue& ChildItem(size_t nIndex) const;
    bool IsShowing(QimMacBaseViewController* pPage) const;

    std::vector<tk::TRef<QimMacBaseViewController>> m_pages;  // null: not made yet
    tk::TRef<QimMacBaseViewController> m_pCur;
    tk::TRef<QimMacBaseViewController> m_pStrip;
    tk::TRef<IndicatorTabBar> m_pBar;
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<ColourInfo> m_colorInfo;
    std::string m_strLabel;
    uint64_t m_nTabBarHeight = 0;
    float m_fRightOffset = kRightOffset;
    float m_fStripHeight = 0;
    bool m_bBottom = false;
};
