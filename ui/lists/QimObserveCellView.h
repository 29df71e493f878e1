// QimObserveCellView: one section of the watch panel. A title line (the
// section's name on the left half, a flat expand button 15 points in from
// the right edge, both 20 high) above a headerless quote table page of one
// zone, which fills the rest of the cell (2 points below the title, its
// bottom 2 points past the cell's). The panel sets the title text, the
// button's title ("展开" or "折叠"), action and tag; the cell only builds
// and colours its parts.
//
// The table is a watch-panel table (setM_bobservflag): fixed column
// widths, no sort arrows, no paging. It selects its first row by itself
// only in the cell of row 0; a cell made without scrolling caps its table
// at the zone's page size (disableScroll). The multi-window flag given at
// creation goes to the table; the cell's own m_bdwkpflag starts NO.
//
// Colours: the scheme's "SCGridHead" colours of the quote hub's colour
// table: "BackColor" fills the cell, "TxtColor" the title, "CtrlTxtColor"
// the button's title (pressed or not). changeScheme reads them again and
// redraws at once, without a new layout.
//
// clang-format off
// Selector                                                 Method
// initWithDelegate:scrollEnable:stockType:index:dwkpflag:  QimObserveCellView(...)
// drawRect:, isFlipped, changeScheme                       DrawRect, IsFlipped, changeScheme
// titleTextField, rightButton, stockView                   the same
// m_backcolor, m_bdwkpflag (with setters)                  the same
// clang-format on
//
// Ownership: the cell holds its title field, button (as subviews) and its
// table page, whose view is a subview; the service object is not owned.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/TextField.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/widgets/MenuButtons.h"

class ColourInfo;
class QIMCoreSDKDelegate;

class QimObserveCellView : public tk::CView {
public:
    static constexpr double kTitleHeight = 20;
    static constexpr double kInset = 2;              // title from the top left; table below it
    static constexpr double kButtonRightInset = 15;  // button's right edge from the cell's
    static constexpr const char* kExpandTitle = "展开";
    static constexpr const char* kFoldTitle = "折叠";

    QimObserveCellView(QIMCoreSDKDelegate* pDelegate, bool bScrollEnable,
                       QimStockSectionCellPtr stockType, int32_t nIndex, bool bDwkp);
    QimObserveCellView(const QimObserveCellView&) = delete;
    QimObserveCellView& operator=(const QimObserveCellView&) = delete;

    bool IsFlipped() const override { return true; }
    // The inherited drawing, then the rectangle in m_backcolor.
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // The current scheme's colours on the cell, title and button; the table
    // recoloured; the cell redrawn now.
    void changeScheme();

    tk::CTextField* titleTextField() const { return m_pTitle.get(); }
    QimFlatButton* rightButton() const { return m_pButton.get(); }
    QimMultiStockViewController* stockView() const { return m_pTable.get(); }
    int32_t m_nindex() const { return m_nIndex; }

    const tk::CColor& m_backcolor() const { return m_backColour; }
    void setM_backcolor(const tk::CColor& c);
    bool m_bdwkpflag() const { return m_bDwkp; }
    void setM_bdwkpflag(bool b) { m_bDwkp = b; }

private:
    // The scheme colour of the hub's table, the colour set's when the
    // table has none.
    tk::CColor HeadColour(const char* pszName) const;
    void ApplyColours();

    std::shared_ptr<ColourInfo> m_colorInfo;
    tk::TRef<tk::CTextField> m_pTitle;
    tk::TRef<QimFlatButton> m_pButton;
    tk::TRef<QimMultiStockViewController> m_pTable;
    tk::CColor m_backColour;
    int32_t m_nIndex;
    bool m_bDwkp = false;
};
