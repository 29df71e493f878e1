// The current skin's images: PNG files below the home folder's skin folder
// ("skin/<skin folder>/..."), the skin folder being that of the description
// of the current scheme (QimUtil::GetSkinCfg of QimUtil::GetSkinScheme).
// A "@3x" or "@2x" file loads with a point size of a third or a half of its
// pixel size. Nothing is cached: every call reads its file. Any thread.
//
// Group and image names may come from outside (a formula's text names a
// picture), so a name that would leave its folder is refused before any
// path is formed.
//
// Selector                 Method
// GetQimSkinImg2:Name:     QimSkinImages::GetQimSkinImg2
// GetQimSkinImg:           QimSkinImages::GetQimSkinImg
#pragma once

#include <string>

#include "platform/ui/Image.h"

class QimSkinImages {
public:
    QimSkinImages() = delete;

    // The first of "<name>@3x.png", "<name>@2x.png" and "<name>.png" in the
    // skin's sub-folder that loads; null for a folder or name that is not
    // IsPlainName, a scheme without description, or when none loads.
    static tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder, const std::string& name);
    // "<name>.png" in the skin's own folder; null for a name that is not
    // IsPlainName or when it does not load.
    static tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name);

    // Whether the name names an entry of its folder and nothing beside or
    // above it: not empty, no "/" and no NUL, not starting with "..".
    static bool IsPlainName(const std::string& name);
    // The first of "<stem>@3x.png" (when bTry3x), "<stem>@2x.png" and
    // "<stem>.png" that loads as a PNG image within tk::LoadPngImage's
    // limits, its point size its pixel size divided by the file's scale;
    // null when none loads.
    static tk::TRef<tk::CImage> LoadScaledPng(const std::string& stem, bool bTry3x);
};
