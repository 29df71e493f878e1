// The frame's title bar: the bar background with rounded top corners, an
// accent line, and the program's own title text (a fixed window title or the
// stock shown on a quote page). The window's system title stays empty; this
// view draws the text instead, in the scheme's name colour.
//
// The title is placed by the frame's rules (right of the window buttons, at
// least centred) while m_ntitleflag is 0; otherwise it is centred between
// the quote page's title position (the service hub's GetGgTitlex) and the
// right edge.
//
// clang-format off
// Selectors and methods: getTitleFrame:textAttributes:forWindow:
// getTitleFrame, getAttributes:fontSize:theColor:theAliment: getAttributes,
// drawBackgroundGradientInRect:forEdge: drawBackgroundGradientInRect,
// drawWindowBorderAccentLineInRect: drawWindowBorderAccentLineInRect,
// windowBorderAccentLineFrameForRect: windowBorderAccentLineFrameForRect,
// mouseUp: MouseUp, drawRect: DrawRect.
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Value.h"
#include "platform/ui/DrawContext.h"
#include "ui/shell/WfWindowBackgroundView.h"

class QimAppDelegate;
class ColourInfo;

class WfTitlebarView : public WfWindowBackgroundView {
public:
    // Radius of the rounded top corners.
    static constexpr double kTopCornerRadius = 4;

    // pAppDelegate (not owned, may be null) is the service hub; the colours
    // come from the quote hub when one exists.
    WfTitlebarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate);

    const std::string& strtitle() const { return m_strtitle; }
    // Copies the text and redraws.
    void setStrtitle(const std::string& s);
    int32_t m_ntitleflag() const { return m_nTitleFlag; }
    void setM_ntitleflag(int32_t n) { m_nTitleFlag = n; }

    // The frame's stock-title handler ("MSG_GGHQ_TITLE"): sets the title
    // from the notification's user information ("ZQVIEWFLAG", "DGTLFLAG",
    // "ZQNAME", "ZQCODE" and the board flags), or leaves it as it is.
    void OnGgHqTitle(const platform::CValue& userInfo);

    // The text of a single security's title (view flag 1): the name, three
    // spaces, the code, then the N, board, margin and registration marks,
    // each after one space (an empty mark keeps its space).
    static std::string ComposeStockTitle(const platform::CValue& userInfo);

    // The title's rectangle in this view for the window; *pAttributes gets
    // the measuring attributes (the window always has a title font here).
    // False when there is no window to measure for.
    bool getTitleFrame(tk::CRect* pRect, tk::CTextStyle* pAttributes,
                       WfAppStoreWindow* pWindow) const;
    // A system font of fSize (the name is not used), the colour, the
    // alignment and tail truncation.
    static tk::CTextStyle getAttributes(const std::string& fontName, double fSize,
                                        const tk::CColor& color, tk::ETextAlign nAlign);

    void drawBackgroundGradientInRect(tk::IDrawContext& ctx, const tk::CRect& rect,
                                      EWfEdge nEdge) override;
    // White at alpha 0.4 in screen blend over the rectangle.
    void drawWindowBorderAccentLineInRect(tk::IDrawContext& ctx, const tk::CRect& rect);
    // The top row of rect: x 0, full width, height 1.
    tk::CRect windowBorderAccentLineFrameForRect(const tk::CRect& rect) const;

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // A double-click minimises the window when the desktop says so.
    void MouseUp(const tk::CEvent& e) override;

private:
    // The scheme's colours, fetched again when missing.
    const ColourInfo* Colours();
    // Sets flag and text and empties the window's system title.
    void SetStockTitle(const std::string& text, int32_t nFlag);

    QimAppDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_colorInfo;
    std::string m_strtitle;
    int32_t m_nTitleFlag = 0;
};
