// QimObserveViewController: the watch panel (item type "Observe"). Small
// ranking tables of six rows, one section per child item of the panel's
// item, stacked 160 points apart in a themed scroll area ("SCGrid",
// vertical overlay scroller). A section's button expands it over the whole
// panel (as many rows as fit) and folds it back; a click in one section's
// table clears the selection of the others.
//
// Sections: a child with zones gets the zone of its first zone ID from
// home/config/hqzoneinfo2.xml, with page size "6", the child's title and a
// compact column layout of domaincol2.xml by that zone ID (the table below),
// so every section is a ranking list whatever the zone file's ColType says.
// A child without zones, or whose first zone the file lacks, gets no
// section. No zone file: no sections.
//   first zone ID                     column layout
//   "hs_gg_lbb"                       "AB_OB_LB"
//   "hs_gg_hslb"                      "AB_OB_HSL"
//   "hs_gg_5fzzsb", "hs_gg_5fzdsb"     "AB_OB_ZS"
//   "hs_gg_zjeb"                      "AB_OB_ZJE"
//   any other                         "AB_OB"
//
// States: folded (every section at 160 × its index, m_bExtend NO,
// m_extendIndex -1) and expanded on section i (section i fills the
// document, the others are transparent and out of the view tree, so their
// tables stop refreshing; m_bExtend YES, m_extendIndex i). The zone records
// are built when the view loads, the scroll area and sections on the first
// appearance; both are kept.
//
// clang-format off
// Selector                          Method
// initWithDelegate:qimItem:param:   QimObserveViewController(init)
// loadView, viewDidAppear           LoadView, ViewDidAppear
// Initsys                           Initsys
// btnExtendClick:                   btnExtendClick
// OnClickObserve:                   OnClickObserve
// getStockSectionByZone:            getStockSectionByZone
// changeScheme                      changeScheme
// m_bExtend, m_extendIndex          m_bExtend, m_extendIndex
// m_array, m_viewarr, m_scrollview  m_array, m_viewarr, m_scrollview
// clang-format on
//
// Ownership: the page owns its zone records, sections (through m_viewarr
// and the view tree) and scroll area. The sections' tables name the page as
// their watch delegate and their buttons' actions reach it weakly (neither
// retains it); a window may keep the sections after the page has gone, so
// the page clears both as it goes. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/RefObject.h"
#include "platform/ui/controls/Control.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimObserveCellView.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/widgets/SkinScrollView.h"

class QimObserveViewController : public QimMacBaseViewController, public QimObserveDelegate {
public:
    static constexpr const char* kClassName = "QimObserveViewController";
    static constexpr double kSectionHeight = 160;
    // The document's width until the scroll area gives it the page's.
    static constexpr double kDocumentWidth = 300;
    static constexpr const char* kShowNum = "6";

    explicit QimObserveViewController(const QimPageInit& init);
    ~QimObserveViewController() override;

    std::string ClassName() const override;

    // Builds the sections' zone records from the item's children.
    void Initsys();
    // The press of a section's button (its tag the section): expands that
    // section, or folds when one is expanded. A control that is no
    // section's button changes nothing.
    void btnExtendClick(tk::CControl* pButton);
    // A click in the table page of one section: the others drop their
    // selection (and redraw when they showed one).
    void OnClickObserve(QimMultiStockViewController* pPage) override;
    // The zone of the ID (blocktype not read); null when the file lacks it.
    static QimStockSectionCellPtr getStockSectionByZone(const std::string& zoneID);
    // The compact column layout of a section whose first zone is zoneID.
    static std::string CompactLayout(std::string_view zoneID);
    void changeScheme() override;

    bool m_bExtend() const { return m_bExtended; }
    int64_t m_extendIndex() const { return m_nExtendIndex; }
    const std::vector<QimStockSectionCellPtr>& m_array() const { return m_sections; }
    const std::vector<tk::TRef<QimObserveCellView>>& m_viewarr() const { return m_cells; }
    // Null until the panel was first shown.
    SkinScrollView* m_scrollview() const { return m_pScroll.get(); }
    // The scroll area's document, which holds the sections; null until the
    // panel was first shown.
    tk::CView* documentView() const { return m_pDocument.get(); }

protected:
    void LoadView() override;
    void ViewDidAppear() override;

private:
    void BuildSections();
    // Section k at its folded place: full width, top 160 × k, 160 high.
    void PinFolded(QimObserveCellView* pCell, size_t k);
    void Expand(const tk::CControl* pButton);
    void Fold();

    std::vector<QimStockSectionCellPtr> m_sections;
    std::vector<tk::TRef<QimObserveCellView>> m_cells;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<tk::CView> m_pDocument;
    int64_t m_nExtendIndex = -1;
    bool m_bExtended = false;
};
