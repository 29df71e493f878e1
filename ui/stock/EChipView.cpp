/*
 * Computes how traded volume is spread over prices up to a chosen bar and paints it as horizontal
 * rows beside the chart. ShowChipInfo2 records what the chart shows and either calls Start or
 * parks the request while a run is under way; Start decides whether a worker thread is needed. The
 * worker fills a Result of its own, which is posted to the main thread, where OnCalcResult moves
 * it into the members ending in _show that painting mainly reads. After that the parked request
 * gets its turn. calccondition guards the running flag and the parked request, mapcon the shown
 * maps and key arrays.
 */
#include "ui/stock/EChipView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "formula/FormulaTypes.h"
#include "platform/ui/RunLoop.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"
#include "ui/widgets/NSLabel.h"

namespace {

// A volume or price below this counts as zero; RowLoop also uses it as the tolerance when it
// compares two prices.
constexpr double kVolEps = 0.00001;
// Rows closer together than this on the screen are candidates for thinning, see ThinningStep.
constexpr float kRowSpacing = 1.5f;
constexpr float kLineWidth = 0.5f;
constexpr double kFontSize = 11;
// Height of the touch areas behind the buttons and the segment; it does not depend on the height
// of the pictures.
constexpr double kButtonAreaHeight = 40;
// Upper bound for a row of the text panel. SetFrame, DrawPanel1 and DrawLegend each apply it, and
// the segment lines up with its row because SetFrame and DrawPanel1 use the same formula.
constexpr double kPanelRowMax = 30;

double Marker() {
    return static_cast<double>(FmlInvalidValue());
}
// Tests for NaN as well as for the marker, because a comparison with != is true for any NaN and
// would let it pass as a number.
bool IsNumber(double f) {
    return !std::isnan(f) && f != Marker();
}
bool IsNumber(float f) {
    return FmlIsValid(f);
}

// Drops the sign, since a window is named by +N (older than N periods) or -N (the last N) and both
// use the same slot. Returns 1 to 6, so -20 gives 3; 0 and any other length give -1, which callers
// must check before they use it as an index.
int32_t WindowIndex(int32_t nPeriod) {
    const int32_t n = nPeriod < 0 ? -nPeriod : nPeriod;
    for (size_t i = 0; i < EChipView::kWindows.size(); ++i)
        if (EChipView::kWindows[i] == n) return static_cast<int32_t>(i) + 1;
    return -1;
}

// Expects a value already multiplied by 100: a share of 0.4567 is passed as 45.67 and printed as
// "45.7%".
std::string Percent(double f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f%%", f);
    return buf;
}

// A price's key: its value in units of the last decimal, rounded.
double KeyScale(int32_t nDecimals) {
    return std::pow(10.0, HubDecimals(nDecimals));
}
// Rounding lets prices that differ by float noise share one key: 15.63 is not exact as a float,
// but times 100 it rounds to 1563. The scale is a parameter so that the worker computes the power
// once and not for each record.
int64_t ScaledKey(double fPrice, double fScale) {
    return std::llround(fPrice * fScale);
}

tk::CFontDesc Font(double fSize = kFontSize) {
    return QimNSFont::qimFontOfSize(fSize, false);
}

}  // namespace

// Everything the worker needs, copied on the main thread, so that it reads neither the view nor
// the chart's data while the chart goes on changing.
struct EChipView::Job {
    // kNothing repaints what is already shown, kShowOnly takes over the new price range but keeps
    // the maps, and kCalc runs the worker.
    enum class Kind { kNothing, kShowOnly, kCalc };
    Kind kind = Kind::kNothing;
    ChipCalcInput input;
    // Set when the source already holds the lines for this bar: the worker then takes them from
    // reuse, and input stays empty.
    bool bReuse = false;
    std::vector<zb_Unit> reuse;
    // Shared ownership keeps the flag alive for a worker that is still running after the source
    // has let go of it.
    std::shared_ptr<std::atomic<bool>> pStop;
    int32_t nMode = 1;
    int32_t nDecimals = 2;
    // The raw bounds limit the search for the fullest price. The worker tests fMin and fMax for
    // validity alone: an invalid one leaves every sum empty.
    float fClose = 0, fCross = 0, fRawMin = 0, fRawMax = 0, fMin = 0, fMax = 0;
    // False when Start has already had the source renew its range for an unchanged request, so
    // that OnCalcResult does not do it a second time.
    bool bAskRange = false;
};

// The working results of one calculation: the worker's own, so no lock.
struct EChipView::Result {
    Job::Kind kind = Job::Kind::kNothing;
    bool bReuse = false;
    bool bAskRange = false;
    int32_t nMode = 1;
    ChipCalcOutput chips;
    ChipMap m_chipmap, m_chipmap_5, m_chipmap_10, m_chipmap_20, m_chipmap_30, m_chipmap_60,
        m_chipmap_100;
    KeyArray m_chipmax_pricearr, m_chipmax_pricearr_5, m_chipmax_pricearr_10, m_chipmax_pricearr_20,
        m_chipmax_pricearr_30, m_chipmax_pricearr_60, m_chipmax_pricearr_100;
    double m_fvolsum = 0;
    float m_fhlbl = 0, m_fcrosshlbl = 0;
    // The largest volume found at one price of the whole distribution. It becomes the scale of the
    // drawing: a row with this volume spans the full width.
    double fmaxvol = Marker();
    float fmaxvol_price = 0;
    float m_middle_price = FmlInvalidValue();
    float m_f90_minprice = FmlInvalidValue(), m_f90_maxprice = FmlInvalidValue();
    float m_f70_minprice = FmlInvalidValue(), m_f70_maxprice = FmlInvalidValue();
    // Mode 2: the volume older than N periods; mode 3: of the last N.
    double m_finvol_5 = 0, m_finvol_10 = 0, m_finvol_20 = 0, m_finvol_30 = 0, m_finvol_60 = 0,
           m_finvol_100 = 0;
    double m_foutvol_5 = 0, m_foutvol_10 = 0, m_foutvol_20 = 0, m_foutvol_30 = 0, m_foutvol_60 = 0,
           m_foutvol_100 = 0;

    // By number: 0 the whole distribution, 1 ... 6 the windows 5 ... 100.
    ChipMap& Map(size_t i) {
        // The order has to follow kWindows, because WindowIndex returns a position in that array
        // plus one.
        static constexpr std::array<ChipMap Result::*, 7> kMaps = {
            &Result::m_chipmap,    &Result::m_chipmap_5,  &Result::m_chipmap_10,
            &Result::m_chipmap_20, &Result::m_chipmap_30, &Result::m_chipmap_60,
            &Result::m_chipmap_100};
        return this->*kMaps[i];
    }
    KeyArray& Keys(size_t i) {
        static constexpr std::array<KeyArray Result::*, 7> kKeys = {
            &Result::m_chipmax_pricearr,    &Result::m_chipmax_pricearr_5,
            &Result::m_chipmax_pricearr_10, &Result::m_chipmax_pricearr_20,
            &Result::m_chipmax_pricearr_30, &Result::m_chipmax_pricearr_60,
            &Result::m_chipmax_pricearr_100};
        return this->*kKeys[i];
    }
    // Window 1 ... 6 (5 ... 100 periods).
    double& InVol(size_t i) {
        static constexpr std::array<double Result::*, 6> kIn = {
            &Result::m_finvol_5,  &Result::m_finvol_10, &Result::m_finvol_20,
            &Result::m_finvol_30, &Result::m_finvol_60, &Result::m_finvol_100};
        // Windows count from 1 and the array from 0. Number 0, the whole distribution, has no
        // entry here, and i - 1 would wrap to a huge index.
        return this->*kIn[i - 1];
    }
    double& OutVol(size_t i) {
        static constexpr std::array<double Result::*, 6> kOut = {
            &Result::m_foutvol_5,  &Result::m_foutvol_10, &Result::m_foutvol_20,
            &Result::m_foutvol_30, &Result::m_foutvol_60, &Result::m_foutvol_100};
        return this->*kOut[i - 1];
    }
    // The volume of a key, as the float the sums read, 0 when absent: in the
    // whole distribution, and in the window of |nPeriod| (0 for another).
    float GetMapValue(int64_t nKey) const { return Lookup(m_chipmap, nKey); }
    float GetMapValue2(int64_t nKey, int32_t nPeriod) {
        const int32_t i = WindowIndex(nPeriod);
        return i < 0 ? 0.0f : Lookup(Map(static_cast<size_t>(i)), nKey);
    }
    static float Lookup(const ChipMap& m, int64_t nKey) {
        auto it = m.find(nKey);
        return it == m.end() ? 0.0f : static_cast<float>(it->second);
    }
};

int64_t EChipView::PriceKey(double fPrice, int32_t nDecimals) {
    return ScaledKey(fPrice, KeyScale(nDecimals));
}

double EChipView::KeyPrice(int64_t nKey, int32_t nDecimals) {
    return static_cast<double>(nKey) / std::pow(10.0, HubDecimals(nDecimals));
}

// Top of the axis label n, measured with a sample text of height h. Label 0 sits at -h/2 - 4,
// labels 1 to 7 end exactly at their line (n units minus h), and later ones are lifted by h/2 +
// 16. With h = 14 and a unit of 50, n = 0 gives -11, n = 2 gives 86 and n = 8 gives 377.
float ChartAxisLabelTop(int32_t n, double fPerUnitHeight, float fIosVersion) {
    const tk::CFontDesc font = Font();
    const double h = QimNSString::sizeWithMyFont("15.63", &font, fIosVersion).height;
    const double e = -h / 2;
    if (n == 0) return static_cast<float>(e - 4);
    if (n <= 7) return static_cast<float>(e + n * fPerUnitHeight - h / 2);
    return static_cast<float>(e + n * fPerUnitHeight - 16);
}

