// Explains arbitrary formula texts through the engine interface, whose
// group 0 holds the built-in formulas.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "formula/MainCalcInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMainCalcInterface s_engine;
    std::string strText(reinterpret_cast<const char*>(data), size);
    const char* psz = s_engine.ExplainFormula(strText.c_str());
    // A text of the working size or more has no explanation.
    if (psz != nullptr && std::strlen(strText.c_str()) >= kFmlExplainWorkSize) __builtin_trap();
    return 0;
}
