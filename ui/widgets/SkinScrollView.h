// The themed scroll view every scrolled table and panel sits in, and its
// thin overlay scroller. A colour class (an item of the colour set such as
// "SCGrid" or "ZXGrid", or "clear") chooses the colours: the view's
// background is the class's "BackColor" (clear for "clear"), the knob the
// class's "ScrollBarColor" ("SCGrid"'s for "clear"). Owners call
// changescheme when the user switches the colour scheme.
//
// SkinScrollView: the frame given to an initialiser is not used; the view
// and its scrollers start at the zero rectangle and the owner lays them
// out. The initialiser's kind says which scrollers are themed:
//   kind       vertical  horizontal  header offset   resizing
//   kBoth      themed    themed      measured        width and height
//   kVertical  themed    none        measured        width and height
//   kHorizontal none     themed      measured        width and height
//   kNone      none      none        measured        width and height
//   kBothNoHeader themed themed      0               none
// "measured" is tableHeaderOffsetFromSuperview at that moment (0 while no
// table with a header is inside; owners call awakeFromNib or
// setHeaderOffset once the table is in). The vertical scroller runs from
// headerOffset down to the bottom at the right edge (the scroll view's
// scroller insets); a horizontal one lies along the bottom; both lie over
// the content, above every other subview. Knobs are dark under the white
// scheme (1), light otherwise; the background goes to the view and its clip
// views.
//
// SkinScroller: draws its knob only, a rectangle with corners of radius 1
// in the knob colour over the knob style's tint; no slot. It is drawn at
// alpha 0.8 until the pointer moves over it, and fully opaque from then on;
// it never fades.
//
// Ownership: the scroll view holds its scrollers. Main thread only.
//
// Selector                                  Method
// SkinScrollView:
//   initWithFrame:colorclass:               SkinScrollView(frame, cls) (kBoth)
//   initWithFrame2: ... 5:colorclass:       initWithFrame2 ... initWithFrame5
//   tile, ResetContent                      Tile, ResetContent
//   tableHeaderOffsetFromSuperview          tableHeaderOffsetFromSuperview
//   changescheme, awakeFromNib              changescheme, awakeFromNib
//   headerOffset, setHeaderOffset:          headerOffset, setHeaderOffset
//   m_color_class, m_strosversion           the same
// SkinScroller:
//   initWithFrame:colorclass:               SkinScroller(frame, cls, bVertical)
//   Resetcolor, changescheme                Resetcolor, changescheme
//   commonInitializer, awakeFromNib         commonInitializer, awakeFromNib
//   drawRect:, drawKnob                     DrawRect, DrawKnob
//   drawKnobSlotInRect:highlight:           DrawKnobSlot
//   mouseMoved:, fadeOut                    MouseMoved, FadeOut
//   isCompatibleWithOverlayScrollers        isCompatibleWithOverlayScrollers
//   scrollerWidthForControlSize:scrollerStyle:, zeroWidth
//                                           scrollerWidthForControlSize, zeroWidth
//   gridcolor, m_strcolorclass, m_strosversion  the same
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/ScrollView.h"

enum class ESkinScrollKind : int {
    kBoth = 1,
    kVertical = 2,
    kHorizontal = 3,
    kNone = 4,
    kBothNoHeader = 5,
};

// The tint the knobs are drawn with under their colour.
enum class ESkinKnobStyle : int { kDark, kLight };

class SkinScroller : public tk::CScroller {
public:
    static constexpr double kWidth = 10;
    static constexpr double kStartAlpha = 0.8;
    static constexpr double kCornerRadius = 1;

    SkinScroller(const tk::CRect& frame, const std::string& colorclass, bool bVertical);

    // Knob colour from the colour class.
    void Resetcolor();
    // Resetcolor, then redisplay.
    void changescheme();
    // The tracking area over the scroller (it follows the scroller's visible
    // part, as the scroller is laid out after it is made).
    void commonInitializer();
    void awakeFromNib() { commonInitializer(); }

    double ScrollerWidth() const override { return scrollerWidthForControlSize(); }
    void DrawKnobSlot(tk::IDrawContext& ctx, const tk::CRect& rSlot, bool bHighlight) override;
    void DrawKnob(tk::IDrawContext& ctx) override;
    void MouseMoved(const tk::CEvent& e) override;
    void FadeOut() override {}

    static bool isCompatibleWithOverlayScrollers() { return false; }
    static double scrollerWidthForControlSize() { return kWidth; }
    static double zeroWidth() { return 0; }

    const std::string& m_strcolorclass() const { return m_colorClass; }
    const tk::CColor& gridcolor() const { return m_gridcolor; }
    const std::string& m_strosversion() const { return m_osVersion; }

private:
    std::string m_colorClass;
    tk::CColor m_gridcolor;
    std::string m_osVersion;
};

class SkinScrollView : public tk::CScrollView {
public:
    SkinScrollView(const tk::CRect& frame, const std::string& colorclass,
                   ESkinScrollKind nKind = ESkinScrollKind::kBoth);
    // The initialisers by kind: 2 vertical only, 3 horizontal only, 4 none,
    // 5 both without the header offset.
    static tk::TRef<SkinScrollView> initWithFrame2(const tk::CRect& frame,
                                                   const std::string& colorclass) {
        return tk::MakeRef<SkinScrollView>(frame, colorclass, ESkinScrollKind::kVertical);
    }
    static tk::TRef<SkinScrollView> initWithFrame3(const tk::CRect& frame,
                                                   const std::string& colorclass) {
        return tk::MakeRef<SkinScrollView>(frame, colorclass, ESkinScrollKind::kHorizontal);
    }
    static tk::TRef<SkinScrollView> initWithFrame4(const tk::CRect& frame,
                                                   const std::string& colorclass) {
        return tk::MakeRef<SkinScrollView>(frame, colorclass, ESkinScrollKind::kNone);
    }
    static tk::TRef<SkinScrollView> initWithFrame5(const tk::CRect& frame,
                                                   const std::string& colorclass) {
        return tk::MakeRef<SkinScrollView>(frame, colorclass, ESkinScrollKind::kBothNoHeader);
    }

    // The toolkit's tiling with the themed scrollers placed over it.
    void Tile() override;
    // The themed scrollers placed as Tile places them, and the clip view
    // over the bounds less the scroller width on each themed side.
    void ResetContent();
    // The header height of the first table in the clip view (truncated);
    // 0 without the header flag, a table or its header.
    int64_t tableHeaderOffsetFromSuperview() const;
    // Background, knob style and knob colours of the current scheme.
    void changescheme();
    // Measures the header offset again.
    void awakeFromNib();

    int64_t headerOffset() const { return m_nHeaderOffset; }
    void setHeaderOffset(int64_t nOffset);
    const std::string& m_color_class() const { return m_colorClass; }
    const std::string& m_strosversion() const { return m_osVersion; }
    ESkinKnobStyle knobStyle() const { return m_nKnobStyle; }

private:
    void ApplyBackground();
    void PlaceThemedScrollers();

    std::string m_colorClass;
    std::string m_osVersion;
    int64_t m_nHeaderOffset = 0;
    ESkinKnobStyle m_nKnobStyle = ESkinKnobStyle::kLight;
    bool m_bVert = false;
    bool m_bHori = false;
    bool m_bHeader = false;
};
