// Length-prefixed parameter records: fixed option blocks that carry their
// own size, so that a record of an older, shorter layout can be copied into
// a newer one and a receiver never copies more than it knows. All four kinds
// are packed and start with the size and the default flag. Integers are in
// the machine's byte order. Plain functions on caller records; any thread.
#pragma once

#include "base/sys/Types.h"

#pragma pack(push, 1)

// Connection parameters (166 bytes). The values are carried whole by the
// site probe and the session peers; the base library only sets defaults.
struct clibConnParam {
    int nSize;          // bytes as written by the initialiser
    BYTE bDefault;      // 1 while the record holds the defaults
    int nValue1;        // 102
    int nValue2;        // 0
    LONGLONG llValue1;  // 15
    LONGLONG llValue2;  // -1
    LONGLONG llValue3;  // -1
    BYTE reserved[129];
};

// A text parameter (517 bytes): at most 511 characters and a zero.
struct clibTextParam {
    int nSize;
    BYTE bDefault;
    char szText[512];
};

// Two 32-bit values (13 bytes), 1 and 1 by default.
struct clibPairParam {
    int nSize;
    BYTE bDefault;
    int nFirst;
    int nSecond;
};

// Two 64-bit values (21 bytes), -1 and -1 by default.
struct clibWideParam {
    int nSize;
    BYTE bDefault;
    LONGLONG llFirst;
    LONGLONG llSecond;
};

#pragma pack(pop)

static_assert(sizeof(clibConnParam) == 166, "the connection record is 166 bytes");
static_assert(sizeof(clibTextParam) == 517, "the text record is 517 bytes");
static_assert(sizeof(clibPairParam) == 13, "the pair record is 13 bytes");
static_assert(sizeof(clibWideParam) == 21, "the wide pair record is 21 bytes");

extern "C" {

// Initialisers: the size, the default flag 1 and the defaults. NULL is
// ignored. The Reset forms are the same.
void clibInitConnParam(clibConnParam* pParam);
void clibResetConnParam(clibConnParam* pParam);
void clibInitTextParam(clibTextParam* pParam);
void clibResetTextParam(clibTextParam* pParam);
void clibInitPairParam(clibPairParam* pParam);
void clibResetPairParam(clibPairParam* pParam);
void clibInitWideParam(clibWideParam* pParam);
void clibResetWideParam(clibWideParam* pParam);

// Setters clear the default flag. The text is cut to 511 characters; NULL
// or "" leave the field empty.
void clibSetTextParam(clibTextParam* pParam, const char* pszText);
void clibSetPairParam(clibPairParam* pParam, int nFirst, int nSecond);
void clibSetWideParam(clibWideParam* pParam, LONGLONG llFirst, LONGLONG llSecond);

// Copies: nothing when target and source are the same record. Otherwise the
// target is initialised and, when the source is given, n bytes of it are
// copied over the target and the target's size becomes n: n is the source's
// size field taken as unsigned and limited to the kind's size. The plain
// forms take the source to be a whole record of its kind; the Ex forms are
// for a source of nSourceBytes bytes only (a record received from outside),
// whose size field may claim more than is there. A copied text record's
// text always ends with a zero inside its field.
void clibCopyConnParam(clibConnParam* pTarget, const clibConnParam* pSource);
void clibCopyTextParam(clibTextParam* pTarget, const clibTextParam* pSource);
void clibCopyPairParam(clibPairParam* pTarget, const clibPairParam* pSource);
void clibCopyWideParam(clibWideParam* pTarget, const clibWideParam* pSource);
void clibCopyConnParamEx(clibConnParam* pTarget, const void* pSource, UINT nSourceBytes);
void clibCopyTextParamEx(clibTextParam* pTarget, const void* pSource, UINT nSourceBytes);
void clibCopyPairParamEx(clibPairParam* pTarget, const void* pSource, UINT nSourceBytes);
void clibCopyWideParamEx(clibWideParam* pTarget, const void* pSource, UINT nSourceBytes);

}  // extern "C"
