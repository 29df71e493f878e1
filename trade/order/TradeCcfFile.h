// The trading centre's configuration file, as the order form reads it: the
// branch cache file of the trading stack ("<home>TcApi_Cache/<broker>-
// BRANCH-<branch, 8 digits>-2.TCS", the name CTcCacheStorage gives it), a
// binary prefix followed by GB18030 text holding "[TOTAL]" and INI-style
// sections with lines ending in "\r\n". Four values are taken into the
// session: the bond quantity units of Shenzhen and Shanghai ("[GZ]"
// SZGZDW= and SHGZDW=, blanks removed, a decimal integer), the conversion
// tip ("[WTCONTROL]" ZGHSTIP=, as it stands) and whether quote methods come
// from the trading centre (GETBJFSFROMTC=, an integer kept as one byte).
// A key counts at its first place after its section's marker, and only
// with a "\r\n" after it; a missing value leaves the session's as it was.
//
// The text's start is remembered in the user settings (m_nccfOffset, saved
// as "CCFOFFSET"): decoding starts there, and only when that text lacks
// "[TOTAL]" (or the offset is not inside the file) are the offsets 0 to 99
// tried, the first that works being saved. Decoding ends at the first zero
// byte or at the end of the bytes read. A file above kMaxTradeCcfFile bytes
// is not read (a branch cache is a few kilobytes). This library never
// writes the file.
//
// Main thread (the settings and the session are the main thread's); the
// text functions are pure and any thread may call them.
//
// clang-format off
// Selector                          Function
// GetServerTradeCCf                 GetServerTradeCCf
// UpdateGzdwFromStrDw:setcode:      UpdateGzdwFromStrDw
// IsDigitDw:                        IsDigitDw
// clang-format on
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CustomSetting;
class QimTC50ClientInfo;

constexpr size_t kMaxTradeCcfFile = 16u << 20;
// The text part starts within this many bytes of the file.
constexpr int32_t kTradeCcfScanOffsets = 100;

// The values a file's text gives; a key that is missing, or has no "\r\n"
// after it, gives none.
struct TradeCcfValues {
    std::optional<int32_t> nszgzdw;
    std::optional<int32_t> nshgzdw;
    std::optional<std::string> m_strzghstip;  // UTF-8
    std::optional<bool> zczbjfsfromtc;
};

// The path of a session's file: home (with its final '/'), the broker id and
// the branch id of the main fund account taken as an integer.
std::string TradeCcfPath(const std::string& strHomePath, uint64_t qsid, std::string_view branchId);

// The file's text, as UTF-8: decoded from nOffset when that lies inside the
// bytes and its text holds "[TOTAL]"; else from the first offset of 0 to 99
// whose text does, which *pnFound receives; else from offset 99 ("" when the
// bytes are shorter). *pnFound is -1 unless a scan found an offset.
std::string DecodeTradeCcfText(std::string_view bytes, int32_t nOffset, int32_t* pnFound);

// The text between the key's first place after the section marker and the
// next "\r\n"; none when the section, the key or the line end is missing.
std::optional<std::string_view> TradeCcfKeyValue(std::string_view text, std::string_view section,
                                                 std::string_view key);
// The same value with its blanks removed, read as a leading decimal integer.
std::optional<int32_t> TradeCcfKeyInt(std::string_view text, std::string_view section,
                                      std::string_view key);

// The values of a decoded text.
TradeCcfValues ParseTradeCcfText(std::string_view text);

// Stores the values that are present in the session.
void ApplyTradeCcfValues(const TradeCcfValues& values, QimTC50ClientInfo* pClient);

// Reads the session's file once per session (breadflag1, set at once, so a
// failed read is not retried): the values into the session, a newly found
// offset into the settings, which are then saved (flush). A null session
// does nothing; a null settings record starts at offset 0 and saves nothing.
void GetServerTradeCCf(QimTC50ClientInfo* pClient, const std::string& strHomePath,
                       CustomSetting* pSetting);

// The form's quantity unit: m_ngzdw 0 shares or units, 1 hands, 2 sheets;
// m_bolzq when counted in a bond unit; m_strjydw the unit's name.
struct TradeQtyUnit {
    int32_t m_ngzdw = 0;
    bool m_bolzq = false;
    std::string m_strjydw;
};

// True for exactly "0", "1" or "2".
bool IsDigitDw(std::string_view text);

// A unit name ("股", "份", "手", "张") sets *pUnit and gives -1 (the form
// then shows the name in its unit labels); "0", "1" or "2" gives that number;
// anything else the session's bond unit of the market (Shanghai nshgzdw,
// Shenzhen nszgzdw, else 0; 0 without a session). Only a name changes *pUnit.
int32_t UpdateGzdwFromStrDw(std::string_view strDw, int32_t nSetcode,
                            const QimTC50ClientInfo* pClient, TradeQtyUnit* pUnit);
