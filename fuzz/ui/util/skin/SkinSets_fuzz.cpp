// Arbitrary bytes as a skin's colour file, as the size file and as the font
// family file, then the look-ups and JSON texts of what was read.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/ui/util/FuzzHome.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static tk::CFakeTextMeasurer s_measurer;
    // Runs once per process and before the first QimColorSet is built. The measurer is static
    // because its address is handed over and used by later inputs too.
    static const bool s_bSetUp = [] {
        s_measurer.SetFontFamilies({"Noto Sans CJK SC"});
        tk::SetTextMeasurer(&s_measurer);
        QimColorCfg cfg;
        // Must match the folder in "skin/fuzz/color_set.xml" below; scheme 0 is the only entry of
        // the list.
        cfg.setFolderName("fuzz");
        QimUtil::SetSkinCfg({cfg});
        QimUtil::SetSkinScheme(0);
        return true;
    }();
    (void)s_bSetUp;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // One input serves all three readers, each meeting bytes meant for another format as well. If
    // a write fails the input is dropped, since a reader could otherwise find no file or one not
    // holding these bytes.
    if (!WriteFuzzHomeFile("skin/fuzz/color_set.xml", bytes) ||
        !WriteFuzzHomeFile("syscfg/size_set.xml", bytes) ||
        !WriteFuzzHomeFile("syscfg/fontfamily.xml", bytes))
        return 0;

    QimColorSet colours;
    // One skin was configured, so one scheme is expected even when the colour file is malformed.
    if (colours.SchemeCount() != 1) __builtin_trap();
    colours.GetColor("SCGrid", "BackColor");
    colours.GetColor2("Default", "Up");
    colours.ColorExist("SCGrid", "BackColor");
    if (colours.getColorJsonString().empty()) __builtin_trap();  // an entry always exists

    QimSizeSet sizes;
    // Results are dropped: any size or font is accepted, and only a crash or a sanitizer report
    // fails the input here.
    for (const char* pszItem : {"SCGrid", "Default", "GGBAR"}) {
        for (const char* pszAttr : {"Height", "Font"}) {
            sizes.GetSize(pszItem, pszAttr);
            sizes.GetSizeByHeight(pszItem, pszAttr);
            sizes.GetFont2(pszItem, pszAttr);
            sizes.isFontBold(pszItem, pszAttr);
        }
    }
    sizes.getSizeJsonString();
    return 0;
}
