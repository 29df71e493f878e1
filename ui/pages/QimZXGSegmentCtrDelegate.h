// What the own-stock group bar (a row of flat buttons, one per group) tells
// its delegate: a click on a group's button, and a request to delete a
// group from the button's context menu. The bar calls each only when its
// delegate has it; the delegate decides what a click or a deletion means
// (the bar itself removes nothing).
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class QimFlatButton;

class QimZXGSegmentCtrDelegate {
public:
    virtual ~QimZXGSegmentCtrDelegate() = default;
    // A click on the button of group nIndex (the button's tag).
    virtual void segmentControlClick(QimFlatButton* pButton, int64_t nIndex) = 0;
    // The user asked to delete group nIndex.
    virtual void segmentControlRightClickIndex(int64_t nIndex) = 0;
};
