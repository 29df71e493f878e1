/*
 * Locates the text part of a branch cache file, reads four settings from it and stores the ones
 * present in the session. GetServerTradeCCf drives the chain: path, size check, read, decode,
 * parse, apply. Between the steps a missing value travels as an empty optional, so a partial file
 * leaves the other session fields untouched. Two pieces of state outlive a call: the session's
 * breadflag1, which limits it to one attempt, and the settings' offset, which spares later
 * sessions the scan. UpdateGzdwFromStrDw falls back on the session units that this load may have
 * replaced, so its answer can differ before and after it.
 */
#include "trade/order/TradeCcfFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/LogFile.h"
#include "trade/core/JyFiles.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "ui/config/CustomSetting.h"

namespace {

constexpr std::string_view kTotal = "[TOTAL]";
constexpr std::string_view kLineEnd = "\r\n";

// The decimal integer at the start of the text (a sign allowed, no digits
// 0), saturated at the 32-bit range as the settings' integers are.
int32_t LeadingInt(std::string_view text) {
    size_t i = 0;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Stops a long run of digits before n can overflow int64_t. The bound is 2147483648, one
        // above INT32_MAX, so that "-2147483648" is still read exactly; "9999999999" leaves the
        // loop here and saturates to 2147483647 below.
        if (n > int64_t{INT32_MAX} + 1) break;
    }
    if (bNegative) n = -n;
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

// Drops the space character only; tabs and other white space stay. Digits parted by spaces are
// joined, so "1 2" later reads as 12.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The bytes from the offset to the first zero byte or the end.
std::string_view TextBytesAt(std::string_view bytes, size_t nOffset) {
    // substr throws for an offset beyond the size, so this test must come first.
    if (nOffset >= bytes.size()) return {};
    std::string_view rest = bytes.substr(nOffset);
    const size_t nZero = rest.find('\0');
    return nZero == std::string_view::npos ? rest : rest.substr(0, nZero);
}

std::string DecodeGb18030(std::string_view bytes) {
    if (bytes.empty()) return {};
    // The file's size is capped well below the int range.
    const int nIn = static_cast<int>(bytes.size());
    // The first call has no output buffer and its result sizes the string; the second fills it,
    // and the resize cuts the string to the count written.
    const int nOut = clibGbkToUtf8(bytes.data(), nIn, nullptr, 0);
    std::string text(static_cast<size_t>(nOut), '\0');
    const int nWritten = clibGbkToUtf8(bytes.data(), nIn, text.data(), nOut);
    text.resize(static_cast<size_t>(nWritten));
    return text;
}

// The decoded text at the offset when it holds "[TOTAL]". Decoding makes
// no ASCII out of other bytes, so bytes without the marker are passed over
// undecoded.
std::optional<std::string> TotalTextAt(std::string_view bytes, size_t nOffset) {
    const std::string_view raw = TextBytesAt(bytes, nOffset);
    if (raw.find(kTotal) == std::string_view::npos) return std::nullopt;
    std::string text = DecodeGb18030(raw);
    // The marker is tested again because decoding can consume it: '[' may be the second byte of a
    // GB18030 character, so a stray lead byte just before "[TOTAL]" swallows the bracket. Such an
    // offset is refused, and a later one can still succeed.
    if (text.find(kTotal) == std::string::npos) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string_view> TradeCcfKeyValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
    const size_t nSection = text.find(section);
    if (nSection == std::string_view::npos) return std::nullopt;
    // The search starts behind the section marker but does not stop at the next section, nor does
    // it require the key to begin a line. Callers pass the key with its "=", so the value starts
    // right after the match.
    const size_t nKey = text.find(key, nSection + section.size());
    if (nKey == std::string_view::npos) return std::nullopt;
    const size_t nValue = nKey + key.size();
    const size_t nEnd = text.find(kLineEnd, nValue);
    if (nEnd == std::string_view::npos) return std::nullopt;
    // The result is a view into text and is valid only as long as that text is.
    return text.substr(nValue, nEnd - nValue);
}

std::optional<int32_t> TradeCcfKeyInt(std::string_view text, std::string_view section,
                                      std::string_view key) {
    const std::optional<std::string_view> value = TradeCcfKeyValue(text, section, key);
    if (!value) return std::nullopt;
    // A key that is present without digits gives 0, not an empty optional: "SZGZDW=" with a line
    // end directly after it sets the session's unit to 0.
    return LeadingInt(WithoutBlanks(*value));
}

std::string TradeCcfPath(const std::string& strHomePath, uint64_t qsid, std::string_view branchId) {
    // Printed as the trading stack prints them when it names its caches.
    char szName[96];
    // Only the low 32 bits of qsid are printed, as a signed number. With qsid 44 and branch "12"
    // the name is "TcApi_Cache/44-BRANCH-00000012-2.TCS"; an empty branch id prints as 00000000.
    // The longest result is 48 characters, well inside the buffer.
    std::snprintf(szName, sizeof(szName), "TcApi_Cache/%d-BRANCH-%08d-2.TCS",
                  static_cast<int>(static_cast<uint32_t>(qsid)),
                  static_cast<int>(LeadingInt(branchId)));
    return strHomePath + szName;
}

std::string DecodeTradeCcfText(std::string_view bytes, int32_t nOffset, int32_t* pnFound) {
    *pnFound = -1;
    // An offset from the settings file may be anything: outside the bytes
    // it is as good as one whose text lacks the marker.
    if (nOffset >= 0 && static_cast<size_t>(nOffset) < bytes.size()) {
        if (std::optional<std::string> text = TotalTextAt(bytes, static_cast<size_t>(nOffset)))
            return std::move(*text);
    }
    // Each candidate text ends at its first zero byte, so offsets before a zero in the prefix fail
    // until the scan has passed it. If bytes 0 to 36 are zero and the text starts at 37, the first
    // 37 tries see nothing and *pnFound becomes 37.
    for (int32_t n = 0; n < kTradeCcfScanOffsets && static_cast<size_t>(n) < bytes.size(); ++n) {
        if (std::optional<std::string> text = TotalTextAt(bytes, static_cast<size_t>(n))) {
            *pnFound = n;
            return std::move(*text);
        }
    }
    // Without a marker the text at the last offset is still returned and parsed, but *pnFound
    // stays -1, so no offset is saved.
    return DecodeGb18030(TextBytesAt(bytes, kTradeCcfScanOffsets - 1));
}

TradeCcfValues ParseTradeCcfText(std::string_view text) {
    TradeCcfValues values;
    values.nszgzdw = TradeCcfKeyInt(text, "[GZ]", "SZGZDW=");
    values.nshgzdw = TradeCcfKeyInt(text, "[GZ]", "SHGZDW=");
    if (std::optional<std::string_view> tip = TradeCcfKeyValue(text, "[WTCONTROL]", "ZGHSTIP="))
        values.m_strzghstip = std::string(*tip);
    // The integer is cut to its low byte before the test: 1 and -1 give true, 256 gives false.
    if (std::optional<int32_t> n = TradeCcfKeyInt(text, "[WTCONTROL]", "GETBJFSFROMTC="))
        values.zczbjfsfromtc = static_cast<uint8_t>(*n) != 0;
    return values;
}

void ApplyTradeCcfValues(const TradeCcfValues& values, QimTC50ClientInfo* pClient) {
    if (values.nszgzdw) pClient->nszgzdw = *values.nszgzdw;
    if (values.nshgzdw) pClient->nshgzdw = *values.nshgzdw;
    if (values.m_strzghstip) pClient->m_strzghstip = *values.m_strzghstip;
    if (values.zczbjfsfromtc) pClient->zczbjfsfromtc = *values.zczbjfsfromtc;
}

void GetServerTradeCCf(QimTC50ClientInfo* pClient, const std::string& strHomePath,
                       CustomSetting* pSetting) {
    // The flag is set before the account is looked at, so a call made while the session has no
    // main fund account also uses up the one attempt. Call this after the account is known.
    if (pClient == nullptr || pClient->breadflag1) return;
    pClient->breadflag1 = true;
    if (!pClient->mainzjzh()) return;
    const std::string path =
        TradeCcfPath(strHomePath, pClient->qsid, pClient->mainzjzh()->branchId.value_or(""));
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (static_cast<uint64_t>(st.st_size) > kMaxTradeCcfFile) {
        clibLogFile("order form: the trading-centre file of session %d is %lld bytes, not read",
                    pClient->sessionid, static_cast<long long>(st.st_size));
        return;
    }
    std::string bytes;
    // The size from stat may be out of date by now, so the same limit goes along with the read.
    if (!ReadJyFile(path, kMaxTradeCcfFile, &bytes) || bytes.empty()) return;

    int32_t nFound = -1;
    const std::string text =
        DecodeTradeCcfText(bytes, pSetting != nullptr ? pSetting->m_nccfOffset() : 0, &nFound);
    // Offset 0 is a valid find, hence >= 0. When the remembered offset worked, nFound is still -1
    // and the settings are not written again.
    if (nFound >= 0 && pSetting != nullptr) {
        pSetting->setM_nccfOffset(nFound);
        pSetting->flush();
    }
    ApplyTradeCcfValues(ParseTradeCcfText(text), pClient);
}

bool IsDigitDw(std::string_view text) {
    return text == "0" || text == "1" || text == "2";
}

int32_t UpdateGzdwFromStrDw(std::string_view strDw, int32_t nSetcode,
                            const QimTC50ClientInfo* pClient, TradeQtyUnit* pUnit) {
    struct UnitName {
        std::string_view name;
        int32_t nGzdw;
        bool bBond;
    };
    static constexpr UnitName kNames[] = {
        {"股", 0, false}, {"份", 0, false}, {"手", 1, true}, {"张", 2, true}};
    for (const UnitName& unit : kNames) {
        if (strDw != unit.name) continue;
        pUnit->m_ngzdw = unit.nGzdw;
        pUnit->m_bolzq = unit.bBond;
        pUnit->m_strjydw = std::string(strDw);
        return -1;
    }
    // IsDigitDw has proved the text to be one character, so this yields 0, 1 or 2 and cannot be
    // mistaken for the -1 of a unit name.
    if (IsDigitDw(strDw)) return strDw[0] - '0';
    if (pClient == nullptr) return 0;
    // The units exist for markets 1 and 0 only; market 2 or an unknown -1 falls through to 0.
    if (nSetcode == 1) return pClient->nshgzdw;
    if (nSetcode == 0) return pClient->nszgzdw;
    return 0;
}
