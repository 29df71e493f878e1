#include "ui/shell/sdk/QimChartPanels.h"

namespace {

FormulaPanelMaker& FormulaSlot() {
    static FormulaPanelMaker s_maker;
    return s_maker;
}

KcbPhPanelMaker& KcbPhSlot() {
    static KcbPhPanelMaker s_maker;
    return s_maker;
}

}  // namespace

void SetFormulaPanelMaker(FormulaPanelMaker maker) {
    FormulaSlot() = std::move(maker);
}

const FormulaPanelMaker& GetFormulaPanelMaker() {
    return FormulaSlot();
}

void SetKcbPhPanelMaker(KcbPhPanelMaker maker) {
    KcbPhSlot() = std::move(maker);
}

const KcbPhPanelMaker& GetKcbPhPanelMaker() {
    return KcbPhSlot();
}
