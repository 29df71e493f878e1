/*
 * Builds the rows of a parameter editor as views whose labels and text fields are made once, in
 * the constructor, and only filled, emptied and placed afterwards. The base takes colours, metrics
 * and settings from the hub and offers AddLabel and AddField, which style a control and add it as
 * a subview. SetFrame is what triggers LayOut, so a cell has no arranged contents until it is
 * given a frame. Texts arrive by slot number through SetInfo, and what the user typed is read back
 * through GetInfo; the button bar instead passes its clicks on to a delegate.
 */
#include "ui/indicators/QimZbEditCells.h"

#include <algorithm>

#include "platform/ThreadCheck.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr long kLeft = 0;
constexpr long kCentre = 2;
constexpr double kFieldHeight = 26;
constexpr double kFieldRadius = 2;
const tk::CColor kFieldBorder = tk::CColor::White(0.83);

// Returns a copy, because the empty colour used when there is no scheme is a temporary that a
// reference could not outlive.
ColourInfo::Colour Pick(const ColourInfo* c, const ColourInfo::Colour& (ColourInfo::*get)() const) {
    return c ? (c->*get)() : ColourInfo::Colour();
}

// The parameter field: no background of its own (the row's shows through,
// under a text in the scheme's colour), a thin light grey rounded border.
class ParamField : public tk::CTextField {
protected:
    void DrawFrame(tk::IDrawContext& ctx) override {
        tk::CTextField::DrawFrame(ctx);
        tk::CSaveGState save(ctx);
        ctx.BeginPath();
        // The inset of 0.25 is half the line width of 0.5, so the whole stroke falls inside the
        // bounds and is not cut at the edges.
        AddRoundedRect(ctx, Bounds().Inset(0.25, 0.25), kFieldRadius);
        ctx.SetStrokeColor(kFieldBorder);
        ctx.SetLineWidth(0.5);
        ctx.StrokePath();
    }
};

}  // namespace

// With a null hub all three shared pointers stay null, which is why the helpers and the subclasses
// test them before use.
QimZbEditCellBase::QimZbEditCellBase(QIMCoreSDKDelegateios* pSdk) : tk::CView(tk::CRect()) {
    TK_CHECK_MAIN_THREAD();
    if (pSdk != nullptr) {
        m_ColourInfo = pSdk->GetColorInfo();
        m_PosInfo = pSdk->GetPosInfo();
        m_custom = pSdk->GetCustomSetting();
    }
    SetBackgroundColor(tk::CColor::Clear());
}

void QimZbEditCellBase::SetFrame(const tk::CRect& frame) {
    // The base must store the frame first, since LayOut works from Frame().
    tk::CView::SetFrame(frame);
    LayOut();
}

// Side margin of a row; without metrics the contents start at the very edge.
double QimZbEditCellBase::Edge() const {
    return m_PosInfo ? m_PosInfo->SCLABEL_Edge() : 0;
}

// The label is held twice, by the view tree and by the reference returned for the subclass's
// member. Without metrics it keeps its own default font.
tk::TRef<NSLabel> QimZbEditCellBase::AddLabel(const ColourInfo::Colour& colour, bool bNameFont,
                                              long nAlign) {
    auto p = tk::MakeRef<NSLabel>();
    p->setBackgroundColor(tk::CColor::Clear());
    p->setTextColor(colour);
    p->setAlignment(nAlign);
    const PositionInfo* pos = m_PosInfo.get();
    if (pos != nullptr) {
        p->setFont(
            bNameFont
                ? QimNSFont::qimFontOfSize(pos->GGHQ3_FontName(), pos->GGHQ3_FontNameBold() != 0)
                : QimNSFont::qimFontOfSize(pos->GGHQ3_FontNum(), pos->GGHQ3_FontNumBold() != 0));
    }
    p->setText("");
    AddSubview(p.get());
    return p;
}

