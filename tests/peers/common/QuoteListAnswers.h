// The quote lists as a quote server takes and answers them, written from the
// lists' request and answer tables alone (never from the interface's lists
// or the bridge's builders and parser), so that a layout fault there is not
// mirrored here. Little-endian, no padding; texts NUL-padded.
//
// Field masks: two 32-bit words whose bits name the fields of a field-mask
// answer (kListFields). Mask 1: CLOSE 0x1, OPEN 0x2, MAX 0x4, MIN 0x8,
// NOW 0x10, VOL 0x20, LB 0x40, AMOUNT 0x80, INSIDE 0x100, OUTSIDE 0x200,
// ZGB 0x400, ACTIVECAPITAL 0x800, MGSY 0x1000, MGJZC 0x2000, LEAD and WFSY
// 0x4000 (one field, two names), ZSZ 0x8000, SYL 0x10000, BUYP1 0x20000,
// SELLP1 0x40000, HqDate 0x80000, HqTime 0x100000, PreVolInStock 0x200000,
// VolInStock 0x400000, ClearPrice 0x800000, BUYV1 0x1000000, SELLV1
// 0x2000000, NOWVOL 0x4000000, HSL 0x8000000, BELONGHY 0x10000000, HYZF
// 0x20000000, FLAG 0x40000000, XSFLAG 0x80000000. Mask 2: ZTPRICE 0x1,
// DTPRICE 0x2, DELAYMIN 0x4, PREVOL 0x8, YIELD 0x10, ZANGSU 0x20, INOUT
// 0x100, SPECTYPE 0x800, INOUTHB 0x1000000, WTB 0x2000000, 20ZF 0x8000000,
// THISYEARZF 0x10000000, ZTSTATUS1 0x40000000, ZTSTATUS2 0x80000000. VOL,
// HqDate, HqTime, PreVolInStock, VolInStock, BUYV1, SELLV1, NOWVOL,
// BELONGHY, FLAG, XSFLAG, DELAYMIN, PREVOL and SPECTYPE are 32-bit
// integers, the others 32-bit floats, but for INSIDE and OUTSIDE in the
// field-mask quote of named securities (4651): unsigned 32-bit counts
// there, floats in the ranking's rows. The other bits of mask 2 name
// nothing.
//
// Ranking request (4652), 45 bytes:
//    0  2  function 4652              21  2  rows wanted
//    2  2  domain                     23  2  sort type: 0 none, 1 descending,
//    4 11  sub-code, NUL-padded                  2 ascending
//         (all 11 bytes may be text)  25  4  mask 1
//   15  2  sort column (a column id)  29  4  mask 2
//   17  4  first row, from 0          33 11  zero;  44  1  "NoGGT" flag
//
// Field-mask answer (4651 and 4652): tests/peers/common/QuoteTableAnswers.h
// (CombAnswer), the values in bit order, mask 1 first.
//
// Block ranking request (4657), 20 bytes: 0 function, 2 the most blocks
// wanted (16 bits), 4 block type, 5 ascending (1) or descending (0), 6 by
// rise speed (1) or by change (0), 7 rise speeds wanted (1), 8 zero (2),
// 10 the value 1, 11 zero (9).
// Block ranking answer: 0 a value that must be 1 or more (16 bits, signed),
// 2 the count of blocks (signed), 4 per block its record and its leading
// stock's record, 80 bytes each: 0 market (signed), 2 code (22), 24 name
// (44), 68 latest price, 72 rise speed, 76 previous close (floats).
//
// New-share request (4658): 16 bytes, the function number first, the rest 0.
// New-share answer: 0 count (signed 16), 2 records of 56 bytes: 0 market
// (signed), 2 code (11, NUL-terminated), 13 name (11, NUL-terminated), 24
// i32, 28 f32, 32 f32, 36 i32, 40 f32 (a percentage), 44 i32, 48 f32, 52 i32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/peers/common/QuoteRecord.h"

