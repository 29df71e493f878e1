// The bridge's text and cipher functions against OpenSSL: DES-ECB for the
// hex cipher, OpenSSL's Blowfish in this system's block byte order for the
// Blowfish text, MD5 for the file digest; the password form of any length.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/CryptoService.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "crypto/symmetric/DesCipher.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/ScratchDir.h"
#include "ui/util/Base64Buf.h"

namespace {

using namespace qim::bridge;

// Two digits and the terminator fill the three bytes. The DES and MD5 texts are compared in lower
// case, the Blowfish text in upper case.
std::string Hex(const std::vector<uint8_t>& bytes, bool bUpper) {
    std::string out;
    char sz[3];
    for (uint8_t b : bytes) {
        std::snprintf(sz, sizeof(sz), bUpper ? "%02X" : "%02x", b);
        out += sz;
    }
    return out;
}

// Rounds the length up to the multiple and fills with zero bytes: for 8, nine bytes give (9 + 7) /
// 8 * 8 = 16, while eight stay eight and empty text stays empty.
std::vector<uint8_t> Padded(const std::string& text, size_t nMultiple) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize((bytes.size() + nMultiple - 1) / nMultiple * nMultiple, 0);
    return bytes;
}

TEST(BridgeText, DesHexCryptAgreesWithDesEcb) {
    const std::string strKey = "key12345-and-more";
    for (const std::string& text : {std::string("a"), std::string("123456789"),
                                    std::string("exactly8"), std::string(100, 'z')}) {
        SCOPED_TRACE(text);
        const std::string hex = DesHexCrypt(text, strKey, true);
        // The key is longer than DES takes, and the oracle gets its first 8 bytes, "key12345";
        // agreement shows that DesHexCrypt ignores the rest.
        oracle::EcbCipher des("DES-ECB", reinterpret_cast<const uint8_t*>(strKey.data()), 8, true);
        ASSERT_TRUE(des.Ready());
        EXPECT_EQ(hex, Hex(des.Run(Padded(text, 8)), false));
        // Deciphering gives back the text without the zero padding, so "a" returns as one
        // character and not as a block of eight.
        EXPECT_EQ(DesHexCrypt(hex, strKey, false), text);
        std::string upper = hex;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(DesHexCrypt(upper, strKey, false), text);
    }
    EXPECT_EQ(DesHexCrypt("123456789", strKey, true).size(), 32u);
    EXPECT_EQ(DesHexCrypt("", strKey, true), "");
    EXPECT_EQ(DesHexCrypt("abc", "", true), "");
    EXPECT_EQ(DesHexCrypt("0123456", strKey, false), "");  // not a multiple of 8
}

// Reads back the key in force, so the oracle is keyed with the same bytes as the service for the
// default as well as for a set key. The returned count gives the length.
std::string CryptoKeyText() {
    char szKey[260];
    const int n = qim::mobile::CryptoGetBlowfishKeyText(szKey, sizeof(szKey));
    return std::string(szKey, static_cast<size_t>(n));
}

TEST(BridgeText, BlowfishEncodeTextUnderTheServiceKey) {
    ASSERT_TRUE(oracle::LoadProviders());
    // The crypto service's key setting: the default, then another one.
    for (const char* pszKey : {static_cast<const char*>(nullptr), "another key"}) {
        qim::mobile::CryptoSetBlowfishKeyText(pszKey);
        const std::string strKey = CryptoKeyText();
        SCOPED_TRACE(strKey);
        for (const std::string& text :
             {std::string(), std::string("abcd"), std::string("1234"), std::string(2000, 'q')}) {
            SCOPED_TRACE(text.size());
            // The marker is appended first and the whole then cut to 1023 characters, so the
            // 2000-character text loses its "_end" and is enciphered as 1023 times 'q'.
            std::string work = (text + "_end").substr(0, 1023);
            std::vector<uint8_t> bytes(work.begin(), work.end());
            // Unlike Padded, this adds a whole block when the length is already a multiple of 8:
            // "_end" fills 8 bytes, but "abcd_end", itself 8 long, takes 16. The cut text of 1023
            // gives 127 * 8 + 8 = 1024, the size that yields an empty result.
            bytes.resize(work.size() / 8 * 8 + 8, 0);
            bforacle::Cipher::Keyed(strKey.data(), strKey.size())
                .Encrypt(bytes.data(), bytes.size());
            char out[4096];
            BlowfishEncodeText(text, out, sizeof(out));
            // 1024 enciphered bytes no longer fit the 2048-byte hex buffer.
            EXPECT_EQ(out, bytes.size() < 1024 ? Hex(bytes, true) : std::string());
        }
    }
    // Null brings back the default key. The setting outlives this test, so leaving "another key"
    // in place would change what later tests encipher.
    qim::mobile::CryptoSetBlowfishKeyText(nullptr);
    char small[5];
    // A short buffer gets as many digits as fit before the terminator, here 4 of the 16.
    BlowfishEncodeText("x", small, sizeof(small));
    EXPECT_EQ(std::strlen(small), 4u);
    char out[64];
    BlowfishEncodeText("", out, sizeof(out));
    EXPECT_EQ(std::strlen(out), 16u);
}