// Creates the pictures, five buttons, two label areas and the band segment, but does not arrange
// them: SetFrame does that. The hub may be null; the settings then keep their defaults and there
// are no pictures.
EChipView::EChipView(const tk::CRect& frame, std::shared_ptr<EQimGetData> getdata,
                     QIMCoreSDKDelegateios* pHub, bool bHeriflag)
    : QimNSView(frame), m_getdata(std::move(getdata)), m_pHub(pHub), m_bheriflag(bHeriflag) {
    if (m_pHub != nullptr) m_custom = m_pHub->GetCustomSetting();
    if (m_custom) {
        m_bbrkf = m_custom->bbrkfflag() != 0;
        m_fIos = m_custom->fiosversion();
    }
    auto Img = [this](const char* pszName) -> tk::TRef<tk::CImage> {
        return m_pHub != nullptr ? m_pHub->GetQimSkinImg2("QimCore", pszName) : nullptr;
    };
    pimage1_normal = Img("ChipView1_Normal");
    pimage2_normal = Img("ChipView2_Normal");
    pimage3_normal = Img("ChipView3_Normal");
    pimage1_high = Img("ChipView1_High");
    pimage2_high = Img("ChipView2_High");
    pimage3_high = Img("ChipView3_High");
    phelp_normal = Img("ChipView_Help");
    pclose_normal = Img("chip_close");
    // The second name is a fallback for skins without the first picture. It has to come before the
    // sizes are taken below.
    if (!pclose_normal) pclose_normal = Img("sclose");
    auto SizeOf = [](const tk::TRef<tk::CImage>& p) { return p ? p->Size() : tk::CSize(); };
    // Slots 0 to 2 belong to the mode buttons, 3 to help, 4 to the segment (filled further down)
    // and 5 to close. SetFrame reads them under names one higher, s1 to s6. A picture that was not
    // found counts as an empty size, so the layout still works out.
    m_size[0] = SizeOf(pimage1_normal);
    m_size[1] = SizeOf(pimage2_normal);
    m_size[2] = SizeOf(pimage3_normal);
    m_size[3] = m_bbrkf ? tk::CSize() : SizeOf(phelp_normal);
    m_size[5] = SizeOf(pclose_normal);

    // The handlers hold a weak reference, because the view owns the buttons that own the handlers;
    // a strong one would form a ring that keeps them all alive.
    tk::TWeakRef<EChipView> weak(this);
    struct Button {
        tk::TRef<QimNSView>* pBack;
        tk::TRef<QimNSImageView>* pView;
        const tk::TRef<tk::CImage>* pImage;
        void (EChipView::*pAction)();
    };
    // The order must match BackView and ButtonView: three modes, help, close. The tags follow from
    // it as well, 1101 to 1105 for the areas and 101 to 105 for the pictures.
    const std::array<Button, 5> buttons = {{
        {&chipbackview1, &m_chipview1, &pimage1_normal, &EChipView::OnChipView1},
        {&chipbackview2, &m_chipview2, &pimage2_normal, &EChipView::OnChipView2},
        {&chipbackview3, &m_chipview3, &pimage3_normal, &EChipView::OnChipView3},
        {&m_chiphelpbackview, &m_helpview, &phelp_normal, &EChipView::OnChipViewHelp},
        {&m_chipclosebackview, &m_closeview, &pclose_normal, &EChipView::OnChipViewClose},
    }};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        // The action is copied out of the table, which is gone once the constructor returns. The
        // strong reference taken at the tap keeps the view alive until the action has finished.
        auto Act = [weak, pAction = b.pAction](tk::CView*) {
            if (tk::TRef<EChipView> p = weak.Get()) (p.get()->*pAction)();
        };
        tk::TRef<QimNSView>& back = *b.pBack;
        back = tk::MakeRef<QimNSView>();
        back->ntag = 1101 + static_cast<int>(i);
        back->setUserInteractionEnabled(true);
        // The area behind a picture gets the same action as the picture, so a tap that misses a
        // small picture still counts.
        back->initWithTarget(this, Act);
        AddSubview(back);
        tk::TRef<QimNSImageView>& view = *b.pView;
        view = tk::MakeRef<QimNSImageView>();
        view->SetImage(b.pImage->get());
        view->SetTag(101 + static_cast<int>(i));
        view->setUserInteractionEnabled(true);
        view->initWithTarget(this, Act);
        AddSubview(view);
    }

    auto Label = [this, &weak](const tk::CRect& r, int nTag, void (EChipView::*pAction)()) {
        auto p = tk::MakeRef<NSLabelEx>(r);
        p->SetTag(nTag);
        p->setUserInteractionEnabled(true);
        p->initWithTarget(this, [weak, pAction](tk::CView*) {
            if (tk::TRef<EChipView> pView = weak.Get()) (pView.get()->*pAction)();
        });
        AddSubview(p);
        return p;
    };
    // These areas enlarge the two halves of the segment for touch. The frames given here are
    // replaced by the first SetFrame with a height other than zero.
    m_90backLabel = Label(tk::CRect(0, 0, 100, 20), 8809, &EChipView::OnSel90);
    m_70backLabel = Label(tk::CRect(100, 0, 100, 20), 8807, &EChipView::OnSel70);

    m_chipseg =
        tk::MakeRef<EFxtSegment>(tk::CRect(), false, std::vector<std::string>{"90%筹码", "70%筹码"},
                                 m_getdata, 0, 1, false, false, m_pHub);
    m_chipseg->m_delegate.Set(this);
    // Hidden at first; SetStripAlpha or SetFrame shows it when the mode calls for it.
    m_chipseg->SetAlpha(0);
    if (m_getdata)
        m_chipseg->setBackgroundColors(
            EQimGetData::GetNSColor(m_getdata->Colorcfg().CMFB_BackColor));
    m_size[4] = SizeOf(Img("chip_l_unsel"));
    m_chipseg->SetSegWidth(static_cast<int32_t>(m_size[4].width));
    m_chipseg->bfillresetflag = true;
    m_chipseg->SetFontSize(static_cast<int32_t>(kFontSize));
    m_chipseg->SetCheckMode(kCheckPicture);
    AddSubview(m_chipseg);
}

EChipView::~EChipView() {
    CMutexLock lock(mapcon);
    // Runs up to and including kWindows.size(): map 0 is the whole distribution and the windows
    // take 1 to 6.
    for (size_t i = 0; i <= kWindows.size(); ++i)
        ShownMap(i).clear();
}

// Callers hold mapcon. The cast removes just the const that the forwarding call added, since the
// object itself is not const here.
EChipView::ChipMap& EChipView::ShownMap(size_t i) {
    return const_cast<ChipMap&>(static_cast<const EChipView&>(*this).ShownMap(i));
}

// Numbered like Result::Map, which lets CopyToShown move slot i to slot i.
const EChipView::ChipMap& EChipView::ShownMap(size_t i) const {
    static constexpr std::array<ChipMap EChipView::*, 7> kMaps = {
        &EChipView::m_chipmap_show,    &EChipView::m_chipmap_5_show,  &EChipView::m_chipmap_10_show,
        &EChipView::m_chipmap_20_show, &EChipView::m_chipmap_30_show, &EChipView::m_chipmap_60_show,
        &EChipView::m_chipmap_100_show};
    return this->*kMaps[i];
}

EChipView::KeyArray& EChipView::ShownKeyArray(size_t i) {
    return const_cast<KeyArray&>(static_cast<const EChipView&>(*this).ShownKeyArray(i));
}

const EChipView::KeyArray& EChipView::ShownKeyArray(size_t i) const {
    static constexpr std::array<KeyArray EChipView::*, 7> kKeys = {
        &EChipView::m_chipmax_pricearr_show,    &EChipView::m_chipmax_pricearr_5_show,
        &EChipView::m_chipmax_pricearr_10_show, &EChipView::m_chipmax_pricearr_20_show,
        &EChipView::m_chipmax_pricearr_30_show, &EChipView::m_chipmax_pricearr_60_show,
        &EChipView::m_chipmax_pricearr_100_show};
    return this->*kKeys[i];
}

// Takes 0 to 4 without a check, in the order of the constructor's table. The reference can be
// changed although the method is const, because the view belongs to the reference held and not to
// this object's own state.
QimNSView& EChipView::BackView(size_t i) const {
    static constexpr std::array<tk::TRef<QimNSView> EChipView::*, 5> kBacks = {
        &EChipView::chipbackview1, &EChipView::chipbackview2, &EChipView::chipbackview3,
        &EChipView::m_chiphelpbackview, &EChipView::m_chipclosebackview};
    return *(this->*kBacks[i]);
}

QimNSImageView& EChipView::ButtonView(size_t i) const {
    static constexpr std::array<tk::TRef<QimNSImageView> EChipView::*, 5> kViews = {
        &EChipView::m_chipview1, &EChipView::m_chipview2, &EChipView::m_chipview3,
        &EChipView::m_helpview, &EChipView::m_closeview};
    return *(this->*kViews[i]);
}

// k counts from 1 like the modes, so mode 1 gives view 0. A k of 0 would wrap to a huge index.
QimNSImageView* EChipView::ModeImage(int32_t k) const {
    return &ButtonView(static_cast<size_t>(k - 1));
}

// True from the moment a request is claimed, before any thread exists, until OnCalcResult or an
// early exit clears the flag.
bool EChipView::IsCalculating() {
    CMutexLock lock(calccondition);
    return m_bcalcflag;
}

bool EChipView::HasWaitingRequest() {
    CMutexLock lock(calccondition);
    return m_queuearr.has_value();
}

// Takes 0 for the whole distribution or a window length of either sign, and returns null for
// another length or before there is a result. The caller gets a shared pointer, so it can walk the
// keys without the lock even if a new result replaces the array meanwhile.
EChipView::KeyArray EChipView::ShownKeys(int32_t nWindow) const {
    const int32_t i = nWindow == 0 ? 0 : WindowIndex(nWindow);
    if (i < 0) return nullptr;
    CMutexLock lock(mapcon);
    return ShownKeyArray(static_cast<size_t>(i));
}

// Takes the lock for each lookup, so painting never holds it over a whole loop. A key that is
// absent reads as 0, which the drawing loops skip.
float EChipView::GetMapValue3(int64_t nKey) const {
    CMutexLock lock(mapcon);
    auto it = m_chipmap_show.find(nKey);
    return it == m_chipmap_show.end() ? 0.0f : static_cast<float>(it->second);
}

