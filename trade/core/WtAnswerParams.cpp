#include "trade/core/WtAnswerParams.h"

#include <charconv>

namespace wtanswer {

bool ReadInt(const std::string& text, int64_t* pn) {
    const char* pEnd = text.data() + text.size();
    const auto r = std::from_chars(text.data(), pEnd, *pn);
    return r.ec == std::errc() && r.ptr == pEnd && !text.empty();
}

const std::string& ParamText(const platform::CValue* pOption, std::string_view key) {
    static const std::string kNone;
    if (pOption == nullptr) return kNone;
    const platform::CValue* p = pOption->Find(key);
    return p != nullptr ? p->AsText() : kNone;
}

bool IsTimeOutAnswer(const ParseRecv& parsed) {
    if (parsed.IsTimeOut()) return true;
    return !parsed.bsucflag && parsed.psErrorNum.value_or("") == "-100" &&
           parsed.psErrorData.value_or("") == "T";
}

}  // namespace wtanswer
