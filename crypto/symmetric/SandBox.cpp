/*
 * Keeps short texts enciphered in slots inside one block of random bytes and checks candidates
 * against them. Reset fills the block, hides a chain of offsets in it and draws two salts; Locate
 * follows the chain to find where the slots begin and how far apart they are. SetText stores a
 * failure counter, length, salted check and enciphered text; GetText deciphers, while VerifyText
 * compares checks only. The DES key is the start of the same block, so a Reset makes earlier texts
 * unusable.
 */
#include "crypto/symmetric/SandBox.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "base/clib/Md5.h"
#include "base/clib/Verify.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/DesCipher.h"
#include "platform/Random.h"

namespace {

constexpr size_t kDesUnit = 24;
constexpr int kThrottleAfter = 4;  // failures in a row before a throttled failure sleeps
constexpr auto kThrottleSleep = std::chrono::seconds(5);

// Offsets within a slot.
constexpr size_t kCounterOffset = 0;
constexpr size_t kLengthOffset = 4;
constexpr size_t kCheckOffset = 8;
constexpr size_t kCheckBytes = 16;

// Counts the terminating zero, then rounds up to 24: a 23-byte text takes 24 bytes, a 24-byte text
// 48.
inline size_t EncipheredLength(size_t nText) {
    return (nText + 1 + kDesUnit - 1) / kDesUnit * kDesUnit;
}

// Reports a text over the limit; true when the text is within it.
bool CheckTextLimits(size_t cbData) {
    bool bOk = true;
    if (cbData >= static_cast<size_t>(SANDBOX_CNT_MAX)) {
        clibVerifyFailed("", 0, "cbData < SANDBOX_CNT_MAX");
        bOk = false;
    }
    if ((cbData + 23) / 24 * 24 >= static_cast<size_t>(SANDBOX_CNT_MAX)) {
        clibVerifyFailed("", 0, "(cbData + 23) / 24 * 24 < SANDBOX_CNT_MAX");
        bOk = false;
    }
    return bOk;
}

// Random bytes; when the kernel's source fails (reported), a generator seeded
// from the clock keeps the sandbox working rather than leaving it unscrambled.
void FillRandomBytes(void* p, size_t n) {
    bool bOk = platform::FillRandom(p, n);
    CLIB_VERIFY(bOk);
    if (bOk) return;
    std::mt19937 gen(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    BYTE* pb = static_cast<BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
        pb[i] = static_cast<BYTE>(gen());
}

}  // namespace

// A new object has a valid chain and salts, but its slots hold random bytes until SetText fills
// them.
CSandBox::CSandBox() : m_nSalt1(0), m_nSalt2(0) {
    Reset();
}

CSandBox::~CSandBox() {
    crypto::WipeBytes(m_abyBlock, sizeof(m_abyBlock));
    crypto::WipeBytes(&m_nSalt1, sizeof(m_nSalt1));
    crypto::WipeBytes(&m_nSalt2, sizeof(m_nSalt2));
}

WORD CSandBox::ReadWord(size_t nOffset) const {
    return crypto::LoadLe16(m_abyBlock + nOffset);
}

void CSandBox::WriteWord(size_t nOffset, WORD w) {
    crypto::StoreLe16(m_abyBlock + nOffset, w);
}

void CSandBox::Reset() {
    static_assert(kBlockBytes % 2 == 0 && kMaxBase0 + 1 < kBlockBytes, "block layout");
    // Must come before the chain is written, as it overwrites the whole block. What the chain
    // leaves untouched serves as key bytes and filler.
    FillRandomBytes(m_abyBlock, sizeof(m_abyBlock));

    // Draw 19 different offsets from a working copy of the candidate list.
    uint32_t aDraws[kChainLinks - 1];
    FillRandomBytes(aDraws, sizeof(aDraws));
    WORD aWork[kCandidateCount];
    for (int i = 0; i < kCandidateCount; ++i) {
        aWork[i] = static_cast<WORD>(kFirstCandidate + kCandidateStep * i);
    }
    WORD aLinks[kChainLinks - 1];
    WORD wMax = 0;
    for (int j = 0; j < kChainLinks - 1; ++j) {
        int nLeft = kCandidateCount - j;
        int nIndex = static_cast<int>(aDraws[j] % static_cast<uint32_t>(nLeft));
        aLinks[j] = aWork[nIndex];
        // The last remaining entry replaces the one drawn, and the next draw covers one entry
        // less, so no offset comes up twice. A repeat would overwrite a link and send the chain
        // round in a loop.
        aWork[nIndex] = aWork[nLeft - 1];
        if (aLinks[j] > wMax) wMax = aLinks[j];
    }
    // o1 at offset 0, o2 at o1, ..., and the largest offset plus 2 at o19.
    size_t nAt = 0;
    for (int j = 0; j < kChainLinks - 1; ++j) {
        WriteWord(nAt, aLinks[j]);
        nAt = aLinks[j];
    }
    // The slots start just behind the highest two-byte link, so writing to them going upwards
    // cannot damage the chain.
    WriteWord(nAt, static_cast<WORD>(wMax + 2));

    int32_t aSalts[2];
    FillRandomBytes(aSalts, sizeof(aSalts));
    m_nSalt1 = aSalts[0];
    m_nSalt2 = aSalts[1];
}

bool CSandBox::Locate(SlotGeometry* pGeometry) const {
    uint32_t nSum = 0;
    size_t nAt = 0;
    WORD w = 0;
    for (int i = 0; i < kChainLinks; ++i) {
        // nAt starts at 0 and is checked against kMaxBase0 before the next read; with the
        // static_assert in Reset this keeps both bytes of the word inside the block.
        w = ReadWord(nAt);
        nSum += w;
        nAt = w;
        // The chain only ever points at candidates; anything else is damage.
        if (nAt > kMaxBase0) break;
    }
    CLIB_VERIFY(nAt <= kMaxBase0);
    if (nAt > kMaxBase0) return false;
    pGeometry->nBase0 = w;
    // The sum takes in every word of the chain, the final base included. A shift of 5 would move a
    // slot's text by 5 bytes and widen the stride by 10.
    pGeometry->nShift = nSum % kShiftModulus;
    pGeometry->nStride = 2 * pGeometry->nShift + kStrideBase;
    return true;
}

BYTE* CSandBox::SlotAt(const SlotGeometry& geometry, int nSlot) {
    return m_abyBlock + geometry.nBase0 + geometry.nStride * static_cast<size_t>(nSlot);
}

// Computes MD5(salt1, MD5(salt1, text, salt2), salt2) and writes 16 bytes to pCheck. The salts
// live outside the block and change with Reset, so a check is only comparable with those made
// since the last one.
void CSandBox::ComputeCheck(const char* pszText, size_t nLength, BYTE* pCheck) const {
    BYTE abySalt1[4], abySalt2[4], abyInner[16];
    crypto::StoreLe32(abySalt1, static_cast<uint32_t>(m_nSalt1));
    crypto::StoreLe32(abySalt2, static_cast<uint32_t>(m_nSalt2));
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, abySalt1, 4);
    clibMD5Update(&ctx, pszText, static_cast<UINT>(nLength));
    clibMD5Update(&ctx, abySalt2, 4);
    clibMD5Final(abyInner, &ctx);
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, abySalt1, 4);
    clibMD5Update(&ctx, abyInner, sizeof(abyInner));
    clibMD5Update(&ctx, abySalt2, 4);
    clibMD5Final(pCheck, &ctx);
    crypto::WipeBytes(abyInner, sizeof(abyInner));
}