// The sign of nPeriod plays no part: modes 2 and 3 share the six window maps, and the mode of the
// last result decides what they hold.
float EChipView::GetMapValue4(int64_t nKey, int32_t nPeriod) const {
    const int32_t i = WindowIndex(nPeriod);
    if (i < 0) return 0.0f;
    CMutexLock lock(mapcon);
    const ChipMap& m = ShownMap(static_cast<size_t>(i));
    auto it = m.find(nKey);
    return it == m.end() ? 0.0f : static_cast<float>(it->second);
}

int32_t EChipView::Decimals() const {
    return m_pparent != nullptr ? HubDecimals(m_pparent->ChipSource().GetXsFlag()) : 2;
}

// --- Requests -----------------------------------------------------------------

void EChipView::ShowChipInfo2(int32_t nIndex) {
    if (m_pparent == nullptr || m_chipdelegate == nullptr || nIndex < 0) return;
    // Nothing is computed for an invisible chart or panel. The parked request goes too, or it
    // would run later for a state nobody saw.
    if (m_pparent->ChartAlpha() == 0 || Alpha() == 0) {
        CMutexLock lock(calccondition);
        m_queuearr.reset();
        return;
    }
    QimChipSource& src = m_chipdelegate->ChipSource();
    if (src.IsPanningFlag()) return;
    // nIndex counts from the first visible bar: with m_LeftNum = 100, index 5 means bar 105 of the
    // series.
    const int32_t nBar = src.m_LeftNum + nIndex;
    if (nBar < 0 || nBar >= static_cast<int32_t>(src.m_AnalyseData.size())) return;
    src.GetChipAnalyseData_queue(nIndex, src.m_LeftNum);
    // Keeps the chart's state as it is now. If the request has to wait, OnProcessNext compares
    // these values with the chart to see whether it still applies.
    Request req;
    req.fMax = src.GetChipMaxPrice_Cur();
    req.fMin = src.GetChipMinPrice_Cur();
    req.fMaxTot = src.GetChipMaxPrice();
    req.fMinTot = src.GetChipMinPrice();
    req.nPeriod = src.periodIndex;
    req.nMulnum = src.m_nmulnum;
    req.fClose = src.m_AnalyseData[static_cast<size_t>(nBar)].closep;
    const float fCross = src.GetCrossPrice();
    // Without a cross-hair price (zero or negative) the close stands in, so both profit ratios
    // then come out equal.
    req.fCross = fCross >= kVolEps ? fCross : req.fClose;
    req.nChipIndex = nIndex;
    req.nLeft = src.m_LeftNum;
    {
        CMutexLock lock(calccondition);
        if (m_bcalcflag) {
            // There is one slot, so a newer request overwrites the one waiting. Of three cursor
            // moves during a run, the last one is computed next and the two before it are dropped.
            m_queuearr = req;
            return;
        }
        // Set under the same lock as the test above, which makes test and claim one step.
        m_bcalcflag = true;
    }
    Start(req);
}

// Takes the parked request once the previous result has been handled. While the chart is panning
// or invisible it returns early and leaves the request in its slot.
void EChipView::OnProcessNext() {
    if (m_pparent == nullptr || m_chipdelegate == nullptr) return;
    QimChipSource& src = m_chipdelegate->ChipSource();
    if (src.IsPanningFlag() || m_pparent->ChartAlpha() == 0) return;
    Request req;
    {
        CMutexLock lock(calccondition);
        // Tested again because this call was posted: ShowChipInfo2 may have started a new run in
        // between, and that run will post this method again.
        if (m_bcalcflag || !m_queuearr) return;
        req = *m_queuearr;
        m_queuearr.reset();
        m_bcalcflag = true;
    }
    // The chart may have moved while the request waited. Period, first bar and cursor must be
    // unchanged, and for periods 8 and 9 the multiplier too. A request with left bar 100 and index
    // 5 runs only if the cursor is still 105.
    const bool bFits = req.nPeriod == src.periodIndex &&
                       ((req.nPeriod != 8 && req.nPeriod != 9) || req.nMulnum == src.m_nmulnum) &&
                       req.nLeft == src.m_LeftNum && req.nLeft + req.nChipIndex == src.GetCursor();
    if (!bFits) {
        CMutexLock lock(calccondition);
        // The claim made above has to be given back, otherwise every later request would be parked
        // and none would start.
        m_bcalcflag = false;
        return;
    }
    Start(req);
}

// The band segment belongs to mode 1, the one mode for which bands are computed, and it stays
// hidden while IsFtMaxFlag2 is set.
void EChipView::SetStripAlpha() {
    const bool bMax = m_pparent != nullptr && m_pparent->ChipSource().IsFtMaxFlag2();
    m_chipseg->SetAlpha(bMax ? 0 : (m_nchiptype == 1 ? 1 : 0));
}

// The caller has set m_bcalcflag. Each way out must end that claim: the early return clears it
// here, and the others post a Result whose handling clears it.
void EChipView::Start(const Request& req) {
    m_nchipindex = req.nChipIndex;
    SetStripAlpha();
    m_maxprice = req.fMax;
    m_minprice = req.fMin;
    m_maxprice_tot = req.fMaxTot;
    m_minprice_tot = req.fMinTot;
    m_rawmaxprice = req.fMax;
    m_rawminprice = req.fMin;
    m_fclosep = req.fClose;
    m_fcrossprice = req.fCross;
    QimChipSource& src = m_chipdelegate->ChipSource();
    if (src.GetChipAnalyseData() < 1) {
        CMutexLock lock(calccondition);
        m_bcalcflag = false;
        return;
    }

    // What the worker would read of the chart, taken here.
    auto job = std::make_shared<Job>();
    const int32_t c = req.nChipIndex;
    const int32_t l = req.nLeft;
    const int32_t n = static_cast<int32_t>(src.m_AnalyseData.size());
    const int32_t t = c + l;
    // With no bar chosen, hidden or switched-off chips, or an index past the end, no worker
    // starts, but an empty Result still goes round so that the claim is released.
    if (c == -1 || src.m_bhideflag() || !src.IsChipFlag() || n <= 0 || t >= n) {
        job->kind = Job::Kind::kNothing;
    } else {
        const int32_t D1 = src.m_AnalyseData[0].date;
        const int32_t D2 = src.m_AnalyseData[static_cast<size_t>(t)].date;
        const std::string code = src.currInfo.gpcode.value_or("");
        // Compares everything the result depends on with the last calculated request. The floats
        // are compared exactly, as they are stored copies of earlier inputs. Moving just the
        // cross-hair price is enough for a new run, since the profit ratio at that price changes
        // with it.
        const bool bSame = m_nlastchiptype == m_nchiptype && m_nlastchipindex == D2 &&
                           m_nlastchipstartindex == D1 && m_nlastdatacount == n &&
                           code == m_lastcode && m_nlastperiod == src.periodIndex &&
                           m_nlastfqflag == src.fqFlag && m_flastcrossprice == m_fcrossprice &&
                           m_flastmaxprice == m_maxprice && m_flastminprice == m_minprice &&
                           m_flastcloseprice == m_fclosep;
        job->kind = Job::Kind::kCalc;
        job->bAskRange = !bSame;
        if (bSame) {
            src.calIt3();
            src.CalcMaxMin();
            // An unchanged request can keep its maps as long as the fullest price lies inside the
            // range. Outside it the scale of the rows no longer fits, and the distribution is
            // calculated again.
            if (m_fmaxvol_price >= m_minprice && m_fmaxvol_price <= m_maxprice)
                job->kind = Job::Kind::kShowOnly;
        }
        if (job->kind == Job::Kind::kCalc) {
            // Recorded when the run starts, not when it ends. ClearShown and a SetFrame with
            // height zero reset these values to force a new calculation.
            m_nlastchipstartindex = D1;
            m_nlastchipindex = D2;
            m_nlastchiptype = m_nchiptype;
            m_nlastdatacount = n;
            m_lastcode = code;
            m_nlastperiod = src.periodIndex;
            m_nlastfqflag = src.fqFlag;
            m_flastcrossprice = m_fcrossprice;
            m_flastmaxprice = m_maxprice;
            m_flastminprice = m_minprice;
            m_flastcloseprice = m_fclosep;
            // Invalid until the result arrives. DrawPeriod tests it and paints no window areas
            // meanwhile, so a mode just chosen does not show the maps of the one before.
            m_fmaxvol = Marker();
            if (src.ChipsAvailable() && src.ChipsCurrent(c, l)) {
                job->bReuse = true;
                // A copy, because the source keeps its lines and may change them while the worker
                // reads.
                job->reuse = src.m_ChipData;
            } else {
                job->input = src.MakeCalcInput(c, l);
            }
            job->pStop = src.HideFlag();
            job->nMode = m_nchiptype;
            job->nDecimals = src.GetXsFlag();
            job->fClose = m_fclosep;
            job->fCross = m_fcrossprice;
            job->fRawMin = m_rawminprice;
            job->fRawMax = m_rawmaxprice;
            job->fMin = m_minprice;
            job->fMax = m_maxprice;
            ++m_nCalcCount;
        }
    }

    // The weak reference is resolved on the main thread, inside the posted call. If the panel has
    // gone by then, the result is simply dropped.
    tk::TWeakRef<EChipView> weak(this);
    auto Deliver = [weak](std::shared_ptr<Result> r) {
        tk::CRunLoop::PostToMain([weak, r] {
            if (tk::TRef<EChipView> p = weak.Get()) p->OnCalcResult(r);
        });
    };
    if (job->kind != Job::Kind::kCalc) {
        auto r = std::make_shared<Result>();
        r->kind = job->kind;
        // Posted even though nothing was computed, so OnCalcResult runs from the run loop in every
        // case and never inside the caller of Start.
        Deliver(std::move(r));
        return;
    }
    // The thread is detached and nobody waits for it, so it may outlive the view. It owns the job
    // and holds a weak reference, and OnCalc2 gets no pointer to the view.
    std::thread([job, Deliver] {
        auto r = std::make_shared<Result>();
        OnCalc2(*job, r.get());
        Deliver(std::move(r));
    }).detach();
}

