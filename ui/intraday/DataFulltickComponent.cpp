// The order-book panel's state: creation, the data intake, the breed flags,
// the order form's limit prices, the protective limit price, the small text
// functions and the tool tips. The drawing lives in DataFulltickLevels.cpp
// and DataFulltickLists.cpp.
#include "ui/intraday/DataFulltickComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/SystemInfo.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr float kMoreLinkRows = 11;     // the link is a row of an eleven-row list
constexpr float kClickAreaMargin = 10;  // frame height less this, shared by the rows
constexpr double kPlaceholderWidth = 10;
constexpr int32_t kBuySide = 1;
constexpr int32_t kSellSide = 2;
constexpr double kTickUnits = 100;       // price units of a tick
constexpr double kBondTickUnits = 1000;  // convertible bonds work in thousandths
constexpr double kDefaultRate = 0.02;
constexpr double kDefaultDownRate = 0.98;
constexpr double kBjUpRate = 1.05;
constexpr double kBjDownRate = 0.95;
// The beta of rounding down: 0.003 is added before the cut, so a product that floating point
// leaves a hair under a whole number still counts as that number. Larger fractions are dropped.
constexpr double kBjUpRound = 0.003;
// Adding 0.997 before the cut rounds up: a fraction of 0.003 or more reaches the next whole
// number, and a smaller one is taken as noise and dropped.
constexpr double kBjDownRound = 0.997;
constexpr double kHalf = 0.5;
// Added to the half when rounding to the nearest unit, so that a product meant to end in exactly
// .5 but stored slightly below it still rounds up.
constexpr double kRoundSlack = 0.001;
constexpr int kLowByte = 0xFF;
constexpr int32_t kMinutesPerHour = 60;
constexpr int32_t kMinutesPerDay = 1440;
constexpr int32_t kHoursPerDay = 24;
constexpr int32_t kSingleDigit = 9;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int32_t kLongLow = -9999, kLongHigh = 9999;
constexpr int32_t kShortLow = 10000, kShortHigh = 19999;
constexpr uint32_t kLow16 = 0xFFFF;

// Market types of the numbers 0 to 76.
constexpr int16_t kMarketTypes[] = {
    100, 100, 103, 103, 100, 100, 100, 100, 100, 100,  // 0-9
    103, 103, 103, 102, 102, 102, 102, 102, 102, 102,  // 10-19
    102, 103, 101, 103, 103, 103, 103, 101, 102, 102,  // 20-29
    102, 101, 101, 100, 100, 103, 103, 103, 100, 102,  // 30-39
    103, 103, 102, 101, 100, 103, 103, 102, 101, 101,  // 40-49
    102, 103, 103, 103, 103, 103, 100, 100, 100, 103,  // 50-59
    102, 103, 103, 103, 103, 103, 103, 103, 103, 103,  // 60-69
    103, 101, 103, 103, 103, 103, 102,                 // 70-76
};
// getMarketTypeFromSetCode indexes the table directly by market number, so a row added or lost
// would shift the types of the markets after it.
static_assert(sizeof(kMarketTypes) / sizeof(kMarketTypes[0]) == 77, "markets 0 to 76");

// Truncation toward zero to a 32-bit integer; false when the value is not
// finite or its whole part does not fit 32 bits.
bool Whole(double fValue, double* pWhole) {
    // The finite test has to come first: both range comparisons are false for NaN, which would
    // otherwise pass as a valid whole number.
    if (!std::isfinite(fValue)) return false;
    const double fCut = std::trunc(fValue);
    // The range is tested after the cut, so 2147483647.9 still fits. On failure *pWhole is left
    // untouched, and callers must not read it.
    if (fCut < std::numeric_limits<int32_t>::min() || fCut > std::numeric_limits<int32_t>::max())
        return false;
    *pWhole = fCut;
    return true;
}

const platform::CValue& Entry(const platform::CValue& dict, std::string_view key) {
    return dict.Get(key);
}

}  // namespace

