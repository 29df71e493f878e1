// QimFxZstViewController: the analysis page ("FSFX", "FSFX2"): an optional
// stock title bar, a bar of chart periods, and the intraday and candlestick
// charts in one place, one of them shown (the opaque one, on top).
//
// Periods by position in the bar (or by the host's m_segindexarr): 0 the
// day's intraday chart, 1 the five-day one, 2 to 11 the candlestick periods
// of kPeriodCodes. The charts the page makes follow from its periods: a
// number below 2 needs the intraday chart, 2 to 11 the candlestick chart,
// any other both; without titles from the host both are made. A container
// the page did not make is simply absent: what would go to it does nothing.
//
// Layout (ResetFrame, from the view's frame changes): the title bar across
// the top (40 high, 20 in title mode 2; none unless m_btitleflag), the
// period bar 30 high below it, both charts in the rest.
//
// Multi-window and multi-stock modes: the page follows the securities
// broadcast as "MSG_HQ_DWKP" / "MSG_HQ_DGTL" (OnDwkp / OnDgtl), which the
// keyboard genie of its title bar posts with the page's view as
// "TITLEVIEW".
//
// Ownership: the parts are subviews of the page's view and held here as
// well; the view's delegate, the period bar's owner and the notification
// registrations are dropped when the page goes. vcdelegate is not retained.
//
// Threads: main thread only.
//
// clang-format off
// Selector                              Method
// ActiveController (class)              ActiveController
// initWithDelegate:qimItem:param:       QimFxZstViewController(init)
// loadView, viewDidLoad                 LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear       ViewDidAppear, ViewDidDisappear
// changeScheme, InitWithGGInfos:        changeScheme, InitWithGGInfos
// ResetFrame:, OnClick:reqid:, GetSegNum  ResetFrame, OnClick, GetSegNum
// OnPushVC:, setVcdelegate:             OnPushVC, setVcdelegate
// SetFxtMode:, SetZstMode:, SwitchToHpMode  the same
// HideFtflag:, SetZstDckFlag:, SetTitleMode:  the same
// cleanscreen                           cleanscreen
// UpdateDwkpflag:, UpdateDgtlflag:      UpdateDwkpflag, UpdateDgtlflag
// NotifyDwKp, NotifyDgtl                NotifyDwKp, NotifyDgtl
// OnDwkp:, OnDgtl:                      OnDwkp, OnDgtl
// property accessors                    the property's name, set + name
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "ui/intraday/QimZstView.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/sdk/QimMarketPane.h"
#include "ui/stock/QimGpTitleView.h"
#include "ui/stock/QimStockPage.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/QimBaseViews.h"

class CustomSetting;

