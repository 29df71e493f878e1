/*
 * Turns comma-separated lines into records of session times in minutes, and finds the record whose
 * code pattern fits a given code best. A load works out the season from the rule file first,
 * because the season changes the figures of some lines while they are parsed. The season is not
 * kept in the records, so a change of season shows only after another load. The list is the shared
 * state: loading replaces it, release drops it, lookup and encoding read it. Records travel to and
 * from the keyed coder as dictionaries, one per record.
 */
#include "ui/config/timecfgInfo.h"

#include <ctime>

#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/quote/QimKeyedCoder.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// The longest piece read at once, as a 255-byte line buffer holds.
constexpr size_t kPieceBytes = 254;

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the caller's bytes, so it lives only as long as they do.
std::string_view Trim(std::string_view piece) {
    while (!piece.empty() && IsTrimmed(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsTrimmed(piece.back()))
        piece.remove_suffix(1);
    return piece;
}

// The loop variable is unsigned so that bytes from 0x80 up compare as large; as a signed char they
// would be negative and pass.
bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields and "a," gives two,
// the last empty. The fields are views into the line, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = line.find(',', nStart);
        if (nComma == std::string_view::npos) {
            fields.push_back(line.substr(nStart));
            return fields;
        }
        fields.push_back(line.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
    }
}

// 930 gives 30 + 9 * 60 = 570. Hours past 24 just go on counting: 2630 gives 1590.
int64_t Minutes(int64_t nHHMM) {
    return nHHMM % 100 + nHHMM / 100 * 60;
}

std::string Decimal(int64_t n) {
    return std::to_string(n);
}

int32_t ClampTo32(int64_t n) {
    return qimcfg::Saturated32(n);
}

// The quotes are part of the field's text, and a pattern is compared literally here, "?" included,
// not matched against a code.
bool IsUsSessionLine(std::string_view jc, std::string_view pattern) {
    if (jc == "'US'") return true;
    if (jc == "'UZ'") return pattern == "US??";
    if (jc == "'WI'") return pattern == "A11?" || pattern == "A12?" || pattern == "A13?";
    return false;
}

// The number of UTF-16 units of a UTF-8 text (a code point past U+FFFF
// counts two), which is how codes and patterns count their characters.
int32_t Utf16Length(std::string_view utf8) {
    int32_t n = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once, at its lead
        // byte. A four-byte lead, 0xF0 or above, passes both tests and counts two.
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// One record of a trimmed, decoded line; false for a line of fewer than
// four fields.
bool ReadLine(std::string_view line, timecfgInfo::Season season, Timecfgmx* pRecord) {
    const std::vector<std::string_view> fields = SplitFields(line);
    const size_t nFields = fields.size();
    if (nFields < 4) return false;

    pRecord->setPzdms(std::string(fields[1]));
    pRecord->setStrjc(std::string(fields[0]));
    CValue times = CValue::Array();

    // Widened to 64 bits so that the hour shift and the sums below cannot overflow; only the total
    // is clamped at the end.
    auto field = [&](size_t i) { return static_cast<int64_t>(qimcfg::TextInt32(fields[i])); };
    int64_t nOpen1 = field(2);
    int64_t nTotal = 0;
    // Both seasons take an hour off the total, but differently: summer leaves the listed times
    // alone, while winter moves the first open an hour later (HHMM plus 100), which shortens that
    // session. Open 2130 and close 2800 give 1290, 1680 and 390 minutes with no season, the same
    // times and 330 in summer, and 1350, 1680 and 330 in winter.
    if (IsUsSessionLine(fields[0], fields[1])) {
        if (season == timecfgInfo::Season::kSummer) {
            nTotal -= 60;
        } else if (season == timecfgInfo::Season::kWinter) {
            nOpen1 += 100;
        }
    }
    // Appends open and close as decimal minutes, adds the length to the total and returns the
    // close for the padding. Nothing wraps at midnight: a close on the next day counts in full
    // only when written above 2400.
    auto session = [&](int64_t nOpen, int64_t nClose) {
        const int64_t o = Minutes(nOpen);
        const int64_t c = Minutes(nClose);
        times.Append(CValue::Text(Decimal(o)));
        times.Append(CValue::Text(Decimal(c)));
        nTotal += c - o;
        return c;
    };
    session(nOpen1, field(3));
    int64_t nLastClose = 0;
    // Fields 4 and 5 are never read; the second session starts at field 6.
    if (nFields >= 8) nLastClose = session(field(6), field(7));
    int32_t nCount = 2;
    // Pads by repeating the last close. It bypasses session(), so the total stays as it is: 930,
    // 1130, 1300, 1500 in eight fields give 570, 690, 780, 900, then 900 four times, and a total
    // of 240.
    auto fill = [&](int nTimes) {
        for (int i = 0; i < nTimes; ++i)
            times.Append(CValue::Text(Decimal(nLastClose)));
    };
    if (nFields == 8) {
        fill(4);
    } else if (nFields == 10) {
        nLastClose = session(field(8), field(9));
        nCount = 3;
        fill(2);
    } else if (nFields == 12) {
        session(field(8), field(9));
        nLastClose = session(field(10), field(11));
        nCount = 4;
        fill(2);
    }
    pRecord->setTimeArray(times);
    pRecord->setSecNum(nCount);
    pRecord->setAllMinNum(ClampTo32(nTotal));
    return true;
}

}  // namespace