// --- The worker ---------------------------------------------------------------

void EChipView::OnCalc2(Job& job, Result* pR) {
    pR->kind = job.kind;
    pR->bReuse = job.bReuse;
    pR->bAskRange = job.bAskRange;
    pR->nMode = job.nMode;
    const std::atomic<bool>* pStop = job.pStop.get();
    // Relaxed order is enough, as the flag announces no other data. A stopped run still delivers
    // what it has, which is how the running claim gets released.
    auto Stopped = [pStop] { return pStop != nullptr && pStop->load(std::memory_order_relaxed); };
    if (job.bReuse) {
        pR->chips.lines = std::move(job.reuse);
        pR->chips.nChipXs = job.nDecimals;
    } else {
        QimChipSource::Compute(job.input, &pR->chips, pStop);
    }
    const std::vector<zb_Unit>& lines = pR->chips.lines;
    const int32_t d = job.nDecimals;

    // Every record's price, volume and key once, line after line, for the
    // seven passes below.
    struct Chip {
        float p;
        double v;
        int64_t k;
    };
    size_t nChips = 0;
    for (const zb_Unit& line : lines)
        nChips += line.zbarr().size();
    std::vector<Chip> chips;
    chips.reserve(nChips);
    // Has one entry more than there are lines, so the records of line j run from first[j] up to,
    // but not including, first[j + 1]. Lines with 3, 0 and 2 records give 0, 3, 3, 5.
    std::vector<size_t> first(lines.size() + 1, 0);
    const double fScale = KeyScale(d);
    int64_t kMin = 0, kMax = -1;
    for (size_t j = 0; j < lines.size(); ++j) {
        first[j] = chips.size();
        for (const zbRecord& rec : lines[j].zbarr()) {
            const float p = rec.ChipPrice();
            const int64_t k = ScaledKey(p, fScale);
            // The first record sets both bounds, whatever the starting values are.
            if (chips.empty() || k < kMin) kMin = k;
            if (chips.empty() || k > kMax) kMax = k;
            chips.push_back({p, rec.ChipVolume(), k});
        }
    }
    first[lines.size()] = chips.size();
    // A window's sums go into a flat row of the keys between the lowest and
    // the highest (a day's prices span a few thousand units at most), made
    // into the sorted map once; a wider span sums in the map itself.
    constexpr int64_t kDenseKeys = int64_t{1} << 16;
    // Prices from 12.00 to 18.50 with two decimals give the keys 1200 to 1850, a row of 651 sums.
    const bool bDense = !chips.empty() && kMax - kMin < kDenseKeys;
    std::vector<double> acc(bDense ? static_cast<size_t>(kMax - kMin + 1) : 0, 0.0);
    // Marks the keys that occurred. A sum of 0 would not tell them apart, since a record without
    // volume still enters its key.
    std::vector<uint8_t> seen(acc.size(), 0);

    // Sums one window: 0 takes all lines, +N those older than the last N, -N the last N. If the
    // run was stopped before it begins, the window's key array stays null.
    auto CalcData = [&](int32_t w) {
        if (Stopped()) return;
        const int32_t nIdx = w == 0 ? 0 : WindowIndex(w);
        ChipMap& map = pR->Map(static_cast<size_t>(nIdx));
        const int32_t n = static_cast<int32_t>(lines.size());
        const int32_t nFirst = w < 0 ? std::max(n + w, 0) : 0;
        const int32_t nLast = n - 1 - std::max(w, 0);
        double S = 0, Sc = 0, Sx = 0;
        double fBig = Marker();
        float fBigPrice = 0;
        for (int32_t j = nFirst; j <= nLast; ++j) {
            if (!IsNumber(job.fMin) || !IsNumber(job.fMax) || Stopped()) break;
            const size_t nEnd = first[static_cast<size_t>(j) + 1];
            for (size_t i = first[static_cast<size_t>(j)]; i < nEnd; ++i) {
                const Chip& c = chips[i];
                const float p = c.p;
                const double v = c.v;
                // Volume at or below the close and at or below the cross-hair price, that is, the
                // part bought no higher than each. Divided by the total they become the profit
                // ratios.
                if (w == 0) {
                    if (p <= job.fClose) Sc += v;
                    if (p <= job.fCross) Sx += v;
                }
                // The sum so far as the map's float reads it, plus the record.
                double* pSum = nullptr;
                double fOld;
                if (bDense) {
                    const auto nAt = static_cast<size_t>(c.k - kMin);
                    seen[nAt] = 1;
                    pSum = &acc[nAt];
                    // Narrowed to float before the addition because the map branch reads its sums
                    // as floats too. Keeping full double precision here would make the two
                    // branches give different results.
                    fOld = static_cast<float>(*pSum);
                } else {
                    fOld = w == 0 ? pR->GetMapValue(c.k) : pR->GetMapValue2(c.k, w);
                }
                const double fNew = fOld + v;
                if (pSum != nullptr)
                    *pSum = fNew;
                else
                    map[c.k] = fNew;
                // The first price inside the raw range is taken whatever its volume. After that a
                // sum must be strictly larger, so on a tie the price that got there first stays.
                if (p >= job.fRawMin && p <= job.fRawMax && (!IsNumber(fBig) || fNew > fBig)) {
                    fBig = fNew;
                    fBigPrice = p;
                }
                S += v;
            }
        }
        if (bDense) {
            // Walking upward yields ascending keys, so each insertion at the end of the map is
            // cheap. The row is zeroed on the way because the next window uses it again.
            for (size_t i = 0; i < acc.size(); ++i) {
                if (!seen[i]) continue;
                map.emplace_hint(map.end(), kMin + static_cast<int64_t>(i), acc[i]);
                acc[i] = 0;
                seen[i] = 0;
            }
        }
        if (w > 0) pR->InVol(static_cast<size_t>(nIdx)) = S;
        if (w < 0) pR->OutVol(static_cast<size_t>(nIdx)) = S;
        if (w == 0) {
            // The test avoids dividing by an empty total. With 300 of 1200 at or below the close
            // the ratio is 0.25.
            pR->m_fhlbl = S < kVolEps ? 0.0f : static_cast<float>(Sc / S);
            pR->m_fcrosshlbl = S < kVolEps ? 0.0f : static_cast<float>(Sx / S);
            pR->m_fvolsum = S;
            if (IsNumber(fBig))
                pR->fmaxvol = IsNumber(pR->fmaxvol) ? std::max(fBig, pR->fmaxvol) : fBig;
            // Written as a negation so that NaN also ends up as 0.
            if (!(pR->fmaxvol > 0)) pR->fmaxvol = 0;
            pR->fmaxvol_price = fBigPrice;
        }
        auto keys = std::make_shared<std::vector<int64_t>>();
        keys->reserve(map.size() + 1);
        // The map is sorted, so the keys come out ascending. The band search below and the
        // thinning while drawing both depend on that order.
        for (const auto& [k, v] : map)
            keys->push_back(k);
        pR->Keys(static_cast<size_t>(nIdx)) = std::move(keys);
        if (w != 0) return;
        // Average cost and bands are shown in mode 1 alone, so the other modes skip the search.
        if (!IsNumber(job.fMin) || !IsNumber(job.fMax) || job.nMode != 1) {
            pR->m_middle_price = FmlInvalidValue();
            return;
        }
        // The bands and the average cost.
        const double V = pR->m_fvolsum;
        const std::vector<int64_t>& A = *pR->m_chipmax_pricearr;
        // Chooses between the price that crossed the target share and the one before it, whichever
        // share is nearer; a tie goes to the current price. For a target of 0.5 with shares 0.48
        // and 0.55, the earlier price wins.
        auto Pick = [](bool bPrev, float fPrev, float p, double r, double rp, double target) {
            return bPrev && std::fabs(r - target) > std::fabs(rp - target) ? fPrev : p;
        };
        double C = 0;
        bool bPrev = false;
        float fPrev = 0;
        double r90 = 0, r70 = 0;
        // Climbs from the lowest price and adds up volume. The lower ends of the 90% and 70% bands
        // lie near shares of 5% and 15%, the average cost near 50%. Both ends are settled before
        // the loop breaks, because a share of 0.5 has passed them as well.
        for (int64_t key : A) {
            if (Stopped()) break;
            const float v = pR->GetMapValue(key);
            if (v < kVolEps) continue;
            const float p = static_cast<float>(KeyPrice(key, d));
            C += v;
            const double r = C / V;
            const double rp = (C - v) / V;
            if (r >= 0.05 && !IsNumber(pR->m_f90_minprice)) {
                const bool bTakePrev = bPrev && std::fabs(r - 0.05) > std::fabs(rp - 0.05);
                pR->m_f90_minprice = bTakePrev ? fPrev : p;
                // Keeps the share really cut off below the band. It seldom equals 5% exactly, and
                // the upper end makes up for the difference.
                r90 = bTakePrev ? rp : r;
            }
            if (r >= 0.15 && !IsNumber(pR->m_f70_minprice)) {
                const bool bTakePrev = bPrev && std::fabs(r - 0.15) > std::fabs(rp - 0.15);
                pR->m_f70_minprice = bTakePrev ? fPrev : p;
                r70 = bTakePrev ? rp : r;
            }
            if (r >= 0.5) {
                pR->m_middle_price = Pick(bPrev, fPrev, p, r, rp, 0.5);
                break;
            }
            bPrev = true;
            fPrev = p;
        }
        if (A.empty()) return;
        // The upper cut mirrors the lower one, so that both together come to 10% or 30%. If 6% was
        // cut off below, the target above is 4%. A lowest price that alone holds 40% gives t70 =
        // -0.1, and then the highest price with volume becomes the upper end.
        const double t90 = 0.05 - (r90 - 0.05);
        const double t70 = 0.15 - (r70 - 0.15);
        C = 0;
        bPrev = false;
        // The same walk downward from the highest price, with the shares now counted from the top.
        for (auto it = A.rbegin(); it != A.rend(); ++it) {
            if (Stopped()) break;
            const float v = pR->GetMapValue(*it);
            if (v < kVolEps) continue;
            const float p = static_cast<float>(KeyPrice(*it, d));
            C += v;
            const double r = C / V;
            const double rp = (C - v) / V;
            if (r >= t90 && !IsNumber(pR->m_f90_maxprice))
                pR->m_f90_maxprice = Pick(bPrev, fPrev, p, r, rp, t90);
            if (r >= t70) {
                pR->m_f70_maxprice = Pick(bPrev, fPrev, p, r, rp, t70);
                break;
            }
            bPrev = true;
            fPrev = p;
        }
    };

    // Comes first in every mode: it supplies the scale and the total volume against which the
    // windows are shown.
    CalcData(0);
    if (job.nMode == 2)
        for (int32_t w : kWindows)
            CalcData(w);
    if (job.nMode == 3)
        for (auto it = kWindows.rbegin(); it != kWindows.rend(); ++it)
            CalcData(-*it);
}

