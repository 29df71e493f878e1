#include "crypto/symmetric/Sm4.h"

#include <cstring>

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"

namespace {

constexpr BYTE kSm4SBox[256] = {
    0xD6, 0x90, 0xE9, 0xFE, 0xCC, 0xE1, 0x3D, 0xB7, 0x16, 0xB6, 0x14, 0xC2, 0x28, 0xFB, 0x2C, 0x05,
    0x2B, 0x67, 0x9A, 0x76, 0x2A, 0xBE, 0x04, 0xC3, 0xAA, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9C, 0x42, 0x50, 0xF4, 0x91, 0xEF, 0x98, 0x7A, 0x33, 0x54, 0x0B, 0x43, 0xED, 0xCF, 0xAC, 0x62,
    0xE4, 0xB3, 0x1C, 0xA9, 0xC9, 0x08, 0xE8, 0x95, 0x80, 0xDF, 0x94, 0xFA, 0x75, 0x8F, 0x3F, 0xA6,
    0x47, 0x07, 0xA7, 0xFC, 0xF3, 0x73, 0x17, 0xBA, 0x83, 0x59, 0x3C, 0x19, 0xE6, 0x85, 0x4F, 0xA8,
    0x68, 0x6B, 0x81, 0xB2, 0x71, 0x64, 0xDA, 0x8B, 0xF8, 0xEB, 0x0F, 0x4B, 0x70, 0x56, 0x9D, 0x35,
    0x1E, 0x24, 0x0E, 0x5E, 0x63, 0x58, 0xD1, 0xA2, 0x25, 0x22, 0x7C, 0x3B, 0x01, 0x21, 0x78, 0x87,
    0xD4, 0x00, 0x46, 0x57, 0x9F, 0xD3, 0x27, 0x52, 0x4C, 0x36, 0x02, 0xE7, 0xA0, 0xC4, 0xC8, 0x9E,
    0xEA, 0xBF, 0x8A, 0xD2, 0x40, 0xC7, 0x38, 0xB5, 0xA3, 0xF7, 0xF2, 0xCE, 0xF9, 0x61, 0x15, 0xA1,
    0xE0, 0xAE, 0x5D, 0xA4, 0x9B, 0x34, 0x1A, 0x55, 0xAD, 0x93, 0x32, 0x30, 0xF5, 0x8C, 0xB1, 0xE3,
    0x1D, 0xF6, 0xE2, 0x2E, 0x82, 0x66, 0xCA, 0x60, 0xC0, 0x29, 0x23, 0xAB, 0x0D, 0x53, 0x4E, 0x6F,
    0xD5, 0xDB, 0x37, 0x45, 0xDE, 0xFD, 0x8E, 0x2F, 0x03, 0xFF, 0x6A, 0x72, 0x6D, 0x6C, 0x5B, 0x51,
    0x8D, 0x1B, 0xAF, 0x92, 0xBB, 0xDD, 0xBC, 0x7F, 0x11, 0xD9, 0x5C, 0x41, 0x1F, 0x10, 0x5A, 0xD8,
    0x0A, 0xC1, 0x31, 0x88, 0xA5, 0xCD, 0x7B, 0xBD, 0x2D, 0x74, 0xD0, 0x12, 0xB8, 0xE5, 0xB4, 0xB0,
    0x89, 0x69, 0x97, 0x4A, 0x0C, 0x96, 0x77, 0x7E, 0x65, 0xB9, 0xF1, 0x09, 0xC5, 0x6E, 0xC6, 0x84,
    0x18, 0xF0, 0x7D, 0xEC, 0x3A, 0xDC, 0x4D, 0x20, 0x79, 0xEE, 0x5F, 0x3E, 0xD7, 0xCB, 0x39, 0x48,
};

constexpr DWORD kFk[4] = {0xA3B1BAC6u, 0x56AA3350u, 0x677D9197u, 0xB27022DCu};

constexpr DWORD Rotl(DWORD x, int n) {
    return (x << n) | (x >> (32 - n));
}

// The fixed parameters CK: byte j of CK[i] is (4i + j) * 7 mod 256.
struct CkTable {
    DWORD a[kSm4Rounds];
};

constexpr CkTable MakeCk() {
    CkTable t{};
    for (int i = 0; i < kSm4Rounds; ++i) {
        DWORD v = 0;
        for (int j = 0; j < 4; ++j)
            v = (v << 8) | static_cast<DWORD>(((4 * i + j) * 7) & 0xFF);
        t.a[i] = v;
    }
    return t;
}

constexpr CkTable kCk = MakeCk();

// The round function's S-box layer combined with its linear transform L,
// one table per byte position.
struct RoundTables {
    DWORD a[4][256];
};

constexpr RoundTables MakeRoundTables() {
    RoundTables t{};
    for (int x = 0; x < 256; ++x) {
        DWORD b = static_cast<DWORD>(kSm4SBox[x]) << 24;
        DWORD l = b ^ Rotl(b, 2) ^ Rotl(b, 10) ^ Rotl(b, 18) ^ Rotl(b, 24);
        for (int k = 0; k < 4; ++k)
            t.a[k][x] = k == 0 ? l : (l >> (8 * k)) | (l << (32 - 8 * k));
    }
    return t;
}

constexpr RoundTables kRound = MakeRoundTables();

inline DWORD RoundT(DWORD x) {
    return kRound.a[0][x >> 24] ^ kRound.a[1][(x >> 16) & 0xFF] ^ kRound.a[2][(x >> 8) & 0xFF] ^
           kRound.a[3][x & 0xFF];
}

// The key schedule's transform: the S-box layer and L'.
inline DWORD KeyT(DWORD x) {
    DWORD b = (static_cast<DWORD>(kSm4SBox[x >> 24]) << 24) |
              (static_cast<DWORD>(kSm4SBox[(x >> 16) & 0xFF]) << 16) |
              (static_cast<DWORD>(kSm4SBox[(x >> 8) & 0xFF]) << 8) | kSm4SBox[x & 0xFF];
    return b ^ Rotl(b, 13) ^ Rotl(b, 23);
}

inline void CryptBlock(const BYTE* pIn, BYTE* pOut, const DWORD* rk) {
    DWORD x0 = crypto::LoadLe32(pIn), x1 = crypto::LoadLe32(pIn + 4);
    DWORD x2 = crypto::LoadLe32(pIn + 8), x3 = crypto::LoadLe32(pIn + 12);
    for (int i = 0; i < kSm4Rounds; i += 4) {
        x0 ^= RoundT(x1 ^ x2 ^ x3 ^ rk[i]);
        x1 ^= RoundT(x2 ^ x3 ^ x0 ^ rk[i + 1]);
        x2 ^= RoundT(x3 ^ x0 ^ x1 ^ rk[i + 2]);
        x3 ^= RoundT(x0 ^ x1 ^ x2 ^ rk[i + 3]);
    }
    // The reverse transform R.
    crypto::StoreLe32(pOut, x3);
    crypto::StoreLe32(pOut + 4, x2);
    crypto::StoreLe32(pOut + 8, x1);
    crypto::StoreLe32(pOut + 12, x0);
}

}  // namespace

