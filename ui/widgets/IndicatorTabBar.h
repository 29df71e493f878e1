// The indicator tab bar: a control that draws a row of equally wide text
// segments and marks the selected one, with a strip (the selection
// indicator) along its top or bottom edge or with a filled label over the
// selected segment. The tab page uses it as its row of tabs. It draws
// everything itself: the background, the cells and titles, the indicator
// or the selected-segment label, a frame in the framed style (blineflag),
// and one-point lines along its top and bottom edges. A click on another
// segment selects it and sends the action to the target; every click counts
// as user activity.
//
// The indicator, the label and the two lines are parts of the bar's own
// drawing, not views of their own: a view must not change while its window
// draws, and these follow values the owner sets directly (modes, colours,
// heights), which only drawing reads. The label shows from the first
// drawing on.
//
// Layout, for n titles and a frame W × H: every segment is W / (n + 0.5)
// wide (the divisor is the count plus one half), at most m_fmaxwidth when
// that is above 0; segments start at x 0, and the room right of the last
// one is background. A bar with an empty frame measures its widest title
// plus the edge insets instead, and answers that as its fitting size.
//
// Titles are drawn in the largest size from GGBAR_Font (the layout
// metrics) down to 9 whose width is at most the segment width less 2
// (tk::FitFontSize), else in size 8; a start size of 8 or less is used as
// it is; bold when GGBAR_FontBold's integer part is not 0.
//
// Selection from code (setSelectedIndex) sends the action whenever the bar
// is inside a view, also for the index already selected; a click sends it
// only when the selection changes, and a click on the selected segment or
// right of the last one goes to the delegate's OnTouchit instead. With
// haveClickAnimated a click moves the indicator over kAnimationSeconds and
// sends the action when it arrives.
//
// Ownership: the target (seltarget) and the delegate are not kept alive:
// the target is held weakly and the action sent only while it lives; the
// delegate is a plain pointer that must outlive the bar or be cleared.
// Main thread only.
//
// Selector                                  Method
// initWithFrame:                            IndicatorTabBar(frame)
// initWithSectionTitles:, ...:indicatorShowMode:,
// initWithSectionTitles2:indicatorShowMode:delegate:
//                                           IndicatorTabBar(titles, mode, delegate)
// SetSectionTitles:, setSectionTitles:      SetSectionTitles, setSectionTitles
// initDelegate:, initDelegate2:             initDelegate, initDelegate2
// InitCfg, setDefaults                      InitCfg, setDefaults
// setSelectedIndex:, setSelectedIndex:animated:   setSelectedIndex
// frameForSelectionIndicator                frameForSelectionIndicator
// updateSegmentsRects                       updateSegmentsRects
// setFrame:, setBounds:                     SetFrame, setBounds
// setBackgroundColor:, setUnderLineColor:, setUpLineColor:   the same
// drawRect:, mouseDown:                     DrawRect, MouseDown
// OnTouchit: (IndicatorTabBarDelegate)      OnTouchit
// Properties keep their names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/controls/Control.h"

class CustomSetting;
class PositionInfo;

class IndicatorTabBarDelegate {
public:
    virtual ~IndicatorTabBarDelegate() = default;
    // A click that changed nothing: on the selected segment, or right of the
    // last one (then nIndex is not a segment).
    virtual void OnTouchit(int32_t nIndex) { (void)nIndex; }
    // On the bar: stores the object as its delegate.
    virtual void initDelegate2(IndicatorTabBarDelegate* pDelegate) { (void)pDelegate; }
};

// Where the selection shows.
enum EIndicatorShowMode : int32_t {
    kIndicatorTop = 0,     // a strip along the top edge
    kIndicatorBottom = 1,  // a strip along the bottom edge
    kIndicatorLabel = 2,   // a filled label over the selected segment
};

// Four insets; the left and right ones widen a measured segment.
struct CSegmentEdgeInset {
    double top = 0, left = 5, bottom = 0, right = 5;
};

class IndicatorTabBar : public tk::CControl, public IndicatorTabBarDelegate {
public:
    static constexpr double kDefaultHeight = 32;
    static constexpr double kDefaultFontSize = 18;
    static constexpr double kDefaultIndicatorHeight = 5;
    static constexpr double kUnknownTitleWidth = 50;
    static constexpr double kAnimationSeconds = 0.15;
    static constexpr int kSmallestTriedSize = 9;
    static constexpr double kFallbackSize = 8;

