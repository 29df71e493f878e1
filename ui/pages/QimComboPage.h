// What the fixed composite pages of the main window (the own-stock, quotes
// and news pages) share: a flipped view of zero size coloured with the
// scheme item's "BackColor", the application delegate taken from the
// service object when the view is made, the stock-information column on the
// right, the title notification and the scheme change passed to every
// sub-page. Unlike the configurable containers they do not route page
// messages: each keeps what it is sent (QimContainerPage.h is the other
// way).
//
// The stock-information column is the page of class QimGgInfoComboController
// made for the frame item "ZXGUNIT" in the mode of the frame item
// "HQGGMODE" (the integer of its run tag's first ","-separated field; 0 for
// an empty run tag or no such item), placed with its top, right and bottom
// edges at the page's and kInfoColumnWidth wide; it stays that wide
// whatever the page's width.
//
// The sub-pages follow the page onto the screen and off it with the view
// tree, so the page passes no appearance on itself.
//
// Ownership: the page owns its sub-pages; each names the page only as its
// message parent (vcdelegate, not retained). m_appDelegate is not owned.
// Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QIMCoreSDKDelegate;

// The class of the own-stock pages' chart sub-page (registered by the chart module).
inline constexpr const char kFxZstClassName[] = "QimFxZstViewController";

class QimComboPage : public QimMacBaseViewController {
public:
    static constexpr double kInfoColumnWidth = 350;
    static constexpr const char* kGgInfoClass = "QimGgInfoComboController";
    static constexpr const char* kInfoItemID = "ZXGUNIT";
    static constexpr const char* kInfoModeItemID = "HQGGMODE";
    static constexpr const char* kTitleNotification = "MSG_GGHQ_TITLE";

    static void ActiveController() {}
    void changeScheme() override;

    // The application delegate (not owned); set when the view is made.
    QIMCoreSDKDelegate* m_appDelegate = nullptr;

    // The column's mode from the run tag of "HQGGMODE".
    static int32_t GgInfoMode(const std::string& runTag);

protected:
    // pszSchemeItem: the scheme item whose "BackColor" the view takes.
    QimComboPage(const QimPageInit& init, const char* pszSchemeItem);

    void LoadView() override;
    // The sub-pages the page has now, for the scheme change.
    virtual std::vector<QimMacBaseViewController*> SubPages() const = 0;

    // A page of the class made through the class table with the application
    // delegate, the item and no parameter; null when none can be made.
    tk::TRef<QimMacBaseViewController> MakePage(const std::string& className,
                                                const platform::CValue& item) const;
    // The frame item of the interface configuration (a null value when
    // there is none).
    platform::CValue FrameItem(const std::string& itemID) const;
    // Makes the stock-information column and adds it; null when none can
    // be made.
    tk::TRef<QimMacBaseViewController> AddInfoColumn();
    // Adds the page's view with its left, top and bottom edges at this
    // page's and its right edge at the column's left edge (at this page's
    // right edge without a column).
    void AddBesideColumn(QimMacBaseViewController* pPage, QimMacBaseViewController* pColumn);
    // Adds the page's view with its edges at this page's, the bottom edge
    // fBelowBottom points further down.
    void AddFilling(QimMacBaseViewController* pPage, double fBelowBottom = 0);
    // A "GGVIEW" message to the column unchanged; nothing for another
    // message or without a column.
    static void PassGgView(const platform::CValue& msg, QimMacBaseViewController* pColumn);
    // The pages of the list that exist.
    static std::vector<QimMacBaseViewController*> Present(
        std::initializer_list<QimMacBaseViewController*> pages);
    // The column's left edge as the title position; 0 without a column.
    float ColumnX(QimMacBaseViewController* pColumn) const;
    // Posts the title notification (object none) with the entries given.
    static void PostTitle(const std::string& name, const char* pszViewFlag,
                          const char* pszDgtlFlag = nullptr);

private:
    const char* m_pszSchemeItem;
};
