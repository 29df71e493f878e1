// The table-driven DES engine under CDesCipher: schedules, the DES rounds,
// the wide units and the key derivation.
#include <cstring>
#include <utility>

#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/DesCipher.h"

namespace {

// FIPS 46-3 tables, bit numbers counted from 1 at the most significant bit.
constexpr BYTE kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                           10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                           63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                           14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The first 24 entries pick from C (1 to 28) and the last 24 from D (29 to 56), so BuildInto can
// rotate each half separately.
constexpr BYTE kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                           26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                           51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, a full turn of each half.
constexpr BYTE kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Entry i names the S-box output bit that becomes bit i + 1 of the round function's result.
constexpr BYTE kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                         2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr BYTE kSBox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

// The eight S-box tables combined with P. The inputs are the six expansion
// bits of one S-box (first bit most significant); the outputs are in the
// engine's working form of a half block, rotated left by one bit.
struct SpTables {
    DWORD aSp[8][64];
};

// Evaluated at compile time. For box 0 and input 0 the S value is 14, placed as 0xE0000000; P
// moves its three set bits to give 0x00808200, and the rotation stores 0x01010400.
constexpr SpTables MakeSpTables() {
    SpTables t{};
    for (int n = 0; n < 8; ++n) {
        for (int x = 0; x < 64; ++x) {
            // The outer two of the six bits select the row and the inner four the column: input 33
            // (100001) gives row 3, column 0.
            int nRow = ((x >> 4) & 2) | (x & 1);
            int nCol = (x >> 1) & 15;
            // Box 0 owns the top four bits of the word and box 7 the lowest four.
            DWORD nS = static_cast<DWORD>(kSBox[n][nRow * 16 + nCol]) << (28 - 4 * n);
            DWORD nP = 0;
            for (int i = 0; i < 32; ++i) {
                if ((nS >> (32 - kP[i])) & 1) nP |= 1u << (31 - i);
            }
            t.aSp[n][x] = (nP << 1) | (nP >> 31);
        }
    }
    return t;
}

constexpr SpTables kSpTables = MakeSpTables();

// The fixed start key of the key derivation: three 8-byte DES keys.
constexpr BYTE kDeriveStartKey[24] = {0x5B, 0xC3, 0x19, 0x7E, 0xA4, 0x2D, 0x86, 0xF1,
                                      0x3A, 0xE7, 0x52, 0x0C, 0x9B, 0x64, 0xD8, 0x2F,
                                      0x71, 0x8E, 0xC5, 0x36, 0x0B, 0xFA, 0x49, 0x97};

// Swaps the bits of b under mask m with the bits of a under mask m << n.
inline void PermOp(DWORD& a, DWORD& b, int n, DWORD m) {
    DWORD t = ((a >> n) ^ b) & m;
    b ^= t;
    a ^= t << n;
}

inline void PackBlockWords(const BYTE* p, DWORD* pWords) {
    pWords[0] = crypto::LoadBe32(p);
    pWords[1] = crypto::LoadBe32(p + 4);
}

inline void UnpackBlockWords(const DWORD* pWords, BYTE* p) {
    crypto::StoreBe32(p, pWords[0]);
    crypto::StoreBe32(p + 4, pWords[1]);
}

// In the rotated working form, the expansion needs no bit shuffling: turned right by 4, the word
// has the inputs of S-boxes 1, 3, 5 and 7 in the low six bits of its bytes, and unturned it has
// those of 2, 4, 6 and 8. The key words must be cooked in the same layout. Each table entry sets
// bits only in the four places P gives its box, so OR combines them without collisions.
inline DWORD RoundF(DWORD r, const DWORD* pKeys) {
    const auto& sp = kSpTables.aSp;
    DWORD w = crypto::Rotr32(r, 4) ^ pKeys[0];
    DWORD f = sp[6][w & 0x3F] | sp[4][(w >> 8) & 0x3F] | sp[2][(w >> 16) & 0x3F] |
              sp[0][(w >> 24) & 0x3F];
    w = r ^ pKeys[1];
    f |= sp[7][w & 0x3F] | sp[5][(w >> 8) & 0x3F] | sp[3][(w >> 16) & 0x3F] |
         sp[1][(w >> 24) & 0x3F];
    return f;
}

// Serves both directions: deciphering differs only in that the schedule holds the round keys in
// reverse order.
inline void DesCoreInline(DWORD* pBlock, const DWORD* pKeys) {
    DWORD l = pBlock[0], r = pBlock[1];
    // Initial permutation by word swaps; both halves end up rotated left by
    // one bit, the form the expansion lookups work on.
    PermOp(l, r, 4, 0x0F0F0F0Fu);
    PermOp(l, r, 16, 0x0000FFFFu);
    PermOp(r, l, 2, 0x33333333u);
    PermOp(r, l, 8, 0x00FF00FFu);
    r = crypto::Rotl32(r, 1);
    // Exchanges every second bit of the halves. With r already rotated and l not yet, one mask
    // covers the last step of the permutation, so the order of the two rotations around it
    // matters.
    DWORD t = (l ^ r) & 0xAAAAAAAAu;
    l ^= t;
    r ^= t;
    l = crypto::Rotl32(l, 1);

#pragma GCC unroll 8
    // Two rounds per pass, with the halves taking turns as the target, so no swap is needed
    // between rounds. Eight passes of four words use up the 32 words of a schedule.
    for (int i = 0; i < 8; ++i, pKeys += 4) {
        l ^= RoundF(r, pKeys);
        r ^= RoundF(l, pKeys + 2);
    }

    // Final permutation: the inverse steps on the swapped halves.
    r = crypto::Rotr32(r, 1);
    t = (l ^ r) & 0xAAAAAAAAu;
    l ^= t;
    r ^= t;
    l = crypto::Rotr32(l, 1);
    PermOp(l, r, 8, 0x00FF00FFu);
    PermOp(l, r, 2, 0x33333333u);
    PermOp(r, l, 16, 0x0000FFFFu);
    PermOp(r, l, 4, 0x0F0F0F0Fu);
    // DES does not swap the halves after its last round, so r is stored as the first word.
    pBlock[0] = r;
    pBlock[1] = l;
}

// Bits count from 1 at the top of byte 0: bit 10 is in byte 1, shifted down by 6.
inline int KeyBit(const BYTE* pKey, int nBit) {
    return (pKey[(nBit - 1) >> 3] >> (7 - ((nBit - 1) & 7))) & 1;
}

// Group 0 is bits 47 to 42 of the round key. Even groups go to the first word and odd ones to the
// second, matching the two lookups in RoundF.
void CookInto(const uint64_t* pRaw, DWORD* pSchedule) {
    for (int i = 0; i < 16; ++i) {
        DWORD g[8];
        for (int n = 0; n < 8; ++n)
            g[n] = static_cast<DWORD>((pRaw[i] >> (42 - 6 * n)) & 0x3F);
        pSchedule[2 * i] = (g[0] << 24) | (g[2] << 16) | (g[4] << 8) | g[6];
        pSchedule[2 * i + 1] = (g[1] << 24) | (g[3] << 16) | (g[5] << 8) | g[7];
    }
}

// Keeps C and D as one bit per byte and never rotates them; each round reads them at an offset
// instead. The table kPc1 names no multiple of 8, so the lowest bit of each key byte has no effect
// on the schedule.
void BuildInto(const BYTE* pKey, int nDirection, DWORD* pSchedule) {
    BYTE abyCd[56];
    for (int i = 0; i < 56; ++i)
        abyCd[i] = static_cast<BYTE>(KeyBit(pKey, kPc1[i]));
    uint64_t aRaw[16];
    int nShift = 0;
    for (int nRound = 0; nRound < 16; ++nRound) {
        nShift += kShifts[nRound];
        uint64_t nSub = 0;
        for (int i = 0; i < 48; ++i) {
            // Bit p of C (p <= 28) or of D, after the cumulative left rotation.
            int p = kPc2[i] - 1;
            // The modulo wraps inside each half: in round 1 the shift is 1, so index 13 reads 14,
            // index 27 reads 0 and index 55 reads 28.
            int nSrc = p < 28 ? (p + nShift) % 28 : 28 + (p - 28 + nShift) % 28;
            nSub = (nSub << 1) | abyCd[nSrc];
        }
        // Deciphering uses the round keys backwards, so the key of the first round goes to slot
        // 15.
        aRaw[nDirection == kDesDecrypt ? 15 - nRound : nRound] = nSub;
    }
    CookInto(aRaw, pSchedule);
    crypto::WipeBytes(abyCd, sizeof(abyCd));
    crypto::WipeBytes(aRaw, sizeof(aRaw));
}

}  // namespace

