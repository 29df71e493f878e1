// The two text helpers of the interface that the core bridge shares, over
// the strict converter (platform/TextConv.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/TextConv.h"

// The UTF-8 text made GBK: conversion stops at the first character GBK
// cannot hold (or the first invalid sequence, or a U+0000), and what was
// converted before it is the result. Empty text: empty.
std::string UTF8ToGBK(std::string_view text);

// Replaces every occurrence of the pattern in the text (changed in place)
// in one pass from the left, and answers a copy of the result. For the
// callers' patterns ("|" and "\s"), which never occur in their replacement,
// this equals searching again from the start after each replacement. An
// empty pattern changes nothing.
std::string ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

// The characters of a UTF-8 text (bytes that do not continue a sequence).
size_t Utf8CharCount(std::string_view text);

// The bytes decoded with the encoding; none when they do not decode.
std::optional<std::string> DecodeBytes(std::string_view bytes, platform::TextEncoding eEncoding);