DataFulltickComponent::DataFulltickComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                                             int32_t nTickflag)
    : tk::CView(frame) {
    // Services: the hub, its colour table, metrics and settings.
    if (auto* pCore = dynamic_cast<QimCore*>(pSdk)) m_appDelegate = pCore->maccoresdk();
    m_SDKDelegateios = pSdk;
    if (pSdk != nullptr) {
        m_ColourInfo = pSdk->GetColorInfo();
        m_PosInfo = pSdk->GetPosInfo();
        m_custom = pSdk->GetCustomSetting();
    }
    // The three shared objects are dereferenced without null tests from here on, so empty defaults
    // stand in for what the hub does not supply. The scheme methods keep the rule by replacing a
    // table only with a non-null one.
    if (!m_ColourInfo) m_ColourInfo = std::make_shared<ColourInfo>();
    if (!m_PosInfo) m_PosInfo = std::make_shared<PositionInfo>();
    if (!m_custom) m_custom = std::make_shared<CustomSetting>();

    SetBackgroundColor(tk::CColor::Clear());
    m_bpkvolflag = m_custom->m_bpkvolflag() != 0;
    // The tick flag and m_custom must be set before the click areas are made, since MakeClickAreas
    // reads both.
    m_ntickflag = nTickflag;
    SetLayoutValues(frame);
    m_tickData.reserve(50);
    m_mmpData.reserve(50);
    m_mmpQueueData.reserve(50);

    if (nTickflag == kTickFlagMoreLink)
        MakeMoreLabel(frame);
    else
        MakeClickAreas(frame);
}

DataFulltickComponent::~DataFulltickComponent() {
    releasetickdata();
    releasemmpdata();
    releasemmpQueuedata();
    AutoRemoveToolTip();
    // The timer is shared and could outlive the panel, so a window opening still pending is
    // cancelled here.
    if (m_pFullTickTimer) m_pFullTickTimer->Invalidate();
    // A window left open must not keep the controller in the hub's registry.
    if (m_bfulltickflag && m_pfullvc) m_pfullvc->viewDidDisappear(false);
}

void DataFulltickComponent::MakeClickAreas(const tk::CRect& frame) {
    int nRows = 0;
    switch (m_ntickflag) {
        case 1:
        case 4:
            nRows = 10;
            break;
        case 8:
        case 9:
            nRows = 20;
            break;
        case kTickFlagOrderForm:
            nRows = 15;
            break;
        default:
            return;
    }
    // The rows share the height evenly: a frame 310 high with 10 rows gives (310 - 10) / 10 = 30
    // each. The origin and the width of 10 are placeholders until a drawing pass places the row.
    const double fHeight = (frame.Height() - kClickAreaMargin) / nRows;
    const double fThird = frame.Width() / 3;
    // The setting is read once, when the rows are made; switching it later neither adds nor
    // removes volume areas on an existing panel.
    const bool bVolume = m_custom->bmmpvolswitch() != 0;
    // The panel owns the rows and the rows own their click handlers, so a strong reference in a
    // handler would form a cycle and keep the panel alive.
    tk::TWeakRef<DataFulltickComponent> weak(this);
    for (int nTag = kTagFirstRow; nTag < kTagFirstRow + nRows; ++nTag) {
        auto pRow = tk::MakeRef<NSLabelEx>(tk::CRect(0, 0, kPlaceholderWidth, fHeight));
        pRow->setUserInteractionEnabled(true);
        pRow->SetTag(nTag);
        pRow->initWithTarget(this, [weak](tk::CView* pArea) {
            if (tk::TRef<DataFulltickComponent> p = weak.Get()) p->OnClickPk(pArea);
        });
        pRow->setBackgroundColor(tk::CColor::Clear());
        if (bVolume) {
            // The volume area takes the right third of the row: in a frame 300 wide it starts at x
            // 200 and is 100 wide. Row 1014 thus gets volume area 2014.
            auto pVolume = tk::MakeRef<NSLabelEx>(tk::CRect(2 * fThird, 0, fThird, fHeight));
            pVolume->setUserInteractionEnabled(true);
            pVolume->SetTag(nTag + kVolumeTagOffset);
            pVolume->initWithTarget(this, [weak](tk::CView* pArea) {
                if (tk::TRef<DataFulltickComponent> p = weak.Get()) p->OnClickVol(pArea);
            });
            pVolume->setBackgroundColor(tk::CColor::Clear());
            // Because the volume area is nested, it is looked up through its row and disappears
            // together with it.
            pRow->AddSubview(pVolume);
        }
        AddSubview(pRow);
    }
}