void DesCore(DWORD* pBlock, const DWORD* pSchedule) {
    DesCoreInline(pBlock, pSchedule);
}

// Bytes 0 1 2 3 4 5 6 7 come out as 3 2 1 0 7 6 5 4. Both words are loaded before either is
// stored, so the input may be the output.
void SwapBlockWordBytes(const BYTE* pIn, BYTE* pOut) {
    DWORD a = crypto::LoadLe32(pIn), b = crypto::LoadLe32(pIn + 4);
    crypto::StoreBe32(pOut, a);
    crypto::StoreBe32(pOut + 4, b);
}

// Replaces the first schedule only; the second and third keep what they held.
void CDesCipher::BuildSchedule(const BYTE* pKey, int nDirection) {
    BuildInto(pKey, nDirection, m_aSchedule[0]);
}

void CDesCipher::CookSchedule(const uint64_t* pRawKeys) {
    CookInto(pRawKeys, m_aSchedule[0]);
}

void CDesCipher::CipherBlock8(const BYTE* pIn, BYTE* pOut) const {
    DWORD w[2];
    PackBlockWords(pIn, w);
    DesCoreInline(w, m_aSchedule[0]);
    UnpackBlockWords(w, pOut);
}

// Runs whatever the three schedules hold: with the second and third zero the result equals
// CipherBlock8, while after SetKeys2 it is real triple DES, as DeriveKey uses it for 8-byte keys.
void CDesCipher::CipherBlock8Triple(const BYTE* pIn, BYTE* pOut) const {
    DWORD w[2];
    PackBlockWords(pIn, w);
    DesCoreInline(w, m_aSchedule[0]);
    DesCoreInline(w, m_aSchedule[1]);
    DesCoreInline(w, m_aSchedule[2]);
    UnpackBlockWords(w, pOut);
}

