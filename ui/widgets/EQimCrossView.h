// EQimCrossView: the cross-hair window both chart views lay over their chart
// area while the user inspects minutes or bars with the cursor. It draws the
// cross-hair lines and keeps its small labels beside them: the price tag at
// the left edge at the cursor's height, the volume text beside the cursor,
// and (with the broker setting) the change tag at the right edge and the
// time tag under the cursor. The history link labels are made here and kept
// hidden on the intraday chart.
//
// The owner makes one window, gives it its geometry and the pane
// rectangles, adds it as a sub-view, pushes the cursor's position and
// values into the fields and calls refreshShow. The window asks the owner
// back only through crossdelegate.
//
// Geometry: flipped (y grows downwards), clear background; lengths are
// points. Pane rectangles are in the owner's coordinates.
//
// Ownership: the window owns its labels (sub-views). m_crossdelegate is not
// retained: a toolkit delegate is held weakly, so a window outliving its
// chart calls nothing. Settings and colours are shared.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                          Method
// initWithFrame:PerRowHeight:getdata:qimCoreSDKDelegate:heriflag:
//                                                   EQimCrossView(...)
// isFlipped, setFrame:, drawRect:                   IsFlipped, SetFrame, DrawRect
// refreshShow, SetVol:, setvolColor:                refreshShow, SetVol, setvolColor
// GetZbBottom, SetHeriflag:, OnHisZst               the same
// CloseHisZst, GetFxtZbBottom                       the same
// GetLiStr, GetLiStr2, GetLiStr3                    the same
// rightMouseDown:                                   RightMouseDown
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWeakDelegate.h"

class ColourInfo;
class CustomSetting;
class EQimGetData;
class QIMCoreSDKDelegateios;

// What the cross-hair window asks of the chart that owns it.
class crossdelegate {
public:
    virtual ~crossdelegate() = default;
    // The history chart of the cursor's day (nothing on the intraday chart).
    virtual void OnHisZst() = 0;
    // The chart's period code; the intraday chart answers 0.
    virtual int32_t GetPeriod() = 0;
    virtual void OnHideHisZst() = 0;
    // One indicator pane is maximised over the others.
    virtual bool IsFtMaxFlag() = 0;
    // The chart's drawing view (the window does not use it).
    virtual tk::CView* GetAboveView() = 0;
    // Pane n of the intraday chart (0 price, 1 volume, 2 to 5 indicators)
    // in the window's coordinates; height 0 when it is not shown.
    virtual tk::CRect GetZstZbRect(int32_t nPane) {
        (void)nPane;
        return tk::CRect();
    }
    // 1 moves the dated history link 20 points up.
    virtual float GetTimeFlag() { return 0; }
};

class EQimCrossView : public QimNSView {
public:
    // Tags of the labels.
    enum ETag : int {
        kTagHisLink = 8100,
        kTagHisLinkDated = 8102,
        kTagVolume = 9101,
        kTagPrice = 9102,
        kTagChange = 9103,
        kTagTime = 9105,
    };
    // The window's kinds (typeFlag).
    enum EType : int {
        kTypeZst = 1,
        kTypeFxt = 2,
        kTypeFxtDyna = 3,
        kTypeZstBrkf = 4,
        kTypeZstVert = 5,
        kTypeZstVertDays = 6,
    };
    // What an empty price text is measured as, so the tag keeps a size.
    static constexpr const char* kEmptyPriceSample = "123.25";

    // The window with its labels, all hidden; settings and colours from the
    // hub (defaults without one), the black scheme in a landscape layout
    // unless the setting keeps the current one. pSdk is not kept.
    EQimCrossView(const tk::CRect& frame, float fPerRowHeight, std::shared_ptr<EQimGetData> getdata,
                  QIMCoreSDKDelegateios* pSdk, bool bHeriflag);

    bool IsFlipped() const override { return true; }
    // Applies the frame, stores its size and re-lays the labels on their
    // current texts.
    void SetFrame(const tk::CRect& frame) override;
    // Strokes the cross-hair of the window's type.
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // Reports user activity, then hands the click to the superview (whose
    // menu opens over the window).
    void RightMouseDown(const tk::CEvent& e) override;

    // Re-lays and refills the labels after the owner moved the cursor, and
    // moves the window to the front (shown) or the back (hidden).
    void refreshShow();
    void SetVol(const std::string& text);
    void setvolColor(std::optional<tk::CColor> colour);
    // Bottom of the lowest intraday pane shown, less 0.5; titleHeight + 4.5
    // without one or without a delegate.
    float GetZbBottom();
    void SetHeriflag(bool bFlag) { m_bheriflag = bFlag; }
    // The history link's click: on the candlestick chart it opens (and
    // with the vertical codes closes again) the history intraday chart of
    // the cursor's day; nothing on the intraday chart.
    void OnHisZst();
    // Closes a history intraday chart opened from the link (vertical codes).
    void CloseHisZst();
    // Bottom of the lowest candlestick pane shown, relative to the main
    // pane, less 0.5.
    float GetFxtZbBottom() const;
    // The history link's texts for nhisdate: closed, open, and the closed
    // text without colour markup (what the dated label is measured with).
    std::string GetLiStr();
    std::string GetLiStr2();
    std::string GetLiStr3();

    // The label of a tag (null for one not made).
    NSLabel* Label(int nTag) const;

    // --- Properties, set by the owner ---
    float xPos = 0;
    float yPos = 0;
    float perRowHeight = 0;
    float titleHeight = 0;
    float viewWidth = 0;
    bool showFlag = false;
    int32_t typeFlag = 0;
    tk::CRect topRect, midRect, btmRect, f3Rect, f4Rect, f5Rect;
    bool m_btwomode = false;
    float dPer = 0;
    std::shared_ptr<EQimGetData> eGetData;
    TWeakDelegate<crossdelegate> m_crossdelegate;  // not retained
    bool m_bzstflag = false;
    int32_t nhisdate = -1;
    bool m_bduorzst = false;
    bool m_blayandjhjjflag = false;
    float fjhjj_offset = 0;
    float m_fyprice = 0;
    int32_t nxsflag = 0;
    float m_fyzf = 0;
    float m_fclosep = 0;
    std::string m_strtime;

    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    bool m_bheriflag = false;
    bool m_bhiszstflag = false;
    double viewHeight = 0;

private:
    // One stroke of the cross-hair, in the view's coordinates.
    struct CSegment {
        double x1, y1, x2, y2;
        bool operator==(const CSegment&) const = default;
    };
    static constexpr double kStrokeMargin = 2;
    // The strokes the fields give now (none while hidden).
    std::vector<CSegment> Segments();
    // Marks what the strokes cover, with their width and edge pixels.
    void MarkSegments(const std::vector<CSegment>& segments);
    // A move repaints the strokes it takes away and those it draws, not the
    // whole window over the chart.
    void MarkLines();
    std::vector<CSegment> m_painted;  // strokes on screen since the last MarkLines

    // The layout steps shared by refreshShow (bRefresh) and SetFrame.
    void LayoutHisLink(bool bRefresh);
    // The delegate's period code (0 without a delegate).
    int32_t Period();
    bool DatedLink() const;
    // The price tag; answers its frame (empty when hidden).
    tk::CRect LayoutPriceTag(bool bRefresh);
    void LayoutChangeAndTime(bool bRefresh, const tk::CRect& price);
    void LayoutVolume(bool bRefresh);
    tk::CSize Measure(const std::string& text, const NSLabel& label) const;
    bool Brkf() const;
};
