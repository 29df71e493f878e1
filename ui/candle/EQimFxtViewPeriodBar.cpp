// The chart view's period bar: its items, the extra periods behind the period
// label (the fixed ones, the breed's own with the middle period bar, and
// the custom ones the hub knows), and which of the two marks the current
// period.
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/EFxtSegment.h"

namespace {

constexpr int32_t kMarkedDay = 6;
constexpr int32_t kMarkFill = 0;
constexpr int32_t kMarkUnderline = 2;
// Bar position of period p (0 to 6) is p + 2, after the two intraday items.
constexpr int32_t kFirstPeriodItem = 2;
constexpr int32_t kLastBarPeriod = 6;
// Fixed extra periods before the custom ones.
constexpr size_t kFirstCustom = 4;
constexpr int32_t kMinutes120 = 120;

struct Extra {
    const char* title;
    const char* id;
};
constexpr std::array<Extra, 4> kFixedExtras{{{"1分", "LAB_FXT_1"},
                                             {"120分", "LAB_FXT_120"},
                                             {"季K", "LAB_FXT_3Y"},
                                             {"年K", "LAB_FXT_12Y"}}};

bool IsEmptyItem(const std::string& id) {
    return id == "More" || id == "BTN_FXT_FD" || id == "BTN_FXT_SX";
}

}  // namespace

void EQimFxtView::ResetZqTitle(bool bHave5zst) {
    // 1. The extra periods.
    m_fzarr = platform::CValue::Array(10);
    m_fzhtmlarr = platform::CValue::Array(10);
    m_fzvaluearr = platform::CValue::Array(10);
    auto add = [this](const std::string& title, const std::string& id, const std::string& value) {
        m_fzarr.Append(platform::CValue::Text(title));
        m_fzhtmlarr.Append(platform::CValue::Text(id));
        m_fzvaluearr.Append(platform::CValue::Text(value));
    };
    if (!m_bvert_midzq) {
        for (const Extra& e : kFixedExtras)
            add(e.title, e.id, "0");
    } else if (m_vertbreedsarr.size() >= 2) {
        for (const EQimSegDict1& e : m_vertbreedsarr[1])
            add(e.name.value_or(""), e.html.value_or(""), "0");
    }

    // 2. The bar's marking, and with the middle bar its items and label.
    if (!m_bvert_midzq) {
        if (m_zqsegment) m_zqsegment->SetCheckMode(kMarkFill);
    } else {
        std::vector<std::string> titles;
        const std::vector<EQimSegDict1>* pFirst =
            m_vertbreedsarr.empty() ? nullptr : &m_vertbreedsarr[0];
        if (pFirst != nullptr) {
            for (const EQimSegDict1& e : *pFirst) {
                const std::string id = e.html.value_or("");
                if (id == "More") m_strzq = e.name.value_or("");
                titles.push_back(IsEmptyItem(id) ? std::string() : e.name.value_or(""));
            }
        }
        if (m_zqsegment) {
            m_zqsegment->ResetTitle(titles, 0);
            m_zqsegment->SetFontSize(kSegmentFont);
            m_zqsegment->SetCheckMode(kMarkUnderline);
        }
        if (!titles.empty() && pFirst != nullptr && !pFirst->empty())
            ResetPeriod(pFirst->front().html.value_or(""), 0);
        ShowZqCaption(m_strzq);
        BringSubViews();
    }

    // 3. The custom periods the hub knows.
    if (m_SDKDelegate != nullptr) {
        platform::CValue msg = platform::CValue::Dictionary(1);
        msg.Set("MSGTYPE", platform::CValue::Text("GETZDZQDATA"));
        const std::optional<platform::CValue> answer = m_SDKDelegate->GetParms(msg);
        if (answer && answer->IsDictionary()) {
            const platform::CValue& rows = answer->Get("ZDZQDATA");
            for (size_t i = 0; rows.IsArray() && i < rows.Count(); ++i) {
                const platform::CValue& row = rows.At(i);
                if (!row.IsDictionary()) continue;
                add(row.Get("Name").AsText(), row.Get("Action").AsText(),
                    std::to_string(static_cast<int32_t>(row.Get("Value").AsInteger())));
            }
        }
    }

    // 4. The fixed bar items.
    if (m_bvert_midzq) return;
    m_bhave5zstflag = bHave5zst;
    const bool bFen = m_custom && m_custom->bminute_fen() != 0;
    std::vector<std::string> titles{"分时", "五日"};
    if (bFen)
        titles.insert(titles.end(), {"5分", "15分", "30分", "60分"});
    else
        titles.insert(titles.end(), {"5M", "15M", "30M", "60M"});
    titles.insert(titles.end(), {"日K", "周K", "月K"});
    if (m_zqsegment) {
        m_zqsegment->ResetTitle(titles, kMarkedDay);
        m_zqsegment->SetFontSize(kSegmentFont);
    }
}

