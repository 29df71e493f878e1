// The quote host's side of the quote login on the interface's quote channel,
// written from the login's request and answer tables alone (never from
// trade/login), so that a layout fault of the client is not mirrored here.
// Little-endian, no padding; texts are zero-terminated within their width.
//
// Requests (bodies; bytes not named are zero):
//   base data 4623, 70 bytes: 0 function, 2 the value 4, 4 broker id (11,
//     decimal text and a zero), 15 the value 39, 16 client version (i32,
//     7.05 gives 7050), 20..69 zero. The fastest-host probe sends the same
//     body behind a fixed header (info 0, object 1, request 1, priority 1,
//     lengths 70 and 70): 80 bytes.
//   code table 4682, 15 bytes: 0 function, 2 market (1), 3 offset (u32),
//     7 wanted (u32), 11 zero (4).
//   extended-market code table 9205, 8 bytes: 0 function, 2 offset (u32),
//     6 wanted (u16).
//   file information 4629, 106 bytes: 0 function, 2 zero (4), 6 file name
//     (100, at most 99 bytes of text and a zero).
//   file part 4631, 114 bytes: 0 function, 2 the value 1, 6 offset (u32),
//     10 wanted (u32), 14 file name (100).
//
// Answers (bodies behind the 16-byte answer header of QuoteChannelFrame.h):
//   base data 4623, 87 bytes: 0 result (1 success), 1 error number (i32),
//     5 major (i16), 7 minor (i16), 9 forced-update flag, 22 trading date
//     YYYYMMDD (i32), 26 host time HHMMSS (i32), 62 day flag (i8),
//     79 Shenzhen count (i32), 83 Shanghai count (i32).
//   code table 4682: 4 count (i32), 8 records of 35 bytes: 0 market (i8),
//     1 code (6), 7 name (16), 23 pinyin initials (8), 31 four bytes the
//     client does not read.
//   extended-market code table 9205: 4 count (i16), 6 records of 64 bytes:
//     0 BigMarket, 1 setcode, 2 DocNum, 3 SubType (u16), 5 gpcode (9),
//     14 gpname (17), 31 gpspell (9), 40 Unit (float), 44 AmoUnit (float),
//     48 IsNeedJustCJL, 49 SubMarket (i8), 56 QHVol_BaseRate / BondType
//     (32 bits), 60 QHPrice_MinRate (i16), 62 QHPrice_UPDownRate (i8),
//     60..63 BondMarket (the same bytes and byte 63).
//   file information 4629: 4 length (i32; 0: no such file), 8 digest flag
//     (0: none), 9 the MD5 digest as text up to a zero byte.
//   file part 4631: 0 result (i32, 1 success), 4 length n (i32), 8 n bytes.
//
// Every builder takes the values as given, so that a test can write the
// malformed answers a hostile host sends (counts beyond the body, negative
// lengths, a digest without its zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

constexpr uint16_t kBaseDataFunction = 4623;
constexpr uint16_t kStockChainFunction = 4682;
constexpr uint16_t kSfStockChainFunction = 9205;
constexpr uint16_t kFileLenFunction = 4629;
constexpr uint16_t kFilePartFunction = 4631;

constexpr size_t kBaseDataRequestSize = 70;
constexpr size_t kProbeRequestSize = 80;
constexpr size_t kStockChainRequestSize = 15;
constexpr size_t kSfStockChainRequestSize = 8;
constexpr size_t kFileLenRequestSize = 106;
constexpr size_t kFilePartRequestSize = 114;
constexpr size_t kFileNameWidth = 100;

constexpr size_t kBaseDataAnswerSize = 87;
constexpr size_t kStockChainHead = 8;
constexpr size_t kStockRecordSize = 35;
constexpr size_t kSfStockChainHead = 6;
constexpr size_t kSfStockRecordSize = 64;
constexpr size_t kFileLenHead = 9;
constexpr size_t kFilePartHead = 8;

// ---- requests ----