// A NULL text is stored as an empty one. Limits, slot number and chain are all checked before the
// first write, so a refused call leaves the slot as it was.
void CSandBox::SetText(int nSlot, const char* pszText) {
    if (pszText == nullptr) pszText = "";
    size_t n = std::strlen(pszText);
    if (!CheckTextLimits(n)) return;
    CLIB_VERIFY(nSlot >= 0 && nSlot < SANDBOX_SLOT_CNT);
    if (nSlot < 0 || nSlot >= SANDBOX_SLOT_CNT) return;
    SlotGeometry geometry;
    if (!Locate(&geometry)) return;

    BYTE* pSlot = SlotAt(geometry, nSlot);
    // Storing a text also clears the slot's count of failures.
    int32_t nCounter = 0;
    uint32_t nLength = static_cast<uint32_t>(n);
    std::memcpy(pSlot + kCounterOffset, &nCounter, sizeof(nCounter));
    std::memcpy(pSlot + kLengthOffset, &nLength, sizeof(nLength));
    ComputeCheck(pszText, n, pSlot + kCheckOffset);

    BYTE* pText = pSlot + kSlotHeader + geometry.nShift;
    // Copies the zero as well. Bytes between it and the enciphered length keep what the slot held
    // and are enciphered along; GetText stops at the zero.
    std::memcpy(pText, pszText, n + 1);
    CDesCipher des(m_abyBlock, static_cast<int>(kKeyBytes), kDesModeThreeKeyTriple);
    des.Encrypt(pText, static_cast<int>(EncipheredLength(n)));
}