// Runs on the main thread for every Result, computed or not. If chart or panel became invisible in
// the meantime, the result and the parked request are dropped, but the claim is still released.
void EChipView::OnCalcResult(std::shared_ptr<Result> r) {
    if (m_pparent == nullptr || m_chipdelegate == nullptr || m_pparent->ChartAlpha() == 0 ||
        Alpha() == 0) {
        CMutexLock lock(calccondition);
        m_bcalcflag = false;
        m_queuearr.reset();
        return;
    }
    QimChipSource& src = m_chipdelegate->ChipSource();
    if (r->kind == Job::Kind::kCalc) {
        // The source takes the new lines over. Reused ones came from it in the first place and
        // need no way back.
        if (!r->bReuse) src.TakeCalcResult(std::move(r->chips));
        m_maxprice_tot = src.GetChipMaxPrice();
        m_minprice_tot = src.GetChipMinPrice();
        if (r->bAskRange) {
            src.calIt3();
            src.CalcMaxMin();
        }
        // Makes the value valid again after Start had invalidated it, which allows the window
        // areas to be painted.
        m_fmaxvol = r->fmaxvol;
        m_fmaxvol_price = r->fmaxvol_price;
        CopyToShown(*r);
    } else if (r->kind == Job::Kind::kShowOnly) {
        // The maps, sums and bands on show still hold; just the price range and the two reference
        // prices move on.
        m_maxprice_show = m_maxprice;
        m_minprice_show = m_minprice;
        m_maxprice_show_tot = m_maxprice_tot;
        m_minprice_show_tot = m_minprice_tot;
        m_rawmaxprice_show = m_rawmaxprice;
        m_rawminprice_show = m_rawminprice;
        m_fcrossprice_show = m_fcrossprice;
        m_fclosep_show = m_fclosep;
    }
    BringSubViews();
    SetNeedsDisplay();
    bool bWaiting;
    {
        CMutexLock lock(calccondition);
        m_bcalcflag = false;
        // Read under the same lock that ends the run. A request that arrives later finds the flag
        // cleared and starts by itself.
        bWaiting = m_queuearr.has_value();
    }
    // Posted and not called directly, so that this call ends before the next run begins.
    if (bWaiting) {
        tk::TWeakRef<EChipView> weak(this);
        tk::CRunLoop::PostToMain([weak] {
            if (tk::TRef<EChipView> p = weak.Get()) p->OnProcessNext();
        });
    }
}

// Moves the worker's maps and keys out of the Result, which is not used again afterwards. Until
// then painting works with the previous set, so a run in progress does not disturb the picture.
void EChipView::CopyToShown(Result& r) {
    m_maxprice_show = m_maxprice;
    m_minprice_show = m_minprice;
    m_maxprice_show_tot = m_maxprice_tot;
    m_minprice_show_tot = m_minprice_tot;
    m_fmaxvol_show = r.fmaxvol;
    m_fmaxvol_price_show = r.fmaxvol_price;
    m_middle_price_show = r.m_middle_price;
    m_rawmaxprice_show = m_rawmaxprice;
    m_rawminprice_show = m_rawminprice;
    m_nlastchipindex_show = m_nlastchipindex;
    m_fvolsum_show = r.m_fvolsum;
    m_fhlbl_show = r.m_fhlbl;
    m_fcrosshlbl_show = r.m_fcrosshlbl;
    m_fcrossprice_show = m_fcrossprice;
    m_fclosep_show = m_fclosep;
    CMutexLock lock(mapcon);
    // Mode 1 replaces the whole distribution and leaves the window maps as they are, since nothing
    // in this mode draws them.
    if (r.nMode == 1) {
        m_f90_minprice_show = r.m_f90_minprice;
        m_f90_maxprice_show = r.m_f90_maxprice;
        m_f70_minprice_show = r.m_f70_minprice;
        m_f70_maxprice_show = r.m_f70_maxprice;
        m_chipmap_show = std::move(r.m_chipmap);
        m_chipmax_pricearr_show = std::move(r.m_chipmax_pricearr);
        return;
    }
    for (size_t i = 1; i <= kWindows.size(); ++i) {
        // The arrays start at window 1, hence i - 1, while the maps below keep slot 0 for the
        // whole distribution.
        if (r.nMode == 2) m_finvol_show[i - 1] = r.InVol(i);
        if (r.nMode == 3) m_foutvol_show[i - 1] = r.OutVol(i);
    }
    for (size_t i = 0; i <= kWindows.size(); ++i) {
        ShownMap(i) = std::move(r.Map(i));
        ShownKeyArray(i) = std::move(r.Keys(i));
    }
}

// Empties the picture and forgets the last request. With -1 as the last mode, Start cannot take
// the next request for an unchanged one, and the null key arrays keep the rows and the text panel
// from being painted.
void EChipView::ClearShown() {
    {
        CMutexLock lock(mapcon);
        for (size_t i = 0; i <= kWindows.size(); ++i) {
            ShownMap(i).clear();
            ShownKeyArray(i) = nullptr;
        }
    }
    m_nlastchipstartindex = m_nlastchipindex = m_nlastchiptype = m_nlastdatacount = -1;
    m_nlastperiod = m_nlastfqflag = -1;
    m_lastcode.clear();
    m_fmaxvol_show = 0;
    m_fmaxvol_price_show = 0;
    m_middle_price_show = FmlInvalidValue();
    m_fvolsum_show = 0;
    m_fhlbl_show = m_fcrosshlbl_show = 0;
    SetNeedsDisplay();
}

// --- Controls -----------------------------------------------------------------

void EChipView::OnChipView(int32_t k) {
    if (m_pparent != nullptr) m_pparent->ResetTouch();
    // A second tap on the current mode ends here and costs no calculation.
    if (m_nchiptype == k) return;
    m_nchiptype = k;
    for (int32_t i = 0; i < 3; ++i)
        m_bHigh[static_cast<size_t>(i)] = i + 1 == k;
    SetStripAlpha();
    // Asks again for the bar shown last. The changed mode makes Start see a new request, although
    // the source may still hold usable lines for it.
    if (m_pparent != nullptr && !m_pparent->ChipSource().IsPanningFlag())
        ShowChipInfo2(m_nchipindex);
}

void EChipView::OnChipViewHelp() {
    if (m_bbrkf || m_pparent == nullptr) return;
    m_pparent->OnChipHelp();
}

void EChipView::OnChipViewClose() {
    if (m_chipdelegate != nullptr) m_chipdelegate->OnCloseChip();
}

// Moves the segment, nothing more; the band that is printed follows m_nsegindex, which OnClick
// sets.
void EChipView::OnSel90() {
    m_chipseg->SelSegment(0);
    m_chipseg->Redraw();
}

void EChipView::OnSel70() {
    m_chipseg->SelSegment(1);
    m_chipseg->Redraw();
}

// Switching between the 90% and 70% bands needs a repaint and no calculation, because the worker
// finds both in one pass.
void EChipView::OnClick(int32_t nTag, int32_t nIndex) {
    (void)nTag;
    m_nsegindex = nIndex;
    if (m_pparent != nullptr) m_pparent->ResetTouch();
    SetStripAlpha();
    BringSubViews();
    SetNeedsDisplay();
}

// Each call puts its view above the ones before, so the order matters: the segment ends up over
// its two touch labels, and the mode pictures over everything.
void EChipView::BringSubViews() {
    if (m_nchiptype == 1) {
        BringSubviewToFront(m_90backLabel.get());
        BringSubviewToFront(m_70backLabel.get());
        BringSubviewToFront(m_chipseg.get());
    }
    for (size_t i = 0; i < 3; ++i)
        BringSubviewToFront(&ButtonView(i));
}

// --- Layout -------------------------------------------------------------------

float EChipView::ChipTitleHeight() const {
    if (m_pparent == nullptr) return 0;
    return static_cast<float>(m_bbrkf ? m_pparent->titleHeight_chip() : m_pparent->titleHeight());
}