class QimFxZstViewController : public QimStockPage,
                               public QimNSViewDelegate,
                               public CheckViewDelegate,
                               public IQimFxZstPage,
                               public IQimMarketPane {
public:
    static constexpr const char* kClassName = "QimFxZstViewController";
    static constexpr double kBackViewSide = 100;
    static constexpr int32_t kPeriodCount = 12;
    static constexpr int32_t kFirstFxtPeriod = 2;
    // The candlestick container's period code of each period number from 2.
    static constexpr std::array<int32_t, kPeriodCount - kFirstFxtPeriod> kPeriodCodes = {
        IQimFxtView::kPeriod1Min,  IQimFxtView::kPeriod5Min,  IQimFxtView::kPeriod15Min,
        IQimFxtView::kPeriod30Min, IQimFxtView::kPeriod60Min, IQimFxtView::kPeriodDay,
        IQimFxtView::kPeriodWeek,  IQimFxtView::kPeriodMonth, IQimFxtView::kPeriodQuarter,
        IQimFxtView::kPeriodYear};
    // The period bar: its tag, item width limits, font size and height.
    static constexpr int32_t kSegTag = 1;
    static constexpr int32_t kSegMaxWidth = 89;
    static constexpr int32_t kSegMinWidth = 28;
    static constexpr int32_t kSegFontSize = 14;
    static constexpr double kSegHeight = 30;
    // The title bar's height by title mode.
    static constexpr double kTitleHeight = 40;
    static constexpr double kShortTitleHeight = 20;
    static constexpr int32_t kShortTitleMode = 2;
    // The containers' mode on this page, and the horizontal picture.
    static constexpr int32_t kPageZstMode = 1;
    static constexpr int32_t kHpMode = 2;
    // The broker whose candlestick titles drop the "K".
    static constexpr const char* kShortTitleBroker = "BRKL";
    static constexpr const char* kDwkpNote = "MSG_HQ_DWKP";
    static constexpr const char* kDgtlNote = "MSG_HQ_DGTL";
    static constexpr const char* kClickToSwitch = "点击切换股票";

    // The base initialiser; no titles or period numbers from the host, the
    // period bar's fill-last flag set.
    explicit QimFxZstViewController(const QimPageInit& init);
    ~QimFxZstViewController() override;

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // The bar's titles without titles from the host, by broker code.
    static std::vector<std::string> DefaultTitles(const std::string& broker);

    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;
    // Ignores every page message.
    void OnPushVC(const platform::CValue& msg) override;
    // Sets the page's delegate and hands it to both containers.
    void setVcdelegate(QimVCProtocol* pDelegate) override;

    // QimNSViewDelegate: lays the page out for the rectangle.
    void ResetFrame(const tk::CRect& frame) override;
    // CheckViewDelegate: the period bar's choice (its tag is not used).
    void OnClick(int32_t nTag, int32_t nItem) override;
    // The candlestick chart took a period of its own: the bar marks the
    // item of that period code, or none.
    void MarkFxtPeriod(int32_t nPeriod);
    int32_t GetSegNum() override { return 1; }

    void SetFxtMode(int32_t nMode) override;
    void SetZstMode(int32_t nMode) override;
    void SwitchToHpMode();
    // IQimFxZstPage.
    void HideFtflag(bool bHide) override;
    void setM_btitleflag(bool bFlag) override { m_bTitle = bFlag; }
    void SetTitleMode(int32_t nMode) override;
    void SetZstDckFlag(bool bFlag) override { m_bzstdbkflag = bFlag; }
    // IQimMarketPane.
    void cleanscreen() override;

    void UpdateDwkpflag(bool bFlag) override;
    void UpdateDgtlflag(bool bFlag);
    void NotifyDwKp();
    void NotifyDgtl();
    void OnDwkp(const tk::CNotification& note);
    void OnDgtl(const tk::CNotification& note);

    // --- Properties ------------------------------------------------------------------
    bool m_btitleflag() const { return m_bTitle; }
    bool m_bsegfillresetflag() const { return m_bSegFillReset; }
    void setM_bsegfillresetflag(bool b) override { m_bSegFillReset = b; }
    const std::vector<std::string>& m_segstrarr() const { return m_titles; }
    void setM_segstrarr(std::vector<std::string> titles) override { m_titles = std::move(titles); }
    const std::vector<int32_t>& m_segindexarr() const { return m_periods; }
    void setM_segindexarr(std::vector<int32_t> periods) override { m_periods = std::move(periods); }
    const tk::CRect& m_rect() const { return m_lastRect; }

    // --- Parts (null until the view is built, or when not needed) ----------------------
    tk::TRef<QimZstView> m_ezst;
    tk::TRef<QimNSView> m_backview;
    tk::TRef<QimGpTitleView> m_titleview;
    tk::TRef<EFxtSegment> m_fxzsSeg;
    std::shared_ptr<CustomSetting> m_custom;

protected:
    void LoadView() override;
    void ViewDidLoad() override { PaintBackground(); }
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

private:
    // The period number of the bar's item k.
    int32_t PeriodOf(int32_t nItem) const;
    // Lays the page out again with m_rect once it has been laid out.
    void Relayout();
    // The message {"MSGTYPE": "REFHQ"}.
    static platform::CValue RefreshMessage();
    static bool IsShown(const tk::CView* pView) {
        return pView != nullptr && pView->AlphaValue() != 0;
    }

    tk::CRect m_lastRect;
    bool m_bTitle = false;
    bool m_bSegFillReset = true;
    std::vector<std::string> m_titles;
    std::vector<int32_t> m_periods;
};
