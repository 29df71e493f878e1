// CMarginPanel: what the four margin summary panels share. A panel is a view
// controller whose view is a grid of caption and value labels built in code;
// the query view places that view in its scroll area and hands the panel
// the parsed answers of its queries, whose fields the panel copies into its
// value labels. A panel sends nothing and keeps no data of its own: the
// labels keep the last values shown until the next answer overwrites them.
//
// Construction loads the view at once (the layout's name is kept as the
// panel's NibName) and styles it: clear background, the panel's fonts
// (SetCtlFont) and the scheme's colours (changescheme).
//
// Ownership: the panel owns its view, the view its labels; the panel's
// outlets name labels of that view. Main thread only.
//
// clang-format off
// Selector                     Method
// initWithNibName:bundle:      constructor of each panel (then Load)
// SetCtlFont, changescheme     SetCtlFont, changescheme
// ProcessDarkMode              ProcessDarkMode
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "trade/core/ParseRecv.h"

class CMarginPanel : public tk::CViewController {
public:
    // Sizes of the panels' fonts, in points.
    static constexpr double kValueFontSize = 15;
    static constexpr double kLargeFontSize = 20;

    using Label = tk::TRef<tk::CTextField>;
    // A row of a show method's table: a value label and its field id.
    template <class TPanel>
    using FieldOf = std::pair<Label TPanel::*, int32_t>;

    const std::string& NibName() const { return m_strNibName; }
    // Sets the fonts of the panel's labels.
    virtual void SetCtlFont() = 0;
    // Every caption and value label takes "TradeList"/"NoteTxtColor" of
    // the current scheme; the texts stay.
    void changescheme();
    void ProcessDarkMode() {}

    // Every label of the panel: the captions, then the values, in grid order.
    const std::vector<tk::CTextField*>& Labels() const { return m_labels; }

protected:
    // One line of the grid: the caption's outlet with its text and the
    // value's outlet.
    struct PanelLine {
        Label* pCaption;
        const char* pszCaption;
        Label* pValue;
    };

    explicit CMarginPanel(std::string nibName) : m_strNibName(std::move(nibName)) {}
    // Loads the view now; called by each panel's constructor once its
    // outlets exist.
    void Load() { (void)View(); }
    // The grid's lines in outlet order, and how many columns of pairs.
    virtual std::vector<PanelLine> Lines() = 0;
    virtual int Columns() const { return 2; }

    // Field nField of the answer's first row as the label's text (empty
    // when the answer lacks the row or the field).
    static void ShowField(const ParseRecv& parser, tk::CTextField* pLabel, int32_t nField);
    static void SetFonts(std::initializer_list<tk::CTextField*> labels, double fSize);
    template <class TPanel, size_t N>
    static void ShowFields(const ParseRecv& parser, TPanel* pPanel,
                           const std::array<FieldOf<TPanel>, N>& fields) {
        for (const auto& [outlet, nField] : fields)
            ShowField(parser, (pPanel->*outlet).get(), nField);
    }

private:
    void LoadView() override;
    void ViewDidLoad() override;

    std::string m_strNibName;
    std::vector<tk::CTextField*> m_labels;  // not owned: the view's subviews
};
