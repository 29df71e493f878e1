// Images by name from the program's own resources. Main thread only (images
// are made for drawing).
#pragma once

#include <string>

#include "platform/ui/Image.h"

class QimNSExtendedImage {
public:
    // The image "<stem>@2x.png" (its point size half its pixels), else
    // "<stem>.png", of QimUtil::GetResourcePath(), the stem being the name
    // without a final ".png"; null when neither loads, and for names that
    // are empty or reach outside the folder (QimSkinImages::IsPlainName).
    // Every call reads the file: nothing is cached.
    static tk::TRef<tk::CImage> QimimageNamed(const std::string& strName);
    // No cache, so no shared dictionary of images: none, and nothing for
    // ReleaseDict to empty.
    static const void* sharedDict() { return nullptr; }
    static void ReleaseDict() {}

    QimNSExtendedImage() = delete;
};
