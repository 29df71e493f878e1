#include "crypto/symmetric/Md2.h"

#include <cstring>

namespace {

// The substitution of RFC 1319, a permutation of 0-255 from the digits of pi.
constexpr BYTE kPiSubst[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,
    243, 192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212,
    224, 22,  103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160,
    251, 245, 142, 187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137,
    11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151,
    3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184,
    56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100,
    113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246,
    28,  70,  97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249,
    206, 186, 197, 234, 38,  44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129,
    77,  82,  106, 220, 55,  200, 108, 193, 171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120,
    136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254, 59,  0,   29,  57,  242, 239, 183, 14,
    102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,  80,  180, 143, 237, 31,
    26,  219, 153, 141, 51,  159, 17,  131, 20,
};

constexpr int kBlock = 16;
constexpr int kChecksum = 48;

}  // namespace

TMD2::TMD2() : m_nBufferLength(sizeof(m_abyBuffer)), m_nCount(0) {
    std::memset(m_abyBuffer, 0, sizeof(m_abyBuffer));
}

void TMD2::ProcessBlock() {
    BYTE* x = m_abyBuffer;
    BYTE* c = m_abyBuffer + kChecksum;
    for (int j = 0; j < kBlock; ++j)
        x[2 * kBlock + j] = x[kBlock + j] ^ x[j];
    BYTE l = c[kBlock - 1];
    for (int j = 0; j < kBlock; ++j) {
        c[j] ^= kPiSubst[x[kBlock + j] ^ l];
        l = c[j];
    }
    unsigned t = 0;
    for (int nRound = 0; nRound < 18; ++nRound) {
        for (int k = 0; k < 3 * kBlock; ++k) {
            x[k] ^= kPiSubst[t];
            t = x[k];
        }
        t = (t + nRound) & 0xFF;
    }
}

void TMD2::Update(const BYTE* pData, UINT nLength) {
    if (pData == nullptr) return;
    while (nLength > 0) {
        UINT nTake = static_cast<UINT>(kBlock - m_nCount);
        if (nTake > nLength) nTake = nLength;
        std::memcpy(m_abyBuffer + kBlock + m_nCount, pData, nTake);
        m_nCount += static_cast<int>(nTake);
        pData += nTake;
        nLength -= nTake;
        if (m_nCount == kBlock) {
            ProcessBlock();
            m_nCount = 0;
        }
    }
}

void TMD2::Final(BYTE* pDigest) {
    BYTE byPad = static_cast<BYTE>(kBlock - m_nCount);
    std::memset(m_abyBuffer + kBlock + m_nCount, byPad, byPad);
    ProcessBlock();
    std::memcpy(m_abyBuffer + kBlock, m_abyBuffer + kChecksum, kBlock);
    ProcessBlock();
    if (pDigest != nullptr) std::memcpy(pDigest, m_abyBuffer, kMd2DigestSize);
    std::memset(m_abyBuffer, 0, static_cast<size_t>(m_nBufferLength));
    m_nCount = 0;
}
