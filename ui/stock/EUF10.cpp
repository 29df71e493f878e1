/*
 * Asks the quote host for a security's chapter list and chapter texts, parses the binary answers
 * and shows them as clickable titles above a scrolling text. getF10Data stores code and market and
 * sends the title request; the title answer lays out the labels and at once requests chapter 0.
 * Answers come from a quote channel through OnReceiveData or from the hub through a weakly bound
 * registry entry, and both routes end in the same two handlers. A click moves m_selectIndex and
 * requests that chapter with the path, offset and length kept from the title list.
 */
#include "ui/stock/EUF10.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListHeader.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/quote/hub/QimQuoteChannels.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/SkinScrollView.h"

using platform::CValue;

namespace {

// Layout of the text request: function at 0, market at 2, code in bytes 4 to 11, path in 12 to 91,
// then offset, length and a 16-bit value. The title request shares bytes 0 to 11. Both text limits
// are one below their field, so a zero byte remains.
constexpr size_t kCodeAt = 4;
constexpr size_t kCodeBytes = 7;  // then a zero within the 8-byte field
constexpr size_t kPathAt = 12;
constexpr size_t kPathBytes = 79;
constexpr size_t kOffsetAt = 92;
constexpr size_t kLengthAt = 96;
constexpr size_t kWhichAt = 100;
// Layout of one 100-byte title record, counted from the start of the record; the body has a 2-byte
// count before the first one.
constexpr size_t kTitleTitleWidth = 12;
constexpr size_t kTitlePathAt = 12;
constexpr size_t kTitlePathWidth = 80;
constexpr size_t kTitleOffsetAt = 92;
constexpr size_t kTitleLengthAt = 96;
// Layout of the text answer: market at 0, code in bytes 2 to 9, length at 10, text from 12 on.
constexpr size_t kTextCodeAt = 2;
constexpr size_t kTextCodeWidth = 8;
constexpr size_t kTextLengthAt = 10;
constexpr size_t kTextAt = 12;
// Distances down from the top edge. With 28-point labels the rows cover 3 to 31 and 33 to 61.
constexpr double kRow0Top = 3;
constexpr double kRow1Top = 33;
constexpr double kUpperRowEnd = 35;
constexpr double kBlockRight = 281;

const tk::CColor kSelected = tk::CColor::Rgb255(255, 80, 80);
const tk::CColor kBlackTitle = tk::CColor::Rgb255(34, 255, 255);
const tk::CColor kBlackText = tk::CColor::Rgb255(192, 192, 0);

// Overwrites part of a buffer that already has its final size, so nAt + nMax must lie within it.
// Longer text is cut; shorter text leaves the zeros behind it as padding.
void PutText(std::string* p, size_t nAt, const std::string& text, size_t nMax) {
    std::memcpy(p->data() + nAt, text.data(), std::min(text.size(), nMax));
}

// The code and market of a request: the code's UTF-8 bytes, at most 7.
std::string RequestHead(size_t nSize, uint16_t nFunction, int32_t nSetcode,
                        const std::string& code) {
    std::string body(nSize, '\0');
    HubPutU16(&body, 0, nFunction);
    // Only the low 16 bits go out: -1 becomes 0xFFFF, which getF10TxtAsnEx reads back as a signed
    // -1 when the answer repeats it.
    HubPutU16(&body, 2, static_cast<uint16_t>(nSetcode));
    PutText(&body, kCodeAt, code, kCodeBytes);
    return body;
}

// The hub's registry entry: the view held weakly, so the registry never
// keeps a view that is gone alive.
class CF10RegistryEntry : public tk::CRefObject, public IQimCoreReceiver {
public:
    explicit CF10RegistryEntry(EUF10* pView) : m_view(pView) {}
    bool RespondsTo(std::string_view selector) const override {
        // The strong reference keeps the view alive for the length of the call. Once the view is
        // gone, the entry responds to no selector.
        tk::TRef<EUF10> p = m_view.Get();
        return p && p->RespondsTo(selector);
    }
    void OnGetF10CFG(const QimObject& data, const QimObjectDict* pOption) override {
        if (tk::TRef<EUF10> p = m_view.Get()) p->OnGetF10CFG(data, pOption);
    }
    void OnGetF10Txt(const QimObject& data, const QimObjectDict* pOption) override {
        if (tk::TRef<EUF10> p = m_view.Get()) p->OnGetF10Txt(data, pOption);
    }

private:
    tk::TWeakRef<EUF10> m_view;
};

}  // namespace

