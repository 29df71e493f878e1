// Text helpers of the formula editor's script bridge: address parts, JSON
// escapes, GB18030 record fields and the page's markers for line breaks and
// quotes. The script checks and escapes are the shared ones of
// ui/quote/hub/QimPageScript.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimgs {

// "%XX" decoded (a "%" without two hex digits stays); "+" stays.
std::string PercentDecode(std::string_view s);
// A path as a URL path: everything but unreserved bytes and "/" encoded.
std::string PercentEncodePath(std::string_view s);

// The text appended as the inside of a JSON string.
void AppendJson(std::string& out, std::string_view s);
// A record field (GB18030, up to its zero or its width) appended as the
// inside of a JSON string, as a page text (ToPageText) with bPage.
void AppendFieldJson(std::string& out, const char* p, size_t nWidth, bool bPage);

// A record field (GB18030, up to its zero or its width) as UTF-8; "" when
// it does not decode.
std::string FieldText(const char* p, size_t nWidth);
// GB18030 bytes as UTF-8; "" when they do not decode.
std::string GbText(std::string_view gb);
// UTF-8 as GB18030 (the GBK-held start when a character cannot be held).
std::string ToGb(std::string_view utf8);
// Stores the UTF-8 text into a field of nWidth bytes in GB18030, cut at a
// character boundary so that a zero always ends it.
void StoreField(char* p, size_t nWidth, std::string_view utf8);

// A long text as the page takes it: line breaks as "<br>", "'" as "<dyh>",
// '"' as "<syh>", "/n" as "<br>".
std::string ToPageText(std::string_view s);
// The same appended, with bJson also escaped for a JSON string.
void AppendPageText(std::string& out, std::string_view s, bool bJson);
// The page's formula text back: "<br>", "/r/n", "/n" as line breaks.
std::string FromPageText(std::string s);
// {"result":n, "msg":"…"} with line breaks and "/n" as "<br>".
std::string ResultText(int nResult, const std::string& msg);

// The list ("," between names) with every name equal to oldname replaced;
// none when no name matched.
std::optional<std::string> RenameInList(const std::string& list, const std::string& oldname,
                                        const std::string& newname);

}  // namespace qimgs
