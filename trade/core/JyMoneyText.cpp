/*
 * Rounds on the decimal digits as text instead of in floating point, so the result follows the
 * number as it prints.
 */
#include "trade/core/JyMoneyText.h"

#include <charconv>
#include <cmath>

std::string JyMoneyText(double fValue, int nPlaces) {
    if (nPlaces < 0) nPlaces = 0;
    if (!std::isfinite(fValue)) fValue = 0;
    char sz[400];
    const std::to_chars_result r =
        std::to_chars(sz, sz + sizeof(sz), std::fabs(fValue), std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    const std::string shortest(sz, r.ptr);
    const size_t nDot = shortest.find('.');
    std::string whole = shortest.substr(0, nDot);
    std::string fraction = nDot == std::string::npos ? std::string() : shortest.substr(nDot + 1);
    const size_t nPlacesAsked = static_cast<size_t>(nPlaces);
    // For 2.675 at two places the fraction is "675"; its third digit is 5, so "267" becomes "268"
    // and prints as 2.68.
    bool bRoundUp = fraction.size() > nPlacesAsked && fraction[nPlacesAsked] >= '5';
    fraction.resize(nPlacesAsked, '0');
    std::string digits = whole + fraction;
    if (bRoundUp) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // A carry out of the first digit makes the text longer: 9.995 at two places goes from
            // "999" to "1000" and prints as 10.00.
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }
    std::string text = digits.substr(0, digits.size() - nPlacesAsked);
    if (nPlacesAsked > 0) {
        text += '.';
        text.append(digits, digits.size() - nPlacesAsked);
    }
    const bool bZero = digits.find_first_not_of('0') == std::string::npos;
    // The sign was dropped before the digits were made. It returns only for a non-zero result, so
    // -0.004 at two places prints as 0.00.
    if (fValue < 0 && !bZero) text.insert(text.begin(), '-');
    return text;
}