// --- Timecfgmx ---------------------------------------------------------------

void Timecfgmx::setPzdms(const Text& value) {
    if (value == m_pzdm) return;
    m_pzdm = value;
}

int32_t Timecfgmx::GetSameIndex(const std::string& code) const {
    if (!m_pzdm || *m_pzdm == "(null)") return 0;
    const std::string_view pattern = *m_pzdm;
    const std::string_view prefix = pattern.substr(0, pattern.find('?'));
    if (prefix.empty()) return 0;
    // The prefix ends at "?", so it holds whole characters: the code
    // begins with its characters exactly when it begins with its bytes.
    if (code.size() < prefix.size() || code.compare(0, prefix.size(), prefix) != 0) return -1;
    return Utf16Length(prefix);
}

std::shared_ptr<Timecfgmx> Timecfgmx::deepcopy() const {
    auto pCopy = std::make_shared<Timecfgmx>(*this);
    // The times get an array of their own, so editing the copy's times leaves this record's alone.
    pCopy->m_timeArray = m_timeArray.DeepCopy();
    return pCopy;
}

// An unset text leaves its key out, which FromValue reads back as unset, so unset and empty stay
// distinct. The keys must stay the same in both methods.
CValue Timecfgmx::ToValue() const {
    CValue d = CValue::Dictionary();
    if (m_strjc) d.Set("strjc", CValue::Text(*m_strjc));
    if (m_pzdm) d.Set("pzdm", CValue::Text(*m_pzdm));
    if (m_timeArray.IsArray()) d.Set("timeArray", m_timeArray.DeepCopy());
    d.Set("secNum", CValue::Integer(m_secNum));
    d.Set("allMinNum", CValue::Integer(m_allMinNum));
    d.Set("theSetcode", CValue::Integer(m_theSetcode));
    return d;
}

