// The configuration's one conversion module: how an entry of a property list
// (or a text of an XML or INI file) becomes a field value, and how the
// configuration's files are read and written.
//
// Entry conversions (a missing entry is a null value):
// - integer: a number's integer part (booleans 1 and 0; reals saturate, NaN
//   gives 0), or a text's leading decimal integer after blanks and a sign
//   (saturating at the 64-bit limits); anything else 0.
// - 32-bit integer: a number keeps the low 32 bits of its integer; a text's
//   value saturates at the 32-bit limits.
// - boolean: a number not 0, or a text that after blanks, a sign and zeros
//   begins with a digit 1 to 9 or with "Y", "y", "T" or "t".
// - float: a number's value, or a text's leading decimal number; else 0.
//
// Files: property lists are read whole; a missing file, one that is not an
// XML property list, or one whose root is not of the kind wanted reads as
// none. Every write is whole and atomic (CAtomicFile: new files 0600, a failed
// write leaves the old file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace qimcfg {

// Text forms of the entry rules, for texts read from XML attributes and INI
// values.
int64_t TextInteger(std::string_view text);
int32_t TextInt32(std::string_view text);
bool TextBool(std::string_view text);
double TextFloat(std::string_view text);

int64_t EntryInteger(const platform::CValue& value);
int32_t EntryInt32(const platform::CValue& value);
bool EntryBool(const platform::CValue& value);
double EntryFloat(const platform::CValue& value);
// A real converted to a 64-bit integer: the integer part, saturating, NaN 0.
int64_t SaturatedInteger(double fValue);
// A 64-bit value clamped to 32 bits.
int32_t Saturated32(int64_t nValue);
// A real as a 32-bit float: values past the float range saturate at its
// limits, NaN gives 0.
float SaturatedFloat(double fValue);

// True when the entry is a number (integer, real or boolean).
bool IsNumberEntry(const platform::CValue& value);

// The file's bytes; none when it cannot be read.
std::optional<std::string> ReadFileText(const std::string& path);
// Writes the bytes whole and atomically; false leaves the old file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// The property list at the path when its root is of the kind wanted.
std::optional<platform::CValue> ReadPlistFile(const std::string& path, platform::ValueKind root);
// Writes the value as an XML property list, whole and atomically.
bool WritePlistFile(const std::string& path, const platform::CValue& value);

}  // namespace qimcfg
