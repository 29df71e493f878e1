#include "ui/util/TextCodec.h"

std::string UTF8ToGBK(std::string_view text) {
    return platform::Utf8ToGbkPrefix(text);
}

size_t Utf8CharCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty()) return text;
    size_t nAt = text.find(pattern);
    if (nAt == std::string::npos) return text;
    std::string result;
    result.reserve(text.size());
    size_t nFrom = 0;
    while (nAt != std::string::npos) {
        result.append(text, nFrom, nAt - nFrom);
        result.append(replacement);
        nFrom = nAt + pattern.size();
        nAt = text.find(pattern, nFrom);
    }
    result.append(text, nFrom, std::string::npos);
    text = result;
    return result;
}

std::optional<std::string> DecodeBytes(std::string_view bytes, platform::TextEncoding eEncoding) {
    std::string text;
    if (!platform::DecodeText(bytes, eEncoding, &text)) return std::nullopt;
    return text;
}