void DataFulltickComponent::MakeMoreLabel(const tk::CRect& frame) {
    m_morelabel =
        tk::MakeRef<NSLabel>(tk::CRect(0, 0, frame.Width(), frame.Height() / kMoreLinkRows));
    m_morelabel->setBackgroundColor(tk::CColor::Clear());
    m_morelabel->setText(F("点击查看更多明细"));
    m_morelabel->setTextColor(m_ColourInfo->GGKPanKou_TxtColor());
    m_morelabel->setFont(QimNSFont::qimFontOfSize(FontSize(), FontBold()));
    m_morelabel->setUserInteractionEnabled(true);
    tk::TWeakRef<DataFulltickComponent> weak(this);
    m_morelabel->initWithTarget(this, [weak](tk::CView*) {
        if (tk::TRef<DataFulltickComponent> p = weak.Get()) p->OnClickTickMore();
    });
    m_morelabel->setAlpha(0);
    m_morelabel->setTextAlignment(tk::kAlignCenter);
    AddSubview(m_morelabel);
}

void DataFulltickComponent::SetLayoutValues(const tk::CRect& frame) {
    viewWidth = static_cast<float>(frame.Width());
    viewHeight = static_cast<float>(frame.Height());
    // The height is reduced by the same 5 points the top is moved down, so the area still ends at
    // the panel's bottom edge: a height of 400 gives 5 to 400.
    tickrect = tk::CRect(0, 5, frame.Width(), static_cast<double>(viewHeight) - 5);
}

void DataFulltickComponent::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // The layout values must follow the new frame before Display, because the drawing works from
    // tickrect and would otherwise use the old size.
    SetLayoutValues(frame);
    Display();
}

void DataFulltickComponent::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CView::DrawRect(ctx, rDirty);
    if (bonlymmpQueue)
        drawQueue(ctx, rDirty);
    else if (bonlytickflag)
        drawtick(ctx, rDirty);
    else if (bLevel2)
        draw10(ctx, rDirty);
    else
        draw5(ctx, rDirty);
    m_context = nullptr;
}

void DataFulltickComponent::ResetBlackColorInfo() {
    // The current table stays in use when the hub has no black one. Unlike changeScheme, this
    // leaves the metrics alone and makes no explicit redraw request.
    if (m_SDKDelegateios != nullptr) {
        if (std::shared_ptr<ColourInfo> p = m_SDKDelegateios->GetColorInfo_Black())
            m_ColourInfo = p;
    }
    SetBackgroundColor(tk::CColor::Clear());
    if (m_morelabel) m_morelabel->setTextColor(m_ColourInfo->GGKPanKou_TxtColor());
}

void DataFulltickComponent::changeScheme() {
    if (m_SDKDelegateios != nullptr) {
        if (std::shared_ptr<ColourInfo> p = m_SDKDelegateios->GetColorInfo()) m_ColourInfo = p;
        if (std::shared_ptr<PositionInfo> p = m_SDKDelegateios->GetPosInfo()) m_PosInfo = p;
    }
    // The link stores its own text colour, so a new table has to be pushed into it; the panel's
    // own drawing looks its colours up on each pass.
    if (m_morelabel) m_morelabel->setTextColor(m_ColourInfo->GGKPanKou_TxtColor());
    SetNeedsDisplay();
}

std::string DataFulltickComponent::getDeviceVersion() {
    platform::SystemIdentity identity;
    platform::GetSystemIdentity(&identity);
    return identity.strMachine;
}

// ---------------------------------------------------------------------------
// Security set-up.

