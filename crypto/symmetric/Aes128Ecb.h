// AES-128 in ECB mode with PKCS#7 padding and no initialisation vector,
// through OpenSSL's EVP. The interface's two text operations encipher with
// it; nothing else of the system does. Any thread.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

constexpr int kAes128KeySize = 16;
constexpr int kAes128Block = 16;

// Enciphers nLength bytes under the 16-byte key into pOut, which holds
// nOutSize bytes (nLength + kAes128Block always suffice). Returns the cipher
// length (nLength rounded up to the next whole block, a full padding block
// when nLength is already whole), or -1 when the output is too small or the
// cipher fails.
int Aes128EcbEncrypt(const BYTE* pKey, const BYTE* pData, size_t nLength, BYTE* pOut,
                     size_t nOutSize);

// The inverse: -1 when nLength is no whole number of blocks, the padding of
// the last block is damaged, or pOut holds fewer than nLength + kAes128Block
// bytes (the room EVP asks for). Returns the plain length.
int Aes128EcbDecrypt(const BYTE* pKey, const BYTE* pData, size_t nLength, BYTE* pOut,
                     size_t nOutSize);
