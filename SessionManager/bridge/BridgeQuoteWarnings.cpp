// Structured quote requests: deep warnings (4663), decoded into entries
// with a description, a value text and a colour role in the stock or the
// index layout, and key-line matching (4690) against a curve of the user.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/QimUtil.h"

namespace qim::bridge {

namespace {

// In a 32-byte record the set code is at 0, the code at 2, the type at 9, the warning ID at 11,
// the sub-type at 15, the values from 16, the hour at 29 and minute with second at 30.
constexpr size_t kWarnRecord = 32;
constexpr size_t kWarnCode = 7;
constexpr size_t kFilterSize = 8;
// The head is the sum of what BuildKeyLineRequest writes before the points: 2 + 51 + 4 + 2 + 4 + 4
// * 2 + 30 + 3 * 4 + 2 = 115. An answer row is 2 + 9 + 15 + 4 = 30.
constexpr size_t kKeyLineHead = 115;
constexpr size_t kKeyLineRow = 30;
constexpr size_t kModuleSize = 51;
constexpr size_t kKeyCodeSize = 30;
// Values closer to zero than this count as zero where a sign or a presence is decided.
constexpr double kTiny = 1e-9;
// The first warning type of the second half of the table.
constexpr int kFirstBlockType = 12;

// The warning kinds "WarnMoreType" reports; type 20 names its texts by them.
constexpr const char* kKinds[] = {
    "拖拉机买(L2)",   "拖拉机卖(L2)",  "挂大买量(L2)",   "撤大买量(L2)",   "挂大卖量(L2)",
    "撤大卖量(L2)",   "主力买入",      "主力卖出",       "加速拉升",       "加速下跌",
    "低位反弹",       "高位回落",      "撑杆跳高",       "平台跳水",       "单笔冲涨",
    "单笔冲跌",       "区间放量(涨)",  "区间放量(跌)",   "区间放量(平)",   "大单托盘",
    "大单压盘",       "大单锁盘",      "竞价试买",       "竞价试卖",       "竞价/尾盘对倒",
    "竞价/尾盘拉升",  "竞价/尾盘打压", "接近涨停",       "封涨停板",       "封涨大减",
    "打开涨停",       "接近跌停",      "封跌停板",       "封跌大减",       "打开跌停",
    "盘中强势",       "盘中弱势",      "特大多开(期货)", "特大多平(期货)", "特大空开(期货)",
    "特大空平(期货)",
};
// A kind's position in the table is the number sent out, and the cases below write those numbers
// as literals, so an insertion in the middle would shift them. The assertion catches a changed
// count, not a changed order.
static_assert(std::size(kKinds) == 41, "41 warning kinds");

constexpr char kPercent[] = "％";
// Differs from -1, which some cases set and which is still sent as "WarnMoreType"; -2 makes the
// stock layout leave the key out.
constexpr int kNoKind = -2;  // no "WarnMoreType" key

// Output longer than 127 bytes is cut to fit the buffer.
std::string Format(const char* pszFormat, ...) {
    char sz[128];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(sz, sizeof(sz), pszFormat, args);
    va_end(args);
    return sz;
}

// The value formats, by the decimals X of the request.
std::string Fa(int x, double a, double b) {
    return Format(x == 3 ? "%.3f/%.0f" : "%.2f/%.0f", a, b);
}
std::string Ft(int x, double p, int f, int l, int m) {
    return Format(x == 3 ? "%.3f/(%d-%d)×%d" : "%.2f/(%d-%d)×%d", p, f, l, m);
}
// x sets the decimals of the first number only: Fx(1, 12.34, 500) gives "12.3/500". The range
// check keeps the index inside kForms, and other values of x use two decimals.
std::string Fx(int x, double a, double b) {
    static const char* const kForms[] = {"%.0f/%.0f", "%.1f/%.0f", "%.2f/%.0f", "%.3f/%.0f",
                                         "%.4f/%.0f"};
    return Format(x >= 0 && x <= 4 ? kForms[x] : "%.2f/%.0f", a, b);
}
// Unlike Fx, both numbers get x decimals: Fy(3, 10, 10.01) gives "10.000/10.010".
std::string Fy(int x, double a, double b) {
    static const char* const kForms[] = {"%.0f/%.0f", "%.1f/%.1f", "%.2f/%.2f", "%.3f/%.3f",
                                         "%.4f/%.4f"};
    return Format(x >= 0 && x <= 4 ? kForms[x] : "%.2f/%.2f", a, b);
}
// Takes a fraction: 0.0525 gives "5.25％".
std::string Pct(double a) {
    return Format("%.2f", a * 100) + kPercent;
}

// When QimUtil::F has no result the text itself is used, so a description is not lost.
std::string Converted(const char* psz) {
    return QimUtil::F(std::string(psz)).value_or(psz);
}

// The defaults serve records whose type or sub-type no case describes: they still become entries,
// with an empty description, the colour "Level" and no kind.
struct Warning {
    std::string description;
    int nKind = kNoKind;
    const char* pszColor = "Level";
    std::string value;
};

// One record read for its description: the fields the kinds share, and the
// warning being built.
class CWarningText {
public:
    // a, b and c are the common reading of bytes 16 to 27. Types 1 and 20 pack other fields there
    // and read the record again themselves.
    CWarningText(const CQuoteAnswer& r, int x)
        : r(r),
          x(x),
          nType(r.I16(9)),
          nSub(r.U8(15)),
          a(r.F32(16)),
          b(r.F32(20)),
          c(r.F32(24)),
          bLots(r.U16(0) < 2) {}
    CWarningText(const CWarningText&) = delete;
    CWarningText& operator=(const CWarningText&) = delete;

