// Arbitrary bytes as a user formula's dictionary form (JSON text, the form
// pages hand in) read into the engine's record, and as a record image read
// back into the dictionary form. Every name read in must end in a zero
// within its field, and the dictionary form of a record must read back into
// the same names, numbers and parameters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "SessionManager/bridge/BridgeText.h"
#include "formula/FormulaTypes.h"
#include "platform/Value.h"
#include "ui/quote/hub/QimCore.h"

namespace {

bool Terminated(const char* pField, size_t nField) {
    return std::memchr(pField, 0, nField) != nullptr;
}

void Check(bool bOk) {
    if (!bOk) std::abort();
}

// Fields the dictionary form carries in and out (the formula text is left
// out: its line-break rules are not idempotent by design).
bool SameImported(const tag_INDEXINFO& a, const tag_INDEXINFO& b) {
    if (std::memcmp(a.acCode, b.acCode, sizeof(a.acCode)) != 0 ||
        std::memcmp(a.acName, b.acName, sizeof(a.acName)) != 0 || a.nParaNum != b.nParaNum ||
        a.nSet != b.nSet || a.nType != b.nType || a.nDrawMode != b.nDrawMode ||
        a.nDelStatus != b.nDelStatus || a.nIndexNo != b.nIndexNo) {
        return false;
    }
    const int nParas = a.nParaNum < kFmlMaxParams ? a.nParaNum : kFmlMaxParams;
    for (int i = 0; i < nParas; ++i) {
        // Name and the four numbers, compared as bytes (NaN included).
        if (std::memcmp(&a.aPara[i], &b.aPara[i],
                        sizeof(a.aPara[i].acParaName) + 4 * sizeof(float)) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    auto pRecord = std::make_unique<tag_INDEXINFO>();

    // A record image: the dictionary form reads every field within its width.
    if (size >= sizeof(tag_INDEXINFO)) {
        std::memcpy(pRecord.get(), data, sizeof(tag_INDEXINFO));
        pRecord->lpszDefTxt = nullptr;
        pRecord->lpszParaTxt = nullptr;
        pRecord->pProgram = nullptr;
        pRecord->lpszHelp = nullptr;
        platform::CValue dict = QimCore::GsDictOf(pRecord.get());
        Check(dict.IsDictionary());
        return 0;
    }

    const platform::CValue dict =
        qim::bridge::JsonTextToValue(std::string(reinterpret_cast<const char*>(data), size));
    std::string text;
    std::string help;
    if (!QimCore::ReadGsDict(dict, pRecord.get(), &text, &help)) return 0;
    Check(Terminated(pRecord->acCode, sizeof(pRecord->acCode)));
    Check(Terminated(pRecord->acName, sizeof(pRecord->acName)));
    for (const tag_ParaInfo& para : pRecord->aPara)
        Check(Terminated(para.acParaName, sizeof(para.acParaName)));
    Check(pRecord->nIndexNo == -1);

    auto pAgain = std::make_unique<tag_INDEXINFO>();
    std::string text2;
    std::string help2;
    Check(QimCore::ReadGsDict(QimCore::GsDictOf(pRecord.get()), pAgain.get(), &text2, &help2));
    Check(SameImported(*pRecord, *pAgain));
    Check(help == help2);
    return 0;
}
