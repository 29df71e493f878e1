#include "formula/FormulaTypes.h"

#include <cstdlib>

tag_FormulaProgram* FmlAllocProgram(int nNodes) {
    if (nNodes < 0) return nullptr;
    size_t nBytes =
        sizeof(tag_FormulaProgram) + static_cast<size_t>(nNodes) * sizeof(tag_FormulaNode);
    auto* pProgram = static_cast<tag_FormulaProgram*>(std::calloc(1, nBytes));
    if (pProgram != nullptr) pProgram->nNodeCount = nNodes;
    return pProgram;
}

void FmlFreeProgram(tag_FormulaProgram* pProgram) {
    std::free(pProgram);
}

void FmlReleaseProgram(tag_INDEXINFO* pRecord) {
    if (pRecord == nullptr) return;
    FmlFreeProgram(pRecord->pProgram);
    pRecord->pProgram = nullptr;
}