// ---------------------------------------------------------------------------
// Readers.

void getF10CFGAsn_ALL(std::span<const uint8_t> body, std::vector<F10Title_Unit>* pTitles) {
    // Titles are appended and pTitles is not cleared, so the caller passes an empty vector to get
    // a fresh list.
    const int16_t nCount = QimReadI16(body, 0);
    if (nCount <= 0) return;
    // A count beyond the body takes only the records that are there.
    const size_t nWhole = body.size() > 2 ? (body.size() - 2) / EUF10::kTitleRecordSize : 0;
    // A count of 3 with a 252-byte body gives (252 - 2) / 100 = 2 whole records, so two titles are
    // read and the 50 bytes left over are ignored.
    const size_t n = std::min(static_cast<size_t>(nCount), nWhole);
    for (size_t k = 0; k < n; ++k) {
        const std::span<const uint8_t> r =
            body.subspan(2 + EUF10::kTitleRecordSize * k, EUF10::kTitleRecordSize);
        F10Title_Unit t;
        t.sTitle = HubFieldText(r, 0, kTitleTitleWidth);
        t.sFilePath = HubFieldText(r, kTitlePathAt, kTitlePathWidth);
        // Offset and length are only handed back to the host in the text request; nothing here
        // indexes memory with them.
        t.nOffset = static_cast<int32_t>(QimReadU32(r, kTitleOffsetAt));
        t.nLength = static_cast<int32_t>(QimReadU32(r, kTitleLengthAt));
        pTitles->push_back(std::move(t));
    }
}

// Walks the buffer by character, since a trail byte can look like ASCII or like a lead byte and
// has a meaning only after its lead. For 41 D6 D0 D6 it passes 41, then the pair D6 D0, and zeroes
// the last D6, which has no trail byte.
bool cleanHalfCharacter(char* pBuf, size_t nLength) {
    auto* b = reinterpret_cast<unsigned char*>(pBuf);
    size_t i = 0;
    while (i < nLength) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x81 && c <= 0xFE && i + 1 < nLength) {
            const unsigned char t = b[i + 1];
            // 0x7F and 0xFF are not valid trail bytes, hence the two ranges.
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
                i += 2;
                continue;
            }
        }
        // Only the lead is cleared and the walk goes on one byte later, so the byte after it is
        // judged afresh.
        b[i] = 0;
        ++i;
    }
    return true;
}

void ReplaceF10Boxes(std::string* pText) {
    // All are E2 94 xx except the full-width bar EF BD 9C.
    char* p = pText->data();
    const size_t n = pText->size();
    // A match moves on three bytes, anything else one. Single steps cannot match in the middle of
    // another character, because E2 and EF are lead bytes in UTF-8 and do not occur as
    // continuation bytes. Writing the bound as i + 2 < n also avoids an unsigned wrap for texts
    // under two bytes.
    for (size_t i = 0; i + 2 < n;) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == 0xE2 && static_cast<unsigned char>(p[i + 1]) == 0x94) {
            switch (static_cast<unsigned char>(p[i + 2])) {
                case 0xBC:                               // ┼
                case 0xAC:                               // ┬
                case 0x9C:                               // ├
                case 0xA4:                               // ┤
                case 0x90:                               // ┐
                case 0x8C:                               // ┌
                case 0x94:                               // └
                case 0xB4:                               // ┴
                case 0x98:                               // ┘
                    // Only the third byte differs between these characters: ┼ is E2 94 BC and
                    // becomes E2 94 80.
                    p[i + 2] = static_cast<char>(0x80);  // ─
                    break;
                case 0x82:  // │
                    p[i] = p[i + 1] = p[i + 2] = ' ';
                    break;
                default:
                    break;
            }
            i += 3;
        } else if (c == 0xEF && static_cast<unsigned char>(p[i + 1]) == 0xBD &&
                   static_cast<unsigned char>(p[i + 2]) == 0x9C) {  // ｜
            p[i] = p[i + 1] = p[i + 2] = ' ';
            i += 3;
        } else {
            ++i;
        }
    }
}

