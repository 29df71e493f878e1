// CKfFzglView: the debt management panel (query 235, function 3258), filled
// in three steps: the margin and customer values from 235, six debt values
// from the lending debt's 234, the available funds from the funds query 10.
// The maintenance ratio, total debt and available margin are drawn larger
// than the rest. See MarginPanel.h for what every panel shares.
//
// clang-format off
// Selector      Method
// ShowInfo:     ShowInfo (the answer of query 235)
// ShowInfo2:    ShowInfo2 (the answer of query 234)
// ShowInfo3:    ShowInfo3 (the answer of query 10)
// clang-format on
#pragma once

#include "trade/query/MarginPanel.h"

class CKfFzglView final : public CMarginPanel {
public:
    CKfFzglView();

    // m_wcdbblValue, m_zfzValue and m_bzjkyyeValue at 20 points, every
    // other label at 15.
    void SetCtlFont() override;
    void ShowInfo(const ParseRecv& parser);
    void ShowInfo2(const ParseRecv& parser);
    void ShowInfo3(const ParseRecv& parser);

    Label m_wcdbbllabel, m_zfzlabel, m_bzjkyyelabel, m_fxztlabel, m_xysxlabel, m_rzfzlabel,
        m_rqfzlabel, m_kyzjlabel, m_khzjlabel;
    Label m_wcdbblValue, m_zfzValue, m_bzjkyyeValue, m_fxztValue, m_xysxValue, m_rzfzValue,
        m_rqfzValue, m_kyzjValue, m_khzjValue;

private:
    std::vector<PanelLine> Lines() override;
    int Columns() const override { return 3; }
};