namespace peer {

constexpr uint16_t kRankingFunction = 4652;
constexpr uint16_t kFieldMaskFunction = 4651;
constexpr uint16_t kBlockRankingFunction = 4657;
constexpr uint16_t kNewShareFunction = 4658;

constexpr size_t kRankingRequestSize = 45;
constexpr size_t kRankingSubCodeSize = 11;
constexpr size_t kFieldAnswerHead = 26;
constexpr size_t kFieldRowHead = 68;
constexpr size_t kFieldNameSize = 44;
constexpr size_t kBlockRequestSize = 20;
constexpr size_t kBlockAnswerHead = 4;
constexpr size_t kBlockRecordSize = 80;
constexpr size_t kNewShareRequestSize = 16;
constexpr size_t kNewShareAnswerHead = 2;
constexpr size_t kNewShareRecordSize = 56;
constexpr size_t kNewShareTextSize = 11;
// An answer body travels with a 16-bit length.
constexpr size_t kMaxAnswerBody = 0xFFFF;
// The fields of both masks: bit numbers 0..63, mask 2's from 32.
constexpr int kFieldBits = 64;

struct ListField {
    const char* pszName;
    int nBit;  // 0..63; mask 2's bits from 32
    bool bInt;
    bool bQuoteCount = false;  // an unsigned count in the field-mask quote, a float in the rows
};

// The answer a value goes out in: the ranking's rows (4652) or the
// field-mask quote of named securities (4651).
enum class FieldAnswer { kRows, kQuote };

// Every named field in bit order, mask 1 first; LEAD comes before WFSY on
// their one bit.
const std::vector<ListField>& ListFields();
// The field of a name (exact, case-sensitive); null for a name without a bit.
const ListField* FindListField(std::string_view name);
// The bits of the names (names without a bit add nothing).
void ListMasks(const std::vector<std::string>& names, uint32_t* pnMask1, uint32_t* pnMask2);
// The bits that name a field: all of mask 1 (word 0), some of mask 2 (1).
uint32_t NamedBits(int nWord);
// The 4 bytes a field's value goes out as in the answer: an integer
// field's value truncated and held within the signed 32-bit range, a count
// of the quote within the unsigned range (NaN 0), else the float.
uint32_t FieldWord(int nBit, double value, FieldAnswer answer);
// The number of set bits of both masks: the values per row.
size_t FieldCount(uint32_t nMask1, uint32_t nMask2);

struct RankingRequest {
    uint16_t nDomain = 0;
    std::string subCode;  // up to its first NUL, at most 11 bytes
    uint16_t nSortColumn = 0;
    uint32_t nStart = 0;
    uint16_t nWanted = 0;
    uint16_t nSortType = 0;
    uint32_t nMask1 = 0, nMask2 = 0;
    uint8_t nNoGGT = 0;
};
// False for a body shorter than 45 bytes or of another function.
bool ReadRankingRequest(const std::string& body, RankingRequest* p);

struct BlockRankingRequest {
    uint16_t nWanted = 0;
    uint8_t nType = 0;
    bool bAscending = false;
    bool bBySpeed = false;
    bool bSpeeds = false;
};
// False for a body shorter than 20 bytes or of another function.
bool ReadBlockRankingRequest(const std::string& body, BlockRankingRequest* p);

// One 80-byte record of the block ranking answer.
struct BlockRecord {
    SecurityKey key;
    std::string name;  // the bytes sent (GB18030)
    float fNow = 0, fSpeed = 0, fClose = 0;
};
struct BlockEntry {
    BlockRecord block, lead;
};
std::string BlockRecordBytes(const BlockRecord& r);
// nHead at 0, the entries' count at 2.
std::string BlockRankingAnswer(int16_t nHead, const std::vector<BlockEntry>& entries);

struct NewShareRecord {
    SecurityKey key;
    std::string name;  // the bytes sent (GB18030)
    int32_t n24 = 0;
    float f28 = 0, f32 = 0;
    int32_t n36 = 0;
    float f40 = 0;  // a percentage
    int32_t n44 = 0;
    float f48 = 0;
    int32_t n52 = 0;
};
std::string NewShareRecordBytes(const NewShareRecord& r);
// The records' count at 0.
std::string NewShareAnswer(const std::vector<NewShareRecord>& records);

}  // namespace peer