// Both halves of the unit go through each pass with the same schedule. Exchanging the inner words
// before passes 2 and 3 spreads a change in one half into the other.
void CDesCipher::CipherBlock16(const BYTE* pIn, BYTE* pOut) const {
    DWORD l[2], r[2];
    PackBlockWords(pIn, l);
    PackBlockWords(pIn + 8, r);
    for (int s = 0; s < 3; ++s) {
        // The exchange undoes itself and sits symmetrically between the passes, so the same
        // routine deciphers once the schedules are inverted and reversed.
        if (s > 0) std::swap(l[1], r[0]);
        DesCoreInline(l, m_aSchedule[s]);
        DesCoreInline(r, m_aSchedule[s]);
    }
    UnpackBlockWords(l, pOut);
    UnpackBlockWords(r, pOut + 8);
}

// Like the 16-byte unit, with exchanges at both inner borders: of the six words, 1 trades with 2
// and 3 with 4, while words 0 and 5 stay in place.
void CDesCipher::CipherBlock24(const BYTE* pIn, BYTE* pOut) const {
    DWORD l[2], m[2], r[2];
    PackBlockWords(pIn, l);
    PackBlockWords(pIn + 8, m);
    PackBlockWords(pIn + 16, r);
    for (int s = 0; s < 3; ++s) {
        if (s > 0) {
            std::swap(l[1], m[0]);
            std::swap(m[1], r[0]);
        }
        DesCoreInline(l, m_aSchedule[s]);
        DesCoreInline(m, m_aSchedule[s]);
        DesCoreInline(r, m_aSchedule[s]);
    }
    UnpackBlockWords(l, pOut);
    UnpackBlockWords(m, pOut + 8);
    UnpackBlockWords(r, pOut + 16);
}

// The middle pass runs the second key in the opposite direction. The first and third passes share
// the first key, so the same layout fits both directions and the third schedule is a copy.
void CDesCipher::SetKeys2(const BYTE* pKey, int nDirection) {
    int nOpposite = nDirection == kDesDecrypt ? kDesEncrypt : kDesDecrypt;
    BuildInto(pKey + 8, nOpposite, m_aSchedule[1]);
    BuildInto(pKey, nDirection, m_aSchedule[0]);
    std::memcpy(m_aSchedule[2], m_aSchedule[0], sizeof(m_aSchedule[0]));
}

