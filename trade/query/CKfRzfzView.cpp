/*
 * Shows five rows of financing debt figures, four from the first answer and the unpaid interest
 * from the second. The ShowInfo methods differ only in the table they pass to ShowFields.
 */
#include "trade/query/CKfRzfzView.h"

#include "platform/ui/MainThread.h"

namespace {

using Field = CMarginPanel::FieldOf<CKfRzfzView>;

// Number 5513 is the principal here, while CKfFzglView reads the same number as customer funds:
// the meaning depends on the query answered.
const std::array<Field, 4> kShowInfo = {{
    {&CKfRzfzView::m_rzbjValue, 5513},
    {&CKfRzfzView::m_syrzedValue, 1196},
    {&CKfRzfzView::m_zqjzlxValue, 1310},
    {&CKfRzfzView::m_rzxysxValue, 1154},
}};
const std::array<Field, 1> kShowInfo2 = {{{&CKfRzfzView::m_rzwfxfValue, 1150}}};

}  // namespace

CKfRzfzView::CKfRzfzView() : CMarginPanel("KfRzfzView") {
    Load();
}

// Row order is independent of table order: the third row is the one that kShowInfo2 fills.
std::vector<CMarginPanel::PanelLine> CKfRzfzView::Lines() {
    return {
        {&m_rzbjlabel, "融资本金", &m_rzbjValue},
        {&m_syrzedlabel, "剩余融资额度", &m_syrzedValue},
        {&m_rzwfxflabel, "融资未付息费", &m_rzwfxfValue},
        {&m_zqjzlxlabel, "展期结转利息", &m_zqjzlxValue},
        {&m_rzxysxlabel, "融资信用上限", &m_rzxysxValue},
    };
}

void CKfRzfzView::SetCtlFont() {
    SetFonts({m_rzbjlabel.get(), m_syrzedlabel.get(), m_rzwfxflabel.get(), m_zqjzlxlabel.get(),
              m_rzxysxlabel.get(), m_rzbjValue.get(), m_syrzedValue.get(), m_rzwfxfValue.get(),
              m_zqjzlxValue.get(), m_rzxysxValue.get()},
             kValueFontSize);
}

void CKfRzfzView::ShowInfo(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo);
}

void CKfRzfzView::ShowInfo2(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo2);
}
