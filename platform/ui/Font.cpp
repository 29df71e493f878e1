/*
 * Keeps the system family in a function-local static, built at first use, and resolves descriptors
 * with an empty family to it.
 */
#include "platform/ui/Font.h"

namespace tk {

namespace {
std::string& FamilySetting() {
    static std::string s_strFamily = "Noto Sans CJK SC";
    return s_strFamily;
}
}  // namespace

const std::string& SystemFontFamily() {
    return FamilySetting();
}

void SetSystemFontFamily(const std::string& strFamily) {
    FamilySetting() = strFamily;
}

const std::string& CFontDesc::ResolvedFamily() const {
    return family.empty() ? SystemFontFamily() : family;
}

}  // namespace tk
