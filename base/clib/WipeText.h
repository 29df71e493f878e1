// Texts and buffers that held a secret (a password, a key) are overwritten
// before their storage is released or reused, so that no released block
// carries the secret on. The overwrite is clibSecureZero's, which the
// optimiser keeps.
//
// A copy is a new block: wipe each copy, or better, make none. A text that
// grows may move to a larger block and release the old one unwiped, so a
// secret's text is sized (reserve) before it is filled.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

// Overwrites all the storage the text owns (its unused capacity and a short
// text's in-place buffer included) and empties it; the storage is kept.
void clibWipe(std::string& text);
// The same for the text held; none stays none.
void clibWipe(std::optional<std::string>& text);
// The same for a byte buffer.
void clibWipe(std::vector<char>& bytes);

// Wipes the texts it names when its scope ends, on every way out:
// TWipeOnExit wipe(oldPassword, newPassword);
template <class... T>
class TWipeOnExit {
public:
    explicit TWipeOnExit(T&... texts) : m_bWipe(true), m_texts(texts...) {}
    ~TWipeOnExit() {
        if (m_bWipe) std::apply([](auto&... t) { (clibWipe(t), ...); }, m_texts);
    }
    TWipeOnExit(const TWipeOnExit&) = delete;
    TWipeOnExit& operator=(const TWipeOnExit&) = delete;

protected:
    TWipeOnExit(bool bWipe, T&... texts) : m_bWipe(bWipe), m_texts(texts...) {}

private:
    bool m_bWipe;
    std::tuple<T&...> m_texts;  // not owned
};

// The same when bWipe holds, for paths that carry a secret only at times:
// TWipeOnExitIf wipe(bSecret, text);
template <class... T>
class TWipeOnExitIf : public TWipeOnExit<T...> {
public:
    TWipeOnExitIf(bool bWipe, T&... texts) : TWipeOnExit<T...>(bWipe, texts...) {}
};
