// Font descriptors. The toolkit has one system family (regular and bold);
// a descriptor names a family (empty: the system family), a size in points
// and the weight.
#pragma once

#include <string>

namespace tk {

struct CFontDesc {
    std::string family;  // empty: the system family
    double size = 12;    // points; one point is one unit of user space
    bool bold = false;
    bool operator==(const CFontDesc&) const = default;

    // The family to hand to the text engine (the system family for empty).
    const std::string& ResolvedFamily() const;
    CFontDesc WithSize(double fSize) const { return {family, fSize, bold}; }
};

// The system font of that size, regular or bold.
inline CFontDesc SystemFont(double fSize) {
    return {std::string(), fSize, false};
}
inline CFontDesc BoldSystemFont(double fSize) {
    return {std::string(), fSize, true};
}

// The family behind the system font; "Noto Sans CJK SC" by default, which
// covers Chinese and Latin text alike. Main thread only.
const std::string& SystemFontFamily();
void SetSystemFontFamily(const std::string& strFamily);

}  // namespace tk
