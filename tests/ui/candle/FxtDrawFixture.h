// A chart view with its drawing view on the 800 × 600 frame of the chart's
// worked layout example (price pane (0, 26, 791, 321.6), volume pane
// (0, 347.6, 791, 120.2), bottom pane (0, 467.8, 791, 120.2)); bars go in
// through the chart's intake, paint passes into a recorder.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstDrawList.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/EQimCrossView.h"

// The image shown is the skin's picture of that name in the group QimCore
// (the same pixels: each look-up makes a new image).
inline bool SameImage(const tk::CImage* pShown, const char* pszName) {
    const tk::TRef<tk::CImage> p = ZstTestCore()->GetQimSkinImg2("QimCore", pszName);
    if (pShown == nullptr || !p || pShown->PixelWidth() != p->PixelWidth() ||
        pShown->PixelHeight() != p->PixelHeight())
        return false;
    const size_t n = static_cast<size_t>(p->PixelWidth()) * static_cast<size_t>(p->PixelHeight());
    return std::equal(pShown->Pixels(), pShown->Pixels() + n, p->Pixels());
}

class FxtDrawTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        QIMCoreSDKDelegateios* pCore = ZstTestCore();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, false);
        draw = tk::MakeRef<DataFxtDrawViewEx>(tk::CRect(0, 0, 800, 600), pCore->GetFxtColorData(),
                                              pCore, false);
        draw->setM_pparent(view.get());
        view->drawView = draw;
        view->kLineRect = tk::CRect(0, 26, 791, 321.6);
        view->volRect = tk::CRect(0, 347.6, 791, 120.2);
        view->zbRect = tk::CRect(0, 467.8, 791, 120.2);
        // Six grid rows fill the price pane, as the layout sets them.
        view->m_fPerUnitHeight = 321.6F / 6;
        custom = pCore->GetCustomSetting();
        nSavedStyle = custom->nklinetype();
        nSavedNoyx = custom->bnoyxztzb();
        nSavedBrkf = custom->bbrkfflag();
        nSavedKNum = custom->m_nklinenum();
    }
    void TearDown() override {
        custom->setNklinetype(nSavedStyle);
        custom->setBnoyxztzb(nSavedNoyx);
        custom->setBbrkfflag(nSavedBrkf);
        // A period click resets the kept bar count.
        custom->setM_nklinenum(nSavedKNum);
        view->drawView = nullptr;
        draw = nullptr;
        view = nullptr;
        ZstContainerTest::TearDown();
    }

public:
    static Analyse_Unit Bar(int32_t nDate, float fOpen, float fHigh, float fLow, float fClose,
                            float fVol = 1000) {
        Analyse_Unit u;
        u.date = nDate;
        u.openp = fOpen;
        u.highp = fHigh;
        u.lowp = fLow;
        u.closep = fClose;
        u.volumn = fVol;
        u.amount = fVol * fClose;
        return u;
    }

protected:
    // The bars through the chart's intake, all in view.
    void Show(std::vector<Analyse_Unit> bars, int32_t nSetcode = 1) {
        EQimSinHqInfo info;
        info.setcode = nSetcode;
        info.gpcode = "600000";
        view->m_DrawNum = static_cast<int32_t>(bars.size());
        view->showAnalyse(std::move(bars), info);
    }
    ZstDrawList PaintAll() {
        tk::CDrawRecorder rec;
        draw->DrawRect(rec, draw->Bounds());
        last = rec;
        return ReadDrawList(rec);
    }
    ZstDrawList PaintBars() {
        tk::CDrawRecorder rec;
        draw->drawKLine(rec);
        last = rec;
        return ReadDrawList(rec);
    }
    // The texts drawn at a point, with their points.
    struct Text {
        std::string text;
        double x, y;
    };
    std::vector<Text> Texts() const {
        std::vector<Text> out;
        for (const tk::CDrawCall& c : last.Calls())
            if (c.op == "DrawTextAtPoint") out.push_back({c.text, c.args[0], c.args[1]});
        return out;
    }
    // A cross-hair window over the whole frame, the view's own.
    tk::TRef<EQimCrossView> AttachCross() {
        auto p = tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 800, 600), 20.0F, view->eGetData,
                                            ZstTestCore(), false);
        view->fxtCross = p;
        return p;
    }
    tk::CColor C(const _EQIMCOLORREF& c) const { return EQimGetData::GetNSColor(c); }
    const tagEQIMCLRCFG& Cfg() const { return view->eGetData->Colorcfg(); }
    float Bottom(const tk::CRect& r) const {
        return static_cast<float>(r.origin.y + r.size.height);
    }

    tk::TRef<EQimFxtView> view;
    tk::TRef<DataFxtDrawViewEx> draw;
    std::shared_ptr<CustomSetting> custom;
    tk::CDrawRecorder last;
    int32_t nSavedStyle = 1;
    int8_t nSavedNoyx = 0, nSavedBrkf = 0;
    int32_t nSavedKNum = 0;
};
