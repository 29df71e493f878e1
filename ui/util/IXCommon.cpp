// IXCommon: construction, writing and reading. The class operations that
// turn answers into JSON and back are in IXCommonJson.cpp.
#include "ui/util/IXCommon.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/clib/Alloc.h"
#include "base/clib/ValueText.h"
#include "base/clib/WipeText.h"
#include "data/ix/IXCommon.h"
#include "ui/util/NumberText.h"
#include "ui/util/TextCodec.h"

namespace {

constexpr uint64_t kMaxBufSize = 65535;
// The largest value a WORD holds. Read sizes are cast to WORD on their way to the data set, so a
// higher limit would wrap.
constexpr size_t kMaxReadSize = 65535;
constexpr size_t kSummarySize = 2048;
constexpr size_t kExtFieldSize = 8096;
constexpr WORD kExtField = 50;
// Longer field IDs are cut to this before GetExtItemValue searches for them.
constexpr size_t kMaxIDText = 31;
constexpr DWORD kRequestPkgAdd = 0x902;
constexpr DWORD kRequestPkgRemove = 0x1;
constexpr DWORD kKeysPkgAdd = 0x200;
// Taken as an empty value by queries that set bNullIsEmpty, which GetItemValue3_st does.
constexpr char kNullText[] = "(null)";
constexpr char kBar[] = "|";
// Stands in for a bar inside a value: the _AsGBK setters write it, and the _AsGBK getters turn it
// back.
constexpr char kBarEscape[] = "\\s";

// The calling thread's read buffer: one per thread, so that wrappers read on
// different threads never share it.
char* ReadBuffer() {
    thread_local std::unique_ptr<char[]> s_buffer;
    // One byte more than the largest read. The next read on the same thread overwrites the
    // contents, so a value has to be copied out before then.
    if (!s_buffer) s_buffer.reset(new char[kMaxReadSize + 1]);
    return s_buffer.get();
}

// Raises only the letters of p, so the pattern has to be given in upper case. Both texts must have
// nLength characters.
bool EqualsIgnoringCase(const char* p, const char* pszPattern, size_t nLength) {
    for (size_t i = 0; i < nLength; ++i) {
        char a = p[i];
        char b = pszPattern[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// Field 50's "#3D", "#2C", "#23" (any case) back to "=", "," and "#", in
// that order of priority at each place; the three never overlap.
std::string UnescapeExtValue(const char* p, size_t nLength) {
    static const struct {
        const char* pszCode;
        char cValue;
    } kCodes[] = {{"#3D", '='}, {"#2C", ','}, {"#23", '#'}};
    std::string value;
    value.reserve(nLength);
    // A single pass from left to right, so what was just decoded is not decoded again: "#233D"
    // becomes "#3D" and not "=".
    for (size_t i = 0; i < nLength; ++i) {
        bool bReplaced = false;
        // A '#' with fewer than two characters after it cannot be a code and is copied as it is.
        if (p[i] == '#' && i + 3 <= nLength) {
            for (const auto& code : kCodes) {
                if (EqualsIgnoringCase(p + i, code.pszCode, 3)) {
                    value += code.cValue;
                    // Together with the loop's own step this skips the three characters of the
                    // code.
                    i += 2;
                    bReplaced = true;
                    break;
                }
            }
        }
        if (!bReplaced) value += p[i];
    }
    return value;
}

}  // namespace

// Field 50 holds a list of "id=value" items parted by commas. In "120=5,20=a#2Cb" the ID "20"
// gives "a,b": the hit inside "120=" is passed over, the item runs to the end of the text, and
// "#2C" becomes the comma that could not stand there unescaped.
bool GetExtItemValue(CIXCommon* pIX, const char* pszFieldID, char* pBuffer, size_t nSize) {
    if (pIX == nullptr || pszFieldID == nullptr || pBuffer == nullptr || nSize == 0) return false;
    std::unique_ptr<char[]> field(new char[kExtFieldSize]());
    if (pIX->GetItemValueFromID(kExtField, field.get(), static_cast<WORD>(kExtFieldSize), false,
                                kIXNoOffset) == nullptr ||
        field[0] == '\0') {
        return false;
    }
    std::string pattern(pszFieldID, strnlen(pszFieldID, kMaxIDText));
    pattern += '=';
    // An item starts the field or follows a ",": "20=" must not match
    // inside "120=".
    std::string_view text(field.get());
    size_t nAt = text.find(pattern);
    while (nAt != std::string_view::npos && nAt != 0 && text[nAt - 1] != ',')
        nAt = text.find(pattern, nAt + 1);
    if (nAt == std::string_view::npos) return false;
    size_t nStart = nAt + pattern.size();
    size_t nEnd = text.find(',', nStart);
    if (nEnd == std::string_view::npos) nEnd = text.size();
    // An empty item counts as not found, so ReadValueText goes on to the ordinary field with that
    // ID.
    if (nEnd == nStart) return false;
    std::string value = UnescapeExtValue(text.data() + nStart, nEnd - nStart);
    // A longer value is cut without notice and the result is still true. The check for a size of 0
    // at the top keeps nSize - 1 from wrapping.
    size_t nCopy = value.size() < nSize - 1 ? value.size() : nSize - 1;
    std::memcpy(pBuffer, value.data(), nCopy);
    pBuffer[nCopy] = '\0';
    return true;
}

// --- Construction -------------------------------------------------------------

IXCommon::IXCommon() : m_pIXCommon(new CIXCommon(nullptr, nullptr, 0)) {}

// The flag marks the data set as borrowed: the destructor does not delete it and Reset does not
// clear it. Its owner has to keep it alive as long as this wrapper.
IXCommon::IXCommon(CIXCommon* pBorrowed) : m_pIXCommon(pBorrowed), m_brefflag(1) {}

// Without a bridge the data set is built with a null second argument, as the default constructor
// does.
IXCommon::IXCommon(ITradeCacheSource* pBridge, int32_t nSessionType)
    : m_pIXCommon(new CIXCommon(
          nullptr, pBridge != nullptr ? pBridge->GetTPJYCData(nSessionType, 0) : nullptr, 0)) {}

IXCommon::IXCommon(ITradeCacheSource* pBridge, const std::string& sessionName)
    : m_pIXCommon(new CIXCommon(
          nullptr, pBridge != nullptr ? pBridge->GetTPJYCData2(sessionName, 0) : nullptr, 0)) {}

IXCommon::~IXCommon() {
    // Runs in the body, while m_pBuf still exists; members are released only after the body ends.
    // For the same reason an owned data set is deleted before the buffers it was given.
    WipeIfSecret();
    if (m_brefflag == 0) delete m_pIXCommon;
}

// Consulted by SetValue for values written by number. A number listed here marks the whole set as
// secret even when the caller passes 0 for nSecure.
bool IXCommon::IsCredentialField(int64_t nFieldID) {
    switch (nFieldID) {
        case 134:  // trading password
        case 135:  // fund password
        case 136:  // new trading password
        case 137:  // new fund password
        case 158:
        case 229:
        case 1104:  // bank password
        case 1211:  // communication password
        case 1227:  // the current password of a change
            return true;
        default:
            return false;
    }
}

void IXCommon::WipeIfSecret() {
    if (!m_bSecret) return;
    // Needs the buffer and its size as they were at writing, so it has to come before anything
    // that releases or resizes them.
    if (m_pBuf) clibSecureZero(m_pBuf.get(), m_BufSize);
    m_bSecret = false;
}

void IXCommon::Reset() {
    // Has to be first: the lines below drop the buffer and set its size to 0, after which there
    // would be nothing left to wipe.
    WipeIfSecret();
    m_pBuf.reset();
    m_BufSize = 0;
    // A borrowed data set keeps its contents, since they belong to someone else.
    if (m_pIXCommon != nullptr && m_brefflag == 0) m_pIXCommon->Reset();
    // After the data set let go of it.
    m_readText.clear();
}

// --- Writing ------------------------------------------------------------------

int32_t IXCommon::WriteInit(const std::string& structName, uint64_t nMaxBufSize) {
    Reset();
    if (nMaxBufSize < 1 || nMaxBufSize > kMaxBufSize) return 0;
    if (m_pIXCommon == nullptr) return 0;
    m_pBuf.reset(new char[nMaxBufSize]());
    m_BufSize = nMaxBufSize;
    // From here on the data set writes straight into m_pBuf, which therefore has to stay in place
    // until the next Reset.
    m_pIXCommon->CreateStructToNodeWrite(structName.c_str(), m_pBuf.get(),
                                         static_cast<DWORD>(nMaxBufSize));
    m_pIXCommon->ModifyPkgOpt(kRequestPkgAdd, kRequestPkgRemove);
    m_pIXCommon->ModifyPkgOpt(kKeysPkgAdd, 0);
    m_pIXCommon->InitBuffer();
    return 1;
}

// The common path of the four public setters. A null pKey means that the field is addressed by
// nFieldID. A missing value is refused with 0, while an empty one is passed on.
int32_t IXCommon::SetValue(const std::string* pKey, int64_t nFieldID, const OptText& value,
                           int32_t nSecure, bool bAsGbk) {
    if (m_pIXCommon == nullptr || !value) return 0;
    // A credential marks the whole set: its buffers are wiped when released.
    const bool bSecret = nSecure != 0 || (pKey == nullptr && IsCredentialField(nFieldID));
    // Set before the write and kept even if the write fails, because part of the value may have
    // reached the buffer by then.
    if (bSecret) m_bSecret = true;
    const char* pszText = value->c_str();
    // Declared outside the block because pszText may point into it until SetItemValue has run.
    OptText decoded;
    // The text goes to GBK, has its bars escaped and comes back, so "a|b" is stored as "a\sb".
    if (bAsGbk) {
        std::string gbk = UTF8ToGBK(*value);
        // Escaped into one block with room for every escape, so that no
        // copy of the value is let go unwiped as a text grows.
        if (gbk.find(kBar) != std::string::npos) {
            std::string escaped;
            escaped.reserve(2 * gbk.size());
            for (char ch : gbk) {
                if (ch == kBar[0]) {
                    escaped += kBarEscape;
                } else {
                    escaped += ch;
                }
            }
            // After the swap it is escaped that holds the original text, so the wipe on the next
            // line clears the unescaped copy.
            gbk.swap(escaped);
            if (bSecret) clibWipe(escaped);
        }
        decoded = DecodeBytes(gbk, TextEncoding::kGb18030);
        if (bSecret) clibWipe(gbk);
        // When the way back fails or yields nothing, the caller's text is written as it came.
        if (decoded && !decoded->empty()) pszText = decoded->c_str();
    }
    bool bProtect = nSecure != 0;
    bool bSet = pKey != nullptr
                    ? m_pIXCommon->SetItemValue(pKey->c_str(), pszText, bProtect)
                    : m_pIXCommon->SetItemValue(static_cast<WORD>(nFieldID), pszText, bProtect);
    // Only now, since SetItemValue has just read the text through pszText.
    if (bSecret) clibWipe(decoded);
    return bSet ? 1 : 0;
}

int32_t IXCommon::SetItemValue(const std::string& key, const OptText& value, int32_t nSecure) {
    return SetValue(&key, 0, value, nSecure, false);
}

int32_t IXCommon::SetItemValue2(int64_t nFieldID, const OptText& value, int32_t nSecure) {
    return SetValue(nullptr, nFieldID, value, nSecure, false);
}

int32_t IXCommon::SetItemValue_AsGBK(const std::string& key, const OptText& value,
                                     int32_t nSecure) {
    return SetValue(&key, 0, value, nSecure, true);
}

int32_t IXCommon::SetItemValue2_AsGBK(int64_t nFieldID, const OptText& value, int32_t nSecure) {
    return SetValue(nullptr, nFieldID, value, nSecure, true);
}

int32_t IXCommon::AddEOL() {
    if (m_pIXCommon == nullptr) return 0;
    // Comes before the line is ended, so the row's own values should all be set when AddEOL is
    // called.
    m_pIXCommon->SetCacheAndCookiesItems();
    return m_pIXCommon->AddEOL() ? 1 : 0;
}

int32_t IXCommon::SetEOR() {
    if (m_pIXCommon == nullptr) return 0;
    return m_pIXCommon->SetEOR() ? 1 : 0;
}

OptText IXCommon::GetIXStr(TextEncoding eEncoding) {
    // A set opened for reading has no m_pBuf and therefore gives no text here.
    if (m_pIXCommon == nullptr || !m_pBuf) return std::nullopt;
    uint64_t nSize = m_pIXCommon->GetBufferSize();
    // A size equal to the buffer is refused too: with a buffer of 1024 bytes at most 1023 are
    // returned.
    if (nSize < 1 || nSize > kMaxBufSize || nSize >= m_BufSize) return std::nullopt;
    // The size counts the terminating zero, which the text keeps.
    return DecodeBytes(std::string_view(m_pBuf.get(), nSize), eEncoding);
}

// Converts by parsing: the text is made GBK, read into a temporary data set, saved from there in
// the wanted form and decoded again. bJsonMix picks between the two save calls.
OptText IXCommon::ConvertForm(const std::string& ixText, bool bJsonMix, bool bSecret) {
    if (ixText.empty()) return std::nullopt;
    std::string gbk = UTF8ToGBK(ixText);
    // The converted form goes where the conversion had room left.
    uint64_t nCapacity = 4 * static_cast<uint64_t>(ixText.size()) - gbk.size();
    std::vector<char> source;
    // Room for the zero is taken at once. Otherwise push_back could move the text to a new block
    // and let the old one go unwiped.
    source.reserve(gbk.size() + 1);
    source.assign(gbk.begin(), gbk.end());
    source.push_back('\0');
    // Declared here, still empty, so that the wiper below can cover it. The wiper comes after the
    // three buffers and before temp, so on return temp goes first, then the wiping runs, then the
    // buffers are freed.
    std::vector<char> out;
    // The copies of a request with a credential go wiped on every way out.
    TWipeOnExitIf wipe(bSecret, gbk, source, out);
    CIXCommon temp(nullptr, nullptr, 0);
    // Set before the text is read in, so that the mark is there from the first byte.
    if (bSecret) temp.SetHoldsSecret();
    if (!temp.CreateStructToNodeRead(static_cast<WORD>(0), source.data(),
                                     static_cast<DWORD>(gbk.size()))) {
        return std::nullopt;
    }
    // One byte more than the save is told about, so a zero always follows the text.
    out.assign(nCapacity + 1, '\0');
    // Goes in as the room available and comes out as the length written, which the decoding below
    // uses.
    DWORD dwSize = static_cast<DWORD>(nCapacity);
    bool bSaved = bJsonMix ? temp.SaveToJSONMIX(true, nullptr, out.data(), &dwSize)
                           : temp.SaveToMIX(true, nullptr, out.data(), &dwSize);
    if (!bSaved) return std::nullopt;
    return DecodeBytes(std::string_view(out.data(), dwSize), TextEncoding::kGb18030);
}

OptText IXCommon::GetMobIXStr() {
    OptText text = GetIXStr(TextEncoding::kUtf8);
    if (!text) return std::nullopt;
    // Covers the text in between only. The result belongs to the caller, who has to take care of
    // it when it holds a credential.
    TWipeOnExitIf wipe(m_bSecret, text);
    OptText result = ConvertForm(*text, false, m_bSecret);
    // Takes off one line end at most. A result that is nothing but "\r\n" is not longer than 2 and
    // stays as it is.
    if (result && result->size() > 2 && result->compare(result->size() - 2, 2, "\r\n") == 0) {
        result->resize(result->size() - 2);
    }
    return result;
}

// --- Reading ------------------------------------------------------------------

int32_t IXCommon::ReadInitIXStr(const std::string& structName, const std::string& text) {
    Reset();
    if (text.empty() || m_pIXCommon == nullptr) return 0;
    // Kept in a member because the data set goes on working in this copy after the call; it has to
    // live until the next Reset. The zero added below is not counted in the size passed on.
    m_readText.assign(text.begin(), text.end());
    m_readText.push_back('\0');
    if (!m_pIXCommon->CreateStructToNodeRead(structName.c_str(), m_readText.data(),
                                             static_cast<DWORD>(text.size()))) {
        return 0;
    }
    m_pIXCommon->SaveCacheFields();
    return 1;
}

int32_t IXCommon::ReadInitHttp5XStr(const std::string& structName, const std::string& text) {
    Reset();
    if (structName.empty() || text.empty() || m_pIXCommon == nullptr) return 0;
    std::string bytes;
    // Unlike ReadInitIXStr, which hands the bytes over as given, this form is read as GB18030. A
    // text that cannot be encoded fails here, after the old contents are already gone.
    if (!platform::EncodeText(text, TextEncoding::kGb18030, &bytes)) return 0;
    if (!m_pIXCommon->LoadFromMOBIX(false, structName.c_str(), bytes.data(),
                                    static_cast<DWORD>(bytes.size()))) {
        return 0;
    }
    // Stands on the first line when it succeeds, and answers 0 as well when that line cannot be
    // reached.
    return m_pIXCommon->MoveToLine(1) ? 1 : 0;
}

int64_t IXCommon::GetReturnNo() {
    // Here and in the other number getters below, -1 is this wrapper's answer when there is no
    // data set.
    return m_pIXCommon != nullptr ? m_pIXCommon->GetReturnNo() : -1;
}

int64_t IXCommon::GetTotalReturn() {
    return m_pIXCommon != nullptr ? m_pIXCommon->GetTotalReturn() : -1;
}

// Shared by the three summary getters. Texts are limited to 2047 bytes, and an empty one is
// reported as no text at all.
OptText IXCommon::SummaryText(Summary eWhich, TextEncoding eEncoding) {
    if (m_pIXCommon == nullptr) return std::nullopt;
    char szBuffer[kSummarySize] = {};
    switch (eWhich) {
        case Summary::kErrmsg:
            m_pIXCommon->GetErrmsg(szBuffer, kSummarySize);
            break;
        case Summary::kCookies:
            m_pIXCommon->GetCookies(szBuffer, kSummarySize);
            break;
        case Summary::kNextPage:
            m_pIXCommon->GetNextPageID(szBuffer, kSummarySize);
            break;
    }
    // Ends the text even if the call filled the whole buffer.
    szBuffer[kSummarySize - 1] = '\0';
    if (szBuffer[0] == '\0') return std::nullopt;
    return DecodeBytes(szBuffer, eEncoding);
}

OptText IXCommon::GetErrInfo(TextEncoding eEncoding) {
    OptText text = SummaryText(Summary::kErrmsg, eEncoding);
    if (text) {
        // "Timeout|E12" gives "Timeout". The search comes after decoding because in GBK the second
        // byte of a character can have the value of a bar.
        size_t nBar = text->find('|');
        if (nBar != std::string::npos) text->resize(nBar);
    }
    return text;
}

OptText IXCommon::GetNextPageID(TextEncoding eEncoding) {
    return SummaryText(Summary::kNextPage, eEncoding);
}

OptText IXCommon::GetCookies(TextEncoding eEncoding) {
    return SummaryText(Summary::kCookies, eEncoding);
}

int32_t IXCommon::MoveToLine(uint32_t nLine) {
    return m_pIXCommon != nullptr && m_pIXCommon->MoveToLine(nLine) ? 1 : 0;
}

int32_t IXCommon::MoveToFirst() {
    // Lines count from 1, not from 0.
    return MoveToLine(1);
}

int32_t IXCommon::MoveNext() {
    return m_pIXCommon != nullptr && m_pIXCommon->MoveNext() ? 1 : 0;
}

int64_t IXCommon::GetFieldNum() {
    return m_pIXCommon != nullptr ? m_pIXCommon->GetFieldNum() : -1;
}

OptText IXCommon::GetFieldKeyAt(int64_t nPos, TextEncoding eEncoding) {
    if (m_pIXCommon == nullptr) return std::nullopt;
    // The position is narrowed to 16 bits, so it has to lie between 0 and 65535; -1 would ask for
    // position 65535.
    const char* pszKey = m_pIXCommon->GetFieldKeyAt(static_cast<WORD>(nPos));
    if (pszKey == nullptr || pszKey[0] == '\0') return std::nullopt;
    return DecodeBytes(pszKey, eEncoding);
}

int64_t IXCommon::GetFieldIDAt(int64_t nPos) {
    return m_pIXCommon != nullptr ? m_pIXCommon->GetFieldIDAt(static_cast<WORD>(nPos)) : -1;
}

// Builds the dictionary for both field lookups. Some keys differ from the members they carry:
// "ExpType" takes m_wWidth, and "Showflag" takes m_cHidden unchanged, without turning it round.
std::optional<platform::CValue> IXCommon::FieldInfo(const void* pRecord, TextEncoding eEncoding,
                                                    bool bKeepUndecodedName) {
    const IXFieldInfo* pInfo = static_cast<const IXFieldInfo*>(pRecord);
    if (pInfo == nullptr) return std::nullopt;
    using platform::CValue;
    CValue info = CValue::Dictionary();
    info.Set("FieldID", CValue::Integer(pInfo->m_wFieldID));
    info.Set("DataType", CValue::Integer(pInfo->m_cDataType));
    info.Set("DispFlag", CValue::Integer(pInfo->m_cDisplay));
    info.Set("ExpType", CValue::Integer(pInfo->m_wWidth));
    // strnlen bounds the caption to its array, in case it fills it without a zero.
    OptText name =
        DecodeBytes(std::string_view(pInfo->m_szCaption,
                                     strnlen(pInfo->m_szCaption, sizeof(pInfo->m_szCaption))),
                    eEncoding);
    if (name) {
        info.Set("FieldName", CValue::Text(*name));
    } else if (bKeepUndecodedName) {
        info.Set("FieldName", CValue::Text(""));
    }
    info.Set("Showflag", CValue::Integer(pInfo->m_cHidden));
    info.Set("Cacheflag", CValue::Integer(pInfo->m_cCache));
    info.Set("StructID", CValue::Integer(pInfo->m_wStructID));
    return info;
}

std::optional<platform::CValue> IXCommon::GetFieldInfoAt(int64_t nPos, TextEncoding eEncoding) {
    if (m_pIXCommon == nullptr) return std::nullopt;
    return FieldInfo(m_pIXCommon->GetFieldInfoAt(static_cast<WORD>(nPos)), eEncoding, true);
}

std::optional<platform::CValue> IXCommon::GetFieldInfoByID(int64_t nFieldID,
                                                           TextEncoding eEncoding) {
    if (m_pIXCommon == nullptr) return std::nullopt;
    return FieldInfo(m_pIXCommon->GetFieldInfoByID(static_cast<WORD>(nFieldID)), eEncoding, false);
}

// All single-value getters end here. False stands for a missing data set, a size out of range, an
// empty value or bytes that do not decode, and ReadValue makes each of them a missing text.
bool IXCommon::ReadValueText(const ValueQuery& query, std::string* pText) {
    if (m_pIXCommon == nullptr || query.nSize < 1 || query.nSize > kMaxReadSize) {
        return false;
    }
    char* pBuffer = ReadBuffer();
    // The buffer is reused, so the previous value is cut off before the lookup.
    pBuffer[0] = '\0';
    WORD wSize = static_cast<WORD>(query.nSize);
    bool bProtect = query.nSecure != 0;
    const char* pszValue = nullptr;
    switch (query.eLookup) {
        case Lookup::kKey:
            // A query by key has to carry a key, as the pointer is not tested.
            pszValue = m_pIXCommon->GetItemValueFromKey(query.pKey->c_str(), pBuffer, wSize,
                                                        bProtect, kIXNoOffset);
            break;
        case Lookup::kID: {
            WORD wFieldID = static_cast<WORD>(query.nNumber);
            char szID[16];
            std::snprintf(szID, sizeof(szID), "%u", static_cast<unsigned>(wFieldID));
            // An item of field 50 with this ID goes before the field itself. Items are found by
            // the decimal text of the number, so 20 is looked up as "20".
            if (GetExtItemValue(m_pIXCommon, szID, pBuffer, query.nSize)) {
                pszValue = pBuffer;
            } else {
                pszValue = m_pIXCommon->GetItemValueFromID(wFieldID, pBuffer, wSize, bProtect,
                                                           kIXNoOffset);
            }
            break;
        }
        case Lookup::kPos:
            pszValue = m_pIXCommon->GetItemValueByExtIndex(static_cast<WORD>(query.nNumber),
                                                           pBuffer, wSize, bProtect, kIXNoOffset);
            break;
    }
    if (pszValue == nullptr || pszValue[0] == '\0') return false;
    std::string_view bytes(pszValue);
    // These bytes are already the answer, so they are checked and copied without a conversion.
    if (IsUtf8AsRead(query)) {
        if (!platform::IsValidUtf8(bytes)) return false;
        pText->assign(bytes);
        return true;
    }
    if (!platform::DecodeText(bytes, query.eEncoding, pText)) return false;
    // Done on the decoded text, where the two characters cannot be parts of some other character.
    if (query.bAsGbk) ReplaceAll(*pText, kBarEscape, kBar);
    // The value becomes empty but the result stays true, so the caller gets an empty text and not
    // a missing one.
    if (query.bNullIsEmpty && *pText == kNullText) pText->clear();
    return true;
}

OptText IXCommon::ReadValue(const ValueQuery& query) {
    std::string text;
    if (!ReadValueText(query, &text)) return std::nullopt;
    return text;
}

// Tells whether a query returns the stored bytes unchanged. ReadRowValues takes views of the data
// set's own text on the strength of this, so an option that alters the text has to be ruled out
// here too.
bool IXCommon::IsUtf8AsRead(const ValueQuery& query) {
    return query.eEncoding == TextEncoding::kUtf8 && !query.bAsGbk && !query.bNullIsEmpty;
}

// Reads a row without copying where it can. The caller sizes pRow->values to the number of fields.
// Each view then points into the data set's text or into pRow->scratch, so it holds only while
// both are left as they are.
void IXCommon::ReadRowValues(TextEncoding eEncoding, int64_t nMaxRetSize, RowValues* pRow) {
    size_t nFields = pRow->values.size();
    // A null entry means that the field was not found in place and has to be read singly in the
    // last loop.
    pRow->stored.assign(nFields, nullptr);
    pRow->lengths.assign(nFields, 0);
    // Given its full size before any view is taken: growing it later would move the strings and
    // leave the views in values dangling.
    pRow->scratch.resize(nFields);
    ValueQuery query = ItemSpec3(0, 0, eEncoding, nMaxRetSize);
    // A value the data set holds as it reads is taken in place: the bytes
    // GetItemValue3 would copy out and check.
    if (m_pIXCommon != nullptr && IsUtf8AsRead(query) && query.nSize >= 1 &&
        query.nSize <= kMaxReadSize) {
        // The count travels as a WORD. Fields above the cap keep their null entry and take the
        // single read.
        WORD wFields = static_cast<WORD>(std::min<size_t>(nFields, 0xFFFF));
        m_pIXCommon->GetRowStoredTexts(static_cast<WORD>(query.nSize), wFields, pRow->stored.data(),
                                       pRow->lengths.data());
    }
    // The stored values lie in one text between ASCII separators, which no
    // UTF-8 sequence spans: when the stretch from the first to the end of
    // the last is UTF-8, so is each of them.
    const char* pFrom = nullptr;
    const char* pTo = nullptr;
    // Finds the lowest start and the highest end of the stored values, so that one check over the
    // stretch can replace one per field.
    for (size_t i = 0; i < nFields; ++i) {
        const char* p = pRow->stored[i];
        if (p == nullptr) continue;
        if (pFrom == nullptr || p < pFrom) pFrom = p;
        if (pTo == nullptr || p + pRow->lengths[i] > pTo) pTo = p + pRow->lengths[i];
    }
    bool bAllUtf8 = pFrom != nullptr && platform::IsValidUtf8(std::string_view(
                                            pFrom, static_cast<size_t>(pTo - pFrom)));
    for (size_t i = 0; i < nFields; ++i) {
        std::string_view& value = pRow->values[i];
        if (pRow->stored[i] != nullptr) {
            value = std::string_view(pRow->stored[i], static_cast<size_t>(pRow->lengths[i]));
            // A failed check of the stretch does not condemn every field: each is then tested
            // alone, and only those that are not UTF-8 become empty.
            if (value.empty() || (!bAllUtf8 && !platform::IsValidUtf8(value)))
                value = std::string_view();
            continue;
        }
        query.nNumber = static_cast<int64_t>(i);
        // Each field gets a string of its own, because the read buffer behind ReadValueText is
        // overwritten by the next field.
        if (ReadValueText(query, &pRow->scratch[i])) {
            value = pRow->scratch[i];
        } else {
            value = std::string_view();
        }
    }
}

namespace {

size_t SizedArgument(int64_t nMaxRetSize) {
    // Out of range becomes 0, which ReadValueText refuses, so 70000 gives no value rather than one
    // cut to 65535. A negative number is caught before the cast could make it huge.
    return nMaxRetSize < 1 || nMaxRetSize > static_cast<int64_t>(kMaxReadSize)
               ? 0
               : static_cast<size_t>(nMaxRetSize);
}

}  // namespace

// Like its siblings below, it only fills in a query. The last two values are bAsGbk and
// bNullIsEmpty. The query holds the address of key, so it must not outlive the call.
OptText IXCommon::GetItemValue(const std::string& key, int32_t nSecure, TextEncoding eEncoding,
                               int64_t nMaxRetSize) {
    return ReadValue(
        {Lookup::kKey, &key, 0, nSecure, eEncoding, SizedArgument(nMaxRetSize), false, false});
}

OptText IXCommon::GetItemValue2(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding,
                                int64_t nMaxRetSize) {
    return ReadValue({Lookup::kID, nullptr, nFieldID, nSecure, eEncoding,
                      SizedArgument(nMaxRetSize), false, false});
}

// Shared with ReadRowValues, so that a row read and GetItemValue3 ask for a field in the same way.
IXCommon::ValueQuery IXCommon::ItemSpec3(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                                         int64_t nMaxRetSize) {
    return {Lookup::kPos, nullptr, nPos, nSecure, eEncoding, SizedArgument(nMaxRetSize),
            false,        false};
}

OptText IXCommon::GetItemValue3(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                                int64_t nMaxRetSize) {
    return ReadValue(ItemSpec3(nPos, nSecure, eEncoding, nMaxRetSize));
}

// The _AsGBK getters undo the setters of that name: a stored "a\sb" comes back as "a|b".
OptText IXCommon::GetItemValue_AsGBK(const std::string& key, int32_t nSecure,
                                     TextEncoding eEncoding, int64_t nMaxRetSize) {
    return ReadValue(
        {Lookup::kKey, &key, 0, nSecure, eEncoding, SizedArgument(nMaxRetSize), true, false});
}

OptText IXCommon::GetItemValue2_AsGBK(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding,
                                      int64_t nMaxRetSize) {
    return ReadValue({Lookup::kID, nullptr, nFieldID, nSecure, eEncoding,
                      SizedArgument(nMaxRetSize), true, false});
}

OptText IXCommon::GetItemValue3_AsGBK(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                                      int64_t nMaxRetSize) {
    return ReadValue(
        {Lookup::kPos, nullptr, nPos, nSecure, eEncoding, SizedArgument(nMaxRetSize), true, false});
}

// The _st getters take no size and read with the full 65535 bytes.
OptText IXCommon::GetItemValue_st(const std::string& key, int32_t nSecure, TextEncoding eEncoding) {
    return ReadValue({Lookup::kKey, &key, 0, nSecure, eEncoding, kMaxReadSize, false, false});
}

OptText IXCommon::GetItemValue2_st(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding) {
    return ReadValue(
        {Lookup::kID, nullptr, nFieldID, nSecure, eEncoding, kMaxReadSize, false, false});
}

OptText IXCommon::GetItemValue3_st(int64_t nPos, int32_t nSecure, TextEncoding eEncoding) {
    // The one getter here that sets bNullIsEmpty, so a stored "(null)" is returned as an empty
    // text.
    return ReadValue({Lookup::kPos, nullptr, nPos, nSecure, eEncoding, kMaxReadSize, false, true});
}

int64_t IXCommon::GetStructID() {
    return m_pIXCommon != nullptr ? m_pIXCommon->GetStructID() : -1;
}

OptText IXCommon::GetStructStrID(TextEncoding eEncoding) {
    if (m_pIXCommon == nullptr) return std::nullopt;
    const char* pszName = m_pIXCommon->GetStructName();
    if (pszName == nullptr || pszName[0] == '\0') return std::nullopt;
    return DecodeBytes(pszName, eEncoding);
}

int32_t IXCommon::ModifyPkgOpt(uint64_t nAdd, uint64_t nDelete) {
    if (m_pIXCommon == nullptr) return 0;
    // Only the low 32 bits of each mask reach the data set.
    return m_pIXCommon->ModifyPkgOpt(static_cast<DWORD>(nAdd), static_cast<DWORD>(nDelete)) ? 1 : 0;
}

int64_t IXCommon::GetPkgOpt() {
    if (m_pIXCommon == nullptr) return -1;
    // Keeps bits 8 to 15 in their places and drops the rest: 0x10302 gives 0x300, which is 768.
    // The 0x200 that WriteInit adds can be seen here, while bits below 0x100 cannot.
    return static_cast<int64_t>((m_pIXCommon->GetPkgOpt() >> 8) & 0xFF) * 256;
}

std::string IXCommon::UpdateVersionFormat(const std::string& version) {
    // The packed version is returned as decimal text, the form UpdateVersionDwordStringFormat
    // takes.
    return std::to_string(clibStrToVersionEx(version.c_str()));
}

std::string IXCommon::UpdateVersionDwordStringFormat(const std::string& packed) {
    // Zeroed, so the result is an empty string if the conversion writes nothing.
    char szText[64] = {};
    clibVersionExToStr(static_cast<DWORD>(ReadLeadingDecimal32(packed.c_str())), szText,
                       sizeof(szText));
    return szText;
}
