// The two pop-up panels of the charts that come with later modules, as the
// shell's formula commands and the intraday chart use them: the indicator
// selection panel and the after-hours chart of the science and technology
// board. Each module installs a maker; until then a caller makes nothing
// (the formula commands) or shows an empty panel of its own.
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
}

// The indicator selection panel (EQimSelFxtZb). The maker makes it as it
// first shows: frame 200 x 200 at the origin, current index -1, the hub as
// service object, no chart delegate, the main-indicator flag, breed label
// "ABGG", transparent. A panel that is also a QimWndDelegate becomes the
// shared runner's page.
class IFormulaPanel {
public:
    virtual ~IFormulaPanel() = default;
    virtual tk::CView* view() = 0;
    virtual void setAlphaValue(double fAlpha) = 0;
    // No view delegate, indicator index -1.
    virtual void ClearSelection() = 0;
    virtual void Reset(int32_t nMainFlag, int32_t nZstFlag) = 0;
    virtual void changescheme() = 0;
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
