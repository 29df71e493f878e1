// EQimZbEditViewController: the small panel in which the user changes the
// numeric parameters of one indicator. Three sections: the formula's name
// and description, one row per parameter (minimum, maximum, an editable
// current value), the usage notes; a bar below with "恢复默认值", "确 定"
// and "取 消". User settings' bbrkfflag selects the alternative layout
// (name line, parameter rows with their range as a hint).
//
// Each parameter has one edit text, filled from the current values when the
// panel opens; the rows (made when the table first shows them) show and edit
// these texts, restore-defaults writes them all and OK reads them all, so a
// parameter whose row was never shown keeps its value.
//
// OK clamps every value into its range, stores changed values through the
// hub (SetZbmx, which writes zbparam.dict) and the two INI files, tells the
// chart and closes the window; cancel only closes it.
//
// Ownership: the panel borrows the engine's record and keeps its own copy of
// the description; the hub, the chart and the window runner are not owned.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/controls/TableView.h"
#include "ui/indicators/QimZbEditCells.h"

class CMainCalcInterface;
class ColourInfo;
class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegateios;
class QimSelFxtZbDelegate;
class QimSelZstZbDelegate;
class QimWindowRunner;
class SkinScrollView;
class Zbxxmx;
struct tag_INDEXINFO;

class EQimZbEditViewController : public tk::CView,
                                 public GsDefaultDelegate,
                                 public tk::ITableViewDataSource,
                                 public tk::ITableViewDelegate {
public:
    static constexpr int32_t kMaxParams = 16;
    static constexpr double kHidden = 0.001;
    static constexpr double kBarHeight = 60;
    static constexpr double kColumnWidth = 400;

    EQimZbEditViewController(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk, int32_t zbindex,
                             bool zstflag);
    ~EQimZbEditViewController() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void clearFocus() {}
    void cleanscreen() {}

    // GsDefaultDelegate.
    void OnSaveParam() override;
    void ReturnDefault() override;
    void OnCancelGsParam() override;

    // Writes the description's values ("12,26,9,") under "TOALL" in the
    // section of its name of syscfg/zstZbParam.ini and syscfg/fxtZbParam.ini.
    // A name that cannot be a section name ("[", "]", "=", a line break) is
    // logged and not written.
    void FlushUserParamToIniFile(const Zbxxmx& zbmx);

    // The table.
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int) override { return false; }
    int32_t GetSectionNum() const { return 3; }
    int32_t numberOfRowsInSection(int32_t nSection) const;
    // The section whose header row nRow is; -1 for other rows.
    int32_t GetSectionIndex(int32_t nRow) const;
    int32_t GetSectionFromRow(int32_t nRow) const;
    // The 0-based index of nRow within its section; -1 for a header.
    int32_t GetRowIndex(int32_t nRow, int32_t nSection) const;

    // The window that runs the panel (closed by OK and cancel).
    void setRunner(QimWindowRunner* p) { m_pRunner = p; }
    void setM_delegate(QimSelFxtZbDelegate* p) { m_delegate = p; }
    void setM_zstdelegate(QimSelZstZbDelegate* p) { m_zstdelegate = p; }

    // The parameters' edit texts (read by the tests).
    const std::vector<std::string>& EditTexts() const { return m_texts; }
    int32_t ParamCount() const;
    bool IsAlternative() const;

    tk::CRect m_rect;
    bool m_bzstflag = false;
    int32_t m_nrownum = 0;
    CMainCalcInterface* m_tcalc = nullptr;  // the hub's
    tag_INDEXINFO* m_pgsinfo = nullptr;     // borrowed from the engine
    int32_t m_nzbIndex = 0;
    std::shared_ptr<Zbxxmx> m_zbmx;
    bool m_bnewzbflag = false;
    // The cell of every parameter row made so far, under "dele4_<p>".
    std::map<std::string, tk::TRef<QimZbEditCellBase>> pdeledicts;
    tk::TRef<tk::CTableView> m_tableView;
    tk::TRef<SkinScrollView> m_scrollView;
    tk::TRef<QimZbEditCell6> m_buttonBar;
    QimZBEditDelegate* m_gsmcDelegate = nullptr;    // not owned
    QimZBEditDelegate* m_gsdescDelegate = nullptr;  // not owned
    QimZBEditDelegate* m_zbsysmDelegate = nullptr;  // not owned
    QimSelFxtZbDelegate* m_delegate = nullptr;      // not owned
    QimSelZstZbDelegate* m_zstdelegate = nullptr;   // not owned

private:
    void viewDidLoad();
    void LayOut();
    // The edit texts of the rows made so far, read back.
    void ReadCells();
    void CloseWindow();
    tk::TRef<tk::CView> TitleRow(const std::string& title) const;

    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    QimWindowRunner* m_pRunner = nullptr;  // not owned
    std::vector<std::string> m_texts;
};

// The typed text's whole number: a leading decimal number ("2.7" gives 2),
// 0 when the text does not begin with one, numbers beyond the 32-bit range
// taken at its nearest end.
int32_t QimZbEditTypedValue(const std::string& text);