// Places all the controls for a new size. The touch areas are usually larger than the pictures,
// and the segment must land in the row that DrawPanel1 leaves free.
void EChipView::SetFrame(const tk::CRect& frame) {
    QimNSView::SetFrame(frame);
    m_rect = frame;
    const double W = frame.Width();
    const double H = frame.Height();
    const double T = 0;
    const double C = ChipTitleHeight();
    const tk::CSize s1 = m_size[0], s4 = m_size[3], s5 = m_size[4], s6 = m_size[5];
    const tk::CRect zero;
    // A height of zero folds the panel away. The last request is forgotten as well, so that
    // opening it again starts a new calculation.
    if (H == 0) {
        for (size_t i = 0; i < 5; ++i) {
            BackView(i).SetFrame(zero);
            ButtonView(i).SetFrame(zero);
        }
        m_nlastchipstartindex = m_nlastchipindex = m_nlastchiptype = m_nlastdatacount = -1;
        m_lastcode.clear();
        m_nlastperiod = -1;
        m_chipseg->SetAlpha(0);
        m_chipseg->SetFrame(zero);
        m_90backLabel->SetAlpha(0);
        m_90backLabel->SetFrame(zero);
        m_70backLabel->SetAlpha(0);
        m_70backLabel->SetFrame(zero);
        return;
    }
    // Four equal columns: three modes and close, without help. With a width of 200 and pictures 30
    // wide, a column is 50 and the pictures start at 10, 60, 110, and the close picture is centred
    // in the fourth.
    if (!m_bheriflag) {
        const double q = static_cast<float>(W / 4);
        m_chiphelpbackview->SetFrame(zero);
        m_helpview->SetFrame(zero);
        for (size_t i = 0; i < 3; ++i) {
            BackView(i).SetFrame(tk::CRect(q * i, T, q, kButtonAreaHeight));
            ButtonView(i).SetFrame(tk::CRect((q - s1.width) / 2 + i * q, T, s1.width, C - 1));
        }
        m_chipclosebackview->SetFrame(tk::CRect(3 * q, T, q, kButtonAreaHeight));
        m_closeview->SetFrame(tk::CRect((q - s6.width) / 2 + 3 * q, T, s6.width, C - 1));
    } else {
        // Centres the pictures in the title, or shrinks them if the title is too low. A picture 20
        // high sits at 5 in a title of 30; in a title of 18 it starts at 0 and is cut to 17.
        const double y1 = C > s1.height ? T + (C - s1.height) / 2 : T;
        const double h1 = C > s1.height ? s1.height : C - 1;
        m_chipclosebackview->SetFrame(zero);
        m_closeview->SetFrame(zero);
        if (m_bbrkf) {
            m_chiphelpbackview->SetFrame(zero);
            m_helpview->SetFrame(zero);
            const double t = static_cast<float>(W / 3);
            const double c = static_cast<float>((t - s1.width) / 2);
            chipbackview1->SetFrame(tk::CRect(1, T, t - 1, kButtonAreaHeight));
            chipbackview2->SetFrame(tk::CRect(t, T, t, kButtonAreaHeight));
            chipbackview3->SetFrame(tk::CRect(2 * t, T, t - 1, kButtonAreaHeight));
            for (size_t i = 0; i < 3; ++i)
                ButtonView(i).SetFrame(tk::CRect(c + i * t, y1, s1.width, h1));
        } else {
            const tk::CFontDesc font = Font();
            const double tw = QimNSString::sizeWithMyFont("筹码分布", &font, m_fIos).width;
            const double g = 10;
            const double u = static_cast<float>(tw + 2);
            const double x0 = s4.width + g + 2.5 + u;
            // The space left after title text, help picture, margins and the three mode pictures,
            // split into two gaps. With W = 300, s4.width = 16, u = 46 and s1.width = 40 the gap
            // is 51.25 and x0 is 74.5, so the third picture ends at 297, three short of the edge.
            const double B = static_cast<float>((W - 12.5 - (s4.width + u) - 3 - 3 * s1.width) / 2);
            m_chiphelpbackview->SetFrame(tk::CRect(0, T, s4.width + g + u, C));
            m_helpview->SetFrame(C > s4.height
                                     ? tk::CRect(u, T + (C - s4.height) / 2, s4.width, s4.height)
                                     : tk::CRect(u, T, s4.width, C - 1));
            // The touch areas share the gaps between them: the middle one is a picture plus one
            // gap wide, half a gap on each side.
            chipbackview1->SetFrame(tk::CRect(x0, T, s1.width + B / 2 + 2.5, kButtonAreaHeight));
            chipbackview2->SetFrame(
                tk::CRect(x0 + s1.width + B / 2, T, s1.width + B, kButtonAreaHeight));
            chipbackview3->SetFrame(tk::CRect(x0 + 2 * (s1.width + B) - B / 2, T,
                                              s1.width + 3 + B / 2, kButtonAreaHeight));
            for (size_t i = 0; i < 3; ++i)
                ButtonView(i).SetFrame(tk::CRect(x0 + i * (s1.width + B), y1, s1.width, h1));
        }
    }
    const double P = (m_pparent != nullptr ? m_pparent->KLineHeight() : 0) + C;
    // Six rows share what remains under the price area, with the same formula as in DrawPanel1.
    // With H = 400 and P = 276 a row is (400 - 276 - 4) / 6 = 20.
    const double r = std::min(
        kPanelRowMax, static_cast<double>(static_cast<float>((H - static_cast<float>(P) - 4) / 6)));
    // Centres the segment in row 3, the fourth of six. With rows of 20 and a segment 14 high, 400
    // - 60 + 3 gives 343.
    const double y0 = static_cast<float>(H - 3 * r + (r - s5.height) / 2);
    m_90backLabel->SetFrame(
        tk::CRect(1, y0 - (kButtonAreaHeight - s5.height) / 2, s5.width, kButtonAreaHeight));
    m_70backLabel->SetFrame(tk::CRect(1 + s5.width, y0 - (kButtonAreaHeight - s5.height) / 2,
                                      s5.width, kButtonAreaHeight));
    m_chipseg->SetFrame(tk::CRect(1, y0, 2 * s5.width, s5.height));
    const bool bMax = m_pparent != nullptr && m_pparent->ChipSource().IsFtMaxFlag2();
    const float fAlpha = bMax ? 0.0f : (m_nchiptype == 1 ? 1.0f : 0.0f);
    m_90backLabel->SetAlpha(fAlpha);
    m_70backLabel->SetAlpha(fAlpha);
    m_chipseg->SetAlpha(fAlpha);
}

// --- Painting -----------------------------------------------------------------

float EChipView::getYPos(float fPrice) const {
    // Maps the lowest shown price to the bottom of the price area and the highest to just below
    // the title. With a price area of 202, a title of 20 and prices from 10 to 20, the scale is 20
    // per unit and 15 lands at 120.
    const float H = m_pparent != nullptr ? static_cast<float>(m_pparent->KLineHeight()) - 2 : -2.0f;
    const float R = m_maxprice_show - m_minprice_show;
    // A range of practically zero would divide by zero, so the scale falls back to 1.
    const float s = R > 0.00001f ? H / R : 1.0f;
    return H - (fPrice - m_minprice_show) * s + ChipTitleHeight();
}

float EChipView::GetPriceUnit() const {
    return QimChipSource::GetPriceUnit(
        m_pparent != nullptr ? m_pparent->ChipSource().GetChipXSflag() : 2);
}

// Returns the largest multiple of the price unit whose rows still lie closer than kRowSpacing. At
// 0.6 points per unit, one and two units give 0.6 and 1.2 and three give 1.8, so the step is two
// units. If a single unit is already far enough, it is 0 and no row is dropped.
float EChipView::ThinningStep() const {
    const float u = GetPriceUnit();
    KeyArray keys = ShownKeys(0);
    if (!keys || keys->empty()) return u;
    const float p0 = static_cast<float>(KeyPrice(keys->front(), Decimals()));
    const float y0 = getYPos(p0);
    // A pane too low to part two rows would search forever: the step ends
    // at the whole shown range.
    const double fUnits = std::ceil((m_maxprice_show - m_minprice_show) / u - 1e-4);
    // A range that is empty, NaN or absurdly large gives 0 units, which skips the search.
    const int64_t nUnits = fUnits > 0 && fUnits < 1e9 ? static_cast<int64_t>(fUnits) : 0;
    int64_t k = 0;
    while (k < nUnits && std::fabs(y0 - getYPos(p0 + static_cast<float>(k + 1) * u)) < kRowSpacing)
        ++k;
    return static_cast<float>(k) * u;
}

// Draws one row by itself, for the fullest price and the average cost when thinning left them out.
// The caller sets the colour. In a view 101 wide, 50 of a maximum of 200 gives a line up to 25.
void EChipView::DrawRow(tk::IDrawContext& ctx, float fPrice, double fVol) {
    const float y = getYPos(fPrice);
    const double fLen = (m_rect.Width() - 1) * fVol / m_fmaxvol_show;
    ctx.SetLineJoin(tk::kLineJoinMiter);
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, 0.5, y)) {
        ContextAddLineToPointIfValid(ctx, static_cast<float>(fLen), y);
        ctx.StrokePath();
    }
    ctx.SetLineJoin(tk::kLineJoinRound);
}

// Draws the rows of the whole distribution from the lowest price up and reports through pState
// whether the two special prices were among them.
void EChipView::RowLoop(tk::IDrawContext& ctx, float fStep, int32_t nMode, RowState* pState) {
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    const QimChipSource& src = m_pparent->ChipSource();
    KeyArray keys = ShownKeys(0);
    if (!keys) return;
    const int32_t d = Decimals();
    const bool bAvg = IsNumber(m_middle_price_show);
    const std::string avgText = bAvg ? HubPriceText(m_middle_price_show, d) : std::string();
    const float fUnit = 1.5f * static_cast<float>(KeyPrice(1, d));
    float fLast = FmlInvalidValue();
    ctx.SetLineWidth(kLineWidth);
    // A row is one straight segment, where no join shows: with the miter
    // join the backend fills it as a box instead of tracing a round pen.
    ctx.SetLineJoin(tk::kLineJoinMiter);
    // The hide flag is read for each row, so a long loop ends soon after the chips are hidden.
    for (size_t i = 0; i < keys->size() && !src.m_bhideflag(); ++i) {
        const int64_t key = (*keys)[i];
        const float fPrice = static_cast<float>(KeyPrice(key, d));
        if (fPrice < m_minprice_show || fPrice > m_maxprice_show) continue;
        // Compares with the last row drawn, not the last one seen. This needs ascending keys.
        if (IsNumber(fLast) && fPrice - fLast < fStep) continue;
        const float v = GetMapValue3(key);
        if (v < kVolEps) continue;
        const float y = getYPos(fPrice);
        const double fLen = (m_rect.Width() - 1) * v / m_fmaxvol_show;
        if (std::fabs(fPrice - m_fmaxvol_price_show) < kVolEps) pState->bMaxDrawn = true;
        tk::CColor colour;
        if (nMode == 1) {
            // Equal texts lie within a unit: only those rows are formatted.
            if (bAvg && !pState->bAvgDrawn && std::fabs(fPrice - m_middle_price_show) < fUnit &&
                HubPriceText(fPrice, d) == avgText) {
                colour = EQimGetData::GetNSColor(cfg.CMFB_MiddleColor);
                pState->bAvgDrawn = true;
            } else {
                colour = EQimGetData::GetNSColor(fPrice > m_fclosep_show ? cfg.CMFB_ZBColor2
                                                                         : cfg.CMFB_ZBColor1);
            }
        } else {
            colour = EQimGetData::GetNSColor(nMode == 2 ? cfg.CMFB_OutColor0 : cfg.CMFB_InColor0);
        }
        ctx.SetStrokeColor(colour);
        ctx.SetFillColor(colour);
        ctx.BeginPath();
        // A row that cannot be placed leaves fLast alone, so it does not thin out the next one.
        if (!ContextMoveToPointIfValid(ctx, 0.5, y)) continue;
        ContextAddLineToPointIfValid(ctx, static_cast<float>(fLen), y);
        ctx.StrokePath();
        fLast = fPrice;
    }
    // The window areas after the rows keep the round join.
    ctx.SetLineJoin(tk::kLineJoinRound);
}