std::string getF10TxtAsnEx(std::span<const uint8_t> body, const std::string& code,
                           int32_t nSetcode) {
    const int16_t nMarket = QimReadI16(body, 0);
    const std::string answerCode = HubFieldText(body, kTextCodeAt, kTextCodeWidth);
    const int16_t nLength = QimReadI16(body, kTextLengthAt);
    // A late answer for a security the user has already left fails this comparison and yields no
    // text.
    if (answerCode != code || nMarket != nSetcode || nLength <= 0) return "";
    // A length beyond the body takes the bytes that came.
    const size_t nPresent = body.size() > kTextAt ? body.size() - kTextAt : 0;
    const size_t m = std::min(static_cast<size_t>(nLength), nPresent);
    return F10ChapterText(
        std::string_view(reinterpret_cast<const char*>(body.data()) + kTextAt, m));
}

std::string F10ChapterText(std::string_view gb) {
    std::string text;
    if (!platform::DecodeText(gb, platform::TextEncoding::kGb18030, &text)) {
        std::string buf(gb);
        // The first half character is now a zero byte, so the strlen below cuts the text there and
        // the second decoding sees only what precedes it. Whatever follows that point is dropped.
        cleanHalfCharacter(buf.data(), buf.size());
        buf.resize(std::strlen(buf.c_str()));
        if (!platform::DecodeText(buf, platform::TextEncoding::kGb18030, &text)) text.clear();
    }
    // The replacement works on UTF-8 bytes, so it has to follow the decoding.
    if (!text.empty()) ReplaceF10Boxes(&text);
    return text;
}

// ---------------------------------------------------------------------------
// Construction.

EUF10::EUF10(const tk::CRect& frame, QimCore* hub) : tk::CView(frame), m_viewRect(frame) {
    TK_CHECK_MAIN_THREAD();
    // 1.
    m_SDKDelegate = hub;
    if (hub != nullptr) m_appDelegate = hub->maccoresdk();
    if (m_appDelegate != nullptr) {
        g_pHqComm = m_appDelegate->pHqComm();
        // The slot number returned here identifies this view on the channel, and Send passes it
        // along with each request. The two channels number their slots separately.
        if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
        g_psfHqComm = m_appDelegate->psfHqComm();
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }
    // 2.
    for (int i = 0; i < kTitles; ++i) {
        // The sixteen labels are made once and reused for each title list. They start with an
        // empty frame, which layoutTitle and DrawRect treat as not in use.
        tk::TRef<NSLabel> label = tk::MakeRef<NSLabel>(tk::CRect());
        label->SetEditable(false);
        label->SetBordered(false);
        label->setFont(tk::CFontDesc{"", kFont});
        label->setBackgroundColor(tk::CColor::Clear());
        label->SetTag(i);
        AddSubview(label.get());
        m_titleArray.push_back(label);
    }
    // 3.
    const double fW = frame.size.width;
    // The text area starts at the bottom edge and leaves the top 70 points to the titles. A frame
    // lower than that gives height 0, not a negative one.
    const double fH = std::max(0.0, frame.size.height - kTitleBand);
    m_textView = tk::MakeRef<CustonTextView>(tk::CRect(0, 0, std::max(kMinTextWidth, fW), fH));
    m_textView->SetEditable(false);
    m_textView->SetFont(tk::CFontDesc{"", kFont});
    m_textView->setFocusDelegate(this);
    m_scrollView = SkinScrollView::initWithFrame5(frame, "SCGrid");
    m_scrollView->SetFrame(tk::CRect(0, 0, fW, fH));
    m_scrollView->SetDocumentView(m_textView.get());
    AddSubview(m_scrollView.get());
    // 4.
    changeScheme();
    // 5.
    if (m_SDKDelegate != nullptr) {
        QimObject hq;
        if (m_SDKDelegate->CenterobjectForKey(QimCore::kHqProtocolKey, &hq)) {
            // The lock index is part of RegistryKey, so it must be read before the entry is stored
            // under that key.
            if (auto* pCore = hq.As<QimCore>()) m_nlockindex = pCore->GetLockIndex();
        }
        m_registryEntry = tk::MakeRef<CF10RegistryEntry>(this);
        m_SDKDelegate->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
    }
}

