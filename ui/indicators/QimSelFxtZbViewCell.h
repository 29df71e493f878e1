// The views of the indicator panel's list: QimSelFxtZbViewCell, one row
// (a header with a section title and maybe a hint, or up to three
// indicator names side by side with an icon left and right of each whose
// meaning follows the panel's tab), and QimSelFxtZbView2, the strip
// "+ 新建指标" at the panel's bottom on the editing tab.
//
// Content cell geometry for a width W: column width c = (W - 30) / 3; slot
// 0 spans 0 … c, slot 1 c + 10 … 2c + 10, slot 2 2c + 20 … 3c + 20. A
// click is placed by its x alone (a row is one line high) against the
// icons, the left-half zones and the names in a fixed order; the first hit
// decides.
//
// Ownership: the delegates are not owned (the panel and the chart
// container outlive their cells). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"

class ColourInfo;
class PositionInfo;
class QIMCoreSDKDelegateios;
class QimFxtZbDelegate;
class QimSelFxtZbDelegate;

class QimSelFxtZbViewCell : public tk::CView {
public:
    // The panel's tabs.
    static constexpr int32_t kTabOptions = 0;
    static constexpr int32_t kTabEditing = 1;
    static constexpr int32_t kTabCommon = 2;
    static constexpr int32_t kSlots = 3;
    static constexpr double kSlotGap = 10;
    // A header's hint starts here.
    static constexpr double kHintX = 100;

    // A content cell (bHeader false) or a header cell.
    QimSelFxtZbViewCell(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                        QimSelFxtZbDelegate* pFxtDelegate, bool bHeader);
    // A header cell under the table's reuse identifier.
    static tk::TRef<QimSelFxtZbViewCell> initWithFrame3(const tk::CRect& frame,
                                                        const std::string& reuseIdentifier,
                                                        QIMCoreSDKDelegateios* pSdk,
                                                        QimSelFxtZbDelegate* pFxtDelegate);

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    // Slot 0 → label1, 1 → label2, any other → label3.
    void SetInfo(const std::string& text, int32_t nSlot, int32_t nFormula);
    void SetImageInfo(int32_t nTab, int32_t nSection);
    void SetCurZbIndex(int32_t nFormula);
    void cleanscreen();
    void OnClick(tk::CPoint pt);
    static bool IsPtInRect(tk::CPoint pt, const tk::CRect& r);

    // The slot actions (a header ignores them).
    void OnLabel(int32_t nSlot);
    void OnLeft(int32_t nSlot);
    void OnRight(int32_t nSlot);
    void onview1() { OnLeft(0); }
    void onview2() { OnLeft(1); }
    void onview3() { OnLeft(2); }
    void onview11() { OnRight(0); }
    void onview21() { OnRight(1); }
    void onview31() { OnRight(2); }

    void setM_delegate(QimFxtZbDelegate* p) { m_delegate = p; }
    QimFxtZbDelegate* getM_delegate() const { return m_delegate; }
    void setM_fxtdelegate(QimSelFxtZbDelegate* p) { m_fxtdelegate = p; }
    QimSelFxtZbDelegate* getM_fxtdelegate() const { return m_fxtdelegate; }

    bool m_bheaderflag = false;
    int32_t m_nsegindex = 0;
    int32_t m_nsectionindex = 0;
    // Names (content) or title and hint (header); left-half zones; left and
    // right icons of each slot.
    tk::TRef<NSLabel> label[kSlots];
    tk::TRef<NSLabel> zone[kSlots];
    tk::TRef<QimNSImageView> piview1, piview3, piview5;
    tk::TRef<QimNSImageView> piview2, piview4, piview6;
    // The left and right icon of a slot (0 … 2).
    QimNSImageView* LeftIcon(int32_t nSlot) const;
    QimNSImageView* RightIcon(int32_t nSlot) const;
    int32_t m_nzbindex[kSlots] = {-1, -1, -1};
    // "zbparaset", "zbedit", "zbadd", "zbsub", "zbdel" and their sizes.
    tk::TRef<tk::CImage> m_image[5];
    tk::CSize m_isize[5];

private:
    void LayoutSubviews();
    void ShowIcon(QimNSImageView* pIcon, bool bShow, tk::CImage* pImage);

    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    QimSelFxtZbDelegate* m_fxtdelegate = nullptr;  // not owned
    QimFxtZbDelegate* m_delegate = nullptr;        // not owned
    // What the subviews were last laid out for.
    bool m_bLaidOut = false;
    bool m_bLaidLead = false;
    tk::CSize m_laidSize;
};

class QimSelFxtZbView2 : public tk::CView {
public:
    QimSelFxtZbView2(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk);

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void OnNewYhzb();

    void setM_delegate(QimFxtZbDelegate* p) { m_delegate = p; }

    tk::TRef<NSLabel> label14;

private:
    QimFxtZbDelegate* m_delegate = nullptr;  // not owned
};
