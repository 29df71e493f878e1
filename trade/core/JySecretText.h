// JySecretText: a typed secret (a trading or communication password) kept
// in memory enciphered. The key is 32 bytes from the kernel's random source,
// made once per process and wiped at exit; each value is sealed with
// AES-256-GCM under a fresh nonce. The stored bytes are wiped whenever they
// are replaced or released. The typed text comes back only through Get, and
// the holder is never printed or logged.
//
// Threads: a holder is used by one thread at a time; the key is made once
// under a once-only guard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clib/WipeText.h"  // clibWipe, for the texts Get gives

class JySecretText {
public:
    JySecretText() = default;
    explicit JySecretText(std::optional<std::string_view> plain) { Set(plain); }
    JySecretText(const JySecretText& other) : m_sealed(other.m_sealed), m_bSet(other.m_bSet) {}
    JySecretText& operator=(const JySecretText& other);
    JySecretText(JySecretText&& other) noexcept;
    JySecretText& operator=(JySecretText&& other) noexcept;
    ~JySecretText() { Wipe(); }

    // Seals the text; none clears the holder.
    void Set(std::optional<std::string_view> plain);
    // The typed text; none when nothing was set (or the sealed form is
    // damaged, which never happens in a running process).
    std::optional<std::string> Get() const;
    bool IsSet() const { return m_bSet; }
    // Whether a text of at least one byte is held, told without opening it.
    bool HoldsText() const;
    // Whether the typed text equals the held one: exact, in constant time
    // for texts of the same length; false when nothing is held.
    bool Matches(std::string_view typed) const;
    // The stored (enciphered) bytes, for tests that check the stored form.
    const std::vector<uint8_t>& Sealed() const { return m_sealed; }

private:
    void Wipe();
    std::vector<uint8_t> m_sealed;  // nonce, cipher text, tag
    bool m_bSet = false;
};
