// Key type numbers of the public-key layer and their tables of allowed sizes,
// shared by the layer and the algorithms of each type.
#pragma once

// Type numbers, as the session layer labels them.
constexpr int kPkiTypeRsa = 0;   // "(RSA-%d)"
constexpr int kPkiTypeRsa2 = 1;  // "(RSA2-%d)"
constexpr int kPkiTypeEcc1 = 2;  // "(ECC1-%d)"
constexpr int kPkiTypeSm2 = 3;   // "(SM2-%d)"
constexpr int kPkiTypeEcc2 = 4;  // "(ECC2-%d)"
constexpr int kPkiTypeCount = 5;

// The areas callers keep blobs in; readers never look past them.
constexpr int kPkiPublicBlobArea = 1024;
constexpr int kPkiPrivateBlobArea = 3072;

// The high bit of the first byte of a public blob of types 2 to 4.
constexpr int kPkiPublicBlobFlag = 0x80;
constexpr int kPkiSizeIndexMask = 0x7F;

constexpr int kPkiMaxSizes = 7;

struct PkiSizeTable {
    int anBits[kPkiMaxSizes];
    int nCount;
    int nDefaultBits;
    int nDefaultIndex;  // the index PkiNormalizeKeyBits gives for bits not in the table
};

// By type; a type outside 0 to 4 uses the type-0 table. Type 3's bit counts
// are labels only: its size index chooses the curve.
constexpr PkiSizeTable kPkiSizeTables[kPkiTypeCount] = {
    {{128, 256, 512, 768, 1024}, 5, 512, 2}, {{128, 256, 512, 768, 1024, 2048, 4096}, 7, 1024, 4},
    {{192, 224, 256, 384, 521}, 5, 224, 1},  {{192, 193, 256, 256, 257}, 5, 256, 2},
    {{192, 224, 256, 384, 521}, 5, 224, 1},
};

inline const PkiSizeTable& PkiSizeTableOf(int nType) {
    return kPkiSizeTables[nType >= 0 && nType < kPkiTypeCount ? nType : kPkiTypeRsa];
}
