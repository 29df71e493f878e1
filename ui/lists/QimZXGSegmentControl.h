// QimZXGSegmentControl: the row of flat buttons above an own-stock list, one
// button per group title. Button i (tag i) stands at x = i × btnWidth, 0,
// btnWidth − 10 wide and btnHeight high, with corners of btnHeight / 3. A
// click tells the delegate (segmentControlClick) and selects the button; a
// right click on any button but the first opens a menu with "删除分组",
// whose choice asks the delegate to delete that group
// (segmentControlRightClickIndex). The bar removes nothing itself: its
// owner deletes the group and calls removeItemAtIndex.
//
// Colours of "ZXGrid": titles "NameColor" (on and off), backgrounds
// "BackColor" (off) and "BackColor_GroupSel" (on).
//
// Ownership: the buttons are subviews; the delegate is not owned (the owner
// clears it before it goes). Main thread only.
//
// clang-format off
// Selector                          Method
// initWithSize:titles:              QimZXGSegmentControl(size, titles)
// addItem:, removeItemAtIndex:      addItem, removeItemAtIndex
// setSelectedIndex:, selectedIndex  setSelectedIndex, selectedIndex
// btnClick:, btnRightClick:, deleteClick   btnClick, btnRightClick, deleteClick
// changeScheme                      changeScheme
// clang-format on
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Menu.h"
#include "ui/pages/QimZXGSegmentCtrDelegate.h"
#include "ui/widgets/MenuButtons.h"

class QimZXGSegmentControl;

// A group's button: the flat button drawn in the bar's colours of its
// state, its right click handed to the bar.
class QimZXGSegmentButton : public QimFlatButton {
public:
    QimZXGSegmentButton(const tk::CRect& frame, const std::string& strTitle,
                        QimZXGSegmentControl* pBar);
    void RightMouseDown(const tk::CEvent& e) override;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    double CornerRadius() const { return Frame().Height() / 3; }
    // The bar goes before its buttons; it clears this first.
    void DetachBar() { m_pBar = nullptr; }

private:
    QimZXGSegmentControl* m_pBar;  // not owned: the superview
};

class QimZXGSegmentControl : public tk::CView {
public:
    static constexpr double kGap = 10;  // between two buttons
    static constexpr const char* kDeleteTitle = "删除分组";

    // initWithSize:titles:. The frame stays empty (the owner sets it); no
    // titles: no buttons, colours or pitch.
    QimZXGSegmentControl(tk::CSize size, const std::vector<std::string>& titles);
    ~QimZXGSegmentControl() override;

    // Appends a button at the next pitch (the bar grows to the right); an
    // empty title changes nothing.
    void addItem(const std::string& title);
    // Removes the title and rebuilds the buttons, all off; the selection
    // stays as it was. An index outside the titles changes nothing.
    void removeItemAtIndex(int64_t nIndex);
    int64_t selectedIndex() const { return m_nSelectedIndex; }
    // Marks the buttons whose tag is the index on and every other off.
    void setSelectedIndex(int64_t nIndex);

    void btnClick(QimFlatButton* pButton);
    // A right click on the button: the delete menu for any button but the
    // first (shown at the event when the bar is in a window).
    void btnRightClick(QimFlatButton* pButton, const tk::CEvent& e);
    void deleteClick();
    // Reads the colours again and applies them to every button.
    void changeScheme();

    QimZXGSegmentCtrDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(QimZXGSegmentCtrDelegate* p) { m_pDelegate = p; }
    double btnWidth() const { return m_fBtnWidth; }
    double btnHeight() const { return m_fBtnHeight; }
    const std::vector<std::string>& titles() const { return m_titles; }
    int64_t popMenuIndex() const { return m_nPopMenuIndex; }
    // The last context menu built (null before a right click on a group).
    tk::CMenu* popMenu() const { return m_pMenu.get(); }
    // The button of the tag, null when none.
    QimZXGSegmentButton* ButtonWithTag(int64_t nTag) const;

    const tk::CColor& titleColor() const { return m_titleColor; }
    const tk::CColor& selectedTitleColor() const { return m_selectedTitleColor; }
    const tk::CColor& backgroundColor() const { return m_backgroundColor; }
    const tk::CColor& selectedBackgroundColor() const { return m_selectedBackgroundColor; }
    void setTitleColor(const tk::CColor& c) { m_titleColor = c; }
    void setSelectedTitleColor(const tk::CColor& c) { m_selectedTitleColor = c; }
    // Also the bar's own background.
    void setBackgroundColor(const tk::CColor& c);
    void setSelectedBackgroundColor(const tk::CColor& c) { m_selectedBackgroundColor = c; }

private:
    void LoadColors();
    void AddButton(size_t nIndex);
    void RemoveButtons();

    double m_fBtnWidth = 0;
    double m_fBtnHeight = 0;
    std::vector<std::string> m_titles;
    int64_t m_nPopMenuIndex = -1;
    tk::CColor m_titleColor, m_backgroundColor, m_selectedTitleColor, m_selectedBackgroundColor;
    int64_t m_nSelectedIndex = 0;
    QimZXGSegmentCtrDelegate* m_pDelegate = nullptr;  // not owned
    tk::TRef<tk::CMenu> m_pMenu;
};
