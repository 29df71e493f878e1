// QimMGViewController: the page of the page types "HQ", "HQ_DWKP" and
// "HQMG": one quote table for the first zone of its item, filling the page.
// The zone is looked up in home/config/hqzoneinfo2.xml (blocktype read as
// well); a block zone ("QimBKZS", "QimBKZS2") and every other zone get the
// quote table page in the same form until the block ranking page exists.
// Without zones the page stays empty; without the zone in the file the
// table has no zone and asks for nothing.
//
// The table's modes come from the page: the multi-window mode for the item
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
// m_multiStockView               m_multiStockView
// clang-format on
//
// Ownership: the page owns its table page; the table's vcdelegate is the
// page's (not retained). Main thread only.
#pragma once

#include <string>

#include "platform/ui/RefObject.h"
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

    QimMultiStockViewController* m_multiStockView() const { return m_pTable.get(); }

protected:
    void LoadView() override;
    void ViewDidLoad() override;

private:
    tk::TRef<QimMultiStockViewController> m_pTable;
};
