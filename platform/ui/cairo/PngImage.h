// Reading and writing images as PNG files (cairo's PNG support).
#pragma once

#include <string>

#include "platform/ui/Image.h"

namespace tk {

// The image in the PNG file, its point size equal to its pixel size; null
// when the file is missing, unreadable or not a PNG image.
TRef<CImage> LoadPngImage(const std::string& strPath);
// Writes the image; false when the file cannot be written.
bool WritePngImage(const CImage& image, const std::string& strPath);

}  // namespace tk
