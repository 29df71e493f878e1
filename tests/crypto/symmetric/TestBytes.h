// Byte helpers shared by the cipher and digest tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testbytes {

using Bytes = std::vector<uint8_t>;

// A published known-answer vector of a block cipher, in hex.
struct KnownAnswer {
    const char* pszKey;
    const char* pszPlain;
    const char* pszCipher;
};

// A C string's bytes, for the digest inputs.
inline const uint8_t* Text(const char* psz) {
    return reinterpret_cast<const uint8_t*>(psz);
}

// Hex digits (either case; spaces ignored) to bytes.
inline Bytes FromHex(const std::string& hex) {
    Bytes out;
    int nHigh = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (nHigh < 0) {
            nHigh = v;
        } else {
            out.push_back(static_cast<uint8_t>(nHigh * 16 + v));
            nHigh = -1;
        }
    }
    return out;
}

inline std::string ToHex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

inline std::string ToHex(const Bytes& b) {
    return ToHex(b.data(), b.size());
}

// Reverses the bytes inside every 4-byte (nWidth = 4) or 2-byte word.
inline Bytes SwapWords(const Bytes& in, size_t nWidth = 4) {
    Bytes out(in);
    for (size_t i = 0; i + nWidth <= out.size(); i += nWidth) {
        for (size_t j = 0; j < nWidth / 2; ++j)
            std::swap(out[i + j], out[i + nWidth - 1 - j]);
    }
    return out;
}

// Reproducible pseudo-random bytes for cross-checks.
class RandomBytes {
public:
    explicit RandomBytes(uint32_t nSeed) : m_Gen(nSeed) {}
    Bytes Next(size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<uint8_t>(m_Gen());
        return b;
    }
    uint32_t Number(uint32_t nBelow) { return m_Gen() % nBelow; }

private:
    std::mt19937 m_Gen;
};

// Runs published vectors through the block cipher objects make(key) gives,
// with the block words of plain and cipher text byte-reversed in groups of
// nSwap bytes (0: as published), one way and back.
template <class Make>
void ExpectKnownAnswers(const KnownAnswer* pVectors, size_t nCount, size_t nSwap, Make make) {
    auto Order = [nSwap](const Bytes& b) { return nSwap != 0 ? SwapWords(b, nSwap) : b; };
    for (size_t i = 0; i < nCount; ++i) {
        const KnownAnswer& v = pVectors[i];
        auto pCipher = make(FromHex(v.pszKey));
        Bytes plain = Order(FromHex(v.pszPlain));
        Bytes out(plain.size());
        pCipher->EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(ToHex(out), ToHex(Order(FromHex(v.pszCipher)))) << "key " << v.pszKey;
        pCipher->DecryptBlock(out.data(), out.data());
        EXPECT_EQ(ToHex(out), ToHex(plain)) << "key " << v.pszKey;
    }
}

}  // namespace testbytes