tk::TRef<tk::CTextField> QimZbEditCellBase::AddField(const ColourInfo::Colour& colour) {
    auto p = tk::MakeRef<ParamField>();
    p->SetEditable(true);
    p->SetBordered(false);
    p->SetDrawsBackground(false);
    // Cell 7's field gets the same tag as cell 4's, so one tag finds the field in either kind of
    // parameter row.
    p->SetTag(QimZbEditCell4::kFieldTag);
    if (colour) p->SetTextColor(*colour);
    if (const PositionInfo* pos = m_PosInfo.get())
        p->SetFont(QimNSFont::qimFontOfSize(pos->GGHQ3_FontNum(), pos->GGHQ3_FontNumBold() != 0));
    AddSubview(p.get());
    return p;
}

// --- 1: a name and a value -------------------------------------------------------------

QimZbEditCell1::QimZbEditCell1(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    const ColourInfo* c = m_ColourInfo.get();
    m_label = AddLabel(Pick(c, &ColourInfo::ZBSET_NameTxtColor), true, kLeft);
    m_label2 = AddLabel(Pick(c, &ColourInfo::ZBSET_MainTxtColor), false, kLeft);
}

// The columns have fixed widths whatever the width of the cell. With an edge of 10 the name covers
// 10 to 90 and the value 95 to 215, a gap of 5.
void QimZbEditCell1::LayOut() {
    const double e = Edge(), h = Frame().size.height;
    m_label->SetFrame(tk::CRect(e, 0, 80, h));
    m_label2->SetFrame(tk::CRect(e + 85, 0, 120, h));
}

void QimZbEditCell1::cleanscreen() {
    m_label->setText("");
    m_label2->setText("");
}

// --- 3: the parameter header -----------------------------------------------------------

QimZbEditCell3::QimZbEditCell3(QIMCoreSDKDelegateios* pSdk, bool bEmpty) : QimZbEditCellBase(pSdk) {
    static constexpr const char* kTitles[4] = {"参数", "最小", "最大", "当前值"};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] =
            AddLabel(Pick(m_ColourInfo.get(), &ColourInfo::ZBSET_NameTxtColor), true, kCentre);
        // An empty header still has its four labels, so LayOut and cleanscreen need no special
        // case.
        m_labels[i]->setText(bEmpty ? "" : kTitles[i]);
    }
}

void QimZbEditCell3::LayOut() {
    const double q = Frame().size.width / 4, h = Frame().size.height;
    // The first title is moved right but still ends where the second column starts: at a width of
    // 400, q is 100 and the label covers 40 to 100.
    m_labels[0]->SetFrame(tk::CRect(q / 2 - 10, 0, q / 2 + 10, h));
    for (int i = 1; i < 4; ++i)
        m_labels[i]->SetFrame(tk::CRect(i * q, 0, q, h));
}

void QimZbEditCell3::cleanscreen() {
    for (auto& p : m_labels)
        p->setText("");
}

// --- 4: a parameter row ----------------------------------------------------------------

QimZbEditCell4::QimZbEditCell4(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    const ColourInfo* c = m_ColourInfo.get();
    m_label = AddLabel(Pick(c, &ColourInfo::ZBSET_NameTxtColor), false, kLeft);
    m_label1 = AddLabel(Pick(c, &ColourInfo::ZBSET_MainTxtColor), false, kCentre);
    m_label2 = AddLabel(Pick(c, &ColourInfo::ZBSET_MainTxtColor), false, kCentre);
    m_label3 = AddLabel(Pick(c, &ColourInfo::ZBSET_MainTxtColor), false, kCentre);
    m_text4 = AddField(Pick(m_ColourInfo.get(), &ColourInfo::ZBSET_ZbTxtColor));
}

// Slots 0 to 2 are the labels and 3 is the field; other slots are ignored. The row's number is not
// a slot and is set through SetLabelInfo. GetInfo ignores its index and returns the field's text.
void QimZbEditCell4::SetInfo(const std::string& text, int32_t nIndex) {
    switch (nIndex) {
        case 0:
            m_label1->setText(text);
            break;
        case 1:
            m_label2->setText(text);
            break;
        case 2:
            m_label3->setText(text);
            break;
        case 3:
            m_text4->SetStringValue(text);
            break;
        default:
            break;
    }
}

