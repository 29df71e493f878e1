#include "crypto/symmetric/AlgoBase.h"

void THashModule::CalculateDigest(BYTE* pDigest, const BYTE* pData, UINT nLength) {
    Update(pData, nLength);
    Final(pDigest);
}
