/*
 * Turns a type number and key bytes into one owned block-cipher object and passes buffer and block
 * operations on to it. SetCipherType stores the number and drops the object, SetKey builds a new
 * one for that number, and the later calls read both. A non-null m_pCipher was therefore built for
 * the current m_nType, and the downcasts that select the buffer operations rest on this. Without
 * an object the operations return 0 or false.
 */
#include "crypto/symmetric/SessionRender.h"

#include <cstring>
#include <new>

#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/Idea.h"
#include "crypto/symmetric/Rc2.h"
#include "crypto/symmetric/Rc5.h"
#include "crypto/symmetric/Rc6.h"
#include "crypto/symmetric/Sm4.h"

namespace {

// The values index kCipherNames, and GetKeyLength treats kTypeRc2 to kTypeRc6 as one run, so a
// number cannot be changed here alone.
enum {
    kTypeRc2 = 0,
    kTypeRc2Alias = 1,
    kTypeRc5 = 2,
    kTypeRc6 = 3,
    kTypeIdea = 4,
    kTypeDes3 = 5,
    kTypeDes2 = 6,
    kTypeDes1 = 7,
    kTypeDes0 = 8,
    kTypeBlowfish = 9,
    kTypeSm4 = 10,
};

constexpr int kRc2EffectiveBits = 1024;
constexpr int kRc5Rounds = 12;
constexpr int kRc6Rounds = 20;

// The array size is fixed by kCipherTypeCount, so an entry left out still compiles and leaves a
// null pointer at the end.
const char* const kCipherNames[kCipherTypeCount] = {
    "RC2"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // RC2加密算法
    "RC4"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // RC4加密算法
    "RC5"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // RC5加密算法
    "RC6"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // RC6加密算法
    "IDEA"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // IDEA加密算法
    "D3DES"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // D3DES加密算法
    "D2DES"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // D2DES加密算法
    "DDES"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // DDES加密算法
    "DES"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // DES加密算法
    "BLOWFIS"
    "\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8",  // BLOWFIS加密算法
    "SM4"
    "\xcb\xe3\xb7\xa8",  // SM4算法
};

const char kRenderOtherName[] = "\xc6\xe4\xcb\xfc\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8";  // 其它加密算法

// Null stands for an unknown type, a refused key and a failed nothrow allocation alike, so SetKey
// needs a single test. The caller owns the object.
TBlockTransformation* MakeCipher(int nType, const BYTE* pKey, int nLength) {
    static const BYTE kNoKey[kIdeaKeyBytes] = {0};
    // A null key becomes a valid pointer with length 0, whatever length came with it. IDEA is then
    // refused by its own length test.
    if (pKey == nullptr) {
        pKey = kNoKey;
        nLength = 0;
    }
    switch (nType) {
        case kTypeRc2:
        case kTypeRc2Alias:
            // Bytes past kRc2MaxKey are ignored and a negative length becomes 0, so TRC2 gets a
            // count from 0 to that limit.
            if (nLength > kRc2MaxKey) nLength = kRc2MaxKey;
            if (nLength < 0) nLength = 0;
            return new (std::nothrow) TRC2(pKey, nLength, kRc2EffectiveBits);
        case kTypeRc5:
            return new (std::nothrow) TRC5(pKey, nLength, kRc5Rounds);
        case kTypeRc6:
            return new (std::nothrow) TRC6(pKey, nLength, kRc6Rounds);
        case kTypeIdea:
            // IDEA reads a key of fixed length: a shorter one is refused.
            if (nLength < kIdeaKeyBytes) return nullptr;
            return new (std::nothrow) TIDEA(pKey);
        case kTypeDes3:
            return new (std::nothrow) T3DES(kDesModeThreeKeyTriple, pKey, nLength);
        case kTypeDes2:
            return new (std::nothrow) T3DES(kDesModeTwoKeyTriple, pKey, nLength);
        case kTypeDes1:
            return new (std::nothrow) T3DES(kDesModeOneKeyTriple, pKey, nLength);
        case kTypeDes0:
            return new (std::nothrow) T3DES(kDesModeSingle, pKey, nLength);
        case kTypeBlowfish:
            return new (std::nothrow) TBLOWFIS(pKey, nLength);
        case kTypeSm4:
            return new (std::nothrow) TSM4(pKey, nLength);
        default:
            return nullptr;
    }
}

}  // namespace

TSessionRender::TSessionRender() : m_nType(0), m_pCipher(nullptr) {
    m_szKey[0] = '\0';
}