    // Types below 1 also go to DescribeFlow, where they match no case and leave the defaults in
    // place.
    Warning Describe() {
        if (nType < kFirstBlockType)
            DescribeFlow();
        else
            DescribeBlocks();
        return w;
    }

private:
    // Types 1 to 11: order patterns, main-force flow, price moves and volume.
    void DescribeFlow();
    // Types 12 to 22: large futures orders, large resting orders, auction
    // tries and intraday strength.
    void DescribeBlocks();
    // For set codes 0 and 1 a volume of 25000 becomes 250; for others it stays as it is.
    double lots(double v) const { return bLots ? v / 100 : v; }
    // Leaves w.value alone, so a case may fill the value before or after calling this. A null text
    // gives an empty description.
    void set(const char* pszText, bool bConvert, int nKind, const char* pszColor) {
        w.description = pszText == nullptr ? "" : bConvert ? Converted(pszText) : pszText;
        w.nKind = nKind;
        w.pszColor = pszColor;
    }

    // The record's field names as its layout gives them.
    const CQuoteAnswer& r;
    const int x;
    const int nType;
    const int nSub;
    const double a, b, c;
    const bool bLots;
    Warning w;
};

void CWarningText::DescribeFlow() {
    switch (nType) {
        case 1: {
            // The count is one byte, so the two integers after it sit at 21 and 25. With m = 3, f
            // = 100 and s = 200 the last number is 100 + 2 * 200 = 500; at a price of 12.5 and two
            // decimals the value reads "12.50/(100-500)×3".
            const int m = r.U8(20), f = r.I32(21), s = r.I32(25);
            w.value = Ft(x, r.F32(16), f, f + (m - 1) * s, m);
            if (nSub == 0)
                set("拖拉机买", true, 0, "Up");
            else if (nSub == 1)
                set("拖拉机卖", true, 1, "Down");
            else
                set(nullptr, false, -1, "Level");
            break;
        }
        case 2: {
            // nSub comes from an unsigned byte, so the upper check alone keeps the index valid.
            // Sub-type 3 gives kind 5 and is "Up" like sub-type 0. Above 3 only the value is
            // filled.
            static const char* const kTexts[] = {"挂大买量", "撤大买量", "挂大卖量", "撤大卖量"};
            w.value = Fa(x, a / b, lots(b));
            if (nSub <= 3)
                set(kTexts[nSub], false, nSub + 2, nSub == 0 || nSub == 3 ? "Up" : "Down");
            break;
        }
        // Sub-type 2 has a description but no place in kKinds, hence -1. Higher sub-types keep
        // only the value.
        case 3:
            w.value = Fx(x, a, lots(b));
            if (nSub == 0)
                set("主力买入", true, 6, "Up");
            else if (nSub == 1)
                set("主力卖出", true, 7, "Down");
            else if (nSub == 2)
                set("主力买卖", true, -1, "TxtColor");
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            // Types 4 to 9 become kinds 8 to 13, the even ones "Up": type 6 is 低位反弹 with kind 10.
            static const char* const kTexts[] = {"加速拉升", "加速下跌", "低位反弹",
                                                 "高位回落", "撑杆跳高", "平台跳水"};
            set(kTexts[nType - 4], true, nType + 4, nType % 2 == 0 ? "Up" : "Down");
            w.value = Pct(a);
            break;
        }
        // A change of exactly zero takes the "Down" branch.
        case 10:
            if (r.F32(16) > 0.0f)
                set("单笔冲涨", true, 14, "Up");
            else
                set("单笔冲跌", true, 15, "Down");
            w.value = Pct(a);
            break;
        // The description is the same in all three cases; kind and colour tell them apart. With a
        // = 2.5 and b = 0.013 the value is "2.5倍1.30％", and with b = 0 just "2.5倍".
        case 11:
            if (b > kTiny)
                set("区间放量", true, 16, "Up");
            else if (b < -kTiny)
                set("区间放量", true, 17, "Down");
            else
                set("区间放量", true, 18, "VolumeColor");
            w.value = std::fabs(b) > kTiny ? Format("%.1f倍%.2f", a, b * 100) + kPercent
                                           : Format("%.1f倍", a);
            break;
        default:
            break;
    }
}

void CWarningText::DescribeBlocks() {
    switch (nType) {
        case 12:
        case 13:
        case 14:
        case 15: {
            // Types 12 to 15 become kinds 37 to 40: type 14 is 特大空开 with kind 39. Their second
            // number is not divided by 100, whatever the set code.
            static const char* const kTexts[] = {"特大多开", "特大多平", "特大空开", "特大空平"};
            static const char* const kColors[] = {"Up", "Down", "Down", "Up"};
            set(kTexts[nType - 12], true, nType + 25, kColors[nType - 12]);
            w.value = Fx(x, a, b);
            break;
        }
        // Types 16 to 18 differ in where their numbers lie: 16 shows c first, 17 shows a first,
        // and 18 shows a and c together without a volume.
        case 16:
            set("大单托盘", true, 19, "Up");
            w.value = Fx(x, c, lots(b));
            break;
        case 17:
            set("大单压盘", true, 20, "Down");
            w.value = Fx(x, a, lots(b));
            break;
        case 18:
            set("大单锁盘", true, 21, "TxtColor");
            w.value = Fy(x, a, c);
            break;
        case 19:
            // Set before the sub-type is looked at, so a sub-type other than 0 or 1 still has its
            // value, though no description.
            w.value = Fx(x, a, b);
            if (nSub == 0)
                set("竞价试买", true, 22, "Up");
            else if (nSub == 1)
                set("竞价试卖", true, 23, "Down");
            break;
        case 20: {
            // A one-byte selector comes first here, which puts the two floats at 17 and 21, so a
            // and b cannot be used.
            const int k = r.U8(16);
            const double p = r.F32(17), q = r.F32(21);
            w.value = p > kTiny ? Fx(x, p, q) : std::string();
            // Other selectors leave the value but no description and no kind.
            if (k != 1 && k != 2 && k != 4 && k != 5) break;
            const bool bRise = k <= 2;
            if (nSub == 0) {
                // The selector skips 3, so the second pair needs an offset smaller by one to stay
                // consecutive: k = 1 and 2 give kinds 27 and 28, k = 4 and 5 give 29 and 30.
                const int nKind = bRise ? 26 + k : 25 + k;
                set(kKinds[nKind], false, nKind, bRise ? "Up" : "Down");
            } else if (nSub == 1) {
                // The same four states for the lower limit, at kinds 31 to 34 and with the colours
                // swapped: k = 2 gives 32, 封跌停板, in "Down", and k = 4 gives 33 in "Up".
                const int nKind = bRise ? 30 + k : 29 + k;
                set(kKinds[nKind], false, nKind, bRise ? "Down" : "Up");
            } else {
                set(nullptr, false, -1, "Level");
            }
            break;
        }
        case 21:
            // With a = 0.031 and b = 500 this reads "3.10％/+500".
            w.value = Format("%.2f", a * 100) + kPercent + Format("/+%.0f", b);
            if (nSub == 3)
                set("竞价/尾盘打压", false, 26, "Down");
            else if (nSub == 2)
                set("竞价/尾盘拉升", false, 25, "Up");
            else if (nSub == 1)
                set("竞价/尾盘对倒", false, 24, "Level");
            else
                set(nullptr, false, -1, "Level");
            break;
        case 22:
            // The value is filled for both sub-types; zero has an empty description and kind -1,
            // which is still sent.
            w.value = Pct(a);
            if (nSub != 0)
                set("盘中强势", false, 35, "Up");
            else
                set(nullptr, false, -1, "Level");
            break;
        default:
            break;
    }
}

// The description, kind, colour role and value text of one record.
Warning Describe(const CQuoteAnswer& r, int x) {
    // The temporary holds only a reference to r, so it is used up within this expression and only
    // the Warning is returned by value.
    return CWarningText(r, x).Describe();
}

}  // namespace

