/*
 * Sorts the addresses a page navigates to, decides which page origins may make which calls, and
 * builds the script that carries an answer back. The functions work on their arguments alone and
 * share no state. WebAnswerScript puts ids and texts in as quoted strings through qimpage, but
 * JSON goes in as a bare script value and so passes through AppendScriptValue instead.
 */
#include "ui/web/QimWebCalls.h"

#include "ui/quote/hub/QimPageScript.h"

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// A script value (the JSON writer's text) made safe in a script: the two
// line separators and "</" written as escapes, which JSON strings allow.
void AppendScriptValue(std::string& out, std::string_view json) {
    for (size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        // "</b>" becomes "<\/b>": the same string to the script, but no longer a closing tag to an
        // HTML parser. The extra step of i skips the slash already written.
        if (c == '<' && i + 1 < json.size() && json[i + 1] == '/') {
            out += "<\\/";
            ++i;
        } else if (c == 0xE2 && i + 2 < json.size() &&
                   static_cast<unsigned char>(json[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(json[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9, so masking the lowest bit
            // matches both. Older script engines take them as line ends inside a string.
            out += static_cast<unsigned char>(json[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

}  // namespace

EWebUrlForm WebUrlForm(std::string_view url) {
    // An internal address whose rest matches nothing, such as "F11x" where "F11" must match whole,
    // falls through to the later tests and ends as kOther.
    if (StartsWith(url, kInternalPrefix)) {
        const std::string_view rest = url.substr(kInternalPrefix.size());
        if (StartsWith(rest, "http://") || StartsWith(rest, "https://"))
            return EWebUrlForm::kExternalLink;
        if (StartsWith(rest, "breed")) return EWebUrlForm::kSecurityLink;
        if (rest == "F11") return EWebUrlForm::kF10;
        if (StartsWith(rest, "dlg")) return EWebUrlForm::kPopUp;
    }
    if (StartsWith(url, "js-frame")) return EWebUrlForm::kLegacyCall;
    if (StartsWith(url, "qim-frame")) return EWebUrlForm::kBridgeCall;
    return EWebUrlForm::kOther;
}

EWebLinkKind WebLinkKind(std::string_view text) {
    if (text == "Relative") return EWebLinkKind::kRelative;
    if (text == "Absolute") return EWebLinkKind::kAbsolute;
    return EWebLinkKind::kRemote;
}

bool MayCall(EWebCallClass eClass, EWebPageOrigin eOrigin) {
    switch (eClass) {
        case EWebCallClass::kAnyPage:
            return true;
        case EWebCallClass::kQuoteData:
            return eOrigin == EWebPageOrigin::kOwn || eOrigin == EWebPageOrigin::kCached;
        case EWebCallClass::kAccount:
            return eOrigin == EWebPageOrigin::kOwn;
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

std::optional<std::string> WebAnswerScript(EWebAnswerForm eForm, const CWebAnswer& a) {
    // The callback is written bare at the head of the script, so anything but a callable name
    // would run as code.
    if (!qimpage::IsCallableName(a.callback)) return std::nullopt;
    std::string s;
    s.reserve(a.callback.size() + a.formId.size() + a.funcId.size() + a.text.size() + 32);
    s += a.callback;
    switch (eForm) {
        // Callback cb, form f, function 7, code 0 and text ok give cb("f","7","0",'ok'); the code
        // travels as a string.
        case EWebAnswerForm::kStandard:
            s += "(\"";
            qimpage::AppendQuoted(s, a.formId, true);
            s += "\",\"";
            qimpage::AppendQuoted(s, a.funcId, true);
            s += "\",\"";
            s += std::to_string(a.nCode);
            s += "\",'";
            qimpage::AppendQuoted(s, a.text, false);
            s += "')";
            break;
        // Function ids "12" with number 3 and no text give cb("f","12:3","0",[]): the empty text
        // becomes [] so the page still receives an array.
        case EWebAnswerForm::kTrade:
            s += "(\"";
            qimpage::AppendQuoted(s, a.formId, true);
            s += "\",\"";
            qimpage::AppendQuoted(s, a.funcId, true);
            s += ':';
            s += std::to_string(a.nFuncNo);
            s += "\",\"";
            s += std::to_string(a.nCode);
            s += "\",";
            AppendScriptValue(s, a.text.empty() ? std::string_view("[]") : a.text);
            s += ")";
            break;
        case EWebAnswerForm::kBlock:
            s += "(\"\",\"\",\"\",'";
            qimpage::AppendQuoted(s, a.text, false);
            s += "')";
            break;
        case EWebAnswerForm::kEmptyBlock:
            s += "(\"\",\"\",\"\",'')";
            break;
    }
    return s;
}

std::string PercentEncodeQuery(std::string_view text) {
    // The characters a URL query may hold besides letters and digits.
    return qimpage::PercentEncoded(text, "-._~!$&'()*+,;=:@/?");
}
