// The actions of the indicator list: what its cells, its "+ 新建指标"
// strip and the formula editor ask of the selection panel. Not owned by
// the callers. Main thread only.
#pragma once

#include <cstdint>

class QimFxtZbDelegate {
public:
    // The actions of the common-list edit.
    static constexpr int32_t kAddToCommon = 3;
    static constexpr int32_t kRemoveFromCommon = 4;

    virtual ~QimFxtZbDelegate() = default;
    virtual void OnClickNewGs() = 0;
    virtual void OnModifyGs(int32_t nFormula) = 0;
    virtual void OnClickGsParam(int32_t nFormula) = 0;
    virtual void OnClickFxtZb(int32_t nFormula, int32_t nAction) = 0;
    virtual void SetReloadFlag(bool bFlag) = 0;
    virtual bool GetReloadFlag() = 0;
    // Reloads the list; NO also has the chart recompute.
    virtual void Reload(bool bNewFormula) = 0;
    virtual void OnDelYhzb(int32_t nFormula) = 0;
    virtual bool GetMainZbflag() = 0;
};