std::optional<std::string> BuildDeepWarnRequest(const CValue& dict) {
    const CValue& secu = dict.Get("Secu");
    const size_t n = secu.IsArray() ? secu.Count() : 0;
    // Too many securities give no record at all, and GetDeepWarn then returns 0 without sending
    // anything. A "Secu" that is not an array counts as an empty list.
    if (n > kMaxCombSecurities) return std::nullopt;
    // The fixed fields take 2 + 2 + 4 + 4 + 1 + 8 + 2 = 23 bytes and each security 24, so two
    // securities make 71. A request without securities is 24 bytes long.
    CQuoteRecord rec(n == 0 ? 24 : 23 + 24 * n);
    rec.Put16(kQuoteDeepWarn);
    rec.Put16(static_cast<uint16_t>(QuoteInt(dict.Get("ZQSETCODE"))));
    const int32_t nPos = QuoteInt(dict.Get("POSTION"));
    // A position of zero or less is sent as -1, which is 0xFFFFFFFF in the record.
    rec.Put32(static_cast<uint32_t>(nPos > 0 ? nPos : -1));
    rec.Put32(static_cast<uint32_t>(QuoteInt(dict.Get("WANTNUM"))));
    rec.Put8(1);
    rec.PutText(dict.Get("FILTERCODE").AsText(), kFilterSize);
    rec.Put16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        rec.Put16(static_cast<uint16_t>(QuoteInt(secu.At(i).Get("ZQSETCODE"))));
        rec.PutText(secu.At(i).Get("ZQCODE").AsText(), kQuoteCodeSize);
    }
    return rec.Take();
}

