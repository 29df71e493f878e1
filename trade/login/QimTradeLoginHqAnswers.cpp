#include "trade/login/QimTradeLoginHqAnswers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/TextConv.h"
#include "ui/quote/QimBytes.h"

using platform::CValue;

namespace qimlogin {
namespace {

// A text field up to its first zero or its width, decoded as GB18030 into
// *pOut; a field that does not decode, or does not lie within the data, is
// kept empty rather than half-read.
void ReadText(std::span<const uint8_t> data, size_t nAt, size_t nWidth, std::string* pOut) {
    if (!QimRangeFits(data.size(), {nAt, nWidth})) {
        pOut->clear();
        return;
    }
    const char* p = reinterpret_cast<const char*>(data.data()) + nAt;
    platform::DecodeText(std::string_view(p, strnlen(p, nWidth)), platform::TextEncoding::kGb18030,
                         pOut);
}

// Entries of a dictionary made by StockInfoKeyValue, so it is sized once.
constexpr size_t kKeyEntries = 5;
constexpr size_t kSfKeyEntries = 17;

}  // namespace

BaseDataAnswer ReadBaseData(std::span<const uint8_t> body) {
    BaseDataAnswer a;
    a.nResult = QimReadU8(body, 0);
    a.nError = QimReadI32(body, 1);
    a.nMajor = QimReadI16(body, 5);
    a.nMinor = QimReadI16(body, 7);
    a.nForced = QimReadU8(body, 9);
    a.nDate = QimReadI32(body, 22);
    a.nTime = QimReadI32(body, 26);
    a.nDayFlag = static_cast<int8_t>(QimReadU8(body, 62));
    a.nSzNum = QimReadI32(body, 79);
    a.nShNum = QimReadI32(body, 83);
    return a;
}

namespace {

constexpr size_t kCodeHeader = 8;    // 4682: 4 bytes not read, the count
constexpr size_t kSfCodeHeader = 6;  // 9205: 4 bytes not read, a 16-bit count

void ReadRecord2(std::span<const uint8_t> body, size_t nAt, StockInfoKey* pKey) {
    pKey->setcode = static_cast<int8_t>(QimReadU8(body, nAt));
    ReadText(body, nAt + 1, 6, &pKey->gpcode);
    ReadText(body, nAt + 7, 16, &pKey->gpname);
    ReadText(body, nAt + 23, 8, &pKey->gpspell);
}

void ReadRecord3(std::span<const uint8_t> body, size_t nAt, StockInfoKey* pKey) {
    pKey->bsfflag = true;
    pKey->BigMarket = QimReadU8(body, nAt);
    pKey->setcode = QimReadU8(body, nAt + 1);
    pKey->DocNum = QimReadU8(body, nAt + 2);
    pKey->SubType = static_cast<uint16_t>(QimReadI16(body, nAt + 3));
    ReadText(body, nAt + 5, 9, &pKey->gpcode);
    ReadText(body, nAt + 14, 17, &pKey->gpname);
    ReadText(body, nAt + 31, 9, &pKey->gpspell);
    pKey->Unit = QimReadFloat(body, nAt + 40);
    pKey->AmoUnit = QimReadFloat(body, nAt + 44);
    pKey->IsNeedJustCJL = QimReadU8(body, nAt + 48);
    pKey->SubMarket = static_cast<int8_t>(QimReadU8(body, nAt + 49));
    pKey->QHVol_BaseRate = QimReadI32(body, nAt + 56);
    pKey->BondType = QimReadU32(body, nAt + 56);
    pKey->QHPrice_MinRate = QimReadI16(body, nAt + 60);
    pKey->QHPrice_UPDownRate = static_cast<int8_t>(QimReadU8(body, nAt + 62));
    pKey->BondMarket = QimReadU32(body, nAt + 60);
}

int32_t ReadAll(std::span<const uint8_t> body, bool bExtended, std::vector<StockInfoKey>* pOut) {
    CCodeTableReader reader(body, bExtended);
    pOut->reserve(pOut->size() + reader.Records());
    StockInfoKey key;
    while (reader.Next(&key))
        pOut->push_back(key);
    return reader.Count();
}

}  // namespace

CCodeTableReader::CCodeTableReader(std::span<const uint8_t> body, bool bExtended)
    : m_body(body),
      m_bExtended(bExtended),
      m_nCount(bExtended ? QimReadI16(body, 4) : QimReadI32(body, 4)),
      m_nRecords(0) {
    const size_t nHeader = bExtended ? kSfCodeHeader : kCodeHeader;
    const size_t nRecord = bExtended ? kSfCodeRecord : kCodeRecord;
    if (m_nCount > 0 && body.size() > nHeader)
        m_nRecords =
            std::min<size_t>(static_cast<size_t>(m_nCount), (body.size() - nHeader) / nRecord);
}

bool CCodeTableReader::Next(StockInfoKey* pKey) {
    if (m_nNext >= m_nRecords) return false;
    const size_t i = m_nNext++;
    if (m_bExtended)
        ReadRecord3(m_body, kSfCodeHeader + i * kSfCodeRecord, pKey);
    else
        ReadRecord2(m_body, kCodeHeader + i * kCodeRecord, pKey);
    return true;
}

int32_t ReadCodeTable2(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut) {
    return ReadAll(body, false, pOut);
}

int32_t ReadCodeTable3(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut) {
    return ReadAll(body, true, pOut);
}

std::vector<uint8_t> CodeTableReq2(int32_t nMarket, uint32_t nOffset, uint32_t nWant) {
    std::vector<uint8_t> out(15, 0);
    QimPutU16(out, 0, kFuncCodeTable);
    out[2] = static_cast<uint8_t>(nMarket);
    QimPutU32(out, 3, nOffset);
    QimPutU32(out, 7, nWant);
    return out;
}

std::vector<uint8_t> CodeTableReq3(uint32_t nOffset, uint16_t nWant) {
    std::vector<uint8_t> out(8, 0);
    QimPutU16(out, 0, kFuncSfCodeTable);
    QimPutU32(out, 2, nOffset);
    QimPutU16(out, 6, nWant);
    return out;
}

// Built entry by entry without lookups: the keys are this table's own and
// differ.
CValue StockInfoKeyValue(const StockInfoKey& key) {
    CValue v = CValue::Dictionary(key.bsfflag ? kSfKeyEntries : kKeyEntries);
    v.AppendEntry("bsfflag", CValue::Bool(key.bsfflag));
    v.AppendEntry("setcode", CValue::Integer(key.setcode));
    v.AppendTextEntry("gpcode", key.gpcode);
    v.AppendTextEntry("gpname", key.gpname);
    v.AppendTextEntry("gpspell", key.gpspell);
    if (key.bsfflag) {
        v.AppendEntry("BigMarket", CValue::Integer(key.BigMarket));
        v.AppendEntry("DocNum", CValue::Integer(key.DocNum));
        v.AppendEntry("SubType", CValue::Integer(key.SubType));
        v.AppendEntry("Unit", CValue::Single(key.Unit));
        v.AppendEntry("AmoUnit", CValue::Single(key.AmoUnit));
        v.AppendEntry("IsNeedJustCJL", CValue::Integer(key.IsNeedJustCJL));
        v.AppendEntry("SubMarket", CValue::Integer(key.SubMarket));
        v.AppendEntry("QHVol_BaseRate", CValue::Integer(key.QHVol_BaseRate));
        v.AppendEntry("BondType", CValue::Integer(key.BondType));
        v.AppendEntry("QHPrice_MinRate", CValue::Integer(key.QHPrice_MinRate));
        v.AppendEntry("QHPrice_UPDownRate", CValue::Integer(key.QHPrice_UPDownRate));
        v.AppendEntry("BondMarket", CValue::Integer(key.BondMarket));
    }
    return v;
}

StockInfoKey StockInfoKeyFrom(const CValue& v) {
    StockInfoKey key;
    key.bsfflag = v.Get("bsfflag").AsBool();
    key.setcode = static_cast<int32_t>(v.Get("setcode").AsInteger());
    key.gpcode = v.Get("gpcode").AsText();
    key.gpname = v.Get("gpname").AsText();
    key.gpspell = v.Get("gpspell").AsText();
    if (key.bsfflag) {
        key.BigMarket = static_cast<uint8_t>(v.Get("BigMarket").AsInteger());
        key.DocNum = static_cast<uint8_t>(v.Get("DocNum").AsInteger());
        key.SubType = static_cast<uint16_t>(v.Get("SubType").AsInteger());
        key.Unit = static_cast<float>(v.Get("Unit").AsReal());
        key.AmoUnit = static_cast<float>(v.Get("AmoUnit").AsReal());
        key.IsNeedJustCJL = static_cast<uint8_t>(v.Get("IsNeedJustCJL").AsInteger());
        key.SubMarket = static_cast<int8_t>(v.Get("SubMarket").AsInteger());
        key.QHVol_BaseRate = static_cast<int32_t>(v.Get("QHVol_BaseRate").AsInteger());
        key.BondType = static_cast<uint32_t>(v.Get("BondType").AsInteger());
        key.QHPrice_MinRate = static_cast<int16_t>(v.Get("QHPrice_MinRate").AsInteger());
        key.QHPrice_UPDownRate = static_cast<int8_t>(v.Get("QHPrice_UPDownRate").AsInteger());
        key.BondMarket = static_cast<uint32_t>(v.Get("BondMarket").AsInteger());
    }
    return key;
}

ClockDiffs ComputeClockDiffs(int32_t nDate, int32_t nTime, const std::tm& local) {
    ClockDiffs d;
    d.year = nDate / 10000 - (local.tm_year + 1900);
    d.month = (nDate % 10000) / 100 - (local.tm_mon + 1);
    d.day = nDate % 100 - local.tm_mday;
    d.hour = nTime / 10000 - local.tm_hour;
    d.minute = (nTime % 10000) / 100 - local.tm_min;
    d.second = nTime % 100 - local.tm_sec;
    return d;
}

int32_t HostMinutes(const std::tm& local, int32_t nHourDiff, int32_t nMinuteDiff,
                    int32_t nSecondDiff) {
    int64_t nMinutes = int64_t{local.tm_min} + nMinuteDiff;
    if (int64_t{local.tm_sec} + nSecondDiff >= 60) ++nMinutes;
    int64_t nHours = int64_t{local.tm_hour} + nHourDiff;
    if (nMinutes >= 60) {
        ++nHours;
        nMinutes -= 60;
    }
    return static_cast<int32_t>(nHours * 60 + nMinutes);
}

float HostVersion(int16_t nMajor, int16_t nMinor) {
    char sz[32];
    snprintf(sz, sizeof(sz), "%i.%02i", nMajor, nMinor);
    return strtof(sz, nullptr);
}

float VersionNumber(const std::string& strVersion) {
    return strtof(strVersion.c_str(), nullptr);
}

}  // namespace qimlogin