// Tolerates damaged input: a value that is no dictionary gives a default record, a missing number
// reads as 0, and a text of the wrong kind counts as unset.
Timecfgmx Timecfgmx::FromValue(const CValue& value) {
    Timecfgmx record;
    if (!value.IsDictionary()) return record;
    auto text = [&](const char* key) -> Text {
        const CValue* p = value.Find(key);
        if (p == nullptr || p->Kind() != ValueKind::kText) return std::nullopt;
        return p->AsText();
    };
    auto number = [&](const char* key) {
        const CValue* p = value.Find(key);
        return p == nullptr ? 0 : qimcfg::Saturated32(qimcfg::EntryInteger(*p));
    };
    record.m_strjc = text("strjc");
    record.m_pzdm = text("pzdm");
    const CValue* pTimes = value.Find("timeArray");
    if (pTimes != nullptr && pTimes->IsArray()) {
        record.m_timeArray = CValue::Array();
        for (size_t i = 0; i < pTimes->Count(); ++i)
            if (pTimes->At(i).Kind() == ValueKind::kText) record.m_timeArray.Append(pTimes->At(i));
    }
    record.m_secNum = number("secNum");
    record.m_allMinNum = number("allMinNum");
    record.m_theSetcode = number("theSetcode");
    return record;
}

// --- timecfgInfo -------------------------------------------------------------

std::string timecfgInfo::TimeCfgPath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + "syscfg/timecfg.ini";
}

std::string timecfgInfo::RulePath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + "config/mgrule.xml";
}

int32_t timecfgInfo::transferFromNum(int32_t nHHMM) {
    return ClampTo32(Minutes(nHHMM));
}

std::string timecfgInfo::stringTransferFromNum(int32_t nHHMM) {
    return Decimal(transferFromNum(nHHMM));
}

// Dates are yyyymmdd numbers, and zero or less means not set. Summer is tested first, so it wins
// once both dates are reached: with winter 20231105 and summer 20240310, 20240115 is winter and
// 20240401 is summer.
timecfgInfo::Season timecfgInfo::SeasonOn(int64_t nWinter, int64_t nSummer, int64_t nToday) {
    if (nSummer > 0 && nToday >= nSummer) return Season::kSummer;
    if (nWinter > 0 && nToday >= nWinter) return Season::kWinter;
    return Season::kNone;
}

int64_t timecfgInfo::Today() {
    const time_t t = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    struct tm local = {};
    // localtime_r need not look at TZ again; the zone may have changed.
    tzset();
    // A failed conversion gives 0, which lies before any set date, so SeasonOn answers kNone.
    if (localtime_r(&t, &local) == nullptr) return 0;
    // Builds yyyymmdd: tm_year counts from 1900 and tm_mon from 0, so 10 March 2024 becomes
    // 20240310.
    return (static_cast<int64_t>(local.tm_year) + 1900) * 10000 + (local.tm_mon + 1) * 100 +
           local.tm_mday;
}

timecfgInfo::List timecfgInfo::ParseTimeCfg(std::string_view bytes, Season season) {
    List list;
    size_t nPos = 0;
    while (nPos < bytes.size()) {
        // A piece ends after its line feed or at the buffer's length.
        size_t nEnd = nPos;
        while (nEnd < bytes.size() && nEnd - nPos < kPieceBytes) {
            if (bytes[nEnd++] == '\n') break;
        }
        std::string_view piece = bytes.substr(nPos, nEnd - nPos);
        // Moves on before the piece is cut down, so the next one starts after the raw bytes
        // whatever is trimmed. A line longer than 254 bytes continues as a piece of its own and is
        // parsed like a separate line.
        nPos = nEnd;
        // The piece is a C string: a zero byte ends it.
        piece = piece.substr(0, piece.find('\0'));
        // Also removes the line feed and the carriage return of a CRLF ending, which would
        // otherwise stick to the last field.
        piece = Trim(piece);
        if (piece.empty()) continue;
        // ASCII reads the same in GB18030; only other bytes need the converter.
        std::string line;
        if (IsAscii(piece)) {
            line.assign(piece);
        } else if (!platform::DecodeText(piece, platform::TextEncoding::kGb18030, &line)) {
            // Text that cannot be decoded costs only its own piece; the rest is still read.
            continue;
        }
        auto pRecord = std::make_shared<Timecfgmx>();
        if (ReadLine(line, season, pRecord.get())) list.push_back(std::move(pRecord));
    }
    return list;
}