TSessionRender::~TSessionRender() {
    delete m_pCipher;
    m_pCipher = nullptr;
    crypto::WipeBytes(m_szKey, sizeof(m_szKey));
}

bool TSessionRender::SetCipherType(int nType) {
    // The object must go together with the old number: after a change from 9 to 10, a surviving
    // TBLOWFIS would be cast to TSM4 in WithCipherClass.
    delete m_pCipher;
    m_pCipher = nullptr;
    m_nType = nType;
    return true;
}

bool TSessionRender::SetKey(const BYTE* pKey, int nLength) {
    delete m_pCipher;
    m_pCipher = nullptr;
    // The old text is wiped before pKey is read, so pKey must not point into m_szKey, for example
    // by way of GetKey.
    crypto::WipeBytes(m_szKey, sizeof(m_szKey));
    if (pKey != nullptr && nLength > 0) {
        // At most 128 of the 129 bytes are filled, which leaves room for the terminating zero. A
        // 200-byte key is cut to 128 here, while MakeCipher still receives all 200.
        std::memcpy(
            m_szKey, pKey,
            static_cast<size_t>(nLength < kSessionKeyTextMax ? nLength : kSessionKeyTextMax));
    }
    m_pCipher = MakeCipher(m_nType, pKey, nLength);
    return m_pCipher != nullptr;
}

namespace {

// Calls fn with the cipher object as its own class: the buffer operations are
// not virtual.
template <class F>
int WithCipherClass(int nType, TBlockTransformation* pCipher, F fn) {
    // The casts are unchecked, so pCipher must be non-null and built for nType. The default branch
    // then means types 5 to 8, because MakeCipher gives no object for a number outside 0-10.
    switch (nType) {
        case kTypeRc2:
        case kTypeRc2Alias:
            return fn(static_cast<TRC2*>(pCipher));
        case kTypeRc5:
            return fn(static_cast<TRC5*>(pCipher));
        case kTypeRc6:
            return fn(static_cast<TRC6*>(pCipher));
        case kTypeIdea:
            return fn(static_cast<TIDEA*>(pCipher));
        case kTypeBlowfish:
            return fn(static_cast<TBLOWFIS*>(pCipher));
        case kTypeSm4:
            return fn(static_cast<TSM4*>(pCipher));
        default:
            return fn(static_cast<T3DES*>(pCipher));
    }
}

}  // namespace

int TSessionRender::Encrypt(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    if (m_pCipher == nullptr) return 0;
    // The result overwrites the caller's data despite the const parameter, so that memory must be
    // writable.
    if (pOut == nullptr) pOut = const_cast<BYTE*>(pData);
    return WithCipherClass(m_nType, m_pCipher, [&](auto* pCipher) {
        return pCipher->EncryptBuffer(pData, nLength, pOut, nCapacity);
    });
}

int TSessionRender::Decrypt(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    if (m_pCipher == nullptr) return 0;
    if (pOut == nullptr) pOut = const_cast<BYTE*>(pData);
    return WithCipherClass(m_nType, m_pCipher, [&](auto* pCipher) {
        return pCipher->DecryptBuffer(pData, nLength, pOut, nCapacity);
    });
}

int TSessionRender::BlockSize() {
    return m_pCipher != nullptr ? m_pCipher->BlockSize() : 0;
}

bool TSessionRender::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (m_pCipher == nullptr || m_nType == kTypeIdea) return false;
    m_pCipher->EncryptBlock(pSrc, pDst);
    return true;
}

bool TSessionRender::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (m_pCipher == nullptr || m_nType == kTypeIdea) return false;
    m_pCipher->DecryptBlock(pSrc, pDst);
    return true;
}

const char* TSessionRender::GetCipherName() const {
    // SetCipherType accepts any number, so the range is tested before indexing: -1 or 11 gives the
    // fallback name.
    return m_nType >= 0 && m_nType < kCipherTypeCount ? kCipherNames[m_nType] : kRenderOtherName;
}

int TSessionRender::GetKeyLength(int nType, BYTE nSizeIndex) {
    static const int kLengths[] = {8, 16, 32, 64, 128};
    // Type 2 with index 3 gives 64 and with index 9 gives 128; type 10 gives 16 whatever the
    // index.
    if (nType < kTypeRc2 || nType > kTypeRc6) return 16;
    return kLengths[nSizeIndex > 4 ? 4 : nSizeIndex];
}
