#include "ui/intraday/ZstShared.h"

#include "ui/config/EQimGetData.h"
#include "ui/util/QimUtil.h"

namespace zst {

std::string F(std::string_view key) {
    return QimUtil::F(std::string(key)).value_or(std::string());
}

std::string FOrKey(std::string_view key) {
    std::string s(key);
    return QimUtil::F(s).value_or(s);
}

bool IsIndexBreed(std::string_view breed) {
    return breed == "JYSZS" || breed == "BKZS" || breed == "HYBKZS" || breed == "HKZS" ||
           breed == "FOREZS";
}

const tagEQIMCLRCFG& NoColours() {
    static const tagEQIMCLRCFG s_none;
    return s_none;
}

void Hide(tk::CView* pView) {
    if (pView != nullptr) pView->SetAlpha(0);
}

void Show(tk::CView* pView) {
    if (pView != nullptr) pView->SetAlpha(1);
}

void PlaceIfChanged(tk::CView* pView, const tk::CRect& frame) {
    if (pView != nullptr && pView->Frame() != frame) pView->SetFrame(frame);
}

}  // namespace zst
