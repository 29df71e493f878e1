// Compiles arbitrary formula texts. The first byte chooses the group and
// whether the formula counts as user-made; the rest is the text. A few
// formulas stand in group 0 so that references, output lines and cycles
// are reached, the compiled formula itself among them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "formula/FormulaGroups.h"
#include "formula/FormulaRefs.h"
#include "formula/SuperAnaly.h"
#include "formula/TextPool.h"
#include "fuzz/formula/FuzzFormulas.h"

namespace {

struct Formulas : TFuzzFormulas<6> {
    std::unique_ptr<SuperAnaly> pCompiler{new SuperAnaly};

    Formulas() {
        Set(0, "SAR", nullptr, kFmlFlagNative | kFmlFlagNameMayBeFunc);
        aRecords[0].nLineNum = 1;
        std::strcpy(aRecords[0].aLine[0].acName, "SAR");
        Set(1, "KDJ",
            "RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;K:SMA(RSV,M,1);D:SMA(K,M,1);J:3*K-2*D;",
            kFmlFlagNameMayBeFunc);
        Set(2, "CY1", "X:CY2;", 0);
        Set(3, "CY2", "Y:CY1+1;", 0);
        Set(4, "BIAS-QL", "BIAS:(C-MA(C,N))/MA(C,N)*100;", kFmlFlagUserMade);
        Set(5, "FZ", "", 0);
        Publish();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Formulas s_formulas;
    if (size == 0) return 0;
    uint8_t nControl = data[0];
    tag_INDEXINFO& record = s_formulas.aRecords[5];
    s_formulas.SetText(5, data + 1, size - 1);
    record.nSet = nControl % kFmlGroupCount;
    record.nDelStatus = (nControl & 0x08) ? uint32_t{kFmlFlagUserMade} : 0u;
    SuperAnaly& compiler = *s_formulas.pCompiler;
    compiler.Compile(&record);
    // An error's place is a span of the text as written.
    int nPos = compiler.GetErrorPos();
    int nLen = compiler.GetErrorLen();
    if (nPos < 0 || nLen < 0 || nPos + nLen > static_cast<int>(s_formulas.astrTexts[5].size()))
        __builtin_trap();
    if (FmlTextPool().GetCount() > kFuzzPoolTextsKept) FmlTextPool().Destroy();
    // Every compile leaves the stacks as it found them.
    if (FmlVisitingDepth() != 0 || FmlCompilingDepth() != 0) __builtin_trap();
    return 0;
}
