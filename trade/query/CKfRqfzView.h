// CKfRqfzView: the securities-lending debt panel (query 234, function 3218,
// then the financing debt's 233 for the quota figures). Field 1197 is shown
// twice, once from each answer. See MarginPanel.h for what every panel
// shares.
//
// clang-format off
// Selector      Method
// ShowInfo:     ShowInfo (the answer of query 234)
// ShowInfo2:    ShowInfo2 (the answer of query 233)
// clang-format on
#pragma once

#include "trade/query/MarginPanel.h"

class CKfRqfzView final : public CMarginPanel {
public:
    CKfRqfzView();

    // All twelve labels at 15 points.
    void SetCtlFont() override;
    void ShowInfo(const ParseRecv& parser);
    void ShowInfo2(const ParseRecv& parser);

    Label m_ckrqszlabel, m_rqwfxflabel, m_rqmcsyzjlabel, m_rqxysxlabel, m_syrqedlabel,
        m_zqjzfylabel;
    Label m_ckrqszValue, m_rqwfxfValue, m_rqmcsyzjValue, m_rqxysxValue, m_syrqedValue,
        m_zqjzfyValue;

private:
    std::vector<PanelLine> Lines() override;
};
