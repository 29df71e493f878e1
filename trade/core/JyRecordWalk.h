// JyRecordWalk: the records of an opened trading answer, from its first,
// while the data set holds one and at most as many as its summary states.
// The stated total is the paging figure, not a count of what came: a total
// above the records there walks none of the missing ones (a few bytes may
// state two thousand million), and a total below them stops the walk early.
//
//   for (JyRecordWalk w(ix, ix.GetTotalReturn()); w.More(); w.Next()) ...
//
// The walk moves the data set's read position; nothing else reads it
// meanwhile. Any thread, one walk per data set at a time.
#pragma once

#include <cstdint>

#include "ui/util/IXCommon.h"

class JyRecordWalk {
public:
    // On the first record, or already done when there is none or nStated
    // is not above 0. The data set is not owned and outlives the walk.
    JyRecordWalk(IXCommon& ix, int64_t nStated)
        : m_ix(ix), m_nStated(nStated), m_bOn(nStated > 0 && ix.MoveToFirst() != 0) {}
    JyRecordWalk(const JyRecordWalk&) = delete;
    JyRecordWalk& operator=(const JyRecordWalk&) = delete;

    // Whether the data set is on a record of the walk.
    bool More() const { return m_bOn; }
    // On to the next record; done after the stated total or the last one.
    void Next() {
        if (m_bOn) m_bOn = ++m_nIndex < m_nStated && m_ix.MoveNext() != 0;
    }

private:
    IXCommon& m_ix;
    const int64_t m_nStated;
    int64_t m_nIndex = 0;
    bool m_bOn;
};
