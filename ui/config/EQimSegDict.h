// EQimSegDict: one node of a segment tree: a tab of a segment bar with its
// target (a chart kind, a page type, an action or a web page) and, for a
// tab that opens a second-level list, its child segments.
//
// The child list and the attached view are held by reference, as they were
// given to the setters. When a segment goes it drops its view and empties
// its child list, so a list that two segments were given is emptied for
// both when one of them goes. A segment is therefore not copied; deepcopy
// makes an independent tree.
//
// (The quote side's EQimSegDict1 is a value twin without the view, whose
// children are copies; the charts build their bars from that one.)
//
// clang-format off
// Selector              Method
// init                  EQimSegDict()
// deepcopy              deepcopy
// dealloc               ~EQimSegDict
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

class EQimSegDict;
using EQimSegDictPtr = std::shared_ptr<EQimSegDict>;

class EQimSegDict {
public:
    using SegList = std::vector<EQimSegDictPtr>;
    using SegListPtr = std::shared_ptr<SegList>;

    EQimSegDict() = default;
    ~EQimSegDict();
    EQimSegDict(const EQimSegDict&) = delete;
    EQimSegDict& operator=(const EQimSegDict&) = delete;

    // A new tree with the same contents: no view, the children copied in
    // turn; no child list (not an empty one) when this one has none or an
    // empty one. An empty slot of the list stays empty in the copy.
    EQimSegDictPtr deepcopy() const;

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }
    int32_t ntypeid() const { return m_ntypeid; }
    void setNtypeid(int32_t n) { m_ntypeid = n; }
    bool boemaction() const { return m_boemaction; }
    void setBoemaction(bool b) { m_boemaction = b; }
    const std::optional<std::string>& html() const { return m_html; }
    void setHtml(std::optional<std::string> s) { m_html = std::move(s); }
    const std::optional<std::string>& blockid() const { return m_blockid; }
    void setBlockid(std::optional<std::string> s) { m_blockid = std::move(s); }
    const tk::TRef<tk::CView>& poemview() const { return m_poemview; }
    void setPoemview(tk::TRef<tk::CView> p) { m_poemview = std::move(p); }
    const std::optional<std::string>& stroemaction() const { return m_stroemaction; }
    void setStroemaction(std::optional<std::string> s) { m_stroemaction = std::move(s); }
    bool bcfgflag() const { return m_bcfgflag; }
    void setBcfgflag(bool b) { m_bcfgflag = b; }
    const SegListPtr& psegarr() const { return m_psegarr; }
    void setPsegarr(SegListPtr p) { m_psegarr = std::move(p); }
    bool bsecflag() const { return m_bsecflag; }
    void setBsecflag(bool b) { m_bsecflag = b; }
    int32_t nsecindex() const { return m_nsecindex; }
    void setNsecindex(int32_t n) { m_nsecindex = n; }
    int32_t ncustomvalue() const { return m_ncustomvalue; }
    void setNcustomvalue(int32_t n) { m_ncustomvalue = n; }

private:
    std::optional<std::string> m_name;
    int32_t m_ntypeid = -1;  // -1: the target is an action text or a web page
    bool m_boemaction = false;
    std::optional<std::string> m_html;
    std::optional<std::string> m_blockid;
    tk::TRef<tk::CView> m_poemview;  // retained; never copied
    std::optional<std::string> m_stroemaction;
    bool m_bcfgflag = false;
    SegListPtr m_psegarr;  // none until given
    bool m_bsecflag = false;
    int32_t m_nsecindex = 0;
    int32_t m_ncustomvalue = 5;
};
