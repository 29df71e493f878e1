// QimStockPage: what the three stock chart pages share: the quote hub and
// its chart colours taken when the view is built, the flag that a security
// was given, the candlestick container (none in a program without the
// candlestick library: the pages then go on without it), the chart flag
// both containers are made with and the page's background in the chart
// colour "HQ_BACKCOLOR".
// Not a page class of its own: the class table knows the three pages.
//
// Ownership: the hub is the process's (not owned); the containers are
// subviews of the page's view and held here as well.
//
// Threads: main thread only.
#pragma once

#include <memory>

#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/stock/QimFxtView.h"

class EQimGetData;
class QimCore;
struct QimPageInit;

class QimStockPage : public QimMacBaseViewController {
public:
    // The containers' frames against the main screen: a margin off its
    // width, and off the candlestick chart's height on the single-stock
    // and candlestick pages.
    static constexpr double kScreenWidthMargin = 100;
    static constexpr double kFxtHeightMargin = 200;
    // The candlestick container's mode on every stock page.
    static constexpr int32_t kPageFxtMode = 1;

    explicit QimStockPage(const QimPageInit& init);
    ~QimStockPage() override;

    QimCore* qimcore = nullptr;  // the process's hub; not owned
    std::shared_ptr<EQimGetData> m_colordata;
    bool m_binitflag = false;
    tk::TRef<IQimFxtView> m_efxt;

protected:
    // The hub for the page's service object and its chart colours; the
    // flag cleared.
    void TakeHub();
    // The flag the containers are made with: shown inside a stock function
    // area, and in neither the multi-window nor the multi-stock mode.
    bool ChartFlag() const { return m_bgggnflag && !m_bdwkpflag && !m_bdgtlflag; }
    // The candlestick container of the frame, in the pages' mode; null
    // when no candlestick library installed its maker.
    tk::TRef<IQimFxtView> MakeFxt(const tk::CRect& frame);
    // Fills the page's view with the chart background.
    void PaintBackground();
    // Takes the hub's colours again and paints the background.
    void RepaintScheme();
};
