#include "base/clib/ParamRecord.h"

#include <cstring>

namespace {

// The offset of the first field behind the size and the default flag.
constexpr UINT kHeaderSize = 5;

template <class TRecord>
void InitHeader(TRecord* pParam) {
    std::memset(pParam, 0, sizeof(TRecord));
    pParam->nSize = static_cast<int>(sizeof(TRecord));
    pParam->bDefault = 1;
}

// The bounded copy shared by the four kinds: the source's size field (when
// it is there at all) limited by the kind's size and by the bytes present.
template <class TRecord>
void CopyRecord(TRecord* pTarget, const void* pSource, UINT nSourceBytes,
                void (*pfnInit)(TRecord*)) {
    if (pTarget == nullptr || pTarget == pSource) return;
    pfnInit(pTarget);
    if (pSource == nullptr) return;
    UINT nLimit = nSourceBytes < sizeof(TRecord) ? nSourceBytes : sizeof(TRecord);
    if (nLimit < sizeof(int)) return;
    int nSize;
    std::memcpy(&nSize, pSource, sizeof(nSize));
    UINT n = static_cast<UINT>(nSize);
    if (n > nLimit) n = nLimit;
    std::memcpy(pTarget, pSource, n);
    pTarget->nSize = static_cast<int>(n);
}

}  // namespace

static_assert(offsetof(clibConnParam, nValue1) == kHeaderSize, "fields follow the header");

extern "C" void clibInitConnParam(clibConnParam* pParam) {
    if (pParam == nullptr) return;
    InitHeader(pParam);
    pParam->nValue1 = 102;
    pParam->nValue2 = 0;
    pParam->llValue1 = 15;
    pParam->llValue2 = -1;
    pParam->llValue3 = -1;
}

extern "C" void clibResetConnParam(clibConnParam* pParam) {
    clibInitConnParam(pParam);
}

extern "C" void clibInitTextParam(clibTextParam* pParam) {
    if (pParam != nullptr) InitHeader(pParam);
}

extern "C" void clibResetTextParam(clibTextParam* pParam) {
    clibInitTextParam(pParam);
}

extern "C" void clibInitPairParam(clibPairParam* pParam) {
    if (pParam == nullptr) return;
    InitHeader(pParam);
    pParam->nFirst = 1;
    pParam->nSecond = 1;
}

extern "C" void clibResetPairParam(clibPairParam* pParam) {
    clibInitPairParam(pParam);
}

extern "C" void clibInitWideParam(clibWideParam* pParam) {
    if (pParam == nullptr) return;
    InitHeader(pParam);
    pParam->llFirst = -1;
    pParam->llSecond = -1;
}

extern "C" void clibResetWideParam(clibWideParam* pParam) {
    clibInitWideParam(pParam);
}

extern "C" void clibSetTextParam(clibTextParam* pParam, const char* pszText) {
    if (pParam == nullptr) return;
    pParam->bDefault = 0;
    std::memset(pParam->szText, 0, sizeof(pParam->szText));
    if (pszText != nullptr) std::strncpy(pParam->szText, pszText, sizeof(pParam->szText) - 1);
}

extern "C" void clibSetPairParam(clibPairParam* pParam, int nFirst, int nSecond) {
    if (pParam == nullptr) return;
    pParam->bDefault = 0;
    pParam->nFirst = nFirst;
    pParam->nSecond = nSecond;
}

extern "C" void clibSetWideParam(clibWideParam* pParam, LONGLONG llFirst, LONGLONG llSecond) {
    if (pParam == nullptr) return;
    pParam->bDefault = 0;
    pParam->llFirst = llFirst;
    pParam->llSecond = llSecond;
}

extern "C" void clibCopyConnParamEx(clibConnParam* pTarget, const void* pSource,
                                    UINT nSourceBytes) {
    CopyRecord(pTarget, pSource, nSourceBytes, clibInitConnParam);
}

extern "C" void clibCopyTextParamEx(clibTextParam* pTarget, const void* pSource,
                                    UINT nSourceBytes) {
    if (pTarget == pSource) return;
    CopyRecord(pTarget, pSource, nSourceBytes, clibInitTextParam);
    // A source from outside may fill the field to its end: the text read from
    // the copy must still end inside the record.
    if (pTarget != nullptr) pTarget->szText[sizeof(pTarget->szText) - 1] = 0;
}

extern "C" void clibCopyPairParamEx(clibPairParam* pTarget, const void* pSource,
                                    UINT nSourceBytes) {
    CopyRecord(pTarget, pSource, nSourceBytes, clibInitPairParam);
}

extern "C" void clibCopyWideParamEx(clibWideParam* pTarget, const void* pSource,
                                    UINT nSourceBytes) {
    CopyRecord(pTarget, pSource, nSourceBytes, clibInitWideParam);
}

extern "C" void clibCopyConnParam(clibConnParam* pTarget, const clibConnParam* pSource) {
    clibCopyConnParamEx(pTarget, pSource, sizeof(clibConnParam));
}

extern "C" void clibCopyTextParam(clibTextParam* pTarget, const clibTextParam* pSource) {
    clibCopyTextParamEx(pTarget, pSource, sizeof(clibTextParam));
}

extern "C" void clibCopyPairParam(clibPairParam* pTarget, const clibPairParam* pSource) {
    clibCopyPairParamEx(pTarget, pSource, sizeof(clibPairParam));
}

extern "C" void clibCopyWideParam(clibWideParam* pTarget, const clibWideParam* pSource) {
    clibCopyWideParamEx(pTarget, pSource, sizeof(clibWideParam));
}
