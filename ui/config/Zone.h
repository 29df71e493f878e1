// Zone: one area of a market-overview screen: its kind, caption, the
// request parameters of its quote list, its decorations, the securities it
// shows (StkInfo) and its columns (ShowCont). The quote hub's zone loader
// fills it; the two rules of the zone file that belong to the record are
// here: the kind number of a zone and its "OtherParam" text.
//
// Lists are held by reference (the setter keeps the list it is given); a
// new zone has three empty lists, nheadershowflag 1, every other integer 0
// and no texts.
//
// clang-format off
// Selector              Method
// init                  Zone()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/View.h"
#include "ui/config/ShowCont.h"
#include "ui/config/StkInfo.h"

class Zone {
public:
    using StkInfoArray = std::vector<StkInfoPtr>;
    using ShowContArray = std::vector<ShowContPtr>;
    using ViewArray = std::vector<tk::TRef<tk::CView>>;

    // The kind number of a zone of the "type" text and the id: "zst" 1,
    // "lzbk" 2, "hgted" 3, "xgrl" 4 for "hs_sj_xgrl" and 5 for
    // "gg_sj_xgrl", "ggqq" 7 except "qq_gg_ggqqbd", "zszdjs" 8,
    // "bkzhangsu" 9; every other zone 0.
    static int32_t KindNumber(std::string_view type, std::string_view zoneID);
    // Sets style and busedivideline from an "OtherParam" text: items
    // separated by ",", each "key:value" with an integer value ("style",
    // "UseDividerLine"); other keys and items without a value change
    // nothing.
    void ApplyOtherParam(std::string_view text);

    int32_t ndomainid() const { return m_ndomainid; }
    void setNdomainid(int32_t n) { m_ndomainid = n; }
    int32_t nhosttype() const { return m_nhosttype; }
    void setNhosttype(int32_t n) { m_nhosttype = n; }
    int32_t nsortcolid() const { return m_nsortcolid; }
    void setNsortcolid(int32_t n) { m_nsortcolid = n; }
    int32_t nsorttype() const { return m_nsorttype; }
    void setNsorttype(int32_t n) { m_nsorttype = n; }
    int32_t nshownum() const { return m_nshownum; }
    void setNshownum(int32_t n) { m_nshownum = n; }
    int32_t ntype() const { return m_ntype; }
    void setNtype(int32_t n) { m_ntype = n; }
    int32_t nheadershowflag() const { return m_nheadershowflag; }
    void setNheadershowflag(int32_t n) { m_nheadershowflag = n; }
    int32_t nblocktype() const { return m_nblocktype; }
    void setNblocktype(int32_t n) { m_nblocktype = n; }
    int32_t noToolBar() const { return m_noToolBar; }
    void setNoToolBar(int32_t n) { m_noToolBar = n; }
    int32_t noMoreBtn() const { return m_noMoreBtn; }
    void setNoMoreBtn(int32_t n) { m_noMoreBtn = n; }
    int32_t CloseFlag() const { return m_CloseFlag; }
    void setCloseFlag(int32_t n) { m_CloseFlag = n; }
    int32_t VertFlag() const { return m_VertFlag; }
    void setVertFlag(int32_t n) { m_VertFlag = n; }
    int32_t style() const { return m_style; }
    void setStyle(int32_t n) { m_style = n; }
    int32_t busedivideline() const { return m_busedivideline; }
    void setBusedivideline(int32_t n) { m_busedivideline = n; }
    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string> s) { m_type = std::move(s); }
    const std::optional<std::string>& showtype() const { return m_showtype; }
    void setShowtype(std::optional<std::string> s) { m_showtype = std::move(s); }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }
    const std::optional<std::string>& coltype() const { return m_coltype; }
    void setColtype(std::optional<std::string> s) { m_coltype = std::move(s); }
    const std::shared_ptr<StkInfoArray>& StkInfoList() const { return m_StkInfoList; }
    void setStkInfoList(std::shared_ptr<StkInfoArray> p) { m_StkInfoList = std::move(p); }
    const std::shared_ptr<ShowContArray>& ShowContList() const { return m_ShowContList; }
    void setShowContList(std::shared_ptr<ShowContArray> p) { m_ShowContList = std::move(p); }
    const std::shared_ptr<ViewArray>& viewarr() const { return m_viewarr; }
    void setViewarr(std::shared_ptr<ViewArray> p) { m_viewarr = std::move(p); }
    const std::optional<std::string>& zoneID() const { return m_zoneID; }
    void setZoneID(std::optional<std::string> s) { m_zoneID = std::move(s); }
    const std::optional<std::string>& subcode() const { return m_subcode; }
    void setSubcode(std::optional<std::string> s) { m_subcode = std::move(s); }
    const std::optional<std::string>& MoreUIID() const { return m_MoreUIID; }
    void setMoreUIID(std::optional<std::string> s) { m_MoreUIID = std::move(s); }

private:
    int32_t m_ndomainid = 0;
    int32_t m_nhosttype = 0;
    int32_t m_nsortcolid = 0;
    int32_t m_nsorttype = 0;
    int32_t m_nshownum = 0;
    int32_t m_ntype = 0;
    int32_t m_nheadershowflag = 1;
    int32_t m_nblocktype = 0;
    int32_t m_noToolBar = 0;
    int32_t m_noMoreBtn = 0;
    int32_t m_CloseFlag = 0;
    int32_t m_VertFlag = 0;
    int32_t m_style = 0;
    int32_t m_busedivideline = 0;
    std::optional<std::string> m_type;
    std::optional<std::string> m_showtype;
    std::optional<std::string> m_name;
    std::optional<std::string> m_coltype;
    std::shared_ptr<StkInfoArray> m_StkInfoList = std::make_shared<StkInfoArray>();
    std::shared_ptr<ShowContArray> m_ShowContList = std::make_shared<ShowContArray>();
    std::shared_ptr<ViewArray> m_viewarr = std::make_shared<ViewArray>();
    std::optional<std::string> m_zoneID;
    std::optional<std::string> m_subcode;
    std::optional<std::string> m_MoreUIID;
};

using ZonePtr = std::shared_ptr<Zone>;
