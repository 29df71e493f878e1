/*
 * Ends and copies segment trees: the destructor lets go of the view and empties the child list,
 * and deepcopy rebuilds the tree node by node.
 */
#include "ui/config/EQimSegDict.h"

EQimSegDict::~EQimSegDict() {
    m_poemview = nullptr;
    if (m_psegarr) m_psegarr->clear();
}

EQimSegDictPtr EQimSegDict::deepcopy() const {
    auto p = std::make_shared<EQimSegDict>();
    p->m_name = m_name;
    p->m_ntypeid = m_ntypeid;
    p->m_html = m_html;
    p->m_blockid = m_blockid;
    p->m_boemaction = m_boemaction;
    p->m_stroemaction = m_stroemaction;
    p->m_bcfgflag = m_bcfgflag;
    p->m_bsecflag = m_bsecflag;
    p->m_nsecindex = m_nsecindex;
    p->m_ncustomvalue = m_ncustomvalue;
    if (m_psegarr && !m_psegarr->empty()) {
        p->m_psegarr = std::make_shared<SegList>();
        p->m_psegarr->reserve(m_psegarr->size() + 1);
        // A segment must not be among its own descendants, or this recursion would not end.
        for (const EQimSegDictPtr& child : *m_psegarr)
            p->m_psegarr->push_back(child ? child->deepcopy() : nullptr);
    }
    return p;
}
