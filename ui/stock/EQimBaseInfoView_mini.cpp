/*
 * Shows eight fixed figures in two columns of four rows, filling an item map that belongs to the
 * base class. Construction fills the map, creates one caption and one value label per item and
 * lays them out. Each snapshot then goes through showBase, which stores it, rebuilds items and
 * labels if either class string changed, and has showlabel set texts, colours and fitted fonts.
 * Frame changes only move the labels; a scheme change replays the stored snapshot.
 */
#include "ui/stock/EQimBaseInfoView_mini.h"

#include <algorithm>

#include "platform/ui/TextMeasurer.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/PositionInfo.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

struct MiniItem {
    int32_t nPos;
    const char* pszName;
    int32_t nKey;
};
// Positions must run from 7 without gaps, because tags map to them by arithmetic: tags 4 and 5
// both give 7 + 2 = 9, the item with key 36.
constexpr MiniItem kItems[] = {
    {7, "涨停", 53}, {8, "跌停", 54},  {9, "换手", 36},  {10, "总值", 39},
    {11, "总量", 9}, {12, "总额", 10}, {13, "市盈", 17}, {14, "市净", 110},
};

constexpr long kLeft = 0;
constexpr long kRight = 1;
constexpr int kFontShrink = 2;

}  // namespace

EQimBaseInfoView_mini::EQimBaseInfoView_mini(const tk::CRect& frame, QimCore* hub,
                                             const std::string& code, int64_t nSetcode,
                                             int32_t defnum, int32_t resnum,
                                             QimGgBaseDelegate* dele, QIMCoreSDKDelegate* sdk)
    : EQimBaseInfoView(frame, hub, code, nSetcode, defnum, resnum, dele, sdk, EBuild::kBare),
      m_ftop(nSetcode == 0 ? kMarketZeroTop : 0) {
    // kBare kept the base from building labels, so they are made here, where the call to
    // initlabelEx reaches this class's override. m_ftop is already set, as Place needs it.
    if (m_ColourInfo && m_ColourInfo->GGKPanKou_BackColor())
        SetBackgroundColor(*m_ColourInfo->GGKPanKou_BackColor());
    GenPzxx();
    initlabelEx();
}

void EQimBaseInfoView_mini::GenPzxx() {
    for (const MiniItem& m : kItems) {
        auto item = std::make_shared<EQimGgPzxx>();
        item->setName(std::string(m.pszName));
        item->setIndex(m.nKey);
        item->setPos(m.nPos);
        pzxxdict[m.nPos] = std::move(item);
    }
}

// Caption and value of a cell get the same frame; only their alignment keeps them apart. With
// width 215 and edge 5, C is (215 - 10 - 5) / 2 = 100. Tag 7 gives k = 3, hence x = 110 in row 1.
void EQimBaseInfoView_mini::Place(double fRow) {
    const double E = m_PosInfo ? m_PosInfo->GGKPanKou_Edge() : 0;
    const double C = (m_rect.Width() - 2 * E - kColumnGap) / 2;
    for (const tk::TRef<NSLabelEx>& label : labelarr) {
        const int t = label->Tag();
        if (t < 0 || t >= kLabels) continue;
        const int k = t / 2;
        const double x = k % 2 == 0 ? E : E + C + kColumnGap;
        label->SetFrame(tk::CRect(x, m_ftop + (k / 2) * fRow, C, fRow));
    }
}

void EQimBaseInfoView_mini::initlabelEx() {
    // Detach first: clearing labelarr alone does not take the labels out of the view.
    for (const tk::TRef<NSLabelEx>& label : labelarr)
        label->RemoveFromSuperview();
    labelarr.clear();
    const float fSize = m_PosInfo ? m_PosInfo->GGKPanKou_Font() - kFontShrink : 10;
    const bool bBold = m_PosInfo && static_cast<int>(m_PosInfo->GGKPanKou_FontBold()) != 0;
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(fSize, bBold);
    for (int t = 0; t < kLabels; ++t) {
        tk::TRef<NSLabelEx> label = tk::MakeRef<NSLabelEx>(tk::CRect());
        label->setAlignment(t % 2 == 0 ? kLeft : kRight);
        label->setBackgroundColor(tk::CColor::Clear());
        label->setFont(font);
        label->SetTag(t);
        label->setText("");
        AddSubview(label.get());
        labelarr.push_back(label);
    }
    Place(kMinRow);
}

void EQimBaseInfoView_mini::SetFrame(const tk::CRect& frame) {
    EQimBaseInfoView::SetFrame(frame);
    m_rect = frame;
    // Height 94 with top 14 gives rows of 20. Below the minimum the rows stay at 10 and may run
    // past the frame.
    Place(std::max((frame.Height() - m_ftop) / 4, kMinRow));
}

void EQimBaseInfoView_mini::showBase(const EQimSinHqInfo& info, const std::string& gglb,
                                     const std::string& zqlb) {
    m_info = info;
    if (gglb != m_gglb || zqlb != m_zqlb) {
        m_gglb = gglb;
        m_zqlb = zqlb;
        ResetPzxx();
        GenPzxx();
        initlabelEx();
    }
    showlabel(info);
}

void EQimBaseInfoView_mini::showlabel(const EQimSinHqInfo& info) {
    ResetLabel();
    if (m_ColourInfo && m_ColourInfo->GGKPanKou_BackColor())
        SetBackgroundColor(*m_ColourInfo->GGKPanKou_BackColor());
    const int s = m_PosInfo ? static_cast<int>(m_PosInfo->GGKPanKou_Font()) - kFontShrink : 10;
    const bool bBold = m_PosInfo && static_cast<int>(m_PosInfo->GGKPanKou_FontBold()) != 0;
    for (size_t i = 0; i < static_cast<size_t>(kLabels) && i < labelarr.size(); ++i) {
        NSLabelEx& label = *labelarr[i];
        const int t = label.Tag();
        const EQimGgPzxx* pItem = ItemAt(GetPosFromIndex(t));
        if (pItem != nullptr && pItem->name()) {
            if (IsGetLableInfo(t)) {
                if (m_ColourInfo) label.setTextColor(m_ColourInfo->GGKPanKou_TxtColor());
                label.setText(*pItem->name());
            } else {
                label.setText(showValue(*pItem, info).value_or(""));
                if (m_ColourInfo) label.setTextColor(m_ColourInfo->GGKPanKou_VolumeColor());
            }
        } else {
            label.setText("");
        }
        double fTaken = s;
        if (s >= kSmallestTried) {
            // Half the shared cell, less 2, keeps caption and value from overlapping: width 101
            // gives 50 - 2 = 48. A starting size under 9 skips the fitting.
            const double fLimit = static_cast<int>(label.Frame().Width() * 0.5) - 2;
            fTaken = tk::FitFontSize(tk::TextMeasurer(), label.text(),
                                     QimNSFont::qimFontOfSize(s, bBold), fLimit, s, kSmallestTried,
                                     kFallbackSize, tk::EFitRule::kFitAtMost);
        }
        label.setFont(QimNSFont::qimFontOfSize(fTaken, bBold));
    }
}

void EQimBaseInfoView_mini::changeScheme() {
    // The stored strings equal themselves, so nothing is rebuilt; before the first snapshot this
    // does nothing.
    if (m_info) showBase(*m_info, m_gglb, m_zqlb);
}