CValue DecodeDeepWarnAnswer(std::string_view bytes, bool bIndexLayout, int nDecimals) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    if (!a.Has(0, 2)) return out;
    // Only the records the answer holds whole.
    int nRecords = a.I16(0) > 0 ? a.I16(0) : 0;
    // For 100 bytes and a claimed count of 5, (100 - 2) / 32 leaves 3 records. The check for two
    // bytes above keeps the subtraction from wrapping.
    const size_t nWhole = (bytes.size() - 2) / kWarnRecord;
    if (static_cast<size_t>(nRecords) > nWhole) nRecords = static_cast<int>(nWhole);
    std::vector<int> recordOf;  // the record of each entry
    for (int i = 0; i < nRecords; ++i) {
        const CQuoteAnswer r(bytes.substr(2 + kWarnRecord * i, kWarnRecord));
        std::string code;
        std::string_view raw = bytes.substr(2 + kWarnRecord * i + 2, kWarnCode);
        // An empty code is accepted whatever DecodeText returns for it; only a non-empty one that
        // fails drops the record.
        raw = raw.substr(0, raw.find('\0'));
        // A code that is not UTF-8 gives no entry.
        if (!platform::DecodeText(raw, platform::TextEncoding::kUtf8, &code) && !raw.empty())
            continue;
        const int nHour = static_cast<int8_t>(r.U8(29));
        // Minute and second share one number: 3045 with hour 9 gives "09:30:45".
        const int nMs = r.I16(30);
        const int nMinute = nMs / 100, nSecond = nMs % 100;
        const std::string detail = Format("%02d:%02d:%02d", nHour, nMinute, nSecond);
        const Warning w = Describe(r, nDecimals);
        CValue e = CValue::Dictionary();
        // The layouts use "Time" differently: with seconds for an index, without them for a stock,
        // where "DetailTime" has the full form. The index layout carries no type, ID or kind.
        if (bIndexLayout) {
            e.Set("Time", CValue::Text(detail));
            e.Set("Code", CValue::Text(code));
            e.Set("SetCode", CValue::Integer(r.I16(0)));
            e.Set("Color", CValue::Text(w.pszColor));
            e.Set("WarnDes", CValue::Text(w.description));
            e.Set("Value", CValue::Text(w.value));
        } else {
            e.Set("Time", CValue::Text(Format("%02d:%02d", nHour, nMinute)));
            e.Set("DetailTime", CValue::Text(detail));
            e.Set("WarnType", CValue::Integer(r.I16(9)));
            e.Set("Code", CValue::Text(code));
            e.Set("SetCode", CValue::Integer(r.I16(0)));
            e.Set("WarnID", CValue::Integer(r.I16(11)));
            e.Set("Color", CValue::Text(w.pszColor));
            e.Set("Description", CValue::Text(w.description));
            e.Set("BigVolDescription", CValue::Text(w.value));
            if (w.nKind != kNoKind) e.Set("WarnMoreType", CValue::Integer(w.nKind));
        }
        out.Append(e);
        recordOf.push_back(i);
    }
    // The names of the records' securities, in record order.
    const size_t nNamesAt = 2 + kWarnRecord * static_cast<size_t>(nRecords);
    std::string names;
    if (nNamesAt < bytes.size() &&
        platform::DecodeText(bytes.substr(nNamesAt), platform::TextEncoding::kGb18030, &names)) {
        std::vector<std::string> parts = SessionMgr::SplitText(names, ",");
        // With fewer names than records none is used. This also keeps the lookup below in range,
        // since every number in recordOf is below nRecords.
        if (parts.size() >= static_cast<size_t>(nRecords)) {
            for (size_t i = 0; i < recordOf.size(); ++i) {
                // Skipped records still have a name in the list. If record 1 of 0 to 2 was
                // dropped, recordOf is {0, 2} and entry 1 must take name 2.
                CValue e = out.At(i);
                e.Set("Name", CValue::Text(parts[static_cast<size_t>(recordOf[i])]));
            }
        }
    }
    return out;
}

