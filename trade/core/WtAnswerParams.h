// The pieces every answer receiver of the trading pages reads: the callback
// parameter's texts, whole numbers, and the two time-out forms. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "trade/core/ParseRecv.h"

namespace wtanswer {

// A whole decimal number, the text entire; false for an empty text.
bool ReadInt(const std::string& text, int64_t* pn);
// The parameter's text of a key ("" when missing or no parameter).
const std::string& ParamText(const platform::CValue* pOption, std::string_view key);
// The answer parser's time-out, and the centre's time-out as the trading
// stack reports it: number -100 with the sign "T" in the error text.
bool IsTimeOutAnswer(const ParseRecv& parsed);

}  // namespace wtanswer