EUF10::~EUF10() {
    // The key goes only while it still names this view; the channel
    // registrations are left by CAsyncRecvObject.
    if (m_SDKDelegate != nullptr && m_registryEntry) {
        // Views with the same lock index share one key, so a newer view may have put its own entry
        // there. Comparing the object leaves that entry in place.
        QimObject o;
        if (m_SDKDelegate->CenterobjectForKey(RegistryKey(), &o) &&
            o.object() == m_registryEntry.get())
            m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
    }
    // The text view is reference counted and may outlive this view; its delegate pointer must not
    // stay behind.
    if (m_textView) m_textView->setFocusDelegate(nullptr);
}

std::string EUF10::RegistryKey() const {
    return kRegistryPrefix + std::to_string(m_nlockindex);
}

// Puts the entry back after OnViewWillDisappear took it out. The constructor has already stored it
// once, so the first call merely sets the same entry again.
void EUF10::OnViewWillAppear() {
    if (m_SDKDelegate != nullptr && m_registryEntry)
        m_SDKDelegate->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
}

void EUF10::OnViewWillDisappear() {
    if (m_SDKDelegate != nullptr) m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
}

// ---------------------------------------------------------------------------
// Requests.

std::string EUF10::getF10CFGReq_ALL(const std::string& code, int32_t nSetcode) const {
    std::string body = RequestHead(kTitleRequestSize, kTitleFunction, nSetcode, code);
    // Byte 12 stays zero between the 8-byte code field and this one.
    body[13] = 1;
    return body;
}

std::string EUF10::getF10TxtReqEx(const std::string& code, int32_t nSetcode, int32_t which,
                                  const std::string& path, int32_t nOffset, int32_t nLength) const {
    std::string body = RequestHead(kTextRequestSize, kTextFunction, nSetcode, code);
    PutText(&body, kPathAt, path, kPathBytes);
    HubPutU32(&body, kOffsetAt, static_cast<uint32_t>(nOffset));
    HubPutU32(&body, kLengthAt, static_cast<uint32_t>(nLength));
    HubPutU16(&body, kWhichAt, static_cast<uint16_t>(which));
    body[103] = 1;
    return body;
}

bool EUF10::Send(uint16_t nFunction, const std::string& body) {
    // The channel follows m_setcode and not the request body, so the member must be up to date
    // before a request is sent. Without an application delegate the static market test decides.
    const bool bMain =
        m_setcode == -1 || (m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(m_setcode)
                                                     : QimQuoteHosts::IsHsjSc(m_setcode));
    return QimSendOnViewChannel(QimViewChannels{g_pHqComm, nwindindex, g_psfHqComm, nsfwindindex},
                                bMain, body, static_cast<int16_t>(nFunction), m_appDelegate, this);
}

void EUF10::getF10Data(const std::string& code, int32_t nSetcode, bool) {
    TK_CHECK_MAIN_THREAD();
    // Code and market are stored before sending: Send reads the market, and the text answer is
    // later checked against both. Old titles and text stay on screen until answers arrive.
    m_gpcode = code;
    m_setcode = nSetcode;
    m_selectIndex = 0;
    Send(kTitleFunction, getF10CFGReq_ALL(code, nSetcode));
}

void EUF10::RequestText(int nIndex) {
    // Guards against an index without a title, for which there would be no path or offset to send.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_titleValue.size()) return;
    const F10Title_Unit& t = m_titleValue[static_cast<size_t>(nIndex)];
    Send(kTextFunction,
         getF10TxtReqEx(m_gpcode, m_setcode, 0, t.sFilePath.value_or(""), t.nOffset, t.nLength));
}

// ---------------------------------------------------------------------------
// Answers.

void EUF10::OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // Statuses 0, -1 and -2 replace the text with a message; other negative values leave the view
    // unchanged.
    if (result.resultStat <= 0) {
        switch (result.resultStat) {
            case 0:
                ShowText("接收超时");
                break;
            case -2:
                ShowText("行情连接异常");
                break;
            case -1:
                ShowText("网络异常,没有收到应答");
                break;
            default:
                break;
        }
        return;
    }
    if (nFuncId != kTitleFunction && nFuncId != kTextFunction) return;
    // Wrapped in the dictionary form the hub's answers have, so that both routes share the
    // handlers.
    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer(0));
    answer.Set("KEY_DATA", CValue::Bytes(result.resultData));
    if (nFuncId == kTitleFunction)
        OnGetF10CFG(answer);
    else
        OnGetF10Txt(answer);
}

