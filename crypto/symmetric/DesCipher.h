// DES and triple DES of the core: a key text and a mode give a derived key
// and its schedules, and buffers are enciphered in place in independent units
// (ECB) of 8, 16 or 24 bytes.
//
//   mode 0  single DES, 8-byte units
//   mode 1  one key through three passes, 8-byte units (the same bytes as
//           mode 0: the second and third schedules of modes 0 and 1 are zero)
//   mode 2  two-key triple DES over 16-byte units
//   mode 3  three-key triple DES over 24-byte units (any other number too)
//
// The 16- and 24-byte units and the key derivation are this system's own
// constructions and fix the cipher texts of every mode; the rounds are DES.
// An object is used by one thread at a time: even Encrypt and Decrypt change
// its schedules when the direction changes (from a copy of each direction's
// schedules kept once built, so that alternating directions costs no key
// schedule).
#pragma once

#include <cstdint>

#include "base/sys/Types.h"
#include "crypto/symmetric/AlgoBase.h"

// The modes above.
constexpr int kDesModeSingle = 0;
constexpr int kDesModeOneKeyTriple = 1;
constexpr int kDesModeTwoKeyTriple = 2;
constexpr int kDesModeThreeKeyTriple = 3;
// Their unit lengths: modes 0 and 1, mode 2, mode 3.
constexpr int kDesUnitSingle = 8;
constexpr int kDesUnitDouble = 16;
constexpr int kDesUnitTriple = 24;

constexpr int kDesKeyTextMax = 259;    // characters of a key text that count
constexpr int kDesScheduleWords = 32;  // 16 rounds x 2 cooked words
constexpr int kDesEncrypt = 0;         // schedule directions
constexpr int kDesDecrypt = 1;

// The key texts used where a caller gives none, as they are shipped.
constexpr const char kDesBuiltinDefaultKeyText[] = "7*3-4=0.8qwmtb!";
constexpr const char kDesBuiltinNullKeyText[] = "nil-pass-xy";

class CDesCipher {
public:
    // Keyed with the default key text (GetDefaultKeyText).
    explicit CDesCipher(int nMode);
    // Keyed with the text; NULL means the null-key text (GetNullKeyText).
    CDesCipher(const char* pszKey, int nMode);
    // At most 259 of the bytes, taken as a text: the key ends at the first zero
    // byte among them.
    CDesCipher(const void* pKey, int nLength, int nMode);
    // Wipes the derived keys and the schedules.
    ~CDesCipher();

    // Derives the key of the mode from the text (at most 259 characters; NULL
    // means the null-key text) and builds the enciphering schedules; the
    // previous key and schedules are wiped first.
    void SetKey(const char* pszKey, int nMode);

    // Enciphers (deciphers) every unit in place. False, with the buffer
    // unchanged, when nLength is not a multiple of BlockSize(); true for 0.
    bool Encrypt(void* pBuffer, int nLength);
    bool Decrypt(void* pBuffer, int nLength);

    // The unit length: 8 for modes 0 and 1, 16 for mode 2, 24 otherwise.
    int BlockSize() const;
    // The same; the name some callers use.
    int GetBlockSize() const { return BlockSize(); }
    int GetMode() const { return m_nMode; }

    // Enciphers the text with its terminating zero, zero-padded to whole
    // units, as upper-case hex; false (and an empty output) when the output
    // cannot hold the hex text and its zero.
    bool EncryptText(const char* pszText, char* pszOut, int nOutSize);
    // The inverse: the hex length must be a multiple of twice the unit and the
    // deciphered text (up to its first zero byte) shorter than nOutSize.
    bool DecryptText(const char* pszHex, char* pszOut, int nOutSize);

    // The process-wide key texts used in place of a missing key: the default
    // one of the constructor without a key, and the one SetKey uses for NULL.
    // Each starts as the built-in text above; NULL restores it. Any thread may
    // call these; objects keyed earlier keep their keys.
    static void SetDefaultKeyText(const char* pszText);
    static void SetNullKeyText(const char* pszText);
    // Copy the current text (at most 259 characters) into the buffer.
    static void GetDefaultKeyText(char* pszBuffer, int nSize);
    static void GetNullKeyText(char* pszBuffer, int nSize);