void Sm4SetKey(const BYTE* pKey, DWORD* pEncryptKeys, DWORD* pDecryptKeys) {
    DWORD k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = crypto::LoadLe32(pKey + 4 * i) ^ kFk[i];
    for (int i = 0; i < kSm4Rounds; ++i) {
        DWORD rk = k[i & 3] ^ KeyT(k[(i + 1) & 3] ^ k[(i + 2) & 3] ^ k[(i + 3) & 3] ^ kCk.a[i]);
        k[i & 3] = rk;
        pEncryptKeys[i] = rk;
        pDecryptKeys[kSm4Rounds - 1 - i] = rk;
    }
    crypto::WipeBytes(k, sizeof(k));
}

BYTE* Sm4CryptBlocks(BYTE* pData, size_t nLength, const DWORD* pRoundKeys) {
    if (pData == nullptr) return nullptr;
    for (size_t i = 0; i + kSm4Block <= nLength; i += kSm4Block) {
        CryptBlock(pData + i, pData + i, pRoundKeys);
    }
    return pData;
}

bool Sm4SelfTest() {
    // The standard's key and plain text 0123456789ABCDEFFEDCBA9876543210 and
    // its cipher text, each word least significant byte first.
    static const BYTE kKey[kSm4Block] = {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89,
                                         0x98, 0xBA, 0xDC, 0xFE, 0x10, 0x32, 0x54, 0x76};
    static const BYTE kCipher[kSm4Block] = {0x34, 0xDF, 0x1E, 0x68, 0x5E, 0x96, 0x06, 0xD2,
                                            0x4F, 0xE9, 0xB3, 0x86, 0x46, 0x42, 0x6E, 0x53};
    DWORD enc[kSm4Rounds], dec[kSm4Rounds];
    Sm4SetKey(kKey, enc, dec);
    BYTE block[kSm4Block];
    std::memcpy(block, kKey, sizeof(block));
    Sm4CryptBlocks(block, sizeof(block), enc);
    bool bOk = std::memcmp(block, kCipher, sizeof(block)) == 0;
    Sm4DecryptBlocks(block, sizeof(block), dec);
    return bOk && std::memcmp(block, kKey, sizeof(block)) == 0;
}

TSM4::TSM4(const BYTE* pKey, int nLength) {
    BYTE abyKey[kSm4KeyArea] = {0};
    if (pKey != nullptr && nLength > 0) {
        std::memcpy(abyKey, pKey,
                    static_cast<size_t>(nLength < kSm4KeyArea ? nLength : kSm4KeyArea));
    }
    Sm4SetKey(abyKey, m_aEncryptKeys, m_aDecryptKeys);
    crypto::WipeBytes(abyKey, sizeof(abyKey));
}

void TSM4::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (pSrc != pDst) std::memmove(pDst, pSrc, kSm4Block);
    Sm4CryptBlocks(pDst, kSm4Block, m_aEncryptKeys);
}

void TSM4::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (pSrc != pDst) std::memmove(pDst, pSrc, kSm4Block);
    Sm4CryptBlocks(pDst, kSm4Block, m_aDecryptKeys);
}

namespace {

void CryptSm4Blocks(void* pRoundKeys, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    const DWORD* pKeys = static_cast<const DWORD*>(pRoundKeys);
    for (size_t i = 0; i < nBlocks; ++i, pSrc += kSm4Block, pDst += kSm4Block) {
        CryptBlock(pSrc, pDst, pKeys);
    }
}

}  // namespace

int TSM4::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(m_aEncryptKeys, CryptSm4Blocks, kSm4Block, pData, nLength, pOut,
                               nCapacity);
}

int TSM4::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(m_aDecryptKeys, CryptSm4Blocks, kSm4Block, pData, nLength, pOut,
                               nCapacity);
}

TSM4::~TSM4() {
    crypto::WipeBytes(m_aEncryptKeys, sizeof(m_aEncryptKeys));
    crypto::WipeBytes(m_aDecryptKeys, sizeof(m_aDecryptKeys));
}