void QimZbEditCell4::LayOut() {
    const double e = Edge(), w = Frame().size.width, h = Frame().size.height;
    // Four equal columns between the two edges. At a width of 420 and an edge of 10, q is 100: the
    // minimum covers 110 to 210, the maximum 210 to 310 and the field 310 to 410.
    const double q = (w - 2 * e) / 4;
    const tk::CFontDesc* pFont = m_label->font() ? &*m_label->font() : nullptr;
    const float fVersion = m_custom ? m_custom->fiosversion() : 0.0f;
    // The number column is as wide as two digits in the label's own font, plus 2 points of air;
    // the name takes what is left of the first quarter.
    const double lw = QimNSString::sizeWithMyFont("16", pFont, fVersion).width + 2;
    // The field is at most 26 high and leaves at least 4 points of the row free. A row of 40 gives
    // 26 at y = 7, a row of 24 gives 20 at y = 2.
    const double t = std::min(kFieldHeight, h - 4);
    m_label->SetFrame(tk::CRect(e, 0, lw, h));
    m_label1->SetFrame(tk::CRect(e + lw, 0, q - (e + lw), h));
    m_label2->SetFrame(tk::CRect(e + q, 0, q, h));
    m_label3->SetFrame(tk::CRect(e + 2 * q, 0, q, h));
    m_text4->SetFrame(tk::CRect(e + 3 * q, (h - t) / 2, q, t));
}

void QimZbEditCell4::cleanscreen() {
    for (NSLabel* p : {m_label.get(), m_label1.get(), m_label2.get(), m_label3.get()})
        p->setText("");
    m_text4->SetStringValue("");
}

// --- 5: the usage notes ----------------------------------------------------------------

QimZbEditCell5::QimZbEditCell5(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    // The notes wrap by word within the width set by LayOut, so a new frame width changes where
    // the lines break.
    m_textlabel = AddLabel(Pick(m_ColourInfo.get(), &ColourInfo::ZBSET_ZbTxtColor), true, kLeft);
    m_textlabel->btopflag = true;
    m_textlabel->bbiglabel = true;
    m_textlabel->setLineBreakMode(tk::kBreakWordWrap);
}

void QimZbEditCell5::LayOut() {
    const double e = Edge();
    m_textlabel->SetFrame(tk::CRect(e, 0, Frame().size.width - 2 * e, Frame().size.height));
}

// --- 6: the button bar -----------------------------------------------------------------

QimZbEditCell6::QimZbEditCell6(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    const ColourInfo* c = m_ColourInfo.get();
    const PositionInfo* pos = m_PosInfo.get();
    // Each entry points at the member that will hold the label, so one loop can build the three
    // buttons and store them.
    struct Button {
        tk::TRef<NSLabel>* pLabel;
        const char* pszTitle;
        void (QimZbEditCell6::*action)();
    };
    for (const Button& b : {Button{&m_defaultLabel, "恢复默认值", &QimZbEditCell6::OnDefault},
                            Button{&m_okLabel, "确 定", &QimZbEditCell6::OnClickOk},
                            Button{&m_cancelLabel, "取 消", &QimZbEditCell6::OnClickCancel}}) {
        tk::TRef<NSLabel> p = AddLabel(Pick(c, &ColourInfo::ZBSET_HstTxtColor), false, kCentre);
        // Replaces the clear background that AddLabel gave, and the next step likewise replaces
        // its number font with the button font.
        p->setBackgroundColor(Pick(c, &ColourInfo::ZBSET_BackColor3_sel));
        if (pos != nullptr)
            p->setFont(QimNSFont::qimFontOfSize(pos->SCLABEL_Font(), pos->SCLABEL_FontBold() != 0));
        p->setText(b.pszTitle);
        // The handler needs its own copy of the action: b refers to an element of a temporary list
        // that is gone after the loop.
        const auto action = b.action;
        // The handler holds a plain this, as the cell itself owns the label; a counted reference
        // here would keep both alive for good. The cell must therefore outlive its labels' clicks.
        p->initWithTarget(this, [this, action](tk::CView*) { (this->*action)(); });
        *b.pLabel = p;
    }
}

