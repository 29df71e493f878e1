// The request bodies and answer readers of the quote-host session start, as
// functions over bytes: base data (4623), code tables (4682, 9205), file
// information (4629) and file parts (4631, ui/quote/QimHostFiles.h). Every
// answer field goes through
// the bounded reads, so a short or hostile body gives zeros, a partial
// record list or a failed part, never a read outside the body.
//
// Stateless: any thread may call them.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "ui/quote/QimHostFiles.h"
#include "ui/quote/SegmentRecords.h"

namespace qimlogin {

constexpr int16_t kFuncBaseData = 4623;
constexpr int16_t kFuncCodeTable = 4682;
constexpr int16_t kFuncSfCodeTable = 9205;
using qimhostfile::kFuncFileInfo;
using qimhostfile::kFuncFilePart;
constexpr size_t kCodeRecord = 35;
constexpr size_t kSfCodeRecord = 64;
using qimhostfile::kFileLenMax;
using qimhostfile::kFilePartMax;

struct BaseDataAnswer {
    uint8_t nResult = 0;  // 1 success
    int32_t nError = 0;
    int16_t nMajor = 0;
    int16_t nMinor = 0;
    uint8_t nForced = 0;
    int32_t nDate = 0;  // YYYYMMDD
    int32_t nTime = 0;  // HHMMSS
    int8_t nDayFlag = 0;
    int32_t nSzNum = 0;
    int32_t nShNum = 0;
};
BaseDataAnswer ReadBaseData(std::span<const uint8_t> body);

// The records of a code-table answer (4682, or 9205 when extended), read
// one at a time: those that lie wholly within the body, at most the stated
// count, none for a negative count. The body is not owned and must outlive
// the reader.
class CCodeTableReader {
public:
    CCodeTableReader(std::span<const uint8_t> body, bool bExtended);

    // The count the answer states (it may exceed the records present).
    int32_t Count() const { return m_nCount; }
    // The records present, which Next gives in turn.
    size_t Records() const { return m_nRecords; }
    // The next record into *pKey, which a caller may reuse from record to
    // record (its texts keep their room): every field a record of this
    // kind carries is set, the others are left as they were. False after
    // the last one.
    bool Next(StockInfoKey* pKey);

private:
    std::span<const uint8_t> m_body;
    bool m_bExtended;
    int32_t m_nCount;
    size_t m_nRecords;
    size_t m_nNext = 0;
};

// The stated count of a code-table answer, and its records appended.
int32_t ReadCodeTable2(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut);
int32_t ReadCodeTable3(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut);

using qimhostfile::FileInfoAnswer;
using qimhostfile::FilePartAnswer;
using qimhostfile::ReadFileInfo;
using qimhostfile::ReadFilePart;

// Request bodies.
std::vector<uint8_t> CodeTableReq2(int32_t nMarket, uint32_t nOffset, uint32_t nWant);
std::vector<uint8_t> CodeTableReq3(uint32_t nOffset, uint16_t nWant);
using qimhostfile::FileLenReq;
using qimhostfile::FilePartReq;

// A code-table entry as the settings' arrays hold it (a dictionary keyed by
// the field names), and back.
platform::CValue StockInfoKeyValue(const StockInfoKey& key);
StockInfoKey StockInfoKeyFrom(const platform::CValue& value);

struct ClockDiffs {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// Host date and time against the local broken-down time, field by field.
ClockDiffs ComputeClockDiffs(int32_t nDate, int32_t nTime, const std::tm& local);
// Host minutes of the day for the failure rule.
int32_t HostMinutes(const std::tm& local, int32_t nHourDiff, int32_t nMinuteDiff,
                    int32_t nSecondDiff);

// "%i.%02i" of the host's version read as a number, and a short version
// text read as one ("7.05" -> 7.05f).
float HostVersion(int16_t nMajor, int16_t nMinor);
float VersionNumber(const std::string& strVersion);

}  // namespace qimlogin
