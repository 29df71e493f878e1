/*
 * Finds and loads PNG images of the current skin. The public getters first check the names, then
 * ask for the skin folder anew, so a changed scheme takes effect at the next call. GetQimSkinImg2
 * tries the scaled variants through LoadScaledPng, while GetQimSkinImg loads a single unscaled
 * file.
 */
#include "ui/util/skin/QimSkinImages.h"

#include <optional>

#include "platform/ui/cairo/PngImage.h"
#include "ui/util/QimUtil.h"

namespace {

// The current skin's folder with its final "/"; none without a description.
std::optional<std::string> SkinFolder() {
    std::optional<QimColorCfg> cfg = QimUtil::GetSkinCfg(QimUtil::GetSkinScheme());
    if (!cfg) return std::nullopt;
    return QimUtil::GetHomePath() + "skin/" + cfg->folderName() + "/";
}

tk::TRef<tk::CImage> LoadScaled(const std::string& path, int nScale) {
    tk::TRef<tk::CImage> image = tk::LoadPngImage(path);
    if (image && nScale > 1) {
        // The division is done in double, so 100 pixels at scale 3 become 33.33 points, not 33.
        image->SetSize(tk::CSize{static_cast<double>(image->PixelWidth()) / nScale,
                                 static_cast<double>(image->PixelHeight()) / nScale});
    }
    return image;
}

}  // namespace

bool QimSkinImages::IsPlainName(const std::string& name) {
    // The search from position 0 tests the prefix alone: "..a" is refused, "a..b" accepted.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.rfind("..", 0) != 0;
}

// The stem is used unchecked, so callers must have tested any outside name in it.
tk::TRef<tk::CImage> QimSkinImages::LoadScaledPng(const std::string& stem, bool bTry3x) {
    struct Variant {
        const char* pszSuffix;
        int nScale;
    };
    constexpr Variant kVariants[] = {{"@3x.png", 3}, {"@2x.png", 2}, {".png", 1}};
    for (const Variant& v : kVariants) {
        if (v.nScale == 3 && !bTry3x) continue;
        tk::TRef<tk::CImage> image = LoadScaled(stem + v.pszSuffix, v.nScale);
        // A variant that exists but does not decode is passed over like a missing one.
        if (image) return image;
    }
    return nullptr;
}

tk::TRef<tk::CImage> QimSkinImages::GetQimSkinImg2(const std::string& folder,
                                                   const std::string& name) {
    if (!IsPlainName(folder) || !IsPlainName(name)) return nullptr;
    std::optional<std::string> skinFolder = SkinFolder();
    if (!skinFolder) return nullptr;
    return LoadScaledPng(*skinFolder + folder + "/" + name, true);
}

tk::TRef<tk::CImage> QimSkinImages::GetQimSkinImg(const std::string& name) {
    if (!IsPlainName(name)) return nullptr;
    std::optional<std::string> skinFolder = SkinFolder();
    if (!skinFolder) return nullptr;
    return LoadScaled(*skinFolder + name + ".png", 1);
}
