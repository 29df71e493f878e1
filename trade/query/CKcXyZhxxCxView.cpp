/*
 * Ties the value labels of a credit account panel to the answer fields that fill them and to their
 * captions. The table kShowInfo drives both SetCtlFont and ShowInfo, while Lines hands the
 * captions and the same value labels to the base class. A further value therefore needs its two
 * labels in the class, a row in kShowInfo with the array size raised, and a row in Lines.
 */
#include "trade/query/CKcXyZhxxCxView.h"

#include <array>

#include "platform/ui/MainThread.h"

namespace {

using Field = CMarginPanel::FieldOf<CKcXyZhxxCxView>;

// Each value label and its field of the 183 answer.
const std::array<Field, 18> kShowInfo = {{
    {&CKcXyZhxxCxView::m_zzclabel, 310},
    {&CKcXyZhxxCxView::m_jzclabel, 296},
    {&CKcXyZhxxCxView::m_zqszlabel, 205},
    {&CKcXyZhxxCxView::m_zjkylabel, 301},
    {&CKcXyZhxxCxView::m_rqmczjlabel, 1160},
    {&CKcXyZhxxCxView::m_rqmckyzjlabel, 1213},
    {&CKcXyZhxxCxView::m_rqmczyzjlabel, 628},
    {&CKcXyZhxxCxView::m_zfzlabel, 1193},
    {&CKcXyZhxxCxView::m_zrzfzlabel, 1163},
    {&CKcXyZhxxCxView::m_rzyjlxlabel, 1150},
    {&CKcXyZhxxCxView::m_rqfzlabel, 1164},
    {&CKcXyZhxxCxView::m_rqyjlxlabel, 1170},
    {&CKcXyZhxxCxView::m_qtfylabel, 225},
    {&CKcXyZhxxCxView::m_yqlxlabel, 318},
    {&CKcXyZhxxCxView::m_wcdbbllabel, 1172},
    {&CKcXyZhxxCxView::m_bzjkylabel, 1173},
    {&CKcXyZhxxCxView::m_sxzedlabel, 1153},
    {&CKcXyZhxxCxView::m_dqsyedlabel, 1196},
}};

}  // namespace

CKcXyZhxxCxView::CKcXyZhxxCxView() : CMarginPanel("KcXyZhxxCx") {
    // Called from this constructor's body, when the object already has its final type, so a
    // virtual call made during loading reaches the overrides of Lines and Columns here.
    Load();
}

std::vector<CMarginPanel::PanelLine> CKcXyZhxxCxView::Lines() {
    return {
        {&m_zzclabel_label, "总资产", &m_zzclabel},
        {&m_jzclabel_label, "净资产", &m_jzclabel},
        {&m_zqszlabel_label, "证券市值", &m_zqszlabel},
        {&m_zjkylabel_label, "可用资金", &m_zjkylabel},
        {&m_rqmczjlabel_label, "融券卖出资金", &m_rqmczjlabel},
        {&m_rqmckyzjlabel_label, "融券卖出可用资金", &m_rqmckyzjlabel},
        {&m_rqmczyzjlabel_label, "融券卖出占用资金", &m_rqmczyzjlabel},
        {&m_zfzlabel_label, "总负债", &m_zfzlabel},
        {&m_zrzfzlabel_label, "融资负债", &m_zrzfzlabel},
        {&m_rzyjlxlabel_label, "融资应计利息", &m_rzyjlxlabel},
        {&m_rqfzlabel_label, "融券负债", &m_rqfzlabel},
        {&m_rqyjlxlabel_label, "融券应计利息", &m_rqyjlxlabel},
        {&m_qtfylabel_label, "其他费用", &m_qtfylabel},
        {&m_yqlxlabel_label, "逾期利息", &m_yqlxlabel},
        {&m_wcdbbllabel_label, "维持担保比例", &m_wcdbbllabel},
        {&m_bzjkylabel_label, "保证金可用余额", &m_bzjkylabel},
        {&m_sxzedlabel_label, "授信总额度", &m_sxzedlabel},
        {&m_dqsyedlabel_label, "当前剩余额度", &m_dqsyedlabel},
    };
}

void CKcXyZhxxCxView::SetCtlFont() {
    for (const auto& [outlet, nField] : kShowInfo) {
        (void)nField;
        // The outlet is a pointer to member, so it is applied to this panel to reach the label
        // itself. Captions are not in the table and so are not touched.
        SetFonts({(this->*outlet).get()}, kValueFontSize);
    }
}

void CKcXyZhxxCxView::ShowInfo(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo);
}
