/*
 * Supplies the MD5 start values, block compression and finish for the iterated-hash base.
 * HashBlock folds one block into m_pDigest; Final pads the last block, adds the bit count, writes
 * the digest and calls Init, so the object can start a new message.
 */
#include "crypto/symmetric/Md5.h"

#include <cstring>

#include "base/clib/Md5.h"
#include "crypto/symmetric/ByteOrder.h"

namespace {

constexpr UINT kBlockSize = 64;
constexpr UINT kBitCountOffset = 56;  // where the two bit-count words go

}  // namespace

TMD5::TMD5() : TIteratedHash<unsigned int>(kBlockSize, kMd5DigestSize) {
    Init();
}

void TMD5::Init() {
    m_nCountLo = m_nCountHi = 0;
    if (m_pDigest == nullptr) return;
    m_pDigest[0] = 0x67452301u;
    m_pDigest[1] = 0xEFCDAB89u;
    m_pDigest[2] = 0x98BADCFEu;
    m_pDigest[3] = 0x10325476u;
}

void TMD5::HashBlock(const BYTE* pBlock) {
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = crypto::LoadBe32(pBlock + 4 * i);
    clibMD5TransformWords(m_pDigest, x);
}

void TMD5::Final(BYTE* pDigest) {
    if (!IsReady()) {
        if (pDigest != nullptr) std::memset(pDigest, 0, kMd5DigestSize);
        return;
    }
    PadLastBlock(kBitCountOffset, 0x80);
    DWORD x[16];
    for (int i = 0; i < 14; ++i)
        x[i] = crypto::LoadBe32(m_pData + 4 * i);
    // The counts enter as whole words, low half first, without a byte-order load. A message under
    // 2^32 bits leaves x[15] zero.
    x[14] = m_nCountLo;
    x[15] = m_nCountHi;
    clibMD5TransformWords(m_pDigest, x);
    if (pDigest != nullptr) {
        for (int i = 0; i < 4; ++i)
            crypto::StoreBe32(pDigest + 4 * i, m_pDigest[i]);
    }
    Init();
}
