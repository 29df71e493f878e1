// Property lists in their XML form, read into the value tree (Value.h) and
// written from it. Texts in and out: callers read files whole and write them
// through CAtomicFile.
//
// Reading takes a <plist> element holding one value (or a bare value as the
// root): dict, array, string, integer, real, true, false, data, and date,
// which becomes its text since the tree has no dates. A binary list, text
// that is no XML, an unknown element, a key without value or an integer
// beyond 64 bits reads as nothing. Duplicate keys: the last one wins, in the
// place of the first.
//
// Writing gives UTF-8 XML with tab indentation. Nulls cannot be written
// (lists have no null), nor texts that are no valid UTF-8 or hold control
// characters XML cannot carry; a carriage return is written as "&#13;" so
// that it reads back as itself. Reals are written in the shortest form that
// reads back as the same double (a single's value included; lists do not
// keep precision, so a single reads back as a double of the same value).
//
// Any thread may call these; nothing is shared.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace platform {

// True with the value in *pValue; false (null in *pValue) otherwise.
bool ReadPropertyList(std::string_view text, CValue* pValue);

// True with the list's text in *pText; false (empty text) for a value that
// cannot be written, with the reason in *pReason when given.
bool WritePropertyList(const CValue& value, std::string* pText, std::string* pReason = nullptr);

}  // namespace platform
