/*
 * Shows one security's ex-rights events as a fixed header row over a scrolling table. Showing the
 * view either reloads the rows it already has or sends a request. Answers come back through a
 * quote channel or through the hub's registry, and both paths end in OnGbbqAnswer. That method
 * parses the bytes, drops answers for any other security and replaces the row list before the
 * table reloads. The table then pulls its cells from that list in reverse order. The security's
 * code and market must be set before the view appears, since the request and the check of its
 * answer both use them.
 */
#include "ui/stock/EQimCqcxView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/quote/hub/QimQuoteChannels.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

// The code field runs from byte 2 up to the count at byte 38, so it is 36 bytes wide including its
// closing zero.
constexpr size_t kAnswerCodeWidth = EQimCqcxView::kCountAt - EQimCqcxView::kAnswerCodeAt;
// Offsets inside one 29-byte record: the date takes bytes 0-3, the kind byte follows at 4, then
// four unaligned 4-byte floats fill bytes 5-20. The remaining bytes are not read.
constexpr size_t kKindAt = 4;
constexpr size_t kDividendAt = 5;
constexpr size_t kPriceAt = 9;
constexpr size_t kBonusAt = 13;
constexpr size_t kRightsAt = 17;
constexpr float kShown = 0.0001f;
constexpr long kAlignRight = 1;
constexpr long kAlignCentre = 2;
// Same column order as CqcxRow, because header and rows go through the same SetInfo and are
// matched by index alone.
constexpr const char* kHeaderTexts[QimCqcxViewCell::kLabels] = {"权息日", "送转股", "分红", "配股",
                                                                "配股价"};

std::string Value(float f) {
    if (!(f > kShown)) return {};
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.2f", static_cast<double>(f));
    return buf;
}

tk::CColor Or(const ColourInfo::Colour& c, const tk::CColor& fallback) {
    return c ? *c : fallback;
}

// What the hub's registry holds: a weak way to the view, so that the
// registry never keeps the view alive nor outlives it into a freed one.
class CCqcxRegistryEntry : public tk::CRefObject, public IQimCoreReceiver {
public:
    explicit CCqcxRegistryEntry(EQimCqcxView* pView) : m_view(pView) {}
    bool RespondsTo(std::string_view selector) const override {
        // The strong reference lasts for the whole call, so the view cannot be freed halfway
        // through; once the view is gone the entry simply answers false.
        tk::TRef<EQimCqcxView> p = m_view.Get();
        return p && p->RespondsTo(selector);
    }
    void OnGbbqReceive(const QimObject& data, const QimObjectDict* pOption) override {
        if (tk::TRef<EQimCqcxView> p = m_view.Get()) p->OnGbbqReceive(data, pOption);
    }

private:
    tk::TWeakRef<EQimCqcxView> m_view;
};

}  // namespace

CqcxAnswer ReadCqcxAnswer(std::span<const uint8_t> body) {
    CqcxAnswer a;
    if (body.size() < EQimCqcxView::kHeaderSize) return a;
    const uint8_t* pCode = body.data() + EQimCqcxView::kAnswerCodeAt;
    // The search stops at the end of the field. Without a zero there the code's length is unknown,
    // and copying it as a C string would run on into the count.
    const void* pEnd = std::memchr(pCode, 0, kAnswerCodeWidth);
    if (pEnd == nullptr) return a;
    a.bHeader = true;
    a.nMarket = QimReadI16(body, 0);
    a.code.assign(reinterpret_cast<const char*>(pCode), static_cast<const uint8_t*>(pEnd) - pCode);
    // A count above 2^31 - 1 turns negative here and is then raised to 0 by the loop's bound, so
    // no record is read.
    a.nCount = static_cast<int32_t>(QimReadU32(body, EQimCqcxView::kCountAt));
    // The count only bounds the walk: a record is read while its kind byte
    // lies in the body, its values with the bounded reads (zeros past the
    // end, so a cut record shows empty cells).
    for (size_t k = 0; k < static_cast<size_t>(std::max(a.nCount, 0)); ++k) {
        const size_t at = EQimCqcxView::kRecordsAt + k * EQimCqcxView::kRecordSize;
        // With a 60-byte body, record 0 has its kind at byte 54 and is read, though its bonus at
        // byte 63 is past the end and shows blank. Record 1 would have its kind at byte 83, so the
        // walk ends.
        if (at + kKindAt >= body.size()) break;
        // Records of another kind still take their place in the count and the stride; they are
        // only left out of the rows, so there may be fewer rows than nCount.
        if (QimReadU8(body, at + kKindAt) != 1) continue;
        const int32_t nDate = static_cast<int32_t>(QimReadU32(body, at));
        // The record stores dividend, price, bonus, rights; the row wants bonus, dividend, rights,
        // price. The reads are therefore out of offset order on purpose.
        a.rows.push_back({std::to_string(nDate), Value(QimReadFloat(body, at + kBonusAt)),
                          Value(QimReadFloat(body, at + kDividendAt)),
                          Value(QimReadFloat(body, at + kRightsAt)),
                          Value(QimReadFloat(body, at + kPriceAt))});
    }
    return a;
}

