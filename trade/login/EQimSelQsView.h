// The broker selection view: every broker of the trade core's broker list in
// a one-column table, the broker in use in red, with a trading-kind suffix.
// Confirming another broker makes it the settings' current broker (saved)
// and the bridge's broker of the trading sessions, and ends the view's
// sheet with 1; cancelling, or confirming the broker in use, ends it with 0.
//
// The login page makes the view once, puts it into the shared window and
// runs that window as a sheet on the login window; what follows the sheet
// is the page's.
//
// clang-format off
// Selector table (selector -> member):
//   initWithFrame:                       EQimSelQsView (constructor)
//   viewDidLoad, ReloadQs                same names
//   OnClickOk, OnClickCancel, doubleClickRow:   same names
//   numberOfRowsInTableView:             NumberOfRows
//   tableView:heightOfRow:               HeightOfRow
//   tableView:viewForTableColumn:row:    ViewForColumn
//   tableView:rowViewForRow:             RowViewForRow
//   m_delegate, setM_delegate:           m_delegate, setM_delegate
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/controls/TableView.h"

class ColourInfo;
class CustomSetting;
class NSLabel;
class PositionInfo;
class QimJyCoreV2;
class SkinScrollView;
struct JYQSInfo;
namespace qim::bridge {
class SessionMgrBridge;
}

// The owner of the view (the login page).
class SelQsDelegate {
public:
    virtual ~SelQsDelegate() = default;
    virtual void OnQsChange() = 0;
};

class EQimSelQsView : public tk::CView,
                      public tk::ITableViewDataSource,
                      public tk::ITableViewDelegate {
public:
    // What the view reads and tells (none owned but the shared records).
    struct Services {
        QimJyCoreV2* pCore = nullptr;
        qim::bridge::SessionMgrBridge* pBridge = nullptr;
        std::shared_ptr<CustomSetting> custom;
        std::shared_ptr<ColourInfo> colours;  // null: the plain look
        std::shared_ptr<PositionInfo> pos;    // null: the default metrics
    };

    EQimSelQsView(const tk::CRect& frame, Services services);
    ~EQimSelQsView() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    void viewDidLoad();
    void ReloadQs();
    void OnClickOk();
    void OnClickCancel();
    void doubleClickRow();

    SelQsDelegate* m_delegate() const { return m_pDelegate; }
    void setM_delegate(SelQsDelegate* p) { m_pDelegate = p; }

    // The row's text ("%@%@" of the tag and the trading-kind suffix) and
    // whether it shows in red (the broker in use).
    static std::string RowText(const JYQSInfo& qs);
    tk::CTableView* tableView() const { return m_pTable.get(); }
    NSLabel* okLabel() const { return m_pOk.get(); }
    NSLabel* cancelLabel() const { return m_pCancel.get(); }

    // tk::ITableViewDataSource, tk::ITableViewDelegate
    int NumberOfRows(tk::CTableView* pTable) override;
    double HeightOfRow(tk::CTableView* pTable, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView* pTable, int nRow) override;

private:
    void Layout() override;
    // Ends the sheet the view's window runs as, with the code.
    void EndSheet(int nCode);

    Services m_services;
    SelQsDelegate* m_pDelegate = nullptr;  // not owned
    tk::CRect m_rect;
    double m_fRowHeight = 24;
    tk::TRef<NSLabel> m_tip;
    tk::TRef<tk::CTableView> m_pTable;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<NSLabel> m_pOk;
    tk::TRef<NSLabel> m_pCancel;
};
