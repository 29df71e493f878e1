// An oracle for this system's Blowfish that shares nothing with it: the
// initial tables are derived here from the hexadecimal expansion of pi (a
// fixed-point Machin computation), loaded into OpenSSL's BF_KEY and run with
// BF_encrypt on halves read least significant byte first, as this system
// stores them. Keyed states come from OpenSSL's own BF_set_key. Only tests
// and benchmarks include this; the code under test never calls OpenSSL.
#pragma once

// The low-level Blowfish calls are deprecated in OpenSSL 3; this header is
// the one place that uses them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bforacle {

constexpr size_t kPiWords = 18 + 4 * 256;  // the P-array, then the four S-boxes

// The first kPiWords 32-bit words of the fraction of pi.
inline const std::vector<uint32_t>& PiWords() {
    static const std::vector<uint32_t> s_words = [] {
        // Fixed point, most significant limb first: limb 0 holds the integer
        // part, then kPiWords fraction limbs and guard limbs against the
        // truncation of every division.
        constexpr size_t kGuard = 4;
        constexpr size_t kLimbs = 1 + kPiWords + kGuard;
        using Big = std::vector<uint32_t>;
        // Leading zero limbs (the terms shrink as the series goes on) are
        // skipped throughout.
        auto firstNonZero = [](const Big& x) {
            size_t i = 0;
            while (i < x.size() && x[i] == 0)
                ++i;
            return i;
        };
        // to = from / d.
        auto divide = [&](const Big& from, Big& to, uint32_t d) {
            uint64_t rem = 0;
            size_t i = firstNonZero(from);
            std::fill(to.begin(), to.begin() + static_cast<std::ptrdiff_t>(i), 0u);
            for (; i < from.size(); ++i) {
                uint64_t cur = (rem << 32) | from[i];
                to[i] = static_cast<uint32_t>(cur / d);
                rem = cur % d;
            }
        };
        // x += y or x -= y.
        auto add = [&](Big& x, const Big& y, bool bSubtract) {
            size_t nTop = firstNonZero(y);
            int64_t carry = 0;
            for (size_t i = x.size(); i-- > 0;) {
                if (i < nTop && carry == 0) break;
                int64_t v = static_cast<int64_t>(x[i]) + carry;
                if (i >= nTop) v += bSubtract ? -static_cast<int64_t>(y[i]) : y[i];
                carry = v < 0 ? -1 : (v >> 32);
                x[i] = static_cast<uint32_t>(v);
            }
        };
        auto multiply = [](Big& x, uint32_t m) {
            uint64_t carry = 0;
            for (size_t i = x.size(); i-- > 0;) {
                uint64_t v = static_cast<uint64_t>(x[i]) * m + carry;
                x[i] = static_cast<uint32_t>(v);
                carry = v >> 32;
            }
        };
        // arctan(1/n) = sum over k of (-1)^k / ((2k+1) n^(2k+1)).
        auto arctanInverse = [&](uint32_t n) {
            Big sum(kLimbs, 0), power(kLimbs, 0), term(kLimbs, 0);
            power[0] = 1;
            divide(power, power, n);
            for (uint32_t k = 0; firstNonZero(power) < kLimbs; ++k) {
                divide(power, term, 2 * k + 1);
                add(sum, term, k % 2 == 1);
                divide(power, power, n * n);
            }
            return sum;
        };
        // pi = 4 (4 arctan(1/5) - arctan(1/239)).
        Big pi = arctanInverse(5);
        multiply(pi, 4);
        add(pi, arctanInverse(239), true);
        multiply(pi, 4);
        return std::vector<uint32_t>(pi.begin() + 1, pi.begin() + 1 + kPiWords);
    }();
    return s_words;
}

// A Blowfish state of OpenSSL's, used with this system's block byte order.
class Cipher {
public:
    // The pi tables as they stand, with no key schedule.
    static Cipher Keyless() {
        Cipher c;
        const std::vector<uint32_t>& words = PiWords();
        for (size_t i = 0; i < BF_ROUNDS + 2; ++i)
            c.m_key.P[i] = words[i];
        for (size_t i = 0; i < 4 * 256; ++i)
            c.m_key.S[i] = words[BF_ROUNDS + 2 + i];
        return c;
    }
    static Cipher Keyed(const void* pKey, size_t nLen) {
        Cipher c;
        BF_set_key(&c.m_key, static_cast<int>(nLen), static_cast<const unsigned char*>(pKey));
        return c;
    }

    // Whole 8-byte blocks in place; the length must be a multiple of 8.
    void Encrypt(uint8_t* p, size_t nLen) const { Run(p, nLen, true); }
    void Decrypt(uint8_t* p, size_t nLen) const { Run(p, nLen, false); }

private:
    static uint32_t Load(const uint8_t* p) {
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    static void Store(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Run(uint8_t* p, size_t nLen, bool bEncrypt) const {
        for (size_t i = 0; i + 8 <= nLen; i += 8) {
            BF_LONG data[2] = {Load(p + i), Load(p + i + 4)};
            if (bEncrypt) {
                BF_encrypt(data, &m_key);
            } else {
                BF_decrypt(data, &m_key);
            }
            Store(p + i, data[0]);
            Store(p + i + 4, data[1]);
        }
    }

    BF_KEY m_key = {};
};

}  // namespace bforacle

#pragma GCC diagnostic pop
