// QimUtil: the GBK file and buffer writers, run parameters, dictionary
// copies, account masking, transliteration and the phone-number test.
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clib/AtomicFile.h"
#include "base/sys/ThreadSafety.h"
#include "platform/Value.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"

using platform::CValue;

namespace {

constexpr mode_t kNewFileMode = 0600;
constexpr char kStar = '*';

// Long key -> short key of the signal records, in the order they are copied.
constexpr std::pair<const char*, const char*> kSignalKeys[] = {
    {"BkType", "BT"},     {"SignalDesc", "SD"}, {"Bkzscode", "BC"}, {"SignalType", "TY"},
    {"SignalTime", "TI"}, {"Name", "N"},        {"Data", "D"},      {"SetCode1", "S1"},
    {"Code1", "C1"},      {"Name1", "N1"},      {"Zaf1", "Z1"},     {"SetCode2", "S2"},
    {"Code2", "C2"},      {"Name2", "N2"},      {"Zaf2", "Z2"},     {"SetCode3", "S3"},
    {"Code3", "C3"},      {"Name3", "N3"},      {"Zaf3", "Z3"},
};

std::vector<std::string_view> Split(std::string_view text, char cSep) {
    std::vector<std::string_view> parts;
    size_t nStart = 0;
    for (;;) {
        size_t nAt = text.find(cSep, nStart);
        if (nAt == std::string_view::npos) {
            parts.push_back(text.substr(nStart));
            return parts;
        }
        parts.push_back(text.substr(nStart, nAt - nStart));
        nStart = nAt + 1;
    }
}

// Byte offsets of the UTF-8 characters of the text (a stray byte counts as
// one character), with the text's size at the end.
std::vector<size_t> CharStarts(const std::string& text) {
    std::vector<size_t> starts;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t nLength = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < nLength) {
        starts.push_back(static_cast<size_t>(i));
        UChar32 c;
        U8_NEXT(p, i, nLength, c);
        (void)c;
    }
    starts.push_back(text.size());
    return starts;
}

// The two transliterators, made once; ICU's instances are not meant for
// two threads at once, so each use holds the lock.
struct CTransliterators {
    CMutex lock;
    std::unique_ptr<icu::Transliterator> pPinyin PT_GUARDED_BY(lock);
    std::unique_ptr<icu::Transliterator> pStripMarks PT_GUARDED_BY(lock);
};

CTransliterators& Transliterators() {
    static CTransliterators* s_p = [] {
        auto* p = new CTransliterators();
        UErrorCode status = U_ZERO_ERROR;
        p->pPinyin.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) p->pPinyin.reset();
        status = U_ZERO_ERROR;
        UParseError parseError;
        p->pStripMarks.reset(icu::Transliterator::createFromRules(
            "strip-marks", "::NFD; ::[:Nonspacing Mark:] Remove; ::NFC;", UTRANS_FORWARD,
            parseError, status));
        if (U_FAILURE(status)) p->pStripMarks.reset();
        return p;
    }();
    return *s_p;
}

}  // namespace

uint8_t QimUtil::WriteFileAsGBK(const std::string& path, const std::string& content) {
    if (path.empty() || content.empty()) return 0;
    // A shortened text written as if whole would lose the rest unnoticed.
    std::string gbk;
    if (!platform::EncodeText(content, platform::TextEncoding::kGbk, &gbk)) return 0;
    gbk += '\n';
    CAtomicFile file;
    if (!file.Create(path.c_str(), kNewFileMode)) return 0;
    if (!file.Write(gbk.data(), gbk.size())) return 0;
    return file.Commit() ? 1 : 0;
}

void QimUtil::GetGBKStr(const std::string& text, char* pBuffer, uint64_t nSize) {
    if (pBuffer == nullptr || nSize == 0) return;
    std::memset(pBuffer, 0, nSize);
    if (text.empty()) return;
    const std::string gbk = UTF8ToGBK(text);
    std::memcpy(pBuffer, gbk.data(), gbk.size() < nSize ? gbk.size() : nSize);
}

std::optional<std::string> QimUtil::GetRunParamValue(const std::string& key,
                                                     const std::string& runParam) {
    for (std::string_view item : Split(runParam, ';')) {
        std::vector<std::string_view> parts = Split(item, ':');
        if (parts.size() == 2 && parts[0] == key) return std::string(parts[1]);
    }
    return std::nullopt;
}

void QimUtil::Copy2Dict(const std::string& sourceKey, const std::string& targetKey,
                        const CValue& source, CValue& target) {
    const CValue* pValue = source.Find(sourceKey);
    if (pValue != nullptr && !pValue->IsNull()) target.Set(targetKey, *pValue);
}

CValue QimUtil::DPYDTransform(const CValue& list) {
    CValue out = CValue::Array();
    for (size_t i = 0; i < list.Count(); ++i) {
        const CValue& entry = list.At(i);
        CValue shortForm = CValue::Dictionary();
        for (const auto& [pszLong, pszShort] : kSignalKeys)
            Copy2Dict(pszLong, pszShort, entry, shortForm);
        out.Append(std::move(shortForm));
    }
    return out;
}

std::string QimUtil::FormatText(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), pszFormat, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

std::string QimUtil::FormatAccountTitle(const std::string& account, uint64_t nFirstShow,
                                        uint64_t nStars) {
    const std::vector<size_t> starts = CharStarts(account);
    const uint64_t n = starts.size() - 1;
    if (n < nFirstShow) return account;

    std::string result = account.substr(0, starts[nFirstShow]);
    std::string tail;
    // Compared without the sum, which could wrap for huge counts.
    if (nStars < n - nFirstShow) tail = account.substr(starts[nFirstShow + nStars]);
    const std::string lastShow = QimQsCfg::sharedInstance().GetValueKey(
        "Frame", "JYACCSTARLASTSHOW", std::nullopt, platform::TextEncoding::kUtf8);
    const long k = std::strtol(lastShow.c_str(), nullptr, 10);
    if (k > 0 && static_cast<uint64_t>(k) < n) tail = account.substr(starts[n - k]);

    result.append(nStars, kStar);
    return result + tail;
}

std::string QimUtil::transform(const std::string& text, uint8_t bMandarinLatinReverse,
                               uint8_t bMarksReverse) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    CTransliterators& t = Transliterators();
    {
        CMutexLock guard(t.lock);
        // Neither step has a reverse: a reversed step leaves the text alone.
        if (!bMandarinLatinReverse && t.pPinyin) t.pPinyin->transliterate(u);
        if (!bMarksReverse && t.pStripMarks) t.pStripMarks->transliterate(u);
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

uint8_t QimUtil::isPhoneNum(const std::string& text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t nLength = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < nLength) {
        UChar32 c;
        U8_NEXT(p, i, nLength, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return 0;
    }
    return 1;
}