void DataFulltickComponent::InitWithGGInfos(const platform::CValue& infos) {
    if (!infos.IsArray() || infos.Count() == 0) return;
    // Everything UpdateBhxj could carry over from the previous security as a price or a cap is
    // cleared first. The levels in m_mmpData stay until the next showMmp or showMmp2.
    closep = nowp = 0;
    m_fbhxj = 0;
    m_nbhxjflag = 0;
    m_fdtj = m_fztj = 0;
    m_fzkts = m_fzqqj = 0;
    const platform::CValue& first = infos.At(0);
    const std::string code = Entry(first, qimmsg::kZqCode).AsText();
    const auto nSetcode =
        static_cast<int16_t>(qimcfg::EntryInteger(Entry(first, qimmsg::kZqSetCode)));
    // The market and code read here serve only the breed lookup. mySetcode and m_zqdm are not
    // written, yet UpdateFlag and PostBhxj depend on them, so the page has to set them itself.
    SetBreedFlags(nSetcode, code, true);
    m_bzczflag = 0;
    GenFullvc();
    if (m_pfullvc) m_pfullvc->InitWithGGInfos(infos);
}

void DataFulltickComponent::UpdateFlag() {
    SetBreedFlags(mySetcode, m_zqdm, false);
}

void DataFulltickComponent::SetBreedFlags(int16_t nSetcode, const std::string& code,
                                          bool bIndexFlag) {
    // Without a hub the flags keep their previous values.
    if (m_SDKDelegateios == nullptr) return;
    const std::string_view breed = m_SDKDelegateios->GetBreedTypeStr3(nSetcode, code);
    const std::string_view type = m_SDKDelegateios->GetZqTypeStr4(nSetcode, code);
    // The first three flags test the same breed text, so at most one of them is true. m_bkzzflag
    // comes from a different text and can be true alongside any of them.
    m_bcybflag = breed == "CYB";
    m_bkcbflag = breed == "KCB";
    m_bbjagflag = breed == "BZAG";
    m_bkzzflag = type == "KZZ";
    if (bIndexFlag) zsFlag = zst::IsIndexBreed(breed);
}

void DataFulltickComponent::UpdateZdxPrice(const platform::CValue& dict) {
    // The breed flags are refreshed because the limit calculation picks its rounding rule and
    // price unit from them. The limit itself is not recalculated here; the new parameters count
    // from the next UpdateBhxj, which showMmp also calls.
    UpdateFlag();
    const auto flag8 = [&](std::string_view key) {
        // Only the low byte is kept, so an entry of 257 reads as 1 and one of 256 as 0.
        return static_cast<uint8_t>(qimcfg::EntryInteger(Entry(dict, key)) & kLowByte);
    };
    const auto real = [&](std::string_view key) {
        return qimcfg::SaturatedFloat(qimcfg::EntryFloat(Entry(dict, key)));
    };
    m_bzczflag = flag8("ZCZFLAG");
    m_fztj = real("ZTJ");
    m_fdtj = real("DTJ");
    // The form's own price becomes the old value that the next UpdateBhxj compares with, so a
    // calculation that arrives at the same price posts nothing.
    m_fbhxj = real("BHXJ");
    m_fzkts = real("ZKTS");
    m_bzqflag = flag8("ZQFLAG");
    m_nbhxjflag = qimcfg::EntryInt32(Entry(dict, "BHXJFLAG"));
    m_strbhxjtip = Entry(dict, "BHXJTIP").AsText();
    // Since a missing entry reads as 0, the field defaults of 10 and 0.02 hold only until the
    // first call.
    m_njglz_udunit = qimcfg::EntryInt32(Entry(dict, "JGLZ_UDUNIT"));
    m_bkv_rangerate1 = flag8("KV_RANGERATE1");
    m_bkv_rangerate2 = flag8("KV_RANGERATE2");
    m_fjglz_rate = real("JGLZ_RATE");

    // The row's own tool tip follows the order form's (an empty one clears
    // it); an empty tip also drops the registered ones.
    if (m_strbhxjtip.empty()) AutoRemoveToolTip();
    // Tick flags 1 and 4 make no area tagged 1014; the tip is then only stored.
    if (tk::CView* pRow = ViewWithTag(kTagLimitRow)) {
        pRow->SetToolTip(m_strbhxjtip);
        if (tk::CView* pVolume = pRow->ViewWithTag(kTagLimitVolume))
            pVolume->SetToolTip(m_strbhxjtip);
    }
}

// ---------------------------------------------------------------------------
// Protective limit price.

