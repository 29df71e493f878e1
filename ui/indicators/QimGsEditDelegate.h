// QimGsEditDelegate: the overview level of the formula editor as the
// editing level it opened sees it. The editing level only remembers it;
// both end together after a save.
#pragma once

class QimGsEditDelegate {
public:
    virtual ~QimGsEditDelegate() = default;
};