// --- The row cell -------------------------------------------------------------------------

QimCqcxViewCell::QimCqcxViewCell(const tk::CRect& frame, QimCore* hub) : tk::CView(frame) {
    if (hub != nullptr) {
        m_ColourInfo = hub->GetColorInfo();
        m_PosInfo = hub->GetPosInfo();
        m_custom = hub->GetCustomSetting();
    }
    // Without a hub the cell still works, with 12-point regular labels in their default colour.
    const float fSize = m_PosInfo ? m_PosInfo->GGKPanKou_Font() : 12.0f;
    const bool bBold = m_PosInfo && static_cast<int>(m_PosInfo->GGKPanKou_FontBold()) != 0;
    for (size_t i = 0; i < kLabels; ++i) {
        auto p = tk::MakeRef<NSLabelEx>(tk::CRect());
        p->setBackgroundColor(tk::CColor::Clear());
        if (m_ColourInfo) p->setTextColor(m_ColourInfo->GGCQCZ_TxtColor());
        p->setLineBreakMode(tk::kBreakTruncateMiddle);
        p->setText("");
        p->setAlignment(i == 0 ? kAlignCentre : kAlignRight);
        p->setFont(QimNSFont::qimFontOfSize(i == 0 ? fSize - 1 : fSize, bBold));
        AddSubview(p.get());
        m_labels[i] = p;
    }
    // The base constructor took the frame before the labels existed, so they are placed here for
    // the first time.
    layoutSubviews();
}

void QimCqcxViewCell::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    layoutSubviews();
}

void QimCqcxViewCell::layoutSubviews() {
    // Five equal columns with small shifts that give the centred date more room. At a width of
    // 320, c is 64 and the labels span 1-70, 71-127, 129-191, 193-255 and 257-318, so none
    // overlap.
    const double c = Frame().Width() / 5;
    const double h = Frame().Height();
    m_labels[0]->SetFrame(tk::CRect(1, 0, c + 5, h));
    m_labels[1]->SetFrame(tk::CRect(c + 7, 0, c - 8, h));
    m_labels[2]->SetFrame(tk::CRect(2 * c + 1, 0, c - 2, h));
    m_labels[3]->SetFrame(tk::CRect(3 * c + 1, 0, c - 2, h));
    m_labels[4]->SetFrame(tk::CRect(4 * c + 1, 0, c - 3, h));
}

// Call this before SetInfo, which picks row colours only while the flag is off. Clearing the flag
// does not recolour anything; the next SetInfo does that.
void QimCqcxViewCell::SetHeaderFlag(bool bHeader) {
    bheaderflag = bHeader;
    if (!bHeader) return;
    for (size_t i = 0; i < kLabels; ++i) {
        m_labels[i]->setAlignment(i == 0 ? kAlignCentre : kAlignRight);
        if (m_ColourInfo) m_labels[i]->setTextColor(m_ColourInfo->GGCQCZ_HeadTxtColor());
        m_labels[i]->SetNeedsDisplay();
    }
}

