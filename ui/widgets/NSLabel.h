// The self-drawing labels: NSLabel (on the toolkit's text field, so it can
// stand where a field is expected) and NSLabelEx (on a plain view, with a
// second text colour for the split mode). Both paint background, border and
// text in one pass through the drawing context, centre the text vertically,
// shrink the font until the text fits and can act as buttons (QimClickable).
// Both are flipped; lengths are points.
//
// Drawing, with w × h the label's size:
//   - fill (0, 0, w, h) with the background colour, stroke it with the
//     border colour at the border width when the border flag is set;
//   - an empty text draws the placeholder (11-point system font, light grey,
//     5 points in) or nothing;
//   - the text is measured (wrapped to w with bbiglabel, else in a block 310
//     wide); when wider than w - 3 the size steps down from the font's whole
//     size to 9 until it is narrower than w - 3, else 8 (a font below 9 keeps
//     its size); the font property itself never changes;
//   - alignment 0 draws at x 1 in w - 2, alignment 1 at max(1, w - u - 2)
//     in u (as 0 in a list cell), any other centred; btopflag puts the text
//     5 points from the top, otherwise it is centred (not above 0.5 in a
//     list cell);
//   - split mode (m_bgpnamemode 1) draws the text before the first blank
//     left and the rest right in the same box; a text without a blank is
//     drawn whole at the left.
// A label without a font measures, draws and shrinks from the 12-point
// system font; one without a text colour draws red text; no background or
// border colour paints nothing.
//
// Ownership: the click target is not owned (see QimClickable). Main thread
// only.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/controls/TextField.h"
#include "ui/widgets/QimClickable.h"

// The properties and the drawing the two label classes share.
class QimLabelBase : public QimClickable {
public:
    static constexpr double kMeasureWidth = 310;  // the block a one-line text is measured in
    static constexpr int kSmallestTriedSize = 9;
    static constexpr double kFallbackSize = 8;
    static constexpr double kFitMargin = 3;
    static constexpr double kTopInset = 5;

    const std::string& text() const { return m_strText; }
    void setText(const std::string& s);
    const std::optional<tk::CFontDesc>& font() const { return m_font; }
    void setFont(std::optional<tk::CFontDesc> font);
    void setTextColor(std::optional<tk::CColor> color);
    const std::optional<tk::CColor>& getTextColor() const { return m_textColor1; }
    void setBackgroundColor(std::optional<tk::CColor> color);
    const std::optional<tk::CColor>& getBackgroundColor() const { return m_backgroundColor1; }
    // Sets the border flag, the border colour and the border width; no redraw.
    void SetBorderColor1(std::optional<tk::CColor> color, float fWidth);
    bool HasBorder() const { return m_bBorder; }
    float BorderWidth() const { return m_fBorderWidth; }
    const std::optional<tk::CColor>& borderColor() const { return m_borderColor; }

    // Both set both values and do not redraw; drawing reads alignment().
    long alignment() const { return m_nAlignment; }
    long textAlignment() const { return m_nTextAlignment; }
    void setAlignment(long n) { m_nAlignment = m_nTextAlignment = n; }
    void setTextAlignment(long n) { setAlignment(n); }
    unsigned long lineBreakMode() const { return m_nLineBreak; }
    void setLineBreakMode(unsigned long n) { m_nLineBreak = n; }

    // Draws the view at once with m_bdisplayflag, else marks it for display.
    void myDisplay();

    // Plain properties: set without redrawing.
    std::string textholder;  // placeholder drawn when the text is empty
    std::string textgs;      // kept for the owner, never drawn
    bool btopflag = false;   // text 5 points from the top
    bool bbiglabel = false;  // measure wrapped to the label's width
    bool blistflag = false;  // list-cell placement
    int m_bgpnamemode = 0;   // 1: split mode
    bool m_bdisplayflag = false;
    bool debugflag = false;  // red fill, white Arial 15-point text, left aligned

protected:
    // Paints the label into ctx (the label's coordinates) for a size of
    // fWidth × fHeight; pLeftColor (may be null) colours the left part in
    // split mode.
    void DrawLabel(tk::IDrawContext& ctx, double fWidth, double fHeight,
                   const std::optional<tk::CColor>* pLeftColor);

private:
    std::string m_strText;
    std::optional<tk::CFontDesc> m_font;
    std::optional<tk::CColor> m_textColor1 = tk::CColor::Black();
    std::optional<tk::CColor> m_backgroundColor1 = tk::CColor::Clear();
    std::optional<tk::CColor> m_borderColor = tk::CColor::Clear();
    bool m_bBorder = false;
    float m_fBorderWidth = 0.5F;
    long m_nAlignment = 0;
    long m_nTextAlignment = 0;
    unsigned long m_nLineBreak = tk::kBreakTruncateTail;
};

class NSLabel : public tk::CTextField, public QimLabelBase {
public:
    // Not editable, no border, no background of its own, alpha property 0.
    explicit NSLabel(const tk::CRect& frame = tk::CRect());

    bool IsFlipped() const override { return true; }
    // Moves the view, then redraws it (myDisplay).
    void SetFrame(const tk::CRect& frame) override;
    void setAlpha(float f) { SetAlpha(f); }
    float alpha() const { return Alpha(); }
    // Where the label stands for a field: the value is the label's text
    // (setText); the field's own title stays empty.
    void SetStringValue(const std::string& strValue) override;

    void MouseUp(const tk::CEvent& e) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

protected:
    tk::CView* ClickView() override { return this; }
};

class NSLabelEx : public tk::CView, public QimLabelBase {
public:
    explicit NSLabelEx(const tk::CRect& frame = tk::CRect());

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void setAlpha(float f) { SetAlpha(f); }
    float alpha() const { return Alpha(); }
    // Colour of the left part in split mode (none: the text colour).
    const std::optional<tk::CColor>& textColor2() const { return m_textColor2; }
    void setTextColor2(std::optional<tk::CColor> c) { m_textColor2 = std::move(c); }

    void MouseUp(const tk::CEvent& e) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

protected:
    tk::CView* ClickView() override { return this; }

private:
    std::optional<tk::CColor> m_textColor2;
};
