// Test support for the engine interface: user formula records with the texts
// they point to, and calculations run end to end through CreateIndexCalc and
// CalcByIndex with the stub host.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "formula/FormulaProtect.h"
#include "formula/MainCalcInterface.h"

struct ParamDef {
    const char* pszName;
    float fMin, fMax, fStep, fDefault;
};

// A record as the formula editor hands it to AddUserFormula. The texts live
// in the object; it is not movable once made.
class UserFormula {
public:
    UserFormula(const char* pszCode, std::string text, std::vector<ParamDef> params = {},
                const char* pszPassword = nullptr)
        : m_text(std::move(text)) {
        std::strncpy(m_record.acCode, pszCode, sizeof(m_record.acCode) - 1);
        std::strcpy(m_record.acName, "user");
        m_record.lpszDefTxt = m_text.data();
        for (size_t k = 0; k < params.size(); ++k) {
            tag_ParaInfo& para = m_record.aPara[k];
            std::strncpy(para.acParaName, params[k].pszName, kFmlNameBytes - 1);
            para.nMin = params[k].fMin;
            para.nMax = params[k].fMax;
            para.nStep = params[k].fStep;
            para.nDefault = params[k].fDefault;
            for (int i = 0; i < kFmlPeriodKinds; ++i)
                para.afValue[i] = params[k].fDefault;
        }
        m_record.nParaNum = static_cast<uint8_t>(params.size());
        if (pszPassword != nullptr) {
            m_record.nDelStatus |= kFmlFlagProtected;
            FmlSealPassword(m_record.lpszPassword, pszPassword);
        }
    }
    ~UserFormula() { FmlReleaseProgram(&m_record); }
    UserFormula(const UserFormula&) = delete;
    UserFormula& operator=(const UserFormula&) = delete;

    tag_INDEXINFO* Get() { return &m_record; }
    void SetHelp(std::string help) {
        m_help = std::move(help);
        m_record.lpszHelp = m_help.data();
    }

private:
    tag_INDEXINFO m_record{};
    std::string m_text, m_help;
};

// Runs formula nIndex of group 0 through a calculation object of the
// interface over the bars (day period), with nLines host buffers.
inline CalcRun RunThrough(CMainCalcInterface& engine, int nIndex,
                          const std::vector<tag_BarRecord>& bars, int nLines = 4) {
    CCalcBase* pCalc = engine.CreateIndexCalc(1);
    CalcRun run;
    if (pCalc == nullptr) return run;
    std::vector<HostBarRecord> host = ToHost(bars);
    pCalc->SetData("600000", 1, 4, host.data(), static_cast<int32_t>(host.size()), 0);
    std::vector<float*> buffers;
    float* apOutputs[kFmlMaxLines] = {};
    for (int i = 0; i < nLines; ++i) {
        apOutputs[i] = pCalc->AllocResult(static_cast<int32_t>(bars.size()));
        buffers.push_back(apOutputs[i]);
    }
    run.nResult = pCalc->CalcByIndex(0, nIndex, apOutputs, 0);
    for (float* p : buffers) {
        run.lines.emplace_back(p, p + FmlSeriesFloats(bars.size()));
        pCalc->FreeResult(p);
    }
    engine.ReleaseIndexCalc(&pCalc);
    return run;
}

// Closes of a smooth walk with some noise.
inline std::vector<float> Closes(size_t n) {
    std::vector<float> closes;
    float f = 20.0f;
    for (size_t i = 0; i < n; ++i) {
        f += static_cast<float>((i * 7919) % 13) / 13.0f - 0.45f;
        closes.push_back(f);
    }
    return closes;
}

inline std::vector<float> ReferenceEma(const std::vector<float>& x, int n) {
    std::vector<float> y(x.size());
    y[0] = x[0];
    for (size_t i = 1; i < x.size(); ++i)
        y[i] = (y[i - 1] * static_cast<float>(n - 1) + 2.0f * x[i]) / static_cast<float>(n + 1);
    return y;
}

inline std::vector<float> ReferenceMa(const std::vector<float>& x, int n) {
    std::vector<float> y(x.size(), FmlInvalidValue());
    for (size_t i = static_cast<size_t>(n) - 1; i < x.size(); ++i) {
        float fSum = 0.0f;
        for (int k = 0; k < n; ++k)
            fSum += x[i - static_cast<size_t>(k)];
        y[i] = fSum / static_cast<float>(n);
    }
    return y;
}