void QimCqcxViewCell::SetInfo(const std::vector<std::string>& info) {
    if (info.size() < kLabels) return;
    if (!bheaderflag && m_ColourInfo) {
        // The date text was made from an int32, so atoi gives back the same number: "20240618"
        // matches a current date of 20240618. setCurDate must have run first, or the row is
        // compared with the old date.
        const bool bMarked = std::atoi(info[0].c_str()) == ndate;
        const ColourInfo::Colour c =
            bMarked ? m_ColourInfo->GGCQCZ_TxtColor2() : m_ColourInfo->GGCQCZ_TxtColor();
        for (auto& p : m_labels)
            p->setTextColor(c);
    }
    for (size_t i = 0; i < kLabels; ++i) {
        m_labels[i]->setText(info[i]);
        m_labels[i]->SetNeedsDisplay();
    }
}

// Empties the texts but keeps colours, flag and date.
void QimCqcxViewCell::cleanscreen() {
    for (auto& p : m_labels) {
        p->setText("");
        p->SetNeedsDisplay();
    }
}

// Only the header is recoloured here. Data rows take their colours in SetInfo, so they follow a
// new scheme when the table next asks for them.
void QimCqcxViewCell::ChangeScheme() {
    if (!bheaderflag || !m_ColourInfo) return;
    for (auto& p : m_labels) {
        p->setTextColor(m_ColourInfo->GGCQCZ_HeadTxtColor());
        p->SetNeedsDisplay();
    }
}

// --- The list -----------------------------------------------------------------------------

EQimCqcxView::EQimCqcxView(const tk::CRect& frame, int32_t, QimCore* hub)
    : tk::CView(frame), m_SDKDelegate(hub) {
    // 1. The hub's tables and the application delegate.
    if (hub != nullptr) {
        m_ColourInfo = hub->GetColorInfo();
        m_PosInfo = hub->GetPosInfo();
        m_custom = hub->GetCustomSetting();
        m_appDelegate = hub->maccoresdk();
    }
    m_cqcxarr.reserve(100);
    // 2. Both channels' receivers.
    if (m_appDelegate != nullptr) {
        g_pHqComm = m_appDelegate->pHqComm();
        g_psfHqComm = m_appDelegate->psfHqComm();
    }
    // Each receiver returns an index for this view; Send passes both indexes along with the
    // channels.
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    // 3, 4. Background and table.
    const double W = frame.Width(), H = frame.Height();
    m_table = tk::MakeRef<NSRightClickSelTableView>(tk::CRect(0, 0, W, H));
    m_table->SetDataSource(this);
    m_table->SetDelegate(this);
    m_table->SetTag(kTableTag);
    m_table->SetAllowsMultipleSelection(false);
    m_table->SetSelectionHighlightStyle(tk::kHighlightNone);
    m_table->SetHeaderView(nullptr);
    m_table->SetRowHeight(kRowHeight);
    // Drops whatever columns the table starts with, so that the single column added below is the
    // only one asked for cells.
    while (!m_table->TableColumns().empty())
        m_table->RemoveTableColumn(m_table->TableColumns().front().get());
    auto pColumn = tk::MakeRef<tk::CTableColumn>(kColumnId, kColumnWidth);
    pColumn->SetMinWidth(kColumnWidth);
    pColumn->SetMaxWidth(kColumnWidth);
    pColumn->SetTitle("");
    m_table->AddTableColumn(pColumn.get());
    // 5. The header row.
    m_pcqcxview = tk::MakeRef<QimCqcxViewCell>(tk::CRect(0, 0, W, kRowHeight), hub);
    m_pcqcxview->SetHeaderFlag(true);
    m_pcqcxview->SetInfo({std::begin(kHeaderTexts), std::end(kHeaderTexts)});
    AddSubview(m_pcqcxview.get());
    // 6. The themed scroll view under it.
    m_scroll = SkinScrollView::initWithFrame2(tk::CRect(), "SCGrid");
    m_scroll->SetDocumentView(m_table.get());
    AddSubview(m_scroll.get());
    // The scroll view was made with an empty rectangle; now that header and scroll view both
    // exist, this gives them their real places.
    SetFrame(frame);
    m_scroll->awakeFromNib();
    // Must follow the creation of table, header and scroll view, as ChangeScheme uses all three
    // without a null check.
    ChangeScheme();
    // 7, 8. The registry entry under the hub's lock index.
    m_registryEntry = tk::MakeRef<CCqcxRegistryEntry>(this);
    if (m_SDKDelegate != nullptr) {
        QimObject hq;
        if (m_SDKDelegate->CenterobjectForKey(QimCore::kHqProtocolKey, &hq)) {
            // The index is part of the registry key, so it has to be read before the entry is
            // stored. If the lookup fails it stays 0 and the key ends in "_0".
            if (auto* pCore = hq.As<QimCore>()) m_nlockindex = pCore->GetLockIndex();
        }
        m_SDKDelegate->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
    }
}

