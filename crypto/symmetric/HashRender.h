// The hash factory: a digest chosen by a type number that also travels in the
// session layer's negotiation.
//
//   0 MD2   1 MD5 (TMD5)   2 SHA-1 (TSHA)   3 SHA-1 (TSHA1)   4 SHA-224
//   5 SHA-256   6 SHA-384   7 SHA-512   8 SM3
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kHashTypeCount = 9;

class THashRender {
public:
    THashRender();
    virtual ~THashRender();
    THashRender(const THashRender&) = delete;
    THashRender& operator=(const THashRender&) = delete;

    // Replaces the hash object by one of the type. False, and no object, for a
    // type outside 0-8 (the number is stored all the same).
    bool SetHashType(int nType);
    // False without a hash object.
    bool Update(const BYTE* pData, UINT nLength);
    // Writes DigestSize() bytes; false without a hash object.
    bool Final(BYTE* pDigest);
    // 0 without a hash object.
    int DigestSize();
    int GetHashType() const { return m_nType; }
    // The type's name text (GBK).
    const char* GetHashName() const;

private:
    int m_nType;
    THashModule* m_pHash;  // owned
};
