// The base-information panel's refresh: the layout list, tags to
// positions, the label filling with fitted fonts, the note line and its
// texts, the status marks, the option's underlying, the industry click and
// the switch to another security.
#include <cmath>
#include <cstdio>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/PositionInfo.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/stock/EQimBaseInfoView.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

namespace {

// Sizes ShowNote tries in this order, so they must stay largest first: the first one that fits
// wins. If even 6 is too wide, kNoteFallback is taken without being measured.
constexpr int kNoteSizes[] = {10, 9, 8, 7, 6};
constexpr int kNoteFallback = 5;
// Taken off the available width in both FitLabel and ShowNote, so text never fills its label edge
// to edge.
constexpr double kFitRoom = 2;
constexpr int kMinHeaderSize = 8;
constexpr int kMinIndustryName = 10;
constexpr float kMarkGap = 5;
constexpr size_t kLeastUnderlyingEntries = 8;

bool IsOneOf(const std::string& s, std::initializer_list<const char*> list) {
    for (const char* p : list)
        if (s == p) return true;
    return false;
}

// Strictly greater than the threshold, so a value equal to kPresent counts as absent.
bool Present(double f) {
    return f > EQimBaseInfoView::kPresent;
}

// Builds the key into the industry dictionary. AGG, BGG, KCB and CYB pad the number to four
// digits, so 7 with "_code" gives "T0007_code"; MGGG and HKGG use the bare number, giving
// "7_code". Any other class yields an empty string, which GetHyName and GetHyCode take as "no
// industry".
std::string HyKey(const std::string& gglb, int32_t nHy, const char* pszSuffix) {
    char key[48];
    if (IsOneOf(gglb, {"AGG", "BGG", "KCB", "CYB"}))
        std::snprintf(key, sizeof(key), "T%04i%s", nHy, pszSuffix);
    else if (gglb == "MGGG" || gglb == "HKGG")
        std::snprintf(key, sizeof(key), "%i%s", nHy, pszSuffix);
    else
        return {};
    return key;
}

// Only the leading number is parsed, so "1.25%" is read as 1.25 and becomes "+1.25%". An existing
// sign is not looked for, so pass freshly set text: a second run over the same string would add a
// second plus.
std::string PlusIfRising(const std::string& text) {
    return std::strtof(text.c_str(), nullptr) > EQimBaseInfoView::kPresent ? "+" + text : text;
}

}  // namespace

// --- Layout list ------------------------------------------------------------------

void EQimBaseInfoView::LoadPzxx() {
    // Cleared before the early returns, so a missing delegate or list leaves no positions from the
    // previous class behind.
    pzxxdict.clear();
    if (m_SDKDelegateios == nullptr) return;
    QimGgPzxxList list = m_SDKDelegateios->GetGgPzxxDict(LayoutClass());
    if (!list) return;
    m_bneedbdprice = false;
    int32_t nHighest = 0;
    for (const std::shared_ptr<EQimGgPzxx>& item : *list) {
        if (!item) continue;
        // One option-dependent item is enough to make showBase ask for the underlying's price.
        if (IsQqIndex(item->index())) m_bneedbdprice = true;
        // If two items share a position, the later one in the list replaces the earlier.
        pzxxdict[item->pos()] = item;
        nHighest = std::max(nHighest, item->pos());
    }
    // A custom row count of zero or more overrides the one derived from the layout, and then no
    // height message is sent.
    if (m_ncustombaseline >= 0) {
        m_nbaseline = m_ncustombaseline;
    } else {
        // The grid starts at position 7 with three items to a row, and integer division gives the
        // row of the highest one. Highest 9 gives 2 / 3 + 1 = 1 row, 10 gives 2, and 15 gives 8 /
        // 3 + 1 = 3.
        const int32_t c = (nHighest - 7) / 3 + 1;
        // The owner is told of a new height only when the row count really changes, so repeated
        // loads of layouts with equal rows send nothing.
        if (c != m_nbaseline) {
            m_nbaseline = c;
            if (vcdelegate != nullptr && m_PosInfo) {
                const PositionInfo& p = *m_PosInfo;
                // Height of the block above the grid, built up from font heights and spaces. Each
                // stage is cut to an int before the next is added, so reordering the sums can
                // shift the result by a pixel.
                const int yd = static_cast<int>(
                    static_cast<int>(p.GGHQ1_SpaceTop()) + 2 * p.GGHQ2_FontNameHeight() +
                    2 * p.GGHQ2_Space1() + p.GGHQ2_FontNumHeight() + p.GGHQ2_Space2());
                const int y1 = static_cast<int>(yd + p.GGHQ2_FontNumHeight() + p.GGHQ3_SpaceTop());
                // Each grid row costs one caption height plus its spacing: with y1 at 100, a pitch
                // of 20 and 3 rows, the panel is asked to be 160 high.
                const int H =
                    static_cast<int>(y1 + c * (p.GGHQ3_FontNameHeight() + p.GGHQ3_Space1()));
                platform::CValue msg = platform::CValue::Dictionary();
                msg.Set("MSGTYPE", platform::CValue::Text("RESET_HEIGHT"));
                msg.Set("HEIGHT", platform::CValue::Integer(H));
                vcdelegate->OnPushVC(msg);
            }
        }
    }
    m_ndefaultnum = m_nbaseline;
}

