// Limits what may be typed into numeric and code fields: a length in
// characters, digits, optionally one decimal point with at most ndotnum
// characters after it, optionally ASCII letters, or anything (showAll, only
// the length checked). It never proposes a replacement text. The empty text
// is always accepted. Main thread only, as the fields that ask it.
#pragma once

#include <string>

#include "platform/ui/controls/TextField.h"

class customTextFieldFormatter : public tk::ITextFormatter {
public:
    static constexpr int kDefaultMaxLength = 100;
    static constexpr int kDefaultDecimals = 2;

    // The value is the text itself, both ways; getObjectValue always succeeds.
    std::string stringForObjectValue(const std::string& value) const { return value; }
    bool getObjectValue(std::string* pValue, const std::string& str) const;

    // Whether the text being typed (n characters) may stand: not longer than
    // maxLength; with showAll anything else goes; otherwise digits, a first
    // point when showDot (characters after it counted against ndotnum) and
    // ASCII letters when showalpha, letters after the point counting as
    // decimals. A second point is always refused.
    bool isPartialStringValid(const std::string& str);
    bool IsPartialStringValid(const std::string& str) override { return isPartialStringValid(str); }

    int maxLength = kDefaultMaxLength;
    bool showDot = false;
    int ndotnum = kDefaultDecimals;
    bool showalpha = false;
    bool showAll = false;

private:
    bool m_bDotSeen = false;  // lives only during one check
};
