// Reading and writing images as PNG files (cairo's PNG support). Images may
// come from servers, so the size a file declares is read first and an image
// beyond the limits is refused before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/Image.h"

namespace tk {

// The largest image decoded: pixels a side and pixels in all (by default
// 16,384 and 64 M). Values below 1 are taken as 1; a side above
// CImage::kMaxSide as that. Any thread.
void SetImageSizeLimits(int nMaxSide, int64_t nMaxPixels);
int MaxImageSide();
int64_t MaxImagePixels();

// The image in the PNG file, its point size equal to its pixel size; null,
// with the reason in *pError, when the file is missing or unreadable, is no
// PNG image, or declares a size beyond the limits.
TRef<CImage> LoadPngImage(const std::string& strPath, std::string* pError = nullptr);
// The same from PNG bytes in memory.
TRef<CImage> LoadPngImageFromData(const void* pData, size_t nSize, std::string* pError = nullptr);
// Writes the image; false when the file cannot be written.
bool WritePngImage(const CImage& image, const std::string& strPath);

}  // namespace tk