// Tags 0 to 2 map to themselves. From 3 on, an odd caption tag and the even value tag after it
// share one position: 3 and 4 give 3, 9 and 10 give 6, 11 and 12 give 7, the first grid position.
// Tags outside the range give -1.
int32_t EQimBaseInfoView::GetPosFromIndex(int32_t nTag) const {
    if (nTag >= 0 && nTag <= 2) return nTag;
    if (nTag < 3 || nTag > kLastGridTag) return -1;
    // For industry classes these two header pairs are redirected to the industry positions, but
    // only if the loaded layout has an item there. Otherwise they fall through to the ordinary
    // positions 5 and 6.
    if ((nTag == 7 || nTag == 8) && IndustryClass() && pzxxdict.count(kIndustryPos1))
        return kIndustryPos1;
    if ((nTag == 9 || nTag == 10) && IndustryClass() && pzxxdict.count(kIndustryPos2))
        return kIndustryPos2;
    return (nTag + 3) / 2;
}

// --- Refresh ----------------------------------------------------------------------

void EQimBaseInfoView::showBase(const EQimSinHqInfo& info, const std::string& gglb,
                                const std::string& zqlb) {
    // Kept so that TakeUnderlying, reloadData and changeScheme can redraw without a new quote.
    m_info = info;
    m_zqmc = info.gpname.value_or("");
    // The layout depends on the class pair only, so ordinary quote updates skip the reload.
    // reloadData and changeScheme pass this object's own fields back in, which compare equal here.
    if (gglb != m_gglb || zqlb != m_zqlb) {
        m_gglb = gglb;
        m_zqlb = zqlb;
        m_bbgflag = m_gglb == "BGG";
        LoadPzxx();
    }
    if (m_custom && m_custom->bggzxgflag() != 0) OnSubViewZxg();
    ShowNote(info);
    // Must run before showlabel: FinishLabel places the price label from m_bgqrflag, m_fgqrleft
    // and the size of mark A, which are settled here.
    ShowMarks(info);
    showlabel(info, false);
    if (tk::CView* pMore = ViewWithTag(kTagMore)) BringSubviewToFront(pMore);
    if (m_bneedbdprice && m_SDKDelegateios != nullptr && info.qq_bddm != 0) {
        // The number packs market and code together: the first digit is the market, the rest the
        // code, so 1510050 asks for "510050" on market 1. m_bdcode is stored before the request
        // because TakeUnderlying matches the answer against it.
        const std::string u = std::to_string(info.qq_bddm);
        m_bdcode = u.substr(1);
        m_SDKDelegateios->FetchHqInfo(u[0] - '0', m_bdcode, 0, QimObject(this), QimObject());
    }
}

void EQimBaseInfoView::FitLabel(NSLabelEx& label, float fSize, float fBold, double fLimit,
                                int nMin) const {
    // Size and bold flag arrive as floats from the position settings and are truncated, so a bold
    // value of 0.5 counts as not bold.
    const int s = static_cast<int>(fSize);
    const bool bBold = static_cast<int>(fBold) != 0;
    double fTaken = s;
    // A size already at or below nMin is used as it is, even when the text is wider than the
    // label.
    if (s > nMin) {
        fTaken =
            tk::FitFontSize(tk::TextMeasurer(), label.text(), QimNSFont::qimFontOfSize(s, bBold),
                            fLimit - kFitRoom, s, nMin + 1, nMin, tk::EFitRule::kFitAtMost);
    }
    label.setFont(QimNSFont::qimFontOfSize(fTaken, bBold));
}

