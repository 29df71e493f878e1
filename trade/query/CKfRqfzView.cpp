/*
 * Shows six rows of lending debt figures, three from one answer and three from a second. Each
 * ShowInfo method passes its own table of labels and field numbers to ShowFields on the main
 * thread, while Lines sets the captions and their order apart from the tables.
 */
#include "trade/query/CKfRqfzView.h"

#include "platform/ui/MainThread.h"

namespace {

using Field = CMarginPanel::FieldOf<CKfRqfzView>;

const std::array<Field, 3> kShowInfo = {{
    {&CKfRqfzView::m_ckrqszValue, 1164},
    {&CKfRqfzView::m_rqmcsyzjValue, 1197},
    {&CKfRqfzView::m_rqwfxfValue, 1170},
}};
// Number 1197 also stands in kShowInfo, for a different label. A field number has its meaning only
// within one answer, so the two tables cannot be merged or swapped.
const std::array<Field, 3> kShowInfo2 = {{
    {&CKfRqfzView::m_rqxysxValue, 1155},
    {&CKfRqfzView::m_syrqedValue, 1197},
    {&CKfRqfzView::m_zqjzfyValue, 1311},
}};

}  // namespace

CKfRqfzView::CKfRqfzView() : CMarginPanel("KfRqfzView") {
    Load();
}

std::vector<CMarginPanel::PanelLine> CKfRqfzView::Lines() {
    return {
        {&m_ckrqszlabel, "参考融券市值", &m_ckrqszValue},
        {&m_rqwfxflabel, "融券未付息费", &m_rqwfxfValue},
        {&m_rqmcsyzjlabel, "融券卖出剩余资金", &m_rqmcsyzjValue},
        {&m_rqxysxlabel, "融券信用上限", &m_rqxysxValue},
        {&m_syrqedlabel, "剩余融券额度", &m_syrqedValue},
        {&m_zqjzfylabel, "展期结转费用", &m_zqjzfyValue},
    };
}

void CKfRqfzView::SetCtlFont() {
    SetFonts({m_ckrqszlabel.get(), m_rqwfxflabel.get(), m_rqmcsyzjlabel.get(), m_rqxysxlabel.get(),
              m_syrqedlabel.get(), m_zqjzfylabel.get(), m_ckrqszValue.get(), m_rqwfxfValue.get(),
              m_rqmcsyzjValue.get(), m_rqxysxValue.get(), m_syrqedValue.get(), m_zqjzfyValue.get()},
             kValueFontSize);
}

void CKfRqfzView::ShowInfo(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo);
}

void CKfRqfzView::ShowInfo2(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo2);
}