void EChipView::DrawChip(tk::IDrawContext& ctx) {
    if (m_pparent == nullptr || !m_getdata) return;
    const QimChipSource& src = m_pparent->ChipSource();
    if (src.IsPanningFlag()) return;
    if (src.IsFtMaxFlag2()) m_chipseg->SetAlpha(0);
    if (m_nchiptype == 1) DrawChip1(ctx);
    if (m_nchiptype == 2) DrawChip2(ctx);
    if (m_nchiptype == 3) DrawChip3(ctx);
}

// Draws the rows first, then adds the fullest price and the average cost if thinning dropped them,
// so both stay visible at any zoom.
void EChipView::DrawChip1(tk::IDrawContext& ctx) {
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    const int32_t d = Decimals();
    const float fStep = ThinningStep();
    RowState st;
    RowLoop(ctx, fStep, 1, &st);
    auto InRange = [this](float p) { return m_minprice_show <= p && p <= m_maxprice_show; };
    if (!st.bMaxDrawn && InRange(m_fmaxvol_price_show)) {
        const tk::CColor c = EQimGetData::GetNSColor(
            m_fmaxvol_price_show > m_fclosep_show ? cfg.CMFB_ZBColor2 : cfg.CMFB_ZBColor1);
        ctx.SetStrokeColor(c);
        ctx.SetFillColor(c);
        // The price goes back through its key to find the volume, since the map knows no prices.
        DrawRow(ctx, m_fmaxvol_price_show, GetMapValue3(PriceKey(m_fmaxvol_price_show, d)));
    }
    if (IsNumber(m_middle_price_show) && !st.bAvgDrawn && InRange(m_middle_price_show)) {
        const tk::CColor c = EQimGetData::GetNSColor(cfg.CMFB_MiddleColor);
        ctx.SetStrokeColor(c);
        ctx.SetFillColor(c);
        DrawRow(ctx, m_middle_price_show, GetMapValue3(PriceKey(m_middle_price_show, d)));
    }
    // Before any result (or after an empty series) the panel stays empty.
    if (!m_pparent->ChipSource().IsFtMaxFlag2() && ShownKeys(0)) DrawPanel1(ctx);
}

// Lays out six text rows counted up from the bottom edge. Row 3 stays empty for the segment that
// SetFrame puts there.
void EChipView::DrawPanel1(tk::IDrawContext& ctx) {
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    const int32_t d = Decimals();
    const double top = m_pparent->KLineHeight() + ChipTitleHeight();
    const double r = std::min(
        kPanelRowMax, static_cast<double>(static_cast<float>((m_rect.Height() - top - 4) / 6)));
    const double y0 = static_cast<float>(Frame().Height() - 6 * r - 0.5);
    const tk::CFontDesc font = Font();
    const std::string label0 = "获利比例:    ";
    const tk::CSize sL = QimNSString::sizeWithMyFont(label0, &font, m_fIos);
    const double o = (r - sL.height) / 2;
    const tk::CColor txt = EQimGetData::GetNSColor(cfg.CMFB_TxtColor);
    const tk::CColor zb1 = EQimGetData::GetNSColor(cfg.CMFB_ZBColor1);
    const tk::CColor zb2 = EQimGetData::GetNSColor(cfg.CMFB_ZBColor2);
    const tk::CColor txt2 = EQimGetData::GetNSColor(cfg.CMFB_TxtColor2);
    const tk::CColor mid = EQimGetData::GetNSColor(cfg.CMFB_MiddleColor);

    // Row 0: the profit ratio and its bar.
    QimNSString::drawAtMyPoint(label0, ctx, tk::CPoint{0.5, y0 + o}, &font, m_fIos, &txt);
    const double B = static_cast<float>(Frame().Width() - 0.5 - sL.width - 10);
    const double x1 = sL.width + 5.5;
    // Splits the bar at the profit ratio: a ratio of 0.25 on a bar of 120 gives 30 in the first
    // colour and 90 in the second.
    const double g = m_fhlbl_show * B;
    ctx.SetStrokeColor(zb1);
    ctx.SetFillColor(zb1);
    ctx.FillRect(tk::CRect(x1, y0, g, r));
    ctx.SetStrokeColor(zb2);
    ctx.SetFillColor(zb2);
    ctx.FillRect(tk::CRect(x1 + g, y0, B - g, r));
    const std::string pct = Percent(m_fhlbl_show * 100.0);
    const double wT = QimNSString::sizeWithMyFont(pct, &font, m_fIos).width;
    // Centres the percentage in the first part, but at least 10 from its start. For a part of 30
    // and a text of 28 the centred offset would be 1, so 10 is used.
    QimNSString::drawAtMyPoint(pct, ctx, tk::CPoint{x1 + std::max(10.0, (g - wT) / 2), y0 + o},
                               &font, m_fIos, &txt2);

    // Row 1: the profit at the cross-hair price.
    double y = y0 + r;
    const std::string label1 = HubPriceText(m_fcrossprice_show, d) + "处获利盘: ";
    const tk::CSize s1 =
        QimNSString::drawAtMyPoint(label1, ctx, tk::CPoint{0.5, y + o}, &font, m_fIos, &txt);
    QimNSString::drawAtMyPoint(Percent(m_fcrosshlbl_show * 100.0), ctx,
                               tk::CPoint{s1.width + 0.5, y + o}, &font, m_fIos, &zb1);

    // Row 2: the average cost.
    y = y0 + 2 * r;
    std::string label2 = "平均成本: ";
    if (!m_bbrkf && m_bheriflag) {
        const int32_t v = m_nlastchipindex_show;
        char buf[64];
        // Takes the bar's date apart by division, from digits in the order year, month, day.
        std::snprintf(buf, sizeof buf, "%04i/%02i/%02i", v / 10000, (v % 10000) / 100, v % 100);
        label2 = buf + label2;
    }
    const tk::CSize s2 =
        QimNSString::drawAtMyPoint(label2, ctx, tk::CPoint{0.5, y + o}, &font, m_fIos, &txt);
    const double fAvg = IsNumber(m_middle_price_show) ? m_middle_price_show : 0.0;
    QimNSString::drawAtMyPoint(HubPriceText(fAvg, 2), ctx, tk::CPoint{s2.width + 0.5, y + o}, &font,
                               m_fIos, &mid);

    // Rows 4 and 5: the band's range and concentration.
    float fLo = 0, fHi = 0;
    bool bBand = false;
    if (m_nsegindex == 0 || m_nsegindex == 1) {
        fLo = m_nsegindex == 0 ? m_f90_minprice_show : m_f70_minprice_show;
        fHi = m_nsegindex == 0 ? m_f90_maxprice_show : m_f70_maxprice_show;
        // Both ends must have been found. An empty distribution or a stopped run leaves them
        // invalid, and zeros are printed instead.
        bBand = IsNumber(fLo) && IsNumber(fHi);
    }
    y = y0 + 4 * r;
    const std::string range = "价格区间:    " + HubPriceText(bBand ? fLo : 0.0, d) + "-" +
                              HubPriceText(bBand ? fHi : 0.0, d);
    double fSize = 8;
    // Takes the largest size at which the range fits the width. If 9 is still too wide, 8 is used
    // without being measured.
    for (double f : {11.0, 10.0, 9.0}) {
        const tk::CFontDesc fit = Font(f);
        if (QimNSString::sizeWithMyFont(range, &fit, m_fIos).width <=
            static_cast<float>(Frame().Width() - 2.5)) {
            fSize = f;
            break;
        }
    }
    const tk::CFontDesc rangeFont = Font(fSize);
    QimNSString::drawAtMyPoint(range, ctx, tk::CPoint{0.5, y + o}, &rangeFont, m_fIos, &txt);
    y = y0 + 5 * r;
    const float ref = std::max(m_maxprice_show, m_maxprice_show_tot);
    double fConc = 0;
    // Width of the band as a percentage of the highest price: a band from 10 to 12 with a highest
    // price of 20 gives 10.0%.
    if (bBand && IsNumber(ref) && std::fabs(ref) > 0.0001) fConc = (fHi - fLo) * 100.0 / ref;
    QimNSString::drawAtMyPoint("集中度: " + Percent(fConc), ctx, tk::CPoint{0.5, y + o}, &font,
                               m_fIos, &txt);
}