std::string BuildKeyLineRequest(const CValue& dict) {
    const CValue& points = dict.Get("DATAS");
    const size_t n = points.IsArray() ? points.Count() : 0;
    // Numbers may arrive as text; text that does not start with a number counts as 0.
    auto real = [](const CValue& v) {
        return v.Kind() == platform::ValueKind::kText ? std::strtof(v.AsText().c_str(), nullptr)
                                                      : static_cast<float>(v.AsReal());
    };
    // Zero stands for "not given", so a caller cannot send a real 0 for MATCH or WEIGHTPRICE. The
    // other two weights bypass this and may be 0.
    auto orDefault = [](float f, float fDefault) { return f == 0 ? fDefault : f; };
    auto shortOr = [&](const char* pszKey, int nDefault) {
        // The cut to 16 bits comes before the test, so 65536 also takes the default.
        const int n16 = static_cast<int16_t>(QuoteInt(dict.Get(pszKey)));
        return static_cast<uint16_t>(n16 == 0 ? nDefault : n16);
    };
    CQuoteRecord rec(kKeyLineHead + 4 * n);
    rec.Put16(kQuoteKeyLine);
    rec.PutText("ShapeMatch.dll", kModuleSize);
    // The number of bytes after this field: 115 - 57 = 58 for the rest of the head, plus the
    // points. Ten points give 98 in a record of 155 bytes.
    rec.Put32(static_cast<uint32_t>(58 + 4 * n));
    rec.Put16(1000);
    rec.PutFloat(orDefault(real(dict.Get("MATCH")), 90));
    rec.Put16(shortOr("DATATPYE", 4));
    rec.Put16(shortOr("DATADOMAIN", 0));
    rec.Put16(shortOr("RESERVEDNUM", 0));
    rec.Put16(shortOr("SETCODE", 0));
    rec.PutText(dict.Get("CODE").AsText(), kKeyCodeSize);
    rec.PutFloat(orDefault(real(dict.Get("WEIGHTPRICE")), 100));
    rec.PutFloat(real(dict.Get("WEIGHTVOLUME")));
    rec.PutFloat(real(dict.Get("WEIGHTZDF")));
    // Taken from the caller, not counted from DATAS.
    rec.Put16(shortOr("DATANUM", 10));
    for (size_t j = 0; j < n; ++j)
        rec.PutFloat(real(points.At(j)));
    return rec.Take();
}

