// Records and numbers shared by the IX data dictionary and the IX data set:
// the field description, the field reference and the structure entry, the
// data types and the display flags. The records are packed and little-endian
// because they travel unchanged in the dictionary's binary form.
#pragma once

#include <cstring>

#include "base/sys/Types.h"

// Fields of one structure (field positions 0 to 127).
constexpr int kIXMaxStructFields = 128;
// Caption bytes of a field description, terminating zero included.
constexpr int kIXCaptionSize = 21;
// Lengths and counts travel as 16-bit numbers: a value read takes at most
// this many bytes, and a structure holds at most this many references.
constexpr DWORD kIXMaxWordLength = 0xFFFF;
constexpr int kIXMaxStructRefs = 0xFFFF;

// Data types of a field.
enum : BYTE {
    QIM_DT_CHAR = 1,
    QIM_DT_SHORT = 2,
    QIM_DT_LONG = 3,
    QIM_DT_LONGLONG = 4,
    QIM_DT_FLOAT = 5,
    QIM_DT_DOUBLE = 6,
    QIM_DT_LONGDOUBLE = 7,
    QIM_DT_DATE = 8,
    QIM_DT_TIME = 9,
    QIM_DT_STRING = 10,
    QIM_DT_MEMO = 11,
    QIM_DT_BINARY = 12,
    QIM_DT_RECORDSET = 13,
    QIM_DT_PASSWORD = 14,
};

// Display flags (draw-text alignment bits); top and left are the zero defaults.
enum : BYTE {
    QIM_DISP_TOP = 0,
    QIM_DISP_LEFT = 0,
    QIM_DISP_CENTER = 1,
    QIM_DISP_RIGHT = 2,
    QIM_DISP_VCENTER = 4,
    QIM_DISP_BOTTOM = 8,
};

#pragma pack(push, 1)

// One field description, 35 bytes. A field is identified by the pair
// (m_wStructID, m_wFieldID); owner 0 is the common definition.
struct IXFieldInfo {
    WORD m_wFieldID;                   // 0 is never a usable field
    BYTE m_cDataType;                  // QIM_DT_*, 0 when none is given
    BYTE m_cDisplay;                   // QIM_DISP_* bits
    WORD m_wWidth;                     // display width
    char m_szCaption[kIXCaptionSize];  // internal code page, zero-terminated
    BYTE m_cHidden;
    BYTE m_cCache;          // kept in the trading session's field cache
    WORD m_wStructID;       // owner structure, 0 = common
    BYTE m_abyReserved[4];  // zero when built here, copied unchanged otherwise
};
static_assert(sizeof(IXFieldInfo) == 35, "the field description is 35 bytes");

// One field of a structure, 6 bytes: the owner of the definition that
// applies (0 or the structure itself), the field ID and a third word that
// the dictionary zeroes when it builds a reference and otherwise copies.
struct IXFieldRef {
    WORD m_wStructID;
    WORD m_wFieldID;
    WORD m_wMappedID;
};
static_assert(sizeof(IXFieldRef) == 6, "the field reference is 6 bytes");

// Sets the caption to the first 20 bytes of the text (NULL: empty), the
// rest of the 21 bytes zero.
inline void IXSetCaption(IXFieldInfo& info, const char* pszText) {
    std::memset(info.m_szCaption, 0, sizeof(info.m_szCaption));
    if (pszText != nullptr) {
        std::memcpy(info.m_szCaption, pszText, strnlen(pszText, kIXCaptionSize - 1));
    }
}

// The extensible-structure record of the mapper, 19 bytes: the wanted field
// order is m_dwSeqCount IDs of the sequence table from m_dwSeqStart, the
// redefined fields m_dwFieldCount records of the extra-field table from
// m_dwFieldStart.
struct IXExtStruct {
    WORD m_wStructID;
    DWORD m_dwSeqStart;
    DWORD m_dwSeqCount;
    DWORD m_dwFieldStart;
    DWORD m_dwFieldCount;
    BYTE m_bHideOthers;
};
static_assert(sizeof(IXExtStruct) == 19, "the extensible-structure record is 19 bytes");

#pragma pack(pop)

// One structure: its ID (3 or greater) and its ordered field references.
struct IXStructInfo {
    WORD m_wStructID;
    WORD m_wFieldNum;
    IXFieldRef* m_pFieldRefs;  // owned by the dictionary, NULL when the count is 0
};

// A relocation of the orders mapper: the mapped fields of a structure and,
// parallel to them, each one's position in the structure's own field list.
struct IXStructReloc {
    IXStructInfo m_Info;
    WORD* m_pFieldIdx;  // owned by the dictionary
};
