// Text measurement with Pango, through a cache: interface code measures the
// same texts (codes, names, prices) over and over as lists and charts
// repaint, so results are kept by text, font and width. The cache holds two
// generations of up to kGeneration entries each; when the current one is
// full it becomes the old one and the oldest results go. Main thread only.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

#include "platform/ui/TextMeasurer.h"

namespace tk {

class CPangoTextMeasurer : public ITextMeasurer {
public:
    static constexpr size_t kGeneration = 32768;

    CPangoTextMeasurer();
    ~CPangoTextMeasurer() override;
    CPangoTextMeasurer(const CPangoTextMeasurer&) = delete;
    CPangoTextMeasurer& operator=(const CPangoTextMeasurer&) = delete;

    CSize MeasureLine(const std::string& strUtf8, const CFontDesc& font) override;
    CSize MeasureText(const std::string& strUtf8, const CFontDesc& font, double fMaxWidth) override;
    // Not cached: styled texts are few (table header titles).
    CSize MeasureStyledText(const CStyledText& text, double fMaxWidth) override;
    CFontMetrics Metrics(const CFontDesc& font) override;
    // Asks the default font map's family list.
    bool HasFontFamily(const std::string& strFamily) override;

    size_t CachedCount() const { return m_current.size() + m_previous.size(); }

private:
    struct CKey {
        std::string text;
        const PangoFontDescription* pFont;  // identifies the font (cached for the process)
        double fMaxWidth;
        bool operator==(const CKey&) const = default;
    };
    struct CKeyHash {
        size_t operator()(const CKey& k) const;
    };

    CSize Layout(const std::string& strUtf8, const CFontDesc& font, double fMaxWidth);

    PangoContext* m_pContext;  // owned
    PangoLayout* m_pLayout;    // owned; reused for every measurement
    std::unordered_map<CKey, CSize, CKeyHash> m_current;
    std::unordered_map<CKey, CSize, CKeyHash> m_previous;
    // By font description (cached for the process, so never freed under us).
    std::unordered_map<const PangoFontDescription*, CFontMetrics> m_metrics;
};

}  // namespace tk