// Runs in two passes over the same labels. With bQqflag false it fills captions and ordinary
// values. With it true, once the underlying's price has come, it rewrites just the
// option-dependent values and leaves the other labels of the layout alone.
void EQimBaseInfoView::showlabel(const EQimSinHqInfo& info, bool bQqflag) {
    if (m_ColourInfo && m_ColourInfo->GGKPanKou_BackColor())
        SetBackgroundColor(*m_ColourInfo->GGKPanKou_BackColor());
    const bool bHeaderOnly = HeaderOnly();
    const bool bIndustry = IsHaveYpFlag();
    const size_t n = std::min<size_t>(bHeaderOnly ? 15 : 101, labelarr.size());
    for (size_t i = 0; i < n; ++i) {
        NSLabelEx& label = *labelarr[i];
        const int t = label.Tag();
        const EQimGgPzxx* pItem = ItemAt(GetPosFromIndex(t));
        // Labels without a layout item are blanked, except the "more" label, which keeps its text.
        // FinishLabel still runs for them, because it also handles frames, merged texts and
        // images.
        if (pItem == nullptr || !pItem->name()) {
            if (t != kTagMore && !bQqflag) label.setText("");
            if (!bQqflag) FinishLabel(label, i, info);
            continue;
        }
        const EQimGgPzxx& item = *pItem;
        if (IsGetLableInfo(t)) {
            if (bQqflag) continue;
            // For item 1003 the caption label shows the industry name and the label right after it
            // in labelarr shows the change, so the two must stay neighbours. In class BGG the
            // caption is skipped, and its value label goes through the ordinary branch below.
            if (item.index() == 1003 && !bIndustry) {
                // The industry pair: name in the caption, change in the value.
                if (m_bbgflag) continue;
                const bool bHeader = t >= 3 && t <= 10;
                label.setAlpha(1);
                label.setText(showValue(item, info).value_or(""));
                label.setTextColor(bHeader ? GetTextColor(item, info) : GetTextColor2(item, info));
                if (m_PosInfo)
                    FitLabel(label, m_PosInfo->GGHQ2_FontName(), m_PosInfo->GGHQ2_FontNameBold(),
                             label.Frame().Width(), kMinIndustryName);
                label.setUserInteractionEnabled(true);
                label.initWithTarget(this, [this](tk::CView*) { OnclickHy(); });
                if (i + 1 < labelarr.size()) {
                    NSLabelEx& next = *labelarr[i + 1];
                    // A copy, because the layout item is shared through pzxxdict; changing its
                    // index in place would turn the stored 1003 into 1004 for later refreshes.
                    EQimGgPzxx change = item;
                    change.setIndex(1004);
                    next.setUserInteractionEnabled(true);
                    next.initWithTarget(this, [this](tk::CView*) { OnclickHy(); });
                    next.setAlpha(1);
                    next.setText(PlusIfRising(showValue(change, info).value_or("")));
                    next.setTextColor(bHeader ? GetTextColor(change, info)
                                              : GetTextColor2(change, info));
                    if (m_PosInfo)
                        FitLabel(next, m_PosInfo->GGHQ2_FontNum(), m_PosInfo->GGHQ2_FontNumBold(),
                                 next.Frame().Width(), kMinHeaderSize);
                    // The value label is already filled, so the loop must step over it or the
                    // ordinary branch would overwrite the change.
                    ++i;
                }
                continue;
            }
            if (m_ColourInfo)
                label.setTextColor(t < 3 || t > 10 ? m_ColourInfo->GGHQ3_NameColor()
                                                   : m_ColourInfo->GGHQ2_NameColor());
            // This one caption is left empty for market 1 securities of type ZQOTHER, though the
            // item stays in the layout.
            const bool bBlank = item.index() == 1000 && info.setcode == 1 && m_zqlb == "ZQOTHER";
            label.setText(bBlank ? std::string() : *item.name());
            FinishLabel(label, i, info);
            continue;
        }
        // Each value belongs to exactly one pass. In the ordinary pass option-dependent labels
        // keep the text they have until the underlying's price arrives.
        if (IsQqIndex(item.index()) != bQqflag) continue;
        label.setAlpha(1);
        // A failed dictionary look-up (item 1003) leaves the label without text.
        label.setText(showValue(item, info).value_or(""));
        // Tags 3 to 10 use the header colours; in header-only mode tags 11 to 14 join them.
        const bool bHeaderColour = (t >= 3 && t <= 10) || (bHeaderOnly && t >= 11 && t <= 14);
        label.setTextColor(bHeaderColour ? GetTextColor(item, info) : GetTextColor2(item, info));
        FinishLabel(label, i, info);
    }
    // The extra column.
    if (bIndustry || m_dictex.empty() || !m_PosInfo) return;
    const PositionInfo& p = *m_PosInfo;
    // Two caption and value pairs, for k = 1 and 2: tags kTagExtraFirst and +1 read "colname1" and
    // "colid1", tags +2 and +3 read "colname2" and "colid2". Both passes of showlabel refill them.
    for (int k = 1; k <= 2; ++k) {
        const std::string s = std::to_string(k);
        if (NSLabelEx* pName = LabelWithTag(kTagExtraFirst + 2 * (k - 1))) {
            pName->setText(m_dictex.count("colname" + s) ? m_dictex["colname" + s] : "");
            if (m_ColourInfo) pName->setTextColor(m_ColourInfo->GGHQ2_NameColor());
            FitLabel(*pName, p.GGHQ2_FontName(), p.GGHQ2_FontNameBold(), pName->Frame().Width(),
                     kMinHeaderSize);
        }
        if (NSLabelEx* pValue = LabelWithTag(kTagExtraFirst + 2 * (k - 1) + 1)) {
            EQimGgPzxx item;
            // A missing "colid" entry leaves index 0, and showValue then decides what, if
            // anything, appears.
            const auto it = m_dictex.find("colid" + s);
            item.setIndex(it == m_dictex.end() ? 0 : std::atoi(it->second.c_str()));
            pValue->setText(showValue(item, info).value_or(""));
            pValue->setTextColor(GetTextColor(item, info));
            FitLabel(*pValue, p.GGHQ2_FontNum(), p.GGHQ2_FontNumBold(), pValue->Frame().Width(),
                     kMinHeaderSize);
        }
    }
}

