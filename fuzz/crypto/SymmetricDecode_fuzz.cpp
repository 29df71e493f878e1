// Deciphering paths that take bytes from outside (packets, files, stored
// blobs): the session cipher's framed Decrypt, the hex text helpers and the
// protected-string decoder. Outputs are exactly as large as the capacity the
// call is given, so that AddressSanitizer sees any write beyond it.
//
// Input: type byte, capacity byte, 32 key bytes, then the data.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/ProtectedText.h"
#include "crypto/symmetric/SessionRender.h"

namespace {

constexpr size_t kHeader = 2 + 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    int nType = data[0] % (kCipherTypeCount + 1);  // one beyond the known types
    const uint8_t* pKey = data + 2;
    const uint8_t* pBody = data + kHeader;
    int nBody = static_cast<int>(size - kHeader);

    TSessionRender render;
    render.SetCipherType(nType);
    render.SetKey(pKey, 8 + data[1] % 25);
    // The capacity: around the plain length the trailer states.
    int nStated = 0;
    if (nBody >= 4) std::memcpy(&nStated, pBody + nBody - 4, 4);
    int nCapacity = (nStated >= 0 && nStated < (1 << 20) ? nStated : nBody) + data[1] % 9 - 4;
    if (nCapacity < 0) nCapacity = 0;
    std::vector<uint8_t> out(static_cast<size_t>(nCapacity));
    int n = render.Decrypt(pBody, nBody, out.data(), nCapacity);
    if (n > nCapacity) __builtin_trap();
    // In place: the buffer is the data itself.
    std::vector<uint8_t> inPlace(pBody, pBody + nBody);
    render.Decrypt(inPlace.data(), nBody, nullptr, nBody);

    // The text helpers on the data as a text.
    std::string text(reinterpret_cast<const char*>(pBody), static_cast<size_t>(nBody));
    text = text.c_str();
    std::string key(reinterpret_cast<const char*>(pKey), 32);
    key = key.c_str();
    std::vector<char> small(static_cast<size_t>(1 + data[1] % 64));
    DesDecryptText(text.c_str(), small.data(), static_cast<int>(small.size()), key.c_str(),
                   data[1] % 5);
    BlowfishDecryptText(text.c_str(), small.data(), static_cast<int>(small.size()), key.c_str());

    // The protected-string decoder with the mask from the key bytes.
    uint32_t dwMask;
    std::memcpy(&dwMask, pKey, 4);
    std::vector<char> plain(static_cast<size_t>(1 + data[1]));
    const char* psz =
        DecodeProtectedText(pBody, nBody, dwMask, plain.data(), static_cast<int>(plain.size()));
    if (psz != nullptr && std::memchr(psz, 0, psz == plain.data() ? plain.size() : 1) == nullptr) {
        __builtin_trap();  // an unterminated result
    }
    return 0;
}
