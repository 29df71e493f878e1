// The class frame of the symmetric ciphers and the digests. The cipher and
// hash factories make the concrete classes by type number and reach them only
// through these virtual operations, so their order is fixed.
#pragma once

#include "base/sys/Types.h"

// The root of every algorithm class; objects are not copied.
class TAlgoBase {
public:
    TAlgoBase() = default;
    virtual ~TAlgoBase() = default;
    TAlgoBase(const TAlgoBase&) = delete;
    TAlgoBase& operator=(const TAlgoBase&) = delete;
};

// A block cipher. Each concrete class also has the non-virtual pair
// EncryptBuffer/DecryptBuffer with the common framing (BufferFraming.h).
class TBlockTransformation : public TAlgoBase {
public:
    // Enciphers exactly one block read at pSrc into pDst; the two may be equal.
    virtual void EncryptBlock(const BYTE* pSrc, BYTE* pDst) = 0;
    // The inverse of EncryptBlock.
    virtual void DecryptBlock(const BYTE* pSrc, BYTE* pDst) = 0;
    // The block length in bytes.
    virtual int BlockSize() = 0;
};

// A message digest.
class THashModule : public TAlgoBase {
public:
    // Feeds nLength bytes.
    virtual void Update(const BYTE* pData, UINT nLength) = 0;
    // Writes DigestSize() bytes to pDigest (nothing for NULL) and makes the
    // object ready for a new message.
    virtual void Final(BYTE* pDigest) = 0;
    // The digest length in bytes.
    virtual int DigestSize() = 0;
    // Update with the data followed by Final; the same for every class.
    virtual void CalculateDigest(BYTE* pDigest, const BYTE* pData, UINT nLength);
};
