// The cipher factory: a block cipher chosen by a type number that also
// travels in the session layer's negotiation, keyed with the session key, and
// the common framing of whole buffers (BufferFraming.h).
//
//   0, 1 RC2 (1024 effective bits)   2 RC5/12   3 RC6/20   4 IDEA
//   5 DES mode 3   6 DES mode 2   7 DES mode 1   8 DES mode 0
//   9 Blowfish   10 SM4
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kCipherTypeCount = 11;
constexpr int kSessionKeyTextMax = 128;

class TSessionRender {
public:
    TSessionRender();
    // Deletes the cipher object (which wipes its schedule) and wipes the key.
    virtual ~TSessionRender();
    TSessionRender(const TSessionRender&) = delete;
    TSessionRender& operator=(const TSessionRender&) = delete;

    // Drops the cipher object and stores the type (any number); SetKey must
    // follow before Encrypt. Always true.
    bool SetCipherType(int nType);
    // Makes the cipher object of the stored type from the key bytes and keeps
    // the key as a text (at most 128 characters); the old object and key text
    // are wiped. False, and no object, for a
    // type outside 0-10 and for a key shorter than the cipher reads (16
    // bytes for type 4, IDEA, which takes its first 16 bytes).
    bool SetKey(const BYTE* pKey, int nLength);

    // The framed buffer operations of the cipher; a NULL output works in
    // place (the capacity is then the data buffer's). 0 without a cipher.
    int Encrypt(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int Decrypt(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

    // The cipher's block length; 0 without a cipher.
    int BlockSize();
    // One block; false without a cipher and for IDEA (type 4).
    bool EncryptBlock(const BYTE* pSrc, BYTE* pDst);
    bool DecryptBlock(const BYTE* pSrc, BYTE* pDst);

    int GetCipherType() const { return m_nType; }
    // The type's name text (GBK).
    const char* GetCipherName() const;
    const char* GetKey() const { return m_szKey; }

    // A suggested key length for a type and size index: 8, 16, 32, 64 or 128
    // bytes for types 0-3 (an index above 4 selects 128), 16 otherwise.
    static int GetKeyLength(int nType, BYTE nSizeIndex);

private:
    int m_nType;
    char m_szKey[kSessionKeyTextMax + 1];
    TBlockTransformation* m_pCipher;  // owned
};
