#include "crypto/symmetric/HashRender.h"

#include <new>

#include "crypto/symmetric/Md2.h"
#include "crypto/symmetric/Md5.h"
#include "crypto/symmetric/Sha.h"
#include "crypto/symmetric/Sha2.h"
#include "crypto/symmetric/Sm3.h"

namespace {

const char* const kHashNames[kHashTypeCount] = {
    "MD2 Hash"
    "\xcb\xe3\xb7\xa8",  // MD2 Hash算法
    "MD5 Hash"
    "\xcb\xe3\xb7\xa8",  // MD5 Hash算法
    "SHA Hash"
    "\xcb\xe3\xb7\xa8",  // SHA Hash算法
    "SHA1(160) Hash"
    "\xcb\xe3\xb7\xa8",  // SHA1(160) Hash算法
    "SHA-224 Hash"
    "\xcb\xe3\xb7\xa8",  // SHA-224 Hash算法
    "SHA-256 Hash"
    "\xcb\xe3\xb7\xa8",  // SHA-256 Hash算法
    "SHA-384 Hash"
    "\xcb\xe3\xb7\xa8",  // SHA-384 Hash算法
    "SHA-512 Hash"
    "\xcb\xe3\xb7\xa8",  // SHA-512 Hash算法
    "SM3 Hash"
    "\xcb\xe3\xb7\xa8",  // SM3 Hash算法
};

const char kOtherName[] = "\xc6\xe4\xcb\xfc\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8";  // 其它加密算法

THashModule* MakeHash(int nType) {
    switch (nType) {
        case 0:
            return new (std::nothrow) TMD2();
        case 1:
            return new (std::nothrow) TMD5();
        case 2:
            return new (std::nothrow) TSHA();
        case 3:
            return new (std::nothrow) TSHA1();
        case 4:
            return new (std::nothrow) TSHA2(true);
        case 5:
            return new (std::nothrow) TSHA2(false);
        case 6:
            return new (std::nothrow) TSHA4(true);
        case 7:
            return new (std::nothrow) TSHA4(false);
        case 8:
            return new (std::nothrow) TSM3();
        default:
            return nullptr;
    }
}

}  // namespace

THashRender::THashRender() : m_nType(0), m_pHash(nullptr) {}

THashRender::~THashRender() {
    delete m_pHash;
}

bool THashRender::SetHashType(int nType) {
    delete m_pHash;
    m_nType = nType;
    m_pHash = MakeHash(nType);
    return m_pHash != nullptr;
}

bool THashRender::Update(const BYTE* pData, UINT nLength) {
    if (m_pHash == nullptr) return false;
    m_pHash->Update(pData, nLength);
    return true;
}

bool THashRender::Final(BYTE* pDigest) {
    if (m_pHash == nullptr) return false;
    m_pHash->Final(pDigest);
    return true;
}

int THashRender::DigestSize() {
    return m_pHash != nullptr ? m_pHash->DigestSize() : 0;
}

const char* THashRender::GetHashName() const {
    return m_nType >= 0 && m_nType < kHashTypeCount ? kHashNames[m_nType] : kOtherName;
}