void EQimFxtView::ShowZqCaption(const std::string& text) {
    if (!m_zqlabel) return;
    const tagEQIMCLRCFG* pCfg = eGetData ? &eGetData->Colorcfg() : nullptr;
    m_zqlabel->setText(text);
    m_zqlabel->setTextColor(
        pCfg ? std::optional<tk::CColor>(EQimGetData::GetNSColor(pCfg->HQ_FXTZQSEG_TXTCOLOR))
             : std::nullopt);
    m_zqlabel->setBackgroundColor(
        pCfg ? std::optional<tk::CColor>(EQimGetData::GetNSColor(pCfg->HQ_FXTZQSEG_BACKCOLOR))
             : std::nullopt);
    if (tk::CView* pLine = m_zqlabel->ViewWithTag(kTagZqUnderline))
        pLine->SetBackgroundColor(tk::CColor::Clear());
}

void EQimFxtView::ResetZqSegment() {
    // 1. The next automatic refresh is not held back.
    m_btouching = false;
    m_nlastreftime = 0;

    // 2, 3. The bar's item of the current period.
    int32_t nItem = -1;
    if (!m_bvert_midzq) {
        if (periodIndex >= 0 && periodIndex <= kLastBarPeriod)
            nItem = periodIndex + kFirstPeriodItem;
    } else if (!m_vertbreedsarr.empty()) {
        const std::vector<EQimSegDict1>& first = m_vertbreedsarr[0];
        for (size_t i = 0; i < first.size(); ++i) {
            if (IsRightPeriod(first[i].html.value_or(""))) {
                nItem = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (m_zqsegment) m_zqsegment->SelSegment3(nItem);

    // 4. Else the extra period that stands for it.
    int32_t nExtra = -1;
    const size_t nExtras = m_fzhtmlarr.IsArray() ? m_fzhtmlarr.Count() : 0;
    if (nItem == -1) {
        if (m_bvert_midzq) {
            for (size_t i = 0; i < nExtras; ++i) {
                if (IsRightPeriod(m_fzhtmlarr.At(i).AsText())) {
                    nExtra = static_cast<int32_t>(i);
                    break;
                }
            }
        } else {
            auto custom = [&](const char* pszId) {
                for (size_t i = kFirstCustom; i < nExtras; ++i) {
                    const int32_t nValue = static_cast<int32_t>(
                        std::strtol(m_fzvaluearr.At(i).AsText().c_str(), nullptr, 10));
                    if (m_fzhtmlarr.At(i).AsText() == pszId && nValue == m_nmulnum)
                        return static_cast<int32_t>(i);
                }
                return -1;
            };
            switch (static_cast<EFxtPeriod>(periodIndex)) {
                case EFxtPeriod::k1Min:
                    nExtra = 0;
                    break;
                case EFxtPeriod::kNMin:
                    nExtra = m_nmulnum == kMinutes120 ? 1 : custom("LAB_FXT_CUSTOM_MINUTE");
                    break;
                case EFxtPeriod::kNDay:
                    nExtra = custom("LAB_FXT_CUSTOM_DAY");
                    break;
                case EFxtPeriod::kQuarter:
                    nExtra = 2;
                    break;
                case EFxtPeriod::kYear:
                    nExtra = 3;
                    break;
                default:
                    break;
            }
        }
    }

    // 5, 6. The label: its caption, or the extra period underlined in the
    // marked colour of the period bar (a list shorter than the position
    // shows the caption).
    const bool bExtra = nExtra >= 0 && static_cast<size_t>(nExtra) < nExtras &&
                        static_cast<size_t>(nExtra) < (m_fzarr.IsArray() ? m_fzarr.Count() : 0);
    if (!bExtra) {
        ShowZqCaption(m_strzq);
    } else if (m_zqlabel) {
        const tagEQIMCLRCFG* pCfg = eGetData ? &eGetData->Colorcfg() : nullptr;
        const std::optional<tk::CColor> sel =
            pCfg ? std::optional<tk::CColor>(EQimGetData::GetNSColor(pCfg->HQ_FXTZQSEG_SELTXTCOLOR))
                 : std::nullopt;
        m_zqlabel->setText(m_fzarr.At(static_cast<size_t>(nExtra)).AsText());
        m_zqlabel->setTextColor(sel);
        if (tk::CView* pLine = m_zqlabel->ViewWithTag(kTagZqUnderline))
            pLine->SetBackgroundColor(sel.value_or(tk::CColor::Clear()));
    }

    // 7.
    BringSubViews();
}