bool DataFulltickComponent::UpLimit(double fUp, double fTick, double* pLimit) const {
    double fLimit = 0;
    // A missing reference price is not a failure: the limit is 0 and the result true. False is
    // kept for numbers that do not fit.
    if (fUp > kEpsilon) {
        double fWhole = 0;
        if (m_bbjagflag) {
            // This branch rounds down to the tick: 10.01 gives 1051.05 + 0.003, cut to 1051, so
            // the limit is 10.51.
            if (!Whole(kBjUpRate * fUp * fTick + kBjUpRound, &fWhole)) return false;
            fLimit = fWhole / fTick;
            // At low prices the rate can be less than a tick. From 0.10 the cut gives 0.10 again,
            // so one tick is added and the limit becomes 0.11.
            if (fLimit > kEpsilon && std::fabs(fLimit - fUp) < kEpsilon) fLimit += 1 / fTick;
        } else {
            const double fRate = m_bkv_rangerate2 != 0 ? m_fjglz_rate : kDefaultRate;
            double fStep = 0;
            // The step is rounded to whole units first, then added to the price. From 10.33 at
            // 0.02 the step is 20.66 + 0.501, cut to 21, and the limit is 10.54.
            if (!Whole(fRate * fUp * fTick + kHalf + kRoundSlack, &fStep)) return false;
            // Rounding the sum again removes the floating-point error of dividing and adding,
            // which a plain cut could turn into a limit one unit too low.
            if (!Whole((fStep / fTick + fUp) * fTick + kHalf + kRoundSlack, &fWhole)) return false;
            fLimit = fWhole / fTick;
            if (fLimit > kEpsilon && std::fabs(fLimit - fUp) < kEpsilon) fLimit += 1 / fTick;
            // The smallest allowed distance, in price units. From 3.00 at 0.02 the limit is 3.06;
            // with a unit count of 10 the distance must be 0.10, so it becomes 3.10.
            if (m_bkv_rangerate1 != 0 && fLimit > kEpsilon) {
                const double fUnit = m_njglz_udunit / fTick;
                if (fUnit > std::fabs(fLimit - fUp)) fLimit = fUp + fUnit;
            }
        }
        // The cap comes last so that neither the extra tick nor the smallest distance can lift the
        // limit above the upper limit price. A cap of 0 means none was given.
        if (m_fztj > kEpsilon) fLimit = std::min(fLimit, static_cast<double>(m_fztj));
    }
    *pLimit = fLimit;
    return true;
}

bool DataFulltickComponent::DownLimit(double fDown, double fTick, double* pLimit) const {
    double fLimit = 0;
    if (fDown > kEpsilon) {
        double fWhole = 0;
        if (m_bbjagflag) {
            // This branch rounds up to the tick: 10.01 gives 950.95 + 0.997, cut to 951, so the
            // limit is 9.51.
            if (!Whole(kBjDownRate * fDown * fTick + kBjDownRound, &fWhole)) return false;
        } else {
            const double fRate =
                m_bkv_rangerate2 != 0 ? static_cast<double>(1.0F - m_fjglz_rate) : kDefaultDownRate;
            // Here the limit itself is rounded, not the step as in UpLimit, so the two sides can
            // differ by a unit: from 10.25 the upper limit is 10.46, 0.21 away, and the lower one
            // 10.05, 0.20 away.
            if (!Whole(fRate * fDown * fTick + kHalf + kRoundSlack, &fWhole)) return false;
        }
        fLimit = fWhole / fTick;
        // The limit moves one tick below the reference but not under one tick. From 0.01 it stays
        // 0.01, since 0 would mean that there is no limit.
        if (fLimit > kEpsilon && std::fabs(fLimit - fDown) < kEpsilon)
            fLimit = std::max(fLimit - 1 / fTick, 1 / fTick);
        if (!m_bbjagflag && m_bkv_rangerate1 != 0 && fLimit > kEpsilon) {
            const double fUnit = m_njglz_udunit / fTick;
            if (fUnit > std::fabs(fLimit - fDown)) fLimit = fDown - fUnit;
        }
        // The lower limit price is applied last, so it also raises a limit that the smallest
        // distance pushed too far down.
        if (m_fdtj > kEpsilon && m_fdtj > fLimit) fLimit = m_fdtj;
    }
    *pLimit = fLimit;
    return true;
}