// Last step for a label once its text is set: position, merged text, images and font, chosen by
// tag. i is the label's place in labelarr, since some tags read the label before it; that one must
// be finished earlier in the same pass.
void EQimBaseInfoView::FinishLabel(NSLabelEx& label, size_t i, const EQimSinHqInfo& info) {
    if (!m_PosInfo) return;
    const PositionInfo& p = *m_PosInfo;
    const int t = label.Tag();
    const bool bHeaderOnly = HeaderOnly();
    if (t == kTagPrice) {
        // With marks showing, the price gives up room to them. In style 0 it starts after mark A
        // and ends at half the inner width: panel 320, edge 10 and mark 16 give x = 26 and width
        // 300 * 0.5 - 26 = 124. In the other style it runs from the edge up to m_fgqrleft, which
        // ShowMarks left at the leftmost space still free.
        if (m_bgqrflag) {
            tk::CRect f = label.Frame();
            const double E = p.GGHQ1_Edge();
            if (m_custom && m_custom->nssxs_style() == 0) {
                tk::CView* pMark = ViewWithTag(kTagMarkA);
                const double x = (pMark ? pMark->Frame().Width() : 0) + E;
                f = tk::CRect(x, f.Y(), (m_rect.Width() - 2 * E) * 0.5 - x, f.Height());
            } else {
                f = tk::CRect(E, f.Y(), m_fgqrleft - E, f.Height());
            }
            label.SetFrame(f);
        }
        FitLabel(label, p.GGHQ1_FontPrice(), p.GGHQ1_FontPriceBold(),
                 std::min<double>(p.GGHQ1_WidthMax(), static_cast<int>(label.Frame().Width())),
                 kMinHeaderSize);
        return;
    }
    if (t == kTagChange) {
        label.setText(PlusIfRising(label.text()));
        return;
    }
    // Joins both changes into one line: "+1.25" from the preceding label and "0.80%" here become
    // "+1.25  +0.80%". The preceding label is emptied afterwards so that its number does not show
    // twice.
    if (t == kTagChangeLine) {
        NSLabelEx* pChange = i >= 1 ? labelarr[i - 1].get() : nullptr;
        const std::string first = pChange ? pChange->text() : std::string();
        label.setText(first + "  " + PlusIfRising(label.text()));
        if (pChange) pChange->setText("");
        FitLabel(label, p.GGHQ1_FontUpDown(), p.GGHQ1_FontUpDownBold(), label.Frame().Width(),
                 kMinHeaderSize);
        return;
    }
    if (t < 3) return;
    // For the sector index classes these two tags show the first buyV entry as risers and the
    // first sellV entry as fallers; an empty list leaves the word alone.
    if (IsHaveYpFlag() && (t == 8 || t == 10)) {
        tk::CView* pImage = ViewWithTag(kTagIndustryImage);
        if (m_gglb == "BKZS" || m_gglb == "HYBKZS") {
            if (pImage) pImage->SetAlpha(1);
            if (t == 10)
                label.setText(QimUtil::F(std::string("跌 ")).value_or("跌 ") +
                              (info.sellV.empty() ? "" : info.sellV.front()));
            else
                label.setText(QimUtil::F(std::string("涨 ")).value_or("涨 ") +
                              (info.buyV.empty() ? "" : info.buyV.front()));
        } else if (t == 8) {
            if (pImage) pImage->SetAlpha(label.text().empty() ? 0 : 1);
        } else {
            // Tag 10 depends on the text of tag 8: without an industry name its change is cleared
            // and the image hidden. Tag 8 therefore has to be filled before tag 10.
            NSLabelEx* p8 = LabelWithTag(8);
            if (p8 == nullptr || p8->text().empty()) {
                label.setText("");
                if (pImage) pImage->SetAlpha(0);
            } else {
                if (pImage) pImage->SetAlpha(1);
                label.setText(PlusIfRising(label.text()));
            }
        }
    }
    const double fWidth = static_cast<int>(label.Frame().Width());
    const bool bOdd = t % 2 == 1;
    if (t <= 10 || (bHeaderOnly && t <= kLastHeaderOnlyTag)) {
        FitLabel(label, bOdd ? p.GGHQ2_FontName() : p.GGHQ2_FontNum(),
                 bOdd ? p.GGHQ2_FontNameBold() : p.GGHQ2_FontNumBold(), fWidth, kMinHeaderSize);
        // Header labels end one point below the size that was found to fit.
        if (std::optional<tk::CFontDesc> font = label.font())
            label.setFont(QimNSFont::qimFontOfSize(font->size - 1, font->bold));
    } else if (bOdd) {
        FitLabel(label, p.GGHQ3_FontName(), p.GGHQ3_FontNameBold(), fWidth, kMinHeaderSize);
    } else {
        // A grid value gets only the width its caption leaves: a label 100 wide with a caption
        // measuring 36 leaves 64, less kFitRoom. The caption needs its final text and font by now;
        // one without a font is measured at size 12.
        double fCaption = 0;
        if (i >= 1) {
            const NSLabelEx& caption = *labelarr[i - 1];
            const std::optional<tk::CFontDesc> font = caption.font();
            fCaption =
                tk::TextMeasurer()
                    .MeasureLine(caption.text(), font.value_or(QimNSFont::qimFontOfSize(12, false)))
                    .width;
        }
        FitLabel(label, p.GGHQ3_FontNum(), p.GGHQ3_FontNumBold(), fWidth - fCaption,
                 kMinHeaderSize);
    }
    label.setAlpha(1);
}

