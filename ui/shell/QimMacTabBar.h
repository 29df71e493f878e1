// The main window's tab column: one square button per top-level frame item
// of the interface configuration (FrameConfigInfo::frameItems), stacked from
// the top, each showing the item's skin icon ("QimController_Resource",
// "<image>" and "<image>_p" when selected) or, without an icon, its title,
// in the colours of the scheme group "BOTTOMBAR". The column keeps the
// selected index and tells its delegate when the selection changes or the
// selected tab is clicked again. The set of buttons follows the frame items
// at creation and is not rebuilt.
//
// Ownership: the column holds its buttons (as subviews and in m_itemArr);
// the application delegate and the column's delegate are not owned.
// Threads: main thread only.
//
// clang-format off
// Selector                               Method
// initWithFrame:                         the constructors
// createSubViews, updateItemState        createSubViews, updateItemState
// setSelecteIndex:, selecteIndex         setSelecteIndex, selecteIndex
// tabbarItemClick:                       tabbarItemClick
// OnChangeScheme, keyDown:               OnChangeScheme, KeyDown
// QimMacTabBarItem: layoutSubviews,      layoutSubviews, updata and the
//   updata, property accessors           accessors of the same names
// clang-format on
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "ui/widgets/MenuButtons.h"

class QIMCoreSDKDelegate;
class QimAppDelegate;
class QimMacTabBar;
namespace tk {
class CImageView;
class CLabel;
}  // namespace tk

// Told of the column's selection.
class QimMacTabBarDelegate {
public:
    virtual ~QimMacTabBarDelegate() = default;
    // Another tab became selected (by a click or setSelecteIndex).
    virtual void OnTabChanged(QimMacTabBar* pTabBar, uint64_t nIndex) = 0;
    // The selected tab was selected again.
    virtual void OnTabTouchSelectTabAtIndex(QimMacTabBar* pTabBar, uint64_t nIndex) = 0;
};

// One tab: a flat button with an icon and a title label of its own.
class QimMacTabBarItem : public QimFlatButton {
public:
    static constexpr double kIconSize = 25;
    static constexpr double kTopMargin = 10;
    static constexpr double kTitleHeight = 40;
    // The skin-image group of the icons; the selected icon's suffix.
    static constexpr const char* kResourceGroup = "QimController_Resource";
    static constexpr const char* kSelectedSuffix = "_p";

    // pServices (not owned) gives the skin images; null shows no icon.
    QimMacTabBarItem(const tk::CRect& frame, QIMCoreSDKDelegate* pServices);

    // Places the icon (with an icon name) or the title label (without).
    void layoutSubviews();
    // Shows the selected or normal look: icon, title colour, background.
    void updata();

    bool selected() const { return m_bSelected; }
    void setSelected(bool b) { m_bSelected = b; }
    const std::string& itemTitle() const { return m_itemTitle; }
    void setItemTitle(const std::string& s) { m_itemTitle = s; }
    // Stored, never shown.
    const std::string& itemSubTitle() const { return m_itemSubTitle; }
    void setItemSubTitle(const std::string& s) { m_itemSubTitle = s; }
    const std::string& itemImageName() const { return m_itemImageName; }
    void setItemImageName(const std::string& s);
    const tk::CColor& bkgroundColor() const { return m_bkgroundColor; }
    void setBkgroundColor(const tk::CColor& c) { m_bkgroundColor = c; }
    const tk::CColor& bkgroundColorSel() const { return m_bkgroundColorSel; }
    void setBkgroundColorSel(const tk::CColor& c) { m_bkgroundColorSel = c; }
    const tk::CColor& itemTitleColor() const { return m_itemTitleColor; }
    void setItemTitleColor(const tk::CColor& c) { m_itemTitleColor = c; }
    const tk::CColor& itemTitleColorSel() const { return m_itemTitleColorSel; }
    void setItemTitleColorSel(const tk::CColor& c) { m_itemTitleColorSel = c; }

    tk::CImageView* itemImageView() const { return m_itemImageView.get(); }
    tk::CLabel* itemTitleLabel() const { return m_itemTitleLabel.get(); }

    // The icon and the label are parts of the button: a click on them is
    // the button's.
    tk::CView* HitTest(tk::CPoint pt) override;

private:
    QIMCoreSDKDelegate* m_pServices;  // not owned
    tk::TRef<tk::CImageView> m_itemImageView;
    tk::TRef<tk::CLabel> m_itemTitleLabel;
    tk::TRef<tk::CLabel> m_itemSubTitleLabel;  // never made: the subtitle is stored, not shown
    bool m_bSelected = false;
    std::string m_itemTitle;
    std::string m_itemSubTitle;
    std::string m_itemImageName;
    tk::CColor m_bkgroundColor;
    tk::CColor m_bkgroundColorSel;
    tk::CColor m_itemTitleColor;
    tk::CColor m_itemTitleColorSel;
};

class QimMacTabBar : public tk::CView {
public:
    static constexpr double kItemSize = 70;
    static constexpr int kTagBase = 1000;

    // Takes the application delegate (not owned; null: no frame items, no
    // key handling), selects 0 and builds the buttons.
    QimMacTabBar(const tk::CRect& frame, QimAppDelegate* pAppDelegate);

    bool IsFlipped() const override { return true; }

    // One button per frame item, pinned at 70 × i from the top.
    void createSubViews();
    uint64_t selecteIndex() const { return m_nSelecteIndex; }
    // The same index tells the delegate OnTabTouchSelectTabAtIndex and
    // changes nothing; another is stored, shown and told as OnTabChanged.
    void setSelecteIndex(uint64_t nIndex);
    QimMacTabBarDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(QimMacTabBarDelegate* p) { m_pDelegate = p; }
    // A button's action: resets the popup timer of the host table (the
    // shell's, else the shared one) and selects the button's tab.
    void tabbarItemClick(QimMacTabBarItem* pItem);
    void updateItemState();
    // Reloads every button's four colours from the current scheme.
    void OnChangeScheme();
    // Keys go to the service hub's key handling (flag 0).
    void KeyDown(const tk::CEvent& e) override;

    const std::vector<tk::TRef<QimMacTabBarItem>>& items() const { return m_itemArr; }

private:
    void LoadColors(QimMacTabBarItem* pItem) const;

    QimAppDelegate* m_appDelegate;  // not owned
    std::vector<tk::TRef<QimMacTabBarItem>> m_itemArr;
    uint64_t m_nSelecteIndex = 0;
    QimMacTabBarDelegate* m_pDelegate = nullptr;  // not owned
};
