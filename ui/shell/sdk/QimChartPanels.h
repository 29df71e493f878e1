// The pop-up panels of the charts that come with later modules, as the
// shell's formula commands and the charts use them: the indicator
// selection panel, the after-hours chart of the science and technology
// board and the ex-rights table of the candlestick chart. Each module
// installs a maker; until then a caller makes nothing (the formula
// commands) or shows an empty panel of its own, and the ex-rights table's
// default maker makes an empty table.
//
// The makers are process-wide (empty clears one). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IConfigServices;
namespace tk {
class CView;
struct CRect;
}  // namespace tk

class QimVCProtocol;

// A chart container as the indicator panels see it (both chart containers
// implement it; the panels and editors call it). Not owned by its callers.
class QimSelFxtZbDelegate {
public:
    virtual ~QimSelFxtZbDelegate() = default;
    // The chosen formula number: the container closes the shared window and
    // puts the formula into the pane that opened the panel.
    virtual void OnSelFxtZb(int32_t nFormula) = 0;
    // An indicator's parameters changed: recompute now.
    virtual void DoAfterChangeFxtZbParam() = 0;
    virtual void OnClickAlpha4() {}
};

// The intraday container as the parameter editor sees it.
class QimSelZstZbDelegate {
public:
    virtual ~QimSelZstZbDelegate() = default;
    // The next refresh recomputes the indicators.
    virtual void DoAfterChangeZstZbParam() = 0;
};

// The indicator selection panel (EQimSelFxtZb). The maker makes it as it
// first shows: frame 200 x 200 at the origin, current index -1, the hub as
// service object, no chart delegate, the main-indicator flag, breed label
// "ABGG", transparent. A panel that is also a QimWndDelegate becomes the
// shared runner's page. The owners set the chart delegate, the breed label,
// the page and the formula number to highlight before each showing; a
// panel without a list ignores them.
class IFormulaPanel {
public:
    virtual ~IFormulaPanel() = default;
    virtual tk::CView* view() = 0;
    virtual void setAlphaValue(double fAlpha) = 0;
    // No view delegate, indicator index -1.
    virtual void ClearSelection() = 0;
    virtual void Reset(int32_t nMainFlag, int32_t nZstFlag) = 0;
    virtual void changescheme() = 0;
    virtual void setZbIndex(int32_t nFormula) { (void)nFormula; }
    virtual void setM_strbreedlb(const std::string& breed) { (void)breed; }
    virtual void setVcdelegate(QimVCProtocol* pPage) { (void)pPage; }
    virtual void setM_delegate(QimSelFxtZbDelegate* pContainer) { (void)pContainer; }
};
using FormulaPanelMaker = std::function<std::unique_ptr<IFormulaPanel>(IConfigServices* pHub)>;
void SetFormulaPanelMaker(FormulaPanelMaker maker);
// The installed maker (empty when none).
const FormulaPanelMaker& GetFormulaPanelMaker();

// The after-hours chart panel (QimKcbPhZst): made with frame 200 x 200 at
// the origin, transparent; shown for one security, whose data it fetches
// itself from viewWilAppear on.
class IKcbPhPanel {
public:
    virtual ~IKcbPhPanel() = default;
    virtual tk::CView* view() = 0;
    virtual void setAlphaValue(double fAlpha) = 0;
    virtual void setM_zqdm(const std::string& code) = 0;
    virtual void setM_setcode(int16_t nSetcode) = 0;
    virtual void viewWilAppear() = 0;
};
using KcbPhPanelMaker = std::function<std::unique_ptr<IKcbPhPanel>(IConfigServices* pHub)>;
void SetKcbPhPanelMaker(KcbPhPanelMaker maker);
const KcbPhPanelMaker& GetKcbPhPanelMaker();

// The ex-rights table of one security (EQimCqcxView), positioned on a
// date. The maker makes it with its frame, the date (0: none) and the hub
// as service object.
class ICqcxTable {
public:
    virtual ~ICqcxTable() = default;
    virtual tk::CView* view() = 0;
    virtual void setCurDate(int32_t nDate) = 0;
    virtual void setM_zqdm(const std::string& code) = 0;
    virtual void setM_nsetcode(int32_t nSetcode) = 0;
    virtual void OnViewWillAppear() = 0;
    virtual void OnViewWillDisappear() = 0;
};
using CqcxTableMaker = std::function<std::unique_ptr<ICqcxTable>(
    const tk::CRect& frame, int32_t nDate, IConfigServices* pHub)>;
// Empty restores the default maker.
void SetCqcxTableMaker(CqcxTableMaker maker);
// Never empty: without an installed maker, one that makes an empty table
// of the frame.
const CqcxTableMaker& GetCqcxTableMaker();