bool EUF10::RespondsTo(std::string_view selector) const {
    return selector == "OnGetF10CFG:Option:" || selector == "OnGetF10Txt:Option:";
}

void EUF10::OnGetF10CFG(const QimObject& data, const QimObjectDict*) {
    OnGetF10CFG(data.value());
}

void EUF10::OnGetF10Txt(const QimObject& data, const QimObjectDict*) {
    OnGetF10Txt(data.value());
}

void EUF10::OnGetF10CFG(const CValue& answer) {
    if (!answer.IsDictionary()) return;
    if (qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0)
        ShowText(answer.Get("ERR_INFO").AsText());
    const std::string& data = answer.Get("KEY_DATA").AsText();
    // An answer without bytes is no title list: the last one stays.
    if (answer.Count() == 0 || data.empty()) {
        ShowText(kNoData);
        return;
    }
    std::vector<F10Title_Unit> titles;
    getF10CFGAsn_ALL(QimByteSpan(data), &titles);
    // No titles leave the labels and the text as they were.
    if (titles.empty()) return;
    // Stored before the next calls, since layoutTitle and RequestText both read m_titleValue.
    m_titleValue = std::move(titles);
    m_selectIndex = 0;
    layoutTitle();
    // Called directly because dealSelectedTitleChange returns early for the index already
    // selected, and that is 0 here.
    RequestText(0);
}

void EUF10::OnGetF10Txt(const CValue& answer) {
    if (!answer.IsDictionary()) return;
    if (qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0)
        ShowText(answer.Get("ERR_INFO").AsText());
    const std::string& data = answer.Get("KEY_DATA").AsText();
    if (answer.Count() == 0 || data.empty()) {
        ShowText(kNoData);
        return;
    }
    m_textValue = getF10TxtAsnEx(QimByteSpan(data), m_gpcode, m_setcode);
    // The placeholder goes only to the screen; m_textValue stays empty, so textValue() tells a
    // missing text from a real one.
    ShowText(m_textValue.empty() ? std::string(kNoData) : m_textValue);
    if (m_scrollView) {
        // A new chapter starts at the document's origin and does not keep the scroll position of
        // the previous one.
        m_scrollView->ContentView()->ScrollToPoint(tk::CPoint{0, 0});
        m_scrollView->ReflectScrolledClipView();
    }
}

void EUF10::ShowText(const std::string& text) {
    if (m_textView) m_textView->SetString(text);
}

// ---------------------------------------------------------------------------
// Titles.

bool EUF10::IsBlackSkin() const {
    const std::optional<QimColorCfg> skin = QimUtil::GetSkinCfg(QimUtil::GetSkinScheme());
    return skin && skin->folderName() == "black";
}

void EUF10::ColourLabels() {
    // The skin is looked up on each call, so a changed scheme takes effect at the next
    // recolouring. The selected title has the same colour in both cases.
    const tk::CColor other = IsBlackSkin() ? kBlackTitle : qimlist::Colour("SCGrid", "OtherColor");
    for (size_t i = 0; i < m_titleArray.size(); ++i)
        m_titleArray[i]->setTextColor(static_cast<int>(i) == m_selectIndex ? kSelected : other);
}

void EUF10::layoutTitle() {
    // Emptying the frames first hides labels left over from a longer list; only labels with a
    // title get a frame again below.
    for (const tk::TRef<NSLabel>& label : m_titleArray)
        label->SetFrame(tk::CRect());
    const double fW = m_viewRect.size.width;
    const double fH = m_viewRect.size.height;
    const size_t n = std::min(m_titleValue.size(), m_titleArray.size());
    for (size_t i = 0; i < n; ++i) {
        // Title 10 falls in column 2 of row 1. In a view of 1000 by 600 its label starts at x =
        // 500 - 279 + 140 = 361 and y = 600 - 33 - 28 = 539.
        const int c = static_cast<int>(i) % kColumns;
        const int r = static_cast<int>(i) / kColumns;
        const double fTop = r == 0 ? kRow0Top : kRow1Top;
        // Not flipped: y counts up from the bottom edge.
        m_titleArray[i]->SetFrame(tk::CRect(fW / 2 - kBlockLeft + kColumnStep * c,
                                            fH - fTop - kLabelHeight, kLabelWidth, kLabelHeight));
        m_titleArray[i]->setText(m_titleValue[i].sTitle.value_or(""));
    }
    ColourLabels();
    SetNeedsDisplay();
}