    // The engine. Blocks are two 32-bit words, bytes taken most significant
    // first; schedules are cooked (two words per round: the 6-bit groups of
    // S-boxes 1, 3, 5, 7 and of 2, 4, 6, 8, one per byte, high byte first).

    // Builds the first schedule from 8 key bytes for a direction.
    void BuildSchedule(const BYTE* pKey, int nDirection);
    // Stores sixteen 48-bit round keys (bit 1 of the standard as bit 47) in
    // cooked form as the first schedule.
    void CookSchedule(const uint64_t* pRawKeys);
    // Units; pIn and pOut may be the same address.
    void CipherBlock8(const BYTE* pIn, BYTE* pOut) const;        // first schedule
    void CipherBlock8Triple(const BYTE* pIn, BYTE* pOut) const;  // first, second, third
    void CipherBlock16(const BYTE* pIn, BYTE* pOut) const;
    void CipherBlock24(const BYTE* pIn, BYTE* pOut) const;
    // Build all three schedules from 16 or 24 key bytes for a direction.
    void SetKeys2(const BYTE* pKey, int nDirection);
    void SetKeys3(const BYTE* pKey, int nDirection);
    // Derive an 8-, 16- or 24-byte key from a text. The text is consumed (its
    // characters are overwritten with zeros), so callers pass a private copy;
    // the object's schedules are the same afterwards as before.
    void DeriveKey8(char* pszText, BYTE* pKey);
    void DeriveKey16(char* pszText, BYTE* pKey);
    void DeriveKey24(char* pszText, BYTE* pKey);
    void SaveSchedules(DWORD* pWords) const;  // 96 words
    void LoadSchedules(const DWORD* pWords);
    void SaveFirstSchedule(DWORD* pWords) const;  // 32 words
    void LoadFirstSchedule(const DWORD* pWords);

private:
    bool Cipher(int nDirection, void* pBuffer, int nLength);
    // Makes the schedules those of the direction: the kept copy, else built
    // from the key (and kept).
    void SwitchDirection(int nDirection);
    void RebuildSchedules();
    void DeriveKey(char* pszText, BYTE* pKey, int nLength);
    void ZeroAll();  // a wipe the compiler keeps

    int m_nMode;
    WORD m_wDirection;  // kDesEncrypt or kDesDecrypt: what the schedules are built for
    BYTE m_abyKey[24];  // derived keys: first 0-7, second 8-15, third 16-23
    DWORD m_aSchedule[3][kDesScheduleWords];
    // The key's schedules of each direction once built; wiped with the key.
    DWORD m_aKept[2][3][kDesScheduleWords];
    bool m_abKept[2];
};

// DES (FIPS 46-3) of one block, as two words, with one cooked schedule.
void DesCore(DWORD* pBlock, const DWORD* pSchedule);

// Reverses the byte order inside each 4-byte half of an 8-byte block.
void SwapBlockWordBytes(const BYTE* pIn, BYTE* pOut);

// The text helpers on a fresh object keyed with SetKey.
bool DesEncryptText(const char* pszText, char* pszOut, int nOutSize, const char* pszKey, int nMode);
bool DesDecryptText(const char* pszHex, char* pszOut, int nOutSize, const char* pszKey, int nMode);

// DES as a block cipher class for the cipher factory: one unit of the mode is
// one block (8, 8, 16 or 24 bytes).
class T3DES : public TBlockTransformation {
public:
    T3DES(int nMode, const BYTE* pKey, int nLength) : m_Des(pKey, nLength, nMode) {}

    void EncryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    void DecryptBlock(const BYTE* pSrc, BYTE* pDst) override;
    int BlockSize() override { return m_Des.BlockSize(); }

    // The common buffer framing (BufferFraming.h).
    int EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);
    int DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity);

private:
    CDesCipher m_Des;
};