// Modes 2 and 3 paint the whole distribution as the ground layer and the windows over it, one
// colour each.
void EChipView::DrawAgeMode(tk::IDrawContext& ctx, int32_t nMode) {
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    ctx.SetLineWidth(kLineWidth);
    const float fStep = ThinningStep();
    RowState st;
    RowLoop(ctx, fStep, nMode, &st);
    if (!st.bMaxDrawn) {
        const tk::CColor c =
            EQimGetData::GetNSColor(nMode == 2 ? cfg.CMFB_OutColor0 : cfg.CMFB_InColor0);
        ctx.SetStrokeColor(c);
        ctx.SetFillColor(c);
        DrawRow(ctx, m_fmaxvol_price_show,
                GetMapValue3(PriceKey(m_fmaxvol_price_show, Decimals())));
    }
    // Larger areas have to come first or they would cover the smaller ones. In mode 2 the volume
    // older than 5 periods contains that older than 10 and so on; in mode 3 the last 100 periods
    // contain the last 60, hence the reverse order.
    if (nMode == 2)
        for (int32_t w : kWindows)
            DrawPeriod(ctx, w, fStep);
    else
        for (auto it = kWindows.rbegin(); it != kWindows.rend(); ++it)
            DrawPeriod(ctx, -*it, fStep);
    if (!m_pparent->ChipSource().IsFtMaxFlag2() && ShownKeys(0)) DrawLegend(ctx, nMode);
}

// Paints a window as one filled outline instead of separate rows. The sign of nPeriod selects the
// set of colours, while the map is found by its length alone.
void EChipView::DrawPeriod(tk::IDrawContext& ctx, int32_t nPeriod, float fStep) {
    const int32_t nIdx = WindowIndex(nPeriod);
    if (nIdx < 0 || m_pparent == nullptr || !m_getdata) return;
    // These are the working values, not the shown ones: the fullest volume is invalid while a
    // calculation runs, and the areas stay away until it ends.
    if (!IsNumber(m_minprice) || !IsNumber(m_maxprice) || !IsNumber(m_fmaxvol)) return;
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    const std::array<const _EQIMCOLORREF*, 6> out = {&cfg.CMFB_OutColor1, &cfg.CMFB_OutColor2,
                                                     &cfg.CMFB_OutColor3, &cfg.CMFB_OutColor4,
                                                     &cfg.CMFB_OutColor5, &cfg.CMFB_OutColor6};
    const std::array<const _EQIMCOLORREF*, 6> in = {&cfg.CMFB_InColor1, &cfg.CMFB_InColor2,
                                                    &cfg.CMFB_InColor3, &cfg.CMFB_InColor4,
                                                    &cfg.CMFB_InColor5, &cfg.CMFB_InColor6};
    const size_t i = static_cast<size_t>(nIdx - 1);
    const int32_t d = Decimals();
    ctx.SetLineWidth(kLineWidth);
    ctx.SetStrokeColor(EQimGetData::GetNSColor(cfg.CMFB_ZBColor1));
    ctx.SetFillColor(EQimGetData::GetNSColor(nPeriod > 0 ? *out[i] : *in[i]));
    KeyArray keys = ShownKeys(nPeriod);
    if (!keys) return;
    const QimChipSource& src = m_pparent->ChipSource();
    ctx.BeginPath();
    float fLast = FmlInvalidValue();
    float fLastY = 0;
    bool bAny = false;
    for (size_t k = 0; k < keys->size() && !src.m_bhideflag(); ++k) {
        const float fPrice = static_cast<float>(KeyPrice((*keys)[k], d));
        if (fPrice < m_minprice_show || fPrice > m_maxprice_show) continue;
        if (IsNumber(fLast) && fPrice - fLast < fStep) continue;
        const float v = GetMapValue4((*keys)[k], nPeriod);
        if (v < kVolEps) continue;
        const float y = getYPos(fPrice);
        const double fLen = (m_rect.Width() - 1) * v / m_fmaxvol_show;
        // The outline leaves the left edge at the height of the first row, runs through the ends
        // of the rows and returns to the edge at the last one. Filling it colours everything
        // between the edge and the row ends.
        if (!bAny) ctx.MoveTo(0.5, y);
        ctx.LineTo(static_cast<float>(fLen), y);
        bAny = true;
        fLastY = y;
        fLast = fPrice;
    }
    // Without any row the path has no starting point and must not be drawn.
    if (!bAny) return;
    ctx.LineTo(0.5, fLastY);
    ctx.DrawPath(tk::kPathFillStroke);
}

// Paints one coloured row for each window, in the colour of its area above, with that window's
// share of the whole volume.
void EChipView::DrawLegend(tk::IDrawContext& ctx, int32_t nMode) {
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    const double top = m_pparent->KLineHeight() + ChipTitleHeight();
    const double r = std::min(
        kPanelRowMax, static_cast<double>(static_cast<float>((m_rect.Height() - top - 2) / 6)));
    const double y0 = static_cast<float>(Frame().Height() - 6 * r - 0.5);
    const std::array<const _EQIMCOLORREF*, 6> out = {&cfg.CMFB_OutColor1, &cfg.CMFB_OutColor2,
                                                     &cfg.CMFB_OutColor3, &cfg.CMFB_OutColor4,
                                                     &cfg.CMFB_OutColor5, &cfg.CMFB_OutColor6};
    const std::array<const _EQIMCOLORREF*, 6> in = {&cfg.CMFB_InColor1, &cfg.CMFB_InColor2,
                                                    &cfg.CMFB_InColor3, &cfg.CMFB_InColor4,
                                                    &cfg.CMFB_InColor5, &cfg.CMFB_InColor6};
    // Guards the division below; without a usable total every share reads 0.0%.
    const bool bSum = IsNumber(m_fvolsum_show) && m_fvolsum_show >= kVolEps;
    const tk::CFontDesc font = Font();
    const tk::CColor txt =
        EQimGetData::GetNSColor(nMode == 2 ? cfg.CMFB_OutTxtColor : cfg.CMFB_InTxtColor);
    auto Text = [nMode](int32_t w, double fShare) {
        char buf[64];
        std::snprintf(buf, sizeof buf, nMode == 2 ? "%i周期前成本 %.1f%%" : "%i周期内成本 %.1f%%",
                      w, fShare);
        return std::string(buf);
    };
    const double hT = QimNSString::sizeWithMyFont(Text(5, 0), &font, m_fIos).height;
    const double o = (r - hT) / 2;
    const double x = m_bheriflag ? 10 : 2;
    for (size_t k = 0; k < kWindows.size(); ++k) {
        double fShare = 0;
        if (bSum) {
            const double v = nMode == 2 ? m_finvol_show[k] : m_foutvol_show[k];
            if (nMode == 2 || v < m_fvolsum_show) fShare = v * 100 / m_fvolsum_show;
        }
        const tk::CColor c = EQimGetData::GetNSColor(nMode == 2 ? *out[k] : *in[k]);
        ctx.SetFillColor(c);
        ctx.SetStrokeColor(c);
        ctx.FillRect(tk::CRect(0.5, y0 + k * r, m_rect.Width() - 1, r));
        QimNSString::drawAtMyPoint(Text(kWindows[k], fShare), ctx, tk::CPoint{x, y0 + k * r + o},
                                   &font, m_fIos, &txt);
    }
}

// Paints from back to front: background, frame, distribution, title and finally the axis prices,
// which stay readable over long rows.
void EChipView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    if (!m_getdata) return;
    const tagEQIMCLRCFG& cfg = m_getdata->Colorcfg();
    ctx.SetLineJoin(tk::kLineJoinRound);
    ctx.SetShouldAntialias(true);
    ctx.SetLineWidth(kLineWidth);
    ctx.SetStrokeColor(EQimGetData::GetNSColor(cfg.CMFB_AxisColor));
    ctx.SetFillColor(EQimGetData::GetNSColor(cfg.CMFB_BackColor));
    const double W = Bounds().Width();
    const double H = Bounds().Height();
    const double th = ChipTitleHeight();
    const double y = static_cast<float>((m_pparent != nullptr ? m_pparent->KLineHeight() : 0) + th);
    ctx.FillRect(tk::CRect(0, 0, W, H));
    // The outline of the chart area, then the price area's lower edge.
    DrawRectX(tk::CRect(0, th, static_cast<float>(W - 1), H - th), ctx);
    ctx.BeginPath();
    ctx.MoveTo(0, y);
    ctx.LineTo(W - 1, y);
    ctx.StrokePath();
    // While the view is partly transparent, for example during a fade, the costly rows are left
    // out and only the frame and texts are painted.
    if (Alpha() == 1) DrawChip(ctx);
    const tk::CFontDesc font = Font();
    const tk::CColor title = EQimGetData::GetNSColor(cfg.CMFB_TitleTxtColor);
    if (m_bheriflag && !m_bbrkf) {
        const double hT = QimNSString::sizeWithMyFont("筹码分布", &font, m_fIos).height;
        QimNSString::drawAtMyPoint("筹码分布", ctx, tk::CPoint{0.5, (th - hT) / 2}, &font, m_fIos,
                                   &title);
    }
    if (m_chipdelegate == nullptr) return;
    // Five labels, at the even positions 0 to 8. Each is measured first, so that it ends 3 short
    // of the right edge.
    for (int32_t n = 0; n <= 8; n += 2) {
        const std::string s = m_chipdelegate->GetAxisPrice(n);
        const double ws = QimNSString::sizeWithMyFont(s, &font, m_fIos).width;
        QimNSString::drawAtMyPoint(s, ctx,
                                   tk::CPoint{W - ws - 3, m_chipdelegate->GetAxisTop(n) + th},
                                   &font, m_fIos, &title);
    }
}

// Draws the four edges as separate lines, so an edge whose starting corner is rejected does not
// take the others with it.
void EChipView::DrawRectX(const tk::CRect& r, tk::IDrawContext& ctx) {
    const double x = r.X(), y = r.Y(), w = r.Width(), h = r.Height();
    ctx.SetLineWidth(kLineWidth);
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, x, y)) ContextAddLineToPointIfValid(ctx, x + w, y);
    if (ContextMoveToPointIfValid(ctx, x + w, y + h)) ContextAddLineToPointIfValid(ctx, x, y + h);
    if (ContextMoveToPointIfValid(ctx, x + w, y)) ContextAddLineToPointIfValid(ctx, x + w, y + h);
    if (ContextMoveToPointIfValid(ctx, x, y + h)) ContextAddLineToPointIfValid(ctx, x, y);
    ctx.StrokePath();
}
