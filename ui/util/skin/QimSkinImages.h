// The current skin's images: PNG files below the home folder's skin folder
// ("skin/<skin folder>/..."), the skin folder being that of the description
// of the current scheme (QimUtil::GetSkinCfg of QimUtil::GetSkinScheme).
// A "@3x" or "@2x" file loads with a point size of a third or a half of its
// pixel size. Any thread.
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
    // skin's sub-folder that loads; null for an empty name, a scheme without
    // description, or when none loads.
    static tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder, const std::string& name);
    // "<name>.png" in the skin's own folder; null when it does not load.
    static tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name);
};
