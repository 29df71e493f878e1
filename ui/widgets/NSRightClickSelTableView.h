// The three table pieces every table of the program is made of: the table
// view NSRightClickSelTableView, the row view TableRow and the header view
// NSQimHeaderView, with the protocols their owners answer.
//
// NSRightClickSelTableView (on the toolkit's table view) selects the row
// under a right click before its menu opens and has the menu delegate
// rebuild that menu for the row; turns wheel flicks into page notifications
// for paged quote lists; remembers that a mouse button went down, so that
// its owner tells a selection by the mouse from one made by code; and hands
// every key to the application's key handling (EProcessKeyFlag::kQuoteTable),
// which turns arrows and page keys into the quote lists' notifications.
//
// The wheel, with paging on (m_bscrollwheelflag and m_bpageflag) and rows
// present: a vertical delta below -0.5 posts "MSG_HQ_PAGEDOWN", above 0.5
// "MSG_HQ_PAGEUP" (default centre, the table as object), and nothing
// scrolls; at most one page per kPageInterval seconds across every table of
// the process (the event time stamps of the main loop's clock, kept in
// double precision so the interval holds however long the process has run;
// a time stamp older than the last page does not hold paging off). Smaller
// deltas, and every event without paging, scroll the table and then reach
// m_scrollgate. A table or any view holding it at alpha 0 drops the wheel.
//
// TableRow paints, with R its bounds and L the right edge of the last
// column when the table-grid flag is set (else R's width): the background
// (the first column in its own colour when asked, nothing right of L), then
// antialiasing off at line width 0.5 the head line of row 0, the grid
// (column edges, or the three-band lines), the bottom line to x + L, and a
// check box with a tick or a cross; the selection is a line along the
// bottom edge. Coordinates that are not numbers skip their line. Colours
// left unset draw nothing.
//
// NSQimHeaderView fills itself with m_backcolor and draws each column's
// title 2 points below its top; without a colour it draws as the toolkit's.
//
// Ownership: m_scrollgate, m_menuDelegate and TableRow's m_delegate are not
// owned and must outlive the table or be cleared. Main thread only.
//
// Selector                      Method
// NSRightClickSelTableView:
//   init, initWithFrame:        NSRightClickSelTableView(frame)
//   IsMouseDownflag             IsMouseDownflag
//   OnMouseDown:                OnMouseDown
//   mouseDown:, rightMouseDown: MouseDown, RightMouseDown
//   keyDown:, scrollWheel:      KeyDown, ScrollWheel
//   addSubview:                 the toolkit's AddSubview (a right click adds
//                               no highlight view to hold back)
// TableRow:
//   drawBackgroundInRect:       DrawBackgroundInRect
//   drawSelectionInRect:        DrawSelectionInRect
// NSQimHeaderView:
//   drawRect:                   DrawRect
// TableMenuDelegate:
//   ResetMenu:                  ResetMenu
// QimScrollWheelDelegate:
//   scrollWheelIt:              scrollWheelIt
// TableRowDelegate:
//   IsRowSelflag:, IsEndSelflag:, IsRowSelflag_Fail:
//                               IsRowSelflag, IsEndSelflag, IsRowSelflag_Fail
// Properties keep their names as public fields.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/controls/TableView.h"

class TableMenuDelegate {
public:
    virtual ~TableMenuDelegate() = default;
    // A right click hit row nRow (-1: no row); the menu opens after this.
    virtual void ResetMenu(int nRow) = 0;
};

class QimScrollWheelDelegate {
public:
    virtual ~QimScrollWheelDelegate() = default;
    // A wheel event the sender has handled itself.
    virtual void scrollWheelIt(const tk::CEvent& e) = 0;
};

class TableRowDelegate {
public:
    virtual ~TableRowDelegate() = default;
    // The row is checked.
    virtual bool IsRowSelflag(int nRow) = 0;
    // The row is the last one the user checked.
    virtual bool IsEndSelflag(int nRow) = 0;
    // The operation on the checked row failed.
    virtual bool IsRowSelflag_Fail(int nRow) = 0;
};

class NSRightClickSelTableView : public tk::CTableView {
public:
    static constexpr double kPageInterval = 0.1;
    // |vertical delta| above this pages instead of scrolling.
    static constexpr float kPageDelta = 0.5F;

    explicit NSRightClickSelTableView(const tk::CRect& frame = tk::CRect());

    // Whether a mouse button went down since the last call; clears the flag.
    bool IsMouseDownflag();
    void OnMouseDown(bool bDown) { m_bmousdownflag = bDown; }

    // Reports user activity and sets the mouse-down flag first.
    void MouseDown(const tk::CEvent& e) override;
    // Reports user activity, sets the mouse-down flag, selects exactly the
    // clicked row unless it is selected already (a click on no row leaves
    // the selection as it is), sends ResetMenu with the row (-1 for none),
    // then opens the menu as the toolkit's table does.
    void RightMouseDown(const tk::CEvent& e) override;
    // Every key goes to the application's key handling.
    void KeyDown(const tk::CEvent& e) override;
    void ScrollWheel(const tk::CEvent& e) override;

    bool m_bscrollwheelflag = false;                 // paging by the wheel wanted
    bool m_bpageflag = true;                         // paging allowed (with the above)
    QimScrollWheelDelegate* m_scrollgate = nullptr;  // not owned
    TableMenuDelegate* m_menuDelegate = nullptr;     // not owned

private:
    // The table scrolls as the toolkit's does, then m_scrollgate is told.
    void ScrollAndTell(const tk::CEvent& e);
    // Whether the table or a view holding it is at alpha 0.
    bool IsTransparent() const;

    bool m_bmousdownflag = false;
};

class TableRow : public tk::CTableRowView {
public:
    using Colour = std::optional<tk::CColor>;
    static constexpr double kLineWidth = 0.5;
    static constexpr double kCheckBoxSize = 15;
    static constexpr double kCheckBoxLeft = 5;

    explicit TableRow(const tk::CRect& frame = tk::CRect());

    void DrawBackgroundInRect(tk::IDrawContext& ctx, const tk::CRect& r) override;
    void DrawSelectionInRect(tk::IDrawContext& ctx, const tk::CRect& r) override;
    // Background and (when selected) selection over the whole row, so that
    // a partial redraw draws the same lines as a full one.
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

    int nrowindex = 0;
    Colour m_backcolor;
    Colour m_selcolor;
    Colour m_gridcolor;
    Colour m_headgridcolor;
    bool m_bfirstcolbackcolor = false;
    Colour m_firstcolbackcolor;
    // The right edge of each column, left to right, in row coordinates;
    // read as 32-bit floats.
    std::vector<double> m_colWidthArr;
    bool m_btablegridcolorflag = false;
    bool m_bzslxfymode = false;
    bool m_bcheckboxflag = false;
    Colour m_ckboxcolor;
    Colour m_ckselcolor;
    Colour m_ckselcolor_fail;
    bool m_checkflag = false;                // kept for the owner; not drawn
    TableRowDelegate* m_delegate = nullptr;  // not owned

private:
    // The grid lines of the three-band mode (L: the last column's edge).
    void DrawBands(tk::IDrawContext& ctx, const tk::CRect& r, double fLast);
    void DrawCheckBox(tk::IDrawContext& ctx, const tk::CRect& r);
};

class NSQimHeaderView : public tk::CTableHeaderView {
public:
    explicit NSQimHeaderView(const tk::CRect& frame = tk::CRect(0, 0, 100, 23));

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

    std::optional<tk::CColor> m_backcolor;
};
