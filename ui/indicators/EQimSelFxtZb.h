// EQimSelFxtZb: the panel in which the user picks the indicator one pane of
// a chart shows, under three tabs ("指标选项" choose, "指标编辑" the user's
// own formulas, "选指入常" the common list). The list holds sections of
// formulas by kind, three names to a row:
//   - tabs 0 and 2: section 0 the pane kind's common list, section 1 the
//     user formulas (kind 15), sections 2 … 16 the kinds 0 … 14;
//   - tab 1: one section, the user formulas.
// Kind sections keep only formulas drawn where the pane draws (draw mode 1
// or 512 over the prices for the main pane, the others for a sub-pane) and,
// on tabs 0 and 2, leave out names of the common list, which show once in
// section 0. Section 0 lists only names the engine knows, so its rows and
// cells agree. Each section gives one header row and ceil(n / 3) content
// rows; an empty section's header is 0.001 high and untitled.
//
// The common lists: the candlestick main pane "FXTZTCYZB", its sub-panes
// "FXTFTCYZB", the intraday sub-panes "ZSTFTCYZB"; the intraday main pane
// draws over prices like the candlestick one and shares its list.
//
// The list is worked out once per reload (Reset, a tab change, Reload) from
// the engine's group 0 and the indicator configuration, both reached
// through the hub; the panel keeps no engine of its own.
//
// Ownership: the panel owns its tab bar, scroll view, table, strip and row
// cells; the hub's objects are shared; the chart container and the page
// are not owned. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/TableView.h"
#include "ui/indicators/EQimZbEditViewController.h"
#include "ui/indicators/QimFxtZbDelegate.h"
#include "ui/indicators/QimSelFxtZbViewCell.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/QimWndDelegate.h"

class CMainCalcInterface;
class ColourInfo;
class CustomSetting;
class EQimWebGsDetailController;
class PositionInfo;
class QIMCoreSDKDelegateios;
class QimVCProtocol;
class SkinScrollView;

// One name of the list: the formula number is -1 when the engine has none.
struct QimZbEntry {
    std::string name;
    int32_t nFormula = -1;
};