// Enciphering runs key 1 forward, key 2 backward and key 3 forward. Deciphering must undo the last
// pass first, so keys 1 and 3 trade places: key 3 goes to the first schedule and key 1 to the
// third.
void CDesCipher::SetKeys3(const BYTE* pKey, int nDirection) {
    BuildInto(pKey + 8, nDirection == kDesDecrypt ? kDesEncrypt : kDesDecrypt, m_aSchedule[1]);
    if (nDirection == kDesDecrypt) {
        BuildInto(pKey, kDesDecrypt, m_aSchedule[2]);
        BuildInto(pKey + 16, kDesDecrypt, m_aSchedule[0]);
    } else {
        BuildInto(pKey + 16, kDesEncrypt, m_aSchedule[2]);
        BuildInto(pKey, kDesEncrypt, m_aSchedule[0]);
    }
}

// Chains the text through the cipher under the fixed start key: each pass XORs up to nLength
// characters into the running value and enciphers it, so later passes build on all earlier ones. A
// 20-character text takes three passes for an 8-byte key, with 8, 8 and 4 characters. It borrows
// the object's schedules, hence the save and restore around it.
void CDesCipher::DeriveKey(char* pszText, BYTE* pKey, int nLength) {
    DWORD aSaved[3 * kDesScheduleWords];
    SaveSchedules(aSaved);
    if (nLength == 24) {
        SetKeys3(kDeriveStartKey, kDesEncrypt);
    } else {
        SetKeys2(kDeriveStartKey, kDesEncrypt);
    }
    std::memcpy(pKey, kDeriveStartKey, static_cast<size_t>(nLength));
    size_t nPos = 0;
    // The test comes last, so an empty text still gets one pass and gives a defined key.
    do {
        for (int i = 0; i < nLength && pszText[nPos] != '\0'; ++i, ++nPos) {
            // Only the low seven bits count: characters 0xE1 and 0x61 have the same effect.
            pKey[i] ^= static_cast<BYTE>(pszText[nPos] & 0x7F);
            // Erased before nPos moves on, so both loop tests look at the next, still untouched
            // character.
            pszText[nPos] = '\0';
        }
        if (nLength == 8) {
            CipherBlock8Triple(pKey, pKey);
        } else if (nLength == 16) {
            CipherBlock16(pKey, pKey);
        } else {
            CipherBlock24(pKey, pKey);
        }
    } while (pszText[nPos] != '\0');
    // The schedules of the start key must not stay in the object; SetKey builds those of the
    // derived key afterwards.
    LoadSchedules(aSaved);
    crypto::WipeBytes(aSaved, sizeof(aSaved));
}

void CDesCipher::DeriveKey8(char* pszText, BYTE* pKey) {
    DeriveKey(pszText, pKey, 8);
}
void CDesCipher::DeriveKey16(char* pszText, BYTE* pKey) {
    DeriveKey(pszText, pKey, 16);
}
void CDesCipher::DeriveKey24(char* pszText, BYTE* pKey) {
    DeriveKey(pszText, pKey, 24);
}

// Copies the active schedules only, 3 x 32 words; the direction and the kept copies are not part
// of it.
void CDesCipher::SaveSchedules(DWORD* pWords) const {
    std::memcpy(pWords, m_aSchedule, sizeof(m_aSchedule));
}

// Leaves m_wDirection and the kept copies alone, so loaded words should be for the current
// direction, and they last until a change of direction or SetKey replaces them.
void CDesCipher::LoadSchedules(const DWORD* pWords) {
    std::memcpy(m_aSchedule, pWords, sizeof(m_aSchedule));
}

void CDesCipher::SaveFirstSchedule(DWORD* pWords) const {
    std::memcpy(pWords, m_aSchedule[0], sizeof(m_aSchedule[0]));
}

// Takes 32 words and leaves the second and third schedules as they are, so it affects CipherBlock8
// fully but only the first pass of the other units.
void CDesCipher::LoadFirstSchedule(const DWORD* pWords) {
    std::memcpy(m_aSchedule[0], pWords, sizeof(m_aSchedule[0]));
}
