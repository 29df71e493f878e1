/*
 * Moves text between GB18030 record fields of fixed width, UTF-8 strings and the page's form, in
 * which markers stand for line breaks and quotes. On the way out a field is cut at its zero,
 * decoded by GbText and written by AppendPageText or AppendJson. On the way back FromPageText
 * restores the line breaks and StoreField encodes through ToGb. The functions keep no state, and
 * the appending ones leave what the string already holds.
 */
#include "ui/indicators/QimGsEditText.h"

#include <cstring>

#include <climits>

#include "base/clib/JsonEscape.h"
#include "platform/TextConv.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/util/TextCodec.h"

namespace qimgs {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The bytes of the GB18030 character at p (1, 2 or 4; 1 for a broken one).
size_t Gb18030CharBytes(const unsigned char* p, size_t nLeft) {
    if (p[0] < 0x81 || p[0] == 0xFF || nLeft < 2) return 1;
    // A digit as second byte marks the four-byte form: 81 30 81 30 gives 4, while 81 30 with fewer
    // than four bytes left gives 1, so a scan still moves on.
    if (p[1] >= 0x30 && p[1] <= 0x39)
        return nLeft >= 4 && p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39 ? 4 : 1;
    return p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F ? 2 : 1;
}

}  // namespace

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        // Both digits must lie inside the text: "%41" gives "A", while "%4" at the end is copied
        // as it is. A decoded byte is not looked at again, so "%2541" gives "%41".
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexValue(s[i + 1])) >= 0 &&
            (lo = HexValue(s[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string PercentEncodePath(std::string_view s) {
    return qimpage::PercentEncoded(s, "_/-.~");
}

void AppendJson(std::string& out, std::string_view s) {
    bool bPlain = true;
    for (unsigned char c : s)
        bPlain = bPlain && c >= 0x20 && c != '"' && c != '\\' && c != '/';
    if (bPlain || s.size() > INT32_MAX / 8) {
        if (bPlain) out.append(s);
        return;
    }
    const size_t nOld = out.size();
    out.resize(nOld + s.size() * 6 + 1);
    const int n = clibJsonEscapeN(s.data(), static_cast<int>(s.size()), out.data() + nOld,
                                  static_cast<int>(out.size() - nOld), CP_UTF8);
    // Room was taken for the worst case; cut back to what was written, or to the old length on a
    // negative count.
    out.resize(nOld + (n < 0 ? 0 : static_cast<size_t>(n)));
}

void AppendFieldJson(std::string& out, const char* p, size_t nWidth, bool bPage) {
    if (p == nullptr) return;
    const std::string_view gb(p, strnlen(p, nWidth));
    const bool bAscii = IsAscii(gb);
    // utf8 must live as long as text, which views it; an ASCII field is viewed in place without a
    // copy.
    const std::string utf8 = bAscii ? std::string() : GbText(gb);
    const std::string_view text = bAscii ? gb : std::string_view(utf8);
    if (bPage) {
        AppendPageText(out, text, true);
    } else {
        AppendJson(out, text);
    }
}

std::string FieldText(const char* p, size_t nWidth) {
    if (p == nullptr) return {};
    return GbText(std::string_view(p, strnlen(p, nWidth)));
}

std::string GbText(std::string_view gb) {
    // ASCII reads the same in both encodings.
    if (IsAscii(gb)) return std::string(gb);
    std::string out;
    if (!platform::DecodeText(gb, platform::TextEncoding::kGb18030, &out)) return {};
    return out;
}

std::string ToGb(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    if (platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out)) return out;
    return platform::Utf8ToGbkPrefix(utf8);
}

void StoreField(char* p, size_t nWidth, std::string_view utf8) {
    // Zeroing the whole field supplies the end zero and leaves nothing of a longer former text
    // behind the new one.
    std::memset(p, 0, nWidth);
    // With a width of 0 the nWidth - 1 below would wrap to a huge size.
    if (nWidth == 0) return;
    const std::string gb = ToGb(utf8);
    const auto* pb = reinterpret_cast<const unsigned char*>(gb.data());
    size_t n = 0;
    while (n < gb.size() && pb[n] != 0) {
        const size_t nChar = Gb18030CharBytes(pb + n, gb.size() - n);
        // One byte stays free for the zero: of two two-byte characters a field of width 4 takes
        // only the first, since 2 + 2 exceeds 3.
        if (n + nChar > nWidth - 1) break;
        n += nChar;
    }
    std::memcpy(p, gb.data(), n);
}

namespace {

// The bytes AppendPageText may write otherwise than as they are.
inline bool IsPageSpecial(unsigned char c, bool bJson) {
    return c == '\r' || c == '\n' || c == '\'' || c == '"' || c == '/' ||
           (bJson && (c == '\\' || c < 0x20));
}

}  // namespace

void AppendPageText(std::string& out, std::string_view s, bool bJson) {
    static const char kHex[] = "0123456789abcdef";
    // One pass: no marker written can make a "/n" with its neighbours.
    for (size_t i = 0; i < s.size(); ++i) {
        // Runs of ordinary bytes copied at once.
        size_t j = i;
        while (j < s.size() && !IsPageSpecial(static_cast<unsigned char>(s[j]), bJson))
            ++j;
        if (j > i) {
            out.append(s.data() + i, j - i);
            i = j;
            if (i == s.size()) break;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += "<br>";
            ++i;
        } else if (c == '\n') {
            out += "<br>";
        } else if (c == '\'') {
            out += "<dyh>";
        } else if (c == '"') {
            out += "<syh>";
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += "<br>";
            ++i;
        } else if (bJson && c == '\\') {
            out += "\\\\";
        } else if (bJson && c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

std::string ToPageText(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 32);
    AppendPageText(out, s, false);
    return out;
}

std::string FromPageText(std::string s) {
    s = ::ReplaceAll(s, "<br>", "\n");
    // "/r/n" must go before "/n", or "a/r/nb" would keep a stray "/r" before its break. The quote
    // markers are not turned back here.
    s = ::ReplaceAll(s, "/r/n", "\n");
    return ::ReplaceAll(s, "/n", "\n");
}

std::string ResultText(int nResult, const std::string& msg) {
    // The message's own quotes and backslashes are escaped, so the page's
    // JSON reader takes any compile report.
    std::string m = msg;
    // The pair goes first, or its carriage return would be left over and escaped on its own.
    m = ::ReplaceAll(m, "\r\n", "<br>");
    m = ::ReplaceAll(m, "\n", "<br>");
    m = ::ReplaceAll(m, "/n", "<br>");
    std::string out = "{\"result\":" + std::to_string(nResult) + ", \"msg\":\"";
    AppendJson(out, m);
    return out + "\"}";
}

std::optional<std::string> RenameInList(const std::string& list, const std::string& oldname,
                                        const std::string& newname) {
    std::vector<std::string> names = qimpage::SplitText(list, ",");
    bool bFound = false;
    for (std::string& name : names) {
        // Names are compared whole: renaming "MA" to "X" in "MA,MACD" gives "X,MACD".
        if (name == oldname) {
            name = newname;
            bFound = true;
        }
    }
    if (!bFound) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? "," : "") + names[i];
    return out;
}

}  // namespace qimgs
