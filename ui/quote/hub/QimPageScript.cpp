/*
 * Decides whether an address or a path lies inside a folder, and writes texts so that they can
 * stand in addresses and script strings. The folder tests compare canonical paths: Canonical
 * resolves links and dots through realpath, then IsBelow compares the results as text. IsOwnPage
 * takes an address down to a decoded path before that test, while ResolveInFolder also accepts a
 * last name that does not exist yet. The escapes share one byte table. No state is kept between
 * calls.
 */
#include "ui/quote/hub/QimPageScript.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/clib/PercentEscape.h"
#include "platform/ui/controls/WebView.h"

namespace qimpage {

namespace {

// The bytes that can start something to escape in a script string.
constexpr auto kQuoteEscapeStart = [] {
    std::array<bool, 256> a{};
    // A mark means "look closer", not "escape": '<' counts before '/' alone, and a quote only when
    // it is the string's own kind.
    for (unsigned char c : {'\\', '\'', '"', '\n', '\r', '<'})
        a[c] = true;
    a[0xE2] = true;  // U+2028 and U+2029 start with it
    return a;
}();

// The '/' right after the root is needed: without it "/data/pages2/a" would pass as below
// "/data/pages". The root itself is not below itself.
bool IsBelow(const std::string& canonical, const std::string& root) {
    return canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
           canonical[root.size()] == '/';
}

}  // namespace

// The separator must not be empty, because the search moves on by its length. Empty pieces are
// kept: "a,,b" split at "," gives "a", "" and "b".
std::vector<std::string> SplitText(std::string_view text, std::string_view sep) {
    std::vector<std::string> out;
    size_t nStart = 0;
    for (size_t n; (n = text.find(sep, nStart)) != std::string_view::npos; nStart = n + sep.size())
        out.emplace_back(text.substr(nStart, n - nStart));
    out.emplace_back(text.substr(nStart));
    return out;
}

std::string ValueText(const platform::CValue& v) {
    switch (v.Kind()) {
        case platform::ValueKind::kText:
            return v.AsText();
        case platform::ValueKind::kInteger:
            return std::to_string(v.AsInteger());
        case platform::ValueKind::kReal: {
            char sz[64];
            // Fifteen significant digits hide binary rounding noise: 0.1 prints as "0.1" and 5.0
            // as "5".
            std::snprintf(sz, sizeof sz, "%.15g", v.AsReal());
            return sz;
        }
        default:
            return std::string();
    }
}

std::string PercentEncoded(std::string_view text, std::string_view kept) {
    static const char kHex[] = "0123456789ABCDEF";
    std::array<bool, 256> keep{};
    for (int c = 0; c < 256; ++c)
        keep[static_cast<size_t>(c)] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (unsigned char c : kept)
        keep[c] = true;
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keep[c]) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first: byte 0x2F becomes "%2F". A UTF-8 character of several bytes gets
            // one such group per byte.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string PercentDecoded(std::string_view text) {
    const std::string in(text);
    // Decoding shrinks three bytes to one or leaves them, so the input's length plus an ending
    // zero is enough room.
    std::vector<char> buffer(in.size() + 1, '\0');
    if (clibUrlUnescape(in.c_str(), buffer.data(), static_cast<int>(buffer.size())) < 0)
        return std::string();
    return std::string(buffer.data());
}

bool IsCallableName(std::string_view name) {
    // True where a new part of the chain must begin. A digit or a dot is refused there, and so is
    // the end of the text: "a.b1" passes, while "1a", "a..b" and "a." fail.
    bool bStart = true;
    for (char c : name) {
        const bool bFirst =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        const bool bDigit = c >= '0' && c <= '9';
        if (c == '.') {
            if (bStart) return false;
            bStart = true;
        } else if (bFirst || (bDigit && !bStart)) {
            bStart = false;
        } else {
            return false;
        }
    }
    return !bStart;
}

