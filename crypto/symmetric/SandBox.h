// An in-memory store of a few small secret texts in numbered slots, kept so
// that a memory dump does not show them in clear: a random block hides where
// each slot begins, each text is enciphered with triple DES under a key taken
// from the block itself, and a salted double MD5 lets a caller check a typed
// text against the stored one without deciphering it. Nothing of it is ever
// written to a file or sent.
//
// No lock of its own: the holder serialises access. VerifyText may block its
// caller for 5 seconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/sys/Types.h"

// A text must be shorter than this, and so must its length rounded up to a
// multiple of 24: at most 4080 characters.
constexpr int SANDBOX_CNT_MAX = 4096;
// Slots 0 to 3.
constexpr int SANDBOX_SLOT_CNT = 4;

class CSandBox {
public:
    // Starts with a new random block, chain and salts (Reset).
    CSandBox();
    // Wipes the block (its key and every stored text) and the salts.
    virtual ~CSandBox();
    CSandBox(const CSandBox&) = delete;
    CSandBox& operator=(const CSandBox&) = delete;

    // New random block, chain and salts from the kernel's random source; every
    // stored text is lost (holders read the slots first and store them again).
    void Reset();

    // Stores the text in the slot. A text over the limit or a slot outside
    // 0-3 is reported through clibVerifyFailed and the slot is left as it was.
    void SetText(int nSlot, const char* pszText);
    // Deciphers the slot's text into the buffer, cut to nSize - 1 characters.
    // False for a NULL buffer, a size below 2 or a slot outside 0-3.
    bool GetText(int nSlot, char* pszBuffer, int nSize);
    // True when the text's check equals the slot's, which clears the slot's
    // failure counter. A mismatch adds 1 to it; with nThrottle 1, a mismatch
    // after four or more in a row sleeps 5 seconds and clears the counter.
    bool VerifyText(int nSlot, const char* pszText, int nThrottle);

private:
    struct SlotGeometry {
        size_t nBase0;  // where slot 0 starts
        size_t nShift;  // b: the extra offset of a slot's text
        size_t nStride;
    };

    static constexpr int kCandidateCount = 167;
    static constexpr int kChainLinks = 20;
    static constexpr size_t kShiftModulus = 251;
    static constexpr size_t kSlotHeader = 24;
    // The largest text (4080 characters) with its terminating zero, in 24-byte units.
    static constexpr size_t kSlotTextMax = (4080 + 1 + 23) / 24 * 24;
    static constexpr size_t kStrideBase = kSlotHeader + kSlotTextMax;
    // The candidate chain offsets: odd, 4 apart, and above the key bytes at the
    // start of the block, so that no slot ever overlaps the key.
    static constexpr size_t kFirstCandidate = 131;
    static constexpr size_t kCandidateStep = 4;
    static constexpr size_t kMaxCandidate =
        kFirstCandidate + kCandidateStep * (kCandidateCount - 1);
    static constexpr size_t kMaxBase0 = kMaxCandidate + 2;
    static constexpr size_t kMaxStride = 2 * (kShiftModulus - 1) + kStrideBase;
    // Every slot the geometry can give, with the longest text, lies inside.
    static constexpr size_t kBlockBytes = (kMaxBase0 + (SANDBOX_SLOT_CNT - 1) * kMaxStride +
                                           kSlotHeader + (kShiftModulus - 1) + kSlotTextMax + 63) /
                                          64 * 64;
    static constexpr size_t kKeyBytes = 128;

    bool Locate(SlotGeometry* pGeometry) const;
    BYTE* SlotAt(const SlotGeometry& geometry, int nSlot);
    WORD ReadWord(size_t nOffset) const;
    void WriteWord(size_t nOffset, WORD w);
    void ComputeCheck(const char* pszText, size_t nLength, BYTE* pCheck) const;

    BYTE m_abyBlock[kBlockBytes];
    int32_t m_nSalt1;
    int32_t m_nSalt2;
};