// --- Note line ----------------------------------------------------------------------

std::string EQimBaseInfoView::GetGDRDesByFlag(int32_t nFlag) {
    return (nFlag & 0x4000) ? "含GDR" : "";
}

// T packs three facts in decimal digits: the ten-thousands give the kind, the remainder modulo
// 10000 the profit state, the last two digits the voting structure. 70103 gives "注册制 科CDR", then
// 103 gives "已盈利", then 3 gives "表决权有差异 VIE架构". Class KCB is tested first, so its kind is "注册制"
// whatever the leading digit.
std::string EQimBaseInfoView::GetSpecCDRStr(uint32_t T) const {
    std::string part1;
    if ((T >= 50000 && T <= 59999) || m_gglb == "KCB")
        part1 = "注册制";
    else if (T >= 10000 && T <= 19999)
        part1 = "注册制 普CDR";
    else if (T >= 20000 && T <= 29999)
        part1 = "注册制 沪伦CDR";
    else if (T >= 40000 && T <= 49999)
        part1 = "含GDR";
    else if (T >= 60000 && T <= 69999)
        part1 = "20%涨跌停价基金";
    else if (T >= 70000 && T <= 79999)
        part1 = "注册制 科CDR";
    else if (T >= 80000 && T <= 89999)
        part1 = "注册制 创CDR";
    const uint32_t r = T % 10000;
    const std::string part2 = r >= 100 && r <= 199   ? "已盈利"
                              : r >= 200 && r <= 299 ? "尚未盈利"
                                                     : "";
    static const char* const kVotes[] = {"", "表决权无差异", "表决权有差异", "表决权有差异 VIE架构",
                                         "表决权无差异 VIE架构"};
    const uint32_t v = r % 100;
    const std::string part3 = v >= 1 && v <= 4 ? kVotes[v] : "";
    std::string s = part1 + " " + part2 + " " + part3;
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    return s;
}

std::string EQimBaseInfoView::GetSpecStr2(uint32_t nType) {
    static const char* const kTypes[] = {"创新-协议转让",      "创新-做市转让", "基础-协议转让",
                                         "基础-做市转让",      "创新-竞价转让", "基础-竞价转让",
                                         "优先股转让",         "两网及退市(A)", "两网及退市(B)",
                                         "新增挂牌和首日转让", "其他转让"};
    // Types count from 1. Anything outside 1 to 11 gives an empty name, which makes GetSpecStr
    // return no note at all.
    return nType >= 1 && nType <= 11 ? kTypes[nType - 1] : "";
}

std::string EQimBaseInfoView::GetSpecStr(uint32_t T, uint32_t S, const EQimSinHqInfo& info) {
    const std::string name = GetSpecStr2(T);
    if (name.empty()) return "";
    static const char* const kStates[] = {"正常交易",   "首日交易",    "新增交易",     "除权",
                                          "除息",       "除权除息",    "停牌不可申报", "停牌可申报",
                                          "可大宗交易", "不可大宗交易"};
    std::string state = S >= 1 && S <= 10 ? kStates[S - 1] : "";
    // These four types get the extra "挂牌" word and may get a transfer phrase; the others show the
    // name and, if S is not 0, the state.
    const bool bListed = T == 2 || T == 4 || T == 5 || T == 6;
    if (!bListed && S == 0) return name;
    const std::string listed = bListed ? "挂牌" : "";
    std::string transfer;
    // The price range counts only when both its ends are present.
    const bool bRange = Present(info.minP) && Present(info.maxP);
    // States 7 and 8 are the two suspended ones, so nothing is said about transfers.
    if (S != 7 && S != 8) {
        if (T == 5 || T == 6) {
            // With fdtj present, either a close or a price range is enough; without it only the
            // range will do. Types 5 and 6 always state the outcome, while 2 and 4 stay silent
            // when it is negative.
            const bool bCan = (Present(info.fdtj) && (Present(info.closeP) || bRange)) ||
                              (info.fdtj < kPresent && bRange);
            transfer = bCan ? "可协议转让" : "不可协议转让";
        } else if (T == 2 || T == 4) {
            transfer = Present(info.closeP) || bRange ? "可协议转让" : "";
        }
    }
    // Two characters or more: counted in characters, not bytes.
    size_t nChars = 0;
    // UTF-8 continuation bytes are skipped, so "可协议转让" counts as 5 characters, not 15 bytes.
    for (unsigned char c : transfer)
        if ((c & 0xC0) != 0x80) ++nChars;
    // The plain "正常交易" is dropped when a transfer phrase follows; every other state is kept beside
    // it.
    if (S == 1 && nChars >= 2) state.clear();
    if (bListed) return name + " " + listed + " " + state + " " + transfer;
    return name + " " + state;
}