    // No title array: layout does nothing until setSectionTitles gives one.
    explicit IndicatorTabBar(const tk::CRect& frame);
    // A zero frame and a new array of the titles.
    explicit IndicatorTabBar(const std::vector<std::string>& titles,
                             int32_t nShowMode = kIndicatorTop,
                             IndicatorTabBarDelegate* pDelegate = nullptr);
    ~IndicatorTabBar() override;

    bool IsFlipped() const override { return true; }

    // Replaces the titles of an existing array; nothing without one.
    void SetSectionTitles(const std::vector<std::string>& titles);
    // Gives the bar a title array (a copy).
    void setSectionTitles(const std::vector<std::string>& titles);
    const std::optional<std::vector<std::string>>& sectionTitles() const { return m_titles; }
    void initDelegate(IndicatorTabBarDelegate* pDelegate) { m_hdelegate = pDelegate; }
    void initDelegate2(IndicatorTabBarDelegate* pDelegate) override { m_hdelegate = pDelegate; }
    IndicatorTabBarDelegate* m_delegate() const { return m_hdelegate; }

    void InitCfg();
    void setDefaults();

    int64_t selectedIndex() const { return m_nSelected; }
    void setSelectedIndex(int64_t nIndex, bool bAnimated = false);
    tk::CRect frameForSelectionIndicator() const;
    void updateSegmentsRects();
    void SetFrame(const tk::CRect& frame) override;
    void setBounds(const tk::CRect& bounds);
    tk::CSize FittingSize() const override;

    const tk::CColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const tk::CColor& color);
    const std::optional<tk::CColor>& underLineColor() const { return m_underLineColor; }
    void setUnderLineColor(const tk::CColor& color);
    const std::optional<tk::CColor>& upLineColor() const { return m_upLineColor; }
    void setUpLineColor(const tk::CColor& color);
    // The object the action goes to; held weakly.
    void setSeltarget(tk::CRefObject* pTarget) { m_seltarget = pTarget; }

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void MouseDown(const tk::CEvent& e) override;

    // Where the indicator is drawn now: the indicator rectangle, or on its
    // way there while a click animates it.
    tk::CRect selectedSegmentLayer() const;
    // The filled label over the selected segment (label mode): as wide as
    // the indicator, as high as the title rows.
    tk::CRect selectedLable() const;
    // The selected-segment label's text (label mode).
    const std::string& selectedLableText() const { return m_labelText; }
    // The one-point lines along the top and bottom edges, drawn in
    // upLineColor and underLineColor once those are set.
    tk::CRect upLine() const;
    tk::CRect underLine() const;

    double segmentWidth = 0;
    double height = kDefaultHeight;
    tk::CFontDesc textfont = tk::SystemFont(kDefaultFontSize);
    tk::CColor textColor = tk::CColor::Black();
    tk::CColor selectLableTextColor = tk::CColor::White(1);
    tk::CColor selectLableBackgroundColor = tk::CColor::Black();
    tk::CColor selectionIndicatorColor = tk::CColor::Rgb255(52, 181, 229);
    int32_t selectionIndicatorMode = 1;
    int32_t indicatorShowMode = kIndicatorTop;
    double selectionIndicatorHeight = kDefaultIndicatorHeight;
    int64_t indicatorMargin = 0;
    CSegmentEdgeInset segmentEdgeInset;
    float m_fmaxwidth = -1;
    float m_fiosverison = 0;
    bool blineflag = false;
    tk::CColor linecolor = tk::CColor::Clear();
    bool haveClickAnimated = false;
    std::function<void(int64_t)> indexChangeBlock;
    int32_t m_nfontsize = 0;

private:
    size_t Count() const { return m_titles ? m_titles->size() : 0; }
    double TitleWidth(const std::string& title) const;
    // The title font of a segment w wide (GGBAR_Font fitted).
    tk::CFontDesc FittedTitleFont(const std::string& title, double w) const;
    // The action to the target and the block, once the indicator is placed.
    void TellSelection(int64_t nIndex);

    std::optional<std::vector<std::string>> m_titles;
    int64_t m_nSelected = 0;
    tk::CColor m_backgroundColor = tk::CColor::White(1);
    std::optional<tk::CColor> m_upLineColor;
    std::optional<tk::CColor> m_underLineColor;
    std::string m_labelText;
    bool m_bDefaultsSet = false;                 // the indicator exists from setDefaults on
    std::optional<tk::CRect> m_movingIndicator;  // while a click animates it
    tk::TRef<tk::CAnimation> m_pAnimation;
    tk::TWeakRef<tk::CRefObject> m_seltarget;
    IndicatorTabBarDelegate* m_hdelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    tk::CSize m_fitting;  // measured by an empty-frame layout
};
