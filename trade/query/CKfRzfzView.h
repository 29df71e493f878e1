// CKfRzfzView: the financing debt panel (query 233, function 3258, then the
// lending debt's 234 for the unpaid interest). See MarginPanel.h for what
// every panel shares.
//
// clang-format off
// Selector      Method
// ShowInfo:     ShowInfo (the answer of query 233)
// ShowInfo2:    ShowInfo2 (the answer of query 234)
// clang-format on
#pragma once

#include "trade/query/MarginPanel.h"

class CKfRzfzView final : public CMarginPanel {
public:
    CKfRzfzView();

    // All ten labels at 15 points.
    void SetCtlFont() override;
    void ShowInfo(const ParseRecv& parser);
    void ShowInfo2(const ParseRecv& parser);

    Label m_rzbjlabel, m_syrzedlabel, m_rzwfxflabel, m_zqjzlxlabel, m_rzxysxlabel;
    Label m_rzbjValue, m_syrzedValue, m_rzwfxfValue, m_zqjzlxValue, m_rzxysxValue;

private:
    std::vector<PanelLine> Lines() override;
};
