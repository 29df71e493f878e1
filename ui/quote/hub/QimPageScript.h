// The checks and escapes every page-script bridge of the program shares:
// whether a page is one of the program's own (its address lies in a given
// folder), whether a name from a page may be called as a script function,
// where a file a page names lies inside a folder, and texts written into
// answer scripts as quoted script strings.
//
// An answer script is built from texts that came from a page or a server;
// only a callable name and escaped strings go into it, so that no text can
// end a string early or add script of its own.
//
// Plain functions; any thread (the paths are read from the file system).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tk {
class CWebView;
}

namespace qimpage {

// The pieces between every separator (one piece for a text without one);
// a page call's address parts.
std::vector<std::string> SplitText(std::string_view text, std::string_view sep);
// An argument value as a text: texts as they are, integers and reals
// printed (pages send numbers where texts are meant), "" for anything else.
std::string ValueText(const platform::CValue& v);

// Letters, digits and the bytes of kept as they are, every other byte as
// "%XX" (upper-case hex).
std::string PercentEncoded(std::string_view text, std::string_view kept);
// "%XX" decoded ("+" and a "%" without two hex digits stay); the text ends
// at a decoded zero byte.
std::string PercentDecoded(std::string_view text);

// A script identifier (ASCII letters, digits, "_" and "$", not starting
// with a digit) or a dotted chain of them; false for the empty text.
bool IsCallableName(std::string_view name);

// The path with links and "." / ".." resolved; none when it does not exist.
std::optional<std::string> Canonical(const std::string& path);

// The path resolved inside root (a canonical folder): relative paths from
// root, absolute ones only when they lie in it; a ".." part and links that
// lead out are refused. A missing file inside the folder resolves (its
// read fails later).
std::optional<std::string> ResolveInFolder(const std::string& root, const std::string& path);

// Whether the address (a "file:" URL; query and fragment ignored) names an
// existing file below folder (any path; resolved here).
bool IsOwnPage(std::string_view url, const std::string& folder);
// The same for the address the view shows.
bool IsOwnPage(const tk::CWebView& view, const std::string& folder);

// The text as the inside of a single-quoted (bDouble false) or double-quoted
// script string: backslash, the quote, CR, LF, U+2028 and U+2029 escaped,
// and "</" written "<\/" so that it cannot end an inline script. The string
// the script sees is the text itself.
void AppendQuoted(std::string& out, std::string_view text, bool bDouble);
std::string EscapeSingleQuoted(std::string_view text);
std::string EscapeDoubleQuoted(std::string_view text);

}  // namespace qimpage