// Returns the deciphered text without looking at the check or the failure counter.
bool CSandBox::GetText(int nSlot, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize < 2) return false;
    if (nSlot < 0 || nSlot >= SANDBOX_SLOT_CNT) return false;
    SlotGeometry geometry;
    if (!Locate(&geometry)) return false;

    const BYTE* pSlot = SlotAt(geometry, nSlot);
    uint32_t nLength;
    std::memcpy(&nLength, pSlot + kLengthOffset, sizeof(nLength));
    // The length is read from the block, so it is bounded before it sizes the copy into abyWork.
    if (nLength > kSlotTextMax - 1) return false;  // never stored by SetText
    size_t d = EncipheredLength(nLength);
    BYTE abyWork[kSlotTextMax + 1];
    std::memcpy(abyWork, pSlot + kSlotHeader + geometry.nShift, d);
    // Ends the strlen below even if the deciphered bytes contain no zero.
    abyWork[d] = 0;
    CDesCipher des(m_abyBlock, static_cast<int>(kKeyBytes), kDesModeThreeKeyTriple);
    des.Decrypt(abyWork, static_cast<int>(d));
    size_t nText = std::strlen(reinterpret_cast<char*>(abyWork));
    // A text too long for the caller is cut and still counts as success: with nSize 4, "abcdef"
    // comes back as "abc".
    if (nText > static_cast<size_t>(nSize - 1)) nText = static_cast<size_t>(nSize - 1);
    std::memcpy(pszBuffer, abyWork, nText);
    pszBuffer[nText] = '\0';
    crypto::WipeBytes(abyWork, d);
    return true;
}

bool CSandBox::VerifyText(int nSlot, const char* pszText, int nThrottle) {
    if (pszText == nullptr) pszText = "";
    size_t n = std::strlen(pszText);
    CheckTextLimits(n);
    if (nSlot < 0 || nSlot >= SANDBOX_SLOT_CNT) return false;
    SlotGeometry geometry;
    if (!Locate(&geometry)) return false;

    BYTE* pSlot = SlotAt(geometry, nSlot);
    BYTE abyCheck[kCheckBytes];
    ComputeCheck(pszText, n, abyCheck);
    int32_t nCounter;
    std::memcpy(&nCounter, pSlot + kCounterOffset, sizeof(nCounter));
    // A match needs no deciphering and sets the counter back to zero.
    if (std::memcmp(abyCheck, pSlot + kCheckOffset, kCheckBytes) == 0) {
        nCounter = 0;
        std::memcpy(pSlot + kCounterOffset, &nCounter, sizeof(nCounter));
        return true;
    }
    int32_t nBefore = nCounter;
    // The addition is done unsigned because overflowing a signed counter would be undefined.
    nCounter = static_cast<int32_t>(static_cast<uint32_t>(nBefore) + 1u);
    // Tests the count before this failure: from zero, four failures return at once and the fifth
    // blocks the calling thread for 5 seconds, then the count restarts. Without nThrottle equal to
    // 1 it just goes on counting.
    if (nBefore >= kThrottleAfter && nThrottle == 1) {
        std::this_thread::sleep_for(kThrottleSleep);
        nCounter = 0;
    }
    std::memcpy(pSlot + kCounterOffset, &nCounter, sizeof(nCounter));
    return false;
}