void EQimBaseInfoView::ShowNote(const EQimSinHqInfo& info) {
    if (!pyslabel) return;
    const int64_t d = m_delegate != nullptr ? m_delegate->GetDelayHqNum2() : 0;
    // A delayed feed takes over the whole line: the notice replaces any security note and the
    // method ends here.
    if (d >= 1) {
        pyslabel->setText("行情延时最少" + std::to_string(d) + "分钟");
        pyslabel->setAlpha(1);
        BringSubviewToFront(pyslabel.get());
        return;
    }
    pyslabel->setText("");
    std::string note;
    if (IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB", "JYSJJ"})) {
        const std::string gdr =
            QimZXGManager::isHuShenStock(info.setcode) ? GetGDRDesByFlag(info.zqflag) : "";
        std::string cdr;
        // The setting decides whether the CDR text appears for ordinary classes. JYSJJ gets it
        // through the second branch even with the setting off.
        const bool bCdrSetting = std::atoi(QimQsCfg::sharedInstance()
                                               .GetValueKey("HQ", "HQGGCDR", std::string("0"),
                                                            platform::TextEncoding::kUtf8)
                                               .c_str()) == 1;
        if (bCdrSetting && info.dspectype != 0)
            cdr = GetSpecCDRStr(info.dspectype);
        else if (m_gglb == "JYSJJ")
            cdr = GetSpecCDRStr(info.dspectype);
        // The opening status applies to KCB and CYB only, and only when a start value is set.
        const std::string open = (m_gglb == "KCB" || m_gglb == "CYB") && info.ksszt > 0
                                     ? getOpenStatus(info.setcode, info.ksszt)
                                     : "";
        const std::string both = gdr + cdr;
        // The separating space is added only when both halves exist, so a single part stands
        // without padding.
        if (!open.empty() && !both.empty())
            note = open + " " + both;
        else
            note = !open.empty() ? open : both;
    } else if (m_gglb == "SBGG" && info.dspectype != 0) {
        note = GetSpecStr(info.dspectype, info.dspecstatus, info);
    }
    if (!note.empty()) {
        pyslabel->setText(note);
        if (m_ColourInfo) pyslabel->setTextColor(m_ColourInfo->GGHQ2_NumColor());
        const bool bBold = m_PosInfo && static_cast<int>(m_PosInfo->GGHQ3_FontNumBold()) != 0;
        const double fRoom = pyslabel->Frame().Width() - kFitRoom;
        int nSize = kNoteFallback;
        for (int s : kNoteSizes) {
            if (tk::TextMeasurer().MeasureLine(note, QimNSFont::qimFontOfSize(s, bBold)).width <=
                fRoom) {
                nSize = s;
                break;
            }
        }
        pyslabel->setFont(QimNSFont::qimFontOfSize(nSize, bBold));
        pyslabel->setAlpha(1);
        BringSubviewToFront(pyslabel.get());
    } else {
        // Hidden and also moved behind its siblings, undoing the bring-to-front of an earlier
        // note.
        pyslabel->setAlpha(0);
        SendSubviewToBack(pyslabel.get());
    }
}

// --- Status marks -------------------------------------------------------------------

