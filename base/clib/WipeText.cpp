#include "base/clib/WipeText.h"

#include "base/clib/Alloc.h"

// Growing to the capacity never moves the storage, so every byte the text
// owns is then inside its size and may be written.
void clibWipe(std::string& text) {
    text.resize(text.capacity());
    clibSecureZero(text.data(), text.size());
    text.clear();
}

void clibWipe(std::optional<std::string>& text) {
    if (text) clibWipe(*text);
}

void clibWipe(std::vector<char>& bytes) {
    bytes.resize(bytes.capacity());
    clibSecureZero(bytes.data(), bytes.size());
    bytes.clear();
}