void EUF10::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    ctx.SaveGState();
    ctx.SetShouldAntialias(false);
    ctx.SetLineWidth(1);
    ctx.SetStrokeColor(IsBlackSkin() ? kBlackTitle : tk::CColor::White(2.0 / 3.0));
    for (const tk::TRef<NSLabel>& label : m_titleArray) {
        const tk::CRect r = label->Frame();
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        // The box lies one point outside the label. That makes it 70 wide, the same as the column
        // step, so neighbouring boxes share an edge; the two rows meet 32 points below the top.
        ctx.StrokeRect(
            tk::CRect(r.origin.x - 1, r.origin.y - 1, r.size.width + 2, r.size.height + 2));
    }
    ctx.RestoreGState();
}

void EUF10::MouseDown(const tk::CEvent& e) {
    QimReportUserActivity();
    ClickAt(ConvertPointFromView(e.ptWindow, nullptr));
}

void EUF10::ClickAt(tk::CPoint pt) {
    const double cx = m_viewRect.size.width / 2;
    // The distance from the top edge, since y counts up from the bottom.
    const double d = m_viewRect.size.height - pt.y;
    if (!(pt.x > cx - kBlockLeft && pt.x < cx + kBlockRight && d > 0 && d < kTitleBand)) return;
    // Columns are counted from the centre: 0 to the right, -1 to the left. The extra -1 keeps the
    // columns on either side of the centre apart, as truncation gives 0 for both. At cx + 150 the
    // offset is 2, at cx - 150 it is -3.
    const int nOffset = pt.x >= cx ? static_cast<int>(std::trunc((pt.x - cx) / kColumnStep))
                                   : -1 - static_cast<int>(std::trunc((cx - pt.x) / kColumnStep));
    // Four columns lie left of the centre, so it corresponds to index 4 in the upper row and 12 in
    // the lower. Offset 2 in the lower row is title 14; offset -3 in the upper row is title 1.
    const int nIndex = (d < kUpperRowEnd ? 4 : 12) + nOffset;
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < m_titleValue.size())
        dealSelectedTitleChange(nIndex);
}

void EUF10::dealSelectedTitleChange(int nIndex) {
    // Clicking the selected title again sends no second request.
    if (nIndex == m_selectIndex) return;
    m_selectIndex = nIndex;
    // The colour changes at once, while the old text stays until the answer comes.
    ColourLabels();
    RequestText(nIndex);
}

// ---------------------------------------------------------------------------
// Frame and scheme.

void EUF10::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // layoutTitle places the labels from m_viewRect, so it is updated before that call.
    m_viewRect = frame;
    const double fW = frame.size.width;
    const double fH = std::max(0.0, frame.size.height - kTitleBand);
    if (m_scrollView) m_scrollView->SetFrame(tk::CRect(0, 0, fW, fH));
    // Never laid out narrower than 1024 points: narrow views scroll sideways.
    if (m_textView) m_textView->SetFrame(tk::CRect(0, 0, std::max(kMinTextWidth, fW), fH));
    layoutTitle();
}

void EUF10::changeScheme() {
    // Needs the text view and the scroll view, which is why the constructor calls it only after
    // creating both. The labels get their colours through layoutTitle at the end.
    if (IsBlackSkin()) {
        m_textView->SetBackgroundColor(tk::CColor::Black());
        m_textView->SetTextColor(kBlackText);
    } else {
        m_textView->SetBackgroundColor(qimlist::Colour("SCGrid", "BackColor"));
        m_textView->SetTextColor(qimlist::Colour("SCGrid", "OtherColor"));
    }
    m_scrollView->changescheme();
    SetNeedsDisplay();
    layoutTitle();
}