void EQimBaseInfoView::ShowMarks(const EQimSinHqInfo& info) {
    const int kMarks[] = {kTagMarkA, kTagMarkB, kTagMarkC, kTagMarkE, kTagMarkD};
    if (HeaderOnly()) {
        for (int nTag : kMarks) {
            // Header-only mode has no room for marks: frames are emptied as well as hidden, and
            // m_bgqrflag is dropped so that FinishLabel keeps the price label's own frame.
            if (tk::CView* v = ViewWithTag(nTag)) {
                v->SetAlpha(0);
                v->SetFrame(tk::CRect());
            }
        }
        m_bgqrflag = false;
        return;
    }
    // Marks A, B and C come from bits of zqflag: bit 2 or 3 for A, bit 1 for B, bit 9 or 10 for C.
    // Market 71 sets A regardless of the bits, and C also needs the delegate to accept the market.
    const bool A = (info.zqflag & 0xC) != 0 || info.setcode == 71;
    const bool B = (info.zqflag & 0x2) != 0;
    const bool C = m_SDKDelegate != nullptr && m_SDKDelegate->IsHsjSc(info.setcode) &&
                   (info.zqflag & 0x600) != 0;
    const bool D = m_gglb == "KCB" || m_gglb == "CYB";
    // Tests the ten-thousands digit, the one GetSpecCDRStr reads as the kind: 20103 / 10000 = 2
    // sets the mark.
    const bool E = (info.dspectype / 10000) % 10 == 2;
    auto view = [this](int nTag) { return ViewWithTag(nTag); };
    const std::pair<int, bool> vis[] = {
        {kTagMarkA, A}, {kTagMarkB, B}, {kTagMarkC, C}, {kTagMarkD, D}, {kTagMarkE, E}};
    for (const auto& [nTag, b] : vis)
        if (tk::CView* v = view(nTag)) v->SetAlpha(b ? 1 : 0);
    tk::CView* pB = view(kTagMarkB);
    // The height of mark B is the side of the square for all marks; without that view they
    // collapse to zero size.
    const double S = pB ? pB->Frame().Height() : 0;
    NSLabelEx* pPrice = LabelWithTag(kTagPrice);
    const double y0 = pPrice ? pPrice->Frame().Y() : 0;
    const double E1 = m_PosInfo ? m_PosInfo->GGHQ1_Edge() : 0;
    auto place = [&](int nTag, const tk::CRect& r) {
        if (tk::CView* v = view(nTag)) v->SetFrame(r);
    };
    // When A is off, one mark takes the first slot, with B before C before D.
    const int firstOf = B ? kTagMarkB : C ? kTagMarkC : D ? kTagMarkD : 0;
    if (m_custom == nullptr || m_custom->nssxs_style() == 0) {
        // Style 0 stacks the slots at the left edge: with y0 = 40 and S = 16 the second starts at
        // 40 + 16 + 5 = 61.
        const tk::CRect slot1(E1, y0, S, S), slot2(E1, y0 + S + kMarkGap, S, S);
        if (A && B) {
            place(kTagMarkB, slot1);
            place(kTagMarkA, slot2);
        } else if (A) {
            place(kTagMarkA, slot1);
        } else if (firstOf != 0) {
            place(firstOf, slot1);
        }
        if (E) place(kTagMarkE, slot1);
    } else {
        // The other style fills leftwards from the middle: width 320 and edge 10 give f = 150, so
        // with S = 16 slot1 starts at 134 and slot2 at 150 - 32 - 10 = 108.
        const float f = static_cast<float>(Frame().Width() * 0.5 - E1);
        m_fgqrleft = f;
        const tk::CRect slot1(f - S, y0, S, S), slot2(f - 2 * S - E1, y0, S, S);
        // Each call overwrites m_fgqrleft, so in the two-mark branches the left slot goes last:
        // slot2 at 108 leaves 98 as the price label's right limit.
        auto put = [&](int nTag, const tk::CRect& r) {
            place(nTag, r);
            m_fgqrleft = static_cast<float>(r.X() - E1);
        };
        if (A && B) {
            put(kTagMarkA, slot1);
            put(kTagMarkB, slot2);
        } else if (A && D) {
            put(kTagMarkA, slot1);
            put(kTagMarkD, slot2);
        } else if (A) {
            put(kTagMarkA, slot1);
        } else if (firstOf != 0) {
            put(firstOf, slot1);
        }
        if (E) put(kTagMarkE, slot1);
    }
    // Only A, B and C make FinishLabel resize the price label; D or E alone leaves its frame as it
    // is.
    m_bgqrflag = A || B || C;
}

// --- Underlying, industry, re-initialisation --------------------------------------------

bool EQimBaseInfoView::RespondsTo(std::string_view selector) const {
    return selector == "OnHQMmpRecive:Option:";
}

void EQimBaseInfoView::OnHQMmpRecive(const QimObjectDict& result, const QimObject&) {
    TakeUnderlying(result);
}

bool EQimBaseInfoView::TakeUnderlying(const QimObjectDict& answer) {
    // Answers with too few entries are refused before anything is changed.
    if (answer.size() < kLeastUnderlyingEntries) return false;
    // A late answer for the underlying of the security shown before.
    auto code = answer.find("ZQCODE");
    // An answer that carries no code, or an empty one, is still accepted; only a different code is
    // rejected.
    if (code != answer.end() && !code->second.value().AsText().empty() &&
        code->second.value().AsText() != m_bdcode)
        return false;
    // A missing NOW entry parses as 0, so the stored price becomes 0 rather than keeping the old
    // value.
    auto now = answer.find("NOW");
    const std::string text = now == answer.end() ? std::string() : now->second.value().AsText();
    m_fbdzqprice = std::strtof(text.c_str(), nullptr);
    // Second pass: only the values that depend on the underlying are redrawn, from the stored
    // quote.
    if (m_info) showlabel(*m_info, true);
    return true;
}

// Gives nullopt when the class has no key form, the delegate is absent or the dictionary lacks the
// entry, so callers can tell "no industry" from an empty name.
std::optional<std::string> EQimBaseInfoView::GetHyName(int32_t nHy) const {
    const std::string key = HyKey(m_gglb, nHy, "");
    if (key.empty() || m_SDKDelegateios == nullptr) return std::nullopt;
    const platform::CValue dict = m_SDKDelegateios->GetGgHyDict();
    if (dict.Find(key) == nullptr) return std::nullopt;
    return dict.Get(key).AsText();
}

