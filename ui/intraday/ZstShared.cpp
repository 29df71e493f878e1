#include "ui/intraday/ZstShared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/clib/CodePage.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/util/QimUtil.h"

namespace zst {

std::string F(std::string_view key) {
    return QimUtil::F(std::string(key)).value_or(std::string());
}

std::string FOrKey(std::string_view key) {
    std::string s(key);
    return QimUtil::F(s).value_or(s);
}

std::string Format(const char* pszFormat, double fValue) {
    char sz[64];
    const int n = std::snprintf(sz, sizeof(sz), pszFormat, fValue);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof(sz)) return std::string(sz, static_cast<size_t>(n));
    // A large value in a fixed format: measured above, written in full here.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), pszFormat, fValue);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string MinuteText(int32_t nMinute) {
    constexpr int32_t kDay = 1440;
    if (nMinute < 0) nMinute = (nMinute % kDay + kDay) % kDay;
    int32_t nHour = nMinute / 60;
    if (nMinute >= kDay) nHour -= 24;
    char text[32];
    std::snprintf(text, sizeof text, nHour <= 9 ? "0%i:%02i" : "%i:%02i", static_cast<int>(nHour),
                  static_cast<int>(nMinute % 60));
    return text;
}

std::string EngineText(const char* pField, size_t nBytes) {
    const size_t n = strnlen(pField, nBytes);
    if (n == 0) return std::string();
    std::string out(4 * n + 1, '\0');
    const int nOut = clibAnsiToUtf8Ex(pField, static_cast<int>(n), CP_GB18030, out.data(),
                                      static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(std::max(nOut, 0)));
    return out;
}

bool IsIndexBreed(std::string_view breed) {
    return IsOneOf(breed, {"JYSZS", "BKZS", "HYBKZS", "HKZS", "FOREZS"});
}

std::string BreedKey(uint32_t nBigMarket,
                     const std::function<std::optional<std::string>()>& hsjBreed) {
    switch (nBigMarket) {
        case 2:
            return "BREED_HK";
        case 3:
            return "BREED_QH";
        case 4:
            return "BREED_FE";
        case 5:
            return "BREED_IDX";
        case 12:
            return "BREED_QQ";
        default:
            break;
    }
    if (const std::optional<std::string> breed = hsjBreed()) {
        return *breed == "JYSZS" || *breed == "BKZS" || *breed == "HYBKZS" ? "BREED_ZS"
                                                                           : "BREED_SZSH";
    }
    return nBigMarket >= 8 && nBigMarket <= 11 ? "BREED_DAYLINE" : "BREED_OT";
}

bool IsBrkf(const EQimZstView& v) {
    return v.m_custom && v.m_custom->bbrkfflag() != 0;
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

void HideZero(tk::CView* pView) {
    if (pView == nullptr) return;
    pView->SetFrame(tk::CRect());
    pView->SetAlpha(0);
}

void Place(tk::CView* pView, const tk::CRect& frame) {
    if (pView != nullptr) pView->SetFrame(frame);
}

void Place(tk::CView* pView, double x, double y, double w, double h) {
    Place(pView, tk::CRect(x, y, w, h));
}

void PlaceIfChanged(tk::CView* pView, const tk::CRect& frame) {
    if (pView != nullptr && pView->Frame() != frame) pView->SetFrame(frame);
}

void PlaceIfChanged(tk::CView* pView, double x, double y, double w, double h) {
    PlaceIfChanged(pView, tk::CRect(x, y, w, h));
}

}  // namespace zst
