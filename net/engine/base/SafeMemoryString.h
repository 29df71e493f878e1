// A small holder that keeps a text (a password) enciphered in memory with
// three-key triple DES and gives it back on request. It guards against plain
// reading of memory, not against the process itself.
//
// Not locked: its owner serialises access.
#pragma once

#include "base/sys/Types.h"
#include "crypto/symmetric/DesCipher.h"

constexpr int kSafeStringKeySize = 8;
constexpr int kSafeStringDataSize = 1024;
constexpr int kSafeStringMaxText = 1008;  // the longest text kept

class SafeMemoryString {
public:
    // Keyed with kSafeStringKeySize key bytes of the owner.
    explicit SafeMemoryString(const BYTE* pKey);
    // Keyed with fresh bytes of the kernel's random source.
    SafeMemoryString();
    // Wipes the data area.
    ~SafeMemoryString();
    SafeMemoryString(const SafeMemoryString&) = delete;
    SafeMemoryString& operator=(const SafeMemoryString&) = delete;

    // Fills the key with bytes of the kernel's random source, none of them 0
    // (the cipher takes its key as a text). False when the source fails.
    static bool MakeKey(BYTE* pKey);

    // Keeps the text (null: empty), zero-padded to whole 24-byte units. A text
    // above kSafeStringMaxText bytes is refused: nothing is stored (logged).
    void SetData(const char* pszText);
    // Nothing happens for a null buffer, an empty holder or *pnLength below
    // the stored length. Otherwise deciphers into the buffer (never more than
    // the stored bytes, plus a zero when the buffer has room) and sets
    // *pnLength to the text's length, bounded by the stored length.
    void GetData(char* pszBuffer, int* pnLength);
    // Bytes kept (0 or a multiple of 24).
    int GetStoredLength() const { return m_nLength; }
    // The whole data area as kept (kSafeStringDataSize bytes, enciphered
    // text then zeros).
    const BYTE* GetStoredBytes() const { return m_abyData; }

private:
    CDesCipher m_Cipher;
    int m_nLength;
    BYTE m_abyData[kSafeStringDataSize];
};
