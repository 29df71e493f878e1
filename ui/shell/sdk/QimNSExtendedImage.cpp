#include "ui/shell/sdk/QimNSExtendedImage.h"

#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimSkinImages.h"

tk::TRef<tk::CImage> QimNSExtendedImage::QimimageNamed(const std::string& strName) {
    if (!QimSkinImages::IsPlainName(strName)) return nullptr;
    static const std::string kExtension = ".png";
    const bool bHasExtension =
        strName.size() > kExtension.size() &&
        strName.compare(strName.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
    const std::string strFolder = QimUtil::GetResourcePath();
    if (strFolder.empty()) return nullptr;  // never a path relative to the working folder
    const std::string strStem =
        bHasExtension ? strName.substr(0, strName.size() - kExtension.size()) : strName;
    return QimSkinImages::LoadScaledPng(strFolder + strStem, false);
}
