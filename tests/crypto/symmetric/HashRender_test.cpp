/*
 * Checks that one object, given a type number, reports the matching size and name and produces the
 * matching digest, with OpenSSL as the main reference. SetHashType has to succeed before Update
 * and Final, which otherwise return false. Whether several Update calls add up depends on the type
 * chosen.
 */
#include "crypto/symmetric/HashRender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::ToHex;

const BYTE* Text(const char* psz) {
    return reinterpret_cast<const BYTE*>(psz);
}

TEST(THashRender, TypesNamesAndSizes) {
    struct Case {
        int nType;
        int nSize;
        const char* pszName;
    };
    // The bytes after "Hash" are spelled as escapes, so the comparison does not depend on the
    // encoding of the source.
    const Case cases[] = {
        {0, 16, "MD2 Hash\xcb\xe3\xb7\xa8"},     {1, 16, "MD5 Hash\xcb\xe3\xb7\xa8"},
        {2, 20, "SHA Hash\xcb\xe3\xb7\xa8"},     {3, 20, "SHA1(160) Hash\xcb\xe3\xb7\xa8"},
        {4, 28, "SHA-224 Hash\xcb\xe3\xb7\xa8"}, {5, 32, "SHA-256 Hash\xcb\xe3\xb7\xa8"},
        {6, 48, "SHA-384 Hash\xcb\xe3\xb7\xa8"}, {7, 64, "SHA-512 Hash\xcb\xe3\xb7\xa8"},
        {8, 32, "SM3 Hash\xcb\xe3\xb7\xa8"},
    };
    for (const auto& c : cases) {
        THashRender render;
        ASSERT_TRUE(render.SetHashType(c.nType));
        EXPECT_EQ(render.GetHashType(), c.nType);
        EXPECT_EQ(render.DigestSize(), c.nSize);
        EXPECT_STREQ(render.GetHashName(), c.pszName);
    }
}

TEST(THashRender, UnknownTypeLeavesNoHash) {
    THashRender render;
    EXPECT_EQ(render.DigestSize(), 0);  // none after construction
    EXPECT_FALSE(render.Update(Text("x"), 1));
    // A valid type comes first to show that the refused one drops it: the size returns to 0,
    // although GetHashType reports the refused number.
    ASSERT_TRUE(render.SetHashType(5));
    EXPECT_FALSE(render.SetHashType(9));
    EXPECT_EQ(render.GetHashType(), 9);
    EXPECT_EQ(render.DigestSize(), 0);
    EXPECT_STREQ(render.GetHashName(), "\xc6\xe4\xcb\xfc\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8");
    // 64 bytes hold the longest digest, that of type 7.
    BYTE d[64];
    EXPECT_FALSE(render.Update(Text("x"), 1));
    EXPECT_FALSE(render.Final(d));
    EXPECT_FALSE(render.SetHashType(-1));
}

TEST(THashRender, DrivesTheChosenHash) {
    struct Case {
        int nType;
        const char* pszOpenSsl;
    };
    const Case cases[] = {{3, "SHA1"},   {4, "SHA224"}, {5, "SHA256"},
                          {6, "SHA384"}, {7, "SHA512"}, {8, "SM3"}};
    for (const auto& c : cases) {
        THashRender render;
        render.SetHashType(c.nType);
        ASSERT_TRUE(render.Update(Text("hash render"), 11));
        BYTE d[64];
        ASSERT_TRUE(render.Final(d));
        EXPECT_EQ(ToHex(d, static_cast<size_t>(render.DigestSize())),
                  ToHex(oracle::Digest(c.pszOpenSsl, Text("hash render"), 11)));
    }
    // Type 2 accumulates over updates; type 5 digests the last buffer only.
    THashRender acc, last;
    acc.SetHashType(2);
    last.SetHashType(5);
    // Both objects get the same two calls. The first must end with the digest of "abc", the second
    // with that of "c" alone.
    for (THashRender* r : {&acc, &last}) {
        r->Update(Text("ab"), 2);
        r->Update(Text("c"), 1);
    }
    BYTE a[20], b[32];
    acc.Final(a);
    last.Final(b);
    EXPECT_EQ(ToHex(a, 20), "3C15C2D697B44D24E3472B1773B8B636ADF9AB5D");
    EXPECT_EQ(ToHex(b, 32), ToHex(oracle::Digest("SHA256", Text("c"), 1)));
}

TEST(THashRender, NullDigestDoesNotCrash) {
    for (int nType = 0; nType < kHashTypeCount; ++nType) {
        THashRender render;
        render.SetHashType(nType);
        render.Update(Text("abc"), 3);
        // Final has to report success even when there is nowhere to write the digest.
        EXPECT_TRUE(render.Final(nullptr));
    }
}

}  // namespace
