// The login dialog's verification code: a small view that makes a random
// four-digit code, draws it, makes a new one when clicked, and tells whether
// a typed text matches it. It is a local check only: nothing of it leaves
// the process.
//
// The code's generator is seeded with the clock's wall time in whole
// seconds, so two codes made within one second are the same; the generator
// is the view's own (the C library's shared one is left alone).
//
// Threads: main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ui/View.h"

class CustomCellBackground : public tk::CView {
public:
    static constexpr int kDigits = 4;

    // pClock (not owned) gives the seconds; null: platform::CurrentClock().
    explicit CustomCellBackground(const tk::CRect& frame = tk::CRect(),
                                  const platform::IClock* pClock = nullptr);
    CustomCellBackground(const CustomCellBackground&) = delete;
    CustomCellBackground& operator=(const CustomCellBackground&) = delete;

    // Makes a new code and redraws the view at once. A call made while one
    // runs (from a redraw it caused) does nothing.
    void GenYzm();
    // True only when the check is on, a code exists, and the text is the
    // code exactly ("703" does not match "0703").
    bool IsValidYzm(const std::string& strTyped) const;

    // The current code: four decimal digits; none before the first GenYzm.
    const std::optional<std::string>& m_yzmstr() const { return m_strYzm; }
    void setM_yzmstr(std::optional<std::string> strYzm) { m_strYzm = std::move(strYzm); }
    // Whether the code is shown and must be typed; off at creation.
    bool bshowyzm() const { return m_bShowYzm; }
    void setBshowyzm(bool bShow) { m_bShowYzm = bShow; }
    // A declared option, off at creation; drawing does not read it.
    bool bcoloryzm() const { return m_bColorYzm; }
    void setBcoloryzm(bool bColor) { m_bColorYzm = bColor; }

    // A click anywhere on the view makes a new code.
    void MouseUp(const tk::CEvent& e) override;

    // Background gradient, frame, top line, then the code (made first when
    // there is none).
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void DrawYzm(tk::IDrawContext& ctx, const tk::CRect& rect);
    void DrawNumber(tk::IDrawContext& ctx, const tk::CRect& rect, int nNumber);
    void drawMhdot(tk::IDrawContext& ctx, const tk::CRect& rect);  // draws nothing

    // A random offset that nothing calls: with both bounds non-zero, *pX =
    // rand() % nBoundX and *pY = rand() % nBoundY, both negated when *pX <
    // *pY; with either bound 0 (or a null out-value) nothing happens.
    static void GetYzmOffset(int* pX, int* pY, int nBoundX, int nBoundY);

private:
    const platform::IClock* m_pClock;  // not owned
    std::optional<std::string> m_strYzm;
    bool m_bShowYzm = false;
    bool m_bColorYzm = false;
};