struct BaseDataRequest {
    std::string brokerId;  // the text before the zero byte
    int32_t nVersion = 0;
};
struct StockChainRequest {
    uint8_t nMarket = 0;
    uint32_t nOffset = 0;
    uint32_t nWanted = 0;
};
struct FileRequest {
    std::string name;
    uint32_t nOffset = 0;  // file part only
    uint32_t nWanted = 0;  // file part only
};

// Each reader: false for a body of another function or shorter than its
// table (the fields are then left as they were).
bool ReadBaseDataRequest(const std::string& body, BaseDataRequest* p);
bool ReadStockChainRequest(const std::string& body, StockChainRequest* p);
// The market is not in the request: *p gets market 0.
bool ReadSfStockChainRequest(const std::string& body, StockChainRequest* p);
bool ReadFileLenRequest(const std::string& body, FileRequest* p);
bool ReadFilePartRequest(const std::string& body, FileRequest* p);

// The 70-byte body a client sends for the broker id and version, and the
// 80 bytes of the probe with it: what a test expects in the journal.
std::string BaseDataRequestBody(const std::string& brokerId, int32_t nVersion);
std::string ProbeRequestBytes(const std::string& brokerId, int32_t nVersion);

// ---- answers ----

struct BaseDataAnswer {
    uint8_t nResult = 1;
    int32_t nError = 0;
    int16_t nMajor = 0;
    int16_t nMinor = 0;
    uint8_t nForced = 0;
    int32_t nDate = 0;  // YYYYMMDD
    int32_t nTime = 0;  // HHMMSS
    int8_t nDayFlag = 0;
    int32_t nShenzhen = 0;
    int32_t nShanghai = 0;
};
std::string BuildBaseDataAnswer(const BaseDataAnswer& a);

// One security of the code tables; texts are bytes as sent (GB18030) and
// are cut to their field's width.
struct StockEntry {
    int8_t nMarket = 0;
    std::string code;
    std::string name;
    std::string spell;
};
struct SfStockEntry {
    uint8_t nBigMarket = 0;
    uint8_t nSetcode = 0;
    uint8_t nDocNum = 0;
    uint16_t nSubType = 0;
    std::string code;
    std::string name;
    std::string spell;
    float fUnit = 0;
    float fAmoUnit = 0;
    uint8_t nNeedJustCJL = 0;
    int8_t nSubMarket = 0;
    uint32_t nVolBaseRate = 0;  // also BondType
    int16_t nPriceMinRate = 0;
    int8_t nPriceUpDownRate = 0;
    uint8_t nByte63 = 0;  // with the three bytes before it, BondMarket
};

// The page with the given records; the count field is nCount, or the
// number of records when nCount is absent (kCountOfRecords).
constexpr int64_t kCountOfRecords = INT64_MIN;
std::string BuildStockChainAnswer(const std::vector<StockEntry>& records,
                                  int64_t nCount = kCountOfRecords);
std::string BuildSfStockChainAnswer(const std::vector<SfStockEntry>& records,
                                    int64_t nCount = kCountOfRecords);
// The records [offset, offset + wanted) of a list, as far as it has them.
template <typename T>
std::vector<T> PageOf(const std::vector<T>& all, uint64_t nOffset, uint64_t nWanted) {
    if (nOffset >= all.size()) return {};
    const uint64_t nEnd = nOffset + nWanted < all.size() ? nOffset + nWanted : all.size();
    return std::vector<T>(all.begin() + static_cast<ptrdiff_t>(nOffset),
                          all.begin() + static_cast<ptrdiff_t>(nEnd));
}

// The file information; bTerminated false leaves the digest without its
// zero byte (the body ends with the digest's last character).
std::string BuildFileLenAnswer(int32_t nLength, uint8_t nDigestFlag, const std::string& digest,
                               bool bTerminated = true);
// A part: result, the length field (nLength, or the bytes' size when absent)
// and the bytes.
std::string BuildFilePartAnswer(int32_t nResult, const std::string& bytes,
                                int64_t nLength = kCountOfRecords);

}  // namespace peer
