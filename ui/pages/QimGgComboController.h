// The single-stock page (made for "GGCOMBO" and "GGCOMBO_DWKP"): four child
// pages of four frame items, all made through the page class table by class
// name:
// - at the left, kLeftWidth wide, a tab page of "ZXZJLL" (the lists beside
//   the stock, the recently viewed securities among them);
// - in the middle, the combined intraday and candlestick chart page;
// - at the right, kInfoColumnWidth wide, the stock-information page in mode
//   1, or a tab page of "GGINFO4" when that item exists;
// - under the chart and the right column, a tab page of "GGINFO" (h high, see
//   BottomHeight), or, without "GGINFO", a tab page of "GGINFO3" in the
//   chart's place.
// "GGCOMBO_DWKP" shows the left tab page and the chart page only.
//
// Messages: "GGVIEW" hands the security (with "ZOOMFLAG") to the chart and
// the tab pages and the message to the information page; "ZSFXT_ZOOM" shows
// or hides the side columns and places the chart anew. The page is the
// middle chart page's message parent, so its zoom arrows reach the page; in
// "GGCOMBO_DWKP" the page's own right and bottom edges stand in for the
// missing right column.
//
// Ownership and threads: QimComboPage.h.
#pragma once

#include <string>
#include <vector>

#include "ui/pages/QimComboPage.h"
#include "ui/pages/QimZXGSegmentCtrDelegate.h"
#include "ui/shell/sdk/QimMasterPages.h"

class QimGgComboController : public QimComboPage,
                             public QimZXGSegmentCtrDelegate,
                             public IQimMasterPage {
public:
    static constexpr const char* kClassName = "QimGgComboController";
    static constexpr const char* kDwkpID = "GGCOMBO_DWKP";
    // The system version is fixed at 11.0 on this platform: the wide column.
    static constexpr double kLeftWidth = 350;

    explicit QimGgComboController(const QimPageInit& init);

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;
    void UpdateGgTitlex() override;
    void OnSwitchGg(const platform::CValue& dict) override;
    void SWitchGg_F10() override;
    void segmentControlClick(QimFlatButton*, int64_t) override {}
    void segmentControlRightClickIndex(int64_t) override {}

    // The bottom tab page's height for a content view H high and the
    // "ConfirmHeight" c: min(H - 670, (H - 230) / 3), at least 7c + 60.
    static double BottomHeight(double H, double c);

    QimMacBaseViewController* m_tabvc2() const { return m_pLeft.get(); }
    QimMacBaseViewController* m_zsfxtvc() const { return m_pChart.get(); }
    QimMacBaseViewController* m_gginfovc() const { return m_pInfo.get(); }
    QimMacBaseViewController* m_tabvc4() const { return m_pTab4.get(); }
    QimMacBaseViewController* m_tabvc() const { return m_pTab.get(); }
    const platform::CValue& m_ggdict() const { return m_dict; }

protected:
    void ViewDidLoad() override;
    void ViewWillAppear() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    bool IsDwkp() const;
    // A copy of the security with the chart's "ZOOMFLAG" ("0" in the
    // variant, else "1").
    platform::CValue WithZoomFlag(const platform::CValue& dict) const;
    QimMacBaseViewController* RightColumn() const;
    // A tab page of the frame item, loaded, with the page as its parent.
    tk::TRef<QimMacBaseViewController> MakeTab(const platform::CValue& item);
    void Zoom(const platform::CValue& param);
    void InitAll(const platform::CValue& arr);

    tk::TRef<QimMacBaseViewController> m_pLeft;
    tk::TRef<QimMacBaseViewController> m_pChart;
    tk::TRef<QimMacBaseViewController> m_pInfo;
    tk::TRef<QimMacBaseViewController> m_pTab4;
    tk::TRef<QimMacBaseViewController> m_pTab;
    platform::CValue m_dict;
};