void DataFulltickComponent::UpdateBhxj() {
    // With no side chosen the stored limit stays as it is and nothing is posted.
    if (m_nbhxjflag != kBuySide && m_nbhxjflag != kSellSide) return;
    const double fOld = m_fbhxj;
    const double fTick = m_bkzzflag ? kBondTickUnits : kTickUnits;
    const double fSell1 = m_mmpData.empty() ? 0 : m_mmpData[0].sellp;
    const double fBuy1 = m_mmpData.empty() ? 0 : m_mmpData[0].buyp;
    const double fFallback = nowp > kEpsilon ? nowp : closep;
    double fNew = 0;
    bool bFits = false;
    if (m_nbhxjflag == kBuySide) {
        // A buy is measured from the best ask, then the best bid, then the latest price or
        // previous close; a sell tries the bid before the ask. The first price above the epsilon
        // is used.
        const double fUp = fSell1 > kEpsilon ? fSell1 : (fBuy1 > kEpsilon ? fBuy1 : fFallback);
        bFits = UpLimit(fUp, fTick, &fNew);
    } else {
        const double fDown = fBuy1 > kEpsilon ? fBuy1 : (fSell1 > kEpsilon ? fSell1 : fFallback);
        bFits = DownLimit(fDown, fTick, &fNew);
    }
    if (!bFits) {
        // A price beyond what a limit can be worked out for: no limit, and
        // nothing told to the page.
        m_fbhxj = 0;
        return;
    }
    // The smallest distance can push a sell limit below zero: from 0.05 with a distance of 0.10 it
    // is -0.05. Unless a lower limit price raised it, that becomes 0, no limit.
    if (fNew < kEpsilon) fNew = 0;
    m_fbhxj = static_cast<float>(fNew);
    // A limit that falls back to 0 counts as a change and is posted too. After a failed
    // calculation the old value is 0, so the next valid price is posted again.
    if (std::fabs(fNew - fOld) > kEpsilon) PostBhxj(m_fbhxj);
}

void DataFulltickComponent::PostBhxj(double fPrice) {
    auto pPage = vcdelegate.Get();
    // Without a page the message is dropped. m_fbhxj is already updated by then, so the same price
    // is not sent later when a page appears.
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary(4);
    msg.Set(qimmsg::kZqCode, platform::CValue::Text(m_zqdm));
    msg.Set(qimmsg::kZqSetCode, platform::CValue::Text(std::to_string(mySetcode)));
    msg.Set(qimmsg::kWtjg, platform::CValue::Text(PriceText(fPrice)));
    msg.Set(qimmsg::kMsgType, platform::CValue::Text(qimmsg::kGgmmpBhxj));
    pPage->OnPushVC(msg);
}

// ---------------------------------------------------------------------------
// Data intake.

void DataFulltickComponent::showMmp(const std::vector<MmpInfo>& levels, int32_t nDecimals) {
    m_mmpData.assign(levels.begin(), levels.end());
    // The levels and the decimals must both be in place before UpdateBhxj, which takes its
    // reference from the levels and writes the posted price with dataPre decimals.
    dataPre = HubDecimals(nDecimals);
    UpdateBhxj();
    if (m_pfullvc) m_pfullvc->UpdateXsflag(nDecimals);
    m_bpkvolflag = m_custom->m_bpkvolflag() != 0;
    if (bonlymmpflag) SetNeedsDisplay();
}

void DataFulltickComponent::showMmp2(int32_t nDecimals) {
    // The limit is not recalculated when the levels are cleared; it stays until the next
    // UpdateBhxj.
    m_mmpData.clear();
    dataPre = HubDecimals(nDecimals);
    if (m_pfullvc) m_pfullvc->UpdateXsflag(nDecimals);
    if (bonlymmpflag) SetNeedsDisplay();
}

void DataFulltickComponent::showTick(const std::vector<TickInfo>& ticks) {
    if (bonlymmpflag) return;
    // This requests the redraw before the new ticks are stored. The request only marks the view,
    // and the pass runs later, so it draws the new list.
    showTick2();
    m_tickData.assign(ticks.begin(), ticks.end());
}