TEST(BridgeText, SimulatedTradingPasswordOfAnyLength) {
    struct Case {
        size_t nLength;
        size_t nBase64;
    };
    // The sizes follow from padding to a multiple of 24 bytes, which Base64 turns into 32
    // characters each: 25 becomes 48 bytes and 64 characters, 1001 becomes 1008 and 1344. A length
    // of 24 gets no extra block.
    for (const Case& c : {Case{24, 32}, Case{25, 64}, Case{1001, 1344}, Case{5000, 6688}}) {
        SCOPED_TRACE(c.nLength);
        const std::string text(c.nLength, 'p');
        std::optional<std::string> form = SessionMgrBridge::GetMNTradePassword(text);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(form->size(), c.nBase64);
        size_t nBytes = 0;
        unsigned char* pBytes = Base64DecodeBuf(form->c_str(), &nBytes);
        ASSERT_NE(pBytes, nullptr);
        CDesCipher des(MNTradeKeyText().c_str(), 3);
        ASSERT_TRUE(des.Decrypt(pBytes, static_cast<int>(nBytes)));
        // Decrypt works in place, and only the first nLength bytes are compared because padding
        // follows them.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pBytes), c.nLength), text);
        std::free(pBytes);
    }
    EXPECT_FALSE(SessionMgrBridge::GetMNTradePassword("").has_value());
    // The key is a setting: another key gives another form.
    const std::string strOld = MNTradeKeyText();
    const std::string before = *SessionMgrBridge::GetMNTradePassword("secret");
    SetMNTradeKeyText("another key");
    EXPECT_NE(*SessionMgrBridge::GetMNTradePassword("secret"), before);
    // The key is shared by the whole process, so the old one is put back; the check after it shows
    // that the same key gives the same form again.
    SetMNTradeKeyText(strOld);
    EXPECT_EQ(*SessionMgrBridge::GetMNTradePassword("secret"), before);
}

