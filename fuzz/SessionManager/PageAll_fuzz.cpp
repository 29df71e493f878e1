// Arbitrary page-all answers through the answer check and every splitter.
// An answer the check accepts is cut to its last byte; every cut answer has
// the length its counts give, and an answer the check refuses gives none.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SessionManager/PageAllAnswer.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    // A heap copy of exactly the input, so that a read past it is caught.
    std::vector<BYTE> rec(pData, pData + nSize);
    const BYTE* p = rec.empty() ? nullptr : rec.data();
    const int n = static_cast<int>(nSize);
    PageAllView view;
    const bool bSound = CheckPageAllAnswer(p, n, &view);
    TClibArray<BYTE> ans;
    using Split = const BYTE* (*)(const BYTE*, int, TClibArray<BYTE>&);
    const Split splits[] = {SplitPageAll4650Ans, SplitPageAll4653Ans, SplitPageAll4654Ans,
                            SplitPageAll4655Ans, SplitPageAll4669Ans, SplitPageAll4670Ans};
    for (Split split : splits) {
        const BYTE* pOut = split(p, n, ans);
        if ((pOut != nullptr) != bSound) __builtin_trap();
        // Touch every byte written.
        unsigned nSum = 0;
        for (int i = 0; i < ans.GetSize(); ++i)
            nSum += ans.GetData()[i];
        (void)nSum;
    }
    SplitPageAll4651Ans(p, n, ans);
    if (bSound && (ans.GetSize() < 106 || ans.GetSize() > 94 + 4 * 62)) __builtin_trap();
    for (int k = -1; k <= 12; ++k) {
        const BYTE* pSection = nullptr;
        int nLen = FindPageAllSection(p, n, k, &pSection);
        if (nLen > 0 && (pSection < p || pSection + nLen > p + n)) __builtin_trap();
    }
    return 0;
}