std::optional<std::string> EQimBaseInfoView::GetHyCode(int32_t nHy) const {
    const std::string key = HyKey(m_gglb, nHy, "_code");
    if (key.empty() || m_SDKDelegateios == nullptr) return std::nullopt;
    const platform::CValue dict = m_SDKDelegateios->GetGgHyDict();
    if (dict.Find(key) == nullptr) return std::nullopt;
    return dict.Get(key).AsText();
}

void EQimBaseInfoView::OnclickHy() {
    // Narrower than GetHyCode: MGGG and HKGG have industry names, but a click on them does
    // nothing.
    if (vcdelegate == nullptr || !IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB"})) return;
    if (!m_info || m_SDKDelegateios == nullptr) return;
    char key[32];
    std::snprintf(key, sizeof(key), "T%04i_code", m_info->belonghy);
    const platform::CValue dict = m_SDKDelegateios->GetGgHyDict();
    if (dict.Find(key) == nullptr) return;
    const std::string code = dict.Get(key).AsText();
    platform::CValue info = platform::CValue::Dictionary();
    // The same three values travel twice, as a CValue dictionary and as the notification's string
    // map, so keep both in step.
    info.Set("MSGTYPE", platform::CValue::Text("MSG_HISTORY"));
    info.Set("ZQCODE", platform::CValue::Text(code));
    info.Set("ZQSETCODE", platform::CValue::Text("1"));
    // Posted before SWitchGg, so observers get the history message ahead of the change of
    // security. Market 1 is fixed for industry codes in both.
    tk::CNotificationCenter::Default().Post(
        tk::CNotification("MSG_OPER_SYSTEM", nullptr,
                          {{"MSGTYPE", std::string("MSG_HISTORY")},
                           {"ZQCODE", code},
                           {"ZQSETCODE", std::string("1")}},
                          info));
    if (m_SDKDelegate != nullptr) m_SDKDelegate->SWitchGg(code, 1);
}

void EQimBaseInfoView::ReInit(const std::string& code, int64_t nSetcode, int32_t defnum,
                              int32_t resnum) {
    // The same security again refreshes only the watch-list view; defnum and resnum are ignored in
    // that case.
    if (code == m_zqdm && nSetcode == m_nsetcode) {
        OnSubViewZxg();
        return;
    }
    m_ndefnum = defnum;
    m_nresnum = resnum;
    m_zqdm = code;
    m_nsetcode = static_cast<int32_t>(nSetcode);
    m_zqmc.clear();
    // The underlying of the security shown before is not this one's.
    m_fbdzqprice = -1.0f;
    // With the code emptied, a late answer that names its security no longer matches and
    // TakeUnderlying refuses it.
    m_bdcode.clear();
    OnSubViewZxg();
    if (m_SDKDelegateios == nullptr) return;
    const std::string gglb(
        m_SDKDelegateios->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), code));
    const std::string zqlb(m_SDKDelegateios->GetZqTypeStr4(static_cast<int16_t>(nSetcode), code));
    // An unchanged class keeps its layout. Otherwise the new pair is stored and loaded here, so
    // the next showBase with the same pair does not load it again.
    if (gglb == m_gglb && zqlb == m_zqlb) return;
    m_gglb = gglb;
    m_zqlb = zqlb;
    m_bbgflag = m_gglb == "BGG";
    LoadPzxx();
    OnExtraBase();
}

void EQimBaseInfoView::reloadData() {
    // The old labels go before initlabelEx runs. If a quote has already been shown, the labels are
    // refilled at once; otherwise they wait for the next showBase.
    labelarr.clear();
    initlabelEx();
    if (m_info) showBase(*m_info, m_gglb, m_zqlb);
    SetNeedsDisplay();
}

void EQimBaseInfoView::changeScheme() {
    // Colours are read from m_ColourInfo while labels are being filled, so a scheme change needs a
    // full refresh, not just a repaint.
    if (m_info) showBase(*m_info, m_gglb, m_zqlb);
}

void EQimBaseInfoView::ResetExtra() {
    // Acts only when the panel's state and the setting disagree, so calling it again with both in
    // step does nothing.
    if (m_custom && m_bextraflag != (m_custom->bbaseextraflag() != 0)) OnclickBase();
}

void EQimBaseInfoView::OnXcPk() {
    // A missing button, or a view of another type under this tag, skips the picture only; the
    // delegate is still told. ResetSuperPKImage puts the other picture back.
    if (auto* pButton = dynamic_cast<QimNSImageView*>(ViewWithTag(kTagHeaderButton))) {
        tk::TRef<tk::CImage> image = SkinImage("bsinfobtn2");
        pButton->SetImage(image.get());
    }
    if (m_delegate != nullptr) m_delegate->OnSuperPK();
}

void EQimBaseInfoView::ResetSuperPKImage() {
    if (auto* pButton = dynamic_cast<QimNSImageView*>(ViewWithTag(kTagHeaderButton))) {
        tk::TRef<tk::CImage> image = SkinImage("bsinfobtn1");
        pButton->SetImage(image.get());
    }
}
