// Placeholder bodies of the chart view's operations whose own files are
// still being written: each answers 0, false or empty and changes nothing.
// Each group goes as a whole when its file lands.
#include "ui/intraday/EQimZstView.h"

// clang-format off
// (kept off so that the two blank lines between groups stay)

// EQimZstViewLayout.cpp
void EQimZstView::OnReSize() {}


// EQimZstViewModes.cpp
bool EQimZstView::GetJhjj_GnFlag() {
    return false;
}
bool EQimZstView::IsJhjjFlag() {
    return false;
}
bool EQimZstView::IsJhjjFlag2() {
    return false;
}
bool EQimZstView::IsZstJhjjFlag() {
    return false;
}
bool EQimZstView::IsNeedQueryJhjj(int32_t) {
    return false;
}
void EQimZstView::showJhjj(const std::vector<Jhjj_Unit>&) {}
void EQimZstView::HideJhjjFlag() {}
void EQimZstView::OnclickJhjj() {}
void EQimZstView::showPzxh(const std::vector<Signal_Unit>&) {}
void EQimZstView::ShowHideJhjjIcon() {}
void EQimZstView::OnShowHideJhjj() {}
bool EQimZstView::IsRightLay() {
    return false;
}
bool EQimZstView::IsRightLay2() {
    return false;
}
bool EQimZstView::IsVolInStock(const std::string&) {
    return false;
}
bool EQimZstView::IsNowZstGn() {
    return false;
}
bool EQimZstView::IsPtInRect(tk::CPoint, const tk::CRect&) {
    return false;
}
bool EQimZstView::IsPtInRect2(tk::CPoint, const tk::CRect&, float) {
    return false;
}
float EQimZstView::Get5Rate(float) {
    return 0;
}
int64_t EQimZstView::determineCameraDirectionIfNeeded(tk::CPoint) {
    return 0;
}
float EQimZstView::GetZstHeight() {
    return 0;
}
int32_t EQimZstView::GetLrIconFlag() {
    return 0;
}
void EQimZstView::AddMmpView(tk::CView*, tk::CView*, tk::CView*) {}
void EQimZstView::RemoveMMP() {}
void EQimZstView::OnPkSegChange(int32_t) {}
void EQimZstView::SetMmpIndex(int32_t) {}
void EQimZstView::HideFtFlag(bool) {}
void EQimZstView::SetVertFullMode(bool) {}
void EQimZstView::SetMineflag(bool) {}
void EQimZstView::InitZst() {}
void EQimZstView::ReinitWithBackColor() {}
void EQimZstView::ClearFullTip() {}
int32_t EQimZstView::GetSegNum() {
    return 0;
}
int32_t EQimZstView::GetPeriod() {
    return 0;
}
void EQimZstView::OnHisZst() {}
void EQimZstView::OnHideHisZst() {}
tk::CView* EQimZstView::GetAboveView() {
    return nullptr;
}
bool EQimZstView::IsNoDpydAxis() {
    return false;
}
void EQimZstView::CacheViewImg(bool) {}
void EQimZstView::GenDropDownList() {}
void EQimZstView::OnClickFz() {}
void EQimZstView::OnDragZst(tk::CPoint) {}
void EQimZstView::OnDragKLine(tk::CPoint) {}

// clang-format on
