// QimMGViewController: the page of the page types "HQ", "HQ_DWKP" and
// "HQMG": one quote table for the first zone of its item, filling the page.
// The zone is looked up in home/config/hqzoneinfo2.xml (blocktype read as
// well); a block zone ("QimBKZS", "QimBKZS2") gets the block ranking page
// (QimMultiStockBlockViewController, given the multi-window mode and the
// container), every other zone the quote table page. Without zones the page
// stays empty; without the zone in the file the table has no zone and asks
// for nothing.
//
// The quote table's modes come from the page: the multi-window mode for the item
// "HQ_DWKP" or the page's m_bdwkpflag; the grouped-tables mode with
// m_bzhsortflag (fixed size, no automatic selection, no header); the fund-
// flow history mode for the zone "bk_history", the configured-list mode for
// "Custom_Cfg", whose table follows the security of InitWithGGInfos.
//
// clang-format off
// Selector                       Method
// initWithDelegate:qimItem:param: QimMGViewController(init)
// loadView, viewDidLoad          LoadView, ViewDidLoad
// getStockSectionByZone:         getStockSectionByZone
// RefreshView, changeScheme      RefreshView, changeScheme
// InitWithGGInfos:               InitWithGGInfos
// ActiveController               ActiveController
// m_multiStockView               m_multiStockView, m_blockView
// clang-format on
//
// Ownership: the page owns its table page; the table's vcdelegate is the
// page's (not retained). Main thread only.
#pragma once

#include <string>

#include "platform/ui/RefObject.h"
#include "ui/lists/QimMultiStockBlockViewController.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimMGViewController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimMGViewController";
    static constexpr const char* kHistoryZone = "bk_history";
    static constexpr const char* kCfgZone = "Custom_Cfg";

    explicit QimMGViewController(const QimPageInit& init);

    static void ActiveController() {}
    std::string ClassName() const override;

    // The zone of the ID, blocktype included; null when there is none.
    static QimStockSectionCellPtr getStockSectionByZone(const std::string& zoneID);

    void RefreshView() override;
    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;

    // The page held: the quote table or, for a block zone, the block
    // ranking (the other is null).
    QimMultiStockViewController* m_multiStockView() const { return m_pTable.get(); }
    QimMultiStockBlockViewController* m_blockView() const { return m_pBlock.get(); }
    // Whether a zone of that name is a block ranking.
    static bool IsBlockZone(const QimStockSectionCellPtr& zone);

protected:
    void LoadView() override;
    void ViewDidLoad() override;

private:
    void AddFilling(tk::CView* pChild);

    tk::TRef<QimMultiStockViewController> m_pTable;
    tk::TRef<QimMultiStockBlockViewController> m_pBlock;
};
