#include "ui/shell/sdk/QimChartPanels.h"

#include "platform/ui/controls/TableView.h"

namespace {

FormulaPanelMaker& FormulaSlot() {
    static FormulaPanelMaker s_maker;
    return s_maker;
}

KcbPhPanelMaker& KcbPhSlot() {
    static KcbPhPanelMaker s_maker;
    return s_maker;
}

// An empty table with no rows, standing in until the company-information
// module installs the real one.
class CEmptyCqcxTable : public ICqcxTable {
public:
    explicit CEmptyCqcxTable(const tk::CRect& frame)
        : m_pTable(tk::MakeRef<tk::CTableView>(frame)) {}
    tk::CView* view() override { return m_pTable.get(); }
    void setCurDate(int32_t) override {}
    void setM_zqdm(const std::string&) override {}
    void setM_nsetcode(int32_t) override {}
    void OnViewWillAppear() override {}
    void OnViewWillDisappear() override {}

private:
    tk::TRef<tk::CTableView> m_pTable;
};

CqcxTableMaker DefaultCqcxMaker() {
    return [](const tk::CRect& frame, int32_t, IConfigServices*) -> std::unique_ptr<ICqcxTable> {
        return std::make_unique<CEmptyCqcxTable>(frame);
    };
}

CqcxTableMaker& CqcxSlot() {
    static CqcxTableMaker s_maker = DefaultCqcxMaker();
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

void SetCqcxTableMaker(CqcxTableMaker maker) {
    CqcxSlot() = maker ? std::move(maker) : DefaultCqcxMaker();
}

const CqcxTableMaker& GetCqcxTableMaker() {
    return CqcxSlot();
}
