// Images by name from the program's own resources. Main thread only (images
// are made for drawing).
#pragma once

#include <string>

#include "platform/ui/Image.h"

class QimNSExtendedImage {
public:
    // The PNG file "<name>.png" (or the name itself when it already ends in
    // ".png") of QimUtil::GetResourcePath(); null when it is missing or no
    // image, and for names that are empty or reach outside the folder (a
    // "/" or a leading ".."). Every call reads the file: nothing is cached.
    static tk::TRef<tk::CImage> QimimageNamed(const std::string& strName);

    QimNSExtendedImage() = delete;
};