void QimZbEditCell6::LayOut() {
    const double w = Frame().size.width, h = Frame().size.height;
    const double b = (m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0) - 4;
    // The group is 320 wide, 120 + 20 + 80 + 20 + 80, and is centred. At a width of 400, x0 is 40
    // and the buttons cover 40 to 160, 180 to 260 and 280 to 360.
    const double x0 = (w - 320) / 2, y = (h - b) / 2;
    m_defaultLabel->SetFrame(tk::CRect(x0, y, 120, b));
    m_okLabel->SetFrame(tk::CRect(x0 + 140, y, 80, b));
    m_cancelLabel->SetFrame(tk::CRect(x0 + 240, y, 80, b));
}

// --- 7: a parameter row of the alternative layout --------------------------------------

QimZbEditCell7::QimZbEditCell7(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    const ColourInfo::Colour main = Pick(m_ColourInfo.get(), &ColourInfo::ZBSET_MainTxtColor);
    m_label1 = AddLabel(main, false, kLeft);
    // This layout uses fixed sizes, 16 for the name and 14 for the hint, over the font AddLabel
    // took from the metrics.
    m_label1->setFont(QimNSFont::qimFontOfSize(16, false));
    m_label2 = AddLabel(main, false, kLeft);
    m_label2->setFont(QimNSFont::qimFontOfSize(14, false));
    m_text4 = AddField(main);
}

// The slots differ from cell 4: the field is 2 here, not 3. Slot -1 carries no text to show but
// the width of the name column as a number, such as "96". Setting it moves nothing by itself; the
// next SetFrame applies it.
void QimZbEditCell7::SetInfo(const std::string& text, int32_t nIndex) {
    switch (nIndex) {
        case -1:
            m_fmaxwidth = std::strtof(text.c_str(), nullptr);
            break;
        case 0:
            m_label1->setText(text);
            break;
        case 1:
            m_label2->setText(text);
            break;
        case 2:
            m_text4->SetStringValue(text);
            break;
        default:
            break;
    }
}

void QimZbEditCell7::LayOut() {
    const double e = Edge(), w = Frame().size.width, h = Frame().size.height;
    const double c = (w - 2 * e) / 3;
    // No width given, or a text that strtof reads as 0, falls back to a third of the row. The
    // fallback is stored, so later layouts use it too until slot -1 brings another width.
    if (m_fmaxwidth <= 0.00001f) m_fmaxwidth = static_cast<float>(c);
    const double t = std::min(kFieldHeight, h - 4);
    m_label1->SetFrame(tk::CRect(e, (h - 22.5) / 2, m_fmaxwidth, 22.5));
    // With a width of 320, an edge of 10 and no given name width, c is 100: the name covers 10 to
    // 110 and the field 115 to 210. On wide rows the field stops growing at 100.
    m_text4->SetFrame(tk::CRect(e + m_fmaxwidth + 5, (h - t) / 2, std::min(c - 5, 100.0), t));
    // Measured from the field's final frame, so the hint stays 20 points to its right and ends 5
    // before the cell's right side.
    const double x = m_text4->Frame().origin.x + m_text4->Frame().size.width + 20;
    m_label2->SetFrame(tk::CRect(x, (h - 20) / 2, w - x - 5, 20));
}

// Clears the texts only; the name column keeps its width.
void QimZbEditCell7::cleanscreen() {
    m_label1->setText("");
    m_label2->setText("");
    m_text4->SetStringValue("");
}

// --- 8: the name line ------------------------------------------------------------------

QimZbEditCell8::QimZbEditCell8(QIMCoreSDKDelegateios* pSdk) : QimZbEditCellBase(pSdk) {
    m_label = AddLabel(Pick(m_ColourInfo.get(), &ColourInfo::ZBSET_NameTxtColor), true, kCentre);
}

// The same margin on both sides keeps the centred name in the middle of the cell.
void QimZbEditCell8::LayOut() {
    const double e = Edge();
    m_label->SetFrame(tk::CRect(e, 0, Frame().size.width - 2 * e, Frame().size.height));
}
