#include "trade/login/QimTradeLoginHqAnswers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/TextConv.h"
#include "ui/quote/QimBytes.h"

using platform::CValue;

namespace qimlogin {
namespace {

int32_t ReadI32(std::span<const uint8_t> data, size_t nAt) {
    return static_cast<int32_t>(QimReadU32(data, nAt));
}

void PutU16(std::vector<uint8_t>& out, size_t nAt, uint16_t n) {
    out[nAt] = static_cast<uint8_t>(n);
    out[nAt + 1] = static_cast<uint8_t>(n >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t nAt, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out[nAt + i] = static_cast<uint8_t>(n >> (8 * i));
}

// A text field up to its first zero or its width, decoded as GB18030; a
// field that does not decode is kept empty rather than half-read.
std::string ReadText(std::span<const uint8_t> data, size_t nAt, size_t nWidth) {
    std::string raw(nWidth, '\0');
    getBytes_safe(data, raw.data(), {nAt, nWidth});
    raw.resize(strnlen(raw.c_str(), nWidth));
    std::string out;
    platform::DecodeText(raw, platform::TextEncoding::kGb18030, &out);
    return out;
}

}  // namespace

BaseDataAnswer ReadBaseData(std::span<const uint8_t> body) {
    BaseDataAnswer a;
    a.nResult = QimReadU8(body, 0);
    a.nError = ReadI32(body, 1);
    a.nMajor = QimReadI16(body, 5);
    a.nMinor = QimReadI16(body, 7);
    a.nForced = QimReadU8(body, 9);
    a.nDate = ReadI32(body, 22);
    a.nTime = ReadI32(body, 26);
    a.nDayFlag = static_cast<int8_t>(QimReadU8(body, 62));
    a.nSzNum = ReadI32(body, 79);
    a.nShNum = ReadI32(body, 83);
    return a;
}

int32_t ReadCodeTable2(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut) {
    const int32_t nCount = ReadI32(body, 4);
    for (int64_t i = 0; i < nCount; ++i) {
        const size_t nAt = 8 + static_cast<size_t>(i) * kCodeRecord;
        if (!QimRangeFits(body.size(), {nAt, kCodeRecord})) break;
        StockInfoKey key;
        key.setcode = static_cast<int8_t>(QimReadU8(body, nAt));
        key.gpcode = ReadText(body, nAt + 1, 6);
        key.gpname = ReadText(body, nAt + 7, 16);
        key.gpspell = ReadText(body, nAt + 23, 8);
        pOut->push_back(std::move(key));
    }
    return nCount;
}

int32_t ReadCodeTable3(std::span<const uint8_t> body, std::vector<StockInfoKey>* pOut) {
    const int32_t nCount = QimReadI16(body, 4);
    for (int32_t i = 0; i < nCount; ++i) {
        const size_t nAt = 6 + static_cast<size_t>(i) * kSfCodeRecord;
        if (!QimRangeFits(body.size(), {nAt, kSfCodeRecord})) break;
        StockInfoKey key;
        key.bsfflag = true;
        key.BigMarket = QimReadU8(body, nAt);
        key.setcode = QimReadU8(body, nAt + 1);
        key.DocNum = QimReadU8(body, nAt + 2);
        key.SubType = static_cast<uint16_t>(QimReadI16(body, nAt + 3));
        key.gpcode = ReadText(body, nAt + 5, 9);
        key.gpname = ReadText(body, nAt + 14, 17);
        key.gpspell = ReadText(body, nAt + 31, 9);
        key.Unit = QimReadFloat(body, nAt + 40);
        key.AmoUnit = QimReadFloat(body, nAt + 44);
        key.IsNeedJustCJL = QimReadU8(body, nAt + 48);
        key.SubMarket = static_cast<int8_t>(QimReadU8(body, nAt + 49));
        key.QHVol_BaseRate = ReadI32(body, nAt + 56);
        key.BondType = QimReadU32(body, nAt + 56);
        key.QHPrice_MinRate = QimReadI16(body, nAt + 60);
        key.QHPrice_UPDownRate = static_cast<int8_t>(QimReadU8(body, nAt + 62));
        key.BondMarket = QimReadU32(body, nAt + 60);
        pOut->push_back(std::move(key));
    }
    return nCount;
}

FileInfoAnswer ReadFileInfo(std::span<const uint8_t> body) {
    FileInfoAnswer a;
    a.nLength = ReadI32(body, 4);
    a.nDigestFlag = QimReadU8(body, 8);
    for (size_t i = 9; i < body.size() && body[i] != 0; ++i)
        a.strDigest.push_back(static_cast<char>(body[i]));
    return a;
}

FilePartAnswer ReadFilePart(std::span<const uint8_t> body) {
    FilePartAnswer a;
    const int32_t nResult = ReadI32(body, 0);
    const int32_t nLength = ReadI32(body, 4);
    if (nResult != 1 || body.size() < 8 || nLength < 0) return a;
    if (!QimRangeFits(body.size(), {8, static_cast<size_t>(nLength)})) return a;
    a.bytes.assign(reinterpret_cast<const char*>(body.data()) + 8, static_cast<size_t>(nLength));
    a.bOk = true;
    return a;
}

std::vector<uint8_t> CodeTableReq2(int32_t nMarket, uint32_t nOffset, uint32_t nWant) {
    std::vector<uint8_t> out(15, 0);
    PutU16(out, 0, kFuncCodeTable);
    out[2] = static_cast<uint8_t>(nMarket);
    PutU32(out, 3, nOffset);
    PutU32(out, 7, nWant);
    return out;
}

std::vector<uint8_t> CodeTableReq3(uint32_t nOffset, uint16_t nWant) {
    std::vector<uint8_t> out(8, 0);
    PutU16(out, 0, kFuncSfCodeTable);
    PutU32(out, 2, nOffset);
    PutU16(out, 6, nWant);
    return out;
}

std::vector<uint8_t> FileLenReq(const std::string& strFile) {
    if (strFile.size() >= kFileNameField) return {};
    std::vector<uint8_t> out(6 + kFileNameField, 0);
    PutU16(out, 0, kFuncFileInfo);
    memcpy(out.data() + 6, strFile.data(), strFile.size());
    return out;
}

std::vector<uint8_t> FilePartReq(const std::string& strFile, uint32_t nPos, uint32_t nWant) {
    if (strFile.size() >= kFileNameField) return {};
    std::vector<uint8_t> out(14 + kFileNameField, 0);
    PutU16(out, 0, kFuncFilePart);
    PutU32(out, 2, 1);
    PutU32(out, 6, nPos);
    PutU32(out, 10, nWant);
    memcpy(out.data() + 14, strFile.data(), strFile.size());
    return out;
}

CValue StockInfoKeyValue(const StockInfoKey& key) {
    CValue v = CValue::Dictionary();
    v.Set("bsfflag", CValue::Bool(key.bsfflag));
    v.Set("setcode", CValue::Integer(key.setcode));
    v.Set("gpcode", CValue::Text(key.gpcode));
    v.Set("gpname", CValue::Text(key.gpname));
    v.Set("gpspell", CValue::Text(key.gpspell));
    if (key.bsfflag) {
        v.Set("BigMarket", CValue::Integer(key.BigMarket));
        v.Set("DocNum", CValue::Integer(key.DocNum));
        v.Set("SubType", CValue::Integer(key.SubType));
        v.Set("Unit", CValue::Single(key.Unit));
        v.Set("AmoUnit", CValue::Single(key.AmoUnit));
        v.Set("IsNeedJustCJL", CValue::Integer(key.IsNeedJustCJL));
        v.Set("SubMarket", CValue::Integer(key.SubMarket));
        v.Set("QHVol_BaseRate", CValue::Integer(key.QHVol_BaseRate));
        v.Set("BondType", CValue::Integer(key.BondType));
        v.Set("QHPrice_MinRate", CValue::Integer(key.QHPrice_MinRate));
        v.Set("QHPrice_UPDownRate", CValue::Integer(key.QHPrice_UPDownRate));
        v.Set("BondMarket", CValue::Integer(key.BondMarket));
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