void DataFulltickComponent::showTick2() {
    if (bonlymmpflag) return;
    for (int nTag = kTagFirstRow; nTag < kTagFirstRow + 10; ++nTag) {
        tk::CView* pArea = ViewWithTag(nTag);
        // The lookup can return the panel itself when its own tag matches, hence the test. Removed
        // areas do not come back, as only the constructor makes them.
        if (pArea != nullptr && pArea != this) pArea->RemoveFromSuperview();
    }
    m_tickData.clear();
    SetNeedsDisplay();
}

void DataFulltickComponent::showMmpQueue(const std::vector<int64_t>& entries,
                                         const mp_queue_ans& ans) {
    if (!bonlymmpQueue) return;
    // Only the fields listed here are taken over; the market and code of the answer are not
    // copied.
    m_Queueans.RefreshNum = ans.RefreshNum;
    m_Queueans.Buyp = ans.Buyp;
    m_Queueans.Sellp = ans.Sellp;
    m_Queueans.buy1num = ans.buy1num;
    m_Queueans.sell1num = ans.sell1num;
    m_mmpQueueData.assign(entries.begin(), entries.end());
    SetNeedsDisplay();
}

void DataFulltickComponent::clearMmpQueue() {
    if (!bonlymmpQueue) return;
    m_Queueans.RefreshNum = 0;
    m_Queueans.Buyp = m_Queueans.Sellp = 0;
    m_Queueans.buy1num = m_Queueans.sell1num = 0;
    m_mmpQueueData.clear();
    SetNeedsDisplay();
}

void DataFulltickComponent::UpdateXsflag(int32_t nDecimals) {
    // The comparison uses the corrected number: 7 is taken as 2, so with dataPre at 2 nothing
    // changes and the full tick window is not told either.
    const int32_t nSane = HubDecimals(nDecimals);
    if (nSane == dataPre) return;
    dataPre = nSane;
    if (!m_tickData.empty()) SetNeedsDisplay();
    if (m_pfullvc) m_pfullvc->UpdateXsflag(nDecimals);
}

// ---------------------------------------------------------------------------
// Texts.

std::string DataFulltickComponent::PriceText(double fPrice) const {
    // dataPre is public and can be set without a check, so it is corrected again here.
    return HubPriceText(fPrice, HubDecimals(dataPre));
}

std::string DataFulltickComponent::GetQHTickDescription(const TickInfo& tick, int16_t) {
    // Both amounts are widened to 64 bits so that their sum below cannot overflow.
    const int64_t nVolume = tick.nowVol;
    const int64_t nDif = tick.volinstock_dif;
    // The low 16 bits are read as a signed number, so 65535 becomes -1 and falls in the long
    // range.
    const int32_t nFlag = static_cast<int16_t>(static_cast<uint32_t>(tick.inOutFlag) & kLow16);
    const bool bLong = nFlag >= kLongLow && nFlag <= kLongHigh;
    const bool bShort = nFlag >= kShortLow && nFlag <= kShortHigh;
    const char* pszText = nullptr;
    // The order of the tests matters: a change equal to the whole volume, up or down, is settled
    // before the sign is looked at. Volume 10 with change 10 gives 双开, with -10 双平.
    if (nDif == nVolume)
        pszText = "双开";
    else if (nVolume + nDif == 0)
        pszText = "双平";
    else if (nDif == 0)
        pszText = bLong ? "多换" : (bShort ? "空换" : "换手");
    else if (nDif > 0)
        pszText = bLong ? "多开" : (bShort ? "空开" : "开仓");
    else
        pszText = bLong ? "空平" : (bShort ? "多平" : "平仓");
    return F(pszText);
}

std::string DataFulltickComponent::getTimeFromMinute(int32_t nMinute) {
    int32_t nHour = nMinute / kMinutesPerHour;
    // Just one day is taken off: 1500 gives 25 - 24 and "01:00", while 2880 gives "24:00".
    if (nMinute >= kMinutesPerDay) nHour -= kHoursPerDay;
    const int32_t nMin = nMinute - kMinutesPerHour * (nMinute / kMinutesPerHour);
    char sz[32];
    const bool bShortHour = nHour <= kSingleDigit;
    if (nMin == 0)
        std::snprintf(sz, sizeof(sz), bShortHour ? "0%i:00" : "%i:00", nHour);
    else if (nMin >= 1 && nMin <= kSingleDigit)
        std::snprintf(sz, sizeof(sz), bShortHour ? "0%i:0%i" : "%i:0%i", nHour, nMin);
    else
        std::snprintf(sz, sizeof(sz), bShortHour ? "0%i:%i" : "%i:%i", nHour, nMin);
    return sz;
}

