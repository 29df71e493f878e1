// Placeholder bodies of the chart view's operations whose own files are
// still being written: each answers 0, false or empty and changes nothing.
// Each group goes as a whole when its file lands.
#include "ui/intraday/EQimZstView.h"

// clang-format off
// (kept off so that the two blank lines between groups stay)

// EQimZstViewMapping.cpp
float EQimZstView::getYFromValue(float, int32_t) {
    return 0;
}
float EQimZstView::getYFromValue1(float, int32_t, int32_t) {
    return 0;
}
float EQimZstView::getYFromValue9(float, int32_t) {
    return 0;
}
float EQimZstView::getYFromValue11(float, float) {
    return 0;
}
float EQimZstView::getCCLYFromValue(float) {
    return 0;
}
float EQimZstView::getYPriceFromValue(float) {
    return 0;
}
float EQimZstView::getYPriceFromValue1(float, int32_t) {
    return 0;
}
std::string EQimZstView::getTimeFromMinute(int32_t) {
    return {};
}


// EQimZstViewGeometry.cpp
tk::CRect EQimZstView::GetZbRect(int32_t) {
    return {};
}
tk::CRect EQimZstView::GetZstZbRect(int32_t) {
    return {};
}
float EQimZstView::GetNoffset1() {
    return 0;
}
float EQimZstView::GetNoffset2() {
    return 0;
}
float EQimZstView::GetZtZbTop() {
    return 0;
}
float EQimZstView::GetZtZbBottom() {
    return 0;
}
float EQimZstView::GetZtZbHeight() {
    return 0;
}
float EQimZstView::GetZbTop() {
    return 0;
}
float EQimZstView::GetZbBottom() {
    return 0;
}
float EQimZstView::GetZbHeight() {
    return 0;
}
int32_t EQimZstView::GetFtNum() {
    return 0;
}
float EQimZstView::getZBYPos2(int32_t, int32_t, float) {
    return 0;
}
float EQimZstView::getZBYPos(int32_t, int32_t, float) {
    return 0;
}
float EQimZstView::GetZbValue(const zb_Unit&, int32_t) {
    return 0;
}
bool EQimZstView::IsNanZb(const zb_Unit&, int32_t) {
    return false;
}
bool EQimZstView::IsRectCross(const tk::CRect&, const tk::CRect&) {
    return false;
}


// EQimZstViewPaint.cpp
void EQimZstView::DrawRect(tk::IDrawContext&, const tk::CRect&) {
    preUpdate();
}


// EQimZstViewGrid.cpp
void EQimZstView::DrawZstGrid(tk::IDrawContext&, const tk::CRect&, int16_t, bool, float) {}

// clang-format on