class EQimSelFxtZb : public tk::CView,
                     public QimFxtZbDelegate,
                     public CheckViewDelegate,
                     public QimWndDelegate,
                     public tk::ITableViewDataSource,
                     public tk::ITableViewDelegate {
public:
    static constexpr int32_t kTabs = 3;
    static constexpr int32_t kCommonKind = -1;
    static constexpr int32_t kUserKind = 15;
    static constexpr int32_t kBuiltinKinds = 15;
    static constexpr int32_t kPerRow = 3;
    static constexpr double kEmptyHeader = 0.001;
    static constexpr const char* kColumn = "contcol";
    static constexpr const char* kHint = "点击副图循环切换";

    EQimSelFxtZb(const tk::CRect& frame, int32_t nCurindex, QIMCoreSDKDelegateios* pSdk,
                 QimSelFxtZbDelegate* pFxtDelegate, bool bMainzbflag, const std::string& breedlb);
    ~EQimSelFxtZb() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    // The owners' calls.
    void setZbIndex(int32_t nFormula) { m_nzbindex = nFormula; }
    void Reset(bool bMainzbflag, bool bZstflag);
    void setM_strbreedlb(const std::string& s) { m_strbreedlb = s; }
    void setVcdelegate(QimVCProtocol* p) { vcdelegate = p; }
    // Also the cells' container: a panel whose container goes (the shared
    // window may still show it) then tells no chart.
    void setM_delegate(QimSelFxtZbDelegate* p);
    void changescheme();

    // QimFxtZbDelegate. OnClickNewGs and OnModifyGs open the formula
    // editor in the second window runner (m_editorSeam records the asks
    // for the tests).
    void OnClickNewGs() override;
    void OnModifyGs(int32_t nFormula) override;
    void OnClickGsParam(int32_t nFormula) override;
    void OnClickFxtZb(int32_t nFormula, int32_t nAction) override;
    void SetReloadFlag(bool b) override { m_breloadflag = b; }
    bool GetReloadFlag() override { return m_breloadflag; }
    void Reload(bool bNewFormula) override;
    void OnDelYhzb(int32_t nFormula) override;
    bool GetMainZbflag() override { return m_bmainzbflag; }

    // The deletion's default guard: the refusal message of the first of the
    // breed's six pane defaults that is gsname, or "".
    std::string IsDefZbFlag(const std::string& lbname, const std::string& showname,
                            const std::string& gsname) const;
    // true when no default of the breed is gsname; else the message is shown
    // 0.021 s later (after the click has been handled) and false.
    bool IsDefZbFlag2(const std::string& lbname, const std::string& showname,
                      const std::string& gsname);
    void OnPopMessage(const std::string& message);
    // An alert's answer: tag 1120 with the default button deletes the
    // formula m_ndelzbindex.
    void handleResult(tk::CAlert* pAlert, int nResult, int nTag);
    // {"acCode", "acName", "nIndexNo"} of a formula; empty when none.
    platform::CValue GetGsDicts(int32_t nFormula) const;
    // OnClickFxtZb's action that removes (any other adds).
    static constexpr int32_t kActionRemove = 4;
    static constexpr int kTagDelete = 1120;
    static constexpr int kTagMessage = 1;

    // CheckViewDelegate (the tab bar).
    void OnClick(int32_t nTag, int32_t nIndex) override;
    int32_t GetSegNum() override { return 1; }
    // QimWndDelegate.
    void OnCloseWindowController() override {}

    // The table.
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn*, int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int) override { return false; }
    // The table's action: the clicked row's cell takes the click at the
    // pointer's place.
    void singleClick();
    // The same for a point in the cell's coordinates.
    void ClickRow(int nRow, tk::CPoint ptInCell);

    // The list worked out again from the engine and the common list as it
    // stands (RebuildList), or read anew first (ReloadList); neither
    // touches the table.
    void RebuildList();
    void ReloadList();
    int32_t numberOfRowsInSection(int32_t nSection) const;
    int32_t GetSectionNum() const;
    // The section whose header row is nRow; -1 for a content row.
    int32_t GetSectionIndex(int32_t nRow) const;
    // The section of a row (0 beyond the last).
    int32_t GetSectionFromRow(int32_t nRow) const;
    std::string GetSectionTitle(int32_t nSection) const;
    // The title of a kind (-1 … 15); empty outside.
    static std::string GetZbType(int32_t nKind);
    // The entries a content row shows (none for a header row).
    std::vector<QimZbEntry> RowEntries(int32_t nRow) const;
    const std::vector<QimZbEntry>& SectionEntries(int32_t nSection) const;
    // The cell the table was given for a row (null when none).
    QimSelFxtZbViewCell* CellOfRow(int32_t nRow) const;

    // State read by the owners' tests.
    int32_t m_nzbindex = 0;
    int32_t m_nsegindex = 0;
    int32_t m_nsegnum = kTabs;
    // The formula waiting for the deletion's confirmation (0, never deleted,
    // before the first).
    int32_t m_ndelzbindex = 0;
    bool m_bmainzbflag = true;
    bool m_bzstflag = false;
    bool m_breloadflag = false;
    std::string m_strbreedlb;
    std::vector<std::string> m_cyzbarr;
    QimSelFxtZbDelegate* m_delegate = nullptr;  // not owned
    QimVCProtocol* vcdelegate = nullptr;        // not owned
    tk::TRef<EFxtSegment> m_zbseg;
    tk::TRef<SkinScrollView> m_scrollview;
    tk::TRef<tk::CTableView> m_table;
    tk::TRef<QimSelFxtZbView2> m_newzbview;
    // The parameter editor opened last (its window holds it too).
    tk::TWeakRef<EQimZbEditViewController> m_editor;
    // The formula editor's asks, by name (for the tests).
    std::vector<std::string> m_editorSeam;
    // The formula editor last opened (the runner's window shows it).
    tk::TRef<EQimWebGsDetailController> m_gsEditor;

private:
    void OpenFormulaEditor(int32_t nFormula, const char* pszTitle);

    struct Row {
        int32_t nSection;
        int32_t nContent;  // -1 for the header
    };
    // The kind a section lists on the current tab.
    int32_t SectionKind(int32_t nSection) const;
    void ReadCommonList();
    void LayOut();
    void ReloadTable();
    CMainCalcInterface* Engine() const;

    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    std::vector<std::vector<QimZbEntry>> m_sections;
    std::vector<Row> m_rows;
    std::map<int32_t, tk::TRef<QimSelFxtZbViewCell>> m_rowdict;
};

// The formula panel's maker that makes this panel; the shell's start
// installs it.
void InstallFormulaPanelMaker();
