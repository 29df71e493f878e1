// The caption tests' chart: the drawing fixture with a cross-hair window,
// panes chosen by formula code, and the texts of a row of value labels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/EQimCrossView.h"

// n day bars from 2024-01-01 whose prices cycle over seven steps.
inline std::vector<Analyse_Unit> CaptionDays(int n, float fVol = 1000) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float p = 10.0F + static_cast<float>(i % 7) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20240101 + i, p, p + 0.3F, p - 0.2F, p + 0.1F, fVol));
    }
    return bars;
}

// The text's width in the system font as the headless measurer gives it.
inline double CaptionWidth(const std::string& text, float fSize, bool bBold = false) {
    if (text.empty()) return 0;
    const tk::CFontDesc f = bBold ? tk::BoldSystemFont(fSize) : tk::SystemFont(fSize);
    return QimNSString::sizeWithMyFont(text, &f, 0).width;
}

class FxtCaptionFixture : public FxtDrawTest {
protected:
    void SetUp() override {
        FxtDrawTest::SetUp();
        cross = AttachCross();
        view->drawWidth = 791;
        view->m_bnotitleflag = false;
    }
    void TearDown() override {
        view->fxtCross = nullptr;
        cross = nullptr;
        FxtDrawTest::TearDown();
    }
    int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        return p ? p->nIndexNo : -1;
    }
    // Pane 0 (main), 1 (volume) or 2 (bottom) shows the formula.
    void Pane(int32_t nPane, const char* pszCode) {
        const int32_t n = IndexOf(pszCode);
        ASSERT_GE(n, 0) << pszCode;
        int32_t* apIndex[] = {&view->m_ntopzbindex, &view->m_nmidzbindex, &view->m_nbotzbindex};
        *apIndex[nPane] = n;
        view->m_zbcaptions[static_cast<size_t>(nPane)] = pszCode;
    }
    // The row's texts up to the last that is not empty.
    std::vector<std::string> Texts(const std::array<tk::TRef<NSLabelEx>, 16>& row) const {
        std::vector<std::string> out;
        for (const auto& p : row)
            out.push_back(p->text());
        while (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    }
    tk::CColor Kp() const { return C(Cfg().HQ_KPCOLOR); }
    tk::CColor Kn() const { return C(Cfg().HQ_KNCOLOR); }
    tk::CColor Level() const { return C(Cfg().HQ_LEVELCOLOR); }

    tk::TRef<EQimCrossView> cross;
};
