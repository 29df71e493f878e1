#include "ui/shell/sdk/QimNSExtendedImage.h"

#include "platform/ui/cairo/PngImage.h"
#include "ui/util/QimUtil.h"

tk::TRef<tk::CImage> QimNSExtendedImage::QimimageNamed(const std::string& strName) {
    // A name names a file of the folder, nothing beside or above it.
    if (strName.empty() || strName.find('/') != std::string::npos || strName.rfind("..", 0) == 0) {
        return nullptr;
    }
    static const std::string kExtension = ".png";
    const bool bHasExtension =
        strName.size() > kExtension.size() &&
        strName.compare(strName.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
    const std::string strFolder = QimUtil::GetResourcePath();
    if (strFolder.empty()) return nullptr;  // never a path relative to the working folder
    std::string strPath = strFolder + strName;
    if (!bHasExtension) strPath += kExtension;
    return tk::LoadPngImage(strPath);
}
