// CKcXyZhxxCxView: the credit account summary panel (query 183, function
// 3200): eighteen values of the credit account, each beside its caption.
// See MarginPanel.h for what every panel shares.
//
// clang-format off
// Selector      Method
// ShowInfo:     ShowInfo (the answer of query 183)
// clang-format on
#pragma once

#include "trade/query/MarginPanel.h"

class CKcXyZhxxCxView final : public CMarginPanel {
public:
    CKcXyZhxxCxView();

    // The 18 value labels at 15 points; the captions keep their font.
    void SetCtlFont() override;
    void ShowInfo(const ParseRecv& parser);

    // Values, in outlet order.
    Label m_zzclabel, m_jzclabel, m_zqszlabel, m_zjkylabel, m_rqmczjlabel, m_rqmckyzjlabel,
        m_rqmczyzjlabel, m_zfzlabel, m_zrzfzlabel, m_rzyjlxlabel, m_rqfzlabel, m_rqyjlxlabel,
        m_qtfylabel, m_yqlxlabel, m_wcdbbllabel, m_bzjkylabel, m_sxzedlabel, m_dqsyedlabel;
    // Their captions.
    Label m_zzclabel_label, m_jzclabel_label, m_zqszlabel_label, m_zjkylabel_label,
        m_rqmczjlabel_label, m_rqmckyzjlabel_label, m_rqmczyzjlabel_label, m_zfzlabel_label,
        m_zrzfzlabel_label, m_rzyjlxlabel_label, m_rqfzlabel_label, m_rqyjlxlabel_label,
        m_qtfylabel_label, m_yqlxlabel_label, m_wcdbbllabel_label, m_bzjkylabel_label,
        m_sxzedlabel_label, m_dqsyedlabel_label;

private:
    std::vector<PanelLine> Lines() override;
    int Columns() const override { return 3; }
};
