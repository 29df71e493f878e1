/*
 * Checks the intraday chart view as it stands right after construction, then how settings and
 * arguments steer that construction, and how its timers, observers, cross-hair and page reference
 * behave until release. The tests run on ZstViewState, whose settings member records the hub's
 * shared settings before a body runs and writes them back afterwards, so a body may change them
 * freely. Settings have to be written before MakeView, because construction reads them. Time
 * passes only when a test advances the fixture's clock, so timer expectations are exact.
 */
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/DataDetailComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/BreedType.h"

namespace {

// The settings a case changes, put back afterwards (the hub's settings are
// shared by every case of the binary).
class SettingsScope {
public:
    // The values are read through m_p, not p, because p has already been moved from by then. The
    // pointer must not be null, as it is dereferenced at once.
    explicit SettingsScope(std::shared_ptr<CustomSetting> p) : m_p(std::move(p)), m_saved(*m_p) {}
    // Writes back the twelve recorded values. This also happens when an ASSERT ends a test body
    // early, since that only returns from the body. A test that changes a setting not listed here
    // would leak it into later tests, so a new setting needs a field in Saved, a read in its
    // constructor and a line here.
    ~SettingsScope() {
        m_p->setNjhjjrate(m_saved.njhjjrate);
        m_p->setNftmaxindex_zst(m_saved.nftmaxindex_zst);
        m_p->setBJhjj_showflag(m_saved.bJhjj_showflag);
        m_p->setM_bzstinitlrflag(m_saved.bInit1);
        m_p->setM_bzstinitlrflag2(m_saved.bInit2);
        m_p->setNzstlrflag(m_saved.nLr1);
        m_p->setNzstlrflag2(m_saved.nLr2);
        m_p->setBminute_fen(m_saved.bminute_fen);
        m_p->setBbrkfflag(m_saved.bbrkfflag);
        m_p->setM_bbwflag_heri(m_saved.bbwflag_heri);
        m_p->setBJhjj_gnflag_vert(m_saved.bGnVert);
        m_p->setBJhjj_gnflag_heri(m_saved.bGnHeri);
    }
    // A copy would write the settings back a second time, and at a moment of its own, possibly
    // while a test still depends on the values it has set.
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    // Both operators hand out the live shared object, not the recorded copy, so a setter called
    // through them takes effect for the whole hub at once.
    CustomSetting& operator*() const { return *m_p; }
    CustomSetting* operator->() const { return m_p.get(); }

private:
    // Holds plain values taken one by one through the getters, so later changes to the shared
    // object cannot reach them.
    struct Saved {
        explicit Saved(const CustomSetting& c)
            : njhjjrate(c.njhjjrate()),
              nftmaxindex_zst(c.nftmaxindex_zst()),
              bJhjj_showflag(c.bJhjj_showflag()),
              bInit1(c.m_bzstinitlrflag()),
              bInit2(c.m_bzstinitlrflag2()),
              nLr1(c.nzstlrflag()),
              nLr2(c.nzstlrflag2()),
              bminute_fen(c.bminute_fen()),
              bbrkfflag(c.bbrkfflag()),
              bbwflag_heri(c.m_bbwflag_heri()),
              bGnVert(c.bJhjj_gnflag_vert()),
              bGnHeri(c.bJhjj_gnflag_heri()) {}
        int32_t njhjjrate, nftmaxindex_zst;
        int8_t bJhjj_showflag, bInit1, bInit2;
        int32_t nLr1, nLr2;
        int8_t bminute_fen, bbrkfflag, bbwflag_heri, bGnVert, bGnHeri;
    };
    // Must stay declared before m_saved: members are initialised in declaration order, and m_saved
    // is filled by dereferencing this pointer.
    std::shared_ptr<CustomSetting> m_p;
    Saved m_saved;
};

// Turns a number into the text a table row compares. The validity test comes first, so the
// invalid-value marker reads "invalid" whatever its digits are. Nine significant digits are enough
// to tell any two different floats apart, and whole numbers come out bare: 240 gives "240", not
// "240.000000".
std::string Num(double f) {
    if (!FmlIsValid(static_cast<float>(f))) return "invalid";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", f);
    return buf;
}

// googletest builds a new fixture object for each test and destroys it after TearDown, so the
// settings are recorded and restored once per test, even when several tests change the same one.
class ZstViewState : public ZstViewTest {
protected:
    // Being a member of the derived fixture, it is built after the base part and destroyed before
    // it.
    SettingsScope settings{ZstTestCore()->GetCustomSetting()};
};

// Every field the construction sets and no layout or value pass rewrites,
// with the settings it reads given values of their own. The fields the
// layout pass recomputes (blanks, units, title height, slot flags, the
// cleared tip) and the scales that the value pass writes are the layout's
// and the scales' tests'.
TEST_F(ZstViewState, ConstructionValues) {
    // Values picked so that the rows below can recognise them: rate 4 has to show up as
    // m_ftotalnum 8 and m_fbaserate 2, and 3 as m_nftmaxindex. The arrow states 2 and 1 are the
    // reverse of the 1 and 2 that construction would start from by itself, so adopting the wrong
    // pair shows.
    settings->setNjhjjrate(4);
    settings->setNftmaxindex_zst(3);
    settings->setBJhjj_showflag(0);
    settings->setM_bzstinitlrflag(1);
    settings->setM_bzstinitlrflag2(1);
    settings->setNzstlrflag(2);
    settings->setNzstlrflag2(1);
    // The strip function off, so that no layout pass turns it on.
    settings->setBJhjj_gnflag_vert(0);
    settings->setBJhjj_gnflag_heri(0);
    ZstViewParams params;
    params.zqdm = "600000";
    params.nSetcode = 1;
    params.bQqbdflag = true;
    params.bGgflag = true;
    tk::TRef<EQimZstView> p = MakeView(params);
    const EQimZstView& v = *p;
    // The expected m_mmpwidth is this width times 800, the width of the view. The product is kept
    // in float, because nine printed digits would reveal the different rounding of a double
    // product.
    const float fHp = ZstTestCore()->GetPosInfo()->HP_Width1();

    // Both sides are text, so that flags, numbers, strings and joined lists fit in one table and a
    // mismatch prints readably beside the field's name.
    struct Row {
        const char* name;
        std::string actual;
        std::string expected;
    };
    auto b = [](bool f) { return std::string(f ? "YES" : "NO"); };
    // Joins with single spaces so that a whole list is compared as one text, order included. The
    // separator depends on the text gathered so far, so empty entries at the front leave no trace:
    // an empty text followed by "a" gives "a".
    auto Join = [](const std::vector<std::string>& texts) {
        std::string joined;
        for (const std::string& t : texts)
            joined += (joined.empty() ? "" : " ") + t;
        return joined;
    };
    // The same word Num returns for an invalid value. The indicator range rows therefore pass only
    // while no real range has been computed.
    const std::string marker = "invalid";
    // The actual texts are all taken while this table is built, before the first comparison, so
    // the rows describe one moment: no time has passed since construction and the cross-hair
    // one-shot is still pending. Expected texts that depend on the hub or on the view's own size
    // are computed here rather than written out, such as the detail component's top at viewHeight
    // - 280.
    const std::vector<Row> rows = {
        // Services.
        {"m_SDKDelegate", b(v.m_SDKDelegate == ZstTestCore()), "YES"},
        {"m_custom", b(v.m_custom == ZstTestCore()->GetCustomSetting()), "YES"},
        {"m_ColourInfo", b(v.m_ColourInfo == ZstTestCore()->GetColorInfo()), "YES"},
        {"m_posInfo", b(v.m_posInfo == ZstTestCore()->GetPosInfo()), "YES"},
        {"eGetData", b(v.eGetData == ZstTestCore()->GetFxtColorData()), "YES"},
        {"m_appDelegate", b(v.m_appDelegate != nullptr), "YES"},
        {"m_tcalc", b(v.m_tcalc == ZstTestCore()->GetTCalc()), "YES"},
        {"m_delegate (the container's own)", b(v.m_delegate == &container), "YES"},
        {"m_fxtdelegate", b(v.m_fxtdelegate == nullptr), "YES"},
        {"vcdelegate", b(!v.vcdelegate.Get()), "YES"},
        {"m_zstfsviewDelegate", b(v.m_zstfsviewDelegate == nullptr), "YES"},
        {"m_zstfdDdeDelegate", b(v.m_zstfdDdeDelegate == nullptr), "YES"},
        // Security identity.
        {"m_zqdm", v.m_zqdm, "600000"},
        {"m_nsetcode", Num(v.m_nsetcode), "1"},
        {"m_bkcbflag", b(v.m_bkcbflag), b(v.m_gglb == "KCB" || v.m_gglb == "CYB")},
        {"currInfo", b(v.currInfo.has_value()), "NO"},
        {"rawcurrInfo", b(v.rawcurrInfo.has_value()), "NO"},
        {"m_zscode", v.m_zscode, ""},
        {"m_zsname", v.m_zsname, ""},
        {"m_nzssetcode", Num(v.m_nzssetcode), "0"},
        {"m_bwpflag", b(v.m_bwpflag), "NO"},
        {"m_nksszt", Num(v.m_nksszt), "0"},
        // Geometry that only the frame and the settings decide.
        {"m_rect", Num(v.m_rect.size.width) + "x" + Num(v.m_rect.size.height), "800x500"},
        {"titleFont", Num(v.titleFont), "12"},
        {"btnFont", Num(v.btnFont), "12"},
        {"m_ftotalnum", Num(v.m_ftotalnum), "8"},
        {"m_fbaserate", Num(v.m_fbaserate), "2"},
        {"m_mmpwidth", Num(v.m_mmpwidth), Num(fHp * 800.0F)},
        {"nlastsecwidth", Num(v.nlastsecwidth), "-1"},
        {"m_pos", Num(v.m_pos), "1"},
        {"m_nStartPosX", Num(v.m_nStartPosX), "0"},
        {"m_fvolrate", Num(v.m_fvolrate), "-1"},
        {"m_maxprice_layzs", Num(v.m_maxprice_layzs), "0"},
        {"m_minprice_layzs", Num(v.m_minprice_layzs), "0"},
        {"m_fbaseprice_layzs", Num(v.m_fbaseprice_layzs), "0"},
        {"m_fopenprice_layzs", Num(v.m_fopenprice_layzs), "0"},
        // Indicator ranges: the invalid-value marker, all twelve.
        {"m_MaxZb", Num(v.m_MaxZb), marker},
        {"m_MinZb", Num(v.m_MinZb), marker},
        {"m_MaxZb_Top", Num(v.m_MaxZb_Top), marker},
        {"m_MinZb_Top", Num(v.m_MinZb_Top), marker},
        {"m_MaxZb_Mid", Num(v.m_MaxZb_Mid), marker},
        {"m_MinZb_Mid", Num(v.m_MinZb_Mid), marker},
        {"m_MaxZb_f3", Num(v.m_MaxZb_f3), marker},
        {"m_MinZb_f3", Num(v.m_MinZb_f3), marker},
        {"m_MaxZb_f4", Num(v.m_MaxZb_f4), marker},
        {"m_MinZb_f4", Num(v.m_MinZb_f4), marker},
        {"m_MaxZb_f5", Num(v.m_MaxZb_f5), marker},
        {"m_MinZb_f5", Num(v.m_MinZb_f5), marker},
        // Data.
        {"m_MinuteData capacity", b(v.m_MinuteData.empty() && v.m_MinuteData.capacity() >= 240),
         "YES"},
        {"m_MinuteData_LayZs capacity",
         b(v.m_MinuteData_LayZs.empty() && v.m_MinuteData_LayZs.capacity() >= 240), "YES"},
        {"m_JhjjData capacity", b(v.m_JhjjData.empty() && v.m_JhjjData.capacity() >= 15), "YES"},
        {"m_PzxhData capacity", b(v.m_PzxhData.empty() && v.m_PzxhData.capacity() >= 50), "YES"},
        {"m_pzxhdict", Num(static_cast<double>(v.m_pzxhdict.Count())), "0"},
        {"m_SpjjData", Num(static_cast<double>(v.m_SpjjData.size())), "0"},
        {"m_AnalyseData", Num(static_cast<double>(v.m_AnalyseData.size())), "0"},
        {"the six indicator lists",
         b(v.m_ZbData.empty() && v.m_ZbDataTop.empty() && v.m_ZbDataMid.empty() &&
           v.m_ZbDataf3.empty() && v.m_ZbDataf4.empty() && v.m_ZbDataf5.empty()),
         "YES"},
        {"m_5zstans.jyminlen", Num(v.m_5zstans.jyminlen), "240"},
        {"m_5zstans.num", Num(v.m_5zstans.num), "0"},
        {"m_5zstans.recentnum", Num(v.m_5zstans.recentnum), "0"},
        {"dataFlag", b(v.dataFlag), "NO"},
        {"ndate", Num(v.ndate), "0"},
        {"m_LeftNum", Num(v.m_LeftNum), "0"},
        {"m_DrawNum", Num(v.m_DrawNum), "0"},
        {"m_lxzsarr",
         Num(static_cast<double>(v.m_lxzsarr.size())) + " " + v.m_lxzsarr.front() + ".." +
             v.m_lxzsarr[10] + ".." + v.m_lxzsarr.back(),
         "27 000016..000300..000688"},
        // Indicator panes.
        {"m_nvertzbselindex", Num(v.m_nvertzbselindex), "0"},
        {"zbIndex", Num(v.zbIndex), "0"},
        {"m_bhideftflag", b(v.m_bhideftflag), "NO"},
        {"m_bftmaxflag", b(v.m_bftmaxflag), "NO"},
        {"m_nftmaxindex (setting nftmaxindex_zst)", Num(v.m_nftmaxindex), "3"},
        {"m_nlast* (data count, indexes, counts)",
         b(v.m_nlastdatanum == 0 && v.m_nlasttopindex == 0 && v.m_nlastmidindex == 0 &&
           v.m_nlastbotindex == 0 && v.m_nlastf3index == 0 && v.m_nlastf4index == 0 &&
           v.m_nlastf5index == 0 && v.m_nlastzbtopcount == 0 && v.m_nlastzbmidcount == 0 &&
           v.m_nlastzbbotcount == 0 && v.m_nlastzbf3count == 0 && v.m_nlastzbf4count == 0 &&
           v.m_nlastzbf5count == 0),
         "YES"},
        {"m_nlastvol", Num(v.m_nlastvol), "0"},
        {"m_blastdrflag", b(v.m_blastdrflag), "NO"},
        // Mode flags.
        {"m_bdynaMode", b(v.m_bdynaMode), "YES"},
        {"m_bbrkfmode", b(v.m_bbrkfmode), "YES"},
        {"m_bqimvertmode", b(v.m_bqimvertmode), "NO"},
        {"m_bqimvertmode_hisflag", b(v.m_bqimvertmode_hisflag), "NO"},
        {"m_bheriflag (argument)", b(v.m_bheriflag), "NO"},
        {"m_bhisflag", b(v.m_bhisflag), "NO"},
        {"m_bduorzst", b(v.m_bduorzst), "NO"},
        {"m_bhavemmpflag", b(v.m_bhavemmpflag), "NO"},
        {"m_bhavetickflag", b(v.m_bhavetickflag), "NO"},
        {"m_bshowzoomflag", b(v.m_bshowzoomflag), "NO"},
        {"m_bhavefullflag", b(v.m_bhavefullflag), "NO"},
        {"m_btitleflag", b(v.m_btitleflag), "YES"},
        {"m_bnoaxisflag", b(v.m_bnoaxisflag), "NO"},
        {"m_bnozqseg", b(v.m_bnozqseg), "NO"},
        {"m_btwocolcaption", b(v.m_btwocolcaption), "NO"},
        {"m_blayflag", b(v.m_blayflag), "YES"},
        {"m_babjhjjzst", b(v.m_babjhjjzst), "NO"},
        {"m_bshowabjhjj (setting bJhjj_showflag)", b(v.m_bshowabjhjj), "NO"},
        {"m_bnojhjjflag", b(v.m_bnojhjjflag), "NO"},
        {"m_bjhjjoverflag", b(v.m_bjhjjoverflag), "NO"},
        {"m_bclickmsgflag", b(v.m_bclickmsgflag), "NO"},
        {"m_bggflag (argument)", b(v.m_bggflag), "YES"},
        {"m_bqqbdflag (argument)", b(v.m_bqqbdflag), "YES"},
        {"m_bzstdbkflag", b(v.m_bzstdbkflag), "NO"},
        {"m_bhave5zstflag", b(v.m_bhave5zstflag), "YES"},
        {"m_bshowkcbphflag", b(v.m_bshowkcbphflag), "YES"},
        {"m_bexpandflag", b(v.m_bexpandflag), "NO"},
        {"m_bysflag", b(v.m_bysflag), "NO"},
        {"m_bszflag", b(v.m_bszflag), "NO"},
        {"haveMineFlag", b(v.haveMineFlag), "NO"},
        {"slideFlag", b(v.slideFlag), "NO"},
        {"m_bdpydflag", b(v.m_bdpydflag), "NO"},
        {"m_bsmallxcmode", b(v.m_bsmallxcmode), "NO"},
        {"m_bsmallqimvertflag", b(v.m_bsmallqimvertflag), "NO"},
        {"m_bl2flag", b(v.m_bl2flag), "NO"},
        {"m_bggl2flag", b(v.m_bggl2flag), "NO"},
        {"m_babl2flag", b(v.m_babl2flag), "NO"},
        {"m_bnoclickflag", b(v.m_bnoclickflag), "NO"},
        {"m_bmainzstflag", b(v.m_bmainzstflag), "NO"},
        {"m_bshowTimeAxis", b(v.m_bshowTimeAxis), "YES"},
        {"isOpened", b(v.isOpened), "NO"},
        // Interaction state.
        {"moveFlag", b(v.moveFlag), "NO"},
        {"detailShowFlag", b(v.detailShowFlag), "NO"},
        {"m_nlrflag (setting nzstlrflag)", Num(v.m_nlrflag), "2"},
        {"m_nlrflag2 (setting nzstlrflag2)", Num(v.m_nlrflag2), "1"},
        {"m_npkindex", Num(v.m_npkindex), "0"},
        {"m_bupdateflag", b(v.m_bupdateflag), "NO"},
        {"direction", Num(static_cast<double>(v.direction)), "0"},
        // Sub-views and owned objects.
        {"zstCross", b(static_cast<bool>(v.zstCross)), "NO"},
        // (its alpha is the layout's: the broker layout shows it)
        {"m_zqsegment (a sub-view, tag 1)",
         b(v.m_zqsegment && v.m_zqsegment->m_nviewtag == 1 && v.m_zqsegment->Superview() == &v),
         "YES"},
        {"m_zqlabel, m_prelabel, m_nextlabel",
         v.m_zqlabel->text() + " " + v.m_prelabel->text() + " " + v.m_nextlabel->text(),
         "周期 上一只 下一只"},
        {"pfullview (shown, tag 912)",
         b(v.pfullview && v.pfullview->Alpha() == 1 && v.pfullview->Tag() == 912), "YES"},
        {"m_kcbphview (hidden, tag 1912)",
         b(v.m_kcbphview && v.m_kcbphview->Alpha() == 0 && v.m_kcbphview->Tag() == 1912), "YES"},
        {"pkleftview, pkrightview (hidden, tags 1327, 1329)",
         b(v.pkleftview && v.pkrightview && v.pkleftview->Alpha() == 0 &&
           v.pkrightview->Alpha() == 0 && v.pkleftview->Tag() == 1327 &&
           v.pkrightview->Tag() == 1329),
         "YES"},
        {"closeButton (hidden)", b(v.closeButton && v.closeButton->Alpha() == 0), "YES"},
        {"fxtbut", b(static_cast<bool>(v.fxtbut)), "NO"},
        {"m_plrview, m_plrview2, m_leftimage, m_rightimage",
         b(!v.m_plrview && !v.m_plrview2 && !v.m_leftimage && !v.m_rightimage), "YES"},
        {"detailComponent (made, not a sub-view)",
         b(v.detailComponent && v.detailComponent->Superview() == nullptr), "YES"},
        {"detailComponent frame",
         Num(v.detailComponent->Frame().origin.y) + " " +
             Num(v.detailComponent->Frame().size.width) + "x" +
             Num(v.detailComponent->Frame().size.height),
         Num(v.viewHeight - 280) + " 80x280"},
        {"m_trackingArea", b(static_cast<bool>(v.m_trackingArea)), "NO"},
        {"m_mmpview, m_segview, m_tickview", b(!v.m_mmpview && !v.m_segview && !v.m_tickview),
         "YES"},
        {"m_pretimer", b(static_cast<bool>(v.m_pretimer)), "NO"},
        {"m_crosstimer (pending)", b(v.m_crosstimer && v.m_crosstimer->IsValid()), "YES"},
        {"titleArray", Num(static_cast<double>(v.titleArray.size())), "17"},
        {"lOpen, lHigh, lLow, lClose", b(v.lOpen && v.lHigh && v.lLow && v.lClose), "YES"},
        {"hyTitleArray", Num(static_cast<double>(v.hyTitleArray.size())), "0"},
        // The further periods' fixed rows of the underlying's chart (the
        // hub names no own periods).
        {"m_fzarr", Join(v.m_fzarr), "1分 120分 月K 季K 年K"},
        {"m_fzhtmlarr", Join(v.m_fzhtmlarr),
         "LAB_FXT_1 LAB_FXT_120 LAB_FXT_Y LAB_FXT_3Y LAB_FXT_12Y"},
        {"m_fzvaluearr", Join(v.m_fzvaluearr), "0 0 0 0 0"},
        {"m_alphaView", b(static_cast<bool>(v.m_alphaView)), "NO"},
    };
    // EXPECT rather than ASSERT, so one wrong field does not hide the rows after it.
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

// The settings and arguments construction reads, and what each decides.
TEST_F(ZstViewState, SettingsAndArgumentsChooseTheConstruction) {
    // The fields up to bInitLr are inputs, the rest are the expected results. bInitLr drives both
    // initial-state switches together.
    struct Case {
        const char* name;
        int32_t nJhjjRate;
        bool bFen, bQqbd, bBrkf, bHeri, bBwHeri, bInitLr;
        float fTotal, fBase;
        std::vector<std::string> tabs;
        bool bBlackColours;
        int32_t nLr1, nLr2;
    };
    // The nine period tabs without special settings. The option-underlying case also has nine:
    // "标的" takes the eighth place, "周K" moves to the ninth and "月K" drops out.
    const std::vector<std::string> kPlain = {"分时", "五日", "5M",  "15M", "30M",
                                             "60M",  "日K",  "周K", "月K"};
    // In each row the expected total divided by the expected base equals the rate: 8 / 2 for rate
    // 4 and 12 / 6 for rate 2. The remaining rows keep rate 4, so a difference there comes from
    // the switch under test. The two horizontal rows differ only in bbwflag_heri, which decides
    // between the black colour record and the scheme's.
    const std::vector<Case> cases = {
        {"plain", 4, false, false, false, false, false, false, 8, 2, kPlain, false, 2, 1},
        {"rate 2", 2, false, false, false, false, false, false, 12, 6, kPlain, false, 2, 1},
        {"minute tabs in 分",
         4,
         true,
         false,
         false,
         false,
         false,
         false,
         8,
         2,
         {"分时", "五日", "5分", "15分", "30分", "60分", "日K", "周K", "月K"},
         false,
         2,
         1},
        {"option underlying",
         4,
         false,
         true,
         false,
         false,
         false,
         false,
         8,
         2,
         {"分时", "五日", "5M", "15M", "30M", "60M", "日K", "标的", "周K"},
         false,
         2,
         1},
        {"horizontal: black colours", 4, false, false, false, true, false, false, 8, 2, kPlain,
         true, 2, 1},
        {"horizontal, bbwflag_heri: the scheme's colours", 4, false, false, false, true, true,
         false, 8, 2, kPlain, false, 2, 1},
        {"remembered arrow states", 4, false, false, true, false, false, true, 8, 2, kPlain, false,
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each setting in the table is written on each pass, even where it equals the previous
        // row's, because the shared object keeps its values between passes. Otherwise the rate 2
        // of the second row would carry over into the third.
        settings->setNjhjjrate(c.nJhjjRate);
        settings->setBminute_fen(c.bFen);
        settings->setBbrkfflag(c.bBrkf);
        settings->setM_bbwflag_heri(c.bBwHeri);
        settings->setM_bzstinitlrflag(c.bInitLr);
        settings->setM_bzstinitlrflag2(c.bInitLr);
        settings->setNzstlrflag(2);
        settings->setNzstlrflag2(1);
        ZstViewParams params;
        params.bHeriflag = c.bHeri;
        params.bQqbdflag = c.bQqbd;
        tk::TRef<EQimZstView> v = MakeView(params);
        EXPECT_FLOAT_EQ(v->m_ftotalnum, c.fTotal);
        EXPECT_FLOAT_EQ(v->m_fbaserate, c.fBase);
        // Reading the titles back into a list lets one comparison check their number, order and
        // wording.
        std::vector<std::string> tabs;
        for (int32_t i = 0; i < v->m_zqsegment->GetSegNum(); ++i)
            tabs.push_back(v->m_zqsegment->GetTitle(i));
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(v->m_ColourInfo, c.bBlackColours ? ZstTestCore()->GetColorInfo_Black()
                                                   : ZstTestCore()->GetColorInfo());
        // Without the initial-state switches construction starts from 1 and
        // 2, but its own layout pass adopts the remembered states.
        EXPECT_EQ(v->m_nlrflag, c.nLr1);
        EXPECT_EQ(v->m_nlrflag2, c.nLr2);
    }
}

// The broker edition: a fixed 25-point full-screen button and the six
// hidden own-stock badges; otherwise the button takes its image's size and
// there are no badges.
TEST_F(ZstViewState, BrokerEditionButtonsAndBadges) {
    const int kBadges[] = {740, 741, 742, 743, 744, 745};
    for (bool bBrkf : {true, false}) {
        SCOPED_TRACE(bBrkf ? "bbrkfflag on" : "bbrkfflag off");
        settings->setBbrkfflag(bBrkf);
        tk::TRef<EQimZstView> v = MakeView();
        // The expected size is read from the skin image itself, so the check does not depend on
        // the picture's dimensions. It is only used with the broker edition off; with it on, the
        // size is 25 by 25.
        const tk::CSize image = ZstTestCore()->GetQimSkinImg2("QimCore", "fullscreen")->Size();
        const tk::CSize want = bBrkf ? tk::CSize{25, 25} : image;
        EXPECT_EQ(v->m_fullviewrect.size.width, want.width);
        EXPECT_EQ(v->m_fullviewrect.size.height, want.height);
        // With the edition off the badges must not exist at all; being hidden is not enough. With
        // it on they exist but start with alpha 0.
        for (int nTag : kBadges) {
            tk::CView* pBadge = v->ViewWithTag(nTag);
            EXPECT_EQ(pBadge != nullptr, bBrkf) << nTag;
            // A null badge is the expected result with the edition off, so the loop skips its
            // details instead of stopping the test.
            if (pBadge) {
                EXPECT_EQ(pBadge->Alpha(), 0) << nTag;
                EXPECT_EQ(pBadge->Frame().origin.y, 9) << nTag;
                EXPECT_GT(pBadge->Frame().size.width, 0) << nTag;
            }
        }
    }
}

// The caption labels: created in the order caption 0, lOpen, caption 1,
// lHigh, caption 2, lLow, captions 3 to 16, lClose (their drawing order),
// coloured from the colour record by their rows; then the close button
// with its centred image.
TEST_F(ZstViewState, CaptionLabelsInOrderWithTheirColours) {
    tk::TRef<EQimZstView> v = MakeView();
    // Walks the sub-views in their stored order and keeps just the 21 labels, the 17 captions and
    // the four price labels, so other sub-views among them do not matter. Since the result is
    // compared as a whole list, a label that is missing or was added twice fails as well as one
    // out of place.
    std::vector<tk::CView*> order;
    for (const tk::TRef<tk::CView>& p : v->Subviews()) {
        if (p.get() == v->lOpen.get() || p.get() == v->lHigh.get() || p.get() == v->lLow.get() ||
            p.get() == v->lClose.get()) {
            order.push_back(p.get());
        }
        for (const auto& pCaption : v->titleArray)
            if (p.get() == pCaption.get()) order.push_back(p.get());
    }
    std::vector<tk::CView*> want;
    auto cap = [&](int n) { want.push_back(v->titleArray[n].get()); };
    cap(0);
    want.push_back(v->lOpen.get());
    cap(1);
    want.push_back(v->lHigh.get());
    cap(2);
    want.push_back(v->lLow.get());
    for (int n = 3; n < 17; ++n)
        cap(n);
    want.push_back(v->lClose.get());
    EXPECT_EQ(order, want);

    // The expected colours come from the view's own colour record through the same conversion, so
    // the check holds under whatever scheme is active.
    const tagEQIMCLRCFG cfg = v->eGetData->colorcfg();
    auto c = [](const _EQIMCOLORREF& r) { return EQimGetData::GetNSColor(r); };
    struct Case {
        int nCaption;  // -1: lOpen
        tk::CColor text;
        tk::CColor back;
        long nAlign;
    };
    const tk::CColor clear = tk::CColor::Clear();
    // Captions 12 and 13 share a text colour but differ in background, and they are the two rows
    // here with a background and with alignment 2. The others expect a clear background and
    // alignment 0.
    const std::vector<Case> cases = {
        {0, c(cfg.HQ_GRAPHCOLOR), clear, 0},
        {11, c(cfg.HQ_GRAPHCOLOR), clear, 0},
        {12, c(cfg.HQ_FXTZQSEG_TXTCOLOR2), c(cfg.HQ_FXTZQSEG_BACKCOLOR2), 2},
        {13, c(cfg.HQ_FXTZQSEG_TXTCOLOR2), c(cfg.HQ_FXTZQSEG_LINECOLOR), 2},
        {14, c(cfg.HQ_LEVELCOLOR), clear, 0},
        {16, c(cfg.HQ_LEVELCOLOR), clear, 0},
        {-1, c(cfg.HQ_LEVELCOLOR), clear, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nCaption);
        // A reference to either kind of label, so that lOpen goes through the same five checks as
        // the captions.
        const NSLabelEx& label = k.nCaption < 0 ? *v->lOpen : *v->titleArray[k.nCaption];
        EXPECT_EQ(label.getTextColor(), k.text);
        EXPECT_EQ(label.getBackgroundColor(), k.back);
        EXPECT_EQ(label.alignment(), k.nAlign);
        EXPECT_EQ(label.text(), "");
        EXPECT_EQ(label.font()->size, 12);
    }

    ASSERT_TRUE(v->closeButton);
    EXPECT_EQ(v->closeButton->Frame().size.width, 32);
    // The button is flush with the right edge: with a view 800 wide its left side would be at 768.
    EXPECT_EQ(v->closeButton->Frame().origin.x, v->viewWidth - 32);
    tk::CView* pImage = v->closeButton->ViewWithTag(1101);
    ASSERT_NE(pImage, nullptr);
    EXPECT_GT(pImage->Frame().size.width, 0);
    // Comparing midpoints with 16, half of the button's 32, proves the centring for any image
    // size.
    EXPECT_DOUBLE_EQ(pImage->Frame().MidX(), 16);
    EXPECT_DOUBLE_EQ(pImage->Frame().MidY(), 16);
    // The "周期" label carries its drop-down triangle.
    tk::CView* pTria = v->m_zqlabel->ViewWithTag(3028);
    ASSERT_NE(pTria, nullptr);
    // The parent is checked besides the tag, which pins the triangle as a direct child of the
    // label and not of some view nested inside it.
    EXPECT_EQ(pTria->Superview(), v->m_zqlabel.get());
    EXPECT_GT(pTria->Frame().size.width, 0);
}

// The breed key by the big market type, then the main host's markets by
// the breed type, then the day-line markets.
TEST_F(ZstViewState, BreedKeyByMarketTypeAndBreed) {
    // One view serves all rows: the key is asked for anew each time, after m_gglb has been
    // overwritten with the row's breed type.
    tk::TRef<EQimZstView> v = MakeView();
    // Finds the lowest market number from 3 to 99 that has the given big market type, so the table
    // need not hard-code such numbers. The search starts at 3 because markets 0, 1 and 2 are
    // written literally in the rows. It gives -1 when no number matches.
    auto marketOfType = [](uint32_t t) -> int32_t {
        for (int16_t n = 3; n < 100; ++n)
            if (GetBigMarketType(n) == t) return n;
        return -1;
    };
    struct Case {
        int32_t nMarket;
        const char* gglb;
        const char* key;
    };
    // Pairs of rows show the precedence. "AGG" gives BREED_HK on a market of type 2 but BREED_SZSH
    // on market 1, and "JYSZS" gives BREED_ZS on market 0 but BREED_DAYLINE on a market of type 8.
    // The market therefore decides first, and the breed type matters only within markets 0 to 2.
    const std::vector<Case> cases = {
        {marketOfType(2), "AGG", "BREED_HK"},
        {marketOfType(3), "", "BREED_QH"},
        {marketOfType(4), "", "BREED_FE"},
        {marketOfType(5), "", "BREED_IDX"},
        {marketOfType(12), "", "BREED_QQ"},
        {0, "JYSZS", "BREED_ZS"},
        {1, "BKZS", "BREED_ZS"},
        {2, "HYBKZS", "BREED_ZS"},
        {1, "AGG", "BREED_SZSH"},
        {0, "", "BREED_SZSH"},
        {marketOfType(8), "JYSZS", "BREED_DAYLINE"},
        {marketOfType(11), "", "BREED_DAYLINE"},
        {-1, "", "BREED_OT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMarket) + " " + c.gglb);
        // In the BREED_OT row -1 is the intended input. In the other rows it would mean that
        // marketOfType found nothing, and the test stops there instead of comparing a key for the
        // wrong market.
        if (std::string(c.key) != "BREED_OT") {
            ASSERT_GE(c.nMarket, 0);
        }
        v->m_gglb = c.gglb;
        EXPECT_EQ(v->GetZBSys_BreedType("600000", c.nMarket), c.key);
    }
}

// Release of a view whose update timer runs and whose cross-hair one-shot
// is still pending: both are cancelled, the five observers go, and stepping
// the clock past both runs nothing.
TEST_F(ZstViewState, ReleaseCancelsTimersAndObservers) {
    // A baseline taken before the view exists, so that observers registered elsewhere do not
    // disturb the counts.
    const int nObservers = tk::CNotificationCenter::Default().ObserverCount();
    // Declared outside the block so that the timers can still be examined once the view that
    // created them is gone.
    std::shared_ptr<tk::CTimer> pUpdate, pCross;
    {
        // This reference is the view's only named owner in the test, so leaving the block releases
        // it.
        tk::TRef<EQimZstView> v = MakeView();
        EXPECT_EQ(tk::CNotificationCenter::Default().ObserverCount(), nObservers + 5);
        // Starts the repeating update timer. The cross-hair one-shot needs no call, as
        // construction has already scheduled it.
        v->BeginUpdate();
        pUpdate = v->m_pretimer;
        pCross = v->m_crosstimer;
        ASSERT_TRUE(pUpdate && pUpdate->IsValid() && pUpdate->Repeats());
        ASSERT_TRUE(pCross && pCross->IsValid() && !pCross->Repeats());
        EXPECT_DOUBLE_EQ(pUpdate->Interval(), 0.2);
        // The interval is a float widened to double, which is not the double 0.021.
        // EXPECT_DOUBLE_EQ tolerates only a few units in the last place, so the expected value has
        // to take the same route.
        EXPECT_DOUBLE_EQ(pCross->Interval(), static_cast<double>(0.021F));
    }
    EXPECT_FALSE(pUpdate->IsValid());
    EXPECT_FALSE(pCross->IsValid());
    EXPECT_EQ(tk::CNotificationCenter::Default().ObserverCount(), nObservers);
    // One second lies well beyond both 0.2 and 0.021, so a timer left in the loop would now be due
    // and RunPending would count it.
    loop.Clock().Advance(1.0);
    EXPECT_EQ(loop.Loop().RunPending(), 0);
    // Posts each observed message once more. There is no expectation to meet: the point is that
    // the posts return, with no observer left that would call into the released view.
    for (const char* name :
         {EQimZstView::kMsgGgHqTitle, EQimZstView::kMsgAddGroup, EQimZstView::kMsgDelGroup,
          EQimZstView::kMsgZxgChange, EQimZstView::kMsgBaseHq}) {
        tk::CNotificationCenter::Default().Post(name);
    }
}

// The one-shot fires once after 0.021 s and makes the cross-hair window,
// hidden, over the whole view (the broker layout's type); a second call
// makes no other.
TEST_F(ZstViewState, CrossHairOneShotRunsOnce) {
    tk::TRef<EQimZstView> v = MakeView();
    // Held separately so that its validity can be read after it has fired.
    std::shared_ptr<tk::CTimer> pCross = v->m_crosstimer;
    // The two steps straddle the interval: 0.020 s is just short of 0.021 and 0.022 just past it.
    Advance(0.02);
    EXPECT_TRUE(pCross->IsValid());
    EXPECT_FALSE(v->zstCross);
    Advance(0.002);
    EXPECT_FALSE(pCross->IsValid());
    ASSERT_TRUE(v->zstCross);
    EQimCrossView* pWindow = v->zstCross.get();
    EXPECT_EQ(pWindow->Superview(), v.get());
    EXPECT_FALSE(pWindow->showFlag);
    EXPECT_TRUE(pWindow->m_bzstflag);
    EXPECT_EQ(pWindow->typeFlag, EQimCrossView::kTypeZstBrkf);
    EXPECT_EQ(pWindow->titleHeight, v->GetZtZbTop());
    EXPECT_EQ(pWindow->perRowHeight, v->perSecHeight);
    // Calls the one-shot's work directly. The window must be the same object, since a second one
    // would lie over the first and lose the state set on it.
    v->GenZstCross();
    EXPECT_EQ(v->zstCross.get(), pWindow);
}

// The update protocol: the timer keeps ticking while the update is not
// drawn; the first tick after the paint's preUpdate drops it; a second
// update replaces the timer.
TEST_F(ZstViewState, UpdateProtocol) {
    tk::TRef<EQimZstView> v = MakeView();
    v->BeginUpdate();
    // Kept because the next BeginUpdate replaces m_pretimer, and the old timer could not be asked
    // about otherwise.
    std::shared_ptr<tk::CTimer> pFirst = v->m_pretimer;
    EXPECT_TRUE(v->m_bupdateflag);
    EXPECT_TRUE(v->NeedsDisplay());

    v->BeginUpdate();  // a second update before the first was drawn
    // The replaced timer has to be cancelled, not just forgotten, or two repeating timers would
    // tick for one view.
    EXPECT_FALSE(pFirst->IsValid());
    std::shared_ptr<tk::CTimer> pTimer = v->m_pretimer;
    ASSERT_TRUE(pTimer && pTimer->IsValid());

    // A tick looks at m_bupdateflag, which only the paint pass clears. While it is set the timer
    // stays in place, and the second tick shows that this does not depend on how many have passed.
    Advance(0.2);  // not drawn yet: the tick changes nothing
    EXPECT_TRUE(pTimer->IsValid());
    EXPECT_EQ(v->m_pretimer, pTimer);
    Advance(0.2);
    EXPECT_TRUE(pTimer->IsValid());

    // preUpdate clears the flag but leaves the timer alone. The timer ends itself on its next
    // tick, hence the further 0.2 s below before it is expected to be gone.
    v->preUpdate();  // the paint pass has drawn the update
    EXPECT_FALSE(v->m_bupdateflag);
    EXPECT_TRUE(pTimer->IsValid());
    Advance(0.2);
    EXPECT_FALSE(pTimer->IsValid());
    EXPECT_FALSE(v->m_pretimer);
    // Five more intervals, to show that nothing starts the timer again without a new BeginUpdate.
    Advance(1.0);
    EXPECT_FALSE(v->m_pretimer);
}

// The full-screen button closes the cross-hair and tells the container of
// a single click; the small vertical form maximises the volume pane.
TEST_F(ZstViewState, FullScreenAndSmallVerticalForm) {
    tk::TRef<EQimZstView> v = MakeView();
    v->OnFullScreen();
    EXPECT_EQ(container.nSingleClicks, 1);
    // Without a container the button still runs, and the count staying at 1 shows that the earlier
    // container is not told.
    v->m_delegate = nullptr;
    v->OnFullScreen();
    EXPECT_EQ(container.nSingleClicks, 1);

    struct Case {
        bool bVert, bSmall, bMax;
    };
    // Both flags are needed: vertical alone and small alone each leave the pane state as it was.
    for (const Case& c :
         {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        tk::TRef<EQimZstView> w = MakeView();
        w->m_bqimvertmode = c.bVert;
        w->m_bsmallqimvertflag = c.bSmall;
        // Any value other than 1 would do: when the form applies the index becomes 1, and when it
        // does not, the untouched 4 proves that nothing was written.
        w->m_nftmaxindex = 4;
        w->UpdateSmallQimVert();
        EXPECT_EQ(w->m_bftmaxflag, c.bMax);
        EXPECT_EQ(w->m_nftmaxindex, c.bMax ? 1 : 4);
    }
}

// The caption row test: a vertical or horizontal chart answers NO unless
// the broker edition is on.
TEST_F(ZstViewState, CaptionRowWithoutStripAndOverlay) {
    struct Case {
        bool bVert, bHeri, bBrkf, bAnswer;
    };
    for (const Case& c : {Case{false, false, false, true}, Case{true, false, false, false},
                          Case{false, true, false, false}, Case{true, false, true, true},
                          Case{false, true, true, true}}) {
        // Written before the view is made, so that construction and the row test see the same
        // edition.
        settings->setBbrkfflag(c.bBrkf);
        tk::TRef<EQimZstView> v = MakeView();
        v->m_gglb = "";  // a breed with neither strip nor overlay
        // The modes are set on the finished view rather than passed as arguments, so they affect
        // the question asked below and not the way the view was built.
        v->m_bqimvertmode = c.bVert;
        v->m_bheriflag = c.bHeri;
        EXPECT_EQ(v->IsNoJhjjAndLayflag(), c.bAnswer) << c.bVert << c.bHeri << c.bBrkf;
    }
}

// The page is held weakly.
TEST_F(ZstViewState, PageReferenceIsWeak) {
    tk::TRef<EQimZstView> v = MakeView();
    // Derives from CView to be reference-counted like a real page and from QimVCProtocol to be
    // accepted as the delegate. The push handler is empty because nothing is pushed here.
    class Page : public tk::CView, public QimVCProtocol {
    public:
        void OnPushVC(const platform::CValue&) override {}
    };
    {
        // The only owner of the page; the view outlives this block, so a strong reference held by
        // the view would keep the page alive past it.
        tk::TRef<Page> pPage = tk::MakeRef<Page>();
        v->vcdelegate.Set(pPage.get());
        // Shows that the reference was really set, so that the empty result after the block can
        // only come from the page's release.
        EXPECT_TRUE(v->vcdelegate.Get());
    }
    EXPECT_FALSE(v->vcdelegate.Get());
}

}  // namespace
