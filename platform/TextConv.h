// The strict text converter of the interface side, over the C library's
// iconv: UTF-8 on one side, GBK or GB18030 on the other. Unlike the base
// library's lenient code pages (which put "?" for what they cannot hold),
// every function here either converts the whole text or says it could not;
// the one exception, Utf8ToGbkPrefix, stops at the first character GBK
// cannot hold and keeps what came before, which is what the interface's
// writers of GBK texts rely on.
//
// Any thread may call every function: each thread keeps its own iconv
// descriptors (iconv state is per descriptor, and opening one costs far
// more than a short conversion).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The three encodings in which texts reach the interface.
enum class TextEncoding {
    kUtf8,
    kGbk,
    kGb18030,
};

// The UTF-8 text made GBK, up to the first character GBK cannot hold (or
// the first invalid UTF-8 sequence): the part converted before it. An empty
// text, or a converter that cannot be opened, gives an empty text.
std::string Utf8ToGbkPrefix(std::string_view utf8);

// The whole text in the encoding; false (output cleared) when a character
// cannot be held there or the UTF-8 is invalid. kUtf8 checks the text and
// copies it.
bool EncodeText(std::string_view utf8, TextEncoding eTo, std::string* pOut);

// The bytes read in the encoding, as UTF-8; false (output cleared) for a
// byte sequence that does not decode, a truncated one at the end included.
// kUtf8 checks the bytes and copies them.
bool DecodeText(std::string_view bytes, TextEncoding eFrom, std::string* pOut);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF), as iconv's UTF-8 reader takes it.
bool IsValidUtf8(std::string_view bytes);

}  // namespace platform
