// The settings the layout pass and the call-auction queries read, set to a
// known baseline for a case and put back afterwards (the hub's settings
// object and colour data are shared by the whole test binary): no broker
// edition, no small-screen or overlay features, side icons on, two
// sub-panes, the call-auction strip wanted but its function off in both
// layouts, colour style 1.
#pragma once

#include <cstdint>
#include <optional>

#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimVCProtocol.h"

// The messages a view sends up to its page.
class PageMessages : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg.DeepCopy()); }
    std::vector<platform::CValue> messages;
};

class ZstSettingsScope {
public:
    ZstSettingsScope(CustomSetting& c, EQimGetData* pColours)
        : m_c(c),
          m_pColours(pColours),
          m_bBrkf(c.bbrkfflag()),
          m_bXcssxs(c.m_bxcssxsflag()),
          m_bFxtlsText(c.m_bfxtls_textflag()),
          m_bLayzs(c.blayzs_gnflag()),
          m_bShowLr(c.m_bshowlrflag()),
          m_nFtnum(c.nftnum_zst()),
          m_nFtnumGg(c.nftnum_ggzst()),
          m_bJhjjShow(c.bJhjj_showflag()),
          m_bJhjjHeri(c.bJhjj_gnflag_heri()),
          m_bJhjjVert(c.bJhjj_gnflag_vert()),
          m_bJhjjPh(c.bJhjj_gnflag_ph()),
          m_bGgjjxw(c.bggjjxwflag()),
          m_nStyle(pColours ? pColours->m_nstyle() : 0) {
        c.setBbrkfflag(0);
        c.setM_bxcssxsflag(0);
        c.setM_bfxtls_textflag(0);
        c.setBlayzs_gnflag(0);
        c.setM_bshowlrflag(1);
        c.setNftnum_zst(2);
        c.setBJhjj_showflag(1);
        c.setBJhjj_gnflag_heri(0);
        c.setBJhjj_gnflag_vert(0);
        c.setBJhjj_gnflag_ph(0);
        c.setBggjjxwflag(0);
        if (pColours) pColours->setM_nstyle(1);
    }
    ~ZstSettingsScope() {
        m_c.setBbrkfflag(m_bBrkf);
        m_c.setM_bxcssxsflag(m_bXcssxs);
        m_c.setM_bfxtls_textflag(m_bFxtlsText);
        m_c.setBlayzs_gnflag(m_bLayzs);
        m_c.setM_bshowlrflag(m_bShowLr);
        m_c.setNftnum_zst(m_nFtnum);
        m_c.setNftnum_ggzst(m_nFtnumGg);
        m_c.setBJhjj_showflag(m_bJhjjShow);
        m_c.setBJhjj_gnflag_heri(m_bJhjjHeri);
        m_c.setBJhjj_gnflag_vert(m_bJhjjVert);
        m_c.setBJhjj_gnflag_ph(m_bJhjjPh);
        m_c.setBggjjxwflag(m_bGgjjxw);
        if (m_pColours) m_pColours->setM_nstyle(m_nStyle);
    }
    ZstSettingsScope(const ZstSettingsScope&) = delete;
    ZstSettingsScope& operator=(const ZstSettingsScope&) = delete;

private:
    CustomSetting& m_c;
    EQimGetData* m_pColours;
    int8_t m_bBrkf, m_bXcssxs, m_bFxtlsText, m_bLayzs, m_bShowLr;
    int32_t m_nFtnum, m_nFtnumGg;
    int8_t m_bJhjjShow, m_bJhjjHeri, m_bJhjjVert, m_bJhjjPh, m_bGgjjxw;
    int32_t m_nStyle;
};

// A case with the baseline settings and a view made after them.
class ZstBaselineTest : public ZstViewTest {
protected:
    void SetUp() override {
        ZstViewTest::SetUp();
        Baseline();
        view = MakeView();
    }
    void TearDown() override {
        view = nullptr;
        settings.reset();
        ZstViewTest::TearDown();
    }
    void Frame(double w, double h) { view->SetFrame(tk::CRect(0, 0, w, h)); }
    // The settings put back to the baseline (before a view is made).
    void Baseline() {
        settings.reset();
        settings.emplace(*ZstTestCore()->GetCustomSetting(),
                         ZstTestCore()->GetFxtColorData().get());
    }
    CustomSetting& Settings() { return *ZstTestCore()->GetCustomSetting(); }

    tk::TRef<EQimZstView> view;
    std::optional<ZstSettingsScope> settings;
};