EQimCqcxView::~EQimCqcxView() {
    // The key goes only while it still names this view; the channel
    // registrations are left by CAsyncRecvObject.
    if (m_SDKDelegate != nullptr) {
        QimObject o;
        // Another view with the same lock index may have taken the key over since; removing it
        // blindly would cut that view off from the hub's answers.
        if (m_SDKDelegate->CenterobjectForKey(RegistryKey(), &o) &&
            o.object() == m_registryEntry.get())
            m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
    }
    // The table is reference counted and may live on after this destructor, so it must stop
    // calling back into the view.
    m_table->SetDataSource(nullptr);
    m_table->SetDelegate(nullptr);
    m_cqcxarr.clear();
}

void EQimCqcxView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    const double W = frame.Width(), H = frame.Height();
    if (m_pcqcxview) m_pcqcxview->SetFrame(tk::CRect(0, 0, W, kRowHeight));
    // The rows get what the header leaves: a height of 200 gives 180, and a height under 20 gives
    // 0 instead of a negative size.
    if (m_scroll) m_scroll->SetFrame(tk::CRect(0, kRowHeight, W, std::max(0.0, H - kRowHeight)));
}

std::string EQimCqcxView::RegistryKey() const {
    return kRegistryPrefix + std::to_string(m_nlockindex);
}

void EQimCqcxView::ChangeScheme() {
    const tk::CColor back =
        Or(m_ColourInfo ? m_ColourInfo->GGCQCZ_BackColor() : std::nullopt, tk::CColor::Clear());
    SetBackgroundColor(back);
    m_table->SetBackgroundColor(back);
    m_pcqcxview->ChangeScheme();
    m_scroll->changescheme();
}

void EQimCqcxView::OnViewWillAppear() {
    TK_CHECK_MAIN_THREAD();
    ChangeScheme();
    if (m_SDKDelegate != nullptr)
        m_SDKDelegate->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
    // The rows are reused only if the last accepted answer was for this same code and market. The
    // flag covers a security whose answer held no events: its list is empty, yet asking again
    // would bring nothing new.
    if ((!m_cqcxarr.empty() || m_bqueryflag) && m_zqdm == m_lastzqdm &&
        m_nsetcode == m_nlastsetcode) {
        m_table->ReloadData();
        return;
    }
    m_bqueryflag = false;
    Send();
}

void EQimCqcxView::OnViewWillDisappear() {
    // Only the hub's path is closed. The channel registrations stay, so an answer still under way
    // can arrive while the view is hidden.
    if (m_SDKDelegate != nullptr) m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
}

std::string EQimCqcxView::RequestBody() const {
    // Starting from zeros pads the code and clears the unused tail: function in bytes 0-1, market
    // in 2-3, code from 4 to at most 24. Even a full 21-byte code is followed by a zero.
    std::string body(kRequestSize, '\0');
    HubPutU16(&body, 0, static_cast<uint16_t>(kFunction));
    // Market -1 goes out as 0xFFFF and is read back from an answer as a signed 16-bit -1, so the
    // comparison in OnGbbqAnswer still holds.
    HubPutU16(&body, 2, static_cast<uint16_t>(m_nsetcode & 0xFFFF));
    std::memcpy(body.data() + kCodeAt, m_zqdm.data(), std::min(m_zqdm.size(), kCodeBytes));
    return body;
}