void timecfgInfo::loadTimeCfgFromFile() {
    TK_CHECK_MAIN_THREAD();
    // A fresh list comes first, so every early return below leaves an empty list, not the old
    // records and not null.
    m_timecfgs = std::make_shared<List>();

    int64_t nWinter = 0;
    int64_t nSummer = 0;
    const std::string rulePath = RulePath();
    if (!rulePath.empty()) {
        const std::optional<std::string> text = qimcfg::ReadFileText(rulePath);
        std::unique_ptr<platform::CXmlDocument> pDoc;
        if (text) pDoc = platform::CXmlDocument::Parse(*text);
        // The first "/date/a": the root "date" and its first child "a",
        // found by a walk (an XPath evaluation costs more than the rest).
        const platform::CXmlNode root = pDoc ? pDoc->RootElement() : platform::CXmlNode();
        if (!root.IsNull() && root.Name() == "date") {
            for (const platform::CXmlNode& child : root.Children()) {
                if (child.Name() != "a") continue;
                nWinter = GetAttrbuteIntValue(child, "winter");
                nSummer = GetAttrbuteIntValue(child, "summer");
                // Only the first "a" counts, even when it lacks the dates.
                break;
            }
        }
    }
    const Season season = SeasonOn(nWinter, nSummer, Today());

    const std::string path = TimeCfgPath();
    if (path.empty()) return;
    const std::optional<std::string> bytes = qimcfg::ReadFileText(path);
    if (!bytes) return;
    *m_timecfgs = ParseTimeCfg(*bytes, season);
}

void timecfgInfo::releasetiemcfgs() {
    TK_CHECK_MAIN_THREAD();
    // Emptied before it is let go, so another holder of the same list sees no records either.
    if (m_timecfgs) m_timecfgs->clear();
    m_timecfgs.reset();
}

std::shared_ptr<Timecfgmx> timecfgInfo::FindTimecfg(const std::string& strjc,
                                                    const std::string& code,
                                                    int32_t nAlsoSetcode) const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_timecfgs) return nullptr;
    std::shared_ptr<Timecfgmx> pBest;
    int32_t nBest = -1;
    for (const std::shared_ptr<Timecfgmx>& pRecord : *m_timecfgs) {
        if (!pRecord) continue;
        if (pRecord->strjc() != strjc &&
            (nAlsoSetcode < 0 || pRecord->theSetcode() != nAlsoSetcode))
            continue;
        const int32_t nRank = pRecord->GetSameIndex(code);
        // Starting at -1 with a strict comparison rules out records that do not match, and on a
        // tie keeps the one earlier in the list.
        if (nRank > nBest) {
            nBest = nRank;
            pBest = pRecord;
        }
    }
    return pBest;
}

void timecfgInfo::encodeWithCoder(QimKeyedCoder& coder) const {
    TK_CHECK_MAIN_THREAD();
    // A released list writes no key at all, while an empty one writes an empty array;
    // initWithCoder tells the two apart.
    if (!m_timecfgs) return;
    CValue list = CValue::Array();
    for (const std::shared_ptr<Timecfgmx>& pRecord : *m_timecfgs)
        if (pRecord) list.Append(pRecord->ToValue());
    coder.encodeObject(list, "timecfgInfoArray");
}

timecfgInfo timecfgInfo::initWithCoder(const QimKeyedCoder& coder) {
    timecfgInfo info;
    const CValue* pList = coder.decodeObjectForKey("timecfgInfoArray");
    if (pList == nullptr || !pList->IsArray()) return info;
    info.m_timecfgs = std::make_shared<List>();
    for (size_t i = 0; i < pList->Count(); ++i) {
        // Entries that are no dictionary are skipped, since FromValue would turn them into blank
        // records.
        if (!pList->At(i).IsDictionary()) continue;
        info.m_timecfgs->push_back(std::make_shared<Timecfgmx>(Timecfgmx::FromValue(pList->At(i))));
    }
    return info;
}