CValue DecodeKeyLineAnswer(std::string_view bytes) {
    CValue out = CValue::Array();
    CQuoteAnswer a(bytes);
    // The row count at 6 is read only when the leading number is positive. A negative count gives
    // no rows, as the loop does not start.
    if (!a.Has(0, 8) || a.I32(0) <= 0) return out;
    const int nRows = a.I16(6);
    for (int r = 0; r < nRows; ++r) {
        const std::string rowBytes = a.Bytes(8 + kKeyLineRow * r, kKeyLineRow);
        CQuoteAnswer row(rowBytes);
        CValue d = CValue::Dictionary();
        d.Set("SETCODE", CValue::Integer(row.I16(0)));
        // substr throws if its start lies past the end, so this and the name below rely on Bytes
        // giving the full row width even beyond the answer.
        std::string_view code = std::string_view(rowBytes).substr(2, 9);
        code = code.substr(0, code.find('\0'));
        std::string text;
        // A code that does not decode only leaves its key out; the row itself stays, unlike in the
        // deep warnings.
        if (platform::DecodeText(code, platform::TextEncoding::kUtf8, &text))
            d.Set("CODE", CValue::Text(text));
        std::string_view name = std::string_view(rowBytes).substr(11, 15);
        name = name.substr(0, name.find('\0'));
        if (platform::DecodeText(name, platform::TextEncoding::kGb18030, &text))
            d.Set("NAME", CValue::Text(text));
        d.Set("MATCH", CValue::Single(row.F32(26)));
        out.Append(d);
    }
    return out;
}

// --- The bridge's members -------------------------------------------------------

long SessionMgrBridge::GetDeepWarn(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                   int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    std::optional<std::string> rec = BuildDeepWarnRequest(dict);
    if (!rec) return 0;
    // The flag may come as a boolean or as a number.
    const bool bIndex = dict.Get("ZSFLAG").AsBool() || QuoteInt(dict.Get("ZSFLAG")) != 0;
    const int nDecimals = QuoteInt(dict.Get("XSFLAG"));
    // The decoder needs the layout and the decimals, which are known only from the request, so
    // they travel in this wrapper's lambda instead of through SendQuote and a plain receiver.
    auto inner = std::make_shared<SessionCallParam>();
    // Without a callback a dummy object keeps CallBackObj from being null.
    inner->CallBackObj = cb != nullptr ? std::shared_ptr<void>(cb) : std::make_shared<int>(0);
    // The copy of cb keeps the caller's parameter alive as long as the wrapper. The bridge is held
    // by plain pointer and must still exist when this runs.
    inner->Sel = [this, cb, bIndex, nDecimals](CValue* pDict, CValue*) {
        if (bIndex)
            OnGetDeepWarnZSRecive(pDict, cb, nDecimals);
        else
            OnGetDeepWarnRecive(pDict, cb, nDecimals);
    };
    return CallRedirectJob(kQuoteDeepWarn, nTarget, nUseBridge, CValue::Bytes(*rec), nType,
                           std::move(inner));
}

namespace {
void DeepWarnInto(CValue* pDict, bool bIndex, int nDecimals) {
    // Anything but a dictionary is left untouched, and the receivers below still pass it to
    // CallCaller.
    if (pDict == nullptr || !pDict->IsDictionary()) return;
    const CValue* pData = pDict->Find("KEY_DATA");
    // The bytes are copied out first because Set replaces the very value pData points to. A
    // missing key decodes as an empty answer and gives an empty array.
    const std::string bytes = pData != nullptr ? pData->AsText() : std::string();
    pDict->Set("KEY_DATA", DecodeDeepWarnAnswer(bytes, bIndex, nDecimals));
}
}  // namespace

void SessionMgrBridge::OnGetDeepWarnRecive(CValue* pDict, const SessionCallParamPtr& cb,
                                           int nDecimals) {
    TK_CHECK_MAIN_THREAD();
    // Decoding must come before CallCaller, so that the caller finds the entries in "KEY_DATA" and
    // not the raw bytes.
    DeepWarnInto(pDict, false, nDecimals);
    CallCaller(pDict, cb);
}

void SessionMgrBridge::OnGetDeepWarnZSRecive(CValue* pDict, const SessionCallParamPtr& cb,
                                             int nDecimals) {
    TK_CHECK_MAIN_THREAD();
    DeepWarnInto(pDict, true, nDecimals);
    CallCaller(pDict, cb);
}

long SessionMgrBridge::GetKeyLine(const CValue& dict, uint64_t nTarget, uint64_t nUseBridge,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    // Decoding a key-line answer needs nothing from the request, so the plain receiver is enough
    // here, unlike in GetDeepWarn.
    return SendQuote(kQuoteKeyLine, nTarget, nUseBridge, BuildKeyLineRequest(dict), nType,
                     std::move(cb), &SessionMgrBridge::OnGetKeylineRecive);
}

void SessionMgrBridge::OnGetKeylineRecive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    DecodeAndCall(pDict, cb, &DecodeKeyLineAnswer, true);
}

}  // namespace qim::bridge
