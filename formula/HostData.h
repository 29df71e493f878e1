// The host data callback: the one process-wide function through which the
// engine asks its host for everything beyond the bars a calculation was
// given, and the fetch of bar series of the calculation's own security, a
// given security or the foreign security of a security switch, aligned onto
// the calculation's bars. Single-threaded, like the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/FormulaTypes.h"

class CCalcContext;

// Arguments: security code (up to 22 characters), market, kind, buffer (null
// when only the number of records is asked), count of records the buffer
// holds (-1: how many are available), start and end of the fetch window
// (always 0), the host flag given to SetData, and an extra argument (the
// count again for bar fetches, kind-specific otherwise). Returns the records
// written, oldest first, or available for a count of -1; 0 or less for none.
// The host must not write more records than the count.
typedef int32_t (*FMLDATACALLBACK)(const char* pszCode, int16_t nMarket, int16_t nKind,
                                   void* pBuffer, int32_t nCount, uint64_t nStart, uint64_t nEnd,
                                   uint8_t nHostFlag, uintptr_t nExtra);

// Kinds the engine asks for besides the bar period kinds 0 to 12.
enum : int {
    kFmlHostLevel2 = 31,
    kFmlHostAccount = 90,
    kFmlHostPosition = 91,
    kFmlHostQuoteStats = 102,
    kFmlHostCapital = 103,  // two floats per date; the extra argument points to the dates
    kFmlHostQuote = 104,
    kFmlHostSecurityInfo = 105,
    kFmlHostExtInfo = 120,
    kFmlHostQuoteDate = 122,
    kFmlHostSecurityData = 130,
    kFmlHostBeta = 163,
    kFmlHostFinance = 171,
    kFmlHostFinanceOne = 172,
};

// Sizes of the engine's answer buffers.
constexpr int kFmlQuoteBytes = 103;
constexpr int kFmlSecurityInfoBytes = 208;
// Security information: the session table (kFmlSessionWords 16-bit words).
constexpr int kFmlSessionTableOffset = 15;

// A market selector meaning the context's own market (any negative value).
constexpr int16_t kFmlOwnMarket = -1;

// Stores the callback that every later calculation uses; null removes it.
void FmlSetDataCallback(FMLDATACALLBACK pfnCallback);
FMLDATACALLBACK FmlGetDataCallback();

// Asks the host for up to nCount records of a kind into a buffer of
// nBufferBytes (large enough for nCount records), which is zeroed before the
// call. Returns the records written; 0 when there is no callback, the host
// has nothing (0 or less) or answers with more records than were asked, in
// which cases the buffer is zeroed again so that nothing of the host is read.
// The window is zero; the host flag is the context's.
int FmlAskHost(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind,
               void* pBuffer, size_t nBufferBytes, int nCount, uintptr_t nExtra);
// What a request does with an answer of 0 or less.
enum class FmlNoAnswer {
    kVoid,  // the buffer is zeroed again: nothing of the host is read
    kKeep,  // what the host wrote stays (hosts that fill a record and answer 0)
};

// The one request routine under every host request: the window, host flag
// and extra argument given explicitly. The buffer (nBufferBytes, large enough
// for nCount records) is zeroed before the call; an answer above nCount
// always voids it, an answer of 0 or less voids it or keeps it as eNone says.
// Returns the records written, 0 when none (or no callback).
int FmlAskHostEx(const char* pszCode, int16_t nMarket, int nKind, void* pBuffer,
                 size_t nBufferBytes, int nCount, uint64_t nStart, uint64_t nEnd, uint8_t nHostFlag,
                 uintptr_t nExtra, FmlNoAnswer eNone);
// FmlAskHost for the kinds whose record is read whatever the callback
// returns: an answer of 0 or less keeps what the host wrote.
int FmlAskHostKeep(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind,
                   void* pBuffer, size_t nBufferBytes, int nCount, uintptr_t nExtra);
// The number of records of a kind the host has (count -1), 0 when none.
int FmlAskHostCount(const CCalcContext* pContext, const char* pszCode, int16_t nMarket, int nKind);
// As FmlAskHostCount with the window, host flag and extra argument given.
int FmlAskHostCountEx(const char* pszCode, int16_t nMarket, int nKind, uint64_t nStart,
                      uint64_t nEnd, uint8_t nHostFlag, uintptr_t nExtra);

// The code (kFmlCodeChars + 1 bytes) and market of a security-switch text:
// "SH" + code is market 1, "SZ" + code market 0, "<market>_<code>" the given
// market, anything else market -1 with the whole text as the code.
void FmlParseForeignCode(const char* pszText, char* pszCode, int16_t* pnMarket);

// Fetches up to nCount bar records of period kind nKind into pBuffer: of the
// given code (market kFmlOwnMarket: the context's), else of the foreign
// security when the context's foreign-security flag is set (aligned onto the
// context's bars: the context's bar count of records), else of the context's
// own security. Returns the records written, 0 when there is no callback or
// no data.
int FmlFetchBars(CCalcContext* pContext, int nKind, tag_BarRecord* pBuffer, int nCount,
                 const char* pszCode = nullptr, int16_t nMarket = kFmlOwnMarket);

// Makes the context's foreign-bars buffer hold at least nCount records and
// zeroes its whole capacity; false when memory runs out.
bool FmlReserveForeignBars(CCalcContext* pContext, int nCount);