void EQimCqcxView::Send() {
    const std::string body = RequestBody();
    // Without the delegate, markets 0 to 2 count as main ones. Market -1 is sent as a main one
    // whatever the delegate says.
    const bool bMain = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(m_nsetcode)
                                                : m_nsetcode >= 0 && m_nsetcode <= 2;
    QimSendOnViewChannel(QimViewChannels{g_pHqComm, nwindindex, g_psfHqComm, nsfwindindex},
                         bMain || m_nsetcode == -1, body, kFunction, m_appDelegate, this);
}

void EQimCqcxView::OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0 || nFuncId != kFunction) return;
    // Wraps the channel's bytes in the same dictionary the hub delivers, so that one method checks
    // and stores both kinds of answer.
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    OnGbbqAnswer(answer);
}

bool EQimCqcxView::RespondsTo(std::string_view selector) const {
    return selector == "OnGbbqReceive:Option:";
}

void EQimCqcxView::OnGbbqReceive(const QimObject& data, const QimObjectDict*) {
    OnGbbqAnswer(data.value());
}

void EQimCqcxView::OnGbbqAnswer(const platform::CValue& answer) {
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0)
        return;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    // An empty payload has no header to name a security, so it only marks the query as answered
    // and leaves rows and remembered security alone.
    if (data.empty()) {
        m_bqueryflag = true;
        return;
    }
    CqcxAnswer a = ReadCqcxAnswer(QimByteSpan(data));
    // The comparison is with the security set now, not the one asked for: after a switch, a late
    // answer for the previous one is dropped here.
    if (!a.bHeader || a.code != m_zqdm || a.nMarket != m_nsetcode) return;
    m_bqueryflag = true;
    m_lastzqdm = m_zqdm;
    m_nlastsetcode = m_nsetcode;
    // The new rows must be in place before the reload, because the table reads their number and
    // contents from this list.
    m_cqcxarr = std::move(a.rows);
    m_table->ReloadData();
}

int EQimCqcxView::NumberOfRows(tk::CTableView*) {
    // The extra row is the blank one at the end, so an empty history still has one row.
    return static_cast<int>(m_cqcxarr.size()) + 1;
}

tk::TRef<tk::CView> EQimCqcxView::ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                                int nRow) {
    if (pTable == nullptr || pColumn == nullptr || nRow < 0) return nullptr;
    const std::string id = pColumn->Identifier() + "_Cqcxcell";
    tk::TRef<QimCqcxViewCell> pCell;
    if (tk::TRef<tk::CView> pOld = pTable->MakeViewWithIdentifier(id))
        pCell = tk::TRef<QimCqcxViewCell>(dynamic_cast<QimCqcxViewCell*>(pOld.get()));
    if (pCell) {
        // The blank last row never reaches SetInfo, so without this a reused cell would show its
        // former event there.
        pCell->cleanscreen();
    } else {
        pCell = tk::MakeRef<QimCqcxViewCell>(tk::CRect(), m_SDKDelegate);
        pCell->SetIdentifier(id);
    }
    // Flag and date come before SetInfo, which reads both to choose the colour.
    pCell->SetHeaderFlag(false);
    pCell->setCurDate(ncurdate);
    const size_t n = m_cqcxarr.size();
    if (static_cast<size_t>(nRow) < n) {
        // Turns the answer's order around: with 3 rows, table row 0 shows index 2, row 2 shows
        // index 0, and row 3 stays blank.
        const CqcxRow& row = m_cqcxarr[n - 1 - static_cast<size_t>(nRow)];
        pCell->SetInfo({row.begin(), row.end()});
    }
    return pCell;
}

// --- The maker ----------------------------------------------------------------------------

QimCqcxTable::QimCqcxTable(const tk::CRect& frame, int32_t nDate, QimCore* hub)
    : m_view(tk::MakeRef<EQimCqcxView>(frame, nDate, hub)) {}

void InstallCqcxTableMaker() {
    SetCqcxTableMaker([](const tk::CRect& frame, int32_t nDate,
                         IConfigServices* pHub) -> std::unique_ptr<ICqcxTable> {
        // A hub that is null or not a QimCore becomes null here; the table is still made, but
        // without the hub's colours, channels or registry entry.
        return std::make_unique<QimCqcxTable>(frame, nDate, dynamic_cast<QimCore*>(pHub));
    });
}