std::optional<std::string> Canonical(const std::string& path) {
    char sz[PATH_MAX];
    if (path.empty() || realpath(path.c_str(), sz) == nullptr) return std::nullopt;
    return std::string(sz);
}

std::optional<std::string> ResolveInFolder(const std::string& root, const std::string& path) {
    // Canonical passes the path on as a C string, which would stop at a zero byte and test a
    // shorter path than the one given.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    for (size_t nStart = 0; nStart <= path.size();) {
        const size_t nEnd = std::min(path.find('/', nStart), path.size());
        // Whole parts are compared, so a name such as "a..b" is still accepted.
        if (path.compare(nStart, nEnd - nStart, "..") == 0 && nEnd - nStart == 2)
            return std::nullopt;
        nStart = nEnd + 1;
    }
    const std::string full = path[0] == '/' ? path : root + "/" + path;
    if (std::optional<std::string> c = Canonical(full)) {
        if (IsBelow(*c, root)) return c;
        return std::nullopt;
    }
    // Just the last name may be missing: its folder must exist and be the root or lie below it.
    // With "sub/new.txt", "sub" is resolved and "new.txt" is added to the result.
    const size_t nSlash = full.find_last_of('/');
    const std::optional<std::string> dir = Canonical(full.substr(0, nSlash));
    if (!dir || (*dir != root && !IsBelow(*dir, root))) return std::nullopt;
    const std::string name = full.substr(nSlash + 1);
    if (name.empty()) return std::nullopt;
    return *dir + "/" + name;
}

bool IsOwnPage(std::string_view url, const std::string& folder) {
    constexpr std::string_view kFileScheme = "file://";
    if (url.substr(0, kFileScheme.size()) != kFileScheme) return false;
    url.remove_prefix(kFileScheme.size());
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    // Cut before decoding, so that a "%3F" or "%23" in a file name stays part of the name.
    url = url.substr(0, url.find_first_of("?#"));
    if (url.empty() || url[0] != '/') return false;
    const std::optional<std::string> root = Canonical(folder);
    if (!root) return false;
    const std::optional<std::string> page = Canonical(PercentDecoded(url));
    return page && IsBelow(*page, *root);
}

bool IsOwnPage(const tk::CWebView& view, const std::string& folder) {
    return IsOwnPage(view.Url(), folder);
}

void AppendQuoted(std::string& out, std::string_view s, bool bDouble) {
    const char cQuote = bDouble ? '"' : '\'';
    // Everything before nRun is already written. Plain bytes are appended in one piece when an
    // escape or the end of the text is reached.
    size_t nRun = 0;  // start of the bytes copied as they are
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kQuoteEscapeStart[c]) continue;
        const char* pszEscape = nullptr;
        size_t nSkip = 1;
        if (c == '\\') {
            pszEscape = "\\\\";
        } else if (c == static_cast<unsigned char>(cQuote)) {
            pszEscape = bDouble ? "\\\"" : "\\'";
        } else if (c == '\n') {
            pszEscape = "\\n";
        } else if (c == '\r') {
            pszEscape = "\\r";
        } else if (c == '<') {
            // "</script>" would end an inline script.
            if (i + 1 < s.size() && s[i + 1] == '/') pszEscape = "<\\";
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in a script string.
            pszEscape = static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            nSkip = 3;
        }
        // A marked byte that needs no escape stays in the current run.
        if (pszEscape == nullptr) continue;
        out.append(s.data() + nRun, i - nRun);
        out.append(pszEscape);
        // The loop adds the last step itself: for the three bytes of U+2028 i moves on by two
        // here, and the next run starts after them.
        i += nSkip - 1;
        nRun = i + 1;
    }
    out.append(s.data() + nRun, s.size() - nRun);
}

std::string EscapeSingleQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    AppendQuoted(out, text, false);
    return out;
}

std::string EscapeDoubleQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    AppendQuoted(out, text, true);
    return out;
}

}  // namespace qimpage