// Builds the input that ChangeZipBase64ToStr undoes. compressBound gives room for the worst case
// and compress then lowers nOut to the real length, so nOut, not out.size(), must be encoded;
// otherwise unused bytes would follow the stream.
std::string ZipBase64(const std::string& text) {
    uLongf nOut = compressBound(text.size());
    std::vector<Bytef> out(nOut);
    EXPECT_EQ(compress(out.data(), &nOut, reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    char* psz = Base64EncodeBuf(out.data(), nOut);
    std::string b64 = psz;
    std::free(psz);
    return b64;
}

TEST(BridgeText, CipherWrappersOfTheInterface) {
    struct Case {
        const char* pszName;
        std::optional<std::string> result;
        std::optional<std::string> expected;
    };
    const std::optional<std::string> none;
    const std::string strDes = *DesEncrypt(std::string("text"), std::string("k"));
    // Missing and empty differ here: a missing text gives no value, while a missing key gives an
    // empty string, as DesHexCrypt does for an empty key. BlowfishCrypto gives no value for empty
    // text, although BlowfishEncodeText itself writes 16 digits for it.
    const Case cases[] = {
        {"des round trip", DesDecrypt(strDes, std::string("k")), std::string("text")},
        {"des missing text", DesEncrypt(none, std::string("k")), none},
        {"des missing key", DesEncrypt(std::string("text"), none), std::string()},
        {"decrypt missing text", DesDecrypt(none, std::string("k")), none},
        {"blowfish empty", BlowfishCrypto(std::string()), none},
        {"blowfish missing", BlowfishCrypto(none), none},
        // "\xc4\xe3\xba\xc3" is GB18030 for U+4F60 U+597D.
        {"zip base64", ChangeZipBase64ToStr(ZipBase64("\xc4\xe3\xba\xc3 ok")),
         std::string("\xe4\xbd\xa0\xe5\xa5\xbd ok")},
        {"zip base64 empty", ChangeZipBase64ToStr(std::string()), none},
        {"zip base64 missing", ChangeZipBase64ToStr(none), none},
        {"zip base64 garbage", ChangeZipBase64ToStr(std::string("!!!")), none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.pszName;
    char out[4096];
    BlowfishEncodeText("pw", out, sizeof(out));
    EXPECT_EQ(BlowfishCrypto(std::string("pw")), std::string(out));
}

TEST(BridgeText, Md5OfAFileAgreesWithOpenSsl) {
    ScratchDir dir;
    std::string data;
    // Steps of 7 run through all 256 byte values, zero included, so a digest that treated the
    // content as text would differ.
    for (int i = 0; i < 200000; ++i)
        data += static_cast<char>(i * 7);
    ASSERT_TRUE(ScratchDir::Write(dir / "f.bin", data));
    ASSERT_TRUE(ScratchDir::Write(dir / "empty", ""));
    const std::vector<uint8_t> md5 =
        oracle::Digest("MD5", reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EXPECT_EQ(SessionMgrBridge::GetMd5Str(dir / "f.bin"), Hex(md5, false));
    EXPECT_EQ(SessionMgrBridge::GetMd5Str(dir / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SessionMgrBridge::GetMd5Str(dir / "missing"), "");
    // A folder opens but cannot be read: no digest, not that of empty input.
    EXPECT_EQ(SessionMgrBridge::GetMd5Str(dir.Path()), "");
}

}  // namespace

// Arrays of plain texts (the own-stock lists) are read without the JSON
// tree; each text must read as the tree reads the same document laid out
// with blanks, which the tree alone takes. Broken documents stay null.
TEST(BridgeText, JsonTextsOfPairsReadAsTheTreeReadsThem) {
    const char* const kDocs[] = {
        R"([["1","600000"],["0","000001"],["47","HSI"]])",
        R"([])",
        R"([[]])",
        R"([[],["a"]])",
        R"([["a","b","c"]])",
        R"([["x'y","#/"]])",           // quotes and slashes of the other kinds
        R"([[" a","b "]])",            // blanks the tree trims
        R"([["","b"]])",               // an empty text
        R"([["a\"b"]])",               // an escape
        "[[\"\xe4\xb8\xad\",\"1\"]]",  // not ASCII
        "[[\"a\tb\"]]",                // a control byte
        R"([["1"],"2"])",              // a text beside the pairs
        R"([["1",2]])",                // a number
        R"([[["1"]]])",                // deeper
        R"([[],])",
        R"([["a"],])",
        R"([["a",]])",
        R"([["a"]]])",
        R"([["a"])",
        R"([[)",
        R"([[])",
        R"([["a)",
        R"([,["a"]])",
        R"([["a"],,["b"]])",
        R"([["a"]["b"]])",
    };
    for (const char* pszDoc : kDocs) {
        const std::string doc = pszDoc;
        // Puts a blank after the opening bracket, which leaves the meaning alone but sends the
        // document to the tree: "[[]]" becomes "[ []]". Each document must therefore begin with
        // "[".
        const std::string spaced = "[ " + doc.substr(1);
        EXPECT_EQ(JsonTextToValue(doc), JsonTextToValue(spaced)) << doc;
    }
    const CValue pairs = JsonTextToValue(kDocs[0]);
    ASSERT_TRUE(pairs.IsArray());
    ASSERT_EQ(pairs.Count(), 3u);
    EXPECT_EQ(pairs.At(2).At(0).AsText(), "47");
    EXPECT_EQ(pairs.At(2).At(1).AsText(), "HSI");
    // Fixed results beside the comparison above, which would also hold if both readers were wrong
    // in the same way.
    EXPECT_TRUE(JsonTextToValue(R"([["a"],])").IsNull());
    EXPECT_TRUE(JsonTextToValue(R"([[])").IsNull());
    EXPECT_EQ(JsonTextToValue(R"([[" a","b "]])").At(0).At(0).AsText(), "a");
}
