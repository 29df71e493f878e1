// IDEA (8 rounds and the output transformation). The key's eight 16-bit words
// are taken most significant byte first, as published; a block's four 16-bit
// words least significant byte first. The class is used only through its
// buffer operations: its single-block operations do nothing.
#pragma once

#include "crypto/symmetric/AlgoBase.h"

constexpr int kIdeaBlock = 8;
constexpr int kIdeaKeyBytes = 16;
constexpr int kIdeaSubkeys = 52;

class TIDEA : public TBlockTransformation {
public:
    // Keeps the 16 bytes at pKey (the caller's buffer holds at least 16).
    explicit TIDEA(const BYTE* pKey);
    ~TIDEA() override;  // wipes the key and both schedules

    void EncryptBlock(const BYTE*, BYTE*) override {}
    void DecryptBlock(const BYTE*, BYTE*) override {}
    int BlockSize() override { return kIdeaBlock; }

    // The common buffer framing (BufferFraming.h); each call prepares the
    // schedule of its direction first.
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

    // Expands the key into the working schedule.
    void PrepareEncrypt();
    // Expands and inverts it.
    void PrepareDecrypt();
    // One block from pIn to pOut with the working schedule.
    void CipherBlock(const BYTE* pIn, BYTE* pOut) const;

private:
    void ExpandKey();
    void InvertKey();

    int m_nSubkeys;
    DWORD m_aKeySchedule[kIdeaSubkeys];  // the enciphering subkeys
    int m_nWorkLength;
    DWORD m_aWork[kIdeaSubkeys];  // the schedule in use, 16-bit values
    BYTE m_abyKey[kIdeaKeyBytes];
};
