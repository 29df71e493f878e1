#include "base/clib/ParamRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Packed fields are compared through unary plus: a value, not a reference to
// a misaligned field.

TEST(ParamRecord, InitialisersWriteSizeFlagAndDefaults) {
    clibConnParam conn;
    std::memset(&conn, 0xAB, sizeof(conn));
    clibInitConnParam(&conn);
    EXPECT_EQ(+conn.nSize, 166);
    EXPECT_EQ(+conn.bDefault, 1);
    EXPECT_EQ(+conn.nValue1, 102);
    EXPECT_EQ(+conn.nValue2, 0);
    EXPECT_EQ(+conn.llValue1, 15);
    EXPECT_EQ(+conn.llValue2, -1);
    EXPECT_EQ(+conn.llValue3, -1);
    EXPECT_EQ(std::vector<BYTE>(conn.reserved, conn.reserved + 129), std::vector<BYTE>(129, 0));

    clibTextParam text;
    std::memset(&text, 0xAB, sizeof(text));
    clibResetTextParam(&text);
    EXPECT_EQ(+text.nSize, 517);
    EXPECT_EQ(+text.bDefault, 1);
    EXPECT_EQ(std::string(text.szText, 512), std::string(512, '\0'));

    clibPairParam pair;
    clibInitPairParam(&pair);
    EXPECT_EQ(+pair.nSize, 13);
    EXPECT_EQ(+pair.nFirst, 1);
    EXPECT_EQ(+pair.nSecond, 1);

    clibWideParam wide;
    clibResetWideParam(&wide);
    EXPECT_EQ(+wide.nSize, 21);
    EXPECT_EQ(+wide.llFirst, -1);
    EXPECT_EQ(+wide.llSecond, -1);

    // The byte layout: size at 0, flag at 4, the first field at 5.
    const BYTE* p = reinterpret_cast<const BYTE*>(&pair);
    EXPECT_EQ(p[0], 13);
    EXPECT_EQ(p[4], 1);
    EXPECT_EQ(p[5], 1);
    EXPECT_EQ(p[9], 1);

    clibInitConnParam(nullptr);  // ignored
}

TEST(ParamRecord, SettersClearTheDefaultFlag) {
    clibTextParam text;
    clibInitTextParam(&text);
    std::string longText(600, 'x');
    clibSetTextParam(&text, longText.c_str());
    EXPECT_EQ(+text.bDefault, 0);
    EXPECT_EQ(std::strlen(text.szText), 511u);
    clibSetTextParam(&text, nullptr);
    EXPECT_STREQ(text.szText, "");

    clibPairParam pair;
    clibInitPairParam(&pair);
    clibSetPairParam(&pair, 7, -8);
    EXPECT_EQ(+pair.bDefault, 0);
    EXPECT_EQ(+pair.nFirst, 7);
    EXPECT_EQ(+pair.nSecond, -8);

    clibWideParam wide;
    clibInitWideParam(&wide);
    clibSetWideParam(&wide, 1LL << 40, 3);
    EXPECT_EQ(+wide.bDefault, 0);
    EXPECT_EQ(+wide.llFirst, 1LL << 40);
    EXPECT_EQ(+wide.llSecond, 3);
}

TEST(ParamRecord, CopyHonoursTheSourceSizeWithinTheKind) {
    clibConnParam src;
    clibInitConnParam(&src);
    std::memset(src.reserved, 0x5A, sizeof(src.reserved));
    src.nValue2 = 9;

    // An older, shorter layout: only its first 100 bytes are taken.
    src.nSize = 100;
    clibConnParam dst;
    clibCopyConnParam(&dst, &src);
    EXPECT_EQ(+dst.nSize, 100);
    EXPECT_EQ(+dst.nValue2, 9);
    const BYTE* p = reinterpret_cast<const BYTE*>(&dst);
    for (int i = 100; i < 166; ++i)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[99], 0x5A);

    // Larger than the kind, or negative: exactly the kind's size.
    for (int nSize : {1000, -1}) {
        src.nSize = nSize;
        clibCopyConnParam(&dst, &src);
        EXPECT_EQ(+dst.nSize, 166) << nSize;
        EXPECT_EQ(+dst.reserved[128], 0x5A) << nSize;
    }

    // From NULL: the defaults.
    clibCopyConnParam(&dst, nullptr);
    EXPECT_EQ(+dst.nSize, 166);
    EXPECT_EQ(+dst.bDefault, 1);
    EXPECT_EQ(+dst.reserved[0], 0);

    // Onto itself: nothing changes.
    clibPairParam pair;
    clibInitPairParam(&pair);
    clibSetPairParam(&pair, 5, 6);
    clibCopyPairParam(&pair, &pair);
    EXPECT_EQ(+pair.nFirst, 5);
    EXPECT_EQ(+pair.bDefault, 0);
}

TEST(ParamRecord, CopyNeverReadsPastTheBytesPresent) {
    // A 13-byte pair record received from outside that claims 517 bytes: a
    // text copy takes the 13 bytes that are there and no more.
    std::vector<BYTE> wire(13, 0x41);
    int nClaim = 517;
    std::memcpy(wire.data(), &nClaim, sizeof(nClaim));
    clibTextParam text;
    clibCopyTextParamEx(&text, wire.data(), static_cast<UINT>(wire.size()));
    EXPECT_EQ(+text.nSize, 13);
    EXPECT_EQ(std::string(text.szText), std::string(8, 'A'));

    // A whole text record whose field holds no zero: the copy's text still
    // ends inside the record, after 511 characters.
    std::vector<BYTE> full(sizeof(clibTextParam), 'B');
    nClaim = static_cast<int>(sizeof(clibTextParam));
    std::memcpy(full.data(), &nClaim, sizeof(nClaim));
    clibCopyTextParamEx(&text, full.data(), static_cast<UINT>(full.size()));
    EXPECT_EQ(+text.nSize, 517);
    EXPECT_EQ(std::strlen(text.szText), 511u);

    // Fewer bytes than the size field: nothing is copied.
    clibWideParam wide;
    clibCopyWideParamEx(&wide, wire.data(), 3);
    EXPECT_EQ(+wide.nSize, 21);
    EXPECT_EQ(+wide.llFirst, -1);

    clibPairParam pair;
    clibInitPairParam(&pair);
    clibSetPairParam(&pair, 2, 3);
    clibPairParam copy;
    clibCopyPairParamEx(&copy, &pair, sizeof(pair));
    EXPECT_EQ(+copy.nFirst, 2);
    EXPECT_EQ(+copy.nSecond, 3);
    EXPECT_EQ(+copy.bDefault, 0);
    clibWideParam wsrc;
    clibInitWideParam(&wsrc);
    clibSetWideParam(&wsrc, 8, 9);
    clibCopyWideParam(&wide, &wsrc);
    EXPECT_EQ(+wide.llSecond, 9);
}

}  // namespace
