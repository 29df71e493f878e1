/*
 * Fills a panel of nine caption and value rows from three separate answers. A table per answer
 * pairs value labels with the field numbers to read, and the matching ShowInfo method passes its
 * table to ShowFields on the main thread. No label stands in two tables, so the answers do not
 * compete for a row.
 */
#include "trade/query/CKfFzglView.h"

#include "platform/ui/MainThread.h"

namespace {

using Field = CMarginPanel::FieldOf<CKfFzglView>;

const std::array<Field, 2> kShowInfo = {{
    {&CKfFzglView::m_bzjkyyeValue, 1173},
    {&CKfFzglView::m_khzjValue, 5513},
}};
const std::array<Field, 6> kShowInfo2 = {{
    {&CKfFzglView::m_wcdbblValue, 1172},
    {&CKfFzglView::m_zfzValue, 1193},
    {&CKfFzglView::m_fxztValue, 1189},
    {&CKfFzglView::m_rzfzValue, 1163},
    {&CKfFzglView::m_xysxValue, 1153},
    {&CKfFzglView::m_rqfzValue, 1066},
}};
const std::array<Field, 1> kShowInfo3 = {{{&CKfFzglView::m_kyzjValue, 301}}};

}  // namespace

CKfFzglView::CKfFzglView() : CMarginPanel("KfFzglView") {
    // Called from this constructor, Load can reach this class's overrides; a virtual call from the
    // base constructor could not.
    Load();
}

// The rows hold addresses of members, so they are valid only while the panel lives. A new row also
// needs a table entry and a place in SetCtlFont.
std::vector<CMarginPanel::PanelLine> CKfFzglView::Lines() {
    return {
        {&m_wcdbbllabel, "维持担保比例", &m_wcdbblValue},
        {&m_zfzlabel, "总负债", &m_zfzValue},
        {&m_bzjkyyelabel, "保证金可用余额", &m_bzjkyyeValue},
        {&m_fxztlabel, "风险状态", &m_fxztValue},
        {&m_xysxlabel, "信用上限", &m_xysxValue},
        {&m_rzfzlabel, "融资负债", &m_rzfzValue},
        {&m_rqfzlabel, "融券负债", &m_rqfzValue},
        {&m_kyzjlabel, "可用资金", &m_kyzjValue},
        {&m_khzjlabel, "客户资金", &m_khzjValue},
    };
}

void CKfFzglView::SetCtlFont() {
    SetFonts({m_wcdbbllabel.get(), m_zfzlabel.get(), m_bzjkyyelabel.get(), m_fxztlabel.get(),
              m_xysxlabel.get(), m_rzfzlabel.get(), m_rqfzlabel.get(), m_kyzjlabel.get(),
              m_khzjlabel.get(), m_fxztValue.get(), m_xysxValue.get(), m_rzfzValue.get(),
              m_rqfzValue.get(), m_kyzjValue.get(), m_khzjValue.get()},
             kValueFontSize);
    SetFonts({m_wcdbblValue.get(), m_zfzValue.get(), m_bzjkyyeValue.get()}, kLargeFontSize);
}

void CKfFzglView::ShowInfo(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo);
}

void CKfFzglView::ShowInfo2(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo2);
}

void CKfFzglView::ShowInfo3(const ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    ShowFields(parser, this, kShowInfo3);
}
