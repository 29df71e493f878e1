/*
 * Turns a panel's list of caption and value pairs into a grid of labels and keeps their fonts,
 * colours and texts up to date. LoadView asks the derived panel for its lines, fills the panel's
 * outlets with new labels and records those labels in m_labels. ViewDidLoad then styles them, and
 * changescheme later recolours whatever m_labels holds. Answers reach the value labels through
 * ShowField.
 */
#include "trade/query/MarginPanel.h"

#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

// The grid: pairs of caption and value in columns, top to bottom.
constexpr double kPanelMargin = 20;
constexpr double kPanelCaptionWidth = 130;
constexpr double kValueWidth = 170;
constexpr double kPairGap = 6;
constexpr double kColumnGap = 30;
constexpr double kPanelLineHeight = 36;
constexpr double kLabelHeight = 28;

// A label: not editable, no border, no background (a caption or a value).
tk::TRef<tk::CTextField> MakeLabel(const tk::CRect& frame, const std::string& text,
                                   tk::ETextAlign nAlign) {
    auto p = tk::MakeRef<tk::CTextField>(frame);
    p->SetEditable(false);
    p->SetSelectable(false);
    p->SetBordered(false);
    p->SetDrawsBackground(false);
    p->SetAlignment(nAlign);
    p->SetStringValue(text);
    return p;
}

}  // namespace

void CMarginPanel::LoadView() {
    const std::vector<PanelLine> lines = Lines();
    const int nColumns = Columns() > 0 ? Columns() : 1;
    // Rounds up so that a partly filled last column still fits: 5 lines in 2 columns give (5 + 2 -
    // 1) / 2 = 3 rows.
    const size_t nRows = (lines.size() + static_cast<size_t>(nColumns) - 1) / nColumns;
    const double fPair = kPanelCaptionWidth + kPairGap + kValueWidth;
    const double W = 2 * kPanelMargin + nColumns * fPair + (nColumns - 1) * kColumnGap;
    const double H = 2 * kPanelMargin + static_cast<double>(nRows) * kPanelLineHeight;
    auto view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, W, H));
    view->SetFlipped(true);
    // Column by column, so that a column reads as one group.
    std::vector<tk::CTextField*> captions, values;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double x = kPanelMargin + static_cast<double>(i / nRows) * (fPair + kColumnGap);
        const double y = kPanelMargin + static_cast<double>(i % nRows) * kPanelLineHeight;
        *lines[i].pCaption = MakeLabel(tk::CRect(x, y, kPanelCaptionWidth, kLabelHeight),
                                       lines[i].pszCaption, tk::kAlignRight);
        *lines[i].pValue =
            MakeLabel(tk::CRect(x + kPanelCaptionWidth + kPairGap, y, kValueWidth, kLabelHeight),
                      "", tk::kAlignLeft);
        view->AddSubview(lines[i].pCaption->get());
        view->AddSubview(lines[i].pValue->get());
        captions.push_back(lines[i].pCaption->get());
        values.push_back(lines[i].pValue->get());
    }
    // Captions come first and values after them, the order Labels() promises. These are plain
    // pointers, valid only while the outlets or the view hold the labels.
    m_labels = std::move(captions);
    m_labels.insert(m_labels.end(), values.begin(), values.end());
    SetView(view.get());
}

void CMarginPanel::ViewDidLoad() {
    View()->SetBackgroundColor(tk::CColor::Clear());
    SetCtlFont();
    changescheme();
}

void CMarginPanel::changescheme() {
    TK_CHECK_MAIN_THREAD();
    const tk::CColor colour = QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
    for (tk::CTextField* p : m_labels)
        p->SetTextColor(colour);
}

// Reads row 0 only, so further rows of an answer are ignored. A null label is skipped.
void CMarginPanel::ShowField(const ParseRecv& parser, tk::CTextField* pLabel, int32_t nField) {
    if (pLabel != nullptr) pLabel->SetStringValue(parser.getFieldData(0, nField));
}

void CMarginPanel::SetFonts(std::initializer_list<tk::CTextField*> labels, double fSize) {
    for (tk::CTextField* p : labels)
        if (p != nullptr) p->SetFont(tk::SystemFont(fSize));
}