std::string DataFulltickComponent::getTimeFromSecond(int64_t nSecond) {
    char sz[48];
    // Seconds are dropped, not rounded, and hours do not wrap at a day: 34259 gives "09:30" and
    // 90000 gives "25:00".
    std::snprintf(sz, sizeof(sz), "%02lli:%02lli",
                  static_cast<long long>(nSecond / kSecondsPerHour),
                  static_cast<long long>(nSecond % kSecondsPerHour / kSecondsPerMinute));
    return sz;
}

int16_t DataFulltickComponent::getMarketTypeFromSetCode(int16_t nSetcode) {
    const int nCount = static_cast<int>(sizeof(kMarketTypes) / sizeof(kMarketTypes[0]));
    return nSetcode >= 0 && nSetcode < nCount ? kMarketTypes[nSetcode] : kTypeOther;
}

void DataFulltickComponent::StrokeLine(tk::IDrawContext& ctx, double x1, double y1, double x2,
                                       double y2) {
    // Starting a new path drops any earlier one, so only this segment is stroked, with the colour
    // and width the context currently holds.
    ctx.BeginPath();
    ctx.MoveTo(x1, y1);
    ctx.LineTo(x2, y2);
    ctx.DrawPath(tk::kPathStroke);
}

std::string DataFulltickComponent::F(std::string_view text) {
    return zst::FOrKey(text);
}

// ---------------------------------------------------------------------------
// Tool tips.

void DataFulltickComponent::AutoRemoveToolTip() {
    tk::CView* pRow = ViewWithTag(kTagLimitRow);
    // The numbers only tell whether a registration exists; the removal then clears every tip of
    // that view. Resetting them to -1 makes a second call do nothing.
    if (nbhxjtip1 >= 0 && pRow != nullptr) pRow->RemoveAllToolTips();
    if (nbhxjtip2 >= 0 && pRow != nullptr) {
        if (tk::CView* pVolume = pRow->ViewWithTag(kTagLimitVolume)) pVolume->RemoveAllToolTips();
    }
    nbhxjtip1 = nbhxjtip2 = -1;
}

std::string DataFulltickComponent::ToolTipText(tk::CView*, int, tk::CPoint, void*) {
    // The text is read when the tip is asked for, so a changed tip needs no new registration.
    return m_strbhxjtip;
}

// ---------------------------------------------------------------------------
// Colours and metrics.

std::optional<tk::CColor> DataFulltickComponent::Colour(int nId) const {
    return m_ColourInfo->GetColour(static_cast<ColourInfo::ColourId>(nId));
}

std::optional<tk::CColor> DataFulltickComponent::UpDown(int32_t nFlag) const {
    return m_ColourInfo->GetUpDownColor("GGKPanKou_PriceColor", nFlag);
}

std::optional<tk::CColor> DataFulltickComponent::PriceColour(double fPrice) const {
    const double fClose = closep;
    // Flag 0 is above the previous close, 1 below and 2 equal. The comparison is exact against a
    // float widened to double, so prices should come from floats too: the double 10.01 does not
    // equal the float 10.01.
    return UpDown(fPrice > fClose ? 0 : (fPrice < fClose ? 1 : 2));
}

float DataFulltickComponent::FontSize() const {
    return m_PosInfo->GGKPanKou_Font();
}

bool DataFulltickComponent::FontBold() const {
    return static_cast<int>(m_PosInfo->GGKPanKou_FontBold()) != 0;
}

float DataFulltickComponent::Edge() const {
    return m_PosInfo->GGKPanKou_Edge();
}

float DataFulltickComponent::SpanLine() const {
    return m_PosInfo->GGKPanKou_MMPSpanLine();
}

float DataFulltickComponent::IosVersion() const {
    return m_custom->fiosversion();
}

bool DataFulltickComponent::IsHsj() const {
    return m_appDelegate != nullptr && m_appDelegate->IsHsjSc(mySetcode);
}
